// The level's path grid: cell lists, footprints on the grid, the collide
// rule, blocking tests, the search grid and the grid's diagnostics.

#include "pathgrid.h"

#include <algorithm>
#include <memory>

#include "actiondesc.h"
#include "flagbitmap.h"
#include "gamedesc.h"
#include "ge_globaldata.h"
#include "ge_gplhost.h"
#include "ge_level.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "obj_list.h"
#include "zverror.h"

namespace {

// Their addresses are the search grid's two marks.
PathNode gBufferMark;
PathNode gVisitedMark;

// Units of descriptions that keep off the grid, and attached units that are
// not detached, take no room.
bool TakesNoRoom(const GenUnit* unit) {
  const uint32_t flags = unit->GetFlags();
  if (flags & GEUNIT_OFF_GRID) return true;
  return unit->GetParentID() != 0 && (flags & GEUNIT_DETACHED) == 0;
}

// No unit (a bare point tested with an expansion) has no class to share.
uint32_t CollisionClasses(const GenUnit* unit) {
  const CommonUnitDesc_Engine* e = unit ? unit->GetEngineDescPtr() : nullptr;
  return e ? e->mEngineFlags & (CommonUnitDesc_Engine::kBlockGroundUnits | CommonUnitDesc_Engine::kBlockFlyingUnits)
           : 0;
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// True when the unit is in the list afterwards.
bool AppendOnce(GEUnitList* list, GenUnit* unit) {
  return list->FindID(unit->GetID()) != nullptr || list->Add(unit->GetID(), unit);
}

}  // namespace

// ---------------------------------------------------------------- the collide rule

bool DefaultUnitCollideProc(GenUnit* mover, GenUnit* other, uint32_t flags) {
  if (other == mover) return false;
  if ((CollisionClasses(mover) & CollisionClasses(other)) == 0) return false;
  if ((flags & COLLIDE_IGNORE_TERRAIN_FEATURES) && other->IsTerrainFeature()) return false;
  if (flags & COLLIDE_ALL) return true;
  if (other->IsDead()) return false;
  if (flags & COLLIDE_LIVING) return true;
  if (flags & COLLIDE_NON_VEHICLES) return !other->IsVehicle();
  if (flags & COLLIDE_BUILDINGS) return other->IsBuilding(true);
  return false;
}

// ---------------------------------------------------------------- construction

PathGrid::PathGrid(const ZVPoint& size) : PathGrid(size.x, size.y) {}

PathGrid::PathGrid(int32_t width, int32_t height)
    : mPool(kListsPerBlock, kUnitsPerCell), mWidth(std::max(width, 0)), mHeight(std::max(height, 0)) {
  mpCells = new GenUnit**[CellCount()]();
  mpListed = new uint64_t[(CellCount() + 63) / 64]();
  alloc_search_grid();
}

PathGrid::~PathGrid() {
  dealloc_search_grid();
  delete[] mpListed;
  delete[] mpCells;
}

void PathGrid::ClipRectToGrid(ZVLRect* rect) const {
  rect->left = std::max(rect->left, 0);
  rect->top = std::max(rect->top, 0);
  rect->right = std::min(rect->right, mWidth);
  rect->bottom = std::min(rect->bottom, mHeight);
}

bool PathGrid::ClipToGrid(int64_t left, int64_t top, int64_t right, int64_t bottom, ZVLRect* out) const {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, mWidth);
  bottom = std::min<int64_t>(bottom, mHeight);
  if (left >= right || top >= bottom) return false;
  *out = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
          static_cast<int32_t>(bottom)};
  return true;
}

// ---------------------------------------------------------------- cell lists

GenUnit** PathGrid::GetOrCreateGridList(int32_t x, int32_t y) {
  return PointInGrid(x, y) ? GetOrCreateGridList_NoBounds(x, y) : nullptr;
}

GenUnit** PathGrid::GetOrCreateGridList_NoBounds(int32_t x, int32_t y) {
  const size_t i = Index(x, y);
  GenUnit**& cell = mpCells[i];
  if (cell == nullptr) {
    cell = mPool.AllocList();
    if (cell) mpListed[i >> 6] |= uint64_t{1} << (i & 63);
  }
  return cell;
}

