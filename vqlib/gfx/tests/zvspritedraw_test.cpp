// Draw effects and the sprite blit dispatch: clipping, half size, palette
// choice, effect routines, format pairs and the blitter set-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dclip.h"
#include "prle_writer.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvblittables.h"
#include "zverror.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvpalettearray.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

constexpr uint16_t kBackground = 0x0841;
constexpr uint8_t kPadding = 250;  // an index only row padding holds

uint16_t To565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}
// Colour i of the test palette of seed s: (i, s, 255 - i).
uint16_t Colour(int32_t i, int32_t seed = 10) {
  return To565(static_cast<uint32_t>(i), static_cast<uint32_t>(seed), static_cast<uint32_t>(255 - i));
}

// A w × h sprite of each kind with index (x + 3·y) % 240 + 1 at (x, y);
// solid rows carry padding; the transparent and packed kinds leave every
// pixel with x + y divisible by 5 out (index 255 in the transparent rows).
ZVPixSprite* Pattern(int32_t kind, int16_t w, int16_t h, int16_t hotX, int16_t hotY) {
  ZVTestTileFields s;
  s.kind = static_cast<int16_t>(kind);
  s.width = w, s.height = h, s.hotSpotX = hotX, s.hotSpotY = hotY;
  s.palettes = 1;
  std::vector<int32_t> grid;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      grid.push_back(kind != ZVPixSprite::kSolid && (x + y) % 5 == 0 ? -1 : (x + 3 * y) % 240 + 1);
  if (kind == ZVPixSprite::kPacked) {
    s.block = ZVTestPackGrid(grid, w, h, 1);
  } else {
    s.rowBytes = static_cast<int16_t>(w + 3);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int32_t v = grid[static_cast<size_t>(y * w + x)];
        s.block.push_back(static_cast<uint8_t>(v < 0 ? 255 : v));
      }
      s.block.insert(s.block.end(), 3, kPadding);
    }
  }
  return ZVTestMakeSprite(s);
}

// The sprite's index at (x, y), or -1 where it is transparent.
int32_t IndexAt(int32_t kind, int32_t x, int32_t y) {
  return kind != ZVPixSprite::kSolid && (x + y) % 5 == 0 ? -1 : (x + 3 * y) % 240 + 1;
}

class SpriteDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
  }
  void TearDown() override {
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
  }
  static void Clear(ZVOffport& o, uint16_t v = kBackground) {
    for (int32_t y = 0; y < o.GetHeight(); ++y)
      for (int32_t x = 0; x < o.GetWidth(); ++x) std::memcpy(o.GetSurfacePtr(x, y), &v, 2);
  }
  static uint16_t At(const ZVOffport& o, int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
    return v;
  }
  static std::vector<uint16_t> Pixels(const ZVOffport& o) {
    std::vector<uint16_t> all;
    for (int32_t y = 0; y < o.GetHeight(); ++y)
      for (int32_t x = 0; x < o.GetWidth(); ++x) all.push_back(At(o, x, y));
    return all;
  }
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

}  // namespace

// ---- draw effects -------------------------------------------------------------------------

TEST(ZVDrawEffect, SpriteDefaults) {
  const struct {
    uint32_t defaultKind;
    int32_t flagValue;
    ZVDrawEffect base;
    int32_t kind, parameter;
  } cases[] = {
      {8, 10, ZVDrawEffect(), 8, 0},   {8, 1, ZVDrawEffect(), 8, -9},    {8, 0, ZVDrawEffect(), 8, 0},
      {8, 20, ZVDrawEffect(), 8, 10},  {8, 25, ZVDrawEffect(), 8, 10},   {8, 31, ZVDrawEffect(), 8, 10},
      {5, 12, ZVDrawEffect(), 5, 8},   {5, 4, ZVDrawEffect(), 5, 3},     {5, 0, ZVDrawEffect(-1, 3, nullptr), 5, 3},
      {5, 12, ZVDrawEffect(3, 7, nullptr), 3, 7},  // a kind of its own keeps the base's parameter
      {2, 7, ZVDrawEffect(255, 4, nullptr), 2, 4},
  };
  for (const auto& c : cases) {
    ZVTestTileFields fields;
    fields.defaultKind = c.defaultKind;
    fields.flags = static_cast<int16_t>(c.flagValue << 8);
    ZVPixSprite* s = ZVTestMakeSprite(fields);
    const ZVDrawEffect e(s, &c.base, -1);
    EXPECT_EQ(e.kind, c.kind) << c.defaultKind << "/" << c.flagValue;
    EXPECT_EQ(e.parameter, c.parameter) << c.defaultKind << "/" << c.flagValue;
    delete s;
  }
  ZVPalette p;
  const ZVDrawEffect given(3, 9, &p);
  const ZVDrawEffect copied(nullptr, &given, -1);
  EXPECT_EQ(copied.palette, &p);
  EXPECT_EQ(copied.parameter, 9);
}

