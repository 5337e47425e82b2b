// The fractal height chart: diamond-square levels against a plain replica
// of the stream, the passes per fractal setting over a region chart filled
// by hand, the edge rows and the refused map sizes.

#include "rgsfractalchart.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ge_level.h"
#include "glrandom.h"
#include "isocamera.h"
#include "map_support.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsfractalsettings.h"
#include "rgsmissiontemplate.h"
#include "rgsregion.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kFracOne = 65536;  // 1.0
constexpr int32_t kFracUngenerated = -kFracOne;
constexpr uint32_t kFracSetA = ZVMakeID("FrcA");
constexpr uint32_t kFracSetB = ZVMakeID("FrcB");
constexpr uint32_t kFracSetOff = ZVMakeID("FrcC");  // named by no pattern region
constexpr uint32_t kFracRegA = ZVMakeID("RgnA");
constexpr uint32_t kFracRegA2 = ZVMakeID("RgnD");  // a second region on settings A
constexpr uint32_t kFracRegB = ZVMakeID("RgnB");
constexpr uint32_t kFracRegSector = ZVMakeID("RgnS");  // in the chart, not in the pattern
constexpr uint32_t kFracPattern = ZVMakeID("RPat");
constexpr uint32_t kFracState = 0x1234567u;

zvFixed FracFixed(int32_t raw) { return zvFixed::FromRaw(raw); }

// A region chart whose cells the test sets.
class FracHandRegions : public RGSRegionChart {
 public:
  FracHandRegions(LongPoint size, const RGSDistributionPattern& pattern) : RGSRegionChart(0, size, pattern) {}
};

class FractalChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = std::make_unique<IsoCamera>(55, 45, 1.0f);
    gpIsoCamera = camera.get();
    RGSConstant() = RGSConstantSupport();
    AddSettings(kFracSetA, 10);
    AddSettings(kFracSetB, 20);
    AddSettings(kFracSetOff, 5);
    AddRegion(kFracRegA, kFracSetA);
    AddRegion(kFracRegA2, kFracSetA);
    AddRegion(kFracRegB, kFracSetB);
    AddRegion(kFracRegSector, kFracSetOff);
    SetStreamState(kFracState);
    RGSRnd_ResetTestHook();
  }
  void TearDown() override {
    RGSRnd_ResetTestHook();
    RGSConstant() = RGSConstantSupport();
    gpIsoCamera = nullptr;
  }

  static void SetStreamState(uint32_t state) {
    RGSRnd().mSeed = state;
    RGSRnd().mState = state;
  }
  static void AddSettings(uint32_t id, int32_t maxOffset) {
    RGSFractalSettings s;  // scale of "0.840896"
    s.SetID(id);
    s.SetMaxOffset(FracFixed(maxOffset * kFracOne));
    RGSConstant().AddFractalSettings(s);
  }
  void AddRegion(uint32_t type, uint32_t settings) {
    RGSRegion r(type, "r", 0, 0, ZVMakeID("NONE"), ZVMakeID("NONE"), settings);
    mission.AddRegion(type, r);
  }
  void SetPattern(const std::vector<uint32_t>& regionTypes) {
    RGSDistributionPattern p;
    p.SetID(kFracPattern);
    for (uint32_t t : regionTypes) p.AddNode(RGSDistNode(t, 1, 0, 10, false));
    mission.AddRegionPattern(kFracPattern, p);
    mission.SetRegionPatternID(kFracPattern);
  }
  // Cells left of column `split` hold left, the others right.
  std::unique_ptr<FracHandRegions> Regions(int32_t n, int32_t split, uint32_t left, uint32_t right) {
    auto chart = std::make_unique<FracHandRegions>(LongPoint{n, n}, mission.GetRegionPattern(kFracPattern));
    for (int32_t y = 0; y < n; ++y)
      for (int32_t x = 0; x < n; ++x) chart->SetCellRegion(LongPoint{x, y}, x < split ? left : right);
    return chart;
  }
  static std::unique_ptr<GE_Level> Level(int32_t w, int32_t h) {
    return std::make_unique<GE_Level>(w * 32, h * 32, 0, nullptr);
  }
  static std::vector<int32_t> Heights(const Map* map) {
    std::vector<int32_t> out;
    for (int32_t y = 0; y < map->VertexYCount(); ++y)
      for (int32_t x = 0; x < map->VertexXCount(); ++x) out.push_back(map->Vertex(x, y)->height.v);
    return out;
  }
  // One pass of a setting over a fresh -1.0 map.
  static void OnePass(Map* map, int32_t maxOffset) {
    map->SetAllHeight(-1);
    const ZVLRect area{0, 0, map->CellXCount(), map->CellYCount()};
    RGSFractalSettings s;
    ASSERT_TRUE(RGSFractalChart::RecursiveFractalSquare(map, &area, area.right, area.bottom, s.GetHurstScale(),
                                                        FracFixed(maxOffset)));
  }

  std::unique_ptr<IsoCamera> camera;
  RGSMissionTemplate mission;
};

