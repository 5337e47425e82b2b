// The palace panel: the henchmen the kingdom supports, the kingdom-wide
// dialogs, and an upgrade button that follows the player's living heroes.
#include "buildingcontrollers.h"
#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_level.h"
#include "gpldispatcherhandle.h"
#include "gs_unit.h"
#include "zvfourcc.h"

namespace {

// Items 14, 13, 12 take the script's answers for 0, 1, 2.
constexpr int32_t kHenchmenItems[] = {14, 13, 12};

}  // namespace

void PalaceController::Init() {
  RefreshHenchmen();
  Base_BuildingController::Init();
}

void PalaceController::RefreshHenchmen() {
  GSUnit* palace = Building();
  DialogView* view = GetView();
  if (palace == nullptr || view == nullptr) return;
  // The script answers for the palace's agent; a palace without one (a
  // ruin) has nobody to ask, and the counts stay as they are.
  if (palace->GetAgentID() == 0) return;
  GplDispatcherHandle supported(ZVString("GetSupportedHenchmen"));
  for (int32_t n = 0; n < 3; ++n) {
    supported.ClearArguments();
    supported.QueueArgument_u(palace);
    supported.QueueArgument_i(n);
    supported.Run();
    view->SetItemTextToInt(kHenchmenItems[n], supported.GetReturnValue(), 0);
  }
}

int32_t PalaceController::ButtonPressed(int32_t item) {
  switch (item) {
    case 7: return OpenForBuilding(ZVMakeID("KQ40"));
    case 9:
    case 10:
    case 11: return OpenForBuilding(ZVMakeID("KQc2"));
    case 5001: return OpenForBuilding(ZVMakeID("KQ41"));
    case 5002: return OpenForBuilding(ZVMakeID("KQ03"));
    case 5003: return OpenForBuilding(ZVMakeID("KQ85"));
    default: return Base_BuildingController::ButtonPressed(item);
  }
}

void PalaceController::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (type == STATE_CHANGE_UNIT && code == ATTRIB_SC_BECAME_GRAVESTONE) {
    GE_Level* level = GetLevel();
    GenUnit* unit = level != nullptr ? level->FindUnitID(id) : nullptr;
    // A unit the level no longer has tells nothing about the heroes left.
    if (unit == nullptr) return;
    GSUnit* palace = Building();
    if (palace != nullptr && unit->GetPlayer() == palace->GetPlayer()) {
      RefreshUpgradeButton();
      return;
    }
  }
  Base_BuildingController::ObjectChanged(id, type, code, value);
}

void PalaceController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (code == ATTRIB_CurrentStageBuilt) RefreshHenchmen();
  if (code == ATTRIB_SC_HERO_COUNT_CHANGED) RefreshUpgradeButton();
  Base_BuildingController::UpdateInterface(id, type, code, value);
}
