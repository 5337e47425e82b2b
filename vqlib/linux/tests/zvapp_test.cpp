// The application object under SDL's dummy drivers: folders, profile,
// window, local time and the browser launcher.
#include "zvapp.h"

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <sstream>

#include "bstream.h"
#include "platform_folders.h"
#include "zvclock.h"
#include "zvoffport.h"
#include "zvstring.h"

namespace {

// Fixture that gives each test its own user home below mRoot, so the .wkp folders and the profile
// the application makes land there and not in the home of whoever runs the tests.
class AppTest : public PlatformFolders {
 protected:
  // The base SetUp comes first because mRoot is used right after it. The override and the globals
  // must be in place before a test calls Instance(), which works out its folders from them. Both
  // data variables are unset so that the caller's environment cannot choose the data folder.
  void SetUp() override {
    PlatformFolders::SetUp();
    mUserHome = mRoot + "/user";
    std::filesystem::create_directories(mUserHome);
    ZVLinuxApp_SetHomeOverride(mUserHome.c_str());
    gHostGame = "tlv_demo";
    gLinuxArgV0 = "tlv_demo";
    unsetenv("TLVDEMO_DATA");
    unsetenv("TLVX_DATA");
    gbLinuxFullscreen = 0;
  }
  // The application goes first, while its home override and folders still stand. gHostGame is put
  // back because the expansion test changes it.
  void TearDown() override {
    ZVApp::DeleteInstance();
    ZVLinuxApp_SetScreenLink(nullptr);
    ZVLinuxApp_SetHomeOverride(nullptr);
    gHostGame = "tlv_demo";
    PlatformFolders::TearDown();
  }
  // Ends in a slash, so callers append a name directly: GameHome("tlvx") + "data" gives
  // mUserHome/.wkp/tlvx/data.
  std::string GameHome(const char* game = "tlv_demo") const { return mUserHome + "/.wkp/" + game + "/"; }

