// Drawing isometric units: which parts a draw takes, where sprites land at
// the view's scale and scroll, fog darkening, remap palettes by number,
// player colours, the selection brackets, and the draw effect's palette
// cache and stored form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bstream.h"
#include "dclip.h"
#include "gedraweffect.h"
#include "geplayercolors.h"
#include "isogameview.h"
#include "isogenunit.h"
#include "log_capture.h"
#include "playercolors_fixture.h"
#include "unitimg_fixture.h"
#include "zvcolor.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvspritemanager.h"

namespace unitimg {
namespace {

constexpr int32_t kW = 160, kH = 120;
constexpr uint16_t kBackground = 0x0841;
constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
// The 8-bit sprites' pixel value; their palette gives it (100, 10, 155).
constexpr uint8_t kIndex = 100;
constexpr uint32_t kOwnRGB = 0x80640A9Bu;

// The unit's protected state the draw reads, reached through pointers to
// members (the one legal way in from outside).
struct UnitAccess : IsoGenUnit {
  static int32_t* Visibility(GenUnit* u) { return u->*(&UnitAccess::mVisibility); }
  static GenObject& Object(GenUnit* u) { return u->*(&UnitAccess::mObject); }
  static ZVLRect& Selection(IsoGenUnit* u) { return u->*(&UnitAccess::mSelectionRect); }
};

class UnitDrawTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    GEDrawEffect::ReleaseStatic();
    port = std::make_unique<ZVOffport>(kW, kH, 3);
    port->FillRect(0, 0, kW, kH, kBackground);
    ActivateOffport(port.get());
    const ZVLRect all{0, 0, kW, kH};
    SetDClip(&all);
    MakeView(all);
  }
  void TearDown() override {
    view.reset();
    CloseActiveOffport();
    port.reset();
    SetDClip(nullptr);
    GEDrawEffect::ReleaseStatic();
    GEPlayerColors::SetInstance(nullptr);
    GEPlayerColors::UsePlayerColors(true);
    UnitImgTest::TearDown();
  }

  void MakeView(const ZVLRect& area) {
    view.reset();
    view = std::make_unique<IsoGameView>(1, &area, 0, level.get(), false);
  }
  // Scale first: zooming may move the view.
  void Look(float scale, int32_t scrollX, int32_t scrollY) {
    view->SetViewScale(scale);
    view->ForceViewPos(scrollX, scrollY);
  }

  // A w x h 16-bit sprite of one colour.
  void Tile16(uint32_t id, int16_t w, int16_t h, int16_t hotX, int16_t hotY, uint16_t colour) {
    ZVTestTileFields f = ZVTestSolid565(w, h, colour);
    f.hotSpotX = hotX, f.hotSpotY = hotY;
    Entry(ZVMakeID("TILE"), id, ZVTestTileBytes(f));
  }
  // A 2 x 2 8-bit sprite of value kIndex with its own palette.
  void Tile8(uint32_t id) {
    ZVTestTileFields f;
    f.kind = ZVPixSprite::kSolid;
    f.width = 2, f.height = 2, f.rowBytes = 2;
    f.block.assign(4, kIndex);
    f.palettes = 1;
    Entry(ZVMakeID("TILE"), id, ZVTestTileBytes(f));
  }
  // An image of one part showing tile at (0, 0).
  void OnePart(uint32_t image, uint32_t tile) { Image(image).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(tile)}); }

  // A unit showing the image at view position (vx, vy), every part facing
  // display direction 0.
  TestIsoUnit* DrawUnit(uint32_t image, int32_t vx, int32_t vy, uint32_t engineFlags = 0) {
    TestIsoUnit* unit = Unit(image, MapPos(3, 3, 0), engineFlags);
    if (!unit) return nullptr;
    unit->SetViewPos(vx, vy);
    for (int32_t i = 0; i < unit->GetIMG()->GetPartCount(); ++i) Part(unit, i).mDisplayDir = 0;
    return unit;
  }
  static IsoUnitIMGPartEntry& Part(TestIsoUnit* unit, int32_t i) { return unit->GetIsoIMG()->GetParts()[i]; }

  uint16_t At(int32_t x, int32_t y) const { return *reinterpret_cast<const uint16_t*>(port->GetSurfacePtr(x, y)); }
  void Clear() { port->FillRect(0, 0, kW, kH, kBackground); }
  // The bounding box of every pixel drawn (all zero when none).
  ZVLRect Drawn() const {
    ZVLRect r{};
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        if (At(x, y) == kBackground) continue;
        if (ZVRect_IsEmpty(r)) {
          r = {x, y, x + 1, y + 1};
        } else {
          r.left = std::min(r.left, x), r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
        }
      }
    return r;
  }
  ZVPixSprite* Sprite(uint32_t tile) { return ZVSpriteManager::LoadPix(library, tile, false); }
  // Player colours (slot, colour) in use, their unit range the sprites'
  // one colour, which therefore shows the colour's dark shade.
  static GEPlayerColors* PlayerColours(std::initializer_list<std::pair<int32_t, uint32_t>> slots) {
    return TestPlayerColours(slots, kIndex, kIndex);
  }
  static uint32_t Shade(uint32_t rgb) { return GLColorMix(0x80000000u, rgb, 100, 30); }

  std::unique_ptr<ZVOffport> port;
  std::unique_ptr<IsoGameView> view;
};

