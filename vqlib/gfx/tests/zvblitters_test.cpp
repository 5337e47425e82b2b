// Blitters on small golden buffers, and every packed-run and row routine
// against a plain model over random sprites and clip windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "prle_writer.h"
#include "zvapp.h"
#include "zvblitters.h"
#include "zvblittables.h"
#include "zvcolor.h"
#include "zvpalette.h"

namespace {

// The tables the effect routines read, for a 5-6-5 display.
class ZVBlittersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sFormat = glUsePixFormat;
    sDepth = glUsePixDepth;
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    InitPixel16BrightnessAdjustmentTable_HSV();
    ASSERT_TRUE(InitTransparencyPercentages());
    ASSERT_TRUE(Init16BitLargeDarknessTable(50, 6));
    ASSERT_TRUE(Init16BitSmallDarknessTable(50, 12));
    ASSERT_TRUE(Init16BitLargeLightnessTable(10, 6));
    ASSERT_TRUE(Init16BitSmallLightnessTable(30, 12));
  }
  static void TearDownTestSuite() {
    ZVBlitTables_Free();
    glUsePixFormat = sFormat;
    glUsePixDepth = sDepth;
  }
  void SetUp() override {
    for (int32_t i = 0; i < 256; ++i) colours[i] = static_cast<uint16_t>(0x1000 + i);
    pt16PercentTable = ZVPercentTable16(5);
  }
  // Random colours, and a palette of random colours whose translucency
  // table (level 2) the per-colour routines read.
  const ZVTransparencyIndexTable* RandomColours(ZVPalette& palette, std::mt19937& rng) {
    for (int32_t i = 0; i < 256; ++i)
      palette.SetRGB(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
    for (int32_t i = 0; i < 256; ++i) colours[i] = static_cast<uint16_t>(rng());
    return palette.GetTransparencyIndexTable(2);
  }
  static int32_t sFormat, sDepth;
  uint16_t colours[512];
};
int32_t ZVBlittersTest::sFormat = 0;
int32_t ZVBlittersTest::sDepth = 0;

uint8_t* Bytes(std::vector<uint16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); }

uint16_t Darken(uint16_t p, const uint16_t* table) {
  const uint32_t code = gRGB_HSVTable16[p];
  return gHSV_RGBTable16[table[code & 63] | (code & 0xFFC0)];
}

// The blend written out: the destination takes p percent, truncated as the
// tables do.
uint32_t BlendChannel(uint32_t s, uint32_t d, int32_t p) {
  return d >= s ? s + (d - s) * p / 100 : s - (s - d - 1) * p / 100;
}

uint16_t Blend(uint16_t s, uint16_t d, int32_t p, bool is565) {
  const int32_t gBits = is565 ? 6 : 5, rShift = is565 ? 11 : 10;
  const uint32_t gMask = (1u << gBits) - 1;
  return static_cast<uint16_t>(BlendChannel(s & 31, d & 31, p) | BlendChannel((s >> 5) & gMask, (d >> 5) & gMask, p) << 5 |
                               BlendChannel((s >> rShift) & 31, (d >> rShift) & 31, p) << rShift);
}

}  // namespace

// ---- golden cases -----------------------------------------------------------------

TEST_F(ZVBlittersTest, RunClipping) {
  // End 10, count 4: columns 6-9 with pixels 1..4.
  const auto data = ZVTestPackRuns({{{10, {1, 2, 3, 4}}}}, 1);
  std::vector<uint16_t> dst(4, 0xAAAA);
  BPRCopy816(data.data(), 0, 8, 1, 1, colours, Bytes(dst), 8);
  EXPECT_EQ(dst, (std::vector<uint16_t>{0x1003, 0xAAAA, 0xAAAA, 0xAAAA}));  // the third pixel only

  // A run ending at the first column draws nothing; the next one is drawn.
  const auto two = ZVTestPackRuns({{{5, {1, 2}}, {9, {7, 8}}}}, 1);
  dst.assign(4, 0xAAAA);
  BPRCopy816(two.data(), 0, 5, 1, 4, colours, Bytes(dst), 8);
  EXPECT_EQ(dst, (std::vector<uint16_t>{0xAAAA, 0xAAAA, 0x1007, 0x1008}));

  // Half size: a run over columns 3-8 from first column 0 draws 4, 6, 8 at 2, 3, 4.
  const auto half = ZVTestPackRuns({{{9, {3, 4, 5, 6, 7, 8}}}}, 1);
  dst.assign(6, 0xAAAA);
  BPR1Copy816_Scale_Div2(half.data(), 0, 0, 1, 6, colours, Bytes(dst), 12);
  EXPECT_EQ(dst, (std::vector<uint16_t>{0xAAAA, 0xAAAA, 0x1004, 0x1006, 0x1008, 0xAAAA}));
}

