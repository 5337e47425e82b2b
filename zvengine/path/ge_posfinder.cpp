// The position finder: a best-first flood from the wanted cell to the
// nearest cell where the unit fits.

#include "ge_posfinder.h"

#include <algorithm>

#include "flagbitmap.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_singleton.h"
#include "ge_unit.h"
#include "pathheap.h"

namespace {

GE_PosFinder* gpPosFinder = nullptr;

// The smallest (estimate, costSoFar) pair is taken first; equal pairs are
// left to the heap's fixed moves. A function object, so that they inline it.
struct CandidateAfter {
  bool operator()(const PathNode* a, const PathNode* b) const {
    return a->estimate > b->estimate || (a->estimate == b->estimate && a->costSoFar > b->costSoFar);
  }
};

}  // namespace

GE_PosFinder* GE_PosFinder::Instance() { return MadeOnFirstUse(gpPosFinder); }

void GE_PosFinder::SetInstance(GE_PosFinder* finder) { Replace(gpPosFinder, finder); }

void GE_PosFinder::Release() { Replace(gpPosFinder, static_cast<GE_PosFinder*>(nullptr)); }

GE_PosFinder::GE_PosFinder() { mCandidates.reserve(1000); }

GE_PosFinder::~GE_PosFinder() { DeallocLocalDataList(); }

PathNode* GE_PosFinder::AllocNodeFromPool(PathGrid* grid, ZVPoint cell) {
  PathNode* node = mPool.AllocEntry();
  if (node == nullptr) return nullptr;
  node->x = cell.x;
  node->y = cell.y;
  node->parent = nullptr;
  grid->SetGridNode(cell.x, cell.y, PathGrid::VisitedMark());
  return node;
}

void GE_PosFinder::PushList(PathNode* node) { pathheap::Push(mCandidates, node, CandidateAfter{}); }

ZVPoint GE_PosFinder::ReturnBestPos(PathGrid*) {
  PathNode* node = pathheap::Pop(mCandidates, CandidateAfter{});
  if (node == nullptr) return {-1, -1};
  const ZVPoint cell{node->x, node->y};
  mPool.DeallocEntry(node);
  return cell;
}

bool GE_PosFinder::GenerateChild(PathGrid* grid, GenUnit* unit, ZVPoint cell, ZVPoint reference, ZVPoint wanted,
                                 GenUnit* target) {
  PathNode* node = AllocNodeFromPool(grid, cell);
  if (node == nullptr) return false;
  // Cells leave the heap in distance order, jumping around the ring, so
  // a cell's list would be a cache miss when the cell is tested; it is
  // fetched now, beside the cell just tested. (A prefetch never faults.)
  __builtin_prefetch(grid->GetGridList(cell));
  node->costSoFar = DistanceEstimate32(reference, cell);
  node->estimate =
      target ? unit->Get2DSqrDistanceToUnit(cell, target, target->GetGridPos()) : DistanceEstimate32(wanted, cell);
  PushList(node);
  return true;
}

bool GE_PosFinder::GenerateChildren(PathGrid* grid, GenUnit* unit, ZVPoint cell, ZVPoint reference, ZVPoint wanted,
                                    GenUnit* target) {
  // Column by column, top to bottom: the order decides ties.
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const ZVPoint c{cell.x + dx, cell.y + dy};
      if (!grid->PointInGrid(c) || grid->GetGridNode(c.x, c.y) == PathGrid::VisitedMark()) continue;
      if (!GenerateChild(grid, unit, c, reference, wanted, target)) return false;
    }
  return true;
}

void GE_PosFinder::DeallocLocalDataList() {
  for (PathNode* node : mCandidates) mPool.DeallocEntry(node);
  mCandidates.clear();
}

// The first cell keeps key 0 even with a target.
void GE_PosFinder::StartSearch(PathGrid* grid, ZVPoint first, ZVPoint reference) {
  grid->clear_search_grid();
  if (PathNode* node = AllocNodeFromPool(grid, first)) {
    node->estimate = 0;
    node->costSoFar = DistanceEstimate32(reference, first);
    PushList(node);
  }
}

ZVPoint GE_PosFinder::FindPos(GE_Level* level, GenUnit* unit, ZVPoint reference, ZVPoint wanted, GenUnit* target,
                              int32_t expansion, uint32_t flags, UnitCollideProc proc) {
  PathGrid* grid = level->GetPathGrid();
  ZVPoint result{-1, -1};
  StartSearch(grid, wanted, reference);
  while (!mCandidates.empty()) {
    const ZVPoint q = ReturnBestPos(grid);
    if (!grid->UnitBlocked(unit, q, flags, expansion, proc)) {
      result = q;
      break;
    }
    // A pool that cannot grow ends the search as if no cell were free.
    if (!GenerateChildren(grid, unit, q, reference, wanted, target)) break;
  }
  DeallocLocalDataList();
  return result;
}

