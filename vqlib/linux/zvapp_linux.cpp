// The application object: portable base and SDL implementation.
#include "zvapp.h"

#include <SDL.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "bstream.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvlinuxoffport.h"
#include "zvstring.h"

// ---- Process-wide state --------------------------------------------------------

SDL_Surface* game_surface = nullptr;
// Created by CreateOSWindow over game_surface, or left null when that fails. SetDisplayMode keeps
// the object and relinks it, so pointers to it survive a mode change.
ZVOffport* gpPrimaryOffport = nullptr;
ZVOffport* gpSecondaryOffport = nullptr;
int bExclusive = 0;
ZVPixFormat* gpUsePixFmt = nullptr;
int32_t glUsePixFormat = 0;
int32_t glUsePixDepth = 0;

namespace {
// The screen procedures over ZVLinuxOffport unless a test installs others.
const ZVLinuxScreenLink* sScreenLink = ZVLinuxOffport_ScreenLink();
}  // namespace

// Keeps only the pointer, so the link must outlive its use here. Null brings the standard
// procedures back.
void ZVLinuxApp_SetScreenLink(const ZVLinuxScreenLink* link) {
  sScreenLink = link ? link : ZVLinuxOffport_ScreenLink();
}

// ---- ZVApp -----------------------------------------------------------------------

ZVApp* ZVApp::sInstance = nullptr;

// Creates the plain base object when nothing is installed, so ZVLinuxApp::Instance has to run
// first for the SDL behaviour to take effect.
ZVApp* ZVApp::Instance() {
  if (!sInstance) sInstance = new ZVApp();
  return sInstance;
}

// Takes ownership of app and deletes the one before it. Without the equality check, installing the
// current object again would delete it and keep a dangling pointer.
void ZVApp::SetInstance(ZVApp* app) {
  if (sInstance == app) return;
  delete sInstance;
  sInstance = app;
}

void ZVApp::DeleteInstance() {
  delete sInstance;
  sInstance = nullptr;
}

int32_t ZVApp::InitGraphics(int32_t width, int32_t height, int32_t depth, int32_t fullscreen) {
  ZVOffport* window = nullptr;
  const int32_t full = fullscreen ? 1 : 0;
  if (!CreateOSWindow(&window, width, height, depth, full, 0, nullptr)) return 0;
  // Sizes of 0 are filled in only for a windowed start and only after the window exists, so
  // CreateOSWindow still receives the 0 while InitOSGraphics gets the screen size.
  if (!full) {
    int32_t sw = 0, sh = 0;
    GetOSScreenDimensions(&sw, &sh);
    if (width == 0) width = sw;
    if (height == 0) height = sh;
  }
  if (!InitOSGraphics(full, width, height, depth, window)) return 0;
  OSWindowLinkOffport(window, gpPrimaryOffport);
  return 1;
}

// Returns 0 without moving anything in exclusive mode, without a primary offport, or when its
// allocation kind is 3. Otherwise both offports get the same position, so they stay aligned.
int32_t ZVApp::AdjustMainOffportWindowLink(ZVOffport*, int32_t x, int32_t y) {
  if (bExclusive || !gpPrimaryOffport || !sScreenLink) return 0;
  if (sScreenLink->allocationKind(gpPrimaryOffport) == 3) return 0;
  sScreenLink->setWindowLinkPos(gpPrimaryOffport, x, y);
  if (gpSecondaryOffport) sScreenLink->setWindowLinkPos(gpSecondaryOffport, x, y);
  return 1;
}

void ZVApp::SetUsePixFormat(int32_t code) {
  if (!gpUsePixFmt) {
    gpUsePixFmt = new ZVPixFormat(code);
  } else {
    // Reinitialises the existing object instead of replacing it, so pointers already taken from
    // gpUsePixFmt stay valid.
    gpUsePixFmt->Init(code);
  }
  glUsePixFormat = code;
  glUsePixDepth = gpUsePixFmt->bitsPerPixel;
}

