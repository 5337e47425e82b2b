// Cells and cell charts: defaults, the bounds of GetCell and SetCell, and
// copies that own their grids.

#include "rgscellchart.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

// The charts of the generator each draw themselves; this one has nothing
// to show.
class TestChart : public RGSCellChart {
 public:
  using RGSCellChart::RGSCellChart;
  int32_t DisplayChart() const override { return 1; }
};

// Every cell of the chart except the ones listed is the default cell.
void ExpectDefaultExcept(const RGSCellChart& chart, const std::vector<LongPoint>& set) {
  for (int32_t y = 0; y < chart.size.y; ++y) {
    for (int32_t x = 0; x < chart.size.x; ++x) {
      bool listed = false;
      for (const LongPoint p : set) listed = listed || (p == LongPoint{x, y});
      if (listed) continue;
      const RGSCell* c = chart.GetCell({x, y});
      ASSERT_NE(c, nullptr) << x << "," << y;
      EXPECT_EQ(*c, RGSCell()) << x << "," << y;
    }
  }
}

TEST(RGSCellChartTest, DefaultsAreNoneOwnedByTheMonstersOnA128Square) {
  const RGSCell cell;
  EXPECT_EQ(cell.value, ZVMakeID("NONE"));
  EXPECT_EQ(cell.owner, 7);
  EXPECT_EQ(DEFAULT_SIZE, (LongPoint{128, 128}));
  EXPECT_EQ(DEFAULT_TEXTURE, ZVMakeID("GRIT"));

  const TestChart chart;
  EXPECT_EQ(chart.seed, 0);
  EXPECT_EQ(chart.size, DEFAULT_SIZE);
  ExpectDefaultExcept(chart, {});
  EXPECT_EQ(chart.GetCell({128, 0}), nullptr);
}

TEST(RGSCellChartTest, CellsOutsideTheChartAreNoneAndCannotBeSet) {
  TestChart chart(17, {3, 2});
  const RGSCell forest(ZVMakeID("FRST"), 2);
  const LongPoint outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {2, 3}, {INT32_MIN, 0}, {0, INT32_MAX}};
  for (const LongPoint p : outside) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(chart.GetCell(p), nullptr);
    EXPECT_EQ(chart.SetCell(forest, p), 0);
  }
  ExpectDefaultExcept(chart, {});
}

TEST(RGSCellChartTest, SetCellChangesOnlyItsCell) {
  // Not square, so a swapped x and y shows.
  TestChart chart(17, {3, 2});
  const RGSCell forest(ZVMakeID("FRST"), 2);
  const RGSCell foot(ZVMakeID("FOOT"), 0);
  EXPECT_EQ(chart.SetCell(forest, {2, 1}), 1);
  EXPECT_EQ(chart.SetCell(foot, {1, 0}), 1);
  EXPECT_EQ(*chart.GetCell({2, 1}), forest);
  EXPECT_EQ(*chart.GetCell({1, 0}), foot);
  ExpectDefaultExcept(chart, {{2, 1}, {1, 0}});
}

TEST(RGSCellChartTest, CopiesOwnTheirCells) {
  auto original = std::make_unique<TestChart>(5, LongPoint{4, 3});
  original->SetCell(RGSCell(ZVMakeID("HILL"), 1), {3, 2});
  TestChart copy(*original);
  TestChart assigned;
  assigned = copy;
  original->SetCell(RGSCell(), {3, 2});
  original.reset();
  for (const TestChart* c : {&copy, &assigned}) {
    EXPECT_EQ(c->seed, 5);
    EXPECT_EQ(c->size, (LongPoint{4, 3}));
    EXPECT_EQ(*c->GetCell({3, 2}), RGSCell(ZVMakeID("HILL"), 1));
    ExpectDefaultExcept(*c, {{3, 2}});
  }
  // Changing one copy leaves the other alone.
  copy.SetCell(RGSCell(), {3, 2});
  EXPECT_EQ(assigned.GetCell({3, 2})->value, ZVMakeID("HILL"));
}

TEST(RGSCellChartTest, SizesNoGridCanHold) {
  // A negative side leaves no cells at all.
  const TestChart negative(0, {-3, 4});
  EXPECT_EQ(negative.GetCell({0, 0}), nullptr);
  // More cells than a 32-bit index reaches fails as an allocation does,
  // before anything is allocated.
  EXPECT_THROW(TestChart(0, {65536, 65536}), std::bad_alloc);
}

}  // namespace
