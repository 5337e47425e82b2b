// Pixel sprites in memory: conversions between the 16-bit layouts, the
// override palette, copies and the stream form, pixel lookup and mirroring.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "prle_writer.h"
#include "tile_writer.h"
#include "zvpalette.h"
#include "zvpalettearray.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

// Builds small sprites from hand-written field records, changes or copies them, and reads them
// back to compare with values worked out by hand. The record goes through ZVTestMakeSprite.
// Results come back either through GetTilePixelValue, which sees pixels by column and row, or as
// the raw block, which also shows run headers and row padding. The tests own the sprites they make
// and free them at the end. Two tests flip global ZVSpriteManager switches and put them back,
// since later sprites would otherwise be made or copied differently.
std::vector<uint8_t> Words(const std::vector<uint16_t>& v) {
  std::vector<uint8_t> b(v.size() * 2);
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

// A solid 16-bit sprite of one row in the given layout.
ZVPixSprite* Row16(uint32_t layout, const std::vector<uint16_t>& pixels) {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kSolid;
  s.width = static_cast<int16_t>(pixels.size());
  s.height = 1;
  s.rowBytes = static_cast<int16_t>(2 * pixels.size());
  // Bit 0 selects two bytes per pixel and the layout bits are added to it, so layout 4 gives flags
  // 5.
  s.flags = static_cast<int16_t>(1 | layout);
  s.block = Words(pixels);
  return ZVTestMakeSprite(s);
}

uint16_t Pixel16(ZVPixSprite* s, int32_t x) {
  // Starting from -1 means a failed lookup comes back as 0xFFFF, and the expectation reports it as
  // well.
  int32_t v = -1;
  EXPECT_TRUE(GetTilePixelValue(s, x, 0, &v));
  return static_cast<uint16_t>(v);
}

// Lists one row from left to right with -1 for each column the lookup doesn't find. Real pixels
// here are non-negative, so gaps can't be confused with them.
std::vector<int32_t> Row(ZVPixSprite* s, int32_t y) {
  std::vector<int32_t> values;
  for (int32_t x = 0; x < s->GetWidth(); ++x) {
    int32_t v = -1;
    values.push_back(GetTilePixelValue(s, x, y, &v) ? v : -1);
  }
  return values;
}

std::vector<uint8_t> Block(ZVPixSprite* s) {
  const uint8_t* p = s->GetDataPtr();
  return std::vector<uint8_t>(p, p + s->GetDataSize());
}

}  // namespace

