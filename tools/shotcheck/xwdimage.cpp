#include "xwdimage.h"

#include <fstream>
#include <iterator>

namespace {

constexpr size_t kHeaderWords = 25;
constexpr size_t kColourEntrySize = 12;
enum : size_t {
  kHeaderSize, kVersion, kFormat, kDepth, kWidth, kHeight, kXOffset, kByteOrder, kBitmapUnit, kBitOrder,
  kBitmapPad, kBitsPerPixel, kBytesPerLine, kVisualClass, kRedMask, kGreenMask, kBlueMask, kBitsPerRgb,
  kColourMapEntries, kColours, kWindowWidth, kWindowHeight, kWindowX, kWindowY, kBorderWidth
};
constexpr uint32_t kZPixmap = 2, kTrueColor = 4, kDirectColor = 5, kMsbFirst = 1;
// Far beyond any screen; keeps width * height * 4 well inside size_t.
constexpr uint32_t kMaxSide = 16384;

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutBigEndian32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// A channel mask turned into a shift and a width, the channel scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return false;
    while (!(m & 1)) m >>= 1, ++shift;
    while (m & 1) m >>= 1, ++bits;
    return m == 0 && bits <= 8;  // one run of bits
  }
  uint32_t Value(uint32_t pixel) const {
    const uint32_t v = (pixel & mask) >> shift;
    return bits == 8 ? v : v * 255 / ((1u << bits) - 1);
  }
};

}  // namespace

int XwdRead(const std::vector<uint8_t>& bytes, XwdImage* image, std::string* error) {
  *image = XwdImage();
  auto fail = [error](const char* why) {
    *error = why;
    return -1;
  };
  if (bytes.size() < kHeaderWords * 4) return fail("shorter than its header");
  uint32_t h[kHeaderWords];
  for (size_t i = 0; i < kHeaderWords; ++i) h[i] = BigEndian32(&bytes[4 * i]);
  if (h[kVersion] != 7 || h[kFormat] != kZPixmap) return fail("not a version 7 Z-format capture");
  if (h[kVisualClass] != kTrueColor && h[kVisualClass] != kDirectColor) return fail("not a true-colour visual");
  if (h[kBitsPerPixel] != 24 && h[kBitsPerPixel] != 32) return fail("not 24 or 32 bits per pixel");
  if (h[kWidth] == 0 || h[kHeight] == 0 || h[kWidth] > kMaxSide || h[kHeight] > kMaxSide)
    return fail("an image size out of range");
  Channel channels[3];
  if (!channels[0].Set(h[kRedMask]) || !channels[1].Set(h[kGreenMask]) || !channels[2].Set(h[kBlueMask]))
    return fail("colour masks that are not runs of at most 8 bits");
  const uint64_t bytesPerPixel = h[kBitsPerPixel] / 8;
  if (uint64_t{h[kBytesPerLine]} < bytesPerPixel * h[kWidth]) return fail("rows shorter than their pixels");
  const uint64_t start = uint64_t{h[kHeaderSize]} + kColourEntrySize * h[kColours];
  if (h[kHeaderSize] < kHeaderWords * 4 || start + uint64_t{h[kBytesPerLine]} * h[kHeight] > bytes.size())
    return fail("shorter than its header says");

  const bool msbFirst = h[kByteOrder] == kMsbFirst;
  image->width = static_cast<int32_t>(h[kWidth]);
  image->height = static_cast<int32_t>(h[kHeight]);
  image->pixels.resize(static_cast<size_t>(h[kWidth]) * h[kHeight]);
  uint32_t* to = image->pixels.data();
  for (uint32_t y = 0; y < h[kHeight]; ++y) {
    const uint8_t* p = &bytes[start + uint64_t{y} * h[kBytesPerLine]];
    for (uint32_t x = 0; x < h[kWidth]; ++x, p += bytesPerPixel) {
      uint32_t pixel = 0;
      for (uint64_t b = 0; b < bytesPerPixel; ++b)
        pixel |= uint32_t{msbFirst ? p[b] : p[bytesPerPixel - 1 - b]} << (8 * (bytesPerPixel - 1 - b));
      *to++ = channels[0].Value(pixel) << 16 | channels[1].Value(pixel) << 8 | channels[2].Value(pixel);
    }
  }
  return 0;
}

int XwdReadFile(const std::string& path, XwdImage* image, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *image = XwdImage();
    *error = "cannot open " + path;
    return -1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return XwdRead(bytes, image, error);
}

std::vector<uint8_t> XwdWrite(const XwdImage& image, int32_t bitsPerPixel, bool msbFirst) {
  const char name[] = "shot";  // with its NUL, as xwd writes it
  const uint32_t bytesPerPixel = static_cast<uint32_t>(bitsPerPixel) / 8;
  const uint32_t bytesPerLine = (bytesPerPixel * static_cast<uint32_t>(image.width) + 3) / 4 * 4;
  uint32_t h[kHeaderWords] = {};
  h[kHeaderSize] = kHeaderWords * 4 + sizeof name;
  h[kVersion] = 7;
  h[kFormat] = kZPixmap;
  h[kDepth] = 24;
  h[kWidth] = h[kWindowWidth] = static_cast<uint32_t>(image.width);
  h[kHeight] = h[kWindowHeight] = static_cast<uint32_t>(image.height);
  h[kByteOrder] = h[kBitOrder] = msbFirst ? kMsbFirst : 0;
  h[kBitmapUnit] = h[kBitmapPad] = 32;
  h[kBitsPerPixel] = static_cast<uint32_t>(bitsPerPixel);
  h[kBytesPerLine] = bytesPerLine;
  h[kVisualClass] = kTrueColor;
  h[kRedMask] = 0xFF0000;
  h[kGreenMask] = 0xFF00;
  h[kBlueMask] = 0xFF;
  h[kBitsPerRgb] = 8;
  h[kColourMapEntries] = 256;
  h[kColours] = 2;  // entries the reader must step over
  std::vector<uint8_t> out;
  for (uint32_t word : h) PutBigEndian32(&out, word);
  out.insert(out.end(), name, name + sizeof name);
  out.resize(out.size() + kColourEntrySize * h[kColours], 0xEE);
  for (int32_t y = 0; y < image.height; ++y) {
    const size_t rowStart = out.size();
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t pixel = image.At(x, y);
      for (uint32_t b = 0; b < bytesPerPixel; ++b) {
        const uint32_t shift = 8 * (msbFirst ? bytesPerPixel - 1 - b : b);
        // The unused top byte of a 32-bit pixel is what a server may leave there.
        out.push_back(shift >= 24 ? 0xA5 : static_cast<uint8_t>(pixel >> shift));
      }
    }
    out.resize(rowStart + bytesPerLine, 0);
  }
  return out;
}
