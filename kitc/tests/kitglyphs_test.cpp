// Glyphs: a font drawn as text art reads back through the "FONT"
// translator and draws every glyph as its art, pixel for pixel, with its
// measures; the sources the form refuses.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "kitlib_fixture.h"
#include "zvfont.h"
#include "zvfontstate.h"
#include "zvoffport.h"

namespace {

const uint32_t kFONT = ZVMakeID("FONT");
// Differs from both the ink and the 0 of a cleared cell, so untouched, cleared and inked pixels
// can be told apart.
constexpr uint16_t kPaper = 0x0841;  // what the screen holds before drawing
constexpr uint16_t kInk = 0xF800;

struct Art {
  uint16_t code;
  int32_t advance, left;
  std::vector<std::string> rows;  // empty: no image
};

// 'A' to 'C', the space and the undefined glyph, ascent 3, descent 1,
// character extra 1.
const Art kArts[] = {
    {'A', 5, 0, {".#.", "#.#", "###", "#.#"}},
    {'B', 6, 1, {"##.", "###", "#.#", "##."}},
    {'C', 5, 0, {".##", "#..", "#..", ".##"}},
    {' ', 3, 0, {}},
};
// The code 0 is a filler: Source writes this glyph under the word "undefined" and never reads its
// code.
const Art kUndefined = {0, 6, 0, {"####", "#..#", "#..#", "####"}};

std::string Source() {
  std::string s = "# a test font\nascent 3\ndescent 1\nextra 1\n\n";
  // Writes the head line, then the rows indented by two blanks, which must not count as art. The
  // left offset is left out when 0: 'B' gives char "B" 6 1, but 'A' gives char "A" 5.
  auto glyph = [&s](const std::string& head, const Art& a) {
    s += head + " " + std::to_string(a.advance) + (a.left ? " " + std::to_string(a.left) : "") + "\n";
    for (const std::string& r : a.rows) s += "  " + r + "\n";
    s += "\n";
  };
  // The space is written by its number, so both spellings of a character code get compiled.
  for (const Art& a : kArts) glyph(a.code == ' ' ? "char 32" : std::string("char \"") + char(a.code) + "\"", a);
  glyph("undefined", kUndefined);
  return s;
}

class KitGlyphsTest : public KitLibTest {
 protected:
  void SetUp() override {
    KitLibTest::SetUp();
    ZVFontState::InitManager(16, 16, 1);
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the font manager goes while the base fixture's state still
    // stands.
    ZVFontState::ShutdownManager();
    KitLibTest::TearDown();
  }
};

TEST_F(KitGlyphsTest, EachGlyphDrawsAsItsArtWithItsMeasures) {
  ASSERT_TRUE(Compile("f.glyphs", kFONT, ZVMakeID("fnt9"), Source()));
  ASSERT_NE(OpenKit(), nullptr);
  ZVFont* font = FLoadFontRef(nullptr, ZVMakeID("fnt9"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetAscent(), 3);
  EXPECT_EQ(font->GetDescent(), 1);

  struct Draw {
    uint16_t code;
    const Art* art;
  };
  // 'Z' and 0x263A have no glyph in the source and must fall back to the undefined one.
  const Draw draws[] = {{'A', &kArts[0]}, {'B', &kArts[1]}, {'C', &kArts[2]},
                        {' ', &kArts[3]}, {'Z', &kUndefined}, {0x263A, &kUndefined}};
  // The cell covers rows 3 to 6 and, at the widest advance of 6, columns 4 to 9. That leaves paper
  // on all four sides of the 16 by 10 screen, where stray drawing would show.
  constexpr int32_t kPenX = 4, kBaseline = 6;
  for (const Draw& d : draws) {
    SCOPED_TRACE(d.code);
    ZVOffport screen(16, 10, 3);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 16; ++x) std::memcpy(screen.GetSurfacePtr(x, y), &kPaper, 2);
    ZVFontState state(font, 0);
    // The red byte 0xF8 keeps its top five bits, 31, and 31 shifted left by 11 is 0xF800, the
    // value of kInk. The black back colour gives 0.
    state.SetForeColor(0x80F80000u);
    state.SetBackColor(0x80000000u);
    state.SetPen(kPenX, kBaseline);
    // DrawChar returns the bare advance, while CharWidth adds the extra of 1 except for the space:
    // 5 and 6 for 'A', 3 and 3 for the space.
    EXPECT_EQ(state.DrawChar(d.code, &screen), d.art->advance);
    EXPECT_EQ(state.CharWidth(d.code), d.art->advance + (d.code == ' ' ? 0 : 1));

    // The cell (advance wide, ascent + descent high) is cleared, the art's
    // ink drawn from the left offset plus the extra, nothing else touched.
    const int32_t inkLeft = kPenX + (d.code == ' ' ? 0 : d.art->left + 1);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        uint16_t v;
        std::memcpy(&v, screen.GetSurfacePtr(x, y), 2);
        // Screen position turned into art position. For 'B' the ink starts at 4 + 1 + 1 = 6, so
        // its three columns land on 6 to 8.
        const int32_t row = y - (kBaseline - 3), col = x - inkLeft;
        const bool inCell = x >= kPenX && x < kPenX + d.art->advance && row >= 0 && row < 4;
        // The order of the tests matters: inCell bounds row to 0 to 3, and the check for empty
        // rows comes before rows[0] is read, since the space has none.
        const bool ink = inCell && !d.art->rows.empty() && col >= 0 && col < 4 &&
                         col < static_cast<int32_t>(d.art->rows[0].size()) && d.art->rows[row][col] == '#';
        EXPECT_EQ(v, ink ? kInk : inCell ? 0 : kPaper) << x << "," << y;
      }
  }
  FDisposeFontRef(font);
}

