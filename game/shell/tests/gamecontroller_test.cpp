#include "gamecontroller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "blank_dialog_manager.h"
#include "dialogview.h"
#include "game_misc_globals.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_managers.h"
#include "ge_soundmanager.h"
#include "gs_seamlog.h"
#include "gsnetworkdata.h"
#include "gsruntimedata.h"
#include "interfacecontroller.h"
#include "interfacefactory.h"
#include "log_capture.h"
#include "mainframe_views.h"
#include "platform_folders.h"
#include "questdata.h"
#include "resource_env.h"
#include "rgsfreestyletemplate.h"
#include "zvfourcc.h"

namespace {

using GC = GameController;

// Records the pause switches the controller sends.
class PauseRecorder : public GE_SoundManager {
 public:
  void PauseAll(bool pause, uint32_t key) override {
    calls.push_back(pause ? 1 : 0);
    keys.push_back(key);
    if (tell) fprintf(stderr, "pause %d\n", pause ? 1 : 0);
  }
  bool tell = false;  // to stderr as well, for death tests
  std::vector<int> calls;
  std::vector<uint32_t> keys;
};

class GameControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GC::SetInstance(new GC());
    sounds = new PauseRecorder();
    GE_SoundManager::SetInstance(sounds);
  }
  void TearDown() override {
    GC::DeleteInstance();
    DialogViewManager::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    GE_SoundManager::Delete();
  }
  // Walks the controller into a state along requests the table allows.
  static void Reach(GC* gc, GC::GAME_STATE state) {
    std::vector<GC::GAME_STATE> path;
    switch (state) {
      case GC::STATE_NONE: break;
      case GC::STATE_SETUP_MENUS: path = {GC::STATE_SETUP_MENUS}; break;
      case GC::STATE_STARTING: path = {GC::STATE_SETUP_MENUS, GC::STATE_STARTING}; break;
      case GC::STATE_PLAYING: path = {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING}; break;
      case GC::STATE_SHUTDOWN_TO_MENUS:
        path = {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING, GC::STATE_SETUP_MENUS};
        break;
      case GC::STATE_SHUTDOWN_TO_LOAD:
        path = {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING, GC::STATE_PAUSED, GC::STATE_STARTING};
        break;
      case GC::STATE_SHUTDOWN_TO_QUIT:
        path = {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING, GC::STATE_QUIT};
        break;
      case GC::STATE_PAUSED: path = {GC::STATE_PAUSED}; break;
      case GC::STATE_GAME_OVER:
        path = {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING, GC::STATE_GAME_OVER};
        break;
      case GC::STATE_QUIT: path = {GC::STATE_QUIT}; break;
    }
    for (GC::GAME_STATE request : path) {
      gc->SetGameState(request);
      gc->EnterPendingState();
    }
    ASSERT_EQ(gc->GetGameState(), state);
  }
  PauseRecorder* sounds = nullptr;
};

