// The movement built-ins: the orders Move gives by keyword and distance,
// the path measure, the waypoint queries, and their errors for references
// without unit and calls without cells.

#include <gtest/gtest.h>

#include <climits>

#include "builtin_call.h"
#include "ge_orders.h"
#include "order_path.h"

namespace {

class MoveBuiltinTest : public BuiltinCallTest {
 public:
  // Move(unit, destination coordinate[, keyword[, distance]]).
  static std::string MoveTo(GenUnit* u, ZVPoint to, const char* keyword = nullptr) {
    if (keyword == nullptr) return Run("Move", {Ref(u), Coord(to.x, to.y)});
    return Run("Move", {Ref(u), Coord(to.x, to.y), Str(keyword)});
  }
  static OrderFollowPath* FollowPath(GenUnit* u) {
    return static_cast<OrderFollowPath*>(u->FindOrderType(1, kOrderFollowPath));
  }
  static OrderFollowUnit* FollowUnit(GenUnit* u) {
    return static_cast<OrderFollowUnit*>(u->FindOrderType(1, kOrderFollowUnit));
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
  for (int32_t i = 0; i < 11; ++i) ASSERT_EQ(MoveTo(peasant, {100 + i, 200}, "add_waypoint"), "");
  OrderFollowPath* order = FollowPath(peasant);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetCount(), 10);
  EXPECT_EQ(order->GetWayPt(9), (ZVPoint{109, 200}));
  EXPECT_EQ(order->_info, 1u);
  // "loop" on an existing order appends only: its flags and buffer stay.
  ASSERT_EQ(Run("Move", {Ref(knight), Coord(300, 300), Str("avoid_buildings"), Int(40)}), "");
  ASSERT_EQ(MoveTo(knight, {320, 300}, "loop"), "");
  order = FollowPath(knight);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetCount(), 2);
  EXPECT_EQ(order->_info, 8u);
  EXPECT_EQ(order->_minDistance, 2);
  // Without a keyword, a new order replaces it.
  ASSERT_EQ(MoveTo(knight, {400, 400}), "");
  EXPECT_EQ(FollowPath(knight)->GetCount(), 1);
}

TEST_F(MoveBuiltinTest, FollowingAUnitTakesTheDistanceInPathCells) {
  for (int32_t distance : {40, -40, 15}) {
    SCOPED_TRACE(distance);
    ASSERT_EQ(Run("Move", {Ref(peasant), Ref(knight), Str("avoid_vehicles"), Int(distance)}), "");
    OrderFollowUnit* order = FollowUnit(peasant);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->_minDistance, distance / 16);
    EXPECT_EQ(order->_maxDistance, distance / 16);
    EXPECT_EQ(order->_targetID, knight->GetID());
    EXPECT_EQ(order->_info, 4u);
    EXPECT_EQ(FollowPath(peasant), nullptr);
  }
  // The distance is an integer only.
  EXPECT_EQ(Run("Move", {Ref(peasant), Ref(knight), Str(""), FloatRaw(40 << 10)}), "bad conversion to int& @-1");
}

TEST_F(MoveBuiltinTest, PathCostMeasuresStepsAndReportsReaching) {
  auto cost = [&](ZVPoint from, ZVPoint to, const char* keyword, bool& reached, GenUnit* unit) {
    auto call = unit ? CallBuiltin("PathCost", {Coord(from.x, from.y), Coord(to.x, to.y), Str(keyword), Bool(false),
                                                Ref(unit)})
                     : CallBuiltin("PathCost", {Coord(from.x, from.y), Coord(to.x, to.y), Str(keyword), Bool(false)});
    EXPECT_EQ(Outcome(*call), "");
    reached = Arg(*call, 4)->asBOOL();
    return call->Result()->asFLOAT().v;
  };
  bool reached = false;
  // One path cell: no step, and there already.
  EXPECT_EQ(cost({100, 100}, {110, 111}, "check_buildings", reached, nullptr), 0);
  EXPECT_TRUE(reached);
  // Five straight steps: 5.0.
  EXPECT_EQ(cost({160, 160}, {240, 160}, "check_all_units", reached, peasant), 5 << 10);
  EXPECT_TRUE(reached);
  // The enemy class is the all-units class.
  bool reachedAll = false, reachedEnemy = false;
  const int32_t all = cost({160, 160}, {272, 176}, "check_all_units", reachedAll, nullptr);
  EXPECT_EQ(cost({160, 160}, {272, 176}, "CHECK_ENEMY_UNITS", reachedEnemy, nullptr), all);
  EXPECT_EQ(reachedEnemy, reachedAll);
}

