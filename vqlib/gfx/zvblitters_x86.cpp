// Machine-specific forms of the hottest blitters, chosen at run time from
// what the processor has, capped by the setting (ZVBlitters_SetSIMD):
//
// - packed runs 8 to 16 bits. The AVX-512 copy's walk takes runs two at a
//   time (PairedRuns), so the usual one or two runs of a row need no
//   unpredictable branch; the SSE2 and AVX2 operations branch on a run's
//   length anyway and take runs one at a time (SingleRuns). AVX-512 (plain
//   copy): 32 indexes become 32 colours with four two-table word permutes
//   and three blends, loaded and stored under a mask. SSE2 and AVX2: AVX2
//   has no word permute over a 256-colour palette, and its gather was
//   measured slower than looking the colours up one by one (AMD), so both
//   look them up one by one, a row's indexes four at a time in one load,
//   and store 8 at a time; without masked word stores a run ends with a
//   block that overlaps the one before (the same values written twice), so
//   every store stays inside the run and every load inside its pixels.
//   (Putting back the pixels beside a short run through a load and a blend
//   was measured slower still: the load waits for the stores just made.)
// - the translucent blend computes the percentage tables' sums (the
//   destination channel takes p percent, truncated toward zero) 8 (SSE2) or
//   16 (AVX2) channels at a time; a run's last block ends with the run and
//   takes its lanes before the rest from the destination as it is then.
// - shadow runs (rare, short) keep the portable per-pixel code; the colour
//   runs around them take the form's copy.
// - fills with AVX2: 32-byte stores of the pattern.
// - 16-bit pixels through a 65536-entry table (the brightness effects):
//   SSE2 inserts the looked-up values into a register, 16 bytes a store.
#include "zvblit_internal.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#define ZV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,bmi2")))
#define ZV_AVX2 __attribute__((target("avx2")))

namespace zvblit {

namespace {

ZVBlitSIMD sSetting = ZVBlitSIMD::kAVX512;

ZVBlitSIMD Detect() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("bmi2"))
    return ZVBlitSIMD::kAVX512;
  if (__builtin_cpu_supports("avx2")) return ZVBlitSIMD::kAVX2;
  return ZVBlitSIMD::kSSE2;  // part of every x86-64
}

ZVBlitSIMD InUse() { return std::min(sSetting, SIMDBest()); }

inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// A percentage table's level as the percent p it stands for, or -1 when the
// table is not one of the built levels.
int32_t PercentOf(const uint32_t* table) {
  if (!pt16PercentTableBase || table < pt16PercentTableBase) return -1;
  const ptrdiff_t at = table - pt16PercentTableBase;
  if (at % kZVPercentEntries != 0 || at / kZVPercentEntries >= kZVPercentLevels) return -1;
  return static_cast<int32_t>(at / kZVPercentEntries) * 10;
}

// Blends n pixels the portable way (the tail of a run).
template <bool kIs565>
inline void BlendTail(const uint16_t* colours, const uint32_t* table, const uint8_t* s, int64_t n, int step,
                      uint8_t* d) {
  for (; n > 0; --n, s += step, d += 2)
    Store16(d, kIs565 ? Blend565(colours[*s], Load16(d), table) : Blend555(colours[*s], Load16(d), table));
}

// Four colours of the indexes s[0], s[step], s[2·step], s[3·step].
inline uint64_t Four(const uint16_t* c, const uint8_t* s, int step) {
  return static_cast<uint64_t>(c[s[0]]) | static_cast<uint64_t>(c[s[step]]) << 16 |
         static_cast<uint64_t>(c[s[2 * step]]) << 32 | static_cast<uint64_t>(c[s[3 * step]]) << 48;
}

// Runs of 1-7 pixels, the same for the SSE2 and AVX2 copies: two blocks of
// four that may overlap, or the first, middle and last pixel.
inline void ShortSpan(const uint16_t* c, const uint8_t* s, int64_t n, int step, uint8_t* d) {
  if (n >= 4) {
    Store64(d, Four(c, s, step));
    Store64(d + 2 * (n - 4), Four(c, s + (n - 4) * step, step));
  } else if (n > 0) {
    Store16(d, c[s[0]]);
    Store16(d + 2 * (n / 2), c[s[(n / 2) * step]]);
    Store16(d + 2 * (n - 1), c[s[(n - 1) * step]]);
  }
}

