// The movement built-ins: the orders Move gives by keyword and distance,
// the path measure, the waypoint queries, and their errors for references
// without unit and calls without cells.

#include <gtest/gtest.h>

#include "builtin_call.h"
#include "ge_orders.h"
#include "order_path.h"

namespace {

class MoveBuiltinTest : public BuiltinCallTest {
 public:
  // Move(unit, destination coordinate[, keyword[, distance]]).
  static std::string MoveTo(GenUnit* u, ZVPoint to, const char* keyword = nullptr, int32_t distance = 0,
                            bool withDistance = false) {
    auto p = Cells();
    p->QueueArgument_i(0);
    p->QueueArgument_u(u);
    p->QueueArgument_c(to.x, to.y);
    if (keyword) p->QueueArgument_s(ZVString(keyword));
    if (withDistance) p->QueueArgument_i(distance);
    return Run("Move", *p);
  }
  static OrderFollowPath* FollowPath(GenUnit* u) {
    return static_cast<OrderFollowPath*>(u->FindOrderType(1, kOrderFollowPath));
  }
  static OrderFollowUnit* FollowUnit(GenUnit* u) {
    return static_cast<OrderFollowUnit*>(u->FindOrderType(1, kOrderFollowUnit));
  }
  // A query with one agent argument and a result cell of the type.
  static std::string Query(const char* name, GenUnit* u, GplParameters& p) {
    p.QueueArgument_u(u);
    return Run(name, p);
  }
};

TEST_F(MoveBuiltinTest, KeywordsMatchWholeTextsWithoutCase) {
  const struct {
    const char* keyword;
    uint32_t flags;
  } cases[] = {{"LOOP", 3},         {"loop ", 0},         {"Add_Waypoint", 1}, {"avoid_vehicles", 4},
               {"avoid_buildings", 8}, {"avoid_everything", 12}, {"avoid", 0},    {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    TestUnit* u = Peasant({48, 48});
    ASSERT_EQ(MoveTo(u, {300, 200}, c.keyword), "");
    OrderFollowPath* order = FollowPath(u);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->_info, c.flags);
    EXPECT_EQ(order->GetCount(), 1);
    EXPECT_EQ(order->GetWayPt(0), (ZVPoint{300, 200}));
  }
}

TEST_F(MoveBuiltinTest, WaypointsAppendUpToTenAndKeepTheOrdersFlags) {
  TestUnit* u = Peasant({48, 48});
  for (int32_t i = 0; i < 11; ++i) ASSERT_EQ(MoveTo(u, {100 + i, 200}, "add_waypoint"), "");
  OrderFollowPath* order = FollowPath(u);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetCount(), 10);
  EXPECT_EQ(order->GetWayPt(9), (ZVPoint{109, 200}));
  EXPECT_EQ(order->_info, 1u);
  // "loop" on the existing order appends only: its flags stay 1.
  TestUnit* v = Peasant({96, 96});
  ASSERT_EQ(MoveTo(v, {300, 300}, "avoid_buildings", 40, true), "");
  ASSERT_EQ(MoveTo(v, {320, 300}, "loop"), "");
  order = FollowPath(v);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetCount(), 2);
  EXPECT_EQ(order->_info, 8u);
  EXPECT_EQ(order->_minDistance, 2);
  // Without a keyword, a new order replaces it.
  ASSERT_EQ(MoveTo(v, {400, 400}), "");
  EXPECT_EQ(FollowPath(v)->GetCount(), 1);
}

TEST_F(MoveBuiltinTest, FollowingAUnitTakesTheDistanceInPathCells) {
  TestUnit* u = Peasant({48, 48});
  TestUnit* target = Peasant({400, 400});
  for (int32_t distance : {40, -40, 15}) {
    SCOPED_TRACE(distance);
    auto p = Cells();
    p->QueueArgument_i(0);
    p->QueueArgument_u(u);
    p->QueueArgument_u(target);
    p->QueueArgument_s(ZVString("avoid_vehicles"));
    p->QueueArgument_i(distance);
    ASSERT_EQ(Run("Move", *p), "");
    OrderFollowUnit* order = FollowUnit(u);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->_minDistance, distance / 16);
    EXPECT_EQ(order->_maxDistance, distance / 16);
    EXPECT_EQ(order->_targetID, target->GetID());
    EXPECT_EQ(order->_info, 4u);
    EXPECT_EQ(FollowPath(u), nullptr);
  }
}

