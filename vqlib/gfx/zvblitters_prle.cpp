// Packed-run blitters. One walker clips the runs of every row (the same
// steps for all members); each member differs only in what it does with
// the visible pixels of a run, given to it as an operation.
#include <algorithm>
#include <cstring>

#include "zvblit_internal.h"
#include "zvblitters.h"
#include "zvpalette.h"

using namespace zvblit;

namespace {

// Walks the visible rows. kShift 1 is the half-size form: sprite row
// 2·(firstRow + i), clip edges 2·firstCol and 2·(firstCol + width), and only
// pixels at even sprite columns, drawn at (column - 2·firstCol) / 2.
// op(pixels, count, step, destination) draws count pixels taken every step
// source pixels.
template <int kShift, int kBpp, class Op>
void WalkRuns(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width, uint8_t* dst,
              int32_t dstRowBytes, Op op) {
  if (!data || rows <= 0 || width <= 0) return;
  const int64_t left = static_cast<int64_t>(firstCol) << kShift;
  const int64_t right = (static_cast<int64_t>(firstCol) + width) << kShift;
  for (int32_t i = 0; i < rows; ++i, dst += dstRowBytes) {
    const int64_t spriteRow = (static_cast<int64_t>(firstRow) + i) << kShift;
    const uint8_t* p = data + Load32(data + 4 * spriteRow);
    for (;;) {
      const int64_t end = Load16(p);
      const uint16_t word = Load16(p + 2);
      p += 4;
      const bool last = (word & 0x8000) != 0;
      const int64_t count = word & 0x7FFF;
      if (end < left) {  // wholly left of the visible area
        if (last) break;
        p += count * kBpp;
        continue;
      }
      const int64_t cut = end >= right ? end - right : 0;
      const int64_t visibleEnd = end - cut;
      const int64_t n = count - cut;
      if (n < 0 || (kShift && n <= 0)) break;  // starts past the right edge
      const int64_t start = visibleEnd - n;
      const int64_t from = std::max(start, left);  // first visible column
      const uint8_t* px = p + (from - start) * kBpp;
      if (kShift == 0) {
        op(px, visibleEnd - from, 1, dst + (from - left) * 2);
      } else {
        const int64_t even = (from + 1) & ~int64_t{1};
        const int64_t drawn = visibleEnd > even ? (visibleEnd - even + 1) / 2 : 0;
        op(px + (even - from) * kBpp, drawn, 2, dst + ((even - left) / 2) * 2);
      }
      if (cut > 0 || last) break;
      p += count * kBpp;
    }
  }
}

// ---- what the members draw

struct CopyColours {
  const uint16_t* colours;
  void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d) const {
    if (step == 1) {
      for (; n >= 4; n -= 4, s += 4, d += 8) Store4Colours(d, Load32(s), colours);
    }
    for (; n > 0; --n, s += step, d += 2) Store16(d, colours[*s]);
  }
};

struct CopyValues {
  void operator()(const uint8_t* s, int64_t n, int, uint8_t* d) const {
    if (n > 0) std::memcpy(d, s, static_cast<size_t>(n) * 2);
  }
};

// Colours for ordinary runs; shadow runs (first drawn index above 246)
// change the brightness of what lies beneath with tables[(index + 1) & 7].
struct ColoursOrShadow {
  const uint16_t* colours;
  uint16_t* const* tables;
  void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d) const {
    if (n <= 0) return;
    if (s[0] <= kLastColourIndex) {
      CopyColours{colours}(s, n, step, d);
      return;
    }
    if (!tables[0] || !tables[7]) return;
    for (; n > 0; --n, s += step, d += 2) Store16(d, ChangeBrightness(Load16(d), tables[(*s + 1) & 7]));
  }
};

// Translucent blend; shadow runs are left out. Level is the percentage
// table of a pixel's index.
template <uint16_t (*Blend)(uint32_t, uint32_t, const uint32_t*), class Level>
struct Translucent {
  const uint16_t* colours;
  Level level;
  void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d) const {
    if (n <= 0 || s[0] > kLastColourIndex) return;
    for (; n >= 2; n -= 2, s += 2 * step, d += 4) {
      const uint16_t a = Blend(colours[s[0]], Load16(d), level(s[0]));
      const uint16_t b = Blend(colours[s[step]], Load16(d + 2), level(s[step]));
      Store16(d, a);
      Store16(d + 2, b);
    }
    if (n) Store16(d, Blend(colours[*s], Load16(d), level(*s)));
  }
};

struct UniformLevel {
  const uint32_t* t;
  const uint32_t* operator()(uint8_t) const { return t; }
};

struct PerColourLevel {
  const ZVTransparencyIndexTable* table;
  const uint32_t* operator()(uint8_t i) const { return table->tables[i]; }
};

template <int kShift>
void Copy816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
             uint8_t* dst, int32_t rowBytes) {
  WalkRuns<kShift, 1>(data, fr, fc, rows, width, dst, rowBytes, CopyColours{colours});
}