TEST_F(ZVBlittersTest, ShadowRunsByEffect) {
  // A shadow run (first index 247) and an ordinary one.
  const auto data = ZVTestPackRuns({{{3, {247, 251, 255}}, {5, {9, 10}}}}, 1);
  const uint16_t under = 20 << 11 | 40 << 5 | 20;
  auto draw = [&](auto routine) {
    std::vector<uint16_t> dst(5, under);
    routine(data.data(), 0, 0, 1, 5, colours, Bytes(dst), 10);
    return dst;
  };
  // Effect 0: colours 247-255 like any other.
  EXPECT_EQ(draw(BPRCopy816), (std::vector<uint16_t>{0x10F7, 0x10FB, 0x10FF, 0x1009, 0x100A}));
  // Effect 5: the shadow run is left out, the other one blends.
  EXPECT_EQ(draw(BPR6Copy816b), (std::vector<uint16_t>{under, under, under, Blend(0x1009, under, 50, true),
                                                       Blend(0x100A, under, 50, true)}));
  // Effect 1: large darkness table (index + 1) & 7 for every pixel of the run.
  const std::vector<uint16_t> dark = draw(BPR2Copy816);
  EXPECT_EQ(dark[0], Darken(under, g816LargeDarknessPercentTables[0]));
  EXPECT_EQ(dark[1], Darken(under, g816LargeDarknessPercentTables[4]));
  EXPECT_EQ(dark[2], Darken(under, g816LargeDarknessPercentTables[0]));
  EXPECT_LT(dark[0] >> 11, 20);
  EXPECT_EQ(dark[3], 0x1009);
  // Effect 7: 247-250 darken, 251-254 lighten.
  const std::vector<uint16_t> light = draw(BPR7Copy816);
  EXPECT_LT(light[0] >> 11, 20);
  EXPECT_GT(light[1] >> 11, 20);
}

TEST_F(ZVBlittersTest, TranslucentChannels) {
  // Source 10 over 20 gives 15 and over 0 gives 6, in every channel.
  const struct {
    bool is565;
    void (*routine)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, const uint16_t*, uint8_t*, int32_t);
  } cases[] = {{false, BPR6Copy816a}, {true, BPR6Copy816b}};
  for (const auto& c : cases) {
    const int32_t rShift = c.is565 ? 11 : 10;
    auto pixel = [&](uint32_t v) { return static_cast<uint16_t>(v << rShift | v << 5 | v); };
    colours[1] = pixel(10);
    const auto data = ZVTestPackRuns({{{2, {1, 1}}}}, 1);
    std::vector<uint16_t> dst{pixel(20), pixel(0)};
    c.routine(data.data(), 0, 0, 1, 2, colours, Bytes(dst), 4);
    EXPECT_EQ(dst[0], pixel(15)) << c.is565;
    EXPECT_EQ(dst[1], pixel(6)) << c.is565;
  }
}

