// The player colours: the ramps one colour builds, the ranges Load sets up
// (clamped to the palette), the colour resources, the work palettes'
// formats, the copies into sprite palettes, the palettes' references, and
// a unit of player 2 drawn with the colours of a library kitc wrote.

#include "geplayercolors.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dclip.h"
#include "isogameview.h"
#include "kitdriver.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "unitimg_fixture.h"
#include "zvcolor.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvspritemanager.h"

namespace {

constexpr uint32_t kPALT = ZVMakeID("PALT");
constexpr uint32_t kRed = 0x80FF0000u;

// The mix as the colour rules define it, written plainly.
uint32_t Mix(uint32_t a, uint32_t b, int32_t total, int32_t step) {
  const int32_t percent = step * 100 / total;
  uint32_t out = 0x80000000u;
  for (int32_t shift : {16, 8, 0}) {
    const int32_t ca = static_cast<int32_t>(a >> shift & 0xFF), cb = static_cast<int32_t>(b >> shift & 0xFF);
    int32_t c = ca + (cb - ca) * percent / 100;
    c = c < 0 ? 0 : c > 255 ? 255 : c;
    out |= static_cast<uint32_t>(c) << shift;
  }
  return out;
}

uint32_t RGBAt(const ZVPalette* p, int32_t i) {
  const uint8_t* e = p->GetEntry(i);
  return 0x80000000u | static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
}

std::string PaletteBytes(const ZVPalette& p) {
  ZVPalette_Tile_Saved_Ver1 saved;
  p.CopyTo(&saved);
  return std::string(reinterpret_cast<const char*>(saved.bytes), ZVPalette_Tile_Saved_Ver1::kSize);
}

class PlayerColorsTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();  // pixel format 3
  }
  void TearDown() override {
    colours.reset();
    env.Close();
    TempHomeTest::TearDown();
  }
  // A library of "PALT" resources, opened.
  void Palettes(const std::vector<std::pair<uint32_t, std::string>>& entries) {
    ZVLibBuilder b;
    for (const auto& [id, bytes] : entries) b.AddEntry(kPALT, id, "pal", bytes);
    ASSERT_EQ(b.WriteFile("colours.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("colours.vrk"), nullptr);
  }
  // Colours with these ranges, loaded from whatever the libraries hold.
  GEPlayerColors* Loaded(int32_t largeStart, int32_t largeEnd, int32_t unitStart, int32_t unitEnd,
                         uint32_t id = 0) {
    colours = std::make_unique<GEPlayerColors>();
    colours->SetLargeRangeStart(largeStart);
    colours->SetLargeRangeEnd(largeEnd);
    colours->SetUnitRangeStart(unitStart);
    colours->SetUnitRangeEnd(unitEnd);
    EXPECT_TRUE(colours->Load(id));
    return colours.get();
  }

  std::unique_ptr<GEPlayerColors> colours;
  EngineResourceEnv env;
};

// Large range 0..15 (middle 7), unit range 20..23 outside it.
TEST_F(PlayerColorsTest, OneColourBuildsTheRamps) {
  GEPlayerColors* c = Loaded(0, 15, 20, 23);
  c->SetColor(0, kRed);
  const ZVPalette* full = c->GetFullPalette(0);
  ASSERT_NE(full, nullptr);
  const struct {
    int32_t entry;
    uint32_t rgb;
  } want[] = {
      {0, 0x80000000u},  {3, 0x805E0000u},  {7, 0x80FF0000u},
      {15, 0x80FFE0E0u},  // towards white, not reaching it
      {20, 0x804C0000u},  // the dark shade, 30 % of the colour
      {21, 0x80780000u},  {22, 0x80A50000u},
      {23, 0x80D20000u},  // three quarters of the way: the count is the range's
      {16, 0x80000000u},  {24, 0x80000000u}, {255, 0x80000000u},
  };
  for (const auto& w : want) EXPECT_EQ(RGBAt(full, w.entry), w.rgb) << "entry " << w.entry;
  for (int32_t k = 8; k <= 15; ++k) EXPECT_GT(RGBAt(full, k) & 0xFFFF, RGBAt(full, k - 1) & 0xFFFF) << k;
  EXPECT_EQ(c->GetColor(0), kRed);
  EXPECT_EQ(c->GetWorkColor(0), RGBToPixel(3, kRed));
  // The work palette follows at once, in the screen's format.
  EXPECT_EQ(c->GetWorkPalette(0)->GetColor(21), RGBToPixel(3, 0x780000u));

  // Where the ranges meet, the unit range wins.
  GEPlayerColors* overlap = Loaded(0, 15, 6, 8);
  overlap->SetColor(1, kRed);
  EXPECT_EQ(RGBAt(overlap->GetFullPalette(1), 7), Mix(0x804C0000u, kRed, 3, 1));
  EXPECT_EQ(RGBAt(overlap->GetFullPalette(1), 9), Mix(kRed, 0x80FFFFFFu, 9, 2));
}

// The large range Load sets up: kept when given, else 1 to 2 x the unit
// count + 1, and never past entry 255 however the ranges are set.
TEST_F(PlayerColorsTest, LoadSetsUpTheLargeRangeWithinThePalette) {
  const struct Case {
    const char* what;
    int32_t largeStart, largeEnd, unitStart, unitEnd;
    int32_t start, end, middle;
  } cases[] = {
      {"given", 0, 15, 20, 23, 0, 15, 7},
      {"start equals end: from the unit range", 0, 0, 20, 23, 1, 9, 5},
      {"equal at 7 as well", 7, 7, 20, 23, 1, 9, 5},
      {"a 200-entry unit range", 0, 0, 10, 209, 1, 255, 128},
      {"a unit range of 200..300", 0, 0, 200, 300, 1, 113, 57},
      {"ends set past the palette", -5, 400, 20, 23, 0, 255, 127},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GEPlayerColors* c = Loaded(k.largeStart, k.largeEnd, k.unitStart, k.unitEnd);
    EXPECT_EQ(c->GetLargeRangeStart(), k.start);
    EXPECT_EQ(c->GetLargeRangeEnd(), k.end);
    EXPECT_EQ(c->GetLargeRangeMiddle(), k.middle);
    EXPECT_LE(c->GetUnitRangeEnd(), 255);
    // The ramp towards white ends at the range's last entry.
    c->SetColor(3, kRed);
    EXPECT_EQ(RGBAt(c->GetFullPalette(3), k.end), Mix(kRed, 0x80FFFFFFu, k.end - k.middle + 1, k.end - k.middle));
  }
}

// "PLYR" gives slots 0 to 7 its entries 1 to 8, a numbered palette replaces
// its slot whole, and slots 8 and 9 are white and grey. Another base name
// has numbered palettes of its own.
TEST_F(PlayerColorsTest, LoadTakesTheColourResources) {
  ZVPalette base(9), three(256), other(9);
  for (int32_t i = 0; i < 9; ++i) {
    base.SetRGB(i, static_cast<uint8_t>(20 * i), 0, static_cast<uint8_t>(200 - 20 * i));
    other.SetRGB(i, 0, static_cast<uint8_t>(20 * i), 0);
  }
  for (int32_t i = 0; i < 256; ++i) three.SetRGB(i, static_cast<uint8_t>(i), 7, 9);
  Palettes({{ZVMakeID("PLYR"), PaletteBytes(base)},
            {ZVMakeID("PLY3"), PaletteBytes(three)},
            {ZVMakeID("TEAM"), PaletteBytes(other)},
            {ZVMakeID("TEA5"), PaletteBytes(three)}});

  GEPlayerColors* c = Loaded(0, 15, 20, 23);
  for (int32_t slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    if (slot == 2) {
      for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(RGBAt(c->GetFullPalette(2), i), 0x80000000u | i << 16 | 0x0709u);
    } else {
      EXPECT_EQ(c->GetColor(slot), base.IndexToRGB(slot + 1));
      EXPECT_EQ(RGBAt(c->GetFullPalette(slot), 20), Mix(0x80000000u, base.IndexToRGB(slot + 1), 100, 30));
    }
  }
  EXPECT_EQ(c->GetColor(8), 0x80FFFFFFu);
  EXPECT_EQ(c->GetColor(9), 0x805A5A5Au);
  EXPECT_EQ(c->GetWorkColor(2), RGBToPixel(3, 0x070709u));

  GEPlayerColors* team = Loaded(0, 15, 20, 23, ZVMakeID("TEAM"));
  EXPECT_EQ(team->GetColor(2), other.IndexToRGB(3));
  EXPECT_EQ(team->GetColor(4), 0x80070709u);  // "TEA5"
}

// Without "PLYR" the players' palettes stay as made, every entry 0;
// slots 8 and 9 still get their ramps.
TEST_F(PlayerColorsTest, LoadWithoutTheBasePaletteLeavesThePlayersBlack) {
  GEPlayerColors* c = Loaded(0, 15, 20, 23);
  for (int32_t slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(RGBAt(c->GetFullPalette(slot), i), 0x80000000u) << i;
    EXPECT_EQ(c->GetWorkColor(slot), 0u);
  }
  for (const auto& [slot, colour] : {std::pair{8, 0x80FFFFFFu}, std::pair{9, 0x805A5A5Au}}) {
    const ZVPalette* full = c->GetFullPalette(slot);
    EXPECT_EQ(RGBAt(full, 0), 0x80000000u);
    EXPECT_EQ(RGBAt(full, 3), Mix(0x80000000u, colour, 8, 3));
    EXPECT_EQ(RGBAt(full, 7), colour);
    EXPECT_EQ(RGBAt(full, 20), Mix(0x80000000u, colour, 100, 30));
    EXPECT_EQ(c->GetWorkColor(slot), RGBToPixel(3, colour));
  }
  EXPECT_FALSE(c->SetPalette(4, ZVMakeID("NONE")));
  EXPECT_EQ(RGBAt(c->GetFullPalette(4), 7), 0x80000000u);
}

// Formats 2 and 3 convert the copy, 0 keeps the stored format, any other
// leaves a plain copy (which gives no work colour).
TEST_F(PlayerColorsTest, WorkPalettesTakeTheStoredFormat) {
  GEPlayerColors* c = Loaded(0, 15, 20, 23);
  c->SetColor(1, 0x80C86432u);
  const ZVPalette* work = c->GetWorkPalette(1);
  const struct Step {
    int32_t format;
    uint32_t layout;
  } steps[] = {{2, ZVPalette::kFormat1555}, {0, ZVPalette::kFormat1555}, {3, ZVPalette::kFormat565},
               {0, ZVPalette::kFormat565},  {4, ZVPalette::kFormatRGB}, {0, ZVPalette::kFormatRGB}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.format);
    EXPECT_TRUE(c->SetWorkFormat(1, s.format));
    ASSERT_EQ(work->GetFormat(), s.layout);
    for (int32_t i = 0; i < 256; ++i) {
      const uint32_t rgb = RGBAt(c->GetFullPalette(1), i);
      if (s.layout == ZVPalette::kFormatRGB) {
        ASSERT_EQ(RGBAt(work, i), rgb) << i;
      } else {
        ASSERT_EQ(work->GetColor(i), RGBToPixel(s.layout == ZVPalette::kFormat1555 ? 2 : 3, rgb)) << i;
      }
    }
    EXPECT_EQ(c->GetWorkColor(1), s.layout == ZVPalette::kFormatRGB ? 0u : work->GetColor(7));
  }
  EXPECT_FALSE(c->SetWorkFormat(10, 3));
  // No palettes before Load.
  GEPlayerColors none;
  EXPECT_FALSE(none.SetWorkFormat(1, 3));
  EXPECT_EQ(none.GetColor(1), 0x80000000u);
  EXPECT_EQ(none.GetWorkColor(1), 0u);
}

