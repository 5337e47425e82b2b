// Landscape and map-object charts: the draws they make, clumps and their
// kept-free margins, the object budget and footprints the footprint
// service does not know.

#include "rgsmobjectchart.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "footprintrectmanager.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgslandscapechart.h"
#include "rgsmissiontemplate.h"
#include "rgsregion.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "zvfourcc.h"

namespace {

// Runs the map-object chart on hand-made maps and checks which cells it fills and how many random
// draws it takes, as a changed number of draws would shift what is drawn later from the same
// stream. The fixture puts small test data into the shared footprint service and constants. A
// region names a landscape pattern, a landscape cell holds an index into it, and that node leads
// to a map-object pattern with the unit to place. The three charts are built in that order, since
// later ones take pointers to earlier ones.
constexpr uint32_t kMobNone = ZVMakeID("NONE");
constexpr uint32_t kMobFoot = ZVMakeID("FOOT");
constexpr uint32_t kMobRegion = ZVMakeID("RgM ");
constexpr uint32_t kMobRegionLost = ZVMakeID("RgX ");  // its landscape pattern is in no set
constexpr uint32_t kMobLandscape = ZVMakeID("LPat");
constexpr uint32_t kMobTrees = ZVMakeID("MTre");     // map-object pattern, overlay
constexpr uint32_t kMobTreesFlat = ZVMakeID("MTrF");  // the same without overlay
constexpr uint32_t kMobClearing = ZVMakeID("MClr");
constexpr uint32_t kMobGhosts = ZVMakeID("MGst");
constexpr uint32_t kMobTree = ZVMakeID("Tree");   // unit types
constexpr uint32_t kMobGhost = ZVMakeID("Ghst");  // no image
constexpr uint32_t kMobRock = ZVMakeID("Rock");

// Landscape node indices of kMobLandscape.
enum MobNodeIndex : int32_t { kMobEmpty, kMobNothing, kMobTreeAlone, kMobClear, kMobFlatAlone, kMobGhostAlone };

// Footprints the test sets, in world units; other types have no image.
class MobFootprints : public FootprintRectManager {
 public:
  // Also checks its caller: a request with another set or direction than 8 and 0 fails the running
  // test. For an unlisted type it returns false and leaves the rectangle untouched.
  bool RectFromIMAGID(uint32_t imageID, ZVLRect* rect, uint32_t set, int32_t direction) override {
    EXPECT_EQ(set, 8u);
    EXPECT_EQ(direction, 0);
    const auto it = rects.find(imageID);
    if (it == rects.end()) return false;
    *rect = it->second;
    return true;
  }
  std::map<uint32_t, ZVLRect> rects;
};

class MobHandRegions : public RGSRegionChart {
 public:
  // The base class gets an empty pattern, and the loop then writes the region of all cells, so the
  // map does not depend on random draws.
  MobHandRegions(LongPoint size, uint32_t type) : RGSRegionChart(0, size, RGSDistributionPattern()) {
    for (int32_t y = 0; y < size.y; ++y)
      for (int32_t x = 0; x < size.x; ++x) SetCellRegion({x, y}, type);
  }
};

void MobAddPattern(RGSSetOfDistPatterns& set, uint32_t id, const std::vector<RGSDistNode>& nodes) {
  RGSDistributionPattern pattern;
  pattern.SetID(id);
  for (const RGSDistNode& node : nodes) pattern.AddNode(node);
  // Assigns over whatever the set holds under this id, so a test can replace a pattern made in
  // SetUp.
  set.GetPattern(id) = pattern;
}

// type, frequency, fragmentation, distribution, overlay
RGSDistNode MobNode(uint32_t type, int32_t fragmentation, bool overlay = true) {
  return RGSDistNode(type, 0, fragmentation, 10, overlay);
}

class MobjectChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    footprints = new MobFootprints;
    footprints->rects[kMobTree] = ZVLRect{0, 0, 31, 31};  // one cell
    FootprintRectManager::SetInstance(footprints);
    RGSConstant() = RGSConstantSupport();
    // The order must match MobNodeIndex, since landscape cells hold positions in this list: the
    // overlay trees come third and so have index 2. An entry put in the middle would shift those
    // behind it.
    MobAddPattern(RGSConstant().GetLandscapePatterns(), kMobLandscape,
                  {MobNode(ZVMakeID("Empt"), 5), MobNode(kMobNone, 5), MobNode(kMobTrees, 1),
                   MobNode(kMobClearing, 5), MobNode(kMobTreesFlat, 1), MobNode(kMobGhosts, 1)});
    MobAddPattern(RGSConstant().GetMobjectPatterns(), kMobTrees, {MobNode(kMobTree, 0, true)});
    MobAddPattern(RGSConstant().GetMobjectPatterns(), kMobTreesFlat, {MobNode(kMobTree, 0, false)});
    MobAddPattern(RGSConstant().GetMobjectPatterns(), kMobClearing, {MobNode(ZVMakeID("CLER"), 0)});
    MobAddPattern(RGSConstant().GetMobjectPatterns(), kMobGhosts, {MobNode(kMobGhost, 0)});
    mission.GetRegion(kMobRegion).SetRegionType(kMobRegion);
    mission.GetRegion(kMobRegion).SetRegionLandscapePattern(kMobLandscape);
    RGSRnd().Seed(777);
    RGSRnd_ResetTestHook();
  }
  void TearDown() override {
    RGSRnd_ResetTestHook();
    RGSConstant() = RGSConstantSupport();
    FootprintRectManager::Delete();
  }

  // Region, landscape (every cell the given node) and an empty map-object
  // chart of the size; the hook is reset afterwards.
  RGSMobjectChart& Charts(LongPoint size, int32_t node) {
    regions = std::make_unique<MobHandRegions>(size, kMobRegion);
    landscape = std::make_unique<RGSLandscapeChart>(regions.get(), size, 0, mission);
    for (int32_t y = 0; y < size.y; ++y)
      for (int32_t x = 0; x < size.x; ++x) landscape->SetCellMobjectIndex({x, y}, node);
    // The last argument is the object limit. With 0 the constructor places nothing, as the limit
    // lies below the reserve of 200, and the test makes its own calls on an empty chart.
    mobjects = std::make_unique<RGSMobjectChart>(mission, landscape.get(), regions.get(), size, 0, 0);
    // Building the landscape alone draws twice per cell, 288 times for 12 by 12, so the count has
    // to start again from 0 here.
    RGSRnd_ResetTestHook();
    return *mobjects;
  }

  RGSMissionTemplate mission;
  MobFootprints* footprints = nullptr;  // owned by the footprint service
  // Members are destroyed in reverse order, so the map-object chart goes before the landscape and
  // the landscape before the regions they were given pointers to.
  std::unique_ptr<MobHandRegions> regions;
  std::unique_ptr<RGSLandscapeChart> landscape;
  std::unique_ptr<RGSMobjectChart> mobjects;
};

