// Where units stand: map, world and grid positions, attached units, the
// fog of war a move uncovers, and the distance between footprints.

#include <climits>
#include <vector>

#include "isomap.h"
#include "unit_fixture.h"

namespace {

constexpr uint32_t kMan = ZVMakeID("MAN_");
constexpr uint32_t kFlyer = ZVMakeID("FLY_");
constexpr uint32_t kFlag = ZVMakeID("FLAG");     // an overlay
constexpr uint32_t kRider = ZVMakeID("RIDE");    // attached, not an overlay
constexpr uint32_t kSmoke = ZVMakeID("SMOK");    // a particle system
constexpr uint32_t kHall = ZVMakeID("HALL");     // 2 by 2 path cells from the unit's cell
constexpr uint32_t kTent = ZVMakeID("TENT");     // 2 by 2 path cells around the unit's cell
constexpr uint32_t kPost = ZVMakeID("POST");     // 1 path cell

netVec3 V(double x, double y, double z) { return netVec3(gmVector3(float(x), float(y), float(z))); }

// What the recording reveal procedure saw when it was called.
struct RevealCall {
  GenUnit* unit;
  int32_t invalidations;
  bool onNewCell;  // the grid already lists the unit at its new cell
};
std::vector<RevealCall> sReveals;
PathGrid* sGrid = nullptr;

void RecordReveal(GenUnit* unit) {
  const ZVPoint cell = unit->GetGridPos();
  sReveals.push_back({unit, static_cast<TestUnit*>(unit)->invalidations, sGrid->DebugPoint(cell.x, cell.y, unit)});
}

class PlacementTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    DescBuilder::Unit(kMan, "Man");
    DescBuilder::Movement(DescBuilder::Unit(kFlyer, "Flyer"), 0, 4, 2.0, 0.5);
    DescBuilder::Unit(kFlag, "Flag", GEDESC_OVERLAY);
    DescBuilder::Unit(kRider, "Rider");
    DescBuilder::Unit(kSmoke, "Smoke", GEDESC_PARTICLE_SYSTEM);
    DescBuilder::Unit(kHall, "Hall").SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});
    DescBuilder::Unit(kTent, "Tent").SetFootprint({-16, -16, 16, 16}, {-1, -1, 1, 1});
    DescBuilder::Unit(kPost, "Post").SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    sReveals.clear();
    sGrid = level->GetPathGrid();
  }
  void TearDown() override {
    Unit_SetRevealMapCallback(nullptr);
    UnitLevelTest::TearDown();
  }
  // The child joins the parent's container of type 1 (which sets its parent).
  static void Attach(TestUnit* parent, TestUnit* child) { parent->UnitContainers().Add(child, parent, 1); }
  Map* GetMap() { return level->GetMap(); }
};

// ---- positions

TEST_F(PlacementTest, MapWorldAndGridPositions) {
  struct Case {
    netVec3 pos;
    ZVPoint world, grid;
  } cases[] = {
      {V(3.5, 7.25, 0), {112, 232}, {7, 14}},
      {V(-0.625, 1, 0), {-20, 32}, {-1, 2}},  // the grid cell truncates toward zero
      {V(0, 0, 3), {0, 0}, {0, 0}},
  };
  TestUnit* u = Alloc(kMan);
  for (const Case& c : cases) {
    u->SetPos(c.pos);
    EXPECT_EQ(u->GetPos(), c.pos);
    EXPECT_EQ(u->GetPos2D(), c.world);
    EXPECT_EQ(u->GetGridPos(), c.grid);
  }
}

