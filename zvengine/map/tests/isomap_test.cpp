// The isometric map: picking cells, triangles and vertices under a view
// point (also over raised and lowered terrain), the row bounds of a view
// rectangle, height limits, moving vertices by pixels, FixMap and the
// smoothing that needs the camera.

#include "isomap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

zvFixed Fx(double v) {
  zvFixed f;
  f = v;
  return f;
}

IsoProjection Projection(float sx, float sy, float sz) {
  IsoProjection p;
  p.sx = sx;
  p.sy = sy;
  p.sz = sz;
  return p;
}

const IsoProjection kFlat = Projection(32.0f, 26.0f, 18.0f);

void SetHeight(Map& map, int32_t x, int32_t y, double h) {
  LongPoint v{x, y};
  map.SetVertexHeight(v, Fx(h));
}

double Height(Map& map, int32_t x, int32_t y) {
  LongPoint v{x, y};
  return static_cast<double>(map.GetVertexHeight(v).v) / 65536.0;
}

void RaiseAll(Map& map, double h) {
  for (int32_t y = 0; y <= map.CellYCount(); ++y)
    for (int32_t x = 0; x <= map.CellXCount(); ++x) SetHeight(map, x, y, h);
}

class IsoMapTest : public testing::Test {
 protected:
  void TearDown() override {
    delete gpIsoCamera;
    gpIsoCamera = nullptr;
  }
  IsoMap map{6, 6, nullptr};
};

TEST_F(IsoMapTest, PicksTheCellAndTriangleUnderAPoint) {
  const struct {
    double height;  // of every vertex
    int32_t px, py;
    bool found;
    int32_t cx, cy, triangle;
  } cases[] = {
      {0.0, 40, 30, true, 1, 1, 1},
      {0.0, 60, 50, true, 1, 1, 0},    // below the diagonal of an even cell
      {0.0, 48, 39, true, 1, 1, 1},    // on that diagonal: the upper triangle
      {0.0, 70, 30, true, 2, 1, 1},    // an odd cell splits the other way
      {0.0, 94, 50, true, 2, 1, 0},
      {0.0, 64, 30, true, 2, 1, 1},    // on the edge between two cells: ground all the same
      {0.0, 80, 26, true, 2, 0, 0},    // on the edge between two rows
      {0.0, 32, 26, true, 1, 0, 1},    // on a corner
      {0.0, -1, 30, false, 0, 0, 0},
      {0.0, 40, 200, false, 0, 0, 0},  // below the map
      {0.0, 250, 30, false, 0, 0, 0},  // right of it
      // Raised by 36 pixels: cell row 1 now covers y -10 to 16.
      {2.0, 40, 10, true, 1, 1, 0},
      {2.0, 60, 0, true, 1, 1, 1},
      // Lowered by 36 pixels: cell row 0 covers y 36 to 62.
      {-2.0, 40, 40, true, 1, 0, 1},
      {-2.0, 40, 60, true, 1, 0, 0},
  };
  for (const auto& c : cases) {
    RaiseAll(map, c.height);
    const LongPoint p{c.px, c.py};
    LongPoint cell{-9, -9};
    int32_t triangle = -9;
    ASSERT_EQ(map.SelectTriangle(&cell, &triangle, &p, &kFlat), c.found) << c.px << "," << c.py << " h " << c.height;
    if (!c.found) continue;
    EXPECT_EQ(cell.x, c.cx) << c.px << "," << c.py;
    EXPECT_EQ(cell.y, c.cy) << c.px << "," << c.py;
    EXPECT_EQ(triangle, c.triangle) << c.px << "," << c.py;
  }
}