TEST(FractalClipHeight, ClampsToZeroAndAThousand) {
  struct Case {
    int32_t in, out;
  } cases[] = {{-kFracOne, 0}, {-1, 0}, {0, 0}, {500 * kFracOne + 3, 500 * kFracOne + 3},
               {1000 * kFracOne, 1000 * kFracOne}, {1000 * kFracOne + 1, 1000 * kFracOne}};
  for (const Case& c : cases) {
    zvFixed h = FracFixed(c.in);
    ClipHeight(h);
    EXPECT_EQ(h.v, c.out) << c.in;
  }
}

// The first diamond step: the centre averages four -1.0 corners as none
// and adds RandomN (10000) / 1000 whole units. The first square vertex,
// (n/2, 0), averages both top corners' -1.0 and the centre.
TEST_F(FractalChartTest, FirstLevelAveragesAndDisplacement) {
  auto level = Level(16, 16);
  Map* map = level->GetMap();
  RGSRnd_ScriptAnswers({9999, 0});
  OnePass(map, 10 * kFracOne);
  EXPECT_EQ(map->Vertex(8, 8)->height.v, 9 * kFracOne);
  EXPECT_EQ(map->Vertex(8, 0)->height.v, (9 - 2) * kFracOne / 3);

  // Unscripted, the centre's bound is 10000 and the next level's 8408.
  SetStreamState(kFracState);
  RGSRnd_ResetTestHook();
  GLRandom replica{kFracState, kFracState};
  OnePass(map, 10 * kFracOne);
  EXPECT_EQ(map->Vertex(8, 8)->height.v, replica.RandomN(10000) / 1000 * kFracOne);
  const int32_t centre = map->Vertex(8, 8)->height.v;
  const int32_t lift = replica.RandomN(8408) / 1000 * kFracOne;
  EXPECT_EQ(map->Vertex(8, 0)->height.v, std::max(0, (centre - 2 * kFracOne) / 3 + lift));
}

// One draw per generated vertex; only the corners stay -1.0.
TEST_F(FractalChartTest, OnePassDrawsOncePerVertex) {
  for (int32_t n : {1, 2, 16, 64}) {
    auto level = Level(n, n);
    RGSRnd_ResetTestHook();
    OnePass(level->GetMap(), 10 * kFracOne);
    EXPECT_EQ(RGSRnd_DrawCount(), (n + 1) * (n + 1) - 4) << n;
    int32_t left = 0;
    for (int32_t h : Heights(level->GetMap())) {
      if (h == kFracUngenerated) ++left;
      else EXPECT_TRUE(h >= 0 && h <= 1000 * kFracOne) << h;
    }
    EXPECT_EQ(left, 4) << n;
  }
}

// Below 1.0 the bound is 999 or less: nothing is added, so everything
// averages to 0. Past 32.767 the bound stays 32767 instead of wrapping.
TEST_F(FractalChartTest, DisplacementRangeEnds) {
  auto level = Level(16, 16);
  Map* map = level->GetMap();
  OnePass(map, 65470);  // 0.999: bound 998
  for (int32_t h : Heights(map)) EXPECT_TRUE(h == 0 || h == kFracUngenerated) << h;

  for (int32_t offset : {33, 40, 32767}) {
    SetStreamState(kFracState);
    GLRandom replica{kFracState, kFracState};
    OnePass(map, offset * kFracOne);
    EXPECT_EQ(map->Vertex(8, 8)->height.v, replica.RandomN(32767) / 1000 * kFracOne) << offset;
  }
}

