// The triangle shaders: coverage, depth, shading, textures, bad values and
// the choice of class.

#include "zvshader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "zvapp.h"
#include "zvblitter.h"
#include "zvblittables.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "gfx/tests/shade16_reference.h"
#include "zvpixformat.h"

namespace {

// Coverage counts whatever differs from this value as drawn, so a triangle whose shaded colour
// came out equal to it would look as if it had never been drawn.
constexpr uint16_t kBackground = 0x0841;
// The largest signed 32-bit depth. The depth test is strict, so a smaller depth passes against it,
// and an entry that still holds it was not written.
constexpr int32_t kFar = 0x7FFFFFFF;

// A texture that counts its locks, so a test sees whether the shader got as
// far as preparing it.
class CountingOffport : public ZVOffport {
 public:
  CountingOffport(int32_t w, int32_t h, int32_t format) : ZVOffport(w, h, format) {}
  int32_t Lock() override {
    // Counts and then forwards, so the base class keeps its own lock count. A test can then tell
    // how often the texture was locked from whether it is still locked.
    ++locks;
    return ZVOffport::Lock();
  }
  int32_t locks = 0;
};

// The surface is addressed through a byte pointer, so the pixel is copied out instead of being
// read through a cast. Nothing here checks that x and y lie on the surface.
uint16_t Get16(const ZVOffport& o, int32_t x, int32_t y) {
  uint16_t v;
  std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
  return v;
}

void Fill16(ZVOffport& o, uint16_t v) {
  // Each pixel is addressed through GetSurfacePtr, so bytes that pad out a row are left as they
  // were.
  for (int32_t y = 0; y < o.GetHeight(); ++y)
    for (int32_t x = 0; x < o.GetWidth(); ++x) std::memcpy(o.GetSurfacePtr(x, y), &v, 2);
}

// Row -> (first, last) of the pixels that differ from the background; every
// row is checked to be one unbroken span.
using Spans = std::map<int32_t, std::pair<int32_t, int32_t>>;
Spans Coverage(const ZVOffport& o) {
  Spans s;
  for (int32_t y = 0; y < o.GetHeight(); ++y) {
    // A first of -1 marks a row without a drawn pixel. Such a row gets no entry, so a test that
    // expects nothing to be drawn compares with an empty map.
    int32_t first = -1, last = -1, count = 0;
    for (int32_t x = 0; x < o.GetWidth(); ++x)
      if (Get16(o, x, y) != kBackground) {
        if (first < 0) first = x;
        last = x;
        ++count;
      }
    if (first >= 0) {
      // First 3 and last 7 must come with a count of 5; a count of 4 means a hole. EXPECT is used
      // because a function that returns a value cannot use ASSERT.
      EXPECT_EQ(count, last - first + 1) << "row " << y << " has a gap";
      s[y] = {first, last};
    }
  }
  return s;
}

// A channel scaled the way the shading tables are defined: v × L / 15.5,
// rounded, limited to the channel's maximum.
uint32_t ScaleChannel(uint32_t v, int32_t level, uint32_t max) {
  // Adding 0.5 makes the truncating conversion round to nearest. A 5-bit 31 at level 15 gives
  // 30.5, so 30; at level 31 the factor is 2 and the 62 is limited to 31.
  const uint32_t s = static_cast<uint32_t>(static_cast<float>(v) * (static_cast<float>(level) / 15.5f) + 0.5f);
  return s > max ? max : s;
}
// Green has six bits here, hence its own maximum of 63. 0xF81F at level 7 has red and blue of 31 ×
// 7 / 15.5 = 14, which gives 0x700E.
uint16_t Scaled565(uint16_t p, int32_t level) {
  return static_cast<uint16_t>(ScaleChannel(p >> 11, level, 31) << 11 | ScaleChannel((p >> 5) & 63, level, 63) << 5 |
                               ScaleChannel(p & 31, level, 31));
}
uint16_t Scaled555(uint16_t p, int32_t level) {
  // Red needs a mask here, unlike in 5-6-5, because bit 15 lies above it. That bit is missing from
  // the result, so callers have to mask it off the drawn pixel too.
  return static_cast<uint16_t>(ScaleChannel((p >> 10) & 31, level, 31) << 10 |
                               ScaleChannel((p >> 5) & 31, level, 31) << 5 | ScaleChannel(p & 31, level, 31));
}

// The default shade of 1.0 is level 15, not full brightness: a channel of 31 is expected back as
// 30. Tests that want the limited maximum pass 2.0.
ShaderVertex V(float x, float y, float z = 0.0f, float u = 0.0f, float v = 0.0f, float shade = 1.0f) {
  return ShaderVertex{x, y, z, 0.0f, u, v, shade};
}

class ShaderTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(3, 0); }
  void TearDown() override {
    // Undone in the reverse of the order in which Start sets things up. The options go back to 0
    // and the display format to what it was before the test, so that the next test does not
    // inherit them.
    ShutdownShaders();
    ZVBlitter_Shutdown();
    gl3DGlobalOptions = 0;
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
  }
  // The display format and 3D options the tables and the shader are made
  // for.
  void Start(int32_t format, int32_t options) {
    // A test may call Start again after SetUp has done so. The earlier shader and tables are
    // therefore taken down first, and this has to work when there are none yet.
    ShutdownShaders();
    ZVBlitter_Shutdown();
    // InitShaders is given only the options and takes the format from these globals, so they must
    // be set before it runs.
    glUsePixFormat = format, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    gl3DGlobalOptions = options;
    InitShaders(options);
    dest = std::make_unique<ZVOffport>(640, 480, format);
    Fill16(*dest, kBackground);
    // Held until dest is replaced or destroyed; Draw takes no lock of its own on the target.
    dest->Lock();
  }
  // Draws one triangle (given in the caller's winding) into dest.
  void Draw(ShaderVertex a, ShaderVertex b, ShaderVertex c, uint32_t flags, uint32_t colour = 0xF81F,
            ZVOffport* texture = nullptr, const ZVLRect* clip = nullptr, const ZVShaderZBuffer* z = nullptr,
            ZVOffport* target = nullptr) {
    // The triangle points at this function's own copies of the vertices, which live just long
    // enough for the DrawTriangle call.
    ShaderTriangle t;
    t.flags = flags;
    t.vertex[0] = &a, t.vertex[1] = &b, t.vertex[2] = &c;
    t.texture = texture;
    t.colour = colour;
    // Without a clip the whole of dest is used. A test with a smaller target passes its own
    // rectangle, since this one would reach beyond it.
    const ZVLRect whole{0, 0, 640, 480};
    gpSoftwareShader->DrawTriangle(&t, clip ? clip : &whole, target ? target : dest.get(), z);
  }

  std::unique_ptr<ZVOffport> dest;
  // Initialised when the fixture is constructed, before SetUp changes the globals, so TearDown can
  // put the earlier values back.
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

