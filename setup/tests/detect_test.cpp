/*
 * Checks how the installer recognises the system it runs on: distribution and version,
 * architecture, C library and kernel name, plus the text search and the home folder setting. The
 * fixture points detection at a fresh temporary folder before each test, so release files and
 * libraries are the ones a test writes there.
 */
#include "detect.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "setup_test_util.h"

namespace {

struct DetectTest : ::testing::Test {
    setup_test::TempDir root;
    void SetUp() override { detect_set_root(root.path().c_str()); }
    void TearDown() override
    {
        detect_set_root("");
        // The overrides belong to the whole process; one left set would decide the answer in later
        // tests.
        unsetenv("SETUP_ARCH");
        unsetenv("SETUP_LIBC");
    }
};

TEST_F(DetectTest, DistributionFromReleaseFiles)
{
    static const struct {
        const char *name;
        std::map<std::string, std::string> files;
        int index, major, minor;
    } cases[] = {
        {"nothing", {}, DISTRO_NONE, -1, -1},
        {"debian", {{"etc/debian_version", "3.0\n"}}, DISTRO_DEBIAN, 3, 0},
        {"suse wins over redhat",
         {{"etc/SuSE-release", "SuSE Linux 8.1 (i386)\nVERSION = 8.1\n"},
          {"etc/redhat-release", "Red Hat Linux release 7.3 (Valhalla)\n"}},
         DISTRO_SUSE, 8, 1},
        {"redhat", {{"etc/redhat-release", "\n   \nRed Hat Linux release 7.3\n"}}, DISTRO_REDHAT, 7, 3},
        {"linuxppc",
         {{"etc/redhat-release", "Linux/PPC 2000 Q4\nsecond 9.9\n"}},
         DISTRO_LINUXPPC, 2000, 0},
        {"mandrake first", {{"etc/mandrake-release", "Mandrake Linux release 9.0\n"}, {"etc/debian_version", "3.0"}},
         DISTRO_MANDRAKE, 9, 0},
        {"slackware without digits", {{"etc/slackware-version", "Slackware\n"}}, DISTRO_SLACKWARE, 0, 0},
        {"caldera", {{"etc/issue", "Welcome to\nCaldera OpenLinux 2.4\n"}}, DISTRO_CALDERA, 0, 0},
        {"issue without openlinux", {{"etc/issue", "Debian GNU/Linux 12\n"}}, DISTRO_NONE, -1, -1},
    };
    for (const auto &c : cases) {
        // Each row gets its own folder, since a file left by an earlier row could win, as
        // etc/SuSE-release does over etc/redhat-release.
        setup_test::TempDir dir;
        detect_set_root(dir.path().c_str());
        for (const auto &[file, text] : c.files)
            setup_test::write_file(dir / file, text);
        // Starting at -1 tells "no distribution" (still -1) from "found, but no version read",
        // which must give 0 as in the Slackware row.
        int major = -1, minor = -1;
        EXPECT_EQ(detect_distro(&major, &minor), c.index) << c.name;
        EXPECT_EQ(major, c.major) << c.name;
        EXPECT_EQ(minor, c.minor) << c.name;
    }
}

TEST_F(DetectTest, OverlongVersionNumberStaysInRange)
{
    // Twenty nines exceed 64 bits, so only the sign of the major number is checked; the minor
    // after the dot must still be read.
    setup_test::write_file(root / "etc/debian_version", "99999999999999999999.5\n");
    int major = -1, minor = -1;
    EXPECT_EQ(detect_distro(&major, &minor), DISTRO_DEBIAN);
    EXPECT_GT(major, 0);
    EXPECT_EQ(minor, 5);
}

TEST_F(DetectTest, ReleaseFileCountsWhateverItsPermissions)
{
    setup_test::write_file(root / "etc/debian_version", "3.0\n");
    // Without read permission the version may be unreadable, so only the distribution is compared.
    chmod((root / "etc/debian_version").c_str(), 0);
    int major = -1, minor = -1;
    EXPECT_EQ(detect_distro(&major, &minor), DISTRO_DEBIAN);
}

TEST_F(DetectTest, EnvironmentOverridesDetection)
{
    EXPECT_STREQ(detect_arch(), "x86_64");
    setenv("SETUP_ARCH", "x86", 1);
    EXPECT_STREQ(detect_arch(), "x86");

    EXPECT_STREQ(detect_libc(), "libc5");  // the test root has no libc
    setenv("SETUP_LIBC", "glibc-2.0", 1);
    EXPECT_STREQ(detect_libc(), "glibc-2.0");
}

TEST_F(DetectTest, LibcVersionFromTheLibraryFile)
{
    // The literal is split because the hex escape would otherwise take in the E of ELF.
    setup_test::write_file(root / "lib/x86_64-linux-gnu/libc.so.6", std::string("\x7f" "ELF..GLIBC_2.17..", 17));
    EXPECT_STREQ(detect_libc(), "glibc-2.1");
    // The first library is still there, so this also shows that lib/libc.so.6 takes precedence.
    setup_test::write_file(root / "lib/libc.so.6", "GLIBC_2.0 only");
    EXPECT_STREQ(detect_libc(), "glibc-2.0");
}

TEST_F(DetectTest, FileContainsFindsTextAcrossPieces)
{
    std::string line(300, 'x');
    // The word fills columns 250 to 258, straddling column 255.
    line.replace(250, 9, "Linux/PPC");
    setup_test::write_file(root / "f", "first\n" + line + "\n");
    EXPECT_TRUE(file_contains((root / "f").c_str(), "Linux/PPC"));
    // Far into a long line, across a piece boundary.
    std::string longer(100000, 'x');
    // The word starts at 76496, four characters before 76500, a multiple of 255.
    longer.replace(255 * 300 - 4, 9, "Linux/PPC");
    setup_test::write_file(root / "g", longer);
    EXPECT_TRUE(file_contains((root / "g").c_str(), "Linux/PPC"));
    EXPECT_FALSE(file_contains((root / "g").c_str(), "xLinux/PPCLinux"));
    // These bytes are in the file, but a match must not span a line feed.
    EXPECT_FALSE(file_contains((root / "f").c_str(), "first\nx"));
    EXPECT_FALSE(file_contains((root / "missing").c_str(), "x"));
}

TEST(HomeDir, KeptUntilReplaced)
{
    home_dir_set("/some/where");
    EXPECT_STREQ(home_dir(), "/some/where");
    // Null drops the stored folder; what replaces it depends on the account, so only the
    // difference is checked.
    home_dir_set(nullptr);
    EXPECT_STRNE(home_dir(), "/some/where");
}

TEST(DetectOs, NamesTheKernel)
{
    EXPECT_STREQ(detect_os(), "Linux");
}

}  // namespace