// The unit range goes into the same entries, the large range from a given
// entry on, and only into collapsed palettes; a slot outside 0..9 and
// entries past 255 are never touched.
TEST_F(PlayerColorsTest, CopiesWriteOnlyTheirRangeOfCollapsedPalettes) {
  GEPlayerColors* c = Loaded(0, 15, 20, 23);
  c->SetColor(4, kRed);
  const ZVPalette* work = c->GetWorkPalette(4);
  auto fresh = [] {
    auto p = std::make_unique<ZVPalette>(256);
    p->Collapse(ZVPalette::kFormat565);
    return p;
  };
  const auto untouched = fresh();
  auto same = [&](const ZVPalette* p, int32_t i) { return p->GetColor(i) == untouched->GetColor(i); };

  for (int32_t slot : {-1, 10, 1000, INT_MIN}) {
    SCOPED_TRACE(slot);
    auto p = fresh();
    c->CopyUnitRange(slot, p.get());
    c->CopyFullRange(slot, p.get(), 0);
    for (int32_t i = 0; i < 256; ++i) ASSERT_TRUE(same(p.get(), i)) << i;
  }

  auto unit = fresh();
  c->CopyUnitRange(4, unit.get());
  for (int32_t i = 0; i < 256; ++i)
    EXPECT_EQ(unit->GetColor(i), i >= 20 && i <= 23 ? work->GetColor(i) : untouched->GetColor(i)) << i;

  for (int32_t first : {0, 100, 250, -3}) {
    SCOPED_TRACE(first);
    auto p = fresh();
    c->CopyFullRange(4, p.get(), first);
    for (int32_t i = 0; i < 256; ++i) {
      const bool inRange = i >= first && i < first + 16;
      EXPECT_EQ(p->GetColor(i), inRange ? work->GetColor(i - first) : untouched->GetColor(i)) << i;
    }
  }

  ZVPalette rgb(256);
  c->CopyUnitRange(4, &rgb);
  c->CopyFullRange(4, &rgb, 0);
  EXPECT_EQ(rgb.GetFormat(), ZVPalette::kFormatRGB);
  EXPECT_EQ(RGBAt(&rgb, 21), 0x80151515u);
  EXPECT_EQ(RGBAt(&rgb, 7), 0x80070707u);
}