// An 8-bit texture whose texel (x, y) is index(x, y), with a palette whose
// entry i is the 5-6-5 colour (i, 255 - i, i / 2) once collapsed.
std::unique_ptr<CountingOffport> Texture8(int32_t w, int32_t h, uint8_t (*index)(int32_t, int32_t)) {
  // The index callback is a plain function pointer, so the lambdas given to it cannot capture
  // anything.
  auto t = std::make_unique<CountingOffport>(w, h, 1);
  // A texel fetched from the padding by mistake shows up as palette entry 250 instead of as a
  // believable neighbour.
  std::memset(t->GetBasePtr(), 250, static_cast<size_t>(t->GetRowbytes()) * h);  // padding stands out
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) *t->GetSurfacePtr(x, y) = index(x, y);
  auto* p = new ZVPalette(256);
  for (int32_t i = 0; i < 256; ++i)
    p->SetRGB(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2));
  t->AttachPalette(p);
  return t;
}
uint16_t Palette565(int32_t i) {
  // Channels are cut down to their bits, not rounded. Entry 200 is the colour (200, 55, 100),
  // which becomes red 25, green 13 and blue 12.
  return static_cast<uint16_t>((i >> 3) << 11 | ((255 - i) >> 2) << 5 | (i / 2) >> 3);
}

