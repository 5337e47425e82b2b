// Blitter lookup tables.
#include "zvblittables.h"

#include <algorithm>
#include <iterator>

#include "zvmempool.h"
#include "zvpixformat.h"

// Builds the lookup tables that let blits replace per-pixel arithmetic with loads: percentage
// products for translucent blends, 64-entry brightness curves, and channel-scaling tables for
// 16-bit pixels. The percentage and brightness tables live in shared blocks allocated on first
// use, and the global arrays and current-level pointers point into those blocks, so
// ZVBlitTables_Free clears them together. The two scaling classes own their tables and fill them
// in the constructor from a pixel format. ScaleChannel does the rounding and limiting for both
// classes and for the table-free GetPixelPercentage.
uint32_t* pt16PercentTableBase = nullptr;
const uint32_t* pt16PercentTable = nullptr;
uint8_t* pt8PercentTableBase = nullptr;
const uint8_t* pt8PercentTable = nullptr;
uint16_t* g816LargeDarknessPercentTables[8] = {};
uint16_t* g816SmallEffectPercentTables[8] = {};
uint16_t* g816LargeLightnessPercentTables[8] = {};
ZVPixel16SplitLookupTable* gpPixel16SplitLookupTable = nullptr;
ZVPixel16SeparateLookupTable* gpPixel16SeparateLookupTable = nullptr;

namespace {

constexpr int32_t kBrightnessEntries = 64;

// These four own the brightness blocks. The global address arrays hold pointers into them and must
// not be freed themselves.
uint16_t* sLargeDarkness = nullptr;   // 8 tables
uint16_t* sSmallDarkness = nullptr;   // 4 tables
uint16_t* sLargeLightness = nullptr;  // 8 tables
uint16_t* sSmallLightness = nullptr;  // 4 tables

// Products are stored modulo 256 and indexed by a difference masked to nine bits. At level 5 (50
// percent) a difference of 10 reads 5. A difference of -10 becomes index 502, so j is 9 and -450 /
// 100 truncates to -4, stored as 252. Adding 252 and masking with 31 or 63 subtracts 4, because
// 256 is a multiple of both 32 and 64.
template <class T>
bool FillPercentages(T*& base) {
  // A table already built is kept, so pointers into it stay valid. After a failed allocation the
  // base is still null and a later call tries again.
  if (base) return true;
  base = static_cast<T*>(AllocMPPtr(sizeof(T) * kZVPercentLevels * kZVPercentEntries));
  if (!base) return false;
  for (int32_t level = 0; level < kZVPercentLevels; ++level) {
    T* t = base + level * kZVPercentEntries;
    const int32_t p = 10 * level;
    for (int32_t j = 0; j < 256; ++j) {
      t[j] = static_cast<T>((j * p / 100) & 0xFF);
      // The negative half starts at 511, not 512: entry 256 holds -255.
      t[511 - j] = static_cast<T>((-j * p / 100) & 0xFF);
    }
  }
  return true;
}

enum class Rule { kDarken, kLighten };

bool FillBrightness(uint16_t*& block, int32_t tables, uint16_t** addresses, int32_t a, int32_t b, Rule rule) {
  // The block is allocated once and refilled in place on later calls, so new percentages take
  // effect without moving the published addresses.
  if (!block) block = static_cast<uint16_t*>(AllocMPPtr(sizeof(uint16_t) * kBrightnessEntries * tables));
  if (!block) return false;
  for (int32_t i = 0; i < tables; ++i) {
    uint16_t* t = block + i * kBrightnessEntries;
    const int64_t f = static_cast<int64_t>(a) + static_cast<int64_t>(i) * b;
    for (int32_t k = 0; k < kBrightnessEntries; ++k) {
      // Darkening scales k by f percent, so k 40 at f 50 gives 20. Lightening adds f percent of
      // 32, so f 10 adds 3 at any k, and k 50 at f 52 would reach 66 but stops at 63.
      const int64_t v = rule == Rule::kDarken ? k * f / 100 : std::min<int64_t>(63, k + f * 32 / 100);
      // A brightness outside 0..63 would spill into the colour code's
      // saturation bits, so extreme arguments are limited to the field.
      t[k] = static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 63));
    }
    addresses[i] = t;
  }
  return true;
}

