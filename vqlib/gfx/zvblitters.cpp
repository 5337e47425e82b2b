// Row blitters, fills, scrolling and the rectangle effects.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "zvblit_internal.h"
#include "zvblitters.h"

using namespace zvblit;

namespace {

// True when one of the four bytes is 0xFF (the transparent index).
inline bool HasFF(uint32_t four) {
  // The complement turns 0xFF into a zero byte, and taking one from a zero byte sets its top bit.
  // For 0x12FF3456, x is 0xED00CBA9 and the result 0x00800000. A borrow can also mark the byte
  // above, but only next to a real 0xFF, so the yes or no stays exact.
  const uint32_t x = ~four;
  return ((x - 0x01010101u) & ~x & 0x80808080u) != 0;
}

}  // namespace

// Returns the setting from before the call, so a caller can put it back. The level is only a cap:
// one above what the processor has is kept as set and cut down where it is used.
ZVBlitSIMD ZVBlitters_SetSIMD(ZVBlitSIMD level) { return SIMDSetting(true, level); }

bool ZVBlitters_SetSIMD(bool on) {
  return SIMDSetting(true, on ? ZVBlitSIMD::kAVX512 : ZVBlitSIMD::kPortable) != ZVBlitSIMD::kPortable;
}

// With false as the first argument the setting is only read, and the level passed is ignored. The
// minimum relies on the enum running from portable up to AVX-512.
ZVBlitSIMD ZVBlitters_SIMDInUse() { return std::min(SIMDSetting(false, ZVBlitSIMD::kPortable), SIMDBest()); }

ZVBlitSIMD ZVBlitters_BestSIMD() { return SIMDBest(); }

// srcSkip is the gap after a source row, while dstRowBytes is the full step from one destination
// row to the next.
void BVCopy(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes) {
  if (rows <= 0 || width <= 0) return;
  const size_t rowBytes = static_cast<size_t>(width);
  // Rows that follow each other without a gap on both sides are one block.
  if (srcSkip == 0 && dstRowBytes == width) {
    std::memmove(dst, src, rowBytes * static_cast<size_t>(rows));
    return;
  }
  // memmove within a row, and rows bottom-up when the destination lies
  // after the source, so a block moved within one surface is read before
  // it is overwritten.
  const int64_t srcStep = static_cast<int64_t>(width) + srcSkip;
  if (reinterpret_cast<uintptr_t>(dst) > reinterpret_cast<uintptr_t>(src)) {
    src += srcStep * (rows - 1);
    dst += static_cast<int64_t>(dstRowBytes) * (rows - 1);
    for (int32_t y = 0; y < rows; ++y, src -= srcStep, dst -= dstRowBytes) std::memmove(dst, src, rowBytes);
    return;
  }
  for (int32_t y = 0; y < rows; ++y, src += srcStep, dst += dstRowBytes) std::memmove(dst, src, rowBytes);
}

void BCopy816(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, const uint16_t* colours,
              uint8_t* dst, int32_t dstRowBytes) {
  if (rows <= 0 || width <= 0) return;
  for (int32_t y = 0; y < rows; ++y, src += width + srcSkip, dst += dstRowBytes) {
    const uint8_t* s = src;
    uint8_t* d = dst;
    int32_t n = width;
    for (; n >= 4; n -= 4, s += 4, d += 8) Store4Colours(d, Load32(s), colours);
    for (; n > 0; --n, ++s, d += 2) Store16(d, colours[*s]);
  }
}

void BTCopy8(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes) {
  if (rows <= 0 || width <= 0) return;
  for (int32_t y = 0; y < rows; ++y, src += width + srcSkip, dst += dstRowBytes) {
    const uint8_t* s = src;
    uint8_t* d = dst;
    int32_t n = width;
    for (; n >= 4; n -= 4, s += 4, d += 4) {
      const uint32_t four = Load32(s);
      if (!HasFF(four)) {
        std::memcpy(d, s, 4);
        continue;
      }
      for (int k = 0; k < 4; ++k)
        if (s[k] != 0xFF) d[k] = s[k];
    }
    for (; n > 0; --n, ++s, ++d)
      if (*s != 0xFF) *d = *s;
  }
}

