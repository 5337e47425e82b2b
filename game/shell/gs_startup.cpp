// The program's start-up, command line and shut-down, in their fixed order.
#include "gs_startup.h"

#include <SDL.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "game_setup.h"
#include "gamecontroller.h"
#include "ge_cursor.h"
#include "ge_datagroups.h"
#include "ge_datapaths.h"
#include "ge_globaldata.h"
#include "ge_gplpath.h"
#include "ge_playdata.h"
#include "ge_soundmanager.h"
#include "ge_vrkloadlist.h"
#include "glrandom.h"
#include "gplai.h"
#include "gs_cursor.h"
#include "gs_gameservices.h"
#include "gs_globaldata.h"
#include "gs_gplsetup.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gs_prefs.h"
#include "gsinifile.h"
#include "gsnetworkdata.h"
#include "messagemanager.h"
#include "zv3dobjdesc.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvcdaudio.h"
#include "zvclock.h"
#include "zvdialogmanager.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfilesystem.h"
#include "zvfontstate.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"
#include "zvlinuxoffport.h"
#include "zvlinuxsnd.h"
#include "zvmempool.h"
#include "zvoffportmanager.h"
#include "zvpict.h"
#include "zvprefs.h"
#include "zvrenderdevice.h"
#include "zvsndmanager.h"
#include "zvttipmanager.h"
#include "zvxml.h"

// Takes the program from its arguments to an exit status. GS_Main answers help and version first,
// then climbs through platform objects, settings, window and services, game data and the main
// loop. A start phase that returns 0 stops the climb, and the point reached decides which
// shutdowns run. The phases share sFlags, which ProcessCmdLine fills and the later phases read,
// besides many engine globals. The picture and waiting helpers serve the title page and the
// closing promo screens, and two replaceable hooks let a caller act at exit and during idle waits.
int32_t gUseThreadedCursor = 1;
int32_t gCheckVrks = 0;
int32_t gExtraCheats = 0;
int32_t gShowPromo = 0;
// Copied from sFlags.noSuspend by GS_StartServices, so the command line's choice shows here only
// once the services start.
int32_t bRunInBackground = 0;

