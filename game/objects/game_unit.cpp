#include <cstdio>

#include "game_misc_globals.h"
#include "gamedesc.h"
#include "gs_descparts.h"
#include "ge_level.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "zverror.h"

GenUnit* GS_AllocEmptyUnit(GE_Level* level, int32_t kind, uint32_t descID) {
  GSUnit* unit = nullptr;
  if (kind == 0 || kind == 7) unit = NewBuildingObject(level);
  else if (kind == GEUNIT_KIND_VEHICLE) unit = new VehicleRec(level, kind);
  else if (kind == GEUNIT_KIND_TERRAIN_FEATURE) unit = new TerrainFeatureRec(level, kind);
  else if (kind == 4) unit = new RewardFlagRec(level, kind);
  else if (kind == static_cast<int32_t>(ZVMakeID("MSGF"))) unit = new MessageFlagRec(level, kind);
  else return level ? level->GE_Level::AllocEmptyUnit(kind, descID) : nullptr;
  unit->Object().mDescID = descID;
  unit->Object().mType = kind;
  return unit;
}

namespace {

// The building part of a building type; null (with a log line naming why)
// for a type that is missing or no building.
BuildingDesc* BuildingPartOf(uint32_t type, uint32_t asked) {
  GameDescData* desc = gpUnitTypeList ? gpUnitTypeList->Find(type) : nullptr;
  auto* part = desc ? dynamic_cast<BuildingDesc*>(desc->GetGamePart()) : nullptr;
  if (part == nullptr || static_cast<char>(type >> 8) != 'B') {
    WriteErrLog("Base building of 0x%08X: 0x%08X is %s\r\n", asked, type, desc ? "no building" : "missing");
    return nullptr;
  }
  return part;
}

}  // namespace

// Chains hold at most three stages; data or a script can name anything,
// so a bad chain answers the type itself.
uint32_t GetBaseBuildingType(uint32_t type) {
  uint32_t stage = type;
  for (int32_t step = 0; step < 3; ++step) {
    BuildingDesc* part = BuildingPartOf(stage, type);
    if (part == nullptr) return type;
    if (part->upgradeFrom == 0) return stage;
    if (step == 2) break;
    stage = part->upgradeFrom;
  }
  WriteErrLog("Base building of 0x%08X: the upgrade chain is longer than three stages\r\n", type);
  return type;
}

ZVString GS_Unit_GetName(GenUnit* unit, uint32_t flags) {
  if (unit == nullptr) return ZVString();
  ZVString name;
  const bool building = unit->IsBuilding(false);
  if ((flags & 0x4) == 0 && (building || unit->IsVehicle())) {
    if (auto* gs = dynamic_cast<GSUnit*>(unit)) name = gs->GetName();
  }
  if (name.length() == 0) {
    GameDescData* desc = unit->GetDescPtr();
    if (building && (flags & 0x1) != 0 && gpUnitTypeList)
      desc = gpUnitTypeList->Find(GetBaseBuildingType(unit->GetDescID()));
    if (desc && desc->GetLongName()) name = *desc->GetLongName();
    if ((flags & 0x2) != 0) name.toUpper();
  }
  return name;
}

void GS_Editor_SetupUnit(GSUnit* unit) {
  GameDescData* desc = unit->GetDescPtr();
  if (desc && desc->GetSubType() == GEDESC_PARTICLE_SYSTEM) return;
  unit->SetupData(false);
  if (!unit->IsBuilding(false)) return;
  // Set-up values go straight into the list: nobody is told of them.
  BuildingDesc* part = unit->GetGSBuildingDesc();
  unit->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
  unit->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  unit->Attributes().Insert(ATTRIB_HP, part ? part->hitPoints : 0);
}
