/*
 * Runs the uninstaller's entry point in-process against a small product built in a temporary
 * folder, then checks exit status, captured output, the files left on disk and the records left in
 * the manifest. The fixture creates the files first, records them through the product database and
 * closes it, so the uninstaller opens the product from what was saved. Tests that need extra or
 * hostile entries reopen the product, add them and close it again before the run. Cases that
 * expect a partial removal also check that whatever was not removed is still recorded, since a
 * later run depends on those records.
 */
#include "uninstall.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "detect.h"
#include "product_db.h"
#include "setup_test_util.h"

namespace {

using setup_test::exists;
using setup_test::read_file;
using setup_test::write_file;

struct Outcome {
    int status;
    std::string out, err;
};

// Calls uninstall_main as a shell would, with a program name first and a null pointer last. The
// pointers in argv refer to the strings in args, so the program name is inserted before they are
// taken; a later insertion could move the strings and leave them dangling.
Outcome run(std::vector<std::string> args)
{
    args.insert(args.begin(), "vexa-uninstall");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = uninstall_main(static_cast<int>(args.size()), argv.data());
    // Braced initialisers are evaluated left to right, and both captures must be ended here before
    // a test makes its next run.
    Outcome r{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    // uninstall_component changes into the install root and does not change back. Without this the
    // next test step could be standing in a folder that has been deleted.
    chdir("/");
    return r;
}

// A product "tlv" installed in a root with a space in its name: a default
// component Base (files, nested folders, a link in a binary folder outside
// the root) and a component Maps with pre- and post-uninstall scripts.
struct UninstallTest : ::testing::Test {
    setup_test::TempDir tmp;
    std::string home, root, bindir;

    void SetUp() override
    {
        home = tmp / "home";
        root = tmp / "inst root";
        bindir = tmp / "bin folder";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(bindir);
        // Must come before the product is created and before a run: the uninstall log is written
        // below this folder, and the tests look there for the registered products too.
        home_dir_set(home.c_str());
        unsetenv("ZUROROZ_XML_BASE");

        write_file(root + "/bin/game", "game");
        write_file(root + "/data/sub/a", "a");
        write_file(root + "/data/b", "b");
        write_file(root + "/maps/m1", "m1");
        // The link lies outside the root but its target is inside it, which is the condition under
        // which locate() lets a link elsewhere be deleted.
        symlink((root + "/bin/game").c_str(), (bindir + "/tlv").c_str());

        product_db *p = pdb_create("tlv", root.c_str(), "Tolvane Demo", nullptr);
        db_option *game = pdb_add_option(pdb_add_component(p, "Base", "1.0"), "Game");
        // Folders before their contents, as an installation records them.
        for (std::string path : {"data", "data/sub", "data/sub/a", "data/b", "bin", "bin/game"})
            pdb_add_file(game, (root + "/" + path).c_str(), nullptr);
        pdb_add_file(game, (bindir + "/tlv").c_str(), nullptr);
        db_component *maps = pdb_add_component(p, "Maps", "1.0");
        db_option *m = pdb_add_option(maps, "Maps");
        pdb_add_file(m, (root + "/maps").c_str(), nullptr);
        pdb_add_file(m, (root + "/maps/m1").c_str(), nullptr);
        // These scripts do nothing and succeed; ScriptsRunAroundTheRemoval overwrites the script
        // files to observe when they run.
        pdb_add_component_script(maps, SCRIPT_PREUNINSTALL, "pre", "true\n");
        pdb_add_component_script(maps, SCRIPT_POSTUNINSTALL, "post", "true\n");
        pdb_set_component_message(maps, "Removing the maps");
        pdb_install_uninstaller(p, nullptr, nullptr);
        ASSERT_EQ(pdb_close(p), 0);
    }
    void TearDown() override
    {
        home_dir_set(nullptr);
        chdir("/");
    }
    std::string manifest() const { return root + "/.manifest/tlv.xml"; }
};

TEST_F(UninstallTest, CommandLine)
{
    // A registered product whose manifest does not exist. It must show up in the -l listing with
    // an error text, and must not stop the listing before tlv is reached.
    symlink((tmp / "gone.xml").c_str(), (home + "/.wkp/installed/./ghost.xml").c_str());
    // The rows follow the order of checks in uninstall_main. With "tlv a b", argc is 4, so the
    // component branch for argc == 3 is passed over and the argument count is rejected before
    // anything is removed. "TLV" checks that a product is found whatever the case of its name.
    static const struct {
        std::vector<std::string> args;
        int status;
        const char *out;  // expected on standard output, a part of it
        const char *err;  // expected on standard error, a part of it
    } cases[] = {
        {{}, 1, "Usage: vexa-uninstall product to uninstall the product\n", ""},
        {{"-v"}, 0, "1.6.1\n", ""},
        {{"--version"}, 0, "1.6.1\n", ""},
        {{"-l"}, 0, "Installed products:\n\tghost:  Error while accessing product info\n\ttlv: installed in ", ""},
        {{"TLV", "-l"}, 0, "Product: Tolvane Demo\nInstalled in ", ""},
        {{"tlv", "-l"}, 0, "Components:\n\tMaps\n\tBase\n", ""},
        {{"tlv", "a", "b"}, 1, "", "Too many arguments for the command\n"},
        {{"nosuch"}, 1, "", "Could not open product information for nosuch\n"},
        {{"tlv", "nosuch"}, 1, "", "Unable to find component nosuch\n"},
    };
    for (const auto &c : cases) {
        Outcome r = run(c.args);
        std::string what = c.args.empty() ? "(none)" : c.args[0] + " ...";
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << what << "\n" << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << what << "\n" << r.err;
    }
    EXPECT_TRUE(exists(root + "/maps/m1"));  // nothing was removed
}

TEST_F(UninstallTest, RemovesOneComponent)
{
    Outcome r = run({"tlv", "Maps"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Removing the maps\n"), std::string::npos);
    EXPECT_NE(r.out.find("Component Maps has been successfully uninstalled.\n"), std::string::npos);
    EXPECT_FALSE(exists(root + "/maps"));
    EXPECT_FALSE(exists(root + "/.manifest/scripts/pre.sh"));  // script files go too
    EXPECT_TRUE(exists(root + "/data/sub/a"));

    // Opened afresh, so the checks see what the run saved when it closed the product.
    product_db *p = pdb_open("tlv");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pdb_find_component(p, "Maps"), nullptr);
    EXPECT_NE(pdb_find_component(p, "Base"), nullptr);
    pdb_close(p);
}

TEST_F(UninstallTest, ScriptsRunAroundTheRemoval)
{
    // Run in the install root: the pre script still sees the files, the
    // post script no longer does.
    write_file(root + "/.manifest/scripts/pre.sh",
               "#! /bin/sh\n[ -e maps/m1 ] && echo pre >> \"$HOME_MARK\"\n");
    write_file(root + "/.manifest/scripts/post.sh",
               "#! /bin/sh\n[ -e maps/m1 ] || echo post >> \"$HOME_MARK\"\n");
    // The scripts inherit this variable from the test process. Both append to the same file, so
    // its content proves the order as well as the fact that each condition held.
    setenv("HOME_MARK", (tmp / "marks").c_str(), 1);
    Outcome r = run({"tlv", "Maps"});
    unsetenv("HOME_MARK");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(tmp / "marks"), "pre\npost\n");
}

TEST_F(UninstallTest, DefaultComponentAloneHasNoSuccessLine)
{
    Outcome r = run({"tlv", "Base"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The line is printed for components that are not the default one, so success shows in the
    // exit status alone here.
    EXPECT_EQ(r.out.find("successfully"), std::string::npos);
    EXPECT_FALSE(exists(root + "/data"));
    // locate() compares the text of the link with the root and does not follow it, so the link
    // still qualifies when bin/game has been deleted before it.
    EXPECT_FALSE(exists(bindir + "/tlv"));
}

TEST_F(UninstallTest, NonEmptyFolderStaysOnRecord)
{
    // This file is not recorded, so rmdir fails on data/sub and then on data, which still holds
    // data/sub. Both failures are logged and make the run incomplete, while bin, which is empty by
    // then, goes.
    write_file(root + "/data/sub/user-save", "mine");
    Outcome r = run({"tlv", "Base"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(exists(root + "/data/sub/user-save"));
    EXPECT_FALSE(exists(root + "/data/sub/a"));
    EXPECT_FALSE(exists(root + "/data/b"));
    EXPECT_FALSE(exists(root + "/bin"));
    std::string log = read_file(home + "/.wkp/uninstall.log");
    EXPECT_NE(log.find(root + "/data/sub : "), std::string::npos) << log;
    EXPECT_NE(log.find(root + "/data : "), std::string::npos) << log;

    // The folders stay recorded, so a later run can finish the job.
    product_db *p = pdb_open("tlv");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(pdb_find_file("data/sub", p), nullptr);
    EXPECT_EQ(pdb_find_file("data/b", p), nullptr);
    pdb_close(p);
    unlink((root + "/data/sub/user-save").c_str());
    // The records of a and b went in the first run, so this one has just the folders left to take:
    // data/sub first because it is deeper, then data.
    EXPECT_EQ(run({"tlv", "Base"}).status, 0);
    EXPECT_FALSE(exists(root + "/data"));
}

TEST_F(UninstallTest, RemovesTheWholeProduct)
{
    // The uninstall script passes an empty second argument.
    Outcome r = run({manifest(), ""});
    EXPECT_EQ(r.status, 0) << r.err;
    // The closing line uses the description given to pdb_create, not the name "tlv"; the name
    // serves when the description is empty.
    EXPECT_NE(r.out.find("Tolvane Demo has been successfully uninstalled.\n"), std::string::npos);
    EXPECT_NE(r.out.find("Component Maps has been successfully uninstalled.\n"), std::string::npos);
    EXPECT_FALSE(exists(root));
    EXPECT_FALSE(exists(bindir + "/tlv"));
    EXPECT_FALSE(exists(home + "/.wkp/installed/./tlv.xml"));
    EXPECT_EQ(pdb_first_product(), nullptr);
}

TEST_F(UninstallTest, NeverDeletesOutsideTheRoot)
{
    write_file(tmp / "outside", "keep");
    write_file(tmp / "victim", "keep");
    std::filesystem::create_directories(tmp / "elsewhere");
    write_file(tmp / "elsewhere/y", "keep");
    symlink((tmp / "elsewhere").c_str(), (root + "/link").c_str());
    symlink((tmp / "victim").c_str(), (bindir + "/stray").c_str());

    product_db *p = pdb_open("tlv");
    ASSERT_NE(p, nullptr);
    db_option *o = pdb_add_option(pdb_find_component(p, "Maps"), "Bad");
    // Four ways out of the root, each stopped by a different check: a ".." part makes clean_path
    // return nothing, the victim's content differs from its recorded digest, the real parent of
    // link/y is the elsewhere folder, and stray is a link that does not lead into the root.
    ASSERT_NE(pdb_add_file(o, "../outside", nullptr), nullptr);
    ASSERT_NE(pdb_add_file(o, (tmp / "victim").c_str(), nullptr), nullptr);
    ASSERT_NE(pdb_add_file(o, "link/y", nullptr), nullptr);
    ASSERT_NE(pdb_add_file(o, (bindir + "/stray").c_str(), nullptr), nullptr);
    pdb_close(p);
    // Another program wrote the file since: no longer what was recorded.
    write_file(tmp / "victim", "another program's data");

    Outcome r = run({"tlv"});
    EXPECT_EQ(r.status, 1);
    for (const char *kept : {"outside", "victim", "elsewhere/y", "bin folder/stray"})
        EXPECT_TRUE(exists(tmp / kept)) << kept;
    // A refused entry does not stop the run: the remaining entries are still removed, and the exit
    // status reports the rest.
    EXPECT_FALSE(exists(root + "/maps/m1"));
    EXPECT_FALSE(exists(root + "/bin/game"));
    EXPECT_TRUE(exists(manifest()));  // the refused entries stay recorded
    EXPECT_NE(r.err.find("../outside : "), std::string::npos) << r.err;
}

// Menu entries and their folders outside the root: removed while they are
// what the installer made, never on a manifest of somebody else's.
TEST_F(UninstallTest, OutsideEntriesTheInstallerMade)
{
    const std::string menu = tmp / "menu/Games";
    struct Case {
        const char *label;
        std::function<bool()> after_install;  // false: cannot be set up here
        int status;
        bool entry_kept, folder_kept;
    } cases[] = {
        {"shared section folder",
         [&] { return write_file(menu + "/other.desktop", "another program's entry"), true; },
         0, false, true},
        {"entry already removed", [&] { return unlink((menu + "/tlv.desktop").c_str()) == 0; },
         0, false, false},
        {"manifest of another user",
         [&] { return geteuid() == 0 && chown(manifest().c_str(), 65534, 65534) == 0; }, 1, true,
         true},
    };
    // In the first case rmdir finds the folder not empty, which outside the root counts as done,
    // so the record is dropped and the status is 0. In the second the missing entry is dropped and
    // the empty folder removed. In the third the manifest's owner differs from the effective user,
    // so both nodes are refused and the status is 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case removed the product, so the fixture is built again for each one.
        SetUp();
        // The shared folder case leaves other.desktop behind, which would keep the folder from
        // being removed in the next case.
        std::filesystem::remove_all(tmp / "menu");
        write_file(menu + "/tlv.desktop", "[Desktop Entry]\n");
        product_db *p = pdb_open("tlv");
        ASSERT_NE(p, nullptr);
        db_option *o = pdb_find_option(pdb_find_component(p, "Base"), "Game");
        ASSERT_NE(pdb_add_file(o, menu.c_str(), nullptr), nullptr);
        ASSERT_NE(pdb_add_file(o, (menu + "/tlv.desktop").c_str(), nullptr), nullptr);
        pdb_close(p);
        // Skipping leaves the whole test, so the case that needs the super-user has to stay last;
        // the others have been checked by then.
        if (!c.after_install())
            GTEST_SKIP() << "needs the super-user to give the manifest away";

        Outcome r = run({"tlv"});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(exists(menu + "/tlv.desktop"), c.entry_kept);
        EXPECT_EQ(exists(menu), c.folder_kept);
        EXPECT_EQ(exists(manifest()), c.status != 0);
    }
}

TEST_F(UninstallTest, ManifestNamedByPathObeysTheSameRule)
{
    write_file(tmp / "outside", "keep");
    write_file(tmp / "victim", "keep");
    product_db *p = pdb_open("tlv");
    ASSERT_NE(p, nullptr);
    db_option *o = pdb_find_option(pdb_find_component(p, "Maps"), "Maps");
    ASSERT_NE(pdb_add_file(o, "../outside", nullptr), nullptr);
    ASSERT_NE(pdb_add_file(o, (tmp / "victim").c_str(), nullptr), nullptr);
    pdb_close(p);
    write_file(tmp / "victim", "another program's data");
    // The manifest is handed over by path from outside the root, while the root it names is
    // unchanged, so deletion must still be judged against that root and not against the manifest's
    // own folder.
    std::string copy = tmp / "kept elsewhere.xml";
    write_file(copy, read_file(manifest()));

    Outcome r = run({copy, "Maps"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(exists(tmp / "outside"));
    EXPECT_TRUE(exists(tmp / "victim"));
    EXPECT_FALSE(exists(root + "/maps/m1"));
    // The refused entry must survive in the manifest that the run was given.
    EXPECT_NE(read_file(copy).find("../outside"), std::string::npos);
}

TEST_F(UninstallTest, UnreachableRootKeepsEverything)
{
    std::string copy = tmp / "copy.xml";
    std::string xml = read_file(manifest());
    std::string attr = "root=\"" + root + "\"";
    ASSERT_NE(xml.find(attr), std::string::npos);
    // A file that exists and is writable passes check_write_access, but chdir to it fails. A
    // missing path would be turned away earlier with the write access message and never reach the
    // code tested here.
    write_file(tmp / "plain-file", "");
    xml.replace(xml.find(attr), attr.size(), "root=\"" + (tmp / "plain-file") + "\"");
    write_file(copy, xml);

    Outcome r = run({copy});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not change to directory"), std::string::npos) << r.err;
    // The run gives up before scripts or entries are touched, so closing the product must leave
    // the manifest's text exactly as it was.
    EXPECT_EQ(read_file(copy), xml);
    EXPECT_TRUE(exists(root + "/maps/m1"));
}

}  // namespace