TEST_F(PlacementTest, AWorldPointTakesTheTerrainHeightOnTheMap) {
  struct Case {
    uint32_t desc;
    ZVPoint at;
    int32_t terrain;
    double z;
    double detachedZ;  // SetDetachedPos never raises
  } cases[] = {
      {kMan, {100, 100}, 1, 1.0, 1.0},
      {kMan, {-20, 100}, 1, 0.0, 0.0},  // cell -1: off the map
      {kMan, {100, -1}, 1, 0.0, 0.0},
      {kMan, {640, 100}, 1, 0.0, 0.0},  // one past the last cell
      {kMan, {639, 639}, 1, 1.0, 1.0},
      {kFlyer, {100, 100}, 1, 2.0, 1.0},  // the minimum height wins
      {kFlyer, {100, 100}, 2, 2.5, 2.0},  // terrain plus the offset wins
      {kFlyer, {-20, 100}, 1, 2.0, 0.0},
  };
  for (const Case& c : cases) {
    GetMap()->SetAllHeight(c.terrain);
    TestUnit* u = Alloc(c.desc);
    u->SetPos(c.at);
    EXPECT_EQ(u->GetPos(), V(c.at.x / 32.0, c.at.y / 32.0, c.z)) << c.at.x << "," << c.at.y;
    u->SetDetachedPos(c.at);
    EXPECT_EQ(u->GetPos(), V(c.at.x / 32.0, c.at.y / 32.0, c.detachedZ)) << c.at.x << "," << c.at.y;
  }
}

TEST_F(PlacementTest, SetPosMovesOnTheGridRevealsAndRedraws) {
  TestUnit* u = Alloc(kPost, GEUNIT_KIND_VEHICLE, 0, {48, 48});
  Unit_SetRevealMapCallback(RecordReveal);
  u->ClearDirtyBits();
  const int32_t before = u->invalidations, rects = u->rectRecalcs;
  EXPECT_EQ(sGrid->GetGridUnit(3, 3), u);
  u->SetPos(V(5, 6, 0));
  EXPECT_EQ(sGrid->GetGridUnit(10, 12), u);
  EXPECT_EQ(sGrid->GetGridUnit(3, 3), nullptr);
  // The reveal comes after the grid moved and between the two redraws.
  ASSERT_EQ(sReveals.size(), 1u);
  EXPECT_EQ(sReveals[0].unit, u);
  EXPECT_TRUE(sReveals[0].onNewCell);
  EXPECT_EQ(sReveals[0].invalidations, before + 1);
  EXPECT_EQ(u->invalidations, before + 2);
  EXPECT_EQ(u->rectRecalcs, rects + 1);
  EXPECT_EQ(u->GetDirtyBits() & 1u, 1u);
}

TEST_F(PlacementTest, DetachedPositionsLeaveTheGridAlone) {
  TestUnit* u = Alloc(kPost, GEUNIT_KIND_VEHICLE, 0, {48, 48});
  Unit_SetRevealMapCallback(RecordReveal);
  u->ClearDirtyBits();
  u->SetDetachedPos(V(5, 6, 1));
  EXPECT_EQ(u->GetPos(), V(5, 6, 1));
  EXPECT_EQ(u->GetGridPos(), (ZVPoint{3, 3}));
  EXPECT_EQ(sGrid->GetGridUnit(3, 3), u);
  EXPECT_EQ(sGrid->GetGridUnit(10, 12), nullptr);
  EXPECT_TRUE(sReveals.empty());
  EXPECT_EQ(u->GetDirtyBits() & 1u, 1u);
  // Only a unit without a parent, detached or not.
  TestUnit* parent = Alloc(kMan);
  Attach(parent, u);
  u->Object().mFlags |= GEUNIT_DETACHED;
  u->SetDetachedPos(V(1, 1, 1));
  u->SetDetachedPos_NoUpdate(V(1, 1, 1));
  EXPECT_EQ(u->GetPos(), V(5, 6, 1));
}

// ---- attached units

