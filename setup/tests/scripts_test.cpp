// Product scripts and commands: the generated script and its environment,
// child processes, requirements and shown options.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "install.h"
#include "install_test_util.h"
#include "scripts.h"

using install_test::EnvVar;
using install_test::PromptLog;
using setup_test::TempDir;

namespace {

// Fixture with a temporary folder that serves as current folder and install path at once, and a
// parsed description in state. Scripts run as child processes and cannot hand values back except
// their exit status, so they write to the file named by WKP_OUT, which the test reads afterwards.
// PromptLog stands in for the front end and records the messages shown.
struct Scripts : ::testing::Test {
    TempDir tmp;
    std::string out = tmp / "out";
    // Members are initialised in the order of declaration: tmp, then out, then this one, which
    // needs the finished path.
    EnvVar out_var{"WKP_OUT", out.c_str()};
    install_state *state = nullptr;
    char saved_cwd[4096] = "";

    void SetUp() override
    {
        install_test::fresh_log();
        ASSERT_NE(getcwd(saved_cwd, sizeof saved_cwd), nullptr);
        ASSERT_EQ(chdir(tmp.path().c_str()), 0);
        // The four requirements pass, are for another language, fail, and come after the failure.
        // The Requirements test reads its results off this order.
        state = install_test::state_from_xml("<install product='tlv' version='1.2'>"
                                             " <require command='exit 0'>fine</require>"
                                             " <require lang='xx' command='exit 1'>other</require>"
                                             " <require command='exit 1'>\n  You need X.\n\n"
                                             "  Install it first.  \n</require>"
                                             " <require command='touch late'>never</require>"
                                             "</install>");
        std::strcpy(state->install_path, tmp.path().c_str());
        std::strcpy(state->symlinks_path, "/usr/local/bin");
        PromptLog::install(RESPONSE_OK);
    }
    void TearDown() override
    {
        free_install(state);
        setup_ui = {};
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // folder by the time tmp goes.
        EXPECT_EQ(chdir(saved_cwd), 0);
    }
};

TEST_F(Scripts, HeaderAndStatus)
{
    // Two discs, of which only the second gets a path: SETUP_CDROMPATH must come from the entry
    // that has one.
    add_cdrom_entry(state, "old", "Disc 1", "a");
    set_cdrom_path(add_cdrom_entry(state, "new", "Disc 2", "b"), "/media/cd");
    EXPECT_EQ(run_script(state,
                         "printf '%s|' \"$SETUP_PRODUCTNAME\" \"$SETUP_PRODUCTVER\" "
                         "\"$SETUP_SYMLINKSPATH\" \"$SETUP_CDROMPATH\" \"$SETUP_DISTRO\" \"$1\" "
                         "> \"$WKP_OUT\"; exit 5",
                         7),
              5);
    // The shell's printf repeats its format for each argument, giving six fields that each end in
    // "|". The fifth, SETUP_DISTRO, is empty here, and the last is the number 7 passed to
    // run_script, which arrives as $1.
    EXPECT_EQ(setup_test::read_file(out), "tlv|1.2|/usr/local/bin|/media/cd||7|");
    // The generated file is gone again.
    for (auto &entry : std::filesystem::directory_iterator(tmp.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("tmp_script_", 0), std::string::npos);
}

TEST_F(Scripts, HostileInstallPathRunsNothing)
{
    // The name holds blanks, both kinds of quotes, a variable and two forms of command
    // substitution. If the generated script expanded any part, the output would differ from the
    // path or a "pwned" file would appear.
    std::string path = tmp / "in stall \"x\" $HOME `touch pwned` $(touch pwned2) 'q'";
    std::filesystem::create_directories(path);
    std::strcpy(state->install_path, path.c_str());
    EXPECT_EQ(run_script(state,
                         "printf '%s\\n' \"$SETUP_INSTALLPATH\" \"$1\" > \"$WKP_OUT\"", -1),
              0);
    // With -1 instead of a number the script gets the install path as $1, hence the same line
    // twice.
    EXPECT_EQ(setup_test::read_file(out), path + "\n" + path + "\n");
    EXPECT_FALSE(setup_test::exists(tmp / "pwned"));
    EXPECT_FALSE(setup_test::exists(tmp / "pwned2"));
    // The touch would act in the shell's current folder, so the install path is checked as well as
    // the folder the test runs in.
    EXPECT_FALSE(setup_test::exists(path + "/pwned"));
}

TEST_F(Scripts, ScriptFileOfTheMedia)
{
    install_test::write_program(tmp / "setup.sh",
                                "printf '%s|%s' \"$0\" \"$1\" > \"$WKP_OUT\"\nexit 3\n");
    // The install path differs from the current folder here, which shows that the script is looked
    // up in the current folder and run under its full path as $0.
    std::strcpy(state->install_path, (tmp / "target").c_str());
    std::filesystem::create_directories(tmp / "target");
    EXPECT_EQ(run_script(state, "setup.sh", -1), 3);
    EXPECT_EQ(setup_test::read_file(out), tmp / "setup.sh" + "|" + tmp / "target");
}

TEST_F(Scripts, MissingProgram)
{
    testing::internal::CaptureStderr();
    int status = run_command(state, "/nonexistent/wkp-program", "arg", 1);
    std::string err = testing::internal::GetCapturedStderr();
    // A program that cannot be executed counts as exit status 1. The last argument of run_command
    // decides only whether the reason is printed: with 0 below, the status is the same and stderr
    // stays empty.
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("execv"), std::string::npos) << err;
    EXPECT_NE(err.find("Command: /nonexistent/wkp-program\n"), std::string::npos) << err;

    testing::internal::CaptureStderr();
    EXPECT_EQ(run_command(state, "/nonexistent/wkp-program", nullptr, 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// EXPECT_EXIT runs the block in a child process, so the changed user and the process limit do not
// reach the other tests. A failed setuid ends with 42, which the expected status 1 does not match.
TEST(ScriptsDeathTest, FailedForkIsAFailure)
{
    // No more processes for this user: fork fails (an unprivileged user is
    // needed, since the limit does not hold for root).
    EXPECT_EXIT(
        {
            struct rlimit none;
            none.rlim_cur = none.rlim_max = 0;
            if (geteuid() == 0 && setuid(65534) != 0)
                _exit(42);
            setrlimit(RLIMIT_NPROC, &none);
            _exit(run_command(nullptr, "true", nullptr, 1));
        },
        ::testing::ExitedWithCode(1), "fork");
}

TEST_F(Scripts, CommandStatusAndIdle)
{
    // Static because the idle slot takes a lambda without captures. It is set to zero separately,
    // since a static is initialised only once even if the test is repeated in the same process.
    static int idle_calls;
    idle_calls = 0;
    install_test::write_program(tmp / "slow", "read line < \"$1\"\nexit 4\n");
    // The child waits on a pipe that only the idle slot fills, so the idle
    // slot is called for sure while it runs.
    std::string fifo = tmp / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    static std::string fifo_path;
    fifo_path = fifo;
    setup_ui.idle = [](install_state *) {
        // Opening a pipe for writing blocks until someone reads it. The first call meets the
        // waiting child; later calls, also during the "sh -c" run below, must not open it again or
        // the test would hang.
        if (idle_calls++ == 0) {
            FILE *f = std::fopen(fifo_path.c_str(), "w");
            std::fputs("go\n", f);
            std::fclose(f);
        }
    };
    EXPECT_EQ(run_command(state, (tmp / "slow").c_str(), fifo.c_str(), 1), 4);
    EXPECT_GE(idle_calls, 1);
    EXPECT_EQ(run_command(state, "sh", "-c", 1), 2);  // "sh -c" without text fails
}

TEST_F(Scripts, Requirements)
{
    EXPECT_EQ(check_requirements(state), 0);
    ASSERT_EQ(PromptLog::texts.size(), 1u);
    // Each line of the message is trimmed and blank lines are dropped: "  Install it first.  "
    // becomes "Install it first." with one line end.
    EXPECT_EQ(PromptLog::texts[0], "You need X.\nInstall it first.\n");
    EXPECT_EQ(PromptLog::kinds[0], RESPONSE_OK);
    // The check stops at the first failure, so the command of the fourth requirement never ran.
    EXPECT_FALSE(setup_test::exists(tmp / "late"));

    // The second requirement would fail but is for ppc, so it has to be passed over; the test
    // supposes another machine.
    install_state *good = install_test::state_from_xml(
        "<p><require command='exit 0'/><require arch='ppc' command='exit 1'>x</require></p>");
    // Installed anew to empty the recorded texts, which still hold the message from above.
    PromptLog::install(RESPONSE_OK);
    EXPECT_EQ(check_requirements(good), 1);
    EXPECT_TRUE(PromptLog::texts.empty());
    free_install(good);
}

TEST_F(Scripts, ShownOptions)
{
    install_state *s = install_test::state_from_xml(
        "<p><option>a</option><option show='FALSE'>b</option>"
        "<option show='touch ran; exit 0'>c</option><option show='exit 2'>d</option></p>");
    std::strcpy(s->install_path, tmp.path().c_str());
    // In order: no show attribute, the word FALSE, a command that succeeds, a command that fails.
    static const int expect[] = {1, 0, 1, 0};
    int i = 0;
    for (xmlNodePtr n = xml_first_child(xmlDocGetRootElement(s->config), "option"); n;
         n = xml_next_sibling(n, "option"))
        EXPECT_EQ(option_is_shown(s, n), expect[i++]) << i;
    // Shows that the third option was decided by running its command, and that it ran in the
    // current folder.
    EXPECT_TRUE(setup_test::exists(tmp / "ran"));
    free_install(s);
}

TEST_F(Scripts, PreAndPostInstall)
{
    install_state *s = install_test::state_from_xml(
        "<p preinstall='printf pre > \"$WKP_OUT\"' postinstall='exit 9'/>");
    std::strcpy(s->install_path, tmp.path().c_str());
    EXPECT_EQ(run_preinstall(s), 0);
    EXPECT_EQ(setup_test::read_file(out), "pre");
    EXPECT_EQ(run_postinstall(s), 9);
    // The fixture's description has no preinstall attribute, which counts as success.
    EXPECT_EQ(run_preinstall(state), 0);  // none given
    free_install(s);
}

TEST_F(Scripts, CurdirStack)
{
    std::string a = tmp / "a", b = tmp / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    char cwd[4096];
    push_curdir(a.c_str());
    push_curdir(b.c_str());
    // getcwd gives the resolved path, so the comparison relies on a temporary path without
    // symbolic links.
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), b);
    pop_curdir();
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), a);
    pop_curdir();
    pop_curdir();  // nothing saved: no change
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), tmp.path());

    testing::internal::CaptureStderr();
    // The stack holds ten folders. The eleventh push is refused with a message, and the ten pops
    // below lead back to the start.
    for (int i = 0; i < 11; ++i)
        push_curdir(a.c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Too many curdirs"), std::string::npos);
    for (int i = 0; i < 10; ++i)
        pop_curdir();
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), tmp.path());
}

TEST(ShellQuote, Table)
{
    // A single quote cannot occur inside single quotes, so "it's" closes the quotes, adds an
    // escaped quote and opens them again. Everything else stays literal, and the empty string
    // becomes '' so that it still counts as an argument.
    static const struct {
        const char *in, *out;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", "'it'\\''s'"},
        {"$(x) `y` \"z\"", "'$(x) `y` \"z\"'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell_quote(c.in), c.out);
}

}  // namespace