namespace {

// Outlives both passes over the command line: the second pass adds to what the first one set.
// GS_StartPlatform puts it back to defaults.
GSStartupFlags sFlags;

// The hook lives in a function-local static, built on first use, so it can be set even during
// another file's static initialisation. IdleHook works the same way.
std::function<void(int)>& ExitHook() {
  static std::function<void(int)> hook;
  return hook;
}

std::function<void()>& IdleHook() {
  static std::function<void()> hook;
  return hook;
}

// A value option's value: the whole text a decimal number with an
// optional sign. Out-of-range numbers saturate (the caller clamps them).
bool DecimalValue(const char* text, long long& value) {
  // Steps over one sign, then demands at least one digit: "-3" and "+8" pass, while "", "-" and
  // "12x" fail before any conversion.
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  for (const char* q = p; *q; ++q)
    if (*q < '0' || *q > '9') return false;
  errno = 0;
  // The text is known to be all digits here, so no end pointer is needed. Twenty nines give the
  // largest long long, which --numchannels then cuts to 64.
  value = std::strtoll(text, nullptr, 10);
  return true;
}

// Flushed at once, so the text is out before GS_Exit calls its hook or ends the process.
void WriteLine(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace

const GSStartupFlags& GS_GetStartupFlags() { return sFlags; }
void GS_ResetStartupFlags() { sFlags = GSStartupFlags(); }

// The hook runs before std::exit and cannot cancel it by returning. std::exit also runs the
// registered atexit handlers, SDL_Quit among them once GS_StartPlatform has run.
void GS_Exit(int status) {
  if (ExitHook()) ExitHook()(status);
  std::exit(status);
}
void GS_SetExitHook(std::function<void(int)> hook) { ExitHook() = std::move(hook); }
void GS_SetPauseIdleHook(std::function<void()> hook) { IdleHook() = std::move(hook); }

// One step of a waiting loop. A hook replaces the 10 ms sleep altogether, so a hook that returns
// at once makes LinuxPauseForInput poll without rest.
void GS_PauseIdle() {
  if (IdleHook()) {
    IdleHook()();
  } else {
    SDL_Delay(10);
  }
}

// ---- command line ----------------------------------------------------------

int32_t ProcessCmdLine(int argc, char** argv) {
  // The index of a value option whose value is missing or malformed.
  auto parameterError = [](int at) {
    // The number is the option's own index in argv: for "game -w -inifile" with no file name it is
    // 2.
    ErrorMsg("Parameter error at %d\n", at);
    return 0;
  };
  // Runs twice during start-up, so each option must be repeatable: it assigns a fixed value or
  // sets a bit, and does not toggle or count. An unknown word is passed over without an error.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg) continue;
    // Options match without regard to case, so "-W" is "-w" and a capital letter cannot carry a
    // meaning of its own.
    auto is = [arg](const char* option) { return strcasecmp(arg, option) == 0; };
    // The next argument, when there is one.
    auto value = [&]() -> const char* { return i + 1 < argc && argv[i + 1] ? argv[++i] : nullptr; };
    if (is("-nosound") || is("--nosound") || is("-s")) {
      sFlags.noSound = 1;
    } else if (is("-nocdaudio")) {
      ZVCDAudio::Enable(false);
    } else if (is("-nothreadedcursor")) {
      gUseThreadedCursor = 0;
    } else if (is("-noselfmodifying")) {
      sFlags.blitterOptions = 0x80000000u;
    } else if (is("-debugout")) {
      GLErrLog_On();
    } else if (is("-useglblit")) {
      sFlags.primaryBlit = 1;
    } else if (is("-useddblit")) {
      sFlags.primaryBlit = 0;
    } else if (is("-nosuspend")) {
      sFlags.noSuspend = 1;
    } else if (is("-suspend")) {
      sFlags.noSuspend = 0;
    } else if (is("-nocinesound")) {
      sFlags.noCineSound = 1;
    } else if (is("-compatibleblit")) {
      // Adds one bit to a mask that GS_StartServices hands to the offport manager, and whose
      // presence it later tests to write a log line.
      sFlags.compatibleBlit |= 4;
    } else if (is("-keepintroresolution")) {
      sFlags.keepIntroResolution = 1;
    } else if (is("-localdata") || is("-cddata") || is("-gplpath") || is("-inifile")) {
      // value() moves i on to the value, so the option's index is saved first for the error
      // message.
      const int at = i;
      // Whatever word follows is taken as the value, even one that begins with a dash: "-localdata
      // -w" names a folder "-w" and does not ask for a window.
      const char* folder = value();
      if (!folder) return parameterError(at);
      if (is("-localdata")) {
        SetLocalDataPath(ZVString(folder));
      } else if (is("-cddata")) {
        SetCDDataPath(ZVString(folder));
      } else if (is("-gplpath")) {
        SetGplPath(ZVString(folder));
      } else {
        gINIFileName = ZVString(folder);
      }
    } else if (is("-w") || is("-windowed") || is("--windowed")) {
      // The two settings change together: gPlayExclusive is what GS_StartServices passes when it
      // creates the window and starts the graphics.
      gbLinuxFullscreen = 0, gPlayExclusive = 0;
    } else if (is("-f") || is("-fullscreen")) {
      gbLinuxFullscreen = 1, gPlayExclusive = 1;
    } else if (is("-y") || is("--yield")) {
      gLinuxNeverYield = 0;
    } else if (is("--alwaysyield")) {
      gLinuxAlwaysYield = 1, gLinuxNeverYield = 0;
    } else if (is("-d")) {
      gLinuxDelayYield = 1, gLinuxNeverYield = 0;
    } else if (is("--delay")) {
      gLinuxDelayYield = 1;
    } else if (is("--numchannels")) {
      const int at = i;
      const char* text = value();
      long long channels = 0;
      if (!text || !DecimalValue(text, channels)) return parameterError(at);
      // Held to 4 through 64 before narrowing, so the cast cannot overflow: -3 becomes 4, 16 stays
      // 16 and 1000 becomes 64.
      gLinuxNumChannels = static_cast<int32_t>(channels < 4 ? 4 : channels > 64 ? 64 : channels);
    } else if (is("-nointro")) {
      gPlayDisplayIntro = 0;
    } else if (is("-dib")) {
      sFlags.dib = 1;
      gUseThreadedCursor = 0;
    } else if (is("-edgescroll")) {
      gSpecialWindowScrolling = 1;
    } else if (is("-recorder")) {
      gNoRecorder = 0;
    } else if (is("-checkvrks")) {
      gCheckVrks = 1;
    } else if (is("-dochecksums")) {
      gDoChecksums = 1;
    } else if (is("-extracheats")) {
      gExtraCheats = 0;
    } else if (is("-h") || is("--help")) {
      // In a run through GS_Main its own scan has already answered help and version; these
      // branches serve a direct call of ProcessCmdLine.
      LinuxUsage();
      GS_Exit(0);
    } else if (is("-v") || is("--version")) {
      LinuxVersion();
      GS_Exit(0);
    }
  }
  return 1;
}

void LinuxUsage() {
  static const char* const kLines[] = {
      "Tolvane: The Orvalin Realm Game DEMO\n",
      "Linux version by the Orvalin Games porting team\n",
      "Support: support@orvalin-games.example\n",
      "Updates: http://www.orvalin-games.example/\n",
      "Usage: tlv_demo [options]\n",
      "     [-h | --help]       Display this help message\n",
      "     [-v | --version]    Display the game version\n",
      "     [-w | --windowed]   Run the game windowed\n",
      "     [-f | --fullscreen] Run the game fullscreen\n",
      "     [-s | --nosound]    Do not access the sound card\n",
      "     [-y | --yield]      Run sched_yield() in the event loop\n",
      "     [-d | --delay]      Use SDL_Delay() for yield\n",
      "     [--alwaysyield]     Always yield in the event loop\n",
      "     [--numchannels #]   Number of SDL_Mixer channels to use\n",
      "\n",
  };
  for (const char* line : kLines) WriteLine(line);
}

void LinuxVersion() {
  std::printf("%s %s on %s\n", strHostGameString, strLinuxVersionString, strLinuxArch);
  std::fflush(stdout);
}

// ---- pictures and waiting --------------------------------------------------

int32_t LinuxShowBMP(const char* name) {
  // Missing, empty, unreadable or not a BMP: nothing shown, and the caller
  // skips the wait that would follow.
  SDL_Surface* picture = LinuxLoadBMP(name);
  // The result tells whether the picture was loaded, and PromoScreens waits only when it was.
  if (!picture) return 0;
  if (SDL_Surface* screen = SDL_GetVideoSurface()) {
    // The mutex is optional, but when present it covers both the blit and the update, so no other
    // holder draws between them.
    if (video_mutex) SDL_mutexP(video_mutex);
    SDL_Rect at{0, 0, 0, 0};
    SDL_BlitSurface(picture, nullptr, screen, &at);
    // In SDL a rectangle of all zeros means the whole screen.
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    if (video_mutex) SDL_mutexV(video_mutex);
  }
  SDL_FreeSurface(picture);
  return 1;
}

// Gives a new offport with the size and pixel format of the one passed in, with the picture in its
// top left corner. It returns null only when there is no usable model or no memory; a picture that
// cannot be used still yields a blank backdrop. The caller holds the result and gives it up with
// Release.
ZVOffport* LinuxLoadBackdrop(const char* name, const ZVOffport* like) {
  if (!like || like->GetWidth() <= 0 || like->GetHeight() <= 0) return nullptr;
  const int32_t width = like->GetWidth(), height = like->GetHeight(), format = like->GetPixFormat();
  ZVOffport* backdrop =
      ZVOffportManager::Instance()->AllocateOffport(width, height, format, ZVOffportManager::TYPE_MEMORY);
  if (!backdrop) return nullptr;
  if (!backdrop->GetBasePtr()) {
    backdrop->Release();
    return nullptr;
  }
  // Cleared by row bytes, not by width, so padding is included. The zeros remain visible wherever
  // the picture is smaller than the backdrop.
  std::memset(backdrop->GetBasePtr(), 0, static_cast<size_t>(backdrop->GetRowbytes()) * height);
  // The picture converted by SDL into the offport's own 16-bit layout, row
  // by row: its pixels can then be copied as they are.
  uint32_t red = 0, green = 0, blue = 0;
  // Format 3 has five red, six green and five blue bits; format 2 has five of each. In any other
  // layout red stays 0, which below means that no picture is loaded.
  if (backdrop->GetDepth() == 16 && format == 3) red = 0xF800, green = 0x07E0, blue = 0x001F;
  if (backdrop->GetDepth() == 16 && format == 2) red = 0x7C00, green = 0x03E0, blue = 0x001F;
  SDL_Surface* picture = red != 0 ? LinuxLoadBMP(name) : nullptr;
  if (!picture) return backdrop;
  // The overlap of both sizes: a 640 by 480 picture in an 800 by 600 backdrop copies 480 rows of
  // 1280 bytes and leaves 160 columns and 120 rows blank.
  const int32_t w = std::min(width, picture->w), h = std::min(height, picture->h);
  if (SDL_Surface* rows = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, red, green, blue, 0)) {
    SDL_Rect all{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    // The surface is locked only after a successful blit, because SDL does not allow blitting to a
    // locked surface. If either step fails, the backdrop stays blank.
    if (SDL_BlitSurface(picture, &all, rows, nullptr) == 0 && SDL_LockSurface(rows) == 0) {
      // Copied row by row because the SDL surface's pitch and the offport's row bytes may differ.
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(backdrop->GetSurfacePtr(0, y), static_cast<const uint8_t*>(rows->pixels) + y * rows->pitch,
                    static_cast<size_t>(w) * 2);
      SDL_UnlockSurface(rows);
    }
    SDL_FreeSurface(rows);
  }
  SDL_FreeSurface(picture);
  return backdrop;
}

// Returns 1 for a key, mouse button, joystick button or quit, and 0 when the time runs out. With
// ms at zero or below there is no time limit.
int32_t LinuxPauseForInput(int32_t ms) {
  const uint32_t start = ZVMilliTick();
  for (;;) {
    // Asked on every turn, so a quit noted before this wait, or during an idle hook, ends it too.
    if (ZVQuitRequested()) return 1;
    SDL_Event event;
    if (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_JOYBUTTONDOWN:
          return 1;
        case SDL_QUIT:
          // Kept as the pump keeps it, so later waits see it too.
          ZVInput_HandleEvent(event);
          return 1;
        default:
          // Other events are dropped and the next one is polled at once, without a sleep; the time
          // is checked when the queue is empty.
          continue;
      }
    }
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // gives 512 ms.
    if (ms > 0 && ZVMilliTick() - start >= static_cast<uint32_t>(ms)) return 0;
    GS_PauseIdle();
  }
}