ZVPoint GE_PosFinder::FindAdjPos(GenUnit* unit, GenUnit* other, uint32_t flags) {
  PathGrid* grid = unit->GetLevel()->GetPathGrid();
  const ZVPoint gu = unit->GetGridPos(), go = other->GetGridPos();
  ZVPoint result{-1, -1};
  StartSearch(grid, go, gu);
  while (!mCandidates.empty()) {
    const ZVPoint q = ReturnBestPos(grid);
    // Cells where the unit would not touch the other one end the flood there.
    if (!UnitsAdjacent(unit, q, other, go)) continue;
    if (!grid->UnitBlocked(unit, q, flags, 0, nullptr)) {
      result = q;
      break;
    }
    if (!GenerateChildren(grid, unit, q, gu, go, other)) break;
  }
  DeallocLocalDataList();
  return result == ZVPoint{-1, -1} ? go : result;
}

// ---------------------------------------------------------------- free functions

ZVPoint FindBestPos(bool* found, GE_Level* level, GenUnit* unit, ZVPoint worldPoint, int32_t expansion,
                    uint32_t flags, UnitCollideProc proc) {
  const ZVPoint g = WorldToGridCoords(worldPoint);
  // Off the map there is nothing to search from: the caller keeps the unit
  // where it is.
  if (!level->GetPathGrid()->PointInGrid(g)) {
    *found = false;
    return worldPoint;
  }
  // Dead bodies block a placement as well.
  const ZVPoint q =
      GE_PosFinder::Instance()->FindPos(level, unit, g, g, nullptr, expansion, flags | COLLIDE_ALL, proc);
  *found = level->GetPathGrid()->PointInGrid(q);
  return GridToWorldCoords(q);
}

bool UnitsAdjacent(GenUnit* a, ZVPoint pa, GenUnit* b, ZVPoint pb) {
  const PathGrid* grid = a->GetLevel()->GetPathGrid();
  ZVLRect ra, rb;
  grid->TransformUnitBase(pa, a, &ra);
  grid->TransformUnitBase(pb, b, &rb);
  // a's rectangle grown by a cell on every side, in 64 bits.
  const int64_t left = int64_t{ra.left} - 1, top = int64_t{ra.top} - 1;
  const int64_t right = int64_t{ra.right} + 1, bottom = int64_t{ra.bottom} + 1;
  if (rb.top >= bottom || rb.bottom <= top || rb.left >= right || rb.right <= left) return false;
  CommonUnitDesc_Engine* e = b->GetEngineDescPtr();
  const FlagBitmap* bitmap = e ? e->GetFootprintPolyBitmap() : nullptr;
  if (bitmap == nullptr || bitmap->bits == nullptr) return true;
  // Only b's polygon counts: the overlap, from b's top-left corner, within
  // the bitmap.
  const int64_t x0 = std::max<int64_t>(std::max(left, int64_t{rb.left}) - rb.left, 0);
  const int64_t y0 = std::max<int64_t>(std::max(top, int64_t{rb.top}) - rb.top, 0);
  const int64_t x1 = std::min<int64_t>(std::min(right, int64_t{rb.right}) - rb.left, bitmap->width);
  const int64_t y1 = std::min<int64_t>(std::min(bottom, int64_t{rb.bottom}) - rb.top, bitmap->height);
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* row = bitmap->bits + y * bitmap->rowBytes;
    for (int64_t x = x0; x < x1; ++x)
      if ((row[x >> 3] >> (x & 7)) & 1) return true;
  }
  return false;
}

bool UnitsAdjacent(GenUnit* a, GenUnit* b) { return UnitsAdjacent(a, a->GetGridPos(), b, b->GetGridPos()); }

GenUnit* FindFriend(PathGrid* grid, GenUnit* unit, ZVPoint p) {
  ZVLRect r;
  grid->TransformUnitBase(p, unit, &r);
  // Cells outside the grid have no units.
  grid->ClipRectToGrid(&r);
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      GenUnit* o = grid->GetGridUnit(x, y);
      if (o != nullptr && o != unit && o->CanMove() && !o->IsHostile(unit)) return o;
    }
  return nullptr;
}

bool PushFirstFriendly(GE_Level* level, GenUnit* unit, const ZVPoint* path, int32_t first, int32_t end,
                       ZVPoint destination) {
  // Only the first five points of the path are looked at.
  if (end > 5) end = 5;
  GenUnit* friendUnit = nullptr;
  for (int32_t i = first; i < end && friendUnit == nullptr; ++i)
    friendUnit = FindFriend(level->GetPathGrid(), unit, path[i]);
  if (friendUnit == nullptr) return false;
  // Among moving units the higher identifier gives way to nobody; a unit
  // without move orders never pushes. Local identifiers compare below 0.
  const auto key = [level](GenUnit* u) {
    return HasMoveOrders(level, u) ? static_cast<int32_t>(u->GetID()) : 0;
  };
  if (key(unit) > key(friendUnit)) GE_OrderProcessor::Instance()->GiveOrder_FollowPath(friendUnit, destination, 0, 0, 0);
  return true;
}

bool PointInPath(ZVPoint p, const ZVPoint* path, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (path[i] == p) return true;
  return false;
}
