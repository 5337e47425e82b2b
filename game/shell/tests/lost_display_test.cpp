// The game program when its X display goes away: on an X server of the
// test's own, killed while the game plays and again once a quit is under
// way. The game must end at once by itself, its last log line telling why,
// with no crash report and no sanitizer report, and leave nothing half
// made in its home: Xlib's own ending ran the static destructors under the
// game's running threads (garbage file names, a crash in SDL's event thread).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform_folders.h"
#include "program_run.h"

namespace {

constexpr char kLostLine[] = "The X display connection was lost: the game ends\r\n";

bool Printable(const std::string& text, bool lineBreaks) {
  return std::all_of(text.begin(), text.end(), [&](char c) {
    return (c >= 0x20 && c < 0x7F) || (lineBreaks && (c == '\r' || c == '\n' || c == '\t'));
  });
}

class LostDisplayTest : public PlatformFolders {};

TEST_F(LostDisplayTest, EndsAtOnceWithOneLogLineAndNothingHalfWritten) {
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (package xvfb): no X server to lose";

  struct Case {
    const char* name;
    bool quitFirst;  // SIGTERM first, the X server killed once the shut-down has begun
  };
  for (const Case& c : {Case{"while playing", false}, Case{"while shutting down", true}}) {
    SCOPED_TRACE(c.name);
    const std::string root = mRoot + "/" + (c.quitFirst ? "quit" : "play");
    const std::string home = root + "/home";
    const std::string log = home + "/.wkp/tlv_demo/err.log";
    std::filesystem::create_directories(home);

    // A display of its own, from 99 up as xvfb-run takes them (low numbers
    // are where stray clients knock, and a client leaving resets a server
    // without -noreset); the server writes the number once it takes clients.
    std::unique_ptr<ProgramRun> server;
    std::string display;
    for (int number = 99; number < 199 && display.empty(); ++number) {
      server = std::make_unique<ProgramRun>();
      const std::string said = root + "/server" + std::to_string(number) + ".txt";
      ASSERT_TRUE(server->Start({xvfb, ":" + std::to_string(number), "-displayfd", "1", "-noreset", "-nolisten",
                                "tcp", "-screen", "0", "640x480x24"},
                               {}, said));
      if (server->WaitForText(said, std::to_string(number) + "\n", std::chrono::seconds(30)))
        display = ":" + std::to_string(number);
    }
    ASSERT_FALSE(display.empty()) << "no free X display";

    ProgramEnv env = ProgramHomeEnv(home);
    env.insert(env.end(), {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", display},
                           {"XAUTHORITY", ""}, {"TLVDEMO_DATA", DATAKIT_TREE "/"}});
    // Xlib keeps a few bytes of its own to the end: not the program's memory.
    env.push_back(LeakSuppressionEnv(root + "/leaks.supp", "leak:libX11.so\n"));
    ProgramRun game;
    ASSERT_TRUE(game.Start({TLV_DEMO_PROGRAM, "-w", "-debugout"}, env, root + "/output.txt"));
    ASSERT_TRUE(game.WaitForText(log, "Going in to main game loop\r\n", std::chrono::seconds(120)))
        << display << "\n" << ReadWholeFile(root + "/output.txt") << ReadWholeFile(log);
    if (c.quitFirst) {
      kill(game.Pid(), SIGTERM);
      game.WaitForText(log, "Deleting all sounds\r\n", std::chrono::seconds(30));
    }
    kill(server->Pid(), SIGKILL);
    ASSERT_TRUE(game.WaitForEnd(std::chrono::seconds(10))) << "the game did not end within 10 s";

    const std::string text = ReadWholeFile(log);
    const std::string output = ReadWholeFile(root + "/output.txt");
    // A shut-down that finished before the loss was seen ends as usual.
    const int status = game.ExitStatus();
    if (status == 0 && c.quitFirst) {
      EXPECT_EQ(text.find(kLostLine), std::string::npos) << text;
    } else {
      EXPECT_EQ(status, 1) << output;
      const size_t at = text.find(kLostLine);
      ASSERT_NE(at, std::string::npos) << text << output;
      EXPECT_EQ(at + sizeof kLostLine - 1, text.size()) << "not the last line, or not once:\n" << text;
    }
    for (const char* report : {"Sanitizer", "runtime error", "Segmentation", "caught", "XIO"})
      EXPECT_EQ(output.find(report), std::string::npos) << output;
    EXPECT_TRUE(Printable(text, true)) << text;

    // What the home holds is whole: names and texts readable, and the files
    // the shut-down writes complete or not there at all.
    EXPECT_FALSE(std::filesystem::exists(home + "/.wkp/tlv_demo/backtrace.txt"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
      EXPECT_TRUE(Printable(entry.path().filename().string(), false)) << entry.path();
    }
    const std::string profile = home + "/.wkp/tlv_demo/wkp_profile.txt";
    if (std::filesystem::exists(profile)) {
      EXPECT_EQ(ReadWholeFile(profile), "fullscreen=0\n");
    }
    const std::string prefs = ReadWholeFile(home + "/.wkp/tlv_demo/tolvaneprefs");
    if (!prefs.empty()) {
      EXPECT_EQ(prefs.rfind("<DataGroups>", 0), 0u) << prefs;
      EXPECT_EQ(prefs.substr(prefs.size() - 15), "</DataGroups>\r\n") << prefs;
    }
  }
}

}  // namespace
