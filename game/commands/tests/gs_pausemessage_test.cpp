#include "gs_pausemessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blank_dialogs.h"
#include "dialogview.h"
#include "gs_commandprobe.h"
#include "interfacefactory.h"
#include "log_capture.h"
#include "zvfourcc.h"

namespace {

using GC = GameController;

// The dialogs opened through the controller while it lives.
class OpenedDialogs {
 public:
  OpenedDialogs() {
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [this](uint32_t id, DialogView* view, GenUnit* unit, uint32_t extra) {
          ids.push_back(id);
          return new DialogController(view, unit, extra);
        });
  }
  ~OpenedDialogs() { InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr); }
  OpenedDialogs(const OpenedDialogs&) = delete;
  OpenedDialogs& operator=(const OpenedDialogs&) = delete;

  std::vector<uint32_t> ids;
};

// Single-player: the pause begins the frame after it was asked for and opens
// the options page; the end sent while paused runs in the next frame's poll
// with the speed and the autosave interval it carries.
TEST(PauseProtocol, BeginsTheNextFrameAndEndsWithTheCarriedSpeed) {
  GC* c = PlayingController();
  GSMessageManager& m = *GSMessageManager::Instance();
  m.InitMessageManager();
  OpenedDialogs opened;
  gGameSpeedNew = 80;
  gAutosaveConfig = 3;
  gFramesPerAutosave = 500;
  RunGameFrame(m, 0, [&] { SendPauseGame(nullptr, PAUSEGAME_BEGIN, m.GetLocalID(), ZVString(), 0); });
  EXPECT_EQ(c->GetPendingGameState(), GC::STATE_NONE);
  RunGameFrame(m, 1);
  EXPECT_EQ(c->GetPendingGameState(), GC::STATE_PAUSED);
  EXPECT_EQ(m.GetPausingPlayer(), static_cast<int32_t>(m.GetLocalID()));
  EXPECT_EQ(opened.ids, std::vector<uint32_t>({ZVMakeID("KQ36")}));

  RunGameFrame(m, 2, [&] { SendPauseGame(nullptr, PAUSEGAME_END, m.GetLocalID(), ZVString(), 0); });
  gGameSpeedNew = 50;
  EXPECT_EQ(c->GetGameState(), GC::STATE_PAUSED);
  RunGameFrame(m, 3);
  EXPECT_EQ(c->GetPendingGameState(), GC::STATE_PLAYING);
  EXPECT_EQ(m.GetPausingPlayer(), -1);
  EXPECT_EQ(m.GetTimePerFrame(), 80);
  EXPECT_EQ(gGameSpeedNew, 80);
  EXPECT_EQ(gFramesPerAutosave, 12000);

  m.CleanUpMessageManager();
  GC::DeleteInstance();
  gAutosaveConfig = 0;
  gFramesPerAutosave = 0;
}

TEST(PauseProtocol, TheOptionsPageFollowsTheFlagsAndOthersSeeTheMessageBox) {
  struct Case {
    uint32_t player, flags;
    uint32_t opened;  // 0: the paused box
  };
  const Case cases[] = {{1, 0, ZVMakeID("KQ36")}, {1, 1, ZVMakeID("KQ88")}, {2, 0, 0}};
  for (const Case& c : cases) {
    GC* controller = PlayingController();
    GSManagerProbe m;
    m.InitMessageManager();
    DialogView frame(ZVMakeID("KQMK"));
    gMainFrameDialogView = &frame;
    OpenedDialogs opened;
    m.HandleBeginPause(c.player, c.flags, true);
    EXPECT_EQ(controller->GetPendingGameState(), GC::STATE_PAUSED);
    if (c.opened) {
      EXPECT_EQ(opened.ids, std::vector<uint32_t>({c.opened}));
      EXPECT_TRUE(ItemMessagesOf(&frame).empty());
    } else {
      EXPECT_EQ(opened.ids.size(), 1u);  // the paused box only
      EXPECT_NE(gGenericMessageDialogView, nullptr);
      EXPECT_EQ(ItemMessagesOf(&frame), std::vector<GSItemMessage>({{9005, 10, 1, 0}}));
    }
    // A pause already asked for is not begun again.
    m.HandleBeginPause(3, 0, true);
    EXPECT_EQ(m.GetPausingPlayer(), static_cast<int32_t>(c.player));
    gMainFrameDialogView = nullptr;
    m.CleanUpMessageManager();
    GC::DeleteInstance();
    gGenericMessageDialogView = nullptr;
  }
}

