#include "gamecontroller.h"

#include "ge_cursor.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_soundmanager.h"
#include "gameviewcontroller.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gs_player.h"
#include "gs_seamlog.h"
#include "gsnetworkdata.h"
#include "gsruntimedata.h"
#include "interfacecontroller.h"
#include "interfacefactory.h"
#include "keyboard.h"
#include "keyboardcontroller.h"
#include "messagemanager.h"
#include "questdata.h"
#include "rgsfreestyletemplate.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {
GameController* sInstance = nullptr;

void PauseSounds(bool pause) { GE_SoundManager::Instance()->PauseAll(pause, 0); }
GE_Level* ClientLevel() { return gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr; }
}  // namespace

GameController* GameController::Instance() {
  if (sInstance == nullptr) sInstance = new GameController();
  return sInstance;
}

void GameController::SetInstance(GameController* controller) {
  if (controller == sInstance) return;
  delete sInstance;
  sInstance = controller;
}

bool GameController::Exists() { return sInstance != nullptr; }

GameController::GameController() : mInterface(new InterfaceController()) {
  // The in-game strings are data of the open libraries; without them (tools,
  // tests) the table starts empty.
  if (ZVStrTbl* table = LoadZVStrTbl(nullptr, ZVMakeID("GMTX"))) {
    for (int32_t i = 0; i < table->GetCount(); ++i) {
      if (const ZVString* text = table->GetIndexed(i)) mStrings[i] = *text;
    }
    UnloadZVStrTbl(table);
  }
}

GameController::~GameController() {
  for (DialogEntry& entry : mDialogs) delete entry.second;
  delete mInterface;
}

void GameController::SetGameState(GAME_STATE request) {
  if (request == mState) return;
  // A second request for what is already pending changes nothing: two
  // victories of the local player in one frame, or two end-pause commands
  // in one paused frame, both ask twice.
  if (request != STATE_NONE && request == mPendingState) return;
  GAME_STATE next = STATE_NONE;
  switch (request) {
    case STATE_SETUP_MENUS:
      if (mState == STATE_NONE || mState == STATE_SHUTDOWN_TO_MENUS || mState == STATE_GAME_OVER)
        next = STATE_SETUP_MENUS;
      else if (mState == STATE_PLAYING || mState == STATE_PAUSED)
        next = STATE_SHUTDOWN_TO_MENUS;
      break;
    case STATE_STARTING:
      if (mState == STATE_SETUP_MENUS || mState == STATE_SHUTDOWN_TO_LOAD)
        next = STATE_STARTING;
      else if (mState == STATE_PAUSED)
        next = STATE_SHUTDOWN_TO_LOAD;
      break;
    case STATE_PLAYING:
      if (mState == STATE_STARTING) {
        next = STATE_PLAYING;
      } else if (mState == STATE_PAUSED) {
        PauseSounds(false);
        next = STATE_PLAYING;
      }
      break;
    case STATE_PAUSED:
      PauseSounds(true);
      next = STATE_PAUSED;
      break;
    case STATE_GAME_OVER:
      // The sounds stop before a refused request fails.
      PauseSounds(true);
      if (mState == STATE_PLAYING) next = STATE_GAME_OVER;
      break;
    case STATE_QUIT:
      next = (mState == STATE_PLAYING || mState == STATE_PAUSED) ? STATE_SHUTDOWN_TO_QUIT : STATE_QUIT;
      break;
    default:
      break;
  }
  ZV_CHECK(next != STATE_NONE);
  mPendingState = next;
}

void GameController::EnterPendingState() {
  if (mPendingState == STATE_NONE) return;
  mState = mPendingState;
  mPendingState = STATE_NONE;
}

void GameController::MainLoop() {
  // A replay run to its end goes down like a quit request, through the
  // logged shut-down, instead of ending the process where it stands.
  const ReplayEndProc outerReplayEnd = SetReplayEndProc(&EndReplayAsQuit);
  for (;;) {
    AnswerQuitRequest();
    EnterPendingState();
    if (mState == STATE_QUIT) break;
    ++mPasses;
    switch (mState) {
      case STATE_SETUP_MENUS:
        mInterface->RunASetupMenu(0);
        break;
      case STATE_STARTING:
        StartGame();
        break;
      case STATE_PLAYING:
      case STATE_PAUSED:
      case STATE_GAME_OVER:
        TacticalLoop();
        break;
      case STATE_SHUTDOWN_TO_MENUS:
      case STATE_SHUTDOWN_TO_QUIT:
        ShutdownGame();
        break;
      case STATE_SHUTDOWN_TO_LOAD:
        ShutdownGame();
        // A saved game is read next: the wait image shows meanwhile.
        if (GE_Cursor* cursor = GE_Cursor::InstanceIfAny()) cursor->SetWait();
        break;
      default:
        break;
    }
  }
  SetReplayEndProc(outerReplayEnd);
}

