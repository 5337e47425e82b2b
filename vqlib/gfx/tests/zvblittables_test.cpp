// Blitter lookup tables: percentage, darkness and lightness tables and the
// 16-bit channel scaling tables.

#include <gtest/gtest.h>

#include "zvblittables.h"
#include "zvpixformat.h"
#include "gfx/tests/shade16_reference.h"

// Checks the lookup tables against hand-worked entries and exhaustive loops. Each test builds the
// tables or lookup objects it reads, and the fixture's teardown calls the free routine after every
// test, because the percentage, darkness and lightness tables sit in globals that would otherwise
// carry over. The percentage tests index by wrapped channel difference, the darkness and lightness
// tests by a value up to 63, and the scaling tests by level and channel value.
class ZVBlitTablesTest : public ::testing::Test {
 protected:
  void TearDown() override { ZVBlitTables_Free(); }
};

TEST_F(ZVBlitTablesTest, PercentageLevels) {
  ASSERT_TRUE(InitTransparencyPercentages());
  const uint32_t* first = pt16PercentTableBase;
  ASSERT_TRUE(InitTransparencyPercentages());  // an existing block is kept
  EXPECT_EQ(pt16PercentTableBase, first);
  EXPECT_EQ(pt16PercentTable, ZVPercentTable16(0));

  // The index is a difference modulo 512, so 501 stands for -11. Negative differences are moved
  // one towards zero before scaling: (-11 + 1) * 50 / 100 = -5, kept as a low byte.
  const uint32_t* half = ZVPercentTable16(5);
  EXPECT_EQ(half[10], 5u);
  EXPECT_EQ(half[501], 0xFBu);  // -5
  EXPECT_EQ(half[511], 0u);
  EXPECT_EQ(half[256], static_cast<uint32_t>((-255 * 50 / 100) & 0xFF));
  for (int32_t j = 0; j < 512; ++j) ASSERT_EQ(ZVPercentTable16(0)[j], 0u) << j;
  // The blend rule over every pair of 5-bit channels: level 10 gives the
  // destination (d + 1 below the source, the truncation's one step).
  const uint32_t* all = ZVPercentTable16(10);
  const uint32_t* quarter = ZVPercentTable16(3);  // 30 percent of the destination
  for (uint32_t s = 0; s < 32; ++s) {
    for (uint32_t d = 0; d < 32; ++d) {
      // Masking with 31 drops the excess of a negative entry's byte: for s = 10, d = 4 the entry
      // is 0xFB, and 10 + 251 = 261 leaves 5, which is d + 1.
      EXPECT_EQ((s + all[(d - s) & 511]) & 31, d >= s ? d : d + 1) << s << " " << d;
      // The arithmetic is unsigned, so d == s must take the first branch; s - d - 1 would wrap
      // there.
      const uint32_t want = d >= s ? s + (d - s) * 30 / 100 : s - (s - d - 1) * 30 / 100;
      EXPECT_EQ((s + quarter[(d - s) & 511]) & 31, want) << s << " " << d;
    }
  }
  EXPECT_EQ(pt8PercentTableBase[5 * 512 + 10], 5);
}

TEST_F(ZVBlitTablesTest, DarknessAndLightness) {
  ASSERT_TRUE(Init16BitLargeDarknessTable(50, 6));
  ASSERT_TRUE(Init16BitSmallDarknessTable(50, 12));
  ASSERT_TRUE(Init16BitLargeLightnessTable(10, 6));
  ASSERT_TRUE(Init16BitSmallLightnessTable(30, 12));
  // The table pointers are copied here, so the four Init calls must come first. Table i uses start
  // + i * step percent: 50 + 7 * 6 = 92. The small lightness tables begin at slot 4 and count from
  // there, so slot 7 has 30 + 3 * 12 = 66 percent.
  const struct {
    const char* what;
    const uint16_t* table;
    uint16_t in, out;
  } cases[] = {
      {"large darkness 0: 63 at 50 percent", g816LargeDarknessPercentTables[0], 63, 31},
      {"large darkness 0: 1 truncates", g816LargeDarknessPercentTables[0], 1, 0},
      {"large darkness 7: 92 percent", g816LargeDarknessPercentTables[7], 50, 46},
      {"large lightness 0: +3", g816LargeLightnessPercentTables[0], 10, 13},
      {"large lightness 7: +16, at most 63", g816LargeLightnessPercentTables[7], 50, 63},
      {"small darkness 3: 86 percent", g816SmallEffectPercentTables[3], 50, 43},
      {"small lightness 4: +9", g816SmallEffectPercentTables[4], 10, 19},
      {"small lightness 7: +21", g816SmallEffectPercentTables[7], 10, 31},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.table, nullptr) << c.what;
    EXPECT_EQ(c.table[c.in], c.out) << c.what;
  }
}

