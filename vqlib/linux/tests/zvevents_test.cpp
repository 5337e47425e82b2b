// The event pump with injected SDL events: key translation, the key and
// mouse queues, double clicks, the wheel, screenshots, quit requests and
// the yield flags.
#include "zvevents.h"

#include <SDL.h>

#include <csignal>

#include "platform_folders.h"
#include "sdl_events.h"
#include "zvapp.h"
#include "zvclock.h"

namespace {

// Fixture that feeds the pump with pushed SDL events, while the modifier keys, buttons and mouse
// position come from mState and the time from a held clock. Results therefore depend on neither
// the real devices nor the speed of the machine.
class EventTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_EnableUNICODE(1);
    // The queues outlive a test, so entries left by an earlier one are dropped.
    KFlush();
    MSFlush();
    ZVInput_SetTestState(&mState);
    // Held from here on: time moves only when a test advances it.
    ZVMilliTick_SetTestTime(100000);
  }
  void TearDown() override {
    ZVInput_SetTestState(nullptr);
    ZVMilliTick_UseRealTime();
    // SDL_Quit frees the screen surface, so the global must not keep pointing at it.
    game_surface = nullptr;
    SDL_Quit();
    PlatformFolders::TearDown();
  }

  // Hands mState over again after each change, so the new values count whether the receiver copies
  // them or not.
  void SetState(uint16_t keyMod, uint8_t buttons = 0, int32_t x = 0, int32_t y = 0) {
    mState.keyMod = keyMod;
    mState.buttons = buttons;
    mState.x = x;
    mState.y = y;
    ZVInput_SetTestState(&mState);
  }

  static void PushKey(SDLKey sym, uint16_t unicode, SDLMod mod = KMOD_NONE) { PushSDLKey(sym, unicode, mod); }
  static void PushButton(uint8_t type, uint8_t button, uint16_t x, uint16_t y) { PushSDLButton(type, button, x, y); }

  // Forgets any pending first click.
  static void LetClickExpire() { ZVMilliTick_AdvanceTestTime(10000); }

  ZVInputTestState mState;
};

TEST_F(EventTest, KeyQueueKeepsTheLastNineteen) {
  // Pushes 'a' to 't', 20 keys for 19 places. The oldest, 'a', is lost, and the loop below reads
  // 'b' to 't' in order.
  for (int i = 0; i < 20; ++i) PushKey(static_cast<SDLKey>(SDLK_a + i), static_cast<uint16_t>('a' + i));
  EXPECT_EQ(KRdy(), 1);
  for (int i = 1; i < 20; ++i) EXPECT_EQ(KRemove(), 'a' + i);
  EXPECT_EQ(KRemove(), 0);
  EXPECT_EQ(KBufferEmpty(), 1);
  EXPECT_EQ(KAdd(0, 0), 0);  // code 0 is never queued
  EXPECT_EQ(KBufferEmpty(), 1);
}

