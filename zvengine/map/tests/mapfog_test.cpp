// The terrain map's fog of war: visibility bits, the changed-vertex list,
// revealing discs and rectangles, seen shares and the search for unseen
// cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "map_fixture.h"
#include "map_support.h"

namespace {

using Vertices = std::set<std::pair<int32_t, int32_t>>;

Vertices WithBits(const Map& map, uint32_t mask) {
  Vertices out;
  for (int32_t y = 0; y < map.VertexRowCount(); ++y)
    for (int32_t x = 0; x < map.VertexColumnCount(); ++x)
      if (map.Vertex(x, y)->visibility & mask) out.insert({x, y});
  return out;
}

Vertices Listed(const Map& map) {
  Vertices out;
  for (uint32_t e : map.VisibilityChanged()) out.insert({static_cast<int32_t>(e >> 16), static_cast<int32_t>(e & 0xFFFF)});
  EXPECT_EQ(out.size(), map.VisibilityChanged().size()) << "a vertex listed twice";
  return out;
}

void SeeEverything(Map& map, uint32_t mask) {
  for (int32_t y = 0; y < map.VertexRowCount(); ++y)
    for (int32_t x = 0; x < map.VertexColumnCount(); ++x) map.Vertex(x, y)->visibility |= mask;
}

TEST(MapFog, RevealDiscs) {
  Vertices block;  // (4, 4) to (7, 7) without its corners
  for (int32_t y = 4; y <= 7; ++y)
    for (int32_t x = 4; x <= 7; ++x)
      if ((x != 4 && x != 7) || (y != 4 && y != 7)) block.insert({x, y});
  const struct {
    int32_t radius;
    Vertices want;
  } cases[] = {
      {1, {{5, 5}, {6, 5}, {5, 6}, {6, 6}}},
      {2, block},
      {0, {}},
      {-3, {}},
  };
  for (const auto& c : cases) {
    TestMap map(10, 10, nullptr);
    map.ClearVisibilityDirty();
    const LongPoint cell{5, 5};
    map.RevealCells(&cell, 0x4, c.radius);
    EXPECT_EQ(WithBits(map, 0x4), c.want) << c.radius;
    EXPECT_EQ(Listed(map), c.want) << c.radius;
    EXPECT_EQ(map.IsVisibilityDirty(), !c.want.empty()) << c.radius;

    // Again: nothing new, nothing queued.
    map.ClearVisibilityChanged();
    map.ClearVisibilityDirty();
    map.RevealCells(&cell, 0x4, c.radius);
    EXPECT_TRUE(map.VisibilityChanged().empty());
    EXPECT_FALSE(map.IsVisibilityDirty());
  }

  // A disc reaching past the edges is clipped; a huge radius reveals all.
  TestMap map(4, 3, nullptr);
  const LongPoint corner{0, 0};
  map.RevealCells(&corner, 0x1, 2);
  EXPECT_EQ(WithBits(map, 0x1), (Vertices{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}}));
  map.RevealCells(&corner, 0x2, 0x7FFFFFFF);
  EXPECT_EQ(WithBits(map, 0x2).size(), 20u);
}

TEST(MapFog, ChangedVertexList) {
  TestMap map(4, 4, nullptr);
  // Set then clear on one vertex: listed once; clearing keeps bit 31.
  map.SetVisibilityFlags(2, 1, 0x3);
  map.ClearVisibilityFlags(2, 1, 0x3);
  EXPECT_EQ(map.VisibilityChanged(), std::vector<uint32_t>{2u << 16 | 1u});
  EXPECT_EQ(map.Vertex(2, 1)->visibility, Map::kChangedMark);

  map.ClearVisibilityChanged();
  EXPECT_TRUE(map.VisibilityChanged().empty());
  EXPECT_GE(map.VisibilityChanged().capacity(), 100u);
  EXPECT_EQ(map.Vertex(2, 1)->visibility, 0u);
  map.SetVisibilityFlags(2, 1, 0x1);
  EXPECT_EQ(map.VisibilityChanged().size(), 1u);

  // Sharing queues every vertex that has a bit of A, even one that had B.
  map.ClearVisibilityChanged();
  map.Vertex(1, 1)->visibility = 0x3;
  map.Vertex(3, 3)->visibility = 0x2;
  map.Vertex(2, 1)->visibility = 0x1;
  map.ClearVisibilityDirty();
  map.ShareRevealRect(nullptr, 0x1, 0x2, true);
  EXPECT_EQ(Listed(map), (Vertices{{1, 1}, {2, 1}}));
  EXPECT_EQ(WithBits(map, 0x2), (Vertices{{1, 1}, {2, 1}, {3, 3}}));
  EXPECT_TRUE(map.IsVisibilityDirty());
  // Taking B away again lists nothing twice and keeps the list marks.
  map.ShareRevealRect(nullptr, 0x1, 0x2 | Map::kChangedMark, false);
  EXPECT_EQ(Listed(map), (Vertices{{1, 1}, {2, 1}}));
  EXPECT_EQ(WithBits(map, 0x2), (Vertices{{3, 3}}));
  EXPECT_EQ(WithBits(map, Map::kChangedMark), (Vertices{{1, 1}, {2, 1}}));
  // A rectangle clips to the vertex grid (right and bottom exclusive).
  map.ClearVisibilityChanged();
  SeeEverything(map, 0x8);
  const ZVLRect r{3, 4, 9, 9};
  map.ShareRevealRect(&r, 0x8, 0x10, true);
  EXPECT_EQ(WithBits(map, 0x10), (Vertices{{3, 4}, {4, 4}}));
}

