// Terrain and surface charts: the draws they make, parents and child
// clumps, the clean-up of isolated cells and the limits on clump sizes
// that constant files could otherwise break.

#include "rgssurfacechart.h"

#include <gtest/gtest.h>

#include <vector>

#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsregion.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "rgsterrainchart.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kSurfNone = ZVMakeID("NONE");
constexpr uint32_t kSurfRegionA = ZVMakeID("RgA ");
constexpr uint32_t kSurfRegionB = ZVMakeID("RgB ");
constexpr uint32_t kSurfRegionLost = ZVMakeID("RgL ");  // its terrain pattern is in no set
constexpr uint32_t kSurfGrass = ZVMakeID("SGrs");       // surface types
constexpr uint32_t kSurfRock = ZVMakeID("SRck");
constexpr uint32_t kSurfParent = ZVMakeID("GRIT");      // textures
constexpr uint32_t kSurfChild = ZVMakeID("DIRT");
constexpr uint32_t kSurfThird = ZVMakeID("ROCK");

// A region chart whose cells the test sets.
class SurfHandRegions : public RGSRegionChart {
 public:
  explicit SurfHandRegions(LongPoint size) : RGSRegionChart(0, size, RGSDistributionPattern()) {}
};

RGSDistributionPattern SurfPattern(uint32_t id, const std::vector<RGSDistNode>& nodes) {
  RGSDistributionPattern pattern;
  pattern.SetID(id);
  for (const RGSDistNode& node : nodes) pattern.AddNode(node);
  return pattern;
}

// type, frequency, fragmentation, distribution, overlay
RGSDistNode SurfNode(uint32_t type, int32_t distribution, int32_t fragmentation = 0) {
  return RGSDistNode(type, 0, fragmentation, distribution, true);
}

class SurfaceChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RGSConstant() = RGSConstantSupport();
    RGSRnd().Seed(4242);
    RGSRnd_ResetTestHook();
  }
  void TearDown() override {
    RGSRnd_ResetTestHook();
    RGSConstant() = RGSConstantSupport();
  }

  static void SetClumpHigh(int32_t high) {
    RGSPatternValues values = RGSConstant().GetPatternValueByType(2);
    values.SetClumpRange(0, high);
    RGSConstant().SetPatternValueByType(2, values);
  }
  static void SetSurface(uint32_t surface, const std::vector<RGSDistNode>& nodes) {
    RGSDistributionPattern pattern = SurfPattern(surface, nodes);
    RGSConstant().AddSurfacePattern(surface, pattern);
  }
  // A terrain chart of one surface everywhere, set by hand after it is
  // built over unassigned regions; the hook is reset afterwards.
  RGSTerrainChart& Terrain(LongPoint size, uint32_t surface) {
    regions = std::make_unique<SurfHandRegions>(size);
    terrain = std::make_unique<RGSTerrainChart>(regions.get(), size, 0, mission);
    for (int32_t y = 0; y < size.y; ++y)
      for (int32_t x = 0; x < size.x; ++x) terrain->SetCellSurface({x, y}, surface);
    RGSRnd_ResetTestHook();
    return *terrain;
  }
  int32_t CountTexture(const RGSSurfaceChart& chart, uint32_t texture) const {
    int32_t n = 0;
    for (int32_t y = 0; y < chart.size.y; ++y)
      for (int32_t x = 0; x < chart.size.x; ++x) n += chart.GetCellTexture({x, y}) == texture ? 1 : 0;
    return n;
  }

  RGSMissionTemplate mission;
  std::unique_ptr<SurfHandRegions> regions;
  std::unique_ptr<RGSTerrainChart> terrain;
};