// The expected spans sample at whole coordinates and include both ends. In the first case the long
// edge moves 10 pixels a row from (0, 10.5), so at row 11 it stands at x = 5 and the span is 0 to
// 5. In the second, row 1 runs from 4.5 to 5.5 and keeps only pixel 5.
TEST_F(ShaderTest, CoverageFollowsTheFillRules) {
  // Right and bottom are exclusive: column 99 and row 99 are the last that may be drawn.
  const ZVLRect small{0, 0, 100, 100};
  const struct {
    const char* name;
    ShaderVertex a, b, c;
    uint32_t flags;
    const ZVLRect* clip;
    Spans expected;  // rows not listed stay untouched
  } cases[] = {
      {"y 10.5 to 20.5 fills rows 11 to 20",
       V(0, 10.5f), V(100, 20.5f), V(0, 20.5f), 0, nullptr,
       {{11, {0, 5}}, {12, {0, 15}}, {13, {0, 25}}, {14, {0, 35}}, {15, {0, 45}},
        {16, {0, 55}}, {17, {0, 65}}, {18, {0, 75}}, {19, {0, 85}}, {20, {0, 95}}}},
      {"x 3.0 to 7.0 gives pixels 3 to 7", V(5, 0), V(7, 4), V(3, 4), 0, nullptr,
       {{0, {5, 5}}, {1, {5, 5}}, {2, {4, 6}}, {3, {4, 6}}, {4, {3, 7}}}},
      {"middle vertex level with the top: only the flat-topped half", V(0, 0), V(10, 0), V(0, 10), 0, nullptr,
       {{0, {0, 10}}, {1, {0, 9}}, {2, {0, 8}}, {3, {0, 7}}, {4, {0, 6}}, {5, {0, 5}},
        {6, {0, 4}}, {7, {0, 3}}, {8, {0, 2}}, {9, {0, 1}}, {10, {0, 0}}}},
      {"reverse winding is culled", V(0, 0), V(0, 10), V(10, 0), 0, nullptr, {}},
      {"zero area", V(0, 0), V(5, 5), V(10, 10), 0, nullptr, {}},
      {"three equal y", V(0, 5), V(10, 5), V(20, 5), 0, nullptr, {}},
      {"clipped to the clip rectangle", V(90, 95), V(120, 95), V(90, 130), 0, &small,
       {{95, {90, 99}}, {96, {90, 99}}, {97, {90, 99}}, {98, {90, 99}}, {99, {90, 99}}}},
      {"flags 1", V(0, 0), V(10, 0), V(0, 10), 1, nullptr, {}},
      {"flags 2 (textured without shading or depth)", V(0, 0), V(10, 0), V(0, 10), 2, nullptr, {}},
      {"flags 8", V(0, 0), V(10, 0), V(0, 10), 8, nullptr, {}},
  };
  // Handed to every case, so that the flags 2 case cannot stay empty merely for want of a texture.
  auto texture = Texture8(4, 4, [](int32_t, int32_t) -> uint8_t { return 1; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share dest, so the pixels of the one before must go first.
    Fill16(*dest, kBackground);
    Draw(c.a, c.b, c.c, c.flags, 0xF81F, texture.get(), c.clip);
    EXPECT_EQ(Coverage(*dest), c.expected);
  }
}

TEST_F(ShaderTest, TrivialRejectionComesBeforeTheTextureIsLocked) {
  const ZVLRect clip{0, 0, 100, 100};
  const struct {
    ShaderVertex a, b, c;
    // 0 means that the triangle was dropped before its texture was prepared. 1 means that it
    // passed the bounds test, even though clipping then leaves nothing of it to draw.
    int32_t locks;
  } cases[] = {
      {V(-30, 0), V(-20, 0), V(-30, 10), 0},   // wholly left
      {V(120, 0), V(130, 0), V(120, 10), 0},   // wholly right
      {V(100, 0), V(110, 10), V(100, 10), 1},  // a vertex on the right edge keeps it
      {V(0, 100), V(10, 110), V(0, 110), 1},   // likewise on the bottom edge
  };
  for (const auto& c : cases) {
    // A new texture for each case starts the lock counter at 0 again.
    auto texture = Texture8(4, 4, [](int32_t, int32_t) -> uint8_t { return 1; });
    Draw(c.a, c.b, c.c, 3, 0, texture.get(), &clip);
    EXPECT_EQ(texture->locks, c.locks) << c.a.x << "," << c.a.y;
    EXPECT_EQ(texture->GetLockCount(), 0);  // unlocked again
  }
  EXPECT_TRUE(Coverage(*dest).empty());  // right of column 99 and below row 99 only
}

TEST_F(ShaderTest, AnEightBitDestinationIsLeftAlone) {
  ZVOffport eight(64, 64, 1);
  // Whole rows including their padding are set to 7 and compared later, so a stray write beside
  // the visible pixels is noticed as well.
  std::memset(eight.GetBasePtr(), 7, static_cast<size_t>(eight.GetRowbytes()) * 64);
  for (uint32_t flags : {0u, 3u, 7u}) {
    auto texture = Texture8(4, 4, [](int32_t, int32_t) -> uint8_t { return 1; });
    const ZVLRect clip{0, 0, 64, 64};
    Draw(V(0, 0), V(30, 0), V(0, 30), flags, 0xFFFF, texture.get(), &clip, nullptr, &eight);
    for (int32_t i = 0; i < eight.GetRowbytes() * 64; ++i) ASSERT_EQ(eight.GetBasePtr()[i], 7) << flags;
  }
}

TEST_F(ShaderTest, DepthIsTestedStrictlyAndStored) {
  ZVOffport zoff(640, 480, 5);
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
  // The pitch counts entries, not bytes; the indices below, such as 12 * 640 + 12, depend on that.
  ASSERT_EQ(z.pitch, 640);
  const struct {
    float stored, drawn;
    // Equal depths do not draw, so the first triangle at a given depth wins. The pair -3 and -4
    // shows that the comparison is signed.
    bool draws;
  } cases[] = {{100.0f, 100.0f, false}, {100.0f, 50.0f, true}, {100.0f, 100.5f, false}, {-3.0f, -4.0f, true}};
  for (const auto& c : cases) {
    // Depths are stored as 16.16 fixed point: 100.0 becomes 6553600.
    const int32_t stored = static_cast<int32_t>(c.stored * 65536.0f);
    for (int32_t i = 0; i < 640 * 480; ++i) z.entries[i] = stored;
    Fill16(*dest, kBackground);
    Draw(V(10, 10, c.drawn), V(30, 10, c.drawn), V(10, 30, c.drawn), 4, 0xF81F, nullptr, nullptr, &z);
    EXPECT_EQ(Get16(*dest, 12, 12) != kBackground, c.draws) << c.drawn;
    // A pixel that fails the test must leave the stored depth alone; one that passes replaces it
    // with its own.
    EXPECT_EQ(z.entries[12 * 640 + 12], c.draws ? static_cast<int32_t>(c.drawn * 65536.0f) : stored) << c.drawn;
    EXPECT_EQ(z.entries[5 * 640 + 5], stored);  // outside the triangle
  }
}

TEST_F(ShaderTest, DepthStepsAlongTheSpanAtTheBottomEdgesRate) {
  ZVOffport zoff(640, 480, 5);
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
  for (int32_t i = 0; i < 640 * 480; ++i) z.entries[i] = kFar;
  // Flat-bottomed: z runs 0 to 64 along the bottom edge, 64 pixels long.
  Draw(V(0, 0, 0), V(64, 64, 64), V(0, 64, 0), 4, 0xF81F, nullptr, nullptr, &z);
  // Halfway down, the triangle spans x 0 to 32 with z 0 on its left edge. The bottom edge gains 64
  // over 64 pixels, which is 1.0 or 65536 for each entry, so entry 10 lies 655360 above entry 0.
  const int32_t* row = z.entries + 32 * 640;
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[10] - row[0], 10 << 16);
  EXPECT_EQ(row[32] - row[0], 32 << 16);
  EXPECT_EQ(row[33], kFar);  // right of the edge (x = 32 at this row)
}

