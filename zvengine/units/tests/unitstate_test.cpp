// A unit's state: what each player sees of it under the fog of war, its
// health state, selection, marking, showing and removal.

#include <array>
#include <vector>

#include "map_support.h"
#include "unit_fixture.h"

namespace {

constexpr uint32_t kMan = ZVMakeID("MAN ");
constexpr int32_t kMessageFlag = static_cast<int32_t>(ZVMakeID("MSGF"));

using Percentages = std::array<int32_t, 8>;

Percentages Read(GenUnit* unit) {
  Percentages p;
  for (int32_t i = 0; i < 8; ++i) p[i] = unit->GetVisibilityPercentage(i);
  return p;
}

class UnitStateTest : public UnitLevelTest {
 protected:
  Map& TheMap() { return *level->GetMap(); }
  // Marks vertices seen by the players of the mask.
  void See(std::initializer_list<LongPoint> vertices, uint32_t mask) {
    for (const LongPoint& v : vertices) TheMap().SetVisibilityFlags(v.x, v.y, mask);
  }
  bool Seen(int32_t x, int32_t y, uint32_t mask) { return (TheMap().Vertex(x, y)->visibility & mask) != 0; }
  bool InList(uint32_t listID, GenUnit* unit) {
    return level->UnitList(listID)->FindID(unit->GetID()) != nullptr;
  }
  // A new unit whose first update has been taken, with the map's fog
  // settled as the level leaves it at the end of a tick.
  TestUnit* Settled(TestUnit* unit) {
    unit->UpdateState();
    TheMap().ClearVisibilityDirty();
    return unit;
  }
};

// ---- percentages from the fog of war

// Point sampling: 25 for each corner of the unit's cell a player has seen;
// the owner sees its own unit.
TEST_F(UnitStateTest, PointSamplingCountsTheCellsSeenCorners) {
  DescBuilder::Unit(kMan, "Man");
  const struct {
    const char* what;
    ZVPoint at;  // world point
    int32_t player;
    std::vector<std::pair<LongPoint, uint32_t>> seen;  // vertex, players
    Percentages want;
  } cases[] = {
      {"only the owner saw the cell", {48, 48}, 2, {{{1, 1}, 0x4}, {{2, 1}, 0x4}, {{1, 2}, 0x4}, {{2, 2}, 0x4}},
       {0, 0, 100, 0, 0, 0, 0, 0}},
      {"two and one corners", {48, 48}, 2, {{{1, 1}, 0x28}, {{2, 2}, 0x08}}, {0, 0, 100, 50, 0, 25, 0, 0}},
      {"a corner of the next cell", {48, 48}, 0, {{{3, 3}, 0x2}}, {100, 0, 0, 0, 0, 0, 0, 0}},
      {"outside the map", {-40, 48}, 1, {{{0, 1}, 0xFF}}, {0, 100, 0, 0, 0, 0, 0, 0}},
      {"no player", {48, 48}, -1, {{{1, 1}, 0x80}}, {0, 0, 0, 0, 0, 0, 0, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.Close();
    world.Open();
    DescBuilder::Unit(kMan, "Man");
    for (const auto& [v, mask] : c.seen) TheMap().SetVisibilityFlags(v.x, v.y, mask);
    TestUnit* u = Alloc(kMan, GEUNIT_KIND_VEHICLE, 0, c.at, c.player);
    ASSERT_NE(u, nullptr);
    const int32_t before = u->invalidations;
    EXPECT_TRUE(u->UpdateState());
    EXPECT_EQ(Read(u), c.want);
    EXPECT_EQ(u->GetDirtyBits() & 1, 0u);
    EXPECT_GT(u->invalidations, before);
    EXPECT_EQ(u->ambientPhases, std::vector<uint32_t>{0});
    // Every player's visible-unit list was offered the unit again.
    for (int32_t p = 0; p < 8; ++p) EXPECT_EQ(InList(8 + p, u), c.want[p] > 0) << p;
  }
}

TEST_F(UnitStateTest, RecomputedOnlyWhenMovedOrTheFogChanged) {
  DescBuilder::Unit(kMan, "Man");
  // The owner has seen its unit's cell, as its own reveal makes sure.
  See({{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 0x4);
  TestUnit* u = Settled(Alloc(kMan, GEUNIT_KIND_VEHICLE, 0, {48, 48}, 2));
  ASSERT_EQ(u->ambientPhases.size(), 1u);

  // Nothing changed: no work, no redraw, no sound.
  const int32_t invalidations = u->invalidations;
  EXPECT_FALSE(u->UpdateState());
  EXPECT_EQ(u->invalidations, invalidations);
  EXPECT_EQ(u->ambientPhases.size(), 1u);
  EXPECT_FALSE(InList(8 + 4, u));

  // Player 4 uncovers a corner: the map says so, the unit follows.
  See({{2, 2}}, 0x10);
  EXPECT_TRUE(u->UpdateState());
  EXPECT_EQ(u->GetVisibilityPercentage(4), 25);
  EXPECT_TRUE(InList(8 + 4, u));
  EXPECT_EQ(u->ambientPhases.size(), 2u);

  // A fog change elsewhere sets the unit to work but changes nothing.
  TheMap().ClearVisibilityDirty();
  See({{15, 15}}, 0x10);
  EXPECT_FALSE(u->UpdateState());
  EXPECT_EQ(u->ambientPhases.size(), 2u);

  // Moved away from what player 4 saw: it leaves that player's list.
  TheMap().ClearVisibilityDirty();
  u->SetPos(ZVPoint{176, 176});
  EXPECT_TRUE(u->UpdateState());
  EXPECT_EQ(Read(u), (Percentages{0, 0, 100, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(InList(8 + 4, u));
  EXPECT_TRUE(InList(8 + 2, u));
}

// Footprint sampling: a building seen in part is seen whole, and the cells
// around the middle of its footprint are uncovered for that player; a
// footprint wider than deep (or deeper than wide) is uncovered around its
// own centre, with the larger half plus one as radius.
TEST_F(UnitStateTest, FootprintSamplingRevealsAroundTheFootprintsCentre) {
  const struct {
    const char* what;
    ZVLRect foot;     // world units around the unit at (320, 320): cell 10, 10
    LongPoint seen;   // a corner of a sampled cell, seen by player 3
  } cases[] = {
      {"4 cells wide, 2 deep", {-64, -32, 64, 32}, {8, 9}},
      {"2 cells wide, 4 deep", {-32, -64, 32, 64}, {9, 8}},
  };
  // Around cell (10, 10) with radius 3, not further.
  const LongPoint inside[] = {{10, 8}, {10, 13}, {8, 10}, {13, 10}};
  const LongPoint outside[] = {{10, 7}, {10, 14}, {7, 10}, {14, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.Close();
    world.Open();
    DescBuilder::Unit(kMan, "Hall").SetFootprint(c.foot, {});
    See({c.seen}, 0x8);
    TestUnit* u = Alloc(kMan, GEUNIT_KIND_BUILDING, 0, {320, 320}, 0);
    EXPECT_TRUE(u->UpdateState());
    EXPECT_EQ(Read(u), (Percentages{100, 0, 0, 100, 0, 0, 0, 0}));
    for (const LongPoint& v : inside) EXPECT_TRUE(Seen(v.x, v.y, 0x8)) << v.x << "," << v.y;
    for (const LongPoint& v : outside) EXPECT_FALSE(Seen(v.x, v.y, 0x8)) << v.x << "," << v.y;
  }
}

TEST_F(UnitStateTest, WhichUnitsAreSeenOverTheirFootprint) {
  const struct {
    const char* what;
    int32_t kind;
    uint32_t engineFlags;
    int32_t allocFlags;
    bool footprint;
  } cases[] = {
      {"a building", GEUNIT_KIND_BUILDING, 0, 0, true},
      {"a creature asking for it", GEUNIT_KIND_VEHICLE, CommonUnitDesc_Engine::kRevealTerrainIfExposed, 0, true},
      {"a creature", GEUNIT_KIND_VEHICLE, 0, 0, false},
      {"a local-only building", GEUNIT_KIND_BUILDING, 0, GEUNIT_LOCAL_ID, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.Close();
    world.Open();
    DescBuilder::Unit(kMan, "Hall", GEDESC_UNIT, c.engineFlags).SetFootprint({-64, -32, 64, 32}, {});
    See({{8, 9}}, 0x8);  // a sampled corner of the footprint, not of the unit's cell
    TestUnit* u = Alloc(kMan, c.kind, c.allocFlags, {320, 320}, 0);
    u->UpdateState();
    EXPECT_EQ(u->GetVisibilityPercentage(3), c.footprint ? 100 : 0);
    EXPECT_EQ(Seen(10, 10, 0x8), c.footprint);
  }
}

// Owner-only units and message flags override the map without counting as
// a change; a player outside 0 to 7 owns nothing and reads 0.
TEST_F(UnitStateTest, OverridesAndPlayersOutsideTheEight) {
  const struct {
    const char* what;
    int32_t kind;
    uint32_t engineFlags;
    int32_t player;
    Percentages want;
  } cases[] = {
      {"seen only by its owner", GEUNIT_KIND_VEHICLE, CommonUnitDesc_Engine::kNotVisibleToOpponent, 2,
       {0, 0, 100, 0, 0, 0, 0, 0}},
      {"a message flag", kMessageFlag, 0, 2, {100, 100, 100, 100, 100, 100, 100, 100}},
      {"an owner-only message flag", kMessageFlag, CommonUnitDesc_Engine::kNotVisibleToOpponent, 5,
       {0, 0, 0, 0, 0, 100, 0, 0}},
      {"player 9", GEUNIT_KIND_VEHICLE, 0, 9, {25, 25, 25, 25, 25, 25, 25, 25}},
      {"player 9, owner-only", GEUNIT_KIND_VEHICLE, CommonUnitDesc_Engine::kNotVisibleToOpponent, 9,
       {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.Close();
    world.Open();
    DescBuilder::Unit(kMan, "Man", GEDESC_UNIT, c.engineFlags);
    See({{1, 1}}, 0xFF);
    TestUnit* u = Alloc(kMan, c.kind, 0, {48, 48}, c.player);
    EXPECT_TRUE(u->UpdateState());
    EXPECT_EQ(Read(u), c.want);
    for (int32_t p = 0; p < 8; ++p) EXPECT_EQ(InList(8 + p, u), c.want[p] > 0) << p;
    for (int32_t outside : {-1, 8, 9, 1000}) EXPECT_EQ(u->GetVisibilityPercentage(outside), 0) << outside;
  }
}

TEST_F(UnitStateTest, MaxVisibilityIsTakenAtTheTopLevelParent) {
  DescBuilder::Unit(kMan, "Man");
  TestUnit* top = Alloc(kMan);
  TestUnit* middle = Alloc(kMan);
  TestUnit* bottom = Alloc(kMan);
  top->UnitContainers().Add(middle, top, 1);
  middle->UnitContainers().Add(bottom, middle, 1);
  ASSERT_EQ(bottom->GetParentID(), middle->GetID());
  const Percentages topValues{-1, 30, 70, 0, 0, 0, 0, 90};
  for (int32_t p = 0; p < 8; ++p) {
    top->SetVisibility(p, topValues[p]);
    bottom->SetVisibility(p, 50);
  }
  const struct {
    uint32_t mask;
    int32_t want;
  } cases[] = {{0x0, 0}, {0x1, -1}, {0x3, 30}, {0x6, 70}, {0xFF, 90}, {0x8, 0}, {0x100, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(bottom->GetMaxVisibilityPercentage(c.mask), c.want) << c.mask;
    EXPECT_EQ(top->GetMaxVisibilityPercentage(c.mask), c.want) << c.mask;
  }
  // A parent that is gone ends the walk at the unit itself.
  bottom->SetParentID(0x7000);
  EXPECT_EQ(bottom->GetMaxVisibilityPercentage(0xFF), 50);
}

// ---- health, selection, marking, showing

TEST_F(UnitStateTest, HealthStateAndHostility) {
  DescBuilder::Unit(kMan, "Man");
  const struct {
    uint32_t flags;
    int32_t want;
  } cases[] = {{0, 0}, {GEUNIT_DEAD, 3}, {GEUNIT_REMOVED, 4}, {GEUNIT_DEAD | GEUNIT_REMOVED, 4}};
  TestUnit* u = Alloc(kMan);
  for (const auto& c : cases) {
    u->Object().mFlags = c.flags;
    EXPECT_EQ(u->GetHealthState(), c.want) << c.flags;
  }
  u->Object().mFlags = 0;

  TestUnit* friendUnit = Alloc(kMan, GEUNIT_KIND_VEHICLE, 0, {48, 48}, 0);
  TestUnit* foe = Alloc(kMan, GEUNIT_KIND_VEHICLE, 0, {48, 48}, 3);
  EXPECT_FALSE(u->IsHostile(friendUnit));
  EXPECT_TRUE(u->IsHostile(foe));
  EXPECT_TRUE(foe->IsHostile(u));
  EXPECT_FALSE(u->IsHostile(nullptr));
}

TEST_F(UnitStateTest, SelectAndMark) {
  DescBuilder::Unit(kMan, "Man");
  TestUnit* u = Alloc(kMan);
  const struct {
    bool select, redraw;
    bool want;
    int32_t invalidations, recalcs;
  } selects[] = {
      {true, true, true, 2, 1},
      {true, true, true, 2, 1},  // unchanged, still redrawn
      {false, false, false, 0, 0},
      {true, false, true, 0, 0},
  };
  for (const auto& c : selects) {
    const int32_t inv = u->invalidations, rec = u->rectRecalcs;
    u->Select(c.select, c.redraw);
    EXPECT_EQ(u->IsSelected(), c.want);
    EXPECT_EQ(u->invalidations - inv, c.invalidations);
    EXPECT_EQ(u->rectRecalcs - rec, c.recalcs);
  }
  for (bool want : {false, true}) {
    const int32_t inv = u->invalidations, rec = u->rectRecalcs;
    u->ToggleSelection();
    EXPECT_EQ(u->IsSelected(), want);
    EXPECT_EQ(u->invalidations - inv, 2);
    EXPECT_EQ(u->rectRecalcs - rec, 1);
  }

  const struct {
    int32_t mark, want;
  } marks[] = {{5, 8}, {0, 0}, {-1, 8}, {8, 8}, {0, 0}};
  for (const auto& c : marks) {
    EXPECT_EQ(u->Mark(c.mark), c.want) << c.mark;
    EXPECT_EQ(u->IsMarked(), c.want != 0);
  }
  EXPECT_TRUE(u->IsSelected());  // marking leaves the other flags
}

TEST_F(UnitStateTest, ShowingAndHidingCarryTheAttachedUnits) {
  DescBuilder::Unit(kMan, "Man");
  TestUnit* carrier = Settled(Alloc(kMan));
  TestUnit* rider = Settled(Alloc(kMan));
  TestUnit* flag = Settled(Alloc(kMan));
  TestUnit* linked = Settled(Alloc(kMan));  // in another container: not attached
  carrier->UnitContainers().Add(rider, carrier, 1);
  rider->UnitContainers().Add(flag, rider, 1);
  carrier->UnitContainers().Add(linked, carrier, 2);
  TestUnit* all[] = {carrier, rider, flag};

  // The rider is hidden already: it stays as it is, the others follow.
  rider->Object().mFlags |= GEUNIT_HIDDEN;
  const int32_t riderInvalidations = rider->invalidations;
  carrier->Show(0);
  for (TestUnit* u : all) {
    EXPECT_FALSE(u->IsVisible());
    EXPECT_EQ(u->GetDirtyBits() & 1, u == rider ? 0u : 1u);
  }
  EXPECT_EQ(rider->invalidations, riderInvalidations);
  EXPECT_TRUE(linked->IsVisible());

  for (TestUnit* u : all) u->UpdateState();
  carrier->Show(1);
  for (TestUnit* u : all) {
    EXPECT_TRUE(u->IsVisible());
    EXPECT_EQ(u->GetDirtyBits() & 1, 1u);
  }

  // Showing a shown unit changes nothing.
  for (TestUnit* u : all) u->UpdateState();
  const int32_t invalidations = carrier->invalidations;
  carrier->Show(7);
  EXPECT_TRUE(carrier->IsVisible());
  EXPECT_EQ(carrier->invalidations, invalidations);
  EXPECT_EQ(carrier->GetDirtyBits() & 1, 0u);
}

// ---- removal

TEST_F(UnitStateTest, RemovalIsDeferredToTheRemoveList) {
  DescBuilder::Unit(kMan, "Man");
  TestUnit* a = Alloc(kMan);
  TestUnit* b = Alloc(kMan);
  a->MarkForRemoval();
  b->Remove(true);
  a->MarkForRemoval();  // already marked: nothing
  b->Remove(true);
  EXPECT_EQ(level->RemoveList().std(), (std::vector<GenUnit*>{a, b}));
  EXPECT_EQ(a->GetHealthState(), 4);
  EXPECT_EQ(b->GetHealthState(), 4);
}

using UnitStateDeathTest = UnitStateTest;

TEST_F(UnitStateDeathTest, RemovingWithoutALevelOrAtOnceStops) {
  DescBuilder::Unit(kMan, "Man");
  TestUnit* u = Alloc(kMan);
  EXPECT_DEATH(u->Remove(false), "unitselect");
  EXPECT_DEATH(
      {
        TestUnit loose(nullptr, GEUNIT_KIND_VEHICLE);
        loose.MarkForRemoval();
      },
      "unitselect");
}

}  // namespace
