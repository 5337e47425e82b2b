/*
 * Carries a game from the moment it is decided to the closing dialog. GameOver stores the outcome
 * for the local player in the single EndGameSequence and switches the game state; for another
 * player it announces the result and drops that player from the session. While the state is
 * STATE_GAME_OVER, Poll advances the sequence one step per call: a victory goes through its
 * message and the centring of the view, a defeat goes straight to the fade, and both finish by
 * opening a dialog. EndGameController fills in that dialog, answers its buttons and deletes the
 * sequence when it is destroyed.
 */
#include "endgame.h"

#include "dialogview.h"
#include "gameviewcontroller.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_level.h"
#include "ge_musicmanager.h"
#include "ge_playdata.h"
#include "ge_soundmanager.h"
#include "gpldispatcherhandle.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "gs_stringformat.h"
#include "gsnetworkdata.h"
#include "messageboxes.h"
#include "order_animate.h"
#include "questdata.h"
#include "zvclock.h"
#include "zvdialoginfo.h"
#include "zvdialogitem.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvoffport.h"
#include "zvstrtbl.h"

// Nonzero from the first kFade poll until the dialog step, or until a sequence destroyed during
// its fade clears it.
int32_t gGameIsFadingScreen = 0;

namespace {

EndGameSequence* sEndGameSequence = nullptr;
// "#EndGameFadeDelay": how long a victory shows its place before the fade.
uint32_t sEndGameFadeDelay = 0;

// The network player map's size as far as GameOver looks a player up.
constexpr int32_t kPlayerMapEntries = 102;

// The automatic scrolling of the message box's pane, off while the screen
// fades so the darkened picture keeps still.
void SetFeedScrolling(bool on) {
  // Each link may be absent: the controller, its view, or an item 1 of the expected class. The
  // call then does nothing.
  if (gMessageDisplayController == nullptr) return;
  DialogView* box = gMessageDisplayController->GetDialogView();
  auto* pane = box != nullptr ? dynamic_cast<ZVDialogInfoBoxItem*>(box->FindID(1)) : nullptr;
  if (pane == nullptr) return;
  if (on)
    pane->SetExtendedStyleFlags(ZVDialogInfoBoxItem::kIdleScroll);
  else
    pane->ClearExtendedStyleFlags(ZVDialogInfoBoxItem::kIdleScroll);
}

// The main frame's animated gauges come to rest.
void StopFrameAnimations() {
  if (gMainFrameDialogView == nullptr) return;
  // Each item is paired with the frame it rests on; 4466 stops on frame 8, the other two on frame
  // 0.
  const struct {
    int32_t item;
    int32_t frame;
  } rests[] = {{4465, 0}, {4464, 0}, {4466, 8}};
  for (const auto& rest : rests) {
    DialogItem* item = gMainFrameDialogView->FindID(rest.item);
    if (item == nullptr) continue;
    item->Image().SetFrame(rest.frame);
    item->SetAnimation(1, false, 0);
  }
}

// Null without run-time data, in which case Start leaves out the victory marker.
GE_Level* CurrentLevel() { return gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr; }

bool NetworkSession() {
  return GSMessageManager::Instance() != nullptr && GSMessageManager::Instance()->GetNetworkGame() != 0;
}

}  // namespace

// ---- GameOver

void GameOver(int32_t player, bool won, ZVPoint point) {
  GameController* game = GameController::Instance();
  if (player == game->GetLocalPlayerNum()) {
    // Only a game being played can end: a script or a command may declare
    // the end again while it is already over, paused or not yet begun.
    if (game->GetGameState() != GameController::STATE_PLAYING) return;
    // The outcome goes in before the state changes, so a Poll that sees STATE_GAME_OVER finds it
    // set.
    EndGameSequence::Instance()->SetOutcome(won, point);
    game->SetGameState(GameController::STATE_GAME_OVER);
    return;
  }
  // Valid numbers run from 0 to 101; anything else is ignored before the map is asked.
  if (player < 0 || player >= kPlayerMapEntries) return;
  GSNetworkData* network = GSNetworkData::Instance();
  const uint32_t id = network->GetPlayerID(player);
  if (id == static_cast<uint32_t>(-1)) return;
  GSMessageManager* messages = GSMessageManager::Instance();
  // A player already dropped is not announced a second time.
  if (messages->IsPlayerDropped(id) != 0) return;
  // The text is put together while the player is still in the session; DropPlayer comes only after
  // the message box has been closed.
  const ZVString text =
      GS_FormatString(game->GetInGameString(won ? 297 : 296), {network->GetPlayerName(player)});
  KQGenMessageMPInfo(&text);
  messages->DropPlayer(id);
}