void BTCopy816(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, const uint16_t* colours,
               uint8_t* dst, int32_t dstRowBytes) {
  if (rows <= 0 || width <= 0) return;
  for (int32_t y = 0; y < rows; ++y, src += width + srcSkip, dst += dstRowBytes) {
    const uint8_t* s = src;
    uint8_t* d = dst;
    int32_t n = width;
    for (; n >= 4; n -= 4, s += 4, d += 8) {
      const uint32_t four = Load32(s);
      if (!HasFF(four)) {
        Store4Colours(d, four, colours);
        continue;
      }
      // The index is tested, not the colour, so the palette entry for 0xFF is not read and an
      // equal colour at another index is still drawn.
      for (int k = 0; k < 4; ++k)
        if (s[k] != 0xFF) Store16(d + 2 * k, colours[s[k]]);
    }
    for (; n > 0; --n, ++s, d += 2)
      if (*s != 0xFF) Store16(d, colours[*s]);
  }
}

namespace {

inline void Shadow816Pixel(const uint8_t* s, uint8_t* d, const uint16_t* colours, bool shadows) {
  // Indexes fall into three groups: up to kLastColourIndex they are colours, 0xFF leaves the
  // destination alone, and those between darken the pixel already there.
  const uint8_t i = *s;
  if (i <= kLastColourIndex) {
    Store16(d, colours[i]);
  } else if (i != 0xFF && shadows) {
    // (i + 1) & 7 picks the table from the index: 0xF8 gives 1 and 0xFE gives 7. The pixel is
    // read, changed and written back, so drawing a shadow twice applies its table twice.
    Store16(d, ChangeBrightness(Load16(d), g816LargeDarknessPercentTables[(i + 1) & 7]));
  }
}

}  // namespace

void BT2Copy816(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, const uint16_t* colours,
                uint8_t* dst, int32_t dstRowBytes) {
  if (rows <= 0 || width <= 0) return;
  // The first table stands for all eight: while it is null, shadow indexes are skipped and colours
  // are still drawn.
  const bool shadows = g816LargeDarknessPercentTables[0] != nullptr;
  for (int32_t y = 0; y < rows; ++y, src += width + srcSkip, dst += dstRowBytes) {
    const uint8_t* s = src;
    uint8_t* d = dst;
    int32_t n = width;
    for (; n >= 4; n -= 4, s += 4, d += 8) {
      // Four colours at once when no shadow or transparent index is among them.
      if (std::max({s[0], s[1], s[2], s[3]}) <= kLastColourIndex) {
        Store4Colours(d, Load32(s), colours);
        continue;
      }
      for (int k = 0; k < 4; ++k) Shadow816Pixel(s + k, d + 2 * k, colours, shadows);
    }
    for (; n > 0; --n, ++s, d += 2) Shadow816Pixel(s, d, colours, shadows);
  }
}

void BTCopy16(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes) {
  if (rows <= 0 || width <= 0) return;
  // width and srcSkip count bytes here, not pixels. A width of 7 draws 3 pixels, yet the source
  // still moves on by 7 + srcSkip per row.
  const int32_t pixels = width / 2;
  for (int32_t y = 0; y < rows; ++y, src += width + srcSkip, dst += dstRowBytes) {
    const uint8_t* s = src;
    uint8_t* d = dst;
    int32_t n = pixels;
    for (; n >= 4; n -= 4, s += 8, d += 8) {
      for (int k = 0; k < 4; ++k) {
        const uint16_t v = Load16(s + 2 * k);
        if (v != 0x0101) Store16(d + 2 * k, v);
      }
    }
    for (; n > 0; --n, s += 2, d += 2) {
      const uint16_t v = Load16(s);
      if (v != 0x0101) Store16(d, v);
    }
  }
}

void BT1Copy8(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t) {}
void BT2Copy8(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t) {}
void BT3Copy8(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t) {}
void BT4Copy8(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t) {}
void BT5Copy8(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t) {}
void BT6Copy8(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t) {}

// ---- fills, scrolling, effects -------------------------------------------------------

