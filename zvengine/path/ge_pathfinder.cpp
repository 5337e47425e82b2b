// The path finder: singleton and settings, the per-search lists, the node
// store, the search itself and its two entry points.

#include "ge_pathfinder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "flagbitmap.h"
#include "ge_level.h"
#include "ge_posfinder.h"
#include "ge_singleton.h"
#include "ge_unit.h"
#include "pathheap.h"
#include "unitimg.h"
#include "utility_direction.h"
#include "zverror.h"

namespace {

GE_PathFinder* sgPathFinder = nullptr;

// Costs are int32 in the node; only a grid far larger than any map could
// overflow them, and then they saturate rather than wrap.
int32_t SaturatedSum(int32_t a, int32_t b) { return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, INT32_MAX)); }

ZVPoint CellOf(const PathNode* n) { return {n->x, n->y}; }

bool IsMark(const PathNode* n) { return n == PathGrid::BufferMark() || n == PathGrid::VisitedMark(); }

// The open list's order (PathNode::CompareNodes on the carried keys), as a
// type the heap's moves can inline.
constexpr auto kAfter = [](const GE_PathFinder::OpenEntry& a, const GE_PathFinder::OpenEntry& b) {
  return a.totalCost > b.totalCost;
};

// The facing of the first part of the unit's image, 0 to 31; a unit
// without an image part faces up.
int32_t UnitFacing(GenUnit* unit) {
  UnitIMG* image = unit ? unit->GetIMG() : nullptr;
  UnitIMGPartEntry* part = image && image->GetPartCount() > 0 ? image->PartEntryIndexed(0) : nullptr;
  if (part == nullptr) return 0;
  const int32_t d = part->GetFacingDir() % 32;
  return d < 0 ? d + 32 : d;
}

}  // namespace

// ---------------------------------------------------------------- singleton

GE_PathFinder* GE_PathFinder::Instance() { return MadeOnFirstUse(sgPathFinder); }

void GE_PathFinder::SetInstance(GE_PathFinder* finder) { Replace(sgPathFinder, finder); }

void GE_PathFinder::Release() { Replace(sgPathFinder, static_cast<GE_PathFinder*>(nullptr)); }

GE_PathFinder::GE_PathFinder() { AllocFreeList(); }

GE_PathFinder::~GE_PathFinder() = default;

// ---------------------------------------------------------------- settings and store

void GE_PathFinder::SetPathHorizon(int32_t horizon) {
  const int32_t clamped = std::clamp(horizon, kMinPathHorizon, kMaxPathHorizon);
  if (clamped != horizon) WriteErrLog("PathHorizon %d out of range, using %d\r\n", horizon, clamped);
  mPathHorizon = clamped;
  DeallocFreeList();
  AllocFreeList();
}

void GE_PathFinder::AllocFreeList() {
  mStoreCapacity = 8 * mPathHorizon;
  mpNodeStore = std::make_unique<PathNode[]>(static_cast<size_t>(mStoreCapacity));  // zero-filled
  mNodesUsed = 0;
}

void GE_PathFinder::DeallocFreeList() {
  mpNodeStore.reset();
  mStoreCapacity = 0;
  mNodesUsed = 0;
}

void GE_PathFinder::AllocLocalData() {
  if (!mpOpenList) mpOpenList = std::make_unique<std::vector<OpenEntry>>();
  if (!mpClosedList) mpClosedList = std::make_unique<std::vector<PathNode*>>();
  mNodesUsed = 0;
}

void GE_PathFinder::DeallocLocalData() {
  if (mpOpenList) mpOpenList->clear();
  if (mpClosedList) mpClosedList->clear();
}

PathNode* GE_PathFinder::GetNewPathNode(PathGrid* grid, ZVPoint cell) {
  ZV_CHECK(mNodesUsed < mStoreCapacity);
  PathNode* node = &mpNodeStore[static_cast<size_t>(mNodesUsed++)];
  node->x = cell.x;
  node->y = cell.y;
  grid->SetGridNode(cell.x, cell.y, node);
  return node;
}

// ---------------------------------------------------------------- lists

