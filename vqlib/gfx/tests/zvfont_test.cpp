// Fonts: pixel-map fonts in both stored forms and from a library, the
// checks on "FONT" resources, the translation table, and image fonts made
// from "IMAG" resources.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "font_writer.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfont.h"
#include "zvfontstate.h"
#include "zvimage.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"

namespace {

const uint32_t kFONT = ZVMakeID("FONT");
const uint32_t kIMAG = ZVMakeID("IMAG");
const uint32_t kTILE = ZVMakeID("TILE");
const uint32_t kImageFontID = ZVMakeID("fnt1");  // lowest byte 'f'
const uint32_t kOtherImageID = ZVMakeID("gnt1");

// 'A' to 'C' with advances 5, 6, 7, an undefined glyph of advance 9 and a
// character extra of 2. Glyph images are 3 columns, 4 rows.
ZVTestFontLayout AToC() {
  ZVTestFontLayout layout;
  layout.ascent = 3, layout.descent = 1, layout.charExtra = 2;
  layout.glyphs = {{'A', 5, 0, {"#..", "#..", "#..", "###"}},
                 {'B', 6, 1, {"###", "#.#", "##.", "###"}},
                 {'C', 7, -1, {".##", "#..", "#..", ".##"}}};
  layout.hasUndefined = true;
  layout.undefined = {0, 9, 0, {"###", "###", "###", "###"}};
  return layout;
}

int32_t Read(ZVFontPixelmap& font, const std::string& bytes) {
  std::istringstream text(bytes);
  ibstream in(text);
  return font.Unserialize(in);
}

// A form-2 font of count glyphs from code 0x20, each one strike column
// wide (glyph i at column i), advance 2 and left offset 3; the undefined
// glyph at column count. kern is the maximum kern.
struct Form2 {
  uint16_t count = 33;
  uint16_t first = 0x20;
  int16_t kern = -1;
  uint16_t owTLocExtra = 0;  // moves the tables' place
  uint16_t rowWords = 3;
  uint16_t height = 2;

  std::string Bytes() const {
    std::ostringstream text;
    obstream out(text);
    const uint16_t last = static_cast<uint16_t>(first + count - 1);
    const int32_t entries = count + 2;
    const int32_t strike = rowWords * 2 * height;
    out.WriteBYTE(2);
    out.Write("F2", 2);
    out.WriteWORD(1);  // the record starts right after this word
    const int32_t owOffset = 26 + strike + 2 * entries;
    const uint16_t owTLoc = static_cast<uint16_t>((owOffset - 16) / 2 + owTLocExtra);
    for (uint16_t v : {uint16_t{0x9000}, first, last, uint16_t{2}, static_cast<uint16_t>(kern), uint16_t{0xFFFF},
                       uint16_t{8}, height, owTLoc, uint16_t{4}, uint16_t{1}, uint16_t{2}, rowWords})
      out.WriteWORD(v);
    for (int32_t i = 0; i < strike; ++i) out.WriteBYTE(static_cast<uint8_t>(0xA0 + i));
    for (int32_t i = 0; i < entries; ++i) out.WriteWORD(static_cast<uint16_t>(i));  // locations
    for (int32_t i = 0; i < entries; ++i) out.WriteWORD(static_cast<uint16_t>(3 << 8 | 2));
    return text.str();
  }
};

// The byte where the first range's last code is written (form 1).
size_t FirstRangeLast(const std::string& name) { return 1 + 4 + 11 * 4 + name.size() + 1 + 2; }

}  // namespace

