// The random number, random place and coordinate built-ins: what they draw
// from the script generator, where random places may land, the fixed-point
// root, distances over the whole coordinate range, and their errors.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <vector>
#include <utility>

#include "builtin_call.h"

namespace {

// Runs the random, square-root, coordinate, distance and hidden-place built-ins by name and checks
// the result cell or the error text. CallBuiltin makes the call and Outcome turns it into a text
// that is empty on success; RandomAround and IntOf wrap both steps and read the result. The tests
// share the engine's script generator: they seed it or note its state before a call, and compare
// afterwards to learn whether the call drew. They also share the server level, so a test that
// swaps it has to put the fixture's level back.
class BoardBuiltinTest : public BuiltinCallTest {
 public:
  // RandomCoord(centre, radii...) with a coordinate centre; the place, or
  // the error in error.
  static ZVPoint RandomAround(ZVPoint centre, std::initializer_list<int32_t> radii, std::string* error = nullptr) {
    std::unique_ptr<BuiltinCall> call;
    const std::vector<int32_t> r(radii);
    if (r.empty()) {
      call = CallBuiltin("RandomCoord", {Coord(centre.x, centre.y)});
    } else if (r.size() == 1) {
      call = CallBuiltin("RandomCoord", {Coord(centre.x, centre.y), Int(r[0])});
    } else {
      call = CallBuiltin("RandomCoord", {Coord(centre.x, centre.y), Int(r[0]), Int(r[1])});
    }
    const std::string e = Outcome(*call);
    // A caller that passes error accepts a failure and checks the text itself; otherwise a
    // non-empty text fails the test. The result cell is read even after a failed call.
    if (error) *error = e;
    EXPECT_TRUE(error || e.empty()) << e;
    return {call->Result()->asCOORD().x, call->Result()->asCOORD().y};
  }
  static int32_t IntOf(const char* name, std::initializer_list<GplType*> arguments) {
    auto call = CallBuiltin(name, arguments);
    EXPECT_EQ(Outcome(*call), "");
    return call->Result()->asINT();
  }
};

TEST_F(BoardBuiltinTest, RandomNumberDrawsFromTheScriptGenerator) {
  // 0 and 1 give 0 and still advance; a negative bound loses its sign bit.
  const struct {
    int32_t bound;
    // Exclusive upper bound of the result once the sign bit is cleared: -2147483641 is 0x80000007,
    // which leaves 7, and -2147483647 is 0x80000001, which leaves 1 and so only the result 0.
    int32_t limit;
  } cases[] = {{0, 1}, {1, 1}, {-2147483647, 1}, {7, 7}, {-2147483641, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    // The engine's own draw from this seed gives the expected number and state; the second seeding
    // below puts the generator back so that the built-in makes the same draw.
    Engine().SeedRandomNumber(1234);
    const int32_t expected = Engine().RandomNumber(c.bound & INT32_MAX);
    const uint32_t after = RandomState();
    Engine().SeedRandomNumber(1234);
    const int32_t n = IntOf("RandomNumber", {Int(c.bound)});
    EXPECT_EQ(n, expected);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, c.limit);
    EXPECT_EQ(RandomState(), after);
    // Seeding sets the state to the seed itself, so a state other than 1234 shows that bounds 0
    // and 1 used up a draw too.
    EXPECT_NE(RandomState(), 1234u);
  }
  // A float bound is a conversion error, not a rounded integer.
  EXPECT_EQ(Run("RandomNumber", {FloatRaw(5 << 10)}), "bad conversion to int& @-1");
}

TEST_F(BoardBuiltinTest, RandomPlacesLieInTheRingInsideTheMargin) {
  // The 640 by 640 board: path cells 3 to 37 on each axis.
  Engine().SeedRandomNumber(99);
  for (int32_t i = 0; i < 300; ++i) {
    const ZVPoint p = RandomAround({320, 320}, {-1});
    // Places lie on multiples of 16, the size of a path cell: 48 is cell 3 and 640 - 48 = 592 is
    // cell 37. For radius -1 no distance from the centre is checked.
    ASSERT_EQ(p.x % 16, 0);
    ASSERT_EQ(p.y % 16, 0);
    ASSERT_GE(std::min(p.x, p.y), 48);
    ASSERT_LE(std::max(p.x, p.y), 640 - 48);
  }
  // Between 2 and 4 path cells from the centre's cell, and every such
  // cell reached.
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int32_t i = 0; i < 2000; ++i) {
    // The centre falls in cell (20, 20), as 330 / 16 truncates to 20, and the radii are 2 and 4
    // cells. The larger of dx and dy is the distance, so the ring is square; the inner radius
    // itself is excluded, which leaves distances 3 and 4.
    const ZVPoint p = RandomAround({320, 330}, {32, 64});
    const int32_t dx = std::abs(p.x / 16 - 20), dy = std::abs(p.y / 16 - 20);
    ASSERT_EQ(p.x % 16, 0);
    ASSERT_LE(std::max(dx, dy), 4);
    ASSERT_GE(std::max(dx, dy), 3);
    seen.insert({p.x, p.y});
  }
  // The outer square is 9 by 9 cells and the excluded inner one 5 by 5, which leaves 56 places.
  // The fixed seed keeps the 2000 draws repeatable.
  EXPECT_EQ(seen.size(), 81u - 25u);
  // Near the edge the ring is clipped to the margin.
  for (int32_t i = 0; i < 200; ++i) {
    // The centre is in cell 1 and 80 is 5 cells, so the far side ends at cell 6, or 96, while the
    // near side is cut off at 48.
    const ZVPoint p = RandomAround({20, 20}, {0, 80});
    ASSERT_GE(std::min(p.x, p.y), 48);
    ASSERT_LE(std::max(p.x, p.y), 6 * 16);
  }
}

