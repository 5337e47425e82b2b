#include "interfacecontroller.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "blitcount_port.h"
#include "dclip.h"
#include "blank_dialogs.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "gameview_fixture.h"
#include "gameviews_fixture.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "ge_soundmanager.h"
#include "gs_cursor.h"
#include "gs_startup.h"
#include "gs_interfaceservices.h"
#include "gs_seamlog.h"
#include "interfacefactory.h"
#include "keyboard.h"
#include "pass_surfaces.h"
#include "platform_folders.h"
#include "questdata.h"
#include "researchcontroller.h"
#include "sdl_events.h"
#include "urectlist.h"
#include "questdata.h"
#include "tempfolder_fixture.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvclock.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "spellscontroller.h"
#include "zvfourcc.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

using GC = GameController;

constexpr int32_t kWidth = 160, kHeight = 120;
// The one engine game view: a 40 x 30 area off the screen's corners.
const ZVLRect kViewArea{40, 30, 80, 60};

// Counts the queue passes the interface pass asks for.
class QueueCounter : public GE_SoundManager {
 public:
  void ProcessQueue() override { ++passes; }
  void PauseAll(bool, uint32_t) override {}
  int32_t passes = 0;
};

// A game view that reports one changed rectangle per update.
class ChangingView : public gvtest::RecordingView {
 public:
  using RecordingView::RecordingView;
  void Update(ZVOffport* port, URectList* list) override {
    ++updates;
    if (!ZVRect_IsEmpty(changed)) list->Add(&changed, gDrawPage);
    (void)port;
  }
  ZVLRect changed{};
  int32_t updates = 0;
};

// A dialog that records the draw clip of every background it is asked for
// and the messages its own handling receives.
class BackgroundDialog : public ZVDialog {
 public:
  BackgroundDialog() : ZVDialog(0, 0, kHeight, kWidth, 0, FRAME_NONE, 0, nullptr) {}
  void _DrawBackground() override { clips.push_back(GLDClipRect); }
  int32_t ProcessMessage(int32_t message, int32_t, uintptr_t) override {
    messages.push_back(message);
    return 77;
  }
  std::vector<ZVLRect> clips;
  std::vector<int32_t> messages;
};