// Each of the twenty palettes holds one reference of the colours; deleting
// them drops it, and the instance goes with SetInstance(nullptr) and Delete.
TEST_F(PlayerColorsTest, DeletingTheColoursDropsTheirReferences) {
  auto* c = new GEPlayerColors;
  ASSERT_TRUE(c->Load(0));
  std::vector<ZVPalette*> held;
  for (int32_t slot = 0; slot < GEPlayerColors::kSlots; ++slot)
    for (ZVPalette* p : {c->GetWorkPalette(slot), c->GetFullPalette(slot)}) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetRefCount(), 1);
      p->AddRef();
      held.push_back(p);
    }
  GEPlayerColors::SetInstance(c);
  EXPECT_EQ(gpPlayerColors, c);
  EXPECT_EQ(GEPlayerColors::Instance(), c);
  GEPlayerColors::Delete();
  EXPECT_EQ(gpPlayerColors, nullptr);
  for (ZVPalette* p : held) {
    EXPECT_EQ(p->GetRefCount(), 1);
    ZVPalette_Release(p);
  }
}

}  // namespace

// ---- as the game runs it

namespace unitimg {
namespace {

constexpr int32_t kW = 64, kH = 48;

// A library kitc compiles from a kit holding the "PLYR" palette; the
// colours Load(0) from it; a unit of player 2 whose sprite shows the unit
// range 100..103 in four bands over a band of its own colour is drawn into
// a 5-6-5 port with DrawIMAG.
class PlayerColorsDrawTest : public UnitImgTest {
 protected:
  void TearDown() override {
    view.reset();
    CloseActiveOffport();
    port.reset();
    SetDClip(nullptr);
    GEPlayerColors::SetInstance(nullptr);
    UnitImgTest::TearDown();
  }
  void Put(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << text;
  }

