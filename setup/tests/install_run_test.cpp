// Readiness check and undo of the install run.

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "install_run.h"
#include "install_test_util.h"
#include "setup_test_util.h"

namespace {

// Free space in MB, whereas install_size is in bytes. It keeps its value from one test to the
// next, so a test that runs the readiness check sets it first.
uint64_t g_free_mb = 0;
uint64_t injected_free_space(const char *)
{
    return g_free_mb;
}

// The fixture owns state. A test that frees it early must also set it to null, or TearDown frees
// it a second time.
class InstallRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_test::fresh_log();
        set_free_space_procedure(injected_free_space);
    }
    void TearDown() override
    {
        // The hook and the current_ pointers are globals that outlive this object. They are reset
        // before the state is freed, so that none can be left pointing into it.
        set_free_space_procedure(nullptr);
        current_component = nullptr;
        current_option = nullptr;
        if (state)
            free_install(state);
    }
    // Overwrites state without freeing the old one, so a second call in one test needs
    // free_install first. Neither of the two folders is created here.
    void use(const std::string &xml)
    {
        state = install_test::state_from_xml(xml);
        copy_text(state->install_path, sizeof state->install_path, (tmp / "inst").c_str());
        copy_text(state->symlinks_path, sizeof state->symlinks_path, (tmp / "bin").c_str());
    }
    setup_test::TempDir tmp;
    install_state *state = nullptr;
};

struct ReadyCase {
    const char *name;
    const char *xml_attrs;
    const char *install;  // relative to the temporary folder; "" for none
    uint64_t size;
    uint64_t free_mb;
    bool same_links;
    const char *message;  // null: ready
};

TEST_F(InstallRun, CheckInstallReady)
{
    setup_test::write_file(tmp / "plain", "x");
    // The sizes pin the rounding: 1 byte already needs 1 MB, and exactly 1048576 bytes need 2 MB,
    // so 1 MB free is refused and 2 MB pass. The meta case passes with size 0 and nothing free.
    const ReadyCase cases[] = {
        {"no path", "", "", 10, 100, false, "No destination directory selected"},
        {"nothing selected", "", "inst", 0, 100, false, "Please select at least one option"},
        {"meta selects later", " meta=\"yes\"", "inst", 0, 0, false, nullptr},
        {"1 byte, 1 MB free", "", "inst", 1, 1, false, nullptr},
        {"1 byte, nothing free", "", "inst", 1, 0, false,
         "Not enough free space for the selected options"},
        {"1 MiB needs 2 MB", "", "inst", 1048576, 1, false,
         "Not enough free space for the selected options"},
        {"1 MiB, 2 MB free", "", "inst", 1048576, 2, false, nullptr},
        {"under a file", "", "plain/inst", 1, 10, false, "Install path is not a directory"},
        {"links into install path", "", "inst", 1, 10, true,
         "Binary path and install path must be different"},
    };
    for (const ReadyCase &c : cases) {
        SCOPED_TRACE(c.name);
        use(std::string("<install product=\"p\"") + c.xml_attrs + "/>");
        // The empty path is written by hand because use() has already filled in a folder.
        if (!c.install[0])
            state->install_path[0] = '\0';
        else
            copy_text(state->install_path, sizeof state->install_path, (tmp / c.install).c_str());
        // Must follow the lines above, which settle the install path being copied.
        if (c.same_links)
            copy_text(state->symlinks_path, sizeof state->symlinks_path, state->install_path);
        state->install_size = c.size;
        g_free_mb = c.free_mb;
        const char *message = check_install_ready(state);
        if (c.message)
            EXPECT_STREQ(c.message, message ? message : "(ready)");
        else
            EXPECT_EQ(nullptr, message) << message;
        free_install(state);
        state = nullptr;
    }
}