TEST_F(MoveBuiltinTest, WaypointQueries) {
  auto next = [&] {
    auto call = CallBuiltin("GetNextWayPoint", {Ref(peasant)});
    EXPECT_EQ(Outcome(*call), "");
    return ZVPoint{call->Result()->asCOORD().x, call->Result()->asCOORD().y};
  };
  auto has = [&](const char* name) {
    auto call = CallBuiltin(name, {Ref(peasant)});
    EXPECT_EQ(Outcome(*call), "");
    return call->Result()->asBOOL();
  };
  EXPECT_EQ(next(), peasant->GetPos2D());
  EXPECT_FALSE(has("HasWayPoints"));
  ASSERT_EQ(MoveTo(peasant, {300, 300}), "");
  EXPECT_EQ(next(), (ZVPoint{300, 300}));
  EXPECT_FALSE(has("HasWayPoints"));  // one waypoint is no list of them
  EXPECT_FALSE(has("IsEnteringBuilding"));
  ASSERT_EQ(MoveTo(peasant, {400, 300}, "add_waypoint"), "");
  EXPECT_TRUE(has("HasWayPoints"));
  EXPECT_FALSE(has("IsMoving"));  // nothing on the move stack before a tick
  // Anything on the move stack counts.
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Wait(peasant, 100, 0, 0, 0, 0), 1);
  EXPECT_TRUE(has("IsMoving"));
  ASSERT_EQ(Run("StopMoving", {Ref(peasant)}), "");
  EXPECT_EQ(FollowPath(peasant), nullptr);
  EXPECT_EQ(next(), peasant->GetPos2D());
}

TEST_F(MoveBuiltinTest, AdjacencyOfFootprints) {
  for (ZVPoint at : {ZVPoint{48, 48}, ZVPoint{112, 48}}) {
    TestUnit* v = Peasant(at);
    auto call = CallBuiltin("IsAdjacent", {Ref(peasant), Ref(v)});
    ASSERT_EQ(Outcome(*call), "");
    EXPECT_EQ(call->Result()->asBOOL(), at.x == 48) << at.x;
  }
}

// Every movement built-in with a reference without unit (gone, or an agent
// that never had one), or without its cells, raises its own line -1 error
// and gives no order.
TEST_F(MoveBuiltinTest, MisuseRaisesTheBuiltinsError) {
  const struct {
    const char* name;
    int32_t goneAt;  // the argument that refers to no unit
    const char* message;
  } cases[] = {
      {"Move", 1, "Move() tried to move a non-existent game-object"},
      {"Move", 2, "Move() tried to follow a non-existent game-object"},
      {"StopMoving", 1, "StopMoving() tried to stop a non-existent game-object"},
      {"IsMoving", 1, "IsMoving() tried to query a non-existent game object"},
      {"IsAdjacent", 1, "IsAdjacent() tried to query a non-existent game object"},
      {"IsAdjacent", 2, "IsAdjacent() tried to query a non-existent game object"},
      {"GetNextWayPoint", 1, "GetNextWayPoint() tried to query a non-existent game object"},
      {"HasWayPoints", 1, "HasWayPoints() tried to query a non-existent game object"},
      {"IsEnteringBuilding", 1, "IsEnteringBuilding() tried to query a non-existent game object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    for (int32_t kind = 0; kind < 3; ++kind) {
      GplType* gone = kind == 0 ? RefID(GplAgentRef::kNullAgentID) : kind == 1 ? GoneRef() : UnitlessRef();
      if (name == "Move" || name == "IsAdjacent") {
        GplType* first = c.goneAt == 1 ? gone : Ref(peasant);
        GplType* second = c.goneAt == 2 ? gone : name == "Move" ? Coord(300, 300) : Ref(knight);
        EXPECT_EQ(Run(c.name, {first, second}), std::string(c.message) + " @-1");
      } else {
        EXPECT_EQ(Run(c.name, {gone}), std::string(c.message) + " @-1");
      }
    }
    EXPECT_EQ(Run(c.name), name + "() was called with too few arguments @-1");
  }
  EXPECT_EQ(FollowPath(peasant), nullptr);
  EXPECT_EQ(FollowUnit(peasant), nullptr);

  // A fifth PathCost argument without unit.
  auto call = CallBuiltin("PathCost", {Coord(0, 0), Coord(64, 64), Str(""), Bool(false), GoneRef()});
  EXPECT_EQ(Outcome(*call), "PathCost() referred to a non-existent game-object @-1");
  EXPECT_FALSE(Arg(*call, 4)->asBOOL());
  // PathCost reads value objects of exactly their types.
  EXPECT_EQ(Run("PathCost", {Coord(0, 0), Coord(64, 64), Int(1), Bool(false)}), "bad conversion to gplstring& @-1");

  // A destination of another kind: the current-line form.
  auto wrong = CallBuiltin("Move", {Ref(peasant), Int(7)});
  EXPECT_EQ(wrong->error, "Invalid second parameter to $Move(); type integer");
  EXPECT_NE(wrong->line, -1);
  EXPECT_EQ(FollowPath(peasant), nullptr);
}

// Destinations far off the map go to the orders as they are; nothing
// reads the map at them.
TEST_F(MoveBuiltinTest, DestinationsOffTheMapAreTheOrdersToHandle) {
  const ZVPoint far[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, -5}, {-100000, 100000}};
  for (ZVPoint to : far) {
    EXPECT_EQ(Run("Move", {Ref(peasant), Coord(to.x, to.y), Str("add_waypoint"), Int(INT32_MIN)}), "");
    auto call = CallBuiltin("PathCost", {Coord(48, 48), Coord(to.x, to.y), Str("check_all_units"), Bool(true)});
    EXPECT_EQ(Outcome(*call), "");
    EXPECT_FALSE(Arg(*call, 4)->asBOOL());
  }
  Tick(20, 100);
}

}  // namespace