TEST_F(EventTest, KeyTranslation) {
  const struct {
    const char* what;
    SDLKey sym;
    uint16_t unicode;
    uint16_t keyMod;  // held modifier keys
    // Shift counts as 4, Ctrl as 8 and Alt as 0x4000 in the upper half, so Shift with 'A' (0x41)
    // gives 0x40041. Ctrl with 'b' arriving as a letter becomes 2, its place in the alphabet,
    // without the Ctrl bit; arriving as code 2 it keeps the bit.
    uint32_t queued;  // modifiers << 16 | code, 0 for nothing
  } cases[] = {
      {"plain letter", SDLK_a, 'a', KMOD_NONE, 'a'},
      {"shifted letter", SDLK_a, 'A', KMOD_LSHIFT, 0x40000u | 'A'},
      {"Ctrl+5", SDLK_5, '5', KMOD_LCTRL, 0x80000u | '5'},
      {"Ctrl+letter as a letter", SDLK_b, 'b', KMOD_LCTRL, 2},
      {"Ctrl+letter as a control code", SDLK_b, 2, KMOD_LCTRL, 0x80000u | 2},
      {"Ctrl+Shift+letter", SDLK_b, 'B', KMOD_LCTRL | KMOD_LSHIFT, 0xC0000u | 'B'},
      {"Alt counts Meta", SDLK_x, 'x', KMOD_LMETA, 0x40000000u | 'x'},
      {"page up", SDLK_PAGEUP, 0, KMOD_NONE, 0xE001},
      {"right", SDLK_RIGHT, 0, KMOD_NONE, 0xE002},
      {"up", SDLK_UP, 0, KMOD_NONE, 0xE008},
      {"insert", SDLK_INSERT, 0, KMOD_NONE, 0xE009},
      {"keypad 0", SDLK_KP0, 0, KMOD_NONE, 0xE009},
      {"keypad period", SDLK_KP_PERIOD, 0, KMOD_NONE, 0xE00A},
      {"F1", SDLK_F1, 0, KMOD_NONE, 0xE010},
      {"F15", SDLK_F15, 0, KMOD_NONE, 0xE01E},
      {"keypad enter", SDLK_KP_ENTER, 0, KMOD_NONE, 0},
      {"left shift", SDLK_LSHIFT, 0, KMOD_NONE, 0},
      {"world key", SDLK_WORLD_5, 0, KMOD_NONE, 0},
  };
  for (const auto& c : cases) {
    SetState(c.keyMod);
    PushKey(c.sym, c.unicode);
    // Peeking must leave the key queued, or the removal after it would return 0.
    EXPECT_EQ(KPeekEx(), c.queued) << c.what;
    EXPECT_EQ(KRemoveEx(), c.queued) << c.what;
    EXPECT_EQ(KBufferEmpty(), 1) << c.what;
  }
  // Unlike keypad 0 and the period, these digits queue nothing when they come without a character.
  for (int sym = SDLK_KP1; sym <= SDLK_KP9; ++sym) PushKey(static_cast<SDLKey>(sym), 0);
  EXPECT_EQ(KRdy(), 0);
}

TEST_F(EventTest, DoubleClicks) {
  // A second press is double when it comes less than 300 ms after the first at the same place: 299
  // still counts, 300 does not, and neither does a shift of one pixel.
  const struct {
    uint32_t delay;
    uint16_t dx;
    bool isDouble;
  } cases[] = {{250, 0, true}, {299, 0, true}, {300, 0, false}, {250, 1, false}};
  for (const auto& c : cases) {
    LetClickExpire();
    MSFlush();
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50);
    // SDL's event carries no time of its own, so the first press has to be pumped before the clock
    // moves on.
    ProcessSystemEvents();
    ZVMilliTick_AdvanceTestTime(c.delay);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<uint16_t>(40 + c.dx), 50);
    int32_t x = 0, y = 0;
    EXPECT_EQ(MSPeekDblPress(1, &x, &y, nullptr), c.isDouble ? 1 : 0) << c.delay << " " << c.dx;
    EXPECT_EQ(MSPeekPress(1, &x, &y, nullptr), 1);
    // A double press is a kind of its own and is not found as a plain press. With a double the
    // newest plain press is thus the first one, at 40.
    EXPECT_EQ(x, c.isDouble ? 40 : 40 + c.dx);  // the newest press
    // Peeking removes nothing, so both presses are still queued.
    EXPECT_EQ(ZVMouse_QueuedCount(), 2);
  }
  // After a double press a third press starts over.
  LetClickExpire();
  MSFlush();
  // Three presses 100 ms apart are queued as single, double, single.
  for (int i = 0; i < 3; ++i) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50);
    ProcessSystemEvents();
    ZVMilliTick_AdvanceTestTime(100);
  }
  EXPECT_EQ(MSDblPress(1, nullptr, nullptr, nullptr), 1);
  // Taking the double press also discarded the single one before it; the third press remains.
  EXPECT_EQ(ZVMouse_QueuedCount(), 1);
  EXPECT_EQ(MSDblPress(1, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(MSPress(1, nullptr, nullptr, nullptr), 1);
}

TEST_F(EventTest, TakingAnEventDiscardsOlderOnes) {
  LetClickExpire();
  SetState(KMOD_LSHIFT, SDL_BUTTON(SDL_BUTTON_LEFT), 7, 8);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
  ProcessSystemEvents();
  // Longer than the double-click limit, so the press at 20, 30 is queued as a plain one.
  ZVMilliTick_AdvanceTestTime(500);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 30);
  int32_t x = 0, y = 0, mods = 0;
  // Finds the newest press, at 20, 30, and discards the earlier press and release with it. The
  // release asked for next is therefore gone.
  EXPECT_EQ(MSPress(1, &x, &y, &mods), 1);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(mods, kZVModLeftButton | kZVModShift);
  EXPECT_EQ(ZVMouse_QueuedCount(), 0);
  EXPECT_EQ(MSRelease(1, &x, &y, &mods), 0);
  EXPECT_EQ(x, 7);  // nothing queued: the current position
  EXPECT_EQ(y, 8);
  EXPECT_EQ(MSDown(), 1);

  // A newer event of another kind stays.
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 2);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 3);
  // With both buttons asked for, the right press is returned although the middle one is newer. The
  // right release and the middle press stay queued.
  EXPECT_EQ(MSPress(2 | 4, &x, &y, nullptr), 2);
  EXPECT_EQ(ZVMouse_QueuedCount(), 2);
  EXPECT_EQ(MSPress(4, &x, &y, nullptr), 4);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(ZVMouse_QueuedCount(), 0);

  // A full queue overwrites its oldest entries.
  for (int i = 0; i < 25; ++i) ZVMouse_AddToBuffer(kZVMouseRightRelease, 0, i, 0);
  // 25 entries for 20 places: positions 0 to 4 are overwritten and 5 to 24 are left.
  EXPECT_EQ(ZVMouse_QueuedCount(), 20);
  EXPECT_EQ(MSPeekRelease(2, &x, &y, nullptr), 2);
  EXPECT_EQ(x, 5);  // the oldest left
}