int64_t Area(const ZVLRect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

bool Overlaps(const ZVLRect& a, const ZVLRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// 16-bit play and primary surfaces, the engine's interface over a plain
// dialog manager, run-time data holding one engine game view, and a fresh
// game controller made once the play size is known.
class InterfaceControllerTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();  // a game's frame reads the quest list
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    play = std::make_unique<BlitCountingPort>(kWidth, kHeight, 3);
    surfaces.Open(play.get(), kWidth, kHeight);
    ZVDialogManager::SetInstance(new ZVDialogManager(0x20, nullptr));
    iface = std::make_unique<GE_Interface>();
    BlankDialogsOverInterface();
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    view = new ChangingView(7, &kViewArea);
    GE_RuntimeGameViews()->Attach(view);
    gvtest::gViewLog.clear();
    sounds = new QueueCounter();
    GE_SoundManager::SetInstance(sounds);
    GC::SetInstance(new GC());
    KFlush();
    Keyboard::Instance()->ClearKey();
    Updates()->ClearAll();
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    GC::DeleteInstance();
    DialogViewManager::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    GE_SoundManager::Delete();
    GE_RuntimeData::DeleteInstance();
    iface.reset();
    ZVDialogManager::SetInstance(nullptr);
    surfaces.Close();
    gGameIsFadingScreen = 0;
    SpellFastbookController::_isVisible = 0;
    SetStartupMenusStandIn(nullptr);
    KFlush();
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    DeleteQuestData();
    TempHomeTest::TearDown();
  }
  static URectList* Updates() { return ZVDialogManager::Instance()->GetUpdateRectList(); }
  static GC* Game() { return GC::Instance(); }
  // Walks the controller into 3 (playing) or 7 (paused) along the table.
  static void Reach(GC::GAME_STATE state) {
    for (GC::GAME_STATE request : {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING}) {
      Game()->SetGameState(request);
      Game()->EnterPendingState();
    }
    if (state == GC::STATE_PAUSED) {
      Game()->SetGameState(GC::STATE_PAUSED);
      Game()->EnterPendingState();
    }
    ASSERT_EQ(Game()->GetGameState(), state);
  }

  std::unique_ptr<BlitCountingPort> play;
  PassSurfaces surfaces;
  std::unique_ptr<GE_Interface> iface;
  ChangingView* view = nullptr;  // owned by the run-time data's list
  QueueCounter* sounds = nullptr;
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

// The pass takes one key a pass, the key in the low half and the modifier
// bits (shift, control, alt only) from the high half.
TEST_F(InterfaceControllerTest, PassTakesOneKeyWithItsModifiers) {
  struct Case {
    uint16_t code, modifiers;
    int32_t key, keptModifiers;
  };
  for (const Case& c : {Case{0x41, 0x4008, 0x41, 0x4008}, Case{0xE003, 0xFFFF, 0xE003, 0x400c}}) {
    KAdd(c.code, c.modifiers);
    KAdd(0x42, 0);
    Game()->ProcessInterface();
    EXPECT_EQ(Keyboard::Instance()->GetKey(), c.key);
    EXPECT_EQ(Keyboard::Instance()->GetModifiers(), c.keptModifiers);
    Game()->ProcessInterface();
    EXPECT_EQ(Keyboard::Instance()->GetKey(), 0x42);
    Game()->ProcessInterface();
    EXPECT_EQ(Keyboard::Instance()->GetKey(), 0) << "an empty queue gives no key";
  }
}

// In state 7 the dialogs are polled and the screen is drawn, but the sound
// queue waits; while the screen fades the pass does nothing at all.
TEST_F(InterfaceControllerTest, PassByState) {
  Reach(GC::STATE_PLAYING);
  Game()->ProcessInterface();
  EXPECT_EQ(sounds->passes, 1);
  EXPECT_EQ(view->updates, 1);

  Game()->SetGameState(GC::STATE_PAUSED);
  Game()->EnterPendingState();
  Game()->ProcessInterface();
  EXPECT_EQ(sounds->passes, 1) << "paused: the sound queue is not processed";
  EXPECT_EQ(view->updates, 2) << "paused: the screen is still drawn";

  gGameIsFadingScreen = 1;
  KAdd(0x41, 0);
  Game()->SetGameState(GC::STATE_PLAYING);
  Game()->EnterPendingState();
  Game()->ProcessInterface();
  EXPECT_EQ(sounds->passes, 1);
  EXPECT_EQ(view->updates, 2);
  EXPECT_EQ(KRdy(), 1) << "the key waits in the queue";
  EXPECT_EQ(Keyboard::Instance()->GetKey(), 0);
}

// Outside the playing states the pass polls the dialogs but draws nothing.
TEST_F(InterfaceControllerTest, SetupMenusDrawNothing) {
  Game()->SetGameState(GC::STATE_SETUP_MENUS);
  Game()->EnterPendingState();
  Updates()->Add(nullptr, gDrawPage);
  Game()->ProcessInterface();
  EXPECT_EQ(view->updates, 0);
}

// Counts the draws of an item (layer 0: once per draw of its dialog).
int32_t gFrameDraws = 0;
int32_t CountFrameDraws(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_DRAW && p1 == 0) ++gFrameDraws;
  return item->ProcessMessage(message, p1, p2);
}