TEST(ZVFontPixelmap, MeasuresWithExtraTranslationAndUndefinedGlyph) {
  ZVFontPixelmap font;
  ASSERT_EQ(Read(font, ZVTestFontBytes(AToC())), 0);
  ASSERT_EQ(font.GetRangeCount(), 1);
  EXPECT_EQ(font.GetFirstChar(), 'A');
  EXPECT_EQ(font.GetLastChar(), 'C');
  const struct {
    uint16_t code;
    int32_t disp;
  } cases[] = {{'A', 5}, {'B', 6}, {'C', 7}, {'Z', 9}, {' ', 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(font.CharDisp(c.code, 0), c.disp) << c.code;
    // The character extra widens everything but the space.
    EXPECT_EQ(font.CharWidth(c.code, 0) - font.CharDisp(c.code, 0), c.code == ' ' ? 0 : 2) << c.code;
  }
  ZVLRect r;
  ASSERT_TRUE(font.CharBounds('B', &r, 0));
  EXPECT_EQ(r.left, 1 + 2);
  EXPECT_EQ(r.top, -3);
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.bottom, 1);

  const FCharTranslatePair pairs[] = {{65, 66}};
  const FCharTranslateList table{1, pairs};
  ZVFont::SetTranslationTable(&table);
  EXPECT_EQ(font.CharDisp('A', 0), 6);
  EXPECT_EQ(font.CharWidth('A', 0), 8);
  EXPECT_EQ(font.GetDrawChar('A'), 'B');
  ZVFont::SetTranslationTable(nullptr);
  EXPECT_EQ(font.CharDisp('A', 0), 5);
}

TEST(ZVFontPixelmap, WriterAndReaderAgree) {
  ZVFontPixelmap* made = ZVTestMakeFont(AToC());
  const std::string bytes = ZVTestFontBytes(*made);
  ZVFontPixelmap back;
  ASSERT_EQ(Read(back, bytes), 0);
  EXPECT_EQ(ZVTestFontBytes(back), bytes);
  EXPECT_EQ(back.GetName(), "test");
  EXPECT_EQ(back.GetStrikeDepth(), 1);
  ASSERT_NE(back._FindCharEntry('C'), nullptr);
  EXPECT_EQ(back._FindCharEntry('C')->leftOffset, -1);
  EXPECT_EQ(back._FindCharEntry('D'), nullptr);
  made->Release();
}

TEST(ZVFontPixelmap, BuildingExtendsRangesInOrder) {
  ZVFontPixelmap font;
  for (uint16_t c : {'b', 'c', 'a', 'x', 'm'}) ASSERT_NE(font._GetCharOrCreateEntry(c), nullptr);
  ASSERT_EQ(font.GetRangeCount(), 3);
  EXPECT_EQ(font.GetRange(0)->first, 'a');
  EXPECT_EQ(font.GetRange(0)->last, 'c');
  EXPECT_EQ(font.GetRange(1)->first, 'm');
  EXPECT_EQ(font.GetRange(2)->first, 'x');
  for (int32_t width : {1, 8, 17, 0}) {
    ZVFontPixelmap f;
    ASSERT_TRUE(f._CreateStrikeBuffer(width, 3));
    EXPECT_EQ(f._GetStrikeBufferRowbytes() % 2, 0) << width;
    EXPECT_GE(f._GetStrikeBufferRowbytes() * 8, width);
    EXPECT_EQ(f._GetStrikeBufferHeight(), 3);
  }
  EXPECT_FALSE(font._CreateStrikeBuffer(-1, 3));
}

