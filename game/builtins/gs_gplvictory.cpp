// The built-ins that end the game for a player, move players between teams
// and units between players, move units at once, uncover the map and
// colour units.
//
// Coordinates come from scripts: distances and offsets are taken wide
// enough for any two 32-bit points, a point is tested against the map
// before any cell of it is touched, and a unit already on its target point
// stays where it is.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game_level.h"
#include "gamecontroller.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "gedraweffect.h"
#include "gplagentref.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gs_builtins.h"
#include "gs_builtinsupport.h"
#include "gs_clonesignal.h"
#include "gs_interfaceservices.h"
#include "gs_player.h"
#include "gs_playerstat.h"
#include "gsteamassignments.h"
#include "map_support.h"
#include "pathgrid.h"
#include "projectfunctions.h"
#include "zvpoint.h"

namespace {

constexpr int32_t kCellSize = 32;      // world units per map cell
constexpr int32_t kPathCellSize = 16;  // world units per path cell
constexpr int32_t kFirstSharingPlayers = 4;

// The unit of the agent in cell index; a reference without one is a line
// -1 error.
GenUnit& NeedUnit(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, index, builtin);
  if (unit == nullptr) GE_RaiseLine1("%s() was given an agent without a unit", builtin);
  return *unit;
}

// The player of cell 1: an agent's unit's, or an integer; anything else is
// "$<builtin>(): 1st parameter must be an agent or a player number.".
int32_t PlayerOf(GTMArgumentReference& cells, const char* builtin) {
  GplType& value = GE_Arg(cells, 1, builtin);
  int32_t player = 0;
  if (value.isA() == AGENTREF) player = NeedUnit(cells, 1, builtin).GetPlayer();
  else if (value.isA() == INTEGER) player = value.asINT();
  else throw GplException("$%s(): 1st parameter must be an agent or a player number.", builtin);
  return GS_CheckPlayerRange(player, "player", builtin);
}

GS_Level* TeamLevel(GenUnit* unit, const char* builtin) {
  auto* level = dynamic_cast<GS_Level*>(unit != nullptr ? unit->GetLevel() : GE_ScriptLevel());
  if (level == nullptr) GE_RaiseLine1("%s() found no game level", builtin);
  return level;
}

