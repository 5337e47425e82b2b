// The built-ins of random numbers and places and of arithmetic on
// coordinates. Random choices come only from the script engine's own
// generator, so they are part of the saved, deterministic script state.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

#include "ge_level.h"
#include "ge_unit.h"
#include "gplagentref.h"
#include "gplai_imp.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "map_support.h"
#include "order_move.h"
#include "projectfunctions.h"
#include "zvfixedlp.h"

namespace {

// Random and hidden places keep this far (3 path cells) from every edge.
constexpr int32_t kBoardMargin = 48;
constexpr int32_t kPathCell = 16;

// An inclusive rectangle of path cells.
struct CellRect {
  int32_t left, top, right, bottom;
  int64_t Width() const { return int64_t{right} - left + 1; }
  int64_t Height() const { return int64_t{bottom} - top + 1; }
  int64_t Area() const { return Width() * Height(); }
};

// Clips r to bounds; a result less than two cells wide or high counts as
// empty, as the ring's strips are laid out.
bool ClipRect(CellRect& r, const CellRect& bounds) {
  r.left = std::max(r.left, bounds.left);
  r.top = std::max(r.top, bounds.top);
  r.right = std::min(r.right, bounds.right);
  r.bottom = std::min(r.bottom, bounds.bottom);
  return r.left < r.right && r.top < r.bottom;
}

}  // namespace

ZVPoint ComputeBoardExtents() {
  GE_Level* level = GE_ScriptLevel();
  Map* map = level ? level->GetMap() : nullptr;
  if (map == nullptr) return {0, 0};
  // Cells to 16.16 and back down by 11: 32 world units a cell.
  return {Map::MapToWorld2DScale(map->CellXCount()), Map::MapToWorld2DScale(map->CellYCount())};
}

void RandomNumber(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t bound = GE_ArgIntOnly(cells, 1, "RandomNumber");
  GE_SetResultInt(cells, GetGplAI_Imp()->RandomNumber(bound));
}

