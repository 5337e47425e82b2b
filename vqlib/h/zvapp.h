#pragma once
// The application object: the process-wide singleton through which the game
// reaches the window system. ZVApp is the portable base with do-nothing
// defaults; ZVLinuxApp starts SDL, prepares the per-user folders, installs
// the crash handlers, reads and writes the profile and opens the window.
// Created by the game shell's first platform call (ZVLinuxApp::Instance) and
// deleted last at shut-down (ZVApp::DeleteInstance). Main thread only.

#include <cstdint>
#include <string>

#include "zvlinuxglobals.h"
#include "zvpixformat.h"

class ZVString;
class ZVOffport;
class obstream;
class ibstream;
struct SDL_Surface;

// Eight 16-bit fields; stored as 16 bytes, each field little-endian.
struct _SYSTEMTIME {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;      // 1 to 12
  uint16_t wDayOfWeek = 0;  // 0 = Sunday
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

int32_t SYSTEMTIME_Serialize(const _SYSTEMTIME& t, obstream& out);
int32_t SYSTEMTIME_Unserialize(_SYSTEMTIME& t, ibstream& in);

// Twelve words that nothing fills on this platform.
struct ZVMachineInfo {
  uint32_t words[12] = {};
};

class ZVApp {
 public:
  // The installed object; creates and installs a plain ZVApp when none is.
  static ZVApp* Instance();
  // Deletes the installed object (if any) and installs the given one.
  static void SetInstance(ZVApp* app);
  static void DeleteInstance();
  // The installed object or null, without creating one.
  static ZVApp* Installed() { return sInstance; }

  ZVApp() = default;
  virtual ~ZVApp() = default;

  // CreateOSWindow, InitOSGraphics, OSWindowLinkOffport in a row.
  virtual int32_t InitGraphics(int32_t width, int32_t height, int32_t depth, int32_t fullscreen);
  virtual int32_t AdjustMainOffportWindowLink(ZVOffport* window, int32_t x, int32_t y);
  // Creates or re-initialises gpUsePixFmt and sets glUsePixFormat/Depth.
  virtual void SetUsePixFormat(int32_t code);
  virtual void SetupPixFormat() {}
  virtual int32_t SetDisplayMode(int32_t, int32_t, int32_t) { return 0; }
  virtual int32_t FindCD(ZVString&, const char*) { return 0; }
  virtual int32_t InitOSGraphics(int32_t, int32_t, int32_t, int32_t, ZVOffport*) { return 0; }
  virtual int32_t SetupOSStandardPrimaryOffports(int32_t, int32_t) { return 0; }
  // Stores the screen offport through 'window'; 1 on success.
  virtual int32_t CreateOSWindow(ZVOffport** window, int32_t width, int32_t height, int32_t depth,
                                 int32_t fullscreen, int32_t flags, const char* caption) {
    (void)window, (void)width, (void)height, (void)depth, (void)fullscreen, (void)flags, (void)caption;
    return 0;
  }
  virtual ZVOffport* GetOSWindow() { return nullptr; }
  virtual void SetOSWindow(ZVOffport*) {}
  virtual void OSWindowLinkOffport(ZVOffport*, ZVOffport*) {}
  virtual void GetOSWindowSize(int32_t* width, int32_t* height);
  virtual void GetOSWindowPos(int32_t* x, int32_t* y);
  virtual void SetOSWindowSize(int32_t width, int32_t height);
  virtual void SetOSWindowPos(int32_t, int32_t) {}
  virtual void SetOSWindowPosAndSize(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void ReleaseOSGraphics() {}
  virtual void GetOSScreenDimensions(int32_t*, int32_t*) {}
  virtual void Activate(ZVOffport*, int32_t) {}
  virtual int32_t GetMachineInfo(ZVMachineInfo*) { return 0; }
  virtual int32_t OSSupportsUnicode() { return 0; }
  virtual int32_t OSSupportsMBCS() { return 0; }
  virtual int32_t GetOSTime(_SYSTEMTIME*) { return 0; }
  // Shows a message; title and body may be null.
  virtual int32_t DoOSDialog(int32_t, const ZVString*, const ZVString*, uint32_t, uint32_t) {
    return 0;
  }

 protected:
  int32_t mWindowWidth = 0;
  int32_t mWindowHeight = 0;

 private:
  static ZVApp* sInstance;
};

class ZVLinuxApp : public ZVApp {
 public:
  // Creates and installs the object on first use, then (on every call)
  // initialises SDL; exits with a failure status when SDL cannot start.
  static ZVApp* Instance();

  // File system, folders, crash handlers, profile.
  ZVLinuxApp();
  // Folders, crash handlers and file system; no profile. Unused by the game.
  explicit ZVLinuxApp(const ZVString& ignored);
  // Writes the profile and shuts SDL down.
  ~ZVLinuxApp() override;