using ZVDrawEffectDeathTest = TempHomeTest;

TEST_F(ZVDrawEffectDeathTest, DefaultWithoutASpriteIsFatal) {
  EXPECT_EXIT(ZVDrawEffect(nullptr, nullptr, -1), ::testing::ExitedWithCode(255), "file zvdraweffect");
}

// ---- the dispatch ---------------------------------------------------------------------------

// Every kind at places that cut it on each side: what is drawn equals the
// sprite read at (x - left, y - top) where it lies inside the clip.
TEST_F(SpriteDrawTest, ClippingMatchesAPlainModel) {
  ZVOffport o(24, 16, 3);
  const ZVLRect clip{2, 1, 20, 14};
  const struct {
    int32_t x, y;
  } places[] = {{6, 4}, {16, 4}, {17, 4}, {2, 2}, {-3, 2}, {5, -1}, {5, -3}, {10, 12}, {20, 4}, {-20, 2}};
  for (int32_t kind : {1, 2, 3}) {
    ZVPixSprite* s = Pattern(kind, 6, 5, 2, 1);
    for (const auto& p : places) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " at " << p.x << "," << p.y);
      Clear(o);
      const ZVDrawEffect plain(0, 0, nullptr);
      s->Draw(&o, p.x, p.y, &clip, &plain, 1);
      const int32_t left = p.x - 2, top = p.y - 1;
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) {
          const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
          const bool inSprite = x >= left && x < left + 6 && y >= top && y < top + 5;
          const int32_t index = inClip && inSprite ? IndexAt(kind, x - left, y - top) : -1;
          ASSERT_EQ(At(o, x, y), index < 0 ? kBackground : Colour(index)) << x << "," << y;
        }
    }
    delete s;
  }
}

// Half size: the hot spot and size halve, and every second pixel of every
// second row is drawn, for solid rows as for packed runs.
TEST_F(SpriteDrawTest, HalfSizeTakesEverySecondPixelOfEverySecondRow) {
  ZVOffport o(200, 200, 3);
  for (int32_t kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    ZVPixSprite* s = Pattern(kind, 40, 30, 10, 6);
    Clear(o);
    ZVDrawEffect half(0, 0, nullptr);
    half.scale = 1;
    s->Draw(&o, 100, 100, nullptr, &half, 1);
    for (int32_t y = 90; y < 120; ++y)
      for (int32_t x = 90; x < 120; ++x) {
        const bool inside = x >= 95 && x < 115 && y >= 97 && y < 112;
        const int32_t index = inside ? IndexAt(kind, 2 * (x - 95), 2 * (y - 97)) : -1;
        ASSERT_EQ(At(o, x, y), index < 0 ? kBackground : Colour(index)) << x << "," << y;
      }
    // Scales other than full and half draw nothing.
    Clear(o);
    half.scale = 2;
    s->Draw(&o, 100, 100, nullptr, &half, 1);
    EXPECT_EQ(At(o, 100, 100), kBackground);
    delete s;
  }
}

