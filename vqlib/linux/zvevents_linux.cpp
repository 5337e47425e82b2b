// The event pump over SDL and the key and mouse queues.
#include "zvevents.h"

#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "zvapp.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvlinuxglobals.h"
#include "zvlinuxsnd.h"
#include "zvmixer.h"

int32_t glProcessSystemEvents = 1;
int32_t gLinuxYield = 0;
int32_t gLinuxNeverYield = 1;
int32_t gLinuxAlwaysYield = 0;
int32_t gLinuxDelayYield = 0;
int32_t gInputState = 0;
int32_t glScreenshotNumber = 0;
int32_t gbLinuxNetworkGame = 0;

namespace {

// Sticky: whoever asks after the event was pumped (the main loop, a modal
// loop, a wait for a key) must still see it.
bool sQuitRequested = false;
ZVPumpYields sYields;

// ---- Input state (SDL's, or the test stand-in) ----

bool sHasTestState = false;
ZVInputTestState sTestState;

Uint8 MouseButtonsNow(int* x, int* y) {
  if (sHasTestState) {
    if (x) *x = sTestState.x;
    if (y) *y = sTestState.y;
    return sTestState.buttons;
  }
  return SDL_GetMouseState(x, y);
}

SDLMod KeyModNow() { return sHasTestState ? static_cast<SDLMod>(sTestState.keyMod) : SDL_GetModState(); }

// Modifier bits from the state at the time an event is handled; key events
// count the Meta keys as Alt, mouse events only the Alt keys.
uint16_t ModifiersNow(bool metaIsAlt) {
  uint16_t m = 0;
  const Uint8 buttons = MouseButtonsNow(nullptr, nullptr);
  if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) m |= kZVModLeftButton;
  if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) m |= kZVModMiddleButton;
  if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) m |= kZVModRightButton;
  const SDLMod mod = KeyModNow();
  if (mod & KMOD_SHIFT) m |= kZVModShift;
  if (mod & KMOD_CTRL) m |= kZVModCtrl;
  if (mod & KMOD_ALT) m |= kZVModAlt;
  if (metaIsAlt && (mod & KMOD_META)) m |= kZVModAlt;
  return m;
}

// ---- Key queue ----

constexpr int kKeySlots = 20;
struct KeyEntry {
  uint16_t code;
  uint16_t modifiers;
};
std::array<KeyEntry, kKeySlots> sKeys{};
int sKeyWrite = 0;
int sKeyRead = 0;

bool KeysEmpty() { return sKeyWrite == sKeyRead; }

uint32_t KeyWord(const KeyEntry& e) { return (static_cast<uint32_t>(e.modifiers) << 16) | e.code; }

// ---- Mouse queue ----

constexpr int kMouseSlots = 20;
struct MouseEntry {
  int32_t kind;
  int32_t modifiers;
  int32_t sequence;
  int32_t x;
  int32_t y;
};
std::array<MouseEntry, kMouseSlots> sMouse{};
int sMouseNewest = kMouseSlots - 1;
int sMouseCount = 0;
int32_t sMouseSequence = 0;  // 32-bit, so ordering holds for a long session

struct ButtonKind {
  int32_t mask;
  int32_t kind;
};

// Physical slot of the i-th entry counted from the oldest.
int MouseSlot(int i) { return (sMouseNewest - sMouseCount + 1 + i + 2 * kMouseSlots) % kMouseSlots; }

// The position (0 the oldest) of the newest event of the kind, or of the
// oldest one; -1 when there is none.
int MouseFind(int32_t kind, bool oldest) {
  for (int k = 0; k < sMouseCount; ++k) {
    const int i = oldest ? k : sMouseCount - 1 - k;
    if (sMouse[MouseSlot(i)].kind == kind) return i;
  }
  return -1;
}

// Removes the i-th event from the oldest and every older one, of any kind:
// the oldest entries go, the newest index stays.
void MouseTake(int i) {
  sMouseCount -= i + 1;
  if (sMouseCount == 0) sMouseSequence = 0;
}