TEST_F(ZVBlittersTest, FillCopyAndEffects) {
  for (bool simd : {true, false}) {
    ZVBlitters_SetSIMD(simd);
    // Three 16-bit pixels: two through a word, the third through the low half.
    std::vector<uint16_t> row(4, 0);
    BVFill(1, 6, 0xBEEFBEEF, Bytes(row), 8);
    EXPECT_EQ(row, (std::vector<uint16_t>{0xBEEF, 0xBEEF, 0xBEEF, 0}));
    std::vector<uint8_t> bytes(8, 0);
    BVFill(2, 3, 0x44332211, bytes.data(), 4);  // three bytes: low 16 bits, then low 8
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x11, 0x22, 0x11, 0, 0x11, 0x22, 0x11, 0}));
    bytes.assign(8, 0);
    BVFill(1, 7, 0x07070707, bytes.data(), 8);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 7, 7, 7, 7, 7, 7, 0}));
    // Long rows with and without a gap between them, against the pattern
    // written out.
    for (int32_t gap : {0, 6}) {
      const int32_t width = 300, rows = 5, pitch = width + gap;
      std::vector<uint8_t> block(static_cast<size_t>(pitch * rows), 0xEE), want = block;
      for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x) want[static_cast<size_t>(y * pitch + x)] = static_cast<uint8_t>(0x04030201u >> (8 * (x % 4)));
      BVFill(rows, width, 0x04030201u, block.data(), pitch);
      EXPECT_EQ(block, want) << "gap " << gap << (simd ? "" : " (portable)");
    }
  }
  ZVBlitters_SetSIMD(true);

  std::vector<uint16_t> src{1, 0x0101, 3, 0x0101, 5}, dst(5, 9);
  BTCopy16(Bytes(src), 1, 10, 0, Bytes(dst), 10);
  EXPECT_EQ(dst, (std::vector<uint16_t>{1, 9, 3, 9, 5}));

  // Effects on a rectangle: darker, lighter, and a blend with a colour
  // where the pixel keeps the level's share.
  const uint16_t p = 20 << 11 | 40 << 5 | 20;
  std::vector<uint16_t> block(3, p);
  B1Effect16(1, 3, 0, Bytes(block), 6);
  EXPECT_EQ(block[2], Darken(p, g816LargeDarknessPercentTables[0]));
  block.assign(3, p);
  B2Effect16(1, 3, 7, Bytes(block), 6);
  EXPECT_EQ(block[0], Darken(p, g816LargeLightnessPercentTables[7]));
  block.assign(3, p);
  B1Effect16(1, 3, 8, Bytes(block), 6);  // no such table: unchanged
  EXPECT_EQ(block[1], p);
  pt16PercentTable = ZVPercentTable16(5);
  B3Effect16b(1, 3, 0, Bytes(block), 6);
  EXPECT_EQ(block[0], Blend(0, p, 50, true));
  block.assign(3, 0x7FFF);
  B3Effect16a(1, 3, 0, Bytes(block), 6);
  EXPECT_EQ(block[1], Blend(0, 0x7FFF, 50, false));
}

TEST(ZVBlitters, ScrollMatchesAPlainCopy) {
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    const int32_t W = 24, H = 10;
    std::vector<uint8_t> buf(W * H);
    for (auto& b : buf) b = static_cast<uint8_t>(rng());
    const int32_t left = static_cast<int32_t>(rng() % 8), top = static_cast<int32_t>(rng() % 4);
    const int32_t right = left + 1 + static_cast<int32_t>(rng() % (W - left)),
                  bottom = top + 1 + static_cast<int32_t>(rng() % (H - top));
    const int32_t dx = static_cast<int32_t>(rng() % 15) - 7, dy = static_cast<int32_t>(rng() % 9) - 4;
    std::vector<uint8_t> want = buf;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x)
        if (x + dx >= left && x + dx < right && y + dy >= top && y + dy < bottom)
          want[y * W + x] = buf[(y + dy) * W + x + dx];
    ScrollOffport(left, top, right, bottom, dx, dy, buf.data(), W);
    ASSERT_EQ(buf, want) << "round " << round;
  }
}

// ---- every routine against a plain model ----------------------------------------

namespace {

struct Sprite {
  int32_t width = 0, height = 0;
  std::vector<int32_t> grid;  // -1 transparent
  std::vector<int32_t> run;   // run number of each covered pixel
  std::vector<std::vector<ZVTestRun>> rows;
};

Sprite RandomSprite(std::mt19937& rng, bool shadows) {
  Sprite s;
  s.width = 1 + static_cast<int32_t>(rng() % 40);
  s.height = 1 + static_cast<int32_t>(rng() % 12);
  s.grid.assign(static_cast<size_t>(s.width * s.height), -1);
  s.run.assign(s.grid.size(), -1);
  s.rows.resize(static_cast<size_t>(s.height));
  int32_t runs = 0;
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = static_cast<int32_t>(rng() % 4); x < s.width;) {
      const int32_t len = 1 + static_cast<int32_t>(rng() % 9);
      const bool shadow = shadows && rng() % 3 == 0;
      ZVTestRun run{0, {}};
      for (int32_t k = 0; k < len && x < s.width; ++k, ++x) {
        // Shadow runs start with a shadow index and may hold any index after.
        int32_t v = static_cast<int32_t>(rng() % 256);
        if (shadow && k == 0) v = 247 + static_cast<int32_t>(rng() % 9);
        if (!shadows && v > 246) v %= 200;
        s.grid[static_cast<size_t>(y * s.width + x)] = v;
        s.run[static_cast<size_t>(y * s.width + x)] = runs;
        run.pixels.push_back(static_cast<uint16_t>(v));
      }
      run.end = static_cast<uint16_t>(x);
      s.rows[static_cast<size_t>(y)].push_back(run);
      ++runs;
      x += static_cast<int32_t>(rng() % 4);  // a gap, or none: two runs side by side
    }
  }
  return s;
}