// v · factor · scale + 0.5 in single precision, limited to 0..max before the
// conversion (a negative or huge float has no unsigned value).
uint32_t ScaleChannel(uint32_t v, float factor, float scale, uint32_t max) {
  const float f = static_cast<float>(v) * factor * scale + 0.5f;
  // The negated comparison also sends a NaN product to 0, which a plain f <= 0 test would let
  // through to the conversion.
  if (!(f > 0.0f)) return 0;
  // Limiting here keeps a brightened channel from running into its neighbour: 31 at factor 2 gives
  // 62.5 and returns 31 when max is 31.
  if (f >= static_cast<float>(max)) return max;
  return static_cast<uint32_t>(f);
}

}  // namespace

bool InitTransparencyPercentages() {
  // Read before the fill, since afterwards the base no longer tells a first build from a repeat. A
  // repeated call must not reset a level that has been chosen.
  const bool built = pt16PercentTableBase != nullptr;
  const bool ok16 = FillPercentages(pt16PercentTableBase);
  const bool ok8 = FillPercentages(pt8PercentTableBase);
  // Level 0 rather than one past the end: a blit before any level is chosen
  // then reads a real table.
  if (ok16 && !built) pt16PercentTable = pt16PercentTableBase;
  if (ok8 && !pt8PercentTable) pt8PercentTable = pt8PercentTableBase;
  return ok16 && ok8;
}

// Levels outside the range take the nearest end, so a negative level reads the 0 percent table.
// The result is null until InitTransparencyPercentages has succeeded.
const uint32_t* ZVPercentTable16(int32_t level) {
  if (!pt16PercentTableBase) return nullptr;
  return pt16PercentTableBase + std::clamp(level, 0, kZVPercentLevels - 1) * kZVPercentEntries;
}

bool Init16BitLargeDarknessTable(int32_t a, int32_t b) {
  return FillBrightness(sLargeDarkness, 8, g816LargeDarknessPercentTables, a, b, Rule::kDarken);
}

// The small-effect array is shared: darkness fills slots 0 to 3 here and lightness fills slots 4
// to 7, so both Init functions must run before all eight are usable.
bool Init16BitSmallDarknessTable(int32_t a, int32_t b) {
  return FillBrightness(sSmallDarkness, 4, g816SmallEffectPercentTables, a, b, Rule::kDarken);
}

bool Init16BitLargeLightnessTable(int32_t a, int32_t b) {
  return FillBrightness(sLargeLightness, 8, g816LargeLightnessPercentTables, a, b, Rule::kLighten);
}

bool Init16BitSmallLightnessTable(int32_t a, int32_t b) {
  return FillBrightness(sSmallLightness, 4, g816SmallEffectPercentTables + 4, a, b, Rule::kLighten);
}

// Pointers fetched earlier from these tables dangle after this call. Clearing the bases is what
// makes the next Init call allocate again.
void ZVBlitTables_Free() {
  DeallocMPPtr(pt16PercentTableBase);
  DeallocMPPtr(pt8PercentTableBase);
  pt16PercentTableBase = nullptr;
  pt16PercentTable = nullptr;
  pt8PercentTableBase = nullptr;
  pt8PercentTable = nullptr;
  // Iterates over the addresses of the statics so that the statics themselves become null, not
  // copies of them.
  for (uint16_t** block : {&sLargeDarkness, &sSmallDarkness, &sLargeLightness, &sSmallLightness}) {
    DeallocMPPtr(*block);
    *block = nullptr;
  }
  std::fill(std::begin(g816LargeDarknessPercentTables), std::end(g816LargeDarknessPercentTables), nullptr);
  std::fill(std::begin(g816SmallEffectPercentTables), std::end(g816SmallEffectPercentTables), nullptr);
  std::fill(std::begin(g816LargeLightnessPercentTables), std::end(g816LargeLightnessPercentTables), nullptr);
}

// ---- 16-bit channel scaling --------------------------------------------------------

