// Selection and highlight: the one selected unit whose panel is open, the
// one highlighted unit, the panel each unit gets, and the palace lookup.
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_soundmanager.h"
#include "gs_descparts.h"
#include "gs_unit.h"
#include "isogameview.h"
#include "obj_list.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kFlagKind = 4;
// A four-character ID used as a unit kind. The cast makes it signed so that it compares directly
// with GetType().
constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));
constexpr int32_t kMiniMapViewID = 2;

GE_Level* ClientLevel() { return gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr; }

// Index 0 is the low byte, which holds the first letter of an ID. For a type beginning "ABJ",
// index 2 shifts by 16 bits and yields 'J'.
char IDChar(uint32_t id, int index) { return static_cast<char>((id >> (8 * index)) & 0xFF); }

// The panel named by the unit type's game description; 0 without one.
uint32_t DescDialogID(GenUnit* unit) {
  auto* gs = dynamic_cast<GSUnit*>(unit);
  if (gs == nullptr) return 0;
  if (BuildingDesc* b = gs->GetGSBuildingDesc()) return b->dialogID;
  if (VehicleDesc* v = gs->GetGSVehicleDesc()) return v->dialogID;
  return 0;
}

// Logs the gap and returns 0, so a caller can return the result directly as "no panel".
uint32_t NoPanel(GenUnit* unit) {
  WriteErrLog("No panel for unit %u of kind %d\r\n", unit->GetID(), unit->GetType());
  return 0;
}

}  // namespace

// Tries the rules from most to least specific, and the first match wins. A result of 0 means the
// unit has no panel and cannot be selected.
uint32_t GetDialogIDForUnit(GenUnit* unit) {
  if (unit == nullptr) return 0;
  // The attribute takes precedence over the present type, but only for the letter and "ARA4" tests
  // below. DescDialogID still reads the unit's own description.
  const uint32_t type =
      static_cast<uint32_t>(unit->GetAttribDef(ATTRIB_OriginalType, static_cast<int32_t>(unit->GetDescID())));
  const int32_t kind = unit->GetType();
  const bool foreign = unit->GetPlayer() != GameController::Instance()->GetLocalPlayerNum();
  // Another player's unit whose type does not begin with 'A' skips this block and is treated like
  // a local one.
  if (foreign && IDChar(type, 0) == 'A') {
    if (kind == GEUNIT_KIND_BUILDING) return ZVMakeID("KQb4");
    if (kind == kFlagKind) return type == ZVMakeID("ARA4") ? ZVMakeID("KQd0") : ZVMakeID("KQb6");
    if (kind == GEUNIT_KIND_VEHICLE) {
      // Two panels are kept for foreign vehicles; every other result, 0 included, becomes KQb5.
      const uint32_t own = DescDialogID(unit);
      return own == ZVMakeID("KQb1") || own == ZVMakeID("KQa8") ? own : ZVMakeID("KQb5");
    }
    if (kind == kMessageFlagKind) return ZVMakeID("KQ77");
    return NoPanel(unit);
  }
  // A nonzero attribute on the unit overrides whatever its kind or description would give.
  if (const int32_t own = unit->GetAttribDef(ATTRIB_DialogID, 0); own != 0) return static_cast<uint32_t>(own);
  if (kind == GEUNIT_KIND_BUILDING) return DescDialogID(unit);
  // Stands after the building case, so a dismissed mark changes the panel of other kinds only.
  if (unit->GetAttribDef(ATTRIB_HasBeenDismissed, 0) != 0) return ZVMakeID("KQb5");
  if (kind == GEUNIT_KIND_VEHICLE || kind == kFlagKind) return DescDialogID(unit);
  if (kind == kMessageFlagKind) return ZVMakeID("KQ77");
  return NoPanel(unit);
}