// Every (request, current) pair the table allows: the pending state it
// records and the sound switch it sends (-1 none, 0 resume, 1 pause).
TEST_F(GameControllerTest, TransitionTable) {
  struct Case {
    GC::GAME_STATE request, current, pending;
    int sound;
  };
  const Case cases[] = {
      {GC::STATE_SETUP_MENUS, GC::STATE_NONE, GC::STATE_SETUP_MENUS, -1},
      {GC::STATE_SETUP_MENUS, GC::STATE_SHUTDOWN_TO_MENUS, GC::STATE_SETUP_MENUS, -1},
      {GC::STATE_SETUP_MENUS, GC::STATE_GAME_OVER, GC::STATE_SETUP_MENUS, -1},
      {GC::STATE_SETUP_MENUS, GC::STATE_PLAYING, GC::STATE_SHUTDOWN_TO_MENUS, -1},
      {GC::STATE_SETUP_MENUS, GC::STATE_PAUSED, GC::STATE_SHUTDOWN_TO_MENUS, -1},
      {GC::STATE_STARTING, GC::STATE_SETUP_MENUS, GC::STATE_STARTING, -1},
      {GC::STATE_STARTING, GC::STATE_SHUTDOWN_TO_LOAD, GC::STATE_STARTING, -1},
      {GC::STATE_STARTING, GC::STATE_PAUSED, GC::STATE_SHUTDOWN_TO_LOAD, -1},
      {GC::STATE_PLAYING, GC::STATE_STARTING, GC::STATE_PLAYING, -1},
      {GC::STATE_PLAYING, GC::STATE_PAUSED, GC::STATE_PLAYING, 0},
      {GC::STATE_PAUSED, GC::STATE_NONE, GC::STATE_PAUSED, 1},
      {GC::STATE_PAUSED, GC::STATE_PLAYING, GC::STATE_PAUSED, 1},
      {GC::STATE_GAME_OVER, GC::STATE_PLAYING, GC::STATE_GAME_OVER, 1},
      {GC::STATE_QUIT, GC::STATE_PLAYING, GC::STATE_SHUTDOWN_TO_QUIT, -1},
      {GC::STATE_QUIT, GC::STATE_PAUSED, GC::STATE_SHUTDOWN_TO_QUIT, -1},
      {GC::STATE_QUIT, GC::STATE_SETUP_MENUS, GC::STATE_QUIT, -1},
      {GC::STATE_QUIT, GC::STATE_GAME_OVER, GC::STATE_QUIT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.request) + " from " + std::to_string(c.current));
    GC gc;
    Reach(&gc, c.current);
    sounds->calls.clear();
    sounds->keys.clear();
    gc.SetGameState(c.request);
    EXPECT_EQ(gc.GetPendingGameState(), c.pending);
    EXPECT_EQ(gc.GetGameState(), c.current);  // only the main loop moves it
    EXPECT_EQ(sounds->calls, c.sound < 0 ? std::vector<int>{} : std::vector<int>{c.sound});
    if (c.sound >= 0) {
      EXPECT_EQ(sounds->keys, std::vector<uint32_t>{0u});
    }
  }
}

// Requests that change nothing and switch no sound: the current state, and
// a second request for what is already pending (two victories of the local
// player in one frame ask for 8 twice, two end-pause commands in one paused
// frame ask for 3 twice).
TEST_F(GameControllerTest, IgnoredRequests) {
  struct Case {
    GC::GAME_STATE current, first, again, pending;
  };
  const Case cases[] = {
      {GC::STATE_PLAYING, GC::STATE_NONE, GC::STATE_PLAYING, GC::STATE_NONE},
      {GC::STATE_PLAYING, GC::STATE_PAUSED, GC::STATE_PAUSED, GC::STATE_PAUSED},
      {GC::STATE_PLAYING, GC::STATE_GAME_OVER, GC::STATE_GAME_OVER, GC::STATE_GAME_OVER},
      {GC::STATE_PAUSED, GC::STATE_PLAYING, GC::STATE_PLAYING, GC::STATE_PLAYING},
      {GC::STATE_STARTING, GC::STATE_PLAYING, GC::STATE_PLAYING, GC::STATE_PLAYING},
      {GC::STATE_NONE, GC::STATE_SETUP_MENUS, GC::STATE_SETUP_MENUS, GC::STATE_SETUP_MENUS},
      {GC::STATE_SETUP_MENUS, GC::STATE_QUIT, GC::STATE_QUIT, GC::STATE_QUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.again) + " again from " + std::to_string(c.current));
    GC gc;
    Reach(&gc, c.current);
    if (c.first != GC::STATE_NONE) gc.SetGameState(c.first);
    sounds->calls.clear();
    gc.SetGameState(c.again);
    EXPECT_EQ(gc.GetPendingGameState(), c.pending);
    EXPECT_EQ(gc.GetGameState(), c.current);
    EXPECT_TRUE(sounds->calls.empty());
  }
}

TEST_F(GameControllerTest, RefusedRequestsStop) {
  struct Case {
    GC::GAME_STATE request, current;
  };
  const Case cases[] = {
      {GC::STATE_SETUP_MENUS, GC::STATE_STARTING},
      {GC::STATE_SETUP_MENUS, GC::STATE_SHUTDOWN_TO_QUIT},
      {GC::STATE_STARTING, GC::STATE_PLAYING},
      {GC::STATE_STARTING, GC::STATE_NONE},
      {GC::STATE_PLAYING, GC::STATE_SETUP_MENUS},
      {GC::STATE_GAME_OVER, GC::STATE_PAUSED},
      {GC::STATE_SHUTDOWN_TO_MENUS, GC::STATE_PLAYING},
      {GC::STATE_SHUTDOWN_TO_LOAD, GC::STATE_PAUSED},
      {GC::STATE_SHUTDOWN_TO_QUIT, GC::STATE_NONE},
      {GC::STATE_NONE, GC::STATE_PLAYING},  // also while nothing (0) is pending
      {static_cast<GC::GAME_STATE>(10), GC::STATE_PLAYING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.request) + " from " + std::to_string(c.current));
    GC gc;
    Reach(&gc, c.current);
    EXPECT_DEATH(gc.SetGameState(c.request), "debug_chk");
  }
}

