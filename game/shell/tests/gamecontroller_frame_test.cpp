// A game as the main loop carries it: start, frames on the test clock with
// the real game message manager, the end from an item press and the
// shut-down. The level is the game-level fixture's, its scripts note when
// the start-up runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "blank_dialog_manager.h"
#include "gslevel_fixture.h"
#include "dialogview.h"
#include "ge_globaldata.h"
#include "gplagentref.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_framestats.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gs_miscgamedata.h"
#include "gsnetworkdata.h"
#include "hotkeys.h"
#include "interfacefactory.h"
#include "log_capture.h"
#include "messagebundle.h"
#include "questdata.h"
#include "recorder_writer.h"
#include "rgsrnd.h"
#include "tempfolder_fixture.h"
#include "zvclock.h"

namespace gameframetest {

using GC = GameController;

constexpr uint32_t kPalace = ZVMakeID("ABJ1");
constexpr uint32_t kBarePalace = ZVMakeID("ABJ2");  // no data set: no script agent
constexpr uint32_t kQuest = ZVMakeID("TST1");
constexpr uint32_t kFrameTickNotice = 0x09435358u;

const char* const kStartScripts =
    "script Palace_Pre_Birth(u: agentref)\n"
    "  call $NoteBirth(u)\n"
    "end\n"
    "script InitializeGpl()\n"
    "  call $NoteInit()\n"
    "end\n"
    "script TST1()\n"
    "  call $NoteQuest()\n"
    "end\n";

// The test home of TempHomeTest for the life of the object, inside a
// fixture of another family. The message manager closes its files first.
struct TempHome : TempHomeTest {
  TempHome() { SetUp(); }
  ~TempHome() override {
    GSMessageManager::DeleteInstance();
    TearDown();
  }
  void TestBody() override {}
};

class GameFrameTest : public GSLevelTest {
 protected:
  std::string LevelSource() const override {
    GplFunctionSet& f = const_cast<GameFrameTest*>(this)->Functions();
    f.RegisterFunction(ZVString("NoteBirth"), NoteBirth, NULLTYPE, nullptr, nullptr);
    f.RegisterFunction(ZVString("NoteInit"), NoteInit, NULLTYPE, nullptr, nullptr);
    f.RegisterFunction(ZVString("NoteQuest"), NoteQuest, NULLTYPE, nullptr, nullptr);
    return std::string(kLevelSource) + kStartScripts;
  }
  void SetUp() override {
    GSLevelTest::SetUp();
    sNotes.clear();
    AddTestUnitDesc(kPalace, "Nothing");
    AddTestUnitDesc(kBarePalace, "unit");
    for (int32_t p : {0, 1})
      if (level->GetPlayer(p) == nullptr) level->CreatePlayer(p);
    ZVMilliTick_SetTestTime(100000);
    // The engine's interface replaces the dialog manager when it is made:
    // made first, so the frame's views outlive the frames.
    GE_GlobalData::Instance();
    BlankDialogsOverInterface();
    gc = new GC();
    GC::SetInstance(gc);
    gc->ResetStandIn();
    InstallLevel(level.get());
    // Every pass takes passStep ms of the test clock, so the frame's pacing
    // ends; onPass scripts what a player does in it.
    gc->SetInterfacePass([this] {
      ++passes;
      ZVMilliTick_AdvanceTestTime(passStep);
      if (onPass) onPass();
    });
  }
  void TearDown() override {
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    if (gpRuntimeData != nullptr) {
      // The fixture owns the level that is still installed.
      gpRuntimeData->SetServerLevel(nullptr);
      gpRuntimeData->SetClientLevel(nullptr);
      GE_RuntimeData::DeleteInstance();
    }
    // The manager's clean-up reaches the controller: it goes first.
    GSMessageManager::DeleteInstance();
    gpMessageManagerInstance = nullptr;
    GC::DeleteInstance();
    DialogViewManager::DeleteInstance();
    DeleteQuestData();
    GSNetworkData::ResetInstance();
    ZVMilliTick_UseRealTime();
    gNoRecorder = 1;
    gAutosaveConfig = 0;
    gFramesPerAutosave = 0;
    GSLevelTest::TearDown();
  }

