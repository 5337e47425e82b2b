// The command line, the pictures with their waits, and the program's exits.
#include "gs_startup.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <functional>
#include <string>
#include <vector>

#include "ge_datapaths.h"
#include "ge_playdata.h"
#include "ge_vrkloadlist.h"
#include "gs_cursor.h"
#include "gs_messagemanager.h"
#include "messagemanager.h"
#include "picture_writer.h"
#include "platform_folders.h"
#include "sdl_events.h"
#include "zvapp.h"
#include "zvclock.h"
#include "zvevents.h"
#include "zvlibmanager.h"
#include "zvlinuxsnd.h"
#include "zvprefs.h"

namespace {

// GS_Exit's status, thrown by the test's exit hook.
struct StartupExit {
  int status;
};

// The command-line settings, put back after each case.
struct CmdLineSettings {
  // The initialisers read the globals when the object is built. As a fixture member it is built
  // before SetUp and the test body, so it holds the values from before the test. Building it after
  // a change would save the changed value.
  int32_t recorder = gNoRecorder, channels = gLinuxNumChannels, never = gLinuxNeverYield;
  int32_t always = gLinuxAlwaysYield, delay = gLinuxDelayYield, checksums = gDoChecksums;
  int32_t full = gbLinuxFullscreen, exclusive = gPlayExclusive, intro = gPlayDisplayIntro;
  int32_t edge = gSpecialWindowScrolling, threaded = gUseThreadedCursor;
  ZVString local = GetLocalDataPath(), cd = GetCDDataPath(), ini = gINIFileName;
  uint32_t log = GLErrLogLevel;
  // Changes nothing in the object itself, so it can run before each row of a table and once more
  // in TearDown.
  void Restore() const {
    gNoRecorder = recorder, gLinuxNumChannels = channels, gLinuxNeverYield = never;
    gLinuxAlwaysYield = always, gLinuxDelayYield = delay, gDoChecksums = checksums;
    gbLinuxFullscreen = full, gPlayExclusive = exclusive, gPlayDisplayIntro = intro;
    gSpecialWindowScrolling = edge, gUseThreadedCursor = threaded;
    SetLocalDataPath(local), SetCDDataPath(cd), gINIFileName = ini;
    GLErrLogLevel = log;
    // The start-up flags have no saved copy here: they are reset, not put back to what they were
    // before the test.
    GS_ResetStartupFlags();
  }
};

// Runs the start-up functions inside the test process. The exit hook throws StartupExit, which
// leaves the function under test at once and is caught in Run, so an exit becomes a value the test
// can compare. The settings are globals and are put back from mSaved.
class StartupCmdLineTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    ZVLinuxApp_SetHomeOverride(mRoot.c_str());
    // ErrorMsg shows its text through the platform's application, whatever
    // kind an earlier test of the process left installed.
    ZVApp::SetInstance(new ZVLinuxApp());
    ZVLinuxApp::Instance();
    GS_SetExitHook([](int status) { throw StartupExit{status}; });
  }
  void TearDown() override {
    // The hook goes first: left installed, it would throw StartupExit in a later test, where no
    // Run is there to catch it.
    GS_SetExitHook(nullptr);
    ZVLibManager::SetInstance(nullptr);
    ZVPrefsManager::DeleteInstance();
    ZVApp::DeleteInstance();
    ZVLinuxApp_SetHomeOverride(nullptr);
    mSaved.Restore();
    PlatformFolders::TearDown();
  }

  // Runs the function on the words (the program's name first); its
  // standard output, and the exit status or -1 when it returned.
  static std::string Run(const std::function<int32_t(int, char**)>& run, std::vector<std::string> words,
                         int& status, int32_t& result) {
    // The words are a copy owned by this call. The name must be inserted before the pointers are
    // taken, as an insertion can move the strings. The pointers are dead once Run returns, so
    // nothing may keep them past that.
    words.insert(words.begin(), "tlv_demo");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    // The closing null follows the usual form of argv and is not counted: words.size() is the
    // argument count with the program's name in it.
    argv.push_back(nullptr);
    // Both start at -1, so the caller can tell the two ways out apart. An exit sets only the
    // status, and a normal return sets only the result.
    status = -1, result = -1;
    testing::internal::CaptureStdout();
    try {
      result = run(static_cast<int>(words.size()), argv.data());
    } catch (const StartupExit& e) {
      status = e.status;
    }
    // Fetched after the catch, so text printed before an exit is included and the capture is ended
    // on both ways out.
    return testing::internal::GetCapturedStdout();
  }

  CmdLineSettings mSaved;
};

// The machine's own name for its processor, as the build targets it.
std::string MachineArch() {
  utsname u{};
  uname(&u);
  return u.machine;
}