PathNode* GE_PathFinder::CheckOpen(PathGrid* grid, ZVPoint cell) const {
  PathNode* n = grid->GetGridNode(cell.x, cell.y);
  return n && !IsMark(n) && n->listState == 1 ? n : nullptr;
}

PathNode* GE_PathFinder::CheckClosed(PathGrid* grid, ZVPoint cell) const {
  PathNode* n = grid->GetGridNode(cell.x, cell.y);
  return n && !IsMark(n) && n->listState == 2 ? n : nullptr;
}

void GE_PathFinder::PushOpen(PathNode* node) {
  pathheap::Push(*mpOpenList, OpenEntry{node->totalCost, node}, kAfter);
  node->listState = 1;
}

[[gnu::noinline]] void GE_PathFinder::RemoveOpen(PathNode* node) { pathheap::Remove(*mpOpenList, OpenEntry{0, node}, kAfter); }

void GE_PathFinder::PushClosed(PathNode* node) {
  mpClosedList->push_back(node);
  node->listState = 2;
}

[[gnu::noinline]] void GE_PathFinder::RemoveClosed(PathNode* node) {
  auto& c = *mpClosedList;
  const auto it = std::find(c.begin(), c.end(), node);
  if (it != c.end()) c.erase(it);
}

PathNode* GE_PathFinder::ReturnBestNode(PathGrid*) {
  PathNode* best = pathheap::Pop(*mpOpenList, kAfter).node;
  if (best) PushClosed(best);
  return best;
}

// ---------------------------------------------------------------- search

PathNode* GE_PathFinder::RunAStar(GE_Level* level, GenUnit* unit, ZVPoint start, GenUnit* target, ZVPoint goal,
                                  int32_t bufferRadius, int32_t turnDepth, uint32_t flags) {
  PathGrid* grid = level ? level->GetPathGrid() : nullptr;
  if (grid == nullptr) return nullptr;
  goal = GE_PosFinder::Instance()->FindPos(level, unit, start, goal, target, 0, COLLIDE_LIVING, nullptr);

  grid->clear_search_grid();
  // No cell anywhere fits the unit (the finder answers a goal off the
  // grid): the path is the start alone.
  const bool goalOnGrid = grid->PointInGrid(goal);
  if (goalOnGrid) grid->ExpandUnits(unit, start, bufferRadius, flags);
  PathNode* first = GetNewPathNode(grid, start);
  first->costSoFar = 0;
  first->estimate = first->totalCost = goalOnGrid ? DistanceEstimate32(start, goal) : 0;
  first->parent = nullptr;
  first->listState = 0;
  if (!goalOnGrid) return first;
  PushOpen(first);

  const Mover m = MakeMover(grid, unit, flags);
  PathNode* best = first;
  for (int32_t i = 0; i < mPathHorizon && !mpOpenList->empty(); ++i) {
    PathNode* n = ReturnBestNode(grid);
    if (n->estimate < best->estimate) best = n;
    if (n->x == goal.x && n->y == goal.y) break;
    Expand(m, n, goal, turnDepth);
  }
  return best;
}

void GE_PathFinder::GenerateSuccessors(GE_Level* level, GenUnit* unit, PathNode* node, ZVPoint goal,
                                       int32_t turnDepth, uint32_t flags) {
  Expand(MakeMover(level->GetPathGrid(), unit, flags), node, goal, turnDepth);
}

// Flattened: the tests of the eight neighbours inline into one loop.
[[gnu::flatten]] void GE_PathFinder::Expand(const Mover& m, PathNode* node, ZVPoint goal, int32_t turnDepth) {
  WarmOccupants(m, node->x, node->y);
  // A one-cell footprint at (x, y) is refused in the last column and row.
  if (m.oneCell && node->x >= 1 && node->y >= 1 && node->x + 2 < m.grid->GetWidth() &&
      node->y + 2 < m.grid->GetHeight()) {
    ExpandInside(m, node, goal, turnDepth);
    return;
  }
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const ZVPoint q{node->x + dx, node->y + dy};
      // One read of the search cell serves the blocking shortcut and the
      // open and closed tests: neither writes it.
      PathNode* known = m.grid->GetGridNode(q.x, q.y);
      if (known == m.bufferMark || known == m.visitedMark) known = nullptr;
      if (Legal(m, node, q, known, turnDepth)) Relax(m.grid, node, q, known, goal, dx * dx + dy * dy);
    }
}

