// The terrain map: construction and copies, coordinate conversions, heights
// on the triangulated surface, normals and light, and height smoothing.

#include "map_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "map_fixture.h"

namespace {

// Linear congruential step: the state is updated in place through the reference and wraps modulo
// 2^32. The low bits of such a generator repeat quickly, which is why RandomHeights uses only the
// top 12.
uint32_t Random(uint32_t& x) { return x = x * 1664525u + 1013904223u; }

// Heights from -4.0 to 4.0 in 1/256 steps, fixed by the seed.
void RandomHeights(Map& map, uint32_t seed) {
  // The seed is a by-value copy, so the same seed gives the same terrain on every call. The shift
  // leaves 0 to 4095, minus 2048 gives -2048 to 2047, and << 8 makes that a raw 16.16 value from
  // -8.0 to just under 8.0.
  for (int32_t y = 0; y < map.VertexRowCount(); ++y)
    for (int32_t x = 0; x < map.VertexColumnCount(); ++x)
      map.Vertex(x, y)->height = zvFixed::FromRaw((static_cast<int32_t>(Random(seed) >> 20) - 2048) << 8);
}

TEST(Map, NewMapAndCopy) {
  TestMap map(2, 2, nullptr);
  EXPECT_EQ(map.VertexColumnCount(), 3);
  EXPECT_EQ(map.VertexRowCount(), 3);
  EXPECT_EQ(map.TotalVertices(), 9);
  EXPECT_EQ(map.GetWorld2DSize(), (ZVPoint{64, 64}));
  // A new map is dirty as a whole while its list of changed vertices is still empty; the two are
  // separate states.
  EXPECT_TRUE(map.IsVisibilityDirty());
  EXPECT_TRUE(map.VisibilityChanged().empty());
  for (int32_t y = 0; y <= 2; ++y)
    for (int32_t x = 0; x <= 2; ++x) {
      EXPECT_EQ(map.Vertex(x, y)->height.v, 0);
      EXPECT_EQ(map.Vertex(x, y)->visibility, 0u);
    }

  ZVExID id;
  id.id = 0x1234;
  std::strcpy(id.name, "grassland");
  TestMap source(3, 2, &id);
  RandomHeights(source, 7);
  // The light is static inside the lambda, so the returned pointer stays valid after the lambda
  // ends.
  source.CalculateIntensities([] {
    static GLLight l = DefaultLight();
    return &l;
  }(), nullptr);
  source.SetVisibilityFlags(1, 1, 0x5);  // queued: bit 31 set in the source
  source.Cell(2, 1)->texture = {3, 0x12, 7, 1};
  source.Cell(2, 1)->baseLight = 200;

  TestMap copy(&source);
  EXPECT_EQ(copy.CellColumnCount(), 3);
  EXPECT_EQ(copy.CellRowCount(), 2);
  EXPECT_EQ(copy.TextureTable().GetID().id, 0x1234u);
  EXPECT_STREQ(copy.TextureTable().GetID().name, "grassland");
  EXPECT_TRUE(copy.VisibilityChanged().empty());
  for (int32_t y = 0; y <= 2; ++y)
    for (int32_t x = 0; x <= 3; ++x) {
      const MapVertexData* a = source.Vertex(x, y);
      const MapVertexData* b = copy.Vertex(x, y);
      EXPECT_EQ(b->height, a->height);
      EXPECT_EQ(b->normal, a->normal);
      EXPECT_EQ(b->light, a->light);
    }
  // The mask compares only the low flag bits, because the upper bits of the same word also hold
  // bookkeeping such as the queued bit.
  EXPECT_EQ(copy.Vertex(1, 1)->visibility & 0xFFu, 0x5u);
  const MapCellTexture& t = copy.Cell(2, 1)->texture;
  EXPECT_EQ((std::vector<int>{t.variation, t.textureSet, t.part, t.subIndex}), (std::vector<int>{3, 0x12, 7, 1}));
  // The base light of 200 set in the source is not carried over; the copy starts at 0, although
  // the cell's texture is copied.
  EXPECT_EQ(copy.Cell(2, 1)->baseLight, 0u);
  // The copy's list is empty, so its vertices must be free to enter it.
  copy.ClearVisibilityFlags(1, 1, 0x1);
  // Flag 0x1 is part of the copied 0x5, so clearing it is a real change and must queue the vertex.
  // Had bit 31 come along with the copy, the vertex would count as queued already and the list
  // would stay empty. An entry packs the two coordinates into 16-bit halves, 0x10001 for (1, 1).
  EXPECT_EQ(copy.VisibilityChanged(), std::vector<uint32_t>{1u << 16 | 1u});
}

TEST(Map, CoordinateConversions) {
  TestMap map(2, 2, nullptr);
  auto point = [](ZVPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  auto rect = [](ZVLRect r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  auto clipPoint = [&](ZVPoint p) {
    map.ClipToWorld2D(&p);
    return point(p);
  };
  auto clipRect = [&](ZVLRect r) {
    map.ClipToWorld2D(&r);
    return rect(r);
  };
  // A null rectangle stands for the whole map.
  auto cellArea = [&](const ZVLRect* r) {
    ZVLRect out;
    map.GetCellArea(r, &out);
    return rect(out);
  };
  auto cell = [&](LongPoint c) { return point({c.x, c.y}); };
  netVec3 w;
  w.x = zvFixed::FromRaw(0x18000);
  w.y = zvFixed::FromRaw(-0x8000);
  auto inMap = [&](double x, double y) {
    netVec3 p;
    p.x = Fixed(x);
    p.y = Fixed(y);
    return map.PointInMap(&p) ? "in" : "out";
  };
  const ZVLRect partly{-1, 1, 5, 3};

  // Every result is turned into text so that points, rectangles and yes/no answers fit one table.
  // One cell is 32 units, so this map spans 0 to 63 and 63 / 32 falls in cell 1. Rectangles have
  // exclusive right and bottom edges: these clip to 0 to 64, while left and top clip to 0 to 63.
  // Each edge is clipped on its own without swapping, so {70, 70, -3, -3} stays inverted as
  // 63,63,0,0.
  const struct {
    std::string what, got, want;
  } cases[] = {
      {"World2DToMap 63,64", cell(Map::World2DToMap({63, 64})), "1,2"},
      {"World2DToMap 31,32", cell(Map::World2DToMap({31, 32})), "0,1"},
      {"WorldToWorld2D 1.5", std::to_string(Map::WorldToWorld2D(zvFixed::FromRaw(0x18000))), "48"},
      {"WorldToWorld2D -0.5", std::to_string(Map::WorldToWorld2D(zvFixed::FromRaw(-0x8000))), "-16"},
      {"WorldToWorld2D netVec3", point(Map::WorldToWorld2D(w)), "48,-16"},
      {"World2DToWorld 48", std::to_string(map.World2DToWorld(48).v), std::to_string(0x18000)},
      {"ClipToWorld2D point", clipPoint({-5, 70}), "0,63"},
      {"ClipToWorld2D rect", clipRect({-5, -5, 100, 100}), "0,0,64,64"},
      {"ClipToWorld2D inverted rect", clipRect({70, 70, -3, -3}), "63,63,0,0"},
      {"GetCellArea whole map", cellArea(nullptr), "0,0,2,2"},
      {"GetCellArea clipped", cellArea(&partly), "0,1,2,2"},
      {"PointInMap 1.99,0", inMap(1.99, 0), "in"},
      {"PointInMap 2.0,0", inMap(2.0, 0), "out"},
      {"PointInMap -0.5,0", inMap(-0.5, 0), "out"},
      {"PointInMap 2D 63,63", map.PointInMap(ZVPoint{63, 63}) ? "in" : "out", "in"},
      {"PointInMap 2D 64,0", map.PointInMap(ZVPoint{64, 0}) ? "in" : "out", "out"},
      {"VertexInMap 2,2", map.VertexInMap({2, 2}) ? "in" : "out", "in"},
      {"VertexInMap 3,0", map.VertexInMap({3, 0}) ? "in" : "out", "out"},
      {"VertexInMap 0,-1", map.VertexInMap({0, -1}) ? "in" : "out", "out"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  map.SetVertexHeight({2, 1}, Fixed(3.0));
  netVec3 v;
  map.MapToWorld(&v, 2, 1);
  EXPECT_EQ(v.z.v, 0x30000);
  // Vertex columns run from 0 to 2 here, so column 3 must end the process. The second argument is
  // matched against the error output of the child process that runs the statement.
  EXPECT_DEATH(map.MapToWorld(&v, 3, 1), "map_support");
}

TEST(Map, InterpolatedHeights) {
  TestMap map(2, 2, nullptr);
  // A base of 2.0 so that the 0 given outside the map shows.
  map.SetAllHeight(2);
  map.SetVertexHeight({1, 1}, Fixed(3.0));
  // Only vertex (1, 1) differs from the base, so each height inside the map is 2.0 plus that
  // vertex's weight in the triangle hit. At (1.25, 1.25) the point lies a quarter along the
  // diagonal from (1, 1) to (2, 2), giving 3.0 - 0.25 = 2.75. Points at x or y 2.0 are already
  // outside.
  const struct {
    double x, y, want;
  } cases[] = {
      {0.75, 0.25, 2.25}, {0.25, 0.75, 2.25},  // cell (0, 0), both triangles
      {0.25, 0.25, 2.25},                      // on the even diagonal
      {1.25, 0.25, 2.25}, {1.75, 0.75, 2.25},  // odd cell: (1, 1) is its bottom-left
      {1.25, 1.25, 2.75},                      // the last row and column
      {1.0, 1.0, 3.0},    {2.0, 0.5, 0.0},      {-0.25, 0.5, 0.0}, {0.5, 2.0, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(map.GetWorldHeightInterpolated(Fixed(c.x), Fixed(c.y)).v, Fixed(c.want).v) << c.x << "," << c.y;
  // 40 / 32 = 1.25 and 8 / 32 = 0.25, the same spot as the odd-cell row in the table. At 64 the
  // point is at x 2.0, off the map, so z is 0.
  EXPECT_EQ(map.World2DToWorld(ZVPoint{40, 8}).z.v, Fixed(2.25).v);
  EXPECT_EQ(map.World2DToWorld(ZVPoint{64, 8}).z.v, 0);
}

TEST(Map, CellNormals) {
  const float s = 1.0f / std::sqrt(2.0f);
  const struct {
    int32_t slopeX, slopeY;  // height = x * slopeX + y * slopeY
    gmVector3 want;
  } planes[] = {
      {0, 0, {0.0f, 0.0f, 1.0f}},
      {1, 0, {-s, 0.0f, s}},
      {0, 1, {0.0f, -s, s}},
  };
  // All vertices lie on one plane, so both triangles of a cell must give the same normal whichever
  // way its diagonal runs.
  for (const auto& p : planes) {
    TestMap map(2, 1, nullptr);
    for (int32_t y = 0; y <= 1; ++y)
      for (int32_t x = 0; x <= 2; ++x) map.SetVertexHeight({x, y}, Fixed(x * p.slopeX + y * p.slopeY));
    for (int32_t cx = 0; cx < 2; ++cx) {  // an even and an odd cell
      gmVector3 first, second;
      const LongPoint c{cx, 0};
      map.CalculateCellNormals(&first, &second, &c);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(first[i], p.want[i], 1e-6f) << p.slopeX << p.slopeY << " cell " << cx;
        EXPECT_NEAR(second[i], p.want[i], 1e-6f) << p.slopeX << p.slopeY << " cell " << cx;
      }
    }
  }
}

TEST(Map, FlatMapLight) {
  const GLLight light = DefaultLight();
  TestMap map(3, 2, nullptr);
  map.CalculateIntensities(&light, nullptr);
  for (int32_t y = 0; y <= 2; ++y)
    for (int32_t x = 0; x <= 3; ++x) {
      // With the normal straight up, the dot product in ReferenceLight reduces to scaledVector.z,
      // so 237 means a value from 237/256 to just under 238/256.
      EXPECT_EQ(map.Vertex(x, y)->light, 237) << x << "," << y;
      EXPECT_EQ(map.Vertex(x, y)->normal, gmVector3(0.0f, 0.0f, 1.0f)) << x << "," << y;
    }
  MapVertexData v{};
  v.light = 237;
  // The byte is scaled by about 1/255 and the second argument added on top. The sum here is about
  // 1.33, so the result is not clamped to 1.
  EXPECT_EQ(Map::GetVertexIntensityFloat(&v, 0.4f), 237.0f * 0.003921569f + 0.4f);
}

// The vertex normal written plainly: every triangle touching the vertex,
// from the cell normals GMNormalFrom3Pts gives, each cell's pair added
// first, then the cells above and below, then the left and right columns;
// divided by the count.
gmVector3 ReferenceNormal(const Map& map, int32_t vx, int32_t vy) {
  // Where the coordinate sum is even, the diagonals of all surrounding cells meet at the vertex,
  // so it touches both triangles of each: 8 for an inner vertex. An odd vertex touches one per
  // cell, 4 in all.
  const bool even = ((vx + vy) & 1) == 0;
  gmVector3 column[2];
  int count = 0;
  for (int side = 0; side < 2; ++side) {
    const int32_t cx = vx - 1 + side;
    gmVector3 sum;
    for (int32_t cy = vy - 1; cy <= vy; ++cy) {
      // Cells off the map add neither a normal nor a count, so border vertices average fewer
      // triangles. A vertex on the map always has at least one cell, which keeps the divisor above
      // zero.
      if (cx < 0 || cx >= map.CellColumnCount() || cy < 0 || cy >= map.CellRowCount()) continue;
      gmVector3 first, second;
      const LongPoint c{cx, cy};
      map.CalculateCellNormals(&first, &second, &c);
      // An odd vertex lies on the second triangle of the cell above and the
      // first of the cell below.
      if (even) {
        sum += first + second;
        count += 2;
      } else {
        sum += cy < vy ? second : first;
        count += 1;
      }
    }
    column[side] = sum;
  }
  // The average is not scaled back to unit length. The columns are summed separately because the
  // tests compare floats exactly, and another order of additions could round differently.
  return (column[0] + column[1]) / static_cast<float>(count);
}

uint8_t ReferenceLight(const GLLight& light, const gmVector3& n) {
  float d = light.scaledVector.x * n[0] + light.scaledVector.y * n[1] + light.scaledVector.z * n[2];
  d = std::fmin(std::fmax(d, 0.0f), 1.0f);
  // A product of exactly 1.0 would give 256, which does not fit a byte, so it is mapped to 255.
  // For example 0.5 gives 128.
  return d == 1.0f ? 255 : static_cast<uint8_t>(d * 256.0f);
}

TEST(Map, LightFollowsTheCellNormals) {
  const GLLight light = DefaultLight();
  TestMap map(7, 5, nullptr);
  RandomHeights(map, 99);
  map.CalculateIntensities(&light, nullptr);
  for (int32_t y = 0; y <= 5; ++y)
    for (int32_t x = 0; x <= 7; ++x) {
      const gmVector3 n = ReferenceNormal(map, x, y);
      EXPECT_EQ(map.Vertex(x, y)->normal, n) << x << "," << y;
      EXPECT_EQ(map.Vertex(x, y)->light, ReferenceLight(light, n)) << x << "," << y;
    }
  // A steep slope facing away from the light is dark.
  TestMap steep(2, 2, nullptr);
  // The plane climbs 8 per cell along both axes, so its normal is about (-0.70, -0.70, 0.09).
  for (int32_t y = 0; y <= 2; ++y)
    for (int32_t x = 0; x <= 2; ++x) steep.SetVertexHeight({x, y}, Fixed(8.0 * (x + y)));
  steep.CalculateIntensities(&light, nullptr);
  EXPECT_EQ(steep.Vertex(1, 1)->light, 0);
}

TEST(Map, LightOfAVertexRectangle) {
  const GLLight light = DefaultLight();
  const struct {
    ZVLRect r;       // inclusive, as given
    ZVLRect inside;  // what it covers after clipping
  } cases[] = {
      {{2, 1, 4, 3}, {2, 1, 4, 3}},
      {{-3, -3, 100, 0}, {0, 0, 7, 0}},
      {{7, 4, 9, 9}, {7, 4, 7, 5}},
      {{5, 2, 5, 2}, {5, 2, 5, 2}},
  };
  // The clip limits are vertex indices, 7 and 5 on a map of 7 by 5 cells, so {7, 4, 9, 9} still
  // covers two vertices.
  for (const auto& c : cases) {
    TestMap map(7, 5, nullptr);
    RandomHeights(map, 5);
    for (int32_t y = 0; y <= 5; ++y)
      for (int32_t x = 0; x <= 7; ++x) {
        // An average of unit normals can never be (9, 9, 9), so any vertex written outside the
        // rectangle shows up.
        map.Vertex(x, y)->light = 7;
        map.Vertex(x, y)->normal = gmVector3(9.0f, 9.0f, 9.0f);
      }
    map.CalculateIntensities(&light, &c.r);
    for (int32_t y = 0; y <= 5; ++y)
      for (int32_t x = 0; x <= 7; ++x) {
        const bool in = x >= c.inside.left && x <= c.inside.right && y >= c.inside.top && y <= c.inside.bottom;
        // The reference uses all cells around a vertex, so those on the rectangle's border must
        // also take in terrain beyond it.
        const gmVector3 n = in ? ReferenceNormal(map, x, y) : gmVector3(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(map.Vertex(x, y)->normal, n) << c.r.left << "," << c.r.top << " at " << x << "," << y;
        EXPECT_EQ(map.Vertex(x, y)->light, in ? ReferenceLight(light, n) : 7) << x << "," << y;
      }
  }
}

TEST(Map, InterpolatedNormals) {
  // A plane rising along x: every vertex normal is (-1, 0, 1) / sqrt 2.
  const GLLight light = DefaultLight();
  TestMap map(2, 2, nullptr);
  for (int32_t y = 0; y <= 2; ++y)
    for (int32_t x = 0; x <= 2; ++x) map.SetVertexHeight({x, y}, Fixed(x));
  // This stores the vertex normals that the queries below interpolate, so it has to run first.
  map.CalculateIntensities(&light, nullptr);
  const float s = 1.0f / std::sqrt(2.0f);
  // Unlike the height lookup, the far edge at 2.0 counts as inside. Anything beyond gives a normal
  // straight up. NAN is a case of its own because all ordered comparisons with it are false, so a
  // check for "below 0 or above the size" would let it through.
  const struct {
    float x, y;
    gmVector3 want;
  } cases[] = {
      {0.3f, 0.6f, {-s, 0.0f, s}},
      {2.0f, 2.0f, {-s, 0.0f, s}},  // the far corner uses the last cell
      {2.01f, 1.0f, {0.0f, 0.0f, 1.0f}},
      {-0.01f, 1.0f, {0.0f, 0.0f, 1.0f}},
      {1.0f, 1e9f, {0.0f, 0.0f, 1.0f}},
      {NAN, 1.0f, {0.0f, 0.0f, 1.0f}},
  };
  for (const auto& c : cases) {
    gmVector3 n;
    map.GetNormalInterpolated(&n, c.x, c.y);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], c.want[i], 1e-6f) << c.x << "," << c.y;
  }
}

// Diagonal neighbours count as one step, so equal distances form square rings, the shape in which
// smoothing spreads.
int32_t Chebyshev(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  return std::max(std::abs(x - cx), std::abs(y - cy));
}

// The smoothing mark shares the visibility word of a vertex, so SmoothMap must leave none behind.
bool AnySmoothMark(const Map& map) {
  for (int32_t y = 0; y < map.VertexRowCount(); ++y)
    for (int32_t x = 0; x < map.VertexColumnCount(); ++x)
      if (map.Vertex(x, y)->visibility & Map::kSmoothMark) return true;
  return false;
}

TEST(Map, SmoothingSpreadsFromTheStart) {
  // A peak of 5.0 with step 1.0 raises rings 1 to 4 to 4.0 down to 1.0; ring 5 would be 0 and
  // stays untouched. The touched area is therefore 2 to 10 inclusive, and a rectangle that is not
  // empty grows to the union with it.
  const struct {
    ZVLRect before, after;
  } grows[] = {
      {{0, 0, 0, 0}, {2, 2, 10, 10}},  // empty: takes the touched area whole
      {{0, 0, 3, 3}, {0, 0, 10, 10}},
  };
  for (const auto& g : grows) {
    TestMap map(12, 12, nullptr);
    map.SetVertexHeight({6, 6}, Fixed(5.0));
    ZVLRect r = g.before;
    map.SmoothMap({6, 6}, Fixed(1.0), &r, false);
    for (int32_t y = 0; y <= 12; ++y)
      for (int32_t x = 0; x <= 12; ++x)
        ASSERT_EQ(map.Vertex(x, y)->height.v, Fixed(std::max(0, 5 - Chebyshev(x, y, 6, 6))).v) << x << "," << y;
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{g.after.left, g.after.top, g.after.right, g.after.bottom}));
    EXPECT_FALSE(AnySmoothMark(map));
  }

  // A peak the cone from the start never reaches: only the pass that visits
  // every vertex lowers it.
  for (bool all : {false, true}) {
    // The corner is 6 rings from the start, outside the cone. With the full pass it drops to 1.0,
    // one step above its neighbours at 0, which are not raised to meet it, and the reported area
    // becomes the whole map.
    TestMap map(12, 12, nullptr);
    map.SetVertexHeight({6, 6}, Fixed(5.0));
    map.SetVertexHeight({0, 0}, Fixed(10.0));
    ZVLRect r{};
    map.SmoothMap({6, 6}, Fixed(1.0), &r, all);
    EXPECT_EQ(map.Vertex(0, 0)->height.v, Fixed(all ? 1.0 : 10.0).v);
    EXPECT_EQ(map.Vertex(0, 1)->height.v, 0);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              all ? (std::vector<int32_t>{0, 0, 12, 12}) : (std::vector<int32_t>{2, 2, 10, 10}));
    EXPECT_FALSE(AnySmoothMark(map));
  }
}

TEST(Map, SizesThatCannotBeAllocated) {
  // Besides zero and negative sizes, 0x7FFFFFFF cells would need one more vertex column than int32
  // can hold, and 70000 × 70000 is 4.9 billion, beyond 32 bits.
  const struct {
    int32_t w, h;
  } cases[] = {{0, 5}, {5, 0}, {-3, 4}, {0x7FFFFFFF, 1}, {70000, 70000}};
  for (const auto& c : cases) EXPECT_DEATH(TestMap(c.w, c.h, nullptr), "map_alloc") << c.w << "x" << c.h;
}

}  // namespace