// The drawing palette: override, else the effect's, else the sprite's own
// of the effect's index; with none nothing is drawn and a warning logged.
TEST_F(SpriteDrawTest, PaletteChoice) {
  static std::string logged;
  logged.clear();
  SetExternalErrLog([](const char* text) { logged += text; });
  const uint32_t savedLevel = GLErrLogLevel;
  GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL | GLERRLOG_WARNINGS;

  ZVOffport o(1, 1, 3);
  ZVPalette* effectPalette = new ZVPalette();
  ZVTestFillPalette(effectPalette, 100);
  const struct {
    const char* name;
    int32_t ownPalettes;
    bool override, effect;
    int32_t index;
    uint16_t drawn;
  } cases[] = {
      {"override first", 2, true, true, 1, Colour(4 + 3, 200)},
      {"then the effect's", 2, false, true, 1, Colour(4, 100)},
      {"then the sprite's own of the index", 2, false, false, 1, Colour(4, 20)},
      {"an index it lacks", 1, false, false, 1, kBackground},
      {"none at all", 0, false, false, 0, kBackground},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZVTestTileFields fields;
    fields.width = 1, fields.height = 1, fields.rowBytes = 4;
    fields.block = {4, 0, 0, 0};
    fields.palettes = c.ownPalettes;
    ZVPixSprite* s = ZVTestMakeSprite(fields);
    if (c.override) {
      ZVPalette* mine = new ZVPalette();
      ZVTestFillPalette(mine, 200);
      // Shifted by three, so the override shows.
      for (int32_t i = 0; i < 250; ++i) mine->SetRGB(i, static_cast<uint8_t>(i + 3), 200, static_cast<uint8_t>(252 - i));
      mine->AddRef(1);
      s->SetUsePalette(mine);
    }
    ZVDrawEffect e(0, 0, c.effect ? effectPalette : nullptr);
    e.paletteIndex = c.index;
    Clear(o);
    logged.clear();
    s->Draw(&o, 0, 0, nullptr, &e, 1);
    EXPECT_EQ(At(o, 0, 0), c.drawn);
    EXPECT_EQ(logged.find("Attempt to do 816 blit without a palette") != std::string::npos,
              c.drawn == kBackground);
    delete s;
  }
  GLErrLogLevel = savedLevel;
  SetExternalErrLog(nullptr);
  delete effectPalette;
}

// scratchFlag 0 collapses the sprite's palette in place; otherwise a copy
// is converted. A remap draws the sprite's colours matched in the chosen
// palette; a range palette replaces its range.
TEST_F(SpriteDrawTest, PaletteConversionRemapAndRange) {
  ZVOffport o(3, 1, 3);
  ZVTestTileFields fields;
  fields.width = 3, fields.height = 1, fields.rowBytes = 4;
  fields.block = {1, 2, 3, 0};
  fields.palettes = 1;
  ZVPixSprite* s = ZVTestMakeSprite(fields);
  const ZVDrawEffect plain(0, 0, nullptr);
  s->Draw(&o, 0, 0, nullptr, &plain, 1);
  EXPECT_EQ(s->GetPalette(0)->GetFormat(), ZVPalette::kFormatRGB);
  s->Draw(&o, 0, 0, nullptr, &plain, 0);
  EXPECT_EQ(s->GetPalette(0)->GetFormat(), ZVPalette::kFormat565);
  EXPECT_EQ(At(o, 1, 0), Colour(2));
  delete s;

  s = ZVTestMakeSprite(fields);
  ZVPalette target(4);
  target.SetRGB(0, 0, 0, 0);
  target.SetRGB(1, 0, 0, 255);  // nearest to every (i, 10, 255 - i) for small i
  target.SetRGB(2, 255, 0, 0);
  target.SetRGB(3, 255, 255, 255);
  ZVDrawEffect remap(0, 0, &target);
  remap.remap = 1;
  s->Draw(&o, 0, 0, nullptr, &remap, 0);
  EXPECT_EQ(At(o, 0, 0), 0x001F);
  EXPECT_EQ(s->GetPalette(0)->GetFormat(), ZVPalette::kFormatRGB);  // remapped in the scratch palette

  ZVPalette range;
  ZVTestFillPalette(&range, 252);
  ZVDrawEffect ranged(0, 0, nullptr);
  ranged.rangePalette = &range;
  ranged.rangeFirst = 2, ranged.rangeLast = 2;
  s->Draw(&o, 0, 0, nullptr, &ranged, 1);
  EXPECT_EQ(At(o, 0, 0), Colour(1));
  EXPECT_EQ(At(o, 1, 0), Colour(2, 252));
  EXPECT_EQ(At(o, 2, 0), Colour(3));
  delete s;
}

