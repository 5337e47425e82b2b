// The game's mini-map on an 8 x 8 map drawn into 16-bit memory offports:
// the plain terrain, which units show and in which colour, their markers,
// the blinking of a fighting unit and the casting-range circles.

#include "gs_overheadgameview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dclip.h"
#include "gameview.h"
#include "gs_clonesignal.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_orderstack.h"
#include "gslevel_fixture.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "playercolors_fixture.h"
#include "resource_env.h"
#include "tile_writer.h"
#include "zvimagebuilder.h"
#include "zvoffport.h"

namespace {

constexpr int32_t kCells = 8;
constexpr uint16_t kFill = 0x1234;    // the ports' pixels before drawing
constexpr uint16_t kGrey565 = 0x39E7;  // 0x3F3F3F in 5-6-5
constexpr uint16_t kWhite565 = 0xFFFF;
constexpr uint32_t kTerrainImage = 703;
constexpr int32_t kTileSize = 8;

zvFixed Fixed(double v) {
  zvFixed f;
  f = v;
  return f;
}

// Pixel (x, y) of test tile `id`: never kFill, never 0.
uint16_t TexPixel(uint32_t id, int32_t x, int32_t y) {
  return static_cast<uint16_t>((id & 0xFFu) << 8 | static_cast<uint32_t>(y) << 4 | static_cast<uint32_t>(x));
}

// Block pixel (i, j) of an n x n block of test tile `id` of the given size:
// the rounded mean of each 5-6-5 channel over the tile's part under it.
uint16_t TexMean(uint32_t id, int32_t size, int32_t n, int32_t i, int32_t j) {
  uint32_t sum[3] = {0, 0, 0}, count = 0;
  for (int32_t y = j * size / n; y < (j + 1) * size / n; ++y)
    for (int32_t x = i * size / n; x < (i + 1) * size / n; ++x, ++count) {
      const uint16_t p = TexPixel(id, x, y);
      sum[0] += p >> 11, sum[1] += (p >> 5) & 0x3F, sum[2] += p & 0x1F;
    }
  const auto mean = [&](int c) { return (sum[c] + count / 2) / count; };
  return static_cast<uint16_t>(mean(0) << 11 | mean(1) << 5 | mean(2));
}

class MiniMapTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    env.Open();
    GS_OrderProcessor::InstallInstance();
    gDrawPage = 0;
    savedOptions = GSOverheadGameView::_viewOptions;
    GSOverheadGameView::_viewOptions = 0;
    TestPlayerColours({{0, 0x80FF0000u}, {3, 0x800000FFu}});
    // A building without a script agent counts as dead: buildings are
    // named after a data set, so they get one.
    for (uint32_t id : {kVehicle2, kAttendant}) AddTestUnitDesc(id, "unit", GEDESC_UNIT_ALT);
    for (uint32_t id : {kCamp, kTemple, kWizards, kWizards2, kWizards3, kSmall}) AddTestUnitDesc(id, "Building");
    AddTestUnitDesc(kNoteType, "unit");
    gpUnitTypeList->Find(kVehicle2)->SetGamePart(new VehicleDesc);
    auto* hidden = new VehicleDesc;
    hidden->flags = VehicleDesc::kNotOnMiniMap;
    AddTestUnitDesc(kHiddenVehicle, "unit", GEDESC_UNIT_ALT);
    gpUnitTypeList->Find(kHiddenVehicle)->SetGamePart(hidden);
    for (uint32_t id : {kCamp, kTemple, kSmall}) gpUnitTypeList->Find(id)->SetGamePart(new BuildingDesc);
    MakeLevel(0);
  }
  void TearDown() override {
    views.DeallocAll();
    level.reset();
    GSOverheadGameView::_viewOptions = savedOptions;
    ClearWizardSpellCastingRangeStandIn();
    GEPlayerColors::SetInstance(nullptr);
    GS_OrderProcessor::DeleteInstance();
    env.Close();
    GSLevelTest::TearDown();
  }

  // An 8 x 8 map (on the terrain image when not 0) seen whole by player 0.
  void MakeLevel(uint32_t terrain) {
    views.DeallocAll();
    level.reset(static_cast<GS_Level*>(Level_Create(kCells * 32, kCells * 32, terrain, nullptr)));
    GE_GplHost::SetServerLevel(level.get());
    map = level->GetMap();
    const ZVLRect all{0, 0, kCells, kCells};
    map->RevealRectCells(&all, 1, true);
  }
  GSOverheadGameView* View(ZVLRect rect, double cellSize) {
    auto* view = new GSOverheadGameView(2, &rect, 0, level.get(), false);
    views.Attach(view);
    view->SetCellSize(Fixed(cellSize));
    return view;
  }
  // A unit at a world point, its visibility brought up to date.
  GSUnit* Unit(int32_t kind, uint32_t type, int32_t player, ZVPoint at) {
    GSUnit* unit = Alloc(kind, type, player, at);
    unit->UpdateVisibilityPercentage();
    return unit;
  }
  static std::unique_ptr<ZVOffport> Port(int32_t w, int32_t h) {
    auto port = std::make_unique<ZVOffport>(w, h, ZVOffportManager::GetPixFormatFromDepth(16));
    port->FillRect(0, 0, w, h, kFill);
    return port;
  }
  static uint16_t Pixel(const ZVOffport* port, int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, port->GetSurfacePtr(x, y), 2);
    return v;
  }
  static uint16_t Work(int32_t slot) { return static_cast<uint16_t>(GEPlayerColors::Instance()->GetWorkColor(slot)); }

  static constexpr uint32_t kVehicle2 = ZVMakeID("AVv2");
  static constexpr uint32_t kHiddenVehicle = ZVMakeID("AVh1");
  static constexpr uint32_t kCamp = ZVMakeID("ABJ1");
  static constexpr uint32_t kAttendant = ZVMakeID("AVa1");
  static constexpr uint32_t kTemple = ZVMakeID("ABH1");
  static constexpr uint32_t kWizards = ZVMakeID("ABY1");
  static constexpr uint32_t kWizards2 = ZVMakeID("ABY2");
  static constexpr uint32_t kWizards3 = ZVMakeID("ABY3");
  static constexpr uint32_t kSmall = ZVMakeID("BBi2");
  static constexpr uint32_t kNoteType = ZVMakeID("AFn1");

  EngineResourceEnv env;
  GameViewMasterList views;
  Map* map = nullptr;
  int32_t savedOptions = 0;
};

