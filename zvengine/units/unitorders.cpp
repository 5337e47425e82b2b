// A unit's order stacks and the commands that fill them. The stacks are
// made on the first order and stay until the unit goes. The commands leave all the work to the order processor: the unit only
// fixes which order is asked for and in which order its arguments go.

#include "ge_orders.h"
#include "ge_unit.h"
#include "order_animate.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvimageset.h"

namespace {

constexpr uint32_t kHasOrdersListID = ZVMakeID("ORDR");

bool ValidStack(int32_t index) { return index >= 0 && index <= 2; }

bool IsAnimation(OrderEntry* order) {
  return order->GetType() == kOrderAnimate || order->GetType() == kOrderAnimateExtended;
}

// The family bits of the image part the animation animates; false when the
// unit's image has no such part.
bool PartFamilyBits(GenUnit* unit, OrderEntry* order, uint32_t* bits) {
  UnitIMG* image = unit->GetIMG();
  const int32_t index = static_cast<OrderAnimate*>(order)->GetPartIndex();
  if (image == nullptr || index < 0 || index >= image->GetPartCount()) return false;
  UnitIMGPartEntry* part = image->PartEntryIndexed(index);
  const ZVImageSet* set = part ? part->GetIMAGSet() : nullptr;
  *bits = set ? (set->GetFlags() & ZVImageSet::kFlagFamilyMask) >> ZVImageSet::kFamilyShift : 0;
  return true;
}

}  // namespace

OrderStack* GenUnit::CreateOrderStack(int32_t index) {
  if (!ValidStack(index)) return nullptr;
  if (mpOrderStacks[index] == nullptr) mpOrderStacks[index] = new OrderStack(this);
  return mpOrderStacks[index];
}

void GenUnit::RemoveOrderStack(int32_t index) {
  if (!ValidStack(index)) return;
  delete mpOrderStacks[index];
  mpOrderStacks[index] = nullptr;
}

// Every tick asks this of every unit with orders, several times: the
// slots below answer from here without going through each other.
inline OrderStack* GenUnit::NonEmptyStack(int32_t index) const {
  OrderStack* stack = ValidStack(index) ? mpOrderStacks[index] : nullptr;
  return stack && !stack->IsEmpty() ? stack : nullptr;
}

bool GenUnit::IsOrderStackEmpty(int32_t index) { return NonEmptyStack(index) == nullptr; }

OrderStack* GenUnit::GetNonEmptyOrderStack(int32_t index) { return NonEmptyStack(index); }

void GenUnit::ClearAllOrderStacks() {
  ClearOrderStack(1);
  ClearOrderStack(0);
  ClearOrderStack(2);
}

void GenUnit::ClearOrderStack(int32_t index) {
  if (OrderStack* stack = GetNonEmptyOrderStack(index)) stack->ClearAllOrders();
}

// The two animation matches ask the image of the unit being cleared: a
// match procedure carries only two values, so the unit is held here for
// the length of the call (the logic thread only).
namespace {

GenUnit* sgMatchUnit = nullptr;

bool MatchAnimationFamily(OrderEntry* order, int32_t bits, int32_t) {
  uint32_t family = 0;
  return IsAnimation(order) && PartFamilyBits(sgMatchUnit, order, &family) && family == static_cast<uint32_t>(bits);
}

bool MatchAnimationFamilySubType(OrderEntry* order, int32_t bits, int32_t subType) {
  if (!IsAnimation(order)) return false;
  uint32_t family = 0;
  if (PartFamilyBits(sgMatchUnit, order, &family) && family != static_cast<uint32_t>(bits)) return false;
  return order->GetSubType() == static_cast<uint32_t>(subType);
}

void ClearAnimations(GenUnit* unit, OrderStack* stack, OrderMatchProc match, uint32_t bits, uint32_t subType) {
  GenUnit* outer = sgMatchUnit;
  sgMatchUnit = unit;
  stack->ClearOrderType(match, static_cast<int32_t>(bits), static_cast<int32_t>(subType));
  sgMatchUnit = outer;
}

}  // namespace

void GenUnit::ClearAnimationOrders(uint32_t familyBits, uint32_t) {
  if (OrderStack* stack = GetNonEmptyOrderStack(1)) ClearAnimations(this, stack, MatchAnimationFamily, familyBits, 0);
}

void GenUnit::ClearAnimationOrders(uint32_t familyBits, uint32_t, uint32_t subType) {
  if (OrderStack* stack = GetNonEmptyOrderStack(1))
    ClearAnimations(this, stack, MatchAnimationFamilySubType, familyBits, subType);
}