void PromoScreens() {
  // Waits are in milliseconds. With no input the four pictures take 25 seconds; a key press ends
  // only the current wait and moves on to the next picture.
  static const struct {
    const char* name;
    int32_t wait;
  } kPictures[] = {
      {"data/promo01.bmp", 5000},
      {"data/promo02.bmp", 5000},
      {"data/promo03.bmp", 5000},
      {"data/promo04.bmp", 10000},
  };
  for (const auto& p : kPictures) {
    // A player who closed the window wants out, not advertising.
    if (ZVQuitRequested()) return;
    if (LinuxShowBMP(p.name)) LinuxPauseForInput(p.wait);
  }
}

// ---- operating-system hooks --------------------------------------------------

void SetDefaultDirToApp() {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  ZVString folder;
  fs->GetApplicationPath(&folder);
  // An empty path leaves the default folder as it was.
  if (folder.length() > 0) fs->SetDefDir(folder);
}

// Empty on this platform, as is its counterpart below; GS_StartGame and GS_ShutdownBase still call
// them at fixed points.
void GS_InstallOSSpecificWindowHandler() {}
void GS_RemoveOSSpecificWindowHandler() {}
int32_t GS_OSSpecific_NetworkLobbyStartup() { return 0; }
int32_t GS_OSSpecific_SetupGameFromLobby() { return 0; }

