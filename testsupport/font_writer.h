#pragma once
// Pixel-map fonts for tests, seeds and benchmarks: a font built in memory
// from glyph pictures (rows of '#' for set pixels, anything else clear),
// and its "FONT" resource bytes as ZVFontPixelmap::Serialize writes them
// (form 1, the form ZVLibBuilder puts in a library).
//
//   ZVTestFontLayout layout;
//   layout.ascent = 3, layout.descent = 1;
//   layout.glyphs.push_back({'A', 4, 0, {"#..", "###", "#.#", "#.#"}});
//   std::string bytes = ZVTestFontBytes(layout);
//
// Glyph images are laid side by side in the strike in the order given;
// rows run from the top of the cell (ascent + descent rows high; missing
// rows are clear).

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "zvfont.h"

struct ZVTestGlyph {
  uint16_t code = 0;
  uint16_t advance = 0;
  int16_t leftOffset = 0;
  std::vector<std::string> rows;  // the image, top row first
};

struct ZVTestFontLayout {
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t leading = 0;
  int32_t charExtra = 0;
  std::string name = "test";
  std::vector<ZVTestGlyph> glyphs;
  bool hasUndefined = false;
  ZVTestGlyph undefined;  // its code is not used
};

// A new font (not cache-owned, one reference: give it back with Release).
inline ZVFontPixelmap* ZVTestMakeFont(const ZVTestFontLayout& layout) {
  auto* font = new ZVFontPixelmap;
  const int32_t height = layout.ascent + layout.descent;
  auto widthOf = [](const ZVTestGlyph& g) {
    size_t w = 0;
    for (const std::string& r : g.rows) w = std::max(w, r.size());
    return static_cast<int32_t>(w);
  };
  int32_t strikeWidth = 0, maxWidth = 0, first = 0xFFFF, last = 0;
  for (const ZVTestGlyph& g : layout.glyphs) {
    strikeWidth += widthOf(g);
    maxWidth = std::max<int32_t>(maxWidth, g.advance);
    first = std::min<int32_t>(first, g.code);
    last = std::max<int32_t>(last, g.code);
  }
  if (layout.hasUndefined) strikeWidth += widthOf(layout.undefined);
  if (layout.glyphs.empty()) first = 0;
  font->SetName(layout.name.c_str());
  font->SetCharRange(first, last);
  font->SetMetrics(layout.ascent, layout.descent, static_cast<int16_t>(maxWidth), layout.leading);
  font->SetCharExtra(layout.charExtra);
  font->_CreateStrikeBuffer(strikeWidth, height);
  uint8_t* strike = font->_GetStrikeBuffer();
  const int32_t rowBytes = font->_GetStrikeBufferRowbytes();
  uint32_t at = 0;
  auto place = [&](const ZVTestGlyph& g, ZVFontGlyph* out) {
    out->advance = g.advance;
    out->leftOffset = g.leftOffset;
    out->imageWidth = static_cast<uint16_t>(widthOf(g));
    out->strikePos = at;
    for (int32_t y = 0; y < height && y < static_cast<int32_t>(g.rows.size()); ++y)
      for (size_t x = 0; x < g.rows[static_cast<size_t>(y)].size(); ++x)
        if (g.rows[static_cast<size_t>(y)][x] == '#') {
          const uint32_t bit = at + static_cast<uint32_t>(x);
          strike[static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
        }
    at += out->imageWidth;
  };
  for (const ZVTestGlyph& g : layout.glyphs) place(g, font->_GetCharOrCreateEntry(g.code));
  if (layout.hasUndefined) place(layout.undefined, &font->GetUndefinedGlyph());
  return font;
}

// The form-1 resource bytes of a font.
inline std::string ZVTestFontBytes(const ZVFontPixelmap& font) {
  std::ostringstream bytes;
  obstream out(bytes);
  font.Serialize(out);
  return bytes.str();
}

inline std::string ZVTestFontBytes(const ZVTestFontLayout& layout) {
  ZVFontPixelmap* font = ZVTestMakeFont(layout);
  std::string bytes = ZVTestFontBytes(*font);
  font->Release();
  return bytes;
}

// A font with every code from 32 to 126: the space `width` wide and empty;
// every other glyph `width` columns, advance width + 1, full height
// (ascent + descent), its rows a pattern of the code so glyphs differ.
inline ZVTestFontLayout ZVTestPatternFontLayout(int32_t width, int16_t ascent, int16_t descent, int32_t charExtra = 0) {
  ZVTestFontLayout layout;
  layout.ascent = ascent;
  layout.descent = descent;
  layout.charExtra = charExtra;
  layout.name = "pattern";
  for (uint16_t c = 32; c <= 126; ++c) {
    ZVTestGlyph g;
    g.code = c;
    g.advance = static_cast<uint16_t>(c == 32 ? width : width + 1);
    if (c != 32)
      for (int32_t y = 0; y < ascent + descent; ++y) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) row.push_back(((c * 7 + x * 3 + y * 5) % 4) ? '#' : '.');
        g.rows.push_back(row);
      }
    layout.glyphs.push_back(g);
  }
  return layout;
}
