#pragma once
// The event pump and the input queues.
//
// The game never waits on the window system: every input query first drains
// SDL's event queue into a key queue (16-bit codes with modifier bits) and a
// mouse queue (button events with position and modifiers). The pump also
// handles the window shortcuts itself (Alt+Enter full screen, Ctrl+G grab,
// Ctrl+Z iconify, Print screenshot). Main thread only; the queues are fixed
// arrays and never allocate.

#include <cstdint>

union SDL_Event;

// ---- Key codes and modifier bits ----
// Plain characters are their 7-bit codes; special keys are 0xE001 upward.
enum : uint16_t {
  kZVKeyPageUp = 0xE001,  // also the mouse wheel up
  kZVKeyRight = 0xE002,
  kZVKeyPageDown = 0xE003,  // also the mouse wheel down
  kZVKeyDown = 0xE004,
  kZVKeyEnd = 0xE005,
  kZVKeyLeft = 0xE006,
  kZVKeyHome = 0xE007,
  kZVKeyUp = 0xE008,
  kZVKeyInsert = 0xE009,  // also keypad 0
  kZVKeyKPPeriod = 0xE00A,
  kZVKeyF1 = 0xE010,  // F1 to F15 follow in order up to 0xE01E
};

enum : uint16_t {
  kZVModLeftButton = 0x0001,
  kZVModMiddleButton = 0x0002,
  kZVModShift = 0x0004,
  kZVModCtrl = 0x0008,
  kZVModRightButton = 0x0010,
  kZVModAlt = 0x4000,
};

// Mouse event kinds.
enum : int32_t {
  kZVMouseOther = 0,
  kZVMouseLeftDouble = 1,
  kZVMouseRightDouble = 2,  // never produced on this platform
  kZVMouseLeftPress = 3,
  kZVMouseRightPress = 4,
  kZVMouseLeftRelease = 5,
  kZVMouseRightRelease = 6,
  kZVMouseMiddlePress = 7,
  kZVMouseMiddleRelease = 8,
};

// ---- Switches and state ----
// The pump yields after pumping while gLinuxYield is set (window activity
// decides it, only while gLinuxNeverYield is set) and on every call once a
// yield option ("-y", "--yield", "--alwaysyield", "-d") has cleared
// gLinuxNeverYield.
extern int32_t glProcessSystemEvents;  // pump events (1 at start)
extern int32_t gLinuxYield;            // yield after each pump (0)
extern int32_t gLinuxNeverYield;       // let window activation set gLinuxYield (1); 0 yields always
extern int32_t gLinuxAlwaysYield;      // activation keeps gLinuxYield set (0)
extern int32_t gLinuxDelayYield;       // yield by sleeping 1 ms (0)
extern int32_t gInputState;            // 0x1 keyboard started, 0x2 mouse started
extern int32_t glScreenshotNumber;     // next screenshot number to try
extern int32_t gbLinuxNetworkGame;     // Ctrl+Z does not pause sound in a network game

// SDL's quit event (window close, SIGTERM, SIGINT) is kept as a sticky
// flag: set by the pump when seen (or found waiting in SDL's queue when
// asked), cleared only by ZVClearQuitRequest
// (tests, and a new run of the program's steps). ZVRequestQuit sets it
// without an event (the end of a replay ends the program the same way).
bool ZVQuitRequested();
void ZVRequestQuit();
void ZVClearQuitRequest();

// The pump's yields so far, by kind (for tests: a yield leaves no other trace).
struct ZVPumpYields {
  uint32_t slices = 0;  // sched_yield
  uint32_t delays = 0;  // 1 ms SDL_Delay
};
ZVPumpYields ZVEvents_GetYields();

// Handles every pending SDL event, delivers the stopped procedures of sounds
// (and the music) that ended by themselves, then yields when asked to.
void ProcessSystemEvents();

// ---- Key queue (19 entries held; adding to a full queue drops the oldest) ----
void ZVKey_Startup();
void ZVKey_Shutdown();
void InitGLKeys();
void ShutdownGLKeys();
// Appends a key; code 0 is ignored. Returns the code.
int32_t KAdd(uint16_t code, uint16_t modifiers);
int32_t KRdy();
// Waits (pumping) for a key. The Ex forms put the modifiers in the top half.
int32_t KGet();
uint32_t KGetEx();
int32_t KRemove();
uint32_t KRemoveEx();
int32_t KPeek();
uint32_t KPeekEx();
int32_t KBufferEmpty();
void KFlush();
uint32_t ZVKey_ToUpper(uint32_t code);
uint32_t ZVKey_ToLower(uint32_t code);
int32_t ZVKey_IsMatch(uint32_t a, uint32_t b);
int32_t KShift();
int32_t KCtl();
int32_t KAlt();
void SetGameKeyFlagList(const void* list);

// ---- Mouse queue (20 entries; adding to a full queue overwrites the oldest) ----
void ZVMouse_Startup();
void ZVMouse_Shutdown();
void InitGLMouse();
void ShutdownGLMouse();
void ZVMouse_AddToBuffer(int32_t kind, int32_t modifiers, int32_t x, int32_t y);
// Button masks: 1 left, 2 right, 4 middle, tried in that order. A press or
// double press found is the newest of its kind, a release the oldest (the
// one that ends the press taken last, so that a double press or a press
// right after it stays). Taking an event also discards every older event.
// Without a match the current position is returned and the result is 0.
// 'modifiers' may be null.
int32_t MSPress(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers);
int32_t MSRelease(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers);
int32_t MSDblPress(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers);
int32_t MSPeekPress(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers);
int32_t MSPeekRelease(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers);
int32_t MSPeekDblPress(int32_t mask, int32_t* x, int32_t* y, int32_t* modifiers);
void MSFlush();
// Number of events held now (for tests and diagnostics).
int32_t ZVMouse_QueuedCount();

// ---- Direct mouse functions over SDL ----
void MSPos(int32_t* x, int32_t* y);
int32_t MSDown();  // left 1, right 2, middle 4
void MSPlace(int32_t x, int32_t y);
void MSShow();
void MSHide();
void MSShield(const void* rect);
int32_t MSRdy();

// ---- Test seam: injectable input ----
// SDL_PushEvent delivers events but does not change SDL's mouse-button,
// pointer and modifier state, which the pump and the direct functions read.
// While a test state is set it stands in for that state.
struct ZVInputTestState {
  int32_t x = 0, y = 0;   // pointer position
  uint8_t buttons = 0;    // SDL_BUTTON() mask of the buttons held
  uint16_t keyMod = 0;    // SDLMod of the modifier keys held
};
void ZVInput_SetTestState(const ZVInputTestState* state);  // null: back to SDL
// Handles one event exactly as the pump does, without SDL's queue.
void ZVInput_HandleEvent(const SDL_Event& event);