void GameController::AnswerQuitRequest() {
  if (!ZVQuitRequested()) {
    mQuitAnswered = false;
    return;
  }
  if (mQuitAnswered) return;
  switch (mState) {
    case STATE_NONE:
    case STATE_SETUP_MENUS:
      SetGameState(STATE_QUIT);
      break;
    case STATE_PLAYING:
    case STATE_PAUSED:
    case STATE_GAME_OVER:
      // Whatever the game asked for meanwhile is dropped: it goes down now.
      mPendingState = STATE_NONE;
      LeaveRunningGame(STATE_SHUTDOWN_TO_QUIT);
      break;
    case STATE_SHUTDOWN_TO_LOAD:
      // Its shut-down asks for nothing afterwards.
      if (mPendingState != STATE_NONE) return;
      SetGameState(STATE_QUIT);
      break;
    default:
      // 2: the game being started is taken down once it plays. 4 and 6:
      // their shut-down asks for the menus (answered there) or to quit.
      return;
  }
  mQuitAnswered = true;
}

void GameController::EndReplayAsQuit() {
  ZVRequestQuit();
  Instance()->AnswerQuitRequest();
}

void GameController::EndScenario() {
  EndRunningGame(GSNetworkData::Instance()->GetQuitAfterGame() ? STATE_QUIT : STATE_SETUP_MENUS);
}

void GameController::RestartScenario() {
  EndRunningGame(STATE_SETUP_MENUS);
  QuestData* quests = GetQuestData();
  switch (quests->GetGameType(QuestData::kCurrentQuest)) {
    case 1:
      mInterface->SetCurrentMenu(ZVMakeID("KQ44"));
      break;
    case 0:
      // Free-style: back to the main menu with the settings the game was
      // made from. The free-style menu itself has no runner, and state 1
      // would ask for it for ever.
      RGSFreeStyleTemplate::SetGlobalTemplate(quests->GetFreeStyleTemplate());
      mInterface->SetCurrentMenu(ZVMakeID("KQ29"));
      break;
    default:
      break;
  }
}

void GameController::EndRunningGame(GAME_STATE request) {
  SetGameState(request);
  LeaveRunningGame(STATE_SHUTDOWN_TO_MENUS);
}

void GameController::LeaveRunningGame(GAME_STATE shutdown) {
  // At once: the rest of the running frame no longer counts as playing.
  mState = shutdown;
  GSNetworkData::Instance()->SetPlayMode(0);
  if (gpMessageManagerInstance != nullptr) gpMessageManagerInstance->CleanUpMessageManager();
  // The manager's clean-up starts the next game from its first frame.
  mFrameCounter = 0;
  mFirstFrameStartup = 1;
}

void GameController::SetPendingChangeLevel(const ZVString& name, CHANGE_LEVEL_TYPE kind) {
  mPendingLevelName = name;
  mPendingLevelKind = kind;
}

void GameController::ChangeLevel(GE_Level* level, CHANGE_LEVEL_TYPE kind) {
  // Kind 1 would make the client level a copy of the given one, which this
  // game cannot make, and nothing asks for it.
  ZV_CHECK(level != nullptr && (kind == CHANGE_LEVEL_0 || kind == CHANGE_LEVEL_2 || kind == CHANGE_LEVEL_3));
  // Deletes the previous run-time data with its levels.
  GSRuntimeData* data = new GSRuntimeData();
  GE_RuntimeData::SetInstance(data);
  GSMessageManager::Instance()->SetLevel(level);
  data->SetServerLevel(level);
  if (kind != CHANGE_LEVEL_2) data->SpawnClientLevel(level);
  SetGameState(STATE_STARTING);
}

void GameController::ProcessInterface() {
  if (mInterfacePass) {
    mInterfacePass();
    return;
  }
  if (gGameIsFadingScreen != 0) return;
  Keyboard::Instance()->SetKeyEvent(KRdy() != 0 ? KGetEx() : 0);
  mInterface->ProcessCycle();
  KeyboardController::Instance()->ProcessTacticalKeys(gpRuntimeData);
  if (mState != STATE_PAUSED) GE_SoundManager::Instance()->ProcessQueue();
}

