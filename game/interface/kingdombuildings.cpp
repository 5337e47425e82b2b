// The kingdom's buildings list ("KQc1").
#include <cstdint>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "obj_list.h"
#include "unitlistpanels.h"
#include "zvdialogdefs.h"
#include "zvfourcc.h"

namespace {

// Types that stand among the buildings without being buildings of the
// kingdom.
constexpr uint32_t kLeftOut[] = {ZVMakeID("ABN1"), ZVMakeID("BBJ1")};

// A unit passes only if it belongs to the player, has a nonzero agent attribute (0 is also the
// default asked for) and is not one of the left out types.
bool IsListed(GenUnit* unit, int32_t player) {
  if (unit->GetPlayer() != player || unit->GetAttribDef(ATTRIB_AgentID, 0) == 0) return false;
  for (uint32_t type : kLeftOut)
    if (unit->GetDescID() == type) return false;
  return true;
}

// The second character of the type identifier: "B" for buildings.
bool HasBuildingType(GenUnit* unit) { return ((unit->GetDescID() >> 8) & 0xFF) == 'B'; }

}  // namespace

// The list belongs to the owner of the given unit, or to the local player when there is no unit.
KingdomBuildingsController::KingdomBuildingsController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra),
      mPlayer(unit != nullptr ? unit->GetPlayer() : GameController::Instance()->GetLocalPlayerNum()) {}

// Mirrors Init: the main frame is covered and uncovered only at a count of one, so with two
// controllers counted, closing one leaves it covered.
KingdomBuildingsController::~KingdomBuildingsController() {
  if (_ControllerRefCount == 1) GS_CoverMainFrame(false);
}

// Sorting by level is replaced by sorting by name before the base class initialises, so the base
// never starts this list with the level order.
void KingdomBuildingsController::Init() {
  if (_buildingsSortType == kSortByLevel) _buildingsSortType = kSortByName;
  Base_UnitListController::Init();
  if (_ControllerRefCount == 1) GS_CoverMainFrame(true);
  if (GetView()->FindID(kItemList) != nullptr) GetView()->SendItemMessage(kItemList, DLGMSG_FORCE_ACTIVATE, 1, 0);
}

// Clearing comes first, so a missing level or building list leaves the panel empty instead of
// showing old units.
void KingdomBuildingsController::RefreshChildList() {
  ClearUnits();
  GE_Level* level = GetLevel();
  ObjList* buildings = level != nullptr ? level->ObjLists()->FindID_Deref(GS_LIST_BUILDINGS) : nullptr;
  if (buildings == nullptr) return;
  for (ObjList::iterator it = buildings->Begin(); it != buildings->End(); ++it) {
    auto* unit = static_cast<GenUnit*>(it->object);
    if (IsListed(unit, mPlayer)) Insert(unit);
  }
}

// Handled notices rebuild the list and stop here. Changes to other players' units, or to types
// without the building letter, go on to StatsWindowController.
void KingdomBuildingsController::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (type == STATE_CHANGE_UNIT && (code == ATTRIB_HP || code == ATTRIB_Gold)) {
    // A notice can outlive its unit: a gone unit changes nothing here.
    GenUnit* unit = GetLevel() != nullptr ? GetLevel()->FindUnitID(id) : nullptr;
    if (unit == nullptr) return;
    if (unit->GetPlayer() == mPlayer && HasBuildingType(unit)) {
      RefreshUnitList();
      return;
    }
  } else if (type == STATE_CHANGE_PLAYER && id == static_cast<uint32_t>(mPlayer) &&
             code == ATTRIB_SC_BLDG_TYPES_CHANGED) {
    RefreshUnitList();
    return;
  }
  StatsWindowController::ObjectChanged(id, type, code, value);
}

int32_t KingdomBuildingsController::ButtonPressed(int32_t item) {
  GameController* controller = GameController::Instance();
  switch (item) {
    case kItemList: {
      // The selected line is used as an index into GetUnits(), so both must keep the same order.
      // The negative test precedes the cast, which would turn -1 into a huge index.
      const int32_t line = GetView()->SendItemMessage(kItemList, DLGMSG_GET_NEXT_SELECTED, 0, 0);
      // A line beyond the units (a list changed under the press) does nothing.
      if (line < 0 || static_cast<size_t>(line) >= GetUnits().size()) return 0;
      if (gGameviewControllerInstance != nullptr)
        gGameviewControllerInstance->Center(GetUnits()[static_cast<size_t>(line)].unit,
                                            GameviewController::GAMEVIEW_MAIN);
      return 0;
    }
    case kItemHenchmen:
      controller->CreateDialogView(ZVMakeID("KQc2"), GetUnit(), DialogViewManager::CREATE_VIEW_NORMAL, 0);
      return 1;
    case kItemHeroes:
      controller->CreateDialogView(ZVMakeID("KQ85"), GetUnit(), DialogViewManager::CREATE_VIEW_NORMAL, 0);
      return 1;
    default: return Base_UnitListController::ButtonPressed(item);
  }
}
