// The software render device over memory offports.

#include "zvrenderdevice.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dclip.h"
#include "zv3dview.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvshader.h"

namespace {

// Reads two bytes, so it suits only 16-bit surfaces such as the format 3 ones used here; memcpy
// avoids alignment and aliasing trouble.
uint16_t Get16(const ZVOffport& o, int32_t x, int32_t y) {
  uint16_t v;
  std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
  return v;
}
void Fill16(ZVOffport& o, uint16_t v) {
  for (int32_t y = 0; y < o.GetHeight(); ++y)
    for (int32_t x = 0; x < o.GetWidth(); ++x) std::memcpy(o.GetSurfacePtr(x, y), &v, 2);
}
bool Filled(const ZVOffport& o, uint16_t v) {
  for (int32_t y = 0; y < o.GetHeight(); ++y)
    for (int32_t x = 0; x < o.GetWidth(); ++x)
      if (Get16(o, x, y) != v) return false;
  return true;
}
bool SameRect(const ZVLRect& a, const ZVLRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class RenderDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    InitShaders(0);
    // The draw clip is global and FlipAndClear narrows it, so each test starts again from the full
    // 640 × 480.
    const ZVLRect all{0, 0, 640, 480};
    SetDClip(&all);
  }
  void TearDown() override {
    ShutdownShaders();
    ZVBlitter_Shutdown();
    // Puts back the values that the member initialisers saved when the fixture was constructed,
    // before SetUp overwrote them.
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    bExclusive = 0;
  }
  // A triangle over (0, 0) to (40, 40).
  void Render(ZVRenderDevice& d, uint32_t flags = 0) {
    // The slanted edge is x + y = 40, so the probed pixels (5, 5), (9, 0) and (29, 0) lie inside
    // unless a clip cuts them off. All corners have depth 1 and shade 1.
    ShaderVertex a{0, 0, 1, 0, 0, 0, 1}, b{40, 0, 1, 0, 0, 0, 1}, c{0, 40, 1, 0, 0, 0, 1};
    ShaderTriangle t;
    t.flags = flags;
    t.vertex[0] = &a, t.vertex[1] = &b, t.vertex[2] = &c;
    t.colour = 0xF81F;
    d.BeginPrimitives();
    d.RenderTriangle(&t);
    d.EndPrimitives();
  }
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

TEST_F(RenderDeviceTest, WithoutATargetNothingIsDrawn) {
  ZVSoftwareRenderDevice d(nullptr, nullptr, nullptr);
  EXPECT_TRUE(SameRect(d.GetClipRect(), ZVLRect{}));
  // Starts out non-zero to prove that GetScreenRect writes an empty rectangle when there is no
  // target.
  ZVLRect r{1, 2, 3, 4};
  d.GetScreenRect(&r);
  EXPECT_TRUE(SameRect(r, ZVLRect{}));
  Render(d);
  d.ClearBackBuffer();
  d.ClearZBuffer();
  d.FlipBuffers();
  // Given a target later, the all-zero clip still rejects every triangle.
  ZVOffport target(64, 64, 3);
  Fill16(target, 0x0841);
  // Only the constructor takes the clip from a target; a later SetTargetOffport leaves it as it
  // was, here all zero.
  EXPECT_EQ(d.SetTargetOffport(&target), 1);
  Render(d);
  EXPECT_TRUE(Filled(target, 0x0841));
  const ZVLRect clip{0, 0, 64, 64};
  d.SetClipRect(&clip);
  Render(d);
  EXPECT_NE(Get16(target, 5, 5), 0x0841);
  // Locks taken while drawing must be given back by the time EndPrimitives returns.
  EXPECT_EQ(target.GetLockCount(), 0);
}

TEST_F(RenderDeviceTest, TheClipStaysUntilSetClipRect) {
  ZVOffport big(200, 100, 3), small(30, 20, 3);
  ZVSoftwareRenderDevice d(nullptr, &big, nullptr);
  EXPECT_TRUE(SameRect(d.GetClipRect(), ZVLRect{0, 0, 200, 100}));
  d.SetTargetOffport(&small);
  EXPECT_EQ(d.GetTargetOffport(), &small);
  EXPECT_TRUE(SameRect(d.GetClipRect(), ZVLRect{0, 0, 200, 100}));
  ZVLRect r;
  d.GetScreenRect(&r);
  EXPECT_TRUE(SameRect(r, ZVLRect{0, 0, 30, 20}));
  // The wide clip is cut to the small target: nothing lands past it.
  Fill16(small, 0x0841);
  Render(d);
  // The triangle runs to x = 40 along the top row, so it must fill column 29, the last of the 30.
  EXPECT_NE(Get16(small, 29, 0), 0x0841);
  const ZVLRect clip{0, 0, 10, 10};
  d.SetClipRect(&clip);
  EXPECT_TRUE(SameRect(d.GetClipRect(), clip));
  Fill16(small, 0x0841);
  Render(d);
  // The right edge of the clip is exclusive: with right = 10, column 9 is drawn and column 10
  // keeps the background.
  EXPECT_EQ(Get16(small, 10, 0), 0x0841);
  EXPECT_NE(Get16(small, 9, 0), 0x0841);
}

TEST_F(RenderDeviceTest, FixedAnswersOfTheSoftwareDevice) {
  ZVOffport target(16, 16, 3);
  ZVSoftwareRenderDevice d(nullptr, &target, nullptr);
  _Zv3DViewPortDesc desc;
  desc.width = 16, desc.height = 16, desc.maxZ = 1.0f;
  d.SetSamplingMode(static_cast<ZVRendererSamplingMode>(1));
  EXPECT_EQ(d.AddViewport(desc), nullptr);
  // Any non-null pointer serves as a handle here; DeleteViewport receives its address and must not
  // change it.
  void* handle = &desc;
  d.SetViewport(&handle);
  d.DeleteViewport(&handle);
  EXPECT_EQ(handle, &desc);
  // Mode 1 was set above, yet 0 comes back: the software device ignores the setting.
  EXPECT_EQ(d.GetSamplingMode(), 0);
  EXPECT_EQ(d.GetBaseDeviceType(), 0);
  EXPECT_EQ(d.IsAccelerated(), 0);
  EXPECT_EQ(d.GetPreferredSortAlgorithm(), 0);
  // The device already exists when the flag changes, so IsFullScreen has to read bExclusive on
  // each call.
  bExclusive = 0;
  EXPECT_EQ(d.IsFullScreen(), 0);
  bExclusive = 1;
  EXPECT_EQ(d.IsFullScreen(), 1);
  bExclusive = 0;
  EXPECT_EQ(d.IsFullScreen(), 0);
  // Deleting the device through the base leaves its offports alone.
  ZVRenderDevice* owned = new ZVSoftwareRenderDevice(nullptr, &target, nullptr);
  // Deleting through the base pointer relies on a virtual destructor.
  delete owned;
  EXPECT_EQ(target.GetWidth(), 16);
}

TEST_F(RenderDeviceTest, FlipAndClear) {
  // Three different fills show which surface each call read from or wrote to.
  ZVOffport primary(64, 48, 3), target(64, 48, 3), other(64, 48, 3);
  Fill16(primary, 0x1111);
  Fill16(target, 0x2222);
  Fill16(other, 0x3333);
  ZVSoftwareRenderDevice d(&primary, &target, nullptr);
  d.FlipBuffers();
  EXPECT_TRUE(Filled(primary, 0x2222));
  // Another offport is active: the target is cleared all the same, and the
  // other offport is active again afterwards.
  ZVOffportManager::Push(&other);
  d.ClearBackBuffer();
  EXPECT_TRUE(Filled(target, 0));
  EXPECT_TRUE(Filled(other, 0x3333));
  // Clearing must not leave the device's own target active, or the caller's later drawing would go
  // to the wrong offport.
  EXPECT_EQ(gpActiveOffport, &other);
  ZVOffportManager::Pop();
  EXPECT_EQ(target.GetLockCount(), 0);
  // The draw clip limits both.
  Fill16(target, 0x2222);
  const ZVLRect part{0, 0, 10, 10};
  SetDClip(&part);
  d.ClearBackBuffer();
  EXPECT_EQ(Get16(target, 9, 9), 0);
  EXPECT_EQ(Get16(target, 10, 9), 0x2222);
  Fill16(primary, 0x1111);
  d.FlipBuffers();
  // The flip carries over the 0 just cleared at (9, 9). Without the clip, (10, 10) would have
  // become 0x2222 instead of staying 0x1111.
  EXPECT_EQ(Get16(primary, 9, 9), 0);
  EXPECT_EQ(Get16(primary, 10, 10), 0x1111);
}

TEST_F(RenderDeviceTest, ZBufferedTrianglesUseTheDevicesZBuffer) {
  ZVOffport target(64, 64, 3);
  Fill16(target, 0x0841);
  ZVOffport* z = AllocateZBuffer(64, 64, 32);
  ASSERT_NE(z, nullptr);
  ZVSoftwareRenderDevice d(nullptr, &target, nullptr);
  // Flag 4 asks for depth testing; the triangle is dropped rather than drawn untested.
  Render(d, 4);  // no z-buffer: nothing
  EXPECT_TRUE(Filled(target, 0x0841));
  d.SetZBuffer(z);
  // Zeroed first, so the far value checked next can only come from ClearZBuffer. Left at 0, the
  // buffer would also count as nearer than the triangle and hide it.
  std::memset(z->GetBasePtr(), 0, static_cast<size_t>(z->GetRowbytes()) * 64);
  d.ClearZBuffer();
  EXPECT_EQ(*reinterpret_cast<int32_t*>(z->GetSurfacePtr(63, 63)), 0x7FFFFFFF);
  Render(d, 4);
  EXPECT_NE(Get16(target, 5, 5), 0x0841);
  // Depths are stored as fixed point with 16 fraction bits, so depth 1 becomes 65536.
  EXPECT_EQ(*reinterpret_cast<int32_t*>(z->GetSurfacePtr(5, 5)), 1 << 16);
  // The device doesn't own its z-buffer, so the test disposes of it.
  DisposeZBuffer(z);
}

}  // namespace