// ---- plain terrain

// Explored cells (top-left vertex seen) are grey, the rest black, placed
// from the view rectangle's corner; where several cells share a pixel the
// first one is drawn (cells of even column and row are unexplored, so a
// later cell would turn the pixel grey); pixels outside the view stay.
TEST_F(MiniMapTest, PlainMapIsGreyWhereExploredAndBlackElsewhere) {
  for (int32_t y = 0; y <= kCells; ++y)
    for (int32_t x = 0; x <= kCells; ++x) map->Vertex(x, y)->visibility = ((x | y) & 1) != 0 ? 1u : 0u;
  const struct {
    double cellSize;
    int32_t pixels;  // the view's width and height
    uint32_t mask;
  } cases[] = {{1.0, 8, 1}, {0.5, 4, 1}, {2.0, 16, 1}, {1.0, 8, 0x80000000u}, {1.0, 8, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cellSize) + " mask " + std::to_string(c.mask));
    const ZVLRect rect{2, 1, 2 + c.pixels, 1 + c.pixels};
    GSOverheadGameView* view = View(rect, c.cellSize);
    view->SetPlayerLandscapeShow(c.mask);
    auto port = Port(c.pixels + 4, c.pixels + 3);
    view->Draw(port.get(), &rect);
    for (int32_t py = 0; py < port->GetHeight(); ++py) {
      for (int32_t px = 0; px < port->GetWidth(); ++px) {
        uint16_t want = kFill;
        if (px >= rect.left && px < rect.right && py >= rect.top && py < rect.bottom) {
          const int32_t vx = px - rect.left, vy = py - rect.top;
          const int32_t cx = c.cellSize < 1 ? vx * 2 : vx / static_cast<int32_t>(c.cellSize);
          const int32_t cy = c.cellSize < 1 ? vy * 2 : vy / static_cast<int32_t>(c.cellSize);
          const bool lit = (c.mask & 0x80000000u) != 0 || (map->Vertex(cx, cy)->visibility & c.mask) != 0;
          want = lit ? kGrey565 : 0;
        }
        ASSERT_EQ(Pixel(port.get(), px, py), want) << px << "," << py;
      }
    }
  }
}

