// Where a unit stands: its map position (relative to its parent when
// attached), its path-grid cell, the attached units that follow it, the
// fog of war it uncovers and the distance between two footprints.

#include <climits>

#include "actiondesc.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "map_support.h"
#include "objdrawlist.h"
#include "pathgrid.h"
#include "zverror.h"
#include "zvfixedlp.h"

namespace {

constexpr int32_t kRevealRadius = 5;  // map cells

Unit_RevealMapProc sRevealMap = Unit_DefaultRevealMap;

// A parent without flag 0x80: the unit follows its parent and owns neither
// its position nor its grid cell.
bool IsAttached(const GenObject& o) { return o.mParentID != 0 && (o.mFlags & GEUNIT_DETACHED) == 0; }

// Calls the procedure for every unit in pointer form in the unit's
// container of type 1 (its attached children); the number of them.
template <typename Proc>
int32_t ForEachAttached(UnitContainerList& containers, Proc proc) {
  UnitContainer* c = containers.FindListPtr(1);
  if (c == nullptr) return 0;
  int32_t n = 0;
  for (UnitContainerEntry* e = c->Begin(); e != c->End(); ++e) {
    if (e->IsIDForm() || e->GetUnit() == nullptr) continue;
    proc(e->GetUnit());
    ++n;
  }
  return n;
}

// The facing edges' difference of the inclusive ranges [a0, a1] and
// [b0, b1]; 0 when they overlap.
int64_t Gap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  if (b0 > a1) return b0 - a1;
  if (b1 < a0) return a0 - b1;
  return 0;
}

}  // namespace

// ---- reading

netVec3 GenUnit::GetPos() const {
  if (IsAttached(mObject)) {
    if (GenUnit* parent = GetParentID_Deref()) {
      const int32_t sub = mObject.mpDesc ? mObject.mpDesc->GetSubType() : 0;
      if (sub == GEDESC_OVERLAY || sub == GEDESC_PARTICLE_SYSTEM) return parent->GetPos() + mObject.mPos;
      return parent->GetPos();
    }
  }
  return mObject.mPos;
}

ZVPoint GenUnit::GetPos2D() const {
  const netVec3 p = GetPos();
  return {p.x.v >> 11, p.y.v >> 11};
}

ZVPoint GenUnit::GetGridPos() const {
  if (IsAttached(mObject))
    if (GenUnit* parent = GetParentID_Deref()) return parent->GetGridPos();
  return {mObject.mGridX, mObject.mGridY};
}

// ---- setting

void GenUnit::SetPos(const netVec3& pos) {
  if (IsAttached(mObject)) return;
  Invalidate();
  InvalidateChildren();
  mObject.mPos = pos;
  const ZVPoint world = GetPos2D();
  SetGridPos({world.x / 16, world.y / 16});
  mDirtyBits |= 1;
  UpdatePosition();
  Invalidate();
  InvalidateChildren();
}

void GenUnit::SetPos(const ZVPoint& point) {
  netVec3 pos = GE_WorldPointToMap(mObject.mpLevel, point);
  ResetZPos(&pos);
  SetPos(pos);
}

void GenUnit::SetRelativePos(const netVec3& pos) {
  if (!IsAttached(mObject)) return;
  Invalidate();
  InvalidateChildren();
  mObject.mPos = pos;
  UpdatePosition();
  Invalidate();
  InvalidateChildren();
}

void GenUnit::SetRelativePos_NoUpdate(const netVec3& pos) {
  if (IsAttached(mObject)) mObject.mPos = pos;
}

void GenUnit::SetDetachedPos(const netVec3& pos) {
  if (mObject.mParentID != 0) return;
  Invalidate();
  InvalidateChildren();
  mObject.mPos = pos;
  mDirtyBits |= 1;
  UpdatePosition();
  Invalidate();
  InvalidateChildren();
}

void GenUnit::SetDetachedPos(const ZVPoint& point) { SetDetachedPos(GE_WorldPointToMap(mObject.mpLevel, point)); }

void GenUnit::SetDetachedPos_NoUpdate(const netVec3& pos) {
  if (mObject.mParentID != 0) return;
  mObject.mPos = pos;
  mDirtyBits |= 1;
}

void GenUnit::UpdatePosition() {
  RecalcRects(true);
  ForEachAttached(mContainers, [](GenUnit* child) { child->UpdatePosition(); });
  if (ObjDrawList* list = mObject.mpLevel ? mObject.mpLevel->GetDrawList() : nullptr) list->Update(this);
}

void GenUnit::ResetZPos(netVec3* pos) {
  if (mObject.mMovementType != 4) return;
  if (mpMovementDesc == nullptr) debugfail(__LINE__, "ge_unit");
  auto* move = dynamic_cast<MovementDesc_Linear_Engine*>(mpMovementDesc->GetEnginePart());
  if (move == nullptr) return;  // a movement record without its engine part raises nothing
  const zvFixed raised = zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(pos->z.v) +
                                                               static_cast<uint32_t>(move->mHeightOffset.v)));
  pos->z = raised.v > move->mMinHeight.v ? raised : move->mMinHeight;
}

