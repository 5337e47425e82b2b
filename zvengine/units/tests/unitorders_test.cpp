// The unit's commands: which order each asks the order processor for, in
// which argument order, and what comes first.

#include <functional>
#include <vector>

#include "orders_fake.h"
#include "unit_fixture.h"

namespace {

// A unit made outside any level; it counts the event-body clears it gets.
struct CommandUnit : TestUnit {
  CommandUnit() : TestUnit(nullptr, GEUNIT_KIND_VEHICLE) {}
  ~CommandUnit() override { _ForceRemovedFlag(); }
  void ClearEventBodyOrders() override { ++eventBodyClears; }
  int32_t eventBodyClears = 0;
};

class UnitOrdersTest : public testing::Test {
 protected:
  void SetUp() override { GE_OrderProcessor::SetInstance(new RecordingOrderProcessor(&log)); }
  void TearDown() override { GE_OrderProcessor::DeleteInstance(); }

  RecordedOrder Order(const char* function, GenUnit* other, ZVPoint point, std::vector<int64_t> args) {
    return RecordedOrder{function, &unit, other, nullptr, point, std::move(args)};
  }
  RecordedOrder LeaveBuilding() { return Order("GiveOrder_ExitBuilding", nullptr, {}, {0, 0}); }

  std::vector<RecordedOrder> log;
  CommandUnit unit;
  CommandUnit target;
};

// Distinct values for every argument, so a swap shows: 7 the agent, 21 the
// action, 3 and 9 distances, 0x40 the flags, 0x5 the part bits.
TEST_F(UnitOrdersTest, EachCommandAsksForItsOrderWithItsArgumentsInPlace) {
  const ZVPoint at{96, 160};
  const struct {
    const char* name;
    std::function<void()> command;
    std::vector<RecordedOrder> orders;
  } cases[] = {
      {"FollowPath",
       [&] { unit.FollowPath(7, at, 3, 0x40); },
       {LeaveBuilding(), Order("GiveOrder_FollowPath", nullptr, at, {3, 7, 0x40})}},
      {"Action",
       [&] { unit.Action(7, 21, &target, at, 0x40); },
       {LeaveBuilding(), Order("GiveOrder_Action", &target, at, {0, 21, 7, 0x40})}},
      {"EnterBuilding",
       [&] { unit.EnterBuilding(7, &target, 0x40); },
       {Order("GiveOrder_EnterBuilding", &target, {}, {7, 0x40})}},
      {"ExitBuilding", [&] { unit.ExitBuilding(7, 0x40); }, {Order("GiveOrder_ExitBuilding", nullptr, {}, {7, 0x40})}},
      {"FollowUnit",
       [&] { unit.FollowUnit(7, &target, 3, 9, 0x40); },
       {LeaveBuilding(), Order("GiveOrder_FollowUnit", &target, {}, {3, 9, 7, 0x40})}},
      {"FollowUnitWithAction",
       [&] { unit.FollowUnitWithAction(7, &target, 21, 0x40, 0x5); },
       {LeaveBuilding(), Order("GiveOrder_FollowUnitWithAction", &target, {}, {0x5, 21, 7, 0x40})}},
      {"Halt", [&] { unit.Halt(7, 0x40); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.command();
    EXPECT_EQ(log, c.orders);
  }
}

// A unit that overrides leaving a building sees the request the moving
// commands make.
TEST_F(UnitOrdersTest, TheBuildingIsLeftThroughTheUnitsOwnSlot) {
  struct Sitting : CommandUnit {
    void ExitBuilding(uint32_t agentID, int32_t info) override { exits.push_back({agentID, info}); }
    std::vector<std::pair<uint32_t, int32_t>> exits;
  } sitting;
  sitting.FollowPath(7, {1, 2}, 3, 0x40);
  sitting.FollowUnit(7, &target, 3, 9, 0x40);
  const std::vector<std::pair<uint32_t, int32_t>> expected = {{0, 0}, {0, 0}};
  EXPECT_EQ(sitting.exits, expected);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].function, "GiveOrder_FollowPath");
  EXPECT_EQ(log[1].function, "GiveOrder_FollowUnit");
}

TEST_F(UnitOrdersTest, HaltClearsTheEventBodyOrders) {
  unit.Halt(0, 0);
  unit.Halt(7, 0x40);
  EXPECT_EQ(unit.eventBodyClears, 2);
  EXPECT_TRUE(log.empty());
}

TEST_F(UnitOrdersTest, ActionPartsGoOnStackTwo) {
  ActionDesc chop(ZVMakeID("CHOP"), 0, "Chop");
  EXPECT_EQ(unit.GetActionPartOrderStackID(&chop, 0), 2);
  EXPECT_EQ(unit.GetActionPartOrderStackID(ZVMakeID("CHOP"), 1), 2);
}

}  // namespace
