/*
 * Exercises the product database: a manifest kept with the product, a registry entry under the
 * home folder, and the scripts and uninstaller installed along with them. Most tests create a
 * product, add a component, an option and files, close the handle so that the manifest is written,
 * and then read the XML or open the product again. Home folder and environment variables are
 * shared by the process, so the fixture sets them up and clears them around each test.
 */
#include "product_db.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "detect.h"
#include "md5.h"
#include "setup_test_util.h"

namespace {

using setup_test::exists;
using setup_test::read_file;
using setup_test::write_file;

// Gives each test an empty home and product folder. Tests that set ZUROROZ_XML_BASE or LANG rely
// on TearDown to unset them.
struct ProductDbTest : ::testing::Test {
    setup_test::TempDir tmp;
    std::string home;
    std::string root;  // spaces and an ampersand on purpose

    void SetUp() override
    {
        home = tmp / "home";
        root = tmp / "games/Tol & Vane";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(root);
        home_dir_set(home.c_str());
        // A value from the caller's environment would move the registry away from the folder these
        // tests look in.
        unsetenv("ZUROROZ_XML_BASE");
    }
    void TearDown() override
    {
        unsetenv("ZUROROZ_XML_BASE");
        unsetenv("LANG");
        home_dir_set(nullptr);
    }

    std::string manifest() const { return root + "/.manifest/tlv.xml"; }
};

using Listing = std::vector<std::pair<int, std::string>>;

// Every record of a product in list order: components, options, entries.
Listing listing(product_db *product)
{
    // Flattens the tree so that two handles can be compared with a single ==. Components are
    // tagged -1 and options -2, which keeps them apart from the type numbers of files.
    Listing out;
    for (db_component *c = product->components; c; c = c->next) {
        out.emplace_back(-1, c->name + " " + c->version + (c->is_default ? " default" : ""));
        // Type and script type share one number, so a script read back with another of the two is
        // noticed.
        for (db_file *s = c->scripts; s; s = s->next)
            out.emplace_back(s->type * 10 + s->script_type, s->path);
        for (db_option *o = c->options; o; o = o->next) {
            out.emplace_back(-2, o->name);
            for (db_file *f = o->files; f; f = f->next)
                out.emplace_back(f->type, f->path + " " + md5_hex(f->md5) + " " +
                                              std::to_string(f->mode) + " " + std::to_string(f->flags));
        }
    }
    return out;
}

TEST_F(ProductDbTest, ManifestRoundTrip)
{
    product_db *p = pdb_create("tlv", root.c_str(), "Tol <Vane> \"demo\"", nullptr);
    ASSERT_NE(p, nullptr);
    // The dot is the default registry base; ZUROROZ_XML_BASE takes its place when set.
    EXPECT_TRUE(exists(home + "/.wkp/installed/./tlv.xml"));
    EXPECT_TRUE(exists(root + "/.manifest/scripts"));

    write_file(root + "/bin/game's & <tool>", "#!/bin/sh\n");
    std::filesystem::create_directories(root + "/data");
    symlink("bin/game's & <tool>", (root + "/run").c_str());
    mkfifo((root + "/pipe").c_str(), 0600);
    // Making a device node needs privilege on Linux (CAP_MKNOD); without it the test stops here.
    ASSERT_EQ(mknod((root + "/dev0").c_str(), S_IFCHR | 0600, makedev(250, 7)), 0);

    db_component *base = pdb_add_component(p, "Base", "1.0");
    db_component *extra = pdb_add_component(p, "Extra", "1.1");
    db_option *opt = pdb_add_option(base, "Game");
    // An rpm goes to the head of its option's list: first here, so the
    // order read back is the same.
    pdb_register_rpm(opt, "libfoo", "2.1", 3, true);
    db_file *bin = pdb_add_file(opt, (root + "/bin/game's & <tool>").c_str(), nullptr);
    ASSERT_NE(bin, nullptr);
    pdb_set_file_mode(bin, 0755);
    ASSERT_NE(pdb_add_file(opt, (root + "/data").c_str(), nullptr), nullptr);
    // A path relative to the product root is accepted as well as a full one.
    ASSERT_NE(pdb_add_file(opt, "run", nullptr), nullptr);
    ASSERT_NE(pdb_add_file(opt, (root + "/pipe").c_str(), nullptr), nullptr);
    ASSERT_NE(pdb_add_file(opt, (root + "/dev0").c_str(), nullptr), nullptr);
    ASSERT_EQ(pdb_add_component_script(base, SCRIPT_POSTUNINSTALL, "cleanup", "echo bye\n"), 0);
    write_file(tmp / "pre.sh", "echo pre\n");
    ASSERT_EQ(pdb_add_option_script_file(pdb_add_option(extra, "Maps"), SCRIPT_PREUNINSTALL, "prep",
                                         (tmp / "pre.sh").c_str()),
              0);
    pdb_set_component_message(extra, "Bye & thanks");
    // Taken while the handle is open, as the reference for both copies opened below.
    Listing written = listing(p);
    ASSERT_EQ(pdb_close(p), 0);

    std::string xml = read_file(manifest());
    // Markup characters must be escaped in text and in attributes alike, while the apostrophe may
    // stay. The null update address is written as an empty attribute.
    for (const char *piece : {"xmlversion=\"1.6\"", "bin/game's &amp; &lt;tool&gt;</file>",
                              "mode=\"0755\"", "dest=\"bin/game's &amp; &lt;tool&gt;\"",
                              "md5=\"", "type=\"char\"", "major=\"250\"", "minor=\"7\"",
                              "<rpm version=\"2.1\" revision=\"3\" autoremove=\"yes\">libfoo</rpm>",
                              "type=\"post-uninstall\"", "update_url=\"\"", "Bye &amp; thanks"})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece;
    // The script text had no interpreter line, so one was put before it; the file name is the
    // script name with .sh added.
    EXPECT_EQ(read_file(root + "/.manifest/scripts/cleanup.sh"), "#! /bin/sh\necho bye\n");

    // A product opens by its name, whatever the case, or by the path of its manifest. Both must
    // give the same records.
    for (std::string key : {std::string("TLV"), manifest()}) {
        product_db *q = pdb_open(key.c_str());
        ASSERT_NE(q, nullptr) << key;
        EXPECT_EQ(listing(q), written) << key;
        EXPECT_STREQ(pdb_info(q)->description, "Tol <Vane> \"demo\"");
        EXPECT_EQ(pdb_info(q)->registry_path, manifest());
        // Base was added first and nobody chose a default.
        EXPECT_EQ(pdb_default_component(q), pdb_find_component(q, "Base"));
        EXPECT_STREQ(pdb_component_message(pdb_find_component(q, "Extra")), "Bye & thanks");
        db_file *entry = pdb_find_file((root + "/bin/game's & <tool>").c_str(), q);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->mode, 0755u);
        char hex[33];
        md5_file((root + "/bin/game's & <tool>").c_str(), hex, true);
        // The recorded digest is that of the file on disk, so a later change to the file can be
        // told from it.
        EXPECT_STREQ(md5_hex(entry->md5), hex);
        pdb_close(q);
    }
}