TEST_F(ShaderTest, ShadeChoosesTheBrightnessLevel) {
  Start(3, 2);  // the accurate-colour tables scale each channel exactly
  // The levels are shade × 15.5, cut to a whole number and held within 0 to 31. 0.5 gives 7.75, so
  // 7; 0.0625 gives 0.97, so 0; 0.07 gives 1.09, so 1; 3.0 gives 46.5, so 31.
  const struct {
    float shade;
    int32_t level;
  } cases[] = {{1.0f, 15}, {2.0f, 31}, {0.5f, 7}, {0.0f, 0}, {3.0f, 31}, {-1.0f, 0}, {0.0625f, 0}, {0.07f, 1}};
  const uint16_t colours[] = {0xF81F, 0xFFFF, 0x1234};
  for (const auto& c : cases) {
    for (uint16_t colour : colours) {
      // The same colour is drawn once without and once with the depth buffer, and both must give
      // the same pixel.
      for (uint32_t flags : {0u, 5u}) {
        ZVOffport zoff(640, 480, 5);
        const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
        // Every draw lies at depth 0, so against the depths of an earlier one the strict test
        // would refuse it.
        for (int32_t i = 0; i < 640 * 480; ++i) z.entries[i] = kFar;
        Draw(V(0, 0, 0, 0, 0, c.shade), V(20, 0, 0, 0, 0, c.shade), V(0, 20, 0, 0, 0, c.shade), flags, colour,
             nullptr, nullptr, &z);
        EXPECT_EQ(Get16(*dest, 3, 3), Scaled565(colour, c.level)) << c.shade << " " << colour << " " << flags;
      }
    }
  }
  // White at 2.0 stays white: each channel at its maximum.
  EXPECT_EQ(Scaled565(0xFFFF, 31), 0xFFFF);
}

TEST_F(ShaderTest, PlainTablesScaleRedAndBlueLikeTheDefinition) {
  // Magenta's red and blue at their maximum stay there at level 31.
  for (float shade : {1.0f, 0.0f, 3.0f}) {
    Draw(V(0, 0, 0, 0, 0, shade), V(20, 0, 0, 0, 0, shade), V(0, 20, 0, 0, 0, shade), 0, 0xF81F);
    const int32_t level = shade == 1.0f ? 15 : (shade == 0.0f ? 0 : 31);
    // Magenta has no green, so this compares red and blue only; green stays 0 at every level.
    EXPECT_EQ(Get16(*dest, 3, 3), Scaled565(0xF81F, level)) << shade;
  }
  // This reads the pixel left by the last pass of the loop, so 3.0 has to stay the last shade in
  // the list.
  EXPECT_EQ(Get16(*dest, 3, 3), 0xF81F);  // level 31 keeps both at their maximum
}