TEST(MapFog, EveryChangeMarksTheFogDirty) {
  const ZVLRect cells{1, 1, 3, 2};
  const LongPoint cell{1, 2};
  const struct {
    const char* what;
    std::function<void(Map&)> change;
    bool dirty;
  } cases[] = {
      {"SetVisibilityFlags", [](Map& m) { m.SetVisibilityFlags(1, 1, 0x1); }, true},
      {"SetVisibilityFlags, already set", [](Map& m) { m.SetVisibilityFlags(0, 0, 0x80); }, false},
      {"ClearVisibilityFlags", [](Map& m) { m.ClearVisibilityFlags(0, 0, 0x80); }, true},
      {"ClearVisibilityFlags, already clear", [](Map& m) { m.ClearVisibilityFlags(1, 1, 0x1); }, false},
      {"SetCellVisibility", [&](Map& m) { m.SetCellVisibility(&cell, 0x1, true); }, true},
      {"RevealRectCells", [&](Map& m) { m.RevealRectCells(&cells, 0x1, true); }, true},
      {"RevealRectCells clear", [&](Map& m) { m.RevealRectCells(nullptr, 0x80, false); }, true},
      {"ShareRevealRect", [](Map& m) { m.ShareRevealRect(nullptr, 0x80, 0x1, true); }, true},
      {"ShareRevealRect, no match", [](Map& m) { m.ShareRevealRect(nullptr, 0x40, 0x1, true); }, false},
      {"RevealCells", [&](Map& m) { m.RevealCells(&cell, 0x1, 1); }, true},
      {"VisibilityChanged", [](Map& m) { m.VisibilityChanged(2, 2); }, false},
  };
  for (const auto& c : cases) {
    TestMap map(4, 4, nullptr);
    map.SetVisibilityFlags(0, 0, 0x80);
    map.ClearVisibilityChanged();
    map.ClearVisibilityDirty();
    c.change(map);
    EXPECT_EQ(map.IsVisibilityDirty(), c.dirty) << c.what;
  }

  TestMap map(4, 4, nullptr);
  map.RevealRectCells(&cells, 0x1, true);
  EXPECT_EQ(WithBits(map, 0x1), (Vertices{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
  const LongPoint c{1, 1};
  EXPECT_TRUE(map.IsCellRevealed(&c, 0x3));
  EXPECT_FALSE(map.IsCellRevealed(&c, 0x2));
  const LongPoint v{3, 2};
  EXPECT_TRUE(map.IsVertexRevealed(&v, 0));
  EXPECT_FALSE(map.IsVertexRevealed(&v, 1));
  EXPECT_FALSE(map.IsVertexRevealed(&v, 40));
}

TEST(MapFog, SeenShares) {
  TestMap map(6, 6, nullptr);
  map.Vertex(2, 2)->visibility = 0x1;
  map.Vertex(3, 2)->visibility = 0x3;
  const LongPoint cell{2, 2};
  int32_t percent[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_TRUE(map.GetCellVisibilityPercentageArray(&cell, 0x3, percent));
  EXPECT_EQ(std::vector<int32_t>(percent, percent + 3), (std::vector<int32_t>{50, 25, -1}));
  EXPECT_FALSE(map.GetCellVisibilityPercentageArray(&cell, 0x3, percent));

  const LongPoint outside{-1, 3};
  EXPECT_TRUE(map.GetCellVisibilityPercentageArray(&outside, 0x1, 1, percent));
  EXPECT_EQ(percent[0], 0);

  // Radius 2 counts the 12 vertices of the disc: 2 of them seen.
  EXPECT_EQ(map.GetCellVisibilityPercentage(&cell, 0x1, 2), 16);
  EXPECT_EQ(map.GetCellVisibilityPercentage(&cell, 0x1, 0), 0);
  EXPECT_TRUE(map.GetCellVisibilityPercentageArray(&cell, 0x3, 2, percent));
  EXPECT_EQ(std::vector<int32_t>(percent, percent + 2), (std::vector<int32_t>{16, 8}));

  // Five samples of (0, 0, 6, 6): (0, 0), (5, 0), (5, 6) off the map,
  // (0, 6) off the map and (3, 3). The best one counts.
  TestMap five(6, 6, nullptr);
  for (const auto& [x, y] : Vertices{{5, 0}, {6, 0}, {5, 1}, {6, 1}}) five.Vertex(x, y)->visibility |= 0x2;
  five.Vertex(3, 3)->visibility |= 0x2 | 0x4;
  five.Vertex(1, 1)->visibility |= 0x4;
  const ZVLRect area{0, 0, 6, 6};
  int32_t best[8] = {};
  EXPECT_TRUE(five.GetCellVisibilityPercentageArray_FivePoint(&area, 0x7, best));
  EXPECT_EQ(std::vector<int32_t>(best, best + 4), (std::vector<int32_t>{0, 100, 25, 0}));
  EXPECT_FALSE(five.GetCellVisibilityPercentageArray_FivePoint(&area, 0x7, best));
  const ZVLRect huge{-0x7FFFFFFF, -5, 0x7FFFFFFF, 0x7FFFFFFF};
  // Samples of a rectangle reaching far past the map all lie off it.
  EXPECT_TRUE(five.GetCellVisibilityPercentageArray_FivePoint(&huge, 0x7, best));
  EXPECT_EQ(std::vector<int32_t>(best, best + 3), (std::vector<int32_t>{0, 0, 0}));
}

TEST(MapFog, NearestUnrevealedCell) {
  TestMap map(8, 8, nullptr);
  SeeEverything(map, 0x4);
  const LongPoint from{3, 3};
  LongPoint out{-9, -9};
  EXPECT_FALSE(map.GetNearestUnrevealedCell(&out, &from, 2, 0, false));

  map.Vertex(3, 3)->visibility = 0;
  EXPECT_TRUE(map.GetNearestUnrevealedCell(&out, &from, 2, 0, false));
  EXPECT_EQ(out, from);

  // The first ring: unseen corners at (5, 2) and (2, 5); the side each walk
  // starts on decides which comes first.
  map.Vertex(3, 3)->visibility = 0x4;
  map.Vertex(5, 2)->visibility = 0;
  map.Vertex(2, 5)->visibility = 0;
  const struct {
    int32_t direction;
    LongPoint want;
  } cases[] = {{0, {4, 2}}, {7, {4, 2}}, {8, {4, 2}}, {16, {2, 4}}, {24, {2, 4}}, {31, {2, 4}}, {-9, {2, 4}}};
  for (const auto& c : cases) {
    EXPECT_TRUE(map.GetNearestUnrevealedCell(&out, &from, 2, c.direction, false)) << c.direction;
    EXPECT_EQ(out, c.want) << c.direction;
  }

  // Only a far corner unseen: found from the other side of the map, and
  // from a cell off the map.
  SeeEverything(map, 0x4);
  map.Vertex(8, 8)->visibility = 0;
  for (const LongPoint start : {LongPoint{0, 0}, LongPoint{-50, 2}, LongPoint{0x7FFFFFFF, -0x7FFFFFFF}}) {
    EXPECT_TRUE(map.GetNearestUnrevealedCell(&out, &start, 2, 0, false)) << start.x;
  }
  const LongPoint origin{0, 0};
  map.GetNearestUnrevealedCell(&out, &origin, 2, 0, false);
  EXPECT_EQ(out, (LongPoint{7, 7}));

  // Players outside 0 to 7 find nothing.
  for (int32_t player : {8, 9, 31, 32, -1}) EXPECT_FALSE(map.GetNearestUnrevealedCell(&out, &origin, player, 0, false)) << player;
}

}  // namespace
