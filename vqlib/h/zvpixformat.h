#pragma once
// Pixel-format codes and their channel layouts, carried by every offport and
// sprite. Pixels are held in host byte order.

#include <cstdint>

enum ZVPixFormatCode : int32_t {
  kZVPixNone = 0,
  kZVPix8 = 1,       // 8-bit palette index
  kZVPix555 = 2,     // 16-bit 1-5-5-5, the top bit is alpha
  kZVPix565 = 3,     // 16-bit 5-6-5
  kZVPix24 = 4,      // 24-bit RGB
  kZVPix32 = 5,      // 32-bit ARGB
  kZVPixNoPixels = 6,  // no pixels (the 16-bit HSV form of the brightness tables)
  kZVPix4444 = 7,    // 16-bit 4-4-4-4
};

// Bits per pixel of a code: 8, 16, 24 or 32, and 0 for codes without pixels.
int32_t ZVPixFormatDepth(int32_t code);

// The channel layout of one code. A channel value is (pixel & mask) >> shift
// and ranges from 0 to its maximum. Plain value, no virtual operations.
struct ZVPixFormat {
  explicit ZVPixFormat(int32_t code = kZVPixNone) { Init(code); }
  // Fills the record for the code; codes without a description (6, above 7,
  // negative) store only the code and leave the rest as it was.
  void Init(int32_t code);

  int32_t code = 0;
  int32_t bitsPerPixel = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  int32_t redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
  int32_t redMax = 0, greenMax = 0, blueMax = 0, alphaMax = 0;
};

// The alpha bits of a code: 0x8000 for 1-5-5-5, 0xFF000000 for 32-bit,
// 0xF000 for 4-4-4-4, 0 for every other code.
uint32_t ZVPixFormatManager_GetAlphaMask(int32_t code);
