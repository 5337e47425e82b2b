// What a unit is and what each player sees of it.

#include "ge_unit.h"

// Computing the visibility percentages comes with the unit's state code;
// until then they stay as they are.
bool GenUnit::UpdateState() { return false; }

// A player outside 0 to 7 sees nothing.
int32_t GenUnit::GetVisibilityPercentage(int32_t player) {
  return player >= 0 && player < 8 ? mVisibility[player] : 0;
}

bool GenUnit::IsDead() { return (mObject.mFlags & GEUNIT_DEAD) != 0; }
bool GenUnit::IsBuilding(bool) { return mObject.mType == GEUNIT_KIND_BUILDING; }
bool GenUnit::IsVehicle() { return mObject.mType == GEUNIT_KIND_VEHICLE; }
bool GenUnit::IsTerrainFeature() { return mObject.mType == GEUNIT_KIND_TERRAIN_FEATURE; }

// The code of these comes with the unit's state code.
bool GenUnit::IsHostile(GenUnit*) { return false; }
bool GenUnit::CanMove() { return mpMovementDesc != nullptr; }
int32_t GenUnit::GetHealthState() { return 0; }
