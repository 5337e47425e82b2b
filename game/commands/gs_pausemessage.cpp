#include "gs_pausemessage.h"

#include "dialogview.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "gs_cursor.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfourcc.h"

int32_t gGameSpeedNew = 50;

namespace {

constexpr int32_t kPauseItem = 9005;  // the main frame's pause display
constexpr int32_t kPauseItemMessage = 10;
// Game speeds an end-pause may set: a frame time outside them would stall
// the frame pacing or run the game unplayably fast.
constexpr int32_t kSlowestSpeed = 250;
constexpr int32_t kFastestSpeed = 10;

int32_t AutosaveIntervalToSend() {
  switch (gAutosaveConfig) {
    case 2: return 6000;
    case 3: return 12000;
    case 4: return 24000;
    default: return gFramesPerAutosave;
  }
}

void CloseGenericMessageView() {
  if (!gGenericMessageDialogView) return;
  GameController::Instance()->DeleteDialog(gGenericMessageDialogView);
  gGenericMessageDialogView = nullptr;
}

// A pause ends a building placement or camp move under way, on this
// machine whoever paused: its ghost goes and the views return to
// selection, so the game resumes without a half-made placement.
void CancelPlacement() {
  GE_Level* level = gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr;
  bool placing = level != nullptr && level->GetDragUnit() != nullptr;
  GameviewController* views = gGameviewControllerInstance;
  for (uint32_t id : {0u, 1u}) {
    GSGameView* view = views != nullptr ? views->FindID(id) : nullptr;
    const uint32_t mode = view != nullptr ? view->GetCursorType() : 0;
    if (mode == ZVMakeID("Drag") || mode == ZVMakeID("Move")) placing = true;
  }
  if (!placing) return;
  if (views != nullptr)
    views->SetRegularViewsCursorType(ZVMakeID("Sele"), 0);
  else
    CancelConstructDrag(level);
}

// Another player left the game through its pause menu. No transport to
// tell: the player is dropped here only, and the game goes on.
void OtherPlayerQuit(GSMessageManager& manager, uint32_t player) {
  if (!manager.IsPlayerDropped(player)) manager.DropPlayer(player);
  KQGenMessagePlayerQuit(player);
  GameController::Instance()->SetGameState(GameController::STATE_PLAYING);
}

}  // namespace

void SendPauseGame(GE_Level*, PAUSEGAME_ACTION action, uint32_t player, ZVString text, uint32_t flags) {
  auto* message = new PauseGameMessage(action, player, text, flags, static_cast<uint32_t>(gGameSpeedNew),
                                       static_cast<uint32_t>(AutosaveIntervalToSend()));
  GSMessageManager* manager = GSMessageManager::Instance();
  if (GSNetworkData::Instance()->GetNetworked()) manager->FlushBundles();
  if (action == PAUSEGAME_BEGIN)
    manager->SendMessage(message);
  else
    manager->SendFramelessMessage(message);
}

void GSMessageManager::DecodePauseGameMessage(UseCountedHandle<Message> message) {
  // A replay does not pause.
  if (GSNetworkData::Instance()->GetPlayMode() == 2) return;
  MessageManager::DecodePauseGameMessage(message);
  auto* pause = dynamic_cast<PauseGameMessage*>(&*message);
  if (!pause) return;
  // A player pauses and ends pauses only for itself: the sender named in
  // the command must be the player whose bundle carries it.
  if (pause->GetSenderID() != actingPlayerID) {
    WriteErrLog("Pause message of player %u in a bundle of player %u dropped\r\n", pause->GetSenderID(),
                actingPlayerID);
    return;
  }
  switch (pause->GetAction()) {
    case PAUSEGAME_BEGIN: HandleBeginPause(pause->GetSenderID(), pause->GetFlags(), true); break;
    case PAUSEGAME_END:
      HandleEndPause(static_cast<int32_t>(pause->GetFrameRate()), static_cast<int32_t>(pause->GetFramesPerAutosave()),
                     true);
      pauseDisplay = 1;
      break;
    case PAUSEGAME_END_AND_LEAVE:
      HandleEndPauseAndExit(pause->GetSenderID(), true, false);
      pauseDisplay = 1;
      break;
    case PAUSEGAME_END_AND_RETURN:
      HandleEndPauseAndReturn(pause->GetSenderID(), true);
      pauseDisplay = 1;
      break;
    default: break;
  }
}

