// Following waypoints and units: the waypoint queries, appending, clearing
// a walk, following to a range, acting at the target, entering a building
// at the end of a walk, and the givers' refusals.

#include <functional>
#include <string>
#include <vector>

#include "log_capture.h"
#include "order_move.h"
#include "walk_fixture.h"

namespace walk {
namespace {

class FollowTest : public WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    Field(20, 20);
    // An action with a range of two grid cells.
    GE_ActionDescManager_Init();
    auto* action = new ActionDesc(kHack, 1, "");
    auto* values = new ActionDesc_Std_Engine;
    values->mMaxDistance = 32;
    values->mRate = 100;
    action->SetEnginePart(values);
    gpActionTypeList->Add(action);
  }
  static constexpr uint32_t kHack = ZVMakeID("HACK");
  static OrderFollowPath* FollowPath(GenUnit* u) {
    return static_cast<OrderFollowPath*>(u->FindOrderType(1, kOrderFollowPath));
  }
};

// Looping between two waypoints the destination is waypoint 0 throughout
// (the index has wrapped while the unit walks to waypoint 1); without the
// loop it is waypoint 1 while the unit walks there.
TEST_F(FollowTest, TheCurrentDestinationWhileWalkingTwoWaypoints) {
  const ZVPoint a = World({6, 3}), b = World({6, 9});
  for (uint32_t flags : {0u, static_cast<uint32_t>(OrderFollowPath::kLoop)}) {
    SCOPED_TRACE(flags);
    FreshLevel();
    Field(20, 20);
    WalkUnit* u = Walker({2, 3}, kPlainImage);
    GE_OrderProcessor* p = GE_OrderProcessor::Instance();
    ASSERT_EQ(p->GiveOrder_FollowPath(u, a, 0, 0, flags), 1);
    ASSERT_EQ(p->GiveOrder_FollowPath(u, b, 0, 0, flags | OrderFollowPath::kAppend), 1);
    int32_t towardB = 0;
    for (int32_t i = 0; i < 120; ++i) {
      OrderMovePath* walk = MovePath(u);
      ZVPoint d;
      if (walk && GetUnitsCurrentDestination(u, d)) {
        EXPECT_EQ(GetNumWayPoints(u), 2);
        EXPECT_EQ(d, flags ? a : walk->_dst);
        towardB += walk->_dst == b;
      }
      Tick();
    }
    EXPECT_GT(towardB, 0);
    EXPECT_EQ(FollowPath(u) != nullptr, flags != 0);  // the loop never ends
  }
}

TEST_F(FollowTest, AnEleventhWaypointIsDropped) {
  WalkUnit* u = Walker({2, 2});
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  for (int32_t i = 0; i < 11; ++i)
    EXPECT_EQ(p->GiveOrder_FollowPath(u, World({3 + i, 2}), 0, 0, OrderFollowPath::kAppend), 1);
  EXPECT_EQ(GetNumWayPoints(u), 10);
  EXPECT_EQ(FollowPath(u)->GetWayPt(9), World({12, 2}));
}

// Clearing the walk drops the move-path order; the step under way ends
// and the unit stands where that step ends.
TEST_F(FollowTest, ClearingTheFollowPathStopsTheUnitAtTheEndOfItsStep) {
  WalkUnit* u = Walker({2, 5}, kPlainImage);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_FollowPath(u, World({15, 5}), 0, 0, 0), 1);
  for (int32_t i = 0; i < 7; ++i) Tick();
  ASSERT_NE(u->FindOrderType(0, kOrderMove), nullptr);
  const ZVPoint reserved = u->GetGridPos();
  u->ClearOrderType(1, kOrderFollowPath);
  EXPECT_EQ(MovePath(u), nullptr);
  EXPECT_NE(u->FindOrderType(0, kOrderMove), nullptr);
  ASSERT_TRUE(RunUntilIdle(u));
  EXPECT_EQ(u->GetGridPos(), reserved);
  EXPECT_EQ(u->GetPos2D(), World(reserved));
}

// Following to a range: maximum 0 ends when the footprints touch, 64
// world units when the units are within 4 grid cells.
TEST_F(FollowTest, FollowingAUnitEndsInRange) {
  struct Case {
    int32_t maxDistance;
    bool adjacent;
  };
  for (const Case& c : {Case{0, true}, Case{64, false}}) {
    SCOPED_TRACE(c.maxDistance);
    FreshLevel();
    Field(20, 20);
    WalkUnit* u = Walker({2, 5}, kPlainImage);
    WalkUnit* target = Walker({16, 5}, kPlainImage);
    ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_FollowUnit(u, target, 0, c.maxDistance, 0, 0), 1);
    for (int32_t i = 0; i < 200 && u->FindOrderType(1, kOrderFollowUnit); ++i) Tick();
    ASSERT_EQ(u->FindOrderType(1, kOrderFollowUnit), nullptr);
    EXPECT_EQ(UnitsAdjacent(u, target), c.adjacent);
    ASSERT_TRUE(RunUntilIdle(u));
    EXPECT_LE(u->Get2DSqrDistanceToUnit(target), 16);
  }
}