// Lane masks: from kTake + k, the lanes j with k + j >= 16 set.
alignas(32) const uint16_t kTake[32] = {0,      0,      0,      0,      0,      0,      0,      0,
                                        0,      0,      0,      0,      0,      0,      0,      0,
                                        0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                        0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// The last min(m, 8) of 8 lanes (m >= 0).
inline __m128i Take8(int64_t m) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTake + 8 + std::min<int64_t>(m, 8)));
}

inline __m128i Get(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Put(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

ZVBlitSIMD SIMDBest() {
  static const ZVBlitSIMD best = Detect();
  return best;
}

ZVBlitSIMD SIMDSetting(bool set, ZVBlitSIMD level) {
  const ZVBlitSIMD was = sSetting;
  if (set) sSetting = std::clamp(level, ZVBlitSIMD::kPortable, ZVBlitSIMD::kAVX512);
  return was;
}

// ---- SSE2 --------------------------------------------------------------------------

namespace sse2 {

#define ZV_FORM_TARGET
#include "zvblit_walk.inl"
#undef ZV_FORM_TARGET

// Consecutive indexes come in two 4-byte loads and are taken apart in
// registers: a byte load per pixel left the loads the bottleneck, and
// halves of 32 bits take fewer steps apart than one of 64.
inline __m128i EightInRow(const uint16_t* c, const uint8_t* s) {
  const uint32_t a = Load32(s), b = Load32(s + 4);
  __m128i v = _mm_cvtsi32_si128(c[a & 0xFF]);
  v = _mm_insert_epi16(v, c[(a >> 8) & 0xFF], 1);
  v = _mm_insert_epi16(v, c[(a >> 16) & 0xFF], 2);
  v = _mm_insert_epi16(v, c[a >> 24], 3);
  v = _mm_insert_epi16(v, c[b & 0xFF], 4);
  v = _mm_insert_epi16(v, c[(b >> 8) & 0xFF], 5);
  v = _mm_insert_epi16(v, c[(b >> 16) & 0xFF], 6);
  return _mm_insert_epi16(v, c[b >> 24], 7);
}

inline __m128i Eight(const uint16_t* c, const uint8_t* s, int step) {
  if (step == 1) return EightInRow(c, s);
  __m128i v = _mm_cvtsi32_si128(c[s[0]]);
  v = _mm_insert_epi16(v, c[s[step]], 1);
  v = _mm_insert_epi16(v, c[s[2 * step]], 2);
  v = _mm_insert_epi16(v, c[s[3 * step]], 3);
  v = _mm_insert_epi16(v, c[s[4 * step]], 4);
  v = _mm_insert_epi16(v, c[s[5 * step]], 5);
  v = _mm_insert_epi16(v, c[s[6 * step]], 6);
  return _mm_insert_epi16(v, c[s[7 * step]], 7);
}

// Eight 16-bit pixels at s through a 65536-entry table.
inline __m128i EightPixels(const uint16_t* t, const uint8_t* s) {
  __m128i v = _mm_cvtsi32_si128(t[Load16(s)]);
  v = _mm_insert_epi16(v, t[Load16(s + 2)], 1);
  v = _mm_insert_epi16(v, t[Load16(s + 4)], 2);
  v = _mm_insert_epi16(v, t[Load16(s + 6)], 3);
  v = _mm_insert_epi16(v, t[Load16(s + 8)], 4);
  v = _mm_insert_epi16(v, t[Load16(s + 10)], 5);
  v = _mm_insert_epi16(v, t[Load16(s + 12)], 6);
  return _mm_insert_epi16(v, t[Load16(s + 14)], 7);
}

struct Colours {
  const uint16_t* c;
  void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d, int64_t) const {
    if (n >= 8) {
      int64_t i = 0;
      for (; i + 8 < n; i += 8) Put(d + 2 * i, Eight(c, s + i * step, step));
      Put(d + 2 * (n - 8), Eight(c, s + (n - 8) * step, step));
    } else {
      ShortSpan(c, s, n, step, d);
    }
  }
};

// One channel of eight pixels: (shift, mask) picks it; p the percent.
template <int kShift, int kMask>
inline __m128i Channel(__m128i s, __m128i d, __m128i p) {
  const __m128i m = _mm_set1_epi16(kMask);
  const __m128i cs = _mm_and_si128(_mm_srli_epi16(s, kShift), m);
  const __m128i cd = _mm_and_si128(_mm_srli_epi16(d, kShift), m);
  const __m128i diff = _mm_sub_epi16(cd, cs);
  const __m128i neg = _mm_srai_epi16(diff, 15);  // all ones where d < s
  // The tables hold diff·p/100 upward and -((s - d - 1)·p/100) downward:
  // the same division of diff or of ~diff, the sign put back after.
  const __m128i a = _mm_xor_si128(diff, neg);
  // a·p is at most 6300; (x·5243) >> 19 is x/100 for x below 43,000.
  const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(a, p), _mm_set1_epi16(5243)), 3);
  const __m128i r = _mm_add_epi16(cs, _mm_sub_epi16(_mm_xor_si128(q, neg), neg));
  return _mm_slli_epi16(_mm_and_si128(r, m), kShift);
}

