// The region chart and its seeds: neighbour tests, rings, seed placement
// and growth. Growth depends on the exact draws and rings, so the rings are
// compared with lists worked out by hand and the draws are scripted or
// counted through the stream's test hook.

#include "rgsregionchart.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "rgsforcechart.h"
#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsrandomizer.h"
#include "rgsrnd.h"

namespace {

// Checks how a region chart gets filled, from single cells up to whole charts. Pattern nodes and
// override sectors become seeds, each seed searches its rings for the next free cell, and growing
// decides which region that cell gets; a seed that finds nothing gives its cell back, and a last
// pass fills what remains. A probe class opens these steps so that one can be run alone on a chart
// laid out by hand. All draws come from one shared stream, so tests that count them reset the hook
// just before the step they measure.
const uint32_t kRegNone = ZVMakeID("NONE");
const uint32_t kRegA = ZVMakeID("RGNA");
const uint32_t kRegB = ZVMakeID("RGNB");
const uint32_t kRegC = ZVMakeID("RGNC");
// This ID names a unit pattern, not a region: a force chart cell holding it leads to the
// template's pattern, and that pattern names the region.
const uint32_t kRegUnitPattern = ZVMakeID("UPAT");

// Opens the chart's construction steps to the tests.
class RegionChartProbe : public RGSRegionChart {
 public:
  // Starts with every cell unassigned and no seeds, since this base constructor does not run the
  // generation steps.
  RegionChartProbe(LongPoint size, const RGSDistributionPattern& pattern = RGSDistributionPattern())
      : RGSRegionChart(0, size, pattern) {}
  // Adds the seed only; the cell it stands on stays as it was, so a test that needs it claimed
  // must set it as well.
  void AddSeed(const RGSSeed& s) { seeds.append(s); }
  // Gives a reference to the chart's own seed, so a radius set through it is the one Grow works
  // with.
  RGSSeed& SeedAt(int32_t i) { return seeds[static_cast<size_t>(i)]; }
  using RGSRegionChart::GrowRegions;
  // Goes through SetCellRegion rather than writing the cells directly, which keeps the filled
  // count right.
  void FillAll(uint32_t type) {
    for (int32_t y = 0; y < size.y; ++y)
      for (int32_t x = 0; x < size.x; ++x) SetCellRegion(LongPoint{x, y}, type);
  }
};

// All nodes share one weight, which the node reports as its distribution. Their order matters,
// because it decides which of several passing nodes wins in Grow.
RGSDistributionPattern RegionPattern(const std::vector<std::pair<uint32_t, int32_t>>& typeAndFragmentation,
                                     int32_t weight = 10) {
  RGSDistributionPattern pattern;
  for (const auto& [type, fragmentation] : typeAndFragmentation)
    pattern.AddNode(RGSDistNode(type, 0, fragmentation, weight, true));
  return pattern;
}

// A 5 x 5 force chart with nothing placed (one draw, the rotation).
RGSForceChart EmptyForceChart(RGSMissionTemplate& mission) {
  return RGSForceChart(RGSLayoutPattern(), mission, LongPoint{5, 5}, 0);
}

// A template whose unit pattern UPAT asks for its own region.
void AddOverridePattern(RGSMissionTemplate& mission, uint32_t region, bool override) {
  RGSLayoutPattern unit;
  unit.SetID(kRegUnitPattern);
  unit.SetRegionID(region);
  unit.SetTerrainOverride(override);
  mission.GetUnitPatterns().AddPattern(unit);
}

// Copies the ring in track order, since the order of claims matters as much as the set of cells.
std::vector<LongPoint> TrackOf(const RGSSeed& seed) {
  return std::vector<LongPoint>(seed.GetTrack().begin(), seed.GetTrack().end());
}

class RGSRegionChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RGSRnd_ResetTestHook();
    // A fixed state before each test keeps the result independent of which tests ran earlier on
    // the shared stream.
    RGSRnd().Seed(4711);
  }
  void TearDown() override { RGSRnd_ResetTestHook(); }
};