// The averages on a map: -1.0 diagonals add nothing yet the sum goes by 4;
// in-line neighbours inside the map count, -1.0 ones included.
TEST_F(FractalChartTest, AveragesOnTheMap) {
  auto level = Level(4, 4);
  Map* map = level->GetMap();
  map->SetAllHeight(8);
  map->Vertex(0, 0)->height.v = kFracUngenerated;
  map->Vertex(2, 0)->height.v = 2 * kFracOne;
  EXPECT_EQ(RGSFractalChart::AvgHeightDiagonals(map, 2, 2, 2).v, 3 * 8 * kFracOne / 4);
  EXPECT_EQ(RGSFractalChart::AvgHeightDiagonals(map, 1, 1, 1).v, (2 * 8 + 2) * kFracOne / 4);
  EXPECT_EQ(RGSFractalChart::AvgHeightAdjacents(map, 1, 0, 1).v, (8 + 2 - 1) * kFracOne / 3);
  EXPECT_EQ(RGSFractalChart::AvgHeightAdjacents(map, 0, 2, 2).v, (8 - 1 + 8) * kFracOne / 3);
  EXPECT_EQ(RGSFractalChart::AvgHeightAdjacents(map, 2, 2, 2).v, (2 + 8 + 8 + 8) * kFracOne / 4);
}

// Steps that cannot halve down to 1, or squares off the grid, are refused
// before anything is read or drawn.
TEST_F(FractalChartTest, RecursionRefusesUnequalOrOddSteps) {
  auto level = Level(8, 8);
  struct Case {
    ZVLRect area;
    int32_t sx, sy;
  };
  const Case cases[] = {{{0, 0, 8, 8}, 6, 6},  {{0, 0, 8, 8}, 8, 4},   {{0, 0, 8, 8}, 0, 0},
                        {{0, 0, 8, 8}, -2, -2}, {{0, 0, 16, 16}, 16, 16}, {{2, 2, 8, 8}, 4, 4},
                        {{-4, 0, 4, 4}, 4, 4}};
  for (const Case& c : cases) {
    EXPECT_FALSE(RGSFractalChart::RecursiveFractalSquare(level->GetMap(), &c.area, c.sx, c.sy, FracFixed(kFracOne),
                                                         FracFixed(kFracOne)))
        << c.area.left << "," << c.area.right << " step " << c.sx << "," << c.sy;
    EXPECT_EQ(RGSRnd_DrawCount(), 0);
  }
}

// Regions that share settings A make one pass that clears nothing. The
// whole chart then lowers the top and bottom rows; nothing else draws.
TEST_F(FractalChartTest, SharedSettingsMakeOnePass) {
  SetPattern({kFracRegA, kFracRegA2});
  auto regions = Regions(16, 5, kFracRegA, kFracRegA2);
  auto level = Level(16, 16);
  Map* map = level->GetMap();
  RGSFractalChart chart(*regions, kFracPattern, level.get(), LongPoint{16, 16}, 0, zvFixed{}, mission);
  EXPECT_EQ(chart.GetError(), 0);
  EXPECT_EQ(RGSRnd_DrawCount(), 17 * 17 - 4);
  for (int32_t x = 0; x <= 16; ++x) {
    EXPECT_EQ(map->Vertex(x, 0)->height.v, 0) << x;
    EXPECT_EQ(map->Vertex(x, 16)->height.v, 0) << x;
  }
  // (Heights near the left and right corners may end a little below 0:
  // the first smoothing starts from the corners while they are still -1.0.)

  // The passes alone equal one plain pass of A.
  auto plain = Level(16, 16);
  SetStreamState(kFracState);
  OnePass(plain->GetMap(), 10 * kFracOne);
  SetStreamState(kFracState);
  ASSERT_TRUE(chart.GenerateFractalPasses(map));
  EXPECT_EQ(Heights(map), Heights(plain->GetMap()));
}

