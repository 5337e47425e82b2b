// Machine-specific forms of the hottest blitters, chosen at run time when
// the processor has the instructions (see ZVBlitters_SetSIMD):
//
// - packed runs 8 to 16 bits (BPRCopy816) with AVX-512: 32 indexes become
//   32 colours with four two-table word permutes and three blends, and a
//   run's pixels are loaded and stored under a mask, so every destination
//   pixel outside a run stays untouched and no byte past a run is read.
//   Runs are taken two at a time, the second read from a safe place when
//   the first ended the row, so the usual one or two runs of a row need no
//   unpredictable branch.
// - fills with AVX2: 32-byte stores of the pattern.
#include "zvblit_internal.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#define ZV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,bmi2")))
#define ZV_AVX2 __attribute__((target("avx2")))

namespace zvblit {

namespace {

bool sSIMDEnabled = true;

bool HasAVX512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
  return has;
}

bool HasAVX2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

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

// n pixels (n may be 0) of 8-bit indexes from s as colours to d.
ZV_AVX512 inline void Span(const __m512i* t, const uint8_t* s, uint8_t* d, int32_t n) {
  for (; n > 0; n -= 32, s += 32, d += 64) {
    const __mmask32 mask = _bzhi_u32(~0u, static_cast<uint32_t>(n > 32 ? 32 : n));
    const __m512i index = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(mask, s));
    _mm512_mask_storeu_epi16(d, mask, Lookup(t, index));
  }
}

// One run header at p, clipped to [left, right) without branches (the
// same result as the portable walker's steps): the pixels to draw (0 or
// more), where they start in the run and on the row, and whether the row
// ends after this run.
struct Clipped {
  int32_t count;
  int32_t skip;    // pixels of the run before the first drawn one
  int32_t column;  // destination column of the first drawn one
  int32_t runPixels;
  bool stop;
};

// kLeftEdge false: the area starts at column 0, where no run can begin
// left of it (the common, unclipped draw).
template <bool kLeftEdge>
inline Clipped Clip(const uint8_t* p, int32_t left, int32_t right) {
  const int32_t end = Load16(p);
  const int32_t word = Load16(p + 2);
  const int32_t runPixels = word & 0x7FFF;
  const int32_t start = end - runPixels;
  const int32_t cut = end > right ? end - right : 0;
  const int32_t from = kLeftEdge && start < left ? left : start;
  // Negative for a run wholly left of the area (end < left) or starting
  // past its right edge: nothing to draw.
  const int32_t count = end - cut - from;
  Clipped c;
  c.count = count > 0 ? count : 0;
  // Kept inside the run and the row even when nothing is drawn.
  c.skip = std::min(from - start, runPixels);
  c.column = std::min(from - left, right - left);
  c.runPixels = runPixels;
  c.stop = (word & 0x8000) != 0 || cut > 0;
  return c;
}

}  // namespace

bool SIMDEnabled(bool set, bool on) {
  const bool was = sSIMDEnabled;
  if (set) sSIMDEnabled = on;
  return was;
}

template <bool kLeftEdge>
ZV_AVX512 void PackedRuns816AVX512(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                                          int32_t width, const uint16_t* colours, uint8_t* dst,
                                          int32_t dstRowBytes) {
  __m512i t[8];
  for (int k = 0; k < 8; ++k) t[k] = _mm512_loadu_si512(colours + 32 * k);
  const int32_t left = firstCol, right = firstCol + width;
  for (int32_t i = 0; i < rows; ++i, dst += dstRowBytes) {
    const uint8_t* p = data + Load32(data + 4 * (static_cast<int64_t>(firstRow) + i));
    for (;;) {
      const Clipped a = Clip<kLeftEdge>(p, left, right);
      Span(t, p + 4 + a.skip, dst + a.column * 2, a.count);
      // The second run's header: the next one, or this one again (drawing
      // nothing) when the row ended, so no byte past the row is read.
      const uint8_t* q = a.stop ? p : p + 4 + a.runPixels;
      Clipped b = Clip<kLeftEdge>(q, left, right);
      if (a.stop) b.count = 0;
      Span(t, q + 4 + b.skip, dst + b.column * 2, b.count);
      if (a.stop || b.stop) break;
      p = q + 4 + b.runPixels;
    }
  }
}

bool PackedRuns816Fast(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                       const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes) {
  if (!sSIMDEnabled || !HasAVX512()) return false;
  if (firstCol == 0) {
    PackedRuns816AVX512<false>(data, firstRow, 0, rows, width, colours, dst, dstRowBytes);
  } else {
    PackedRuns816AVX512<true>(data, firstRow, firstCol, rows, width, colours, dst, dstRowBytes);
  }
  return true;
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
  if (!sSIMDEnabled || !HasAVX2()) return false;
  FillAVX2(d, bytes, pattern);
  return true;
}

}  // namespace zvblit

#else

namespace zvblit {

bool SIMDEnabled(bool set, bool on) {
  (void)set;
  (void)on;
  return false;
}

bool PackedRuns816Fast(const uint8_t*, int32_t, int32_t, int32_t, int32_t, const uint16_t*, uint8_t*, int32_t) {
  return false;
}

bool FillWordsFast(uint8_t*, size_t, uint32_t) { return false; }

}  // namespace zvblit

#endif
