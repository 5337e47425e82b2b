#include "flagbitmap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"

namespace {

void SetBit(FlagBitmap& map, int x, int y) { map.bits[y * map.rowBytes + x / 8] |= 1 << (x % 8); }

TEST(FlagBitmapTest, LayoutAndStoredForm) {
  FlagBitmap map(10, 3);
  EXPECT_EQ(map.rowBytes, 2);
  EXPECT_EQ(map.originX, 0);
  EXPECT_EQ(map.originY, 0);
  map.Clear();
  SetBit(map, 9, 0);
  SetBit(map, 0, 2);
  std::ostringstream os;
  {
    obstream out(os);
    EXPECT_EQ(map.Write(out), 0);
  }
  const std::string bytes = os.str();
  ASSERT_EQ(bytes.size(), 6u);
  EXPECT_EQ(bytes, std::string("\x00\x02\x00\x00\x01\x00", 6));

  FlagBitmap copy(10, 3);
  std::istringstream is(bytes);
  ibstream in(is);
  EXPECT_EQ(copy.Read(in), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.bits), 6), bytes);
}

TEST(FlagBitmapTest, ReadStopsAtTheEndAndKeepsTheRest) {
  FlagBitmap map(8, 3);
  for (int i = 0; i < 3; ++i) map.bits[i] = 0xAA;
  std::istringstream is(std::string("\x01", 1));
  ibstream in(is);
  EXPECT_EQ(map.Read(in), 0x2000000a);
  EXPECT_EQ(map.bits[0], 0x01);
  EXPECT_EQ(map.bits[2], 0xAA);
}

struct NearestCase {
  int w, h, x, y;
  std::vector<std::pair<int, int>> set;
  bool found;
  int fx, fy;
};

TEST(FlagBitmapTest, FindNearestONTieBreaks) {
  const NearestCase cases[] = {
      // Both on ring 2: the top row comes first.
      {20, 20, 5, 5, {{7, 5}, {4, 3}}, true, 4, 3},
      // Both on ring 1: top row (its rightmost cell) before the bottom row.
      {20, 20, 5, 5, {{6, 4}, {4, 6}}, true, 6, 4},
      // Sides: smaller y first, then left before right.
      {20, 20, 5, 5, {{7, 6}, {3, 6}}, true, 3, 6},
      {20, 20, 5, 5, {{7, 4}, {3, 6}}, true, 7, 4},
      // A nearer ring always wins.
      {20, 20, 5, 5, {{5, 2}, {7, 7}}, true, 7, 7},
      // The start cell itself.
      {20, 20, 5, 5, {{5, 5}, {5, 6}}, true, 5, 5},
      // The rings stop at half the larger side: ring 5 is the last one.
      {10, 10, 0, 0, {{9, 9}}, false, 0, 0},
      {10, 1, 0, 0, {{9, 0}}, false, 0, 0},
      {1, 10, 0, 9, {{0, 0}}, false, 0, 9},
      {10, 10, 0, 0, {{5, 5}}, true, 5, 5},
      {11, 10, 0, 0, {{0, 6}}, false, 0, 0},
      {1, 10, 0, 9, {{0, 4}}, true, 0, 4},
      // Nothing set.
      {10, 10, 3, 4, {}, false, 3, 4},
      // A start outside the map is not read; the rings still search it.
      {10, 10, -2, 4, {{0, 4}}, true, 0, 4},
      {10, 10, 50, 50, {{0, 0}}, false, 50, 50},
  };
  for (const auto& c : cases) {
    FlagBitmap map(c.w, c.h);
    map.Clear();
    for (auto [x, y] : c.set) SetBit(map, x, y);
    int32_t fx = -99, fy = -99;
    EXPECT_EQ(map.FindNearestON(c.x, c.y, &fx, &fy), c.found) << c.x << "," << c.y;
    EXPECT_EQ(fx, c.fx);
    EXPECT_EQ(fy, c.fy);
  }
}

TEST(FlagBitmapTest, EmptyMapsHaveNoBits) {
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}}) {
    FlagBitmap map(w, h);
    EXPECT_EQ(map.bits, nullptr);
    map.Clear();
    int32_t fx, fy;
    EXPECT_FALSE(map.FindNearestON(0, 0, &fx, &fy));
    std::istringstream is("abc");
    ibstream in(is);
    EXPECT_EQ(map.Read(in), 0);
  }
}

}  // namespace