// Splits the text in place and returns the number of words. The pointers lead into text, which
// must be writable and outlive them. Quotes have no special meaning, so a path with a space
// becomes two words.
int32_t BreakupCmdLine(char* text, char** words, int32_t maxWords) {
  int32_t count = 0;
  if (!text || !words) return 0;
  char* p = text;
  while (count < maxWords) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (!*p) break;
    // Ended by a zero byte before the next round, so even the last word that fits is closed: "a b
    // c" with room for two gives "a" and "b" and leaves "c" unread.
    words[count++] = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
    if (!*p) break;
    *p++ = '\0';
  }
  return count;
}

// ---- start-up ----------------------------------------------------------------

void GS_StartPlatform(int argc, char** argv) {
  // Starts from defaults, so nothing from an earlier run in the same process survives. This must
  // come before the command line is read.
  sFlags = GSStartupFlags();
  gLinuxPID = static_cast<int32_t>(getpid());
  gDoChecksums = 1;
  gHostGame = "tlv_demo";
  gLinuxArgV0 = argc > 0 && argv[0] ? argv[0] : "";

  static bool sQuitRegistered = false;
  // atexit would stack a second SDL_Quit if the platform were started again, hence the static
  // guard.
  if (!sQuitRegistered) std::atexit(SDL_Quit), sQuitRegistered = true;
  GLErrLogLevel = 0;

  // Only a default: a value the user has already put in the environment is kept.
  for (const char* name : {"MALLOC_CHECK_", "SDL_VIDEO_YUV_HWACCEL", "SDL_VIDEO_X11_DGAMOUSE"})
    if (!std::getenv(name)) setenv(name, "0", 0);

  ZVLinuxApp::Instance();
  // Installed before SetDefaultDirToApp, which asks ZVFileSystem for the application's path.
  ZVLinuxFileSystem::SetInstance(new ZVLinuxFileSystem());
  SetDefaultDirToApp();
  GLErrLogLevel |= 0x591;
  ZVGenericPrefsManager::Instance();
}