  static void InstallLevel(GE_Level* l) {
    auto* data = new GE_RuntimeData;
    data->SetServerLevel(l);
    data->SpawnClientLevel(l);
    GE_RuntimeData::SetInstance(data);
  }
  // The main loop's way into a game: menus, starting, then StartGame asks
  // for playing.
  void Start() {
    for (GC::GAME_STATE s : {GC::STATE_SETUP_MENUS, GC::STATE_STARTING}) {
      gc->SetGameState(s);
      gc->EnterPendingState();
    }
    gc->StartGame();
    gc->EnterPendingState();
    ASSERT_EQ(gc->GetGameState(), GC::STATE_PLAYING);
  }
  // One pass of the main loop in a frame state.
  void Frame() {
    gc->EnterPendingState();
    gc->TacticalLoop();
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Frame();
  }
  GSUnit* Palace(int32_t player, uint32_t type = kPalace) {
    return Alloc(GEUNIT_KIND_BUILDING, type, player, {100 + 100 * player, 300});
  }

  static void NoteBirth(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sNotes.push_back("birth " + std::to_string((*cells.std()[1])->asGplAgentRef().GetID()));
  }
  static void NoteInit(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { sNotes.push_back("init"); }
  static void NoteQuest(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { sNotes.push_back("quest"); }
  static inline std::vector<std::string> sNotes;

  GC* gc = nullptr;
  int32_t passes = 0;
  uint32_t passStep = 10;
  std::function<void()> onPass;
};

// ---- frames

TEST_F(GameFrameTest, PlayedFramesAdvanceTheTickAndPausedOnesDoNot) {
  Start();
  gc->mChanges.clear();
  Frames(5);
  EXPECT_EQ(gGameSyncTick, 250u);
  EXPECT_EQ(gc->GetFrameCounter(), 5);
  EXPECT_EQ(level->GetTimer().GetTime(), 250u);
  std::vector<GSObjectChange> expected;
  for (uint32_t tick : {50u, 100u, 150u, 200u, 250u})
    expected.push_back({0, STATE_CHANGE_PLAYER, kFrameTickNotice, tick});
  EXPECT_EQ(gc->mChanges, expected);

  // Paused: the interface still runs, the game stands still.
  gc->SetGameState(GC::STATE_PAUSED);
  passes = 0;
  Frames(3);
  EXPECT_EQ(GSMessageManager::Instance()->GetGamePaused(), 1);
  EXPECT_GE(passes, 3);
  EXPECT_EQ(gGameSyncTick, 250u);
  EXPECT_EQ(gc->GetFrameCounter(), 5);
  EXPECT_EQ(gc->mChanges.size(), 5u);

  gc->SetGameState(GC::STATE_PLAYING);
  Frame();
  EXPECT_EQ(GSMessageManager::Instance()->GetGamePaused(), 0);
  EXPECT_EQ(gGameSyncTick, 300u);
  EXPECT_EQ(gc->GetFrameCounter(), 6);

  // A tick that would pass 2^32 starts again at 0.
  gGameSyncTick = 0xFFFFFFF0u;
  Frame();
  EXPECT_EQ(gGameSyncTick, 0u);
  EXPECT_EQ(level->GetTimer().GetTime(), 0u);
  EXPECT_EQ(gc->mChanges.back(), (GSObjectChange{0, STATE_CHANGE_PLAYER, kFrameTickNotice, 0}));

  // The frame rate shown: frames of 50 ms, measured once the interval
  // passes a second.
  gFPSFrameCount = 0;
  gFPSIntervalTime = 0;
  Frames(20);
  EXPECT_EQ(gFPSIntervalTime, 1000u);
  Frame();
  EXPECT_FLOAT_EQ(gFPSDisplay, 20.0f);
  EXPECT_EQ(gFPSFrameCount, 0u);
  EXPECT_EQ(gFPSIntervalTime, 0u);
}

TEST_F(GameFrameTest, SlowFramesAreLoggedWithTheirProcessingTimeWithoutTheBundleWait) {
  Start();
  Frames(12);  // every frame: 10 ms of work, paced to 50
  LogCapture log;
  // A frame whose interface pass takes 250 ms.
  int32_t slowPasses = 1;
  onPass = [&] {
    if (slowPasses-- > 0) ZVMilliTick_AdvanceTestTime(240);
  };
  Frame();
  EXPECT_NE(log.Text().find("FRAME 13 TOOK 250 ms to execute (250 ms processing).  Floating average=34\r\n"),
            std::string::npos)
      << log.Text();

  // A frame that waits 300 ms for its bundle: the pause flag set during a
  // pass keeps this frame's bundle for the next frame from being sent, and
  // the 30th pass of the next frame's wait delivers it.
  GSMessageManager* m = GSMessageManager::Instance();
  const int32_t pausing = m->GetFrameNum() + 1;
  const int32_t waiting = pausing + 1;
  int32_t waitPasses = -1;  // the waiting frame's first pass is its own
  onPass = [&] {
    if (m->GetFrameNum() == pausing) m->SetGamePaused(1);
    if (m->GetFrameNum() == waiting && ++waitPasses == 30)
      m->SendBundle(UseCountedHandle<MessageBundle>(new MessageBundle(m->GetLocalID(), waiting, 0)));
  };
  Frames(2);
  EXPECT_EQ(waitPasses, 30);
  EXPECT_NE(log.Text().find("FRAME 15 TOOK 310 ms to execute (10 ms processing)."), std::string::npos)
      << log.Text();
  EXPECT_EQ(gc->GetGameState(), GC::STATE_PLAYING);  // the wait ended well

  // Fast frames are not logged.
  log.Text().clear();
  onPass = nullptr;
  Frames(2);
  EXPECT_EQ(log.Text().find("FRAME"), std::string::npos) << log.Text();
}

TEST(GameFrameRules, AutosaveFramesAreOnePastEachPeriod) {
  struct Case {
    int32_t frame, every;
    bool autosave;
  };
  const Case cases[] = {
      {0, 2000, false}, {1, 2000, true},  {2, 2000, false}, {2000, 2000, false}, {2001, 2000, true},
      {4001, 2000, true}, {0, 1, false}, {1, 1, true},     {7, 1, true},        {5, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GS_IsAutosaveFrame(c.frame, c.every), c.autosave) << c.frame << " every " << c.every;
}

// With recording on, the recording begins with the game (its header names
// frame 0) and is not started again on the autosave frames, where this game
// writes no saved game: a replay of the new game finds every bundle.
TEST_F(GameFrameTest, TheRecordingKeepsTheGameFromItsStart) {
  TempHome home;
  gNoRecorder = 0;  // the manager then autosaves every 2000 frames
  Start();
  std::vector<int32_t> restarts;
  int32_t last = -1;
  for (int32_t i = 0; i < 2002; ++i) {
    Frame();
    int32_t header = -1;
    const int32_t handle = OpenRecording(ZVString("recorder.rcd"), &header);
    ASSERT_NE(handle, -1) << "frame " << i;
    ZVFileSystem::Instance()->Close(handle);
    if (header != last) restarts.push_back(header);
    last = header;
  }
  EXPECT_EQ(restarts, (std::vector<int32_t>{0}));
}

// The game cursor, noting when it shows the wait image and which modes it
// is sent to.
class WaitWatchingCursor : public GS_Cursor {
 public:
  void SetWait() override {
    calls.push_back("wait");
    GS_Cursor::SetWait();
  }
  void SetToTemplate(uint32_t id, bool force) override {
    calls.push_back((id == ZVMakeID("Mini") ? std::string("Mini") : std::to_string(id)) + (force ? " forced" : ""));
    GS_Cursor::SetToTemplate(id, force);
  }
  std::vector<std::string> calls;
};

// An autosave frame shows the wait image while the game is written and
// returns the cursor to the mode it was in; other frames leave it alone.
TEST_F(GameFrameTest, AutosaveFramesShowTheWaitImageAndGiveTheModeBack) {
  TempHome home;
  auto* cursor = new WaitWatchingCursor;
  GE_Cursor::Instance(cursor);
  AddGSCursorTemplates();
  Start();
  gAutosaveConfig = 1;
  gFramesPerAutosave = 3;
  const uint32_t mini = ZVMakeID("Mini");
  cursor->SetToTemplate(mini, false);
  // The frame counter runs from 0: frames 1 and 4 are autosave frames.
  for (int32_t counter = 0; counter <= 5; ++counter) {
    SCOPED_TRACE(counter);
    cursor->calls.clear();
    Frame();
    const bool autosave = counter == 1 || counter == 4;
    EXPECT_EQ(cursor->calls, autosave ? (std::vector<std::string>{"wait", "Mini forced"}) : std::vector<std::string>{});
    EXPECT_EQ(cursor->GetCurrentTemplateID(), mini);
  }
  GE_Cursor::DeleteInstance();
}

// ---- game start

TEST_F(GameFrameTest, StartSeedsTheStreamSetsTheLocalPlayerAndRunsTheStartUpOncePerGame) {
  GenUnit* p0 = Palace(0);
  GenUnit* p1 = Palace(1);
  Palace(1, kBarePalace);
  Alloc(GEUNIT_KIND_BUILDING, kBuilding, 0);
  GetQuestData()->SetCurrentQuest(kQuest);
  GSNetworkData::Instance()->SetRandomSeed(4321);
  const std::vector<std::string> once = {"birth " + std::to_string(p0->GetAgentID()),
                                         "birth " + std::to_string(p1->GetAgentID()), "init", "quest"};
  ASSERT_NE(p0->GetAgentID(), 0);
  ASSERT_NE(p1->GetAgentID(), 0);

  LogCapture log;
  Start();
  EXPECT_EQ(RGSRnd().mSeed, 4321u);
  EXPECT_EQ(gc->GetLocalPlayerNum(), 0);
  EXPECT_EQ(level->GetLocalPlayerID(), 0);
  EXPECT_EQ(gc->GetFirstFrameStartup(), 0);
  EXPECT_EQ(sNotes, once);
  // The palace without a script is left out, and said so.
  EXPECT_NE(log.Text().find("has no script agent; skipped"), std::string::npos) << log.Text();
  Frames(3);
  EXPECT_EQ(sNotes, once);

  // The game ends; the next one runs them again.
  gc->EndScenario();
  gc->EnterPendingState();
  level.release();  // the runtime data deletes it
  GE_GplHost::SetServerLevel(nullptr);
  gc->ShutdownGame();
  gc->EnterPendingState();
  level.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
  GE_GplHost::SetServerLevel(level.get());
  level->CreatePlayer(0);
  GenUnit* again = Palace(0);
  InstallLevel(level.get());
  GetQuestData()->SetCurrentQuest(kQuest);
  sNotes.clear();
  Start();
  EXPECT_EQ(sNotes, (std::vector<std::string>{"birth " + std::to_string(again->GetAgentID()), "init", "quest"}));
}

TEST_F(GameFrameTest, TheQuestScriptAndTheGoalThreeRule) {
  struct Case {
    uint32_t quest;
    int32_t goal;
    bool questRuns, abe2Disabled;
  };
  const Case cases[] = {
      {QuestData::kNoQuest, 3, false, false},
      {kQuest, 3, true, true},
      {kQuest, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.goal));
    sNotes.clear();
    level->EnableUnitType(ZVMakeID("ABE2"));
    level->SetGoal(c.goal);
    GetQuestData()->SetCurrentQuest(c.quest);
    gc->SetLocalPlayer(0);
    gc->RunAtTimeOne();
    const std::vector<std::string> expected =
        c.questRuns ? std::vector<std::string>{"init", "quest"} : std::vector<std::string>{"init"};
    EXPECT_EQ(sNotes, expected);
    EXPECT_EQ(level->IsUnitTypeDisabled(ZVMakeID("ABE2")), c.abe2Disabled);
  }
}

// ---- the end of a game

// Notes its construction order and deletion; an item press ends the game.
class EndingController : public DialogController {
 public:
  EndingController(DialogView* view, GenUnit* unit, uint32_t extra, std::vector<std::string>* log)
      : DialogController(view, unit, extra), mLog(log) {}
  ~EndingController() override { mLog->push_back("deleted " + std::to_string(GetExtra())); }
  int32_t ButtonPressed(int32_t) override {
    GameController::Instance()->EndScenario();
    return 0;
  }

 private:
  std::vector<std::string>* mLog;
};

// A hot-key manager that tells when it goes.
class HotKeysProbe : public HotKeyManager {
 public:
  explicit HotKeysProbe(bool* deleted) : mDeleted(deleted) {}
  ~HotKeysProbe() override { *mDeleted = true; }

 private:
  bool* mDeleted;
};

TEST_F(GameFrameTest, AnItemPressEndsTheGameAndTheNextPassShutsItDown) {
  for (int32_t quit : {0, 1}) {
    SCOPED_TRACE(quit);
    if (gpRuntimeData == nullptr) {
      level.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
      GE_GplHost::SetServerLevel(level.get());
      level->CreatePlayer(0);
      InstallLevel(level.get());
    }
    std::vector<std::string> log;
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [&log](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) {
          return new EndingController(view, unit, extra, &log);
        });
    Start();
    DialogView* first = gc->CreateDialogView(ZVMakeID("KQ11"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 1);
    gc->CreateDialogView(ZVMakeID("KQ12"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 2);
    GenUnit* doomed = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0);
    const uint32_t doomedID = doomed->GetID();
    GenUnit* removed = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0);
    const uint32_t removedID = removed->GetID();
    GSNetworkData::Instance()->SetQuitAfterGame(quit);
    Frames(2);

    // A played frame deallocates the units removed during it ...
    onPass = [&] {
      if (removed != nullptr) level->AddToRemoveList(std::exchange(removed, nullptr));
    };
    Frame();
    EXPECT_EQ(level->FindUnitID(removedID), nullptr);

    // ... the frame that ends the game does not process the level, but
    // its interface passes go on to its end.
    int32_t passesAfter = -1;
    onPass = [&] {
      if (passesAfter < 0) {
        level->AddToRemoveList(doomed);
        gc->ButtonPressed(first, 5);
        EXPECT_EQ(gc->GetGameState(), GC::STATE_SHUTDOWN_TO_MENUS);
      }
      ++passesAfter;
    };
    const int32_t totalBefore = gTotalTime;
    Frame();
    onPass = nullptr;
    EXPECT_EQ(level->FindUnitID(doomedID), doomed);
    EXPECT_GT(passesAfter, 0);
    EXPECT_GT(gTotalTime, totalBefore);

    // The next pass of the main loop shuts the game down.
    gc->mSelectedUnit = doomed;
    gc->mHighlightedUnit = doomed;
    level.release();  // the runtime data deletes it
    GE_GplHost::SetServerLevel(nullptr);
    gpGSMiscSerializedGameData = new GSMiscSerializedGameData;
    gc->EnterPendingState();
    EXPECT_EQ(gc->GetGameState(), quit ? GC::STATE_SHUTDOWN_TO_QUIT : GC::STATE_SHUTDOWN_TO_MENUS);
    bool hotKeysDeleted = false;
    HotKeyManager::SetInstance(new HotKeysProbe(&hotKeysDeleted));
    gc->ShutdownGame();
    EXPECT_TRUE(hotKeysDeleted) << "the next game starts with the default hot keys";
    // The main frame and the message display, opened at the start, go first.
    EXPECT_EQ(log, (std::vector<std::string>{"deleted 0", "deleted 0", "deleted 1", "deleted 2"}));
    EXPECT_EQ(gc->GetDialogCount(), 0);
    EXPECT_EQ(gc->GetPendingGameState(), quit ? GC::STATE_QUIT : GC::STATE_SETUP_MENUS);
    EXPECT_EQ(gpRuntimeData, nullptr);
    EXPECT_EQ(gpGSMiscSerializedGameData, nullptr);
    // The units going with the level take the selection and highlight
    // along: nothing is left pointing into it.
    EXPECT_EQ(gc->mSelectedUnit, nullptr);
    EXPECT_EQ(gc->mHighlightedUnit, nullptr);
    if (quit == 0) {
      gc->EnterPendingState();  // back at the menus for the next round
    }
  }
}

}  // namespace gameframetest

namespace gameframetest {

// Leaving the game in the middle of a camp move ends it before the level
// goes: the cursor is back at selection without a price and the guild
// panel hears of it. Nothing was paid, so nothing is owed.
TEST_F(GameFrameTest, LeavingTheGameEndsACampMove) {
  Start();
  GenUnit* camp = Palace(0);
  const uint32_t campID = camp->GetID();
  GS_Cursor* cursor = GS_Cursor::Instance();
  cursor->SetToTemplate(ZVMakeID("Move"), false);
  cursor->SetCost(100);
  ASSERT_TRUE(StartConstructionDragUnit(level.get(), kPalace));
  cursor->SetTargetUnitID(static_cast<int32_t>(campID));
  gc->mChanges.clear();
  gc->EndScenario();
  gc->EnterPendingState();
  level.release();  // the runtime data deletes it
  GE_GplHost::SetServerLevel(nullptr);
  gc->ShutdownGame();
  EXPECT_EQ(cursor->GetCurrentTemplateID(), ZVMakeID("Sele"));
  EXPECT_EQ(cursor->GetCost(), 0);
  EXPECT_NE(std::find(gc->mChanges.begin(), gc->mChanges.end(),
                      GSObjectChange{campID, STATE_CHANGE_UNIT, ATTRIB_SC_COMPLETED_CAMP_MOVE, 0}),
            gc->mChanges.end());
  GE_Cursor::DeleteInstance();
}

}  // namespace gameframetest
