// A unit's order stacks and the commands that fill them. The order
// machinery fills and runs the stacks; until it exists they stay empty.
// The commands leave all the work to the order processor: the unit only
// fixes which order is asked for and in which order its arguments go.

#include "ge_orders.h"
#include "ge_unit.h"

OrderStack* GenUnit::CreateOrderStack(int32_t) { return nullptr; }

void GenUnit::RemoveOrderStack(int32_t index) {
  if (index < 0 || index > 2) return;
  delete mpOrderStacks[index];
  mpOrderStacks[index] = nullptr;
}

bool GenUnit::IsOrderStackEmpty(int32_t) { return true; }
OrderStack* GenUnit::GetNonEmptyOrderStack(int32_t) { return nullptr; }
void GenUnit::ClearAllOrderStacks() {}
void GenUnit::ClearOrderStack(int32_t) {}
void GenUnit::ClearAnimationOrders(uint32_t, uint32_t) {}
void GenUnit::ClearAnimationOrders(uint32_t, uint32_t, uint32_t) {}
OrderEntry* GenUnit::FindOrderType(int32_t, uint32_t) { return nullptr; }
void GenUnit::ClearOrderType(int32_t, uint32_t) {}
OrderEntry* GenUnit::CreateOrder(uint32_t) { return nullptr; }
// Not taken: the order stays the caller's.
bool GenUnit::AddOrder(int32_t, OrderEntry*) { return false; }
bool GenUnit::HasOrders() { return false; }
bool GenUnit::HasOrders(int32_t) { return false; }
int32_t GenUnit::ProcessOrderStack(int32_t) { return 0; }
int32_t GenUnit::ProcessAllOrderStacks() { return 0; }
OrderEntry* GenUnit::FindOrder(int32_t, bool (*)(OrderEntry*, int32_t, int32_t), int32_t, int32_t) { return nullptr; }
void GenUnit::ClearEventBodyOrders() {}
void GenUnit::ClearActionPartOrder(int32_t) {}
int32_t GenUnit::ReadOrderStacks(ibstream&) { return 0; }
int32_t GenUnit::WriteOrderStacks(obstream&) { return 0; }
void GenUnit::ChecksumOrderStacks(ZVCRC32*) {}
void GenUnit::DumpDataOrderStacks(uint32_t) {}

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
