// The brightness effects (B1Effect16, B2Effect16, DEffectRect kinds 1 and
// 2) against the per-pixel rule written out, for every pixel format and
// colour model the tables are built for, every level, the portable and the
// processor's form, odd widths, rows with gaps after them, clips, small
// blocks and whole screens, and with the tables changed between calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dclip.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvblitters.h"
#include "zvblittables.h"
#include "zvcolor.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"

namespace {

// code = the pixel's colour code; its brightness through the table; back to
// a pixel.
uint16_t Reference(uint16_t p, const uint16_t* table) {
  const uint32_t code = gRGB_HSVTable16[p];
  return gHSV_RGBTable16[(table[code & 63] | (code & 0xFFC0)) & 0xFFFF];
}

struct Model {
  const char* name;
  int32_t format;  // 2: 1-5-5-5, 3: 5-6-5
  void (*build)();
  bool everyBlock;  // else one small and one large block: only the tables differ
};

const Model kModels[] = {
    {"5-6-5 HSV", 3, InitPixel16BrightnessAdjustmentTable_HSV, true},
    {"1-5-5-5 HSV", 2, InitPixel16BrightnessAdjustmentTable_HSV, true},
    {"5-6-5 HSL", 3, InitPixel16BrightnessAdjustmentTable_HSL, false},
    {"1-5-5-5 HSL", 2, InitPixel16BrightnessAdjustmentTable_HSL, false},
    {"5-6-5 HSB", 3, InitPixel16BrightnessAdjustmentTable_HSB, false},
    {"1-5-5-5 HSB", 2, InitPixel16BrightnessAdjustmentTable_HSB, false},
};

class BrightnessEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Init16BitLargeDarknessTable(50, 6));
    ASSERT_TRUE(Init16BitLargeLightnessTable(10, 6));
  }
  void TearDown() override {
    ZVBlitTables_Free();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
  }
  static void Use(const Model& m) {
    glUsePixFormat = m.format, glUsePixDepth = 16;
    m.build();
  }
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

// A block of rows × width pixels starting `offset` bytes into a buffer of
// random bytes, `gap` bytes after each row; the rows' pixels and the bytes
// around them are compared with the rule applied to the block only.
struct Block {
  int32_t rows, width, gap, offset;
};

// Kind 1 darkens, kind 2 lightens; levels outside 0-7 change nothing.
struct Effect {
  int32_t kind, level;
};

std::vector<Effect> AllEffects() {
  std::vector<Effect> all;
  for (int32_t kind : {1, 2})
    for (int32_t level = -1; level <= 8; ++level) all.push_back({kind, level});
  return all;
}

void ExpectMatchesRule(const Block& b, const std::string& what, std::mt19937& rng,
                       const std::vector<Effect>& effects = AllEffects()) {
  const int32_t rowBytes = b.width * 2 + b.gap;
  std::vector<uint8_t> buffer(static_cast<size_t>(b.offset + rowBytes * b.rows + 8));
  for (uint8_t& v : buffer) v = static_cast<uint8_t>(rng());
  for (const auto [kind, level] : effects) {
    const uint16_t* table = nullptr;
    if (level >= 0 && level <= 7)
      table = kind == 1 ? g816LargeDarknessPercentTables[level] : g816LargeLightnessPercentTables[level];
    std::vector<uint8_t> want = buffer;
    for (int32_t y = 0; y < b.rows && table; ++y)
      for (int32_t x = 0; x < b.width; ++x) {
        uint8_t* at = want.data() + b.offset + y * rowBytes + 2 * x;
        uint16_t p;
        std::memcpy(&p, at, 2);
        p = Reference(p, table);
        std::memcpy(at, &p, 2);
      }
    (kind == 1 ? B1Effect16 : B2Effect16)(b.rows, b.width, level, buffer.data() + b.offset, rowBytes);
    ASSERT_EQ(buffer, want) << what << ", " << b.rows << " x " << b.width << " gap " << b.gap << " offset "
                            << b.offset << ", kind " << kind << " level " << level;
  }
}

}  // namespace

