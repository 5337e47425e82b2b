// The position finder and the helpers of a blocked path-following unit:
// free cells, snapping and placing; waiting and pushing.

#include "ge_posfinder.h"

#include <memory>
#include <vector>

#include "actiondesc.h"
#include "flagbitmap.h"
#include "order_probe.h"
#include "orders_fake.h"
#include "unit_fixture.h"

namespace posfinder_test {

constexpr uint32_t kGroundClass = CommonUnitDesc_Engine::kBlockGroundUnits;

constexpr uint32_t kCell = ZVMakeID("CELL");  // 1 cell
constexpr uint32_t kBox = ZVMakeID("BOX2");   // 2 by 2 cells from the unit's cell
constexpr uint32_t kL = ZVMakeID("LSHP");     // 3 by 3 rectangle, polygon: the top row and left column
constexpr uint32_t kDot = ZVMakeID("DOTP");   // 1 cell with a polygon (the last column is allowed)
constexpr uint32_t kWalker = ZVMakeID("WALK");  // 1 cell; movement types 1 to 3 with move rates 8, 4, 16

// A polygon bitmap for the description, indexed from its rectangle's
// top-left corner.
void GivePolygon(UnitDesc_Engine& e, int32_t w, int32_t h, std::initializer_list<ZVPoint> set) {
  auto* b = new FlagBitmap(w, h);
  b->Clear();
  b->originX = b->originY = 0;
  for (const ZVPoint& c : set) b->bits[c.y * b->rowBytes + c.x / 8] |= static_cast<uint8_t>(1u << (c.x % 8));
  e.mpFootprintBitmap = b;
  e.FootprintPolyBitmapValid(true);
}

class PosFinderTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    DescBuilder::Unit(kCell, "Cell", GEDESC_UNIT, kGroundClass).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    DescBuilder::Unit(kBox, "Box", GEDESC_UNIT, kGroundClass).SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});
    UnitDesc_Engine& l = DescBuilder::Unit(kL, "L", GEDESC_UNIT, kGroundClass);
    l.SetFootprint({0, 0, 48, 48}, {0, 0, 3, 3});
    GivePolygon(l, 3, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}});
    UnitDesc_Engine& dot = DescBuilder::Unit(kDot, "Dot", GEDESC_UNIT, kGroundClass);
    dot.SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    GivePolygon(dot, 1, 1, {{0, 0}});
    UnitDesc_Engine& walker = DescBuilder::Unit(kWalker, "Walker", GEDESC_UNIT, kGroundClass);
    walker.SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    const int32_t rates[] = {8, 4, 16};
    for (int32_t i = 0; i < 3; ++i) {
      auto* move = dynamic_cast<MovementDesc_Linear_Engine*>(
          DescBuilder::Movement(walker, i, static_cast<uint32_t>(i + 1))->GetEnginePart());
      move->mStepDistance = 32;
      move->mMoveRate = rates[i];
    }
    grid = level->GetPathGrid();
  }
  void TearDown() override {
    for (auto& u : units) grid->RemoveUnitFromGrid(u->GetGridPos(), u.get());
    units.clear();
    GE_PosFinder::Release();
    GE_OrderProcessor::DeleteInstance();
    UnitLevelTest::TearDown();
  }

  // A unit of the test's own (not in the level's lists), identifiers 1, 2,
  // ...; standing on the grid at the cell unless told otherwise.
  TestUnit* Make(uint32_t desc, ZVPoint cell, bool onGrid = true) {
    auto u = std::make_unique<TestUnit>(level.get(), GEUNIT_KIND_VEHICLE);
    u->AttachDesc(desc);
    u->Object().mFlags = GEUNIT_REMOVED;  // removed: it may go whenever
    u->Object().mUniqueID = static_cast<uint32_t>(units.size() + 1);
    u->Object().mGridX = cell.x;
    u->Object().mGridY = cell.y;
    if (onGrid) grid->PutUnitOnGrid(cell, u.get());
    units.push_back(std::move(u));
    return units.back().get();
  }
  // One-cell blockers on every listed cell.
  void Block(std::initializer_list<ZVPoint> cells) {
    for (const ZVPoint& c : cells) Make(kCell, c);
  }
  ZVPoint Find(GenUnit* mover, ZVPoint reference, ZVPoint wanted, GenUnit* target = nullptr, int32_t expansion = 0) {
    return GE_PosFinder::Instance()->FindPos(level.get(), mover, reference, wanted, target, expansion,
                                             COLLIDE_LIVING, nullptr);
  }
  // A unit that can move (movement type 1 to 3), on the grid at the cell.
  TestUnit* Walker(ZVPoint cell, uint32_t moveType = 1) {
    TestUnit* u = Make(kWalker, cell);
    EXPECT_TRUE(u->SetMovementType(moveType));
    return u;
  }
  static void GiveMoveOrder(GenUnit* u) { u->CreateOrderStack(0)->AddOrder(new orderprobe::ProbeOrder(1)); }
  static void WaitFor(GenUnit* u, ZVPoint cell) { *u->GetMoveWaitRecord() = {1, cell}; }
  int32_t VisitedCount() const {
    int32_t n = 0;
    for (int32_t y = 0; y < grid->GetHeight(); ++y)
      for (int32_t x = 0; x < grid->GetWidth(); ++x) n += grid->GetGridNode(x, y) == PathGrid::VisitedMark();
    return n;
  }

  PathGrid* grid = nullptr;
  std::vector<std::unique_ptr<TestUnit>> units;
};