// A fill rectangle reaching left of and above the origin starts at cell
// (0, 0): nothing is drawn before the map's first cell.
TEST_F(MiniMapTest, PlainMapStartsAtTheFirstCellWhateverTheFillRectangle) {
  GSOverheadGameView* view = View({0, 0, 8, 8}, 1.0);
  auto port = Port(12, 12);
  const ZVLRect origin{4, 4, 12, 12}, fill{0, 0, 12, 12};
  view->DrawUntexturedMap(port.get(), &origin, &fill);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x)
      ASSERT_EQ(Pixel(port.get(), x, y), x >= 4 && y >= 4 ? kGrey565 : kFill) << x << "," << y;
}

// With textured terrain the engine draws (no texture here: the pixels of
// explored cells stay), and a landscape buffer is filled with the plain map.
TEST_F(MiniMapTest, TexturedOptionAndBufferChooseTheirDrawing) {
  const ZVLRect rect{0, 0, 8, 8};
  GSOverheadGameView::_viewOptions = GSOverheadGameView::kTexturedTerrain;
  GSOverheadGameView* view = View(rect, 1.0);
  auto port = Port(8, 8);
  view->Draw(port.get(), &rect);
  EXPECT_EQ(Pixel(port.get(), 3, 3), kFill);

  GSOverheadGameView::_viewOptions = 0;
  auto* buffered = new GSOverheadGameView(3, &rect, GameView::kKeepLandscapeBuffer, level.get(), false);
  views.Attach(buffered);
  buffered->SetCellSize(Fixed(1.0));
  ASSERT_NE(buffered->LandscapeBuffer(), nullptr);
  buffered->FillLandscapeBuffer();
  EXPECT_EQ(Pixel(buffered->LandscapeBuffer(), 3, 3), kGrey565);
}

class MiniMapTextureTest : public MiniMapTest {
 protected:
  // The terrain image: the pure set of type 1 with one frame per word,
  // an 8 x 8 tile per word.
  void Terrain(const std::vector<ZVImageFrameID>& frames) {
    ZVImageBuilder& b = library.Image(kTerrainImage);
    b.Set(MapTextureTable::kFirstSet + 17).Subset();
    for (const ZVImageFrameID word : frames) {
      b.Frame({ZVImageFrame(word, 0, 0)});
      const uint32_t id = ZVImageFrameResID(word);
      ZVTestTileFields t = ZVTestSolid565(kTileSize, kTileSize, 0);
      for (int32_t y = 0; y < kTileSize; ++y) {
        for (int32_t x = 0; x < kTileSize; ++x) {
          const uint16_t p = TexPixel(id, x, y);
          std::memcpy(&t.block[static_cast<size_t>(2 * (y * kTileSize + x))], &p, 2);
        }
      }
      library.Add(ZVMakeID("TILE"), id, ZVTestTileBytes(t));
    }
    ASSERT_NE(library.Open("minimap.vrk"), nullptr);
    MakeLevel(kTerrainImage);
    ASSERT_TRUE(map->TextureTable().Load(nullptr));
  }

  EngineTestLibrary library;
};

// Above two pixels a cell takes its texture's block of the strip; a
// texture whose block lies past the strip's end leaves its pixels, an
// unexplored cell is black.
TEST_F(MiniMapTextureTest, LargeCellsCopyTheirBlockAndSkipTexturesOutsideTheStrip) {
  // The strip holds 0x20 and 0x21 (the high identifier is the layer 1
  // word); 0x22 of layer 0 lies past it.
  Terrain({ZVMakeImageFrameID(0x20, kZVImageFrameSprite, 0), ZVMakeImageFrameID(0x22, kZVImageFrameSprite, 0),
           ZVMakeImageFrameID(0x21, kZVImageFrameSprite, 1)});
  for (int32_t x = 0; x < kCells; ++x) map->Cell(x, 0)->texture = MapCellTexture{static_cast<uint8_t>(x % 3), 17, 0, 0};
  map->Vertex(3, 0)->visibility = 0;
  const ZVLRect rect{0, 0, 32, 4};
  GSOverheadGameView* view = View(rect, 4.0);
  auto port = Port(32, 4);
  view->Draw(port.get(), &rect);
  ASSERT_NE(view->MIPTexture(), nullptr);
  ASSERT_EQ(view->MIPTexture()->GetHeight(), 8);  // two blocks of 4
  // Cell 0: the block of 0x20, each pixel the mean of 2 x 2 texels.
  EXPECT_EQ(Pixel(port.get(), 1, 2), TexMean(0x20, kTileSize, 4, 1, 2));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 4; x < 8; ++x) EXPECT_EQ(Pixel(port.get(), x, y), kFill) << x << "," << y;
  EXPECT_EQ(Pixel(port.get(), 8, 0), TexMean(0x21, kTileSize, 4, 0, 0));
  EXPECT_EQ(Pixel(port.get(), 13, 1), 0);  // cell 3 unexplored
}

