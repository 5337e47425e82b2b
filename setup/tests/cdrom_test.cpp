// CD-ROM media: discs named by the environment, the drives of the
// file-system table (mount and umount are stubs in a private PATH, so
// nothing is ever mounted), and free space.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "detect_cdrom.h"
#include "install.h"
#include "install_test_util.h"

using install_test::EnvVar;
using install_test::PromptLog;
using setup_test::TempDir;

namespace {

// Checks how discs are found, mounted and asked for, with the drive tables and the mount programs
// replaced by files in a temporary folder. SetUp writes two tables and the stubs, then builds a
// state with two disc entries for the calls under test. The stubs append to one file, which the
// tests read back to see what ran and in which order. Members rely on their declaration order,
// since PATH is built from bin and bin from tmp. Tests that need other drives rewrite the tables
// after SetUp and before the call.
struct Cdrom : ::testing::Test {
    TempDir tmp;
    std::string bin = tmp / "bin";
    std::string calls = tmp / "calls";
    EnvVar path{"PATH", (bin + ":/usr/bin:/bin").c_str()};
    EnvVar cdrom{"SETUP_CDROM", nullptr};
    EnvVar disc2{"SETUP_CDROM_DISC2", nullptr};
    install_state *state = nullptr;

    void SetUp() override
    {
        install_test::fresh_log();
        // Stubs record their argument; they never touch a drive.
        install_test::write_program(bin + "/mount", "echo \"mount $1\" >> '" + calls + "'\n");
        install_test::write_program(bin + "/umount", "echo \"umount $1\" >> '" + calls + "'\n");
        setup_test::write_file(tmp / "fstab", "/dev/wkp-cd0 /mnt/cd0 iso9660 ro,noauto 0 0\n");
        setup_test::write_file(tmp / "mtab", "");
        set_mount_tables((tmp / "fstab").c_str(), (tmp / "mtab").c_str());
        state = install_test::state_from_xml("<install product='tlv' desc='Tolvane'>"
                                             " <cdrom id='disc1' name='Disc One'>one.id</cdrom>"
                                             " <cdrom id='disc2' name='Disc Two'>\n two.id\n</cdrom>"
                                             "</install>");
        // The second entry has line breaks around its file name; the tests still find it as
        // two.id, so surrounding white space must not count.
        EXPECT_EQ(read_cdrom_elements(state), 2);
    }
    void TearDown() override
    {
        // Unmounting comes first, while PATH still leads to the stubs and the test tables are
        // still set.
        unmount_cdroms();
        free_install(state);
        set_mount_tables(nullptr, nullptr);
        setup_ui = {};
    }
    const char *mounted(const char *id)
    {
        // A null result has two meanings: no entry has this id, or the entry has no folder. Pass
        // an id from SetUp's description to tell them apart.
        for (cdrom_entry *e = state->cdroms; e; e = e->next)
            if (std::strcmp(e->id, id) == 0)
                return e->mounted;
        return nullptr;
    }
};

TEST_F(Cdrom, EnvironmentNamesTheDiscs)
{
    std::string disc = tmp / "disc";
    setup_test::write_file(disc + "/one.id", "");
    setup_test::write_file(disc + "/two.id", "");
    {
        // SETUP_CDROM serves both entries from one folder. The inner block ends its life before
        // the second half of the test sets a variable for one disc.
        EnvVar all("SETUP_CDROM", disc.c_str());
        EXPECT_EQ(detect_cdroms(state), 2);
        EXPECT_STREQ(mounted("disc1"), disc.c_str());
        EXPECT_STREQ(mounted("disc2"), disc.c_str());
        EXPECT_EQ(locate_cdrom(state, "disc2"), std::string(disc));
    }
    EXPECT_FALSE(setup_test::exists(calls));  // nothing was mounted

    std::string second = tmp / "second";
    setup_test::write_file(second + "/two.id", "");
    EnvVar only("SETUP_CDROM_DISC2", second.c_str());
    // disc1 held a folder after the first detection, so the null below also shows that a new
    // detection drops old results. The table still lists a drive for the missing disc, yet mount
    // is not run.
    EXPECT_EQ(detect_cdroms(state), 1);
    EXPECT_EQ(mounted("disc1"), nullptr);
    EXPECT_STREQ(mounted("disc2"), second.c_str());
    EXPECT_FALSE(setup_test::exists(calls));
}

TEST_F(Cdrom, MountsOnlyDiscDrivesOfTheTable)
{
    // Two of these four lines lead to a mount: the disk is neither iso9660 nor udf, and cd1 is
    // already listed in mtab.
    setup_test::write_file(tmp / "fstab",
                           "/dev/wkp-cd0 /mnt/cd0 iso9660 ro,noauto 0 0\n"
                           "/dev/wkp-dvd /mnt/dvd udf ro,noauto 0 0\n"
                           "/dev/wkp-disk /data auto defaults 0 0\n"
                           "/dev/wkp-cd1 /mnt/cd1 iso9660 ro 0 0\n");
    // Of these lines, /mnt/first and /mnt/super qualify. The others have the wrong file system, a
    // device outside /dev, or a device that does not exist; supermount lines are judged by their
    // fs= and dev= options.
    std::string mtab = "/dev/wkp-cd1 /mnt/cd1 iso9660 ro 0 0\n"
                       "/dev/null /mnt/first iso9660 ro 0 0\n"
                       "/dev/null /mnt/ext ext4 rw 0 0\n"
                       "/wkp/not-dev /mnt/notdev iso9660 ro 0 0\n"
                       "/dev/wkp-missing /mnt/missing iso9660 ro 0 0\n"
                       "none /mnt/super supermount ro,fs=udf,dev=/dev/zero 0 0\n"
                       "none /mnt/super2 supermount fs=ext2,dev=/dev/zero 0 0\n";
    // Twenty more matches give 22 candidates, more than the folder array takes, so the count must
    // stop at MAX_CDROM_MOUNTS.
    for (int i = 0; i < 20; ++i)
        mtab += "/dev/null /mnt/many" + std::to_string(i) + " iso9660 ro 0 0\n";
    setup_test::write_file(tmp / "mtab", mtab);

    char folders[MAX_CDROM_MOUNTS][4096];
    int count = mount_cdrom_drives(folders);
    EXPECT_EQ(setup_test::read_file(calls), "mount /dev/wkp-cd0\nmount /dev/wkp-dvd\n");
    // This is a yes or no flag, not a count: it is 1 although two drives were mounted.
    EXPECT_EQ(installer_mounted_drives(), 1);
    EXPECT_TRUE(install_test::log_has("Mounted device /dev/wkp-dvd"));
    ASSERT_EQ(count, MAX_CDROM_MOUNTS);
    EXPECT_STREQ(folders[0], "/mnt/first");
    EXPECT_STREQ(folders[1], "/mnt/super");
    EXPECT_STREQ(folders[2], "/mnt/many0");
    // Two folders precede the numbered ones, so index 15 holds number 13.
    EXPECT_STREQ(folders[15], "/mnt/many13");
    EXPECT_EQ(device_is_mounted("/dev/wkp-cd1"), 1);
    // The stub does not add to mtab, so cd0 still reads as not mounted after its mount call.
    EXPECT_EQ(device_is_mounted("/dev/wkp-cd0"), 0);

    // Removing the record leaves just the umount calls in it. They come in reverse order of
    // mounting and name the folder, not the device.
    std::remove(calls.c_str());
    unmount_cdroms();
    EXPECT_EQ(setup_test::read_file(calls), "umount /mnt/dvd\numount /mnt/cd0\n");
    EXPECT_EQ(installer_mounted_drives(), 0);
}

TEST_F(Cdrom, DrivesGoToTheFirstEntryTheyHold)
{
    // Two discs in two mounted drives (mount folders under the test folder).
    std::string a = tmp / "a", b = tmp / "b";
    setup_test::write_file(a + "/two.id", "");
    setup_test::write_file(b + "/one.id", "");
    setup_test::write_file(b + "/two.id", "");
    setup_test::write_file(tmp / "fstab", "");
    setup_test::write_file(tmp / "mtab", "/dev/null " + a + " iso9660 ro 0 0\n/dev/null " + b +
                                             " iso9660 ro 0 0\n");
    // Folder a holds just two.id and is taken for disc2. Folder b holds both files but goes to
    // disc1, and disc2 keeps a.
    EXPECT_EQ(detect_cdroms(state), 2);
    EXPECT_STREQ(mounted("disc2"), a.c_str());
    EXPECT_STREQ(mounted("disc1"), b.c_str());
}

TEST_F(Cdrom, MissingDiscAsksThenAborts)
{
    // A lambda without captures can still reach a static variable, and it converts to a plain
    // function pointer. The value outlives the test, hence the reset.
    static int aborted;
    aborted = 0;
    set_abort_procedure([] {
        ++aborted;
        throw 1;  // leaves locate_cdrom without ending the test process
    });
    PromptLog::install(RESPONSE_NO);
    setup_test::write_file(tmp / "fstab", "");
    // With no drive in the table and No as the answer, one question is asked and then the abort
    // procedure runs. Its int exception is what gets caught here.
    EXPECT_THROW(locate_cdrom(state, "disc1"), int);
    set_abort_procedure(nullptr);
    EXPECT_EQ(aborted, 1);
    ASSERT_EQ(PromptLog::texts.size(), 1u);
    EXPECT_EQ(PromptLog::texts[0], "\nPlease mount the Disc One CDROM.\nChoose Yes to retry, No to cancel");
    EXPECT_EQ(PromptLog::kinds[0], RESPONSE_NO);
}

TEST_F(Cdrom, FreeSpace)
{
    EXPECT_EQ(free_space("relative/path"), 0u);
    char nearest[4096];
    // Three missing levels are stripped until the temporary folder remains. An absolute path ends
    // at the root at the latest, while a relative one comes back unchanged.
    nearest_existing_path(nearest, sizeof nearest, (tmp / "no/such/folder").c_str());
    EXPECT_EQ(nearest, tmp.path());
    nearest_existing_path(nearest, sizeof nearest, "/wkp-no-such-root/x");
    EXPECT_STREQ(nearest, "/");
    nearest_existing_path(nearest, sizeof nearest, "relative/x");
    EXPECT_STREQ(nearest, "relative/x");
}

}  // namespace
