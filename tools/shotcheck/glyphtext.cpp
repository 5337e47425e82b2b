/*
 * Turns a font's text art into glyph shapes, then names the shapes found in an area of ink. Art
 * and capture go through the same trimming, so blank margins drop out and a match is plain
 * equality of rows. The map filled by the first step is what the second compares against.
 */
#include "glyphtext.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// The ink of rows cut to its smallest box; empty when there is none.
GlyphInk Trim(const GlyphInk& rows) {
  // With no ink, top stays at rows.size() and bottom at 0, so the copying loop never runs and the
  // result is empty.
  size_t top = rows.size(), bottom = 0, left = std::string::npos, right = 0;
  for (size_t y = 0; y < rows.size(); ++y) {
    const size_t first = rows[y].find('#');
    if (first == std::string::npos) continue;
    top = std::min(top, y), bottom = y + 1;
    left = std::min(left, first), right = std::max(right, rows[y].rfind('#') + 1);
  }
  GlyphInk out;
  for (size_t y = top; y < bottom; ++y) {
    std::string row = rows[y].substr(left, right - left);
    // Rows of the art may differ in length: "#" above "###" becomes "#..", as a capture would give
    // it.
    row.resize(right - left, '.');
    out.push_back(row);
  }
  return out;
}

}  // namespace

int GlyphsRead(const std::string& text, std::map<char, GlyphInk>* glyphs, std::string* error) {
  glyphs->clear();
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  bool inGlyph = false;
  char current = 0;
  bool keep = false;
  GlyphInk rows;
  // Runs at the next "char" line, at a line that is no ink row, and at the end of the text. A
  // character given twice keeps its last shape.
  auto finish = [&] {
    if (inGlyph && keep) (*glyphs)[current] = Trim(rows);
    inGlyph = false;
    rows.clear();
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("char ", 0) == 0) {
      finish();
      std::istringstream words(line.substr(5));
      std::string name;
      // Reading stops at white space, so a space has to be named by number, as in "char 32".
      words >> name;
      if (name.size() == 3 && name.front() == '"' && name.back() == '"') {
        current = name[1], keep = true;
      } else {
        char* end = nullptr;
        const long code = std::strtol(name.c_str(), &end, 10);
        if (name.empty() || *end != '\0' || code < 0) {
          *error = "line " + std::to_string(lineNumber) + ": a character named neither \"c\" nor by number";
          return -1;
        }
        // Codes from 128 up are accepted, but their rows are dropped by finish.
        current = static_cast<char>(code), keep = code < 128;
      }
      inGlyph = true;
    } else if (inGlyph && !line.empty() && line.find_first_not_of("#.") == std::string::npos) {
      rows.push_back(line);
    } else {
      finish();
    }
  }
  finish();
  return 0;
}

std::string GlyphsReadInk(const std::map<char, GlyphInk>& glyphs, int32_t width, int32_t height,
                          const std::function<bool(int32_t, int32_t)>& ink) {
  auto inked = [&](int32_t x) {
    for (int32_t y = 0; y < height; ++y)
      if (ink(x, y)) return true;
    return false;
  };
  std::string text;
  for (int32_t x = 0; x < width;) {
    if (!inked(x)) {
      ++x;
      continue;
    }
    const int32_t first = x;
    while (x < width && inked(x)) ++x;
    GlyphInk rows;
    for (int32_t y = 0; y < height; ++y) {
      std::string row;
      for (int32_t c = first; c < x; ++c) row += ink(c, y) ? '#' : '.';
      rows.push_back(row);
    }
    const GlyphInk group = Trim(rows);
    // A digit first: a number is what is read most, and another glyph
    // may share a digit's ink ('O' and '0').
    char read = '?';
    // The map runs in ascending order: '0' (48) matches first and 'O' (79) cannot replace it,
    // while a digit replaces an earlier match such as '+'.
    for (const auto& [c, glyph] : glyphs)
      if (!glyph.empty() && glyph == group && (read == '?' || (c >= '0' && c <= '9'))) read = c;
    text += read;
  }
  return text;
}