TEST_F(RGSRegionChartTest, CheckNeighborsCountsClockwiseRuns) {
  struct Case {
    const char* what;
    std::vector<int32_t> directions;  // neighbours of (5, 5) that hold A
    // The length of unbroken run that is asked for, not a total: directions 1 and 3 are two
    // neighbours but no run of 2.
    int32_t need;
    bool expected;
  };
  const Case cases[] = {
      {"all eight, need 1", {0, 1, 2, 3, 4, 5, 6, 7}, 1, false},
      {"seven, need 1", {0, 1, 2, 3, 4, 5, 6}, 1, true},
      {"none", {}, 1, false},
      {"one, need 1", {5}, 1, true},
      {"1 and 3, need 2", {1, 3}, 2, false},
      {"1 and 2, need 2", {1, 2}, 2, true},
      {"7 and 0 wrap round, need 2", {7, 0}, 2, true},
  };
  // Clockwise from the upper left, so consecutive entries are cells that touch. Entries 7 and 0
  // touch too, which is why a run may wrap round the end of the table.
  const LongPoint offsets[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegionChartProbe chart({10, 10});
    // With B everywhere else, the centre included, only the listed directions can add to a run of
    // A.
    chart.FillAll(kRegB);
    for (int32_t d : c.directions) chart.SetCellRegion(LongPoint{5 + offsets[d].x, 5 + offsets[d].y}, kRegA);
    EXPECT_EQ(chart.CheckNeighbors(LongPoint{5, 5}, kRegA, c.need), c.expected);
  }

  // Need 8 of "NONE": only a cell with eight unassigned neighbours inside.
  RegionChartProbe open({10, 10});
  EXPECT_TRUE(open.CheckNeighbors(LongPoint{5, 5}, kRegNone, 8));
  // Cell (0, 5) has three neighbours off the chart, and these do not count as unassigned, so a
  // border cell can never reach 8.
  EXPECT_FALSE(open.CheckNeighbors(LongPoint{0, 5}, kRegNone, 8));
  EXPECT_FALSE(open.CheckNeighbors(LongPoint{9, 9}, kRegNone, 8));
  // Cell (4, 4) is direction 0 of (5, 5); one assigned neighbour is enough to break the run of
  // eight.
  open.SetCellRegion(LongPoint{4, 4}, kRegA);
  EXPECT_FALSE(open.CheckNeighbors(LongPoint{5, 5}, kRegNone, 8));
}

TEST_F(RGSRegionChartTest, SetCellRegionKeepsTheFilledCount) {
  RegionChartProbe chart({4, 4});
  EXPECT_EQ(chart.GetFilledCount(), 0);
  chart.SetCellRegion(LongPoint{1, 1}, kRegNone);
  EXPECT_EQ(chart.GetFilledCount(), 0);
  chart.SetCellRegion(LongPoint{1, 1}, kRegA);
  // Only a change between "NONE" and a region moves the count: A on (1, 1) makes it 1, B over A
  // leaves it at 1, and A on (2, 1) makes it 2.
  chart.SetCellRegion(LongPoint{1, 1}, kRegB);
  chart.SetCellRegion(LongPoint{2, 1}, kRegA);
  EXPECT_EQ(chart.GetFilledCount(), 2);
  chart.SetCellRegion(LongPoint{1, 1}, kRegNone);
  EXPECT_EQ(chart.GetFilledCount(), 1);
  EXPECT_EQ(chart.GetCellRegion(LongPoint{1, 1}), kRegNone);
}