uint16_t ZVPixel16SplitLookupTable::GetPixelPercentage(uint32_t pixel, const ZVPixFormat* format, float factor,
                                                       float redScale, float greenScale, float blueScale) {
  // Computes one pixel directly from the format, without needing a constructed table. With no
  // format the result is 0.
  if (!format) return 0;
  uint32_t result = 0;
  const uint32_t masks[3] = {format->redMask, format->greenMask, format->blueMask};
  const int32_t shifts[3] = {format->redShift, format->greenShift, format->blueShift};
  const float scales[3] = {redScale, greenScale, blueScale};
  for (int c = 0; c < 3; ++c) {
    const uint32_t max = masks[c] >> shifts[c];
    const uint32_t v = (pixel & masks[c]) >> shifts[c];
    // The final mask drops bits outside the channel, so the three results can be combined with OR.
    result |= (ScaleChannel(v, factor, scales[c], max) << shifts[c]) & masks[c];
  }
  return static_cast<uint16_t>(result);
}

namespace {

// Fraction bits of a straddling channel's parts: two parts each rounded to
// 1/16 keep the sum within 1/16 of the exact product.
constexpr int32_t kJoinFraction = 4;

// The channels' masks, shifts and scales, and which one holds both bit 7
// and bit 8 (-1 when none does).
struct Channels {
  uint32_t mask[3];
  int32_t shift[3];
  float scale[3];
  // With green in bits 5 to 10, as in 5-6-5, green is the straddling channel: three of its bits
  // lie in each byte. Four-bit channels aligned to nibbles leave this at -1.
  int32_t straddling = -1;
  Channels(const ZVPixFormat* f, float r, float g, float b)
      : mask{f->redMask, f->greenMask, f->blueMask},
        shift{f->redShift, f->greenShift, f->blueShift},
        scale{r, g, b} {
    // Only a channel within bits 0-15 of at most 11 bits is joined, so
    // the sum of its parts fits in the upper half-word; formats beyond 16
    // bits have none.
    for (int c = 0; c < 3; ++c)
      if ((mask[c] & 0x180u) == 0x180u && (mask[c] & ~0xFFFFu) == 0 && shift[c] >= 0 && shift[c] < 8 &&
          (mask[c] >> shift[c]) <= 0x7FFu)
        straddling = c;
  }
  uint32_t Max(int c) const { return mask[c] >> shift[c]; }
};

// One byte's entry: the channels within the byte scaled in place (bits
// 0-15), the straddling channel's part in 1/16 steps, limited to the
// channel's maximum, in bits 16-31.
uint32_t SplitEntry(uint32_t pixel, const Channels& ch, float factor) {
  uint32_t entry = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t max = ch.Max(c);
    const uint32_t v = (pixel & ch.mask[c]) >> ch.shift[c];
    if (c == ch.straddling) {
      // The fraction is kept because rounding each part to whole units could add two errors. Green
      // 45 in 5-6-5 splits into 5 (low byte) and 40 (high byte); at factor 0.5 the parts are 40
      // and 320 sixteenths, and their sum 360 stands for 22.5.
      entry |= ScaleChannel(v << kJoinFraction, factor, ch.scale[c], max << kJoinFraction) << 16;
    } else {
      entry |= ((ScaleChannel(v, factor, ch.scale[c], max) << ch.shift[c]) & ch.mask[c]) & 0xFFFFu;
    }
  }
  return entry;
}

}  // namespace