// The main frame is redrawn only where the interface is dirty outside the
// game views; the dialogs only inside the dirty rectangles, which include
// what the views changed; and only those rectangles reach the screen.
TEST_F(InterfaceControllerTest, DrawsOnlyWhatIsDirty) {
  Reach(GC::STATE_PLAYING);
  Game()->GetInterfaceController()->StartGame();
  ASSERT_NE(gMainFrameDialogView, nullptr);
  // An item over the whole frame tells when the frame is drawn.
  AddTestItem(gMainFrameDialogView->ZVDialog_Linux(), 7777, {0, 0, 640, 480});
  gMainFrameDialogView->ZVDialog_Linux()->SetItemUserMessageProc(7777, CountFrameDraws);
  // The views just opened are drawn whole once.
  Game()->ProcessInterface();
  const ZVLRect none{0, 0, 0, 0};
  struct Case {
    const char* what;
    ZVLRect dirty, viewChange;  // empty: none
    int32_t frameDraws, dialogPasses;
  };
  const Case cases[] = {
      {"nothing dirty", none, none, 0, 0},
      {"only the game view changed", none, {50, 35, 60, 45}, 0, 1},
      {"dirty inside the game view", {45, 32, 70, 50}, none, 0, 1},
      // What lies outside the view's corner: two pieces.
      {"dirty across the game view", {30, 20, 50, 40}, none, 2, 1},
      {"dirty beside the game view", {100, 80, 120, 100}, none, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Updates()->ClearAll();
    if (!ZVRect_IsEmpty(c.dirty)) Updates()->Add(&c.dirty, gDrawPage);
    view->changed = c.viewChange;
    play->blits = 0;
    gFrameDraws = 0;
    Game()->ProcessInterface();
    // The dialog passes leave the frame to its own path.
    EXPECT_EQ(gFrameDraws, c.frameDraws);
    EXPECT_EQ(play->blits, c.dialogPasses) << "one copy to the screen per dirty rectangle";
    EXPECT_EQ(Updates()->GetCount(gDrawPage), 0) << "the interface's dirty rectangles are used up";
  }
}

// The main frame's own drawing covers the draw clip except the game views,
// and every other message goes to the keyboard's key procedure.
TEST_F(InterfaceControllerTest, FrameProcedureDrawsAroundTheGameViews) {
  BackgroundDialog frame;
  const ZVLRect clip{20, 20, 120, 100};
  SetDClip(&clip);
  EXPECT_EQ(InterfaceController::FrameProc(&frame, DLGMSG_DRAW, 0, 0), 1);
  int64_t covered = 0;
  for (const ZVLRect& r : frame.clips) {
    EXPECT_FALSE(Overlaps(r, kViewArea));
    EXPECT_TRUE(r.left >= clip.left && r.top >= clip.top && r.right <= clip.right && r.bottom <= clip.bottom);
    for (const ZVLRect& other : frame.clips) {
      if (&other != &r) {
        EXPECT_FALSE(Overlaps(r, other));
      }
    }
    covered += Area(r);
  }
  EXPECT_EQ(covered, Area(clip) - Area(kViewArea));
  EXPECT_EQ(GLDClipRect.left, clip.left) << "the draw clip is restored";
  EXPECT_EQ(GLDClipRect.bottom, clip.bottom);
  EXPECT_TRUE(frame.messages.empty());

  Keyboard::Instance()->SetKey('q', 0);
  EXPECT_EQ(InterfaceController::FrameProc(&frame, DLGMSG_GET_KEY, 0, 0), 'Q');
  EXPECT_EQ(InterfaceController::FrameProc(&frame, 5, 0, 0), 77);
  EXPECT_EQ(frame.messages, std::vector<int32_t>({5}));
}

// The key procedure hands the key out (upper-cased while asked to), and a
// dialog that took it clears it for every later reader of the pass.
TEST_F(InterfaceControllerTest, KeyProcedure) {
  BackgroundDialog dialog;
  Keyboard* keys = Keyboard::Instance();
  struct Case {
    int32_t key, upper, answer;
  };
  for (const Case& c : {Case{'a', 1, 'A'}, Case{'a', 0, 'a'}, Case{'7', 1, '7'}, Case{0xE002, 1, 0xE002}}) {
    keys->SetUpperCase(c.upper);
    keys->SetKey(c.key, 4);
    EXPECT_EQ(Keyboard::ZVDialogKeyProc(&dialog, DLGMSG_GET_KEY, 0, 0), c.answer) << c.key;
  }
  keys->SetUpperCase(1);
  for (int32_t message : {DLGMSG_KEY_TAKEN, DLGMSG_KEY_DONE}) {
    keys->SetKey('a', 4);
    EXPECT_EQ(Keyboard::ZVDialogKeyProc(&dialog, message, 0, 0), 1);
    EXPECT_EQ(keys->GetKey(), 0);
    EXPECT_EQ(keys->GetModifiers(), 0);
  }
  EXPECT_TRUE(dialog.messages.empty());
}

// Game start opens the frame and the message display (the fast book only
// when it was open), clears the key and installs the procedures on the
// frame; shut-down frees the game's tables and closes every view.
TEST_F(InterfaceControllerTest, StartAndShutdown) {
  // Panels without a row yet get a plain controller; the frame its own.
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [](uint32_t id, DialogView* view, GenUnit* unit, uint32_t) -> DialogController* {
        if (id == ZVMakeID("KQMK")) return new MainFrameController(view, unit);
        return new DialogController(view, unit);
      });
  for (int32_t fastbook : {0, 1}) {
    SCOPED_TRACE(fastbook);
    SpellFastbookController::_isVisible = fastbook;
    Keyboard::Instance()->SetKey('a', 8);
    GS_ClearSeamCallLog();
    InterfaceController* ui = Game()->GetInterfaceController();
    ui->StartGame();
    // The dialogs made, and the procedures put on the views' items once
    // the frame's controller has made the game views.
    std::vector<std::string> expected = {"MakeDialogController", "MakeDialogController"};
    if (fastbook) expected.push_back("MakeDialogController");
    for (int32_t item : {2002, 2003, 2001})
      expected.push_back("DialogView::SendItemMessage " + std::to_string(item) + " 7 0");
    std::vector<std::string> made;
    for (const std::string& e : GS_SeamCallLog())
      if (e == "MakeDialogController" || (e.rfind("DialogView::SendItemMessage", 0) == 0 && e.find(" 7 ") != e.npos))
        made.push_back(e);
    EXPECT_EQ(made, expected);
    EXPECT_NE(gGameviewControllerInstance, nullptr);
    EXPECT_EQ(DialogViewManager::Instance()->GetViewCount(), 2 + fastbook) << "the frame, KQ75 and maybe KQ92";
    ASSERT_NE(gMainFrameDialogView, nullptr);
    EXPECT_EQ(gMainFrameDialogView->GetUserMessageProc(), &InterfaceController::FrameProc);
    for (const GSItemMessage& m : ItemMessagesOf(gMainFrameDialogView)) {
      if (m.message == DLGMSG_SET_USER_PROC) {
        EXPECT_EQ(m.arg2, reinterpret_cast<uintptr_t>(&InterfaceController::ViewItemProc));
      }
    }
    EXPECT_EQ(Keyboard::Instance()->GetKey(), 0);
    EXPECT_EQ(std::count(gvtest::gViewLog.begin(), gvtest::gViewLog.end(), "7:Init"), fastbook + 1);

    Game()->DeleteAllDialogs();
    DialogViewManager::Instance()->CreateView(ZVMakeID("Left"), DialogViewManager::CREATE_VIEW_NORMAL);
    ASSERT_NE(ResearchController::GetResearchEntry(5000), nullptr);
    GS_ClearSeamCallLog();
    SpellsController::GetSpellEntry(ZVMakeID("Sp10"));
    ui->ShutdownGame();
    EXPECT_TRUE(ResearchController::ResearchTable().empty()) << "the research table is freed";
    EXPECT_FALSE(SpellsController::IsSpellMapBuilt()) << "the spell table goes with the game";
    EXPECT_TRUE(GS_SeamCallLog().empty());
    EXPECT_EQ(DialogViewManager::Instance()->GetViewCount(), 0) << "the view opened past the registry went too";
    EXPECT_EQ(gMainFrameDialogView, nullptr);
    // The game's views went with the view controller; the next game has
    // its own.
    EXPECT_EQ(gGameviewControllerInstance, nullptr);
    EXPECT_TRUE(GE_RuntimeGameViews()->IsEmpty());
    view = new ChangingView(7, &kViewArea);
    GE_RuntimeGameViews()->Attach(view);
  }
}