// ---- FindPos

TEST_F(PosFinderTest, FindPosTakesTheNearestFreeCellWithItsTieBreaks) {
  TestUnit* mover = Make(kCell, {0, 0}, false);

  // A free wanted cell is the answer before anything else is queued.
  EXPECT_EQ(Find(mover, {9, 9}, {4, 4}), (ZVPoint{4, 4}));
  EXPECT_EQ(VisitedCount(), 1);

  // Around a blocked wanted cell the four straight neighbours tie on the
  // distance to it; the reference point decides.
  Block({{4, 4}});
  EXPECT_EQ(Find(mover, {9, 4}, {4, 4}), (ZVPoint{5, 4}));
  EXPECT_EQ(Find(mover, {0, 4}, {4, 4}), (ZVPoint{3, 4}));
  EXPECT_EQ(Find(mover, {4, 9}, {4, 4}), (ZVPoint{4, 5}));
  // Both keys equal: the heap's own moves decide. The first of the tied
  // cells queued, (3, 4), is blocked; popping it takes the right child of
  // two equal ones, so (5, 4) comes before (4, 3).
  EXPECT_EQ(Find(mover, {4, 4}, {4, 4}), (ZVPoint{3, 4}));
  Block({{3, 4}});
  EXPECT_EQ(Find(mover, {4, 4}, {4, 4}), (ZVPoint{5, 4}));
}

TEST_F(PosFinderTest, FindPosWithATargetMeasuresToItsFootprint) {
  TestUnit* mover = Make(kCell, {0, 0}, false);
  TestUnit* target = Make(kBox, {5, 1});  // cells (5..6, 1..2)
  Block({{5, 5}});
  // Without the target the first straight neighbour wins; with it, the
  // cells next to the target's rows, then the reference point.
  EXPECT_EQ(Find(mover, {5, 5}, {5, 5}), (ZVPoint{4, 5}));
  EXPECT_EQ(Find(mover, {5, 5}, {5, 5}, target), (ZVPoint{5, 4}));
  // The wanted cell is tried first whatever its distance to the target.
  EXPECT_EQ(Find(mover, {20, 20}, {20, 20}, target), (ZVPoint{20, 20}));
}

TEST_F(PosFinderTest, FindPosWithoutAFreeCellVisitsEveryCellAndGivesEveryNodeBack) {
  TestUnit* mover = Make(kCell, {0, 0}, false);
  // An expansion wider than the grid blocks every cell.
  EXPECT_EQ(Find(mover, {3, 3}, {3, 3}, nullptr, 100), (ZVPoint{-1, -1}));
  EXPECT_EQ(VisitedCount(), grid->GetWidth() * grid->GetHeight());
  // Every node is back in the pool, and a second search grows it no more.
  const PathNodeArrayPool& pool = GE_PosFinder::Instance()->GetPool();
  const size_t blocks = pool.GetBlockCount();
  EXPECT_EQ(pool.GetFreeCount(), blocks * PathNodeArrayPool::kNodesPerBlock);
  EXPECT_EQ(Find(mover, {30, 30}, {30, 30}, nullptr, 100), (ZVPoint{-1, -1}));
  EXPECT_EQ(pool.GetBlockCount(), blocks);
  EXPECT_EQ(pool.GetFreeCount(), blocks * PathNodeArrayPool::kNodesPerBlock);
}

