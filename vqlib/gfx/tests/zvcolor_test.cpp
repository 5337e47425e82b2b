// Colour arithmetic: pixel conversions, colour spaces, nearest-colour
// search, the inverse colour map and the 16-bit brightness tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "zvapp.h"
#include "zvblitter.h"
#include "zvblitters.h"
#include "zvblittables.h"
#include "zvcolor.h"
#include "zvpalette.h"
#include "zvpixformat.h"

namespace {

// Selects a 16-bit display format for the table builders, restored after.
class DisplayFormat {
 public:
  explicit DisplayFormat(int32_t format) : mFormat(glUsePixFormat), mDepth(glUsePixDepth) {
    glUsePixFormat = format;
    glUsePixDepth = 16;
  }
  ~DisplayFormat() {
    glUsePixFormat = mFormat;
    glUsePixDepth = mDepth;
  }

 private:
  int32_t mFormat, mDepth;
};

}  // namespace

TEST(ZVColor, ConversionTable) {
  const struct {
    const char* what;
    uint32_t got, want;
  } cases[] = {
      {"white to 1-5-5-5", RGBToPixel(2, 0xFFFFFF), 0x7FFF},
      {"white to 5-6-5", RGBToPixel(3, 0xFFFFFF), 0xFFFF},
      {"5-6-5 keeps the top bits", RGBToPixel(3, 0x80F8FC08), 0xFFE1},
      {"depth 24 drops bit 31", RGBToPixel(24, 0x80123456), 0x123456},
      {"depth 32 likewise", RGBToPixel(32, 0x80ABCDEF), 0xABCDEF},
      {"an 8-bit format gives 0", RGBToPixel(1, 0x80FFFFFF), 0},
      {"alpha of 1-5-5-5", ZVPixFormatManager_GetAlphaMask(2), 0x8000},
      {"alpha of 32-bit", ZVPixFormatManager_GetAlphaMask(5), 0xFF000000},
      {"alpha of 4-4-4-4", ZVPixFormatManager_GetAlphaMask(7), 0xF000},
      {"no alpha in 5-6-5", ZVPixFormatManager_GetAlphaMask(3), 0},
      {"a quarter of the way", GLColorMix(0x000000, 0xFFFFFF, 4, 1), 0x803F3F3F},
      {"past the end stops at 255", GLColorMix(0x000000, 0xFFFFFF, 4, 8), 0x80FFFFFF},
      {"downwards per channel", GLColorMix(0xFF8000, 0x000000, 2, 1), 0x80804000},
      {"a total of 0 is the first colour", GLColorMix(0x102030, 0xFFFFFF, 0, 5), 0x80102030},
      {"RGB without a palette stays", GLColorToValue(0x80102030, nullptr), 0x80102030},
      {"an index without a palette stays", GLColorToRGB(7, nullptr), 7},
      {"the weighted distance", static_cast<uint32_t>(RGBDistance(0x0A0000, 0x000A00)), 3 * 100 + 4 * 100},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  ZVPixFormat f(3);
  EXPECT_EQ(f.greenMax, 63);
  f.Init(6);  // no description: only the code changes
  EXPECT_EQ(f.code, 6);
  EXPECT_EQ(f.greenMax, 63);
}

TEST(ZVColor, HSLAndHSB) {
  const struct {
    double r, g, b, h, s, l;
  } hsl[] = {
      {1, 0, 0, 0, 1, 0.5},
      {0, 0, 1, 240, 1, 0.5},
      {1, 0, 0.5, 330, 1, 0.5},
      {0.5, 0.5, 0.5, 0, 0, 0.5},
      {0.25, 0.5, 0.25, 120, 1.0 / 3, 0.375},
  };
  for (const auto& c : hsl) {
    double h, s, l;
    RGBToHSL(c.r, c.g, c.b, &h, &s, &l);
    EXPECT_NEAR(h, c.h, 1e-9);
    EXPECT_NEAR(s, c.s, 1e-9);
    EXPECT_NEAR(l, c.l, 1e-9);
    double r = -1, g = -1, b = -1;  // and back
    HSLToRGB(h, s, l, &r, &g, &b);
    EXPECT_NEAR(r, c.r, 1e-9);
    EXPECT_NEAR(g, c.g, 1e-9);
    EXPECT_NEAR(b, c.b, 1e-9);
  }
  double r0, g0, b0, r1, g1, b1;
  HSLToRGB(0, 0.8, 0.4, &r0, &g0, &b0);
  HSLToRGB(360, 0.8, 0.4, &r1, &g1, &b1);
  EXPECT_EQ(r0, r1);
  EXPECT_EQ(g0, g1);
  EXPECT_EQ(b0, b1);
  double keep = 7;
  HSLToRGB(400, 0.8, 0.4, &keep, nullptr, nullptr);  // no sextant: unchanged
  EXPECT_EQ(keep, 7);

  float h, s, v;
  RGBToHSB(255, 0, 128, &h, &s, &v);
  EXPECT_NEAR(h, 1 - 128.0 / 255 / 6, 1e-6);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_FLOAT_EQ(v, 1);
  int32_t r, g, b;
  EXPECT_EQ(HSBToRGB(0.5f, 1, 1, &r, &g, &b), 0x8000FFFFu);
  EXPECT_EQ(HSBToRGB(1.0f, 1, 1, nullptr, nullptr, nullptr), 0x80FF0000u);  // a full turn is red
  EXPECT_EQ(HSBToRGB(0.3f, 0, 0.5f, &r, nullptr, nullptr), 0x807F7F7Fu);
}

TEST(ZVColor, NearestColourBothSearches) {
  // Far grey everywhere, then the entries a case names.
  struct Entry {
    int32_t index;
    uint8_t r, g, b;
    bool excluded;
  };
  const struct {
    const char* what;
    std::vector<Entry> entries;
    uint8_t r, g, b;
    int free, own;  // FindColorMatch, ZVPalette::FindColorMatch
    bool excludeAll;
  } cases[] = {
      // 3·6² + 4·3² = 4·6² = 144: equal only with the weights 3, 4, 2.
      {"equally near by weight", {{3, 6, 3, 0, false}, {7, 0, 6, 0, false}}, 0, 0, 0, 3, 7, false},
      {"exact matches", {{5, 1, 1, 1, false}, {9, 1, 1, 1, false}}, 1, 1, 1, 5, 9, false},
      {"black twice", {{3, 0, 0, 0, false}, {7, 0, 0, 0, false}}, 0, 0, 0, 3, 7, false},
      {"black twice, 7 excluded", {{3, 0, 0, 0, false}, {7, 0, 0, 0, true}}, 0, 0, 0, 3, 3, false},
      {"red: 3·55² = 9075 against 4·40² = 6400", {{1, 200, 0, 0, false}, {2, 255, 40, 0, false}}, 255, 0, 0, 2, 2, false},
      {"all excluded", {{5, 0, 0, 0, false}}, 0, 0, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    ZVPalette p(10);
    for (int32_t i = 0; i < 10; ++i) p.SetRGB(i, 200, 200, 200);
    for (const Entry& e : c.entries) p.SetRGB(e.index, e.r, e.g, e.b);
    for (const Entry& e : c.entries) p.SetRemapExclude(e.index, e.excluded);
    if (c.excludeAll) p.SetRemapExclude(0, 9, true);
    EXPECT_EQ(FindColorMatch(c.r, c.g, c.b, &p), c.free) << c.what;
    EXPECT_EQ(p.FindColorMatch(c.r, c.g, c.b), c.own) << c.what;
  }
  EXPECT_EQ(FindColorMatch(1, 1, 1, nullptr), 0);
  ZVPalette empty(0);
  EXPECT_EQ(FindColorMatch(1, 1, 1, &empty), 0);
  EXPECT_EQ(empty.FindColorMatch(1, 1, 1), 0);
  // The blend of black and (20, 20, 20) at 50 percent is (10, 10, 10).
  ZVPalette q(3);
  q.SetRGB(0, 0, 0, 0);
  q.SetRGB(1, 10, 10, 10);
  q.SetRGB(2, 20, 20, 20);
  EXPECT_EQ(FindTransparentColor(0, 0, 0, 20, 20, 20, 50, &q), 1);
}

// The map against a plain search: unweighted distance to each cell's centre,
// the lowest index among equals.
TEST(ZVColor, InverseMapMatchesAPlainSearch) {
  std::mt19937 rng(7);
  ZVPalette p;
  for (int32_t i = 0; i < 256; ++i) p.SetRGB(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
  p.SetRGB(40, p.GetEntry(12)[0], p.GetEntry(12)[1], p.GetEntry(12)[2]);  // a tie
  std::vector<uint32_t> work(4096);
  std::vector<uint8_t> map(4096, 0xEE);
  for (int32_t count : {1, 100, 247}) {
    _MakeInvCMap(count, &p, 4, work.data(), map.data());
    for (int32_t cell = 0; cell < 4096; ++cell) {
      const int32_t cr = (cell >> 8) * 16 + 8, cg = ((cell >> 4) & 15) * 16 + 8, cb = (cell & 15) * 16 + 8;
      int32_t best = 0;
      uint32_t bestD = UINT32_MAX;
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = p.GetEntry(i);
        const uint32_t d = (e[0] - cr) * (e[0] - cr) + (e[1] - cg) * (e[1] - cg) + (e[2] - cb) * (e[2] - cb);
        if (d < bestD) bestD = d, best = i;
      }
      ASSERT_EQ(map[cell], best) << "count " << count << " cell " << cell;
    }
  }
  // The palette's own map over 247 colours never picks a shadow index.
  p.MakeInvMap();
  ASSERT_NE(p.GetInvMap(), nullptr);
  EXPECT_TRUE(std::equal(map.begin(), map.end(), p.GetInvMap()));
}

// Brightness tables: a round trip through the colour code stays near the
// pixel in every model and layout, greys stay grey, pure red has hue 0,
// and the purple-reds wrap to the top of the hue range.
TEST(ZVColor, BrightnessTablesRoundTrip) {
  using Builder = void (*)();
  const struct {
    const char* model;
    Builder build;
  } models[] = {
      {"HSV", InitPixel16BrightnessAdjustmentTable_HSV},
      {"HSL", InitPixel16BrightnessAdjustmentTable_HSL},
      {"HSB", InitPixel16BrightnessAdjustmentTable_HSB},
  };
  for (int32_t format : {2, 3}) {
    DisplayFormat display(format);
    const int32_t greenBits = format == 2 ? 5 : 6;
    const int32_t redShift = format == 2 ? 10 : 11;
    for (const auto& m : models) {
      m.build();
      double total = 0;
      int32_t worst = 0, n = 0;
      for (int32_t r = 0; r < 32; ++r) {
        for (int32_t g = 0; g < (1 << greenBits); ++g) {
          for (int32_t b = 0; b < 32; ++b) {
            const uint16_t p = static_cast<uint16_t>(r << redShift | g << 5 | b);
            const uint16_t back = gHSV_RGBTable16[gRGB_HSVTable16[p]];
            const int32_t dr = std::abs(((back >> redShift) & 31) - r);
            const int32_t dg = std::abs(((back >> 5) & ((1 << greenBits) - 1)) - g) >> (greenBits - 5);
            const int32_t db = std::abs((back & 31) - b);
            worst = std::max({worst, dr, dg, db});
            total += dr + dg + db;
            n += 3;
          }
        }
      }
      // Hue and saturation have 5 bits each: a saturated colour can move a
      // few steps, but no channel goes astray.
      EXPECT_LT(total / n, 1.2) << m.model << " format " << format;
      EXPECT_LE(worst, 8) << m.model << " format " << format;
      // Greys (exact ones exist in 1-5-5-5 only) keep their colour and order.
      uint16_t previous = 0;
      for (int32_t v = 0; v < 32 && format == 2; ++v) {
        const uint16_t p = static_cast<uint16_t>(v << redShift | (v << (greenBits - 5)) << 5 | v);
        const uint32_t code = gRGB_HSVTable16[p];
        EXPECT_EQ((code >> 6) & 31, 0u) << m.model << " grey " << v;  // no saturation
        EXPECT_GE(code & 63, previous) << m.model << " grey " << v;
        previous = static_cast<uint16_t>(code & 63);
      }
    }
    InitPixel16BrightnessAdjustmentTable_HSV();
    EXPECT_EQ(gRGB_HSVTable16[31 << redShift] >> 11, 0) << "pure red";
    const uint32_t purpleRed = gRGB_HSVTable16[31 << redShift | 8] >> 11;  // more blue than green
    EXPECT_GE(purpleRed, 26u);
    EXPECT_LE(purpleRed, 31u);
  }
}

// A 1-5-5-5 pixel whose alpha bit is set darkens like the same pixel
// without it (it used to read code 0 and turn grey).
TEST(ZVColor, AlphaBitDoesNotChangeDarkening) {
  DisplayFormat display(2);
  InitPixel16BrightnessAdjustmentTable_HSV();
  ASSERT_TRUE(Init16BitLargeDarknessTable(50, 6));
  const uint16_t orange = 31 << 10 | 16 << 5 | 2;
  uint16_t pixels[2] = {orange, static_cast<uint16_t>(orange | 0x8000)};
  B1Effect16(1, 2, 0, reinterpret_cast<uint8_t*>(pixels), 4);
  EXPECT_EQ(pixels[1] & 0x7FFF, pixels[0]);
  EXPECT_GT((pixels[0] >> 10) & 31, (pixels[0] & 31) + 4) << "still orange";
  EXPECT_LT((pixels[0] >> 10) & 31, 31) << "darker";
  ZVBlitTables_Free();
}

TEST(ZVColor, IntensityTableAndRamp) {
  DisplayFormat display(3);
  InitPixel16BrightnessAdjustmentTable_HSV();
  uint16_t* t = InitPixel16IntensityTable();
  ASSERT_NE(t, nullptr);
  const uint16_t p = 20 << 11 | 40 << 5 | 20;
  EXPECT_EQ(t[16 * 65536 + p], gHSV_RGBTable16[gRGB_HSVTable16[p]]);  // level 16 keeps it
  EXPECT_LT(t[0 * 65536 + p] >> 11, t[31 * 65536 + p] >> 11);

  std::vector<uint16_t> colours(256, p), ramp(256 * 32, 0xAAAA);
  colours[1] = 0xFFFF;
  ColorRamp_Fill(ramp.data(), colours.data());
  // Channel by channel within one step (the way back through doubles may
  // land just below a step).
  auto near = [](uint16_t a, uint16_t b) {
    return std::abs((a >> 11) - (b >> 11)) <= 1 && std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) <= 1 &&
           std::abs((a & 31) - (b & 31)) <= 1;
  };
  EXPECT_EQ(ramp[0], 0);                 // level 0 is black
  EXPECT_TRUE(near(ramp[16], p));        // level 16 keeps the colour
  EXPECT_LT(ramp[8] >> 11, 19);          // darker below
  EXPECT_GT(ramp[24] >> 11, 21);         // lighter above
  EXPECT_TRUE(near(ramp[32 + 16], 0xFFFF));
  EXPECT_EQ(ramp[32 + 31], 0xFFFF);      // white cannot get lighter
}