// A double-click that arrives whole between two passes: taking the first
// press and then its release leaves the double press and its release for
// the next pass; so does a press that follows a release quickly.
TEST_F(EventTest, AReleaseTakenLeavesTheQuickPressAfterIt) {
  LetClickExpire();
  // Each round lasts 120 ms and is pumped at its end, so the second press is seen 120 ms after the
  // first and counts as double.
  for (int i = 0; i < 2; ++i) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50);
    ZVMilliTick_AdvanceTestTime(60);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 50);
    ZVMilliTick_AdvanceTestTime(60);
    ProcessSystemEvents();
  }
  int32_t x = 0, y = 0;
  EXPECT_EQ(MSPress(1, &x, &y, nullptr), 1);
  EXPECT_EQ(MSPeekRelease(1, &x, &y, nullptr), 1);
  EXPECT_EQ(MSRelease(1, &x, &y, nullptr), 1);
  EXPECT_EQ(ZVMouse_QueuedCount(), 2);
  EXPECT_EQ(MSDblPress(1, &x, &y, nullptr), 1);
  EXPECT_EQ(MSRelease(1, &x, &y, nullptr), 1);
  EXPECT_EQ(ZVMouse_QueuedCount(), 0);

  // The oldest release is the one found: its position tells.
  ZVMouse_AddToBuffer(kZVMouseRightPress, 0, 1, 1);
  ZVMouse_AddToBuffer(kZVMouseRightRelease, 0, 2, 2);
  ZVMouse_AddToBuffer(kZVMouseRightPress, 0, 3, 3);
  ZVMouse_AddToBuffer(kZVMouseRightRelease, 0, 4, 4);
  // A release is searched from the oldest entry, a press from the newest. Taking the release at 2
  // drops the press at 1 and keeps the entries at 3 and 4, which the next two calls take in turn.
  EXPECT_EQ(MSRelease(2, &x, &y, nullptr), 2);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(MSPress(2, &x, &y, nullptr), 2);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(MSRelease(2, &x, &y, nullptr), 2);
  EXPECT_EQ(x, 4);
}