  std::unique_ptr<ZVOffport> port;
  std::unique_ptr<IsoGameView> view;
};

TEST_F(PlayerColorsDrawTest, UnitOfPlayerTwoShowsItsSlotsUnitRange) {
  Put("kit/kit.txt", "library data/colours.vrk libs/colours.txt\n");
  Put("kit/libs/colours.txt", "PALT PLYR players palettes/plyr.pal\n");
  Put("kit/palettes/plyr.pal",
      "0 0 0 0\n1 255 0 0\n2 0 0 255\n3 40 220 60\n4 255 255 0\n5 0 255 255\n6 255 0 255\n7 255 128 0\n"
      "8 128 128 128\n");
  std::vector<KitOutput> outputs;
  KitDiag diag;
  ASSERT_TRUE(KitCompileAll(Path("kit"), outputs, diag)) << diag.Text();
  ASSERT_EQ(outputs.size(), 1u);
  std::ofstream(Path("colours.vrk"), std::ios::binary) << outputs[0].bytes;

  ZVTestTileFields f;
  f.kind = ZVPixSprite::kSolid;
  f.width = 32, f.height = 16, f.rowBytes = 32;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 32; ++x) f.block.push_back(static_cast<uint8_t>(y < 8 ? 100 + x / 8 : 5));
  f.palettes = 1;
  Entry(ZVMakeID("TILE"), 1, ZVTestTileBytes(f));
  Image(1).Set(IsoGenUnit::kSetDefault).Subset().Frame({ZVImageBuilder::Sprite(1)});
  Open();
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("colours.vrk"), nullptr);

