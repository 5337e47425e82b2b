#include "vehicles.h"

#include "gs_unitkinds.h"

VehicleRec::VehicleRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
VehicleRec::~VehicleRec() = default;

GenUnit* VehicleRec::Copy() {
  auto* copy = new VehicleRec(nullptr, GetType());
  CopyDataTo(copy);
  copy->SetOverideName(overrideName);
  return copy;
}

bool VehicleRec::SetupAttributes() { return true; }
void VehicleRec::NameUnitByNumber() {}
void VehicleRec::DrawOverlay(GameView* view, int32_t pass) {
  if (IsVisible()) GSUnit::DrawOverlay(view, pass);
}
bool VehicleRec::GetOverlayEnclosingRect(ZVLRect* rect) { return GSUnit::GetOverlayEnclosingRect(rect); }
void VehicleRec::PeriodicHPDelta(int32_t, int32_t, int32_t) {}
ZVString VehicleRec::GetName() { return overrideName; }
int32_t VehicleRec::CommonSetup(int32_t size, int32_t flags) { return GSUnit::CommonSetup(size, flags); }
bool VehicleRec::IsReallyAGroundObject(uint32_t type) {
  return type == ZVMakeID("AVk1") || type == ZVMakeID("AVk2") || type == ZVMakeID("AVk3");
}
int32_t VehicleRec::Serialize(BLKHeaderEx*) { return 0; }
int32_t VehicleRec::Unserialize(BLKHeaderEx*) { return 0; }

VehicleRec* NewVehicleObject(GE_Level* level) { return new VehicleRec(level); }

VehicleRec* CreateVehicle(GE_Level*, uint32_t, uint32_t, ZVPoint, int32_t, int32_t, int32_t, const ZVAttribList&,
                          uint32_t) {
  return nullptr;
}
void DelayedCreateVehicle(GE_Level*, uint32_t, uint32_t, ZVPoint, int32_t, int32_t, int32_t, const ZVAttribList&,
                          uint32_t) {}
int32_t VehicleRecruitDelay(const VehicleDesc&) { return 0; }