TEST_F(EventTest, WheelGivesPageKeysNotMouseEvents) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP, 5, 5);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN, 5, 5);
  // Wheel up gives the same code as Page Up, and wheel down gives 0xE003.
  EXPECT_EQ(KGet(), 0xE001);
  EXPECT_EQ(KGetEx(), 0xE003u);
  EXPECT_EQ(ZVMouse_QueuedCount(), 0);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELUP, 5, 5);  // releases are queued as kind 0
  ProcessSystemEvents();
  EXPECT_EQ(ZVMouse_QueuedCount(), 1);
}

TEST_F(EventTest, OtherEventsAreIgnoredAndActivationSetsYield) {
  SDL_Event up{};
  up.type = SDL_KEYUP;
  up.key.keysym.sym = SDLK_a;
  ASSERT_EQ(SDL_PushEvent(&up), 0);
  ProcessSystemEvents();
  EXPECT_EQ(KBufferEmpty(), 1);
  EXPECT_EQ(ZVMouse_QueuedCount(), 0);

  SDL_Event active{};
  active.type = SDL_ACTIVEEVENT;
  active.active.state = SDL_APPACTIVE;
  active.active.gain = 0;
  // Given straight to the handler, so the flag can be checked without a pump call in between.
  ZVInput_HandleEvent(active);
  EXPECT_EQ(gLinuxYield, 1);
  active.active.gain = 1;
  ZVInput_HandleEvent(active);
  EXPECT_EQ(gLinuxYield, 0);
}