  void SetupPixFormat() override {}
  int32_t SetDisplayMode(int32_t width, int32_t height, int32_t depth) override;
  int32_t FindCD(ZVString&, const char*) override { return 1; }
  int32_t InitOSGraphics(int32_t fullscreen, int32_t width, int32_t height, int32_t depth,
                         ZVOffport* window) override;
  int32_t SetupOSStandardPrimaryOffports(int32_t, int32_t) override { return 1; }
  int32_t CreateOSWindow(ZVOffport** window, int32_t width, int32_t height, int32_t depth,
                         int32_t fullscreen, int32_t flags, const char* caption) override;
  ZVOffport* GetOSWindow() override { return nullptr; }
  void SetOSWindow(ZVOffport*) override {}
  void OSWindowLinkOffport(ZVOffport* window, ZVOffport* offport) override;
  void GetOSWindowPos(int32_t* x, int32_t* y) override;
  void SetOSWindowSize(int32_t width, int32_t height) override;
  void SetOSWindowPos(int32_t, int32_t) override {}
  void SetOSWindowPosAndSize(int32_t, int32_t, int32_t, int32_t) override {}
  void ReleaseOSGraphics() override;
  void GetOSScreenDimensions(int32_t* width, int32_t* height) override;
  void Activate(ZVOffport*, int32_t) override {}
  int32_t GetMachineInfo(ZVMachineInfo*) override { return 0; }
  int32_t OSSupportsUnicode() override { return 0; }
  int32_t OSSupportsMBCS() override { return 0; }
  int32_t GetOSTime(_SYSTEMTIME* out) override;
  int32_t DoOSDialog(int32_t type, const ZVString* title, const ZVString* body, uint32_t option1,
                     uint32_t option2) override;

  virtual int32_t InitCriticalPrimarySurface() { return 1; }
  virtual void ReleaseCriticalPrimarySurface() {}
  virtual int32_t OSSpecificInit(const char*, const char*) { return 1; }
  virtual int32_t ConvertColorSpace(int32_t, ZVPixFormat*) { return 1; }
};

// ---- Screen offport seam ---------------------------------------------------
// The screen offport wraps the SDL screen surface. By default these are the
// procedures over ZVLinuxOffport (zvlinuxoffport.h); tests may install
// others, and null puts the default back.
struct ZVLinuxScreenLink {
  // A new offport of width x height in pixel format 3 over the surface.
  ZVOffport* (*create)(int32_t width, int32_t height, SDL_Surface* surface);
  // Points the offport (surface link and pixel pointer) at another surface.
  void (*relink)(ZVOffport* offport, SDL_Surface* surface);
  // The SDL surface the offport is linked to.
  SDL_Surface* (*surfaceOf)(ZVOffport* offport);
  // Allocation kind of the offport (3 has no window link).
  int32_t (*allocationKind)(ZVOffport* offport);
  // Writes the window-link position.
  void (*setWindowLinkPos)(ZVOffport* offport, int32_t x, int32_t y);
};
void ZVLinuxApp_SetScreenLink(const ZVLinuxScreenLink* link);

// ---- Home lookup seam -------------------------------------------------------
// The user's home folder comes from the password database, then HOME, then
// ".". Tests point it at a temporary folder with a non-null override; null
// restores the normal lookup.
void ZVLinuxApp_SetHomeOverride(const char* folder);
// The home folder the application object would use now.
std::string ZVLinuxApp_UserHome();

// ---- Lost display ------------------------------------------------------------
// Takes over the X I/O error handler that SDL's video start-up installs (its
// other X error handlers stay): a broken display connection writes one line
// to the error log and standard error and ends the process at once with
// status 1, on whichever thread met it. ZVLinuxApp::Instance calls it after
// starting SDL.
void ZVLinuxApp_CatchLostDisplay();

// ---- Process-wide state of the window and pixel format ------------------------
extern SDL_Surface* game_surface;      // the last screen surface SDL returned
extern ZVOffport* gpPrimaryOffport;    // the screen offport
extern ZVOffport* gpSecondaryOffport;  // never created on this platform
extern int bExclusive;                 // never set on this platform
extern ZVPixFormat* gpUsePixFmt;
extern int32_t glUsePixFormat;
extern int32_t glUsePixDepth;

// Loads a Windows bitmap through the file system; null when it cannot.
SDL_Surface* LinuxLoadBMP(const char* name);
// Opens the address in a browser started in the background.
void LinuxLaunchURL(const char* address);
// "<folder>/<program>" for the first PATH folder where it is executable,
// or an empty string.
std::string wkp_find_exec(const char* program);