void GSMessageManager::HandleBeginPause(uint32_t player, uint32_t flags, bool show) {
  GameController* controller = GameController::Instance();
  if (controller->GetGameState() == GameController::STATE_PAUSED ||
      controller->GetPendingGameState() == GameController::STATE_PAUSED)
    return;
  pausingPlayer = static_cast<int32_t>(player);
  controller->SetGameState(GameController::STATE_PAUSED);
  CancelPlacement();
  gGenericMessageDialogView = nullptr;
  if (!show) return;
  if (player == localID) {
    // Bit 0 picks the options page.
    const uint32_t page = (flags & 1) ? ZVMakeID("KQ88") : ZVMakeID("KQ36");
    controller->CreateDialogView(page, nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
  } else {
    KQGenMessageGamePaused();
    if (gMainFrameDialogView) gMainFrameDialogView->SendItemMessage(kPauseItem, kPauseItemMessage, 1, 0);
  }
}

void GSMessageManager::HandleEndPause(int32_t speed, int32_t framesPerAutosave, bool) {
  CloseGenericMessageView();
  GameController::Instance()->SetGameState(GameController::STATE_PLAYING);
  pausingPlayer = -1;
  if (speed >= kFastestSpeed && speed <= kSlowestSpeed) {
    timePerFrame = speed;
    gGameSpeedNew = speed;
  } else {
    WriteErrLog("End of pause: game speed %d ignored\r\n", static_cast<int>(speed));
  }
  if (framesPerAutosave >= 0)
    gFramesPerAutosave = framesPerAutosave;
  else
    WriteErrLog("End of pause: autosave interval %d ignored\r\n", static_cast<int>(framesPerAutosave));
}

void GSMessageManager::HandleEndPauseAndExit(uint32_t player, bool, bool) {
  CloseGenericMessageView();
  GameController* controller = GameController::Instance();
  if (player == localID) {
    if (networkGame) SetRemoveSelfFromNetworkAtEndOfFrame(true);
    controller->SetGameState(GameController::STATE_QUIT);
    DumpPerformanceStats();
    WriteErrLog("Decoding END_PAUSE_AND_EXIT\r\n");
    return;
  }
  OtherPlayerQuit(*this, player);
  pausingPlayer = -1;
}

void GSMessageManager::HandleEndPauseAndReturn(uint32_t player, bool) {
  CloseGenericMessageView();
  GameController* controller = GameController::Instance();
  if (player == localID) {
    DumpPerformanceStats();
    controller->SetGameState(GameController::STATE_SETUP_MENUS);
    GSNetworkData::Instance()->SetPlayMode(0);
    if (networkGame) SetRemoveSelfFromNetworkAtEndOfFrame(true);
    CleanUpMessageManager();
    WriteErrLog("Decoding END_PAUSE_AND_RETURN\r\n");
    return;
  }
  OtherPlayerQuit(*this, player);
  pausingPlayer = -1;
}

void GSMessageManager::HandleEndPauseAndLoad(bool) {
  if (!networkGame) GameController::Instance()->SetGameState(GameController::STATE_STARTING);
  pausingPlayer = -1;
}

void GSMessageManager::HandleEndPauseAndSave(int32_t speed, int32_t framesPerAutosave, ZVString, bool show) {
  HandleEndPause(speed, framesPerAutosave, show);
}

void GSMessageManager::PollForEndPause() {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PAUSED || pausingPlayer == -1) return;
  const uint32_t player = static_cast<uint32_t>(pausingPlayer);
  BundleQueue* queue = FindQueue(player);
  if (!queue || queue->isEmpty()) return;
  std::vector<UseCountedHandle<MessageBundle>> aside;
  UseCountedHandle<MessageBundle> frameless;
  while (!queue->isEmpty()) {
    ProcessSystemEvents();
    UseCountedHandle<MessageBundle> bundle = queue->popFront();
    if (bundle->GetFrameNum() == 0) {
      frameless = bundle;
      break;
    }
    aside.push_back(bundle);
  }
  if (!frameless.IsNull()) {
    actingPlayerID = frameless->GetPlayerID();
    UseCountedHandle<Message> message;
    while (frameless->PopMessage(&message)) {
      if (message.IsNull()) continue;
      // Only the pause actions travel frameless; anything else in such a
      // bundle would run here alone, off every other machine's frame.
      if (message->GetMessageTypeID() == PauseGameMessage::kTypeID)
        DecodeEngineMessage(message);
      else
        WriteErrLog("Frameless message of type %d dropped\r\n", static_cast<int>(message->GetMessageTypeID()));
      message = UseCountedHandle<Message>();
    }
  }
  // The messages run may have ended the game and its queues.
  queue = FindQueue(player);
  if (!queue) return;
  for (auto it = aside.rbegin(); it != aside.rend(); ++it) queue->prepend(*it);
}