// Compared as the end of the output, so text printed ahead of the usage does not matter.
const char kUsageTail[] =
    "Usage: tlv_demo [options]\n"
    "     [-h | --help]       Display this help message\n"
    "     [-v | --version]    Display the game version\n"
    "     [-w | --windowed]   Run the game windowed\n"
    "     [-f | --fullscreen] Run the game fullscreen\n"
    "     [-s | --nosound]    Do not access the sound card\n"
    "     [-y | --yield]      Run sched_yield() in the event loop\n"
    "     [-d | --delay]      Use SDL_Delay() for yield\n"
    "     [--alwaysyield]     Always yield in the event loop\n"
    "     [--numchannels #]   Number of SDL_Mixer channels to use\n"
    "\n";

TEST_F(StartupCmdLineTest, OptionsTakeEffectOrEndThePass) {
  const std::string version = "Tolvane: The Orvalin Realm Game DEMO 1.0.0 on " + MachineArch() + "\n";
  // The --numchannels rows pin a range of 4 to 64: 2 and 0 become 4, 100 becomes 64 and 24 stays.
  // The number in "Parameter error at" is the place in argv of the option, not of its value: for
  // "-w --numchannels abc" the option is argv[2], so the text says 2.
  const struct Case {
    std::vector<std::string> words;
    int32_t result;  // -1: the pass left through GS_Exit
    int status;      // the exit status, -1 without an exit
    std::string out;  // the whole output, or a part of it
    // Looks at the globals after the run; null where the row has nothing to look at.
    std::function<bool()> check;
  } cases[] = {
      {{"--VERSION"}, -1, 0, version, nullptr},
      {{"-v", "-recorder"}, -1, 0, version, [] { return gNoRecorder == 1; }},
      // Usage before anything that follows it takes effect.
      {{"-H", "-recorder", "-localdata"}, -1, 0, kUsageTail, [] { return gNoRecorder == 1; }},
      {{"--numchannels", "2"}, 1, -1, "", [] { return gLinuxNumChannels == 4; }},
      {{"--NumChannels", "0"}, 1, -1, "", [] { return gLinuxNumChannels == 4; }},
      {{"--numchannels", "100"}, 1, -1, "", [] { return gLinuxNumChannels == 64; }},
      {{"--numchannels", "24"}, 1, -1, "", [] { return gLinuxNumChannels == 24; }},
      {{"-w", "--numchannels", "abc"}, 0, -1, "Parameter error at 2\n", [] { return gLinuxNumChannels == 16; }},
      {{"--numchannels", "12x"}, 0, -1, "Parameter error at 1\n", nullptr},
      {{"-recorder", "-localdata"}, 0, -1, "Parameter error at 2\n", [] { return gNoRecorder == 0; }},
      {{"-RECORDER"}, 1, -1, "", [] { return gNoRecorder == 0; }},
      {{"-nosuchoption", "-w", "stray"}, 1, -1, "", [] { return gbLinuxFullscreen == 0 && gPlayExclusive == 0; }},
      {{"-w", "-fullscreen"}, 1, -1, "", [] { return gbLinuxFullscreen == 1 && gPlayExclusive == 1; }},
      {{"-localdata", "/x/local", "-cddata", "/x/cd", "-inifile", "my.ini"}, 1, -1, "",
       [] {
         return GetLocalDataPath() == ZVString("/x/local") && GetCDDataPath() == ZVString("/x/cd") &&
                gINIFileName == ZVString("my.ini");
       }},
      {{"-y"}, 1, -1, "", [] { return gLinuxNeverYield == 0 && gLinuxDelayYield == 0; }},
      {{"-d"}, 1, -1, "", [] { return gLinuxNeverYield == 0 && gLinuxDelayYield == 1; }},
      {{"--delay"}, 1, -1, "", [] { return gLinuxNeverYield == 1 && gLinuxDelayYield == 1; }},
      {{"--alwaysyield"}, 1, -1, "", [] { return gLinuxNeverYield == 0 && gLinuxAlwaysYield == 1; }},
      {{"-s", "-compatibleblit", "-noselfmodifying", "-suspend"}, 1, -1, "",
       [] {
         // Each word here reaches its flag as a particular value, not just as 1: compatibleBlit
         // becomes 4 and blitterOptions only its top bit. "-suspend" is the word that leaves
         // noSuspend at 0.
         const GSStartupFlags& f = GS_GetStartupFlags();
         return f.noSound == 1 && f.compatibleBlit == 4 && f.blitterOptions == 0x80000000u && f.noSuspend == 0;
       }},
      {{"-nointro", "-edgescroll", "-dochecksums", "-debugout"}, 1, -1, "",
       [] { return gPlayDisplayIntro == 0 && gSpecialWindowScrolling == 1 && gDoChecksums == 1 && GLErrLog_IsOn(); }},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += w + " ";
    SCOPED_TRACE(words);
    // Every row starts from the saved settings. Otherwise "-recorder" in one row would still show
    // in the next, and rows that expect an untouched setting would depend on their order.
    mSaved.Restore();
    // Set by hand because the saved value may already be 1, and then the "-dochecksums" row would
    // prove nothing.
    gDoChecksums = 0;
    int status = 0;
    int32_t result = 0;
    const std::string out = Run(ProcessCmdLine, c.words, status, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(status, c.status);
    if (c.out == kUsageTail) {
      // The usage ends the output.
      ASSERT_GE(out.size(), c.out.size());
      // The sizes are unsigned, so the assertion above is needed: with an output shorter than the
      // usage the difference would wrap round and substr would throw.
      EXPECT_EQ(out.substr(out.size() - c.out.size()), c.out);
    } else if (c.out.rfind("Parameter", 0) == 0) {
      // Shown to the user in the platform's message form.
      EXPECT_NE(out.find(c.out), std::string::npos) << out;
    } else {
      // An empty expected text means that the pass must print nothing at all.
      EXPECT_EQ(out, c.out);
    }
    if (c.check) {
      EXPECT_TRUE(c.check());
    }
  }
}

// A screen link that makes no offport, counting the windows asked for.
int sWindows = 0;
// Returning no offport makes the window fail without a display. The count tells whether GS_Main
// got as far as asking for one.
ZVOffport* NoScreen(int32_t, int32_t, SDL_Surface*) {
  ++sWindows;
  return nullptr;
}

TEST_F(StartupCmdLineTest, ProgramEndsWithItsStatus) {
  // Its address is handed over and it lives on this test's stack, so the link is taken back at the
  // end of the test.
  const ZVLinuxScreenLink link{NoScreen, nullptr, nullptr, nullptr, nullptr};
  ZVLinuxApp_SetScreenLink(&link);
  const struct {
    std::vector<std::string> words;
    int status;       // GS_Exit's status, -1 when GS_Main returned
    int32_t result;   // GS_Main's status
    int windows;
  } cases[] = {
      {{"-v"}, 0, -1, 0},
      {{"-w", "--help"}, 0, -1, 0},
      {{"-w", "-localdata"}, -1, 1, 0},
      {{"-w", "--numchannels", "many"}, -1, 1, 0},
      // The window cannot be made: no success either.
      {{"-w"}, -1, 1, 1},
  };
  // The settings are not put back between these rows, so a "-w" carries over to the rows after it
  // until TearDown.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.back());
    sWindows = 0;
    int status = 0;
    int32_t result = 0;
    Run(GS_Main, c.words, status, result);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(result, c.result);
    // Zero windows shows that help, version and parameter errors end the program before the screen
    // is touched. Only the plain "-w" row gets that far, and asks once.
    EXPECT_EQ(sWindows, c.windows);
    // GS_Main kept the program's name from words that are gone now.
    gLinuxArgV0 = "tlv_demo";
    ZVLinuxApp::Instance();
  }
  ZVLinuxApp_SetScreenLink(nullptr);
}