int32_t GS_ReadSettings(int argc, char** argv) {
  // The first pass supplies what the INI step needs, such as the local data folder and the INI
  // file name.
  if (!ProcessCmdLine(argc, argv)) return 0;
  // Comes after the first pass, because "-debugout" is what may have turned the log on.
  if (GLErrLog_IsOn()) ClearErrLog(0);
  ZVLibManager_InitCommonProcessing();
  GS_ProcessINIFiles();
  // The command line again, so that it has the last word.
  if (!ProcessCmdLine(argc, argv)) return 0;
  if (gPlayDebug_ExternalLogging) GLErrLogLevel |= GLERRLOG_EXTERNAL;
  // Overrides both the initial 1 and the options, so GS_StartServices takes its unthreaded
  // branches: the font manager gets 1 and the critical lock is released.
  gUseThreadedCursor = 0;
  return 1;
}

int32_t GS_StartServices() {
  ZVApp* app = ZVApp::Instance();
  ZVOffport* window = nullptr;
  // Size, depth and exclusive mode come from the settings, so these must be final by now. On a 0
  // from this function GS_Main runs GS_ShutdownPlatform alone.
  if (!app->CreateOSWindow(&window, gPlayWidth, gPlayHeight, gPlayDepth, gPlayExclusive, 0,
                           "Tolvane - the Orvalin Realm Game - DEMO VERSION"))
    return 0;

  ZVOffportManager::SetOptions(sFlags.compatibleBlit);
  app->InitOSGraphics(gPlayExclusive, gPlayWidth, gPlayHeight, gPlayDepth, window);
  app->OSWindowLinkOffport(window, gpPrimaryOffport);
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_PLATFORM);
  ZVOffportManager::SetAllocationOptions(ZVOffportManager::ALLOC_SYSTEM);
  ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
  ZVOffportManager* offports = ZVOffportManager::Instance();
  // "-useglblit" is only a wish: it takes effect when the primary surface can be locked.
  if (sFlags.primaryBlit && offports->CanLockPrimary()) ZVOffportManager::SetOptions(3);
  InitStaticBackBuffer();
  // Built after the back buffer step, since it takes both the primary and the play offport;
  // gpRenderDevice is used a few lines below.
  GE_SetRenderDevice(new ZVSoftwareRenderDevice(gpPrimaryOffport, gPlayOffport, nullptr));
  if (ZVOffportManager::GetOptions() & 4) WriteErrLog("Using most compatible blitting method\r\n");
  offports->SetPrimary(gpPrimaryOffport);
  gpRenderDevice->SetSamplingMode(static_cast<ZVRendererSamplingMode>(1));

  if (!InitGLMMgr(2048000, 2048000)) return 0;
  if (!AllocNewMemPool(2048000, 2048)) return 0;
  if (!ZVFontState::InitManager(128, 128, gUseThreadedCursor ? 2 : 1)) return 0;

  if (!gUseThreadedCursor) ZVLibManager::Instance()->ReleaseCriticalLock();
  if (glUsePixDepth != 16) {
    app->SetUsePixFormat(3);
    ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_PLATFORM);
    ZVOffportManager::SetAllocationOptions(ZVOffportManager::ALLOC_SYSTEM);
  }

  InitGLClock();
  // Paired with the release of the same value in GS_ShutdownBase, which undoes mouse, keys,
  // resolution and clock in the reverse of this order.
  ZVMilliTick_SetResolution(1);
  InitGLKeys();
  InitGLMouse();
  bRunInBackground = sFlags.noSuspend;

  GS_SoundManager_Init(sFlags.noSound != 0);
  InitZv3D(0);
  InitGLPict(0);
  GS_SetOutOfMemoryHandler();
  GS_InitCacheLimits();
  RInit();

  ZVString local(GetLocalDataPath());
  // Converted before data() goes to a %s, which expects plain bytes.
  local.toUTF8();
  WriteErrLog("Local data path: %s\r\n", local.data());
  GS_SetupCDPath();
  GS_MusicManager_Init();
  // The result is ignored: a missing title page does not stop the start.
  LinuxShowBMP("data/titlepage.bmp");
  return 1;
}