// Each effect column reaches its routine: the draw equals the routine run
// by hand on the same runs, colours and destination.
TEST_F(SpriteDrawTest, EffectsReachTheirRoutines) {
  ZVTestTileFields fields;
  fields.kind = ZVPixSprite::kPacked;
  fields.width = 8, fields.height = 2;
  fields.palettes = 1;
  fields.block = ZVTestPackRuns({{{5, {10, 20, 30, 40}}, {8, {250, 251}}}, {{8, {60, 200, 248, 249, 250, 100, 7, 8}}}}, 1);
  for (int32_t format : {2, 3}) {
    ZVPixSprite* s = ZVTestMakeSprite(fields);
    ZVPalette colours(s->GetPalette(0));
    colours.CollapseToPixFormat(format);
    const struct {
      int32_t kind, parameter;
      ZVPRBlit816Proc plain;
      ZVPRBlit816TProc perColour;
      int32_t level;
    } cases[] = {
        {0, 0, BPRCopy816, nullptr, 0},
        {1, 0, BPR2Copy816, nullptr, 0},
        {5, 3, format == 2 ? BPR6Copy816a : BPR6Copy816b, nullptr, 3},
        {7, 0, BPR7Copy816, nullptr, 0},
        {8, -4, nullptr, format == 2 ? BPR8Copy816a : BPR8Copy816b, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "format " << format << " effect " << c.kind);
      ZVOffport drawn(8, 2, format), model(8, 2, format);
      Clear(drawn, 0x4210);
      Clear(model, 0x4210);
      const uint32_t* before = pt16PercentTable;
      const ZVDrawEffect e(c.kind, c.parameter, nullptr);
      s->Draw(&drawn, 0, 0, nullptr, &e, 1);
      EXPECT_EQ(pt16PercentTable, before);  // the level in force is back
      pt16PercentTable = ZVPercentTable16(c.level);
      if (c.plain) {
        c.plain(s->GetDataPtr(), 0, 0, 2, 8, colours.GetColorArray(), model.GetBasePtr(), model.GetRowbytes());
      } else {
        c.perColour(s->GetDataPtr(), 0, 0, 2, 8, colours.GetColorArray(), colours.GetTransparencyIndexTable(c.parameter),
                    model.GetBasePtr(), model.GetRowbytes());
      }
      pt16PercentTable = before;
      EXPECT_EQ(Pixels(drawn), Pixels(model));
      EXPECT_NE(Pixels(drawn), std::vector<uint16_t>(16, 0x4210));
    }
    // Kinds past 8 draw nothing.
    ZVOffport none(8, 2, format);
    Clear(none, 0x4210);
    const ZVDrawEffect nine(9, 0, nullptr);
    s->Draw(&none, 0, 0, nullptr, &nine, 1);
    EXPECT_EQ(Pixels(none), std::vector<uint16_t>(16, 0x4210));
    delete s;
  }
}

TEST_F(SpriteDrawTest, DarkenMakesThePalettesFirst) {
  ZVOffport o(1, 1, 3);
  ZVTestTileFields fields;
  fields.width = 1, fields.height = 1, fields.rowBytes = 4;
  fields.block = {200, 0, 0, 0};
  fields.palettes = 1;
  ZVPixSprite* s = ZVTestMakeSprite(fields);
  ZVDrawEffect e(0, 0, nullptr);
  e.darken = 1, e.darkenLevel = 30, e.paletteIndex = ZVSpriteManager::GetMaxDarkendPalettes() - 1;
  s->Draw(&o, 0, 0, nullptr, &e, 1);
  EXPECT_EQ(s->GetPaletteCount(), ZVSpriteManager::GetMaxDarkendPalettes());
  const uint16_t darkest = At(o, 0, 0);
  EXPECT_LT(darkest >> 11, Colour(200) >> 11);
  delete s;
}

