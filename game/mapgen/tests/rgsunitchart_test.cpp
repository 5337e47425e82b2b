// The unit chart: each force's units on a grid in its sector. The grid's
// spacing and centring and the draws decide every map, so the tests build
// small templates in code and script the draws.

#include "rgsunitchart.h"

#include <gtest/gtest.h>

#include <vector>

#include "rgscharts_fixture.h"
#include "rgsforcechart.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"

namespace {

const uint32_t kUnitChartNone = ZVMakeID("NONE");
const uint32_t kUnitPat1 = ZVMakeID("UPt1");
const uint32_t kUnitPat2 = ZVMakeID("UPt2");
const uint32_t kUnitHut = ZVMakeID("UHut");
const uint32_t kUnitTower = ZVMakeID("UTwr");
const uint32_t kUnitWall = ZVMakeID("UWal");

class RGSUnitChartTest : public ::testing::Test {
 protected:
  void SetUp() override { RGSRnd_ResetTestHook(); }
  void TearDown() override { RGSRnd_ResetTestHook(); }

  // The force chart of that layout with the rotation drawn as given.
  RGSForceChart MakeForces(const RGSLayoutPattern& layout, int32_t rotation) {
    RGSRnd_ScriptAnswers({rotation});
    RGSForceChart forces(layout, mission, {5, 5}, 1);
    RGSRnd_ResetTestHook();
    return forces;
  }

  int32_t CountUnits(const RGSUnitChart& chart, int32_t size) {
    int32_t n = 0;
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) n += chart.GetCell({x, y})->value != kUnitChartNone ? 1 : 0;
    return n;
  }

  RGSMissionTemplate mission;
};

