// Product registration after an install run.

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "install_run.h"
#include "menu_items.h"
#include "product_db.h"
#include "register.h"
#include "setup_run_util.h"

namespace {

// Fixture that runs the installer core in the test process and then reads the product database it
// left behind. SetUp points the home folder at the medium's own, moves into the medium and fills
// it with two files, a link and a program. A test then calls install() one or more times with a
// description and opens the result with pdb_open(). option() and entry() walk from a component
// name to one recorded file. The home folder, the current folder and install_path_given are
// process-wide, so TearDown puts them back for the next test.
class Register : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_test::fresh_log();
        home_dir_set(m.home.c_str());
        ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
        ASSERT_EQ(0, chdir(m.media.c_str()));
        // Empties all front-end slots, so that the core runs without callbacks left by an earlier
        // test.
        setup_ui = {};
        m.file("a.txt", "a\n");
        m.file("b.txt", "b\n");
        // The target is relative and resolves inside the medium. RecordsFilesLinksAndBinaries
        // needs a real link here to see it recorded as DB_SYMLINK.
        symlink("a.txt", (m.media + "/link").c_str());
        install_test::write_program(m.media + "/game.sh", "echo game\n");
    }
    void TearDown() override
    {
        // ADD_FAILURE rather than an ASSERT, which would return at once and skip the two resets
        // below.
        if (chdir(cwd) != 0)
            ADD_FAILURE() << "could not go back";
        home_dir_set(nullptr);
        install_path_given = 0;
    }
    // One run of the installer core over the description.
    void install(const std::string &xml, const char *prefix = nullptr)
    {
        m.description(xml);
        // These counters outlive a run. A test that calls install() twice needs them at zero, as
        // they would be in a new process.
        product_registered = product_created = menu_items_written = 0;
        install_path_given = 1;
        install_state *state =
            create_install("setup.data/setup.xml", m.inst.c_str(), "", prefix);
        // An ASSERT in a helper leaves only the helper: the test that called install() goes on and
        // fails at its own checks.
        ASSERT_NE(nullptr, state);
        copy_text(state->symlinks_path, sizeof state->symlinks_path, m.bin.c_str());
        install_product(state, nullptr);
        free_install(state);
    }
    db_option *option(product_db *db, const char *component, const char *name)
    {
        db_component *comp = pdb_find_component(db, component);
        return comp ? pdb_find_option(comp, name) : nullptr;
    }
    static db_file *entry(db_option *opt, const std::string &path)
    {
        // A null option counts as an empty list, so a missing component or option ends as nullptr
        // here and fails the caller's EXPECT instead of crashing.
        for (db_file *f = opt ? opt->files : nullptr; f; f = f->next)
            if (f->path == path)
                return f;
        return nullptr;
    }

    setup_run::Medium m;
    char cwd[4096];
};

TEST_F(Register, SecondRunAddsItsOptionToTheComponent)
{
    install("<install product=\"demo\" version=\"1\"><option install=\"true\">Base"
            "<files>a.txt</files></option><option>Extra<files>b.txt</files></option></install>");
    // The same product into the same folder, now with only Extra chosen. The option of the first
    // run has to survive in the database although this run did not install it.
    install("<install product=\"demo\" version=\"1\"><option>Base<files>a.txt</files></option>"
            "<option install=\"true\">Extra<files>b.txt</files></option></install>");
    product_db *db = pdb_open("demo");
    ASSERT_NE(nullptr, db);
    EXPECT_NE(nullptr, entry(option(db, "Default", "Base"), "a.txt"));
    EXPECT_NE(nullptr, entry(option(db, "Default", "Extra"), "b.txt"));
    // The descriptions name no component, so both options land in one called "Default".
    EXPECT_EQ("Default", pdb_default_component(db)->name);
    pdb_close(db);
}

TEST_F(Register, RecordsFilesLinksAndBinaries)
{
    install("<install product=\"demo\" version=\"1\"><option install=\"true\">Base"
            "<files>a.txt\nlink</files>"
            "<binary symlink=\"demo\" binpath=\"game.sh\">game.sh</binary></option></install>",
            "cd1");
    product_db *db = pdb_open("demo");
    ASSERT_NE(nullptr, db);
    EXPECT_EQ("cd1", db->prefix);
    db_option *base = option(db, "Default", "Base");
    db_file *file = entry(base, "a.txt");
    db_file *link = entry(base, "link");
    db_file *binary = entry(base, "game.sh");
    // The other entries are found by their path relative to the install folder; this link lies in
    // the link folder and is recorded under its full path.
    db_file *bin_link = entry(base, m.bin + "/demo");
    // Has to be an ASSERT, since the checks below dereference all four pointers.
    ASSERT_TRUE(file && link && binary && bin_link);
    EXPECT_EQ(DB_FILE, file->type);
    EXPECT_EQ(nullptr, xmlGetProp(link->node, reinterpret_cast<const xmlChar *>("md5")));
    EXPECT_EQ(DB_SYMLINK, link->type);
    EXPECT_EQ(DB_SYMLINK, bin_link->type);
    EXPECT_EQ(0755u, binary->mode);
    xmlChar *md5 = xmlGetProp(binary->node, reinterpret_cast<const xmlChar *>("md5"));
    EXPECT_NE(nullptr, md5);
    // xmlGetProp returns a copy that the caller has to free.
    xmlFree(md5);
    pdb_close(db);
    EXPECT_TRUE(setup_test::exists(m.inst + "/uninstall"));
}

TEST_F(Register, UninstallScriptsCarryTheEnvironmentHeader)
{
    m.file("preun.sh", "echo bye\n");
    install("<install product=\"demo\" version=\"2\" preuninstall=\"preun.sh\">"
            "<option install=\"true\">Base<files>a.txt</files></option></install>");
    const std::string script = setup_test::read_file(m.inst + "/.manifest/scripts/preun.sh");
    // The description gives no component, yet the header has one: the name is "Default" and the
    // version is the product's own, '2'.
    const std::string header = "#! /bin/sh\nSETUP_PRODUCTNAME='demo'\nSETUP_PRODUCTVER='2'\n"
                               "SETUP_COMPONENTNAME='Default'\nSETUP_COMPONENTVER='2'\n"
                               "SETUP_INSTALLPATH='" + m.inst + "'\n";
    EXPECT_EQ(header, script.substr(0, header.size()));
    EXPECT_NE(std::string::npos, script.find("export SETUP_INSTALLPATH"));
    // "echo bye\n" is 9 characters long, so this compares the very end of the stored script: the
    // original text follows the header unchanged.
    EXPECT_EQ("echo bye\n", script.substr(script.size() - 9));
}

TEST_F(Register, NoUninstallSkipsRegistration)
{
    install("<install product=\"demo\" version=\"1\" nouninstall=\"yes\">"
            "<option install=\"true\">Base<files>a.txt</files></option></install>");
    // The files are still installed; what is left out is the manifest, the uninstaller and the
    // link in the home folder.
    EXPECT_TRUE(setup_test::exists(m.inst + "/a.txt"));
    EXPECT_FALSE(setup_test::exists(m.inst + "/.manifest"));
    EXPECT_FALSE(setup_test::exists(m.inst + "/uninstall"));
    EXPECT_FALSE(setup_test::exists(m.home + "/.wkp/installed/demo.xml"));
}

}  // namespace
