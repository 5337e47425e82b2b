// The follow-path order: waypoints walked one after another by move-path
// orders, once or in a loop; also the walk of a unit to a building.

#include "ge_level.h"
#include "ge_unit.h"
#include "order_path.h"
#include "zverror.h"

namespace {

constexpr uint32_t kFollowPathRate = 500;

// The unit's follow-path order; null (with a log line for the caller's
// name when the unit is no vehicle) otherwise.
OrderFollowPath* FollowPathOf(GenUnit* unit, const char* caller) {
  if (unit == nullptr || !unit->IsVehicle()) {
    // Scripts ask this of any unit.
    WriteErrLog("%s: unit %u is not a vehicle\r\n", caller, unit ? unit->GetID() : 0u);
    return nullptr;
  }
  return static_cast<OrderFollowPath*>(unit->FindOrderType(1, kOrderFollowPath));
}

// A walk replacing the unit's follow and action orders, to the point
// first, run at once; not given yet.
OrderFollowPath* NewFollowPath(GenUnit* unit, ZVPoint point, uint32_t followFlags) {
  unit->ClearEventBodyOrders();
  auto* order = static_cast<OrderFollowPath*>(unit->CreateOrder(kOrderFollowPath));
  if (order == nullptr) return nullptr;
  order->SetType(kOrderFollowPath);
  order->AddInfoBits(kOrderRunAtOnce);
  order->SetRate(kFollowPathRate);
  order->_info = followFlags;
  order->AddWayPt(point);
  return order;
}

}  // namespace

bool OrderFollowPath::AddWayPt(ZVPoint p) {
  if (_count >= kMaxWayPoints) return false;
  _wayPoints[static_cast<size_t>(_count++)] = p;
  return true;
}

int32_t OrderFollowPath::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason == kOrderReasonClear) {
    StopUnit(unit);
    // The script that gave the walk waits for it to end.
    return OrderEntry::Process(unit, stack, reason);
  }
  if (reason != kOrderReasonStep || unit == nullptr || stack == nullptr) return 1;
  if (!unit->IsOrderStackEmpty(0) || unit->FindOrderType(1, kOrderAction)) return 1;
  if (_index < _count) {
    const ZVPoint p = _wayPoints[static_cast<size_t>(_index++)];
    GE_OrderProcessor::Instance()->GiveOrder_MovePath(unit, p, _minDistance, nullptr, 0, _info);
    if ((_info & kLoop) && _index >= _count) _index = 0;
    return 1;
  }
  SetCompleteFlag();
  stack->NormalComplete(this);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_FollowPath(GenUnit* unit, ZVPoint point, int32_t minDistance, uint32_t agentID,
                                                uint32_t followFlags) {
  if (unit == nullptr) return 0;
  if (!unit->IsVehicle()) {
    WriteErrLog("GiveOrder_FollowPath: unit %u is not a vehicle\r\n", unit->GetID());
    return 0;
  }
  if (followFlags & OrderFollowPath::kAppend) {
    if (auto* existing = static_cast<OrderFollowPath*>(unit->FindOrderType(1, kOrderFollowPath))) {
      existing->AddWayPt(point);
      return 1;
    }
  }
  OrderFollowPath* order = NewFollowPath(unit, point, followFlags);
  if (order == nullptr) return 0;
  order->SuspendGPL(agentID);
  order->_minDistance = minDistance / 16;
  unit->AddOrder(1, order);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_EnterBuilding(GenUnit* unit, GenUnit* building, uint32_t, uint32_t followFlags) {
  if (unit == nullptr || building == nullptr || unit == building || unit->GetParentID() != 0) return 0;
  ZVPoint entry;
  building->GetUnitEntryPoint(&entry);
  OrderFollowPath* order = NewFollowPath(unit, entry, followFlags);
  if (order == nullptr) return 0;
  order->SetUserData(static_cast<int32_t>(building->GetID()));
  order->SetCallbackCProc(kCProcEnterBuildingReached);
  unit->AddOrder(1, order);
  return 1;
}

bool GetUnitsCurrentDestination(GenUnit* unit, ZVPoint& out) {
  OrderFollowPath* order = FollowPathOf(unit, "GetUnitsCurrentDestination");
  if (order == nullptr) return false;
  out = order->GetWayPt(order->_index > 0 ? order->_index - 1 : 0);
  return true;
}

int32_t GetNumWayPoints(GenUnit* unit) {
  OrderFollowPath* order = FollowPathOf(unit, "GetNumWayPoints");
  return order ? order->GetCount() : 0;
}