// Settings A then B over cells split at column 5, with sector cells
// (settings outside the pattern) at columns 12 and up.
TEST_F(FractalChartTest, LaterSettingsRegenerateOnlyTheirCells) {
  SetPattern({kFracRegA, kFracRegB, kFracRegA2});
  auto regions = Regions(16, 5, kFracRegA, kFracRegB);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 12; x < 16; ++x) regions->SetCellRegion(LongPoint{x, y}, kFracRegSector);
  auto level = Level(16, 16);
  Map* map = level->GetMap();
  RGSFractalChart chart(*regions, kFracPattern, level.get(), LongPoint{16, 16}, 0, zvFixed{}, mission);

  auto passA = Level(16, 16);
  SetStreamState(kFracState);
  OnePass(passA->GetMap(), 10 * kFracOne);
  const std::vector<int32_t> heightsA = Heights(passA->GetMap());

  // After pass A the top-left vertices of B's cells are -1.0 again.
  chart.ClearUngeneratedFractalRegion(passA->GetMap(), kFracSetB);
  int32_t cleared = 0;
  for (int32_t y = 0; y <= 16; ++y)
    for (int32_t x = 0; x <= 16; ++x) {
      const bool inB = x >= 5 && x < 12 && y < 16;
      EXPECT_EQ(passA->GetMap()->Vertex(x, y)->height.v == kFracUngenerated, inB || (x % 16 == 0 && y % 16 == 0))
          << x << "," << y;
      cleared += inB;
    }

  // Pass B restarts from the saved state and changes only those vertices;
  // the stream goes on from where pass B left it.
  SetStreamState(kFracState);
  RGSRnd_ResetTestHook();
  ASSERT_TRUE(chart.GenerateFractalPasses(map));
  EXPECT_EQ(RGSRnd_DrawCount(), 17 * 17 - 4 + cleared);
  GLRandom replica{kFracState, kFracState};
  for (int32_t i = 0; i < cleared; ++i) replica.RandomN(2);
  EXPECT_EQ(RGSRnd().mState, replica.mState);
  int32_t changed = 0;
  for (int32_t y = 0; y <= 16; ++y)
    for (int32_t x = 0; x <= 16; ++x) {
      const int32_t h = map->Vertex(x, y)->height.v;
      if (x >= 5 && x < 12 && y < 16) {
        EXPECT_NE(h, kFracUngenerated);
        changed += h != heightsA[static_cast<size_t>(y * 17 + x)];
      } else {
        EXPECT_EQ(h, heightsA[static_cast<size_t>(y * 17 + x)]) << x << "," << y;
      }
    }
  EXPECT_GT(changed, 0);  // B's offset of 20 shapes them otherwise
}

// A saved state of 0 is restored as 0, not taken as a clock seed.
TEST_F(FractalChartTest, SavedStateZeroRepeats) {
  SetPattern({kFracRegA, kFracRegB});
  auto regions = Regions(16, 8, kFracRegA, kFracRegB);
  auto level = Level(16, 16);
  Map* map = level->GetMap();
  RGSFractalChart chart(*regions, kFracPattern, level.get(), LongPoint{16, 16}, 0, zvFixed{}, mission);
  std::vector<int32_t> runs[2];
  for (auto& run : runs) {
    SetStreamState(0);
    ASSERT_TRUE(chart.GenerateFractalPasses(map));
    run = Heights(map);
  }
  EXPECT_EQ(runs[0], runs[1]);
  auto plain = Level(16, 16);
  SetStreamState(0);
  OnePass(plain->GetMap(), 10 * kFracOne);
  EXPECT_EQ(map->Vertex(4, 4)->height.v, plain->GetMap()->Vertex(4, 4)->height.v);
}

// A map that is not square with a power-of-two side ends the chart with
// the error before anything is written or drawn.
TEST_F(FractalChartTest, RefusedMapSizeWritesNothing) {
  SetPattern({kFracRegA});
  for (auto [w, h] : {std::pair{96, 96}, {128, 64}}) {
    auto regions = Regions(w, w, kFracRegA, kFracRegA);
    auto level = Level(w, h);
    Map* map = level->GetMap();
    map->SetAllHeight(7);
    const uint8_t light = map->Vertex(3, 3)->light;
    RGSRnd_ResetTestHook();
    RGSFractalChart chart(*regions, kFracPattern, level.get(), LongPoint{w, h}, 0, zvFixed{}, mission);
    EXPECT_EQ(chart.GetError(), kRGSFractalBadMapSize) << w << "x" << h;
    EXPECT_EQ(RGSRnd_DrawCount(), 0);
    for (int32_t v : Heights(map)) ASSERT_EQ(v, 7 * kFracOne);
    EXPECT_EQ(map->Vertex(3, 3)->light, light);
  }
}

}  // namespace