  // Left unchanged after SetUp, so the pointer handed to the home override stays good until
  // TearDown clears it.
  std::string mUserHome;
};

TEST_F(AppTest, InstancePreparesTheDemoFolders) {
  ZVApp* app = ZVLinuxApp::Instance();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(ZVLinuxApp::Instance(), app);  // one object, SDL started again harmlessly
  EXPECT_EQ(std::string(pLinuxHomeDirectory), GameHome());
  EXPECT_EQ(std::string(pLinuxSavePath), GameHome());
  EXPECT_TRUE(std::filesystem::is_directory(GameHome() + "data"));
  EXPECT_TRUE(std::filesystem::is_directory(GameHome() + "quests"));
  // The demo build goes without these two; the expansion test below expects both.
  EXPECT_FALSE(Exists(GameHome() + "savegame"));
  EXPECT_FALSE(Exists(GameHome() + "dataqx"));
  struct stat st {};
  ASSERT_EQ(stat(GameHome().c_str(), &st), 0);
  // The mask drops the file type bits, so 0700 means full access for the owner and none for group
  // or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(ZVFileSystem::Instance(), nullptr);
}

TEST_F(AppTest, ExpansionBuildGetsItsOwnFoldersAndDataVariable) {
  // Must be set before Instance(), which picks both the folder name and the folder set by it.
  gHostGame = "tlvx";
  setenv("TLVX_DATA", "/opt/tlvx/data", 1);  // used as given, no slash added
  ZVLinuxApp::Instance();
  for (const char* sub : {"data", "quests", "savegame", "dataqx", "questsqx"}) {
    EXPECT_TRUE(std::filesystem::is_directory(GameHome("tlvx") + sub)) << sub;
  }
  EXPECT_STREQ(pLinuxDataDirectory, "/opt/tlvx/data");
  unsetenv("TLVX_DATA");
}

TEST_F(AppTest, DataFolderFollowsTheProgramPath) {
  const std::string bin = mRoot + "/bin";
  Put(bin + "/tlv_demo", "#!/bin/sh\n");
  std::filesystem::permissions(bin + "/tlv_demo", std::filesystem::perms::owner_all);
  const std::string program = bin + "/tlv_demo";
  // canonical() resolves symbolic links, so the comparison also holds when mRoot lies behind one.
  // The folder is expected with a closing slash, unlike a folder given by the variable.
  const std::string want = std::filesystem::canonical(bin).string() + "/";
  // program is a named string because a pointer into a temporary would dangle before Instance()
  // reads it.
  gLinuxArgV0 = program.c_str();
  ZVLinuxApp::Instance();
  EXPECT_EQ(std::string(pLinuxDataDirectory), want);

  // A bare program name is looked up along PATH.
  ZVApp::DeleteInstance();
  const char* oldPath = std::getenv("PATH");
  // Copied before setenv(), which may invalidate the pointer that getenv() returned.
  const std::string savedPath = oldPath ? oldPath : "";
  // The first entry does not exist, so the search has to go on to the second.
  setenv("PATH", (mRoot + "/nowhere:" + bin).c_str(), 1);
  gLinuxArgV0 = "tlv_demo";
  ZVLinuxApp::Instance();
  // Restored before the assertion, since a failing ASSERT leaves the test at once and would keep
  // the changed PATH for later tests.
  setenv("PATH", savedPath.c_str(), 1);
  // An ASSERT, because building a std::string from a null pointer is undefined.
  ASSERT_NE(pLinuxDataDirectory, nullptr);
  EXPECT_EQ(std::string(pLinuxDataDirectory), want);
}

// Each case is a full round: place a profile, start, look at the flags, delete the instance, read
// the profile at home. For the "data" row the flag goes from 1 to 0, and home then holds
// "fullscreen=0" although the profile was found elsewhere.
TEST_F(AppTest, ProfileDecidesFullScreenAndIsWrittenHome) {
  const struct {
    const char* where;  // "" no profile
    const char* text;
    // The flag before the start. Where the outcome must come from the profile or the default it is
    // the opposite of the expected value, so a start that leaves the flag alone fails the case.
    int before;
    int fullscreen;
  } cases[] = {
      {"", "", 0, 1},                      // no profile: full screen
      {"home", "fullscreen=0\n", 1, 0},    // windowed
      {"home", "fullscreen=1\n", 0, 1},
      {"data", "fullscreen=0\n", 1, 0},    // found in the data folder too
      {"home", "resolution=0\n", 0, 0},    // not a profile line: flag unchanged
      {"home", "fullscreen=", 0, 1},       // short file: the default fills the rest
  };
  for (const auto& c : cases) {
    // The previous round left a profile at home; without this the next case would find that one
    // instead of its own.
    std::filesystem::remove_all(mUserHome + "/.wkp");
    std::filesystem::create_directories(GameHome());
    std::filesystem::remove(mData + "/wkp_profile.txt");
    const std::string dataFolder = mData;
    setenv("TLVDEMO_DATA", dataFolder.c_str(), 1);
    if (std::string(c.where) == "home") Put(GameHome() + "wkp_profile.txt", c.text);
    if (std::string(c.where) == "data") Put(mData + "/wkp_profile.txt", c.text);
    gbLinuxFullscreen = c.before;
    ZVLinuxApp::Instance();
    EXPECT_EQ(gbLinuxFullscreen, c.fullscreen) << c.where << " " << c.text;
    EXPECT_EQ(gPlayExclusive, c.fullscreen);
    ZVApp::DeleteInstance();
    // Written for every row, also when there was no profile; the "resolution=0" text is replaced
    // as well.
    EXPECT_EQ(Get(GameHome() + "wkp_profile.txt"), "fullscreen=" + std::to_string(c.fullscreen) + "\n");
  }
  unsetenv("TLVDEMO_DATA");
}

// A stand-in screen offport: remembers the surface it wraps.
struct FakeOffport {
  SDL_Surface* surface;
};
// The result is a ZVOffport in name only. It may be used through the link's functions alone and
// has to be deleted as a FakeOffport.
ZVOffport* FakeCreate(int32_t, int32_t, SDL_Surface* s) {
  return reinterpret_cast<ZVOffport*>(new FakeOffport{s});
}
void FakeRelink(ZVOffport* o, SDL_Surface* s) { reinterpret_cast<FakeOffport*>(o)->surface = s; }
SDL_Surface* FakeSurfaceOf(ZVOffport* o) { return reinterpret_cast<FakeOffport*>(o)->surface; }
int32_t FakeKind(ZVOffport*) { return 9; }
void FakeSetPos(ZVOffport*, int32_t, int32_t) {}
// Filled by position, so the order must match the members of ZVLinuxScreenLink.
const ZVLinuxScreenLink kFakeLink = {FakeCreate, FakeRelink, FakeSurfaceOf, FakeKind, FakeSetPos};

TEST_F(AppTest, WindowOpensOrReportsFailure) {
  ZVApp* app = ZVLinuxApp::Instance();
  // Starts as its own address, a non-null value that is no offport, so the comparison below shows
  // that the call really stored something.
  ZVOffport* window = reinterpret_cast<ZVOffport*>(&window);

  // Without set-up the screen offport is a real one over SDL's surface.
  ASSERT_EQ(app->CreateOSWindow(&window, 640, 480, 16, 0, 0, "Caption"), 1);
  EXPECT_EQ(window, gpPrimaryOffport);
  // The test deletes the offport itself and clears the pointer, or the next CreateOSWindow would
  // meet a deleted object.
  delete gpPrimaryOffport;
  gpPrimaryOffport = nullptr;

  // Swapped in only after the real offport is gone, because the fake functions would treat it as a
  // FakeOffport.
  ZVLinuxApp_SetScreenLink(&kFakeLink);
  ASSERT_EQ(app->CreateOSWindow(&window, 640, 480, 16, 0, 0, "Caption"), 1);
  EXPECT_EQ(window, gpPrimaryOffport);
  ASSERT_NE(game_surface, nullptr);
  EXPECT_EQ(game_surface->w, 640);
  int32_t w = 0, h = 0;
  app->GetOSWindowSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(app->SetDisplayMode(800, 600, 16), 1);
  // A mode change can yield another SDL surface; the existing offport must then wrap the new one.
  EXPECT_EQ(FakeSurfaceOf(gpPrimaryOffport), game_surface);
  EXPECT_EQ(app->InitOSGraphics(0, 800, 600, 16, window), 1);
  EXPECT_EQ(glUsePixFormat, 3);
  EXPECT_EQ(glUsePixDepth, 16);
  // Six bits of green give 2^6 - 1 = 63, as in a 16-bit 5-6-5 layout.
  EXPECT_EQ(gpUsePixFmt->greenMax, 63);
  // Deleted through its true type; deleting it as a ZVOffport would be undefined.
  delete reinterpret_cast<FakeOffport*>(gpPrimaryOffport);
  gpPrimaryOffport = nullptr;

  // A video mode SDL refuses: failure and no screen offport.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL reads the driver name when video starts, so the subsystem had to be shut down first.
  // window still holds its old non-null value here, which makes the null check below meaningful.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  EXPECT_EQ(app->CreateOSWindow(&window, 640, 480, 16, 0, 0, "Caption"), 0);
  EXPECT_EQ(gpPrimaryOffport, nullptr);
  EXPECT_EQ(window, nullptr);
  // Later tests in this process need a driver that starts.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST_F(AppTest, ScreenDimensionsAndLocalTime) {
  ZVApp* app = ZVLinuxApp::Instance();
  int32_t w = 0, h = 0;
  app->GetOSScreenDimensions(&w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);

  setenv("TZ", "UTC", 1);
  // Makes the C library take up the new TZ; in UTC the expected fields follow from the seconds
  // alone.
  tzset();
  // 12053 days of 86400 seconds are 1041379200, the first second of 2003; two less gives 23:59:58
  // the evening before.
  ZVTime_SetTestNow(1041379198);  // 31 December 2002, 23:59:58
  _SYSTEMTIME t;
  EXPECT_EQ(app->GetOSTime(&t), 1);
  ZVTime_UseRealTime();
  EXPECT_EQ(t.wYear, 2002);
  // Months count from 1, and the days of the week from Sunday as 0.
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wDay, 31);
  EXPECT_EQ(t.wDayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(t.wHour, 23);
  EXPECT_EQ(t.wMinute, 59);
  EXPECT_EQ(t.wSecond, 58);
  EXPECT_EQ(t.wMilliseconds, 0);
  EXPECT_EQ(app->GetOSTime(nullptr), 0);
}

TEST_F(AppTest, DialogGoesToStandardOutput) {
  ZVApp* app = ZVLinuxApp::Instance();
  const ZVString title("T"), body("B");
  const struct {
    const ZVString* title;
    const ZVString* body;
    // Only the start and the end of the output are compared; what stands between the brackets is
    // left open. With neither text the output stops after "]: ", without a line break.
    const char* tail;
  } cases[] = {
      {&title, &body, "title: 'T', body: 'B'\n"},
      {&title, nullptr, "title: 'T', body: 'NULL'\n"},
      {nullptr, &body, "title: 'NULL', body: 'B'\n"},
      {nullptr, nullptr, "]: "},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(app->DoOSDialog(0, c.title, c.body, 1, 0), 11100);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind() with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(out.rfind("DoOSDialog [", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - std::string(c.tail).size()), c.tail) << out;
  }
}

TEST(SystemTimeTest, StoredFormIsSixteenLittleEndianBytes) {
  _SYSTEMTIME t;
  t.wYear = 2002;
  t.wMonth = 12;
  t.wDayOfWeek = 2;
  t.wDay = 31;
  t.wHour = 23;
  t.wMinute = 59;
  t.wSecond = 58;
  // Two different bytes, so a swapped byte order would show.
  t.wMilliseconds = 0x1234;
  std::stringstream bytes;
  {
    // The inner scope destroys the writer before the bytes are looked at, so nothing can still be
    // held back in it.
    obstream out(bytes);
    EXPECT_EQ(SYSTEMTIME_Serialize(t, out), 0);
  }
  const std::string stored = bytes.str();
  ASSERT_EQ(stored.size(), 16u);
  // 2002 is 0x07D2, stored as D2 07, and month 12 as 0C 00. The length is given because the text
  // would otherwise end at the zero byte.
  EXPECT_EQ(stored.substr(0, 4), std::string("\xD2\x07\x0C\x00", 4));
  EXPECT_EQ(stored.substr(14), "\x34\x12");

  _SYSTEMTIME back;
  {
    ibstream in(bytes);
    EXPECT_EQ(SYSTEMTIME_Unserialize(back, in), 0);
  }
  EXPECT_EQ(back.wYear, 2002);
  EXPECT_EQ(back.wSecond, 58);
  EXPECT_EQ(back.wMilliseconds, 0x1234);

  // A short record leaves the fields alone.
  std::stringstream shortBytes(stored.substr(0, 10));
  ibstream in(shortBytes);
  // Starts with wYear 0. Ten bytes hold five whole fields, so a reader that stored each field as
  // it came would leave 2002 here.
  _SYSTEMTIME untouched;
  EXPECT_NE(SYSTEMTIME_Unserialize(untouched, in), 0);
  EXPECT_EQ(untouched.wYear, 0);
}

using AppDeathTest = AppTest;

// The statement runs in a child process, so neither the exit nor the changed driver name reaches
// the other tests. The empty pattern accepts any error output.
TEST_F(AppDeathTest, SDLThatCannotStartIsAFailure) {
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        ZVLinuxApp::Instance();
      },
      ::testing::ExitedWithCode(1), "");
}

