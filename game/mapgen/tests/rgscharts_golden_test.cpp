// The first three generation stages together, from one template written in
// code and one stream state: the charts and the draws each stage makes are
// part of every generated map, so they are pinned as golden values. A
// change to them needs a stated reason (it changes the maps of every
// saved quest seed).

#include <gtest/gtest.h>

#include <cstdint>

#include "rgscharts_fixture.h"
#include "rgsforcechart.h"
#include "rgsmissiontemplate.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "rgsunitchart.h"
#include "zvcrc32.h"

namespace {

const uint32_t kGoldenCastle = ZVMakeID("CAST");
const uint32_t kGoldenLair = ZVMakeID("LAIR");

RGSMissionTemplate GoldenTemplate() {
  RGSMissionTemplate m;
  m.SetSeed(99);
  m.GetPlayer(0).AddForce(0);
  m.GetPlayer(7).AddForce(1);
  m.GetPlayer(7).AddForce(2);

  RGSLayoutPattern castle = RGSTestLayout(
      kGoldenCastle, 6, {RGSTestNode(ZVMakeID("UVa1"), {'M', 'G', 'H'}), RGSTestNode(ZVMakeID("UVb1"), {'A', 'E', 'U'})});
  m.GetUnitPatterns().AddPattern(castle);
  RGSLayoutPattern lair = RGSTestLayout(kGoldenLair, 2, {RGSTestNode(ZVMakeID("MVo1"), {'M'})});
  lair.SetRegionID(ZVMakeID("SWMP"));
  lair.SetTerrainOverride(true);
  m.GetUnitPatterns().AddPattern(lair);

  RGSLayoutPattern forces = RGSTestLayout(ZVMakeID("FORC"), 6,
                                          {RGSTestNode(kGoldenCastle, {'M'}), RGSTestNode(kGoldenLair, {'A', 'Y'}),
                                           RGSTestNode(kGoldenLair, {'E', 'U'})});
  m.GetForcePatterns().AddPattern(forces);
  m.SetForcePatternID(forces.GetID());

  RGSDistributionPattern regions;
  regions.SetID(ZVMakeID("RPAT"));
  regions.AddNode(RGSDistNode(ZVMakeID("GRAS"), 0, 2, 10, true));
  regions.AddNode(RGSDistNode(ZVMakeID("ROCK"), 0, 0, 5, true));
  regions.AddNode(RGSDistNode(ZVMakeID("SAND"), 0, 1, 3, true));
  m.AddRegionPattern(regions.GetID(), regions);
  m.SetRegionPatternID(regions.GetID());
  return m;
}

// CRC-32 over every cell's value and owner, row by row, little-endian.
uint32_t ChartChecksum(const RGSCellChart& chart) {
  uint32_t crc = 0xFFFFFFFFu;
  for (int32_t y = 0; y < chart.size.y; ++y)
    for (int32_t x = 0; x < chart.size.x; ++x) {
      const RGSCell* cell = chart.GetCell(LongPoint{x, y});
      const uint32_t words[2] = {cell->value, static_cast<uint32_t>(cell->owner)};
      uint8_t bytes[8];
      for (int32_t i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
      crc = DoBufferCRC(8, crc, bytes);
    }
  return crc;
}

struct GoldenRun {
  uint32_t force, unit, region;
  int32_t forceDraws, unitDraws, regionDraws;
  int32_t unassigned;
  int32_t swamp;  // cells of the lairs' own region
};

GoldenRun BuildAll() {
  RGSMissionTemplate mission = GoldenTemplate();
  RGSRnd_ResetTestHook();
  RGSRnd().Seed(20261215);
  const LongPoint size{128, 128};
  GoldenRun run{};
  RGSForceChart force(mission.GetForcePattern(), mission, LongPoint{5, 5}, mission.GetSeed());
  run.forceDraws = RGSRnd_DrawCount();
  const RGSUnitChart units(&force, mission, size, mission.GetSeed());
  run.unitDraws = RGSRnd_DrawCount() - run.forceDraws;
  const RGSRegionChart regions(mission, mission.GetRegionPattern(), force, size, mission.GetSeed());
  run.regionDraws = RGSRnd_DrawCount() - run.forceDraws - run.unitDraws;
  run.force = ChartChecksum(force);
  run.unit = ChartChecksum(units);
  run.region = ChartChecksum(regions);
  for (int32_t y = 0; y < size.y; ++y)
    for (int32_t x = 0; x < size.x; ++x) {
      run.unassigned += regions.GetCellRegion(LongPoint{x, y}) == ZVMakeID("NONE");
      run.swamp += regions.GetCellRegion(LongPoint{x, y}) == ZVMakeID("SWMP");
    }
  RGSRnd_ResetTestHook();
  return run;
}

TEST(RGSChartsGoldenTest, TheFirstThreeStagesRepeatAndMatchTheirGoldenValues) {
  const GoldenRun first = BuildAll();
  const GoldenRun second = BuildAll();
  EXPECT_EQ(first.unassigned, 0);
  EXPECT_GE(first.swamp, 2 * 25 * 25);  // two lair sectors filled before growth
  EXPECT_EQ(first.force, second.force);
  EXPECT_EQ(first.unit, second.unit);
  EXPECT_EQ(first.region, second.region);
  EXPECT_EQ(first.regionDraws, second.regionDraws);

  // The rotation and the two lair nodes' sectors; one draw per unit with
  // two or more free cells; the two randomizers (144 + 16384 draws) and
  // two or one per growth step.
  EXPECT_EQ(first.forceDraws, 3);
  EXPECT_EQ(first.unitDraws, 2);
  EXPECT_EQ(first.regionDraws, 51163);
  EXPECT_EQ(first.force, 0x3f54576au);
  EXPECT_EQ(first.unit, 0xeb8f64a0u);
  EXPECT_EQ(first.region, 0x0befb2fdu);
}

}  // namespace