// Tries the kinds of the table in order, for the buttons in the mask; the
// first found answers with its mask bit.
int32_t MouseQuery(int32_t mask, const ButtonKind* table, int n, bool take, bool oldest, int32_t* x, int32_t* y,
                   int32_t* modifiers) {
  ProcessSystemEvents();
  for (int k = 0; k < n; ++k) {
    if (!(mask & table[k].mask)) continue;
    const int at = MouseFind(table[k].kind, oldest);
    if (at < 0) continue;
    const MouseEntry e = sMouse[MouseSlot(at)];
    if (x) *x = e.x;
    if (y) *y = e.y;
    if (modifiers) *modifiers = e.modifiers;
    if (take) MouseTake(at);
    return table[k].mask;
  }
  MSPos(x, y);
  return 0;
}

// Presses and double presses: the newest, so a press nobody took (one
// beside a modal dialog) goes with the next one taken. Releases: the
// oldest, the one that ends the press taken last; the newest would take
// with it a double press or the next press that followed it quickly.
constexpr bool kPressOldestFirst = false;
constexpr bool kReleaseOldestFirst = true;

const ButtonKind kPressKinds[] = {{1, kZVMouseLeftPress}, {2, kZVMouseRightPress}, {4, kZVMouseMiddlePress}};
const ButtonKind kReleaseKinds[] = {
    {1, kZVMouseLeftRelease}, {2, kZVMouseRightRelease}, {4, kZVMouseMiddleRelease}};
const ButtonKind kDoubleKinds[] = {{1, kZVMouseLeftDouble}, {2, kZVMouseRightDouble}};

// ---- Double-click state ----

bool sFirstPressPending = false;
int32_t sFirstPressX = 0;
int32_t sFirstPressY = 0;
uint32_t sFirstPressTime = 0;
constexpr uint32_t kDoubleClickMs = 300;

// ---- Event handlers ----

void HandleActivation(const SDL_ActiveEvent& e) {
  if (!gLinuxNeverYield) return;
  if (!((e.state & SDL_APPACTIVE) || e.gain == 1)) return;
  gLinuxYield = gLinuxAlwaysYield ? 1 : (e.gain ? 0 : 1);
}

bool MixerOpen() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  return ZVMixer_Get()->QuerySpec(&frequency, &format, &channels) != 0;
}

void IconifyAndWait() {
  SDL_WM_IconifyWindow();
  if (gbLinuxNetworkGame) return;
  const bool mixer = MixerOpen();
  if (mixer) {
    ZVMixer_Get()->Pause(-1);
    ZVMixer_Get()->PauseMusic();
  }
  SDL_Event e;
  while (SDL_WaitEvent(&e) == 1) {
    if (e.type == SDL_ACTIVEEVENT && e.active.gain != 0) break;
  }
  if (mixer) {
    ZVMixer_Get()->Resume(-1);
    ZVMixer_Get()->ResumeMusic();
  }
}

void SaveScreenshot() {
  // The first free number, so that an older screenshot is never overwritten.
  constexpr int32_t kLimit = 100000;  // five digits in the name
  char path[4096];
  int32_t n = glScreenshotNumber < 0 ? 0 : glScreenshotNumber;
  bool found = false;
  for (; n < kLimit && pLinuxSavePath; ++n) {
    std::snprintf(path, sizeof path, "%s/tlv%05d.bmp", pLinuxSavePath, static_cast<int>(n));
    if (::access(path, F_OK) != 0) {
      found = true;
      break;
    }
  }
  if (found && game_surface) SDL_SaveBMP(game_surface, path);
  glScreenshotNumber = n + 1;  // advances also when saving fails
}

uint16_t SpecialKeyCode(SDLKey sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F15) return static_cast<uint16_t>(kZVKeyF1 + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_PAGEUP: return kZVKeyPageUp;
    case SDLK_RIGHT: return kZVKeyRight;
    case SDLK_PAGEDOWN: return kZVKeyPageDown;
    case SDLK_DOWN: return kZVKeyDown;
    case SDLK_END: return kZVKeyEnd;
    case SDLK_LEFT: return kZVKeyLeft;
    case SDLK_HOME: return kZVKeyHome;
    case SDLK_UP: return kZVKeyUp;
    case SDLK_INSERT:
    case SDLK_KP0: return kZVKeyInsert;
    case SDLK_KP_PERIOD: return kZVKeyKPPeriod;
    default: return 0;  // keypad 1-9, operators, Enter: no key code
  }
}