TEST_F(BoardBuiltinTest, AnEmptyAreaFailsWithoutADraw) {
  const std::string message =
      "RandomCoord( 320, 320, ...) : min/max radii did not describe a non-empty area within the board extents";
  const struct {
    ZVPoint centre;
    std::initializer_list<int32_t> radii;
    const char* centreText;
  } cases[] = {
      {{320, 320}, {15}, "320, 320"},         // a single cell
      {{320, 320}, {0}, "320, 320"},          //
      {{320, 320}, {}, "320, 320"},           // no radius: both 0
      {{320, 320}, {64, 64}, "320, 320"},     // equal radii leave no cell
      {{320, 320}, {640, 640}, "320, 320"},   // both cover the board
      {{-900, 5000}, {64}, "-900, 5000"},     // wholly outside the margin
      {{INT32_MIN, INT32_MAX}, {INT32_MAX}, "-2147483648, 2147483647"},
  };
  // A radius shorter than a path cell counts as none, as 15 / 16 is 0. The last case has centre
  // and radius at the int32 limits, where adding them in 32 bits would overflow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centreText);
    Engine().SeedRandomNumber(77);
    std::string error;
    RandomAround(c.centre, c.radii, &error);
    EXPECT_EQ(error, std::string("RandomCoord( ") + c.centreText +
                         ", ...) : min/max radii did not describe a non-empty area within the board extents");
    EXPECT_EQ(RandomState(), 77u);
  }
  (void)message;
}

TEST_F(BoardBuiltinTest, RandomCoordCentres) {
  TestUnit* u = Peasant({320, 320});
  Engine().SeedRandomNumber(5);
  // A unit reference serves as the centre as well. Radius 16 is one path cell, so the place may
  // differ from the unit's grid position by at most 1 on each axis.
  auto call = CallBuiltin("RandomCoord", {Ref(u), Int(16)});
  ASSERT_EQ(Outcome(*call), "");
  const GplCoordPair c = call->Result()->asCOORD();
  EXPECT_LE(std::abs(c.x / 16 - u->GetGridPos().x), 1);
  EXPECT_LE(std::abs(c.y / 16 - u->GetGridPos().y), 1);

  const uint32_t state = RandomState();
  EXPECT_EQ(Run("RandomCoord", {GoneRef(), Int(64)}), "RandomCoord() tried to access a non-existent game-object @-1");
  EXPECT_EQ(Run("RandomCoord", {Int(3), Int(64)}),
            "RandomCoord() was given an incorrect type as the first argument @-1");
  EXPECT_EQ(Run("RandomCoord", {Coord(320, 320), FloatRaw(64 << 10)}), "bad conversion to int& @-1");
  EXPECT_EQ(Run("RandomCoord"), "RandomCoord() was called with too few arguments @-1");
  EXPECT_EQ(RandomState(), state);
}