enum class Effect { kCopy, kShadow, kUniform, kSmall, kPerColour };

// Every 8-to-16-bit packed-run routine: kShift 1 the half-size ones.
const struct PackedRoutine {
  const char* name;
  ZVPRBlit816Proc proc;
  ZVPRBlit816TProc procT;
  int shift;
  Effect effect;
  bool is565;
} kPackedRoutines[] = {
    {"BPRCopy816", BPRCopy816, nullptr, 0, Effect::kCopy, true},
    {"BPR2Copy816", BPR2Copy816, nullptr, 0, Effect::kShadow, true},
    {"BPR6Copy816a", BPR6Copy816a, nullptr, 0, Effect::kUniform, false},
    {"BPR6Copy816b", BPR6Copy816b, nullptr, 0, Effect::kUniform, true},
    {"BPR7Copy816", BPR7Copy816, nullptr, 0, Effect::kSmall, true},
    {"BPR8Copy816a", nullptr, BPR8Copy816a, 0, Effect::kPerColour, false},
    {"BPR8Copy816b", nullptr, BPR8Copy816b, 0, Effect::kPerColour, true},
    {"BPR1Copy816_Scale_Div2", BPR1Copy816_Scale_Div2, nullptr, 1, Effect::kCopy, true},
    {"BPR2Copy816_Scale_Div2", BPR2Copy816_Scale_Div2, nullptr, 1, Effect::kShadow, true},
    {"BPR6Copy816a_Scale_Div2", BPR6Copy816a_Scale_Div2, nullptr, 1, Effect::kUniform, false},
    {"BPR6Copy816b_Scale_Div2", BPR6Copy816b_Scale_Div2, nullptr, 1, Effect::kUniform, true},
    {"BPR7Copy816_Scale_Div2", BPR7Copy816_Scale_Div2, nullptr, 1, Effect::kSmall, true},
    {"BPR8Copy816a_Scale_Div2", nullptr, BPR8Copy816a_Scale_Div2, 1, Effect::kPerColour, false},
    {"BPR8Copy816b_Scale_Div2", nullptr, BPR8Copy816b_Scale_Div2, 1, Effect::kPerColour, true},
};

}  // namespace

