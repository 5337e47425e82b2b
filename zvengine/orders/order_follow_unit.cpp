// The follow-unit order: walking toward another unit until it is in range,
// and the follow procedure that acts on it when it is.

#include <cstdint>

#include "actiondesc.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "order_path.h"
#include "zverror.h"

namespace {

// Makes a unit walk toward a target and calls a follow procedure at each step, telling it whether
// the target is in range. Both givers build the order through NewFollowUnit, then set the
// distances; the action variant also installs FollowUnitActionCallback, which starts the action in
// range and clears it out of range. The procedure may end the order from inside Process, so the
// order is checked against its stack after each callback before it is touched again.
constexpr uint32_t kFollowUnitRate = 500;
// GiveOrder_Action flags of the follow procedure: keep the follow order (4), repeat (1).
constexpr uint32_t kFollowActionFlags = 0x5;
// Reasons of the follow procedure.
constexpr int32_t kInRange = 1;
constexpr int32_t kOutOfRange = 2;
// Health states above this one are dead or removed.
constexpr int32_t kLastLivingHealthState = 2;

GenUnit* FindUnit(GenUnit* unit, uint32_t id) {
  GE_Level* level = unit ? unit->GetLevel() : nullptr;
  return level && id != 0 ? level->FindUnitID(id) : nullptr;
}

// The follow-unit order both givers start from; null when refused.
OrderFollowUnit* NewFollowUnit(GenUnit* unit, GenUnit* target, uint32_t agentID, uint32_t followFlags,
                               const char* caller) {
  if (unit == nullptr) return nullptr;
  if (!unit->IsVehicle() || target == nullptr) {
    // Scripts and recorded commands can name any unit, or none.
    WriteErrLog("%s: unit %u %s\r\n", caller, unit->GetID(), target ? "is not a vehicle" : "has no target");
    return nullptr;
  }
  auto* order = static_cast<OrderFollowUnit*>(unit->CreateOrder(kOrderFollowUnit));
  if (order == nullptr) return nullptr;
  // Cleared only once the new order exists, so a failed creation leaves the unit's present orders
  // as they were.
  unit->ClearEventBodyOrders();
  order->SetType(kOrderFollowUnit);
  order->AddInfoBits(kOrderRunAtOnce);
  order->SetRate(kFollowUnitRate);
  order->SuspendGPL(agentID);
  order->_info = followFlags;
  order->_targetID = target->GetID();
  return order;
}

}  // namespace

int32_t OrderFollowUnit::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason != kOrderReasonStep) {
    StopUnit(unit);
    // The script that gave the order waits for it to end.
    return reason == kOrderReasonClear ? OrderEntry::Process(unit, stack, reason) : 1;
  }
  if (unit == nullptr || stack == nullptr) return 1;
  // Looked up by ID at each step, since the target can vanish between two of them; the order then
  // completes instead of holding a stale pointer.
  GenUnit* target = FindUnit(unit, _targetID);
  if (target == nullptr) {
    stack->NormalComplete(this);
    return 1;
  }
  bool inRange;
  // A maximum of 0 asks for adjacent units instead of a measured distance.
  if (_maxDistance == 0) {
    inRange = UnitsAdjacent(unit, target);
  } else {
    // Widened before the multiplication: a range of 50000 squares to 2,500,000,000, past the
    // 32-bit signed limit of 2,147,483,647.
    const int64_t range = _maxDistance;
    inRange = unit->Get2DSqrDistanceToUnit(target) <= range * range;
  }
  if (inRange) {
    if (!unit->IsOrderStackEmpty(0)) StopUnit(unit);
    stack->DoOrderCallback(this, &_followCallback, kInRange);
    // The procedure may have ended this order.
    if (!stack->CheckOrder(this)) return 1;
    // Keeping on following needs the timer set again for the next step; otherwise reaching the
    // target once completes the order.
    if (_info & kKeepFollowing) SetupTimer();
    else stack->NormalComplete(this);
    return 1;
  }
  // A new walk is given only when stack 0 is idle and no action is under way, so a walk in
  // progress is not restarted at each step.
  if (unit->IsOrderStackEmpty(0) && unit->FindOrderType(1, kOrderAction) == nullptr)
    GE_OrderProcessor::Instance()->GiveOrder_MovePath(unit, target->GetPos2D(), _minDistance, target, 0, _info);
  stack->DoOrderCallback(this, &_followCallback, kOutOfRange);
  if (stack->CheckOrder(this)) SetupTimer();
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_FollowUnit(GenUnit* unit, GenUnit* target, int32_t minDistance,
                                                int32_t maxDistance, uint32_t agentID, uint32_t followFlags) {
  OrderFollowUnit* order = NewFollowUnit(unit, target, agentID, followFlags, "GiveOrder_FollowUnit");
  if (order == nullptr) return 0;
  // Callers give distances sixteen times finer than the order keeps: 40 becomes 2. The division
  // drops the remainder, so a maximum of 15 becomes 0 and selects the adjacency test in Process.
  order->_minDistance = minDistance / 16;
  order->_maxDistance = maxDistance / 16;
  unit->AddOrder(1, order);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_FollowUnitWithAction(GenUnit* unit, uint32_t partBits, uint32_t actionID,
                                                          GenUnit* target, uint32_t agentID, uint32_t followFlags) {
  auto* action = gpActionTypeList ? dynamic_cast<ActionDesc*>(gpActionTypeList->Find(actionID)) : nullptr;
  ActionDesc_Std_Engine* values = action ? action->GetStd() : nullptr;
  // A null unit passes this test on purpose: NewFollowUnit refuses it next, before values is read.
  if (unit && values == nullptr) {
    WriteErrLog("GiveOrder_FollowUnitWithAction: no action description %08X\r\n", actionID);
    return 0;
  }
  OrderFollowUnit* order = NewFollowUnit(unit, target, agentID, followFlags, "GiveOrder_FollowUnitWithAction");
  if (order == nullptr) return 0;
  order->_actionID = actionID;
  order->_actionPartID = partBits;
  order->_followCallback.cProcID = kCProcFollowUnitAction;
  order->_minDistance = values->mMinDistance / 16;
  order->_maxDistance = values->mMaxDistance / 16;
  unit->AddOrder(1, order);
  return 1;
}

int32_t FollowUnitActionCallback(GE_Level*, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason) {
  if (reason != kInRange && reason != kOutOfRange) return 0;
  if (unit == nullptr || order == nullptr || order->GetType() != kOrderFollowUnit) return 0;
  auto* follow = static_cast<OrderFollowUnit*>(order);
  GenUnit* target = FindUnit(unit, follow->_targetID);
  // A dead or removed target ends the follow order even while its ID can still be found.
  if (target == nullptr || target->GetHealthState() > kLastLivingHealthState) {
    if (stack) stack->NormalComplete(order);
    return 1;
  }
  if (reason == kInRange) {
    if (unit->FindOrderType(1, kOrderAction) == nullptr)
      GE_OrderProcessor::Instance()->GiveOrder_Action(unit, follow->_actionPartID, follow->_actionID, target,
                                                      ZVPoint{0, 0}, 0, kFollowActionFlags);
    return 1;
  }
  // Out of range the action on these parts is dropped, which also lets Process give a new walk, as
  // it waits for actions to be gone.
  unit->ClearActionPartOrder(static_cast<int32_t>(follow->_actionPartID));
  return 1;
}
