/*
 * Decodes X window dumps in two steps: ReadLayout checks the header words and fills a Layout, then
 * DecodeRows walks the rows by that Layout with no checks of its own, so the order matters.
 * XwdRead does both on a capture held in memory, and XwdReadFile loads a file and hands it over.
 * XwdReadFileRows reads only the fixed header and the wanted rows, yet checks the header against
 * the length of the whole file. XwdWrite builds a capture that this reader accepts.
 */
#include "xwdimage.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t kHeaderWords = 25;
constexpr size_t kColourEntrySize = 12;
// Each value is the index of a word in the file header, so the order here is the file format:
// inserting or moving a name shifts every later field.
enum : size_t {
  kHeaderSize, kVersion, kFormat, kDepth, kWidth, kHeight, kXOffset, kByteOrder, kBitmapUnit, kBitOrder,
  kBitmapPad, kBitsPerPixel, kBytesPerLine, kVisualClass, kRedMask, kGreenMask, kBlueMask, kBitsPerRgb,
  kColourMapEntries, kColours, kWindowWidth, kWindowHeight, kWindowX, kWindowY, kBorderWidth
};
constexpr uint32_t kZPixmap = 2, kTrueColor = 4, kDirectColor = 5, kMsbFirst = 1;
// Far beyond any screen; keeps width * height * 4 well inside size_t.
constexpr uint32_t kMaxSide = 16384;

// The bytes are widened to unsigned before shifting, because a byte of 0x80 or more shifted by 24
// as an int would reach the sign bit.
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
  // Counts the zeros below the run into shift and the ones into bits, so it needs a fresh Channel.
  // 0x00FF00 gives shift 8 and bits 8; 0xF0F000 leaves 0xF0 after its first run and is refused. A
  // zero mask returns early because the first loop would never end on it.
  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return false;
    while (!(m & 1)) m >>= 1, ++shift;
    while (m & 1) m >>= 1, ++bits;
    return m == 0 && bits <= 8;  // one run of bits
  }
  uint32_t Value(uint32_t pixel) const {
    const uint32_t v = (pixel & mask) >> shift;
    // Needs a mask that Set accepted, which keeps bits in 1..8 and the divisor above zero. A 5-bit
    // channel maps 31 to 255 and 16 to 16 * 255 / 31 = 131.
    return bits == 8 ? v : v * 255 / ((1u << bits) - 1);
  }
};

// What the header says about the pixels, once checked.
struct Layout {
  // bytesPerLine may be larger than width * bytesPerPixel; the rest of the row is padding.
  uint32_t width = 0, height = 0, bytesPerLine = 0, bytesPerPixel = 0;
  uint64_t start = 0;  // offset of the first row
  bool msbFirst = false;
  Channel channels[3];
};

// Checks the header words (and that size bytes hold every row); 0 or -1.
int ReadLayout(const uint8_t* header, uint64_t size, Layout* layout, std::string* error) {
  auto fail = [error](const char* why) {
    *error = why;
    return -1;
  };
  // size is the length of the whole capture, not of the buffer at header: XwdReadFileRows passes
  // just 100 bytes together with the file length. This test must come before any word is read.
  if (size < kHeaderWords * 4) return fail("shorter than its header");
  uint32_t h[kHeaderWords];
  for (size_t i = 0; i < kHeaderWords; ++i) h[i] = BigEndian32(&header[4 * i]);
  if (h[kVersion] != 7 || h[kFormat] != kZPixmap) return fail("not a version 7 Z-format capture");
  if (h[kVisualClass] != kTrueColor && h[kVisualClass] != kDirectColor) return fail("not a true-colour visual");
  if (h[kBitsPerPixel] != 24 && h[kBitsPerPixel] != 32) return fail("not 24 or 32 bits per pixel");
  if (h[kWidth] == 0 || h[kHeight] == 0 || h[kWidth] > kMaxSide || h[kHeight] > kMaxSide)
    return fail("an image size out of range");
  Channel* channels = layout->channels;
  if (!channels[0].Set(h[kRedMask]) || !channels[1].Set(h[kGreenMask]) || !channels[2].Set(h[kBlueMask]))
    return fail("colour masks that are not runs of at most 8 bits");
  const uint32_t bytesPerPixel = h[kBitsPerPixel] / 8;
  if (uint64_t{h[kBytesPerLine]} < uint64_t{bytesPerPixel} * h[kWidth]) return fail("rows shorter than their pixels");
  // The declared header size already includes the window name. A capture from XwdWrite starts its
  // rows at 105 + 12 * 2 = 129. The count used is kColours, the entries stored, not
  // kColourMapEntries.
  const uint64_t start = uint64_t{h[kHeaderSize]} + kColourEntrySize * h[kColours];
  // This bound lets DecodeRows index rows unchecked. The sum is done in 64 bits, so huge header
  // words cannot wrap round to a small number and pass.
  if (h[kHeaderSize] < kHeaderWords * 4 || start + uint64_t{h[kBytesPerLine]} * h[kHeight] > size)
    return fail("shorter than its header says");
  layout->width = h[kWidth];
  layout->height = h[kHeight];
  layout->bytesPerLine = h[kBytesPerLine];
  layout->bytesPerPixel = bytesPerPixel;
  layout->start = start;
  // Any value other than 1 is taken as least significant byte first.
  layout->msbFirst = h[kByteOrder] == kMsbFirst;
  return 0;
}