// Every filler of the plain classes, on both layouts, shades through the
// split tables: each channel scaled by the level and limited, never
// carrying into the next (bright sand used to come out blue-black).
TEST_F(ShaderTest, PlainFillersScaleEachChannelAndLimitIt) {
  enum Source { kColour, kTexels8, kTexels16 };
  // The filler's name is only printed when a check fails. The flags, the depth of the texture and
  // the display format are what the draw itself is given.
  const struct {
    const char* filler;
    uint32_t flags;
    Source source;
  } fillers[] = {
      {"DrawFCFlatTriangle16", 0, kColour},           {"DrawGTFlatTriangle816", 3, kTexels8},
      {"DrawGTFlatTriangle16", 3, kTexels16},         {"DrawFCFlatZBufTriangle816", 4, kColour},
      {"DrawGCFlatZBufTriangle816", 5, kColour},      {"DrawFTFlatZBufTriangle816", 6, kTexels8},
      {"DrawFTFlatZBufTriangle16", 6, kTexels16},     {"DrawGTFlatZBufTriangle816", 7, kTexels8},
      {"DrawGTFlatZBufTriangle16", 7, kTexels16},
  };
  for (int32_t code : {kZVPix555, kZVPix565}) {
    Start(code, 0);
    const ZVPixFormat f(code);
    ZVOffport target(32, 32, code);
    target.Lock();
    // As large as the clip area, because a depth buffer that does not cover that area makes the
    // draw do nothing.
    ZVOffport zoff(32, 32, 5);
    const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
    const ZVLRect clip{0, 0, 32, 32};
    for (const auto& filler : fillers) {
      for (const uint32_t rgb : shade16::kColours) {
        SCOPED_TRACE(::testing::Message() << "format " << code << ", " << filler.filler << ", " << shade16::Hex(rgb));
        // The colour in the display's own format. It serves as the drawn colour, as the 16-bit
        // texel and as the value that the results are measured against.
        const uint16_t pixel = shade16::Reduce(rgb, f);
        // A 4 × 4 texture of the one colour, 8-bit through its palette or in
        // the display's own 16-bit format.
        std::unique_ptr<ZVOffport> texture;
        if (filler.source == kTexels8) {
          texture = std::make_unique<ZVOffport>(4, 4, 1);
          // Every texel is index 0, so the single palette entry set below decides the colour,
          // whatever texture coordinate is sampled.
          std::memset(texture->GetBasePtr(), 0, static_cast<size_t>(texture->GetRowbytes()) * 4);
          auto* palette = new ZVPalette(256);
          palette->SetRGB(0, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
          texture->AttachPalette(palette);
        } else if (filler.source == kTexels16) {
          texture = std::make_unique<ZVOffport>(4, 4, code);
          Fill16(*texture, pixel);
        }
        // Starts at black and then holds the result of the previous light. The comparison makes
        // sense only while shade16::kLights runs from dark to bright.
        uint16_t darker = 0;
        for (const shade16::Light& l : shade16::kLights) {
          // All lights are drawn at depth 0; without this reset the second one would fail the
          // strict depth test.
          for (int32_t i = 0; i < z.pitch * z.height; ++i) z.entries[i] = kFar;
          Draw(V(0, 0, 0, 0, 0, l.light), V(20, 0, 0, 1, 0, l.light), V(0, 20, 0, 0, 1, l.light), filler.flags,
               pixel, texture.get(), &clip, &z, &target);
          const uint16_t got = Get16(target, 3, 3);
          EXPECT_TRUE(shade16::Within(got, pixel, f, shade16::Factor(l.level))) << "light " << l.light;
          EXPECT_TRUE(shade16::NotDarker(got, darker, f)) << "light " << l.light;
          // At level 31 each channel is doubled, so white puts all of them over their maximum at
          // once. A carry into a neighbour would change the pixel.
          if (l.level == 31 && rgb == 0xFFFFFF) {
            EXPECT_EQ(got, pixel) << "white at 2.0 stays white";
          }
          darker = got;
        }
      }
    }
  }
}

TEST_F(ShaderTest, FlatShadeOfEachHalf) {
  Start(3, 2);
  // top (shade 1.0), mid (0.5) and bottom (2.0); the lower half takes the
  // shade of its left middle point.
  const struct {
    // With the middle vertex on the left, the lower half starts from its shade of 0.5, level 7.
    // With it on the right, the left point lies on the long edge and the lower half keeps level 15
    // from the top's 1.0.
    const char* name;
    ShaderVertex a, b, c;
    int32_t upperLevel, lowerLevel;
  } cases[] = {
      {"mid on the left", V(50, 0, 0, 0, 0, 1.0f), V(60, 40, 0, 0, 0, 2.0f), V(0, 20, 0, 0, 0, 0.5f), 15, 7},
      {"mid on the right", V(50, 0, 0, 0, 0, 1.0f), V(100, 20, 0, 0, 0, 0.5f), V(40, 40, 0, 0, 0, 2.0f), 15, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fill16(*dest, kBackground);
    Draw(c.a, c.b, c.c, 0, 0xF81F);
    // Column 50 is inside both halves of both triangles. At row 30 they run from 30 to 57.5 and
    // from 42.5 to 70.
    EXPECT_EQ(Get16(*dest, 50, 10), Scaled565(0xF81F, c.upperLevel));
    EXPECT_EQ(Get16(*dest, 50, 30), Scaled565(0xF81F, c.lowerLevel));
  }
}

TEST_F(ShaderTest, InitShadersPicksTheClass) {
  const struct {
    int32_t format, options;
    // The class to test for is part of the cast and cannot be a table value, so each row brings
    // its own check.
    bool (*is)(ZVSoftwareShader*);
  } cases[] = {
      {2, 0, [](ZVSoftwareShader* s) { return dynamic_cast<ZVSoftwareShader_555*>(s) != nullptr; }},
      {2, 2, [](ZVSoftwareShader* s) { return dynamic_cast<ZVSoftwareShader_555_AccurateColor*>(s) != nullptr; }},
      {3, 0, [](ZVSoftwareShader* s) { return dynamic_cast<ZVSoftwareShader_565*>(s) != nullptr; }},
      {3, 3, [](ZVSoftwareShader* s) { return dynamic_cast<ZVSoftwareShader_565_AccurateColor*>(s) != nullptr; }},
      {7, 0, [](ZVSoftwareShader* s) { return dynamic_cast<ZVSoftwareShader_565*>(s) != nullptr; }},
  };
  for (const auto& c : cases) {
    glUsePixFormat = c.format;
    // Called again without a shutdown in between, so InitShaders also has to replace a shader that
    // is already there.
    EXPECT_EQ(InitShaders(c.options), 1);
    EXPECT_TRUE(c.is(gpSoftwareShader)) << c.format << " " << c.options;
    ASSERT_NE(sgShaderPalette, nullptr);
    EXPECT_EQ(sgShaderPalette->GetCount(), 256);
  }
  // TearDown shuts the shaders down once more after this, so a second call must do no harm.
  ShutdownShaders();
  EXPECT_EQ(gpSoftwareShader, nullptr);
  EXPECT_EQ(sgShaderPalette, nullptr);
}

TEST_F(ShaderTest, TexelRowsWrapAndColumnsClamp) {
  // Texel (x, y) of a 64 × 64 texture holds index y; of a second one x.
  auto rows = Texture8(64, 64, [](int32_t, int32_t y) { return static_cast<uint8_t>(y); });
  auto columns = Texture8(64, 64, [](int32_t x, int32_t) { return static_cast<uint8_t>(x); });
  // Coordinates are scaled by the size less one and rounded. 69.6 / 63 becomes 69.6, so row 70,
  // and 70 mod 64 is 6; row -1 wraps to 63. A u of 1.5 becomes 94.5 and stops at column 63.
  const struct {
    const char* name;
    CountingOffport* texture;
    float u, v;
    int32_t index;
  } cases[] = {
      {"scaled row 70 samples row 6", rows.get(), 0.5f, 69.6f / 63.0f, 6},
      {"row 63", rows.get(), 0.5f, 1.0f, 63},
      {"negative v wraps to the bottom", rows.get(), 0.5f, -1.0f / 63.0f, 63},
      {"u above 1 samples the last column", columns.get(), 1.5f, 0.5f, 63},
      {"u far above 1", columns.get(), 300.0f, 0.5f, 63},
      {"negative u samples the first column", columns.get(), -0.5f, 0.5f, 0},
      {"u within the texture", columns.get(), 10.0f / 63.0f, 0.5f, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fill16(*dest, kBackground);
    // All three vertices share one coordinate, so the whole triangle shows a single texel and any
    // pixel inside can be checked.
    Draw(V(0, 0, 0, c.u, c.v), V(40, 0, 0, c.u, c.v), V(0, 40, 0, c.u, c.v), 3, 0, c.texture);
    EXPECT_EQ(Scaled565(Palette565(c.index), 15), Get16(*dest, 5, 5));
    // Rows 0 to 40 are both included, which makes 41.
    EXPECT_EQ(Coverage(*dest).size(), 41u);
  }
}

TEST_F(ShaderTest, PaddedTextureRowsAreAddressedByRowBytes) {
  // 9 texels a row in 12 bytes: (v mod height) × 2^k would read 16 bytes a
  // row and land in the wrong row.
  auto texture = Texture8(9, 4, [](int32_t x, int32_t y) { return static_cast<uint8_t>(1 + x + 9 * y); });
  // The test says something only while a row is longer than its 9 texels, so the padding is
  // checked first.
  ASSERT_EQ(texture->GetRowbytes(), 12);
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column : {0, 4, 8}) {
      // Divides by the size less one, 8 and 3, to undo the shader's scaling: column 4 becomes 0.5
      // and lands on 4 again.
      const float u = static_cast<float>(column) / 8.0f, v = static_cast<float>(row) / 3.0f;
      Fill16(*dest, kBackground);
      Draw(V(0, 0, 0, u, v), V(20, 0, 0, u, v), V(0, 20, 0, u, v), 3, 0, texture.get());
      EXPECT_EQ(Get16(*dest, 2, 2), Scaled565(Palette565(1 + column + 9 * row), 15)) << row << "," << column;
    }
  }
}

TEST_F(ShaderTest, SixteenBitTexturesAreConvertedToTheDisplayFormat) {
  ZVOffport texture(8, 8, 2);  // 1-5-5-5 texels on a 5-6-5 display
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const uint16_t p = static_cast<uint16_t>(31 << 10 | 0 << 5 | 31);  // magenta
      std::memcpy(texture.GetSurfacePtr(x, y), &p, 2);
    }
  ZVOffport zoff(640, 480, 5);
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
  for (int32_t i = 0; i < 640 * 480; ++i) z.entries[i] = kFar;
  Draw(V(0, 0, 0, 0, 0, 2.0f), V(20, 0, 0, 1, 0, 2.0f), V(0, 20, 0, 0, 1, 2.0f), 7, 0, &texture, nullptr, &z);
  // The texture itself is rewritten, not a copy: after the draw it reports the display's format.
  EXPECT_EQ(texture.GetPixFormat(), 3);
  // Red and blue are doubled at shade 2.0 and limited to 31, so the pixel equals the converted
  // texel exactly.
  EXPECT_EQ(Get16(*dest, 2, 2), 0xF81F);
  EXPECT_EQ(texture.GetLockCount(), 0);
}