TEST_F(ZVBlittersTest, PackedRunsMatchAPlainModel) {
  ZVPalette palette;
  std::mt19937 rng(2024);
  const ZVTransparencyIndexTable* perColour = RandomColours(palette, rng);
  ASSERT_NE(perColour, nullptr);
  // The rounds take the forms in turn (those the processor has).
  for (int round = 0; round < 400; ++round) {
    const ZVBlitSIMD form = static_cast<ZVBlitSIMD>(round % 4);
    ZVBlitters_SetSIMD(form);
    const Sprite s = RandomSprite(rng, round % 4 != 0);
    const auto data = ZVTestPackRuns(s.rows, 1);
    for (const auto& r : kPackedRoutines) {
      // A visible window in destination units.
      const int32_t dw = (s.width + r.shift) >> r.shift, dh = (s.height + r.shift) >> r.shift;
      const int32_t fc = static_cast<int32_t>(rng() % dw), fr = static_cast<int32_t>(rng() % dh);
      const int32_t w = 1 + static_cast<int32_t>(rng() % (dw - fc)), h = 1 + static_cast<int32_t>(rng() % (dh - fr));
      const int32_t pitch = w + 3;  // pixels per destination row, a margin on the right
      std::vector<uint16_t> dst(static_cast<size_t>(pitch * h));
      for (auto& p : dst) p = static_cast<uint16_t>(rng());
      std::vector<uint16_t> want = dst;
      for (int32_t y = 0; y < h; ++y) {
        const int32_t sy = (fr + y) << r.shift;
        // The run whose first drawn pixel decides whether it is a shadow run.
        std::vector<int32_t> firstDrawn(static_cast<size_t>(s.width * s.height + 1), -1);
        for (int32_t x = 0; x < w; ++x) {
          const int32_t sx = (fc + x) << r.shift;
          if (sx >= s.width) continue;
          const int32_t v = s.grid[static_cast<size_t>(sy * s.width + sx)];
          if (v < 0) continue;
          int32_t& first = firstDrawn[static_cast<size_t>(s.run[static_cast<size_t>(sy * s.width + sx)])];
          if (first < 0) first = v;
          const bool shadow = first > 246;
          uint16_t& d = want[static_cast<size_t>(y * pitch + x)];
          switch (r.effect) {
            case Effect::kCopy: d = colours[v]; break;
            case Effect::kShadow: d = shadow ? Darken(d, g816LargeDarknessPercentTables[(v + 1) & 7]) : colours[v]; break;
            case Effect::kSmall: d = shadow ? Darken(d, g816SmallEffectPercentTables[(v + 1) & 7]) : colours[v]; break;
            case Effect::kUniform:
              if (!shadow) d = Blend(colours[v], d, 50, r.is565);
              break;
            case Effect::kPerColour:
              if (!shadow) {
                const int32_t level = static_cast<int32_t>((perColour->tables[v] - ZVPercentTable16(0)) / 512);
                d = Blend(colours[v], d, 10 * level, r.is565);
              }
              break;
          }
        }
      }
      if (r.proc) {
        r.proc(data.data(), fr, fc, h, w, colours, Bytes(dst), pitch * 2);
      } else {
        r.procT(data.data(), fr, fc, h, w, colours, perColour, Bytes(dst), pitch * 2);
      }
      ASSERT_EQ(dst, want) << r.name << " form " << static_cast<int>(form) << " round " << round << " window " << fc << "," << fr << " " << w << "x" << h
                           << " sprite " << s.width << "x" << s.height;
    }
    // 16-bit runs carry their values.
    std::vector<int32_t> values = s.grid;
    for (auto& v : values)
      if (v >= 0) v = v * 251 + 7;
    const auto data16 = ZVTestPackGrid(values, s.width, s.height, 2);
    std::vector<uint16_t> dst(static_cast<size_t>(s.width * s.height), 0x5555), want = dst;
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i] >= 0) want[i] = static_cast<uint16_t>(values[i]);
    BPRCopy16(data16.data(), 0, 0, s.height, s.width, Bytes(dst), s.width * 2);
    ASSERT_EQ(dst, want) << "BPRCopy16 round " << round;
  }
  ZVBlitters_SetSIMD(true);
}