TEST_F(ZVBlitTablesTest, ChannelScaling) {
  ZVPixFormat f565(3);
  ZVPixel16SeparateLookupTable separate(31, &f565, 1, 1, 1);
  ASSERT_NE(separate.red, nullptr);
  // Rows hold 64 entries per level, and the factor is level / 15.5, so level 31 doubles: 20 * 2 +
  // 0.5 = 40.5. Green, with six bits, keeps the 40.
  EXPECT_EQ(separate.red[31 * 64 + 20], 31 << 11);  // 40.5 is limited to 31
  EXPECT_EQ(separate.green[31 * 64 + 20], 40 << 5);
  EXPECT_EQ(separate.blue[15 * 64 + 20], 19);  // 20 · 15 / 15.5 + 0.5
  for (int32_t v = 0; v < 64; ++v) EXPECT_EQ(separate.red[v], 0) << v;

  EXPECT_EQ(ZVPixel16SplitLookupTable::GetPixelPercentage(0xFFFF, &f565, 2.0f, 1, 1, 1), 0xFFFF);
  EXPECT_EQ(ZVPixel16SplitLookupTable::GetPixelPercentage(0xFFFF, &f565, -1.0f, 1, 1, 1), 0);

  // With zero levels no table is allocated, so the pointer stays null.
  ZVPixel16SplitLookupTable none(0, &f565, 1, 1, 1);
  EXPECT_EQ(none.low, nullptr);
}

// The split byte tables over both 16-bit layouts: every pixel at every
// level against the definition, so green's two halves never carry into
// red and no channel wraps past its maximum.
TEST_F(ZVBlitTablesTest, SplitTablesScaleEachChannelAndLimitIt) {
  for (int32_t code : {kZVPix555, kZVPix565}) {
    SCOPED_TRACE(code);
    const ZVPixFormat f(code);
    ZVPixel16SplitLookupTable split(31, &f, 1, 1, 1);
    ASSERT_NE(split.low, nullptr);
    ASSERT_NE(split.join, nullptr);
    for (const uint32_t rgb : shade16::kColours) {
      const uint16_t pixel = shade16::Reduce(rgb, f);
      uint16_t darker = 0;
      // The lights must run from dark to bright, since each result is compared with the one
      // before.
      for (const shade16::Light& l : shade16::kLights) {
        const uint16_t got = split.Shade(pixel, l.level);
        EXPECT_TRUE(shade16::Within(got, pixel, f, shade16::Factor(l.level))) << "light " << l.light;
        EXPECT_TRUE(shade16::NotDarker(got, darker, f)) << "light " << l.light;
        darker = got;
      }
    }
    const uint16_t white = shade16::Reduce(0xFFFFFF, f);
    // Level 31 doubles every channel, so white stays white only through the limit.
    EXPECT_EQ(split.Shade(white, 31), white);

    int32_t failures = 0;
    // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop. The failure
    // cap is tested between pixels, so one pixel may still report several levels.
    for (uint32_t pixel = 0; pixel <= 0xFFFF && failures < 5; ++pixel) {
      uint16_t darker = 0;
      for (int32_t level = 0; level <= 31; ++level) {
        const uint16_t got = split.Shade(pixel, level);
        const bool ok = shade16::Within(got, static_cast<uint16_t>(pixel), f, shade16::Factor(level)) &&
                        shade16::NotDarker(got, darker, f);
        if (!ok) {
          ++failures;
          ADD_FAILURE() << shade16::Hex(pixel) << " level " << level << ": "
                        << shade16::Within(got, static_cast<uint16_t>(pixel), f, shade16::Factor(level)).message()
                        << shade16::NotDarker(got, darker, f).message();
        }
        // Updated even after a failure, so the next level is compared with its direct neighbour.
        darker = got;
      }
    }
  }
}