// Decodes rowCount rows that start at rows into image.
void DecodeRows(const Layout& l, const uint8_t* rows, uint32_t rowCount, XwdImage* image) {
  // rows must hold rowCount * bytesPerLine bytes. A rowCount of 0 gives an image with its width
  // set and no pixels.
  image->width = static_cast<int32_t>(l.width);
  image->height = static_cast<int32_t>(rowCount);
  image->pixels.resize(static_cast<size_t>(l.width) * rowCount);
  uint32_t* to = image->pixels.data();
  const uint32_t n = l.bytesPerPixel;
  for (uint32_t y = 0; y < rowCount; ++y) {
    const uint8_t* p = rows + uint64_t{y} * l.bytesPerLine;
    for (uint32_t x = 0; x < l.width; ++x, p += n) {
      uint32_t pixel = 0;
      // Collects the bytes from the most significant down. With 24 bits and low byte first, 30 20
      // 10 is read from its end and becomes 0x102030. Bits outside the channel masks, such as the
      // filler byte of a 32-bit pixel, are dropped by Value.
      for (uint32_t b = 0; b < n; ++b) pixel |= uint32_t{l.msbFirst ? p[b] : p[n - 1 - b]} << (8 * (n - 1 - b));
      *to++ = l.channels[0].Value(pixel) << 16 | l.channels[1].Value(pixel) << 8 | l.channels[2].Value(pixel);
    }
  }
}

}  // namespace

int XwdRead(const std::vector<uint8_t>& bytes, XwdImage* image, std::string* error) {
  *image = XwdImage();
  Layout layout;
  if (ReadLayout(bytes.data(), bytes.size(), &layout, error) != 0) return -1;
  DecodeRows(layout, &bytes[layout.start], layout.height, image);
  return 0;
}

int XwdReadFile(const std::string& path, XwdImage* image, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *image = XwdImage();
    *error = "cannot open " + path;
    return -1;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return XwdRead(bytes, image, error);
}

int XwdReadFileRows(const std::string& path, int32_t firstRow, int32_t rowCount, XwdImage* image,
                    std::string* error) {
  *image = XwdImage();
  // Opened at the end so that tellg gives the file length, hence the seek back to 0 before the
  // header is read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    *error = "cannot open " + path;
    return -1;
  }
  const uint64_t size = static_cast<uint64_t>(in.tellg());
  // The header and the colour entries, however long the window name.
  std::vector<uint8_t> head(kHeaderWords * 4);
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) {
    *error = "shorter than its header";
    return -1;
  }
  Layout layout;
  if (ReadLayout(head.data(), size, &layout, error) != 0) return -1;
  const int64_t first = std::max<int64_t>(firstRow, 0);
  // Added in 64 bits, so a large firstRow plus rowCount cannot overflow. For firstRow -1 and
  // rowCount 2, first is 0, last is 1 and count is 1; a negative rowCount counts as 0.
  const int64_t last = std::min<int64_t>(int64_t{firstRow} + std::max(rowCount, 0), layout.height);
  const uint32_t count = last > first ? static_cast<uint32_t>(last - first) : 0;
  std::vector<uint8_t> rows(uint64_t{count} * layout.bytesPerLine);
  in.seekg(static_cast<std::streamoff>(layout.start + static_cast<uint64_t>(first) * layout.bytesPerLine));
  if (!in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size()))) {
    *error = "cannot read its rows";
    return -1;
  }
  DecodeRows(layout, rows.data(), count, image);
  return 0;
}

std::vector<uint8_t> XwdWrite(const XwdImage& image, int32_t bitsPerPixel, bool msbFirst) {
  const char name[] = "shot";  // with its NUL, as xwd writes it
  const uint32_t bytesPerPixel = static_cast<uint32_t>(bitsPerPixel) / 8;
  // Rounds the row up to a multiple of 4 bytes: 9 becomes 12, and 12 stays 12.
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
  // The entries get a non-zero filler, so a reader that took them for pixels would return wrong
  // colours.
  out.resize(out.size() + kColourEntrySize * h[kColours], 0xEE);
  for (int32_t y = 0; y < image.height; ++y) {
    const size_t rowStart = out.size();
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t pixel = image.At(x, y);
      for (uint32_t b = 0; b < bytesPerPixel; ++b) {
        // Low byte first gives shifts 0, 8, 16 and, for 32 bits, 24; high byte first gives them in
        // reverse. Only a 32-bit pixel reaches shift 24.
        const uint32_t shift = 8 * (msbFirst ? bytesPerPixel - 1 - b : b);
        // The unused top byte of a 32-bit pixel is what a server may leave there.
        out.push_back(shift >= 24 ? 0xA5 : static_cast<uint8_t>(pixel >> shift));
      }
    }
    out.resize(rowStart + bytesPerLine, 0);
  }
  return out;
}