// ---- EndGameSequence

EndGameSequence* EndGameSequence::Instance() {
  if (sEndGameSequence == nullptr) sEndGameSequence = new EndGameSequence();
  return sEndGameSequence;
}

// Takes ownership of the sequence and deletes the previous one. Passing the current one again must
// change nothing, or the stored pointer would be left on a deleted object.
void EndGameSequence::SetInstance(EndGameSequence* sequence) {
  if (sequence == sEndGameSequence) return;
  delete sEndGameSequence;
  sEndGameSequence = sequence;
}

void EndGameSequence::DeleteInstance() { SetInstance(nullptr); }

EndGameSequence::EndGameSequence() {
  const int32_t delay = GplExpressionHandle(ZVString("#EndGameFadeDelay")).GetIntegerResult();
  // A negative result becomes 0; cast as it is, -1 would turn into a delay of 4294967295
  // milliseconds.
  sEndGameFadeDelay = delay > 0 ? static_cast<uint32_t>(delay) : 0;
}

// A sequence dropped in the middle of its fade leaves the interface pass
// working.
EndGameSequence::~EndGameSequence() {
  if (mSound != nullptr) mSound->Release();
  if (mState == kFade) gGameIsFadingScreen = 0;
}

void EndGameSequence::Poll() {
  GameController* game = GameController::Instance();
  // Poll may run only in STATE_GAME_OVER. EndGameController::Init leaves that state, which ends
  // the polling.
  ZV_CHECK(game->GetGameState() == GameController::STATE_GAME_OVER);
  switch (mState) {
    case kStart:
      Start();
      break;
    case kVictoryMessage: {
      // The box runs modally, so this poll does not return until the player has closed it.
      KQGenMessageVictory();
      mState = kCentre;
      break;
    }
    case kCentre:
      // {0, 0} stands for no place: the view stays where it is and the delay is not added.
      if (mPosition != ZVPoint{0, 0}) {
        if (gGameviewControllerInstance != nullptr)
          gGameviewControllerInstance->Center(mPosition, GameviewController::GAMEVIEW_MAIN);
        // The step time is set ahead to hold back the first fade step. At tick 10000 with a delay
        // of 3000 it becomes 13000, and the first step waits until kFadeStepTime after that.
        mStepTime = ZVMilliTick() + sEndGameFadeDelay;
      }
      mFadeSteps = 0;
      mState = kFade;
      break;
    case kFade:
      gGameIsFadingScreen = 1;
      if (mStepTime + kFadeStepTime < ZVMilliTick()) FadeStep();
      // Both conditions must hold: enough steps taken and the sound finished. While the sound
      // plays on, further steps keep coming beyond kFadeSteps.
      if ((mSound == nullptr || !mSound->IsPlaying()) && mFadeSteps >= kFadeSteps) mState = kDialog;
      break;
    case kDialog:
      SetFeedScrolling(true);
      gGameIsFadingScreen = 0;
      // Without its dialog the game would stay over for good, asking for
      // it every frame: the quest ends as the dialog's end button does.
      if (game->CreateDialogView(mWon != 0 ? ZVMakeID("KQ60") : ZVMakeID("KQ61"), nullptr,
                                 DialogViewManager::CREATE_VIEW_MODAL, 0) == nullptr)
        game->EndScenario();
      break;
    default:
      break;
  }
}

void EndGameSequence::Start() {
  if (GE_MusicManager* music = GE_MusicManager::Instance()) music->Stop(false);
  SetFeedScrolling(false);
  StopFrameAnimations();
  GE_SoundManager* sounds = GE_SoundManager::Instance();
  sounds->StopAll();
  // The sequence holds one sound and releases it in its destructor; starting twice would lose the
  // first.
  ZV_CHECK(mSound == nullptr);
  // A defeat has no message and no place to show, so it enters the fade directly, with the step
  // time at the present tick and no added delay.
  if (mWon == 0) {
    mSound = sounds->PlayLocal(ZVMakeID("RA27"), ZVMakeID("GVS5"), true, nullptr);
    mFadeSteps = 0;
    mStepTime = ZVMilliTick();
    mState = kFade;
    return;
  }
  GE_Level* level = CurrentLevel();
  // The marker is an extra, placed only when there is both a place and a level; a failed AllocUnit
  // is passed over.
  if (mPosition != ZVPoint{0, 0} && level != nullptr) {
    GenUnit* marker = level->AllocUnit(1, ZVMakeID("MVa3"), 0, 0, mPosition, -1, 0x40);
    if (marker != nullptr) {
      GiveAnimateOrder(marker, 0x40, 0, 0, 0, 0);
      GiveMinimapAnimateOrder(marker, false);
    }
  }
  mSound = sounds->PlayLocal(ZVMakeID("RA26"), ZVMakeID("GVS5"), true, nullptr);
  mState = kVictoryMessage;
}