// What the poll makes of the pausing player's frameless bundle queued
// behind two normal ones: only pause messages of that player run, a bad
// speed or autosave interval is not taken, and the normal bundles stay
// first in their order.
TEST(PauseProtocol, ThePollRunsOnlyTheFramelessPauseMessages) {
  struct Case {
    const char* name;
    int32_t type;  // 9: a pause message
    int32_t action;
    uint32_t sender;
    uint32_t speed;
    uint32_t autosave;
    bool ends;
    int32_t timePerFrame;
    int32_t framesPerAutosave;
  };
  const Case cases[] = {
      {"end", 9, 1, 1, 80, 700, true, 80, 700},
      {"action 2", 9, 2, 1, 80, 700, false, 50, 500},
      {"action 3", 9, 3, 1, 80, 700, false, 50, 500},
      {"too fast", 9, 1, 1, 5, 700, true, 50, 700},
      {"too slow", 9, 1, 1, 300, 700, true, 50, 700},
      {"negative autosave", 9, 1, 1, 80, 0xFFFFFFFFu, true, 80, 500},
      {"another player's", 9, 1, 2, 80, 700, false, 50, 500},
      {"cheat", 1008, 0, 1, 0, 0, false, 50, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GC* controller = PlayingController();
    GSManagerProbe m;
    m.InitMessageManager();
    gFramesPerAutosave = 500;
    gGameSpeedNew = 50;
    m.HandleBeginPause(1, 0, false);
    controller->EnterPendingState();
    BundleQueue* queue = m.FindQueue(1);
    ASSERT_NE(queue, nullptr);
    for (int32_t frame : {5, 6}) queue->pushBack(UseCountedHandle<MessageBundle>(new MessageBundle(1, frame, 0)));
    UseCountedHandle<MessageBundle> frameless(new MessageBundle(1, 0, 0));
    if (c.type == PauseGameMessage::kTypeID)
      frameless->PushMessage(UseCountedHandle<Message>(new PauseGameMessage(
          static_cast<PAUSEGAME_ACTION>(c.action), c.sender, ZVString(), 0, c.speed, c.autosave)));
    else
      frameless->PushMessage(UseCountedHandle<Message>(new CommandProbe(c.type, {0, 0})));
    queue->pushBack(frameless);
    LogCapture log;
    m.PollForEndPause();

    EXPECT_EQ(controller->GetPendingGameState(), c.ends ? GC::STATE_PLAYING : GC::STATE_NONE);
    EXPECT_EQ(m.GetPausingPlayer(), c.ends ? -1 : 1);
    EXPECT_EQ(m.GetTimePerFrame(), c.timePerFrame);
    EXPECT_EQ(gGameSpeedNew, c.timePerFrame);
    EXPECT_EQ(gFramesPerAutosave, c.framesPerAutosave);
    EXPECT_EQ(log.Text().find("Decoding CHEAT"), std::string::npos);
    ASSERT_EQ(queue->entries(), 2u);
    EXPECT_EQ((*queue)[0]->GetFrameNum(), 5);
    EXPECT_EQ((*queue)[1]->GetFrameNum(), 6);
    m.CleanUpMessageManager();
    GC::DeleteInstance();
  }
  gFramesPerAutosave = 0;
}

// Returning to the menus from the pause ends the game's messaging inside
// the poll; the poll must not touch the deleted queues afterwards.
TEST(PauseProtocol, ReturningToTheMenusFromThePollEndsTheMessaging) {
  GC* controller = PlayingController();
  GSManagerProbe m;
  m.InitMessageManager();
  m.HandleBeginPause(1, 0, false);
  controller->EnterPendingState();
  BundleQueue* queue = m.FindQueue(1);
  queue->pushBack(UseCountedHandle<MessageBundle>(new MessageBundle(1, 5, 0)));
  UseCountedHandle<MessageBundle> frameless(new MessageBundle(1, 0, 0));
  frameless->PushMessage(
      UseCountedHandle<Message>(new PauseGameMessage(PAUSEGAME_END_AND_RETURN, 1, ZVString(), 0, 50, 0)));
  queue->pushBack(frameless);
  m.PollForEndPause();
  EXPECT_EQ(controller->GetPendingGameState(), GC::STATE_SHUTDOWN_TO_MENUS);
  EXPECT_EQ(m.FindQueue(1), nullptr);
  GC::DeleteInstance();
}

}  // namespace
