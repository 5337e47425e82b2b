// The processor singleton and its replacement by a recording one, and the
// tuning values path following and missiles read.

#include "ge_orders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "orders_fake.h"

namespace {

// Made-up unit addresses: the stand-ins only pass them on.
GenUnit* Unit(int n) { return reinterpret_cast<GenUnit*>(static_cast<uintptr_t>(0x1000 + 16 * n)); }

class GEOrdersTest : public testing::Test {
 protected:
  void SetUp() override {
    GE_OrderProcessor::DeleteInstance();
  }
  void TearDown() override {
    GE_OrderProcessor::DeleteInstance();
  }
};

TEST_F(GEOrdersTest, TheSingletonIsMadeOnFirstUse) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GE_OrderProcessor::Instance(), p);
}

TEST_F(GEOrdersTest, ARecordingProcessorReplacesTheSingleton) {
  bool firstDeleted = false;
  bool secondDeleted = false;
  std::vector<RecordedOrder> first;
  std::vector<RecordedOrder> second;
  auto* recorder = new RecordingOrderProcessor(&first, &firstDeleted);
  GE_OrderProcessor::Instance();  // a plain one exists: replaced
  GE_OrderProcessor::SetInstance(recorder);
  ASSERT_EQ(GE_OrderProcessor::Instance(), recorder);
  // Installing the same one again keeps it.
  GE_OrderProcessor::SetInstance(recorder);
  EXPECT_FALSE(firstDeleted);

  // Each call reaches the override with its arguments in order.
  const ZVPoint at{64, 96};
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  EXPECT_EQ(p->GiveOrder_Action(Unit(1), 0, 7, Unit(2), at, 9, 5), 1);
  p->GiveOrder_FollowUnitWithAction(Unit(1), 3, 7, Unit(2), 9, 0x10);
  p->GiveOrder_MoveMissile(Unit(3), Unit(1), Unit(2), 0, 0);
  p->GiveOrder_MoveMissile(Unit(3), Unit(1), at, 0, 2);
  const std::vector<RecordedOrder> expected = {
      {"GiveOrder_Action", Unit(1), Unit(2), nullptr, at, {0, 7, 9, 5}},
      {"GiveOrder_FollowUnitWithAction", Unit(1), Unit(2), nullptr, {}, {3, 7, 9, 0x10}},
      {"GiveOrder_MoveMissile(unit)", Unit(3), Unit(2), Unit(1), {}, {0, 0}},
      {"GiveOrder_MoveMissile(point)", Unit(3), nullptr, Unit(1), at, {0, 2}},
  };
  EXPECT_EQ(first, expected);

  // Replacing deletes the old one; DeleteInstance deletes the last, and
  // the next use makes a plain processor again.
  GE_OrderProcessor::SetInstance(new RecordingOrderProcessor(&second, &secondDeleted));
  EXPECT_TRUE(firstDeleted);
  GE_OrderProcessor::Instance()->GiveOrder_ExitBuilding(Unit(4), 0, 0);
  EXPECT_EQ(first.size(), 4u);
  ASSERT_EQ(second.size(), 1u);
  GE_OrderProcessor::DeleteInstance();
  EXPECT_TRUE(secondDeleted);
  EXPECT_EQ(GE_OrderProcessor::Instance()->GiveOrder_MoveMissile(nullptr, Unit(4), at, 0, 0), 0);
  EXPECT_EQ(second.size(), 1u);
}

TEST_F(GEOrdersTest, TuningValues) {
  EXPECT_EQ(gCollisionDelay, 1000);
  EXPECT_EQ(gWaitLimit, 4);
  EXPECT_EQ(gExpandCount, 4);
  EXPECT_EQ(gParabolaGravity, 8);
  EXPECT_EQ(gParabolaAngle, 60);
}

}  // namespace
