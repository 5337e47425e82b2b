// Unit type, death mark and message flag built-ins. A unit whose type a
// script changes keeps its name generator table and its panel, and
// remembers the type to return to.
#include <cstdint>
#include <memory>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gs_builtins.h"
#include "gs_builtinsupport.h"
#include "gs_descparts.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"

// Changes a unit's state for scripts: lifts its death mark, switches its type and back, and places
// or looks for message flags. ChangeUnitType and RevertUnitType work as a pair through three
// attributes kept on the unit itself, so a revert needs an earlier change. The message flag
// built-ins share the script level, where one creates a flag and the other searches the flag list
// by text number.
void ClearEngineDeathFlags(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, 1, "ClearEngineDeathFlags");
  if (unit == nullptr) throw GplException("ClearEngineDeathFlags(): Invalid unit ");
  unit->Object().mFlags &= ~static_cast<uint32_t>(GEUNIT_DEAD);
  GameController::Instance()->ObjectChanged(unit->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_BECAME_GRAVESTONE, 0);
}

void ChangeUnitType(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "ChangeUnitType";
  GenUnit* target = GE_ArgUnit(cells, 1, kName, "ChangeUnitType() was given a non-existent game-object");
  const ZVString name = GE_ArgString(cells, 2, kName);
  const GameDescData* desc = gpUnitTypeList ? gpUnitTypeList->FindName(name) : nullptr;
  if (desc == nullptr) throw GplException("ChangeUnitType( %s ) failed - type doesn't exist.", GplUtf8(name).c_str());

  auto* unit = dynamic_cast<GSUnit*>(target);
  // Both stay 0 when the current type has no game part, and 0 is then what gets stored.
  uint32_t dialog = 0;
  uint32_t nameTable = 0;
  if (unit != nullptr && unit->IsBuilding(false)) {
    if (const BuildingDesc* part = unit->GetGSBuildingDesc()) dialog = part->dialogID, nameTable = part->nameTable;
  } else if (unit != nullptr && unit->IsVehicle()) {
    if (const VehicleDesc* part = unit->GetGSVehicleDesc()) dialog = part->dialogID, nameTable = part->nameTable;
  } else {
    throw GplException("ChangeUnitType() failed - not a building or vehicle.");
  }
  // These must be stored before ChangeType, while GetDescID still names the old type. The panel
  // and name table were likewise read from the old description.
  unit->Attributes().Insert(ATTRIB_OriginalType, static_cast<int32_t>(unit->GetDescID()));
  unit->Attributes().Insert(ATTRIB_NameGenTable, static_cast<int32_t>(nameTable));
  unit->Attributes().Insert(ATTRIB_DialogID, static_cast<int32_t>(dialog));
  unit->ChangeType(desc->GetID(), false);
}

void RevertUnitType(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* target = GE_ArgUnit(cells, 1, "RevertUnitType", "RevertUnitType() was given a non-existent game-object");
  // Copied out before the attributes are removed below. A missing attribute reads as 0, which
  // therefore means the type was never changed.
  const auto original = static_cast<uint32_t>(target->GetAttribDef(ATTRIB_OriginalType, 0));
  if (original == 0) throw GplException("RevertUnitType() failed - no original type set.");
  auto* unit = dynamic_cast<GSUnit*>(target);
  if (unit == nullptr) GE_RaiseLine1("RevertUnitType() was given a unit that cannot change type");
  // Removing the saved entries makes a second revert raise the error above instead of changing
  // type again.
  unit->Attributes().Remove(ATTRIB_OriginalType);
  unit->Attributes().Remove(ATTRIB_NameGenTable);
  unit->Attributes().Remove(ATTRIB_DialogID);
  unit->ChangeType(original, false);
}

void MessageFlag(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "MessageFlag";
  // Stays null when the script gives a coordinate, so such a flag belongs to no unit.
  GenUnit* owner = nullptr;
  ZVPoint place;
  if (GE_Arg(cells, 1, kName).isA() == COORD) {
    const GplCoordPair& c = GE_ArgCoord(cells, 1, kName);
    place = {c.x, c.y};
  } else {
    owner = GE_ArgUnit(cells, 1, kName, "MessageFlag() was given a non-existent game-object");
    place = owner->GetPos2D();
  }
  // Without a second argument the flag gets text number 0.
  const int32_t text = GE_ArgCount(cells) >= 2 ? GE_ArgInt(cells, 2, kName) : 0;
  CreateMessageFlag(GS_ScriptGameLevel(kName), text, owner, place);
}

void IsMessageFlagPresent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t text = GE_ArgInt(cells, 1, "IsMessageFlagPresent");
  GEUnitList* list = GS_ScriptGameLevel("IsMessageFlagPresent")->UnitList(GS_LIST_MESSAGEFLAGS);
  if (list == nullptr) return;
  // The vector is handed over to this call and freed on return; the flag units it points to are
  // not.
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> flags(list->GetUnitListVector());
  for (GenUnit* flag : *flags) {
    // A flag without a text attribute reads as -1, so it does not match text number 0. The search
    // stops at the first match, and the result cell is written only then.
    if (flag->GetAttribDef(ATTRIB_Message_Text, -1) == text) {
      GE_SetResultBool(cells, true);
      return;
    }
  }
}