TEST_F(ZVBlittersTest, RowRoutinesMatchAPlainModel) {
  std::mt19937 rng(99);
  for (int32_t i = 0; i < 256; ++i) colours[i] = static_cast<uint16_t>(rng());
  for (int round = 0; round < 300; ++round) {
    const int32_t rows = 1 + static_cast<int32_t>(rng() % 5), width = 1 + static_cast<int32_t>(rng() % 19),
                  skip = static_cast<int32_t>(rng() % 5);
    std::vector<uint8_t> src(static_cast<size_t>((width + skip) * rows));
    for (auto& b : src) b = rng() % 4 == 0 ? 0xFF : static_cast<uint8_t>(rng() % 256);
    const int32_t pitch = width + 2;

    // 8-bit destinations: BVCopy and BTCopy8.
    std::vector<uint8_t> d8(static_cast<size_t>(pitch * rows), 0x42), copy = d8, trans = d8;
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t v = src[static_cast<size_t>(y * (width + skip) + x)];
        copy[static_cast<size_t>(y * pitch + x)] = v;
        if (v != 0xFF) trans[static_cast<size_t>(y * pitch + x)] = v;
      }
    std::vector<uint8_t> got = d8;
    BVCopy(src.data(), rows, width, skip, got.data(), pitch);
    ASSERT_EQ(got, copy) << "BVCopy";
    got = d8;
    BTCopy8(src.data(), rows, width, skip, got.data(), pitch);
    ASSERT_EQ(got, trans) << "BTCopy8";

    // 16-bit destinations.
    std::vector<uint16_t> d16(static_cast<size_t>(pitch * rows));
    for (auto& p : d16) p = static_cast<uint16_t>(rng());
    std::vector<uint16_t> solid = d16, keyed = d16, shadow = d16;
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t v = src[static_cast<size_t>(y * (width + skip) + x)];
        const size_t at = static_cast<size_t>(y * pitch + x);
        solid[at] = colours[v];
        if (v != 0xFF) keyed[at] = colours[v];
        if (v <= 246) {
          shadow[at] = colours[v];
        } else if (v != 0xFF) {
          shadow[at] = Darken(shadow[at], g816LargeDarknessPercentTables[(v + 1) & 7]);
        }
      }
    std::vector<uint16_t> out = d16;
    BCopy816(src.data(), rows, width, skip, colours, Bytes(out), pitch * 2);
    ASSERT_EQ(out, solid) << "BCopy816";
    out = d16;
    BTCopy816(src.data(), rows, width, skip, colours, Bytes(out), pitch * 2);
    ASSERT_EQ(out, keyed) << "BTCopy816";
    out = d16;
    BT2Copy816(src.data(), rows, width, skip, colours, Bytes(out), pitch * 2);
    ASSERT_EQ(out, shadow) << "BT2Copy816";
  }
  // The routines that have nothing settled to draw leave everything alone.
  std::vector<uint8_t> src(16, 3), dst(16, 9);
  for (auto routine : {BT1Copy8, BT2Copy8, BT3Copy8, BT4Copy8, BT5Copy8, BT6Copy8}) routine(src.data(), 2, 4, 0, dst.data(), 8);
  BPRCopy8(ZVTestPackRuns({{{2, {1, 1}}}}, 1).data(), 0, 0, 1, 2, dst.data(), 8);
  EXPECT_EQ(dst, std::vector<uint8_t>(16, 9));
}

// ---- every processor form draws the portable form's pixels ------------------------

TEST(ZVBlitters, SIMDSettingFallsBackToWhatTheProcessorHas) {
  const ZVBlitSIMD best = ZVBlitters_BestSIMD();
  const ZVBlitSIMD was = ZVBlitters_SetSIMD(ZVBlitSIMD::kSSE2);
  EXPECT_EQ(ZVBlitters_SetSIMD(ZVBlitSIMD::kAVX512), ZVBlitSIMD::kSSE2);
  EXPECT_EQ(ZVBlitters_SIMDInUse(), best);  // never a form the processor lacks
  for (ZVBlitSIMD level : {ZVBlitSIMD::kPortable, ZVBlitSIMD::kSSE2, ZVBlitSIMD::kAVX2, ZVBlitSIMD::kAVX512}) {
    ZVBlitters_SetSIMD(level);
    EXPECT_EQ(ZVBlitters_SIMDInUse(), std::min(level, best));
  }
  // Out of range: the nearest level.
  ZVBlitters_SetSIMD(static_cast<ZVBlitSIMD>(9));
  EXPECT_EQ(ZVBlitters_SIMDInUse(), best);
  ZVBlitters_SetSIMD(static_cast<ZVBlitSIMD>(-3));
  EXPECT_EQ(ZVBlitters_SIMDInUse(), ZVBlitSIMD::kPortable);
  // The on/off switch: the best form, or the portable one.
  EXPECT_FALSE(ZVBlitters_SetSIMD(true));
  EXPECT_EQ(ZVBlitters_SIMDInUse(), best);
  EXPECT_TRUE(ZVBlitters_SetSIMD(false));
  EXPECT_EQ(ZVBlitters_SIMDInUse(), ZVBlitSIMD::kPortable);
  ZVBlitters_SetSIMD(was);
}

