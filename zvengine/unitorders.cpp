// A unit's order stacks. The order machinery fills and runs them; until it
// exists they stay empty.

#include "ge_orders.h"
#include "ge_unit.h"

// Answers for a unit's order stacks as for an idle unit: lookups give null, counts are 0, and
// clearing does nothing. No stack is handed out and no order is accepted, so callers that test for
// orders take their empty path. Only RemoveOrderStack touches the stack array.
OrderStack* GenUnit::CreateOrderStack(int32_t) { return nullptr; }

void GenUnit::RemoveOrderStack(int32_t index) {
  // A unit has stacks 0 to 2; other indices are ignored. Deleting an empty slot does nothing, and
  // resetting it to null makes a repeated call harmless.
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