// The follow procedure with action completes the order when the target
// has died; the order's own processing must not touch it afterwards.
TEST_F(FollowTest, AFollowedTargetsDeathCompletesTheActionFollow) {
  for (bool inRange : {false, true}) {
    SCOPED_TRACE(inRange);
    WalkUnit* u = Walker({2, inRange ? 8 : 5}, kPlainImage);
    WalkUnit* target = Walker({inRange ? 3 : 15, inRange ? 8 : 5}, kPlainImage);
    GE_OrderProcessor* p = GE_OrderProcessor::Instance();
    ASSERT_EQ(p->GiveOrder_FollowUnitWithAction(u, 0, kHack, target, 0, OrderFollowUnit::kKeepFollowing), 1);
    OrderEntry* follow = u->FindOrderType(1, kOrderFollowUnit);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(static_cast<OrderFollowUnit*>(follow)->_maxDistance, 2);
    target->MarkAsDead();
    for (int32_t i = 0; i < 12; ++i) Tick();
    EXPECT_EQ(u->FindOrderType(1, kOrderFollowUnit), nullptr);
  }
}

// The walk to a building's entry point, and the unit goes in on arrival.
std::vector<std::pair<GenUnit*, int32_t>> gVisits;
void NoteVisit(GenUnit* building, GenUnit*, int32_t event) { gVisits.emplace_back(building, event); }

TEST_F(FollowTest, EnterBuildingWalksToTheEntryAndGoesIn) {
  gVisits.clear();
  SetEnterBuildingCallback(NoteVisit);
  auto* house = static_cast<WalkUnit*>(level->AllocUnit(GEUNIT_KIND_BUILDING, kWall, 0, 0, At({12, 8}), 0, 0));
  ASSERT_NE(house, nullptr);
  house->hasEntry = true;
  house->entry = World({12, 10});
  WalkUnit* u = Walker({3, 3}, kPlainImage);
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  EXPECT_EQ(p->GiveOrder_EnterBuilding(u, nullptr, 0, 0), 0);
  // A unit named as its own building (a message can say so) stays out.
  EXPECT_EQ(p->GiveOrder_EnterBuilding(u, u, 0, 0), 0);
  EnterBuilding(u, u);
  EXPECT_EQ(u->GetParentID(), 0u);
  EXPECT_TRUE(gVisits.empty());
  ASSERT_EQ(p->GiveOrder_EnterBuilding(u, house, 0, 0), 1);
  EXPECT_TRUE(HasEnterBuildingOrder(u));
  EXPECT_NE(MovePath(u), nullptr);
  for (int32_t i = 0; i < 200 && gVisits.empty(); ++i) Tick();
  SetEnterBuildingCallback(nullptr);
  ASSERT_EQ(gVisits.size(), 1u);
  EXPECT_EQ(gVisits[0], std::make_pair(static_cast<GenUnit*>(house), 1));
  EXPECT_EQ(u->GetParentID(), house->GetID());
  EXPECT_FALSE(u->IsVisible());
}

// ---- refusals

// Scripts reach every giver and query with any unit: a unit that is not a
// vehicle gets nothing and a log line.
TEST_F(FollowTest, NonVehiclesGetNothingAndALogLine) {
  UnitDesc_Engine& desc = Desc(ZVMakeID("TOWR"), kPlainImage);
  DescBuilder::Movement(desc, 0, 1, 0, 0, ZVMakeID("TOWR"));
  GenUnit* tower = level->AllocUnit(GEUNIT_KIND_BUILDING, ZVMakeID("TOWR"), 0, 0, At({9, 9}), 0, 0);
  ASSERT_NE(tower, nullptr);
  ASSERT_NE(tower->GetMovementDesc(), nullptr);
  GenUnit* other = Walker({4, 4});
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  ZVPoint d;
  const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
      {"GiveOrder_MovePath", [&] { return p->GiveOrder_MovePath(tower, {0, 0}, 0, nullptr, 0, 0); }},
      {"GiveOrder_FollowPath", [&] { return p->GiveOrder_FollowPath(tower, {0, 0}, 0, 0, 0); }},
      {"GiveOrder_FollowUnit", [&] { return p->GiveOrder_FollowUnit(tower, other, 0, 0, 0, 0); }},
      {"GiveOrder_FollowUnitWithAction",
       [&] { return p->GiveOrder_FollowUnitWithAction(tower, 0, kHack, other, 0, 0); }},
      {"GetUnitsCurrentDestination", [&] { return static_cast<int32_t>(GetUnitsCurrentDestination(tower, d)); }},
      {"GetNumWayPoints", [&] { return GetNumWayPoints(tower); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_EQ(call(), 0);
    EXPECT_NE(LogCapture::Text().find(name), std::string::npos);
  }
  EXPECT_FALSE(tower->HasOrders());
}

// Without a target, or with an action no description names, the follow
// givers give nothing and leave the unit's orders as they were.
TEST_F(FollowTest, FollowingWithoutATargetOrAnActionGivesNothing) {
  WalkUnit* u = Walker({4, 4});
  WalkUnit* target = Walker({9, 9});
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  ASSERT_EQ(p->GiveOrder_FollowPath(u, World({4, 12}), 0, 0, 0), 1);
  LogCapture log;
  EXPECT_EQ(p->GiveOrder_FollowUnit(u, nullptr, 0, 64, 0, 0), 0);
  EXPECT_EQ(p->GiveOrder_FollowUnitWithAction(u, 0, ZVMakeID("NONE"), target, 0, 0), 0);
  EXPECT_EQ(p->GiveOrder_FollowUnitWithAction(u, 0, ZVMakeID("NONE"), nullptr, 0, 0), 0);
  EXPECT_NE(FollowPath(u), nullptr);
  EXPECT_EQ(u->FindOrderType(1, kOrderFollowUnit), nullptr);
}

}  // namespace
}  // namespace walk
