// The position finder: a best-first flood from the wanted cell to the
// nearest cell where the unit fits.

#include "ge_posfinder.h"

#include "ge_level.h"
#include "ge_singleton.h"
#include "ge_unit.h"
#include "pathheap.h"

namespace {

GE_PosFinder* gpPosFinder = nullptr;

// The smallest (estimate, costSoFar) pair is taken first; equal pairs are
// left to the heap's fixed moves.
bool CandidateAfter(const PathNode* a, const PathNode* b) {
  return a->estimate > b->estimate || (a->estimate == b->estimate && a->costSoFar > b->costSoFar);
}

// Squared distance in cells; a reference point far off the grid saturates.
int32_t SqrDistance(const ZVPoint& a, const ZVPoint& b) {
  const int64_t d = DistanceEstimate(a, b);
  return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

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

void GE_PosFinder::PushList(PathNode* node) { pathheap::Push(mCandidates, node, CandidateAfter); }

ZVPoint GE_PosFinder::ReturnBestPos(PathGrid*) {
  PathNode* node = pathheap::Pop(mCandidates, CandidateAfter);
  if (node == nullptr) return {-1, -1};
  const ZVPoint cell{node->x, node->y};
  mPool.DeallocEntry(node);
  return cell;
}

bool GE_PosFinder::GenerateChild(PathGrid* grid, GenUnit* unit, ZVPoint cell, ZVPoint reference, ZVPoint wanted,
                                 GenUnit* target) {
  PathNode* node = AllocNodeFromPool(grid, cell);
  if (node == nullptr) return false;
  node->costSoFar = SqrDistance(reference, cell);
  node->estimate =
      target ? unit->Get2DSqrDistanceToUnit(cell, target, target->GetGridPos()) : SqrDistance(wanted, cell);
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

ZVPoint GE_PosFinder::FindPos(GE_Level* level, GenUnit* unit, ZVPoint reference, ZVPoint wanted, GenUnit* target,
                              int32_t expansion, uint32_t flags, UnitCollideProc proc) {
  PathGrid* grid = level->GetPathGrid();
  ZVPoint result{-1, -1};
  grid->clear_search_grid();
  // The wanted cell keeps key 0 even with a target.
  if (PathNode* first = AllocNodeFromPool(grid, wanted)) {
    first->estimate = 0;
    first->costSoFar = SqrDistance(reference, wanted);
    PushList(first);
  }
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