TEST_F(InstallRun, CheckInstallReadyNeedsWritableFolders)
{
    // The super-user may write anywhere: the checks run as an ordinary user.
    if (geteuid() == 0) {
        // The child below gives up root, and then needs search permission on this folder to reach
        // the ones inside it.
        chmod(tmp.path().c_str(), 0755);
        if (access(tmp.path().c_str(), X_OK) != 0)
            GTEST_SKIP() << "the test folder is not reachable by another user";
    }
    mkdir((tmp / "locked").c_str(), 0555);
    mkdir((tmp / "open").c_str(), 0777);
    // mkdir's mode is cut down by the umask; chmod sets the full 0777.
    chmod((tmp / "open").c_str(), 0777);
    g_free_mb = 10;
    // The selected files go to "/", which an ordinary user cannot write, so the first check fails
    // on the payload although the install folder itself is writable.
    use("<install product=\"p\"><option install=\"true\">o<files path=\"/\">x</files>"
        "</option></install>");
    state->install_size = 1;
    copy_text(state->install_path, sizeof state->install_path, (tmp / "open/inst").c_str());
    // Runs in a child process, so the dropped rights and the changed path do not reach this one.
    // The group goes first, since after setuid the right to change it is gone. Exit code 2 means
    // the rights could not be dropped, 1 a wrong message.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(2);
            const char *payload = check_install_ready(state);
            copy_text(state->install_path, sizeof state->install_path,
                      (tmp / "locked/inst").c_str());
            const char *folder = check_install_ready(state);
            bool ok = payload && folder &&
                      std::string(payload) == "No write permissions to install a selected package" &&
                      std::string(folder) == "No write permissions on the install directory";
            std::fprintf(stderr, "%s|%s\n", payload ? payload : "", folder ? folder : "");
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The undo deletes by absolute paths, and only once it is inside the install
// folder: files of the same names elsewhere stay.
TEST_F(InstallRun, UndoRemovesOnlyInsideTheInstallFolder)
{
    for (bool install_folder_exists : {true, false}) {
        SCOPED_TRACE(install_folder_exists ? "install folder present" : "install folder gone");
        setup_test::TempDir other;
        use("<install product=\"p\"/>");
        install_component *comp = add_component(state, "Default", "1", 1);
        install_option *option = add_option(comp, "o");
        // A copy, because the path is still needed after free_install.
        const std::string inst = state->install_path;
        if (install_folder_exists) {
            setup_test::write_file(inst + "/sub/a.txt", "a");
            setup_test::write_file(inst + "/keep.txt", "k");
            // Never recorded as installed, yet expected to be gone afterwards; keep.txt, not
            // recorded either, must stay.
            setup_test::write_file(inst + "/uninstall", "#!/bin/sh\n");
        }
        add_installed_directory(state, option, (inst + "/sub").c_str());
        add_installed_file(state, option, (inst + "/sub/a.txt").c_str(), nullptr, 0);
        setup_test::write_file(other / "sub/a.txt", "other");
        state->installed_bytes = 1;

        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
        // From here the relative name sub/a.txt means the other folder's file, so an undo that
        // deleted by relative names would hit it.
        ASSERT_EQ(0, chdir(other.path().c_str()));
        undo_install(state);
        char after[4096];
        ASSERT_NE(nullptr, getcwd(after, sizeof after));
        EXPECT_EQ(other.path(), after);
        // Leaves the other folder before its TempDir goes out of scope.
        ASSERT_EQ(0, chdir(cwd));

        EXPECT_TRUE(setup_test::exists(other / "sub/a.txt"));
        EXPECT_FALSE(setup_test::exists(inst + "/sub"));
        EXPECT_FALSE(setup_test::exists(inst + "/uninstall"));
        EXPECT_EQ(install_folder_exists, setup_test::exists(inst + "/keep.txt"));
        free_install(state);
        state = nullptr;
        // keep.txt survives the first turn, and the second needs the whole folder absent.
        std::filesystem::remove_all(inst);
    }
}

}  // namespace