TEST(ZVFontPixelmap, FormTwoDecodesItsTables) {
  ZVFontPixelmap font;
  ASSERT_EQ(Read(font, Form2().Bytes()), 0);
  ASSERT_EQ(font.GetRangeCount(), 1);
  const ZVFontRange* r = font.GetRange(0);
  EXPECT_EQ(r->first, 0x20);
  EXPECT_EQ(r->last, 0x40);
  ASSERT_EQ(r->glyphs.size(), 33u);
  EXPECT_EQ(r->glyphs[5].advance, 2);
  EXPECT_EQ(r->glyphs[5].leftOffset, 3);
  EXPECT_EQ(r->glyphs[5].strikePos, 5u);
  EXPECT_EQ(r->glyphs[5].imageWidth, 1);
  // Glyph 32 of a range of more than 32 glyphs loses its left offset.
  EXPECT_EQ(r->glyphs[31].leftOffset, 3);
  EXPECT_EQ(r->glyphs[32].leftOffset, 0);
  EXPECT_EQ(font.GetUndefinedGlyph().strikePos, 33u);
  EXPECT_EQ(font.GetUndefinedGlyph().advance, 2);
  EXPECT_EQ(font.GetCharExtra(), -1);
  EXPECT_EQ(font.GetAscent(), 4);
  EXPECT_EQ(font.GetDescent(), 1);
  EXPECT_EQ(font.GetLeading(), 2);
  EXPECT_EQ(font._GetStrikeBufferRowbytes(), 6);
  EXPECT_EQ(font._GetStrikeBufferHeight(), 2);
  EXPECT_EQ(font._GetStrikeBuffer()[7], 0xA7);
  EXPECT_EQ(font.GetName(), "F2");

  Form2 short32;
  short32.count = 32;
  ZVFontPixelmap kept;
  ASSERT_EQ(Read(kept, short32.Bytes()), 0);
  ASSERT_EQ(kept.GetRange(0)->glyphs.size(), 32u);
  EXPECT_EQ(kept.GetRange(0)->glyphs[31].leftOffset, 3);
}

TEST(ZVFontPixelmap, BadResourcesAreRefused) {
  const std::string good = ZVTestFontBytes(AToC());
  std::string backwards = good;
  backwards[FirstRangeLast("test")] = '@';  // 'C' becomes '@', below 'A'
  ZVFontPixelmap* wide = ZVTestMakeFont(AToC());
  wide->_GetCharOrCreateEntry('B')->strikePos = 14;  // 3 columns from bit 14 of a 16-bit row
  const std::string pastRow = ZVTestFontBytes(*wide);
  wide->Release();
  Form2 backwards2;
  backwards2.first = 0x41;
  backwards2.count = 0;  // last = first - 1
  Form2 tablesOut;
  tablesOut.owTLocExtra = 100;
  std::string strikeOut2 = Form2().Bytes();
  strikeOut2.resize(5 + 26 + 6);

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a range ending below its start", backwards},
      {"a strike beyond the resource", good.substr(0, good.size() - 1)},
      {"a glyph past the strike row", pastRow},
      {"form 2: a range ending below its start", backwards2.Bytes()},
      {"form 2: tables beyond the resource", tablesOut.Bytes()},
      {"form 2: a strike beyond the resource", strikeOut2},
      {"a truncated header", good.substr(0, 20)},
  };
  for (const auto& c : cases) {
    ZVFontPixelmap font;
    EXPECT_NE(Read(font, c.bytes), 0) << c.what;
    EXPECT_EQ(font.GetRangeCount(), 0) << c.what;
    EXPECT_EQ(font._GetStrikeBuffer(), nullptr) << c.what;
    EXPECT_EQ(font.CharDisp('A', 0), 0) << c.what;
  }
  // Another version loads, as an empty font whose glyphs measure nothing.
  std::string other = good;
  other[1] = 2;
  ZVFontPixelmap font;
  EXPECT_EQ(Read(font, other), 0);
  EXPECT_EQ(font.GetRangeCount(), 0);
  EXPECT_EQ(font.CharWidth('A', 0), 0);
}

// ---- fonts from a library ----------------------------------------------------------------

