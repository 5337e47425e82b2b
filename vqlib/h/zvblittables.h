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

#include <cstddef>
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
// Two tables of (n + 1) × 256 words, read by the low and the high byte of a
// pixel, and a join table; Shade gives a pixel P at level L with each
// channel scaled and limited to its maximum. A channel that lies within
// one byte is scaled and limited in that byte's entry, in place (bits
// 0-15). The one channel that straddles the byte boundary (green in 5-5-5
// and 5-6-5) cannot be: its two parts are scaled apart into bits 16-31 in
// 1/16 steps, added by the lookup, and the sum is rounded and limited by
// the join table, so no channel wraps or carries into the next. Owns its
// tables; n below 1 (or a refused allocation) leaves them null.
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

  // P (16 bits) at level L (0..n); the tables must exist.
  uint16_t Shade(uint32_t pixel, int32_t level) const { return Shade(low, high, join, pixel, level); }
  // The same over tables a hot loop keeps at hand.
  static uint16_t Shade(const uint32_t* low, const uint32_t* high, const uint16_t* join, uint32_t pixel,
                        int32_t level) {
    const size_t row = static_cast<size_t>(level) * 256;
    const uint32_t sum = low[row + (pixel & 0xFF)] + high[row + ((pixel >> 8) & 0xFF)];
    return static_cast<uint16_t>(sum | join[sum >> 16]);
  }

  int32_t levels = 0;  // n
  uint32_t* low = nullptr;
  uint32_t* high = nullptr;
  uint16_t* join = nullptr;  // straddling sum in 1/16 steps -> limited channel in place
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