template <bool kIs565>
inline __m128i Blend8(__m128i s, __m128i d, __m128i p) {
  const __m128i low = _mm_or_si128(Channel<0, 31>(s, d, p), Channel<5, (kIs565 ? 63 : 31)>(s, d, p));
  return _mm_or_si128(low, Channel<(kIs565 ? 11 : 10), 31>(s, d, p));
}

template <bool kIs565>
struct Blend {
  const uint16_t* c;
  const uint8_t* data;  // the source's start: no read before it
  const uint32_t* table;
  int32_t percent;
  void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d, int64_t room) const {
    if (n <= 0 || s[0] > kLastColourIndex) return;
    const __m128i p = _mm_set1_epi16(static_cast<int16_t>(percent));
    const bool tail = room + n >= 8 && s - data >= 8 * step;
    const int64_t whole = n & ~int64_t{7};
    for (int64_t i = 0; i < whole; i += 8)
      Put(d + 2 * i, Blend8<kIs565>(Eight(c, s + i * step, step), Get(d + 2 * i), p));
    if (whole == n) return;
    if (tail) {
      // The last block ends with the run; its lanes before the rest are
      // put back as they are now (blended already, or not the run's).
      uint8_t* at = d + 2 * (n - 8);
      const __m128i old = Get(at), take = Take8(n - whole);
      const __m128i add = Blend8<kIs565>(Eight(c, s + (n - 8) * step, step), old, p);
      Put(at, _mm_or_si128(_mm_and_si128(take, add), _mm_andnot_si128(take, old)));
      return;
    }
    BlendTail<kIs565>(c, table, s + whole * step, n - whole, step, d + 2 * whole);
  }
};

}  // namespace sse2

// ---- AVX2 --------------------------------------------------------------------------

namespace avx2 {

#define ZV_FORM_TARGET ZV_AVX2
#include "zvblit_walk.inl"
#undef ZV_FORM_TARGET

// Sixteen colours, looked up one by one (see the note at the top).
ZV_AVX2 inline __m256i Sixteen(const uint16_t* c, const uint8_t* s, int step) {
  return _mm256_set_m128i(sse2::Eight(c, s + 8 * step, step), sse2::Eight(c, s, step));
}

// The last min(m, 16) of 16 lanes (m >= 0).
ZV_AVX2 inline __m256i Take16(int64_t m) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTake + std::min<int64_t>(m, 16)));
}