// ---- which parts are drawn

// Three parts, each a 2 x 2 sprite of its own colour 10 pixels right of
// the one before.
TEST_F(UnitDrawTest, PartIndexAndSeparateLayerPickTheParts) {
  const uint16_t colours[3] = {0xF800, 0x07E0, 0x001F};
  for (uint32_t i = 0; i < 3; ++i) {
    Tile16(10 + i, 2, 2, 0, 0, colours[i]);
    Image(1).Set((i << 24) | kSet).Subset().Frame({ZVImageBuilder::Sprite(10 + i, static_cast<int16_t>(10 * i), 0)});
  }
  Open();
  struct Case {
    const char* what;
    int32_t index;
    uint32_t separate;  // bit i: part i has the separate-layer flag
    uint32_t hidden;    // bit i: part i has flag 0x1
    bool unitHidden;
    std::set<int32_t> drawn;
  };
  const Case cases[] = {
      {"whole unit", -1, 0, 0, false, {0, 1, 2}},
      {"whole unit, part 1 separate", -1, 2, 0, false, {0, 2}},
      {"whole unit, main part separate: part 0 only", -1, 1, 0, false, {0}},
      {"whole unit, part 1 hidden", -1, 0, 2, false, {0, 2}},
      {"part 2 alone", 2, 0, 0, false, {2}},
      {"part 2 alone, separate", 2, 4, 0, false, {2}},
      {"part 1 hidden, asked for alone", 1, 0, 2, false, {}},
      {"index beyond the parts", 3, 0, 0, false, {}},
      {"hidden unit", -1, 0, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestIsoUnit* unit = DrawUnit(1, 40, 50);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->GetIMG()->GetPartCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
      Part(unit, i).SeparateLayer((c.separate >> i) & 1);
      if ((c.hidden >> i) & 1) Part(unit, i).mFlags |= UnitIMGPartEntry::kFlagHidden;
    }
    if (c.unitHidden) UnitAccess::Object(unit).mFlags |= GEUNIT_HIDDEN;
    Clear();
    unit->DrawIMAG(view.get(), c.index);
    std::set<int32_t> drawn;
    for (int32_t i = 0; i < 3; ++i)
      if (At(40 + 10 * i, 50) == colours[i]) drawn.insert(i);
    EXPECT_EQ(drawn, c.drawn);
  }
}

// ---- placement

