// Reading text off a capture by a font's text art: the glyphs as the kit
// writes them, and ink laid out as the game draws a line (one empty column
// after each glyph).
#include "glyphtext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char kArt[] =
    "# two digits and a letter that shares the zero's ink\n"
    "ascent 3\n"
    "char \"0\" 4\n"
    "###\n"
    "#.#\n"
    "###\n"
    "\n"
    "char 49 2\n"
    ".#\n"
    ".#\n"
    ".#\n"
    "\n"
    "char \"O\" 4\n"
    "###\n"
    "#.#\n"
    "###\n"
    "\n"
    "char 32 3\n";

// The ink of the glyph rows side by side, one empty column between.
std::vector<std::string> Line(const std::vector<std::vector<std::string>>& glyphs) {
  std::vector<std::string> rows(5, "..");
  for (const auto& glyph : glyphs) {
    for (size_t y = 0; y < rows.size(); ++y)
      rows[y] += (y >= 1 && y - 1 < glyph.size() ? glyph[y - 1] : std::string(glyph[0].size(), '.')) + ".";
  }
  return rows;
}

std::string Read(const std::map<char, GlyphInk>& glyphs, const std::vector<std::string>& rows) {
  return GlyphsReadInk(glyphs, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()),
                       [&](int32_t x, int32_t y) { return rows[y][x] == '#'; });
}

TEST(GlyphText, ReadsDigitsByTheirInk) {
  std::map<char, GlyphInk> glyphs;
  std::string error;
  ASSERT_EQ(GlyphsRead(kArt, &glyphs, &error), 0) << error;
  EXPECT_EQ(glyphs.count(' '), 1u);  // a glyph without ink
  const std::vector<std::string> zero = {"###", "#.#", "###"}, one = {".#", ".#", ".#"};
  const std::vector<std::string> wide = {"####", "#..#", "####"}, touching = {"###.#", "#.#.#", "#####"};
  const struct {
    const char* what;
    std::vector<std::string> rows;
    std::string text;
  } cases[] = {
      {"a number", Line({one, zero, zero}), "100"},
      {"the digit before the letter of the same ink", Line({zero, one}), "01"},
      {"ink no glyph has", Line({one, wide}), "1?"},
      {"two glyphs that touch", Line({touching}), "?"},
      {"no ink", Line({}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(glyphs, c.rows), c.text) << c.what;
}

TEST(GlyphText, AMalformedCharacterLineIsAnError) {
  std::map<char, GlyphInk> glyphs;
  std::string error;
  EXPECT_EQ(GlyphsRead("char zero 4\n###\n", &glyphs, &error), -1);
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

}  // namespace
