#include "gs_unit.h"

#include "gs_orderstack.h"

GSUnit::GSUnit(GE_Level* level, int32_t kind) : IsoGenUnit(level, kind) {}

GSUnit::~GSUnit() {}

bool GSUnit::SetupData(bool restoring) { return restoring ? true : SetupAttributes(); }
int32_t GSUnit::GetTeam() { return 0; }
void GSUnit::SetTeam(int32_t) {}
void GSUnit::Dealloc() { IsoGenUnit::Dealloc(); }
int32_t GSUnit::GetVisibilityPercentage(int32_t player) { return IsoGenUnit::GetVisibilityPercentage(player); }
bool GSUnit::IsBuilding(bool strict) { return IsoGenUnit::IsBuilding(strict); }
bool GSUnit::IsTerrainFeature() { return IsoGenUnit::IsTerrainFeature(); }
bool GSUnit::IsHostile(GenUnit* other) { return IsoGenUnit::IsHostile(other); }
bool GSUnit::CanMove() { return IsoGenUnit::CanMove(); }
bool GSUnit::GetActionIMAGID(ActionDesc* action, uint32_t* setID) { return IsoGenUnit::GetActionIMAGID(action, setID); }
int32_t GSUnit::GetActionRate(ActionDesc* action) { return IsoGenUnit::GetActionRate(action); }
void GSUnit::AlterAttribute(uint32_t id, int32_t value) { IsoGenUnit::AlterAttribute(id, value); }
void GSUnit::SetOverlayPos(uint32_t hotSpot, netVec3* relative) { IsoGenUnit::SetOverlayPos(hotSpot, relative); }
int32_t GSUnit::GetAnimationRate(int32_t part, uint32_t unused) { return IsoGenUnit::GetAnimationRate(part, unused); }
int32_t GSUnit::GetMoveRate() { return IsoGenUnit::GetMoveRate(); }
int32_t GSUnit::GetTurnRate() { return IsoGenUnit::GetTurnRate(); }
OrderStack* GSUnit::CreateOrderStack(int32_t index) { return IsoGenUnit::CreateOrderStack(index); }

bool GSUnit::IsSelectable() { return true; }
bool GSUnit::CountsAsHero() { return false; }
bool GSUnit::IsPlaceholder() { return false; }
void GSUnit::PeriodicHPDelta(int32_t, int32_t, int32_t) {}
ZVString GSUnit::GetName() { return ZVString(); }
void GSUnit::SetOverideName(const ZVString& name) {
  overrideName = name;
  gsFlags &= ~GSUNIT_NAME_VALID;
}
bool GSUnit::IsOpenChest() { return false; }
int32_t GSUnit::CommonSetup(int32_t, int32_t) { return 1; }
void GSUnit::RecalcFootprintPolyBitmap() {}
void GSUnit::GetUnderlayGridRect(ZVLRect* out, int32_t) { *out = ZVLRect{}; }
BuildingDesc* GSUnit::GetGSBuildingDesc() { return nullptr; }
VehicleDesc* GSUnit::GetGSVehicleDesc() { return nullptr; }
void GSUnit::UpdateNameTextBox() {}
const ZVLRect& GSUnit::GetHPBar() { return hpBarRect; }

GSUnit* GSUnit::GetMajorParent() { return nullptr; }
GSUnit* GSUnit::GetTargetFlag() { return nullptr; }
bool GSUnit::IsDamaged() { return false; }
int32_t GSUnit::GetUnitLevel() const { return 1; }
void GSUnit::ChangeType(uint32_t, bool) {}
void GSUnit::CreateClones(int32_t, int32_t) {}
void GSUnit::DeleteClones() {}
bool GSUnit::HasClones() { return false; }
int32_t GSUnit::RoundRate(int32_t rate) { return rate; }
GenUnit* GSUnit::FindCloneHead() { return nullptr; }

GenUnit* GS_AllocEmptyUnit(GE_Level*, int32_t, uint32_t) { return nullptr; }
uint32_t GetBaseBuildingType(uint32_t type) { return type; }
ZVString GS_Unit_GetName(GenUnit*, uint32_t) { return ZVString(); }
void GS_Editor_SetupUnit(GSUnit*) {}

int32_t GS_OrderProcessor::GiveOrder_FollowClone(GenUnit*, GenUnit*, int32_t) { return 1; }