// ---- pictures ----

class StartupPicturesTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    // 32 bits a pixel, because RedAtCorner reads the pixels as uint32_t.
    mScreen = SDL_SetVideoMode(8, 8, 32, 0);
    ASSERT_NE(mScreen, nullptr);
    Paint(0);
    SDL_Event e;
    // Events left from opening the screen are thrown away, as one of them could end a wait early.
    while (SDL_PollEvent(&e)) {
    }
    ZVClearQuitRequest();
    ZVMilliTick_SetTestTime(1000);
    // The test clock moves only here, 10 ms for each idle step, so a wait of 25 s takes no real
    // time and mWaited gives its exact length. A wait of 300 ms is 30 steps.
    GS_SetPauseIdleHook([this] {
      mWaited += 10;
      ZVMilliTick_AdvanceTestTime(10);
    });
  }
  void TearDown() override {
    // The hook holds this fixture's address, so it must be gone before the fixture is.
    GS_SetPauseIdleHook(nullptr);
    ZVMilliTick_UseRealTime();
    ZVClearQuitRequest();
    SDL_Quit();
    PlatformFolders::TearDown();
  }

  // A 1 x 1 picture of one colour (24 bits: blue, green, red, row padding).
  void PutPicture(const std::string& name, uint8_t red) {
    pictw::Bmp b;
    b.width = 1, b.height = 1, b.bitCount = 24;
    // Built from a list of characters, since a plain string literal would end at its first zero
    // byte. Three colour bytes and one of padding make the row a multiple of four bytes.
    b.pixels = std::string({'\0', '\0', static_cast<char>(red), '\0'});
    Put(mData + "/" + name, pictw::BmpBytes(b));
  }
  void Paint(uint8_t red) { SDL_FillRect(mScreen, nullptr, SDL_MapRGB(mScreen->format, red, 0, 0)); }
  uint8_t RedAtCorner() {
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(static_cast<uint32_t*>(mScreen->pixels)[0], mScreen->format, &r, &g, &b);
    return r;
  }

  SDL_Surface* mScreen = nullptr;
  int32_t mWaited = 0;  // milliseconds the waits idled
};