TEST_F(RGSUnitChartTest, GridSpacingAndCentringFollowTheSectorWidth) {
  struct Case {
    int32_t mapSize;
    int32_t resolution;
    int32_t rotation;
    LongPoint a, b, y;  // where units at "A", "B" and "Y" stand
  };
  // The force stands at "G": sector (1, 1) under both rotations used.
  const Case cases[] = {
      // 6 x 5 = 30 overhangs a 25-cell sector: 5, no margin.
      {128, 6, 0, {25, 25}, {30, 25}, {45, 45}},
      {128, 7, 0, {25, 25}, {30, 25}, {45, 45}},
      // 2 stays; the 10-cell grid starts (25 - 10) / 2 = 7 in.
      {128, 2, 0, {32, 32}, {34, 32}, {40, 40}},
      // 8 x 5 = 40 fits 51: 8, starting 5 in.
      {256, 8, 0, {56, 56}, {64, 56}, {88, 88}},
      // 4 x 5 = 20 overhangs 12: 3, starting one cell before the sector.
      {64, 4, 0, {11, 11}, {14, 11}, {23, 23}},
      // The force chart's symmetry turns the unit grid too: "B" is (0, 1).
      {128, 5, 4, {25, 25}, {25, 30}, {45, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mapSize << " cells, resolution " << c.resolution << ", rotation "
                                    << c.rotation);
    mission.GetUnitPatterns().AddPattern(RGSTestLayout(kUnitPat1, c.resolution,
                                                       {RGSTestNode(kUnitHut, {'A'}), RGSTestNode(kUnitTower, {'B'}),
                                                        RGSTestNode(kUnitWall, {'Y'})}));
    mission.GetPlayer(4).ClearForces();
    mission.GetPlayer(4).AddForce(0);
    const RGSForceChart forces = MakeForces(RGSTestLayout(kUnitPat2, 0, {RGSTestNode(kUnitPat1, {'G'})}), c.rotation);
    const RGSUnitChart chart(&forces, mission, {c.mapSize, c.mapSize}, 3);
    EXPECT_EQ(RGSRnd_DrawCount(), 0);
    EXPECT_EQ(*chart.GetCell(c.a), RGSCell(kUnitHut, 4));
    EXPECT_EQ(*chart.GetCell(c.b), RGSCell(kUnitTower, 4));
    EXPECT_EQ(*chart.GetCell(c.y), RGSCell(kUnitWall, 4));
    EXPECT_EQ(CountUnits(chart, c.mapSize), 3);
  }
}

TEST_F(RGSUnitChartTest, DrawsLairKeysAndTakenCells) {
  // Units with two places: the first free ones draw, a later one finds one
  // free place (no draw), the last none (dropped).
  mission.GetUnitPatterns().AddPattern(
      RGSTestLayout(kUnitPat1, 5, {RGSTestNode(kUnitHut, {'A', 'B'}), RGSTestNode(kUnitTower, {'A'})}));
  mission.GetUnitPatterns().AddPattern(RGSTestLayout(
      kUnitPat2, 5,
      {RGSTestNode(kUnitHut, {'A', 'B'}), RGSTestNode(kUnitTower, {'A', 'B'}), RGSTestNode(kUnitWall, {'A', 'B'})}));
  // Keys: node index x 1000 + unit index, kept only where the template
  // holds lair data. Key 2000 is not held.
  mission.GetLairs()[1] = RGSLairData();
  mission.GetLairs()[2001] = RGSLairData();
  mission.GetPlayer(2).AddForce(2);
  const RGSForceChart forces =
      MakeForces(RGSTestLayout(kUnitPat2, 0,
                               {RGSTestNode(kUnitPat1, {'A'}), RGSTestNode(kUnitPat1, {'F'}),
                                RGSTestNode(kUnitPat2, {'B'})}),
                 0);
  // Sectors go column by column: (0, 0), (0, 1), then (1, 0).
  RGSRnd_ScriptAnswers({1, 1, 0});
  const RGSUnitChart chart(&forces, mission, {128, 128}, 3);
  EXPECT_EQ(RGSRnd_DrawCount(), 3);
  EXPECT_EQ(chart.GetForceChart(), &forces);

  struct Unit {
    LongPoint cell;
    RGSCell value;
    int32_t lair;
  };
  const Unit units[] = {
      {{5, 0}, {kUnitHut, -1}, -1},      {{0, 0}, {kUnitTower, -1}, 1},   // sector (0, 0), node 0
      {{5, 25}, {kUnitHut, -1}, -1},     {{0, 25}, {kUnitTower, -1}, -1},  // sector (0, 1), node 1
      {{25, 0}, {kUnitHut, 2}, -1},      {{30, 0}, {kUnitTower, 2}, 2001},  // sector (1, 0); the wall is dropped
  };
  for (const Unit& u : units) {
    SCOPED_TRACE(testing::Message() << u.cell.x << "," << u.cell.y);
    EXPECT_EQ(*chart.GetCell(u.cell), u.value);
    EXPECT_EQ(chart.GetLair(u.cell), u.lair);
  }
  EXPECT_EQ(CountUnits(chart, 128), 6);
  EXPECT_EQ(chart.GetLair({1, 0}), -1);

  // A copy has lairs of its own.
  RGSUnitChart copy(chart);
  copy = chart;
  EXPECT_EQ(copy.GetLair({30, 0}), 2001);
  EXPECT_EQ(copy.GetForceChart(), &forces);
}

TEST_F(RGSUnitChartTest, PlacesOutsideANarrowMapAreDroppedBeforeTheDraw) {
  // 64 cells: 12-cell sectors, so resolution 5 becomes 3 and the grid of
  // sector (0, 0) starts at (-1, -1).
  mission.GetUnitPatterns().AddPattern(RGSTestLayout(kUnitPat1, 5,
                                                     {RGSTestNode(kUnitHut, {'A', 'G'}), RGSTestNode(kUnitTower, {'A'}),
                                                      RGSTestNode(kUnitWall, {'E', 'Y'})}));
  const RGSForceChart forces = MakeForces(RGSTestLayout(kUnitPat2, 0, {RGSTestNode(kUnitPat1, {'A'})}), 0);
  const RGSUnitChart chart(&forces, mission, {64, 64}, 3);
  EXPECT_EQ(RGSRnd_DrawCount(), 0);
  EXPECT_EQ(chart.GetCell({2, 2})->value, kUnitHut);
  EXPECT_EQ(chart.GetCell({11, 11})->value, kUnitWall);
  EXPECT_EQ(CountUnits(chart, 64), 2);
  for (const LongPoint p : {LongPoint{-1, 0}, LongPoint{64, 0}, LongPoint{0, 64}, LongPoint{0, -1}})
    EXPECT_EQ(chart.GetLair(p), -1) << p.x << "," << p.y;
}

TEST_F(RGSUnitChartTest, ExtremeResolutionsStayOnTheMap) {
  // Resolutions come from quest files.
  for (const int32_t resolution : {INT32_MIN, -7, 0, INT32_MAX}) {
    SCOPED_TRACE(resolution);
    mission.GetUnitPatterns().AddPattern(
        RGSTestLayout(kUnitPat1, resolution, {RGSTestNode(kUnitHut, {'A', 'Y'}), RGSTestNode(kUnitTower, {'M'})}));
    const RGSForceChart forces = MakeForces(RGSTestLayout(kUnitPat2, 0, {RGSTestNode(kUnitPat1, {'Y'})}), 0);
    const RGSUnitChart chart(&forces, mission, {128, 128}, 3);
    // The sanitizer build shows any overflow in the grid arithmetic.
    EXPECT_LE(CountUnits(chart, 128), 2);
  }
  EXPECT_EQ(RGSUnitChart::ResolveResolution(INT32_MAX, 25), 5);
  EXPECT_EQ(RGSUnitChart::ResolveResolution(6, 12), 3);
}

TEST_F(RGSUnitChartTest, FootprintNeedsFreeCellsInsideTheChart) {
  mission.GetUnitPatterns().AddPattern(RGSTestLayout(kUnitPat1, 5, {RGSTestNode(kUnitHut, {'A'})}));
  const RGSForceChart forces = MakeForces(RGSTestLayout(kUnitPat2, 0, {RGSTestNode(kUnitPat1, {'G'})}), 0);
  const RGSUnitChart chart(&forces, mission, {128, 128}, 3);  // a hut at (25, 25)
  struct Case {
    ZVLRect rect;  // right and bottom inclusive
    bool free;
  };
  const Case cases[] = {
      {{0, 0, 127, 24}, true},  {{20, 20, 25, 25}, false}, {{26, 25, 30, 30}, true},
      {{-1, 0, 3, 3}, false},   {{0, 0, 128, 3}, false},   {{0, 125, 3, 127}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart.CheckFootprint({}, &c.rect), c.free)
        << c.rect.left << "," << c.rect.top << " - " << c.rect.right << "," << c.rect.bottom;
  }
}

}  // namespace
