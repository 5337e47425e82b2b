#include "gamecontroller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogview.h"
#include "ge_soundmanager.h"
#include "gs_seamlog.h"
#include "interfacefactory.h"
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

TEST_F(GameControllerTest, IgnoredRequests) {
  GC gc;
  Reach(&gc, GC::STATE_PLAYING);
  gc.SetGameState(GC::STATE_PLAYING);  // the current state
  EXPECT_EQ(gc.GetPendingGameState(), GC::STATE_NONE);
  gc.SetGameState(GC::STATE_PAUSED);
  sounds->calls.clear();
  gc.SetGameState(GC::STATE_PAUSED);  // 7 while 7 is pending
  EXPECT_EQ(gc.GetPendingGameState(), GC::STATE_PAUSED);
  EXPECT_TRUE(sounds->calls.empty());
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
      {GC::STATE_NONE, GC::STATE_PLAYING},
      {static_cast<GC::GAME_STATE>(10), GC::STATE_PLAYING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.request) + " from " + std::to_string(c.current));
    GC gc;
    Reach(&gc, c.current);
    EXPECT_DEATH(gc.SetGameState(c.request), "debug_chk");
  }
  // A request for the state already pending.
  GC gc;
  Reach(&gc, GC::STATE_STARTING);
  gc.SetGameState(GC::STATE_PLAYING);
  EXPECT_DEATH(gc.SetGameState(GC::STATE_PLAYING), "debug_chk");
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
  }

 private:
  std::vector<std::string>* mLog;
};

TEST_F(GameControllerTest, DialogRegistry) {
  std::vector<std::string> log;
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [&log](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) {
        return new ScriptedController(view, unit, extra, &log);
      });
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
}

}  // namespace