void BVFill(int32_t rows, int32_t width, uint32_t pattern, uint8_t* dst, int32_t dstRowBytes) {
  if (rows <= 0 || width <= 0) return;
  // Whole-word rows without a gap between them are one long row.
  if (width % 4 == 0 && dstRowBytes == width && static_cast<int64_t>(width) * rows <= INT32_MAX) {
    // The test above is made in 64 bits, so this product is known to fit. Rows whose width is not
    // a multiple of 4 cannot be joined, since each row starts the pattern again.
    width *= rows;
    rows = 1;
  }
  const int32_t words = width / 4;
  const int32_t rest = width % 4;
  const uint16_t low16 = static_cast<uint16_t>(pattern);
  const uint8_t low8 = static_cast<uint8_t>(pattern);
  uint8_t bytes[4];
  std::memcpy(bytes, &pattern, 4);
  const bool oneByte = bytes[0] == bytes[1] && bytes[1] == bytes[2] && bytes[2] == bytes[3];
  const uint64_t wide = static_cast<uint64_t>(pattern) << 32 | pattern;
  for (int32_t y = 0; y < rows; ++y, dst += dstRowBytes) {
    uint8_t* d = dst;
    if (oneByte) {
      std::memset(d, bytes[0], static_cast<size_t>(words) * 4);
      d += words * 4;
    } else if (FillWordsFast(d, static_cast<size_t>(words) * 4, pattern)) {
      // When the call returns true it has filled all the whole words; false means it wrote nothing
      // and the loop below does the work.
      d += words * 4;
    } else {
      int32_t n = words;
      for (; n >= 2; n -= 2, d += 8) std::memcpy(d, &wide, 8);
      if (n) {
        std::memcpy(d, &pattern, 4);
        d += 4;
      }
    }
    // The rest takes the pattern's low bits: 2 bytes from its low half, then 1 from its lowest
    // byte. With 3 bytes left and the pattern 0x44332211, a little-endian machine writes 11 22 11.
    if (rest >= 2) {
      std::memcpy(d, &low16, 2);
      d += 2;
    }
    if (rest & 1) *d = low8;
  }
}

// The pixel at (x, y) takes the one at (x + dx, y + dy), so a positive dx moves the picture left.
// right and bottom lie just outside the area, and x serves as a byte offset, so a pixel is one
// byte. Pixels without a partner inside keep what they had.
void ScrollOffport(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dx, int32_t dy, uint8_t* base,
                   int32_t rowBytes) {
  if (!base || left >= right || top >= bottom) return;
  const int64_t w = static_cast<int64_t>(right) - left;
  const int64_t h = static_cast<int64_t>(bottom) - top;
  // A shift as large as the area leaves no pixel with a partner, so nothing moves. The shift is
  // widened before the minus because -INT32_MIN does not fit in 32 bits.
  if (dx >= w || -static_cast<int64_t>(dx) >= w || dy >= h || -static_cast<int64_t>(dy) >= h) return;
  // Positions x whose partner x + dx lies inside too.
  const int64_t x0 = std::max<int64_t>(left, static_cast<int64_t>(left) - dx);
  // For left 0, right 100 and dx 10 the range is 0 to 90; for dx -10 it is 10 to 100. Either way
  // 90 bytes a row move.
  const int64_t x1 = std::min<int64_t>(right, static_cast<int64_t>(right) - dx);
  const size_t bytes = static_cast<size_t>(x1 - x0);
  const int64_t y0 = std::max<int64_t>(top, static_cast<int64_t>(top) - dy);
  const int64_t y1 = std::min<int64_t>(bottom, static_cast<int64_t>(bottom) - dy);
  auto row = [&](int64_t y) {
    // memmove reads a row before writing it whichever way dx points.
    std::memmove(base + y * rowBytes + x0, base + (y + dy) * rowBytes + x0 + dx, bytes);
  };
  // Rows read from above are copied bottom-up so they are read first.
  if (dy < 0) {
    for (int64_t y = y1 - 1; y >= y0; --y) row(y);
  } else {
    for (int64_t y = y0; y < y1; ++y) row(y);
  }
}