// ---- path grid

void GenUnit::SetGridPos(const ZVPoint& cell) {
  if (IsAttached(mObject)) return;
  RemoveFromGrid();
  mObject.mGridX = cell.x;
  mObject.mGridY = cell.y;
  AddToGrid();
  sRevealMap(this);
}

void GenUnit::AddToGrid() {
  PathGrid* grid = mObject.mpLevel ? mObject.mpLevel->GetPathGrid() : nullptr;
  if (grid) grid->PutUnitOnGrid(GetGridPos(), this);
}

void GenUnit::RemoveFromGrid() {
  PathGrid* grid = mObject.mpLevel ? mObject.mpLevel->GetPathGrid() : nullptr;
  if (grid) grid->RemoveUnitFromGrid(GetGridPos(), this);
}

bool GenUnit::InvalidateChildren() {
  return ForEachAttached(mContainers, [](GenUnit* child) { child->Invalidate(); }) > 0;
}

// ---- distances

// Footprints and points come from description and level files: the sums
// are taken in 64 bits and the result saturates rather than wrapping.
int32_t GenUnit::Get2DSqrDistanceToUnit(const ZVPoint& p, GenUnit* other, const ZVPoint& q) const {
  const ZVLRect a = GetFootprintPathGridRect();
  // This footprint grown by one cell, right and bottom inclusive.
  const int64_t aLeft = int64_t{a.left} + p.x - 1, aRight = int64_t{a.right} + p.x;
  const int64_t aTop = int64_t{a.top} + p.y - 1, aBottom = int64_t{a.bottom} + p.y;
  int64_t bLeft = q.x, bRight = q.x, bTop = q.y, bBottom = q.y;
  if (other) {
    const ZVLRect b = other->GetFootprintPathGridRect();
    bLeft += b.left, bRight += int64_t{b.right} - 1;
    bTop += b.top, bBottom += int64_t{b.bottom} - 1;
  }
  const int64_t dx = Gap(aLeft, aRight, bLeft, bRight);
  const int64_t dy = Gap(aTop, aBottom, bTop, bBottom);
  constexpr int64_t kRoot = 46341;  // its square is past INT32_MAX
  if (dx >= kRoot || dy >= kRoot) return INT32_MAX;
  const int64_t sum = dx * dx + dy * dy;
  return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

int32_t GenUnit::Get2DSqrDistanceToUnit(GenUnit* other) const {
  if (other == nullptr) return 0;
  return Get2DSqrDistanceToUnit(GetGridPos(), other, other->GetGridPos());
}

int32_t GenUnit::Get2DDistanceToUnit(GenUnit* other) const {
  return FixedSqrt(static_cast<uint32_t>(Get2DSqrDistanceToUnit(other)), 0);
}

int32_t GenUnit::Get2DDistanceToUnit(const ZVPoint& p, GenUnit* other, const ZVPoint& q) const {
  return FixedSqrt(static_cast<uint32_t>(Get2DSqrDistanceToUnit(p, other, q)), 0);
}

// ---- fog of war

void Unit_DefaultRevealMap(GenUnit* unit) {
  GE_Level* level = unit ? unit->GetLevel() : nullptr;
  Map* map = level ? level->GetMap() : nullptr;
  if (map == nullptr) return;
  // A unit without a player (or with one a file or script gave out of
  // range) reveals with an empty mask: nothing.
  const int32_t player = unit->GetPlayer();
  if (player < 0 || player > 7) return;
  const netVec3 pos = unit->GetPos();
  const LongPoint cell = Map::WorldToMap(&pos);
  map->RevealCells(&cell, 1u << player, kRevealRadius);
}

Unit_RevealMapProc Unit_SetRevealMapCallback(Unit_RevealMapProc proc) {
  const Unit_RevealMapProc previous = sRevealMap;
  sRevealMap = proc ? proc : Unit_DefaultRevealMap;
  return previous;
}

// ---- the display rectangle and the entry and exit points

void GenUnit::RefreshDisplayRect() {
  RecalcRects(true);
  Invalidate();
}

// The second point of set 208's hot-spot pair; the unit's own 2D position
// when the image lacks it.
bool GenUnit::GetUnitEntryPoint(ZVPoint* point) {
  IMGHotSpots spots;
  IMG_GetHotSpots(0, &spots, 208);
  *point = {spots.x2, spots.y2};
  return true;
}

// An attached unit leaves where its parent does.
bool GenUnit::GetUnitExitPoint(ZVPoint* point) {
  if (IsAttached(mObject))
    if (GenUnit* parent = GetParentID_Deref()) return parent->GetUnitExitPoint(point);
  return GetUnitEntryPoint(point);
}

netVec3 GE_WorldPointToMap(GE_Level* level, const ZVPoint& point) {
  netVec3 pos;
  pos.x = Map::World2DToWorld_Static(point.x);
  pos.y = Map::World2DToWorld_Static(point.y);
  Map* map = level ? level->GetMap() : nullptr;
  if (map && map->PointInMap(&pos)) pos.z = map->GetWorldHeightInterpolated(pos.x, pos.y);
  return pos;
}
