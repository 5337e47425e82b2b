// The application object: portable base and SDL implementation.
#include "zvapp.h"

#include "zverror.h"
#include "zvstring.h"

// ---- Process-wide state --------------------------------------------------------

SDL_Surface* game_surface = nullptr;
ZVOffport* gpPrimaryOffport = nullptr;
ZVOffport* gpSecondaryOffport = nullptr;
int bExclusive = 0;
ZVPixFormat* gpUsePixFmt = nullptr;
int32_t glUsePixFormat = 0;
int32_t glUsePixDepth = 0;

namespace {
const ZVLinuxScreenLink* sScreenLink = nullptr;
}  // namespace

void ZVLinuxApp_SetScreenLink(const ZVLinuxScreenLink* link) { sScreenLink = link; }

// ---- ZVApp -----------------------------------------------------------------------

ZVApp* ZVApp::sInstance = nullptr;

ZVApp* ZVApp::Instance() {
  if (!sInstance) sInstance = new ZVApp();
  return sInstance;
}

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