// A 4 x 4 sprite, hot spot (2, 2), at layer offset (10, 20); the unit's
// view position is (100, 60).
TEST_F(UnitDrawTest, SpritesFollowTheViewsScaleScrollAndRectangle) {
  Tile16(1, 4, 4, 2, 2, 0xFFFF);
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1, 10, 20)});
  Open();
  struct Case {
    float scale;
    ZVLRect area;
    int32_t scrollX, scrollY;
    ZVLRect want;
  };
  const Case cases[] = {
      {1.0f, {0, 0, kW, kH}, 0, 0, {108, 78, 112, 82}},
      // Offsets and the sprite halved, the base point scaled.
      {0.5f, {0, 0, kW, kH}, 0, 0, {54, 39, 56, 41}},
      {1.0f, {10, 5, 150, 115}, 30, 20, {88, 63, 92, 67}},
      {0.5f, {10, 5, 150, 115}, 30, 20, {34, 24, 36, 26}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    MakeView(c.area);
    Look(c.scale, c.scrollX, c.scrollY);
    TestIsoUnit* unit = DrawUnit(1, 100, 60);
    ASSERT_NE(unit, nullptr);
    Clear();
    unit->DrawIMAG(view.get(), -1);
    const ZVLRect got = Drawn();
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
  }
}

// ---- the draw effect

// The unit's highest visibility for the view's players picks the sprite's
// darkened palette: one step per quarter unseen, none for 0 or -1.
TEST_F(UnitDrawTest, FogPicksTheDarkenedPalette) {
  Tile8(1);
  OnePart(1, 1);
  Open();
  struct Case {
    int32_t percent;
    uint32_t mask;
    int32_t palette;
  };
  const Case cases[] = {
      {100, 1, 0}, {60, 1, 1}, {75, 1, 1}, {50, 1, 2}, {1, 1, 3}, {0, 1, 0}, {-1, 1, 0},
      // Player 0 is not among the view's players: 0 for them.
      {60, 2, 0},
  };
  TestIsoUnit* unit = DrawUnit(1, 20, 20);
  ASSERT_NE(unit, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << "% mask " << c.mask);
    UnitAccess::Visibility(unit)[0] = c.percent;
    view->SetPlayerLandscapeShow(c.mask);
    Clear();
    unit->DrawIMAG(view.get(), -1);
    ZVPixSprite* sprite = Sprite(1);
    ASSERT_NE(sprite, nullptr);
    ASSERT_GT(sprite->GetPaletteCount(), 3);
    const uint16_t pixel = At(20, 20);
    EXPECT_EQ(pixel, sprite->GetPalette(c.palette)->GetColorArray()[kIndex]);
    if (c.palette == 0) {
      EXPECT_EQ(pixel, RGBToPixel(3, kOwnRGB));
    } else {
      EXPECT_NE(pixel, RGBToPixel(3, kOwnRGB));
    }
  }
}

// The override's palette number names a registered remap palette; kind
// 0xFF leaves the sprite's own kind.
TEST_F(UnitDrawTest, PaletteNumberRemapsThroughTheRegisteredPalette) {
  Tile8(1);
  OnePart(1, 1);
  Open();
  auto* target = new ZVPalette(1);
  target->SetRGB(0, 200, 40, 0);
  ASSERT_TRUE(GEDrawEffect::AddPalette(target, 1));
  struct Case {
    uint32_t effect;
    uint32_t rgb;
  };
  const Case cases[] = {
      {0x010003FFu, 0x80C82800u},  // palette 1, level 3, no kind
      {0x020003FFu, kOwnRGB},      // palette 2 is not registered
      {0x000000FFu, kOwnRGB},
      {0x010003FFu, 0x80C82800u},  // the previous draw's palette dropped, made again
  };
  TestIsoUnit* unit = DrawUnit(1, 20, 20);
  ASSERT_NE(unit, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.effect);
    GEDrawEffect e(c.effect);
    unit->SetDrawEffectOverride(e);
    Clear();
    unit->DrawIMAG(view.get(), -1);
    EXPECT_EQ(At(20, 20), RGBToPixel(3, c.rgb));
    EXPECT_EQ(At(21, 21), RGBToPixel(3, c.rgb));
  }
  EXPECT_EQ(target->GetRefCount(), 1);  // the cache's; the remapped copies are the sprite's
}