// The integer square root of n (below 2^66: any squared distance of two
// 32-bit points, summed).
int64_t SquareRoot(unsigned __int128 n) {
  auto root = static_cast<unsigned __int128>(std::sqrt(static_cast<long double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return static_cast<int64_t>(root);
}

int64_t Distance(ZVPoint a, ZVPoint b) {
  const __int128 dx = int64_t{b.x} - a.x;
  const __int128 dy = int64_t{b.y} - a.y;
  return SquareRoot(static_cast<unsigned __int128>(dx * dx + dy * dy));
}

int32_t ClampToInt32(__int128 v) {
  return static_cast<int32_t>(std::clamp<__int128>(v, INT32_MIN, INT32_MAX));
}

// from + (to - from) * numerator / denominator per axis, truncating toward
// 0; denominator is above 0.
ZVPoint Along(ZVPoint from, ZVPoint to, int64_t numerator, int64_t denominator) {
  auto step = [&](int32_t a, int32_t b) {
    return ClampToInt32(a + (__int128{b} - a) * numerator / denominator);
  };
  return {step(from.x, to.x), step(from.y, to.y)};
}

void MoveTo(GenUnit& unit, ZVPoint point) {
  unit.ClearAllOrderStacks();
  unit.SetPos(point);
}

// The nearest free position near the point; false when there is none.
bool FreeNear(GenUnit& unit, ZVPoint* point) {
  bool found = false;
  const ZVPoint free = FindBestPos(&found, unit.GetLevel(), &unit, *point, 0, 0, nullptr);
  if (found) *point = free;
  return found;
}

}  // namespace

void DeclareVictory(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t player = PlayerOf(cells, "DeclareVictory");
  ZVPoint location{0, 0};
  if (GplType* where = GE_ArgOrNull(cells, 2)) {
    if (where->isA() == COORD) {
      const GplCoordPair& at = where->asCOORD();
      location = {at.x, at.y};
    } else if (where->isA() == AGENTREF) {
      location = NeedUnit(cells, 2, "DeclareVictory").GetPos2D();
    } else {
      throw GplException("$DeclareVictory(): 2nd parameter must be an agent or a coordinate.");
    }
  } else {
    GenUnit* palace = GameController::Instance()->GetPalace(player);
    if (palace == nullptr) throw GplException("$DeclareVictory(): no palace found for default victory location.");
    location = palace->GetPos2D();
  }
  GameOver(player, true, location);
}

void DeclareLoss(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GameOver(PlayerOf(cells, "DeclareLoss"), false, ZVPoint{0, 0});
}

void SetPlayerTeamNumber(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit& unit = NeedUnit(cells, 1, "SetPlayerTeamNumber");
  const int32_t team = GS_CheckPlayerRange(GE_ArgInt(cells, 2, "SetPlayerTeamNumber"), "team", "SetPlayerTeamNumber");
  const int32_t player = GS_CheckPlayerRange(unit.GetPlayer(), "player", "SetPlayerTeamNumber");
  GS_Level* level = TeamLevel(&unit, "SetPlayerTeamNumber");
  level->GetTeamAssignments()->SetPlayerTeamNumber(player, team);
  for (int32_t p = 0; p < kFirstSharingPlayers; ++p)
    if (auto* sharing = dynamic_cast<GS_Player*>(level->GetPlayer(p))) sharing->RevealShared();
}

void GetPlayerTeamNumber(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit& unit = NeedUnit(cells, 1, "GetPlayerTeamNumber");
  const int32_t player = unit.GetPlayer();
  const int32_t team = TeamLevel(&unit, "GetPlayerTeamNumber")->GetTeamAssignments()->GetPlayerTeamNumber(player);
  if (team < 0) GE_RaiseLine1("GetPlayerTeamNumber() found player %d on no team", player);
  GE_SetResultInt(cells, team);
}

void NewTeamNumber(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const TeamAssignments& teams = *TeamLevel(nullptr, "NewTeamNumber")->GetTeamAssignments();
  for (int32_t team = 0; team < TeamAssignments::kTeams; ++team) {
    bool used = false;
    for (int32_t player = 0; player < TeamAssignments::kTeams && !used; ++player)
      used = teams.IsPlayerOnTeam(player, team);
    if (!used) {
      GE_SetResultInt(cells, teams.GetUnusedTeamNumber());
      return;
    }
  }
  GE_RaiseLine1("NewTeamNumber() found all %d teams in use", TeamAssignments::kTeams);
}

void NeutralTeamNumber(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) { GE_SetResultInt(cells, 0); }

void SetUnitPlayerNumber(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit& unit = NeedUnit(cells, 1, "SetUnitPlayerNumber");
  const int32_t player = GS_ArgPlayer(cells, 2, "SetUnitPlayerNumber");
  unit.SetPlayer(player);
  // Counted for the player who receives the unit, the same on every
  // machine (the local player differs from machine to machine).
  GE_Level* level = unit.GetLevel();
  if (auto* receiver = dynamic_cast<GS_Player*>(level ? level->GetPlayer(player) : nullptr))
    receiver->GetStats().receivedCounts.AddTo(GS_PlayerStat::GetCountType(unit.GetDescID()), 1, ZVATTRIB_INSERT, 0,
                                              0);
  unit.NameUnitByNumber();
}

void GetUnitPlayerNumber(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, 1, "GetUnitPlayerNumber");
  if (unit == nullptr) {
    std::printf("%s [%s:%d]: ", "GetUnitPlayerNumber", "gs_gplfunctions", 2457);
    std::printf("pUnit == NULL, making a guess...\n");
    GE_SetResultInt(cells, 1);
    return;
  }
  GE_SetResultInt(cells, unit->GetPlayer());
}

