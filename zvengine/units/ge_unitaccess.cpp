// The engine's units and levels as the core library sees them.

#include "ge_unitaccess.h"

#include "ge_level.h"
#include "ge_unit.h"

GE_Level* GE_UnitAccess::GetLevel(const GenUnit* unit) const { return unit->GetLevel(); }

uint32_t GE_UnitAccess::GetUniqueID(const GenUnit* unit) const { return unit->GetID(); }

netVec3 GE_UnitAccess::GetPos(const GenUnit* unit) const { return unit->GetPos(); }

GenUnit* GE_UnitAccess::FindUnitID(GE_Level* level, uint32_t id) const {
  return level != nullptr && id != 0 ? level->FindUnitID(id) : nullptr;
}