// A unit whose image has the icon set is drawn with its mini-map frame in
// place of a marker, and its rectangle is the frame's.
TEST_F(MiniMapTextureTest, IconsDrawTheirFrameInPlaceOfTheMarker) {
  constexpr uint32_t kIconImage = 31, kTile0 = 40, kTile1 = 41;
  constexpr uint32_t kIconVehicle = ZVMakeID("AVi1");
  ZVImageBuilder& b = library.Image(kIconImage);
  b.Set(64).Subset();
  b.Frame({ZVImageBuilder::Sprite(kTile0)});
  b.Set(300).Subset();
  b.Frame({ZVImageBuilder::Sprite(kTile0)});
  b.Frame({ZVImageBuilder::Sprite(kTile1)});
  library.Tile(kTile0, 4, 4);
  library.Tile(kTile1, 4, 4);
  ASSERT_NE(library.Open("icons.vrk"), nullptr);
  AddTestUnitDesc(kIconVehicle, "unit", GEDESC_UNIT_ALT, 0, kIconImage);
  gpUnitTypeList->Find(kIconVehicle)->SetGamePart(new VehicleDesc);
  GSOverheadGameView::_viewOptions = GSOverheadGameView::kShowMobiles;
  const ZVLRect rect{0, 0, 32, 32};
  GSOverheadGameView* view = View(rect, 4.0);
  GSUnit* unit = Unit(1, kIconVehicle, 3, {128, 128});  // view pixel (16, 16)
  unit->MiniMap_SetImageFrame(1);
  auto port = Port(32, 32);
  view->DrawUnitsInRect(port.get(), &rect, nullptr);
  // The test library's solid tile colour.
  const uint16_t tile1 = static_cast<uint16_t>(kTile1 * 2654435761u >> 16 | 1);
  EXPECT_EQ(Pixel(port.get(), 16, 16), tile1);
  EXPECT_EQ(Pixel(port.get(), 19, 19), tile1);
  EXPECT_EQ(Pixel(port.get(), 15, 15), kFill);
  ZVLRect r;
  view->GetViewRect(unit, &r);
  EXPECT_EQ(r.left, 16);
  EXPECT_EQ(r.top, 16);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.bottom, 20);
}

// ---- units

