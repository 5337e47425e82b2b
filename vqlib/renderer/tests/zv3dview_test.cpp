// The 3D view record, its light, rotations, the projection and the z-buffer.

#include "zv3dview.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zvmempool.h"
#include "zvoffport.h"

namespace {

// Compares each component with an absolute tolerance of 1e-6 and prints the index of one that
// differs.
void ExpectNear(const gmVector3& a, const gmVector3& b) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

TEST(Zv3dView, RotationsTurnTheAxes) {
  BuildTrigTables();
  const struct {
    // Angles count 256 steps to a full turn: 64 is 90 degrees, and -192 is the same turn as -192 +
    // 256 = 64.
    int32_t x, y, z;
    gmVector3 in, out;
  } cases[] = {
      {0, 0, 64, gmVector3(1, 0, 0), gmVector3(0, 1, 0)},   // a quarter turn about z
      {64, 0, 0, gmVector3(0, 1, 0), gmVector3(0, 0, 1)},   // about x
      {0, 64, 0, gmVector3(0, 0, 1), gmVector3(1, 0, 0)},   // about y
      {0, -192, 0, gmVector3(0, 0, 1), gmVector3(1, 0, 0)}, // negative angles taken modulo 256
      {64, 0, 64, gmVector3(1, 0, 0), gmVector3(0, 0, 1)},  // z first, then x
      {256, 0, 0, gmVector3(0.3f, -2, 5), gmVector3(0.3f, -2, 5)},
  };
  for (const auto& c : cases) {
    gmMatrix3 m;
    MakeFullRotationMatrix(&m, c.x, c.y, c.z);
    ExpectNear(m * c.in, c.out);
  }
  // A full turn has to equal the identity under ==, not just come within the tolerance of
  // ExpectNear.
  gmMatrix3 m;
  MakeFullRotationMatrix(&m, 256, 0, 0);
  EXPECT_EQ(m, gmMatrix3::identity());
}

TEST(Zv3dView, RotationFromANormalCarriesZOntoIt) {
  gmMatrix3 m;
  // With no x or y part the normal gives no direction to tilt in, so this case must yield the
  // identity.
  const gmVector3 up(0, 0, 1);
  GetXYRotationFromNormal(&m, &up);
  EXPECT_EQ(m, gmMatrix3::identity());
  // A rotation keeps lengths, so z can only land on unit normals: k makes 3 * k * k = 1, and 0.36
  // + 0.64 = 1.
  const float k = 1.0f / std::sqrt(3.0f);
  for (const gmVector3& n : {gmVector3(1, 0, 0), gmVector3(0, -1, 0), gmVector3(k, k, k), gmVector3(0.6f, 0, 0.8f)}) {
    GetXYRotationFromNormal(&m, &n);
    ExpectNear(m * gmVector3(0, 0, 1), n);
    // A rotation: orthonormal with determinant 1.
    ExpectNear(m * m.transpose() * gmVector3(1, 2, 3), gmVector3(1, 2, 3));
    // The transpose product alone would also accept a mirror image, whose determinant is -1.
    EXPECT_NEAR(m.determinant(), 1.0f, 1e-5);
  }
}

TEST(Zv3dView, UpVectorToRotation) {
  const struct {
    gmVector3 up;
    // Same 256 steps: a quarter turn about x takes z to -y, so up = -y needs 64 and up = +y needs
    // 192. A zero or NaN vector gives 0, 0.
    int32_t x, y;
  } cases[] = {
      {gmVector3(0, 0, 1), 0, 0},   {gmVector3(1, 0, 0), 0, 64},   {gmVector3(0, 1, 0), 192, 0},
      {gmVector3(0, -1, 0), 64, 0}, {gmVector3(0, 0, -1), 128, 128}, {gmVector3(0, 0, 0), 0, 0},
      {gmVector3(NAN, 0, 1), 0, 0},
  };
  for (const auto& c : cases) {
    // No case expects -1, so a call that returns without writing its outputs fails, even where 0
    // is expected.
    int32_t x = -1, y = -1;
    UpVectorToRotationXY(&x, &y, &c.up);
    EXPECT_EQ(x, c.x) << c.up[0] << "," << c.up[1] << "," << c.up[2];
    EXPECT_EQ(y, c.y) << c.up[0] << "," << c.up[1] << "," << c.up[2];
  }
}

TEST(Zv3dView, CreateProjectAndLight) {
  Obj3dView* view = Create3DView(2.0f, 16);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->surface, nullptr);
  EXPECT_EQ(view->zBuffer, nullptr);
  for (const ZVLRect& r : {view->clipRect, view->viewRect}) {
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
  }
  EXPECT_EQ(view->light.vector.x, 1.0f);
  EXPECT_EQ(view->light.vector.z, 1.0f);
  EXPECT_EQ(view->light.contrast, 1.0f);
  EXPECT_FLOAT_EQ(view->light.ambient, 0.4f);
  // The scaled vector is the unit direction times the contrast; (1, 1, 1) has length √3, which
  // leaves about 0.577 per component.
  EXPECT_NEAR(view->light.scaledVector.y, 1.0f / std::sqrt(3.0f), 1e-6);
  EXPECT_NEAR(view->viewVector[1], std::cos(55.0 * M_PI / 180.0), 1e-6);
  EXPECT_NEAR(view->viewVector[2], std::sin(55.0 * M_PI / 180.0), 1e-6);
  EXPECT_EQ(view->scale, 2.0f);
  EXPECT_EQ(view->projection.c[0], 2.0f);
  // The vertical factors swap the components: c[1] takes the z part, 2 * 0.819 = 1.638, and c[2]
  // the y part, 2 * 0.574 = 1.147.
  EXPECT_FLOAT_EQ(view->projection.c[1], 2.0f * view->viewVector[2]);
  EXPECT_FLOAT_EQ(view->projection.c[2], 2.0f * view->viewVector[1]);
  // The 16 passed to Create3DView asks for extra bytes directly behind the record, and they must
  // start out zeroed.
  const uint8_t* extra = reinterpret_cast<const uint8_t*>(view + 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(extra[i], 0);

  const gmVector3 straight(0, 0, 1);
  Set3DViewProjection(view, 1.0f, &straight);
  gmVector3 out;
  const gmVector3 p(3, 4, 5);
  WorldToViewplane3PseudoOrtho(&out, &p, &view->projection, &view->viewVector);
  // Seen straight down at scale 1, x and y pass through and the depth is 16535 - 5 = 16530.
  EXPECT_EQ(out, gmVector3(3, 4, 16530));
  Set3DViewProjection(view, 3.0f, nullptr);  // keeps the vector
  EXPECT_EQ(view->viewVector, straight);
  EXPECT_EQ(view->projection.c[1], 3.0f);

  GLLight light{};
  const point3d v{0, 0, 3};
  GLLight_Init(&light, &v, 1.0f, 0.2f);
  GLLight_SetContrast(&light, 2.0f);
  // The length 3 is divided out before the contrast is applied: 3 / 3 * 2 = 2. The vector itself
  // keeps its 3.
  EXPECT_EQ(light.scaledVector.z, 2.0f);
  EXPECT_EQ(light.scaledVector.x, 0.0f);
  EXPECT_EQ(light.vector.z, 3.0f);
  GLLight_SetAmbient(&light, 0.7f);
  Set3DViewLight(view, &light);
  EXPECT_EQ(view->light.ambient, 0.7f);
  EXPECT_EQ(view->light.contrast, 2.0f);
  EXPECT_EQ(view->light.scaledVector.z, 2.0f);
  DeallocMPPtr(view);
}

TEST(Zv3dView, ClearZBufferRectClipsToTheSurface) {
  ZVOffport* z = AllocateZBuffer(100, 50, 32);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->GetDepth(), 32);
  EXPECT_EQ(z->GetType(), 4);
  // The z-buffer arrives already locked, which is why its pixels are reached below without a Lock
  // call.
  EXPECT_EQ(z->GetLockCount(), 1);
  const struct {
    ZVLRect r;
    // Right and bottom are exclusive, so 99, 49, 100, 50 is a single pixel. With all four 0 no
    // pixel counts as inside, and the whole surface must keep its 7s.
    int32_t left, top, right, bottom;  // what becomes far
  } cases[] = {
      {{-10, 40, 20, 70}, 0, 40, 20, 50},
      {{5, 5, 5, 20}, 0, 0, 0, 0},        // empty
      {{30, 20, 10, 40}, 0, 0, 0, 0},     // inverted
      {{100, 0, 120, 10}, 0, 0, 0, 0},    // right of the surface
      {{-20, -20, 0, 0}, 0, 0, 0, 0},     // above and left
      {{99, 49, 500, 500}, 99, 49, 100, 50},
  };
  for (const auto& c : cases) {
    // Refilled for every case, so that pixels cleared by an earlier rectangle can't hide a missing
    // clear or look like a stray one.
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 100; ++x) *reinterpret_cast<int32_t*>(z->GetSurfacePtr(x, y)) = 7;
    ClearZBufferRect(z, &c.r);
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 100; ++x) {
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        ASSERT_EQ(*reinterpret_cast<int32_t*>(z->GetSurfacePtr(x, y)), inside ? 0x7FFFFFFF : 7)
            << c.r.left << "," << c.r.top << " at " << x << "," << y;
      }
  }
  ClearZBufferRect(z, nullptr);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(z->GetSurfacePtr(0, 0)), 0x7FFFFFFF);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(z->GetSurfacePtr(99, 49)), 0x7FFFFFFF);
  // Clearing has to leave the lock count as it found it.
  EXPECT_EQ(z->GetLockCount(), 1);
  DisposeZBuffer(z);
  EXPECT_EQ(AllocateZBuffer(0, 10, 32), nullptr);
  ClearZBufferRect(nullptr, nullptr);
}

}  // namespace