// The window's close box and the two signals all arrive as SDL's quit
// event; the flag outlives the pump that saw it.
TEST_F(EventTest, QuitRequestsStayUntilCleared) {
  const struct {
    const char* what;
    int signal;  // 0: the event itself
  } cases[] = {{"quit event", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  for (const auto& c : cases) {
    // The flag stays set from the case before, which would make this one pass without any request.
    ZVClearQuitRequest();
    if (c.signal == 0) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      ASSERT_EQ(SDL_PushEvent(&quit), 0);
    } else {
      // Without SDL's handler the signal would end the test program.
      struct sigaction now {};
      // With a null action sigaction() only reports the current handler. If that is the default
      // one, the ASSERT below ends the test before raise() could kill the program.
      ASSERT_EQ(sigaction(c.signal, nullptr, &now), 0);
      ASSERT_NE(now.sa_handler, SIG_DFL) << c.what;
      ASSERT_EQ(raise(c.signal), 0);
    }
    PushKey(SDLK_a, 'a');
    // Seen when asked, also by a loop that pumps nothing; the other events
    // stay for the pump.
    EXPECT_TRUE(ZVQuitRequested()) << c.what;
    ProcessSystemEvents();
    EXPECT_EQ(KRemove(), 'a') << c.what << ": the other events still count";
    // A further pump with nothing new to read must not clear the request.
    ProcessSystemEvents();
    EXPECT_TRUE(ZVQuitRequested()) << c.what;
  }
  ZVClearQuitRequest();
  EXPECT_FALSE(ZVQuitRequested());
}

// Which calls of the pump yield, and how, under the yield flags.
TEST_F(EventTest, YieldFlags) {
  struct Flags {
    // With never set, the pump yields only while the window is inactive. delay turns the yield
    // from a giving up of the time slice into a wait.
    int32_t never, always, delay, yield;
  };
  const struct {
    const char* what;
    Flags flags;
    uint32_t slices, delays;  // per call
  } cases[] = {
      {"default, window active", {1, 0, 0, 0}, 0, 0},
      {"default, window inactive", {1, 0, 0, 1}, 1, 0},
      {"--delay, window active", {1, 0, 1, 0}, 0, 0},
      {"--delay, window inactive", {1, 0, 1, 1}, 0, 1},
      {"-y", {0, 0, 0, 0}, 1, 0},
      {"--alwaysyield", {0, 1, 0, 0}, 1, 0},
      {"-d", {0, 0, 1, 0}, 0, 1},
  };
  // The flags are global, so the values found here are put back at the end for the other tests.
  const Flags saved{gLinuxNeverYield, gLinuxAlwaysYield, gLinuxDelayYield, gLinuxYield};
  for (const auto& c : cases) {
    gLinuxNeverYield = c.flags.never, gLinuxAlwaysYield = c.flags.always;
    gLinuxDelayYield = c.flags.delay, gLinuxYield = c.flags.yield;
    const ZVPumpYields before = ZVEvents_GetYields();
    // Three calls show that the yield happens on every pass: "--delay, window inactive" must add 3
    // delays and 0 slices.
    for (int i = 0; i < 3; ++i) ProcessSystemEvents();
    const ZVPumpYields after = ZVEvents_GetYields();
    EXPECT_EQ(after.slices - before.slices, 3 * c.slices) << c.what;
    EXPECT_EQ(after.delays - before.delays, 3 * c.delays) << c.what;
  }
  gLinuxNeverYield = saved.never, gLinuxAlwaysYield = saved.always;
  gLinuxDelayYield = saved.delay, gLinuxYield = saved.yield;
}

TEST_F(EventTest, ScreenshotTakesTheFirstFreeNumber) {
  game_surface = SDL_SetVideoMode(64, 48, 16, 0);
  ASSERT_NE(game_surface, nullptr);
  // Number 0 is taken, so the picture has to go to number 1 without touching this file, and the
  // counter then stands at 2.
  Put(mHome + "tlv00000.bmp", "keep");
  glScreenshotNumber = 0;
  PushKey(SDLK_PRINT, 0);
  ProcessSystemEvents();
  EXPECT_EQ(Get(mHome + "tlv00000.bmp"), "keep");
  EXPECT_TRUE(Exists(mHome + "tlv00001.bmp"));
  EXPECT_EQ(glScreenshotNumber, 2);
  // The print key is used up by the screenshot and never reaches the key queue.
  EXPECT_EQ(KBufferEmpty(), 1);
}

TEST(KeyCaseTest, ToUpperAndToLower) {
  const struct {
    uint32_t in, upper, lower;
  } cases[] = {
      {'a', 'A', 'a'},
      {'Z', 'Z', 'z'},
      {'5', '5', '5'},
      {0xE001, 0xE001, 0xE001},          // special keys stay
      {0x1F, 0x1F, 0x1F},                // control codes stay
      {0x00E9, 0x00E9, 0x00E9},          // only plain Latin letters change
      {0x40000u | 'q', 0x40000u | 'Q', 0x40000u | 'q'},  // modifiers kept
  };
  // The modifiers in the upper half pass through unchanged: 0x40000 with 'q' becomes 0x40000 with
  // 'Q'.
  for (const auto& c : cases) {
    EXPECT_EQ(ZVKey_ToUpper(c.in), c.upper) << c.in;
    EXPECT_EQ(ZVKey_ToLower(c.in), c.lower) << c.in;
  }
  EXPECT_EQ(ZVKey_IsMatch('a', 'a'), 1);
  // Matching does not ignore case; a caller that wants that has to convert both keys first.
  EXPECT_EQ(ZVKey_IsMatch('a', 'A'), 0);
}

TEST(ClockTest, TestTimeDrivesTheClocks) {
  ZVMilliTick_SetTestTime(5000);
  // Sets the point CFineTime() counts from: 5250 - 5000 = 250.
  InitGLClock();
  ZVMilliTick_AdvanceTestTime(250);
  EXPECT_EQ(ZVMilliTick(), 5250u);
  EXPECT_EQ(CFineTime(), 250u);
  ZVMilliTick_SetTestTime(0xFFFFFFF0u);
  InitGLClock();
  // 0xFFFFFFF0 + 0x20 wraps to 0x10, and in unsigned arithmetic 0x10 - 0xFFFFFFF0 is again 0x20.
  ZVMilliTick_AdvanceTestTime(0x20);  // wraps; differences stay right
  EXPECT_EQ(CFineTime(), 0x20u);
  ZVMilliTick_UseRealTime();
}

}  // namespace
