// The game controller's members that carry one game: its start, one frame
// of lock-step time, the time-one start-up of the level's scripts and the
// shut-down.

#include <functional>
#include <memory>
#include <utility>

#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "gameviewcontroller.h"
#include "ge_cursor.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_musicmanager.h"
#include "ge_soundmanager.h"
#include "gplai.h"
#include "gpldispatcherhandle.h"
#include "gs_buildswitch.h"
#include "gs_cursor.h"
#include "gs_framestats.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gs_miscgamedata.h"
#include "gs_player.h"
#include "gs_unitimg.h"
#include "gsnetworkdata.h"
#include "hotkeys.h"
#include "interfacecontroller.h"
#include "order_animate.h"
#include "questdata.h"
#include "rgsrnd.h"
#include "unitimg.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfourcc.h"

uint32_t gFPSFrameCount = 0;
uint32_t gFPSIntervalTime = 0;
float gFPSDisplay = 0.0f;

bool GS_IsAutosaveFrame(int32_t frame, int32_t framesPerAutosave) {
  if (frame < 1 || framesPerAutosave <= 0) return false;
  return (frame - 1) % framesPerAutosave == 0;
}

namespace {

// The object-change code of the once-a-frame notice; its value is the new
// synchronised tick.
constexpr uint32_t kFrameTickNotice = 0x09435358u;
// The unit type a goal-3 quest takes away.
constexpr uint32_t kGoal3DisabledType = ZVMakeID("ABE2");

bool sFramePacing = true;
std::function<void(int32_t)>& FrameEndHook() {
  static std::function<void(int32_t)> hook;
  return hook;
}

std::function<void()>& GameStartHook() {
  static std::function<void()> hook;
  return hook;
}

GE_Level* ServerLevel() { return gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr; }
GE_Level* ClientLevel() { return gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr; }

// The palaces: every building whose type begins with "ABJ", whoever owns it.
bool IsPalaceType(uint32_t type) { return (type & 0x00FFFFFFu) == (ZVMakeID("ABJ") & 0x00FFFFFFu); }

// A snapshot of a unit list: scripts run on its units may change the list.
template <typename Visit>
void ForEachUnit(GE_Level* level, uint32_t list, Visit visit) {
  GEUnitList* units = level->UnitList(list);
  if (units == nullptr) return;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> snapshot(units->GetUnitListVector());
  for (size_t i = 0; i < snapshot->entries(); ++i) visit((*snapshot)[i]);
}

void RunScript(const ZVString& name) {
  GplDispatcherHandle script(name);
  script.Run();
}

}  // namespace

void GameController::SetFramePacing(bool on) { sFramePacing = on; }

void GameController::SetFrameEndHook(std::function<void(int32_t)> hook) { FrameEndHook() = std::move(hook); }

void GameController::SetGameStartHook(std::function<void()> hook) { GameStartHook() = std::move(hook); }

void GameController::StartGame() {
  if (GameStartHook()) GameStartHook()();
  GSNetworkData* network = GSNetworkData::Instance();
  RGSRnd().Seed(network->GetRandomSeed());

  GSMessageManager* manager = GSMessageManager::Instance();
  manager->InitMessageManager();
  mFrameCounter = manager->GetStartingFrameNum();
  InitMessageManagerInstance(GS_MessageManagerInstanceCallbackProc());
  ClearLastGlobalUnitSoundID();

  if ((network->GetNetworked() == 0 || mLocalPlayerNum == -1) && manager->GetReadMulitRecorders() == 0)
    SetLocalPlayer(0);

  SetRageOfKrolmCost();
  SetAssemblyCost();
  SetMoveCampCost();
  InitWizardTowerConstants();
  sgFakeAllBuildingsExistance = false;
  sgAllBuildingsBuildable = false;
  SpellFastbookController::_visibleBank = 0;

  mInterface->StartGame();

  // ChangeLevel installs both levels before it asks for this state.
  GE_Level* server = ServerLevel();
  GE_Level* client = ClientLevel();
  ZV_CHECK(server != nullptr && client != nullptr);
  for (GE_Level* level : {server, client}) {
    level->GetTimer().Reset(0);
    level->GetTimer().Update(gGameSyncTick);
  }
  if (mFirstFrameStartup != 0) manager->SetTimePerFrame(gTimePerFrame);
  server->UpdateState();
  client->RestoreCalculatedViewData();

  if (gMainFrameDialogView != nullptr) {
    if (auto* frame = dynamic_cast<MainFrameController*>(GetDialogController(gMainFrameDialogView)))
      frame->RefreshPlayTime();
  }

  if (mFirstFrameStartup != 0) RunAtTimeOne();
  mFirstFrameStartup = 0;

  SetGameState(STATE_PLAYING);
  manager->InitLastHeardList();
}