void RandomCoord(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "RandomCoord";
  const int32_t args = GE_ArgCount(cells);
  int32_t minRadius = 0;
  int32_t maxRadius = 0;
  if (args == 2) {
    maxRadius = GE_ArgIntOnly(cells, 2, kName);
  } else if (args == 3) {
    minRadius = GE_ArgIntOnly(cells, 2, kName);
    maxRadius = GE_ArgIntOnly(cells, 3, kName);
  }
  const bool wholeBoard = maxRadius < 0;
  minRadius /= kPathCell;
  maxRadius /= kPathCell;

  GplType& centreValue = GE_Arg(cells, 1, kName);
  ZVPoint centre;
  if (centreValue.isA() == AGENTREF) {
    GenUnit* unit = GE_ArgUnit(cells, 1, kName, "RandomCoord() tried to access a non-existent game-object");
    centre = unit->GetGridPos();
  } else if (centreValue.isA() == COORD) {
    const GplCoordPair& c = centreValue.asCOORD();
    centre = {c.x / kPathCell, c.y / kPathCell};
  } else {
    GE_RaiseLine1("RandomCoord() was given an incorrect type as the first argument");
  }

  const ZVPoint extents = ComputeBoardExtents();
  const int32_t margin = kBoardMargin / kPathCell;
  const CellRect board{margin, margin, extents.x / kPathCell - margin, extents.y / kPathCell - margin};
  // Radii are at most 2^27 path cells, so the sums stay inside 32 bits.
  CellRect outer = wholeBoard ? board
                              : CellRect{centre.x - maxRadius, centre.y - maxRadius, centre.x + maxRadius,
                                         centre.y + maxRadius};
  CellRect inner = wholeBoard ? CellRect{centre.x, centre.y, centre.x, centre.y}
                              : CellRect{centre.x - minRadius, centre.y - minRadius, centre.x + minRadius,
                                         centre.y + minRadius};

  CellRect strips[4];
  int32_t count = 0;
  int64_t total = 0;
  bool found = ClipRect(outer, board);
  if (found) {
    if (ClipRect(inner, outer)) {
      strips[count++] = {outer.left, outer.top, outer.right, inner.top - 1};
      strips[count++] = {outer.left, inner.top, inner.left - 1, inner.bottom};
      strips[count++] = {inner.right + 1, inner.top, outer.right, inner.bottom};
      strips[count++] = {outer.left, inner.bottom + 1, outer.right, outer.bottom};
      total = outer.Area() - inner.Area();
    } else {
      strips[count++] = outer;
      total = outer.Area();
    }
    // Equal radii leave no cell between the squares: as empty as an
    // outer square off the board, and no number is drawn for it.
    found = total > 0;
  }
  if (!found) {
    throw GplException(
        "RandomCoord( %s, ...) : min/max radii did not describe a non-empty area within the board extents",
        GplUtf8(centreValue.FormattedValue()).c_str());
  }

  // A board of 2^31 path cells would need a map of 23000 cells a side.
  int64_t r = GetGplAI_Imp()->RandomNumber(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
  for (int32_t i = 0; i < count; ++i) {
    const CellRect& s = strips[i];
    const int64_t area = s.Width() > 0 && s.Height() > 0 ? s.Area() : 0;
    if (r >= area) {
      r -= area;
      continue;
    }
    const int64_t row = s.top + r / s.Width();
    const int64_t column = s.left + r % s.Width();
    GE_SetResultCoord(cells, static_cast<int32_t>(column * kPathCell), static_cast<int32_t>(row * kPathCell));
    return;
  }
}

void MakeCoord(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t x = GE_ArgIntOnly(cells, 1, "MakeCoord");
  const int32_t y = GE_ArgIntOnly(cells, 2, "MakeCoord");
  GE_SetResultCoord(cells, x, y);
}

void LocationOf(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnit(cells, 1, "LocationOf", "LocationOf() tried to query a non-existent game-object");
  const ZVPoint p = unit->GetPos2D();
  GE_SetResultCoord(cells, p.x, p.y);
}

void DistanceBetweenAgents(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kMessage[] = "DistanceBetween() tried to query a non-existent game-object";
  GenUnit* a = GE_ArgUnit(cells, 1, "DistanceBetweenAgents", kMessage);
  GenUnit* b = GE_ArgUnit(cells, 2, "DistanceBetweenAgents", kMessage);
  GE_SetResultInt(cells, a->Get2DDistanceToUnit(a->GetGridPos(), b, b->GetGridPos()) * kPathCell);
}

void DistanceBetweenCoords(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const GplCoordPair a = GE_ArgCoord(cells, 1, "DistanceBetweenCoords");
  const GplCoordPair b = GE_ArgCoord(cells, 2, "DistanceBetweenCoords");
  // Differences of 32-bit coordinates need 33 bits and their squares 64;
  // the sum is taken in double, exact while it is below 2^53.
  const uint64_t dx = static_cast<uint64_t>(std::llabs(int64_t{a.x} - b.x));
  const uint64_t dy = static_cast<uint64_t>(std::llabs(int64_t{a.y} - b.y));
  const double distance = std::sqrt(static_cast<double>(dx * dx) + static_cast<double>(dy * dy));
  // Corners of the coordinate range lie up to 6e9 apart: held at the
  // largest integer.
  GE_SetResultInt(cells, distance >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(distance));
}

void Sqrt(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplType& arg = GE_Arg(cells, 1, "Sqrt");
  // The root of a negative number's bit pattern would be a number from
  // nowhere.
  static const char kNegative[] = "Sqrt() was given a negative number";
  if (arg.isA() == INTEGER) {
    // An integer beyond 2^21 does not fit 22.10 (the shift would wrap and
    // turn the sign); its root always does: the bits are the root of
    // n * 2^20, that is of (n * 16) as a 16.16 value.
    const int32_t n = arg.asINTVAL();
    if (n < 0) GE_RaiseLine1(kNegative);
    GE_SetResultFloat(cells, zvFixedLP::FromRaw(static_cast<int32_t>(GE_FixedSqrt64(static_cast<uint64_t>(n) << 4))));
    return;
  }
  const zvFixedLP value = arg.asFLOATVAL();
  if (value.v < 0) GE_RaiseLine1(kNegative);
  GE_SetResultFloat(cells, zvFixedLP::FromRaw(FixedSqrt(static_cast<uint32_t>(value.v), 10)));
}

void GetNearestHiddenCoord(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "GetNearestHiddenCoord";
  GplAgentRef& agent = GE_ArgAgent(cells, 1, kName);
  GplCoord& place = GE_Arg(cells, 2, kName).asGplCoord();
  agent.GetGameObjectID();  // the runtime's own error when the agent is gone
  GenUnit* unit = GE_ArgUnit(cells, 1, kName, "GetNearestHiddenCoord() tried to query a non-existent game-object");

  GE_Level* level = GE_ScriptLevel();
  Map* map = level ? level->GetMap() : nullptr;
  const netVec3 pos = unit->GetPos();
  const LongPoint cell = Map::WorldToMap(&pos);
  if (map == nullptr || cell.x < 0 || cell.x >= map->CellXCount() || cell.y < 0 || cell.y >= map->CellYCount())
    GE_RaiseLine1("GetNearestHiddenCoord() called for off-map unit");

  const int32_t side = GetGplAI_Imp()->RandomNumber(32);
  LongPoint hidden;
  if (!map->GetNearestUnrevealedCell(&hidden, &cell, unit->GetPlayer(), side, true)) return;
  const ZVPoint extents = ComputeBoardExtents();
  auto inside = [](int32_t cellIndex, int32_t extent) {
    int32_t v = std::max(Map::MapToWorld2DScale(cellIndex), kBoardMargin);
    if (v >= extent) v = extent - kBoardMargin;
    return v;
  };
  place.asCOORD() = {inside(hidden.x, extents.x), inside(hidden.y, extents.y)};
  GE_SetResultBool(cells, true);
}

void GetBoardExtents(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVPoint extents = ComputeBoardExtents();
  GE_SetResultCoord(cells, extents.x, extents.y);
}

void GetX(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultInt(cells, GE_ArgCoord(cells, 1, "GetX").x);
}

void GetY(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultInt(cells, GE_ArgCoord(cells, 1, "GetY").y);
}