  GEPlayerColors* colours = GEPlayerColors::Instance();
  colours->SetUnitRangeStart(100);
  colours->SetUnitRangeEnd(103);
  ASSERT_TRUE(colours->Load(0));
  const uint32_t green = 0x8028DC3Cu;  // entry 3 of "PLYR"
  EXPECT_EQ(colours->GetColor(2), green);

  port = std::make_unique<ZVOffport>(kW, kH, 3);
  port->FillRect(0, 0, kW, kH, 0);
  ActivateOffport(port.get());
  const ZVLRect all{0, 0, kW, kH};
  SetDClip(&all);
  view = std::make_unique<IsoGameView>(1, &all, 0, level.get(), false);
  TestIsoUnit* unit = Unit(1, MapPos(3, 3, 0));
  ASSERT_NE(unit, nullptr);
  unit->SetViewPos(16, 16);
  unit->GetIsoIMG()->GetParts()[0].mDisplayDir = 0;
  unit->SetPlayer(2);
  unit->DrawIMAG(view.get(), -1);

  auto at = [&](int32_t x, int32_t y) { return *reinterpret_cast<const uint16_t*>(port->GetSurfacePtr(x, y)); };
  const uint32_t dark = Mix(0x80000000u, green, 100, 30);
  for (int32_t band = 0; band < 4; ++band) {
    SCOPED_TRACE(band);
    const uint16_t want = RGBToPixel(3, Mix(dark, green, 4, band));
    for (int32_t y = 16; y < 24; ++y)
      for (int32_t x = 16 + 8 * band; x < 24 + 8 * band; ++x) ASSERT_EQ(at(x, y), want) << x << ", " << y;
  }
  ZVPixSprite* sprite = ZVSpriteManager::LoadPix(library, 1, false);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(at(16, 24), sprite->GetPalette(0)->GetColor(5));
  EXPECT_EQ(at(47, 31), sprite->GetPalette(0)->GetColor(5));
  EXPECT_EQ(at(48, 16), 0);
}

}  // namespace
}  // namespace unitimg