TEST_F(ShaderTest, EightBitPalettesAreCollapsedForTheDisplay) {
  // With options 0 the texture's own palette is collapsed in place. With 1 it stays in RGB and the
  // shared scratch palette takes the collapsed entries.
  const struct {
    int32_t options;
    uint32_t textureFormat, scratchFormat;
  } cases[] = {{0, ZVPalette::kFormat1555, ZVPalette::kFormatRGB}, {1, ZVPalette::kFormatRGB, ZVPalette::kFormat1555}};
  for (const auto& c : cases) {
    Start(2, c.options);
    auto texture = Texture8(4, 4, [](int32_t, int32_t) -> uint8_t { return 200; });
    Draw(V(0, 0, 0, 0.5f, 0.5f, 2.0f), V(20, 0, 0, 0.5f, 0.5f, 2.0f), V(0, 20, 0, 0.5f, 0.5f, 2.0f), 3, 0,
         texture.get());
    EXPECT_EQ(texture->GetPalette()->GetFormat(), c.textureFormat) << c.options;
    EXPECT_EQ(sgShaderPalette->GetFormat(), c.scratchFormat) << c.options;
    // Either way the texel is drawn in 1-5-5-5.
    const uint16_t p = static_cast<uint16_t>((200 >> 3) << 10 | (55 >> 3) << 5 | (100 >> 3));
    // Bit 15 is no colour and is left out. Entry 200 reduces to 25, 6 and 12; doubled and limited
    // that is 31, 12 and 24.
    EXPECT_EQ(Get16(*dest, 2, 2) & 0x7FFF, Scaled555(p, 31) & 0x7FFF) << c.options;
  }
}

