// Packed-run blitters. One walker clips the runs of every row (the same
// steps for all members); each member differs only in what it does with
// the visible pixels of a run, given to it as an operation. These are the
// portable forms; the processor-specific ones (zvblitters_x86.cpp) are
// tried first and must draw the same pixels.
#include <algorithm>
#include <cstring>

#include "zvblit_internal.h"
#include "zvblitters.h"
#include "zvpalette.h"

using namespace zvblit;

namespace {

#define ZV_FORM_TARGET
#include "zvblit_walk.inl"
#undef ZV_FORM_TARGET

// ---- what the members draw

struct CopyColours {
  const uint16_t* colours;
  void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d, int64_t) const {
    // Four indexes can be loaded at once only when they lie side by side. Any other step leaves
    // all n pixels to the loop below, where s moves by step and d by one 16-bit pixel.
    if (step == 1) {
      for (; n >= 4; n -= 4, s += 4, d += 8) Store4Colours(d, Load32(s), colours);
    }
    for (; n > 0; --n, s += step, d += 2) Store16(d, colours[*s]);
  }
};

struct CopyValues {
  // The source holds finished 16-bit values, so n counts pixels and twice as many bytes are
  // copied. The step is ignored: the one member using this walks with shift 0.
  void operator()(const uint8_t* s, int64_t n, int, uint8_t* d, int64_t) const {
    if (n > 0) std::memcpy(d, s, static_cast<size_t>(n) * 2);
  }
};

// Translucent blend; shadow runs are left out. Level is the percentage
// table of a pixel's index.
template <uint16_t (*Blend)(uint32_t, uint32_t, const uint32_t*), class Level>
struct Translucent {
  const uint16_t* colours;
  Level level;
  void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d, int64_t) const {
    // Only the first index is tested, so the walker must hand over runs that are wholly colour or
    // wholly shadow. A shadow index let through would be looked up as a colour.
    if (n <= 0 || s[0] > kLastColourIndex) return;
    for (; n >= 2; n -= 2, s += 2 * step, d += 4) {
      const uint16_t a = Blend(colours[s[0]], Load16(d), level(s[0]));
      // The second pixel of a pair lies step indexes on: with step 2 the pair reads s[0] and s[2],
      // and s then moves on by 4.
      const uint16_t b = Blend(colours[s[step]], Load16(d + 2), level(s[step]));
      Store16(d, a);
      Store16(d + 2, b);
    }
    if (n) Store16(d, Blend(colours[*s], Load16(d), level(*s)));
  }
};

struct UniformLevel {
  // The index is ignored, so every pixel blends at the same percentage.
  const uint32_t* t;
  const uint32_t* operator()(uint8_t) const { return t; }
};

struct PerColourLevel {
  // Borrowed, not owned. Each index picks its own percentage table, so the blend can differ from
  // pixel to pixel.
  const ZVTransparencyIndexTable* table;
  const uint32_t* operator()(uint8_t i) const { return table->tables[i]; }
};

template <int kShift>
void Copy816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
             uint8_t* dst, int32_t rowBytes) {
  if (!data || rows <= 0 || width <= 0) return;
  // kShift is 0 for the full-size members and 1 for the Scale_Div2 ones. True means the
  // processor-specific form has drawn the block; false means it drew nothing.
  if (Copy816Fast(kShift, data, fr, fc, rows, width, colours, dst, rowBytes)) return;
  WalkRuns<kShift, 1>(data, fr, fc, rows, width, dst, rowBytes, CopyColours{colours});
}

template <int kShift>
void Shadow816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
               uint16_t* const* tables, uint8_t* dst, int32_t rowBytes) {
  if (!data || rows <= 0 || width <= 0) return;
  // tables says which set the shadow indexes use, darkness or small effect, so both families of
  // members share this body.
  if (Shadow816Fast(kShift, data, fr, fc, rows, width, colours, tables, dst, rowBytes)) return;
  WalkRuns<kShift, 1>(data, fr, fc, rows, width, dst, rowBytes, ColoursOrShadow<CopyColours>{CopyColours{colours}, tables});
}

template <int kShift, uint16_t (*Blend)(uint32_t, uint32_t, const uint32_t*)>
void Uniform816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                uint8_t* dst, int32_t rowBytes) {
  // Without the percentage table nothing is drawn at all, not even unblended colours.
  if (!pt16PercentTable || !data || rows <= 0 || width <= 0) return;
  // The fast form cannot see the template's blend, so the comparison tells it the pixel layout. It
  // declines a table that is not one of the built levels, and the walk then blends with that
  // table. A block it did draw must not be walked as well, or the colours would be mixed in twice.
  if (Blend816Fast(kShift, Blend == Blend565, data, fr, fc, rows, width, colours, pt16PercentTable, dst, rowBytes))
    return;
  WalkRuns<kShift, 1>(data, fr, fc, rows, width, dst, rowBytes,
                      Translucent<Blend, UniformLevel>{colours, UniformLevel{pt16PercentTable}});
}

template <int kShift, uint16_t (*Blend)(uint32_t, uint32_t, const uint32_t*)>
void PerColour816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                  const ZVTransparencyIndexTable* table, uint8_t* dst, int32_t rowBytes) {
  // The first entry stands for the rest: a null there makes the whole call draw nothing.
  if (!table || !table->tables[0]) return;
  // No processor-specific form is tried here: Blend816Fast takes one table for the whole block,
  // while this blend picks one per index.
  WalkRuns<kShift, 1>(data, fr, fc, rows, width, dst, rowBytes,
                      Translucent<Blend, PerColourLevel>{colours, PerColourLevel{table}});
}

}  // namespace

void BPRCopy8(const uint8_t*, int32_t, int32_t, int32_t, int32_t, uint8_t*, int32_t) {}

void BPR4Copy816(const uint8_t*, int32_t, int32_t, int32_t, int32_t, const uint16_t*, uint8_t*, int32_t) {}

void BPRCopy16(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, uint8_t* dst,
               int32_t rowBytes) {
  // The walk gets 2 where the palette members give 1, matching the two bytes CopyValues copies per
  // pixel.
  WalkRuns<0, 2>(data, fr, fc, rows, width, dst, rowBytes, CopyValues{});
}

void BPRCopy816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                uint8_t* dst, int32_t rowBytes) {
  Copy816<0>(data, fr, fc, rows, width, colours, dst, rowBytes);
}

void BPR2Copy816(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                 uint8_t* dst, int32_t rowBytes) {
  // Takes the same darkness tables that BT2Copy816 uses for unpacked rows.
  Shadow816<0>(data, fr, fc, rows, width, colours, g816LargeDarknessPercentTables, dst, rowBytes);
}

void BPR6Copy816a(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                  uint8_t* dst, int32_t rowBytes) {
  // The a members are for 5-5-5 pixels and the b members for 5-6-5; the wrong one would split the
  // channels at the wrong bits.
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
  // Differs from BPR2Copy816_Scale_Div2 only in the set of tables given to the shadow runs.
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
  // Per-colour blends take the portable walk at every SIMD setting, at half size as at full size.
  PerColour816<1, Blend565>(data, fr, fc, rows, width, colours, table, dst, rowBytes);
}