void ZVApp::GetOSWindowSize(int32_t* width, int32_t* height) {
  if (width) *width = mWindowWidth;
  if (height) *height = mWindowHeight;
}

void ZVApp::GetOSWindowPos(int32_t* x, int32_t* y) {
  if (x) *x = 0;
  if (y) *y = 0;
}

void ZVApp::SetOSWindowSize(int32_t width, int32_t height) {
  mWindowWidth = width;
  mWindowHeight = height;
}

void ZVApp::SetOSWindowPosAndSize(int32_t x, int32_t y, int32_t width, int32_t height) {
  SetOSWindowPos(x, y);
  SetOSWindowSize(width, height);
}

// ---- Folders ------------------------------------------------------------------------

namespace {

std::string sHomeOverride;
bool sHasHomeOverride = false;
// The global folder pointers refer to the text inside this string and sDataDirectory, so changing
// either string elsewhere would leave those pointers dangling.
std::string sHomeDirectory;
std::string sDataDirectory;

bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Creates the folder when it is not writable; errors are left to later use.
void EnsureFolder(const std::string& path) {
  // mkdir makes one level only, so callers must create parents first. For a folder that exists but
  // is not writable it fails and changes nothing.
  if (::access(path.c_str(), W_OK) != 0) ::mkdir(path.c_str(), 0700);
}

// The canonical absolute path of 'path' cut after its last "/", or empty.
std::string CanonicalFolderOf(const std::string& path) {
  // realpath follows symbolic links, so a link in a PATH folder leads to the real program's
  // folder: a link to "/opt/game/run" gives "/opt/game/". A path that does not exist gives empty
  // text.
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return std::string();
  std::string r = resolved;
  const size_t slash = r.rfind('/');
  return slash == std::string::npos ? std::string() : r.substr(0, slash + 1);
}

// Builds the per-user tree from the top down. With home "/h" and game "tlvx" it makes "/h/.wkp/",
// "/h/.wkp/tlvx/", then data, quests, savegame, dataqx and questsqx below that. The save path is
// the same folder as the home directory.
void SetupFolders() {
  const std::string home = ZVLinuxApp_UserHome();
  const char* game = gHostGame ? gHostGame : "";
  EnsureFolder(home + "/.wkp/");
  sHomeDirectory = home + "/.wkp/" + game + "/";
  EnsureFolder(sHomeDirectory);
  pLinuxHomeDirectory = sHomeDirectory.c_str();

  std::vector<const char*> subFolders = {"data", "quests"};
  if (!SameText(game, "tlv_demo")) subFolders.push_back("savegame");
  if (SameText(game, "tlvx")) {
    subFolders.push_back("dataqx");
    subFolders.push_back("questsqx");
  }
  for (const char* sub : subFolders) EnsureFolder(sHomeDirectory + sub);
  pLinuxSavePath = pLinuxHomeDirectory;

  const char* variable = SameText(game, "tlv_demo") ? "TLVDEMO_DATA"
                         : SameText(game, "tlvx")   ? "TLVX_DATA"
                                                    : "TOLVANE_DATA";
  sDataDirectory.clear();
  const char* argv0 = gLinuxArgV0 ? gLinuxArgV0 : "";
  // The data folder comes from the environment variable if it is set and not empty, then from
  // argv0 if that contains a slash, and last from a PATH search for argv0.
  const char* value = std::getenv(variable);
  if (value && *value) {
    sDataDirectory = value;  // used as given, no slash added
  } else if (std::strchr(argv0, '/')) {
    sDataDirectory = CanonicalFolderOf(argv0);
  } else {
    const std::string found = wkp_find_exec(argv0);
    if (!found.empty()) sDataDirectory = CanonicalFolderOf(found);
  }
  // An empty text would make the lookup search the root folder.
  pLinuxDataDirectory = sDataDirectory.empty() ? nullptr : sDataDirectory.c_str();
}

constexpr char kProfileName[] = "wkp_profile.txt";

void ReadProfile() {
  const std::string path = ZVLinuxFindFile(kProfileName);
  if (path.empty()) {
    gbLinuxFullscreen = 1;  // no profile: full screen
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    gbLinuxFullscreen = 1;
    return;
  }
  // The array holds exactly the 13 characters of the default line, without a terminator. A file
  // with only "fullscreen=" overwrites 11 of them and leaves the '1', giving full screen;
  // "fullscreen=0" gives windowed.
  char buffer[13];
  std::memcpy(buffer, "fullscreen=1\n", 13);
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  (void)n;  // a short profile keeps the defaults in the rest of the buffer
  // Text with another prefix leaves gbLinuxFullscreen as it was. After the right prefix, any
  // character but '1' means windowed.
  if (std::memcmp(buffer, "fullscreen=", 11) == 0) gbLinuxFullscreen = buffer[11] == '1' ? 1 : 0;
}

// Writes the line that ReadProfile parses, so the prefix and the single digit after it must stay
// the same in both. Does nothing before SetupFolders has set the home directory.
void WriteProfile() {
  if (!pLinuxHomeDirectory || !*pLinuxHomeDirectory) return;
  const std::string path = std::string(pLinuxHomeDirectory) + "/" + kProfileName;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[32];
  // Even the longest 32-bit value needs only 23 characters here, so the line is not cut.
  const int n = std::snprintf(line, sizeof line, "fullscreen=%d\n", gbLinuxFullscreen);
  if (n > 0 && ::write(fd, line, static_cast<size_t>(n)) != n) {
    // Nothing to do: the next start falls back to full screen.
  }
  ::close(fd);
}

}  // namespace

