// A quit request (SDL's quit event: the window's close box, SIGTERM,
// SIGINT) taken down through the main loop wherever it finds the game, and
// the end of a replay taken the same way: the loop ends within two passes,
// a game that exists is shut down once, and the request stays pending, so
// the promotion pictures that follow wait for nothing.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "mainloop_fixture.h"
#include "gs_seamlog.h"
#include "messagemanager.h"
#include "recorder_writer.h"
#include "researchcontroller.h"
#include "smnu_writer.h"
#include "zvdialog.h"
#include "zvdialogmanager.h"
#include "zvdialogstream.h"
#include "zvevents.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace gamequittest {

using GC = GameController;

// Where the quit request finds the game.
enum class When {
  kMenu,         // a setup menu waits for input
  kModalDialog,  // a modal dialog of a setup menu waits for input
  kStarting,     // the game is being started
  kPlaying,
  kPaused,
  kGameOver,
  kEnded,      // the game has just ended towards the menus
  kReplayEnd,  // no quit event: the replay has reached its last frame
};

// Frames a game plays before the quit comes.
constexpr int32_t kFramesFirst = 2;
// Bundles recorded for the replay: frames 1 to kRecordedFrames.
constexpr int32_t kRecordedFrames = 3;
// Passes after the quit request at which the test gives up on the loop.
constexpr int32_t kGiveUpAfter = 8;

void PushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 0);
}

// Polls of the modal dialog; a loop that does not end by itself is ended
// by hiding the dialog, so the test fails instead of hanging.
int32_t gModalPolls = 0;
int32_t CountingProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_GET_KEY && ++gModalPolls == 50) dialog->Hide(true);
  return dialog->ProcessMessage(message, p1, p2);
}

// Would end the test program with the default procedure.
void ReplayEndNotAnswered() {
  ADD_FAILURE() << "the replay's end reached the outer procedure";
  GC::Instance()->SetGameState(GC::STATE_QUIT);
}

class QuitTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ZVClearQuitRequest();
    mSavedRecorder = gNoRecorder;
    SetReplayEndProc(&ReplayEndNotAnswered);
  }
  void TearDown() override {
    SetReplayEndProc(nullptr);
    gNoRecorder = mSavedRecorder;
    ZVClearQuitRequest();
    MainLoopTest::TearDown();
    SDL_Quit();
  }

  // The replay's file: its header, then empty bundles of the local player
  // (1 in a single-player game) as the recorder appends them.
  static void WriteRecording() {
    const ZVString name("recorder.rcd");
    ASSERT_TRUE(WriteRecorderHeader(name, 0));
    gNoRecorder = 0;
    for (int32_t frame = 1; frame <= kRecordedFrames; ++frame) MessageBundle(1, frame, 0).RecordBundle(name);
    gNoRecorder = 1;
  }

  // Runs one setup menu for the case: the quest is started, or the quit
  // comes while the menu (or its modal dialog) waits for input.
  void RunMenu(When when) {
    GC* gc = GC::Instance();
    if (++mMenuRuns > kGiveUpAfter) {
      ADD_FAILURE() << "the menus went on";
      gc->SetGameState(GC::STATE_QUIT);
      return;
    }
    if (mMenuRuns > 1) {
      ProcessSystemEvents();  // a menu waiting for input
      return;
    }
    switch (when) {
      case When::kMenu:
        PushQuit();
        mQuitPass = gc->GetMainLoopPasses();
        ProcessSystemEvents();
        break;
      case When::kModalDialog: {
        // The library's own manager on a screen of its own: the modal
        // loop is the library's.
        ZVOffport screen(640, 480, 3);
        ASSERT_TRUE(ZVOffportManager::Push(&screen));
        ZVDialogManager manager(0, &screen);
        ZVDialogStream stream(SmnuSampleDialog().ToWords());
        ZVDialog* dialog = manager.CreateFromTemplate(stream, nullptr, 0xFFFFFFFFu, true, true);
        ASSERT_NE(dialog, nullptr);
        dialog->SetUserMessageProc(CountingProc);
        gModalPolls = 0;
        PushQuit();
        mQuitPass = gc->GetMainLoopPasses();
        EXPECT_EQ(manager.Process(dialog), 0);
        EXPECT_LT(gModalPolls, 50) << "the modal loop ended only when its dialog was hidden";
        ZVOffportManager::Pop();
        break;
      }
      case When::kReplayEnd:
        StartTheQuest();
        GSNetworkData::Instance()->SetPlayMode(2);
        break;
      default:
        StartTheQuest();
        break;
    }
  }

  // One interface pass of the running game for the case: it reads the
  // keys, which pumps the events, and acts as the player would.
  void Pass(When when) {
    GC* gc = GC::Instance();
    ProcessSystemEvents();
    const int32_t passes = gc->GetMainLoopPasses();
    if (mQuitPass >= 0 && passes > mQuitPass + kGiveUpAfter && !mGaveUp) {
      mGaveUp = true;
      ADD_FAILURE() << "the game went on after the quit request";
      gc->SetGameState(GC::STATE_QUIT);
      return;
    }
    const GC::GAME_STATE state = gc->GetGameState();
    const bool playing = state == GC::STATE_PLAYING && gc->GetFrameCounter() >= kFramesFirst;
    const auto quitIn = [&](GC::GAME_STATE in) {
      if (state != in || mQuitPass >= 0) return;
      PushQuit();
      mQuitPass = passes;
    };
    switch (when) {
      case When::kPlaying:
        if (playing) quitIn(GC::STATE_PLAYING);
        break;
      case When::kPaused:
      case When::kGameOver: {
        const GC::GAME_STATE target = when == When::kPaused ? GC::STATE_PAUSED : GC::STATE_GAME_OVER;
        if (playing && gc->GetPendingGameState() == GC::STATE_NONE) gc->SetGameState(target);
        quitIn(target);
        break;
      }
      case When::kEnded:
        if (playing && mQuitPass < 0) {
          gc->EndScenario();
          PushQuit();
          mQuitPass = passes;
        }
        break;
      case When::kReplayEnd:
        if (ZVQuitRequested() && mQuitPass < 0) mQuitPass = passes;
        break;
      default:
        break;
    }
  }

  int32_t mSavedRecorder = 1;
  int32_t mMenuRuns = 0;
  int32_t mQuitPass = -1;  // the main loop's pass in which the quit came
  bool mGaveUp = false;
};