TEST_F(KitGlyphsTest, RefusedSourcesNameTheirLine) {
  const std::string head = "ascent 2\ndescent 1\n";  // three rows a glyph
  struct Case {
    std::string text;
    int32_t line;
    const char* what;
  };
  const Case cases[] = {
      {head + "char \"A\" 4\n.#.\n##\n#.#\nundefined 4\n", 5, "unequal width"},
      {head + "char \"A\" 4\n.#.\n#.#\nundefined 4\n", 3, "rows"},
      {head + "char \"A\" 4\nchar 65 4\nundefined 4\n", 4, "twice"},
      {head + "char \"A\" 4\n", 3, "undefined"},
      {head + "undefined 4\nundefined 4\n", 4, "second undefined"},
      {"char \"A\" 4\nascent 2\n", 1, "ascent and descent"},
      {head + "char \"AB\" 4\n", 3, "one character"},
      {head + "char 65536 4\n", 3, "character code"},
      {head + "char \"A\" 70000\n", 3, "advance"},
      {head + "char \"A\"\n", 3, "advance"},
      {head + "undefined 4\nascent 3\n", 4, "before the glyphs"},
      {"ascent 256\n", 1, "ascent"},
      {head + "glyph \"A\" 4\n", 3, "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KitDiag diag;
    EXPECT_FALSE(Compile("bad.glyphs", kFONT, 1, c.text, &diag));
    EXPECT_EQ(diag.file, "bad.glyphs");
    EXPECT_EQ(diag.line, c.line);
    // Only a fragment of the message is matched, so its wording may change around these words.
    EXPECT_NE(diag.what.find(c.what), std::string::npos) << diag.what;
  }
}

}  // namespace

namespace {

// The dialogs' font of the kit tree the build made.
TEST_F(KitGlyphsTest, TheKitFontHoldsPrintableAsciiAndItsUndefinedGlyph) {
  // Reads the library from the built tree instead of compiling one, so the tree has to exist
  // before this test runs.
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary(KITC_TREE "/data/kitui.vrk"), nullptr);
  ZVFont* font = FLoadFontRef(nullptr, ZVMakeID("fnt7"));
  ASSERT_NE(font, nullptr);
  // The cast holds only for a pixelmap font, so the pointer is not used until the next line has
  // confirmed the kind.
  auto* pixmap = static_cast<ZVFontPixelmap*>(font);
  ASSERT_EQ(font->GetKind(), ZVFont::kPixelmap);
  EXPECT_EQ(font->GetFirstChar(), 32);
  EXPECT_EQ(font->GetLastChar(), 126);
  ASSERT_EQ(pixmap->GetRangeCount(), 1);  // no code left out between them
  EXPECT_EQ(pixmap->_GetStrikeBufferHeight(), font->GetAscent() + font->GetDescent());
  // Starts at 33, because the space at 32 needs no image.
  for (uint16_t c = 33; c <= 126; ++c) {
    const ZVFontGlyph* g = pixmap->_FindCharEntry(c);
    ASSERT_NE(g, nullptr) << c;
    EXPECT_GT(g->imageWidth, 0) << c;  // every printable character has an image
  }
  // 200 lies above the last character, 126. Comparing addresses shows that the lookup returns the
  // font's own undefined glyph, not a copy.
  const ZVFontGlyph* undefined = pixmap->_FindCharOrUndefEntry(200);
  EXPECT_EQ(undefined, &pixmap->GetUndefinedGlyph());
  EXPECT_GT(undefined->imageWidth, 0);
  FDisposeFontRef(font);
}

}  // namespace