std::vector<GameController::DialogEntry>::iterator GameController::FindDialog(DialogView* view) {
  auto it = mDialogs.begin();
  while (it != mDialogs.end() && it->first != view) ++it;
  return it;
}

DialogView* GameController::CreateDialogView(uint32_t dialogID, GenUnit* unit, DialogViewManager::CREATE_VIEW_TYPE type,
                                             uint32_t extra) {
  // A dialog without a controller or a template opens nothing and the game
  // goes on; the row is asked first so that no view is made in vain.
  if (!InterfaceFactory::Instance()->HasDialogController(dialogID)) {
    ZVString name;
    name.appendZVID(dialogID);
    WriteErrLog("CreateDialogView: no controller for dialog %s\r\n", name.data());
    return nullptr;
  }
  DialogView* view = nullptr;
  try {
    view = DialogViewManager::Instance()->CreateView(dialogID, type);
  } catch (const DialogViewException& failed) {
    WriteErrLog("CreateDialogView: %s\r\n", failed.what());
    return nullptr;
  }
  DialogController* controller = InterfaceFactory::Instance()->MakeDialogController(dialogID, view, unit, extra);
  ZV_CHECK(controller != nullptr);
  ZV_CHECK(FindDialog(view) == mDialogs.end());
  mDialogs.emplace_back(view, controller);
  controller->Init();
  return view;
}

void GameController::DeleteDialog(DialogView* view) {
  auto it = FindDialog(view);
  ZV_CHECK(it != mDialogs.end());
  DialogController* controller = it->second;
  mDialogs.erase(it);
  delete controller;
  DialogViewManager::Instance()->DestroyView(view);
}

void GameController::DeleteAllDialogs() {
  while (!mDialogs.empty()) DeleteDialog(mDialogs.front().first);
}

void GameController::ButtonPressed(DialogView* view, int32_t item) {
  auto it = FindDialog(view);
  ZV_CHECK(it != mDialogs.end());
  if (it->second->ButtonPressed(item) != 0) DeleteDialog(view);
}

DialogController* GameController::GetDialogController(DialogView* view) {
  auto it = FindDialog(view);
  return it == mDialogs.end() ? nullptr : it->second;
}

void GameController::ObjectChanged(uint32_t id, STATE_CHANGE_OBJECT_TYPE type, uint32_t code, uint32_t value) {
  if (mKeepChanges) mChanges.push_back({id, type, code, value});
  // By index: a controller may open or close dialogs while it is told.
  for (size_t i = 0; i < mDialogs.size(); ++i) mDialogs[i].second->ObjectChanged(id, type, code, value);
  if (gGameviewControllerInstance != nullptr) {
    for (GSGameView* view = gGameviewControllerInstance->First(); view != nullptr;
         view = gGameviewControllerInstance->Next(view))
      view->ObjectChanged(id, type, code, value);
  }
}

int32_t GameController::GetTooltip(DialogView* view, int32_t item, int32_t subItem, ZVString& text) {
  if (mState != STATE_PLAYING || DialogViewManager::Instance()->IsModalPresent(view) != 0) return 0;
  auto it = FindDialog(view);
  return it == mDialogs.end() ? 0 : it->second->GetTooltip(item, subItem, text);
}

const ZVString& GameController::GetInGameString(int32_t index) {
  static const ZVString empty;
  auto it = mStrings.find(index);
  return it == mStrings.end() ? empty : it->second;
}

GS_Player* GameController::GetLocalPlayer() {
  if (mLocalPlayer != nullptr) return mLocalPlayer;
  GE_Level* level = ClientLevel();
  if (level == nullptr) return nullptr;
  GS_Player* player = dynamic_cast<GS_Player*>(level->GetPlayer(mLocalPlayerNum));
  ZV_CHECK(player != nullptr);
  return player;
}

void GameController::SetLocalPlayer(int32_t player) {
  mLocalPlayerNum = player;
  GE_Level* level = ClientLevel();
  ZV_CHECK(level != nullptr);
  level->SetLocalPlayerID(player);
}

void GameController::ResetStandIn() {
  mChanges.clear();
  mKeepChanges = true;
  mStrings.clear();
  mLocalPlayer = nullptr;
  mSelectedUnit = nullptr;
  mHighlightedUnit = nullptr;
  mHighlightKind = 0;
}