TEST_F(QuitTest, TheMainLoopEndsWithinTwoPassesWhereverTheQuitFindsTheGame) {
  const struct {
    const char* what;
    When when;
    bool gameExists;
  } cases[] = {
      {"setup menu", When::kMenu, false},
      {"modal dialog of a setup menu", When::kModalDialog, false},
      {"starting", When::kStarting, true},
      {"playing", When::kPlaying, true},
      {"paused", When::kPaused, true},
      {"game over", When::kGameOver, true},
      {"game just ended towards the menus", When::kEnded, true},
      {"replay at its end", When::kReplayEnd, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZVClearQuitRequest();
    GS_ClearSeamCallLog();
    mMenuRuns = 0, mQuitPass = -1, mGaveUp = false;
    if (c.when == When::kReplayEnd) WriteRecording();
    SetStartupMenusStandIn([this, &c](uint32_t&) { RunMenu(c.when); });
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [this, &c](uint32_t id, DialogView* view, GenUnit* unit, uint32_t extra) -> DialogController* {
          // The game's start opens its dialogs.
          GC* game = GC::Instance();
          if (c.when == When::kStarting && game->GetGameState() == GC::STATE_STARTING && mQuitPass < 0) {
            PushQuit();
            mQuitPass = game->GetMainLoopPasses();
          }
          if (id == ZVMakeID("KQMK")) return new MainFrameController(view, unit, extra);
          return new DialogController(view, unit, extra);
        });
    GC* gc = GC::Instance();
    gc->SetInterfacePass([this, &c] { Pass(c.when); });

    // Built before: only a game's shut-down frees it.
    ASSERT_NE(ResearchController::GetResearchEntry(5000), nullptr);
    gc->SetGameState(GC::STATE_SETUP_MENUS);
    gc->MainLoop();

    EXPECT_EQ(gc->GetGameState(), GC::STATE_QUIT);
    EXPECT_GE(mQuitPass, 0);
    EXPECT_LE(gc->GetMainLoopPasses() - mQuitPass, 2);
    EXPECT_EQ(mMenuRuns, 1) << "no menu after the quit request";
    EXPECT_EQ(ResearchController::ResearchTable().empty(), c.gameExists) << "game shut-downs";
    if (c.gameExists) {
      EXPECT_EQ(gpRuntimeData, nullptr);
      EXPECT_EQ(gc->GetDialogCount(), 0);
      EXPECT_EQ(GSNetworkData::Instance()->GetPlayMode(), 0);
    }
    // Still pending: the promotion pictures that follow show nothing.
    EXPECT_TRUE(ZVQuitRequested());

    SetStartupMenusStandIn(nullptr);
    EndGameSequence::DeleteInstance();  // the game over case began its fade
    GE_RuntimeData::DeleteInstance();
    GC::DeleteInstance();
    DialogViewManager::DeleteInstance();
    GSNetworkData::ResetInstance();
  }
}

}  // namespace gamequittest