void HandleKeyDown(const SDL_KeyboardEvent& e) {
  uint16_t modifiers = ModifiersNow(true);
  const SDLKey sym = e.keysym.sym;
  if ((modifiers & kZVModCtrl) && sym >= SDLK_0 && sym <= SDLK_9) {
    KAdd(static_cast<uint16_t>(sym), modifiers);
    return;
  }
  uint32_t value = sym;
  if (sym < 128) value = e.keysym.unicode & 0x7F;

  if (value == 13 && (e.keysym.mod & (KMOD_ALT | KMOD_META))) {
    if (game_surface && SDL_WM_ToggleFullScreen(game_surface) == 1) gbLinuxFullscreen = !gbLinuxFullscreen;
    return;
  }
  if (value == 7) {
    const SDL_GrabMode now = SDL_WM_GrabInput(SDL_GRAB_QUERY);
    SDL_WM_GrabInput(now == SDL_GRAB_ON ? SDL_GRAB_OFF : SDL_GRAB_ON);
    gbLinuxMouseGrab = SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON ? 1 : 0;
    return;
  }
  if (value == 26) {
    IconifyAndWait();
    return;
  }
  if (sym == SDLK_PRINT) {
    SaveScreenshot();
    return;
  }
  if (value > 127) {
    if (sym < 256 || sym > 296) return;
    value = SpecialKeyCode(sym);
  }
  if (modifiers == kZVModCtrl) {
    if (value >= 'A' && value <= 'Z') {
      value -= 0x40;
      modifiers = 0;
    } else if (value >= 'a' && value <= 'z') {
      value -= 0x60;
      modifiers = 0;
    }
  }
  KAdd(static_cast<uint16_t>(value), modifiers);
}

void HandleButtonDown(const SDL_MouseButtonEvent& e) {
  const int32_t x = e.x, y = e.y;
  int32_t kind = kZVMouseOther;
  switch (e.button) {
    case SDL_BUTTON_LEFT: {
      const uint32_t now = ZVMilliTick();
      if (sFirstPressPending && x == sFirstPressX && y == sFirstPressY &&
          now - sFirstPressTime < kDoubleClickMs) {
        kind = kZVMouseLeftDouble;
        sFirstPressPending = false;
      } else {
        kind = kZVMouseLeftPress;
        sFirstPressPending = true;
        sFirstPressX = x;
        sFirstPressY = y;
        sFirstPressTime = now;
      }
      break;
    }
    case SDL_BUTTON_MIDDLE: kind = kZVMouseMiddlePress; break;
    case SDL_BUTTON_RIGHT: kind = kZVMouseRightPress; break;
    case SDL_BUTTON_WHEELUP: KAdd(kZVKeyPageUp, 0); return;
    case SDL_BUTTON_WHEELDOWN: KAdd(kZVKeyPageDown, 0); return;
    default: break;
  }
  ZVMouse_AddToBuffer(kind, ModifiersNow(false), x, y);
}

void HandleButtonUp(const SDL_MouseButtonEvent& e) {
  int32_t kind = kZVMouseOther;
  switch (e.button) {
    case SDL_BUTTON_LEFT: kind = kZVMouseLeftRelease; break;
    case SDL_BUTTON_MIDDLE: kind = kZVMouseMiddleRelease; break;
    case SDL_BUTTON_RIGHT: kind = kZVMouseRightRelease; break;
    default: break;
  }
  ZVMouse_AddToBuffer(kind, ModifiersNow(false), e.x, e.y);
}

}  // namespace

void ZVInput_SetTestState(const ZVInputTestState* state) {
  sHasTestState = state != nullptr;
  if (state) sTestState = *state;
}

