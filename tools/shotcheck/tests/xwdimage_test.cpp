// The capture reader against captures written here, in both pixel sizes and
// byte orders, and the faults of a short or foreign file.
#include "xwdimage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <tuple>

namespace {

// Odd width, so 24-bit rows carry padding; every channel distinct.
XwdImage Sample() {
  XwdImage image;
  // Three 24-bit pixels take 9 bytes, so XwdWrite stores each row as 12 and the reader must step
  // by the stored line length, not by 3 * width.
  image.width = 3;
  image.height = 2;
  image.pixels = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xA0B0C0, 0x010203};
  return image;
}

TEST(XwdImageTest, ReadsWhatTheServerWrites) {
  for (auto [bits, msb] : {std::tuple{32, true}, {32, false}, {24, true}, {24, false}}) {
    SCOPED_TRACE(testing::Message() << bits << " bits, msb first " << msb);
    XwdImage read;
    std::string error;
    ASSERT_EQ(XwdRead(XwdWrite(Sample(), bits, msb), &read, &error), 0) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.pixels, Sample().pixels);
    // Column 1 of row 1 is pixels[1 * 3 + 1], the fifth entry.
    EXPECT_EQ(read.At(1, 1), 0xA0B0C0u);
  }
}

TEST(XwdImageTest, ReadsRowsOfAFile) {
  const std::string path = testing::TempDir() + "xwdimage_rows.xwd";
  const std::vector<uint8_t> bytes = XwdWrite(Sample(), 24, false);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const struct {
    int32_t first, count;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {1, 1, {0x0000FF, 0xA0B0C0, 0x010203}},
      {0, 5, Sample().pixels},  // clipped to the image
      {-1, 2, {0x102030, 0xFF0000, 0x00FF00}},
      {2, 1, {}},
  };
  // The case from row -1 asks for rows -1 and 0, and only row 0 exists. The case from row 2 starts
  // below the image and still succeeds, with the width set and no pixels.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rows from " << c.first << ", " << c.count);
    XwdImage read;
    std::string error;
    ASSERT_EQ(XwdReadFileRows(path, c.first, c.count, &read, &error), 0) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.pixels, c.pixels);
  }
  // A file cut in the middle of its rows is refused, whichever rows are asked.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 2);
  XwdImage read;
  std::string error;
  // Row 0 is whole in the cut file, but the declared size of all rows is compared with the file
  // length before any row is read.
  EXPECT_EQ(XwdReadFileRows(path, 0, 1, &read, &error), -1);
  std::remove(path.c_str());
}

TEST(XwdImageTest, RefusesShortAndForeignCaptures) {
  const std::vector<uint8_t> good = XwdWrite(Sample(), 32, true);
  // Overwrites one header word, high byte first, in a copy of the good capture: withWord(1, 6)
  // turns bytes 4 to 7 into 0, 0, 0, 6.
  auto withWord = [&](size_t word, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    for (int b = 0; b < 4; ++b) bytes[4 * word + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
    return bytes;
  };
  // The patched captures each break one header rule and leave the other words valid. For example,
  // a line length of 8 is too short for three 4-byte pixels, which need 12.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
      {"cut in the last row", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"version 6", withWord(1, 6)},
      {"XY pixmap", withWord(2, 1)},
      {"palette visual", withWord(13, 3)},
      {"16 bits per pixel", withWord(11, 16)},
      {"rows too short", withWord(12, 8)},
      {"huge width", withWord(4, 0xFFFFFFFF)},
      {"zero height", withWord(5, 0)},
      {"colour entries past the end", withWord(19, 0x10000000)},
      {"header size past the end", withWord(0, 0xFFFFFF00)},
      {"split red mask", withWord(14, 0xF0F000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XwdImage read;
    std::string error;
    EXPECT_EQ(XwdRead(c.bytes, &read, &error), -1);
    EXPECT_FALSE(error.empty());
    // XwdRead clears the image before it checks anything, so a refusal cannot leave old pixels
    // behind.
    EXPECT_TRUE(read.pixels.empty());
  }
}

}  // namespace