void EndGameSequence::FadeStep() {
  // The next interval counts from now, not from when this step was due, so a slow frame is not
  // followed by a burst of steps.
  mStepTime = ZVMilliTick();
  ++mFadeSteps;
  // Tied to the first step so that the request to leave the network session is made once per fade.
  if (mFadeSteps == 1 && NetworkSession()) GSMessageManager::Instance()->SetRemoveSelfFromNetworkAtEndOfFrame(true);
  GS_FadePlayArea();
}

void GS_FadePlayArea() {
  if (gPlayOffport == nullptr) return;
  GS_DarkenPlayArea(7);
  ZVLRect rect{0, 0, gPlayWidth, gPlayHeight};
  GEInterface_CopyToPrimary(gPlayOffport, &rect, &rect, 0, nullptr);
}

// ---- EndGameController

EndGameController::~EndGameController() { EndGameSequence::DeleteInstance(); }

void EndGameController::Init() {
  GameController* game = GameController::Instance();
  game->SetGameState(GameController::STATE_PAUSED);
  DialogView* view = GetView();
  QuestData* quests = GetQuestData();
  constexpr uint32_t kCurrent = QuestData::kCurrentQuest;
  view->SendItemMessage(8730, DLGMSG_SET_IMAGE_ID, static_cast<int32_t>(quests->GetQuestPogID(kCurrent)), 1);
  view->SendItemMessage(8730, DLGMSG_SET_IMAGE_PART, 0, static_cast<uintptr_t>(quests->GetQuestPogIndex(kCurrent)));
  view->SetItemText(8005, quests->GetQuestName(kCurrent));
  // When the program is to quit after this game, the end button gets a different label.
  if (GSNetworkData::Instance()->GetQuitAfterGame() != 0) view->SetItemText(5000, game->GetInGameString(336));
  // The victory dialog is finished here; what follows applies to the defeat dialog only.
  if (view->GetDialogID() == ZVMakeID("KQ60")) {
    game->ProcessHighscore(GameController::END_SCENARIO_WON);
    if (const ZVString* end = quests->GetEndString(kCurrent)) view->SetItemText(3, end);
    return;
  }
  // A network game cannot be restarted from here, so the button loses its text and is disabled.
  if (NetworkSession()) {
    view->SetItemText(5020, "");
    if (DialogItem* restart = view->FindID(5020)) restart->Disable(true);
  }
  game->ProcessHighscore(GameController::END_SCENARIO_LOST);
  if (ZVStrTbl* defeats = LoadZVStrTbl(nullptr, ZVMakeID("LOSX"))) {
    // The table is searched with the quest's real id, not the kCurrentQuest placeholder used for
    // the calls above. A quest without an entry leaves the item's text alone.
    if (const ZVString* text = defeats->FindID(quests->GetCurrentQuest())) view->SetItemText(4055, text);
    UnloadZVStrTbl(defeats);
  }
  // A text that fits shows no scroll bar, as in every other panel.
  view->AttachScrollBar(9101, 4055, true, false);
}

int32_t EndGameController::ButtonPressed(int32_t item) {
  GameController* game = GameController::Instance();
  switch (item) {
    case 5000:
      game->EndScenario();
      return 1;
    case 5002:
    case 5020:
      game->RestartScenario();
      return 1;
    case 5010:
      // Only the victory dialog lets play go on. In any other dialog the press is reported as
      // handled but has no effect.
      if (GetView()->GetDialogID() == ZVMakeID("KQ60")) {
        // Back in STATE_PLAYING, GameOver can end the game for the local player again.
        game->SetGameState(GameController::STATE_PLAYING);
        GE_MusicManager* music = GE_MusicManager::Instance();
        const int32_t last = music->GetGPLLastPlayTrack();
        // Takes up the last track the scripts played; values of 1 or less are replaced by track 3,
        // so 5 stays 5 and 0 becomes 3.
        music->Play(last > 1 ? last : 3, false);
      }
      return 1;
    default:
      return 0;
  }
}