int32_t GS_StartGame() {
  WriteErrLog("Initing Global Data\r\n");
  GS_GlobalData::Instance();
  GE_GlobalData::Instance()->SetDataView(1);
  // On failure GS_Main runs GS_ShutdownBase but skips GS_ShutdownGame, as the game's own parts are
  // not up yet.
  if (!AddStaticVRKs()) return 0;

  SetupGpl();
  GS_GlobalData::Instance()->SetInitialReleaseClassification();
  // Collects the names found in the XML game data tree, each once, and passes them on to
  // AddLocalVRKs. The tree's root is dereferenced, so it must exist by this point.
  std::set<ZVString> claimed;
  ListAllVrks(*GetXMLGameDataTreeRoot(), claimed);
  AddLocalVRKs(claimed);

  // Entry names only serve the log; without it the tables are dead weight.
  if (!GLErrLog_IsOn()) {
    ZVLibManager* libraries = ZVLibManager::Instance();
    for (uint32_t type : {ZVMakeID("TILE"), ZVMakeID("IMAG"), ZVMakeID("WAVE")}) libraries->ClearDataEntryNames(type);
  }

  ZVBlitter_Init(sFlags.blitterOptions, 0);
  ZVTTipManager::SetInstance(ZVMakeID("fnt7"));
  InitCinematicPref();
  gShowPromo = 1;

  WriteErrLog("Initing Network\r\n");
  WriteErrLog("Initing Game Sound Manager\r\n");
  GE_SoundManager::Instance();
  WriteErrLog("Game Specific Startup\r\n");
  GameSpecificStartup();
  WriteErrLog("Initing Static Game Data\r\n");
  InitStaticGameData();
  GameSpecificLanguageSetup();
  SetRewardFlagCost();
  GS_InstallOSSpecificWindowHandler();

  WriteErrLog("Initing Cursor\r\n");
  GS_Cursor* cursor = GS_Cursor::Instance();
  cursor->UseThreadedCursor(false);
  cursor->SetGameCursor();
  cursor->SetArrow();
  ZVDialogManager* dialogs = ZVDialogManager::Instance();
  dialogs->SetHotkeyHighlighting(2);
  dialogs->SetSoundForAllItemTypes(0, static_cast<int32_t>(ZVMakeID("CK05")));
  dialogs->SetSound(1, 0, static_cast<int32_t>(ZVMakeID("CK04")), 0);
  dialogs->SetSound(2, 0, static_cast<int32_t>(ZVMakeID("CK04")), 0);
  dialogs->SetSound(6, 0, static_cast<int32_t>(ZVMakeID("CK07")), 0);
  dialogs->SetRepeatDelay(225);
  return 1;
}

