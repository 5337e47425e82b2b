// The walk a user takes with the game's medium, on the real programs: the
// installer lists the product, installs it through the console front end
// into a folder of the test's own (the check script picks the game's
// variant), the installed game starts on its installed data, and the
// uninstaller (by name, then through the generated script) takes it all
// away again. Every home folder is a temporary one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "md5.h"
#include "tmux_session.h"
#include "program_run.h"
#include "setup_run_util.h"

namespace {

namespace fs = std::filesystem;
using setup_run::PtyRun;
using setup_test::exists;

const std::string kProgram = "tlv_demo";

std::string Digest(const std::string &path)
{
    char hex[33] = "";
    return md5_file(path.c_str(), hex, false) == 0 ? hex : "unreadable " + path;
}

// Every regular file below a folder, relative to it.
std::vector<std::string> FilesBelow(const std::string &folder)
{
    std::vector<std::string> files;
    for (const std::string &rel : setup_run::tree(folder))
        if (fs::is_regular_file(fs::symlink_status(folder + "/" + rel)))
            files.push_back(rel);
    return files;
}

// The manifest's file records: path as recorded (relative to the install
// folder, or absolute outside it) and digest.
std::map<std::string, std::string> ManifestFiles(const std::string &manifest)
{
    std::map<std::string, std::string> files;
    const std::string text = setup_test::read_file(manifest);
    const std::regex record("<file md5=\"([0-9a-f]{32})\"[^>]*>([^<]*)</file>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), record); it != std::sregex_iterator(); ++it)
        files[(*it)[2]] = (*it)[1];
    return files;
}

// One user of the machine: a home folder, an install folder to be and a
// folder for the program's link, all in the test's temporary folder.
struct User {
    std::string home, prefix, bin;
    User(const setup_test::TempDir &tmp, const std::string &name)
        : home(tmp / (name + "-home")), prefix(tmp / (name + "-games/tlv_demo")), bin(tmp / (name + "-bin"))
    {
        fs::create_directories(home + "/.kde/share/applnk");  // a desktop to put the menu entry on
        fs::create_directories(bin);
    }
    ProgramEnv Env() const
    {
        ProgramEnv env = ProgramHomeEnv(home);
        // Where the desktop's own folders would be: nowhere.
        env.insert(env.end(), {{"KDEDIR", home + "/no-kde"}, {"KDE2DIR", home + "/no-kde"}, {"PAGER", "cat"},
                               {"TERM", ""}, {"LANG", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
        return env;
    }
};

// The installer on the medium, run in a terminal from folder `cwd`.
std::unique_ptr<PtyRun> StartInstaller(const User &user, const std::string &media, const std::string &cwd,
                                       std::vector<std::string> args, const ProgramEnv &extra = {})
{
    const std::string program = media + "/setup.data/bin/Linux/x86_64/setup";
    args.insert(args.begin(), program);
    ProgramEnv env = user.Env();
    // Without a terminal type the curses probe fails and leaves its set-up
    // inside the terminfo library: no leak of the installer.
    env.push_back(LeakSuppressionEnv(user.home + "-leaks.supp", "leak:libtinfo\n"));
    // The start of the game is offered only with a display; none is used.
    env.push_back({"DISPLAY", ":99"});
    env.insert(env.end(), extra.begin(), extra.end());
    return std::make_unique<PtyRun>([=]() mutable {
        for (const auto &[name, value] : env)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        std::vector<char *> argv = setup_run::arg_vector(args);
        execv(program.c_str(), argv.data());
    });
}

// Runs a program to its end; its exit status, its output in *output.
int RunToEnd(const std::vector<std::string> &words, const ProgramEnv &env, const std::string &outputPath,
             std::string *output)
{
    ProgramRun run;
    if (!run.Start(words, env, outputPath))
        return -1;
    const bool ended = run.WaitForEnd(std::chrono::seconds(60));
    *output = ReadWholeFile(outputPath);
    return ended ? run.ExitStatus() : -1;
}

// What an uninstall must leave: nothing of the product in the install
// folder but the user's own file, no link, no menu entry, no registry link.
void ExpectRemoved(const User &user, const std::string &note)
{
    EXPECT_EQ(setup_run::tree(user.prefix), std::vector<std::string>{"notes.txt"}) << note;
    EXPECT_EQ(setup_run::tree(user.bin), std::vector<std::string>{}) << note;
    EXPECT_FALSE(exists(user.home + "/.kde/share/applnk/Games")) << note;
    EXPECT_TRUE(exists(user.home + "/.kde/share/applnk")) << "the desktop's own folder; " << note;
    EXPECT_FALSE(exists(user.home + "/.wkp/installed/tlv_demo.xml")) << note;
}

// The shared libraries a program names (readelf -d), in order.
std::vector<std::string> NeededLibraries(const std::string &program)
{
    std::vector<std::string> names;
    const std::string text = run_capture("readelf -d " + shell_word(program) + " 2>&1");
    const std::regex entry("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

bool HasDebugInformation(const std::string &program)
{
    return run_capture("readelf -S " + shell_word(program) + " 2>&1").find(".debug_info") != std::string::npos;
}

// The libraries the README names for a program, on its line "- `name`: ...".
std::string ReadmeLine(const std::string &program)
{
    std::istringstream in(setup_test::read_file(SOURCE_TREE "/README.md"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("- `" + program + "`:", 0) == 0)
            return line;
    return "";
}

// Starts an installed game on a virtual display of its own and waits for its
// main loop, which follows the title picture; then ends it with SIGTERM.
// Empty when it ran as it should, else what went wrong.
std::string RunsOnAVirtualDisplay(const std::string &xvfbRun, const std::string &program, ProgramEnv env,
                                  const std::string &tmp, const std::string &home)
{
    const std::string log = home + "/.wkp/tlv_demo/err.log";
    const std::string info = tmp + "/display.txt";
    const std::string output = tmp + "/game.txt";
    env.insert(env.end(), {{"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "dummy"}, {"TLVDEMO_DATA", ""}});
    // Xlib keeps a few bytes of its own to the end: not the game's memory.
    env.push_back(LeakSuppressionEnv(tmp + "/game-leaks.supp", "leak:libX11.so\n"));
    // The shell between notes the game's process (xvfb-run would not pass
    // SIGTERM on). Two runs of xvfb-run may pick the same free display at
    // once; the one that lost the race tries again. Each run starts its
    // search at a number of its own, so test runs side by side seldom meet.
    // On a busy machine three tries in a row all failed: each try after the
    // first waits a little, and there are five.
    std::unique_ptr<ProgramRun> game;
    bool inLoop = false;
    for (int attempt = 0; attempt < 5 && !inLoop; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::seconds(attempt));
        game = std::make_unique<ProgramRun>();
        if (!game->Start({xvfbRun, "-a", "-n", std::to_string(100 + (getpid() + attempt * 97) % 400), "-s", "-screen 0 640x480x24", "/bin/sh", "-c",
                          "echo $$ >\"$0\"; exec \"$@\"", info, program, "-w", "-debugout"},
                         env, output))
            return "could not start xvfb-run";
        inLoop = game->WaitForText(log, "Going in to main game loop", std::chrono::seconds(120));
        const std::string said = ReadWholeFile(output);
        if (!inLoop && said.find("Xvfb failed to start") == std::string::npos &&
            said.find("Couldn't open X11 display") == std::string::npos)
            break;
    }
    if (!inLoop)
        return "no main loop; output:\n" + ReadWholeFile(output) + "\nlog:\n" + ReadWholeFile(log);
    const pid_t pid = static_cast<pid_t>(std::stol(ReadWholeFile(info)));
    if (!game->Stop(std::chrono::seconds(10), pid))
        return "SIGTERM did not end the game within 10 s";
    if (game->ExitStatus() != 0)
        return "exit status " + std::to_string(game->ExitStatus()) + "\n" + ReadWholeFile(log);
    return "";
}

// The desktops' system folders the installer puts a menu entry in before
// the user's own ones.
const char *const kSystemMenuFolders[] = {
    "/usr/lib/menu", "/etc/X11/applnk", "/opt/kde2/share/applnk", "/opt/kde/share/applnk",
    "/usr/X11R6/share/applnk", "/usr/share/applnk", "/opt/gnome/share/gnome/apps", "/usr/share/gnome/apps",
    "/usr/local/share/gnome/apps", "/etc/dt/appconfig/types/C", "/usr/lib/X11/app-chests",
    "/usr/local/X11/app-chests"};

TEST(MediaWalk, InstallPlayAndUninstallTheGame)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb): the installed game has no display to start on";
    for (const char *folder : kSystemMenuFolders)
        if (access(folder, W_OK) == 0)
            GTEST_SKIP() << "the installer would put its menu entry into " << folder << ", outside the test's folders";
    setup_test::TempDir tmp;
    const User first(tmp, "first");
    const std::string media = tmp / "media";
    const std::string arch = media + "/bin/Linux/x86_64/";
    std::string out;

    // The medium, made the way the build makes it.
    ASSERT_EQ(RunToEnd({MAKE_MEDIA, BUILD_TREE, media}, first.Env(), tmp / "make-media.txt", &out), 0) << out;
    const std::string dynamicDigest = Digest(arch + kProgram + ".dynamic");
    const std::string staticDigest = Digest(arch + kProgram);
    ASSERT_NE(dynamicDigest, staticDigest);

    // The medium's programs go without their debugging information.
    const std::string setupBin = media + "/setup.data/bin/Linux/x86_64/";
    for (const auto &[onMedium, built] : std::vector<std::pair<std::string, std::string>>{
             {arch + kProgram, BUILD_TREE "/game/tlv_demo"},
             {arch + kProgram + ".dynamic", BUILD_TREE "/game/tlv_demo.dynamic"},
             {setupBin + "setup", BUILD_TREE "/setup/setup"},
             {setupBin + "uninstall", BUILD_TREE "/setup/vexa-uninstall"}}) {
        SCOPED_TRACE(onMedium);
        EXPECT_FALSE(HasDebugInformation(onMedium));
        EXPECT_LT(fs::file_size(onMedium), fs::file_size(built));
    }
    // Each program needs only the shared libraries the README names for it.
    for (const std::string &program : {kProgram, kProgram + ".dynamic"}) {
        const std::string line = ReadmeLine(program);
        ASSERT_FALSE(line.empty()) << "README.md names no libraries for " << program;
        const std::vector<std::string> needed = NeededLibraries(arch + program);
        ASSERT_FALSE(needed.empty()) << program;
        for (const std::string &library : needed)
            EXPECT_NE(line.find(library), std::string::npos) << library << " needed by " << program << ", not in\n" << line;
    }

    // The description passes the installer's checks and shows what it offers.
    {
        std::unique_ptr<PtyRun> listing =
            StartInstaller(first, media, tmp.path(), {"-f", media + "/setup.data/setup.xml"});
        ASSERT_TRUE(listing->expect("Tolvane: The Orvalin Realm Game DEMO installation program")) << listing->output();
        ASSERT_TRUE(listing->expect("Please enter the installation path"));
        listing->line(tmp / "listing-only");
        ASSERT_TRUE(listing->expect("Please enter the path in which to create the symbolic links"));
        listing->line(first.bin);
        for (const char *text : {"Game component", "Install Tolvane demo? [Y/n]", "Documentation component",
                                 "Install Readme? [N/y]"}) {
            ASSERT_TRUE(listing->expect(text)) << text << " in\n" << listing->output();
            listing->line("");
        }
        EXPECT_TRUE(listing->expect("Do you want to install startup menu entries? [Y/n]")) << listing->output();
    }
    EXPECT_FALSE(exists(tmp / "listing-only"));

    // A console install of the default component, with a menu entry.
    {
        std::unique_ptr<PtyRun> run = StartInstaller(first, media, media, {});
        const std::vector<std::pair<const char *, std::string>> dialogue = {
            {"Please enter the installation path", first.prefix},
            {"Please enter the path in which to create the symbolic links", first.bin},
            {"Install Tolvane demo? [Y/n]", ""},
            {"Install Readme? [N/y]", ""},
            {"Do you want to install startup menu entries? [Y/n]", "y"},
            {"Continue install? [Y/n]", ""},
            {"Would you like to start now? [Y/n]", "n"}};
        for (const auto &[question, answer] : dialogue) {
            ASSERT_TRUE(run->expect(question)) << question << " in\n" << run->output();
            run->line(answer);
        }
        ASSERT_EQ(run->finish(), 0) << run->output();
    }
    const std::string manifest = first.prefix + "/.manifest/tlv_demo.xml";
    const std::map<std::string, std::string> recorded = ManifestFiles(manifest);
    const std::vector<std::string> data = FilesBelow(media + "/gamedata");
    ASSERT_FALSE(data.empty());
    for (const std::string &rel : data) {
        SCOPED_TRACE(rel);
        ASSERT_EQ(recorded.count(rel), 1u);
        EXPECT_EQ(recorded.at(rel), Digest(media + "/gamedata/" + rel));
        EXPECT_EQ(Digest(first.prefix + "/" + rel), recorded.at(rel));
    }
    EXPECT_FALSE(exists(first.prefix + "/README")) << "the optional component was not chosen";
    // The check script succeeds here: the shared variant is installed and linked.
    const std::string installed = first.prefix + "/" + kProgram + ".dynamic";
    ASSERT_EQ(recorded.count(kProgram + ".dynamic"), 1u);
    EXPECT_EQ(Digest(installed), dynamicDigest);
    EXPECT_EQ(recorded.at(kProgram + ".dynamic"), dynamicDigest);
    EXPECT_FALSE(exists(first.prefix + "/" + kProgram));
    EXPECT_EQ(fs::read_symlink(first.bin + "/" + kProgram).string(), installed);
    EXPECT_EQ(fs::read_symlink(first.home + "/.wkp/installed/tlv_demo.xml").string(), manifest);
    const std::string entry = first.home + "/.kde/share/applnk/Games/tlv_demo.kdelnk";
    const std::string entryText = setup_test::read_file(entry);
    EXPECT_NE(entryText.find("Exec=" + installed), std::string::npos) << entryText;
    EXPECT_TRUE(access((first.prefix + "/uninstall").c_str(), X_OK) == 0);
    // Only the menu entry lies outside the install folder, in the user's home.
    for (const auto &record : recorded) {
        if (record.first[0] == '/') {
            EXPECT_EQ(record.first, entry);
        }
    }

    // The installed game starts on the installed data, through its link.
    EXPECT_EQ(RunsOnAVirtualDisplay(xvfbRun, first.bin + "/" + kProgram, first.Env(), tmp.path(), first.home), "");

    // The uninstaller by the product's name; the user's own file stays.
    setup_test::write_file(first.prefix + "/notes.txt", "mine\n");
    ASSERT_EQ(RunToEnd({UNINSTALL_PROGRAM, "tlv_demo"}, first.Env(), tmp / "uninstall.txt", &out), 0) << out;
    ExpectRemoved(first, "removed by name");

    // On a machine without SDL, SDL_mixer and its decoders (the loader is
    // refused them), the check script fails, the installer puts in the
    // static build, and it starts; the generated uninstall script removes
    // it again.
    const User second(tmp, "second");
    const ProgramEnv bareMachine = {{"LD_AUDIT", HIDE_MEDIA_LIBS}};
    {
        std::unique_ptr<PtyRun> run = StartInstaller(second, media, media,
                                                     {"-i", second.prefix, "-b", second.bin, "-o", "Tolvane demo"},
                                                     bareMachine);
        ASSERT_TRUE(run->expect("Would you like to start now? [Y/n]")) << run->output();
        run->line("n");
        ASSERT_EQ(run->finish(), 0) << run->output();
    }
    EXPECT_EQ(Digest(second.prefix + "/" + kProgram), staticDigest);
    EXPECT_FALSE(exists(second.prefix + "/" + kProgram + ".dynamic"));
    EXPECT_EQ(fs::read_symlink(second.bin + "/" + kProgram).string(), second.prefix + "/" + kProgram);
    {
        ProgramEnv env = second.Env();
        env.insert(env.end(), bareMachine.begin(), bareMachine.end());
        EXPECT_EQ(RunsOnAVirtualDisplay(xvfbRun, second.bin + "/" + kProgram, env, tmp.path(), second.home), "");
        // The control: the shared build cannot start there.
        env.insert(env.end(), {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_NE(RunToEnd({arch + kProgram + ".dynamic", "--version"}, env, tmp / "dynamic.txt", &out), 0) << out;
    }
    setup_test::write_file(second.prefix + "/notes.txt", "mine\n");
    ASSERT_EQ(RunToEnd({second.prefix + "/uninstall"}, second.Env(), tmp / "uninstall-script.txt", &out), 0) << out;
    ExpectRemoved(second, "removed by the uninstall script");
}

}  // namespace

namespace {

// A folder under /tmp that an unprivileged user can reach (the test's own
// temporary root may lie inside a folder closed to others).
struct OpenFolder {
    std::string path;
    OpenFolder()
    {
        char pattern[] = "/tmp/wkp-mediaXXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
        if (!path.empty())
            chmod(path.c_str(), 0755);
    }
    ~OpenFolder()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

// Who the installer runs as: the test's own user, or, for a test run as
// root, the unprivileged "nobody" (uid and gid 65534) through setpriv.
struct NormalUser {
    std::string prefix;  // words before a command, for the shell
    std::string skip;    // why it cannot be done here
    uid_t uid = 65534;
    NormalUser()
    {
        if (geteuid() != 0) {
            uid = geteuid();
            return;
        }
        const std::string setpriv = FindOnPath("setpriv");
        if (setpriv.empty())
            skip = "the test runs as root and setpriv (package util-linux) is missing to run as a normal user";
        else
            prefix = shell_word(setpriv) + " --reuid=65534 --regid=65534 --clear-groups ";
    }
};

// One step of a dialogue in a terminal: wait for the text, then press keys.
struct Step {
    std::string shown;
    std::vector<std::string> keys;
};

}  // namespace

// A normal user installs with what the installer offers, in the curses front
// end and on the console: the game goes under the home; an interrupt at the
// last question leaves it installed; its uninstall script then leaves no
// folder the install made. Choosing nothing installs nothing, ends nonzero
// and registers nothing.
TEST(MediaWalk, ANormalUserTakesTheDefaultsOrNothing)
{
    const NormalUser user;
    if (!user.skip.empty())
        GTEST_SKIP() << user.skip;
    if (FindOnPath("tmux").empty())
        GTEST_SKIP() << "tmux is not installed: no terminal to drive the installer in";
    OpenFolder open;
    ASSERT_FALSE(open.path.empty());
    const std::string media = open.path + "/media";
    std::string out;
    {
        const std::string home = open.path + "/make-media-home";
        fs::create_directories(home);
        ASSERT_EQ(RunToEnd({MAKE_MEDIA, BUILD_TREE, media}, ProgramHomeEnv(home), open.path + "/make-media.txt", &out),
                  0)
            << out;
    }
    ASSERT_EQ(system(("chmod -R a+rX " + shell_word(media)).c_str()), 0);
    // The installer takes the home from the password database: the preloaded
    // module makes it follow HOME, from a place the user can read.
    const std::string homeFromEnv = open.path + "/home_from_env.so";
    fs::copy_file(ProgramHomeEnv("").back().second, homeFromEnv);
    chmod(homeFromEnv.c_str(), 0755);

    struct Case {
        const char *name;
        std::string term;  // "" leaves TERM unset: the console
        bool chooseNothing;
        std::vector<Step> steps;  // up to the last question or the end
    };
    const std::vector<Case> cases = {
        {"curses, defaults", "screen", false,
         {{"You are running a", {"Enter"}},
          {"Please enter the installation path", {"Enter"}},
          {"Symlink path", {"Enter"}},
          {"Component  Documentation", {"Enter"}},
          {"Tolvane demo", {"Enter"}},
          {"startup menu entries?", {"Enter"}},
          {"No desktop menu folder was found", {"Enter"}},
          {"Would you like to start now?", {}}}},
        {"curses, nothing", "screen", true,
         {{"You are running a", {"Enter"}},
          {"Please enter the installation path", {"Enter"}},
          {"Symlink path", {"Enter"}},
          {"Component  Documentation", {"Space", "Enter"}},
          {"startup menu entries?", {"Enter"}},
          {"No option was chosen, so nothing was", {"Enter"}}}},
        {"console, defaults", "", false,
         {{"Please enter the installation path", {"Enter"}},
          {"create the symbolic links", {"Enter"}},
          {"Install Tolvane demo? [Y/n]", {"Enter"}},
          {"Install Readme? [N/y]", {"Enter"}},
          {"startup menu entries? [Y/n]", {"Enter"}},
          {"Continue install? [Y/n]", {"Enter"}},
          {"No desktop menu folder was found", {"Enter"}},
          {"Would you like to start now?", {}}}},
        {"console, nothing", "", true,
         {{"Please enter the installation path", {"Enter"}},
          {"create the symbolic links", {"Enter"}},
          {"Install Tolvane demo? [Y/n]", {"n", "Enter"}},
          {"Install Readme? [N/y]", {"Enter"}},
          {"startup menu entries? [Y/n]", {"Enter"}},
          {"Continue install? [Y/n]", {"Enter"}},
          {"No option was chosen, so nothing was installed.", {"Enter"}}}},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = open.path + "/home" + std::to_string(++number);
        fs::create_directories(home);
        ASSERT_EQ(chown(home.c_str(), user.uid, user.uid), 0);
        const std::string pidFile = open.path + "/installer" + std::to_string(number) + ".pid";
        // On the console the curses probe fails and leaves its set-up inside
        // the terminfo library: no leak of the installer.
        const auto leaks = LeakSuppressionEnv(open.path + "/leaks.supp", "leak:libtinfo\n");
        chmod((open.path + "/leaks.supp").c_str(), 0644);
        const std::string env = "HOME=" + shell_word(home) + " LD_PRELOAD=" + shell_word(homeFromEnv) +
                                " " + leaks.first + "=" + shell_word(leaks.second) +
                                " DISPLAY=:99 LANG= LC_ALL= LC_MESSAGES= ";
        // The shell notes its process, which the installer then becomes.
        tmux_session t(open.path,
                       "sh -c " + shell_word("echo $$ >" + shell_word(pidFile) + "; exec " + user.prefix + "env " + env +
                                             shell_word(media + "/setup.sh")) +
                           "; echo INSTALLER-EXIT=$?",
                       100, 30, c.term);
        ASSERT_TRUE(t.started());
        for (const Step &step : c.steps) {
            ASSERT_TRUE(t.wait_for(step.shown)) << step.shown << " not on\n" << t.screen();
            t.keys(step.keys);
        }
        const std::string games = home + "/games", links = home + "/bin";
        if (c.chooseNothing) {
            EXPECT_TRUE(t.wait_for("INSTALLER-EXIT=1")) << t.screen();
            EXPECT_FALSE(exists(games));
            EXPECT_FALSE(exists(links));
            EXPECT_FALSE(exists(home + "/.wkp/installed/tlv_demo.xml"));
            continue;
        }
        // An interrupt at the last question: the install stays.
        const pid_t installer = static_cast<pid_t>(std::stol(tmux_session::wait_file(pidFile)));
        ASSERT_EQ(kill(installer, SIGTERM), 0);
        EXPECT_TRUE(t.wait_for("INSTALLER-EXIT=0")) << t.screen();
        const std::string prefix = games + "/tlv_demo";
        EXPECT_TRUE(exists(prefix + "/data/miscdata.vrk"));
        EXPECT_EQ(fs::read_symlink(home + "/.wkp/installed/tlv_demo.xml").string(), prefix + "/.manifest/tlv_demo.xml");
        const std::string program = fs::read_symlink(links + "/" + kProgram).string();
        EXPECT_TRUE(program == prefix + "/" + kProgram || program == prefix + "/" + kProgram + ".dynamic") << program;

        // The uninstall script, as the same user: nothing the install made
        // stays, the folders above the game's included.
        tmux_session u(open.path, "sh -c " + shell_word("exec " + user.prefix + "env " + env + shell_word(prefix + "/uninstall")) +
                                      "; echo UNINSTALL-EXIT=$?",
                       100, 30, c.term);
        EXPECT_TRUE(u.wait_for("UNINSTALL-EXIT=0")) << u.screen();
        EXPECT_FALSE(exists(games)) << u.screen();
        EXPECT_FALSE(exists(links));
        EXPECT_FALSE(exists(home + "/.wkp/installed/tlv_demo.xml"));
        EXPECT_EQ(u.screen().find("Is a directory"), std::string::npos) << u.screen();
    }
}