GenUnit* PathGrid::GetGridUnit(int32_t x, int32_t y) const {
  GenUnit** list = GetGridList(x, y);
  return list ? list[0] : nullptr;
}

void PathGrid::AddUnitListGrid(int32_t x, int32_t y, GenUnit* unit) {
  GenUnit** list = GetOrCreateGridList_NoBounds(x, y);
  if (list == nullptr) return;
  for (int32_t i = 0; i < kUnitsPerCell; ++i) {
    if (list[i] == unit) return;
    if (list[i] == nullptr) {
      list[i] = unit;
      return;
    }
  }
}

void PathGrid::RemoveUnitListGrid(int32_t x, int32_t y, GenUnit* unit) {
  const size_t index = Index(x, y);
  GenUnit**& cell = mpCells[index];
  GenUnit** list = cell;
  if (list == nullptr) return;
  int32_t i = 0;
  while (i < kUnitsPerCell && list[i] != nullptr && list[i] != unit) ++i;
  if (i < kUnitsPerCell && list[i] != nullptr) {
    // A list is filled from the front, so the gap closes up to the first
    // empty entry; a step that leaves a cell mostly empties a short list.
    for (; i + 1 < kUnitsPerCell && list[i + 1] != nullptr; ++i) list[i] = list[i + 1];
    list[i] = nullptr;
  }
  // An empty list goes back whether or not the unit was there.
  if (list[0] == nullptr) {
    cell = nullptr;
    mpListed[index >> 6] &= ~(uint64_t{1} << (index & 63));
    mPool.DeallocArray(list);
  }
}

// ---------------------------------------------------------------- footprints

void PathGrid::TransformUnitBase(int32_t x, int32_t y, GenUnit* unit, ZVLRect* out) const {
  const ZVLRect r = unit->GetFootprintPathGridRect();
  *out = {Clamp32(int64_t{x} + r.left), Clamp32(int64_t{y} + r.top), Clamp32(int64_t{x} + r.right),
          Clamp32(int64_t{y} + r.bottom)};
}

void PathGrid::TransformUnitBase(const ZVPoint& p, CommonUnitDesc_Engine* desc, ZVLRect* out) const {
  if (desc == nullptr) return;
  const ZVLRect r = desc->GetFootprintPathGridRect();
  *out = {Clamp32(int64_t{p.x} + r.left), Clamp32(int64_t{p.y} + r.top), Clamp32(int64_t{p.x} + r.right),
          Clamp32(int64_t{p.y} + r.bottom)};
}

namespace {

// Calls visit(x, y) for each set cell of the bitmap placed at p, row by
// row, in 64 bits (cells may lie outside the grid); stops, answering true,
// when visit does.
template <typename Visit>
bool ForEachBitmapCell(const FlagBitmap* b, const ZVPoint& p, Visit visit) {
  if (b->bits == nullptr) return false;
  const int64_t ox = int64_t{p.x} + b->originX, oy = int64_t{p.y} + b->originY;
  for (int32_t i = 0; i < b->height; ++i) {
    const uint8_t* row = b->bits + static_cast<size_t>(i) * static_cast<size_t>(b->rowBytes);
    for (int32_t j = 0; j < b->width; ++j)
      if (((row[j >> 3] >> (j & 7)) & 1) != 0 && visit(ox + j, oy + i)) return true;
  }
  return false;
}

}  // namespace

template <typename Visit>
void PathGrid::ForEachFootprintCell(const ZVPoint& p, GenUnit* unit, Visit visit) {
  if (const FlagBitmap* b = unit->GetFootprintPolyBitmap(0)) {
    ForEachBitmapCell(b, p, [&](int64_t x, int64_t y) {
      if (x >= 0 && y >= 0 && x < mWidth && y < mHeight) visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
      return false;
    });
    return;
  }
  const ZVLRect r = unit->GetFootprintPathGridRect();
  ZVLRect c;
  if (!ClipToGrid(int64_t{p.x} + r.left, int64_t{p.y} + r.top, int64_t{p.x} + r.right, int64_t{p.y} + r.bottom, &c))
    return;
  for (int32_t y = c.top; y < c.bottom; ++y)
    for (int32_t x = c.left; x < c.right; ++x) visit(x, y);
}