// Each removal reads the manifest and writes it again; the text beside a
// removed element goes with it.
TEST_F(ProductDbTest, PartialRemovalsLeaveNoBlankLines)
{
    product_db *p = pdb_create("tlv", root.c_str(), "Tol", nullptr);
    ASSERT_NE(p, nullptr);
    for (const char *component : {"Base", "Maps", "Tools"}) {
        db_option *option = pdb_add_option(pdb_add_component(p, component, "1"), component);
        // Gives Base0 to Tools2. Each file holds its own path, so no two digests are alike.
        for (int i = 0; i < 3; ++i) {
            std::string file = root + "/" + component + std::to_string(i);
            write_file(file, file);
            ASSERT_NE(pdb_add_file(option, file.c_str(), nullptr), nullptr);
        }
    }
    ASSERT_EQ(pdb_close(p), 0);
    // A file between two others, a component between two others and the last file of a list: each
    // leaves different whitespace next to the gap.
    const std::vector<std::function<void(product_db *)>> removals = {
        [](product_db *q) { pdb_remove_file(pdb_find_file("Base1", q)); },
        [](product_db *q) { pdb_remove_component(pdb_find_component(q, "Maps")); },
        [](product_db *q) { pdb_remove_file(pdb_find_file("Tools2", q)); },
    };
    for (const auto &remove : removals) {
        // A fresh handle for each removal, so each one works on the text that the one before it
        // wrote.
        product_db *q = pdb_open("tlv");
        ASSERT_NE(q, nullptr);
        remove(q);
        ASSERT_EQ(pdb_close(q), 0);
    }
    std::string xml = read_file(manifest());
    std::istringstream lines(xml);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find_first_not_of(" \t"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Maps"), std::string::npos);
    EXPECT_NE(xml.find("Tools1"), std::string::npos);
}

TEST_F(ProductDbTest, UnchangedHandleClosesWithoutWriting)
{
    product_db *p = pdb_create("tlv", root.c_str(), nullptr, "http://example.org/");
    pdb_add_component(p, "Base", "1.0");
    pdb_close(p);
    product_db *q = pdb_open("tlv");
    ASSERT_NE(q, nullptr);
    // Replaces the manifest behind the open handle with text that is no XML. Any write at the
    // close would overwrite it, so its survival proves that a lookup does not mark the product as
    // changed.
    write_file(manifest(), "untouched");
    pdb_find_component(q, "Base");
    pdb_close(q);
    EXPECT_EQ(read_file(manifest()), "untouched");
}

TEST_F(ProductDbTest, NewProductIsWrittenWithoutComponents)
{
    // Creating a product marks it as changed by itself; otherwise the close would leave no
    // manifest to open.
    pdb_close(pdb_create("tlv", root.c_str(), nullptr, nullptr));
    product_db *q = pdb_open("tlv");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->components, nullptr);
    EXPECT_EQ(q->prefix, ".");
    pdb_close(q);
}