void GS_RunGame() {
  WriteErrLog("Going in to main game loop\r\n");
  // Pending events are pumped before the key and mouse queues are flushed, so input made during
  // loading does not reach the setup menus.
  ProcessSystemEvents();
  KFlush();
  MSFlush();
  ProcessSystemEvents();
  GameController* game = GameController::Instance();
  game->SetGameState(GameController::STATE_SETUP_MENUS);
  game->MainLoop();
  // Shown after the main loop but before any shutdown, while the video surface still exists.
  PromoScreens();
}

// ---- shut-down ---------------------------------------------------------------

void GS_ShutdownGame() {
  // InstanceIfAny avoids creating a cursor merely to delete it.
  if (GE_Cursor* cursor = GE_Cursor::InstanceIfAny()) cursor->SetWindowsCursor();
  GE_Cursor::DeleteInstance();

  WriteErrLog("Deleting all sounds\r\n");
  // Only the sounds go here; the manager itself stays until GS_ShutdownBase, so the steps between
  // can still find it.
  if (gpZVSndManager) gpZVSndManager->DeallocAll();
  CloseStaticGameData();
  GameSpecificShutdown();
  WriteErrLog("Deleting GplAI instance\r\n");
  GplAI::DeleteInstance();
  WriteErrLog("Deleting GSNetworkData instance\r\n");
  GSNetworkData::DeleteInstance();
  WriteErrLog("Deleting GS_MusicManager instance\r\n");
  GS_MusicManager_Shutdown();
  WriteErrLog("Deleting GE_SoundManager instance\r\n");
  GE_SoundManager::SetInstance(nullptr);
  WriteErrLog("Deleting GS_GlobalData instance\r\n");
  GE_GlobalData::DeleteInstance();
}

void GS_ShutdownBase() {
  GS_RemoveOSSpecificWindowHandler();
  // The cast names the pointer overload; GS_StartGame calls the one that takes a four-character
  // id.
  ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
  WriteErrLog("Deleteing ZVDialogManager instance\r\n");
  ZVDialogManager::SetInstance(nullptr);
  ShutdownZv3D();
  ShutdownGLFont();
  ZVLibManager::SetInstance(nullptr);
  // Tested because this also runs after a failed GS_StartGame. Statistics are written before the
  // delete, and the pointer is cleared so that later tests find no manager.
  if (gpZVSndManager) {
    gpZVSndManager->DumpStats(nullptr);
    delete gpZVSndManager;
    gpZVSndManager = nullptr;
  }
  ZVOffportManager::Release();
  ShutdownGLMouse();
  ShutdownGLKeys();
  ZVMilliTick_ReleaseResolution(1);
  ShutdownGLClock();
  ZVBlitter_Shutdown();
  ZVPrefsManager::DeleteInstance();
  // The memory pool and manager close after the subsystems above, which may still hand memory back
  // while they shut down.
  DeallocMemPool(nullptr);
  ShutDownGLMem();
  GE_SetRenderDevice(nullptr);
}

void GS_ShutdownPlatform() { ZVApp::DeleteInstance(); }

int GS_Main(int argc, char** argv) {
  // Help and version need no window: answered before SDL starts, so they
  // work where it cannot (no display, no terminal), as the installer's
  // checks run them.
  for (int i = 1; i < argc; ++i) {
    // Looks at every word without skipping option values, so "-inifile -h" prints the help. The
    // first match in argument order wins.
    const char* arg = argv[i] ? argv[i] : "";
    if (strcasecmp(arg, "-h") == 0 || strcasecmp(arg, "--help") == 0) {
      LinuxUsage();
      GS_Exit(0);
    }
    if (strcasecmp(arg, "-v") == 0 || strcasecmp(arg, "--version") == 0) {
      LinuxVersion();
      GS_Exit(0);
    }
  }
  GS_StartPlatform(argc, argv);
  // Stays 1 unless the game was started, run and shut down, so a failure in any phase gives a
  // non-zero exit status.
  int status = 1;
  if (GS_ReadSettings(argc, argv) && GS_StartServices()) {
    if (GS_StartGame()) {
      GS_RunGame();
      GS_ShutdownGame();
      status = 0;
    }
    GS_ShutdownBase();
  }
  GS_ShutdownPlatform();
  return status;
}
