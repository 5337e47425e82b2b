// Pixel-format descriptions.
#include "zvpixformat.h"

// Maps small integer format codes to the layout of a pixel, as a bare depth, as a full set of
// masks, shifts and maxima, or as the alpha mask alone. Codes without an entry give 0 from the two
// lookups. The alpha masks stand both in the table and in the last switch, so a changed layout has
// to be edited in both places.
int32_t ZVPixFormatDepth(int32_t code) {
  switch (code) {
    case kZVPix8: return 8;
    case kZVPix555:
    case kZVPix565:
    case kZVPix4444: return 16;
    case kZVPix24: return 24;
    case kZVPix32: return 32;
    default: return 0;
  }
}

void ZVPixFormat::Init(int32_t c) {
  struct Row {
    int32_t bits;
    uint32_t masks[4];
    int32_t shifts[4];
    int32_t maxima[4];
  };
  // In the 16-, 24- and 32-bit rows each mask is its maximum shifted left by its shift: green in
  // 565 is 63 << 5 = 0x07E0.
  static const Row kRows[8] = {
      {0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {8, {0xFF, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {16, {0x7C00, 0x03E0, 0x001F, 0x8000}, {10, 5, 0, 15}, {31, 31, 31, 1}},
      {16, {0xF800, 0x07E0, 0x001F, 0}, {11, 5, 0, 0}, {31, 63, 31, 0}},
      {24, {0xFF0000, 0x00FF00, 0x0000FF, 0}, {16, 8, 0, 0}, {255, 255, 255, 0}},
      {32, {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000u}, {16, 8, 0, 24}, {255, 255, 255, 255}},
      {0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},  // 6: not described
      {16, {0x0F00, 0x00F0, 0x000F, 0xF000}, {8, 4, 0, 12}, {15, 15, 15, 15}},
  };
  code = c;
  // Keeps the index inside the eight rows. A rejected code is still stored, while the other fields
  // keep their earlier values.
  if (c < 0 || c > 7 || c == kZVPixNoPixels) return;
  const Row& r = kRows[c];
  bitsPerPixel = r.bits;
  redMask = r.masks[0];
  greenMask = r.masks[1];
  blueMask = r.masks[2];
  alphaMask = r.masks[3];
  redShift = r.shifts[0];
  greenShift = r.shifts[1];
  blueShift = r.shifts[2];
  alphaShift = r.shifts[3];
  redMax = r.maxima[0];
  greenMax = r.maxima[1];
  blueMax = r.maxima[2];
  alphaMax = r.maxima[3];
}

uint32_t ZVPixFormatManager_GetAlphaMask(int32_t code) {
  switch (code) {
    case kZVPix555: return 0x8000u;
    case kZVPix32: return 0xFF000000u;
    case kZVPix4444: return 0xF000u;
    default: return 0;
  }
}