// Has to be called before the application object is built, because SetupFolders asks for the home
// once and stores the result. Null removes the override.
void ZVLinuxApp_SetHomeOverride(const char* folder) {
  sHasHomeOverride = folder != nullptr;
  sHomeOverride = folder ? folder : "";
}

std::string ZVLinuxApp_UserHome() {
  if (sHasHomeOverride) return sHomeOverride;
  // The account entry of the effective user comes before HOME, so changing HOME has an effect only
  // when that entry names no folder. The current folder is the last resort.
  if (const passwd* pw = ::getpwuid(::geteuid())) {
    if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  }
  if (const char* home = std::getenv("HOME")) return home;
  return ".";
}

// ---- ZVLinuxApp ------------------------------------------------------------------------

ZVApp* ZVLinuxApp::Instance() {
  // An application installed earlier is kept. The constructor runs before SDL_Init, so the folders
  // and the profile are ready first, while the SDL setup below runs on each call.
  if (!ZVApp::Installed()) ZVApp::SetInstance(new ZVLinuxApp());
  if (SDL_Init(SDL_INIT_EVERYTHING | SDL_INIT_EVENTTHREAD) < 0) {
    ZV_LINUX_PREFIX("Instance");
    std::printf("SDL_Init failed: '%s'\n", SDL_GetError());
    std::fflush(stdout);
    std::exit(1);  // a failed start is no success
  }
  ZVLinuxApp_CatchLostDisplay();
  // Without this, SDL key events carry no translated character, only the key itself.
  SDL_EnableUNICODE(1);
  // A held key repeats after 500 ms and then every 30 ms, about 33 times a second.
  SDL_EnableKeyRepeat(500, 30);
  return ZVApp::Installed();
}

ZVLinuxApp::ZVLinuxApp() {
  ZVLinuxFileSystem::SetInstance(new ZVLinuxFileSystem());
  // Sets the home folder, which the crash report file and the profile depend on, so it comes
  // before both of the steps below.
  SetupFolders();
  wkp_install_crash_handlers();
  ReadProfile();
  gPlayExclusive = gbLinuxFullscreen ? 1 : 0;
}

// Ignores its argument and does not read the profile, so gbLinuxFullscreen and gPlayExclusive keep
// the values they had.
ZVLinuxApp::ZVLinuxApp(const ZVString&) {
  SetupFolders();
  wkp_install_crash_handlers();
  ZVLinuxFileSystem::SetInstance(new ZVLinuxFileSystem());
}