TEST_F(GameControllerTest, RefusedGameOverPausesTheSoundsFirst) {
  GC gc;
  Reach(&gc, GC::STATE_SETUP_MENUS);
  sounds->tell = true;
  EXPECT_DEATH(gc.SetGameState(GC::STATE_GAME_OVER), "pause 1(.|\n)*debug_chk");
}

// A controller that answers presses from a script of answers and records
// what it is told.
class ScriptedController : public DialogController {
 public:
  ScriptedController(DialogView* view, GenUnit* unit, uint32_t extra, std::vector<std::string>* log)
      : DialogController(view, unit, extra), mLog(log) {}
  ~ScriptedController() override { mLog->push_back("deleted " + std::to_string(GetExtra())); }
  void Init() override { mLog->push_back("init " + std::to_string(GetExtra())); }
  int32_t ButtonPressed(int32_t item) override { return item == 99 ? 1 : 0; }
  void ObjectChanged(uint32_t id, int32_t, uint32_t code, uint32_t) override {
    mLog->push_back("changed " + std::to_string(GetExtra()) + " " + std::to_string(id) + " " + std::to_string(code));
    GS_LogSeamCall("controller " + std::to_string(GetExtra()) + " ObjectChanged " + std::to_string(id));
  }
  // A text for item 7 only.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override {
    if (item != 7) return 0;
    text = ZVString(("tip " + std::to_string(GetExtra()) + " " + std::to_string(subItem)).c_str());
    return 1;
  }

 private:
  std::vector<std::string>* mLog;
};

// Every dialog opened from now on gets a scripted controller logging into
// log.
void MakeScriptedControllers(std::vector<std::string>* log) {
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [log](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) {
        return new ScriptedController(view, unit, extra, log);
      });
}