// A remapped palette is kept between draws: every change it was made from
// shows at the next draw. Each step changes one thing and draws again.
TEST_F(UnitDrawTest, KeptRemappedPaletteFollowsEveryChange) {
  // Sprite 2 shows (250, 30, 0), which the first remap palette maps to its
  // red, where sprite 1's (100, 10, 155) maps to its blue.
  Tile8(1);
  Tile8(2);
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)}).Frame({ZVImageBuilder::Sprite(2)});
  Open();
  ZVPixSprite* second = Sprite(2);
  ASSERT_NE(second, nullptr);
  second->GetPalette(0)->SetRGB(kIndex, 250, 30, 0);
  auto* one = new ZVPalette(2);
  one->SetRGB(0, 200, 40, 0);
  one->SetRGB(1, 0, 0, 250);
  auto* two = new ZVPalette(1);
  two->SetRGB(0, 0, 160, 0);
  ASSERT_TRUE(GEDrawEffect::AddPalette(one, 1));
  ASSERT_TRUE(GEDrawEffect::AddPalette(two, 2));
  GEPlayerColors* colours = PlayerColours({{2, 0x80FF00FFu}, {3, 0x8000FFFFu}});

  TestIsoUnit* unit = DrawUnit(1, 20, 20);
  ASSERT_NE(unit, nullptr);
  unit->SetPlayer(-1);
  auto effect = [&](uint32_t value) {
    GEDrawEffect e(value);
    unit->SetDrawEffectOverride(e);
  };
  effect(0x010000FFu);
  ZVPixSprite* first = Sprite(1);
  ASSERT_NE(first, nullptr);
  struct Step {
    const char* what;
    std::function<void()> change;
    int32_t format;  // of the surface
    uint32_t rgb;
  };
  const Step steps[] = {
      {"first draw", [] {}, 3, 0x800000FAu},
      {"again", [] {}, 3, 0x800000FAu},
      {"the remap palette's colours", [&] { one->SetRGB(1, 120, 0, 200); }, 3, 0x807800C8u},
      {"the sprite's colours", [&] { first->GetPalette(0)->SetRGB(kIndex, 250, 30, 0); }, 3, 0x80C82800u},
      {"the sprite's colours back", [&] { first->GetPalette(0)->SetRGB(kIndex, 100, 10, 155); }, 3, 0x807800C8u},
      {"the surface's pixel format", [] {}, 2, 0x807800C8u},
      {"the frame", [&] { Part(unit, 0).mFrame = 1; }, 3, 0x80C82800u},
      {"the frame back", [&] { Part(unit, 0).mFrame = 0; }, 3, 0x807800C8u},
      {"another remap palette", [&] { effect(0x020000FFu); }, 3, 0x8000A000u},
      {"no remap palette", [&] { effect(0x000000FFu); }, 3, kOwnRGB},
      {"remapped again", [&] { effect(0x010000FFu); }, 3, 0x807800C8u},
      {"a player", [&] { unit->SetPlayer(2); }, 3, Shade(0x80FF00FFu)},
      {"the player's colour", [&] { colours->SetColor(2, 0x80FFFF00u); }, 3, Shade(0x80FFFF00u)},
      {"another player", [&] { unit->SetPlayer(3); }, 3, Shade(0x8000FFFFu)},
      // The kept palette had player 3's colour in the range.
      {"no player", [&] { unit->SetPlayer(-1); }, 3, 0x807800C8u},
      // Another draw of the sprite may change the palette it was left with.
      {"the kept palette itself", [&] { first->GetUsePalette()->ClearTo(0); }, 3, 0x807800C8u},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    if (port->GetPixFormat() != step.format) {
      CloseActiveOffport();
      port = std::make_unique<ZVOffport>(kW, kH, step.format);
      ActivateOffport(port.get());
    }
    port->FillRect(0, 0, kW, kH, 0);
    unit->DrawIMAG(view.get(), -1);
    EXPECT_EQ(At(20, 20), RGBToPixel(step.format, step.rgb));
  }
}