ZVLinuxApp::~ZVLinuxApp() {
  // Saves the current display choice for the next start. SDL is shut down last, because that also
  // ends the video surface the offports draw on.
  WriteProfile();
  ReleaseCriticalPrimarySurface();
  ReleaseOSGraphics();
}

int32_t ZVLinuxApp::CreateOSWindow(ZVOffport** window, int32_t width, int32_t height, int32_t depth,
                                   int32_t, int32_t, const char* caption) {
  // The mode follows the global setting from the profile; the fullscreen argument passed by
  // InitGraphics is ignored.
  const Uint32 flags = gbLinuxFullscreen ? (SDL_FULLSCREEN | SDL_HWSURFACE) : SDL_HWSURFACE;
  // SDL wants the icon set before the first SDL_SetVideoMode call. A missing bitmap just leaves
  // the default icon.
  if (SDL_Surface* icon = LinuxLoadBMP("tolvane.bmp")) {
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
  }
  game_surface = SDL_SetVideoMode(width, height, depth, flags);
  if (!game_surface) {
    ZV_LINUX_PREFIX("CreateOSWindow");
    std::printf("game_surface is NULL\n");
    gpPrimaryOffport = nullptr;
    gpSecondaryOffport = nullptr;
    if (window) *window = nullptr;
    return 0;
  }
  gpPrimaryOffport = sScreenLink ? sScreenLink->create(width, height, game_surface) : nullptr;
  SetOSWindowSize(width, height);
  SDL_WM_SetCaption(caption, caption);
  if (window) *window = gpPrimaryOffport;
  // Success needs an offport that really wraps this surface. A non-null offport implies a non-null
  // sScreenLink, so the second test can use it.
  return (gpPrimaryOffport && sScreenLink->surfaceOf(gpPrimaryOffport) == game_surface) ? 1 : 0;
}

int32_t ZVLinuxApp::SetDisplayMode(int32_t width, int32_t height, int32_t depth) {
  SDL_Surface* surface = SDL_SetVideoMode(width, height, depth, gbLinuxFullscreen ? SDL_FULLSCREEN : 0);
  if (!surface) return 0;  // the old mode stays
  // SDL may return a different surface and the old one must no longer be used, so the offport is
  // pointed at the new one before anything draws again.
  game_surface = surface;
  if (gpPrimaryOffport && sScreenLink) sScreenLink->relink(gpPrimaryOffport, game_surface);
  SetOSWindowSize(width, height);
  return 1;
}

int32_t ZVLinuxApp::InitOSGraphics(int32_t, int32_t, int32_t, int32_t, ZVOffport*) {
  // Fixes the pixel format at 565 whatever depth was asked for.
  SetUsePixFormat(kZVPix565);
  return 1;
}

void ZVLinuxApp::OSWindowLinkOffport(ZVOffport* window, ZVOffport* offport) {
  // Relinks only when no offport is given. After a successful CreateOSWindow, InitGraphics passes
  // the same offport twice, so nothing happens on that path.
  if (!offport && window && sScreenLink && game_surface) sScreenLink->relink(window, game_surface);
}

void ZVLinuxApp::GetOSWindowPos(int32_t* x, int32_t* y) {
  if (x) *x = 0;
  if (y) *y = 0;
}

void ZVLinuxApp::SetOSWindowSize(int32_t width, int32_t height) {
  mWindowWidth = width;
  mWindowHeight = height;
}

void ZVLinuxApp::ReleaseOSGraphics() {
  // SDL owns the video surface and frees it in SDL_Quit, so the pointer is only cleared, not
  // freed.
  game_surface = nullptr;
  SDL_Quit();
}

void ZVLinuxApp::GetOSScreenDimensions(int32_t* width, int32_t* height) {
  // A fixed answer that does not query the display. InitGraphics uses it for sizes of 0.
  if (width) *width = 1024;
  if (height) *height = 768;
}