TEST_F(MoveBuiltinTest, PathCostMeasuresStepsAndReportsReaching) {
  TestUnit* u = Peasant({48, 48});
  auto cost = [&](ZVPoint from, ZVPoint to, const char* keyword, bool& reached, bool forUnit) {
    auto p = Cells();
    p->QueueArgument_f(zvFixedLP::FromRaw(0));
    p->QueueArgument_c(from.x, from.y);
    p->QueueArgument_c(to.x, to.y);
    p->QueueArgument_s(ZVString(keyword));
    p->QueueArgument_b(false);
    if (forUnit) p->QueueArgument_u(u);
    EXPECT_EQ(Run("PathCost", *p), "");
    reached = Cell(*p, 4)->asBOOL();
    return ReturnCell(*p)->asFLOAT().v;
  };
  bool reached = false;
  // One path cell: no step, and there already.
  EXPECT_EQ(cost({100, 100}, {110, 111}, "check_buildings", reached, false), 0);
  EXPECT_TRUE(reached);
  // Five straight steps: 5.0.
  EXPECT_EQ(cost({160, 160}, {240, 160}, "check_all_units", reached, true), 5 << 10);
  EXPECT_TRUE(reached);
  // The enemy class is the all-units class.
  Peasant({208, 160});
  bool reachedAll = false, reachedEnemy = false;
  const int32_t all = cost({160, 160}, {272, 160}, "check_all_units", reachedAll, false);
  EXPECT_EQ(cost({160, 160}, {272, 160}, "CHECK_ENEMY_UNITS", reachedEnemy, false), all);
  EXPECT_EQ(reachedEnemy, reachedAll);
}

TEST_F(MoveBuiltinTest, WaypointQueries) {
  TestUnit* u = Peasant({100, 68});
  auto next = [&] {
    auto p = Cells();
    p->QueueArgument_c(0, 0);
    EXPECT_EQ(Query("GetNextWayPoint", u, *p), "");
    return ZVPoint{ReturnCell(*p)->asCOORD().x, ReturnCell(*p)->asCOORD().y};
  };
  auto has = [&](const char* name) {
    auto p = Cells();
    p->QueueArgument_b(false);
    EXPECT_EQ(Query(name, u, *p), "");
    return ReturnCell(*p)->asBOOL();
  };
  EXPECT_EQ(next(), u->GetPos2D());
  EXPECT_FALSE(has("HasWayPoints"));
  ASSERT_EQ(MoveTo(u, {300, 300}), "");
  EXPECT_EQ(next(), (ZVPoint{300, 300}));
  EXPECT_FALSE(has("HasWayPoints"));  // one waypoint is no list of them
  EXPECT_FALSE(has("IsEnteringBuilding"));
  ASSERT_EQ(MoveTo(u, {400, 300}, "add_waypoint"), "");
  EXPECT_TRUE(has("HasWayPoints"));
  EXPECT_FALSE(has("IsMoving"));  // nothing on the move stack before a tick
  // StopMoving clears the follow order.
  auto p = Cells();
  p->QueueArgument_i(0);
  ASSERT_EQ(Query("StopMoving", u, *p), "");
  EXPECT_EQ(FollowPath(u), nullptr);
  EXPECT_EQ(next(), u->GetPos2D());
}

TEST_F(MoveBuiltinTest, AdjacencyOfFootprints) {
  TestUnit* u = Peasant({100, 100});
  for (ZVPoint at : {ZVPoint{100, 100}, ZVPoint{164, 100}}) {
    TestUnit* v = Peasant(at);
    auto p = Cells();
    p->QueueArgument_b(false);
    p->QueueArgument_u(u);
    p->QueueArgument_u(v);
    ASSERT_EQ(Run("IsAdjacent", *p), "");
    EXPECT_EQ(ReturnCell(*p)->asBOOL(), at.x < 164) << at.x;
  }
}

