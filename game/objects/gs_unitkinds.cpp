#include "gs_unitkinds.h"

namespace {
// A level-less unit of the same class and kind with this unit's data.
template <class Kind>
GenUnit* CopyAs(Kind* unit) {
  auto* copy = new Kind(nullptr, unit->GetType());
  unit->CopyDataTo(copy);
  return copy;
}
}  // namespace

VehicleRec::VehicleRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
VehicleRec::~VehicleRec() = default;
GenUnit* VehicleRec::Copy() { return CopyAs(this); }

BuildingRec::BuildingRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
BuildingRec::~BuildingRec() = default;
GenUnit* BuildingRec::Copy() { return CopyAs(this); }

TerrainFeatureRec::TerrainFeatureRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
TerrainFeatureRec::~TerrainFeatureRec() = default;
GenUnit* TerrainFeatureRec::Copy() { return CopyAs(this); }

RewardFlagRec::RewardFlagRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
RewardFlagRec::~RewardFlagRec() = default;
GenUnit* RewardFlagRec::Copy() { return CopyAs(this); }

MessageFlagRec::MessageFlagRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
MessageFlagRec::~MessageFlagRec() = default;
GenUnit* MessageFlagRec::Copy() { return CopyAs(this); }

ConstructionDummyRec::ConstructionDummyRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
ConstructionDummyRec::~ConstructionDummyRec() = default;