TEST_F(MiniMapTest, WhichUnitsShow) {
  GSOverheadGameView* view = View({0, 0, 8, 8}, 1.0);
  const struct {
    const char* name;
    int32_t kind;
    uint32_t type;
    int32_t options;
    uint32_t attribute;  // set to 1 when not 0
    uint32_t flags;      // unit flags set
    bool dead;
    uint32_t mask;       // the view's players
    bool shows;
  } cases[] = {
      {"vehicle", 1, kVehicle2, 8, 0, 0, false, 1, true},
      {"vehicle without option 8", 1, kVehicle2, 0x10, 0, 0, false, 1, false},
      {"camouflaged", 1, kVehicle2, 8, ATTRIB_HasEffectCamouflage, 0, false, 1, false},
      {"invisible", 1, kVehicle2, 8, ATTRIB_HasEffectInvisibility, 0, false, 1, false},
      {"clone", 1, kVehicle2, 8, ATTRIB_CloneParentID, 0, false, 1, false},
      {"description flag 0x20", 1, kHiddenVehicle, 8, 0, 0, false, 1, false},
      {"no vehicle description", 1, kAttendant, 8, 0, 0, false, 1, false},
      {"hidden", 1, kVehicle2, 8, 0, GEUNIT_HIDDEN, false, 1, false},
      {"hidden on the map", 1, kVehicle2, 8, 0, GEUNIT_HIDDEN_OVERHEAD, false, 1, false},
      {"not seen by the view's players", 1, kVehicle2, 8, 0, 0, false, 2, false},
      {"building", 0, kCamp, 0x10, 0, 0, false, 1, true},
      {"building without option 0x10", 0, kCamp, 8, 0, 0, false, 1, false},
      {"dead building", 0, kCamp, 0x10, 0, 0, true, 1, false},
      {"flag without options", 4, kFlag, 0, 0, 0, false, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GSUnit* unit = Unit(c.kind, c.type, 0, {40, 40});
    if (c.attribute != 0) unit->Attributes().Insert(c.attribute, 1);
    unit->Object().mFlags |= c.flags;
    if (c.dead) unit->MarkAsDead();
    GSOverheadGameView::_viewOptions = c.options;
    view->SetPlayerLandscapeShow(c.mask);
    EXPECT_EQ(view->ShowUnitInMiniMap(unit), c.shows);
  }
}

TEST_F(MiniMapTest, ColoursHighlightOwnSelectionsAndMarkTheDead) {
  GSOverheadGameView* view = View({0, 0, 8, 8}, 1.0);
  const ZVPoint at{40, 40};
  GSUnit* selected = Unit(1, kVehicle2, 0, at);
  selected->Select(true, false);
  GSUnit* plain = Unit(1, kVehicle2, 0, at);
  GSUnit* withChild = Unit(0, kTemple, 0, at);
  withChild->UnitContainers().Add(selected, withChild, 100);
  GSUnit* withParent = Unit(0, kSmall, 0, at);
  withParent->UnitContainers().Add(selected, withParent, 101);
  GSUnit* camp = Unit(0, kCamp, 0, at);
  camp->UnitContainers().Add(selected, camp, 100);
  GSUnit* dead = Unit(1, kVehicle2, 0, at);
  dead->MarkAsDead();
  GSUnit* foreign = Unit(1, kVehicle2, 3, at);
  foreign->Select(true, false);
  GSUnit* attendant = Unit(1, kAttendant, 0, at);
  view->UpdateVisibleUnitList();
  const struct {
    const char* name;
    GSUnit* unit;
    int32_t colour;
  } cases[] = {{"own selected", selected, 8},   {"own", plain, 0},
               {"selected in list 100", withChild, 8}, {"selected in list 101", withParent, 8},
               {"camp ignores its lists", camp, 0},   {"dead", dead, 9},
               {"foreign selected", foreign, 3},     {"attendant, no temple selected", attendant, 0}};
  for (const auto& c : cases) EXPECT_EQ(view->GetUnitColor(c.unit), c.colour) << c.name;

  // An attendant is highlighted while an own temple is selected; a foreign
  // one does not count, and the flag follows the next update.
  GSUnit* foreignTemple = Unit(0, kTemple, 3, at);
  foreignTemple->Select(true, false);
  view->UpdateVisibleUnitList();
  EXPECT_EQ(view->GetUnitColor(attendant), 0);
  withChild->Select(true, false);
  view->UpdateVisibleUnitList();
  EXPECT_EQ(view->GetUnitColor(attendant), 8);
  withChild->Select(false, false);
  view->UpdateVisibleUnitList();
  EXPECT_EQ(view->GetUnitColor(attendant), 0);
}

// Markers in their colour: 5 x 5 for "B" second, 3 x 3 for "V" second,
// "BBi2" and any other type; a fighting unit is left out at odd counts.
TEST_F(MiniMapTest, MarkersTheirSizesAndTheBlinkOfAFightingUnit) {
  GSOverheadGameView::_viewOptions = GSOverheadGameView::kShowMobiles | GSOverheadGameView::kShowBuildings;
  const ZVLRect rect{0, 0, 32, 32};
  GSOverheadGameView* view = nullptr;  // 8 world units a pixel at cell size 4
  const struct {
    const char* name;
    int32_t kind;
    uint32_t type;
    int32_t half;  // pixels either side of the centre
  } cases[] = {{"building", 0, kCamp, 2}, {"vehicle", 1, kVehicle2, 1}, {"BBi2", 0, kSmall, 1},
               {"neither", static_cast<int32_t>(ZVMakeID("MSGF")), kNoteType, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeLevel(0);
    view = View(rect, 4.0);
    GSUnit* unit = Unit(c.kind, c.type, 3, {128, 128});  // view pixel (16, 16)
    auto port = Port(32, 32);
    view->DrawUnitsInRect(port.get(), &rect, nullptr);
    for (int32_t d = -3; d <= 3; ++d) {
      const bool inside = d >= -c.half && d <= c.half;
      EXPECT_EQ(Pixel(port.get(), 16 + d, 16 + d), inside ? Work(3) : kFill) << d;
    }
    ZVLRect r;
    view->GetViewRect(unit, &r);
    EXPECT_EQ(r.left, 16 - c.half);
    EXPECT_EQ(r.bottom, 16 + c.half + 1);
  }

  MakeLevel(0);
  view = View(rect, 4.0);
  GSUnit* fighter = Unit(1, kVehicle2, 0, {128, 128});
  ASSERT_EQ(ResetOrGiveGSCombatSignalOrder(fighter), 1);
  auto* signal = dynamic_cast<GSOrderCombatSignal*>(fighter->FindOrderType(1, kOrderCombatSignal));
  ASSERT_NE(signal, nullptr);
  for (int32_t counter : {1, 2, 3, 4}) {
    signal->SetCounter(counter);
    auto port = Port(32, 32);
    view->DrawUnitsInRect(port.get(), &rect, nullptr);
    EXPECT_EQ(Pixel(port.get(), 16, 16), counter % 2 != 0 ? kFill : Work(0)) << counter;
  }
}

// Dirty rectangles clip the markers: only the parts inside them are drawn.
TEST_F(MiniMapTest, MarkersAreDrawnOnlyInsideTheDirtyRectangles) {
  GSOverheadGameView::_viewOptions = GSOverheadGameView::kShowBuildings;
  const ZVLRect rect{0, 0, 32, 32};
  GSOverheadGameView* view = View(rect, 4.0);
  Unit(0, kCamp, 0, {128, 128});
  URectList dirty(rect);
  const ZVLRect part{16, 0, 32, 32};
  dirty.Add_Global(&part, 0);
  auto port = Port(32, 32);
  view->DrawUnitsInRect(port.get(), nullptr, &dirty);
  EXPECT_EQ(Pixel(port.get(), 15, 16), kFill);
  EXPECT_EQ(Pixel(port.get(), 16, 16), Work(0));
  EXPECT_EQ(Pixel(port.get(), 18, 18), Work(0));
}

// Through many dirty rectangles (more than 64, one pixel apart, markers
// across their edges and the view's) the markers are exactly the whole
// drawing's inside the rectangles, and nothing outside them.
TEST_F(MiniMapTest, MarkersThroughManyDirtyRectanglesMatchTheWholeDrawingInsideThem) {
  GSOverheadGameView::_viewOptions = GSOverheadGameView::kShowMobiles | GSOverheadGameView::kShowBuildings;
  const ZVLRect rect{0, 0, 128, 128};
  GSOverheadGameView* view = View(rect, 16.0);
  for (int32_t i = 0; i < 60; ++i)
    Unit(i % 2, i % 2 != 0 ? kVehicle2 : kCamp, i % 8, {(i * 37) % 256, (i * 101 + 3) % 256});
  URectList dirty(rect);
  constexpr int32_t kColumns = 9, kRows = 8;
  dirty.SetMaxRects(kColumns * kRows);
  for (int32_t gy = 0; gy < kRows; ++gy) {
    for (int32_t gx = 0; gx < kColumns; ++gx) {
      const ZVLRect r{128 * gx / kColumns, 128 * gy / kRows, 128 * (gx + 1) / kColumns - 1,
                       128 * (gy + 1) / kRows - 1};
      dirty.Add_Global(&r, 0);
    }
  }
  ASSERT_EQ(dirty.GetCount(0), kColumns * kRows);
  auto whole = Port(128, 128), parts = Port(128, 128);
  view->DrawUnitsInRect(whole.get(), &rect, nullptr);
  view->DrawUnitsInRect(parts.get(), nullptr, &dirty);
  int32_t markers = 0;
  for (int32_t y = 0; y < 128; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      bool inside = false;
      for (int32_t i = 0; i < dirty.GetCount(0); ++i) {
        const ZVLRect& r = *dirty.GetRect(i, 0);
        inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      }
      ASSERT_EQ(Pixel(parts.get(), x, y), inside ? Pixel(whole.get(), x, y) : kFill) << x << "," << y;
      markers += inside && Pixel(parts.get(), x, y) != kFill ? 1 : 0;
    }
  }
  EXPECT_GT(markers, 200);
}

// The circle of a wizards' building: range, plus the bonus at level 2 and
// twice it at level 3; none while the range is unlimited. The building's
// rectangle grows by the same radius.
TEST_F(MiniMapTest, CastingRangeCirclesGrowWithTheBuildingsLevel) {
  const ZVLRect rect{0, 0, 32, 32};
  const struct {
    uint32_t type;
    int32_t answer;
    int32_t radius;  // 0: no circle
  } cases[] = {{kWizards, 0, 6}, {kWizards2, 0, 8}, {kWizards3, 0, 10}, {kWizards3, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.radius) + " answer " + std::to_string(c.answer));
    MakeLevel(0);
    GSOverheadGameView* view = View(rect, 4.0);
    SetWizardSpellCastingRangeStandIn(c.answer, 48, 16);  // 6 and 2 pixels
    GSUnit* wizards = Unit(0, c.type, 0, {128, 128});
    wizards->Attributes().Insert(ATTRIB_HP, 10);
    wizards->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
    view->ShowWizardSpellRanges(true);
    auto port = Port(32, 32);
    view->DrawUnitsInRect(port.get(), &rect, nullptr);
    ZVLRect r;
    view->GetViewRect(wizards, &r);
    if (c.radius == 0) {
      for (int32_t x = 0; x < 32; ++x) EXPECT_NE(Pixel(port.get(), x, 16), kWhite565) << x;
      EXPECT_EQ(r.left, 14);  // the marker square alone
      continue;
    }
    EXPECT_EQ(Pixel(port.get(), 16 + c.radius, 16), kWhite565);
    EXPECT_EQ(Pixel(port.get(), 16, 16 - c.radius), kWhite565);
    EXPECT_EQ(Pixel(port.get(), 17 + c.radius, 16), kFill);
    EXPECT_EQ(r.left, 14 - c.radius);
    EXPECT_EQ(r.right, 19 + c.radius);
    // A building without hit points has no circle.
    wizards->Attributes().Insert(ATTRIB_HP, 0);
    port = Port(32, 32);
    view->DrawUnitsInRect(port.get(), &rect, nullptr);
    EXPECT_EQ(Pixel(port.get(), 16 + c.radius, 16), kFill);
  }
}