TEST_F(BrightnessEffectTest, BlocksMatchTheRule) {
  const std::vector<Block> kSome{{5, 9, 2, 1}, {211, 333, 6, 0}};
  const std::vector<Block> kEvery{{1, 1, 0, 0},     {1, 3, 0, 1},     {3, 7, 5, 0},      {2, 4, 0, 0},
                                  {5, 9, 2, 1},     {480, 640, 0, 0}, {211, 333, 6, 0}, {257, 257, 1, 1},
                                  {64, 1024, 0, 2}};
  std::mt19937 rng(7);
  // The portable form and the processor's. Each model after another with
  // the same levels: results kept from the tables before must not be reused.
  const ZVBlitSIMD was = ZVBlitters_SetSIMD(ZVBlitSIMD::kPortable);
  for (ZVBlitSIMD form : {ZVBlitSIMD::kPortable, ZVBlitSIMD::kSSE2}) {
    ZVBlitters_SetSIMD(form);
    for (const Model& m : kModels) {
      Use(m);
      const std::string what = std::string(m.name) + (form == ZVBlitSIMD::kPortable ? " portable" : " SSE2");
      for (const Block& b : m.everyBlock ? kEvery : kSome) ASSERT_NO_FATAL_FAILURE(ExpectMatchesRule(b, what, rng));
    }
  }
  ZVBlitters_SetSIMD(was);
}

// Whole-screen darkenings with one level, its entries rewritten in place or
// the colour model rebuilt between them.
TEST_F(BrightnessEffectTest, ChangedTablesTakeEffect) {
  Use(kModels[0]);
  const Block screen{480, 640, 0, 0};
  const std::vector<Effect> seven{{1, 7}};
  std::mt19937 rng(11);
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRule(screen, "first tables", rng, seven));
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRule(screen, "same tables", rng, seven));
  ASSERT_TRUE(Init16BitLargeDarknessTable(20, 3));
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRule(screen, "darkness rebuilt", rng, seven));
  g816LargeDarknessPercentTables[7][40] = 3;
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRule(screen, "one entry written", rng, seven));
  Use(kModels[2]);
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRule(screen, "colour model rebuilt", rng, seven));
  Use(kModels[3]);
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRule(screen, "pixel format changed", rng, seven));
}

// DEffectRect clips to the draw clip and the offport and changes only the
// pixels inside, on an offport whose rows are longer than the rectangle.
TEST_F(BrightnessEffectTest, ClippedRectangles) {
  ZVBlitter_Init(0, 0);
  Use(kModels[1]);
  ZVOffport o(640, 480, 2);
  std::mt19937 rng(3);
  struct Case {
    ZVLRect clip, rect;
    int32_t kind, level;
  };
  const Case kCases[] = {
      {{13, 7, 600, 451}, {-5, 0, 640, 470}, 1, 7},
      {{0, 0, 640, 480}, {0, 0, 640, 480}, 2, 3},
      {{-50, -50, 900, 900}, {101, 33, 102, 480}, 1, 0},
      {{300, 200, 301, 201}, {0, 0, 640, 480}, 1, 5},
  };
  for (const Case& c : kCases) {
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        const uint16_t v = static_cast<uint16_t>(rng());
        std::memcpy(o.GetSurfacePtr(x, y), &v, 2);
      }
    std::vector<uint16_t> want(640 * 480);
    const uint16_t* table = (c.kind == 1 ? g816LargeDarknessPercentTables : g816LargeLightnessPercentTables)[c.level];
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        uint16_t& w = want[static_cast<size_t>(y * 640 + x)];
        std::memcpy(&w, o.GetSurfacePtr(x, y), 2);
        const bool inside = x >= std::max(c.clip.left, c.rect.left) && x < std::min(c.clip.right, c.rect.right) &&
                            y >= std::max(c.clip.top, c.rect.top) && y < std::min(c.clip.bottom, c.rect.bottom);
        if (inside) w = Reference(w, table);
      }
    ASSERT_TRUE(ActivateOffport(&o));
    SetDClip(&c.clip);
    DEffectRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, static_cast<uint32_t>(c.level), 0, c.kind);
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        uint16_t v;
        std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
        ASSERT_EQ(v, want[static_cast<size_t>(y * 640 + x)])
            << x << "," << y << " clip " << c.clip.left << "," << c.clip.top << " kind " << c.kind;
      }
  }
  CloseActiveOffport();
  ZVBlitter_Shutdown();
}