TEST_F(PlacementTest, AttachedUnitsStandWithTheirParent) {
  TestUnit* parent = Alloc(kMan);
  TestUnit* flag = Alloc(kFlag);
  TestUnit* rider = Alloc(kRider);
  TestUnit* pennant = Alloc(kFlag);
  TestUnit* smoke = Alloc(kSmoke);
  Attach(parent, flag);
  Attach(parent, rider);
  Attach(flag, pennant);
  Attach(rider, smoke);
  parent->SetPos(V(10, 10, 0));
  smoke->SetRelativePos(V(0, -1, 0));
  flag->SetRelativePos(V(0, 0, 1.5));
  rider->SetRelativePos(V(3, 3, 3));
  pennant->SetRelativePos(V(0.5, 0, 1));
  EXPECT_EQ(flag->GetPos(), V(10, 10, 1.5));
  EXPECT_EQ(rider->GetPos(), V(10, 10, 0));
  EXPECT_EQ(smoke->GetPos(), V(10, 9, 0));
  EXPECT_EQ(pennant->GetPos(), V(10.5, 10, 2.5));
  EXPECT_EQ(pennant->GetRelativePos(), V(0.5, 0, 1));
  EXPECT_EQ(pennant->GetPos2D(), (ZVPoint{336, 320}));
  EXPECT_EQ(pennant->GetGridPos(), (ZVPoint{20, 20}));

  // SetPos and SetGridPos leave an attached unit alone.
  const int32_t seen = rider->invalidations;
  rider->SetPos(V(1, 1, 1));
  rider->SetPos(ZVPoint{40, 40});
  rider->SetGridPos({1, 1});
  EXPECT_EQ(rider->GetRelativePos(), V(3, 3, 3));
  EXPECT_EQ(rider->invalidations, seen);
  EXPECT_EQ(rider->GetGridPos(), (ZVPoint{20, 20}));

  // A detached unit owns its position and its cell.
  rider->Object().mFlags |= GEUNIT_DETACHED;
  rider->SetPos(V(1, 2, 0));
  EXPECT_EQ(rider->GetPos(), V(1, 2, 0));
  EXPECT_EQ(rider->GetGridPos(), (ZVPoint{2, 4}));
}

TEST_F(PlacementTest, RelativePositionsNeedAParent) {
  TestUnit* u = Alloc(kFlag);
  u->SetPos(V(2, 2, 0));
  const int32_t seen = u->invalidations;
  u->SetRelativePos(V(0, 0, 1));
  u->SetRelativePos_NoUpdate(V(0, 0, 1));
  EXPECT_EQ(u->GetPos(), V(2, 2, 0));
  EXPECT_EQ(u->invalidations, seen);

  TestUnit* parent = Alloc(kMan);
  parent->SetPos(V(4, 4, 0));
  Attach(parent, u);
  u->SetRelativePos_NoUpdate(V(0, 0, 2));
  EXPECT_EQ(u->invalidations, seen);
  EXPECT_EQ(u->GetPos(), V(4, 4, 2));
  const int32_t rects = u->rectRecalcs;
  u->SetRelativePos(V(0, 0, 1));
  EXPECT_EQ(u->GetPos(), V(4, 4, 1));
  EXPECT_EQ(u->invalidations, seen + 2);
  EXPECT_EQ(u->rectRecalcs, rects + 1);
}

TEST_F(PlacementTest, MovingAParentRedrawsAndUpdatesItsAttachedUnits) {
  TestUnit* parent = Alloc(kMan);
  TestUnit* child = Alloc(kFlag);
  TestUnit* grandchild = Alloc(kFlag);
  TestUnit* linked = Alloc(kMan);  // in a container of another type
  Attach(parent, child);
  Attach(child, grandchild);
  parent->UnitContainers().Add(linked, parent, 2);
  const int32_t childSeen = child->invalidations, childRects = child->rectRecalcs;
  const int32_t grandRects = grandchild->rectRecalcs;
  const int32_t linkedSeen = linked->invalidations, linkedRects = linked->rectRecalcs;
  parent->SetPos(V(6, 6, 0));
  EXPECT_EQ(child->invalidations, childSeen + 2);
  EXPECT_EQ(child->rectRecalcs, childRects + 1);
  EXPECT_EQ(grandchild->rectRecalcs, grandRects + 1);
  EXPECT_EQ(linked->invalidations, linkedSeen);
  EXPECT_EQ(linked->rectRecalcs, linkedRects);
  EXPECT_TRUE(parent->InvalidateChildren());
  EXPECT_FALSE(grandchild->InvalidateChildren());
}

