// Glyphs: a ".glyphs" source draws a pixel-map font as text art and
// becomes a "FONT" resource of form 1 (ZVFontPixelmap::Serialize).
//
//   ascent 7            rows above the baseline
//   descent 2           rows below it
//   leading 1           extra rows between lines (default 0)
//   extra 1             the character extra (default 0)
//   char "A" 6          a glyph: the character (quoted) or its code (a
//   .###.               number), its advance and optionally its left
//   #...#               offset; then its rows, one line each: `#` ink, `.`
//   ...                 empty, ascent + descent of them, all as wide
//   undefined 6         the glyph of every code no char line gives
//   #####               (required)
//
// A glyph's rows are the lines right after its char line made of `#` and
// `.` only (blanks around them allowed); a glyph without rows has no image
// (the space). The font's name is the resource's name. Glyph images lie in
// the strike side by side in the order of the source.

#include <algorithm>
#include <map>
#include <sstream>

#include "bstream.h"
#include "kitdriver.h"
#include "kitvalues.h"
#include "zvfont.h"
#include "zvfourcc.h"

namespace {

const uint32_t kFONT = ZVMakeID("FONT");

bool Fail(KitDiag& diag, const std::string& file, int32_t line, const std::string& what) {
  diag = {file, line, what};
  return false;
}

struct Glyph {
  int32_t line = 0;
  bool undefined = false;
  uint16_t code = 0;
  uint16_t advance = 0;
  int16_t leftOffset = 0;
  std::vector<std::string> rows;
};

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool IsRow(const std::string& s) { return !s.empty() && s.find_first_not_of("#.") == std::string::npos; }

bool Number(const std::string& file, const KitLine& l, size_t i, int64_t low, int64_t high, const char* what,
            int64_t& v, KitDiag& diag) {
  std::string why;
  return KitParseNumber(l.words[i], low, high, what, v, why) || Fail(diag, file, l.line, why);
}

struct Font {
  int64_t ascent = -1, descent = -1, leading = 0, extra = 0;
  std::vector<Glyph> glyphs;  // the undefined glyph among them
};

bool ParseGlyphs(const KitSource& src, Font& font, KitDiag& diag) {
  std::vector<KitLine> lines;
  if (!KitReadLines(src.path, src.text, lines, diag)) return false;
  std::map<int32_t, const KitLine*> byNumber;
  for (const KitLine& l : lines) byNumber[l.line] = &l;
  const std::vector<std::string> raws = KitSplitRawLines(src.text);
  Glyph* open = nullptr;  // the glyph whose rows may follow
  std::map<uint16_t, int32_t> codes;
  bool haveUndefined = false;
  for (size_t n = 0; n < raws.size(); ++n) {
    const int32_t lineNo = static_cast<int32_t>(n + 1);
    const std::string row = Trim(raws[n]);
    if (open && IsRow(row)) {
      open->rows.push_back(row);
      continue;
    }
    open = nullptr;
    const auto found = byNumber.find(lineNo);
    if (found == byNumber.end()) continue;  // blank or comment
    const KitLine& l = *found->second;
    const std::string& key = l.words[0].text;
    const size_t args = l.words.size() - 1;
    int64_t* metric = key == "ascent" ? &font.ascent
                      : key == "descent" ? &font.descent
                      : key == "leading" ? &font.leading
                      : key == "extra" ? &font.extra
                                       : nullptr;
    if (metric) {
      if (!font.glyphs.empty()) return Fail(diag, src.path, lineNo, "metrics come before the glyphs");
      if (args != 1) return Fail(diag, src.path, lineNo, "\"" + key + "\" takes 1 value");
      // The strike is at most 255 rows high; leading and extra are 16-bit.
      const bool height = metric == &font.ascent || metric == &font.descent;
      if (!Number(src.path, l, 1, height ? 0 : -32768, height ? 255 : 32767, key.c_str(), *metric, diag))
        return false;
      continue;
    }
    if (key != "char" && key != "undefined") return Fail(diag, src.path, lineNo, "unknown line \"" + key + "\"");
    if (font.ascent < 0 || font.descent < 0)
      return Fail(diag, src.path, lineNo, "ascent and descent come before the glyphs");
    Glyph g;
    g.line = lineNo;
    g.undefined = key == "undefined";
    size_t at = 1;
    if (!g.undefined) {
      if (args < 1) return Fail(diag, src.path, lineNo, "\"char\" names its character");
      const KitWord& w = l.words[1];
      int64_t code = 0;
      if (w.quoted) {
        if (w.text.size() != 1) return Fail(diag, src.path, lineNo, "a quoted character is one character");
        code = static_cast<uint8_t>(w.text[0]);
      } else if (!Number(src.path, l, 1, 0, 0xFFFF, "character code", code, diag)) {
        return false;
      }
      g.code = static_cast<uint16_t>(code);
      if (codes.count(g.code))
        return Fail(diag, src.path, lineNo,
                    "character " + std::to_string(code) + " twice (first on line " + std::to_string(codes[g.code]) +
                        ")");
      codes[g.code] = lineNo;
      at = 2;
    } else if (haveUndefined) {
      return Fail(diag, src.path, lineNo, "a second undefined glyph");
    }
    haveUndefined = haveUndefined || g.undefined;
    if (args + 1 != at + 1 && args + 1 != at + 2)
      return Fail(diag, src.path, lineNo, "\"" + key + "\" takes an advance and optionally a left offset");
    int64_t advance = 0, left = 0;
    if (!Number(src.path, l, at, 0, 0xFFFF, "advance", advance, diag)) return false;
    if (args + 1 == at + 2 && !Number(src.path, l, at + 1, -32768, 32767, "left offset", left, diag)) return false;
    g.advance = static_cast<uint16_t>(advance);
    g.leftOffset = static_cast<int16_t>(left);
    font.glyphs.push_back(g);
    open = &font.glyphs.back();
  }
  if (!haveUndefined)
    return Fail(diag, src.path, lines.empty() ? 1 : lines.back().line, "the font has no undefined glyph");
  const size_t height = static_cast<size_t>(font.ascent + font.descent);
  for (const Glyph& g : font.glyphs) {
    if (!g.rows.empty() && g.rows.size() != height)
      return Fail(diag, src.path, g.line,
                  "the glyph has " + std::to_string(g.rows.size()) + " rows; ascent and descent make " +
                      std::to_string(height));
    for (size_t r = 1; r < g.rows.size(); ++r)
      if (g.rows[r].size() != g.rows[0].size())
        return Fail(diag, src.path, g.line + static_cast<int32_t>(r) + 1, "glyph rows of unequal width");
  }
  return true;
}

bool CompileGlyphs(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  Font font;
  if (!ParseGlyphs(src, font, diag)) return false;
  const int32_t height = static_cast<int32_t>(font.ascent + font.descent);
  int64_t strikeWidth = 0;
  int32_t first = 0xFFFF, last = 0, maxWidth = 0;
  for (const Glyph& g : font.glyphs) {
    strikeWidth += g.rows.empty() ? 0 : static_cast<int64_t>(g.rows[0].size());
    maxWidth = std::max<int32_t>(maxWidth, g.advance);
    if (g.undefined) continue;
    first = std::min<int32_t>(first, g.code);
    last = std::max<int32_t>(last, g.code);
  }
  if (first > last) first = last = 0;
  // Strike positions are 32-bit bit numbers and the strike's row bytes a
  // 32-bit count; far below that, a font this wide is a mistake.
  if (strikeWidth > 0xFFFF) return Fail(diag, src.path, 1, "the glyphs are more than 65535 columns wide together");
  ZVFontPixelmap* f = new ZVFontPixelmap;
  f->SetName(src.name.c_str());
  f->SetCharRange(first, last);
  f->SetMetrics(static_cast<int16_t>(font.ascent), static_cast<int16_t>(font.descent),
                static_cast<int16_t>(std::min(maxWidth, 32767)), static_cast<int16_t>(font.leading));
  f->SetCharExtra(static_cast<int32_t>(font.extra));
  bool ok = f->_CreateStrikeBuffer(static_cast<int32_t>(strikeWidth), height);
  uint8_t* strike = f->_GetStrikeBuffer();
  const int32_t rowBytes = f->_GetStrikeBufferRowbytes();
  uint32_t at = 0;
  for (const Glyph& g : font.glyphs) {
    ZVFontGlyph* out = g.undefined ? &f->GetUndefinedGlyph() : f->_GetCharOrCreateEntry(g.code);
    if (!ok || !out) {
      ok = false;
      break;
    }
    out->advance = g.advance;
    out->leftOffset = g.leftOffset;
    out->imageWidth = static_cast<uint16_t>(g.rows.empty() ? 0 : g.rows[0].size());
    out->strikePos = at;
    for (size_t y = 0; y < g.rows.size(); ++y)
      for (size_t x = 0; x < g.rows[y].size(); ++x)
        if (g.rows[y][x] == '#') {
          const uint32_t bit = at + static_cast<uint32_t>(x);
          strike[y * static_cast<size_t>(rowBytes) + bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
        }
    at += out->imageWidth;
  }
  std::ostringstream bytes;
  if (ok) {
    obstream stream(bytes);
    ok = f->Serialize(stream) == 0;
  }
  f->Release();
  if (!ok) return Fail(diag, src.path, 1, "the font could not be written");
  out.push_back(KitResource{src.type, src.id, src.name, bytes.str()});
  return true;
}

// The font as the "FONT" translator reads it.
bool VerifyGlyphs(const KitResource& res, const KitLookup&, KitDiag& diag) {
  ZVMemReadBuf buf(res.bytes.data(), res.bytes.size());
  std::istream is(&buf);
  ibstream in(is);
  ZVFontPixelmap* font = new ZVFontPixelmap;
  const bool ok = font->Unserialize(in) == 0;
  font->Release();
  if (!ok) return Fail(diag, "", 0, "the font reader refuses FONT " + KitIdText(res.id));
  return true;
}

}  // namespace

extern const KitForm kKitFormGlyphs;
const KitForm kKitFormGlyphs = {
    ".glyphs", [](uint32_t type) { return type == kFONT; }, CompileGlyphs, nullptr, VerifyGlyphs, nullptr,
};
