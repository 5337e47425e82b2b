#pragma once
// The lookup tables the effect blitters and effect rectangles read instead
// of multiplying per pixel, built once by the blitter set-up and freed by
// its shut-down (ZVBlitTables_Free); constant in between except for the
// current percentage level pt16PercentTable.
//
// - Percentage tables: 11 levels (L = 0..10, p = 10·L percent) of 512
//   signed differences each. A channel of source s and destination d (in
//   channel units) blends as (s + T[(d - s) & 511]) & channel mask, which
//   gives the destination a share of p percent. Entry j = (j·p / 100) & 0xFF
//   and entry 511 - j = (-j·p / 100) & 0xFF, truncated toward zero.
// - Darkness and lightness tables: 64-entry tables mapping the brightness of
//   a colour code of the brightness tables (zvcolor.h) to a new one, applied
//   to a 16-bit pixel P as
//     t = gRGB_HSVTable16[P]; gHSV_RGBTable16[table[t & 63] | (t & ~63)].
// - ZVPixel16SplitLookupTable and ZVPixel16SeparateLookupTable: a 16-bit
//   pixel's channels scaled by one of n + 1 levels (factor L / (n / 2)),
//   read by the software 3D renderer for shading.
//
// Drawing thread only; a blit that needs a missing table draws nothing of
// the part that needs it.

#include <cstdint>

struct ZVPixFormat;

// ---- percentage tables
constexpr int32_t kZVPercentLevels = 11;
constexpr int32_t kZVPercentEntries = 512;
extern uint32_t* pt16PercentTableBase;  // 11 × 512 words
extern const uint32_t* pt16PercentTable;  // the level in use (level 0 once built)
extern uint8_t* pt8PercentTableBase;    // the same as bytes; nothing reads it
extern const uint8_t* pt8PercentTable;
// Builds each block that is missing; false when the pool refuses.
bool InitTransparencyPercentages();
// Level 0..10 of the 16-bit block (clamped), or null before it is built.
const uint32_t* ZVPercentTable16(int32_t level);

// ---- darkness and lightness tables (8 addresses each, 64 entries a table)
extern uint16_t* g816LargeDarknessPercentTables[8];
// 0-3 darkness (Init16BitSmallDarknessTable), 4-7 lightness
// (Init16BitSmallLightnessTable).
extern uint16_t* g816SmallEffectPercentTables[8];
extern uint16_t* g816LargeLightnessPercentTables[8];
// Darkness: table i maps k to k · (a + i·b) / 100. Lightness: table i maps k
// to min(63, k + (a + i·b) · 32 / 100). Blocks are made on first use and
// kept; false when the pool refuses.
bool Init16BitLargeDarknessTable(int32_t a, int32_t b);
bool Init16BitSmallDarknessTable(int32_t a, int32_t b);
bool Init16BitLargeLightnessTable(int32_t a, int32_t b);
bool Init16BitSmallLightnessTable(int32_t a, int32_t b);

// Frees the percentage blocks and the four darkness and lightness blocks.
void ZVBlitTables_Free();

// ---- 16-bit channel scaling
// Two tables of (n + 1) × 256 entries: a pixel P at level L is
// low[L][P & 0xFF] + high[L][P >> 8]. Owns its tables; n below 1 (or a
// refused allocation) leaves them null.
class ZVPixel16SplitLookupTable {
 public:
  ZVPixel16SplitLookupTable(int32_t n, const ZVPixFormat* format, float redScale, float greenScale, float blueScale);
  ~ZVPixel16SplitLookupTable();
  ZVPixel16SplitLookupTable(const ZVPixel16SplitLookupTable&) = delete;
  ZVPixel16SplitLookupTable& operator=(const ZVPixel16SplitLookupTable&) = delete;

  // Each channel v = (pixel & mask) >> shift becomes min(channel maximum,
  // (unsigned)(v · factor · scale + 0.5)) in single precision.
  static uint16_t GetPixelPercentage(uint32_t pixel, const ZVPixFormat* format, float factor, float redScale,
                                     float greenScale, float blueScale);

  int32_t levels = 0;  // n
  uint16_t* low = nullptr;
  uint16_t* high = nullptr;
};

// Three tables of (n + 1) × 64 entries: entry [L][v] = min(channel maximum,
// (uint16)(v · L / (n / 2) · scale + 0.5)) shifted to the channel's place;
// entries above the channel maximum stay 0.
class ZVPixel16SeparateLookupTable {
 public:
  ZVPixel16SeparateLookupTable(int32_t n, const ZVPixFormat* format, float redScale, float greenScale,
                               float blueScale);
  ~ZVPixel16SeparateLookupTable();
  ZVPixel16SeparateLookupTable(const ZVPixel16SeparateLookupTable&) = delete;
  ZVPixel16SeparateLookupTable& operator=(const ZVPixel16SeparateLookupTable&) = delete;

  int32_t levels = 0;  // n
  uint16_t* red = nullptr;
  uint16_t* green = nullptr;
  uint16_t* blue = nullptr;
};

// Built by the blitter set-up for the display format with 31 levels.
extern ZVPixel16SplitLookupTable* gpPixel16SplitLookupTable;
extern ZVPixel16SeparateLookupTable* gpPixel16SeparateLookupTable;