int32_t ZVLinuxApp::GetOSTime(_SYSTEMTIME* out) {
  if (!out) return 0;
  // Goes through ZVTime_Now, so a time set with ZVTime_SetTestNow shows up here too.
  const time_t now = static_cast<time_t>(ZVTime_Now());
  tm local{};
  if (!::localtime_r(&now, &local)) return 0;
  // The C library counts years from 1900 and months from 0, so 99 and 0 become 1999 and 1. The
  // source has whole seconds, hence the milliseconds of 0.
  out->wYear = static_cast<uint16_t>(local.tm_year + 1900);
  out->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  out->wDay = static_cast<uint16_t>(local.tm_mday);
  out->wHour = static_cast<uint16_t>(local.tm_hour);
  out->wMinute = static_cast<uint16_t>(local.tm_min);
  out->wSecond = static_cast<uint16_t>(local.tm_sec);
  out->wMilliseconds = 0;
  return 1;
}

namespace {
// 8-bit text of a string for the console (wide strings go out as UTF-8).
std::string ConsoleText(const ZVString& s) {
  if (!s.isWide()) return std::string(s.data(), static_cast<size_t>(s.length()));
  // Converts a copy, because toUTF8 changes the string it is called on.
  ZVString copy(s);
  copy.toUTF8();
  return std::string(copy.data(), static_cast<size_t>(copy.length()));
}
}  // namespace

// Shows no window and waits for nobody: it prints the texts and gives the same result each time,
// so callers cannot learn a user's choice from it. ErrorMsg arrives here with a null title.
int32_t ZVLinuxApp::DoOSDialog(int32_t, const ZVString* title, const ZVString* body, uint32_t, uint32_t) {
  ZV_LINUX_PREFIX("DoOSDialog");
  if (title && body) {
    std::printf("title: '%s', body: '%s'\n", ConsoleText(*title).c_str(), ConsoleText(*body).c_str());
  } else if (title) {
    std::printf("title: '%s', body: 'NULL'\n", ConsoleText(*title).c_str());
  } else if (body) {
    std::printf("title: 'NULL', body: '%s'\n", ConsoleText(*body).c_str());
  }
  return 11100;
}

// ---- Free functions ------------------------------------------------------------------------

SDL_Surface* LinuxLoadBMP(const char* name) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t fd = fs->Open(ZVString(name), 0);
  if (fd < 0) return nullptr;
  SDL_Surface* surface = nullptr;
  const int32_t size = fs->Size(fd);
  if (size > 0) {
    std::vector<unsigned char> buffer(static_cast<size_t>(size));
    const int32_t got = fs->Read(fd, buffer.data(), size);
    if (got > 0) {
      // SDL reads straight from the buffer, so the buffer must live until the load is done. The
      // length is the count actually read, which keeps a short read from exposing the zeroed rest.
      SDL_RWops* rw = SDL_RWFromMem(buffer.data(), got);
      // The 1 makes SDL close rw itself. The surface belongs to the caller, who frees it with
      // SDL_FreeSurface.
      if (rw) surface = SDL_LoadBMP_RW(rw, 1);
    }
  }
  fs->Close(fd);
  return surface;
}

std::string wkp_find_exec(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path || !program || !*program) return std::string();
  const std::string folders = path;
  size_t start = 0;
  // With "/bin:/usr/bin" (13 characters) the folders start at 0 and 5; after the last one start
  // becomes 14 and the loop ends. The first executable match wins.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