namespace {

// An 8-bit 2 × 2 sprite of index `value` with one palette.
std::string GlyphTile(uint8_t value) {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kSolid;
  s.width = 2, s.height = 2, s.rowBytes = 4;
  s.hotSpotX = 0, s.hotSpotY = 2;
  s.block.assign(8, value);
  s.palettes = 1;
  return ZVTestTileBytes(s);
}

// Set 0x10, one subset per code 0 to 3, each drawing sprite 1. Rectangle 1
// of subset 0 is (0, -6, 4, 2), of the others (0, -9, 5 + code, 3);
// rectangle 2 of subset 0 is (0, 1, 3, 5).
std::string GlyphImage() {
  ZVImageBuilder b;
  b.Set(0x10);
  for (int32_t code = 0; code < 4; ++code) {
    b.Subset().Frame({ZVImageBuilder::Sprite(1)});
    *b.CurrentSubset()->GetRect(1) = code == 0 ? ZVLRect{0, -6, 4, 2} : ZVLRect{0, -9, 5 + code, 3};
    if (code == 0) *b.CurrentSubset()->GetRect(2) = ZVLRect{0, 1, 3, 5};
  }
  return b.ToBytes();
}

class FontLibraryTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVFontState::InitManager(16, 16, 1);
    std::string refused = ZVTestFontBytes(AToC());
    refused[FirstRangeLast("test")] = '@';
    ZVLibBuilder b;
    b.AddEntry(kFONT, 1, "atoc", ZVTestFontBytes(AToC()));
    b.AddEntry(kFONT, 2, "refused", refused);
    b.AddEntry(kTILE, 1, "glyph", GlyphTile(16));
    b.AddEntry(kIMAG, kImageFontID, "fnt1", GlyphImage());
    b.AddEntry(kIMAG, kOtherImageID, "gnt1", GlyphImage());
    ASSERT_EQ(b.WriteFile("fonts.vrk"), 0);
    lib = ZVLibManager::Instance()->AddLibrary("fonts.vrk");
    ASSERT_NE(lib, nullptr);
  }
  void TearDown() override {
    ZVFontState::ShutdownManager();
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    TempHomeTest::TearDown();
  }
  ZVLibDataEntry* Entry(uint32_t type, uint32_t id) { return lib->FindDataEntry(type, id, ZVLIB_BY_ID); }

  ZVLibHeader* lib = nullptr;
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

}  // namespace

TEST_F(FontLibraryTest, FontResourcesLoadThroughTheirTranslator) {
  ZVFont* font = FLoadFontRef(nullptr, 1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetKind(), ZVFont::kPixelmap);
  EXPECT_EQ(font->CharDisp('C', 0), 7);
  ZVLibDataEntry* e = Entry(kFONT, 1);
  EXPECT_EQ(e->GetRefCount(), 1);
  ZVLibTranslator* t = ZVLibManager::Instance()->GetTranslator(kFONT);
  EXPECT_EQ(t->GetTotalLoaded(), static_cast<uint32_t>(e->GetDataSize()));
  EXPECT_EQ(FLoadFontRef(lib, 1), font);
  EXPECT_EQ(e->GetRefCount(), 2);
  FDisposeFontRef(font);
  FDisposeFontRef(font);
  EXPECT_EQ(e->GetData(), nullptr);
  EXPECT_EQ(t->GetTotalLoaded(), 0u);

  // A refused resource loads nothing, and its identifier is no image font.
  EXPECT_EQ(FLoadFontRef(nullptr, 2), nullptr);
  EXPECT_EQ(Entry(kFONT, 2)->GetData(), nullptr);
  EXPECT_EQ(FLoadFontRef(nullptr, 77), nullptr);
}

