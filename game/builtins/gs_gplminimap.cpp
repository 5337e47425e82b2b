// Four small game built-ins: an alert animation at a place on the map and
// the mini-map, the current quest's victory condition, and the gutter
// counter of the end-of-game statistics. The game's logic thread only.
#include <cstdint>

#include "game_level.h"
#include "gamedesc.h"
#include "ge_unit.h"
#include "gplagentref.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gs_builtins.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "order_animate.h"
#include "projectfunctions.h"

namespace {

constexpr uint32_t kAlertDisplaySet = 64;

GS_Level* ServerGameLevel() { return dynamic_cast<GS_Level*>(GE_ScriptLevel()); }

}  // namespace

void MiniMapAnimation(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplType& where = GE_Arg(cells, 1, "MiniMapAnimation");
  ZVPoint place{0, 0};
  int32_t player = -1;
  if (where.isA() == COORD) {
    const GplCoordPair& at = where.asCOORD();
    // Script points are outside data: a unit is only ever placed on the map.
    if (!GE_CoordOnMap(at.x, at.y))
      GE_RaiseLine1("MiniMapAnimation() was given the point (%d, %d), off the map", at.x, at.y);
    place = {at.x, at.y};
  } else {
    GenUnit* unit = where.asGplAgentRef().GetUnitPtr();
    if (unit == nullptr) return;
    place = unit->GetPos2D();
    player = unit->GetPlayer();
  }
  const ZVString name = GE_ArgString(cells, 2, "MiniMapAnimation");
  GameDescData* desc = gpUnitTypeList ? gpUnitTypeList->FindName(name) : nullptr;
  if (desc == nullptr)
    throw GplException("MiniMapAnimation( %s ) could not make unit (could not find description) ",
                       GplUtf8(name).c_str());
  GE_Level* level = GE_ScriptLevel();
  if (level == nullptr) return;
  // Out of script control: the unit gets no agent.
  GenUnit* unit = level->AllocUnit(GEUNIT_KIND_VEHICLE, desc->GetID(), 0, 0, place, player, GEUNIT_NO_AI);
  if (unit == nullptr) return;
  GiveAnimateOrder(unit, kAlertDisplaySet, 0, 0, 0, 0);
  // The mini-map frames, once; their end removes the unit.
  GiveMinimapAnimateOrder(unit, false);
}

void GetVictoryConditionIndex(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  if (GS_Level* level = ServerGameLevel()) GE_SetResultInt(cells, level->GetGoal());
}

void GetVictoryConditionModifier(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  if (GS_Level* level = ServerGameLevel()) GE_SetResultInt(cells, level->GetGoalValue());
}

void IncrementStatCounter(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnit(cells, 1, "IncrementStatCounter",
                             "IncrementStatCounter() was given an agent without a unit");
  const ZVString name = GE_ArgString(cells, 2, "IncrementStatCounter");
  if (name.isWide() || !GE_KeywordIs(name, "gutter")) return;
  GE_Level* level = unit->GetLevel();
  auto* player = dynamic_cast<GS_Player*>(level ? level->GetPlayer(unit->GetPlayer()) : nullptr);
  if (player != nullptr) player->GetStats().TripToGutter();
}