ZV_AVX2 inline __m256i Get(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
ZV_AVX2 inline void Put(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

template <int kShift, int kMask>
ZV_AVX2 inline __m256i Channel(__m256i s, __m256i d, __m256i p) {
  const __m256i m = _mm256_set1_epi16(kMask);
  const __m256i cs = _mm256_and_si256(_mm256_srli_epi16(s, kShift), m);
  const __m256i cd = _mm256_and_si256(_mm256_srli_epi16(d, kShift), m);
  const __m256i diff = _mm256_sub_epi16(cd, cs);
  const __m256i neg = _mm256_srai_epi16(diff, 15);
  const __m256i a = _mm256_xor_si256(diff, neg);  // as the SSE2 form
  const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(a, p), _mm256_set1_epi16(5243)), 3);
  const __m256i r = _mm256_add_epi16(cs, _mm256_sub_epi16(_mm256_xor_si256(q, neg), neg));
  return _mm256_slli_epi16(_mm256_and_si256(r, m), kShift);
}

template <bool kIs565>
ZV_AVX2 inline __m256i Blend16(__m256i s, __m256i d, __m256i p) {
  const __m256i low = _mm256_or_si256(Channel<0, 31>(s, d, p), Channel<5, (kIs565 ? 63 : 31)>(s, d, p));
  return _mm256_or_si256(low, Channel<(kIs565 ? 11 : 10), 31>(s, d, p));
}

template <bool kIs565>
struct Blend {
  const uint16_t* c;
  const uint8_t* data;
  const uint32_t* table;
  int32_t percent;
  ZV_AVX2 void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d, int64_t room) const {
    if (n <= 0 || s[0] > kLastColourIndex) return;
    if (room + n < 16 || s - data < 16 * step) {
      sse2::Blend<kIs565>{c, data, table, percent}(s, n, step, d, room);
      return;
    }
    const __m256i p = _mm256_set1_epi16(static_cast<int16_t>(percent));
    const int64_t whole = n & ~int64_t{15};
    for (int64_t i = 0; i < whole; i += 16)
      Put(d + 2 * i, Blend16<kIs565>(Sixteen(c, s + i * step, step), Get(d + 2 * i), p));
    if (whole == n) return;
    // As the SSE2 form.
    uint8_t* at = d + 2 * (n - 16);
    const __m256i old = Get(at);
    const __m256i add = Blend16<kIs565>(Sixteen(c, s + (n - 16) * step, step), old, p);
    Put(at, _mm256_blendv_epi8(old, add, Take16(n - whole)));
  }
};

}  // namespace avx2

// ---- AVX-512 ------------------------------------------------------------------------

namespace avx512 {

#define ZV_FORM_TARGET ZV_AVX512
#include "zvblit_walk.inl"
#undef ZV_FORM_TARGET

// 32 word indexes (0-255) to their colours from the palette held in eight
// registers of 32 colours.
ZV_AVX512 inline __m512i Lookup(const __m512i* t, __m512i index) {
  const __m512i a = _mm512_permutex2var_epi16(t[0], index, t[1]);
  const __m512i b = _mm512_permutex2var_epi16(t[2], index, t[3]);
  const __m512i c = _mm512_permutex2var_epi16(t[4], index, t[5]);
  const __m512i d = _mm512_permutex2var_epi16(t[6], index, t[7]);
  const __mmask32 bit6 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(0x40));
  const __mmask32 bit7 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(0x80));
  return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, a, b), _mm512_mask_blend_epi16(bit6, c, d));
}

// n pixels (n may be 0) of 8-bit indexes from s as colours to d, loaded and
// stored under a mask.
struct Colours {
  __m512i t[8];
  ZV_AVX512 void operator()(const uint8_t* s, int64_t n, int, uint8_t* d, int64_t) const {
    for (; n > 0; n -= 32, s += 32, d += 64) {
      const __mmask32 mask = _bzhi_u32(~0u, static_cast<uint32_t>(n > 32 ? 32 : n));
      const __m512i index = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(mask, s));
      _mm512_mask_storeu_epi16(d, mask, Lookup(t, index));
    }
  }
};