// Flattened: the per-cell list work inlines into the footprint walk.
[[gnu::flatten]] void PathGrid::PutUnitOnGrid(const ZVPoint& p, GenUnit* unit) {
  if (unit == nullptr || TakesNoRoom(unit)) return;
  ForEachFootprintCell(p, unit, [&](int32_t x, int32_t y) { AddUnitListGrid(x, y, unit); });
}

// No room test: a unit whose flags changed since it was put on is still
// taken off.
[[gnu::flatten]] void PathGrid::RemoveUnitFromGrid(const ZVPoint& p, GenUnit* unit) {
  if (unit == nullptr) return;
  ForEachFootprintCell(p, unit, [&](int32_t x, int32_t y) { RemoveUnitListGrid(x, y, unit); });
}

// ---------------------------------------------------------------- search grid

PathNode* PathGrid::BufferMark() { return &gBufferMark; }
PathNode* PathGrid::VisitedMark() { return &gVisitedMark; }

void PathGrid::alloc_search_grid() {
  dealloc_search_grid();
  mpSearch = new PathNode*[CellCount()]();
  // Everything, so that the first clear leaves nothing behind.
  mSearchArea = {0, 0, mWidth, mHeight};
}

void PathGrid::dealloc_search_grid() {
  delete[] mpSearch;
  mpSearch = nullptr;
  mSearchArea = {-1, -1, -1, -1};
}

void PathGrid::clear_search_grid() {
  if (mpSearch == nullptr) return;
  ZVLRect area = mSearchArea;
  ClipRectToGrid(&area);
  for (int32_t y = area.top; y < area.bottom; ++y)
    std::fill(mpSearch + Index(area.left, y), mpSearch + Index(area.left, y) + (area.right - area.left), nullptr);
  mSearchArea = {-1, -1, -1, -1};
}

void PathGrid::BufferZone(int32_t x, int32_t y, int32_t r) {
  ZVLRect c;
  if (!ClipToGrid(int64_t{x} - r, int64_t{y} - r, int64_t{x} + r + 1, int64_t{y} + r + 1, &c)) return;
  for (int32_t by = c.top; by < c.bottom; ++by)
    for (int32_t bx = c.left; bx < c.right; ++bx) SetGridNode(bx, by, BufferMark());
}

void PathGrid::ExpandUnits(GenUnit* unit, const ZVPoint& p, int32_t radius, uint32_t flags) {
  if ((flags & (PATH_AVOID_VEHICLES | PATH_AVOID_BUILDINGS)) == 0 || radius == 0) return;
  ZVLRect c;
  if (!ClipToGrid(int64_t{p.x} - 20, int64_t{p.y} - 20, int64_t{p.x} + 21, int64_t{p.y} + 21, &c)) return;
  const int32_t r = WorldToGridScale(radius);
  for (int32_t x = c.left; x < c.right; ++x)
    for (int32_t y = c.top; y < c.bottom; ++y) {
      GenUnit** list = GetGridList_NoBounds(x, y);
      if (list == nullptr) continue;
      for (int32_t i = 0; i < kUnitsPerCell && list[i] != nullptr; ++i) {
        GenUnit* o = list[i];
        if (!DefaultUnitCollideProc(unit, o, flags)) continue;
        if (((flags & PATH_AVOID_BUILDINGS) && o->IsBuilding(false)) ||
            ((flags & PATH_AVOID_VEHICLES) && o->IsVehicle()))
          BufferZone(x, y, r);
      }
    }
}

// ---------------------------------------------------------------- blocking tests