void ZVInput_HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_ACTIVEEVENT: HandleActivation(event.active); break;
    case SDL_KEYDOWN: HandleKeyDown(event.key); break;
    case SDL_MOUSEBUTTONDOWN: HandleButtonDown(event.button); break;
    case SDL_MOUSEBUTTONUP: HandleButtonUp(event.button); break;
    case SDL_QUIT: sQuitRequested = true; break;
    default: break;  // key release, motion, resize, ...: ignored
  }
}

namespace {
// Takes SDL's quit events, and only those, out of its queue. SIGTERM and
// SIGINT put one there from SDL's signal handler: a loop that pumps no
// events (a menu waiting on nothing) must still see it.
bool TakeQueuedQuit() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_Event event;
  bool found = false;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUITMASK) > 0) found = true;
  return found;
}
}  // namespace

bool ZVQuitRequested() {
  if (!sQuitRequested && TakeQueuedQuit()) sQuitRequested = true;
  return sQuitRequested;
}
void ZVRequestQuit() { sQuitRequested = true; }
void ZVClearQuitRequest() {
  TakeQueuedQuit();
  sQuitRequested = false;
}

ZVPumpYields ZVEvents_GetYields() { return sYields; }

void ProcessSystemEvents() {
  if (glProcessSystemEvents) {
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) ZVInput_HandleEvent(e);
  }
  // Sounds and music that ended on the audio thread report here.
  ZVLinuxSnd_DeliverFinished();
  // The yield options clear gLinuxNeverYield, and their usage line promises
  // a yield in the event loop: then the pump yields on every call.
  if (gLinuxYield || !gLinuxNeverYield) {
    if (gLinuxDelayYield) {
      ++sYields.delays;
      SDL_Delay(1);
    } else {
      ++sYields.slices;
      sched_yield();
    }
  }
}

// ---- Key queue ---------------------------------------------------------------------

void ZVKey_Startup() {
  KFlush();
  gInputState |= 0x1;
  if (GLErrLogLevel & GLERRLOG_STARTUP) WriteErrLog("Keyboard input inited\r\n");
}

void ZVKey_Shutdown() {
  gInputState &= ~0x1;
  if (GLErrLogLevel & GLERRLOG_STARTUP) WriteErrLog("Keyboard input stopped\r\n");
}

void InitGLKeys() { ZVKey_Startup(); }
void ShutdownGLKeys() { ZVKey_Shutdown(); }

int32_t KAdd(uint16_t code, uint16_t modifiers) {
  if (code == 0) return 0;
  sKeys[sKeyWrite] = KeyEntry{code, modifiers};
  sKeyWrite = (sKeyWrite + 1) % kKeySlots;
  if (sKeyWrite == sKeyRead) sKeyRead = (sKeyRead + 1) % kKeySlots;  // drop the oldest
  return code;
}

int32_t KRdy() {
  ProcessSystemEvents();
  return KeysEmpty() ? 0 : 1;
}

uint32_t KGetEx() {
  while (!KRdy()) SDL_Delay(1);
  return KRemoveEx();
}

int32_t KGet() { return static_cast<int32_t>(KGetEx() & 0xFFFF); }

uint32_t KRemoveEx() {
  if (KeysEmpty()) return 0;
  const KeyEntry e = sKeys[sKeyRead];
  sKeyRead = (sKeyRead + 1) % kKeySlots;
  return KeyWord(e);
}

int32_t KRemove() { return static_cast<int32_t>(KRemoveEx() & 0xFFFF); }

uint32_t KPeekEx() {
  ProcessSystemEvents();
  return KeysEmpty() ? 0 : KeyWord(sKeys[sKeyRead]);
}

int32_t KPeek() { return static_cast<int32_t>(KPeekEx() & 0xFFFF); }

int32_t KBufferEmpty() { return KeysEmpty() ? 1 : 0; }

void KFlush() { sKeyRead = sKeyWrite = 0; }

namespace {
bool KeyCaseFixed(uint32_t code) {
  const uint32_t low = code & 0xFFFF;
  return low < 32 || (low & 0xFF00) != 0;  // also covers the 0xE000 range
}
}  // namespace