// Sprites of equal colours share a kept remapped palette: a hundred and
// twenty sprites in three colours crowd the cache's sets. Round by round
// each sprite takes the next colour; every draw shows its own.
TEST_F(UnitDrawTest, SpritesOfEqualColoursShareKeptPalettesUntilTheirsChange) {
  constexpr uint32_t kSprites = 120;
  for (uint32_t id = 1; id <= kSprites; ++id) {
    Tile8(id);
    OnePart(id, id);
  }
  Open();
  auto* remap = new ZVPalette(3);
  remap->SetRGB(0, 200, 40, 0);
  remap->SetRGB(1, 0, 0, 250);
  remap->SetRGB(2, 0, 160, 0);
  ASSERT_TRUE(GEDrawEffect::AddPalette(remap, 1));
  struct Colour {
    uint8_t r, g, b;
    uint32_t shown;  // its nearest in the remap palette
  };
  const Colour colours[] = {{100, 10, 155, 0x800000FAu}, {250, 30, 0, 0x80C82800u}, {20, 200, 20, 0x8000A000u}};
  // Twenty to a row, 6 pixels apart.
  auto x = [](uint32_t id) { return 4 + 6 * static_cast<int32_t>((id - 1) % 20); };
  auto y = [](uint32_t id) { return 4 + 16 * static_cast<int32_t>((id - 1) / 20); };
  std::vector<TestIsoUnit*> units;
  for (uint32_t id = 1; id <= kSprites; ++id) {
    TestIsoUnit* unit = DrawUnit(id, x(id), y(id));
    ASSERT_NE(unit, nullptr);
    unit->SetPlayer(-1);
    GEDrawEffect e(0x010000FFu);
    unit->SetDrawEffectOverride(e);
    units.push_back(unit);
  }
  for (uint32_t round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    auto colour = [&](uint32_t id) { return colours[(id / 2 + round) % 3]; };
    for (uint32_t id = 1; id <= kSprites; ++id)
      Sprite(id)->GetPalette(0)->SetRGB(kIndex, colour(id).r, colour(id).g, colour(id).b);
    Clear();
    // Twice: the second draws meet the palettes the first ones kept.
    for (int32_t pass = 0; pass < 2; ++pass)
      for (TestIsoUnit* unit : units) unit->DrawIMAG(view.get(), -1);
    for (uint32_t id = 1; id <= kSprites; ++id)
      ASSERT_EQ(At(x(id), y(id)), RGBToPixel(3, colour(id).shown)) << "sprite " << id;
  }
}

// The player's colour range replaces the sprite's colours unless the unit
// is static, ignores player colours, or colours are off; a moving unit of
// player 9 draws in its own colours (it has no slot of its own) and the
// draw goes on.
TEST_F(UnitDrawTest, PlayerColoursForMovingUnitsOfPlayersZeroToSeven) {
  struct Case {
    const char* what;
    int32_t player;
    uint32_t engineFlags;
    bool use;
    uint32_t rgb;
  };
  const Case cases[] = {
      {"player 2", 2, 0, true, Shade(0x80FF0000u)},
      {"static", 2, CommonUnitDesc_Engine::kStatic, true, kOwnRGB},
      {"ignores player colours", 2, CommonUnitDesc_Engine::kIgnorePlayerColors, true, kOwnRGB},
      {"player colours off", 2, 0, false, kOwnRGB},
      {"no player", -1, 0, true, kOwnRGB},
      {"player 9, static", 9, CommonUnitDesc_Engine::kStatic, true, kOwnRGB},
      {"player 9, moving", 9, 0, true, kOwnRGB},
  };
  // A sprite each: the colours stay in the sprite's palette.
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    Tile8(1 + i);
    OnePart(1 + i, 1 + i);
  }
  Open();
  PlayerColours({{2, 0x80FF0000u}, {9, 0x8000FF00u}});
  LogCapture log;
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    TestIsoUnit* unit = DrawUnit(1 + i, 20, 20, c.engineFlags);
    ASSERT_NE(unit, nullptr);
    unit->SetPlayer(c.player);
    GEPlayerColors::UsePlayerColors(c.use);
    Clear();
    unit->DrawIMAG(view.get(), -1);
    unit->DrawIMAG(view.get(), -1);
    EXPECT_EQ(At(20, 20), RGBToPixel(3, c.rgb));
  }
  // Once per run, however often such units are drawn.
  std::string text = LogCapture::Text();
  size_t lines = 0;
  for (size_t at = text.find("player 9"); at != std::string::npos; at = text.find("player 9", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u);
}