TEST_F(MobjectChartTest, LandscapeDrawsTwicePerCellAndAMissingPatternGivesIndexZero) {
  const LongPoint size{6, 5};
  MobHandRegions hand(size, kMobRegion);
  for (int32_t y = 0; y < size.y; ++y) hand.SetCellRegion({5, y}, kMobRegionLost);
  mission.GetRegion(kMobRegionLost).SetRegionLandscapePattern(ZVMakeID("LPx "));
  const RGSLandscapeChart chart(&hand, size, 0, mission);
  // For 6 by 5 cells this is 60, with the column that has no pattern included: such a cell still
  // takes its two draws.
  EXPECT_EQ(RGSRnd_DrawCount(), 2 * size.x * size.y);
  bool someNonZero = false;
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x) {
      const int32_t index = chart.GetCellMobject({x, y});
      if (x == 5) {
        EXPECT_EQ(index, 0);
      } else {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 6);
        someNonZero = someNonZero || index != 0;
      }
    }
  }
  EXPECT_TRUE(someNonZero);
}

TEST_F(MobjectChartTest, ClumpDrawsByLandscapeNode) {
  struct Case {
    const char* name;
    int32_t node;
    int32_t draws;
    uint32_t centre;
  };
  // Here one draw is made as soon as the node leads to a map-object pattern, even if nothing is
  // placed in the end, as with the clearing and the type without image.
  const Case cases[] = {
      {"Empt", kMobEmpty, 0, kMobNone},
      {"NONE", kMobNothing, 0, kMobNone},
      {"clearing: its draw only, no members", kMobClear, 1, kMobNone},
      {"fragmentation 1: the centre alone", kMobTreeAlone, 1, kMobTree},
      {"a type without image is not placed", kMobGhostAlone, 1, kMobNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGSMobjectChart& chart = Charts({12, 12}, c.node);
    int32_t count = 0;
    chart.ProcessClump(mission, {6, 6}, count, 750);
    EXPECT_EQ(RGSRnd_DrawCount(), c.draws);
    EXPECT_EQ(chart.GetCellMobject({6, 6}), c.centre);
    EXPECT_EQ(count, c.centre == kMobNone ? 0 : 1);
    if (c.centre == kMobNone) {
      EXPECT_EQ(chart.GetCellMobject({5, 6}), kMobNone);
    }
  }
}

TEST_F(MobjectChartTest, ACentreOnAMarginCellStartsNoClump) {
  RGSMobjectChart& chart = Charts({12, 12}, kMobTreeAlone);
  chart.SetCellMobject({6, 6}, kMobFoot);
  int32_t count = 0;
  chart.ProcessClump(mission, {6, 6}, count, 750);
  // The occupied centre is noticed before the first draw, so such a cell does not move the random
  // stream on.
  EXPECT_EQ(RGSRnd_DrawCount(), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(chart.GetCellMobject({5, 6}), kMobNone);
}

TEST_F(MobjectChartTest, AnObjectKeepsA9By9SquareClippedAtTheEdgeAndOverlayKeepsWhatStoodThere) {
  for (const bool overlay : {true, false}) {
    SCOPED_TRACE(overlay);
    RGSMobjectChart& chart = Charts({12, 12}, overlay ? kMobTreeAlone : kMobFlatAlone);
    chart.SetCellMobject({3, 3}, kMobRock);
    int32_t count = 0;
    chart.ProcessClump(mission, {1, 1}, count, 750);
    EXPECT_EQ(count, 1);
    for (int32_t y = 0; y < 12; ++y) {
      for (int32_t x = 0; x < 12; ++x) {
        // The one-cell tree keeps 4 cells free on either side, 9 in all. Around (1, 1) that spans
        // -3 to 5, of which 0 to 5 lie on the chart. The rock at (3, 3) falls inside it.
        uint32_t want = x <= 5 && y <= 5 ? kMobFoot : kMobNone;
        if (x == 1 && y == 1) want = kMobTree;
        if (x == 3 && y == 3 && overlay) want = kMobRock;
        EXPECT_EQ(chart.GetCellMobject({x, y}), want) << x << "," << y;
      }
    }
  }
}

TEST_F(MobjectChartTest, ModifyPointDrawsTwiceAndMovesByDirection) {
  RGSMobjectChart& chart = Charts({12, 12}, kMobTreeAlone);
  struct Case {
    int32_t direction;
    LongPoint want;  // from (6, 6) with a = 2, b = 3
  };
  // Scripted answers 1 and 2 become a = 2 and b = 3, one more than drawn. Sideways steps use a, so
  // direction 4 gives 6 + 2 = 8. Straight up also uses a (6 - 2 = 4), while the other vertical
  // steps use b (6 + 3 = 9 in direction 6).
  const Case cases[] = {{0, {6, 6}}, {1, {4, 3}}, {2, {6, 4}}, {3, {8, 3}}, {4, {8, 6}},
                        {5, {8, 9}}, {6, {6, 9}}, {7, {4, 9}}, {8, {4, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    RGSRnd_ResetTestHook();
    RGSRnd_ScriptAnswers({1, 2});
    EXPECT_EQ(chart.ModifyPoint(c.direction, {6, 6}), c.want);
    EXPECT_EQ(RGSRnd_DrawCount(), 2);
  }
  // Clamped into the chart: direction 4 at width - 2 with a = 4.
  RGSRnd_ScriptAnswers({3, 0});
  // The unclamped x would be 10 + 4 = 14; the last column is 11.
  EXPECT_EQ(chart.ModifyPoint(4, {10, 5}), (LongPoint{11, 5}));
  RGSRnd_ScriptAnswers({3, 3});
  EXPECT_EQ(chart.ModifyPoint(1, {2, 1}), (LongPoint{0, 0}));
}

TEST_F(MobjectChartTest, TheBudgetKeeps200InReserve) {
  // One landscape node: clumps of up to 20 trees.
  MobAddPattern(RGSConstant().GetLandscapePatterns(), kMobLandscape, {MobNode(kMobTrees, 20)});
  struct Case {
    int32_t maxObjects;
    int32_t low, high;
  };
  // The clump whose centre reaches 550 still makes one member attempt.
  const Case cases[] = {{750, 550, 551}, {200, 0, 0}, {-5, 0, 0}};
  // Of 750 objects 550 may be used, and one last member can bring that to 551. Limits of 200 and
  // -5 leave nothing, so no clump is started.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxObjects);
    const LongPoint size{128, 128};
    MobHandRegions hand(size, kMobRegion);
    RGSLandscapeChart land(&hand, size, 0, mission);
    RGSRnd_ResetTestHook();
    const RGSMobjectChart chart(mission, &land, &hand, size, 0, c.maxObjects);
    EXPECT_GE(chart.GetPlacedCount(), c.low);
    EXPECT_LE(chart.GetPlacedCount(), c.high);
    int32_t trees = 0;
    for (int32_t y = 0; y < size.y; ++y)
      for (int32_t x = 0; x < size.x; ++x) trees += chart.GetCellMobject({x, y}) == kMobTree ? 1 : 0;
    // The count is of placements and not of trees still standing, so the chart may show fewer.
    EXPECT_LE(trees, chart.GetPlacedCount());
    if (c.high == 0) {
      EXPECT_EQ(RGSRnd_DrawCount(), size.x * size.y);  // the randomizer only
    }
    if (c.high > 0) {
      EXPECT_GT(trees, 400);
    }
  }
}

}  // namespace