TEST(ZVPixSprite, ConversionsBetweenLayouts) {
  // Layout is the flag bits (4 is 5-6-5, 0 is 1-5-5-5, 8 is 4-4-4-4, 12 is HSV), while targets are
  // pixel format numbers (3, 2 and 7 for the first three). In the second case 0x0821 has green 1
  // of 63; five bits halve that to 0, so the way back gives 0x0801.
  const struct {
    const char* name;
    uint32_t layout;
    std::vector<int32_t> targets;
    std::vector<uint16_t> before, after;
    uint32_t layoutAfter;
  } cases[] = {
      {"565 to 565 changes nothing", 4, {3}, {0xFFFF, 0x0821}, {0xFFFF, 0x0821}, 4},
      {"565 through 1555 loses the low green bit", 4, {2, 3}, {0xFFFF, 0x0821, 0x07E0}, {0xFFDF, 0x0801, 0x07C0}, 4},
      {"1555 with alpha to 565", 0, {3}, {0xFFFF, 0x7C00}, {0xFFDF, 0xF800}, 4},
      {"4444 to 565", 8, {3}, {0x0FFF, 0xF000}, {0xFFFE, 0x0000}, 4},
      {"1555 to 4444", 0, {7}, {0x7FFF, 0x001F}, {0x0FFF, 0x000F}, 8},
      {"HSV is never converted again", 12, {2, 3, 7, 6}, {0x1234, 0xFFFF}, {0x1234, 0xFFFF}, 12},
      {"unknown targets change nothing", 0, {0, 1, 4, 5}, {0x7FFF}, {0x7FFF}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZVPixSprite* s = Row16(c.layout, c.before);
    // The targets run one after another on the same sprite, so a list such as {2, 3} tests a round
    // trip and its accumulated loss.
    for (int32_t t : c.targets) s->ConvertPixelFormat(t);
    for (size_t x = 0; x < c.after.size(); ++x) EXPECT_EQ(Pixel16(s, static_cast<int32_t>(x)), c.after[x]);
    EXPECT_EQ(s->GetFlags() & ZVPixSprite::kFlagLayoutMask, c.layoutAfter);
    // The reported format only tells 5-6-5 apart: the 4-4-4-4 and HSV layouts answer 2, just as
    // 1-5-5-5 does.
    EXPECT_EQ(s->GetPixFormat(), c.layoutAfter == 4 ? 3 : 2);
    delete s;
  }
}

// Packed runs convert their pixels only: headers stay, and a row of one
// empty last run is walked without touching anything.
TEST(ZVPixSprite, PackedConversionTouchesOnlyPixels) {
  ZVTestTileFields fields;
  fields.kind = ZVPixSprite::kPacked;
  fields.width = 8, fields.height = 2;
  fields.flags = 1;  // 1-5-5-5
  // Each run is given by the column after its last pixel, then its pixels. End 3 with two pixels
  // covers columns 1 and 2, and end 8 with one pixel covers column 7.
  fields.block = ZVTestPackRuns({{{3, {0xFFFF, 0x7C00}}, {8, {0x001F}}}, {{0, {}}}}, 2);
  ZVPixSprite* s = ZVTestMakeSprite(fields);
  s->ConvertPixelFormat(3);
  EXPECT_EQ(Row(s, 0), (std::vector<int32_t>{-1, 0xFFDF, 0xF800, -1, -1, -1, -1, 0x001F}));
  EXPECT_EQ(Row(s, 1), std::vector<int32_t>(8, -1));
  s->ApplyAlpha(0x80);  // 5-6-5 has no alpha
  EXPECT_EQ(Row(s, 0)[1], 0xFFDF);
  // Back in 1-5-5-5 there is an alpha bit to set, so after both calls 0xF800 has become 0xFC00:
  // full red with the top bit on.
  s->ConvertPixelFormat(2);
  s->ApplyAlpha(0x80);
  EXPECT_EQ(Row(s, 0), (std::vector<int32_t>{-1, 0xFFFF, 0xFC00, -1, -1, -1, -1, 0x801F}));
  delete s;

  // 8-bit sprites are never converted.
  fields.flags = 0;
  fields.block = ZVTestPackRuns({{{2, {5, 6}}}, {{0, {}}}}, 1);
  s = ZVTestMakeSprite(fields);
  s->ConvertPixelFormat(3);
  EXPECT_EQ(Row(s, 0)[0], 5);
  EXPECT_EQ(s->GetFlags() & ZVPixSprite::kFlagLayoutMask, 0u);
  delete s;
}

TEST(ZVPixSprite, OverridePaletteTakesOverOneReference) {
  ZVPixSprite s(ZVPixSprite::kSolid);
  ZVPalette* q = new ZVPalette();
  // A new palette counts no references, so both holders must be counted by hand. SetUsePalette
  // adds none itself; it takes over one that the caller already holds.
  q->AddRef(2);  // the sprite's and ours
  s.SetUsePalette(q);
  ZVPalette* p = new ZVPalette();
  p->AddRef(1);  // handed over
  // Replacing the override drops the sprite's reference to q, which falls from 2 to 1 and survives
  // because the test still holds it.
  s.SetUsePalette(p);
  EXPECT_EQ(q->GetRefCount(), 1);
  EXPECT_EQ(p->GetRefCount(), 1);
  EXPECT_EQ(s.GetUsePalette(), p);
  // Detached, the palette keeps its count; deallocating then drops nothing.
  EXPECT_EQ(s.DetachUsePalette(), p);
  s.DeallocUsePalette();
  EXPECT_EQ(p->GetRefCount(), 1);
  // Hands the single reference back to the sprite, so the next call can delete p and the test must
  // not.
  s.SetUsePalette(p);
  s.DeallocUsePalette();  // the last reference: deleted
  EXPECT_EQ(s.GetUsePalette(), nullptr);
  // Lowering the count to zero this way doesn't delete the palette, so the explicit delete is
  // still needed.
  q->AddRef(-1);
  delete q;
}

TEST(ZVPixSprite, StreamFormCopiesAndSizes) {
  ZVTestTileFields fields;
  fields.kind = ZVPixSprite::kPacked;
  fields.width = 6, fields.height = 2;
  fields.flags = 0x0510;  // mirrored, effect value 5
  fields.hotSpotX = -3, fields.hotSpotY = 4;
  fields.defaultKind = 8;
  fields.block = ZVTestPackRuns({{{3, {1, 2}}, {6, {3}}}, {{5, {4, 5, 6, 7, 8}}}}, 1);
  fields.palettes = 3;
  ZVPixSprite* s = ZVTestMakeSprite(fields);

  // Only the first palette is written, and the size says so.
  const std::string bytes = ZVTestTileBytes(*s);
  EXPECT_EQ(static_cast<int32_t>(bytes.size()), s->GetSerializedSize());
  // A 26-byte header, the pixel block and one palette record. The block is 28 bytes: two 4-byte
  // row offsets, three 4-byte run headers and eight pixels, which makes 1086 in total.
  EXPECT_EQ(bytes.size(), 26u + fields.block.size() + 1032u);
  EXPECT_EQ(bytes[20], 1);
  // Offset 22 holds where the palettes begin, here 26 + 28 = 54. Comparing one byte is enough only
  // while that sum stays below 256.
  EXPECT_EQ(static_cast<uint8_t>(bytes[22]), 26u + fields.block.size());

  std::istringstream in(bytes);
  ibstream stream(in);
  ZVPixSprite back(stream, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(back.GetKind(), 3);
  EXPECT_EQ(back.GetFlags(), 0x0510u);
  EXPECT_EQ(back.GetHotSpotX(), -3);
  EXPECT_EQ(back.GetHotSpotY(), 4);
  EXPECT_EQ(back.GetDefaultEffectKind(), 8);
  EXPECT_EQ(back.GetPaletteCount(), 1);
  EXPECT_EQ(back.GetPalette(0)->IndexToRGB(9), s->GetPalette(0)->IndexToRGB(9));
  EXPECT_EQ(Block(&back), fields.block);

  // A damaged block is refused by the stream form too.
  std::string bad = bytes;
  // Skips the header and the two row offsets to reach the low byte of the first run's end. The
  // value 9 lies beyond the width of 6.
  bad[26 + 8] = 9;  // the first run ends past the width
  std::istringstream badIn(bad);
  ibstream badStream(badIn);
  ZVPixSprite refused(ZVPixSprite::kSolid);
  EXPECT_FALSE(refused.Unserialize(badStream, static_cast<int32_t>(bad.size())));
  EXPECT_FALSE(refused.IsPixelDataLoaded());

  // Copies: pixels and fields; palettes copied, or shared when asked.
  for (bool shared : {false, true}) {
    ZVSpriteManager::UseSharedPalettes(shared);
    ZVPixSprite* copy = s->Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Block(copy), fields.block);
    EXPECT_EQ(copy->GetHotSpotX(), -3);
    EXPECT_EQ(copy->GetPaletteCount(), 3);
    // The array pointers must be equal exactly when sharing is on; otherwise the copy has an array
    // of its own with the same three palettes.
    EXPECT_EQ(copy->GetPaletteArray() == s->GetPaletteArray(), shared);
    EXPECT_EQ(copy->GetLibEntry(), nullptr);
    copy->Release();
  }
  ZVSpriteManager::UseSharedPalettes(false);
  // Back at one reference, which shows that releasing the sharing copy gave up its hold on the
  // array.
  EXPECT_EQ(s->GetPaletteArray()->GetRefCount(), 1);
  delete s;
}

TEST(ZVPixSprite, PixelDataInHandles) {
  ZVSpriteManager::UsePixelDataHandles(true);
  ZVTestTileFields fields;
  fields.kind = ZVPixSprite::kSolid;
  fields.width = 2, fields.height = 2, fields.rowBytes = 4;
  fields.block = {1, 2, 0, 0, 3, 4, 0, 0};
  ZVPixSprite* s = ZVTestMakeSprite(fields);
  // Switched off before the copy is made, so the handle found in the copy below must follow from
  // the source sprite and not from the global setting.
  ZVSpriteManager::UsePixelDataHandles(false);
  EXPECT_TRUE(s->IsPixelDataHandle());
  EXPECT_EQ(Row(s, 1), (std::vector<int32_t>{3, 4}));
  ZVPixSprite* copy = s->Copy();
  EXPECT_TRUE(copy->IsPixelDataHandle());
  EXPECT_EQ(Row(copy, 0), (std::vector<int32_t>{1, 2}));
  delete copy;
  delete s;
}

// ---- lookup and mirroring ---------------------------------------------------------------

TEST(ZVPixSprite, PixelLookup) {
  ZVTestTileFields fields;
  fields.kind = ZVPixSprite::kPacked;
  fields.width = 12, fields.height = 1;
  // Four pixels ending before column 10 cover columns 6 to 9, which is why the cases probe 5, 6, 9
  // and 10.
  fields.block = ZVTestPackRuns({{{10, {21, 22, 23, 24}}}}, 1);
  ZVPixSprite* s = ZVTestMakeSprite(fields);
  const struct {
    int32_t x, y;
    bool found;
    int32_t value;
  } cases[] = {{5, 0, false, 0}, {6, 0, true, 21}, {9, 0, true, 24}, {10, 0, false, 0},
               {12, 0, false, 0}, {-1, 0, false, 0}, {6, 1, false, 0}};
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(GetTilePixelValue(s, c.x, c.y, &v), c.found) << c.x << "," << c.y;
    if (c.found) {
      EXPECT_EQ(v, c.value);
    }
  }
  delete s;

  // Solid sprites answer their transparent values like any other.
  fields.kind = ZVPixSprite::kTransparent;
  // The height of 1 and the 8-bit flags carry over from the packed sprite above.
  fields.width = 2, fields.rowBytes = 4;
  fields.block = {255, 7, 0, 0};
  s = ZVTestMakeSprite(fields);
  EXPECT_EQ(Row(s, 0), (std::vector<int32_t>{255, 7}));
  delete s;
}

