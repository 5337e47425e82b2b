// Writes seeds for fuzz_font with the font writer (ZVFontPixelmap::Serialize
// through testsupport's font_writer.h): the printable pattern font, a
// three-glyph font with an undefined glyph, kerning and a character extra,
// one of two ranges, an empty font of another version, and, built word by
// word with the stream writer, a bitmapped font record in the second form.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "font_writer.h"

namespace {

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Small() {
  ZVTestFontLayout layout;
  layout.ascent = 3, layout.descent = 1, layout.charExtra = 2, layout.leading = 1;
  layout.glyphs = {{'A', 5, 0, {"#..", "#..", "#..", "###"}},
                 {'B', 6, 1, {"###", "#.#", "##.", "###"}},
                 {'C', 7, -1, {".##", "#..", "#..", ".##"}}};
  layout.hasUndefined = true;
  layout.undefined = {0, 4, 0, {"###", "#.#", "#.#", "###"}};
  return ZVTestFontBytes(layout);
}

std::string TwoRanges() {
  ZVTestFontLayout layout;
  layout.ascent = 2, layout.descent = 2;
  layout.glyphs = {{'0', 3, 0, {"##", "##", "##", "##"}},
                 {'1', 3, 0, {".#", ".#", ".#", ".#"}},
                 {'x', 4, 0, {"#.#", ".#.", "#.#"}},
                 {'y', 4, -2, {"#.#", ".##", "..#", "##."}}};
  return ZVTestFontBytes(layout);
}

// 12 glyphs from 0x20, one strike column each, in the second form.
std::string Form2() {
  std::ostringstream text;
  obstream out(text);
  const uint16_t first = 0x20, last = 0x2B, rowWords = 1, height = 3;
  const int32_t entries = last - first + 3;
  const int32_t strike = rowWords * 2 * height;
  out.WriteBYTE(4);
  out.Write("Test", 4);
  out.WriteWORD(1);
  const uint16_t owTLoc = static_cast<uint16_t>((26 + strike + 2 * entries - 16) / 2);
  for (uint16_t v : {uint16_t{0x9000}, first, last, uint16_t{3}, uint16_t{0xFFFF}, uint16_t{0xFFFE}, uint16_t{3},
                     height, owTLoc, uint16_t{2}, uint16_t{1}, uint16_t{0}, rowWords})
    out.WriteWORD(v);
  for (int32_t i = 0; i < strike; ++i) out.WriteBYTE(static_cast<uint8_t>(0x5A ^ (i * 37)));
  for (int32_t i = 0; i < entries; ++i) out.WriteWORD(static_cast<uint16_t>(i));
  for (int32_t i = 0; i < entries; ++i) out.WriteWORD(static_cast<uint16_t>(1 << 8 | 2));
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  Write(dir + "seed_pattern", ZVTestFontBytes(ZVTestPatternFontLayout(5, 6, 2, 1)));
  Write(dir + "seed_small", Small());
  Write(dir + "seed_two_ranges", TwoRanges());
  std::string other = Small();
  other[1] = 2;  // another version: an empty font
  Write(dir + "seed_other_version", other);
  Write(dir + "seed_form2", Form2());
  return 0;
}
