// Where a unit stands: its map position (relative to its parent when
// attached), its path-grid cell, and the attached units that follow it.

#include "gamedesc.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "pathgrid.h"
#include "zverror.h"

namespace {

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

}  // namespace

// A unit with a parent and without flag 0x80 follows its parent, as long
// as the parent exists.
netVec3 GenUnit::GetPos() const {
  if (mObject.mParentID != 0 && (mObject.mFlags & GEUNIT_DETACHED) == 0) {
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
  if (mObject.mParentID != 0 && (mObject.mFlags & GEUNIT_DETACHED) == 0)
    if (GenUnit* parent = GetParentID_Deref()) return parent->GetGridPos();
  return {mObject.mGridX, mObject.mGridY};
}

void GenUnit::SetPos(const netVec3& pos) {
  if (mObject.mParentID != 0 && (mObject.mFlags & GEUNIT_DETACHED) == 0) return;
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

void GenUnit::UpdatePosition() {
  RecalcRects(true);
  ForEachAttached(mContainers, [](GenUnit* child) { child->UpdatePosition(); });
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
  if (mObject.mParentID != 0 && (mObject.mFlags & GEUNIT_DETACHED) == 0) return;
  RemoveFromGrid();
  mObject.mGridX = cell.x;
  mObject.mGridY = cell.y;
  AddToGrid();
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

// ---- image placement; the code comes with the unit image

void GenUnit::RefreshDisplayRect() {}
bool GenUnit::GetUnitEntryPoint(ZVPoint*) { return false; }
bool GenUnit::GetUnitExitPoint(ZVPoint*) { return false; }
