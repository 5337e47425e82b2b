// The engine unit: its record, identity, description, parent, drawing hooks
// and attributes. Construction, set-up and the way out are in unitalloc.cpp.

#include "ge_unit.h"

#include "gamedesc.h"
#include "ge_level.h"
#include "zverror.h"

// ---- identity

int32_t GenUnit::GetPlayer() { return mObject.mPlayer; }

void GenUnit::SetPlayer(int32_t player) {
  if (player == mObject.mPlayer) return;
  mObject.mPlayer = player;
  Invalidate();
}

// The game keeps teams and names; the engine has neither.
int32_t GenUnit::GetTeam() { return -1; }
void GenUnit::SetTeam(int32_t) {}
void GenUnit::NameUnitByNumber() {}

// ---- description

bool GenUnit::AttachDesc(uint32_t descID) {
  GameDescData* desc = gpUnitTypeList ? gpUnitTypeList->Find(descID) : nullptr;
  if (desc == nullptr) return false;
  mObject.mpDesc = desc;
  mObject.mDescID = descID;
  return true;
}

CommonUnitDesc_Engine* GenUnit::GetEngineDescPtr() const {
  GameDescEngine* part = mObject.mpDesc ? mObject.mpDesc->GetEnginePart() : nullptr;
  return part ? part->AsUnitPart() : nullptr;
}

void* GenUnit::GetUserDescPtr() const { return mObject.mpDesc ? mObject.mpDesc->GetGamePart() : nullptr; }

// A unit without a description (or one whose engine part is no unit part)
// has an empty footprint.
ZVLRect GenUnit::GetFootprintRect() const {
  CommonUnitDesc_Engine* e = GetEngineDescPtr();
  return e ? e->GetFootprintRect() : ZVLRect{};
}

ZVLRect GenUnit::GetFootprintPathGridRect() const {
  CommonUnitDesc_Engine* e = GetEngineDescPtr();
  return e ? e->GetFootprintPathGridRect() : ZVLRect{};
}

const ZVImagePointArray& GenUnit::GetFootprintPoly() const {
  static const ZVImagePointArray kNone;
  CommonUnitDesc_Engine* e = GetEngineDescPtr();
  return e ? e->GetFootprintPoly() : kNone;
}

const FlagBitmap* GenUnit::GetFootprintPolyBitmap(int32_t) {
  CommonUnitDesc_Engine* e = GetEngineDescPtr();
  return e ? e->GetFootprintPolyBitmap() : nullptr;
}

// ---- attributes

int32_t GenUnit::GetAttribDef(uint32_t id, int32_t defaultValue) const {
  int32_t value = defaultValue;
  mAttributes.Find(id, &value);
  return value;
}

void GenUnit::AlterAttribute(uint32_t id, int32_t value) { mAttributes.Insert(id, value); }

void GenUnit::AlterAttribute(ZVAttribList attributes) {
  for (auto it = attributes.Begin(); it != attributes.End(); ++it) AlterAttribute(it->first, it->second);
}

// ---- parent

void GenUnit::SetParentID(uint32_t parentID) {
  // Clearing the parent is always allowed, also for a unit not attached
  // yet (identifier 0): only a unit made its own parent is a fault.
  if (parentID != 0 && parentID == mObject.mUniqueID) debugfail(__LINE__, "ge_unit");
  mObject.mParentID = parentID;
}

GenUnit* GenUnit::GetParentID_Deref() const {
  return mObject.mParentID != 0 && mObject.mpLevel ? mObject.mpLevel->FindUnitID(mObject.mParentID) : nullptr;
}

void GenUnit::DetachFromParent() {
  if (mObject.mParentID == 0) return;
  GenUnit* parent = GetParentID_Deref();
  SetParentID(0);
  if (parent) parent->UnitContainers().RemoveFromOwnerLists(this);
}

// ---- drawing hooks

void GenUnit::DrawIMAG(GameView*, int32_t) {}
void GenUnit::DrawOverlay(GameView*, int32_t) {}
void GenUnit::DrawUnderlay(GameView*, int32_t) {}

void GenUnit::Draw(GameView* view, int32_t how) {
  DrawUnderlay(view, how);
  DrawIMAG(view, how);
  DrawOverlay(view, how);
}

bool GenUnit::GetUnderlayEnclosingRect(ZVLRect* rect) {
  *rect = ZVLRect{};
  return false;
}

bool GenUnit::GetOverlayEnclosingRect(ZVLRect* rect) {
  *rect = ZVLRect{};
  return false;
}

bool GenUnit::GetDrawEffectOverride(GEDrawEffect* effect) {
  *effect = mDrawEffectOverride;
  return true;
}

void GenUnit::SetDrawEffectOverride(GEDrawEffect& effect) { mDrawEffectOverride = effect; }

void GenUnit::ClearDrawEffectOverride() {
  mDrawEffectOverride.SetKind(0xFF);
  mDrawEffectOverride.SetPalette(0);
}

// ---- waiting

MoveWaitRecord* GenUnit::GetMoveWaitRecord() {
  if (mpMoveWait == nullptr) mpMoveWait = new MoveWaitRecord;
  return mpMoveWait;
}

bool HasMoveOrders(GE_Level*, GenUnit* unit) { return unit->GetNonEmptyOrderStack(0) != nullptr; }