// ---- Browser launcher ----

class LaunchURLTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    mLog = mRoot + "/args.txt";
    mScript = mRoot + "/record-browser";
    // The script writes each argument in brackets on a line of its own, so argument borders can be
    // checked. It writes to a temporary name and then renames, so mLog never appears half written.
    // mv has its full path because one test replaces PATH.
    Put(mScript, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + mLog + ".tmp\"\n/bin/mv \"" +
                     mLog + ".tmp\" \"" + mLog + "\"\n");
    std::filesystem::permissions(mScript, std::filesystem::perms::owner_all);
    gbLinuxFullscreen = 0;
  }
  void TearDown() override {
    unsetenv("WKP_BROWSER");
    unsetenv("BROWSER");
    PlatformFolders::TearDown();
  }
  // The launcher runs the browser in the background; wait for its record.
  std::string RecordedArguments() {
    // Waits at most 1000 times 10 ms, about ten seconds, and then reads whatever is there.
    for (int i = 0; i < 1000 && !Exists(mLog); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string text = Get(mLog);
    // Removed so that the next call waits for a new record and does not read this one again.
    std::filesystem::remove(mLog);
    return text;
  }
  std::string mLog, mScript;
};

TEST_F(LaunchURLTest, AddressIsOneArgumentAndNeverRunByAShell) {
  const std::string address = "http://x.example/?a=1;touch${IFS}pwned&b=`touch pwned2`$(touch pwned3)";
  const struct {
    // Words of the command become separate arguments. The address replaces "%s", or comes last if
    // there is none, and a closing "&" is not passed on: "%s%d&" records the address followed by
    // "%d".
    std::string command;
    std::string recorded;
  } cases[] = {
      {mScript, "[" + address + "]\n"},
      {mScript + " --new-window", "[--new-window]\n[" + address + "]\n"},
      {mScript + " --url=%s &", "[--url=" + address + "]\n"},
      {mScript + " %s%d&", "[" + address + "%d]\n"},  // only "%s" is replaced
  };
  for (const auto& c : cases) {
    setenv("WKP_BROWSER", c.command.c_str(), 1);
    LinuxLaunchURL(address.c_str());
    EXPECT_EQ(RecordedArguments(), c.recorded) << c.command;
  }
  // A shell that acted on the address would have run touch and left these files in its working
  // folder.
  for (const char* f : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(Exists(mCurrent + "/" + f)) << f;
    EXPECT_FALSE(Exists(mRoot + "/" + f)) << f;
  }
}