// A main part whose set has no directions comes from a broken image: the
// unit draws nothing and the log says why.
TEST_F(UnitDrawTest, MainSetWithoutDirectionsDrawsNothing) {
  Tile16(1, 2, 2, 0, 0, 0xFFFF);
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)});
  Image(1).Set((1u << 24) | kSet).Subset().Frame({ZVImageBuilder::Sprite(1, 10, 0)});
  Image(1).Set(101);
  Open();
  TestIsoUnit* unit = DrawUnit(1, 20, 20);
  ASSERT_NE(unit, nullptr);
  unit->DrawIMAG(view.get(), -1);
  ASSERT_FALSE(ZVRect_IsEmpty(Drawn()));
  Clear();
  Part(unit, 0).mSet = 101;
  LogCapture log;
  unit->DrawIMAG(view.get(), -1);
  unit->DrawIMAG(view.get(), 1);
  EXPECT_TRUE(ZVRect_IsEmpty(Drawn()));
  EXPECT_NE(LogCapture::Text().find("no directions"), std::string::npos);
}

// ---- selection brackets

// Selection rectangle (-10, -20, 10, 0) around view position (50, 60), in
// a view at (10, 5) scrolled by (4, 3): brackets around (46, 42, 66, 62).
TEST_F(UnitDrawTest, SelectedUnitsGetEightBracketArms) {
  Tile16(1, 2, 2, 0, 0, 0xFFFF);
  OnePart(1, 1);
  Open();
  MakeView({10, 5, 150, 115});
  view->ForceViewPos(4, 3);
  TestIsoUnit* unit = DrawUnit(1, 50, 60);
  ASSERT_NE(unit, nullptr);
  UnitAccess::Selection(unit) = {-10, -20, 10, 0};
  ZVLRect r;

  // Not selected: nothing.
  EXPECT_FALSE(unit->GetOverlayEnclosingRect(&r));
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  Clear();
  unit->DrawOverlay(view.get(), 0);
  EXPECT_TRUE(ZVRect_IsEmpty(Drawn()));

  UnitAccess::Object(unit).mFlags |= GEUNIT_SELECTED;
  ASSERT_TRUE(unit->GetOverlayEnclosingRect(&r));
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 60);

  Clear();
  unit->DrawOverlay(view.get(), 0);
  const int32_t L = 46, T = 42, R = 66, B = 62;
  const ZVLRect arms[] = {
      {L, T, L + 6, T + 1},     {L, T, L + 1, T + 6},     {R - 7, T, R - 1, T + 1}, {R - 1, T, R, T + 6},
      {L, B - 1, L + 6, B},     {L, B - 7, L + 1, B - 1}, {R - 7, B - 1, R - 1, B}, {R - 1, B - 7, R, B},
  };
  const uint16_t green = static_cast<uint16_t>(RGBToPixel(3, 0x8000E200u));
  int32_t wrong = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      bool in = false;
      for (const ZVLRect& a : arms) in = in || (x >= a.left && x < a.right && y >= a.top && y < a.bottom);
      wrong += At(x, y) != (in ? green : kBackground);
    }
  EXPECT_EQ(wrong, 0);

  // Hidden, or an empty selection rectangle: nothing.
  UnitAccess::Object(unit).mFlags |= GEUNIT_HIDDEN;
  Clear();
  unit->DrawOverlay(view.get(), 0);
  EXPECT_TRUE(ZVRect_IsEmpty(Drawn()));
  UnitAccess::Object(unit).mFlags &= ~GEUNIT_HIDDEN;
  UnitAccess::Selection(unit) = {5, 5, 5, 9};
  EXPECT_FALSE(unit->GetOverlayEnclosingRect(&r));
  unit->DrawOverlay(view.get(), 0);
  EXPECT_TRUE(ZVRect_IsEmpty(Drawn()));
}