namespace {

// One brightness table applied to every pixel value: a pixel then costs one
// lookup instead of three. Building it costs about as much as changing
// kProductArea pixels the long way, so it is built for large blocks only and
// kept while the brightness tables and the table's entries stay the same
// (the fade darkens the whole play area with one table, step after step).
struct BrightnessProduct {
  uint16_t pixel[65536];
  // A copy of the entries the product was built from. Comparing contents rather than addresses
  // notices a table changed in place and accepts an equal one stored elsewhere.
  uint16_t table[64];
  uint32_t tablesVersion;
  bool built;
};

constexpr int64_t kProductArea = 65536;

// Returns null when the caller has to change the pixels one by one. The result points to one
// static buffer that the next build overwrites, so it must be used before Product is called with
// another table.
const uint16_t* Product(const uint16_t* table, int64_t area) {
  static BrightnessProduct product;
  const bool same = product.built && product.tablesVersion == ZVBrightnessTablesVersion() &&
                    std::memcmp(product.table, table, sizeof product.table) == 0;
  if (same) return product.pixel;
  // A small block may use a product that matches but does not start a build, so it cannot push out
  // the one held for a large block. 256 by 256 pixels are just enough.
  if (area < kProductArea) return nullptr;
  for (uint32_t p = 0; p < 65536; ++p) product.pixel[p] = ChangeBrightness(static_cast<uint16_t>(p), table);
  std::memcpy(product.table, table, sizeof product.table);
  product.tablesVersion = ZVBrightnessTablesVersion();
  product.built = true;
  return product.pixel;
}

void ProductRows(int32_t rows, int32_t width, const uint16_t* product, uint8_t* dst, int32_t dstRowBytes) {
  // Rows without a gap between them are one long row.
  int64_t pixels = width;
  if (dstRowBytes == 2 * pixels) pixels *= rows, rows = 1;
  for (int32_t y = 0; y < rows; ++y, dst += dstRowBytes) {
    if (LookupPixelsFast(product, dst, pixels)) continue;
    uint8_t* d = dst;
    for (int64_t n = pixels; n > 0; --n, d += 2) Store16(d, product[Load16(d)]);
  }
}

void BrightnessEffect(int32_t rows, int32_t width, const uint16_t* table, uint8_t* dst, int32_t dstRowBytes) {
  if (rows <= 0 || width <= 0 || !table) return;
  if (const uint16_t* product = Product(table, static_cast<int64_t>(rows) * width)) {
    ProductRows(rows, width, product, dst, dstRowBytes);
    return;
  }
  for (int32_t y = 0; y < rows; ++y, dst += dstRowBytes) {
    uint8_t* d = dst;
    int32_t n = width;
    for (; n >= 2; n -= 2, d += 4) {
      const uint16_t a = ChangeBrightness(Load16(d), table);
      const uint16_t b = ChangeBrightness(Load16(d + 2), table);
      Store16(d, a);
      Store16(d + 2, b);
    }
    if (n) Store16(d, ChangeBrightness(Load16(d), table));
  }
}

template <uint16_t (*Blend)(uint32_t, uint32_t, const uint32_t*)>
void BlendEffect(int32_t rows, int32_t width, uint32_t colour, uint8_t* dst, int32_t dstRowBytes) {
  const uint32_t* t = pt16PercentTable;
  if (rows <= 0 || width <= 0 || !t) return;
  for (int32_t y = 0; y < rows; ++y, dst += dstRowBytes) {
    uint8_t* d = dst;
    int32_t n = width;
    for (; n >= 2; n -= 2, d += 4) {
      const uint16_t a = Blend(colour, Load16(d), t);
      const uint16_t b = Blend(colour, Load16(d + 2), t);
      Store16(d, a);
      Store16(d + 2, b);
    }
    if (n) Store16(d, Blend(colour, Load16(d), t));
  }
}

}  // namespace

void B1Effect16(int32_t rows, int32_t width, int32_t level, uint8_t* dst, int32_t dstRowBytes) {
  // Levels 0 to 7 name the eight tables; any other is ignored, as is a level whose table is null.
  if (level < 0 || level > 7) return;
  BrightnessEffect(rows, width, g816LargeDarknessPercentTables[level], dst, dstRowBytes);
}

void B2Effect16(int32_t rows, int32_t width, int32_t level, uint8_t* dst, int32_t dstRowBytes) {
  if (level < 0 || level > 7) return;
  BrightnessEffect(rows, width, g816LargeLightnessPercentTables[level], dst, dstRowBytes);
}

// The a form is for 5-5-5 pixels and the b form below for 5-6-5. Nothing here checks the layout,
// so the caller must pick the one the surface has.
void B3Effect16a(int32_t rows, int32_t width, uint32_t colour, uint8_t* dst, int32_t dstRowBytes) {
  BlendEffect<Blend555>(rows, width, colour, dst, dstRowBytes);
}

void B3Effect16b(int32_t rows, int32_t width, uint32_t colour, uint8_t* dst, int32_t dstRowBytes) {
  BlendEffect<Blend565>(rows, width, colour, dst, dstRowBytes);
}

void ByteMirror(uint8_t* row, int32_t bytes) {
  if (!row || bytes < 2) return;
  // Bytes are reversed, not pixels, so the row must hold one byte per pixel to come out mirrored.
  std::reverse(row, row + bytes);
}