TEST_F(ShaderTest, AZBufferSmallerThanTheDestinationDrawsNothing) {
  ZVOffport zoff(320, 240, 5);
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
  for (int32_t i = 0; i < z.pitch * z.height; ++i) z.entries[i] = kFar;
  auto texture = Texture8(4, 4, [](int32_t, int32_t) -> uint8_t { return 1; });
  for (uint32_t flags : {4u, 5u, 6u, 7u}) {
    Draw(V(0, 0), V(600, 0), V(0, 470), flags, 0xF81F, texture.get(), nullptr, &z);
    // The same triangle without a depth buffer at all must be refused too.
    Draw(V(0, 0), V(600, 0), V(0, 470), flags, 0xF81F, texture.get(), nullptr, nullptr);
  }
  EXPECT_TRUE(Coverage(*dest).empty());
  for (int32_t i = 0; i < z.pitch * z.height; ++i) ASSERT_EQ(z.entries[i], kFar);
  // Within a clip area it covers, it is used.
  const ZVLRect clip{0, 0, 320, 240};
  Draw(V(0, 0), V(600, 0), V(0, 470), 4, 0xF81F, nullptr, &clip, &z);
  // The triangle reaches down to row 470, but the clip ends at 240, so 239 is the last row drawn.
  EXPECT_EQ(Coverage(*dest).rbegin()->first, 239);
  EXPECT_NE(z.entries[100 * z.pitch + 100], kFar);
}

