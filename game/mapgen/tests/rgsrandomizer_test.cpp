// The random visiting order of cells: its exact draws decide every map, so
// the tests pin the order for scripted draws and compare unscripted runs
// with the construction written out plainly on a separate stream.

#include "rgsrandomizer.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "rgsrnd.h"

namespace {

std::vector<LongPoint> Order(const RGSRandomizer& r, int32_t n) {
  std::vector<LongPoint> out;
  for (int32_t i = 0; i < n; ++i) out.push_back(r[i]);
  return out;
}

// The order as the generator has always made it: the cells row by row, then
// each index swapped with one drawn from the whole table.
std::vector<LongPoint> ReferenceOrder(GLRandom& stream, int32_t w, int32_t h) {
  std::vector<LongPoint> cells;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) cells.push_back({x, y});
  const int32_t n = w * h;
  for (int32_t i = 0; i < n; ++i) std::swap(cells[i], cells[stream.RandomN(n)]);
  return cells;
}

class RGSRandomizerTest : public ::testing::Test {
 protected:
  void SetUp() override { RGSRnd_ResetTestHook(); }
  void TearDown() override { RGSRnd_ResetTestHook(); }
};

TEST_F(RGSRandomizerTest, ScriptedDrawsGiveTheKnownOrder) {
  struct Case {
    LongPoint size;
    std::vector<int32_t> draws;
    std::vector<LongPoint> order;
  };
  const Case cases[] = {
      // Every draw 0 rotates the table one step per index.
      {{3, 2}, {0, 0, 0, 0, 0, 0}, {{2, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      // Draws may reach back over the indices done: these undo every swap.
      {{3, 2}, {5, 4, 3, 2, 1, 0}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {{1, 1}, {0}, {{0, 0}}},
      {{1, 3}, {2, 0, 1}, {{0, 1}, {0, 0}, {0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
    RGSRnd_ResetTestHook();
    RGSRnd_ScriptAnswers(c.draws);
    const RGSRandomizer r(c.size, 99);
    EXPECT_EQ(RGSRnd_DrawCount(), static_cast<int32_t>(c.draws.size()));
    EXPECT_EQ(Order(r, c.size.x * c.size.y), c.order);
  }
}

TEST_F(RGSRandomizerTest, UnscriptedOrderMatchesThePlainConstructionAndListsEveryCellOnce) {
  const LongPoint sizes[] = {{3, 2}, {1, 1}, {7, 5}, {1, 9}, {16, 16}};
  for (const LongPoint size : sizes) {
    for (uint32_t seed : {1u, 77u, 20260101u}) {
      SCOPED_TRACE(testing::Message() << size.x << " x " << size.y << " seed " << seed);
      RGSRnd_ResetTestHook();
      RGSRnd().Seed(seed);
      GLRandom plain;
      plain.Seed(seed);
      const int32_t n = size.x * size.y;
      const RGSRandomizer r(size, 0);
      EXPECT_EQ(RGSRnd_DrawCount(), n);
      const std::vector<LongPoint> order = Order(r, n);
      EXPECT_EQ(order, ReferenceOrder(plain, size.x, size.y));
      // Same stream afterwards too.
      EXPECT_EQ(RGSRnd().RandomN(1000), plain.RandomN(1000));
      std::set<std::pair<int32_t, int32_t>> seen;
      for (const LongPoint p : order) {
        EXPECT_TRUE(p.x >= 0 && p.x < size.x && p.y >= 0 && p.y < size.y);
        seen.insert({p.x, p.y});
      }
      EXPECT_EQ(static_cast<int32_t>(seen.size()), n);
    }
  }
}

TEST_F(RGSRandomizerTest, ReseedingTheStreamRepeatsTheOrderWhateverTheSeedArgument) {
  RGSRnd().Seed(4242);
  const RGSRandomizer first({9, 4}, 1);
  const int32_t after = RGSRnd().RandomN(1 << 30);
  RGSRnd().Seed(4242);
  const RGSRandomizer second({9, 4}, -12345);
  EXPECT_EQ(Order(first, 36), Order(second, 36));
  EXPECT_EQ(RGSRnd().RandomN(1 << 30), after);
}

TEST_F(RGSRandomizerTest, ACopyKeepsItsOwnTable) {
  RGSRnd().Seed(5);
  auto original = std::make_unique<RGSRandomizer>(LongPoint{6, 3}, 0);
  const std::vector<LongPoint> order = Order(*original, 18);
  RGSRandomizer copy(*original);
  RGSRandomizer assigned({1, 1}, 0);
  assigned = copy;
  original.reset();
  EXPECT_EQ(Order(copy, 18), order);
  EXPECT_EQ(Order(assigned, 18), order);
  EXPECT_EQ(assigned.Size(), (LongPoint{6, 3}));
}

TEST_F(RGSRandomizerTest, AnEmptyOrNegativeSizeDrawsNothing) {
  for (const LongPoint size : {LongPoint{0, 5}, LongPoint{4, 0}, LongPoint{-2, 3}, LongPoint{3, -2}}) {
    RGSRnd_ResetTestHook();
    const RGSRandomizer r(size, 0);
    EXPECT_EQ(RGSRnd_DrawCount(), 0);
  }
}

}  // namespace
