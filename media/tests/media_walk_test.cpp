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
#include <string>
#include <vector>

#include "md5.h"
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
                                       std::vector<std::string> args)
{
    const std::string program = media + "/setup.data/bin/Linux/x86_64/setup";
    args.insert(args.begin(), program);
    ProgramEnv env = user.Env();
    // Without a terminal type the curses probe fails and leaves its set-up
    // inside the terminfo library: no leak of the installer.
    env.push_back(LeakSuppressionEnv(user.home + "-leaks.supp", "leak:libtinfo\n"));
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
    {
        const std::string log = first.home + "/.wkp/tlv_demo/err.log";
        const std::string info = tmp / "display.txt";
        ProgramEnv env = first.Env();
        env.insert(env.end(), {{"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "dummy"}, {"TLVDEMO_DATA", ""}});
        // Xlib keeps a few bytes of its own to the end: not the game's memory.
        env.push_back(LeakSuppressionEnv(tmp / "game-leaks.supp", "leak:libX11.so\n"));
        // The shell between notes the game's process (xvfb-run would not
        // pass SIGTERM on). Two runs of xvfb-run may pick the same free
        // display at once; the one that lost the race tries again.
        std::unique_ptr<ProgramRun> game;
        bool inLoop = false;
        for (int attempt = 0; attempt < 3 && !inLoop; ++attempt) {
            game = std::make_unique<ProgramRun>();
            ASSERT_TRUE(game->Start({xvfbRun, "-a", "-s", "-screen 0 640x480x24", "/bin/sh", "-c",
                                     "echo $$ >\"$0\"; exec \"$@\"", info, first.bin + "/" + kProgram, "-w",
                                     "-debugout"},
                                    env, tmp / "game.txt"));
            inLoop = game->WaitForText(log, "Going in to main game loop", std::chrono::seconds(120));
            const std::string said = ReadWholeFile(tmp / "game.txt");
            if (!inLoop && said.find("Xvfb failed to start") == std::string::npos &&
                said.find("Couldn't open X11 display") == std::string::npos)
                break;
        }
        ASSERT_TRUE(inLoop) << ReadWholeFile(tmp / "game.txt") << "\nlog:\n" << ReadWholeFile(log);
        const pid_t pid = static_cast<pid_t>(std::stol(ReadWholeFile(info)));
        EXPECT_TRUE(game->Stop(std::chrono::seconds(10), pid)) << "SIGTERM did not end the game within 10 s";
        EXPECT_EQ(game->ExitStatus(), 0) << ReadWholeFile(log);
    }

    // The uninstaller by the product's name; the user's own file stays.
    setup_test::write_file(first.prefix + "/notes.txt", "mine\n");
    ASSERT_EQ(RunToEnd({UNINSTALL_PROGRAM, "tlv_demo"}, first.Env(), tmp / "uninstall.txt", &out), 0) << out;
    ExpectRemoved(first, "removed by name");

    // A medium whose check script fails installs the static build; the
    // generated uninstall script removes it again.
    const User second(tmp, "second");
    const std::string failing = tmp / "media-static";
    fs::copy(media, failing, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    setup_test::write_file(failing + "/bin/Linux/x86_64/tlv_demo.check-dynamic.sh", "exit 1\n");
    {
        std::unique_ptr<PtyRun> run =
            StartInstaller(second, failing, failing, {"-i", second.prefix, "-b", second.bin, "-o", "Tolvane demo"});
        ASSERT_TRUE(run->expect("Would you like to start now? [Y/n]")) << run->output();
        run->line("n");
        ASSERT_EQ(run->finish(), 0) << run->output();
    }
    EXPECT_EQ(Digest(second.prefix + "/" + kProgram), staticDigest);
    EXPECT_FALSE(exists(second.prefix + "/" + kProgram + ".dynamic"));
    EXPECT_EQ(fs::read_symlink(second.bin + "/" + kProgram).string(), second.prefix + "/" + kProgram);
    setup_test::write_file(second.prefix + "/notes.txt", "mine\n");
    ASSERT_EQ(RunToEnd({second.prefix + "/uninstall"}, second.Env(), tmp / "uninstall-script.txt", &out), 0) << out;
    ExpectRemoved(second, "removed by the uninstall script");
}

}  // namespace