bool PathGrid::PointBlocked(UnitCollideProc proc, GenUnit* unit, int32_t x, int32_t y, uint32_t flags) const {
  const size_t i = Index(x, y);
  if ((flags & (PATH_AVOID_VEHICLES | PATH_AVOID_BUILDINGS)) && mpSearch && mpSearch[i] == BufferMark()) return true;
  GenUnit** list = mpCells[i];
  if (list == nullptr) return false;
  for (int32_t k = 0; k < kUnitsPerCell; ++k) {
    if (list[k] == nullptr) return false;
    if (proc(unit, list[k], flags)) return true;
  }
  return true;  // eight units, none colliding: no room left
}

[[gnu::flatten]] bool PathGrid::UnitRectBlocked(UnitCollideProc proc, GenUnit* unit, const ZVPoint& p, uint32_t flags,
                               int32_t expansion) const {
  int64_t left = p.x, top = p.y, right = p.x, bottom = p.y;
  if (unit) {
    const ZVLRect r = unit->GetFootprintPathGridRect();
    left += r.left, top += r.top, right += r.right, bottom += r.bottom;
  }
  left -= expansion, top -= expansion, right += expansion, bottom += expansion;
  // Right and bottom are exclusive, yet the last column and row are refused.
  if (left < 0 || top < 0 || right >= mWidth || bottom >= mHeight) return true;
  for (int64_t y = top; y < bottom; ++y)
    for (int64_t x = left; x < right; ++x)
      if (PointBlocked(proc, unit, static_cast<int32_t>(x), static_cast<int32_t>(y), flags)) return true;
  return false;
}

[[gnu::flatten]] bool PathGrid::UnitPolyBlocked(UnitCollideProc proc, GenUnit* unit, const ZVPoint& p, uint32_t flags,
                               const FlagBitmap* b) const {
  if (b == nullptr) return false;
  return ForEachBitmapCell(b, p, [&](int64_t x, int64_t y) {
    return x < 0 || y < 0 || x >= mWidth || y >= mHeight ||
           PointBlocked(proc, unit, static_cast<int32_t>(x), static_cast<int32_t>(y), flags);
  });
}

bool PathGrid::UnitBlocked(GenUnit* unit, const ZVPoint& p, uint32_t flags, int32_t expansion,
                           UnitCollideProc proc) const {
  if (!PointInGrid(p)) return true;
  if (proc == nullptr) proc = DefaultUnitCollideProc;
  if (unit)
    if (const FlagBitmap* b = unit->GetFootprintPolyBitmap(expansion)) return UnitPolyBlocked(proc, unit, p, flags, b);
  return UnitRectBlocked(proc, unit, p, flags, expansion);
}

// ---------------------------------------------------------------- queries

GenUnit* PathGrid::GetCollision(GenUnit* unit, const ZVPoint& p) const {
  // No unit has no collision classes: it meets nothing.
  if (unit == nullptr) return nullptr;
  const ZVLRect r = unit->GetFootprintPathGridRect();
  ZVLRect c;
  if (!ClipToGrid(int64_t{p.x} + r.left, int64_t{p.y} + r.top, int64_t{p.x} + r.right, int64_t{p.y} + r.bottom, &c))
    return nullptr;
  for (int32_t y = c.top; y < c.bottom; ++y)
    for (int32_t x = c.left; x < c.right; ++x) {
      GenUnit** list = GetGridList_NoBounds(x, y);
      if (list == nullptr) continue;
      for (int32_t i = 0; i < kUnitsPerCell && list[i] != nullptr; ++i)
        if (DefaultUnitCollideProc(unit, list[i], COLLIDE_LIVING)) return list[i];
    }
  return nullptr;
}

void PathGrid::GetUnitsAtGridPoint(const ZVPoint& p, GEUnitList* list) const {
  GenUnit** cell = GetGridList_NoBounds(p);
  if (cell == nullptr) return;
  for (int32_t i = 0; i < kUnitsPerCell && cell[i] != nullptr; ++i) AppendOnce(list, cell[i]);
}

void PathGrid::GetUnitsInGridRect(ZVLRect* rect, GEUnitList* list) const {
  ClipRectToGrid(rect);
  for (int32_t x = rect->left; x < rect->right; ++x)
    for (int32_t y = rect->top; y < rect->bottom; ++y) GetUnitsAtGridPoint({x, y}, list);
}