// A setup menu runs only in state 1: with the current menu, which the menu
// replaces by the next one; a nonzero argument chooses the menu first.
TEST_F(InterfaceControllerTest, SetupMenus) {
  InterfaceController* ui = Game()->GetInterfaceController();
  std::vector<uint32_t> ran;
  SetStartupMenusStandIn([&](uint32_t& menu) {
    ran.push_back(menu);
    menu = ZVMakeID("KQ30");
  });
  Game()->SetGameState(GC::STATE_SETUP_MENUS);
  EXPECT_DEATH(ui->RunASetupMenu(0), "") << "the pending state is not yet the current one";
  Game()->EnterPendingState();
  ui->RunASetupMenu(0);
  ui->RunASetupMenu(ZVMakeID("KQ44"));
  EXPECT_EQ(ran, std::vector<uint32_t>({ZVMakeID("KQ29"), ZVMakeID("KQ44")}));
  EXPECT_EQ(ui->GetCurrentMenu(), ZVMakeID("KQ30"));
}

// A home with a file system, for the quest list the main menu reads.
class MenuHome : public PlatformFolders {
 public:
  void TestBody() override {}
  using PlatformFolders::SetUp;
  using PlatformFolders::TearDown;
};

// The program's setup menus (no menu of a test's) in the main loop: the
// main menu waits for its input (a letter that is no hot key of it ends
// nothing) and the window's close ends the main loop in the main menu;
// nothing of the stand-ins is called.
TEST_F(InterfaceControllerTest, TheMainMenuWaitsUntilTheWindowCloses) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
  MenuHome home;
  home.SetUp();
  GC::SetInstance(new GC());
  InterfaceController* ui = Game()->GetInterfaceController();
  PushSDLKey(SDLK_a, 'a');
  // Late: the key comes first; the timer is armed before the clock below.
  SDL_TimerID late = SDL_AddTimer(
      200,
      [](Uint32, void*) -> Uint32 {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return 0;
      },
      nullptr);
  const Uint32 started = SDL_GetTicks();
  Game()->SetGameState(GC::STATE_SETUP_MENUS);
  Game()->MainLoop();
  SDL_RemoveTimer(late);

  EXPECT_EQ(Game()->GetGameState(), GC::STATE_QUIT);
  EXPECT_LE(Game()->GetMainLoopPasses(), 3);
  EXPECT_EQ(ui->GetCurrentMenu(), ZVMakeID("KQ29"));
  // The main menu's version line is all the blank dialogs saw.
  EXPECT_EQ(GS_SeamCallLog(), std::vector<std::string>{"DialogView::SendItemMessage 3 92 0"});
  EXPECT_GE(SDL_GetTicks() - started, 150u) << "the menu ended before the window closed";
  ZVClearQuitRequest();
  DeleteQuestData();
  home.TearDown();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
}