ZV_AVX512 void Copy(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                    uint8_t* dst, int32_t rowBytes) {
  Colours op;
  for (int k = 0; k < 8; ++k) op.t[k] = _mm512_loadu_si512(colours + 32 * k);
  Walk816<0, Colours, true>(data, fr, fc, rows, width, dst, rowBytes, op);
}

}  // namespace avx512

// ---- the members -----------------------------------------------------------------------

namespace {

template <int kShift>
void CopySSE2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
              uint8_t* dst, int32_t rowBytes) {
  sse2::Walk816<kShift>(data, fr, fc, rows, width, dst, rowBytes, sse2::Colours{colours});
}

template <int kShift>
ZV_AVX2 void CopyAVX2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                      uint8_t* dst, int32_t rowBytes) {
  avx2::Walk816<kShift>(data, fr, fc, rows, width, dst, rowBytes, sse2::Colours{colours});
}

template <int kShift>
void ShadowSSE2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
                uint16_t* const* tables, uint8_t* dst, int32_t rowBytes) {
  using Op = sse2::ColoursOrShadow<sse2::Colours>;
  sse2::Walk816<kShift>(data, fr, fc, rows, width, dst, rowBytes, Op{sse2::Colours{colours}, tables});
}

template <int kShift>
ZV_AVX2 void ShadowAVX2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                        const uint16_t* colours, uint16_t* const* tables, uint8_t* dst, int32_t rowBytes) {
  using Op = avx2::ColoursOrShadow<sse2::Colours>;
  avx2::Walk816<kShift>(data, fr, fc, rows, width, dst, rowBytes, Op{sse2::Colours{colours}, tables});
}

template <int kShift, bool kIs565>
void BlendSSE2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width, const uint16_t* colours,
               const uint32_t* table, int32_t percent, uint8_t* dst, int32_t rowBytes) {
  sse2::Walk816<kShift>(data, fr, fc, rows, width, dst, rowBytes, sse2::Blend<kIs565>{colours, data, table, percent});
}

template <int kShift, bool kIs565>
ZV_AVX2 void BlendAVX2(const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                       const uint16_t* colours, const uint32_t* table, int32_t percent, uint8_t* dst,
                       int32_t rowBytes) {
  avx2::Walk816<kShift>(data, fr, fc, rows, width, dst, rowBytes, avx2::Blend<kIs565>{colours, data, table, percent});
}

}  // namespace

bool Copy816Fast(int kShift, const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                 const uint16_t* colours, uint8_t* dst, int32_t rowBytes) {
  switch (InUse()) {
    case ZVBlitSIMD::kAVX512:
      if (!kShift) {
        avx512::Copy(data, fr, fc, rows, width, colours, dst, rowBytes);
        return true;
      }
      [[fallthrough]];
    case ZVBlitSIMD::kAVX2:
      (kShift ? CopyAVX2<1> : CopyAVX2<0>)(data, fr, fc, rows, width, colours, dst, rowBytes);
      return true;
    case ZVBlitSIMD::kSSE2:
      (kShift ? CopySSE2<1> : CopySSE2<0>)(data, fr, fc, rows, width, colours, dst, rowBytes);
      return true;
    case ZVBlitSIMD::kPortable:
      break;
  }
  return false;
}

bool Shadow816Fast(int kShift, const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                   const uint16_t* colours, uint16_t* const* tables, uint8_t* dst, int32_t rowBytes) {
  switch (InUse()) {
    case ZVBlitSIMD::kAVX512:
    case ZVBlitSIMD::kAVX2:
      (kShift ? ShadowAVX2<1> : ShadowAVX2<0>)(data, fr, fc, rows, width, colours, tables, dst, rowBytes);
      return true;
    case ZVBlitSIMD::kSSE2:
      (kShift ? ShadowSSE2<1> : ShadowSSE2<0>)(data, fr, fc, rows, width, colours, tables, dst, rowBytes);
      return true;
    case ZVBlitSIMD::kPortable:
      break;
  }
  return false;
}