TEST_F(PosFinderTest, FindPosFromOutsideTheGrid) {
  TestUnit* mover = Make(kCell, {0, 0}, false);
  // One cell outside: its neighbours inside are queued.
  EXPECT_EQ(Find(mover, {-1, 7}, {-1, 7}), (ZVPoint{0, 7}));
  EXPECT_EQ(Find(mover, {7, -1}, {7, -1}), (ZVPoint{7, 0}));
  // Two cells outside: nothing is queued.
  EXPECT_EQ(Find(mover, {-2, 7}, {-2, 7}), (ZVPoint{-1, -1}));
  EXPECT_EQ(Find(mover, {7, 41}, {7, 41}), (ZVPoint{-1, -1}));
}

// ---- snapping and placing

TEST_F(PosFinderTest, ForceToGridClampsOntoTheGridThenFindsAFreeCell) {
  TestUnit* cell = Make(kCell, {0, 0}, false);
  TestUnit* dot = Make(kDot, {0, 0}, false);
  struct Case {
    GenUnit* unit;
    ZVPoint point, expected;
  } cases[] = {
      // A rectangle footprint is refused in the last column and row.
      {cell, {1000, 7}, {38, 7}},
      {cell, {1000, 1000}, {38, 38}},
      {cell, {-50, 7}, {0, 7}},
      {cell, {12, 13}, {12, 13}},
      // A polygon footprint fits the last column. The search starts at
      // column 40, outside: of the three cells next to it the middle one
      // is blocked, and (39, 6) comes before anything in column 38.
      {dot, {1000, 7}, {39, 6}},
  };
  Block({{39, 7}});
  for (const Case& c : cases) {
    ZVPoint p = c.point;
    EXPECT_EQ(grid->ForceToGrid(level.get(), c.unit, &p, COLLIDE_LIVING), c.expected) << c.point.x << "," << c.point.y;
    EXPECT_EQ(p, c.expected);
  }
  ZVPoint p{5, 5};
  EXPECT_EQ(grid->ForceToGrid(level.get(), cell, &p, COLLIDE_LIVING | COLLIDE_ALL), (ZVPoint{5, 5}));
}

TEST_F(PosFinderTest, FindAdjPosTakesTheNearestFreeCellTouchingTheOtherUnit) {
  TestUnit* mover = Make(kCell, {2, 3});
  TestUnit* box = Make(kBox, {10, 10});  // cells (10..11, 10..11)
  // Every ring cell touches the box; the one nearest the mover wins.
  EXPECT_EQ(GE_PosFinder::Instance()->FindAdjPos(mover, box, COLLIDE_LIVING), (ZVPoint{9, 9}));
  Block({{9, 9}});
  EXPECT_EQ(GE_PosFinder::Instance()->FindAdjPos(mover, box, COLLIDE_LIVING), (ZVPoint{9, 10}));
  // In the corner of the grid with its free ring cells taken: the box's
  // own cell.
  TestUnit* corner = Make(kBox, {0, 0});
  Block({{2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2}});
  EXPECT_EQ(GE_PosFinder::Instance()->FindAdjPos(mover, corner, COLLIDE_LIVING), (ZVPoint{0, 0}));
  // Cells that do not touch the box are dropped, not searched through.
  EXPECT_EQ(grid->GetGridNode(4, 4), nullptr);
}

TEST_F(PosFinderTest, FindBestPosCountsDeadUnitsAndWorksInWorldUnits) {
  TestUnit* mover = Make(kCell, {0, 0}, false);
  Make(kCell, {5, 5})->MarkAsDead();
  // The dead body does not block a plain search, yet it blocks a placement.
  EXPECT_EQ(Find(mover, {5, 5}, {5, 5}), (ZVPoint{5, 5}));
  struct Case {
    ZVPoint world;
    bool found;
    ZVPoint answer;
  } cases[] = {
      {{5 * 16 + 15, 5 * 16 + 9}, true, {4 * 16, 5 * 16}},
      {{7 * 16 + 3, 2 * 16}, true, {7 * 16, 2 * 16}},
      {{-15, 50}, true, {0, 48}},       // truncated toward zero: column 0
      {{-16, 50}, false, {-16, 50}},    // off the map: left as it was
      {{640, 50}, false, {640, 50}},
  };
  for (const Case& c : cases) {
    bool found = !c.found;
    EXPECT_EQ(FindBestPos(&found, level.get(), mover, c.world, 0, COLLIDE_LIVING, nullptr), c.answer)
        << c.world.x << "," << c.world.y;
    EXPECT_EQ(found, c.found);
  }
  // No free cell anywhere.
  bool found = true;
  EXPECT_EQ(FindBestPos(&found, level.get(), mover, {48, 48}, 100, COLLIDE_LIVING, nullptr), (ZVPoint{-16, -16}));
  EXPECT_FALSE(found);
}

