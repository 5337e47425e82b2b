// Effectors and missiles of a unit.

#include "ge_unit.h"

void GenUnit::SetOverlayPos(uint32_t, netVec3*) {}
GenUnit* GenUnit::AddEffector(uint32_t, int32_t, int32_t, uint32_t, YNDEFAULT, netVec3*) { return nullptr; }
GenUnit* GenUnit::AddEffectorWithNumber(uint32_t, int32_t, int32_t, uint32_t, int32_t, YNDEFAULT, netVec3*) {
  return nullptr;
}
void GenUnit::RemoveEffector(uint32_t) {}
bool GenUnit::HasEffector(uint32_t) { return false; }
void GenUnit::CleanupEffector() {}
GenUnit* GenUnit::FindEffector(uint32_t) { return nullptr; }
GenUnit* GenUnit::FireMissile(uint32_t, GenUnit*, ZVPoint) { return nullptr; }

// Missiles strike the image's hot spot 2, or the standing image's
// rectangle 1 when the image has none, whatever the missile.
netVec3 GenUnit::GetIncomingMissileOffset(GameDescData*) {
  netVec3 target;
  if (!IMG_GetHotSpot(2, &target)) target = IMG_Zscale_Hotspot(8, 1, 2);
  return target - GetPos();
}

bool GenUnit::GetIncomingMissileTarget(GameDescData* missile, netVec3* target) {
  *target = GetPos() + GenUnit::GetIncomingMissileOffset(missile);
  return true;
}

bool GenUnit::GetOutgingMissileOrigin(netVec3*, uint32_t) { return false; }
