// The installer program from its command line to the end, through the
// console front end in a pseudo-terminal, and the uninstaller afterwards.

#include <algorithm>
#include <filesystem>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "menu_items.h"
#include "product_db.h"
#include "scripts.h"
#include "setup_run_util.h"

using setup_run::Medium;
using setup_run::PtyRun;
using setup_run::installer;
using setup_test::exists;
using setup_test::read_file;

// A terminal that cannot be opened leaves ncurses' per-screen set-up
// allocated inside the terminfo library (the curses probe fails that way
// in the children here, which have no TERM); no leak of the installer.
extern "C" __attribute__((used)) const char *__lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its name and drops leaks whose stack passes through a
    // matching library. Nothing here calls it, hence the "used" attribute, which keeps it in the
    // program.
    return "leak:libtinfo\n";
}

namespace {

// Base game is chosen beforehand and Extras is not, so taking the default answers installs one and
// leaves out the other. The licence's name holds a quote and a "$" to carry such characters
// through display, copy and removal.
const char GAME_XML[] =
    "<install product=\"demo\" desc=\"Demo Game\" version=\"1.0\">"
    "<eula>it's $EULA.txt</eula><readme>README</readme>"
    "<option install=\"true\">Base game"
    "<files>data/a.txt\ndata/b.txt</files>"
    "<binary symlink=\"demo\" binpath=\"game.sh\">game.sh</binary></option>"
    "<option>Extras<files>extra.txt</files></option>"
    "</install>";

// The names have to match GAME_XML. The install folder is not made here, so a test can tell
// whether the installer made it.
void game_medium(const Medium &m)
{
    m.description(GAME_XML);
    m.file("it's $EULA.txt", "licence words\n");
    m.file("README", "readme words\n");
    m.file("data/a.txt", "a\n");
    m.file("data/b.txt", "b\n");
    m.file("extra.txt", "extra\n");
    install_test::write_program(m.media + "/game.sh", "echo game\n");
}

// The full conversation, in the order the installer asks. Each expect() waits for a question
// before line() answers it, so a changed order or wording stops the test at that point. Afterwards
// the test checks the installed files, the links and the registration, then removes the product
// and checks that only foreign files are left.
TEST(SetupProgram, InstallsThroughTheConsoleAndUninstallsAgain)
{
    Medium m;
    game_medium(m);
    // The install folder exists already and holds a file of the user's, as the link folder does.
    // Both folders and both files have to outlive the uninstall.
    mkdir(m.inst.c_str(), 0755);
    setup_test::write_file(m.inst + "/keep.txt", "mine\n");
    setup_test::write_file(m.bin + "/other", "not ours\n");

    PtyRun run(installer(m, {}));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.expect("Demo Game installation program"));
    ASSERT_TRUE(run.expect("licence words"));
    ASSERT_TRUE(run.expect("Do you agree with the license? [Y/n]"));
    // An empty line takes the default, which is the capital letter: yes for "[Y/n]", no for
    // "[N/y]". That is why Extras is not installed below.
    run.line("");
    ASSERT_TRUE(run.expect("Would you like to read the README file ? [Y/n]"));
    run.line("y");
    ASSERT_TRUE(run.expect("readme words"));
    ASSERT_TRUE(run.expect("Please enter the installation path"));
    run.line(m.inst);
    ASSERT_TRUE(run.expect("Please enter the path in which to create the symbolic links"));
    run.line(m.bin);
    ASSERT_TRUE(run.expect("Install Base game? [Y/n]"));
    run.line("");
    ASSERT_TRUE(run.expect("Install Extras? [N/y]"));
    run.line("");
    ASSERT_TRUE(run.expect("Do you want to install startup menu entries? [Y/n]"));
    run.line("n");
    ASSERT_TRUE(run.expect("Installing to " + m.inst));
    ASSERT_TRUE(run.expect("Continue install? [Y/n]"));
    run.line("");
    ASSERT_TRUE(run.expect("Installation complete."));
    ASSERT_TRUE(run.expect("Would you like to start now? [Y/n]"));
    run.line("n");
    EXPECT_EQ(0, run.finish()) << run.output();

    for (const char *rel : {"data/a.txt", "data/b.txt", "game.sh", "README", "it's $EULA.txt",
                            ".manifest/demo.xml", "uninstall", "keep.txt"})
        EXPECT_TRUE(exists(m.inst + "/" + rel)) << rel;
    EXPECT_FALSE(exists(m.inst + "/extra.txt"));
    EXPECT_EQ(m.inst + "/game.sh", std::filesystem::read_symlink(m.bin + "/demo").string());
    // The registry entry in the home folder is only a link; the manifest itself lies in the
    // install folder.
    EXPECT_EQ(m.inst + "/.manifest/demo.xml",
              std::filesystem::read_symlink(m.home + "/.wkp/installed/demo.xml").string());
    struct stat st;
    ASSERT_EQ(0, stat((m.inst + "/uninstall").c_str(), &st));
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    EXPECT_EQ(0, setup_run::run_uninstaller(m, {"demo"})) << read_file(m.tmp / "uninstall.out");
    // Comparing the whole tree also proves that the manifest folder and the uninstall program are
    // gone, not just the product's files.
    EXPECT_EQ(std::vector<std::string>{"keep.txt"}, setup_run::tree(m.inst));
    EXPECT_EQ(std::vector<std::string>{"other"}, setup_run::tree(m.bin));
    EXPECT_FALSE(exists(m.home + "/.wkp/installed/demo.xml"));
}

