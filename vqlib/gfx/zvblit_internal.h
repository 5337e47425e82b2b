#pragma once
// Pixel access shared by the blitter sources (not a public header). Pixels
// are read and written through memcpy: packed runs put 16-bit values at odd
// addresses, and memcpy of two bytes is one load or store on the machine.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zvblitters.h"
#include "zvblittables.h"
#include "zvcolor.h"

namespace zvblit {

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Four colours of four 8-bit indexes as one 8-byte store. The load and the
// store take bytes in the same order, so this holds on either byte order.
inline void Store4Colours(uint8_t* d, uint32_t four, const uint16_t* colours) {
  const uint64_t out = static_cast<uint64_t>(colours[four & 0xFF]) |
                       static_cast<uint64_t>(colours[(four >> 8) & 0xFF]) << 16 |
                       static_cast<uint64_t>(colours[(four >> 16) & 0xFF]) << 32 |
                       static_cast<uint64_t>(colours[four >> 24]) << 48;
  std::memcpy(d, &out, 8);
}

// A 16-bit pixel with its brightness moved by a 64-entry table.
inline uint16_t ChangeBrightness(uint16_t p, const uint16_t* table) {
  const uint32_t code = gRGB_HSVTable16[p];
  return gHSV_RGBTable16[(table[code & 63] | (code & ~uint32_t{63})) & 0xFFFF];
}

// One channel blend in channel units: the destination takes the level's share.
inline uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t mask, const uint32_t* t) {
  return (s + t[(d - s) & 511]) & mask;
}

inline uint16_t Blend555(uint32_t s, uint32_t d, const uint32_t* t) {
  return static_cast<uint16_t>(BlendChannel(s & 31, d & 31, 31, t) |
                               BlendChannel((s >> 5) & 31, (d >> 5) & 31, 31, t) << 5 |
                               BlendChannel((s >> 10) & 31, (d >> 10) & 31, 31, t) << 10);
}

inline uint16_t Blend565(uint32_t s, uint32_t d, const uint32_t* t) {
  return static_cast<uint16_t>(BlendChannel(s & 31, d & 31, 31, t) |
                               BlendChannel((s >> 5) & 63, (d >> 5) & 63, 63, t) << 5 |
                               BlendChannel((s >> 11) & 31, (d >> 11) & 31, 31, t) << 11);
}

constexpr uint8_t kLastColourIndex = 246;  // above it: shadow pixels

// ---- machine-specific forms (zvblitters_x86.cpp); each answers false when
// it did nothing because no processor-specific form runs (the processor
// lacks the instructions or the setting asks for the portable form), and
// the portable code runs instead. The packed-run members take the portable
// members' arguments after a check that there is something to draw; kShift
// 1 is the half-size form.
// Reads the setting (and changes it when `set`); answers the previous one.
ZVBlitSIMD SIMDSetting(bool set, ZVBlitSIMD level);
// The best form the processor has.
ZVBlitSIMD SIMDBest();
bool Copy816Fast(int kShift, const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                 const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
// Colours, and shadow runs changing the brightness beneath with
// tables[(index + 1) & 7].
bool Shadow816Fast(int kShift, const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                   int32_t width, const uint16_t* colours, uint16_t* const* tables, uint8_t* dst,
                   int32_t dstRowBytes);
// The translucent blend with one percentage table (one of the built
// levels), shadow runs left out.
bool Blend816Fast(int kShift, bool is565, const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                  int32_t width, const uint16_t* colours, const uint32_t* table, uint8_t* dst, int32_t dstRowBytes);
// Fills bytes (a multiple of 4) with the pattern as whole words.
bool FillWordsFast(uint8_t* d, size_t bytes, uint32_t pattern);
// Replaces each of n 16-bit pixels at d by its entry of a 65536-entry table.
bool LookupPixelsFast(const uint16_t* table, uint8_t* d, int64_t n);

}  // namespace zvblit
