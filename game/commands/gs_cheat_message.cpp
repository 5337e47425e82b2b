// The cheat code command: the chat panel recognises a cheat word and sends
// its code; the cheat runs on its frame on every machine, so its effect
// stays synchronised. It runs only while the game allows cheats, and a
// cheat on a player only for the player who sent it.
#include <algorithm>
#include <cstdint>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_player.h"
#include "gpldispatcherhandle.h"
#include "gplai.h"
#include "gs_buildswitch.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gs_player.h"
#include "gsnetworkdata.h"
#include "map_support.h"
#include "zverror.h"

namespace {

enum CheatCode : int32_t {
  kGold = 0,
  kScriptsActive = 1,
  kRevealMap = 2,
  kWin = 3,
  kLose = 4,
  kWizGuildRange = 5,
  kRepairAndHeal = 6,
  kKillUnit = 8,
  kAdvanceHero = 9,
  kAllBuildable = 11,
  kFrameRate = 12,
  kShareVisibility = 18,
  kStopSharingVisibility = 19,
};

constexpr int32_t kCheatGold = 10000;
constexpr int32_t kHeroLevelsGained = 5;
constexpr int32_t kLastPlayer = 7;

// The codes whose argument is a player number.
bool IsPlayerCode(int32_t code) {
  switch (code) {
    case kGold: case kRevealMap: case kWin: case kLose: case kWizGuildRange: case kRepairAndHeal:
    case kShareVisibility: case kStopSharingVisibility:
      return true;
    default: return false;
  }
}

// Buildings (b 1) run their full-health script, mobile units (b 0) are
// healed; only the player's (a) units below their maximum. 0 goes on.
int32_t RepairAndHeal(GenUnit* unit, uint32_t player, uint32_t isBuilding) {
  if (unit->GetPlayer() != static_cast<int32_t>(player)) return 0;
  const int32_t maxHP = unit->GetAttribDef(ATTRIB_MaxHP, 0);
  if (unit->GetAttribDef(ATTRIB_HP, 0) >= maxHP) return 0;
  if (isBuilding == 0) {
    unit->AlterAttribute(ATTRIB_HP, maxHP);
  } else if (unit->GetAttribDef(ATTRIB_AgentID, 0) != 0) {
    GplDispatcherHandle script{ZVString("BuildingReachedMaxHP")};
    script.QueueArgument_u(unit);
    script.Run();
  }
  return 0;
}

void RepairAndHealAll(GE_Level* level, int32_t player) {
  for (uint32_t list : {GS_LIST_BUILDINGS, GS_LIST_VEHICLES}) {
    if (GEUnitList* units = level->UnitList(list))
      units->Enumerate(RepairAndHeal, static_cast<uint32_t>(player), list == GS_LIST_BUILDINGS ? 1 : 0);
  }
}

void AdvanceHero(GenUnit* hero) {
  // Saturated: the level comes from the unit's attributes, which scripts set.
  const int64_t target = static_cast<int64_t>(hero->GetAttribDef(ATTRIB_ExperienceLevel, 0)) + kHeroLevelsGained;
  GplDispatcherHandle script{ZVString("advance_to_level")};
  script.QueueArgument_u(hero);
  script.QueueArgument_i(static_cast<int32_t>(std::min<int64_t>(target, INT32_MAX)));
  script.Run();
}

// The cheats on a unit; the unit must exist.
void UnitCheat(GE_Level* level, int32_t code, uint32_t unitID) {
  GenUnit* unit = unitID != 0 ? level->FindUnitID(unitID) : nullptr;
  if (unit == nullptr) return;
  if (code == kKillUnit) unit->AlterAttribute(ATTRIB_HP, 0);
  if (code == kAdvanceHero && UnitIsHero(unit)) AdvanceHero(unit);
}

// The cheats on a player; the level must have that player.
void PlayerCheat(GE_Level* level, int32_t code, int32_t number) {
  if (number < 0 || number > kLastPlayer) return;
  GE_Player* player = level->GetPlayer(number);
  if (player == nullptr) return;
  switch (code) {
    case kGold: player->Earn(ATTRIB_TotalGold, kCheatGold); break;
    case kRevealMap:
      if (Map* map = level->GetMap()) map->RevealRectCells(nullptr, 1u << number, true);
      break;
    case kWin: GameOver(number, true, ZVPoint{0, 0}); break;
    case kLose: GameOver(number, false, ZVPoint{0, 0}); break;
    case kWizGuildRange:
      if (GenUnit* palace = GameController::Instance()->GetPalace(number))
        palace->AlterAttribute(ATTRIB_CheatWizGuildRange, 1);
      break;
    case kRepairAndHeal: RepairAndHealAll(level, number); break;
    case kShareVisibility:
      player->Attributes().Insert(ATTRIB_ShareVisibility, 1);
      if (auto* gsPlayer = dynamic_cast<GS_Player*>(player)) gsPlayer->RevealShared();
      break;
    case kStopSharingVisibility: player->Attributes().Insert(ATTRIB_ShareVisibility, 0); break;
    default: break;
  }
}

}  // namespace

void SendCheatCode(int32_t code, int32_t argument) {
  GSMessageManager::Instance()->SendMessage(new CheatCodeMessage(code, argument));
}

void DoCheatCode(int32_t code, int32_t argument) {
  GE_Level* level = GS_ClientLevel();
  if (level == nullptr) return;
  if (IsPlayerCode(code)) {
    PlayerCheat(level, code, argument);
    return;
  }
  switch (code) {
    case kScriptsActive: GplAI::classState |= GplAI::AI_ACTIVE; break;
    case kKillUnit:
    case kAdvanceHero: UnitCheat(level, code, static_cast<uint32_t>(argument)); break;
    case kAllBuildable: {
      sgAllBuildingsBuildable = true;
      GameController* controller = GameController::Instance();
      controller->ObjectChanged(static_cast<uint32_t>(controller->GetLocalPlayerNum()), STATE_CHANGE_PLAYER,
                                ATTRIB_SC_BLDG_TYPES_CHANGED, 0);
      break;
    }
    case kFrameRate:
      sgShowGameFPS = sgShowGameFPS == 1 ? 0 : 1;
      sgUseDebugFrames = 1;
      break;
    default: break;
  }
}

void GSMessageManager::DecodeCheatCodeMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<CheatCodeMessage*>(message.get());
  if (m == nullptr) return;
  const int32_t code = m->GetCode();
  if (!GSNetworkData::Instance()->CheatsAllowed()) {
    WriteErrLog("Cheat %d refused: cheats are off\r\n", static_cast<int>(code));
    return;
  }
  const int32_t acting = GetActingGamePlayer();
  if (IsPlayerCode(code) && (m->GetPlayerID() != acting || acting < 0 || acting > kLastPlayer)) {
    WriteErrLog("Cheat %d for player %d refused: sent by player %d\r\n", static_cast<int>(code),
                static_cast<int>(m->GetPlayerID()), static_cast<int>(acting));
    return;
  }
  DoCheatCode(code, m->GetPlayerID());
}