TEST_F(LaunchURLTest, BrowserVariableAndPathSearch) {
  // BROWSER serves when WKP_BROWSER is empty.
  setenv("WKP_BROWSER", "", 1);
  setenv("BROWSER", mScript.c_str(), 1);
  LinuxLaunchURL("http://a/");
  EXPECT_EQ(RecordedArguments(), "[http://a/]\n");

  // BROWSER set but empty: no browser at all.
  setenv("BROWSER", "", 1);
  testing::internal::CaptureStdout();
  LinuxLaunchURL("http://a/");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("***WARNING*** unable to locate a web browser"),
            std::string::npos);

  // Neither variable: the known browsers are looked for on PATH.
  unsetenv("BROWSER");
  const std::string bin = mRoot + "/bin";
  std::filesystem::create_directories(bin);
  // The copy keeps the execute permission and still records to mLog, whose path is written into
  // the script.
  std::filesystem::copy_file(mScript, bin + "/dillo");
  const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (mRoot + "/none:" + bin).c_str(), 1);
  EXPECT_EQ(wkp_find_exec("dillo"), bin + "/dillo");
  EXPECT_EQ(wkp_find_exec("mozilla"), "");
  LinuxLaunchURL("http://b/");
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(RecordedArguments(), "[http://b/]\n");
}

}  // namespace