TEST_F(IsoMapTest, SelectVertexTakesTheNearestAllowedCorner) {
  // Uneven terrain, so the corners are not a plain grid.
  for (int32_t y = 0; y <= 6; ++y)
    for (int32_t x = 0; x <= 6; ++x) SetHeight(map, x, y, ((x * 7 + y * 3) % 5) * 0.25);
  int picked = 0;
  for (int32_t py = 0; py < 160; py += 3) {
    for (int32_t px = 0; px < 200; px += 5) {
      const LongPoint p{px, py};
      LongPoint cell;
      int32_t triangle;
      const bool found = map.SelectTriangle(&cell, &triangle, &p, &kFlat);
      // Squared distances to the four corners, 1 to 4.
      double d[5] = {};
      const int32_t dxs[5] = {0, 0, 1, 0, 1}, dys[5] = {0, 0, 0, 1, 1};
      for (int k = 1; k <= 4 && found; ++k) {
        const int32_t vx = cell.x + dxs[k], vy = cell.y + dys[k];
        const double sx = vx * 32.0 - px, sy = vy * 26.0 - Height(map, vx, vy) * 18.0 - py;
        d[k] = sx * sx + sy * sy;
      }
      for (int32_t mode : {0, 1, 2, 7}) {
        LongPoint v{-1, -1};
        const int32_t corner = map.SelectVertex(&v, &p, mode, &kFlat);
        if (!found) {
          EXPECT_EQ(corner, 0);
          continue;
        }
        ++picked;
        ASSERT_TRUE(corner >= 1 && corner <= 4);
        EXPECT_EQ(v.x, cell.x + dxs[corner]);
        EXPECT_EQ(v.y, cell.y + dys[corner]);
        const int first = mode == 1 ? 3 : 1;
        const int last = mode == 0 ? 4 : first + 1;
        ASSERT_TRUE(corner >= first && corner <= last) << "mode " << mode << " gave " << corner;
        for (int k = first; k <= last; ++k) EXPECT_LE(d[corner], d[k]) << px << "," << py << " mode " << mode;
      }
    }
  }
  EXPECT_GT(picked, 1000);

  // Ties keep the first corner in the order top-left, top-right,
  // bottom-left, bottom-right.
  RaiseAll(map, 0.0);
  const struct {
    int32_t px, py, mode, corner;
  } ties[] = {
      {48, 30, 0, 1}, {48, 30, 1, 3}, {48, 30, 2, 1},  // midway between the left and right corners
      {60, 50, 0, 4}, {60, 50, 1, 4}, {60, 50, 2, 2},
  };
  for (const auto& c : ties) {
    const LongPoint p{c.px, c.py};
    LongPoint v;
    EXPECT_EQ(map.SelectVertex(&v, &p, c.mode, &kFlat), c.corner) << c.px << "," << c.py << " mode " << c.mode;
  }
}

TEST_F(IsoMapTest, RowBoundsAndVisibility) {
  // Row 2 at y 52: vertex 1 raised to 16, vertex 3 lowered to 88.
  SetHeight(map, 1, 2, 2.0);
  SetHeight(map, 3, 2, -2.0);
  SetHeight(map, 6, 2, 10.0);  // column W is never looked at
  const ZVLRect view{0, 40, 300, 60};
  const struct {
    int32_t row, first, last;
    uint32_t bits;
  } cases[] = {
      {2, 0, 6, 1 | 2 | 4}, {2, 1, 1, 1}, {2, 2, 2, 2}, {2, 3, 3, 4},
      {2, -5, 0, 2},        // negative columns skipped
      {2, 6, 9, 0},         // nothing before column W
      {1, 0, 5, 1},         {3, 0, 5, 4},
      {-1, 0, 5, 0},        {6, 0, 5, 0},  // rows outside 0 to H - 1
  };
  for (const auto& c : cases)
    EXPECT_EQ(map.RowSegmentVisibility(&view, c.row, c.first, c.last, &kFlat), c.bits) << c.row << " " << c.first;

  ZVLRect cells;
  const ZVLRect wide{-40, -10, 1000, 1000};
  map.ApproximateBoundsRect(&cells, &wide, &kFlat);
  EXPECT_EQ(cells.left, 0);
  EXPECT_EQ(cells.top, 0);
  EXPECT_EQ(cells.right, 5);
  EXPECT_EQ(cells.bottom, 5);
  const ZVLRect inner{33, 27, 95, 77};
  map.ApproximateBoundsRect(&cells, &inner, &kFlat);
  EXPECT_EQ(cells.left, 1);
  EXPECT_EQ(cells.top, 1);
  EXPECT_EQ(cells.right, 2);
  EXPECT_EQ(cells.bottom, 2);

  const ZVLRect bounds = map.GetViewBounds(&kFlat);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, 128);
  EXPECT_EQ(bounds.bottom, 104);
}

