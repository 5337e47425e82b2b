// The position finder and the helpers of a blocked path-following unit:
// free cells, snapping and placing; waiting and pushing.

#include "ge_posfinder.h"

#include <memory>
#include <vector>

#include "unit_fixture.h"

namespace posfinder_test {

constexpr uint32_t kGroundClass = CommonUnitDesc_Engine::kBlockGroundUnits;

constexpr uint32_t kCell = ZVMakeID("CELL");  // 1 cell
constexpr uint32_t kBox = ZVMakeID("BOX2");   // 2 by 2 cells from the unit's cell

class PosFinderTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    DescBuilder::Unit(kCell, "Cell", GEDESC_UNIT, kGroundClass).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    DescBuilder::Unit(kBox, "Box", GEDESC_UNIT, kGroundClass).SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});
    grid = level->GetPathGrid();
  }
  void TearDown() override {
    for (auto& u : units) grid->RemoveUnitFromGrid(u->GetGridPos(), u.get());
    units.clear();
    GE_PosFinder::Release();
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

}  // namespace posfinder_test
