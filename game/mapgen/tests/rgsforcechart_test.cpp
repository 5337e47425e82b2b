// The force chart: which force stands in which sector. Its draws decide
// every map, so the tests script them and count them.

#include "rgsforcechart.h"

#include <gtest/gtest.h>

#include "rgscharts_fixture.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"

namespace {

const uint32_t kForceNone = ZVMakeID("NONE");
const uint32_t kForceA = ZVMakeID("FrcA");
const uint32_t kForceB = ZVMakeID("FrcB");
const uint32_t kForceC = ZVMakeID("FrcC");
const uint32_t kForceD = ZVMakeID("FrcD");

class RGSForceChartTest : public ::testing::Test {
 protected:
  void SetUp() override { RGSRnd_ResetTestHook(); }
  void TearDown() override { RGSRnd_ResetTestHook(); }

  RGSMissionTemplate mission;
};

TEST_F(RGSForceChartTest, CodeBUnderEachSymmetry) {
  const LongPoint expected[8] = {{1, 0}, {3, 0}, {1, 4}, {4, 3}, {0, 1}, {4, 1}, {3, 4}, {0, 3}};
  for (int32_t r = 0; r < 8; ++r) {
    SCOPED_TRACE(r);
    RGSRnd_ResetTestHook();
    RGSRnd_ScriptAnswers({r});
    const RGSForceChart chart(RGSTestLayout(kForceA, 0, {RGSTestNode(kForceB, {'B'})}), mission, {5, 5}, 1);
    EXPECT_EQ(chart.GetRotation(), r);
    EXPECT_EQ(chart.ConvertToLocation('B'), expected[r]);
    EXPECT_EQ(chart.GetCell(expected[r])->value, kForceB);
    EXPECT_EQ(chart.GetLairIndex(expected[r]), 0);
    EXPECT_EQ(RGSRnd_DrawCount(), 1);
  }
  // The codes' corners, and rotations the draw never gives.
  EXPECT_EQ(RGSCodePlace('A'), (LongPoint{0, 0}));
  EXPECT_EQ(RGSCodePlace('E'), (LongPoint{4, 0}));
  EXPECT_EQ(RGSCodePlace('F'), (LongPoint{0, 1}));
  EXPECT_EQ(RGSCodePlace('Y'), (LongPoint{4, 4}));
  for (int32_t r : {-1, 8, 1000}) EXPECT_EQ(RGSApplySymmetry({1, 0}, r), (LongPoint{1, 0})) << r;
}

TEST_F(RGSForceChartTest, PlacesNodesWithTheirOwnersAndCountsDraws) {
  // Player 3 and player 5 own force 1: the lower wins. Nobody owns 0 or 4.
  mission.GetPlayer(5).AddForce(1);
  mission.GetPlayer(3).AddForce(1);
  mission.GetPlayer(6).AddForce(3);
  const RGSLayoutPattern layout = RGSTestLayout(kForceA, 0,
                                                {
                                                    RGSTestNode(kForceA, {'C'}),
                                                    // "C" is taken: one candidate, no draw.
                                                    RGSTestNode(kForceB, {'C', 'M'}),
                                                    // Not on the map, though later codes are letters.
                                                    RGSTestNode(kForceC, {3, 'D'}),
                                                    // Three free sectors: one draw, the third.
                                                    RGSTestNode(kForceD, {'E', 'F', 'G'}),
                                                    // "#" names no sector: one candidate, no draw.
                                                    RGSTestNode(kForceA, {'A', '#'}),
                                                    // Nothing free: not placed, no draw.
                                                    RGSTestNode(kForceB, {'C', 'M'}),
                                                });
  RGSRnd_ScriptAnswers({0, 2});
  const RGSForceChart chart(layout, mission, {5, 5}, 9);
  EXPECT_EQ(RGSRnd_DrawCount(), 2);
  EXPECT_EQ(chart.GetRotation(), 0);
  EXPECT_EQ(chart.seed, 9);

  struct Placed {
    LongPoint sector;
    uint32_t type;
    int32_t owner;
    int32_t node;
  };
  const Placed placed[] = {
      {{2, 0}, kForceA, -1, 0},  // C
      {{2, 2}, kForceB, 3, 1},   // M
      {{1, 1}, kForceD, 6, 3},   // G
      {{0, 0}, kForceA, -1, 4},  // A
  };
  int32_t taken = 0;
  for (const Placed& p : placed) {
    SCOPED_TRACE(testing::Message() << p.sector.x << "," << p.sector.y);
    EXPECT_EQ(*chart.GetCell(p.sector), RGSCell(p.type, p.owner));
    EXPECT_EQ(chart.GetLairIndex(p.sector), p.node);
  }
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      if (chart.GetCell({x, y})->value != kForceNone) {
        ++taken;
      } else {
        EXPECT_EQ(chart.GetLairIndex({x, y}), -1);
      }
    }
  }
  EXPECT_EQ(taken, 4);
  EXPECT_EQ(chart.GetCell({3, 0})->value, kForceNone);  // "D" of the skipped node
  EXPECT_EQ(chart.GetLairIndex({5, 0}), -1);
  EXPECT_EQ(chart.GetLairIndex({0, -1}), -1);

  // A copy is independent of its source.
  RGSForceChart copy(chart);
  copy.SetCell(RGSCell(kForceNone, 7), {2, 0});
  EXPECT_EQ(chart.GetCell({2, 0})->value, kForceA);
  EXPECT_EQ(copy.GetLairIndex({2, 2}), 1);
}

TEST_F(RGSForceChartTest, ChartNotFiveByFiveKeepsItsDefaults) {
  const RGSLayoutPattern layout = RGSTestLayout(kForceA, 0, {RGSTestNode(kForceA, {'A', 'B'})});
  for (const LongPoint size : {LongPoint{5, 4}, LongPoint{6, 5}, LongPoint{128, 128}, LongPoint{0, 0}}) {
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
    RGSRnd_ResetTestHook();
    const RGSForceChart chart(layout, mission, size, 1);
    EXPECT_EQ(RGSRnd_DrawCount(), 0);
    EXPECT_EQ(chart.GetRotation(), 0);
    if (size.x > 0) {
      EXPECT_EQ(*chart.GetCell({0, 0}), RGSCell());
    }
    EXPECT_EQ(chart.GetLairIndex({0, 0}), -1);
  }
}

}  // namespace