TEST_F(IsoMapTest, LimitHeight) {
  const struct {
    int32_t rows;
    double height, step, limited;
  } cases[] = {
      {5, 3.5, 1.0, 3.5}, {5, 4.0, 1.0, 4.0}, {5, 6.0, 1.0, 4.0},
      {1, 0.5, 1.0, 0.0}, {0, 0.0, 1.0, -1.0}, {5, -3.0, 0.5, -3.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(map.LimitHeight(c.rows, Fx(c.height), Fx(c.step)), Fx(c.limited)) << c.rows << " " << c.height;

  gpIsoCamera = new IsoCamera(55, 45, 1.0f);
  const zvFixed s = gpIsoCamera->maxSlopeTangent;
  const struct {
    ZVLRect rows;
    double height;
    zvFixed limited;
  } rects[] = {
      {{0, 1, 6, 3}, 5.0, Fx(0.0)},
      {{0, 1, 6, 3}, 0.0, Fx(0.0)},
      {{0, 0, 6, 3}, 5.0, -s},
      {{0, 3, 6, 3}, 5.0, zvFixed::FromRaw(s.v * 2)},  // two rows down from the top edge
      {{0, 3, 6, 6}, 5.0, Fx(0.0)},                     // the last vertex row limits from below
      {{0, 3, 6, 4}, 5.0, zvFixed::FromRaw(s.v * 2)},  // H + 1 - 4 = 3 rows
      {{0, 3, 6, 4}, 1.0, Fx(1.0)},
  };
  for (const auto& c : rects)
    EXPECT_EQ(map.LimitHeight(&c.rows, Fx(c.height)), c.limited) << c.rows.top << " " << c.rows.bottom;
}

TEST_F(IsoMapTest, AdjustVertexHeightMovesByPixels) {
  const IsoProjection p = Projection(32.0f, 26.0f, 16.0f);
  const LongPoint v{2, 3};
  map.AdjustVertexHeight(v, 16, &p);
  EXPECT_EQ(Height(map, 2, 3), -1.0);
  map.AdjustVertexHeight(v, -16, &p);
  map.AdjustVertexHeight(v, -16, &p);
  EXPECT_EQ(Height(map, 2, 3), 1.0);
  map.AdjustVertexHeight(v, 4, &p);
  EXPECT_EQ(Height(map, 2, 3), 0.75);
  EXPECT_EQ(Height(map, 3, 3), 0.0);
}

TEST_F(IsoMapTest, FixMapLowersVerticesThatRiseAboveTheRowAbove) {
  const IsoProjection p = Projection(32.0f, 26.0f, 16.0f);
  SetHeight(map, 1, 2, 2.0);  // y 52 - 32 = 20, above row 1 at 26
  SetHeight(map, 1, 3, 4.0);  // y 78 - 64 = 14, above it in turn
  SetHeight(map, 6, 2, 5.0);  // the last vertex column is left alone
  map.FixMap(2, &p);
  const auto viewY = [&](int32_t x, int32_t y) { return y * 26.0 - Height(map, x, y) * 16.0; };
  EXPECT_DOUBLE_EQ(viewY(1, 2), 26.0 + 3);  // gap + 1 pixels below
  EXPECT_DOUBLE_EQ(viewY(1, 3), 29.0 + 3);  // measured from the lowered vertex
  EXPECT_EQ(Height(map, 6, 2), 5.0);
  EXPECT_EQ(Height(map, 0, 2), 0.0);
  // Rows already far enough apart stay.
  for (int32_t y = 0; y <= 6; ++y) EXPECT_EQ(Height(map, 4, y), 0.0) << y;
}

TEST_F(IsoMapTest, SmoothingUsesTheCameraSlope) {
  gpIsoCamera = new IsoCamera(55, 45, 1.0f);
  const zvFixed s = gpIsoCamera->maxSlopeTangent;
  SetHeight(map, 3, 3, 1.0);
  ZVLRect grown{};
  map.SmoothMap(LongPoint{3, 3}, &grown, false);
  LongPoint near{2, 2}, far{1, 1};
  EXPECT_EQ(map.GetVertexHeight(near), Fx(1.0) - s);
  EXPECT_EQ(map.GetVertexHeight(far), Fx(0.0));
  EXPECT_EQ(grown.left, 2);
  EXPECT_EQ(grown.right, 4);
}

TEST_F(IsoMapTest, CameraDependentOperationsWithoutCameraAreFatal) {
  ZVLRect grown{};
  EXPECT_DEATH(map.SmoothMap(LongPoint{1, 1}, &grown, true), "isomap_smooth");
  const ZVLRect rows{0, 1, 6, 3};
  EXPECT_DEATH(map.LimitHeight(&rows, Fx(1.0)), "isomap_smooth");
}

TEST_F(IsoMapTest, CopyIsAnIsoMap) {
  SetHeight(map, 2, 2, 2.0);
  IsoMap copy(&map);
  const LongPoint p{40, 10};
  LongPoint cell;
  int32_t triangle;
  EXPECT_TRUE(copy.SelectTriangle(&cell, &triangle, &p, &kFlat));
  EXPECT_EQ(Height(copy, 2, 2), 2.0);
}

}  // namespace