DialogView* GameController::CreateDialogView(GenUnit* unit) {
  const uint32_t dialogID = GetDialogIDForUnit(unit);
  if (dialogID == 0) return nullptr;
  return CreateDialogView(dialogID, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
}

void GameController::CloseDialogsWhere(const std::function<bool(DialogController*)>& wants) {
  // Asked first, closed after: a closing panel must not shift the others.
  std::vector<DialogView*> closing;
  // The predicate must not open or close dialogs itself, since that would change mDialogs under
  // this loop.
  for (const DialogEntry& entry : mDialogs) {
    if (wants(entry.second)) closing.push_back(entry.first);
  }
  for (DialogView* view : closing) {
    // Closing one panel may already have closed a later one in the list, and DeleteDialog fails
    // its check on a view that is no longer registered.
    if (GetDialogController(view) != nullptr) DeleteDialog(view);
  }
}

void GameController::UnitSelected(GenUnit* unit, bool playSound) {
  // Looked up before anything changes: a null unit or one without a panel leaves the present
  // selection and its dialogs untouched.
  const uint32_t dialogID = GetDialogIDForUnit(unit);
  if (dialogID == 0) return;
  // Read before the level-wide deselect below, so that selecting the same unit again stays silent.
  const bool wasSelected = unit->IsSelected();
  if (GE_Level* level = ClientLevel()) Level_Unit_Deselect(level, 1);
  CloseDialogsWhere([unit](DialogController* c) { return c->UnitSelected(unit) == 1; });

  unit->Invalidate();
  mSelectedUnit = unit;
  unit->Select(true, true);
  unit->Invalidate();
  // The new controller's Init runs in here and already finds this unit in mSelectedUnit. If no
  // view can be made, the unit stays selected without a panel.
  CreateDialogView(dialogID, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);

  if (!wasSelected && playSound) {
    gmVector3 pos = static_cast<gmVector3>(unit->GetPos());
    // A missing attribute counts as 0, so the building is taken as unfinished. One raised by magic
    // plays nothing, because the default sound belongs to the other branch.
    if (UnitIsGPLBuilding(unit) && unit->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) {
      // A building still going up: its site's sound, unless magic raised it.
      if (unit->GetAttribDef(ATTRIB_MagicalBirth, 0) == 0)
        GE_SoundManager::Instance()->PlayLocal(ZVMakeID("BP43"), ZVMakeID("EBE0"), false, &pos);
    } else if (unit->GetAttribDef(ATTRIB_InhibitSelectionSound, 0) == 0) {
      CommonUnitDesc_Engine* engine = unit->GetEngineDescPtr();
      if (engine != nullptr && engine->mDefaultSoundID != 0)
        GE_SoundManager::Instance()->PlayLocal(engine->mDefaultSoundID, ZVMakeID("ESL0"), false, &pos);
    }
  }

  // A guild shows on the mini-map; no game views exist before the game's
  // view controller does.
  auto* gs = dynamic_cast<GSUnit*>(unit);
  BuildingDesc* building = gs != nullptr && unit->GetType() == GEUNIT_KIND_BUILDING ? gs->GetGSBuildingDesc() : nullptr;
  if (building != nullptr && (building->flags & BuildingDesc::kGuild) != 0 && gGameviewControllerInstance != nullptr) {
    GSGameView* mini = gGameviewControllerInstance->FindID(kMiniMapViewID);
    if (mini != nullptr && mini->GetGameView() != nullptr) mini->GetGameView()->Invalidate();
  }
}

void GameController::UnitDeselected() {
  if (mSelectedUnit == nullptr) return;
  GenUnit* unit = mSelectedUnit;
  // mSelectedUnit still names the unit while the controllers are asked; it is cleared only once
  // their panels are gone.
  CloseDialogsWhere([unit](DialogController* c) { return c->UnitDeselected(unit) == 1; });
  mSelectedUnit = nullptr;
  if (GE_Level* level = ClientLevel()) Level_Unit_Deselect(level, 1);
}

void GameController::UnitDeselected(GenUnit* unit) {
  if (unit != nullptr && unit == mSelectedUnit) UnitDeselected();
}

// Returns the visibility of the selected unit, or 0 when nothing is selected or the unit has just
// been deselected for being out of sight.
int32_t GameController::PollSelectedUnit() {
  if (mSelectedUnit == nullptr) return 0;
  // A unit inside a building is as visible as its building.
  GenUnit* judged = mSelectedUnit;
  if (GenUnit* parent = judged->GetParentID_Deref()) judged = parent;
  const int32_t visibility = judged->GetVisibilityPercentage(mLocalPlayerNum);
  if (visibility != 0) return visibility;
  UnitDeselected();
  return 0;
}

void GameController::UnitHighlighted(GenUnit* unit, int32_t kind, bool) {
  // The same unit with a different kind passes this test, so a change of kind alone still redraws
  // it.
  if (unit == mHighlightedUnit && kind == mHighlightKind) return;
  GenUnit* old = mHighlightedUnit;
  if (old != nullptr) old->Invalidate();
  if (unit != nullptr) unit->Invalidate();
  mHighlightedUnit = unit;
  mHighlightKind = kind;
  // Both units are invalidated before the switch and their rectangles refreshed after it, when the
  // new highlight is already stored.
  if (old != nullptr) old->RefreshDisplayRect();
  if (unit != nullptr) unit->RefreshDisplayRect();
}

void GameController::UnitUnhighlighted(GenUnit* unit, bool) {
  // A late call for a unit that has lost the highlight must not clear its successor's.
  if (unit == nullptr || unit != mHighlightedUnit) return;
  unit->Invalidate();
  mHighlightKind = 0;
  mHighlightedUnit = nullptr;
}

// Returns the first match in list order, or null when there is no level, no building list or no
// such building. The fourth letter of the type is ignored.
GenUnit* GameController::GetPalace(int32_t player) {
  GE_Level* level = ClientLevel();
  ObjListList* lists = level != nullptr ? level->ObjLists() : nullptr;
  ObjList* buildings = lists != nullptr ? lists->FindID_Deref(GS_LIST_BUILDINGS) : nullptr;
  if (buildings == nullptr) return nullptr;
  for (ObjList::iterator it = buildings->Begin(); it != buildings->End(); ++it) {
    auto* unit = static_cast<GenUnit*>(it->object);
    const uint32_t type = unit->GetDescID();
    if (unit->GetPlayer() == player && IDChar(type, 0) == 'A' && IDChar(type, 1) == 'B' && IDChar(type, 2) == 'J')
      return unit;
  }
  return nullptr;
}