void PathGrid::GetNearbyUnits(GenUnit* unit, zvFixed radius, GEUnitList* list) const {
  // The radius in map cells, to world units (truncated), to grid cells.
  const int64_t n = (int64_t{radius.v} * 32 / 65536) / kCellSize;
  const ZVPoint g = unit->GetGridPos();
  ZVLRect c;
  if (!ClipToGrid(g.x - n, g.y - n, g.x + n + 1, g.y + n + 1, &c)) return;
  const netVec3 at = unit->GetPos();
  // FixedSqrt(v, 16) is the exact floor of sqrt(v * 2^16), so it is below
  // a positive radius r exactly when v * 2^16 < r * r.
  const uint64_t limit = radius.v > 0 ? uint64_t{static_cast<uint32_t>(radius.v)} * static_cast<uint32_t>(radius.v) : 0;
  // A unit covers several cells: its verdict is kept in a small table by
  // address, so its distance is worked out about once and a unit already
  // listed is not looked up again.
  enum : uint8_t { kFar = 1, kNear, kListed };
  struct Seen {
    GenUnit* unit;
    uint8_t verdict;
  } seen[64] = {};
  for (int32_t x = c.left; x < c.right; ++x)
    for (int32_t y = c.top; y < c.bottom; ++y) {
      GenUnit** cell = GetGridList_NoBounds(x, y);
      if (cell == nullptr) continue;
      for (int32_t i = 0; i < kUnitsPerCell && cell[i] != nullptr; ++i) {
        GenUnit* o = cell[i];
        if (o == unit) continue;
        const uintptr_t a = reinterpret_cast<uintptr_t>(o);
        Seen& s = seen[(a >> 4 ^ a >> 10) & 63];
        if (s.unit != o) {
          const netVec3 d = o->GetPos() - at;
          const zvFixed sum = d.x * d.x + d.y * d.y + d.z * d.z;
          s = {o, (uint64_t{static_cast<uint32_t>(sum.v)} << 16) < limit ? kNear : kFar};
        }
        // A list whose filter refused the unit is asked again, as before.
        if (s.verdict == kNear && AppendOnce(list, o)) s.verdict = kListed;
      }
    }
}

// ---------------------------------------------------------------- placing and waiting

ZVPoint PathGrid::ForceToGrid(GE_Level* level, GenUnit* unit, ZVPoint* p, uint32_t flags) {
  clear_search_grid();
  // The far ends are allowed: a point one cell beyond the last column or
  // row is still searched from.
  p->x = std::clamp(p->x, 0, mWidth);
  p->y = std::clamp(p->y, 0, mHeight);
  *p = GE_PosFinder::Instance()->FindPos(level, unit, *p, *p, nullptr, 0, flags, nullptr);
  return *p;
}

// Each waiting unit waits for one cell, so the waits form a chain; it is
// walked rather than recursed into, as long as the level has units.
bool PathGrid::PathCheck(GenUnit* unit, std::vector<GenUnit*>* list) {
  const size_t mark = list->size();
  bool result = true;
  for (GenUnit* u = unit; u != nullptr;) {
    const MoveWaitRecord* wait = u->GetMoveWaitRecord();
    if (wait->waiting == 0) break;
    if (std::find(list->begin(), list->end(), u) != list->end()) {
      result = false;
      break;
    }
    list->push_back(u);
    u = GetCollision(u, wait->wantedCell);
  }
  list->resize(mark);
  return result;
}

namespace {

// Cells per tick in 16.16: the step (32 world units a cell) over the ticks
// a step takes; 0 for a unit that cannot move.
int32_t UnitSpeed(GenUnit* unit) {
  MovementDesc_Linear_Engine* e = GE_UnitMovement(unit);
  if (e == nullptr) return 0;
  return FixedDiv(FixedDiv(e->mStepDistance, 32), unit->GetMoveRate());
}

}  // namespace

bool PathGrid::PathWillClear(GenUnit* unit) {
  std::vector<GenUnit*> chain;
  if (!PathCheck(unit, &chain)) return false;
  GenUnit* blocker = GetCollision(unit, unit->GetMoveWaitRecord()->wantedCell);
  if (blocker == nullptr) return true;
  return UnitSpeed(blocker) >= UnitSpeed(unit) && HasMoveOrders(unit->GetLevel(), blocker);
}