// Control-C while the installer waits for a child: during the copy (a
// file's process command) and after registration (the postinstall script),
// into a folder of the user's and into folders the run makes itself.
TEST(SetupProgram, InterruptUndoesWhatThisRunMade)
{
    // The two flags give four cases: the point at which the run is stopped, and whether there are
    // folders of its own to take away again.
    struct Case {
        const char *name;
        bool during_copy;
        bool new_folders;  // the install and link folders do not exist yet
    };
    for (const Case &c : std::vector<Case>{
             {"copying", true, false},
             {"after registration", false, false},
             {"copying into new folders", true, true},
             {"after registration into new folders", false, true},
         }) {
        SCOPED_TRACE(c.name);
        Medium m;
        const std::string started = m.tmp / "started";
        // The file tells the test that the child has started, and the sleep then holds the
        // installer in its wait so that the Control-C hits a known point.
        const std::string marker = "touch " + shell_quote(started.c_str()) + "; sleep 30";
        // Either the files element gets the marker as its process command or the product gets a
        // postinstall script, never both. The "#" at the end of the command makes the shell ignore
        // whatever follows it on that line.
        m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\"" +
                      std::string(c.during_copy ? "" : " postinstall=\"post.sh\"") +
                      "><option install=\"true\">Base<files" +
                      (c.during_copy ? " process=\"" + marker + " #\"" : std::string()) +
                      ">a.txt</files><binary symlink=\"demo\" binpath=\"game.sh\">game.sh</binary>"
                      "</option></install>");
        m.file("a.txt", "a\n");
        install_test::write_program(m.media + "/game.sh", "echo game\n");
        install_test::write_program(m.media + "/post.sh", marker + "\n");
        // Nothing under this name exists. With two levels below "made" and a separate "made-bin",
        // the undo has to remove parents as well as the folders named on the command line.
        const std::string made = m.tmp / "made";
        const std::string inst = c.new_folders ? made + "/games/demo" : m.inst;
        const std::string bin = c.new_folders ? made + "-bin/links" : m.bin;
        if (!c.new_folders) {
            mkdir(m.inst.c_str(), 0755);
            // A file that this run did not make, so the undo has to leave it and its folder.
            setup_test::write_file(m.inst + "/keep.txt", "mine\n");
        }

        PtyRun run(installer(m, {"-i", inst, "-b", bin, "-o", "Base"}));
        ASSERT_TRUE(run.started());
        // Waits at most 3000 times 10 ms, about 30 s.
        for (int i = 0; i < 3000 && !exists(started); ++i)
            usleep(10000);
        ASSERT_TRUE(exists(started)) << run.output();
        // The shell may still be between its two commands: a Control-C
        // there can leave the sleep to run its 30 s.
        usleep(200000);
        // Goes through the terminal, which turns it into SIGINT for the foreground process group,
        // so the waiting child gets it along with the installer.
        run.send("\x03");
        EXPECT_TRUE(run.expect("Install aborted - cleaning up files"));
        // An aborted run ends with status 3, whichever point it had reached.
        EXPECT_EQ(3, run.finish()) << run.output();
        if (c.new_folders) {
            EXPECT_FALSE(exists(made)) << setup_run::tree(made).size() << run.output();
            EXPECT_FALSE(exists(made + "-bin")) << run.output();
        } else {
            EXPECT_EQ(std::vector<std::string>{"keep.txt"}, setup_run::tree(m.inst)) << run.output();
            EXPECT_EQ(std::vector<std::string>{}, setup_run::tree(m.bin));
        }
        // Matters most in the cases stopped after registration, where the link had already been
        // made.
        EXPECT_FALSE(exists(m.home + "/.wkp/installed/demo.xml"));
    }
}