[[gnu::flatten]] void GE_PathFinder::ExpandInside(const Mover& m, PathNode* node, ZVPoint goal,
                                                  int32_t turnDepth) {
  PathGrid* grid = m.grid;
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const ZVPoint q{node->x + dx, node->y + dy};
      PathNode* const cell = *grid->GetGridSearchPtr(q.x, q.y);
      PathNode* const known = cell == m.bufferMark || cell == m.visitedMark ? nullptr : cell;
      // Legal's tests as Blocked and CellBlocked make them for this cell.
      if (!(known && known->parent)) {
        if (m.avoidMarks && cell == m.bufferMark) continue;
        if (grid->HasGridList_NoBounds(q.x, q.y) && OccupantVerdict(m, q.x, q.y)) continue;
      }
      if (turnDepth > 0 && !TurnsAllowed(m.unit, node, q, turnDepth)) continue;
      Relax(grid, node, q, known, goal, dx * dx + dy * dy);
    }
}

void GE_PathFinder::GenerateSucc(PathGrid* grid, GenUnit*, PathNode* parent, ZVPoint cell, ZVPoint goal,
                                 int32_t stepCost) {
  PathNode* known = grid->GetGridNode(cell.x, cell.y);
  Relax(grid, parent, cell, IsMark(known) ? nullptr : known, goal, stepCost);
}

void GE_PathFinder::Relax(PathGrid* grid, PathNode* parent, ZVPoint cell, PathNode* known, ZVPoint goal,
                          int32_t stepCost) {
  const int32_t cost = parent->costSoFar + stepCost;
  PathNode* node = known;
  if (node && node->listState == 1) {
    if (cost >= node->costSoFar) return;
    RemoveOpen(node);
  } else if (node && node->listState == 2) {
    if (cost >= node->costSoFar) return;
    RemoveClosed(node);  // re-opened: its subtree is searched again
  } else {
    node = GetNewPathNode(grid, cell);
    node->estimate = DistanceEstimate32(cell, goal);
  }
  node->parent = parent;
  node->costSoFar = cost;
  node->totalCost = SaturatedSum(cost, node->estimate);
  PushOpen(node);
}

bool GE_PathFinder::LegalSuccessor(GE_Level* level, GenUnit* unit, PathNode* node, ZVPoint cell, uint32_t flags,
                                   int32_t turnDepth) {
  PathGrid* grid = level->GetPathGrid();
  const PathNode* known = grid->GetGridNode(cell.x, cell.y);
  return Legal(MakeMover(grid, unit, flags), node, cell, IsMark(known) ? nullptr : known, turnDepth);
}

bool GE_PathFinder::Legal(const Mover& m, const PathNode* node, ZVPoint cell, const PathNode* known,
                          int32_t turnDepth) {
  // Nothing moves during a search: a cell holding a node with a parent
  // was found free when the node was made, and needs no second test.
  if (!(known && known->parent) && Blocked(m, cell)) return false;
  return TurnsAllowed(m.unit, node, cell, turnDepth);
}

bool GE_PathFinder::TurnsAllowed(GenUnit* unit, const PathNode* node, ZVPoint cell, int32_t turnDepth) {
  int32_t sum = 0;
  ZVPoint next = cell;
  const PathNode* a = node;
  for (int32_t turns = 0; turns < turnDepth && a != nullptr; ++turns) {
    sum += PathTurnSize(unit, a, next);
    next = CellOf(a);
    a = a->parent;
  }
  return sum < 5;
}

// ---------------------------------------------------------------- blocking test

