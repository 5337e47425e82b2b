// The isometric camera: its float and fixed factors, the table index of an
// angle, the slope tangent and the view to world 2D conversion.

#include "isocamera.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "zvimageset.h"

namespace {

// The table entry written from its definition, not read from the tables.
int32_t TableSine(int32_t k) { return static_cast<int32_t>(std::sin(k * 2.0 * M_PI / 256.0) * 65536.0); }

TEST(IsoCamera, FactorsForTheEngineDefaults) {
  IsoCamera camera(55, 55, 1.0f);
  const IsoProjection& p = camera.projection;
  EXPECT_EQ(p.sx, 32.0f);
  EXPECT_EQ(p.sy, 26.212865829467773f);
  EXPECT_EQ(p.sz, 18.354446411132812f);
  EXPECT_EQ(p.fixedX.v, 32 << 16);
  EXPECT_EQ(p.fixedY.v, static_cast<int32_t>(26.16259765625 * 65536));
  EXPECT_EQ(p.fixedZ.v, static_cast<int32_t>(18.42578125 * 65536));
  EXPECT_EQ(p.direction.x, 0.0f);
  EXPECT_EQ(p.direction.y, 0.5735764503479004f);
  EXPECT_EQ(p.direction.z, 0.8191520571708679f);
  EXPECT_EQ(camera.maxSlopeTangent.v, 93053);
  EXPECT_EQ(camera.viewAngle, 55);
  EXPECT_EQ(camera.viewScale, 1.0f);
  // 3D objects are projected with the same three factors.
  EXPECT_FLOAT_EQ(camera.view3d.projection.c[0], p.sx);
  EXPECT_FLOAT_EQ(camera.view3d.projection.c[1], p.sy);
  EXPECT_FLOAT_EQ(camera.view3d.projection.c[2], p.sz);
  EXPECT_EQ(camera.view3d.surface, nullptr);
  EXPECT_TRUE(ZVRect_IsEmpty(camera.view3d.clipRect));
}

TEST(IsoCamera, TableIndexOfAnAngle) {
  const struct {
    int32_t degrees, index;
  } cases[] = {
      {55, 39}, {45, 31}, {90, 63},  // the truncations lose the last step
      {-10, 248}, {350, 248},         // a negative angle rounds down, then wraps
      {0, 0},     {360, 255},         // a full turn falls one step short as well
      {720, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(IsoAngleTableIndex(c.degrees), c.index) << c.degrees;
  // Angles from INI text may be anything: the steps wrap without trapping.
  for (int32_t degrees : {INT32_MAX, INT32_MIN, 40000}) {
    const int32_t k = IsoAngleTableIndex(degrees);
    EXPECT_TRUE(k >= 0 && k < 256) << degrees;
  }
}

TEST(IsoCamera, SlopeTangent) {
  IsoCamera camera(55, 0, 1.0f);
  EXPECT_EQ(camera.maxSlopeTangent.v, 0);
  camera.SetMaxSlope(45);  // table entry 31, just under 45 degrees
  const double expected = static_cast<double>(TableSine(31)) / TableSine(64 - 31);
  EXPECT_NEAR(camera.maxSlopeTangent.v / 65536.0, expected, 1.0 / 65536);
  EXPECT_LT(camera.maxSlopeTangent.v, 1 << 16);
}

TEST(IsoCamera, FactorsFollowTheAngleOnceThereIsAScale) {
  IsoCamera camera(55, 55, 0.0f);
  EXPECT_EQ(camera.projection.sx, 0.0f);
  EXPECT_EQ(camera.projection.sy, 0.0f);
  EXPECT_EQ(camera.projection.sz, 0.0f);
  EXPECT_EQ(camera.projection.fixedY.v, 0);
  EXPECT_EQ(camera.projection.fixedZ.v, 0);
  camera.SetViewAngle(30);
  EXPECT_EQ(camera.projection.sy, 0.0f);
  EXPECT_EQ(camera.projection.fixedY.v, 0);
  EXPECT_EQ(camera.projection.direction.z, 0.5f);

  camera.SetViewScale(0.5f);
  EXPECT_EQ(camera.projection.sx, 16.0f);
  EXPECT_FLOAT_EQ(camera.projection.sy, 8.0f);
  EXPECT_EQ(camera.projection.fixedX.v, 32 << 16);  // the fixed x factor ignores the scale
  camera.SetViewAngle(45);
  EXPECT_FLOAT_EQ(camera.projection.sy, 16.0f * std::sqrt(0.5f));
  EXPECT_EQ(camera.projection.fixedY.v, FixedMul(16 << 16, TableSine(31)));
  EXPECT_EQ(camera.projection.fixedZ.v, FixedMul(16 << 16, TableSine(64 - 31)));
  EXPECT_FLOAT_EQ(camera.view3d.projection.c[1], camera.projection.sy);
}

TEST(IsoCamera, ViewToWorld2D) {
  IsoCamera camera(55, 55, 1.0f);
  ZVImagePointArray points;
  camera.ViewToWorld2D(&points);
  EXPECT_EQ(points.GetCount(), 0);

  points.Append({10, 26});
  points.Append({-7, -26});  // truncated toward zero
  points.Append({3, INT32_MAX});  // y × 32 does not overflow first
  camera.ViewToWorld2D(&points);
  ASSERT_EQ(points.GetCount(), 3);
  EXPECT_EQ(points.Get(0)->x, 10);
  EXPECT_EQ(points.Get(0)->y, 31);
  EXPECT_EQ(points.Get(1)->x, -7);
  EXPECT_EQ(points.Get(1)->y, -31);
  EXPECT_EQ(points.Get(2)->y, INT32_MAX);

  // Without a scale the quotient has no value to give: it saturates
  // instead of being undefined.
  IsoCamera flat(55, 55, 0.0f);
  ZVImagePointArray more;
  more.Append({1, 26});
  more.Append({1, 0});
  flat.ViewToWorld2D(&more);
  EXPECT_EQ(more.Get(0)->y, INT32_MAX);
  EXPECT_EQ(more.Get(1)->y, 0);
}

}  // namespace