// Once the install is complete, an interrupt at the last question ends the
// installer and leaves the product installed and registered.
TEST(SetupProgram, InterruptAtTheLastQuestionKeepsTheInstall)
{
    // The three signals have to end alike: status 0, the message, and the files, links and
    // manifest still in place.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        Medium m;
        game_medium(m);
        PtyRun run(installer(m, {"-i", m.inst, "-b", m.bin, "-o", "Base game"}));
        ASSERT_TRUE(run.expect("Would you like to start now? [Y/n]")) << run.output();
        // Sent to the installer's process directly, not typed at the terminal, so that SIGTERM and
        // SIGHUP can be tried in the same way as SIGINT.
        kill(run.pid(), signal_number);
        EXPECT_EQ(0, run.finish()) << run.output();
        EXPECT_NE(std::string::npos, run.output().find("The installation is complete and stays in place."))
            << run.output();
        for (const char *rel : {"data/a.txt", "game.sh", ".manifest/demo.xml", "uninstall"})
            EXPECT_TRUE(exists(m.inst + "/" + rel)) << rel;
        EXPECT_TRUE(exists(m.bin + "/demo"));
        EXPECT_EQ(m.inst + "/.manifest/demo.xml",
                  std::filesystem::read_symlink(m.home + "/.wkp/installed/demo.xml").string());
    }
}

// Nothing chosen, by the answers or by -o names that match no option: the
// run says so, ends nonzero and leaves no folder and no registry link.
TEST(SetupProgram, NothingChosenInstallsNothing)
{
    // Two ways to end up with no option: answering no to each one, or giving a name that matches
    // none. Both have to end in the same message and status.
    for (bool interactive : {true, false}) {
        SCOPED_TRACE(interactive ? "answered no" : "-o without a match");
        Medium m;
        game_medium(m);
        // Replaces the game's description, in which Base game is chosen beforehand and would be
        // installed.
        if (!interactive)  // nothing chosen beforehand either
            m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\">"
                          "<option>a<files>data/a.txt</files></option></install>");
        PtyRun run(installer(m, interactive ? std::vector<std::string>{"-i", m.inst, "-b", m.bin}
                                            : std::vector<std::string>{"-i", m.inst, "-o", "nothing"}));
        if (interactive) {
            // The paths come from the command line, so no questions about them appear in the list.
            // The last empty answer accepts the install, so the refusal comes only after the
            // confirmation.
            for (const auto &[question, answer] :
                 std::vector<std::pair<std::string, std::string>>{{"Do you agree with the license?", ""},
                                                                  {"README file ?", "n"},
                                                                  {"Install Base game?", "n"},
                                                                  {"Install Extras?", "n"},
                                                                  {"startup menu entries?", "n"},
                                                                  {"Continue install?", ""}}) {
                ASSERT_TRUE(run.expect(question)) << question << run.output();
                run.line(answer);
            }
        }
        ASSERT_TRUE(run.expect("No option was chosen, so nothing was installed.")) << run.output();
        // The message waits for Enter, in both runs.
        run.line("");
        EXPECT_EQ(1, run.finish()) << run.output();
        EXPECT_EQ(std::string::npos, run.output().find("Installation complete")) << run.output();
        // The test never made this folder, so finding it would mean that the installer did before
        // it noticed that there was nothing to do.
        EXPECT_FALSE(exists(m.inst));
        EXPECT_FALSE(exists(m.home + "/.wkp/installed/demo.xml"));
        EXPECT_EQ(std::vector<std::string>{}, setup_run::tree(m.bin));
    }
}

// Folders the install makes (above the install folder, the link folder)
// go with the product once empty, without a word about them.
TEST(SetupProgram, UninstallTakesTheFoldersTheInstallMade)
{
    Medium m;
    game_medium(m);
    // Neither the install folder nor the link folder nor their common parent exists, so the run
    // has to make every level.
    const std::string made = m.tmp / "made";
    PtyRun run(installer(m, {"-i", made + "/games/demo", "-b", made + "/bin", "-o", "Base game"}));
    ASSERT_TRUE(run.expect("Would you like to start now? [Y/n]")) << run.output();
    run.line("n");
    ASSERT_EQ(0, run.finish()) << run.output();
    EXPECT_EQ(made + "/games/demo/game.sh", std::filesystem::read_symlink(made + "/bin/demo").string());

    EXPECT_EQ(0, setup_run::run_uninstaller(m, {"demo"}));
    const std::string out = read_file(m.tmp / "uninstall.out");
    // The topmost folder can only vanish when all below it are gone, so this one check covers the
    // whole chain.
    EXPECT_FALSE(exists(made)) << setup_run::tree(made).size();
    // Trying to remove a folder as if it were a file would print this message.
    EXPECT_EQ(std::string::npos, out.find("Is a directory")) << out;
}