namespace {

// Splits the browser command into words at blanks and tabs and puts the
// address in: a literal "%s" inside a word is replaced by it, otherwise it is
// the last word. A trailing "&" (the old shell background mark) is dropped;
// the browser always runs in the background.
std::vector<std::string> BrowserArguments(const std::string& command, const std::string& address) {
  // With the address A, "galeon -n %s &" becomes "galeon", "-n", A, and plain "dillo" becomes
  // "dillo", A. No shell is involved, so blanks or "&" in the address stay inside one word.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    size_t j = i;
    while (j < command.size() && command[j] != ' ' && command[j] != '\t') ++j;
    if (j > i) words.push_back(command.substr(i, j - i));
    i = j;
  }
  // Handles both a separate "&" and one stuck to a word, as in "dillo&". A command of nothing else
  // ends up with no words, which the caller treats as no browser.
  while (!words.empty() && !words.back().empty() && words.back().back() == '&') {
    words.back().pop_back();
    if (words.back().empty()) words.pop_back();
  }
  bool substituted = false;
  for (std::string& word : words) {
    size_t at = 0;
    while ((at = word.find("%s", at)) != std::string::npos) {
      word.replace(at, 2, address);
      // Skips past the inserted text, so a "%s" inside the address is not replaced again and the
      // loop ends.
      at += address.size();
      substituted = true;
    }
  }
  if (!words.empty() && !substituted) words.push_back(address);
  return words;
}

}  // namespace

void LinuxLaunchURL(const char* address) {
  std::string command;
  const char* wkp = std::getenv("WKP_BROWSER");
  const char* browser = std::getenv("BROWSER");
  // WKP_BROWSER wins if not empty, then BROWSER; the built-in names are searched in PATH only when
  // BROWSER is not set at all.
  if (wkp && *wkp) {
    command = wkp;
  } else if (browser) {
    command = browser;  // set but empty: no browser
  } else {
    for (const char* candidate : {"mozilla", "galeon", "dillo", "konqueror"}) {
      command = wkp_find_exec(candidate);
      if (!command.empty()) break;
    }
  }
  const std::vector<std::string> words = BrowserArguments(command, address ? address : "");
  if (words.empty()) {
    ZV_LINUX_PREFIX("LinuxLaunchURL");
    std::printf(
        "***WARNING*** unable to locate a web browser, please set WKP_BROWSER or BROWSER to your "
        "preferred web browser\n");
    return;
  }
  // Gets the full-screen game out of the browser's way. The window call needs SDL video running,
  // hence the check.
  if (gbLinuxFullscreen && SDL_WasInit(SDL_INIT_VIDEO)) SDL_WM_IconifyWindow();

  std::vector<char*> argv;
  // These pointers refer to the text in words, which must stay unchanged until execvp has run. The
  // closing null marks the end of the list.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  // Two forks: the browser is adopted by init and never left as a zombie.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::fork() == 0) {
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (child > 0) {
    int status = 0;
    // The first child exits at once, so this wait is short. It repeats when a signal interrupts
    // it, since giving up would leave that child as a zombie. A browser that fails to start is not
    // noticed here.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// ---- Stored form of _SYSTEMTIME ------------------------------------------------------------

int32_t SYSTEMTIME_Serialize(const _SYSTEMTIME& t, obstream& out) {
  // The field order is the stored format: SYSTEMTIME_Unserialize reads the same eight 16-bit
  // values back by position.
  out.WriteWORD(t.wYear);
  out.WriteWORD(t.wMonth);
  out.WriteWORD(t.wDayOfWeek);
  out.WriteWORD(t.wDay);
  out.WriteWORD(t.wHour);
  out.WriteWORD(t.wMinute);
  out.WriteWORD(t.wSecond);
  out.WriteWORD(t.wMilliseconds);
  return out.GetError();
}

int32_t SYSTEMTIME_Unserialize(_SYSTEMTIME& t, ibstream& in) {
  uint8_t b[16];
  in.Read(b, sizeof b);
  const int32_t error = in.GetError();
  if (error != 0) return error;  // the record stays as it was
  uint16_t* fields[8] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay,
                         &t.wHour, &t.wMinute, &t.wSecond,   &t.wMilliseconds};
  // The low byte comes first: bytes 0xCF, 0x07 give 0x07CF, the year 1999.
  for (int i = 0; i < 8; ++i) *fields[i] = static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return 0;
}