TEST_F(GameControllerTest, DialogRegistry) {
  std::vector<std::string> log;
  MakeScriptedControllers(&log);
  GC* gc = GC::Instance();
  DialogView* a = gc->CreateDialogView(ZVMakeID("KQ36"), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 1);
  DialogView* b = gc->CreateDialogView(ZVMakeID("KQ88"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 2);
  EXPECT_EQ(a->GetDialogID(), ZVMakeID("KQ36"));
  EXPECT_EQ(gc->GetDialogController(a)->GetExtra(), 1u);
  EXPECT_EQ(gc->GetDialogController(b)->GetView(), b);
  EXPECT_EQ(DialogViewManager::Instance()->IsModalPresent(nullptr), 1);
  EXPECT_EQ(DialogViewManager::Instance()->IsModalPresent(a), 0);

  gc->ObjectChanged(5, STATE_CHANGE_PLAYER, 0x09435358, 12);
  gc->ButtonPressed(a, 3);  // answered 0: stays open
  EXPECT_EQ(gc->GetDialogCount(), 2);
  gc->ButtonPressed(a, 99);  // answered nonzero: closed and its controller deleted
  EXPECT_EQ(gc->GetDialogCount(), 1);
  EXPECT_EQ(gc->GetDialogController(a), nullptr);
  EXPECT_EQ(DialogViewManager::Instance()->GetViewCount(), 1);
  gc->DeleteDialog(b);
  EXPECT_EQ(DialogViewManager::Instance()->GetViewCount(), 0);
  const std::string tick = std::to_string(0x09435358u);
  const std::vector<std::string> expected = {"init 1",           "init 2",    "changed 1 5 " + tick,
                                             "changed 2 5 " + tick, "deleted 1", "deleted 2"};
  EXPECT_EQ(log, expected);
  DialogView stray(ZVMakeID("KQ11"));
  EXPECT_DEATH(gc->DeleteDialog(&stray), "debug_chk");
  EXPECT_DEATH(gc->ButtonPressed(&stray, 1), "debug_chk");
  gc->DeleteAllDialogs();  // the controllers log into this test's log
}

// A dialog without a controller row or without a template opens nothing:
// one log line, no view, no controller, the registry as it was. The row is
// asked before any view is made.
TEST_F(GameControllerTest, ADialogThatCannotOpenLeavesNothing) {
  std::vector<std::string> log;
  GC* gc = GC::Instance();
  BlankDialogs::Current()->missing.insert(ZVMakeID("KQzz"));
  const struct {
    const char* id;
    bool scripted;  // every identifier has a row
    const char* line;
  } cases[] = {{"KQzz", true, "CreateDialogView: Couldn't load ZVDialog KQzz\r\n"},
               {"KQzy", false, "CreateDialogView: no controller for dialog KQzy\r\n"},
               {"KQzz", false, "CreateDialogView: no controller for dialog KQzz\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.scripted)
      MakeScriptedControllers(&log);
    else
      InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    gc->CreateDialogView(ZVMakeID("KQ36"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 1);
    const int32_t before = gc->GetDialogCount();
    EXPECT_EQ(before, 1);  // scripted, or the table's own row
    GS_ClearSeamCallLog();
    log.clear();
    LogCapture capture;
    const uint32_t id = ZVMakeID(c.id[0], c.id[1], c.id[2], c.id[3]);
    EXPECT_EQ(gc->CreateDialogView(id, nullptr, DialogViewManager::CREATE_VIEW_MODAL, 2), nullptr);
    EXPECT_EQ(LogCapture::Text(), c.line);
    EXPECT_EQ(gc->GetDialogCount(), before);
    EXPECT_EQ(DialogViewManager::Instance()->GetViewCount(), gc->GetDialogCount());
    EXPECT_EQ(DialogViewManager::Instance()->IsModalPresent(nullptr), 0);
    EXPECT_TRUE(log.empty());  // no controller made
    // Nor a view: the row is asked first.
    if (!c.scripted) {
      EXPECT_TRUE(GS_SeamCallLog().empty());
    }
    gc->DeleteAllDialogs();
  }
}

// Notices reach the controllers in registry order, then the game views
// from the first to the last, once the views exist.
TEST_F(GameControllerTest, NoticesReachControllersThenTheViews) {
  std::vector<std::string> log;
  MakeScriptedControllers(&log);
  GC* gc = GC::Instance();
  // The engine's interface, which the frame below needs, comes before the
  // first view: it replaces the dialog manager.
  GE_GlobalData::Instance();
  BlankDialogsOverInterface();
  for (uint32_t extra : {1u, 2u})
    gc->CreateDialogView(ZVMakeID("KQ36"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, extra);
  GS_ClearSeamCallLog();
  gc->ObjectChanged(5, STATE_CHANGE_UNIT, 77, 8);
  EXPECT_EQ(GS_SeamCallLog(),
            (std::vector<std::string>{"controller 1 ObjectChanged 5", "controller 2 ObjectChanged 5"}));

  // The views hear of a name change of the unit they follow by stopping
  // their cycling, which unchecks the frame's cycling button.
  EngineResourceEnv env;
  env.Open();
  {
    std::unique_ptr<GE_Level> level(Level_Create(640, 640, 0, nullptr));
    MainFrameViews frame(level.get(),
                         {{2003, {0, 0, 320, 200}}, {2002, {320, 0, 400, 60}}, {2001, {320, 60, 384, 124}}});
    ASSERT_NE(frame.Make(), nullptr);
    for (uint32_t id : {0u, 1u}) {
      GSGameView* view = gGameviewControllerInstance->FindID(id);
      view->GetGameView()->SetTrack(5);
      view->StartCycling();
    }
    GS_ClearSeamCallLog();
    gc->ObjectChanged(5, STATE_CHANGE_UNIT, ATTRIB_SC_NAME_CHANGED, 0);
    // Each view unchecks the button and clears the followed unit's name.
    const std::string uncheck = "DialogView::SendItemMessage 1016 11 0";
    const std::string clearName = "DialogView::SendItemMessage 4467 92 0";
    EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"controller 1 ObjectChanged 5", "controller 2 ObjectChanged 5",
                                                          uncheck, clearName, uncheck, clearName}));
    for (uint32_t id : {0u, 1u}) EXPECT_FALSE(gGameviewControllerInstance->FindID(id)->IsCycling()) << id;
  }
  env.Close();
  gc->DeleteAllDialogs();
}

// A dialog item's tooltip comes from its controller only while playing, for
// a registered view, and not behind another dialog's modal view.
TEST_F(GameControllerTest, DialogItemTooltip) {
  std::vector<std::string> log;
  MakeScriptedControllers(&log);
  GC* gc = GC::Instance();
  Reach(gc, GC::STATE_PLAYING);
  DialogView* panel = gc->CreateDialogView(ZVMakeID("KQ36"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 1);
  ZVString text;
  EXPECT_EQ(gc->GetTooltip(panel, 7, 2, text), 1);
  EXPECT_STREQ(text._trueDataPtr(), "tip 1 2");
  EXPECT_EQ(gc->GetTooltip(panel, 8, -1, text), 0);  // the controller's own 0
  DialogView stray(ZVMakeID("KQ11"));
  EXPECT_EQ(gc->GetTooltip(&stray, 7, -1, text), 0);

  DialogView* modal = gc->CreateDialogView(ZVMakeID("KQ88"), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 2);
  EXPECT_EQ(gc->GetTooltip(panel, 7, -1, text), 0);
  EXPECT_EQ(gc->GetTooltip(modal, 7, -1, text), 1);  // the modal view itself

  gc->SetGameState(GC::STATE_PAUSED);
  gc->EnterPendingState();
  EXPECT_EQ(gc->GetTooltip(modal, 7, -1, text), 0);
  gc->DeleteAllDialogs();
}

TEST_F(GameControllerTest, InterfacePassRunsTheInstalledWork) {
  GC* gc = GC::Instance();
  gc->ProcessInterface();  // nothing installed: nothing happens
  int passes = 0;
  gc->SetInterfacePass([&passes] { ++passes; });
  gc->ProcessInterface();
  gc->ProcessInterface();
  EXPECT_EQ(passes, 2);
}

TEST_F(GameControllerTest, EndScenarioWritesStateFourAtOnce) {
  GC* gc = GC::Instance();
  Reach(gc, GC::STATE_PLAYING);
  gc->SetFrameCounter(40);
  gc->SetFirstFrameStartup(0);
  gc->EndScenario();
  EXPECT_EQ(gc->GetGameState(), GC::STATE_SHUTDOWN_TO_MENUS);
  EXPECT_EQ(gc->GetPendingGameState(), GC::STATE_SHUTDOWN_TO_MENUS);
  EXPECT_EQ(gc->GetFrameCounter(), 0);
  EXPECT_EQ(gc->GetFirstFrameStartup(), 1);
}

TEST_F(GameControllerTest, LocalPlayerNeedsAClientLevel) {
  GC* gc = GC::Instance();
  EXPECT_EQ(gc->GetLocalPlayerNum(), -1);
  EXPECT_EQ(gc->GetLocalPlayer(), nullptr);
  EXPECT_DEATH(gc->SetLocalPlayer(2), "debug_chk");
  // A client level without the local player is a broken game.
  GE_RuntimeData::SetInstance(new GE_RuntimeData());
  gpRuntimeData->SpawnClientLevel(new GE_Level(64, 64, 0, nullptr));
  gc->SetLocalPlayer(2);
  EXPECT_DEATH(gc->GetLocalPlayer(), "debug_chk");
  GE_RuntimeData::DeleteInstance();
}

// A level whose deletion the test sees.
class WatchedLevel : public GE_Level {
 public:
  WatchedLevel(int32_t cells, bool* gone) : GE_Level(cells * 32, cells * 32, 0, nullptr), mGone(gone) {}
  ~WatchedLevel() override { *mGone = true; }

 private:
  bool* mGone;
};

// Each kind installs fresh run-time data (the previous one goes with its
// levels) whose server level the monster player sees whole, and asks for 2.
TEST_F(GameControllerTest, ChangeLevelInstallsFreshRuntimeData) {
  struct Case {
    GC::CHANGE_LEVEL_TYPE kind;
    bool client;
  };
  const Case cases[] = {{GC::CHANGE_LEVEL_0, true}, {GC::CHANGE_LEVEL_2, false}, {GC::CHANGE_LEVEL_3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    bool oldGone = false, newGone = false;
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetServerLevel(new WatchedLevel(4, &oldGone));
    GC gc;
    Reach(&gc, GC::STATE_SETUP_MENUS);
    auto* level = new WatchedLevel(6, &newGone);
    gc.ChangeLevel(level, c.kind);
    EXPECT_TRUE(oldGone);
    ASSERT_NE(dynamic_cast<GSRuntimeData*>(gpRuntimeData), nullptr);
    EXPECT_EQ(gpRuntimeData->GetServerLevel(), level);
    EXPECT_EQ(gpRuntimeData->GetClientLevel(), c.client ? level : nullptr);
    EXPECT_EQ(gc.GetPendingGameState(), GC::STATE_STARTING);
    for (LongPoint cell : {LongPoint{0, 0}, LongPoint{5, 0}, LongPoint{2, 3}, LongPoint{5, 5}}) {
      EXPECT_TRUE(level->GetMap()->IsCellRevealed(&cell, GSRuntimeData::kMonsterPlayerMask));
      EXPECT_FALSE(level->GetMap()->IsCellRevealed(&cell, 1));
    }
    GE_RuntimeData::DeleteInstance();
    EXPECT_TRUE(newGone);
  }
  GC gc;
  Reach(&gc, GC::STATE_SETUP_MENUS);
  bool gone = false;
  WatchedLevel level(2, &gone);
  EXPECT_DEATH(gc.ChangeLevel(&level, GC::CHANGE_LEVEL_1), "debug_chk");
}

// Restarting ends the game like EndScenario and picks the menu by the
// current quest's game type: an epic quest its start menu, a free-style
// game the main menu with the free-style settings it was made from, any
// other type leaves the menu alone.
class RestartScenarioTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    GE_SoundManager::SetInstance(new PauseRecorder());
    savedGlobal = RGSFreeStyleTemplate::globalTemplate;
  }
  void TearDown() override {
    RGSFreeStyleTemplate::globalTemplate = savedGlobal;
    DeleteQuestData();
    GSNetworkData::ResetInstance();
    GE_SoundManager::Delete();
    PlatformFolders::TearDown();
  }
  RGSFreeStyleTemplate savedGlobal;
};

TEST_F(RestartScenarioTest, PicksTheMenuByGameType) {
  struct Case {
    const char* what;
    bool freeStyle;
    int32_t option;
    uint32_t menu;
  };
  const Case cases[] = {
      {"epic quest", false, 0, ZVMakeID("KQ44")},
      {"free-style", true, 0, ZVMakeID("KQ29")},
      {"free-style option 2", true, 2, ZVMakeID("KQ01")},
  };
  const uint32_t quest = ZVMakeID("QST1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuestData* quests = GetQuestData();
    quests->SetCurrentQuest(quest);
    ASSERT_TRUE(quests->IsQuest(quest));  // adds its template
    quests->GetTemplate(quest)->SetKind(c.freeStyle ? 1 : 0);
    quests->GetFreeStyleTemplate().SetSeed(7);
    quests->GetFreeStyleTemplate().SetOption(c.option);
    RGSFreeStyleTemplate::globalTemplate.SetSeed(99);
    GSNetworkData::Instance()->SetPlayMode(1);

    GC gc;
    for (GC::GAME_STATE s : {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING}) {
      gc.SetGameState(s);
      gc.EnterPendingState();
    }
    gc.GetInterfaceController()->SetCurrentMenu(ZVMakeID("KQ01"));
    gc.SetFrameCounter(12);
    gc.RestartScenario();
    EXPECT_EQ(gc.GetGameState(), GC::STATE_SHUTDOWN_TO_MENUS);
    EXPECT_EQ(gc.GetPendingGameState(), GC::STATE_SHUTDOWN_TO_MENUS);
    EXPECT_EQ(GSNetworkData::Instance()->GetPlayMode(), 0);
    EXPECT_EQ(gc.GetFrameCounter(), 0);
    EXPECT_EQ(gc.GetInterfaceController()->GetCurrentMenu(), c.menu);
    const bool restored = c.freeStyle && c.option < 2;
    EXPECT_EQ(RGSFreeStyleTemplate::globalTemplate.GetSeed(), restored ? 7 : 99);
    if (restored) {
      EXPECT_EQ(RGSFreeStyleTemplate::globalTemplate, quests->GetFreeStyleTemplate());
    }
    DeleteQuestData();
  }
}

}  // namespace