// A link folder that is missing is made when it can be; when it cannot, the
// message says it does not exist.
TEST(SetupProgram, LinkFolderThatCannotBeMadeIsNamedAsMissing)
{
    Medium m;
    game_medium(m);
    // A plain file in place of the parent folder: nothing can be made below it, not even by root,
    // so the test does not depend on who runs it.
    setup_test::write_file(m.tmp / "plain-file", "x\n");
    const std::string links = m.tmp / "plain-file/bin";
    // The link folder is left out of the arguments so that its question is asked; the install path
    // is given and is not asked for.
    PtyRun run(installer(m, {"-i", m.inst}));
    ASSERT_TRUE(run.expect("Do you agree with the license?"));
    run.line("");
    ASSERT_TRUE(run.expect("README file ?"));
    run.line("n");
    ASSERT_TRUE(run.expect("Please enter the path in which to create the symbolic links"));
    run.line(links);
    EXPECT_TRUE(run.expect(links + " does not exist and cannot be made")) << run.output();
    // The cause is the missing folder, so the message must not blame permissions.
    EXPECT_EQ(std::string::npos, run.output().find("No write permission")) << run.output();
}

// What the end of an install says: the start is offered only with a
// display; menu entries asked for and not made are reported.
TEST(SetupProgram, TheEndSaysWhatCannotBeDone)
{
    Medium m;
    m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\"><option install=\"true\">Game"
                  "<binary symlink=\"demo\" binpath=\"game.sh\" icon=\"icon.png\">game.sh</binary>"
                  "</option></install>");
    install_test::write_program(m.media + "/game.sh", "echo game\n");
    const std::string empty_root = m.tmp / "no system folders";
    // The function runs in the child before the installer starts, so the changed environment and
    // menu root do not touch the test process.
    PtyRun run(installer(m, {"-i", m.inst, "-b", m.bin}, [&] {
        unsetenv("DISPLAY");
        // This folder does not exist. Together with the unset KDE variables and a home without
        // menu folders, that leaves no place for a menu entry.
        menu_set_root(empty_root.c_str());
        unsetenv("KDEDIR");
        unsetenv("KDE2DIR");
    }));
    // The last pair is a message rather than a question: it waits for Enter before the run goes
    // on.
    for (const auto &[question, answer] : std::vector<std::pair<std::string, std::string>>{
             {"Install Game?", ""},
             {"startup menu entries?", "y"},
             {"Continue install?", ""},
             {"No desktop menu folder was found, so no menu entry was made.", ""}}) {
        ASSERT_TRUE(run.expect(question)) << question << run.output();
        run.line(answer);
    }
    EXPECT_TRUE(run.expect("There is no X display here (DISPLAY is not set)")) << run.output();
    // Without a display the installer names the link in the link folder, so that the user can
    // start the program later.
    EXPECT_TRUE(run.expect("Start it with " + m.bin + "/demo in a graphical session.")) << run.output();
    EXPECT_EQ(0, run.finish()) << run.output();
    EXPECT_EQ(std::string::npos, run.output().find("start now")) << run.output();
}

TEST(SetupProgram, InterruptBeforeAnyByteRemovesNothing)
{
    Medium m;
    game_medium(m);
    mkdir(m.inst.c_str(), 0755);
    // Stands for data the user already had. The run is stopped at the option question, before
    // anything is copied, so the clean-up has nothing of its own to remove.
    setup_test::write_file(m.inst + "/keep.txt", "mine\n");
    PtyRun run(installer(m, {"-i", m.inst, "-b", m.bin}));
    ASSERT_TRUE(run.expect("Do you agree with the license?"));
    run.line("y");
    ASSERT_TRUE(run.expect("README file ?"));
    run.line("n");
    ASSERT_TRUE(run.expect("Install Base game?")) << run.output();
    run.send("\x03");
    EXPECT_TRUE(run.expect("Install aborted - cleaning up files"));
    // The status and message are those of an abort during the copy, although nothing had been
    // written.
    EXPECT_EQ(3, run.finish());
    EXPECT_EQ(std::vector<std::string>{"keep.txt"}, setup_run::tree(m.inst));
    EXPECT_EQ(std::vector<std::string>{}, setup_run::tree(m.bin));
}

TEST(SetupProgram, EndOfInputAtAQuestionAborts)
{
    Medium m;
    game_medium(m);
    PtyRun run(installer(m, {"-i", m.inst, "-b", m.bin}));
    ASSERT_TRUE(run.expect("Do you agree with the license?"));
    // Control-D on an empty line is end of input for the terminal. It must count as an abort and
    // not as an empty line, which would accept the licence.
    run.send("\x04");
    EXPECT_TRUE(run.expect("Install aborted - cleaning up files"));
    EXPECT_EQ(3, run.finish());
    EXPECT_FALSE(exists(m.inst));
}

// One run without any answers: the arguments, the expected exit status and the texts that all have
// to appear in the output.
struct CommandLineCase {
    const char *name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> shown;
};