uint32_t ZVKey_ToUpper(uint32_t code) {
  if (KeyCaseFixed(code)) return code;
  const uint32_t c = code & 0xFF;
  return (c >= 'a' && c <= 'z') ? code - 32 : code;
}

uint32_t ZVKey_ToLower(uint32_t code) {
  if (KeyCaseFixed(code)) return code;
  const uint32_t c = code & 0xFF;
  return (c >= 'A' && c <= 'Z') ? code + 32 : code;
}

int32_t ZVKey_IsMatch(uint32_t a, uint32_t b) { return a == b ? 1 : 0; }

int32_t KShift() { return (KeyModNow() & KMOD_SHIFT) ? 1 : 0; }
int32_t KCtl() { return (KeyModNow() & KMOD_CTRL) ? 1 : 0; }
int32_t KAlt() { return (KeyModNow() & (KMOD_ALT | KMOD_META)) ? 1 : 0; }

void SetGameKeyFlagList(const void*) { ZV_LINUX_STUB("SetGameKeyFlagList"); }

// ---- Mouse queue -------------------------------------------------------------------

void ZVMouse_Startup() {
  gInputState |= 0x2;
  if (GLErrLogLevel & GLERRLOG_STARTUP) WriteErrLog("Mouse input inited\r\n");
}

void ZVMouse_Shutdown() {
  gInputState &= ~0x2;
  if (GLErrLogLevel & GLERRLOG_STARTUP) WriteErrLog("Mouse input stopped\r\n");
}

void InitGLMouse() { ZVMouse_Startup(); }
void ShutdownGLMouse() { ZVMouse_Shutdown(); }

void ZVMouse_AddToBuffer(int32_t kind, int32_t modifiers, int32_t x, int32_t y) {
  sMouseNewest = (sMouseNewest + 1) % kMouseSlots;
  // Wraps instead of overflowing should the queue never empty for 2^31 events.
  sMouseSequence = static_cast<int32_t>(static_cast<uint32_t>(sMouseSequence) + 1u);
  sMouse[sMouseNewest] = MouseEntry{kind, modifiers, sMouseSequence, x, y};
  if (sMouseCount < kMouseSlots) ++sMouseCount;
}

int32_t MSPress(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers) {
  return MouseQuery(mask, kPressKinds, 3, true, kPressOldestFirst, x, y, modifiers);
}

int32_t MSRelease(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers) {
  return MouseQuery(mask, kReleaseKinds, 3, true, kReleaseOldestFirst, x, y, modifiers);
}

int32_t MSDblPress(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers) {
  return MouseQuery(mask, kDoubleKinds, 2, true, kPressOldestFirst, x, y, modifiers);
}

int32_t MSPeekPress(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers) {
  return MouseQuery(mask, kPressKinds, 3, false, kPressOldestFirst, x, y, modifiers);
}

int32_t MSPeekRelease(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers) {
  return MouseQuery(mask, kReleaseKinds, 3, false, kReleaseOldestFirst, x, y, modifiers);
}

int32_t MSPeekDblPress(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers) {
  return MouseQuery(mask, kDoubleKinds, 2, false, kPressOldestFirst, x, y, modifiers);
}

void MSFlush() {
  sMouseCount = 0;
  sMouseSequence = 0;
}

int32_t ZVMouse_QueuedCount() { return sMouseCount; }

// ---- Direct mouse functions ------------------------------------------------------------

void MSPos(int32_t* x, int32_t* y) {
  int px = 0, py = 0;
  MouseButtonsNow(&px, &py);
  if (x) *x = px;
  if (y) *y = py;
}

int32_t MSDown() {
  const Uint8 buttons = MouseButtonsNow(nullptr, nullptr);
  int32_t mask = 0;
  if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) mask |= 1;
  if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) mask |= 2;
  if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) mask |= 4;
  return mask;
}

void MSPlace(int32_t x, int32_t y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }
void MSShow() { SDL_ShowCursor(SDL_ENABLE); }
void MSHide() { SDL_ShowCursor(SDL_DISABLE); }
void MSShield(const void*) {}

int32_t MSRdy() {
  ZV_LINUX_STUB("MSRdy");
  return 0;
}