// ---------------------------------------------------------------- diagnostics

void PathGrid::DumpStats() const {
  long long occupied = 0, units = 0;
  for (size_t i = 0; i < CellCount(); ++i) {
    GenUnit** list = mpCells[i];
    if (list == nullptr) continue;
    ++occupied;
    for (int32_t k = 0; k < kUnitsPerCell && list[k] != nullptr; ++k) ++units;
  }
  const long long cells = static_cast<long long>(CellCount());
  const long long searchBytes = cells * static_cast<long long>(sizeof(*mpSearch));
  const long long cellBytes = cells * static_cast<long long>(sizeof(*mpCells));
  const long long poolBytes = static_cast<long long>(mPool.GetBlockBytes()) *
                              static_cast<long long>(mPool.GetBlockCount());
  const long long stackBytes = static_cast<long long>(mPool.GetStack().GetCapacity()) * static_cast<long long>(sizeof(void*));
  WriteErrLog("PathGrid size,        %d x %d\r\n", mWidth, mHeight);
  WriteErrLog("  Cells occupied:     %lld\r\n", occupied);
  WriteErrLog("  Total units:        %lld\r\n", units);
  WriteErrLog("  Mem size:\r\n");
  WriteErrLog("   SearchGrid:         %lld \r\n", searchBytes);
  WriteErrLog("   ArrayGrid:         %lld \r\n", cellBytes);
  WriteErrLog("   ArrayPool:         %lld \r\n", poolBytes);
  WriteErrLog("   ArrayStack:        %lld \r\n", stackBytes);
  WriteErrLog("   Total:             %lld \r\n", poolBytes + searchBytes + cellBytes + stackBytes);
}

bool PathGrid::DebugPoint(int32_t x, int32_t y, GenUnit* unit) const {
  GenUnit** list = GetGridList(x, y);
  if (list == nullptr) return false;
  for (int32_t i = 0; i < kUnitsPerCell && list[i] != nullptr; ++i)
    if (list[i] == unit) return true;
  return false;
}

void PathGrid::DebugGrid(GenUnit* unit) {
  bool found = false;
  for (int32_t x = 0; x < mWidth; ++x)
    for (int32_t y = 0; y < mHeight; ++y) {
      if (!DebugPoint(x, y, unit)) continue;
      if (!found) {
        const uint32_t id = unit->GetDescID();
        const ZVPoint g = unit->GetGridPos();
        WriteErrLog("\r\nDebugGrid %p (%d) %c%c%c%c (%d,%d): ", static_cast<void*>(unit), static_cast<int>(unit->GetID()),
                    static_cast<char>(id & 0xFF), static_cast<char>(id >> 8 & 0xFF), static_cast<char>(id >> 16 & 0xFF),
                    static_cast<char>(id >> 24), g.x, g.y);
        found = true;
      }
      WriteErrLog("(%d,%d) ", x, y);
      RemoveUnitListGrid(x, y, unit);
    }
  if (!found) return;
  WriteErrLog("\r\n");
  debugfail(__LINE__, "path/pathgrid");
}

void PathGrid::DebugGridList(uint32_t listID) {
  GE_Level* level = gpRuntimeData ? gpRuntimeData->GetServerLevel() : GE_GplHost::GetServerLevel();
  GEUnitList* list = level ? level->UnitList(listID) : nullptr;
  if (list == nullptr) return;
  // A snapshot: taking units off and back on the grid leaves the list as
  // it is, but the walk must not depend on that.
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i) {
    GenUnit* unit = (*units)[i];
    if (TakesNoRoom(unit)) {
      DebugGrid(unit);
      continue;
    }
    unit->RemoveFromGrid();
    DebugGrid(unit);
    unit->AddToGrid();
  }
}

bool PathGrid::debug_search_grid() const {
  if (mpSearch == nullptr) return true;
  return std::all_of(mpSearch, mpSearch + CellCount(), [](const PathNode* n) { return n == nullptr; });
}
