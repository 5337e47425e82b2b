// The game program as a user sees it: tlv_demo on a virtual X display
// (xvfb-run) on the kit tree, with a home folder of the test's own. Once it
// is in its main loop the screen is captured (xwd) and must show the title
// picture in the window's top-left corner; SIGTERM then ends it cleanly.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform_folders.h"
#include "program_run.h"
#include "screen_pixels.h"

namespace {

// A capture as xwd writes it: a header of 25 big-endian words (its own size
// first), the window name, 12 bytes per colour entry, then the pixel rows.
// Only a true-colour Z-format image of 24 bits in 32-bit pixels is taken,
// the form of the display the test asks for; its rows are turned into
// memory order for SDL.
struct XwdCapture {
  std::string error;  // empty once read
  int width = 0;
  int height = 0;
  int pitch = 0;
  uint32_t masks[3] = {};
  std::vector<uint8_t> pixels;
};

XwdCapture ReadXwd(const std::string& bytes) {
  XwdCapture c;
  constexpr size_t kHeaderWords = 25;
  if (bytes.size() < kHeaderWords * 4) {
    c.error = "shorter than its header";
    return c;
  }
  uint32_t h[kHeaderWords];
  for (size_t i = 0; i < kHeaderWords; ++i) {
    h[i] = 0;
    for (size_t b = 0; b < 4; ++b) h[i] = h[i] << 8 | static_cast<uint8_t>(bytes[4 * i + b]);
  }
  enum { kHeaderSize, kVersion, kFormat, kDepth, kWidth, kHeight, kByteOrder = 7, kBitsPerPixel = 11, kBytesPerLine,
         kVisualClass, kRedMask, kGreenMask, kBlueMask, kColours = 19 };
  constexpr uint32_t kZPixmap = 2, kTrueColor = 4, kDirectColor = 5, kMsbFirst = 1, kLimit = 8192;
  const uint64_t start = uint64_t{h[kHeaderSize]} + 12u * uint64_t{h[kColours]};
  const uint64_t size = uint64_t{h[kBytesPerLine]} * h[kHeight];
  if (h[kVersion] != 7 || h[kFormat] != kZPixmap)
    c.error = "not a version 7 Z-format capture";
  else if (h[kVisualClass] != kTrueColor && h[kVisualClass] != kDirectColor)
    c.error = "not a true-colour visual";
  else if (h[kDepth] != 24 || h[kBitsPerPixel] != 32 || h[kRedMask] != 0xFF0000u || h[kGreenMask] != 0xFF00u ||
           h[kBlueMask] != 0xFFu)
    c.error = "depth " + std::to_string(h[kDepth]) + " in " + std::to_string(h[kBitsPerPixel]) +
              "-bit pixels is not the 24-bit display asked for";
  else if (h[kWidth] == 0 || h[kWidth] > kLimit || h[kHeight] == 0 || h[kHeight] > kLimit ||
           h[kBytesPerLine] < 4 * h[kWidth] || h[kBytesPerLine] > 8 * kLimit)
    c.error = "implausible size";
  else if (h[kHeaderSize] < kHeaderWords * 4 || start + size > bytes.size())
    c.error = "truncated";
  if (!c.error.empty()) return c;
  c.width = static_cast<int>(h[kWidth]);
  c.height = static_cast<int>(h[kHeight]);
  c.pitch = static_cast<int>(h[kBytesPerLine]);
  c.masks[0] = h[kRedMask], c.masks[1] = h[kGreenMask], c.masks[2] = h[kBlueMask];
  c.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                  bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
  if (h[kByteOrder] == kMsbFirst) {
    for (size_t at = 0; at + 4 <= c.pixels.size(); at += 4) {
      std::swap(c.pixels[at], c.pixels[at + 3]);
      std::swap(c.pixels[at + 1], c.pixels[at + 2]);
    }
  }
  return c;
}

// The temporary folders hold the program's home, the capture and the notes.
class TlvDemoScreenTest : public PlatformFolders {};

TEST_F(TlvDemoScreenTest, ShowsTheTitleOnAnXDisplayAndEndsOnSigterm) {
  const std::string xvfbRun = FindOnPath("xvfb-run");
  const std::string xwd = FindOnPath("xwd");
  if (xvfbRun.empty() || xwd.empty())
    GTEST_SKIP() << "xvfb-run or xwd is not installed (packages xvfb and x11-apps): no X display to look at";

  const std::string home = mRoot + "/home";
  const std::string info = mRoot + "/display.txt";
  const std::string log = home + "/.wkp/tlv_demo/err.log";
  std::filesystem::create_directories(home);
  ProgramEnv env = ProgramHomeEnv(home);
  env.insert(env.end(), {{"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "dummy"}, {"TLVDEMO_DATA", DATAKIT_TREE "/"}});
  // Xlib keeps a few bytes of its own to the end: not the program's memory.
  env.push_back(LeakSuppressionEnv(mRoot + "/leaks.supp", "leak:libX11.so\n"));
  // The shell between notes the game's process (xvfb-run would not pass
  // SIGTERM on) and the display it runs on, then becomes the game.
  // Two runs of xvfb-run may pick the same free display at once: the
  // server of one then fails to start or its game finds no display, and
  // that one tries again. Each run starts its search at a number of its
  // own, so test runs side by side seldom meet.
  // On a busy machine all three tries came within 2.4 s and all failed:
  // each try after the first waits a little, and there are five.
  std::unique_ptr<ProgramRun> game;
  bool inLoop = false;
  for (int attempt = 0; attempt < 5 && !inLoop; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(attempt));
    game = std::make_unique<ProgramRun>();
    ASSERT_TRUE(game->Start({xvfbRun, "-a", "-n", std::to_string(100 + (getpid() + attempt * 97) % 400), "-s", "-screen 0 640x480x24", "/bin/sh", "-c",
                             "printf '%s\\n%s\\n%s\\n' $$ \"$DISPLAY\" \"$XAUTHORITY\" >\"$0\"; exec \"$@\"", info,
                             TLV_DEMO_PROGRAM, "-w", "-debugout"},
                            env, mRoot + "/output.txt"));
    inLoop = game->WaitForText(log, "Going in to main game loop\r\n", std::chrono::seconds(120));
    const std::string said = ReadWholeFile(mRoot + "/output.txt") + ReadWholeFile(log);
    if (!inLoop && said.find("Xvfb failed to start") == std::string::npos &&
        said.find("Couldn't open X11 display") == std::string::npos)
      break;
  }
  ASSERT_TRUE(inLoop) << "the game never reached its main loop; its output:\n"
                      << ReadWholeFile(mRoot + "/output.txt") << "\nits log:\n"
                      << ReadWholeFile(log);
  std::stringstream noted(ReadWholeFile(info));
  std::string pid, display, authority;
  std::getline(noted, pid);
  std::getline(noted, display);
  std::getline(noted, authority);
  ASSERT_FALSE(pid.empty() || display.empty()) << noted.str();

  const std::string capturePath = mRoot + "/screen.xwd";
  ProgramRun capture;
  ASSERT_TRUE(capture.Start({xwd, "-root", "-silent", "-display", display, "-out", capturePath},
                            {{"XAUTHORITY", authority}}, mRoot + "/xwd.txt"));
  ASSERT_TRUE(capture.WaitForEnd(std::chrono::seconds(30)));
  ASSERT_EQ(capture.ExitStatus(), 0) << ReadWholeFile(mRoot + "/xwd.txt");

  EXPECT_TRUE(game->Stop(std::chrono::seconds(10), static_cast<pid_t>(std::stol(pid))))
      << "SIGTERM did not end the game within 10 s";
  EXPECT_EQ(game->ExitStatus(), 0) << ReadWholeFile(log);

  // With no window manager the window sits at the screen's top-left.
  XwdCapture shot = ReadXwd(ReadWholeFile(capturePath));
  ASSERT_EQ(shot.error, "");
  SDL_Surface* screen = SDL_CreateRGBSurfaceFrom(shot.pixels.data(), shot.width, shot.height, 32, shot.pitch,
                                                 shot.masks[0], shot.masks[1], shot.masks[2], 0);
  SDL_Surface* title = SDL_LoadBMP(DATAKIT_TREE "/data/titlepage.bmp");
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(title, nullptr);
  ASSERT_GE(screen->w, title->w);
  ASSERT_GE(screen->h, title->h);
  for (const auto& [x, y] : QuarterMiddles(title->w, title->h))
    EXPECT_EQ(ScreenPixel565(screen, x, y), ScreenPixel565(title, x, y)) << "at " << x << ", " << y;
  SDL_FreeSurface(title);
  SDL_FreeSurface(screen);
}

}  // namespace