TEST_F(FontLibraryTest, ImageFontsComeFromImagesOfFInitialIdentifiers) {
  EXPECT_EQ(FLoadFontRef(nullptr, kOtherImageID), nullptr);
  EXPECT_EQ(FLoadFontRef(nullptr, ZVMakeID("fzzz")), nullptr);

  ZVFont* font = FLoadFontRef(nullptr, kImageFontID);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetKind(), ZVFont::kImage);
  ZVLibDataEntry* e = Entry(kIMAG, kImageFontID);
  EXPECT_EQ(e->GetDataKind(), 2);
  EXPECT_EQ(e->GetRefCount(), 1);
  // While a font holds the image, the entry is no image.
  EXPECT_EQ(ZVImage::Load(nullptr, kImageFontID), nullptr);

  FFontInfoRec info;
  font->GetInfo(&info);
  EXPECT_EQ(info.ascent, 6);  // rectangle 1 of frame 0, not the largest
  EXPECT_EQ(info.descent, 2);
  EXPECT_EQ(info.maxWidth, 8);
  EXPECT_EQ(info.leading, 1);
  EXPECT_EQ(font->GetDefaultCHExtra(), 3);
  EXPECT_EQ(font->GetLastChar(), 4);
  EXPECT_EQ(font->CharWidth(2, 0), 7);
  EXPECT_EQ(font->CharWidth(9, 0), 0);
  EXPECT_EQ(font->GetDrawChar(3), 3);
  EXPECT_EQ(font->GetDrawChar(9), 0);

  // Colours: the sprite's palette 0, with the shadow entries excluded from
  // matching; MakePalette lays the ramp over it.
  ZVPalette* own = font->GetPalette();
  ASSERT_NE(own, nullptr);
  ZVPalette sprite(256);
  ZVTestFillPalette(&sprite, 10);
  for (int32_t i : {0, 5, 200}) EXPECT_EQ(own->IndexToRGB(i), sprite.IndexToRGB(i)) << i;
  EXPECT_EQ(own->GetEntry(246)[3] & ZVPalette::kRemapExclude, 0);
  for (int32_t i = 247; i < 256; ++i) EXPECT_NE(own->GetEntry(i)[3] & ZVPalette::kRemapExclude, 0) << i;
  ZVPalette ramp(own);
  int32_t fore = -1, back = -1;
  font->MakePalette(0x80C08040u, 0x80000000u, &fore, &back, &ramp);
  EXPECT_EQ(fore, 0);
  EXPECT_EQ(back, 255);
  EXPECT_EQ(ramp.IndexToRGB(16), 0x80C08040u);
  EXPECT_EQ(ramp.IndexToRGB(0), 0x80000000u);
  // 15/16 of the way to white (93 %): C0 + 3F·93/100, 80 + 7F·93/100, ...
  EXPECT_EQ(ramp.IndexToRGB(31), 0x80FAF6F1u);
  // 8/17 of the way from black (47 %).
  EXPECT_EQ(ramp.IndexToRGB(8), 0x805A3C1Eu);
  EXPECT_EQ(ramp.IndexToRGB(40), sprite.IndexToRGB(40));

  // Glyphs are the frames: sprite index 16 draws the foreground.
  ZVOffport screen(8, 8, 3);
  std::memset(screen.GetBasePtr(), 0, static_cast<size_t>(screen.GetRowbytes()) * 8);
  {
    ZVFontState state(font, 0);
    state.SetForeColor(0x80F80000u);
    state.SetPen(3, 4);
    EXPECT_EQ(state.DrawChar(1, &screen), 6 + 3);  // the frame's width and the character extra
  }
  uint16_t v = 0;
  std::memcpy(&v, screen.GetSurfacePtr(3, 2), 2);
  EXPECT_EQ(v, 0xF800);
  std::memcpy(&v, screen.GetSurfacePtr(5, 2), 2);
  EXPECT_EQ(v, 0);

  // Giving the last reference back deletes font and image.
  FDisposeFontRef(font);
  EXPECT_EQ(e->GetData(), nullptr);
  EXPECT_EQ(ZVLibManager::Instance()->GetTranslator(kIMAG)->GetTotalLoaded(), 0u);
  ZVImage* image = ZVImage::Load(nullptr, kImageFontID);
  ASSERT_NE(image, nullptr);
  // An image in the entry is no font either.
  EXPECT_EQ(FLoadFontRef(nullptr, kImageFontID), nullptr);
  image->Release(true);
}

TEST(ZVFont, FontsMadeInCodeCountTheirHolders) {
  ZVFontPixelmap* font = ZVTestMakeFont(AToC());
  {
    ZVFontState state(font, -1);
    EXPECT_EQ(state.GetFont(), font);
  }
  // The state gave its reference back; the maker's one still holds.
  EXPECT_EQ(font->CharDisp('A', 0), 5);
  font->Release();
}