void GameController::RunAtTimeOne() {
  GE_Level* level = ClientLevel();
  ZV_CHECK(level != nullptr);

  ForEachUnit(level, GS_LIST_BUILDINGS, [](GenUnit* unit) {
    if (!IsPalaceType(unit->GetDescID())) return;
    // A palace the data gave no script cannot be born; the game goes on
    // without its birth script rather than stopping.
    if (unit->GetAgentID() == 0) {
      WriteErrLog("RunAtTimeOne: palace %u of player %d has no script agent; skipped\r\n",
                  static_cast<unsigned>(unit->GetID()), static_cast<int>(unit->GetPlayer()));
      return;
    }
    GplDispatcherHandle birth(ZVString("Palace_Pre_Birth"));
    birth.QueueArgument_u(unit);
    birth.Run();
  });

  if (GenUnit* palace = GetPalace(mLocalPlayerNum)) {
    if (GameviewController* views = gGameviewControllerInstance) {
      views->Center(palace, GameviewController::GAMEVIEW_MAIN);
      // The mini view follows the palace until the player picks a unit.
      GSGameView* mini = views->FindID(GameviewController::GAMEVIEW_MINI);
      if (mini != nullptr && mini->GetTrackedUnit() == 0) {
        views->SetTrack(palace, GameviewController::GAMEVIEW_MINI);
        mini->SetDefaultTracking(true);
      }
    }
    UnitSelected(palace, false);
  }

  GS_Level* gameLevel = dynamic_cast<GS_Level*>(level);
  if (gameLevel != nullptr) gameLevel->InitHPDeltaPeriod();

  ForEachUnit(level, GS_LIST_TERRAINFEATURES, [](GenUnit* unit) {
    if (GiveAnimateOrder(unit, 0, 0, 0, 0, 0) == 0) return;
    UnitIMG* image = unit->GetIMG();
    if (image == nullptr) return;
    // Drawn from the shared stream so every machine shows the same frames.
    image->SetFrame(0, RGSRnd().RandomN(image->GetMaxFrame(0)));
  });
  ForEachUnit(level, GS_LIST_BUILDINGS, [](GenUnit* unit) { Bldg_UpdateImage(unit, false); });

  RunScript(ZVString("InitializeGpl"));

  QuestData* quests = GetQuestData();
  if (quests->GetCurrentQuest() != QuestData::kNoQuest) {
    RunScript(quests->GetShortName(QuestData::kCurrentQuest));
    if (gameLevel != nullptr && gameLevel->GetGoal() == 3) gameLevel->DisableUnitType(kGoal3DisabledType);
  }

  SetRewardFlagCost();
}

