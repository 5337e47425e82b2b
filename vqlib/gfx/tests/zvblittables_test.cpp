// Blitter lookup tables: percentage, darkness and lightness tables and the
// 16-bit channel scaling tables.

#include <gtest/gtest.h>

#include "zvblittables.h"
#include "zvpixformat.h"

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
      EXPECT_EQ((s + all[(d - s) & 511]) & 31, d >= s ? d : d + 1) << s << " " << d;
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
  EXPECT_EQ(separate.red[31 * 64 + 20], 31 << 11);  // 40.5 is limited to 31
  EXPECT_EQ(separate.green[31 * 64 + 20], 40 << 5);
  EXPECT_EQ(separate.blue[15 * 64 + 20], 19);  // 20 · 15 / 15.5 + 0.5
  for (int32_t v = 0; v < 64; ++v) EXPECT_EQ(separate.red[v], 0) << v;

  ZVPixel16SplitLookupTable split(31, &f565, 1, 1, 1);
  ASSERT_NE(split.low, nullptr);
  // (1, 2, 1) at level 31 doubles each channel, green split across the bytes.
  const uint16_t pixel = 1 << 11 | 2 << 5 | 1;
  EXPECT_EQ(split.low[31 * 256 + (pixel & 0xFF)] + split.high[31 * 256 + (pixel >> 8)], 2 << 11 | 4 << 5 | 2);
  EXPECT_EQ(ZVPixel16SplitLookupTable::GetPixelPercentage(0xFFFF, &f565, 2.0f, 1, 1, 1), 0xFFFF);
  EXPECT_EQ(ZVPixel16SplitLookupTable::GetPixelPercentage(0xFFFF, &f565, -1.0f, 1, 1, 1), 0);

  ZVPixel16SplitLookupTable none(0, &f565, 1, 1, 1);
  EXPECT_EQ(none.low, nullptr);
}