bool Blend816Fast(int kShift, bool is565, const uint8_t* data, int32_t fr, int32_t fc, int32_t rows, int32_t width,
                  const uint16_t* colours, const uint32_t* table, uint8_t* dst, int32_t rowBytes) {
  const int32_t percent = PercentOf(table);
  if (percent < 0) return false;
  switch (InUse()) {
    case ZVBlitSIMD::kAVX512:
    case ZVBlitSIMD::kAVX2: {
      auto* routine = kShift ? (is565 ? BlendAVX2<1, true> : BlendAVX2<1, false>)
                             : (is565 ? BlendAVX2<0, true> : BlendAVX2<0, false>);
      routine(data, fr, fc, rows, width, colours, table, percent, dst, rowBytes);
      return true;
    }
    case ZVBlitSIMD::kSSE2: {
      auto* routine = kShift ? (is565 ? BlendSSE2<1, true> : BlendSSE2<1, false>)
                             : (is565 ? BlendSSE2<0, true> : BlendSSE2<0, false>);
      routine(data, fr, fc, rows, width, colours, table, percent, dst, rowBytes);
      return true;
    }
    case ZVBlitSIMD::kPortable:
      break;
  }
  return false;
}

ZV_AVX2 static void FillAVX2(uint8_t* d, size_t bytes, uint32_t pattern) {
  const __m256i v = _mm256_set1_epi32(static_cast<int32_t>(pattern));
  for (; bytes >= 128; bytes -= 128, d += 128) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 64), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 96), v);
  }
  for (; bytes >= 32; bytes -= 32, d += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
  for (; bytes >= 4; bytes -= 4, d += 4) std::memcpy(d, &pattern, 4);
}

bool FillWordsFast(uint8_t* d, size_t bytes, uint32_t pattern) {
  if (InUse() < ZVBlitSIMD::kAVX2) return false;
  FillAVX2(d, bytes, pattern);
  return true;
}

// The lookups are the work; putting the results together in a register
// leaves the loads more room than shifting them together in general
// registers (a whole-screen darkening measured a quarter faster). Two blocks
// a turn keep two chains of inserts going.
bool LookupPixelsFast(const uint16_t* table, uint8_t* d, int64_t n) {
  if (InUse() < ZVBlitSIMD::kSSE2) return false;
  for (; n >= 16; n -= 16, d += 32) {
    const __m128i a = sse2::EightPixels(table, d);
    const __m128i b = sse2::EightPixels(table, d + 16);
    Put(d, a);
    Put(d + 16, b);
  }
  if (n >= 8) {
    Put(d, sse2::EightPixels(table, d));
    n -= 8, d += 16;
  }
  for (; n > 0; --n, d += 2) Store16(d, table[Load16(d)]);
  return true;
}

}  // namespace zvblit

#else

namespace zvblit {

ZVBlitSIMD SIMDBest() { return ZVBlitSIMD::kPortable; }

ZVBlitSIMD SIMDSetting(bool set, ZVBlitSIMD level) {
  static ZVBlitSIMD setting = ZVBlitSIMD::kAVX512;
  const ZVBlitSIMD was = setting;
  if (set) setting = std::clamp(level, ZVBlitSIMD::kPortable, ZVBlitSIMD::kAVX512);
  return was;
}

bool Copy816Fast(int, const uint8_t*, int32_t, int32_t, int32_t, int32_t, const uint16_t*, uint8_t*, int32_t) {
  return false;
}

bool Shadow816Fast(int, const uint8_t*, int32_t, int32_t, int32_t, int32_t, const uint16_t*, uint16_t* const*, uint8_t*,
                   int32_t) {
  return false;
}

bool Blend816Fast(int, bool, const uint8_t*, int32_t, int32_t, int32_t, int32_t, const uint16_t*, const uint32_t*,
                  uint8_t*, int32_t) {
  return false;
}

bool FillWordsFast(uint8_t*, size_t, uint32_t) { return false; }

bool LookupPixelsFast(const uint16_t*, uint8_t*, int64_t) { return false; }

}  // namespace zvblit

#endif