// ---- waiting and pushing

TEST_F(PosFinderTest, UnitsAdjacentCountsOnlyTheSecondUnitsPolygon) {
  TestUnit* cell = Make(kCell, {0, 0}, false);
  TestUnit* box = Make(kBox, {0, 0}, false);
  TestUnit* l = Make(kL, {0, 0}, false);  // set cells: top row and left column
  struct Case {
    GenUnit* a;
    ZVPoint pa;
    GenUnit* b;
    ZVPoint pb;
    bool adjacent;
  } cases[] = {
      {cell, {9, 9}, l, {10, 10}, true},     // diagonal to the set corner
      {cell, {13, 11}, l, {10, 10}, true},   // beside the top row's end
      {cell, {13, 12}, l, {10, 10}, false},  // beside the right column: not set
      {cell, {12, 12}, l, {10, 10}, false},  // inside the rectangle, away from the polygon
      {cell, {13, 13}, l, {10, 10}, false},  // the corner diagonal: not set
      {cell, {14, 10}, l, {10, 10}, false},  // no rectangle overlap
      {l, {10, 10}, cell, {13, 13}, true},   // a's polygon does not count
      {box, {11, 11}, cell, {13, 13}, true},
      {box, {11, 11}, cell, {14, 13}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnitsAdjacent(c.a, c.pa, c.b, c.pb), c.adjacent) << c.pa.x << "," << c.pa.y;
  // The short form uses the grid positions.
  l->ForceGridPos({10, 10});
  cell->ForceGridPos({9, 9});
  EXPECT_TRUE(UnitsAdjacent(cell, l));
  cell->ForceGridPos({13, 13});
  EXPECT_FALSE(UnitsAdjacent(cell, l));
}

TEST_F(PosFinderTest, PathCheckFindsRingsOfWaitingUnits) {
  TestUnit* a = Walker({5, 5});
  TestUnit* b = Walker({6, 5});
  TestUnit* c = Walker({7, 5});
  TestUnit* d = Walker({8, 5});
  // The record is made on first use with the flag clear.
  EXPECT_EQ(a->GetMoveWaitRecord()->waiting, 0);
  std::vector<GenUnit*> list;
  EXPECT_TRUE(grid->PathCheck(a, &list));

  // a waits for b, which does not wait.
  WaitFor(a, {6, 5});
  EXPECT_TRUE(grid->PathCheck(a, &list));

  // a and b each wait for the other's cell.
  WaitFor(b, {5, 5});
  EXPECT_FALSE(grid->PathCheck(a, &list));
  EXPECT_FALSE(grid->PathCheck(b, &list));
  GiveMoveOrder(a);
  GiveMoveOrder(b);
  EXPECT_FALSE(grid->PathWillClear(a));
  EXPECT_FALSE(grid->PathWillClear(b));
  EXPECT_TRUE(list.empty());

  // d waits on c, which waits into the ring: d is stuck as well, and the
  // list the caller gave is as it was.
  WaitFor(c, {6, 5});
  WaitFor(d, {7, 5});
  list = {d};
  EXPECT_FALSE(grid->PathCheck(c, &list));
  EXPECT_EQ(list, (std::vector<GenUnit*>{d}));
  list.clear();
  EXPECT_FALSE(grid->PathCheck(d, &list));
  // A waiting unit whose wanted cell is empty.
  WaitFor(b, {6, 9});
  EXPECT_TRUE(grid->PathCheck(d, &list));
  EXPECT_TRUE(grid->PathWillClear(b));
}

TEST_F(PosFinderTest, PathWillClearWhenTheBlockerMovesAtLeastAsFast) {
  // Move rates: type 1 is 8 ticks a step, type 2 is 4 (faster), type 3 is
  // 16 (slower).
  struct Case {
    uint32_t blockerType;
    bool blockerMoves;
    bool willClear;
  } cases[] = {
      {2, true, true},    // faster
      {1, true, true},    // as fast
      {3, true, false},   // slower
      {2, false, false},  // faster, but no move orders
  };
  for (const Case& c : cases) {
    TestUnit* u = Walker({20, 20}, 1);
    TestUnit* blocker = Walker({21, 20}, c.blockerType);
    if (c.blockerMoves) GiveMoveOrder(blocker);
    WaitFor(u, {21, 20});
    EXPECT_EQ(grid->PathWillClear(u), c.willClear) << c.blockerType << " " << c.blockerMoves;
    grid->RemoveUnitFromGrid({20, 20}, u);
    grid->RemoveUnitFromGrid({21, 20}, blocker);
  }
  // Orders on another stack are no move orders.
  TestUnit* u = Walker({20, 20}, 1);
  TestUnit* blocker = Walker({21, 20}, 2);
  blocker->CreateOrderStack(1)->AddOrder(new orderprobe::ProbeOrder(2));
  blocker->CreateOrderStack(0);
  WaitFor(u, {21, 20});
  EXPECT_FALSE(HasMoveOrders(level.get(), blocker));
  EXPECT_FALSE(grid->PathWillClear(u));
}

TEST_F(PosFinderTest, PushFirstFriendlyPushesOnlyUnitsOfALowerKey) {
  constexpr uint32_t kLocal = 0x80000005;  // a local identifier: its key is below 0
  struct Case {
    uint32_t pusherID;
    bool pusherMoves;
    uint32_t friendID;
    bool friendMoves;
    bool pushed;
  } cases[] = {
      {20, true, 10, true, true},        // the higher identifier pushes
      {10, true, 20, true, false},       // never the reverse
      {10, true, 20, false, true},       // a friend standing still has key 0
      {20, false, 10, false, false},     // no move orders: no push
      {20, false, 10, true, false},
      {kLocal, true, 10, true, false},   // local pushes no global unit
      {kLocal, true, 10, false, false},
      {10, true, kLocal, true, true},
  };
  std::vector<RecordedOrder> log;
  GE_OrderProcessor::SetInstance(new RecordingOrderProcessor(&log));
  const ZVPoint destination{30, 30};
  for (const Case& c : cases) {
    log.clear();
    TestUnit* pusher = Walker({10, 10});
    TestUnit* friendUnit = Walker({13, 10});
    pusher->Object().mUniqueID = c.pusherID;
    friendUnit->Object().mUniqueID = c.friendID;
    if (c.pusherMoves) GiveMoveOrder(pusher);
    if (c.friendMoves) GiveMoveOrder(friendUnit);
    const ZVPoint path[] = {{11, 10}, {12, 10}, {13, 10}, {14, 10}};
    EXPECT_TRUE(PushFirstFriendly(level.get(), pusher, path, 0, 4, destination));
    const std::vector<RecordedOrder> expected = {
        RecordedOrder{"GiveOrder_FollowPath", friendUnit, nullptr, nullptr, destination, {0, 0, 0}}};
    EXPECT_EQ(log, c.pushed ? expected : std::vector<RecordedOrder>{}) << c.pusherID << " " << c.friendID;
    grid->RemoveUnitFromGrid({10, 10}, pusher);
    grid->RemoveUnitFromGrid({13, 10}, friendUnit);
  }
}

TEST_F(PosFinderTest, PushFirstFriendlyLooksAtTheFirstFivePointsForAMovableFriend) {
  std::vector<RecordedOrder> log;
  GE_OrderProcessor::SetInstance(new RecordingOrderProcessor(&log));
  TestUnit* pusher = Walker({10, 10});
  GiveMoveOrder(pusher);
  pusher->Object().mUniqueID = 50;
  const ZVPoint path[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}};
  // Only units that stand first in a cell, can move and are not hostile
  // are friends.
  TestUnit* post = Make(kCell, {1, 0});  // cannot move
  Make(kCell, {2, 0});
  Walker({2, 0});                          // second in its cell
  TestUnit* enemy = Walker({3, 0});
  enemy->Object().mPlayer = 3;
  TestUnit* far = Walker({5, 0});
  EXPECT_FALSE(PushFirstFriendly(level.get(), pusher, path, 0, 8, {9, 9}));
  // From index 5 on nothing is looked at.
  EXPECT_FALSE(PushFirstFriendly(level.get(), pusher, path, 5, 8, {9, 9}));
  EXPECT_TRUE(log.empty());
  // The pusher itself is no friend; the first friend along the path is.
  EXPECT_FALSE(PushFirstFriendly(level.get(), pusher, path, 0, 1, {9, 9}));
  TestUnit* mate = Walker({4, 0});
  EXPECT_TRUE(PushFirstFriendly(level.get(), pusher, path, 0, 8, {9, 9}));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].unit, mate);
  (void)post;
  (void)far;

  EXPECT_TRUE(PointInPath({4, 0}, path, 5));
  EXPECT_FALSE(PointInPath({5, 0}, path, 5));
  EXPECT_FALSE(PointInPath({0, 0}, path, 0));
}

}  // namespace posfinder_test