GE_PathFinder::Mover GE_PathFinder::MakeMover(PathGrid* grid, GenUnit* unit, uint32_t flags) {
  Mover m{grid,
          unit,
          flags,
          nullptr,
          {0, 0, 0, 0},
          (flags & (PATH_AVOID_VEHICLES | PATH_AVOID_BUILDINGS)) != 0,
          PathGrid::BufferMark(),
          PathGrid::VisitedMark(),
          false};
  if (unit) {
    m.bitmap = unit->GetFootprintPolyBitmap(0);
    if (m.bitmap == nullptr) m.rect = unit->GetFootprintPathGridRect();
  }
  m.oneCell = unit && m.bitmap == nullptr && m.rect.left == 0 && m.rect.top == 0 && m.rect.right == 1 &&
              m.rect.bottom == 1;
  const size_t cells = static_cast<size_t>(grid->GetWidth()) * static_cast<size_t>(grid->GetHeight());
  if (mOccupantVerdicts.size() != cells) {
    mOccupantVerdicts.assign(cells, 0);
    mStamp = 0;
  }
  // Seven bits of stamp beside the verdict bit keep the array a byte a
  // cell, small enough to stay in the cache; it is cleared once every
  // 127 searches.
  if (++mStamp > 127) {
    std::fill(mOccupantVerdicts.begin(), mOccupantVerdicts.end(), uint8_t{0});
    mStamp = 1;
  }
  return m;
}

bool GE_PathFinder::Blocked(const Mover& m, ZVPoint p) {
  PathGrid* grid = m.grid;
  if (!grid->PointInGrid(p)) return true;
  const int64_t width = grid->GetWidth(), height = grid->GetHeight();
  if (const FlagBitmap* b = m.bitmap) {
    if (b->bits == nullptr) return false;
    const int64_t ox = int64_t{p.x} + b->originX, oy = int64_t{p.y} + b->originY;
    for (int32_t i = 0; i < b->height; ++i) {
      const uint8_t* row = b->bits + static_cast<size_t>(i) * static_cast<size_t>(b->rowBytes);
      for (int32_t j = 0; j < b->width; ++j) {
        if (((row[j >> 3] >> (j & 7)) & 1) == 0) continue;
        const int64_t x = ox + j, y = oy + i;
        if (x < 0 || y < 0 || x >= width || y >= height) return true;
        if (CellBlocked(m, static_cast<int32_t>(x), static_cast<int32_t>(y))) return true;
      }
    }
    return false;
  }
  const int64_t left = int64_t{p.x} + m.rect.left, top = int64_t{p.y} + m.rect.top;
  const int64_t right = int64_t{p.x} + m.rect.right, bottom = int64_t{p.y} + m.rect.bottom;
  // Right and bottom are exclusive, yet the last column and row are refused.
  if (left < 0 || top < 0 || right >= width || bottom >= height) return true;
  for (int64_t y = top; y < bottom; ++y)
    for (int64_t x = left; x < right; ++x)
      if (CellBlocked(m, static_cast<int32_t>(x), static_cast<int32_t>(y))) return true;
  return false;
}

bool GE_PathFinder::CellBlocked(const Mover& m, int32_t x, int32_t y) {
  PathGrid* grid = m.grid;
  // A node may take a marked cell's place during a search: the mark is
  // read each time.
  if (m.avoidMarks && grid->GetGridNode(x, y) == m.bufferMark) return true;
  if (!grid->HasGridList_NoBounds(x, y)) return false;
  return OccupantVerdict(m, x, y);
}

bool GE_PathFinder::OccupantVerdict(const Mover& m, int32_t x, int32_t y) {
  PathGrid* grid = m.grid;
  // The occupants and their states stay as they are during a search.
  uint8_t& verdict = mOccupantVerdicts[static_cast<size_t>(y) * static_cast<size_t>(grid->GetWidth()) +
                                        static_cast<size_t>(x)];
  if (verdict >> 1 == mStamp) return (verdict & 1) != 0;
  const bool blocked = OccupantsBlock(m, grid->GetGridList_NoBounds(x, y));
  verdict = static_cast<uint8_t>(mStamp << 1 | (blocked ? 1u : 0u));
  return blocked;
}

void GE_PathFinder::WarmOccupants(const Mover& m, int32_t x, int32_t y) {
  PathGrid* grid = m.grid;
  if (x < 1 || y < 1 || x + 1 >= grid->GetWidth() || y + 1 >= grid->GetHeight()) return;
  const size_t width = static_cast<size_t>(grid->GetWidth());
  GenUnit** lists[9];
  int32_t n = 0;
  // Only the lists are prefetched: reading a list to prefetch its first
  // unit waited for the list's own miss, and that wait cost more than the
  // unit's miss it was to hide.
  for (int32_t cy = y - 1; cy <= y + 1; ++cy)
    for (int32_t cx = x - 1; cx <= x + 1; ++cx)
      if (grid->HasGridList_NoBounds(cx, cy) &&
          mOccupantVerdicts[static_cast<size_t>(cy) * width + static_cast<size_t>(cx)] >> 1 != mStamp)
        lists[n++] = grid->GetGridList_NoBounds(cx, cy);
  for (int32_t i = 0; i < n; ++i) __builtin_prefetch(lists[i]);
}

