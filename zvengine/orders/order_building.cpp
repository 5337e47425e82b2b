// Units going into and out of buildings.

#include "ge_level.h"
#include "ge_orders.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "zverror.h"

namespace {

// Moves a unit into a building and back out, keeping the building's occupant container, the unit's
// visibility and the registered notification callback in step. Entry follows the end of a walk:
// the callback finds the building again by the ID kept as the order's user data and enters only
// from close by. Exit first looks for a free cell near the exit point and changes nothing until it
// has one.
constexpr uint32_t kOccupantContainer = 2;
constexpr int32_t kEntered = 1;
constexpr int32_t kLeft = 2;

EnterBuildingProc spEnterBuildingCallback = DefaultEnterBuildingCallback;

}  // namespace

// Compared with a squared distance, so 4 admits a unit up to 2 away; one step by two gives 5,
// already too far.
int32_t gEnterSqrGridDist = 4;

void DefaultEnterBuildingCallback(GenUnit*, GenUnit*, int32_t) {}

EnterBuildingProc SetEnterBuildingCallback(EnterBuildingProc proc) {
  const EnterBuildingProc previous = spEnterBuildingCallback;
  // Null puts the do-nothing default back, which lets the call sites call through the pointer
  // without a test.
  spEnterBuildingCallback = proc ? proc : DefaultEnterBuildingCallback;
  return previous;
}

void EnterBuilding(GenUnit* unit, GenUnit* building) {
  if (unit == nullptr || building == nullptr) return;
  // A message or a stored order can name the unit as its own building.
  if (unit == building) {
    WriteErrLog("EnterBuilding: unit %u cannot enter itself\r\n", unit->GetID());
    return;
  }
  building->UnitContainers().Add(unit, building, kOccupantContainer);
  unit->Show(0);
  building->ActionComplete(nullptr);
  spEnterBuildingCallback(building, unit, kEntered);
}

int32_t EnterBuildingReachedCallback(GE_Level* level, GenUnit* unit, OrderStack*, OrderEntry* order,
                                     int32_t reason) {
  if (reason != kOrderReasonComplete || unit == nullptr || order == nullptr || !order->IsComplete()) return 0;
  if (level == nullptr) level = unit->GetLevel();
  GenUnit* building = level ? level->FindUnitID(static_cast<uint32_t>(order->GetUserData())) : nullptr;
  if (building && unit->Get2DSqrDistanceToUnit(building) <= gEnterSqrGridDist) EnterBuilding(unit, building);
  return 0;
}

bool HasEnterBuildingOrder(GenUnit* unit) {
  OrderEntry* follow = unit ? unit->FindOrderType(1, kOrderFollowPath) : nullptr;
  return follow && follow->GetCallbackCProc() == kCProcEnterBuildingReached;
}

int32_t GE_OrderProcessor::GiveOrder_ExitBuilding(GenUnit* unit, uint32_t, uint32_t) {
  GenUnit* building = unit ? unit->GetParentID_Deref() : nullptr;
  if (building == nullptr) return 0;
  ZVPoint exit;
  building->GetUnitExitPoint(&exit);
  bool found = false;
  const ZVPoint at = FindBestPos(&found, unit->GetLevel(), unit, exit, 0, 0, nullptr);
  if (!found) {
    // A crowded map keeps the unit inside rather than ending the game.
    WriteErrLog("GiveOrder_ExitBuilding: no free cell near the exit of unit %u\r\n", building->GetID());
    return 0;
  }
  unit->DetachFromParent();
  // Must name the same container number as the Add in EnterBuilding, or the building would keep
  // listing a unit that has left.
  building->UnitContainers().Remove(unit, kOccupantContainer);
  unit->SetPos(at);
  unit->Show(1);
  building->ActionComplete(nullptr);
  spEnterBuildingCallback(building, unit, kLeft);
  return 1;
}