// Every movement built-in with a reference without unit, or without its
// cells, raises its own line -1 error and gives no order.
TEST_F(MoveBuiltinTest, MisuseRaisesTheBuiltinsError) {
  TestUnit* u = Peasant({48, 48});
  const struct {
    const char* name;
    GplTypeID result;
    int32_t goneAt;  // the argument that refers to no unit
    const char* message;
  } cases[] = {
      {"Move", NULLTYPE, 1, "Move() tried to move a non-existent game-object"},
      {"Move", NULLTYPE, 2, "Move() tried to follow a non-existent game-object"},
      {"StopMoving", NULLTYPE, 1, "StopMoving() tried to stop a non-existent game-object"},
      {"IsMoving", BOOLEAN, 1, "IsMoving() tried to query a non-existent game object"},
      {"IsAdjacent", BOOLEAN, 1, "IsAdjacent() tried to query a non-existent game object"},
      {"IsAdjacent", BOOLEAN, 2, "IsAdjacent() tried to query a non-existent game object"},
      {"GetNextWayPoint", COORD, 1, "GetNextWayPoint() tried to query a non-existent game object"},
      {"HasWayPoints", BOOLEAN, 1, "HasWayPoints() tried to query a non-existent game object"},
      {"IsEnteringBuilding", BOOLEAN, 1, "IsEnteringBuilding() tried to query a non-existent game object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool move = std::string(c.name) == "Move";
    const int32_t args = move || std::string(c.name) == "IsAdjacent" ? 2 : 1;
    auto p = Cells();
    p->QueueArgument_i(0);
    for (int32_t i = 1; i <= args; ++i) {
      if (i == c.goneAt) {
        p->QueueArgument_a(nullptr);
      } else if (move && i == 2) {
        p->QueueArgument_c(300, 300);
      } else {
        p->QueueArgument_u(u);
      }
    }
    EXPECT_EQ(Run(c.name, *p), std::string(c.message) + " @-1");
    // Too few cells: the reading layer's error, naming the built-in.
    auto none = Cells();
    none->QueueArgument_i(0);
    EXPECT_EQ(Run(c.name, *none), std::string(c.name) + "() was called with too few arguments @-1");
  }
  EXPECT_EQ(FollowPath(u), nullptr);
  EXPECT_EQ(FollowUnit(u), nullptr);

  // A fifth PathCost argument without unit.
  auto p = Cells();
  p->QueueArgument_f(zvFixedLP::FromRaw(0));
  p->QueueArgument_c(0, 0);
  p->QueueArgument_c(64, 64);
  p->QueueArgument_s(ZVString(""));
  p->QueueArgument_b(false);
  p->QueueArgument_a(nullptr);
  EXPECT_EQ(Run("PathCost", *p), "PathCost() referred to a non-existent game-object @-1");
  EXPECT_FALSE(Cell(*p, 4)->asBOOL());

  // A destination of another kind: the current-line form.
  auto q = Cells();
  q->QueueArgument_i(0);
  q->QueueArgument_u(u);
  q->QueueArgument_i(7);
  EXPECT_EQ(Run("Move", *q), "Invalid second parameter to $Move(); type integer");
  EXPECT_EQ(FollowPath(u), nullptr);
}

// Destinations far off the map go to the orders as they are; nothing
// reads the map at them.
TEST_F(MoveBuiltinTest, DestinationsOffTheMapAreTheOrdersToHandle) {
  TestUnit* u = Peasant({48, 48});
  const ZVPoint far[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, -5}, {-100000, 100000}};
  for (ZVPoint to : far) {
    EXPECT_EQ(MoveTo(u, to, "add_waypoint", INT32_MIN, true), "");
    auto p = Cells();
    p->QueueArgument_f(zvFixedLP::FromRaw(0));
    p->QueueArgument_c(48, 48);
    p->QueueArgument_c(to.x, to.y);
    p->QueueArgument_s(ZVString("check_all_units"));
    p->QueueArgument_b(true);
    EXPECT_EQ(Run("PathCost", *p), "");
    EXPECT_FALSE(Cell(*p, 4)->asBOOL());
  }
  for (int32_t tick = 0; tick < 20; ++tick) {
    gGameSyncTick += 100;
    u->ProcessAllOrderStacks();
  }
}

}  // namespace