TEST(SetupProgram, CommandLine)
{
    // An unknown option shows the usage and ends with 0, just like -h. The cases that cannot go
    // on, through a missing description, a bad folder or equal paths, end with 3.
    const std::vector<CommandLineCase> cases = {
        {"version", {"-V"}, 0, {"Vexa Setup version 1.6.1, built on Sep 23 2002"}},
        {"help", {"-h"}, 0, {"Usage: setup [options]", "(default setup.data/setup.xml)"}},
        {"unknown option", {"-x"}, 0, {"Usage: setup [options]"}},
        {"missing description", {"-f", "none.xml"}, 3, {"Couldn't load 'none.xml'"}},
        {"default description", {"-c", "/"}, 3, {"Couldn't load 'setup.data/setup.xml'"}},
        {"bad folder", {"-c", "/nonexistent-folder"}, 3, {"/nonexistent-folder"}},
        {"equal paths", {"-i", "/tmp/x", "-b", "/tmp/x"}, 3,
         {"Binary path must be different than the install path."}},
    };
    for (const CommandLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        // No description is written to this medium, so a case has to end before it needs one or
        // because there is none.
        Medium m;
        PtyRun run(installer(m, c.args));
        EXPECT_EQ(c.status, run.finish()) << run.output();
        for (const std::string &text : c.shown)
            EXPECT_NE(std::string::npos, run.output().find(text)) << run.output();
    }
}

TEST(SetupProgram, VerbosityOutOfRangeRunsAtNormalLevel)
{
    Medium m;
    game_medium(m);
    // Standard input that is no terminal: no front end, status 2. The log's
    // quiet line about the distribution shows only below the normal level.
    struct Case {
        const char *level;
        bool notice, quiet_line;
    };
    // "7" is refused with the notice and replaced by the normal level, which hides the quiet line.
    // "1" is accepted as it is, so the line shows and the notice does not.
    for (const Case &c : {Case{"7", true, false}, Case{"1", false, true}}) {
        SCOPED_TRACE(c.level);
        PtyRun run(installer(m, {"-v", c.level}, [] {
            // Replaces only standard input; output still goes to the terminal, where the test
            // reads it.
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }));
        EXPECT_EQ(2, run.finish());
        const std::string &out = run.output();
        EXPECT_NE(std::string::npos, out.find("Standard input is not a terminal!"));
        EXPECT_EQ(c.notice,
                  out.find("Out of range value, setting verbosity level to normal.") !=
                      std::string::npos);
        EXPECT_EQ(c.quiet_line, out.find("Detected distribution") != std::string::npos) << out;
    }
}

TEST(SetupProgram, OptionsFromTheCommandLineSkipTheQuestions)
{
    Medium m;
    m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\">"
                  "<option>a<files>a.txt</files></option>"
                  "<option>b<files>b.txt</files></option>"
                  "<option>c<files>c.txt</files></option></install>");
    for (const char *f : {"a.txt", "b.txt", "c.txt"})
        m.file(f, f);
    // Two names match and one does not. In contrast to NothingChosenInstallsNothing, the unknown
    // name does no harm as long as another one matches.
    PtyRun run(installer(m, {"-i", m.inst, "-o", "a", "-o", "b", "-o", "nothing"}));
    EXPECT_EQ(0, run.finish()) << run.output();
    EXPECT_EQ(std::string::npos, run.output().find("Install a?"));
    // Options given by name leave out the confirmation as well as the questions for each option.
    EXPECT_EQ(std::string::npos, run.output().find("Continue install?"));
    EXPECT_TRUE(exists(m.inst + "/a.txt"));
    EXPECT_TRUE(exists(m.inst + "/b.txt"));
    EXPECT_FALSE(exists(m.inst + "/c.txt"));
}

TEST(SetupProgram, RefusalsAtStartEndNonzero)
{
    Medium m;
    m.description("<install product=\"demo\" desc=\"Demo\" once=\"yes\">"
                  "<option install=\"true\">a<files>a.txt</files></option></install>");
    m.file("a.txt", "a");
    mkdir(m.inst.c_str(), 0755);
    {
        // Registers the product from the test process in the medium's home folder, where the
        // installer will look. The setting is taken back at the end of the block, as it holds for
        // the whole process.
        home_dir_set(m.home.c_str());
        product_db *db = pdb_create("demo", m.inst.c_str(), "Demo", "");
        ASSERT_NE(nullptr, db);
        pdb_close(db);
        home_dir_set(nullptr);
    }
    PtyRun run(installer(m, {}));
    ASSERT_TRUE(run.expect("This product is already installed."));
    // The refusal waits for Enter before the program ends.
    run.line("");
    EXPECT_NE(0, run.finish());
    // The option is chosen beforehand, so the file would be here if the run had gone on after the
    // refusal.
    EXPECT_FALSE(exists(m.inst + "/a.txt"));
}