// Out of line: asked once per occupied cell and search, it would only
// crowd the neighbour loop.
[[gnu::noinline]] bool GE_PathFinder::OccupantsBlock(const Mover& m, GenUnit* const* list) {
  for (int32_t k = 0; k < PathGrid::kUnitsPerCell; ++k) {
    if (list[k] == nullptr) return false;
    if (DefaultUnitCollideProc(m.unit, list[k], m.flags)) return true;
  }
  return true;  // eight units, none colliding: no room left
}

int32_t GE_PathFinder::PathTurnSize(GenUnit* unit, const PathNode* node, ZVPoint next) {
  const int32_t in = node->parent ? GetDirectionAngle({node->x - node->parent->x, node->y - node->parent->y})
                                  : UnitFacing(unit);
  const int32_t out = GetDirectionAngle({next.x - node->x, next.y - node->y});
  const int32_t e = std::abs(out - in);
  return e < 17 ? e : 32 - e;
}

int32_t GE_PathFinder::CopyPath(ZVPoint* path, int32_t maxPoints, PathGrid*, const PathNode* node) {
  int32_t count = 0;
  for (const PathNode* n = node; n; n = n->parent) ++count;
  int32_t depth = count;
  for (const PathNode* n = node; n; n = n->parent)
    if (--depth < maxPoints) path[depth] = CellOf(n);
  return std::min(count, maxPoints);
}

// ---------------------------------------------------------------- entry points

int32_t GE_PathFinder::FindPath(ZVPoint* path, int32_t maxPoints, GE_Level* level, GenUnit* unit, ZVPoint start,
                                GenUnit* target, ZVPoint goal, int32_t bufferRadius, int32_t turnDepth,
                                uint32_t flags) {
  AllocLocalData();
  PathNode* node = RunAStar(level, unit, start, target, goal, bufferRadius, turnDepth, flags);
  const int32_t count = CopyPath(path, maxPoints, level ? level->GetPathGrid() : nullptr, node);
  DeallocLocalData();
  // Hemmed in by the zones or the turn limit: any path beats standing still.
  if ((bufferRadius > 0 || turnDepth > 0) && count <= 1)
    return FindPath(path, maxPoints, level, unit, start, target, goal, 0, 0, flags);
  return count;
}

int32_t GE_PathFinder::PathLength(bool* reached, GE_Level* level, GenUnit* unit, ZVPoint start, ZVPoint goal,
                                  uint32_t flags) {
  AllocLocalData();
  start = WorldToGridCoords(start);
  goal = WorldToGridCoords(goal);
  const PathNode* node = RunAStar(level, unit, start, nullptr, goal, 0, 0, flags);
  // The goal as asked for: a goal moved off an occupied cell is not reached.
  *reached = node && node->x == goal.x && node->y == goal.y;
  int32_t length = 0;
  for (const PathNode* n = node; n && n->parent; n = n->parent) {
    const int32_t dx = n->x - n->parent->x, dy = n->y - n->parent->y;
    length += dx * dx + dy * dy;
  }
  DeallocLocalData();
  return length;
}

int32_t FindPath(ZVPoint* path, int32_t maxPoints, GE_Level* level, GenUnit* unit, ZVPoint start, GenUnit* target,
                 ZVPoint goal, int32_t bufferRadius, int32_t turnDepth, uint32_t flags) {
  return GE_PathFinder::Instance()->FindPath(path, maxPoints, level, unit, start, target, goal, bufferRadius,
                                             turnDepth, flags);
}

int32_t PathLength(bool* reached, GE_Level* level, GenUnit* unit, ZVPoint start, ZVPoint goal, uint32_t flags) {
  return GE_PathFinder::Instance()->PathLength(reached, level, unit, start, goal, flags);
}