TEST_F(StartupPicturesTest, OnlyABmpIsShown) {
  PutPicture("data/titlepage.bmp", 200);
  Put(mData + "/data/text.bmp", "This is no picture at all, only some text.");
  Put(mData + "/data/empty.bmp", "");
  const struct {
    const char* name;
    int32_t result;
    uint8_t red;
  } cases[] = {
      {"data/missing.bmp", 0, 7},
      {"data/text.bmp", 0, 7},
      {"data/empty.bmp", 0, 7},
      {"data/titlepage.bmp", 1, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Red 7 is neither black nor the picture's 200, so a refused file is seen to leave the screen
    // as it was.
    Paint(7);
    EXPECT_EQ(LinuxShowBMP(c.name), c.result);
    EXPECT_EQ(RedAtCorner(), c.red);
  }
}

// The rows fix each picture's wait: the fourth alone takes 10000 ms, and all four take 25000.
// Without the second it is 20000, so that one takes 5000. A key during the first saves 5000, which
// leaves 5000 for the third. A missing picture adds no wait.
TEST_F(StartupPicturesTest, PromotionWaitsFollowTheShownPictures) {
  const std::vector<const char*> all = {"data/promo01.bmp", "data/promo02.bmp", "data/promo03.bmp",
                                        "data/promo04.bmp"};
  enum Before { kNothing, kKey, kQuit };
  const struct {
    std::vector<const char*> pictures;
    Before before;
    int32_t waited;
    uint8_t shown;  // red at the screen's corner afterwards
  } cases[] = {
      {{}, kNothing, 0, 0},
      {all, kNothing, 25000, 99},
      {{"data/promo01.bmp", "data/promo03.bmp", "data/promo04.bmp"}, kNothing, 20000, 99},
      {{"data/promo04.bmp"}, kNothing, 10000, 99},
      // The key ends the first picture's wait only.
      {all, kKey, 20000, 99},
      // A player who closed the window sees none of them.
      {all, kQuit, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pictures.size() << " " << c.before);
    // Pictures of the row before must go, or a row that lists three would still find four.
    std::filesystem::remove_all(mData + "/data");
    for (const char* p : c.pictures) PutPicture(p, 99);
    Paint(0);
    ZVClearQuitRequest();
    // The key is queued before the first picture is shown, so the first wait takes it out of the
    // queue and the later waits run their full time.
    if (c.before == kKey) PushSDLKey(SDLK_SPACE, ' ');
    if (c.before == kQuit) ZVRequestQuit();
    mWaited = 0;
    PromoScreens();
    EXPECT_EQ(mWaited, c.waited);
    EXPECT_EQ(RedAtCorner(), c.shown);
  }
}

TEST_F(StartupPicturesTest, WaitEndsOnAPressOrItsTime) {
  // The input is queued before the wait begins, so an event that ends it gives 0 ms waited. The
  // quit row has a time of 0 as well: even then the queue is read and the request noted.
  const struct {
    std::function<void()> input;
    int32_t ms;
    int32_t waited;
    bool quit;  // a quit request pending afterwards
  } cases[] = {
      {[] { PushSDLButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1); }, 5000, 0, false},
      // The quit event is kept for the rest of the program.
      {[] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         // SDL copies the event into its queue, so the local one may go out of scope.
         SDL_PushEvent(&e);
       },
       0, 0, true},
      // Releases and motion do not end it.
      {[] { PushSDLButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1); }, 300, 300, false},
      {[] {
         SDL_Event e{};
         e.type = SDL_JOYBUTTONDOWN;
         SDL_PushEvent(&e);
       },
       5000, 0, false},
  };
  for (const auto& c : cases) {
    // The quit row leaves a request pending, which would spoil the rows after it.
    ZVClearQuitRequest();
    mWaited = 0;
    c.input();
    LinuxPauseForInput(c.ms);
    EXPECT_EQ(mWaited, c.waited);
    EXPECT_EQ(ZVQuitRequested(), c.quit);
  }
}

}  // namespace
