// Palettes: one entry a line, "index red green blue [exclude]", all decimal
// 0 to 255. The colour count is the highest index plus one; entries not
// named are black. Gives a "PALT" palette or an "SPLT" shared palette: both
// are the 1032-byte stored palette record.

#include <cstring>

#include "kitdriver.h"
#include "kitlines.h"
#include "kitnumber.h"
#include "zvendian.h"
#include "zvfourcc.h"
#include "zvpalette.h"
#include "zvpalettearray.h"
#include "zvspritemanager.h"

namespace {

constexpr uint32_t kPALT = ZVMakeID("PALT");
constexpr uint32_t kSPLT = ZVMakeID("SPLT");

// Verify relies on this pair: whatever is not kPALT it reads back as a shared palette.
bool Accepts(uint32_t type) { return type == kPALT || type == kSPLT; }

bool Compile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  std::vector<KitLine> lines;
  if (!KitReadLines(src.path, src.text, lines, diag)) return false;
  ZVPalette palette(ZVPalette::kMaxColors);
  for (int32_t i = 0; i < ZVPalette::kMaxColors; ++i) palette.SetRGB(i, 0, 0, 0);
  bool named[ZVPalette::kMaxColors] = {};
  // One past the highest index so far, whatever the order of the lines: a source naming only
  // entries 5 and 2 ends with 6, and entries 0, 1, 3 and 4 stay black.
  int32_t count = 0;
  for (const KitLine& l : lines) {
    auto fail = [&](const std::string& what) {
      diag = {src.path, l.line, what};
      return false;
    };
    const size_t n = l.words.size();
    // The index counts as a word, so a plain entry has four and an excluded one five. A fifth word
    // other than "exclude" is refused, not passed over.
    if (n != 4 && !(n == 5 && l.words[4].text == "exclude"))
      return fail("a palette line is: index red green blue [exclude]");
    // The check against 0 to 255 comes before v[0] is used as an index and lets the casts to
    // uint8_t below lose nothing.
    int32_t v[4];
    static const char* const kWhat[4] = {"index", "red", "green", "blue"};
    for (int k = 0; k < 4; ++k)
      if (!KitDecimal(l.words[k].text, 0, 255, v[k]))
        return fail(std::string(kWhat[k]) + " \"" + l.words[k].text + "\" is not a number from 0 to 255");
    if (named[v[0]]) return fail("entry " + std::to_string(v[0]) + " is given twice");
    named[v[0]] = true;
    palette.SetRGB(v[0], static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3]));
    if (n == 5) palette.SetRemapExclude(v[0], true);
    if (v[0] + 1 > count) count = v[0] + 1;
  }
  if (count == 0) {
    diag = {src.path, 1, "a palette needs at least one entry"};
    return false;
  }
  // The count is known only after the last line, and must be set before CopyTo for the record to
  // carry it.
  palette.SetCount(count);
  ZVPalette_Tile_Saved_Ver1 saved;
  palette.CopyTo(&saved);
  KitResource r;
  r.type = src.type;
  r.id = src.id;
  r.name = src.name;
  // The length is given because the record is binary and may hold zero bytes.
  r.bytes.assign(reinterpret_cast<const char*>(saved.bytes), ZVPalette_Tile_Saved_Ver1::kSize);
  out.push_back(std::move(r));
  return true;
}

// The palette the translator made must hold the record's count and entries.
bool SameAsRecord(const ZVPalette* p, const std::string& bytes) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
  // The record keeps its count in two little-endian bytes at offset 2 and its entries from offset
  // 8, four bytes each: entry 3 starts at byte 20.
  const int32_t count = ZVGetLE16(b + 2);
  if (!p || p->GetCount() != count) return false;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* e = p->GetEntry(i);
    // All four bytes must agree, not just the three colours.
    if (!e || std::memcmp(e, b + 8 + 4 * i, 4) != 0) return false;
  }
  return true;
}

bool Verify(const KitResource& res, const KitLookup&, KitDiag& diag) {
  const ZVPalette* p = nullptr;
  if (res.type == kPALT) {
    p = ZVPaletteManager_Load(nullptr, res.id);
  } else {
    // A shared palette comes back as an array. It must hold exactly one palette; otherwise p stays
    // null and SameAsRecord refuses it.
    ZVPaletteArray* array = ZVSpriteManager::GetPaletteArray(nullptr, res.id);
    p = array && array->GetCount() == 1 ? array->GetIndexed(0) : nullptr;
  }
  if (SameAsRecord(p, res.bytes)) return true;
  diag.what = "the palette reads back otherwise";
  return false;
}

}  // namespace

extern const KitForm kKitFormPal = {".pal", Accepts, Compile, nullptr, Verify, nullptr};