// ---- frames of linked views

// A linked view that shows a fixed world rectangle.
class ShownArea : public GameView {
 public:
  ShownArea(GE_Level* level, ZVLRect world) : GameView(7, nullptr, 0, level, false), mWorld(world) {}
  void Init() override {}
  int32_t FindUnitAtViewPt(int32_t, int32_t, GenUnit**, uint32_t, int32_t) override { return 0; }
  bool FindMapCellAtViewPt(int32_t, int32_t, uint32_t, LongPoint*) override { return false; }
  ZVLRect Get2DWorldRect() override { return mWorld; }

 private:
  ZVLRect mWorld;
};

// The frame moves down by the ground height under the middle of its
// bottom edge seen through the camera, never past the map's bottom; off
// the map the ground counts as 0.
TEST_F(MiniMapTest, LinkedFramesMoveDownByTheGroundHeight) {
  GSOverheadGameView* view = View({0, 0, 32, 32}, 4.0);  // 8 world units a pixel
  const int32_t raised = static_cast<int32_t>(int64_t{2 << 16} * camera->projection.fixedZ.v >> 32);
  ASSERT_GT(raised, 8);
  const struct {
    const char* name;
    int32_t height;  // of every vertex, in cells
    ZVLRect world;
    int32_t shift;  // world units
  } cases[] = {{"flat", 0, {32, 40, 96, 120}, 0},
               {"raised", 2, {32, 40, 96, 120}, raised},
               {"at the map's bottom", 2, {32, 150, 96, 250}, 6},
               {"bottom edge off the map", 2, {32, 200, 96, 256}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    map->SetAllHeight(c.height);
    ShownArea shown(level.get(), c.world);
    view->SiblingFrames().Attach(shown.GetID(), &c.world, 0x80FFFFFFu);
    view->ReceiveViewMoved(&shown);
    ZVLRect frame;
    ASSERT_TRUE(view->SiblingFrames().GetRectByID(shown.GetID(), &frame));
    EXPECT_EQ(frame.top, (c.world.top + c.shift) / 8);
    EXPECT_EQ(frame.bottom - frame.top, (c.world.bottom - c.world.top) / 8);
    view->SiblingFrames() = SibViewRectList();
  }
}

}  // namespace