TEST(SetupProgram, SuperUserRequirementRefusedForAnOrdinaryUser)
{
    Medium m;
    m.description("<install product=\"demo\" desc=\"Demo\" superuser=\"yes\">"
                  "<option install=\"true\">a<files>a.txt</files></option></install>");
    // Only root can switch to another user, so only then does the child need the folder opened for
    // others.
    if (geteuid() == 0) {
        // The child becomes an ordinary user; it must still read the medium.
        chmod(m.tmp.path().c_str(), 0755);
        if (access(m.media.c_str(), R_OK | X_OK) != 0)
            GTEST_SKIP() << "the test folder is not readable by another user";
    }
    // The group is changed first, because a process that has given up root may no longer change
    // it. An ordinary user skips both calls and runs the installer as is.
    PtyRun run(installer(m, {"-i", m.inst}, [] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
    }));
    ASSERT_TRUE(run.expect("You need to run this installer as the super-user."))
        << run.output();
    run.line("");
    int status = run.finish();
    if (status == 125)
        GTEST_SKIP() << "could not become an ordinary user";
    EXPECT_NE(0, status);
    EXPECT_FALSE(exists(m.inst));
}

// An install folder whose name holds a blank, a quote and a "$": the
// product's scripts see it as it is, and the uninstaller removes it all.
TEST(SetupProgram, InstallFolderWithShellCharacters)
{
    Medium m;
    // Unquoted, the shell would split the name at the blank, expand $HOME and take the quote as
    // the start of a string.
    const std::string inst = m.tmp / "my game's $HOME";
    // Outside the install folder, so that what the uninstall scripts write is still there after
    // the product is gone.
    const std::string marks = m.tmp / "marks";
    mkdir(marks.c_str(), 0755);
    m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\" preinstall=\"pre.sh\""
                  " postinstall=\"post.sh\" preuninstall=\"preun.sh\""
                  " postuninstall=\"postun.sh\">"
                  "<option install=\"true\">a<files>a.txt</files>"
                  "<binary symlink=\"demo\" binpath=\"game.sh\">game.sh</binary></option>"
                  "</install>");
    m.file("a.txt", "a");
    install_test::write_program(m.media + "/game.sh", "echo the game runs\n");
    // The four scripts do the same: each writes the install path it was given to a file named
    // after itself, so every stage can be checked on its own.
    for (const char *script : {"pre", "post", "preun", "postun"})
        install_test::write_program(m.media + "/" + script + ".sh",
                                    std::string("printf '%s\\n' \"$SETUP_INSTALLPATH\" > "
                                                "\"$MARKS/") +
                                        script + "\"\n");
    // Set in the test process, so the installer, the uninstaller and their scripts all inherit it.
    // It has to stay set until run_uninstaller has returned.
    setenv("MARKS", marks.c_str(), 1);

    // The link folder gets a difficult name too, since the program is started at the end and its
    // link has to be removed again.
    const std::string bin = m.tmp / "b'in $PATH";
    mkdir(bin.c_str(), 0755);
    PtyRun run(installer(m, {"-i", inst, "-b", bin, "-o", "a"}));
    ASSERT_TRUE(run.expect("Would you like to start now?")) << run.output();
    run.line("y");
    // Root is asked once more before the program is started; an ordinary user never sees this
    // question.
    if (geteuid() == 0) {
        ASSERT_TRUE(run.expect("Continue?")) << run.output();
        run.line("y");
    }
    EXPECT_TRUE(run.expect("the game runs")) << run.output();
    EXPECT_EQ(0, run.finish()) << run.output();
    EXPECT_TRUE(exists(inst + "/a.txt"));
    EXPECT_EQ(inst + "\n", read_file(marks + "/pre"));
    EXPECT_EQ(inst + "\n", read_file(marks + "/post"));

    EXPECT_EQ(0, setup_run::run_uninstaller(m, {"demo"})) << read_file(m.tmp / "uninstall.out");
    unsetenv("MARKS");
    // Both uninstall scripts get the same path as at install time, with quote, blank and "$"
    // intact.
    EXPECT_EQ(inst + "\n", read_file(marks + "/preun"));
    EXPECT_EQ(inst + "\n", read_file(marks + "/postun"));
    EXPECT_FALSE(exists(inst));
    EXPECT_FALSE(exists(bin + "/demo"));
}