// The pass over the main frame's real game views: a 320 x 240 screen whose
// main view (0, 0, 240, 160) looks at the middle of the level.
class InterfacePassViewsTest : public GameViewsTest {
 protected:
  static constexpr int32_t kW = 320, kH = 240;
  void SetUp() override {
    screen.OpenScreen(kW, kH);
    // The game's own kind of dialog manager, which sets the dialog cursor
    // on a pass a dialog takes, whatever manager an earlier test left.
    BlankDialogsOverInterface();
    GC::SetInstance(new GC());
    GameViewsTest::SetUp();
    for (GC::GAME_STATE request : {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING}) {
      Game()->SetGameState(request);
      Game()->EnterPendingState();
    }
  }
  void TearDown() override {
    ZVInput_SetTestState(nullptr);
    GameViewsTest::TearDown();
    GC::DeleteInstance();
    DialogViewManager::DeleteInstance();
    screen.Close();
    gScrollSpeedCurrent = 32;
  }
  static GC* Game() { return GC::Instance(); }
  // A 10 x 10 view around the point, all one button.
  static DialogView* ButtonViewAt(int32_t x, int32_t y) {
    const uint32_t id = ZVMakeID("Take");
    SmnuWriter w;
    w.Record(SMNU_DIALOG).Rect(x - 5, y - 5, 10, 10);
    w.Record(0).Rect(0, 0, 10, 10).Part(SMNU_ID, {1});
    BlankDialogs::Current()->templates[id] = w.ToWords();
    return DialogViewManager::Instance()->CreateView(id, DialogViewManager::CREATE_VIEW_NORMAL);
  }
  // Playing, or paused from playing.
  static void Enter(GC::GAME_STATE state) {
    if (Game()->GetGameState() == state) return;
    Game()->SetGameState(state);
    Game()->EnterPendingState();
  }
  PassScreen screen;
};