TEST_F(BoardBuiltinTest, SquareRootsOfFixedPointNumbers) {
  const struct {
    bool isFloat;
    int32_t value;  // integer, or the 22.10 word
    // For an integer n the word is floor(sqrt(n) * 1024): 2 gives 1448.15, so 1448. A raw word of
    // 1 is 1/1024, whose root 1/32 is the word 32.
    int32_t root;   // the 22.10 word; -1 for the error
  } cases[] = {
      {false, 2, 1448},      {true, 4 << 10, 2 << 10}, {false, 0, 0},        {true, 1, 32},
      {false, 2097151, static_cast<int32_t>(std::floor(std::sqrt(2097151.0 * 1024 * 1024)))},
      {false, -1, -1},       {true, -1, -1},           {true, INT32_MIN, -1},
      // Integers beyond 22.10: negative ones stay errors, large ones
      // still have their root.
      {false, -2097152, -1}, {false, -2097153, -1},    {false, -2147483647, -1},
      {false, INT32_MIN, -1},
      {false, 2097152, static_cast<int32_t>(std::floor(std::sqrt(2097152.0 * 1024 * 1024)))},
      {false, 4194304, 2048 << 10},
      {false, INT32_MAX, static_cast<int32_t>(std::floor(std::sqrt(2147483647.0 * 1024 * 1024)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto call = CallBuiltin("Sqrt", {c.isFloat ? FloatRaw(c.value) : Int(c.value)});
    const std::string error = Outcome(*call);
    if (c.root < 0) {
      EXPECT_EQ(error, "Sqrt() was given a negative number @-1");
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(call->Result()->asFLOAT().v, c.root);
    }
  }
}

TEST_F(BoardBuiltinTest, DistancesBetweenCoordinates) {
  const struct {
    GplCoordPair a, b;
    // Rounded down, as 70710.67 becomes 70710, and held at INT32_MAX when the true distance is
    // larger: from INT32_MIN to 0 it is 2147483648, one too many for an int32.
    int32_t distance;
  } cases[] = {
      {{0, 0}, {3, 4}, 5},
      {{0, 0}, {50000, 50000}, 70710},
      {{-3, 7}, {-3, 7}, 0},
      {{INT32_MIN, 0}, {INT32_MAX, 0}, INT32_MAX},
      {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, INT32_MAX},
      {{0, INT32_MIN}, {0, 0}, INT32_MAX},
      {{-1000000000, 0}, {1000000000, 0}, 2000000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntOf("DistanceBetweenCoords", {Coord(c.a.x, c.a.y), Coord(c.b.x, c.b.y)}), c.distance)
        << c.b.x << "," << c.b.y;
  }
}

TEST_F(BoardBuiltinTest, CoordinatesAndBoard) {
  auto coord = CallBuiltin("MakeCoord", {Int(-7), Int(INT32_MAX)});
  ASSERT_EQ(Outcome(*coord), "");
  EXPECT_EQ(coord->Result()->asCOORD(), (GplCoordPair{-7, INT32_MAX}));
  EXPECT_EQ(IntOf("GetX", {Coord(-7, INT32_MAX)}), -7);
  EXPECT_EQ(IntOf("GetY", {Coord(-7, INT32_MAX)}), INT32_MAX);
  EXPECT_EQ(Run("GetX", {Int(3)}), "bad conversion to coord& @-1");

  // A 64 by 48 cell map.
  class WideLevel : public GE_Level {
   public:
    WideLevel() : GE_Level(2048, 1536, 0, nullptr) { InitObjectLists(); }
  };
  auto extents = [] {
    auto call = CallBuiltin("GetBoardExtents");
    EXPECT_EQ(Outcome(*call), "");
    return call->Result()->asCOORD();
  };
  EXPECT_EQ(extents(), (GplCoordPair{640, 640}));
  WideLevel wide;
  // The host now points to a local object, so the fixture's level has to be set again before wide
  // goes out of scope. With no level at all the extents are 0 by 0, without an error.
  GE_GplHost::SetServerLevel(&wide);
  EXPECT_EQ(extents(), (GplCoordPair{2048, 1536}));
  GE_GplHost::SetServerLevel(nullptr);
  EXPECT_EQ(extents(), (GplCoordPair{0, 0}));
  GE_GplHost::SetServerLevel(level.get());
}

TEST_F(BoardBuiltinTest, UnitPlacesAndDistances) {
  TestUnit* u = Peasant({100, 70});
  TestUnit* near = Peasant({108, 70});
  TestUnit* far = Peasant({100, 230});
  auto location = CallBuiltin("LocationOf", {Ref(u)});
  ASSERT_EQ(Outcome(*location), "");
  EXPECT_EQ(location->Result()->asCOORD(), (GplCoordPair{u->GetPos2D().x, u->GetPos2D().y}));

  auto distance = [&](GenUnit* a, GenUnit* b) {
    return IntOf("DistanceBetweenAgents", {Ref(a), Ref(b)});
  };
  EXPECT_EQ(distance(u, near), 0);  // overlapping footprints
  // The expected distance comes from the unit's own squared distance in path cells. The root is
  // truncated to whole cells before the factor 16, so a square of 80 would give 8 cells and 128,
  // not 143.
  const int32_t sqr = u->Get2DSqrDistanceToUnit(u->GetGridPos(), far, far->GetGridPos());
  EXPECT_GT(sqr, 0);
  EXPECT_EQ(distance(u, far), static_cast<int32_t>(std::sqrt(sqr)) * 16);

  EXPECT_EQ(Run("LocationOf", {GoneRef()}), "LocationOf() tried to query a non-existent game-object @-1");
  // The message names DistanceBetween(), not the registered name, and is the same whichever of the
  // two units is missing.
  EXPECT_EQ(Run("DistanceBetweenAgents", {Ref(u), UnitlessRef()}),
            "DistanceBetween() tried to query a non-existent game-object @-1");
  EXPECT_EQ(Run("DistanceBetweenAgents", {GoneRef(), Ref(u)}),
            "DistanceBetween() tried to query a non-existent game-object @-1");
}

TEST_F(BoardBuiltinTest, NearestHiddenPlaceKeepsToTheMargin) {
  TestUnit* u = Peasant({20, 20});
  // place goes in as the second argument and is read back from that cell, because the built-in
  // writes its answer there and returns only whether it found one.
  auto hidden = [&](GplType* agent, GplCoordPair& place, bool& found) {
    auto call = CallBuiltin("GetNearestHiddenCoord", {agent, Coord(place.x, place.y)});
    found = call->Result()->asBOOL();
    place = Arg(*call, 2)->asCOORD();
    return Outcome(*call);
  };
  // From the corner cell the nearest hidden cells lie by the edges: the
  // place is moved in to the margin.
  GplCoordPair place{-1, -1};
  bool found = false;
  for (int32_t i = 0; i < 20; ++i) {
    ASSERT_EQ(hidden(Ref(u), place, found), "");
    EXPECT_TRUE(found);
    EXPECT_GE(std::min(place.x, place.y), 48);
    EXPECT_LE(std::max(place.x, place.y), 640 - 48);
  }

  // Everything revealed: false, and the variable keeps its value.
  level->GetMap()->RevealRectCells(nullptr, 1u << u->GetPlayer(), true);
  place = {5, 6};
  ASSERT_EQ(hidden(Ref(u), place, found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(place, (GplCoordPair{5, 6}));

  // Off the map, and gone.
  auto at = [](int32_t x) {
    netVec3 v;
    v.x = zvFixed::FromRaw(x);
    return v;
  };
  // The raw values have 16 fraction bits: -65536 is x = -1, just before the map, and 20 << 16 is x
  // = 20, just past the last cell of a board of 640 / 32 = 20 cells.
  u->ForcePos(at(-65536));
  const uint32_t state = RandomState();
  EXPECT_EQ(hidden(Ref(u), place, found), "GetNearestHiddenCoord() called for off-map unit @-1");
  u->ForcePos(at(20 << 16));
  EXPECT_EQ(hidden(Ref(u), place, found), "GetNearestHiddenCoord() called for off-map unit @-1");
  EXPECT_EQ(RandomState(), state);
  // An agent gone raises the runtime's error; one without unit ours.
  EXPECT_TRUE(CallBuiltin("GetNearestHiddenCoord", {GoneRef(), Coord(0, 0)})->raised);
  EXPECT_EQ(hidden(UnitlessRef(), place, found),
            "GetNearestHiddenCoord() tried to query a non-existent game-object @-1");
  EXPECT_EQ(RandomState(), state);
}

}  // namespace