// A KDE menu entry under the user's home lies outside the install folder;
// the uninstaller still removes it and the section folder made for it, as
// long as nobody changed it.
TEST(SetupProgram, MenuEntriesAreRemovedWithTheProduct)
{
    struct Case {
        const char *label;
        bool component_first;  // remove the binary's component, then the rest
        bool edited;           // the user changed the entry after install
    };
    for (const Case &c : {Case{"component, then product", true, false},
                          Case{"product", false, false}, Case{"edited entry", false, true}}) {
        SCOPED_TRACE(c.label);
        Medium m;
        // Menu entries are made only where such a folder exists. The test makes it, so it counts
        // as the desktop's own and has to stay in every case.
        const std::string applnk = m.home + "/.kde/share/applnk";
        const std::string entry = applnk + "/Games/demo.kdelnk";
        std::filesystem::create_directories(applnk);
        // Two components, so that removing Base can take the menu entry away while Tools stays
        // installed.
        m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\">"
                      "<component name=\"Base\" version=\"1\" default=\"yes\">"
                      "<option install=\"true\">Game<binary symlink=\"demo\" binpath=\"game.sh\""
                      " icon=\"icon.png\">game.sh</binary></option></component>"
                      "<component name=\"Tools\" version=\"1\">"
                      "<option install=\"true\">Editor<files>t.txt</files></option></component>"
                      "</install>");
        m.file("t.txt", "t");
        install_test::write_program(m.media + "/game.sh", "echo game\n");
        const std::string empty_root = m.tmp / "no system folders";
        PtyRun run(installer(m, {"-i", m.inst, "-b", m.bin}, [&] {
            // Only the home folder's menu folders are candidates.
            menu_set_root(empty_root.c_str());
            unsetenv("KDEDIR");
            unsetenv("KDE2DIR");
        }));
        ASSERT_TRUE(run.expect("Install Game?")) << run.output();
        run.line("");
        ASSERT_TRUE(run.expect("Install Editor?")) << run.output();
        run.line("");
        ASSERT_TRUE(run.expect("Do you want to install startup menu entries?"));
        run.line("y");
        ASSERT_TRUE(run.expect("Continue install?"));
        run.line("");
        ASSERT_TRUE(run.expect("Would you like to start now?")) << run.output();
        run.line("n");
        ASSERT_EQ(0, run.finish()) << run.output();
        ASSERT_TRUE(exists(entry));
        // One more line is enough to make the entry differ from what the installer wrote, and the
        // uninstaller then treats it as the user's.
        if (c.edited)
            setup_test::write_file(entry, read_file(entry) + "Comment=mine\n");

        if (c.component_first) {
            // Product and component as arguments remove that component only. The entry and its
            // section folder go with the binary they start, while t.txt of the other component
            // stays.
            EXPECT_EQ(0, setup_run::run_uninstaller(m, {"demo", "Base"}))
                << read_file(m.tmp / "uninstall.out");
            EXPECT_FALSE(exists(entry));
            EXPECT_FALSE(exists(applnk + "/Games"));
            EXPECT_TRUE(exists(m.inst + "/t.txt"));
        }
        int status = setup_run::run_uninstaller(m, {"demo"});
        const std::string out = read_file(m.tmp / "uninstall.out");
        // A kept entry makes the uninstall incomplete: status 1, and the manifest and the registry
        // link stay too, so the product still counts as installed.
        EXPECT_EQ(c.edited ? 1 : 0, status) << out;
        EXPECT_EQ(c.edited, exists(entry));
        EXPECT_EQ(c.edited, exists(applnk + "/Games"));
        EXPECT_TRUE(exists(applnk));  // the desktop's own folder
        EXPECT_EQ(c.edited, exists(m.inst + "/.manifest/demo.xml"));
        EXPECT_EQ(c.edited, exists(m.home + "/.wkp/installed/demo.xml"));
        if (c.edited) {
            // The reason is printed and also logged in the home folder, so the user can find the
            // file that was left.
            EXPECT_NE(out.find(entry + " : Outside the installation directory and changed"),
                      std::string::npos)
                << out;
            EXPECT_NE(read_file(m.home + "/.wkp/uninstall.log").find(entry), std::string::npos);
        }
    }
}

// A home folder that cannot be written: the registry link and the
// uninstaller copy fail. The run says so, ends nonzero, and the manifest
// named by its path still removes the product.
TEST(SetupProgram, UnwritableHomeEndsNotRegistered)
{
    Medium m;
    m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\">"
                  "<option install=\"true\">a<files>a.txt</files></option></install>");
    m.file("a.txt", "a");
    // The parent folder is missing as well, so nothing can be written there, whatever the user's
    // rights.
    const std::string missing_home = m.tmp / "no such folder/home";
    PtyRun run(installer(m, {"-i", m.inst, "-o", "a"}, [&] {
        // Both are set: the home folder the installer's own code uses, and HOME for what reads the
        // environment.
        home_dir_set(missing_home.c_str());
        setenv("HOME", missing_home.c_str(), 1);
    }));
    EXPECT_EQ(1, run.finish()) << run.output();
    const std::string manifest = m.inst + "/.manifest/demo.xml";
    EXPECT_NE(std::string::npos, run.output().find("could not be registered")) << run.output();
    // With no registry link the product cannot be found by name, so the message has to give a
    // command with the manifest's path, quoted for the shell.
    EXPECT_NE(std::string::npos, run.output().find("vexa-uninstall '" + manifest + "'"))
        << run.output();
    EXPECT_EQ(std::string::npos, run.output().find("Installation complete.")) << run.output();
    // The copy itself succeeded. Files and manifest stay in place, which the uninstall below
    // depends on.
    ASSERT_TRUE(exists(m.inst + "/a.txt"));

    // The uninstaller gets the path of the manifest where the other tests give the product's name.
    EXPECT_EQ(0, setup_run::run_uninstaller(m, {manifest})) << read_file(m.tmp / "uninstall.out");
    EXPECT_FALSE(exists(m.inst));
}