// The views are polled only when no dialog took the pass, and the main
// view scrolls at the screen's edge only when neither a dialog nor a view
// took it, and only while playing.
TEST_F(InterfacePassViewsTest, DialogsFirstThenTheViewsThenTheEdgeScroll) {
  gScrollSpeedCurrent = 24;
  const int32_t S = gScrollSpeedCurrent;
  const uint32_t sele = ZVMakeID("Sele"), mini = ZVMakeID("Mini"), dial = ZVMakeID("Dial");
  struct Case {
    const char* what;
    GC::GAME_STATE state;
    int32_t dialogAnswer;
    int32_t x, y;
    int32_t dx, dy;
    uint32_t mode;
  };
  const Case cases[] = {
      {"left edge below the views", GC::STATE_PLAYING, 0, 3, 200, -S, 0, sele},
      {"bottom right corner", GC::STATE_PLAYING, 0, kW - 2, kH - 1, S, S, sele},
      {"left edge, a dialog took it", GC::STATE_PLAYING, 1, 3, 200, 0, 0, dial},
      {"left edge, paused", GC::STATE_PAUSED, 0, 3, 200, 0, 0, sele},
      {"in the mini-map", GC::STATE_PLAYING, 0, 250, 70, 0, 0, mini},
      {"in the mini-map, a dialog took it", GC::STATE_PLAYING, 1, 250, 70, 0, 0, dial},
  };
  GameviewController* views = MakeViews();
  ZVInputTestState input;
  // The edge step is scaled by the time between two passes: the clock is
  // held and moved by one step's time before the pass looked at.
  ZVMilliTick_SetTestTime(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GS_Cursor::Instance()->SetToTemplate(sele, true);
    views->Center(ZVPoint{320, 320}, GameviewController::GAMEVIEW_MAIN);
    views->Center(ZVPoint{320, 320}, GameviewController::GAMEVIEW_MINI);
    Enter(GC::STATE_PLAYING);
    input.x = 120, input.y = 200;
    ZVInput_SetTestState(&input);
    Game()->ProcessInterface();
    const LongPoint main = Iso(0)->ViewPos(), other = Iso(1)->ViewPos();
    Enter(c.state);
    ASSERT_EQ(Game()->GetGameState(), c.state);
    input.x = c.x, input.y = c.y;
    ZVInput_SetTestState(&input);
    // A dialog takes the pass with a press on its button under the point.
    DialogView* taking = c.dialogAnswer != 0 ? ButtonViewAt(c.x, c.y) : nullptr;
    if (taking != nullptr) ZVMouse_AddToBuffer(kZVMouseLeftPress, 0, c.x, c.y);
    ZVMilliTick_AdvanceTestTime(kGSEdgeScrollStepMs);
    Game()->ProcessInterface();
    if (taking != nullptr) {
      ZVMouse_AddToBuffer(kZVMouseLeftRelease, 0, c.x, c.y);
      Game()->ProcessInterface();
      DialogViewManager::Instance()->DestroyView(taking);
    }
    const LongPoint moved = Iso(0)->ViewPos(), pending = Iso(0)->PendingScroll();
    EXPECT_EQ(moved.x - main.x + pending.x, c.dx);
    EXPECT_EQ(moved.y - main.y + pending.y, c.dy);
    EXPECT_EQ(Iso(1)->ViewPos(), other) << "the mini view never scrolls at the edge";
    EXPECT_EQ(GS_Cursor::Instance()->GetCurrentTemplateID(), c.mode);
  }
  ZVMilliTick_UseRealTime();
}

// The pointer left at the left edge moves the main view by one step for
// every 50 ms it stays there, passes or not, and no further than the
// map's border.
TEST_F(InterfacePassViewsTest, TheEdgeScrollsByTheTimeThePointerStaysUpToTheBorder) {
  gScrollSpeedCurrent = 32;
  GameviewController* views = MakeViews();
  GS_Cursor::Instance()->SetToTemplate(ZVMakeID("Sele"), true);
  ZVInputTestState input;
  ZVMilliTick_SetTestTime(1000);
  struct Case {
    uint32_t ms;
    int32_t moved;  // -1: up to the border
  } cases[] = {{0, 0}, {10, 6}, {50, 32}, {250, 160}, {60000, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + " ms at the edge");
    views->Center(ZVPoint{320, 320}, GameviewController::GAMEVIEW_MAIN);
    input.x = 120, input.y = 200;
    ZVInput_SetTestState(&input);
    Game()->ProcessInterface();
    const int32_t start = Iso(0)->ViewPos().x;
    ASSERT_GT(start, 160) << "the view starts far enough from the border";
    input.x = 3;
    ZVInput_SetTestState(&input);
    for (uint32_t t = 0; t < c.ms; t += 10) {
      ZVMilliTick_AdvanceTestTime(10);
      Game()->ProcessInterface();
    }
    const int32_t moved = start - (Iso(0)->ViewPos().x + Iso(0)->PendingScroll().x);
    EXPECT_EQ(moved, c.moved < 0 ? start : c.moved);
  }
  ZVMilliTick_UseRealTime();
}

}  // namespace
