// The built-ins that move units and ask about their movement. Nothing
// moves here: Move hands the unit a follow order on its stack 1 and the
// order machinery walks it tick by tick, while the script goes on.
// Destinations are not tested against the map: the orders and the path
// finder handle points off it.

#include <cstdint>

#include "ge_orders.h"
#include "ge_pathfinder.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "gplagentref.h"
#include "gplboolean.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gplstring.h"
#include "order_path.h"
#include "projectfunctions.h"

namespace {

struct GE_KeywordValue {
  const char* keyword;
  uint32_t value;
};

// Flags of the follow orders, by Move's keyword.
constexpr GE_KeywordValue kMoveFlags[] = {
    {"add_waypoint", 1}, {"loop", 3}, {"avoid_vehicles", 4}, {"avoid_buildings", 8}, {"avoid_everything", 12},
};

// Collision classes of the path finder, by PathCost's keyword.
constexpr GE_KeywordValue kPathClasses[] = {
    {"check_buildings", 0x100},
    {"check_static_units", 0x200},
    {"check_enemy_units", 0x400},
    {"check_all_units", 0x400},
};

// The value of the first keyword the whole text matches; otherwise.
template <size_t N>
uint32_t MatchKeyword(const ZVString& text, const GE_KeywordValue (&table)[N], uint32_t otherwise) {
  for (const GE_KeywordValue& entry : table) {
    if (GE_KeywordIs(text, entry.keyword)) return entry.value;
  }
  return otherwise;
}

}  // namespace

void Move(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "Move";
  GE_ArgAgent(cells, 1, kName);
  GplType& destination = GE_Arg(cells, 2, kName);
  const int32_t args = GE_ArgCount(cells);
  const uint32_t flags = args >= 3 ? MatchKeyword(GE_ArgString(cells, 3, kName), kMoveFlags, 0) : 0;
  const int32_t distance = args >= 4 ? GE_ArgIntOnly(cells, 4, kName) : 0;

  GenUnit* unit = GE_ArgUnit(cells, 1, kName, "Move() tried to move a non-existent game-object");
  if (destination.isA() == AGENTREF) {
    GenUnit* target = GE_ArgUnit(cells, 2, kName, "Move() tried to follow a non-existent game-object");
    unit->FollowUnit(0, target, distance, distance, static_cast<int32_t>(flags));
  } else if (destination.isA() == COORD) {
    const GplCoordPair& c = destination.asCOORD();
    unit->FollowPath(0, ZVPoint{c.x, c.y}, distance, static_cast<int32_t>(flags));
  } else {
    throw GplException("Invalid second parameter to $Move(); type %s", destination.FormattedType()._trueDataPtr());
  }
}

void StopMoving(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_ArgUnit(cells, 1, "StopMoving", "StopMoving() tried to stop a non-existent game-object")->Halt(0, 0);
}

void IsMoving(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnit(cells, 1, "IsMoving", "IsMoving() tried to query a non-existent game object");
  GE_SetResultBool(cells, HasMoveOrders(GE_ScriptLevel(), unit));
}

void IsAdjacent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kMessage[] = "IsAdjacent() tried to query a non-existent game object";
  GenUnit* a = GE_ArgUnit(cells, 1, "IsAdjacent", kMessage);
  GenUnit* b = GE_ArgUnit(cells, 2, "IsAdjacent", kMessage);
  GE_SetResultBool(cells, UnitsAdjacent(a, b));
}

void PathCost(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "PathCost";
  const GplCoordPair from = GE_Arg(cells, 1, kName).asGplCoord().asCOORD();
  const GplCoordPair to = GE_Arg(cells, 2, kName).asGplCoord().asCOORD();
  const uint32_t collision = MatchKeyword(GE_Arg(cells, 3, kName).asGplString().asSTRING(), kPathClasses, 0x100);
  GplBoolean& reached = GE_Arg(cells, 4, kName).asGplBoolean();
  // Without a fifth value the path is searched for no unit in particular.
  GenUnit* unit = nullptr;
  if (GE_ArgOrNull(cells, 5) != nullptr && GE_ArgOrNull(cells, 5)->isA() != NULLTYPE) {
    unit = GE_ArgUnit(cells, 5, kName, "PathCost() referred to a non-existent game-object");
  }

  bool found = false;
  const int32_t length =
      PathLength(&found, GE_ScriptLevel(), unit, ZVPoint{from.x, from.y}, ZVPoint{to.x, to.y}, collision);
  zvFixedLP cost;
  cost = length;
  GE_SetResultFloat(cells, cost);
  reached.asBOOL() = found;
}

void GetNextWayPoint(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit =
      GE_ArgUnit(cells, 1, "GetNextWayPoint", "GetNextWayPoint() tried to query a non-existent game object");
  // A unit without a follow-path order, a building among them, is heading
  // for where it stands.
  ZVPoint p;
  if (!GetUnitsCurrentDestination(unit, p)) p = unit->GetPos2D();
  GE_SetResultCoord(cells, p.x, p.y);
}

void HasWayPoints(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnit(cells, 1, "HasWayPoints", "HasWayPoints() tried to query a non-existent game object");
  GE_SetResultBool(cells, GetNumWayPoints(unit) > 1);
}

void IsEnteringBuilding(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit =
      GE_ArgUnit(cells, 1, "IsEnteringBuilding", "IsEnteringBuilding() tried to query a non-existent game object");
  GE_SetResultBool(cells, HasEnterBuildingOrder(unit));
}
