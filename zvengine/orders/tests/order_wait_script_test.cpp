// A script that gives an order sleeps while the order exists: the order
// suspends its agent and wakes it when it goes, a cleared wait included.

#include <gtest/gtest.h>

#include "ge_orders.h"
#include "unit_fixture.h"

namespace {

constexpr uint32_t kPeasant = ZVMakeID("PEAS");  // short name "Peasant": gets an agent

using OrderScriptTest = UnitScriptTest;

TEST_F(OrderScriptTest, AWaitHoldsItsScriptUntilItGoes) {
  DescBuilder::Unit(kPeasant, "Peasant");
  TestUnit* u = Alloc(kPeasant);
  ASSERT_NE(u, nullptr);
  const int32_t agent = u->GetAgentID();
  ASSERT_NE(agent, 0);
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  // Cleared before its time, and run out: either way the script goes on.
  for (bool cleared : {true, false}) {
    SCOPED_TRACE(cleared);
    gGameSyncTick = 0;
    ASSERT_EQ(p->GiveOrder_Wait(u, 100, 0, 1, static_cast<uint32_t>(agent), 0), 1);
    EXPECT_TRUE(Agent(agent)->IsSuspended());
    if (cleared) {
      u->ClearOrderStack(1);
    } else {
      gGameSyncTick = 100;
      u->ProcessAllOrderStacks();
    }
    EXPECT_FALSE(u->HasOrders());
    EXPECT_FALSE(Agent(agent)->IsSuspended());
  }
  gGameSyncTick = 0;
}

}  // namespace