TEST_F(SurfaceChartTest, TerrainDrawsTwicePerCellFromItsRegionsPatternAndAMissingPatternGivesNone) {
  const LongPoint size{6, 5};
  SurfHandRegions hand(size);
  // Columns 0-1 region A, 2-3 region B, 4-5 a region whose pattern is lost.
  const uint32_t columns[] = {kSurfRegionA, kSurfRegionA, kSurfRegionB, kSurfRegionB, kSurfRegionLost, kSurfRegionLost};
  for (int32_t y = 0; y < size.y; ++y)
    for (int32_t x = 0; x < size.x; ++x) hand.SetCellRegion({x, y}, columns[x]);
  mission.GetRegion(kSurfRegionA).SetRegionTerrainPattern(ZVMakeID("TPa "));
  mission.GetRegion(kSurfRegionB).SetRegionTerrainPattern(ZVMakeID("TPb "));
  mission.GetRegion(kSurfRegionLost).SetRegionTerrainPattern(ZVMakeID("TPx "));
  RGSDistributionPattern a = SurfPattern(ZVMakeID("TPa "), {SurfNode(kSurfGrass, 10)});
  RGSDistributionPattern b = SurfPattern(ZVMakeID("TPb "), {SurfNode(kSurfGrass, 0), SurfNode(kSurfRock, 100)});
  RGSConstant().AddTerrainPattern(0, a);
  RGSConstant().AddTerrainPattern(0, b);

  const RGSTerrainChart chart(&hand, size, 9, mission);
  // The randomizer's w x h draws, then one selection per cell, also where
  // the pattern is missing (it selects "NONE" after its draw).
  EXPECT_EQ(RGSRnd_DrawCount(), 2 * size.x * size.y);
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x) {
      const uint32_t want = x < 2 ? kSurfGrass : x < 4 ? kSurfRock : kSurfNone;
      EXPECT_EQ(chart.GetCellSurface({x, y}), want) << x << "," << y;
    }
  }
}

TEST_F(SurfaceChartTest, PatternsWithoutExactlyTwoNodesPaintTheParentWithoutSelectionDraws) {
  struct Case {
    const char* name;
    std::vector<RGSDistNode> nodes;
    uint32_t parent;
  };
  const Case cases[] = {
      {"one node", {SurfNode(kSurfParent, 10)}, kSurfParent},
      {"three nodes", {SurfNode(kSurfParent, 10), SurfNode(kSurfChild, 10), SurfNode(kSurfThird, 10)}, kSurfParent},
      {"missing pattern", {}, kSurfNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGSConstant() = RGSConstantSupport();
    if (!c.nodes.empty()) SetSurface(kSurfGrass, c.nodes);
    RGSTerrainChart& t = Terrain({9, 7}, kSurfGrass);
    const RGSSurfaceChart chart(&t, {9, 7}, 0);
    // The 3 x 2 coarse randomizer and two offset draws per coarse cell.
    EXPECT_EQ(RGSRnd_DrawCount(), 6 + 2 * 6);
    EXPECT_EQ(CountTexture(chart, c.parent), 9 * 7);
  }
}

TEST_F(SurfaceChartTest, AClumpTakesItsCentreAndKToSevenNeighbours) {
  // Clump range high 20 and parent fragmentation 10: k = 10 / 5 = 2.
  SetSurface(kSurfGrass, {SurfNode(kSurfParent, 10, 10), SurfNode(kSurfChild, 10)});
  SetClumpHigh(20);
  for (const int32_t sizeDraw : {0, 5}) {
    SCOPED_TRACE(sizeDraw);
    RGSTerrainChart& t = Terrain({9, 9}, kSurfGrass);
    RGSSurfaceChart chart(&t, {9, 9}, 0);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 9; ++x) chart.SetCellTexture({x, y}, kSurfParent);
    RGSRnd_ResetTestHook();
    // The size draw, then direction draws of 0: a taken direction moves on.
    std::vector<int32_t> answers{sizeDraw};
    answers.resize(9, 0);
    RGSRnd_ScriptAnswers(answers);
    chart.GrowClump({4, 4}, kSurfChild, RGSSurfaceChart::MaxClump());
    const int32_t neighbours = sizeDraw + 2;
    EXPECT_EQ(RGSRnd_DrawCount(), 1 + neighbours);
    EXPECT_EQ(CountTexture(chart, kSurfChild), 1 + neighbours);
    EXPECT_EQ(chart.GetCellTexture({4, 4}), kSurfChild);
    RGSRnd_ResetTestHook();
  }
}

TEST_F(SurfaceChartTest, ACentreTouchingAThirdTextureDoesNotGrow) {
  SetSurface(kSurfGrass, {SurfNode(kSurfParent, 10, 10), SurfNode(kSurfChild, 10)});
  RGSTerrainChart& t = Terrain({5, 5}, kSurfGrass);
  RGSSurfaceChart chart(&t, {5, 5}, 0);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) chart.SetCellTexture({x, y}, kSurfParent);
  chart.SetCellTexture({3, 1}, kSurfThird);  // the centre's upper-right neighbour
  RGSRnd_ResetTestHook();
  chart.GrowClump({2, 2}, kSurfChild, 20);
  EXPECT_EQ(RGSRnd_DrawCount(), 0);
  EXPECT_EQ(CountTexture(chart, kSurfChild), 0);
}