// ---- the fog of war

TEST_F(PlacementTest, RevealCallbackSwapsAndDefaults) {
  EXPECT_EQ(Unit_SetRevealMapCallback(RecordReveal), &Unit_DefaultRevealMap);
  EXPECT_EQ(Unit_SetRevealMapCallback(nullptr), &RecordReveal);
  EXPECT_EQ(Unit_SetRevealMapCallback(nullptr), &Unit_DefaultRevealMap);
}

TEST_F(PlacementTest, TheDefaultRevealUncoversRadiusFiveForThePlayer) {
  const ZVExID texture{};
  for (int32_t player : {0, 2, 7, -1, 9, 40}) {
    TestUnit* u = Alloc(kMan, GEUNIT_KIND_VEHICLE, 0, {48, 48}, player);
    GetMap()->RevealRectCells(nullptr, 0xFF, false);
    u->SetPos(ZVPoint{100, 164});  // cell (3, 5)
    IsoMap expected(20, 20, &texture);
    if (player >= 0 && player <= 7) {
      const LongPoint cell{3, 5};
      expected.RevealCells(&cell, 1u << player, 5);
    }
    int32_t revealed = 0;
    for (int32_t y = 0; y <= 20; ++y)
      for (int32_t x = 0; x <= 20; ++x) {
        const uint32_t seen = GetMap()->Vertex(x, y)->visibility & 0xFF;
        EXPECT_EQ(seen, expected.Vertex(x, y)->visibility & 0xFF) << player << " at " << x << "," << y;
        revealed += seen != 0;
      }
    EXPECT_EQ(revealed > 0, player >= 0 && player <= 7) << player;
  }
}

// ---- distances

TEST_F(PlacementTest, DistancesCountThePathCellsBetweenFootprints) {
  struct Case {
    uint32_t other;  // 0: none, the single cell q
    ZVPoint q;
    int32_t squared;
  } cases[] = {
      // This unit is a hall on the cells 5 to 6 both ways.
      {kPost, {7, 5}, 0},   // touching on the right
      {kPost, {4, 6}, 0},   // touching on the left
      {kPost, {6, 6}, 0},   // inside
      {kPost, {8, 9}, 5},   // one cell across, two down
      {kPost, {3, 2}, 5},   // the same up and to the left
      {kHall, {9, 5}, 4},   // two across
      {kTent, {9, 5}, 1},   // its cells start at 8
      {kTent, {4, 2}, 4},   // its cells end at 3 vertically
      {0, {9, 5}, 4},
      {0, {7, 7}, 0},       // the ring around the footprint
      {0, {5, 8}, 1},
      {kPost, {INT32_MIN, INT32_MAX}, INT32_MAX},
  };
  TestUnit* hall = Alloc(kHall);
  for (const Case& c : cases) {
    GenUnit* other = c.other ? Alloc(c.other) : nullptr;
    EXPECT_EQ(hall->Get2DSqrDistanceToUnit({5, 5}, other, c.q), c.squared) << c.q.x << "," << c.q.y;
  }
  // The same through the units' cells.
  TestUnit* post = Alloc(kPost);
  hall->SetGridPos({5, 5});
  post->SetGridPos({8, 9});
  EXPECT_EQ(hall->Get2DSqrDistanceToUnit(post), 5);
  EXPECT_EQ(hall->Get2DDistanceToUnit(post), 2);
  EXPECT_EQ(hall->Get2DDistanceToUnit({5, 5}, nullptr, {14, 5}), 7);  // 7 squared is 49
  EXPECT_EQ(hall->Get2DDistanceToUnit({5, 5}, nullptr, {15, 5}), 8);
  EXPECT_EQ(hall->Get2DSqrDistanceToUnit(nullptr), 0);
}

}  // namespace