ZVPixel16SplitLookupTable::ZVPixel16SplitLookupTable(int32_t n, const ZVPixFormat* format, float redScale,
                                                     float greenScale, float blueScale)
    : levels(n) {
  if (n < 1 || n > 0xFFFF || !format) return;
  const Channels ch(format, redScale, greenScale, blueScale);
  const uint32_t joinMax = ch.straddling < 0 ? 0 : ch.Max(ch.straddling);
  // Each part can reach max * 16, so the sum can reach max * 32 and needs one entry more: 2017 for
  // a 6-bit channel. With no straddling channel the size is one entry.
  const size_t joinEntries = (static_cast<size_t>(joinMax) << (kJoinFraction + 1)) + 1;
  // Levels run from 0 to n inclusive, hence n + 1 rows of 256 byte values.
  const size_t entries = static_cast<size_t>(n + 1) * 256;
  low = static_cast<uint32_t*>(AllocMPPtr(sizeof(uint32_t) * entries));
  high = static_cast<uint32_t*>(AllocMPPtr(sizeof(uint32_t) * entries));
  join = static_cast<uint16_t*>(AllocMPPtr(sizeof(uint16_t) * joinEntries));
  // The three tables exist together or not at all. After a failure here levels still holds n, so
  // the pointers, not levels, tell whether the table is usable.
  if (!low || !high || !join) {
    DeallocMPPtr(low);
    DeallocMPPtr(high);
    DeallocMPPtr(join);
    low = high = nullptr;
    join = nullptr;
    return;
  }
  for (int32_t level = 0; level <= n; ++level) {
    // The factor runs from 0 at level 0 to 2 at level n, with unchanged brightness at n / 2.
    const float factor = static_cast<float>(level) / (static_cast<float>(n) * 0.5f);
    for (uint32_t b = 0; b < 256; ++b) {
      low[level * 256 + b] = SplitEntry(b, ch, factor);
      high[level * 256 + b] = SplitEntry(b << 8, ch, factor);
    }
  }
  // Formats without a straddling channel always have 0 in the upper half-word, and this entry
  // makes that lookup add nothing.
  join[0] = 0;
  if (ch.straddling >= 0) {
    const int c = ch.straddling;
    for (size_t sum = 0; sum < joinEntries; ++sum) {
      // Adding 8 before the shift rounds to nearest: 360 sixteenths become 368 >> 4 = 23. Two
      // parts at their limits can sum to twice the maximum, which the next step cuts back.
      const uint32_t rounded = static_cast<uint32_t>((sum + (1u << (kJoinFraction - 1))) >> kJoinFraction);
      const uint32_t v = std::min(joinMax, rounded);
      join[sum] = static_cast<uint16_t>((v << ch.shift[c]) & ch.mask[c]);
    }
  }
}

ZVPixel16SplitLookupTable::~ZVPixel16SplitLookupTable() {
  DeallocMPPtr(low);
  DeallocMPPtr(high);
  DeallocMPPtr(join);
}

ZVPixel16SeparateLookupTable::ZVPixel16SeparateLookupTable(int32_t n, const ZVPixFormat* format, float redScale,
                                                           float greenScale, float blueScale)
    : levels(n) {
  if (n < 1 || n > 0xFFFF || !format) return;
  // Rows are 64 wide for all channels, so one index formula, level * 64 + value, serves all three
  // tables.
  const size_t entries = static_cast<size_t>(n + 1) * 64;
  uint16_t** tables[3] = {&red, &green, &blue};
  for (uint16_t** t : tables) {
    *t = static_cast<uint16_t*>(AllocMPPtr(sizeof(uint16_t) * entries));
    // Zeroed because a 5-bit channel fills just the first 32 values of each row; the rest would
    // otherwise be undefined.
    if (*t) std::fill(*t, *t + entries, uint16_t{0});
  }
  if (!red || !green || !blue) {
    for (uint16_t** t : tables) {
      DeallocMPPtr(*t);
      *t = nullptr;
    }
    return;
  }
  const uint32_t masks[3] = {format->redMask, format->greenMask, format->blueMask};
  const int32_t shifts[3] = {format->redShift, format->greenShift, format->blueShift};
  const float scales[3] = {redScale, greenScale, blueScale};
  for (int c = 0; c < 3; ++c) {
    const uint32_t max = masks[c] >> shifts[c];
    // A table row holds 64 values: wider channels (24- and 32-bit formats)
    // are cut there.
    const uint32_t last = std::min<uint32_t>(max, 63);
    for (int32_t level = 0; level <= n; ++level) {
      const float factor = static_cast<float>(level) / (static_cast<float>(n) * 0.5f);
      // Entries are stored already shifted into place, so a pixel is the OR of one entry from each
      // table.
      uint16_t* row = *tables[c] + level * 64;
      for (uint32_t v = 0; v <= last; ++v)
        row[v] = static_cast<uint16_t>(ScaleChannel(v, factor, scales[c], max) << shifts[c]);
    }
  }
}

ZVPixel16SeparateLookupTable::~ZVPixel16SeparateLookupTable() {
  DeallocMPPtr(red);
  DeallocMPPtr(green);
  DeallocMPPtr(blue);
}