// The undo of a failed install runs the product's uninstall scripts from the
// medium, although it works inside the install folder.
TEST(SetupProgram, AbortedInstallRunsTheUninstallScripts)
{
    Medium m;
    // The process command is "false", which always fails, so the copy breaks off at its first file
    // and the undo begins.
    m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\""
                  " preuninstall=\"preun.sh\" postuninstall=\"postun.sh\">"
                  "<option install=\"true\">a<files process=\"false\">a.txt</files></option>"
                  "</install>");
    m.file("a.txt", "a");
    // The scripts leave their marks in the home folder, since the install folder is cleaned up by
    // the very undo they belong to.
    for (const char *script : {"preun", "postun"})
        install_test::write_program(m.media + "/" + script + ".sh",
                                    std::string("touch \"$HOME/") + script + "-ran\"\n");
    PtyRun run(installer(m, {"-i", m.inst, "-o", "a"}));
    ASSERT_TRUE(run.expect("Error while running process command")) << run.output();
    // Dismisses the error message; the clean-up starts after it.
    run.line("");
    EXPECT_TRUE(run.expect("Install aborted - cleaning up files"));
    EXPECT_EQ(3, run.finish()) << run.output();
    EXPECT_TRUE(exists(m.home + "/preun-ran"));
    EXPECT_TRUE(exists(m.home + "/postun-ran"));
    // The shell prints this when it is given a script it cannot find, as would happen if the name
    // were looked up in the install folder.
    EXPECT_EQ(std::string::npos, run.output().find("cannot open")) << run.output();
    EXPECT_FALSE(exists(m.inst + "/a.txt"));
}

// The README and the licence belong to the product: removing a component
// other than the default one leaves them.
TEST(SetupProgram, ReadmeAndLicenceStayWithTheDefaultComponent)
{
    // Each case names what to remove, one file that must go with it, and whether README and
    // LICENCE stay. The last field has a default, so only the case that needs two runs sets it.
    struct Case {
        const char *label;
        std::vector<std::string> removal;
        const char *removed;  // a file of what was removed
        bool kept;
        bool tools_later = false;  // Tools added by a second run
    };
    for (const Case &c : {Case{"another component", {"demo", "Tools"}, "t.txt", true},
                          Case{"the default component", {"demo", "Base"}, "a.txt", false},
                          Case{"the product", {"demo"}, "a.txt", false},
                          Case{"a component added later", {"demo", "Tools"}, "t.txt", true, true}}) {
        SCOPED_TRACE(c.label);
        Medium m;
        // Tools comes last, so the copy ends on its option.
        m.description("<install product=\"demo\" desc=\"Demo\" version=\"1\">"
                      "<eula>LICENCE</eula><readme>README</readme>"
                      "<component name=\"Base\" version=\"1\" default=\"yes\">"
                      "<option>Game<files>a.txt</files></option></component>"
                      "<component name=\"Tools\" version=\"1\">"
                      "<option>Editor<files>t.txt</files></option></component></install>");
        for (const char *f : {"LICENCE", "README", "a.txt", "t.txt"})
            m.file(f, f);
        // Normally one run installs both options. For a component added later there are two runs
        // into the same folder, and the second, which installs only Editor, must not make the
        // README and licence part of Tools.
        for (const std::vector<std::string> &options :
             c.tools_later ? std::vector<std::vector<std::string>>{{"-o", "Game"}, {"-o", "Editor"}}
                           : std::vector<std::vector<std::string>>{{"-o", "Game", "-o", "Editor"}}) {
            std::vector<std::string> args = {"-i", m.inst};
            args.insert(args.end(), options.begin(), options.end());
            PtyRun run(installer(m, args));
            // With folder and options given, the run asks nothing, so it can be waited for without
            // any answers.
            ASSERT_EQ(0, run.finish()) << run.output();
        }
        ASSERT_TRUE(exists(m.inst + "/t.txt"));
        EXPECT_EQ(0, setup_run::run_uninstaller(m, c.removal))
            << read_file(m.tmp / "uninstall.out");
        // When Base is removed, Tools is still installed and yet both files go: they follow the
        // default component, not the last one left.
        EXPECT_EQ(c.kept, exists(m.inst + "/README"));
        EXPECT_EQ(c.kept, exists(m.inst + "/LICENCE"));
        EXPECT_FALSE(exists(m.inst + "/" + c.removed));
    }
}

}  // namespace
