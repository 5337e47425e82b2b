// A script that gives an order sleeps while the order exists: the order
// suspends its agent and wakes it when it goes, a cleared wait included.

#include <gtest/gtest.h>

#include "gamesynctick.h"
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

// Cleared follow orders, of a path or of a unit, let their script go on.
TEST_F(OrderScriptTest, AClearedFollowOrderWakesItsScript) {
  DescBuilder::Unit(kPeasant, "Peasant");
  TestUnit* u = Alloc(kPeasant);
  TestUnit* far = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, 0, {600, 600});
  ASSERT_TRUE(u && far);
  const int32_t agent = u->GetAgentID();
  ASSERT_NE(agent, 0);
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  const uint32_t id = static_cast<uint32_t>(agent);
  for (uint32_t type : {kOrderFollowPath, kOrderFollowUnit}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(type == kOrderFollowPath ? p->GiveOrder_FollowPath(u, {300, 300}, 0, id, 0)
                                       : p->GiveOrder_FollowUnit(u, far, 0, 0, id, 0),
              1);
    ASSERT_NE(u->FindOrderType(1, type), nullptr);
    EXPECT_TRUE(Agent(agent)->IsSuspended());
    u->Halt(0, 0);
    EXPECT_EQ(u->FindOrderType(1, type), nullptr);
    EXPECT_FALSE(Agent(agent)->IsSuspended());
  }
}

}  // namespace