TEST_F(ProductDbTest, RecordingTheSamePathRefreshesIt)
{
    product_db *p = pdb_create("tlv", root.c_str(), nullptr, nullptr);
    db_component *c = pdb_add_component(p, "Base", "1.0");
    db_option *a = pdb_add_option(c, "A");
    db_option *b = pdb_add_option(c, "B");
    write_file(root + "/f", "one");
    db_file *first = pdb_add_file(a, (root + "/f").c_str(), nullptr);
    // The same file under its relative name gives back the same record, and with equal content it
    // is not marked as patched.
    EXPECT_EQ(pdb_add_file(a, "f", nullptr), first);
    EXPECT_EQ(first->flags & DB_FLAG_PATCHED, 0u);
    write_file(root + "/f", "two");
    // The content went from one to two, so the digest differs and the record is marked, still
    // without a second entry.
    EXPECT_EQ(pdb_add_file(a, (root + "/f").c_str(), nullptr), first);
    EXPECT_NE(first->flags & DB_FLAG_PATCHED, 0u);
    EXPECT_EQ(first->next, nullptr);

    // Another option takes the path over.
    db_file *moved = pdb_add_file(b, (root + "/f").c_str(), nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(a->files, nullptr);
    EXPECT_EQ(b->files, moved);
    pdb_close(p);
    std::string xml = read_file(manifest());
    // The emptied option stays in the manifest as an element without children.
    EXPECT_EQ(xml.find("<option name=\"A\"/>") != std::string::npos, true) << xml;
}

TEST_F(ProductDbTest, NodesThatCannotBeRecorded)
{
    product_db *p = pdb_create("tlv", root.c_str(), nullptr, nullptr);
    db_option *o = pdb_add_option(pdb_add_component(p, "Base", "1.0"), "A");
    // The file does not exist, so there is nothing to digest and no record is made.
    EXPECT_EQ(pdb_add_file(o, (root + "/vanished").c_str(), nullptr), nullptr);

    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::string sock = tmp / "s";
    // The path field of a socket address is short (108 bytes on Linux), so the length is checked
    // before the copy; a deep temporary folder fails here.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sock.c_str());
    // Binding is what creates the socket node on disk.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    EXPECT_EQ(pdb_add_file(o, sock.c_str(), nullptr), nullptr);
    close(fd);
    EXPECT_EQ(o->files, nullptr);
    pdb_close(p);
}

TEST_F(ProductDbTest, LaterFormatVersionWarns)
{
    // The parts are compared as numbers, major first. A number too long for an integer counts as
    // later, and an empty version raises no warning.
    static const struct {
        const char *version;
        bool warns;
    } cases[] = {{"1.6", false}, {"1.0", false}, {"1.7", true}, {"2.0", true},
                   {"99999999999999999999.0", true}, {"1.99999999999999999999", true}, {"", false}};
    for (const auto &c : cases) {
        write_file(tmp / "m.xml", std::string("<?xml version=\"1.0\"?><product name=\"x\" root=\"/nowhere\" "
                                              "update_url=\"\" xmlversion=\"") +
                                      c.version + "\"/>");
        testing::internal::CaptureStderr();
        product_db *p = pdb_open((tmp / "m.xml").c_str());
        // The capture is ended before the assertion, which could leave the function with stderr
        // still redirected.
        std::string err = testing::internal::GetCapturedStderr();
        // A later version only warns; the product opens all the same.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(err.find("later version of zuroroz") != std::string::npos, c.warns) << c.version;
        pdb_close(p);
    }
}

TEST_F(ProductDbTest, RegistryBaseFromTheEnvironment)
{
    // The value names a folder below installed, and creating and listing must both use it.
    setenv("ZUROROZ_XML_BASE", "beta", 1);
    pdb_close(pdb_create("tlv", root.c_str(), nullptr, nullptr));
    EXPECT_TRUE(exists(home + "/.wkp/installed/beta/tlv.xml"));
    EXPECT_STREQ(pdb_first_product(), "tlv");
    // The base must be one folder name. With a slash or two dots the registry has no folder at
    // all, so creating and listing fail instead of falling back to the default.
    for (const char *bad : {"../x", "a/b", ".."}) {
        setenv("ZUROROZ_XML_BASE", bad, 1);
        EXPECT_EQ(registry_base(), nullptr) << bad;
        EXPECT_EQ(pdb_create("other", root.c_str(), nullptr, nullptr), nullptr) << bad;
        EXPECT_EQ(pdb_first_product(), nullptr) << bad;
    }
}

TEST_F(ProductDbTest, PathHelpers)
{
    product_db *p = pdb_create("tlv", "/opt/game", nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    // The root is cut off only at a folder boundary: /opt/gamex/y starts with the same letters but
    // stays whole, and so does the root itself. A leading ./ is dropped.
    static const struct {
        const char *in, *relative;
    } cases[] = {
        {"/opt/game/bin/x", "bin/x"}, {"/opt/game", "/opt/game"}, {"/opt/gamex/y", "/opt/gamex/y"},
        {"./data/z", "data/z"},       {"/usr/bin/g", "/usr/bin/g"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(pdb_relative_path(p, c.in), c.relative) << c.in;
    // The way back: a relative path is joined to the root, an absolute one is returned as it is.
    EXPECT_STREQ(pdb_full_path(p, "bin/x"), "/opt/game/bin/x");
    EXPECT_STREQ(pdb_full_path(p, "/usr/bin/g"), "/usr/bin/g");
    p->changed = false;  // nothing to write under /opt
    pdb_close(p);
}

TEST_F(ProductDbTest, ScriptNamesStayInTheScriptsFolder)
{
    product_db *p = pdb_create("tlv", root.c_str(), nullptr, nullptr);
    db_component *c = pdb_add_component(p, "Base", "1.0");
    // Taken literally from .manifest/scripts, this name would lead two folders up to evil.sh in
    // the product root, which is the file checked below.
    EXPECT_EQ(pdb_add_component_script(c, SCRIPT_PREUNINSTALL, "../../evil", "x"), -1);
    EXPECT_EQ(pdb_add_component_script(c, SCRIPT_PREUNINSTALL, "..", "x"), -1);
    EXPECT_FALSE(exists(root + "/evil.sh"));
    ASSERT_EQ(pdb_add_component_script(c, SCRIPT_PREUNINSTALL, "ok", "x"), 0);
    // Removing the component deletes its script file at once, before the handle is closed.
    pdb_remove_component(c);
    EXPECT_FALSE(exists(root + "/.manifest/scripts/ok.sh"));
    pdb_close(p);
}

// The generated uninstall script hands the manifest path over literally,
// whatever shell characters it holds.
TEST_F(ProductDbTest, UninstallScriptQuotesThePath)
{
    // Holds a single quote, double quotes, a variable, back-ticks and spaces, each of which breaks
    // a different careless way of quoting.
    std::string odd = tmp / "it's a \"$HOME\" `x` dir";
    std::filesystem::create_directories(odd);
    product_db *p = pdb_create("tlv", odd.c_str(), nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    std::string fake = tmp / "fake-uninstall";
    // Stands in for the uninstaller. It answers --version, which is asked for when it is
    // installed; on any other call it writes its first two arguments, joined by a bar, to a file
    // in the home folder.
    write_file(fake, "#!/bin/sh\n[ \"$1\" = --version ] && { echo 1.6.1; exit 0; }\n"
                     "printf '%s|%s' \"$1\" \"$2\" > \"$HOME/args\"\n");
    chmod(fake.c_str(), 0755);
    ASSERT_EQ(pdb_install_uninstaller(p, fake.c_str(), nullptr), 0);
    std::string expected = odd + "/.manifest/tlv.xml";
    pdb_close(p);

    // Runs from / so that the script cannot lean on the current folder. The odd path travels in
    // the SCRIPT variable, which spares the command a quoting of its own that could hide a
    // mistake.
    std::string cmd = "cd / && env HOME='" + home + "' PATH=/usr/bin:/bin sh \"$SCRIPT\"";
    setenv("SCRIPT", (odd + "/uninstall").c_str(), 1);
    ASSERT_EQ(system(cmd.c_str()), 0);
    unsetenv("SCRIPT");
    // Nothing after the bar: the manifest path arrived as one argument and no second one was
    // passed.
    EXPECT_EQ(read_file(home + "/args"), expected + "|");
}

TEST_F(ProductDbTest, UninstallerIsReplacedOnlyByAHigherVersion)
{
    // Version 1.6.1 is installed each time. An equal one does not replace it, 1.10.0 does because
    // 10 is above 6 although it sorts lower as text, and a number too long for an integer counts
    // as higher.
    static const struct {
        const char *offered;
        bool replaced;
    } cases[] = {{"1.6.1", false}, {"1.6.0", false}, {"1.6.2", true}, {"1.10.0", true},
                   {"1.6.99999999999999999999", true}};
    // The uninstaller is shared by the products of this home, in one copy for each system and
    // architecture.
    std::string copy = home + "/.wkp/installed/bin/" + detect_os() + "/" + detect_arch() + "/uninstall";
    // The catalogue is offered under de while LANG says de_DE: the search falls back to the bare
    // language, and the copy is stored under the full name.
    write_file(tmp / "locale/de/LC_MESSAGES/vexa-uninstall.mo", "catalogue");
    setenv("LANG", "de_DE", 1);
    for (const auto &c : cases) {
        // The extra comment line makes this text differ from the offered one even when both report
        // 1.6.1, so the comparison below can tell them apart.
        write_file(copy, "#!/bin/sh\n# installed\necho 1.6.1\n");
        chmod(copy.c_str(), 0755);
        // A catalogue left by an earlier round would be mistaken for one copied in this round.
        std::filesystem::remove_all(home + "/.wkp/installed/locale");
        std::string offered = std::string("#!/bin/sh\necho ") + c.offered + "\n";
        write_file(tmp / "new", offered);
        product_db *p = pdb_create("tlv", root.c_str(), nullptr, nullptr);
        pdb_install_uninstaller(p, (tmp / "new").c_str(), (tmp / "locale").c_str());
        pdb_close(p);
        EXPECT_EQ(read_file(copy) == offered, c.replaced) << c.offered;
        // The catalogue goes with the program: it is copied when the uninstaller is replaced and
        // left out otherwise.
        EXPECT_EQ(exists(home + "/.wkp/installed/locale/de_DE/LC_MESSAGES/vexa-uninstall.mo"), c.replaced)
            << c.offered;
    }
}

TEST_F(ProductDbTest, LanguageNameStaysOneFolder)
{
    write_file(tmp / "locale/x/LC_MESSAGES/vexa-uninstall.mo", "catalogue");
    setenv("LANG", "../../../x", 1);
    product_db *p = pdb_create("tlv", root.c_str(), nullptr, nullptr);
    write_file(tmp / "new", "#!/bin/sh\necho 1.6.1\n");
    pdb_install_uninstaller(p, (tmp / "new").c_str(), (tmp / "locale").c_str());
    pdb_close(p);
    // The uninstaller is still installed; only the language is passed over.
    EXPECT_TRUE(exists(home + "/.wkp/installed/bin"));
    EXPECT_FALSE(exists(tmp / "x"));
    // Three steps up from .wkp/installed/locale lead to the home folder, so this is where a name
    // followed literally would put the catalogue.
    EXPECT_FALSE(exists(home + "/x"));
}

}  // namespace