OrderEntry* GenUnit::FindOrderType(int32_t index, uint32_t type) {
  OrderStack* stack = GetNonEmptyOrderStack(index);
  return stack ? stack->FindOrderType(type) : nullptr;
}

void GenUnit::ClearOrderType(int32_t index, uint32_t type) {
  if (OrderStack* stack = GetNonEmptyOrderStack(index)) stack->ClearOrderType(type);
}

OrderEntry* GenUnit::CreateOrder(uint32_t type) {
  OrderEntry* order = GE_OrderProcessor::Instance()->CreateOrder(type);
  if (order) order->SetType(type);
  return order;
}

OrderEntry* GenUnit::AddOrder(int32_t index, OrderEntry* order) {
  if (order == nullptr) return nullptr;
  OrderStack* stack = CreateOrderStack(index);
  if (stack == nullptr) debugfail(__LINE__, "ge_unit_orders");
  const bool had = HasOrders();
  stack->AddOrder(order);
  if (order->GetInfoBits() & kOrderRunAtOnce) {
    order->ClearInfoBits(kOrderRunAtOnce);
    stack->CheckProcessOrder(order);
    // Its first step may have finished it: then it is gone.
    if (!stack->CheckOrder(order)) order = nullptr;
  }
  if (!had) AddToList(kHasOrdersListID);
  return order;
}

bool GenUnit::HasOrders(int32_t index) { return NonEmptyStack(index) != nullptr; }

bool GenUnit::HasOrders() { return NonEmptyStack(2) || NonEmptyStack(1) || NonEmptyStack(0); }

int32_t GenUnit::ProcessOrderStack(int32_t index) {
  OrderStack* stack = NonEmptyStack(index);
  if (stack == nullptr) return 0;
  if (index == 1) stack->ProcessAllOrders();
  else stack->ProcessFirstOrder();
  return 1;
}

int32_t GenUnit::ProcessAllOrderStacks() {
  ProcessOrderStack(0);
  ProcessOrderStack(1);
  ProcessOrderStack(2);
  return 1;
}

OrderEntry* GenUnit::FindOrder(int32_t index, bool (*match)(OrderEntry*, int32_t, int32_t), int32_t a, int32_t b) {
  OrderStack* stack = GetNonEmptyOrderStack(index);
  return stack ? stack->FindOrder(match, a, b) : nullptr;
}

void GenUnit::ClearActionPartOrder(int32_t) {
  ClearOrderType(1, kOrderAnimate);
  ClearOrderType(1, kOrderAction);
}

void GenUnit::ClearEventBodyOrders() {
  ClearActionPartOrder(0);
  ClearOrderType(1, kOrderFollowPath);
  ClearOrderType(1, kOrderFollowUnit);
}


// ---- commands
// The first argument of each is the script agent to wake when the order
// ends (0: none), the last the order's flags. Everything that moves the
// unit or makes it act first asks it to leave a building it is in, through
// its own slot so that a derived unit sees the request.

void GenUnit::EnterBuilding(uint32_t agentID, GenUnit* building, int32_t info) {
  GE_OrderProcessor::Instance()->GiveOrder_EnterBuilding(this, building, agentID, info);
}

void GenUnit::ExitBuilding(uint32_t agentID, int32_t info) {
  GE_OrderProcessor::Instance()->GiveOrder_ExitBuilding(this, agentID, info);
}

void GenUnit::Action(uint32_t agentID, int32_t actionID, GenUnit* target, ZVPoint point, int32_t info) {
  ExitBuilding(0, 0);
  GE_OrderProcessor::Instance()->GiveOrder_Action(this, 0, actionID, target, point, agentID, info);
}

void GenUnit::FollowPath(uint32_t agentID, ZVPoint point, int32_t minDistance, int32_t info) {
  ExitBuilding(0, 0);
  GE_OrderProcessor::Instance()->GiveOrder_FollowPath(this, point, minDistance, agentID, info);
}

void GenUnit::FollowUnit(uint32_t agentID, GenUnit* target, int32_t minDistance, int32_t maxDistance,
                         int32_t info) {
  ExitBuilding(0, 0);
  GE_OrderProcessor::Instance()->GiveOrder_FollowUnit(this, target, minDistance, maxDistance, agentID, info);
}

void GenUnit::FollowUnitWithAction(uint32_t agentID, GenUnit* target, int32_t actionID, int32_t info,
                                   int32_t partBits) {
  ExitBuilding(0, 0);
  GE_OrderProcessor::Instance()->GiveOrder_FollowUnitWithAction(this, partBits, actionID, target, agentID, info);
}

// Stops what the unit's scripts told it to do; its own reflexes stay.
void GenUnit::Halt(uint32_t, int32_t) { ClearEventBodyOrders(); }