TEST_F(ShaderTest, ZBufferRowsStepByTheirOwnPitch) {
  ZVOffport zoff(700, 480, 5);  // wider than the destination
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
  ASSERT_EQ(z.pitch, 700);
  for (int32_t i = 0; i < z.pitch * z.height; ++i) z.entries[i] = kFar;
  Draw(V(0, 0, 5), V(100, 0, 5), V(0, 100, 5), 4, 0xF81F, nullptr, nullptr, &z);
  // Pixel (10, 50) belongs to entry 35010. With rows of 640 it would go to 32010, and this entry
  // would keep kFar.
  EXPECT_EQ(z.entries[50 * 700 + 10], 5 << 16);
  EXPECT_EQ(z.entries[50 * 700 + 660], kFar);  // where a 640-entry step would write
}

TEST_F(ShaderTest, ValuesOutsideTheFixedRangeDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  ZVOffport zoff(640, 480, 5);
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
  for (int32_t i = 0; i < 640 * 480; ++i) z.entries[i] = kFar;
  auto texture = Texture8(64, 64, [](int32_t, int32_t) -> uint8_t { return 1; });
  // 16.16 fixed point ends just below 32768. The z of 40000 is beyond that at once, the u of 1000
  // only after scaling by 63 for the 64-texel texture.
  const struct {
    const char* name;
    ShaderVertex bad;
    uint32_t flags;
  } cases[] = {
      {"NaN x", V(nan, 10), 0},
      {"x = 1e9", V(1e9f, 10), 0},
      {"x = -1e9", V(-1e9f, 10), 7},
      {"NaN y", V(10, nan), 0},
      {"infinite y", V(10, inf), 4},
      {"NaN z", V(10, 10, nan), 4},
      {"z beyond 16.16", V(10, 10, 40000.0f), 5},
      {"NaN shade", V(10, 10, 0, 0, 0, nan), 0},
      {"huge shade", V(10, 10, 0, 0, 0, 1e20f), 5},
      {"NaN u", V(10, 10, 0, nan, 0), 3},
      {"infinite v", V(10, 10, 0, 0, -inf), 7},
      {"u too large once scaled", V(10, 10, 0, 1000.0f, 0), 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Draw(c.bad, V(300, 200, 1, 1, 1), V(20, 300, 1, 0, 1), c.flags, 0xF81F, texture.get(), nullptr, &z);
    // The vertices are rotated, not swapped, so the bad one is tried in a second position while
    // the winding stays the same.
    Draw(V(20, 300, 1, 0, 1), c.bad, V(300, 200, 1, 1, 1), c.flags, 0xF81F, texture.get(), nullptr, &z);
    EXPECT_TRUE(Coverage(*dest).empty());
  }
  for (int32_t i = 0; i < 640 * 480; ++i) ASSERT_EQ(z.entries[i], kFar);
  // The same triangle with usable values draws.
  Draw(V(10, 10), V(300, 200), V(20, 300), 0, 0xF81F);
  // Shows that the draws above were refused for their values and not because the triangle was
  // culled.
  EXPECT_FALSE(Coverage(*dest).empty());
}

TEST_F(ShaderTest, ClipRectanglesBeyondTheDestinationAreCut) {
  ZVOffport small(32, 16, 3);
  Fill16(small, kBackground);
  // If the clip were used as given, rows and columns outside the 32 × 16 surface would be written.
  const ZVLRect huge{-1000, -1000, 5000, 5000};
  Draw(V(-500, -500), V(900, -400), V(-400, 900), 0, 0xF81F, nullptr, &huge, nullptr, &small);
  // Every pixel must be covered, so cutting the clip may not lose a row or column at the border.
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 32; ++x) ASSERT_NE(Get16(small, x, y), kBackground) << x << "," << y;
}

}  // namespace