namespace {

// A sprite with a run of every length 1-300: row L - 1 holds a run of L
// pixels at a column that moves from row to row, then (on most rows) a gap
// of 0-3 and a short run, every third one a shadow run. Mirrored: each row
// read right to left.
std::vector<int32_t> EveryRunLength(int32_t width, int32_t height, bool mirrored) {
  std::vector<int32_t> grid(static_cast<size_t>(width * height), -1);
  std::mt19937 rng(117);
  for (int32_t y = 0; y < height; ++y) {
    const int32_t length = y + 1;
    const int32_t start = static_cast<int32_t>((y * 37) % (width - length - 12 + 1));
    int32_t* row = &grid[static_cast<size_t>(y * width)];
    for (int32_t x = start; x < start + length; ++x) row[x] = static_cast<int32_t>(rng() % 247);
    if (y % 4 != 3) {
      const int32_t at = start + length + y % 4, shortLength = 1 + y % 9;
      for (int32_t x = at; x < at + shortLength; ++x)
        row[x] = y % 3 == 0 ? 247 + static_cast<int32_t>(rng() % 9) : static_cast<int32_t>(rng() % 256);
    }
    if (mirrored) std::reverse(row, row + width);
  }
  return grid;
}

}  // namespace

TEST_F(ZVBlittersTest, EveryFormDrawsThePortablePixels) {
  ZVPalette palette;
  std::mt19937 rng(7);
  const ZVTransparencyIndexTable* perColour = RandomColours(palette, rng);
  ASSERT_NE(perColour, nullptr);
  constexpr int32_t kW = 320, kH = 300, kMargin = 20;
  // Windows in sprite pixels (left, top, right, bottom): whole, then cut at
  // each edge, then at all four.
  const struct {
    int32_t l, t, r, b;
  } windows[] = {{0, 0, kW, kH}, {5, 0, kW, kH}, {61, 0, kW, kH}, {0, 0, kW - 3, kH}, {0, 0, 150, kH},
                 {0, 40, kW, kH}, {0, 0, kW, 211}, {17, 9, 293, 260}, {200, 100, 206, 300}};
  const ZVBlitSIMD was = ZVBlitters_SetSIMD(ZVBlitSIMD::kPortable);
  const ZVBlitSIMD best = ZVBlitters_BestSIMD();
  for (bool mirrored : {false, true}) {
    const auto data = ZVTestPackGrid(EveryRunLength(kW, kH, mirrored), kW, kH, 1);
    for (const auto& r : kPackedRoutines) {
      // The translucent routines at every percentage level.
      const bool levels = r.effect == Effect::kUniform;
      for (const auto& w : windows) {
        for (int32_t level = levels ? 0 : 5; level <= (levels ? 10 : 5); ++level) {
          pt16PercentTable = ZVPercentTable16(level);
          // Destination units; half size draws sprite pixel 2·(fc + X).
          const int32_t fc = w.l >> r.shift, fr = w.t >> r.shift;
          const int32_t width = ((w.r - w.l) >> r.shift) - (r.shift && (w.l & 1) ? 1 : 0);
          const int32_t rows = ((w.b - w.t) >> r.shift) - (r.shift && (w.t & 1) ? 1 : 0);
          // A margin on every side catches a write outside the window.
          const int32_t pitch = width + 2 * kMargin;
          std::vector<uint16_t> start(static_cast<size_t>(pitch * (rows + 2 * kMargin)));
          for (auto& p : start) p = static_cast<uint16_t>(rng());
          auto draw = [&](ZVBlitSIMD form) {
            ZVBlitters_SetSIMD(form);
            std::vector<uint16_t> out = start;
            uint8_t* d = Bytes(out) + (kMargin * pitch + kMargin) * 2;
            if (r.proc) {
              r.proc(data.data(), fr, fc, rows, width, colours, d, pitch * 2);
            } else {
              r.procT(data.data(), fr, fc, rows, width, colours, perColour, d, pitch * 2);
            }
            return out;
          };
          const std::vector<uint16_t> want = draw(ZVBlitSIMD::kPortable);
          for (ZVBlitSIMD form = best; form > ZVBlitSIMD::kPortable; form = static_cast<ZVBlitSIMD>(static_cast<int>(form) - 1))
            ASSERT_TRUE(draw(form) == want) << r.name << " form " << static_cast<int>(form) << " window " << w.l << "," << w.t
                                            << "-" << w.r << "," << w.b << " level " << level << (mirrored ? " mirrored" : "");
        }
      }
    }
  }
  pt16PercentTable = ZVPercentTable16(5);
  ZVBlitters_SetSIMD(was);
}