// Format pairs: 16-bit sprites are converted to the surface's layout first;
// pairs without a blitter draw nothing.
TEST_F(SpriteDrawTest, FormatPairs) {
  ZVTestTileFields fields;
  fields.width = 2, fields.height = 1, fields.rowBytes = 4, fields.flags = 1;  // 1-5-5-5
  const uint16_t px[2] = {0x7C00, 0x001F};
  fields.block.resize(4);
  std::memcpy(fields.block.data(), px, 4);
  ZVPixSprite* s = ZVTestMakeSprite(fields);
  ZVOffport o(2, 1, 3);
  Clear(o);
  const ZVDrawEffect plain(0, 0, nullptr);
  s->Draw(&o, 0, 0, nullptr, &plain, 1);
  EXPECT_EQ(At(o, 0, 0), 0xF800);
  EXPECT_EQ(At(o, 1, 0), 0x001F);
  EXPECT_EQ(s->GetPixFormat(), 3);

  EXPECT_EQ(ZVBlitter_GetBlitIndex(2, 4), kZVNoBlitter);
  EXPECT_EQ(ZVBlitter_GetBlitIndex(-1, 3), kZVNoBlitter);
  EXPECT_EQ(ZVBlitter_GetBlitIndex(3, 8), kZVNoBlitter);
  EXPECT_EQ(ZVBlitter_GetBlitIndex(7, 3), 11);
  ZVOffport deep(2, 1, 4);
  std::memset(deep.GetBasePtr(), 0x5A, 8);
  s->Draw(&deep, 0, 0, nullptr, &plain, 1);
  EXPECT_EQ(deep.GetBasePtr()[0], 0x5A);
  ZVOffport movie(2, 1, -1);
  s->Draw(&movie, 0, 0, nullptr, &plain, 1);  // no pixels: nothing
  delete s;

  // An 8-bit sprite into an 8-bit offport needs no palette.
  ZVTestTileFields eight;
  eight.width = 2, eight.height = 1, eight.rowBytes = 4;
  eight.block = {7, 9, 0, 0};
  s = ZVTestMakeSprite(eight);
  ZVOffport indexes(2, 1, 1);
  std::memset(indexes.GetBasePtr(), 0, 4);
  s->Draw(&indexes, 0, 0, nullptr, &plain, 1);
  EXPECT_EQ(indexes.GetBasePtr()[1], 9);
  delete s;
}

// The blitter set-up builds its tables once and frees them all.
TEST_F(SpriteDrawTest, SetUpAndShutDown) {
  EXPECT_TRUE(ZVBlitter_IsInitialized());
  EXPECT_NE(glScratch, nullptr);
  EXPECT_NE(gpScratchPalette, nullptr);
  EXPECT_NE(pt16PercentTableBase, nullptr);
  ASSERT_NE(gpPixel16SplitLookupTable, nullptr);
  EXPECT_EQ(gpPixel16SplitLookupTable->levels, 31);
  EXPECT_NE(g816LargeDarknessPercentTables[7], nullptr);
  EXPECT_EQ(ZVBlitter_GetColorModel(), 1);
  PushDClip();  // the clip stack exists
  PopDClip();
  ZVBlitter_Init(0, 2);  // once only: the model stays
  EXPECT_EQ(ZVBlitter_GetColorModel(), 1);
  ZVBlitter_SetColorModel(3);
  EXPECT_EQ(ZVBlitter_GetColorModel(), 3);
  ZVBlitter_SetColorModel(9);
  EXPECT_EQ(ZVBlitter_GetColorModel(), 1);
  ZVBlitter_Shutdown();
  EXPECT_FALSE(ZVBlitter_IsInitialized());
  EXPECT_EQ(glScratch, nullptr);
  EXPECT_EQ(gpScratchPalette, nullptr);
  EXPECT_EQ(gpPixel16SplitLookupTable, nullptr);
  EXPECT_EQ(pt16PercentTableBase, nullptr);
  ZVBlitter_Init(0, 0);  // for TearDown
}

// A sprite left of the clip is not even locked: a deferred sprite keeps
// its pixels unread.
class SpriteDrawResourceTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVLibManager_InitCommonProcessing();
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
};

TEST_F(SpriteDrawResourceTest, ASpriteOutsideTheClipIsNotLoaded) {
  ZVPixSprite* pattern = Pattern(ZVPixSprite::kPacked, 6, 5, 0, 0);
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("TILE"), 1, "p", ZVTestTileBytes(*pattern));
  delete pattern;
  ASSERT_EQ(b.WriteFile("draw.vrk"), 0);
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("draw.vrk"), nullptr);
  ZVPixSprite* s = ZVSpriteManager::LoadPix(nullptr, 1, true);
  ASSERT_NE(s, nullptr);
  ZVOffport o(20, 20, 1);
  const ZVLRect clip{10, 0, 20, 20};
  const ZVDrawEffect plain(0, 0, nullptr);
  s->Draw(&o, 4, 0, &clip, &plain, 1);  // right edge at the clip's left
  EXPECT_FALSE(s->IsPixelDataLoaded());
  s->Draw(&o, 5, 0, &clip, &plain, 1);
  EXPECT_TRUE(s->IsPixelDataLoaded());
}