void GameController::TacticalLoop() {
  GSMessageManager* manager = GSMessageManager::Instance();
  const uint32_t t0 = ZVMilliTick();
  gbLinuxNetworkGame = manager->GetNetworkGame();

  // A period of 0 from the INI text means never, not a division by zero.
  if (gDoChecksums != 0 && manager->GetNetworkGame() != 0 && gFramesPerChecksum > 0 &&
      mFrameCounter % gFramesPerChecksum == 0 && mFrameCounter != manager->GetStartingFrameNum())
    manager->DoChecksums();

  bool autosaved = false;
  if (gAutosaveConfig != 0 && gFramesPerAutosave != 0 && manager->GetMode() != 2) {
    if (GS_IsAutosaveFrame(mFrameCounter, gFramesPerAutosave)) {
      // The wait image shows while the game is written.
      GE_Cursor* cursor = GE_Cursor::InstanceIfAny();
      const uint32_t mode = cursor != nullptr ? cursor->GetCurrentTemplateID() : 0;
      if (cursor != nullptr) cursor->SetWait();
      autosaved = manager->DoAutosave();
      if (cursor != nullptr) cursor->SetToTemplate(mode, true);
    }
  }

  if (GplAI::GetState(GplAI::AI_PSEUDORANDOM)) RGSRnd().Seed(static_cast<uint32_t>(mFrameCounter) + 1u);

  const uint32_t t1 = ZVMilliTick();
  if (mState == STATE_PAUSED || mState == STATE_GAME_OVER)
    manager->SetGamePaused(1);
  else if (mState != STATE_QUIT)
    manager->SetGamePaused(0);

  manager->BeginFrame(mFrameCounter);
  if (mFrameCounter == manager->GetStartingFrameNum() && manager->GetMode() == 2) manager->ReadRecordings();
  manager->ProcessOBBundles();

  bool checksRan = false;
  if (mState == STATE_PLAYING) {
    const uint32_t before = gGameSyncTick;
    gGameSyncTick += static_cast<uint32_t>(GE_GlobalData::Instance()->GetTickPerFrame());
    if (gGameSyncTick < before) gGameSyncTick = 0;
    for (GE_Level* level : {ServerLevel(), ClientLevel()})
      if (level != nullptr) level->GetTimer().Update(gGameSyncTick);
    ++mFrameCounter;
    ObjectChanged(static_cast<uint32_t>(mLocalPlayerNum), STATE_CHANGE_PLAYER, kFrameTickNotice, gGameSyncTick);
    // A controller told of the tick may have ended the game.
    if (mState == STATE_PLAYING) {
      checksRan = true;
      if (auto* server = dynamic_cast<GS_Level*>(ServerLevel())) server->PeriodicHPDelta();
      if (GS_Player* player = GetLocalPlayer()) player->CheckAdvisors();
    }
  }
  if (!checksRan && mState == STATE_GAME_OVER) EndGameSequence::Instance()->Poll();

  ProcessInterface();

  const uint32_t t2 = ZVMilliTick();
  const int32_t collected = manager->CollectBundles();
  const uint32_t t3 = ZVMilliTick();

  // The pass may have ended the game (state 4): nothing more is played.
  if (mState == STATE_PLAYING) {
    if (GE_Level* server = ServerLevel()) server->Process();
  }

  // The recording starts again where a saved game was written, which its
  // replay would resume from. With none written it keeps the game from its
  // start (the replay of a new game): a restart would lose the bundles
  // before it and leave a header no replay can start from.
  if (gNoRecorder == 0 && autosaved && manager->GetMode() != 2) manager->ClearRecorder();
  // A recorded game keeps each played frame's checksum; its replay is
  // checked against them.
  if (gDoChecksums != 0 && mState == STATE_PLAYING && (gNoRecorder == 0 || manager->GetMode() == 2))
    manager->DoRecorderChecksum();

  GE_MusicManager::Instance()->Poll();

  const uint32_t t4 = ZVMilliTick();
  const uint32_t t5 = ZVMilliTick();
  manager->EndFrame(sFramePacing, t5 - t0);
  if (mState == STATE_PAUSED) manager->PollForEndPause();
  manager->SendBundles();
  if (manager->GetRemoveSelfFromNetworkAtEndOfFrame()) {
    manager->RemoveSelfFromNetworkGame();
    manager->SetRemoveSelfFromNetworkAtEndOfFrame(false);
  }

  // The time spent waiting for other players' bundles is not this
  // machine's work: it stays out of the average and the minimum.
  const uint32_t frameTime = ZVMilliTick() - t1;
  const uint32_t processing = (t4 - t1) - (t3 - t2);
  const int32_t average = manager->CalcFloatingAverage(processing);
  manager->SetMinimumFrameTime(processing);
  if (static_cast<int64_t>(frameTime) > gReportIfFrameLongerThan)
    WriteErrLog("FRAME %d TOOK %d ms to execute (%d ms processing).  Floating average=%d\r\n",
                static_cast<int>(mFrameCounter), static_cast<int>(frameTime), static_cast<int>(processing),
                static_cast<int>(average));

  if (collected == 0) EndScenario();

  // Wraps after weeks of play rather than overflowing.
  gTotalTime = static_cast<int32_t>(static_cast<uint32_t>(gTotalTime) + frameTime);
  ++gFPSFrameCount;
  gFPSIntervalTime += ZVMilliTick() - t0;
  if (gFPSIntervalTime > 1000) {
    gFPSDisplay = static_cast<float>(gFPSFrameCount) * 1000.0f / static_cast<float>(gFPSIntervalTime);
    gFPSFrameCount = 0;
    gFPSIntervalTime = 0;
  }
  if (FrameEndHook()) FrameEndHook()(mFrameCounter);
}

void GameController::ShutdownGame() {
  gbLinuxNetworkGame = 0;
  // A placement under way ends with the game: its ghost and the script
  // handle it holds go before the level and the scripts do, and the next
  // game starts in selection without a price.
  if (auto* cursor = dynamic_cast<GS_Cursor*>(GE_Cursor::InstanceIfAny()))
    cursor->ForcedCancelCurrent(ServerLevel());
  else
    CancelConstructDrag(ServerLevel());
  DeleteAllDialogs();  // first registered first
  mInterface->ShutdownGame();
  GplAI::Instance()->ResetGameState();
  delete gpGSMiscSerializedGameData;
  gpGSMiscSerializedGameData = nullptr;
  GE_SoundManager::Instance()->StopAll();
  // The next game starts with the default hot keys.
  HotKeyManager::DeleteInstance();
  GE_RuntimeData::DeleteInstance();
  if (mState == STATE_SHUTDOWN_TO_MENUS)
    SetGameState(STATE_SETUP_MENUS);
  else if (mState == STATE_SHUTDOWN_TO_QUIT)
    SetGameState(STATE_QUIT);
}
