// Checksums of the later generation stages at 128 cells, from the fixed
// stage world (testsupport/rgsstages_world.h), its constant set and one
// stream state. The values were taken once every chart's own tests
// passed; any change to them changes every map the generator makes, so a
// new value needs a stated reason in the commit that sets it.

#include <gtest/gtest.h>

#include <cstdint>

#include "map_support.h"
#include "rgscellchart.h"
#include "rgsrnd.h"
#include "rgsstages_world.h"
#include "zvcrc32.h"

namespace {

constexpr int32_t kGoldenSide = 128;
constexpr uint32_t kGoldenState = 0x13579BDu;

struct GoldenSums {
  uint32_t terrain, surface, landscape, mobjects, heights, streamAfter;
  bool operator==(const GoldenSums&) const = default;
};

uint32_t GoldenChartSum(const RGSCellChart& chart) {
  ZVCRC32 crc;
  for (int32_t y = 0; y < chart.size.y; ++y)
    for (int32_t x = 0; x < chart.size.x; ++x) {
      const RGSCell* cell = chart.GetCell(LongPoint{x, y});
      crc.AddDWORD(cell->value);
      crc.AddDWORD(static_cast<uint32_t>(cell->owner));
    }
  return crc.GetCRC();
}

int32_t GoldenCount(const RGSCellChart& chart, uint32_t value) {
  int32_t n = 0;
  for (int32_t y = 0; y < chart.size.y; ++y)
    for (int32_t x = 0; x < chart.size.x; ++x) n += chart.GetCell(LongPoint{x, y})->value == value;
  return n;
}

GoldenSums GoldenRun() {
  RGSConstant() = rgsstages::ConstantSet();
  RGSRnd().mSeed = kGoldenState;
  RGSRnd().mState = kGoldenState;
  const rgsstages::Run run(kGoldenSide);
  EXPECT_EQ(run.fractal->GetError(), 0);
  // The world reaches every kind of result, so the sums cover them.
  EXPECT_GT(GoldenCount(*run.surface, ZVMakeID("Tgr2")), 0);
  EXPECT_GT(GoldenCount(*run.mobjects, ZVMakeID("Tre1")), 0);
  EXPECT_GT(GoldenCount(*run.mobjects, ZVMakeID("Roc1")), 0);
  EXPECT_GT(GoldenCount(*run.mobjects, ZVMakeID("FOOT")), 0);
  EXPECT_EQ(GoldenCount(*run.mobjects, ZVMakeID("Unk1")), 0);
  ZVCRC32 heights;
  const Map* map = run.level->GetMap();
  for (int32_t y = 0; y < map->VertexYCount(); ++y)
    for (int32_t x = 0; x < map->VertexXCount(); ++x)
      heights.AddDWORD(static_cast<uint32_t>(map->Vertex(x, y)->height.v));
  GoldenSums sums{GoldenChartSum(*run.terrain),
                  GoldenChartSum(*run.surface),
                  GoldenChartSum(*run.landscape),
                  GoldenChartSum(*run.mobjects),
                  heights.GetCRC(),
                  RGSRnd().mState};
  RGSConstant() = RGSConstantSupport();
  return sums;
}

TEST(RGSStagesGolden, ChartsAndHeightsKeepTheirChecksums) {
  const rgsstages::Services services;
  const GoldenSums first = GoldenRun();
  const GoldenSums kept{638065286u, 849866867u, 154615492u, 4085119402u, 1045748304u, 30764937u};
  EXPECT_EQ(first.terrain, kept.terrain);
  EXPECT_EQ(first.surface, kept.surface);
  EXPECT_EQ(first.landscape, kept.landscape);
  EXPECT_EQ(first.mobjects, kept.mobjects);
  EXPECT_EQ(first.heights, kept.heights);
  EXPECT_EQ(first.streamAfter, kept.streamAfter);
  EXPECT_TRUE(GoldenRun() == first);
}

}  // namespace