void TeleportToPoint(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit& unit = NeedUnit(cells, 1, "TeleportToPoint");
  const int64_t maximum = std::max(GE_ArgInt(cells, 2, "TeleportToPoint"), 0);
  const GplCoordPair& at = GE_ArgCoord(cells, 3, "TeleportToPoint");
  if (unit.GetParentID() != 0) return;
  const ZVPoint from = unit.GetPos2D();
  ZVPoint to{at.x, at.y};
  const int64_t distance = Distance(from, to);
  if (distance == 0) return;
  if (maximum < distance) to = Along(from, to, maximum, distance);
  // Off the path grid the point is taken as it is.
  PathGrid* grid = unit.GetLevel() ? unit.GetLevel()->GetPathGrid() : nullptr;
  if (grid != nullptr && grid->PointInGrid(to.x / kPathCellSize, to.y / kPathCellSize) && !FreeNear(unit, &to)) return;
  MoveTo(unit, to);
}

void TeleportToUnit(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit& unit = NeedUnit(cells, 1, "TeleportToUnit");
  const int64_t maximum = std::max(GE_ArgInt(cells, 2, "TeleportToUnit"), 0);
  GenUnit& target = NeedUnit(cells, 3, "TeleportToUnit");
  const int64_t standOff = GE_ArgInt(cells, 4, "TeleportToUnit");
  if (unit.GetParentID() != 0) return;
  ZVPoint goal = target.GetPos2D();
  if (target.IsBuilding(false) && !target.GetUnitEntryPoint(&goal)) goal = target.GetPos2D();
  const ZVPoint from = unit.GetPos2D();
  const int64_t distance = Distance(from, goal);
  if (distance == 0) return;
  ZVPoint to;
  if (maximum < distance) to = Along(from, goal, maximum, distance);
  else if (unit.GetTeam() == target.GetTeam()) to = goal;
  else if (maximum < standOff) return;
  else to = Along(goal, from, standOff, distance);
  if (FreeNear(unit, &to)) MoveTo(unit, to);
}

void RevealArea(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit& unit = NeedUnit(cells, 1, "RevealArea");
  const GplCoordPair& at = GE_ArgCoord(cells, 2, "RevealArea");
  const int32_t radius = GE_ArgInt(cells, 3, "RevealArea") / kCellSize;
  const int32_t player = GS_CheckPlayerRange(unit.GetPlayer(), "player", "RevealArea");
  GE_Level* level = GE_ScriptLevel();
  // Only cells on the map are uncovered.
  if (radius <= 0 || level == nullptr || level->GetMap() == nullptr || !GE_CoordOnMap(at.x, at.y)) return;
  GE_Player* owner = level->GetPlayer(player);
  const uint32_t mask = owner != nullptr ? owner->GetRevealMask(level) : 1u << player;
  const LongPoint cell{at.x / kCellSize, at.y / kCellSize};
  level->GetMap()->RevealCells(&cell, mask, radius);
}

void ClearDrawEffects(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  if (GenUnit* unit = GE_ArgUnitOrNull(cells, 1, "ClearDrawEffects")) unit->ClearDrawEffectOverride();
}

void SetDrawEffects(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, 1, "SetDrawEffects");
  const ZVString colour = GE_ArgString(cells, 2, "SetDrawEffects");
  const int32_t level = GE_ArgInt(cells, 3, "SetDrawEffects");
  if (unit == nullptr) return;
  GEDrawEffect effect(0xFFu);
  bool set = true;
  if (GE_KeywordIs(colour, "red")) effect.SetPalette(1);
  else if (GE_KeywordIs(colour, "gray")) effect.SetPalette(2);
  else if (GE_KeywordIs(colour, "green")) effect.SetPalette(3);
  else set = false;
  if (level >= 1 && level <= 9) {
    effect.SetKind(5);
    effect.SetLevel(static_cast<uint32_t>(level));
    set = true;
  }
  if (set) unit->SetDrawEffectOverride(effect);
}

void CombatSignal(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  ResetOrGiveGSCombatSignalOrder(&NeedUnit(cells, 1, "CombatSignal"));
}