// ---- the palette cache and the stored form

class DrawEffectCacheTest : public testing::Test {
 protected:
  void SetUp() override { GEDrawEffect::ReleaseStatic(); }
  void TearDown() override { GEDrawEffect::ReleaseStatic(); }
  static ZVPalette* Find(uint32_t number) {
    GEDrawEffect e;
    e.SetPalette(number);
    return e.FindPalettePtr();
  }
};

TEST_F(DrawEffectCacheTest, EightEntriesFreedEntriesReused) {
  ZVPalette* p[10];
  for (ZVPalette*& q : p) {
    q = new ZVPalette(4);
    q->AddRef();  // the test's own
  }
  for (int32_t i = 0; i < 8; ++i) ASSERT_TRUE(GEDrawEffect::AddPalette(p[i], i + 1)) << i;
  EXPECT_FALSE(GEDrawEffect::AddPalette(p[8], 9));
  EXPECT_EQ(p[8]->GetRefCount(), 1);
  EXPECT_EQ(Find(3), p[2]);
  EXPECT_EQ(p[1]->GetRefCount(), 2);

  GEDrawEffect::RemovePalette(2);
  EXPECT_EQ(Find(2), nullptr);
  EXPECT_EQ(p[1]->GetRefCount(), 1);
  GEDrawEffect::RemovePalette(2);
  EXPECT_EQ(p[1]->GetRefCount(), 1);
  EXPECT_EQ(Find(3), p[2]);

  // The freed entry takes the next palette; a freed entry (number 0) hides
  // nothing registered under 0.
  ASSERT_TRUE(GEDrawEffect::AddPalette(p[8], 0));
  EXPECT_EQ(Find(0), p[8]);
  GEDrawEffect::RemovePalette(1);
  EXPECT_EQ(Find(0), p[8]);
  EXPECT_FALSE(GEDrawEffect::AddPalette(nullptr, 5));
  ASSERT_TRUE(GEDrawEffect::AddPalette(p[9], 10));
  EXPECT_FALSE(GEDrawEffect::AddPalette(p[9], 11));

  GEDrawEffect::ReleaseStatic();
  for (ZVPalette* q : p) {
    EXPECT_EQ(q->GetRefCount(), 1);
    q->AddRef(-1);
    delete q;
  }
  EXPECT_EQ(Find(3), nullptr);
}

// The last reference the cache drops deletes the palette (the sanitizer
// build sees a leak otherwise).
TEST_F(DrawEffectCacheTest, CacheOwnsUnheldPalettes) {
  ASSERT_TRUE(GEDrawEffect::AddPalette(new ZVPalette(4), 1));
  ASSERT_TRUE(GEDrawEffect::AddPalette(new ZVPalette(4), 2));
  GEDrawEffect::RemovePalette(1);
  EXPECT_EQ(Find(1), nullptr);
  EXPECT_NE(Find(2), nullptr);
}

TEST(GEDrawEffectStream, FourBytesKindLevelPalette) {
  std::ostringstream bytes;
  {
    obstream out(bytes);
    EXPECT_TRUE(GEDrawEffect(0x07A1B2C3u).Serialize(out));
  }
  EXPECT_EQ(bytes.str(), std::string("\xC3\xB2\xA1\x07", 4));

  std::istringstream whole(bytes.str());
  ibstream in(whole);
  GEDrawEffect e(in);
  EXPECT_EQ(e.value, 0x07A1B2C3u);
  EXPECT_EQ(e.GetKind(), 0xC3u);
  EXPECT_EQ(e.GetLevel(), 0xA1B2u);
  EXPECT_EQ(e.GetPalette(), 7u);

  std::istringstream shortData(std::string("\x01\x02", 2));
  ibstream cut(shortData);
  GEDrawEffect kept;
  EXPECT_FALSE(kept.Unserialize(cut));
  EXPECT_EQ(kept.value, 0x000000FFu);
}

}  // namespace
}  // namespace unitimg
