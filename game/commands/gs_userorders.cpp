// Direct control: a click in a game view turns into engine move commands
// for the level's mobile units. The finished game steers units through
// its cursor modes instead; this path stays for direct-control builds.

#include <memory>

#include "gameview.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_orderprocs.h"
#include "obj_list.h"
#include "unitmessages.h"

namespace {

constexpr uint32_t kBuildingListID = 0;
constexpr uint32_t kVehicleListID = 1;
// FindUnitAtViewPt's filter for the units a click may hit.
constexpr uint32_t kClickFilter = 48;

// Calls each with every unit of the level's list (a snapshot: a sender may
// change the list).
template <typename Each>
void ForEachUnit(GE_Level* level, uint32_t listID, Each each) {
  GEUnitList* list = level->UnitList(listID);
  if (list == nullptr) return;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  if (!units) return;
  for (size_t i = 0; i < units->entries(); ++i) each((*units)[i]);
}

}  // namespace

void ProcessUserInputKey2(GE_Level* level, GameView* view, int32_t x, int32_t y) {
  if (level == nullptr || view == nullptr) return;
  GenUnit* clicked = nullptr;
  view->FindUnitAtViewPt(x, y, &clicked, kClickFilter, 0);
  if (clicked != nullptr) {
    ForEachUnit(level, kVehicleListID, [&](GenUnit* unit) { SendUserUnitInteractionOrder(level, unit, clicked); });
    ForEachUnit(level, kBuildingListID, [&](GenUnit* unit) { SendUserUnitInteractionOrder(level, unit, clicked); });
    return;
  }
  ForEachUnit(level, kVehicleListID, [&](GenUnit* unit) { SendUserUnitMoveOrder(level, unit, view, x, y); });
}

void SendUserUnitMoveOrder(GE_Level* level, GenUnit* unit, GameView* view, int32_t x, int32_t y) {
  if (unit == nullptr || unit->IsBuilding(false)) return;
  if (unit->GetParentID_Deref() != nullptr) {
    SendExitBuilding(level, unit, 0, 0);
    return;
  }
  SendFollowPath(level, unit, 0, view->ViewToWorld2D(x, y), 0, 0);
}

void SendUserUnitInteractionOrder(GE_Level*, GenUnit*, GenUnit*) {}
