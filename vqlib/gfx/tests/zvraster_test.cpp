// Raster primitives on the active offport: rectangles, frames, lines,
// circles and the effect rectangles, each against the set of pixels its
// definition names.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "dclip.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvblittables.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"

namespace {

using Points = std::set<std::pair<int32_t, int32_t>>;

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
  }
  void TearDown() override {
    CloseActiveOffport();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
  }
  // Activates an 8-bit offport of zeros with the draw clip over all of it.
  void Canvas(ZVOffport& o) {
    std::memset(o.GetBasePtr(), 0, static_cast<size_t>(o.GetRowbytes()) * o.GetHeight());
    const ZVLRect all{0, 0, o.GetWidth(), o.GetHeight()};
    SetDClip(&all);
    ASSERT_TRUE(ActivateOffport(&o));
  }
  static Points Set(const ZVOffport& o) {
    Points p;
    for (int32_t y = 0; y < o.GetHeight(); ++y)
      for (int32_t x = 0; x < o.GetWidth(); ++x)
        if (*o.GetSurfacePtr(x, y)) p.insert({x, y});
    return p;
  }
  static uint16_t At16(const ZVOffport& o, int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
    return v;
  }
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

}  // namespace

TEST_F(RasterTest, RectanglesAndFrames) {
  ZVOffport o(8, 8, 1);
  Canvas(o);
  DRect(5, 5, 5, 10, 1);
  EXPECT_TRUE(Set(o).empty());
  DRect(0, 0, 1, 1, 1);
  EXPECT_EQ(Set(o), (Points{{0, 0}}));
  Canvas(o);
  DFrameRect(0, 0, 1, 1, 1);
  EXPECT_EQ(Set(o), (Points{{0, 0}}));
  Canvas(o);
  DFrameRect(1, 1, 5, 4, 1);
  EXPECT_EQ(Set(o), (Points{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));

  // The draw clip, and a draw clip larger than the offport, which still
  // keeps every fill on its pixels.
  Canvas(o);
  const ZVLRect clip{2, 2, 4, 3};
  SetDClip(&clip);
  DRect(-100, -100, 100, 100, 1);
  EXPECT_EQ(Set(o), (Points{{2, 2}, {3, 2}}));
  const ZVLRect huge{-50, -50, 500, 500};
  SetDClip(&huge);
  DRect(-100, 6, 100, 100, 1);
  EXPECT_EQ(Set(o).size(), 2u + 16u);

  // A fill on a given offport keeps to that offport's clip, active or not.
  ZVOffport other(4, 4, 1);
  std::memset(other.GetBasePtr(), 0, 16);
  const ZVLRect corner{0, 0, 2, 2};
  other.SetClipRect(&corner);
  DFrameRectOffport(0, 0, 4, 4, 7, &other);
  EXPECT_EQ(Set(other), (Points{{0, 0}, {1, 0}, {0, 1}}));

  // Nothing active: nothing drawn, no fault.
  CloseActiveOffport();
  DRect(0, 0, 8, 8, 1);
  DLine(0, 0, 7, 7, 1);
}

TEST_F(RasterTest, RGBColoursAndThreeBytePixels) {
  ZVOffport sixteen(2, 1, 2);
  ActivateOffport(&sixteen);
  const ZVLRect all{0, 0, 2, 1};
  SetDClip(&all);
  DRect(0, 0, 2, 1, 0x8000FF00);
  EXPECT_EQ(At16(sixteen, 1, 0), 0x03E0);
  ZVOffport deep(3, 1, 4);
  ActivateOffport(&deep);
  std::memset(deep.GetBasePtr(), 0, 12);
  const ZVLRect wide{0, 0, 3, 1};
  SetDClip(&wide);
  DRect(1, 0, 3, 1, 0x123456);
  EXPECT_EQ(std::vector<uint8_t>(deep.GetBasePtr(), deep.GetBasePtr() + 12),
            (std::vector<uint8_t>{0, 0, 0, 0x56, 0x34, 0x12, 0x56, 0x34, 0x12, 0, 0, 0}));
}

TEST_F(RasterTest, Lines) {
  ZVOffport o(16, 16, 1);
  const struct {
    int32_t x1, y1, x2, y2;
    Points pixels;
  } cases[] = {
      {0, 0, 10, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
      {10, 3, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
      {7, 2, 7, 2, {{7, 2}}},
      {3, 5, 3, 1, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
      {4, 4, 1, 4, {{1, 4}, {2, 4}, {3, 4}, {4, 4}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {5, 0, 2, 3, {{5, 0}, {4, 1}, {3, 2}, {2, 3}}},
  };
  for (const auto& c : cases) {
    Canvas(o);
    DLine(c.x1, c.y1, c.x2, c.y2, 1);
    EXPECT_EQ(Set(o), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
  // The y-major form: 11 pixels, one per row, ending at (3, 10).
  Canvas(o);
  DLine(0, 0, 3, 10, 1);
  const Points steep = Set(o);
  EXPECT_EQ(steep.size(), 11u);
  EXPECT_TRUE(steep.count({3, 10}));
  EXPECT_TRUE(steep.count({0, 0}));
  std::set<int32_t> rows;
  for (const auto& p : steep) rows.insert(p.second);
  EXPECT_EQ(rows.size(), 11u);
}

// Each pixel of an effect line is changed once: a pixel lightened twice
// would come out lighter than the others.
TEST_F(RasterTest, EffectLineTouchesEachPixelOnce) {
  ZVOffport o(16, 16, 3);
  const uint16_t dark = 0x2104;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) std::memcpy(o.GetSurfacePtr(x, y), &dark, 2);
  ActivateOffport(&o);
  const ZVLRect all{0, 0, 16, 16};
  SetDClip(&all);
  DEffectRect(15, 15, 16, 16, 7, 0, 2);
  const uint16_t once = At16(o, 15, 15);
  ASSERT_NE(once, dark);
  DEffectLine(0, 0, 13, 4, 7, 0, 2);
  int32_t changed = 0;
  for (int32_t y = 0; y < 15; ++y)
    for (int32_t x = 0; x < 15; ++x) {
      const uint16_t v = At16(o, x, y);
      if (v == dark) continue;
      ++changed;
      EXPECT_EQ(v, once) << x << "," << y;
    }
  EXPECT_EQ(changed, 14);
}

TEST_F(RasterTest, EffectRectangles) {
  // Kind 3, value 4, on 1-5-5-5: half of each channel from the pixel; the
  // percentage level stays at 5.
  ZVOffport o(2, 1, 2);
  const uint16_t pixel = 20 << 10 | 0 << 5 | 31;
  std::memcpy(o.GetSurfacePtr(0, 0), &pixel, 2);
  std::memcpy(o.GetSurfacePtr(1, 0), &pixel, 2);
  ActivateOffport(&o);
  const ZVLRect all{0, 0, 2, 1};
  SetDClip(&all);
  DEffectRect(0, 0, 1, 1, 4, 10 << 10 | 30 << 5 | 1, 3);
  EXPECT_EQ(At16(o, 0, 0), 15 << 10 | 16 << 5 | 16);  // the tables round a falling channel up
  EXPECT_EQ(At16(o, 1, 0), pixel);
  EXPECT_EQ(pt16PercentTable, ZVPercentTable16(5));

  // Kind 0 fills with the value itself; darkening changes 16-bit pixels
  // only; unknown kinds nothing.
  DEffectRect(1, 0, 2, 1, 0x1234, 0, 0);
  EXPECT_EQ(At16(o, 1, 0), 0x1234);
  DEffectRect(1, 0, 2, 1, 3, 0, 9);
  EXPECT_EQ(At16(o, 1, 0), 0x1234);
  ZVOffport eight(2, 1, 1);
  std::memset(eight.GetBasePtr(), 9, 4);
  ActivateOffport(&eight);
  DEffectRect(0, 0, 2, 1, 5, 0, 1);
  EXPECT_EQ(eight.GetBasePtr()[0], 9);
  DEffectRect(0, 0, 1, 1, 0x1207, 0, 0);
  EXPECT_EQ(eight.GetBasePtr()[0], 7);
}

TEST_F(RasterTest, Circles) {
  ZVOffport o(16, 16, 1);
  Canvas(o);
  DCircle(8, 5, 0, 1);  // row 8, column 5
  EXPECT_EQ(Set(o), (Points{{5, 8}}));
  Canvas(o);
  DCircle(8, 8, 3, 1);
  const Points ring = Set(o);
  for (const auto& p : Points{{11, 8}, {5, 8}, {8, 11}, {8, 5}}) EXPECT_TRUE(ring.count(p));
  EXPECT_FALSE(ring.count({8, 8}));
  for (const auto& p : ring) EXPECT_TRUE(ring.count({16 - p.first, p.second}) && ring.count({p.first, 16 - p.second}));

  Canvas(o);
  DFCircle(8, 8, 2, 1);
  Points disc;
  for (int32_t x = 6; x <= 10; ++x) disc.insert({x, 8}), disc.insert({x, 7}), disc.insert({x, 9});
  for (int32_t x = 7; x <= 9; ++x) disc.insert({x, 6}), disc.insert({x, 10});
  EXPECT_EQ(Set(o), disc);
}