TEST_F(RGSRegionChartTest, RingsFollowTheirShapes) {
  RGSSeed square(LongPoint{5, 5}, kRegA, RGS_SHAPE_SQUARE, LongPoint{128, 128}, false);
  square.SetRadius(1);
  // False means that the ring has at least one cell inside the chart; true means that it has none.
  EXPECT_FALSE(square.ConstructTrack());
  EXPECT_EQ(TrackOf(square),
            (std::vector<LongPoint>{{4, 4}, {5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6}, {4, 6}, {4, 5}}));

  // Worked out by hand from the fixed-point formula with PI 3.14: the
  // radius 1 ring comes back to its centre, and offsets are cut toward
  // minus infinity.
  struct Case {
    int32_t radius;
    std::vector<LongPoint> ring;
  };
  const Case cases[] = {
      {1, {{20, 21}, {20, 20}, {20, 19}, {19, 19}, {19, 20}}},
      {3,
       {{20, 23}, {20, 22}, {21, 22}, {22, 21}, {22, 20}, {22, 19}, {22, 18}, {21, 17}, {20, 17}, {19, 17}, {18, 17},
        {17, 18}, {17, 19}, {17, 20}, {17, 21}, {18, 22}, {19, 22}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    RGSSeed circle(LongPoint{20, 20}, kRegA, RGS_SHAPE_CIRCLE, LongPoint{128, 128}, false);
    circle.SetRadius(c.radius);
    EXPECT_FALSE(circle.ConstructTrack());
    EXPECT_EQ(TrackOf(circle), c.ring);
  }

  // Cells outside the chart are left out; a ring with none inside is none.
  RGSSeed corner(LongPoint{0, 0}, kRegA, RGS_SHAPE_SQUARE, LongPoint{12, 12}, false);
  corner.SetRadius(1);
  EXPECT_FALSE(corner.ConstructTrack());
  // The same clockwise walk as for the full square, starting at the upper left, with the five
  // cells that have a negative coordinate dropped.
  EXPECT_EQ(TrackOf(corner), (std::vector<LongPoint>{{1, 0}, {1, 1}, {0, 1}}));
  RGSSeed outside(LongPoint{-20, -20}, kRegA, RGS_SHAPE_CIRCLE, LongPoint{128, 128}, false);
  outside.SetRadius(2);
  // A radius of 2 around (-20, -20) reaches no further than -18, so no cell of the ring lies
  // inside.
  EXPECT_TRUE(outside.ConstructTrack());
}

TEST_F(RGSRegionChartTest, RingsEndAtAThirdOfTheWidthAndSetRadiusStopsAtHalf) {
  RegionChartProbe chart({128, 128});
  RGSSeed seed(LongPoint{64, 64}, kRegA, RGS_SHAPE_CIRCLE, LongPoint{128, 128}, false);
  int32_t largest = 0;
  // The bound only stops a seed that never ends: the chart has 16384 cells, far fewer than 200000.
  for (int32_t claims = 0; claims < 200000; ++claims) {
    const LongPoint p = seed.AdvanceSeed(chart);
    if (p.y == -1) break;
    // Read after a successful claim, so it holds the last ring that gave a cell and not one that
    // was tried in vain.
    largest = seed.GetRadius();
    // The claim has to be entered in the chart, because the seed reads the chart to see which
    // cells are free and which are its own.
    chart.SetCellRegion(p, kRegA);
  }
  // A third of 128, rounded down, is 42.
  EXPECT_EQ(largest, 42);
  // A seed that has ended stays ended when it is asked again.
  EXPECT_EQ(seed.AdvanceSeed(chart).y, -1);

  RGSSeed limited(LongPoint{64, 64}, kRegA, RGS_SHAPE_SQUARE, LongPoint{128, 128}, false);
  limited.SetRadius(64);
  // Half of 128 is 64, and a radius must stay below it; a refused value leaves the old radius,
  // here 0, instead of being cut down to 63.
  EXPECT_EQ(limited.GetRadius(), 0);
  limited.SetRadius(63);
  EXPECT_EQ(limited.GetRadius(), 63);
}

TEST_F(RGSRegionChartTest, AnEnclosedSeedStopsAndResetStartsItsRingsAgain) {
  RegionChartProbe chart({20, 20});
  chart.FillAll(kRegB);
  chart.SetCellRegion(LongPoint{10, 15}, kRegNone);  // a free cell beyond ring 1
  RGSSeed seed(LongPoint{10, 10}, kRegA, RGS_SHAPE_SQUARE, LongPoint{20, 20}, false);
  // Ring 1 is all B, with neither a free cell nor one of the seed's own, so the search ends there
  // and never sees the free cell on ring 5.
  EXPECT_EQ(seed.AdvanceSeed(chart).y, -1);
  EXPECT_EQ(seed.GetRadius(), 1);
  // Its own region on a ring keeps it going outwards, ring by ring.
  chart.SetCellRegion(LongPoint{9, 9}, kRegA);
  seed.ResetSeed(LongPoint{10, 10});
  EXPECT_EQ(seed.AdvanceSeed(chart).y, -1);
  EXPECT_EQ(seed.GetRadius(), 2);
  // Puts one cell of A on each of rings 1 to 4, a bridge that carries the search out to the free
  // cell at distance 5.
  for (int32_t y = 11; y < 15; ++y) chart.SetCellRegion(LongPoint{10, y}, kRegA);
  seed.ResetSeed(LongPoint{10, 10});
  EXPECT_EQ(seed.AdvanceSeed(chart), (LongPoint{10, 15}));
  EXPECT_EQ(seed.GetRadius(), 5);
}

TEST_F(RGSRegionChartTest, PatternSeedsSitOnMultiplesOfTenWithTheirCross) {
  RGSMissionTemplate mission;
  RGSForceChart force = EmptyForceChart(mission);
  RegionChartProbe chart({40, 40}, RegionPattern({{kRegA, 2}, {kRegB, 0}}));
  // Building the force chart has already drawn once, so the count must start again here.
  RGSRnd_ResetTestHook();
  chart.GenerateSeedpoints(mission, force, 0);
  EXPECT_EQ(RGSRnd_DrawCount(), 16);  // the coarse 4 x 4 randomizer
  // A fragmentation of n gives n + 1 seeds: three for A and one for B.
  ASSERT_EQ(chart.GetNumberOfSeeds(), 4);
  const LongPoint a = chart.GetSeed(0).GetLocation();
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(chart.GetSeed(i).GetRegionID(), kRegA);
    EXPECT_EQ(chart.GetSeed(i).GetLocation(), a);
    EXPECT_FALSE(chart.GetSeed(i).GetOverride());
  }
  EXPECT_EQ(chart.GetSeed(3).GetRegionID(), kRegB);
  EXPECT_EQ(a.x % 10, 0);
  EXPECT_EQ(a.y % 10, 0);
  int32_t crossCells = 0;
  for (const LongPoint d : {LongPoint{0, 0}, LongPoint{0, -1}, LongPoint{0, 1}, LongPoint{-1, 0}, LongPoint{1, 0}}) {
    const LongPoint q{a.x + d.x, a.y + d.y};
    // Only the low edges need a test: the largest seed coordinate is 30, so the arm at 31 still
    // fits in 40 cells.
    if (q.x < 0 || q.y < 0) continue;
    EXPECT_EQ(chart.GetCellRegion(q), kRegA);
    ++crossCells;
  }
  // B's cross loses one arm for each coordinate that is 0, so a seed at (0, 20) fills 4 cells and
  // one at (0, 0) fills 3. Seeds ten cells apart have crosses that cannot overlap, so the two
  // counts simply add up.
  EXPECT_EQ(chart.GetFilledCount(), crossCells + [&] {
    const LongPoint b = chart.GetSeed(3).GetLocation();
    return 5 - (b.x == 0) - (b.y == 0);
  }());
}

TEST_F(RGSRegionChartTest, AHugeFragmentationPutsDownAHundredSeeds) {
  RGSMissionTemplate mission;
  RGSForceChart force = EmptyForceChart(mission);
  RegionChartProbe chart({20, 20}, RegionPattern({{kRegA, INT32_MAX}, {kRegB, 99}, {kRegC, 98}}));
  chart.GenerateSeedpoints(mission, force, 0);
  // Each node stops at 100 seeds: 99 gives exactly 100 and 98 gives 99. The limit has to apply
  // before one is added, since INT32_MAX + 1 overflows.
  EXPECT_EQ(chart.GetNumberOfSeeds(), 100 + 100 + 99);
}

TEST_F(RGSRegionChartTest, PatternNodesBeyondTheCoarseCellsGetNoSeed) {
  RGSMissionTemplate mission;
  RGSForceChart force = EmptyForceChart(mission);
  // 10 x 10 has one coarse cell; the second and third node get no seed.
  RegionChartProbe chart({10, 10}, RegionPattern({{kRegA, 0}, {kRegB, 0}, {kRegC, 0}}));
  chart.GenerateSeedpoints(mission, force, 0);
  ASSERT_EQ(chart.GetNumberOfSeeds(), 1);
  EXPECT_EQ(chart.GetSeed(0).GetLocation(), (LongPoint{0, 0}));
  EXPECT_EQ(chart.GetSeed(0).GetRegionID(), kRegA);
}

TEST_F(RGSRegionChartTest, AnOverrideSectorFillsItsBlockAndSeedsItsRegion) {
  struct Case {
    const char* what;
    bool alreadyInPattern;
    bool override;
  };
  const Case cases[] = {
      {"region missing from the pattern", false, true},
      {"region already in the pattern", true, true},
      {"no terrain override", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGSMissionTemplate mission;
    AddOverridePattern(mission, kRegC, c.override);
    RGSForceChart force = EmptyForceChart(mission);
    force.SetCell(RGSCell(kRegUnitPattern, 0), LongPoint{1, 2});
    // A fragmentation of -1 gives the node no seeds of its own, so the single seed counted below
    // must come from the sector. The weight 7 differs from the 20 that a newly added node gets.
    const RGSDistributionPattern pattern =
        c.alreadyInPattern ? RegionPattern({{kRegC, -1}}, 7) : RGSDistributionPattern();
    RegionChartProbe chart({100, 100}, pattern);
    chart.GenerateSeedpoints(mission, force, 0);
    if (!c.override) {
      EXPECT_EQ(chart.GetNumberOfSeeds(), 0);
      EXPECT_EQ(chart.GetFilledCount(), 0);
      continue;
    }
    // Sectors are 20 cells: block x 20..39, y 40..59, centre (30, 50).
    EXPECT_EQ(chart.GetFilledCount(), 400);
    EXPECT_EQ(chart.GetCellRegion(LongPoint{20, 40}), kRegC);
    EXPECT_EQ(chart.GetCellRegion(LongPoint{39, 59}), kRegC);
    EXPECT_EQ(chart.GetCellRegion(LongPoint{40, 59}), kRegNone);
    // One node in both cases: a missing region is added to the chart's pattern, and one already
    // there is not added twice.
    ASSERT_EQ(chart.GetRegionPattern().GetSize(), 1);
    const RGSDistNode& node = chart.GetRegionPattern().GetNode(0);
    EXPECT_EQ(node.GetType(), kRegC);
    EXPECT_EQ(node.GetDistribution(), c.alreadyInPattern ? 7 : 20);
    ASSERT_EQ(chart.GetNumberOfSeeds(), 1);
    RGSSeed& seed = chart.SeedAt(0);
    EXPECT_TRUE(seed.GetOverride());
    EXPECT_EQ(seed.GetLocation(), (LongPoint{30, 50}));
    // Half of the 20 cell sector, so the search does not start again inside the block that is
    // already filled.
    EXPECT_EQ(seed.GetRadius(), 10);
    // Its first claim lies on the ring just outside half the sector width.
    EXPECT_EQ(seed.AdvanceSeed(chart), (LongPoint{30, 61}));
    EXPECT_EQ(seed.GetRadius(), 11);
  }
}

TEST_F(RGSRegionChartTest, SetToNewLocSkipsBorderCellsAndNeverMovesAnOverrideSeed) {
  RegionChartProbe chart({5, 5});
  RGSRnd().Seed(99);
  const RGSRandomizer order(LongPoint{5, 5}, 0);
  // The first place in the visiting order whose cell is off the border; x and y must lie in 1 to
  // 3, as only those cells have all eight neighbours inside.
  int32_t firstInner = -1;
  for (int32_t i = 0; i < 25 && firstInner < 0; ++i) {
    const LongPoint q = order[i];
    if (q.x > 0 && q.y > 0 && q.x < 4 && q.y < 4) firstInner = i;
  }
  chart.AddSeed(RGSSeed(LongPoint{0, 0}, kRegA, RGS_SHAPE_CIRCLE, LongPoint{5, 5}, true));
  chart.AddSeed(RGSSeed(LongPoint{0, 0}, kRegA, RGS_SHAPE_CIRCLE, LongPoint{5, 5}, false));
  // A radius other than 0 makes the reset that comes with the move visible.
  chart.SeedAt(1).SetRadius(1);
  int32_t counter = 0;
  EXPECT_FALSE(chart.SetToNewLoc(0, counter, order));
  // An override seed is turned away before any cell of the order is used up, so later seeds lose
  // no candidates.
  EXPECT_EQ(counter, 0);
  EXPECT_TRUE(chart.SetToNewLoc(1, counter, order));
  // The counter ends one past the cell taken, and the border cells skipped on the way are used up
  // as well.
  EXPECT_EQ(counter, firstInner + 1);
  EXPECT_EQ(chart.GetSeed(1).GetLocation(), order[firstInner]);
  EXPECT_EQ(chart.GetSeed(1).GetRadius(), 0);
  EXPECT_EQ(chart.GetCellRegion(order[firstInner]), kRegA);
  // The one counter has passed the cells already tried.
  counter = 25;
  EXPECT_FALSE(chart.SetToNewLoc(1, counter, order));
}

TEST_F(RGSRegionChartTest, ASeedExhaustedOnItsFirstRingGivesItsCellBack) {
  // Everything B but the seed's cell and one hole far away: the seed finds
  // ring 1 all B, hands its cell back and cannot move (no cell has eight
  // free neighbours), so the fill pass gives both cells B.
  RegionChartProbe chart({30, 30}, RegionPattern({{kRegA, 0}}));
  chart.FillAll(kRegB);
  chart.SetCellRegion(LongPoint{10, 10}, kRegA);
  chart.SetCellRegion(LongPoint{25, 25}, kRegNone);
  // Square: a circle's first ring holds its own centre.
  chart.AddSeed(RGSSeed(LongPoint{10, 10}, kRegA, RGS_SHAPE_SQUARE, LongPoint{30, 30}, false));
  RGSRnd_ResetTestHook();
  chart.GrowRegions();
  EXPECT_EQ(RGSRnd_DrawCount(), 900 + 2);
  // A seed that cannot move is taken off the list, which lets the growth loop end.
  EXPECT_EQ(chart.GetNumberOfSeeds(), 0);
  EXPECT_EQ(chart.GetCellRegion(LongPoint{10, 10}), kRegB);
  EXPECT_EQ(chart.GetCellRegion(LongPoint{25, 25}), kRegB);
  EXPECT_EQ(chart.GetFilledCount(), 900);
}

TEST_F(RGSRegionChartTest, GrowTakesTheLastPassingPatternNode) {
  // The cell a seed of A reaches has a run of two B (directions 0, 1) and
  // of two C (2, 3) but no A: the later node, C, wins.
  RegionChartProbe chart({10, 10}, RegionPattern({{kRegA, 0}, {kRegB, 0}, {kRegC, 0}}));
  // It lies two cells from (3, 2), so it does not give the claimed cell a neighbour of A.
  chart.SetCellRegion(LongPoint{5, 4}, kRegA);  // the seed's own cell
  chart.AddSeed(RGSSeed(LongPoint{5, 4}, kRegA, RGS_SHAPE_SQUARE, LongPoint{10, 10}, false));
  chart.SeedAt(0).SetRadius(1);  // next claim starts ring 2 at (3, 2)
  chart.SetCellRegion(LongPoint{2, 1}, kRegB);
  chart.SetCellRegion(LongPoint{3, 1}, kRegB);
  chart.SetCellRegion(LongPoint{4, 1}, kRegC);
  chart.SetCellRegion(LongPoint{4, 2}, kRegC);
  // Grow returns false although it claimed a cell. Both B and C have the run of two they need
  // around (3, 2), and the nodes are tried in pattern order without stopping at the first match.
  EXPECT_FALSE(chart.Grow(0));
  EXPECT_EQ(chart.GetCellRegion(LongPoint{3, 2}), kRegC);
}

TEST_F(RGSRegionChartTest, ChartsWithoutSeedsOrCoarseCellsEnd) {
  struct Case {
    const char* what;
    LongPoint size;
    RGSDistributionPattern pattern;
    // It is all or nothing: one placed seed is enough to fill every cell in the end, while without
    // seeds the chart stays wholly unassigned.
    bool filled;
  };
  const Case cases[] = {
      {"empty pattern, no override sector", {128, 128}, RGSDistributionPattern(), false},
      {"more pattern nodes than coarse cells", {10, 10}, RegionPattern({{kRegA, 0}, {kRegB, 1}, {kRegC, 0}}), true},
      {"no coarse cell at all", {8, 8}, RegionPattern({{kRegA, 0}}), false},
      {"a pattern node weighing nothing", {60, 60}, RegionPattern({{kRegA, 0}, {kRegB, 0}}, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGSMissionTemplate mission;
    RGSForceChart force = EmptyForceChart(mission);
    RGSRnd_ResetTestHook();
    // This constructor runs seeding and growth itself, so coming back from it at all is half of
    // the test.
    const RGSRegionChart chart(mission, c.pattern, force, c.size, 0);
    EXPECT_EQ(chart.GetFilledCount(), c.filled ? c.size.x * c.size.y : 0);
  }
}

TEST_F(RGSRegionChartTest, WholeChartsAssignEveryCellAndRepeatFromTheSameState) {
  RGSMissionTemplate mission;
  AddOverridePattern(mission, kRegC, true);
  RGSForceChart force = EmptyForceChart(mission);
  force.SetCell(RGSCell(kRegUnitPattern, 0), LongPoint{3, 3});
  // C is left out on purpose, so that it can only enter the chart through the override sector.
  const RGSDistributionPattern pattern = RegionPattern({{kRegA, 1}, {kRegB, 0}});
  RGSRnd().Seed(20261215);
  const RGSRegionChart first(mission, pattern, force, LongPoint{128, 128}, 0);
  // Set again right before the second build, because the first one has moved the shared stream on.
  RGSRnd().Seed(20261215);
  const RGSRegionChart second(mission, pattern, force, LongPoint{128, 128}, 0);
  EXPECT_EQ(first.GetFilledCount(), 128 * 128);
  std::set<uint32_t> seen;
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 128; ++x) {
      const LongPoint p{x, y};
      ASSERT_NE(first.GetCellRegion(p), kRegNone);
      ASSERT_EQ(first.GetCellRegion(p), second.GetCellRegion(p));
      seen.insert(first.GetCellRegion(p));
    }
  // All three regions must survive growth, including C, which the caller's pattern does not hold.
  EXPECT_EQ(seen, (std::set<uint32_t>{kRegA, kRegB, kRegC}));
  const RGSRegionChart copy(first);
  EXPECT_EQ(copy.GetCellRegion(LongPoint{77, 77}), first.GetCellRegion(LongPoint{77, 77}));
  EXPECT_EQ(copy.GetFilledCount(), first.GetFilledCount());
}

}  // namespace