TEST(ZVPixSprite, MirroringPackedRuns) {
  for (int bpp : {1, 2}) {
    SCOPED_TRACE(bpp);
    ZVTestTileFields fields;
    fields.kind = ZVPixSprite::kPacked;
    fields.width = 20, fields.height = 2;
    // Gives 0 for one byte per pixel and 1 for two.
    fields.flags = static_cast<int16_t>(bpp - 1);
    fields.hotSpotX = 6;
    // The value 0x404 is cut to 4 at one byte but stays whole at two, so a mirror that moved the
    // wrong number of bytes would show. The runs cover columns 2-5 and 10-11, then an empty last
    // run reaches the width.
    fields.block = ZVTestPackRuns({{{6, {1, 2, 3, 0x404}}, {12, {5, 6}}, {20, {}}}, {{19, {7}}}}, bpp);
    ZVPixSprite* s = ZVTestMakeSprite(fields);
    const std::vector<int32_t> before0 = Row(s, 0), before1 = Row(s, 1);
    s->HFlip(true);
    EXPECT_TRUE(s->IsMirrored());
    // The hot spot becomes width minus its old value, 20 - 6 = 14, whereas a pixel in column x
    // moves to 19 - x.
    EXPECT_EQ(s->GetHotSpotX(), 14);
    // The run over 2-5 now covers 14-17, its pixels reversed.
    const std::vector<int32_t> after0 = Row(s, 0);
    EXPECT_EQ(std::vector<int32_t>(after0.begin() + 14, after0.begin() + 18),
              (std::vector<int32_t>{bpp == 1 ? 4 : 0x404, 3, 2, 1}));
    EXPECT_EQ(after0, std::vector<int32_t>(before0.rbegin(), before0.rend()));
    EXPECT_EQ(Row(s, 1), std::vector<int32_t>(before1.rbegin(), before1.rend()));

    // Already mirrored: nothing changes; unmirrored: the original bytes.
    const std::vector<uint8_t> mirrored = Block(s);
    s->HFlip(true);
    EXPECT_EQ(Block(s), mirrored);
    EXPECT_EQ(s->GetHotSpotX(), 14);
    s->HFlip(false);
    // Comparing raw bytes is stricter than comparing pixels: the run headers, row offsets and the
    // empty last run must come back too.
    EXPECT_EQ(Block(s), fields.block);
    EXPECT_EQ(s->GetHotSpotX(), 6);
    delete s;
  }

  // A row longer than the old fixed 2048-byte scratch area.
  ZVTestTileFields wide;
  wide.kind = ZVPixSprite::kPacked;
  wide.width = 3000, wide.height = 1;
  std::vector<uint16_t> pixels(3000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i & 0xFF);
  wide.block = ZVTestPackRuns({{{3000, pixels}}}, 1);
  ZVPixSprite* s = ZVTestMakeSprite(wide);
  s->HFlip(true);
  int32_t v = -1;
  EXPECT_TRUE(GetTilePixelValue(s, 0, 0, &v));
  // Column 0 now holds what was in column 2999, and 2999 & 0xFF is 183.
  EXPECT_EQ(v, 2999 & 0xFF);
  delete s;
}

TEST(ZVPixSprite, MirroringSolidSprites) {
  ZVTestTileFields fields;
  fields.kind = ZVPixSprite::kSolid;
  fields.width = 3, fields.height = 2, fields.rowBytes = 4;
  fields.hotSpotX = 1;
  // Each row is three pixels and one padding byte of 99; had the mirror used the row length
  // instead of the width, 99 would turn up in column 0.
  fields.block = {1, 2, 3, 99, 4, 5, 6, 99};
  ZVPixSprite* s = ZVTestMakeSprite(fields);
  s->HFlip(true);
  EXPECT_EQ(Row(s, 0), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(Row(s, 1), (std::vector<int32_t>{6, 5, 4}));
  EXPECT_EQ(Block(s)[3], 99);  // the row's padding stays
  EXPECT_EQ(s->GetHotSpotX(), 2);
  EXPECT_TRUE(s->IsMirrored());
  delete s;

  // Sprites of two bytes per pixel are left as they are.
  s = Row16(0, {0x1111, 0x2222});
  s->HFlip(true);
  EXPECT_EQ(Pixel16(s, 0), 0x1111);
  EXPECT_FALSE(s->IsMirrored());
  delete s;
}