template <int kShift>
void Shadow816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
               uint16_t* const* tables, uint8_t* dst, int32_t rowBytes) {
  WalkRuns<kShift, 1>(data, fr, fc, rows, width, dst, rowBytes, ColoursOrShadow{colours, tables});
}

template <int kShift, uint16_t (*Blend)(uint32_t, uint32_t, const uint32_t*)>
void Uniform816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                uint8_t* dst, int32_t rowBytes) {
  if (!pt16PercentTable) return;
  WalkRuns<kShift, 1>(data, fr, fc, rows, width, dst, rowBytes,
                      Translucent<Blend, UniformLevel>{colours, UniformLevel{pt16PercentTable}});
}

template <int kShift, uint16_t (*Blend)(uint32_t, uint32_t, const uint32_t*)>
void PerColour816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                  const ZVTransparencyIndexTable* table, uint8_t* dst, int32_t rowBytes) {
  if (!table || !table->tables[0]) return;
  WalkRuns<kShift, 1>(data, fr, fc, rows, width, dst, rowBytes,
                      Translucent<Blend, PerColourLevel>{colours, PerColourLevel{table}});
}

}  // namespace

void BPRCopy8(const uint8_t*, int32_t, int32_t, int32_t, int32_t, uint8_t*, int32_t) {}

void BPR4Copy816(const uint8_t*, int32_t, int32_t, int32_t, int32_t, const uint16_t*, uint8_t*, int32_t) {}

void BPRCopy16(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, uint8_t* dst,
               int32_t rowBytes) {
  WalkRuns<0, 2>(data, fr, fc, rows, width, dst, rowBytes, CopyValues{});
}

void BPRCopy816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                uint8_t* dst, int32_t rowBytes) {
  if (!data || rows <= 0 || width <= 0) return;
  if (PackedRuns816Fast(data, fr, fc, rows, width, colours, dst, rowBytes)) return;
  Copy816<0>(data, fr, fc, rows, width, colours, dst, rowBytes);
}

void BPR2Copy816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                 uint8_t* dst, int32_t rowBytes) {
  Shadow816<0>(data, fr, fc, rows, width, colours, g816LargeDarknessPercentTables, dst, rowBytes);
}

void BPR6Copy816a(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                  uint8_t* dst, int32_t rowBytes) {
  Uniform816<0, Blend555>(data, fr, fc, rows, width, colours, dst, rowBytes);
}

void BPR6Copy816b(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                  uint8_t* dst, int32_t rowBytes) {
  Uniform816<0, Blend565>(data, fr, fc, rows, width, colours, dst, rowBytes);
}

void BPR7Copy816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                 uint8_t* dst, int32_t rowBytes) {
  Shadow816<0>(data, fr, fc, rows, width, colours, g816SmallEffectPercentTables, dst, rowBytes);
}

void BPR8Copy816a(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                  const ZVTransparencyIndexTable* table, uint8_t* dst, int32_t rowBytes) {
  PerColour816<0, Blend555>(data, fr, fc, rows, width, colours, table, dst, rowBytes);
}

void BPR8Copy816b(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                  const ZVTransparencyIndexTable* table, uint8_t* dst, int32_t rowBytes) {
  PerColour816<0, Blend565>(data, fr, fc, rows, width, colours, table, dst, rowBytes);
}

void BPR1Copy816_Scale_Div2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                            const uint16_t* colours, uint8_t* dst, int32_t rowBytes) {
  Copy816<1>(data, fr, fc, rows, width, colours, dst, rowBytes);
}

void BPR2Copy816_Scale_Div2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                            const uint16_t* colours, uint8_t* dst, int32_t rowBytes) {
  Shadow816<1>(data, fr, fc, rows, width, colours, g816LargeDarknessPercentTables, dst, rowBytes);
}

void BPR6Copy816a_Scale_Div2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                             const uint16_t* colours, uint8_t* dst, int32_t rowBytes) {
  Uniform816<1, Blend555>(data, fr, fc, rows, width, colours, dst, rowBytes);
}

void BPR6Copy816b_Scale_Div2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                             const uint16_t* colours, uint8_t* dst, int32_t rowBytes) {
  Uniform816<1, Blend565>(data, fr, fc, rows, width, colours, dst, rowBytes);
}

void BPR7Copy816_Scale_Div2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                            const uint16_t* colours, uint8_t* dst, int32_t rowBytes) {
  Shadow816<1>(data, fr, fc, rows, width, colours, g816SmallEffectPercentTables, dst, rowBytes);
}

void BPR8Copy816a_Scale_Div2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                             const uint16_t* colours, const ZVTransparencyIndexTable* table, uint8_t* dst,
                             int32_t rowBytes) {
  PerColour816<1, Blend555>(data, fr, fc, rows, width, colours, table, dst, rowBytes);
}

void BPR8Copy816b_Scale_Div2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                             const uint16_t* colours, const ZVTransparencyIndexTable* table, uint8_t* dst,
                             int32_t rowBytes) {
  PerColour816<1, Blend565>(data, fr, fc, rows, width, colours, table, dst, rowBytes);
}