TEST_F(SurfaceChartTest, CleanUpTurnsALoneChildToParentAndALoneParentToChild) {
  // A 3 x 3 chart has one coarse cell; offsets 1, 1 put the centre at
  // (1, 1); a selection draw of 11 (of 20) picks the child. Maximum clump
  // 4 makes k the parent's fragmentation.
  SetClumpHigh(4);
  struct Case {
    int32_t fragmentation;
    uint32_t centre;  // after clean-up
    uint32_t west;
  };
  // k = 0 and a size draw of 0: the centre alone, which the clean-up turns
  // back. k = 7: directions 0..6, leaving the west cell the lone parent.
  const Case cases[] = {{0, kSurfParent, kSurfParent}, {7, kSurfChild, kSurfChild}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragmentation);
    RGSConstant().GetSurfacePatterns() = RGSSetOfDistPatterns();
    SetSurface(kSurfGrass, {SurfNode(kSurfParent, 10, c.fragmentation), SurfNode(kSurfChild, 10)});
    RGSTerrainChart& t = Terrain({3, 3}, kSurfGrass);
    RGSRnd_ScriptAnswers({0, 1, 1, 11, 0, 0, 0, 0, 0, 0, 0, 0});
    const RGSSurfaceChart chart(&t, {3, 3}, 0);
    EXPECT_EQ(chart.GetCellTexture({1, 1}), c.centre);
    EXPECT_EQ(chart.GetCellTexture({0, 1}), c.west);
    if (c.fragmentation == 7) {
      EXPECT_EQ(CountTexture(chart, kSurfChild), 9);
    }
    if (c.fragmentation == 0) {
      EXPECT_EQ(CountTexture(chart, kSurfParent), 9);
    }
  }
}

TEST_F(SurfaceChartTest, OnA128ChartTheLastColumnAndRowNeverHoldTheChild) {
  SetSurface(kSurfGrass, {SurfNode(kSurfParent, 1, 10), SurfNode(kSurfChild, 100)});
  SetClumpHigh(20);
  RGSTerrainChart& t = Terrain({128, 128}, kSurfGrass);
  const RGSSurfaceChart chart(&t, {128, 128}, 0);
  int32_t nearEdge = 0;
  for (int32_t i = 0; i < 128; ++i) {
    EXPECT_NE(chart.GetCellTexture({127, i}), kSurfChild) << i;
    EXPECT_NE(chart.GetCellTexture({i, 127}), kSurfChild) << i;
    nearEdge += chart.GetCellTexture({126, i}) == kSurfChild ? 1 : 0;
  }
  // The clumps do reach the edge, so the columns above are not empty by
  // chance.
  EXPECT_GT(nearEdge, 0);
}

TEST_F(SurfaceChartTest, ClumpBoundsFromDataNeitherDivideByZeroNorLoopForEver) {
  struct Case {
    int32_t maxClump;
    int32_t fragmentation;
  };
  // Maximum clump 2 or 0 counts as 4; k above 8 counts as 8, below 0 as 0.
  const Case cases[] = {{2, 100}, {0, 10}, {20, 100}, {-8, 10}, {20, -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxClump << " " << c.fragmentation);
    RGSConstant().GetSurfacePatterns() = RGSSetOfDistPatterns();
    SetSurface(kSurfGrass, {SurfNode(kSurfParent, 10, c.fragmentation), SurfNode(kSurfChild, 10)});
    SetClumpHigh(c.maxClump);
    RGSTerrainChart& t = Terrain({5, 5}, kSurfGrass);
    RGSSurfaceChart chart(&t, {5, 5}, 0);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 5; ++x) chart.SetCellTexture({x, y}, kSurfParent);
    RGSRnd_ResetTestHook();
    chart.GrowClump({2, 2}, kSurfChild, c.maxClump);
    const int32_t draws = RGSRnd_DrawCount();
    EXPECT_GE(draws, 1);
    EXPECT_LE(draws, 9);
    EXPECT_EQ(CountTexture(chart, kSurfChild), draws);
    if (c.fragmentation == 100) {
      EXPECT_EQ(CountTexture(chart, kSurfChild), 9);
    }
  }
}

}  // namespace
