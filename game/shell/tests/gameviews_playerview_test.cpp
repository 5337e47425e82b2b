// The screen as the player sees it: a generated 128 x 128 level in the
// main frame's three views, drawn into a 640 x 480 16-bit surface and
// written as a BMP. The two isometric views show the level's ground, drawn
// by the software render device as in the game; the mini-map frames the
// areas of the main view and of the mini view in their two colours, where
// those views look. A building being placed shows where the mouse points,
// through the refusal tint on a site it may not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "builddependencies.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "gedraweffect.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_descparts.h"
#include "gs_overheadgameview.h"
#include "gs_shellservices.h"
#include "isogenunit.h"
#include "mainframe_views.h"
#include "resource_env.h"
#include "rgsmapgen_world.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"
#include "tile_writer.h"
#include "unitdesc_builder.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvcolor.h"
#include "zvevents.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvpictbmp.h"
#include "zvrenderdevice.h"
#include "zvshader.h"
#include "zvstring.h"

namespace {

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr ZVLRect kShotMain{0, 0, 640, 352};
constexpr ZVLRect kShotMini{8, 360, 200, 472};
constexpr ZVLRect kShotMap{504, 348, 632, 476};

class PlayerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFormat = glUsePixFormat, savedDepth = glUsePixDepth;
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
    ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
    InitShaders(0);
    savedDevice = gpRenderDevice;
    gpRenderDevice = &device;
    world = std::make_unique<rgsmapgen::World>();
    mission = rgsmapgen::QuestTemplate(128);
    RGSRnd().Seed(77);
    level.reset(mission.GenerateRandomMap());
    ASSERT_NE(level, nullptr);
    level->GetMap()->RevealRectCells(nullptr, 1, true);
    frame = std::make_unique<MainFrameViews>(level.get(), std::initializer_list<MainFrameViews::Item>{
                                                               {2003, kShotMain}, {2002, kShotMini}, {2001, kShotMap}});
    GameController::Instance()->SetLocalPlayer(0);
  }
  void TearDown() override {
    frame.reset();
    level.reset();
    world.reset();
    gpRenderDevice = savedDevice;
    ShutdownShaders();
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = savedFormat, glUsePixDepth = savedDepth;
  }

  static uint16_t Pixel(const ZVOffport& port, int32_t x, int32_t y) {
    const uint8_t* p = port.GetBasePtr() + static_cast<size_t>(y) * port.GetRowbytes() + static_cast<size_t>(x) * 2;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }

  // The mini-map's frame of an isometric view, on the screen.
  static ZVLRect FrameOf(GameView* view, GSOverheadGameView* map) {
    ZVLRect r{};
    EXPECT_TRUE(map->SiblingFrames().GetRectByID(view->GetID(), &r));
    map->ViewToDisplay(&r);
    return r;
  }
  // What the view shows of the world, through the mini-map's projection.
  static ZVLRect ShownBy(GameView* view, GameView* map) {
    ZVLRect r = view->Get2DWorldRect();
    map->World2DToView(&r);
    map->ViewToDisplay(&r);
    return r;
  }

  // The ground as the player sees it in a view's area: lit and shaded
  // tiles of the level's green-brown ground, so every pixel is at least as
  // green as it is red and as red as it is blue (black included), most are
  // lit, and neighbours across hardly ever jump (only where cells meet).
  static void ExpectGround(const ZVOffport& port, const ZVLRect& area) {
    int64_t pixels = 0, lit = 0, offHue = 0, jumps = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
      for (int32_t x = area.left; x < area.right; ++x) {
        const uint16_t p = Pixel(port, x, y);
        const int32_t r = p >> 11, g = (p >> 6) & 31, b = p & 31;
        ++pixels;
        lit += p != 0;
        offHue += !(g >= r && r >= b);
        if (x + 1 < area.right) {
          const uint16_t q = Pixel(port, x + 1, y);
          const int32_t dr = std::abs(r - (q >> 11)), dg = std::abs(g - ((q >> 6) & 31)), db = std::abs(b - (q & 31));
          jumps += std::max({dr, dg, db}) > 3;
        }
      }
    }
    EXPECT_EQ(offHue, 0) << "pixels not of the ground's hue";
    EXPECT_GT(lit * 10, pixels * 9) << "the ground covers the view";
    EXPECT_LT(jumps * 100, pixels) << "neighbouring pixels jump";
  }

  // Writes the screen as a BMP in the temporary home; with WKP_KEEP_SHOTS
  // naming a folder, a copy stays there.
  void WriteShot(ZVOffport& screen, const char* file) {
    const std::string shot = world->Home() + file;
    const ZVString name(shot.c_str());
    ASSERT_EQ(ZVPict_BMP_Write(&name, &screen), 0);
    ASSERT_GT(std::filesystem::file_size(shot), static_cast<uintmax_t>(kScreenW * kScreenH * 3));
    if (const char* keep = std::getenv("WKP_KEEP_SHOTS"); keep != nullptr && *keep != '\0')
      std::filesystem::copy_file(shot, std::filesystem::path(keep) / file,
                                 std::filesystem::copy_options::overwrite_existing);
  }

  int32_t savedFormat = 0, savedDepth = 0;
  ZVSoftwareRenderDevice device{nullptr, nullptr, nullptr};
  ZVRenderDevice* savedDevice = nullptr;
  std::unique_ptr<rgsmapgen::World> world;
  RGSMissionTemplate mission;
  std::unique_ptr<GS_Level> level;
  std::unique_ptr<MainFrameViews> frame;
};

TEST_F(PlayerViewTest, TheMiniMapFramesWhereTheViewsLook) {
  GameviewController* views = frame->Make();
  ASSERT_NE(views, nullptr);
  GameView* main = views->FindID(0)->GetGameView();
  GameView* mini = views->FindID(1)->GetGameView();
  auto* map = static_cast<GSOverheadGameView*>(views->FindID(2)->GetGameView());
  views->Center(ZVPoint{64 * 32, 60 * 32}, GameviewController::GAMEVIEW_MAIN);
  views->Center(ZVPoint{30 * 32, 96 * 32}, GameviewController::GAMEVIEW_MINI);

  ZVOffport screen(kScreenW, kScreenH, glUsePixFormat);
  screen.FillRect(0, 0, kScreenW, kScreenH, 0x80000000u);
  gpRuntimeData->GetGameViewList()->InitAll();
  for (GameView* v : std::initializer_list<GameView*>{main, mini, map}) v->Invalidate();
  URectList drawn(0, 0, kScreenW, kScreenH);
  views->Update(&screen, &drawn);

  WriteShot(screen, "playerview.bmp");

  for (const auto& [what, area] : {std::pair{"main view", kShotMain}, std::pair{"mini view", kShotMini}}) {
    SCOPED_TRACE(what);
    ExpectGround(screen, area);
  }

  struct Case {
    const char* what;
    GameView* view;
    uint32_t colour;
  };
  for (const Case& c : {Case{"main view", main, 0x80FFFFFFu}, Case{"mini view", mini, 0x80CCCCCCu}}) {
    SCOPED_TRACE(c.what);
    const uint16_t colour = static_cast<uint16_t>(RGBToPixel(screen.GetPixFormat(), c.colour));
    const ZVLRect f = FrameOf(c.view, map);
    // The whole frame lies on the mini-map, away from its border.
    ASSERT_GT(f.left, kShotMap.left);
    ASSERT_GT(f.top, kShotMap.top);
    ASSERT_LT(f.right, kShotMap.right);
    ASSERT_LT(f.bottom, kShotMap.bottom);
    ASSERT_LT(f.left + 2, f.right);
    ASSERT_LT(f.top + 2, f.bottom);
    // Across, the frame spans what the view shows; down, the mini-map may
    // lower it by the ground's height.
    const ZVLRect shown = ShownBy(c.view, map);
    EXPECT_EQ(f.left, shown.left);
    EXPECT_EQ(f.right, shown.right);
    int32_t wrong = 0;
    for (int32_t x = f.left; x < f.right; ++x)
      wrong += (Pixel(screen, x, f.top) != colour) + (Pixel(screen, x, f.bottom - 1) != colour);
    for (int32_t y = f.top; y < f.bottom; ++y)
      wrong += (Pixel(screen, f.left, y) != colour) + (Pixel(screen, f.right - 1, y) != colour);
    EXPECT_EQ(wrong, 0);
    // The point the view is centred on is inside its frame.
    const LongPoint at = c.view->ViewPos();
    const ZVLRect& area = c.view->ViewArea();
    ZVPoint centre = c.view->ViewToWorld2D(at.x + (area.right - area.left) / 2, at.y + (area.bottom - area.top) / 2);
    map->World2DToView(&centre);
    map->ViewToDisplay(&centre);
    EXPECT_GE(centre.x, f.left);
    EXPECT_LT(centre.x, f.right);
    EXPECT_GE(centre.y, f.top);
    EXPECT_LT(centre.y, f.bottom);
  }
  // The two views look at different places, so the frames are apart.
  const ZVLRect a = FrameOf(main, map), b = FrameOf(mini, map);
  EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top);
}

// A building being placed, over the same level: a type of 2 x 2 cells
// whose image is one 8-bit sprite (a roof, a wall and a door), and the red
// remap palette the game's static data makes draw-effect palette 1.
class PlacementViewTest : public PlayerViewTest {
 protected:
  static constexpr uint32_t kGhostType = ZVMakeID("ABg1");
  static constexpr uint32_t kGhostImage = 0x7200, kGhostTile = 0x7201;
  static constexpr int16_t kSpriteW = 48, kSpriteH = 40;
  // The sprite's palette indices and their colours.
  static constexpr uint8_t kRoof = 1, kWall = 2, kDoor = 3;
  static constexpr uint32_t kColours[4] = {0, 0x80A04628u, 0x80D2C8AAu, 0x805A3C1Eu};

  void SetUp() override {
    PlayerViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    EngineTestLibrary library;
    library.Image(kGhostImage).Set(80).Subset().Frame({ZVImageBuilder::Sprite(kGhostTile)});
    library.Add(ZVMakeID("TILE"), kGhostTile, SpriteBytes());
    ASSERT_NE(library.Open((world->Home() + "ghost.vrk").c_str()), nullptr);
    AddTestUnitDesc(kGhostType, "House", GEDESC_UNIT, CommonUnitDesc_Engine::kBlockGroundUnits, kGhostImage)
        .SetFootprint(ZVLRect{-32, -32, 32, 32}, ZVLRect{-1, -1, 1, 1});
    auto* part = new BuildingDesc;
    part->cost = 50;
    part->costFactor = 1.0f;
    gpUnitTypeList->Find(kGhostType)->SetGamePart(part);
    auto* red = new ZVPalette(16);
    for (int32_t i = 0; i < 16; ++i) red->SetRGB(i, static_cast<uint8_t>(16 * i + 15), 0, 0);
    ASSERT_TRUE(GEDrawEffect::AddPalette(red, 1));
  }
  void TearDown() override {
    CancelConstructDrag(level.get());
    ZVInput_SetTestState(nullptr);
    MSFlush();
    GEDrawEffect::RemovePalette(1);
    BuildDependencies_DeleteTable();
    PlayerViewTest::TearDown();
  }

  // The sprite's palette index at a pixel: a roof over a wall with a door.
  static uint8_t IndexAt(int32_t x, int32_t y) {
    if (y < 16) return kRoof;
    return y >= kSpriteH - 14 && x >= kSpriteW / 2 - 5 && x < kSpriteW / 2 + 5 ? kDoor : kWall;
  }
  static std::string SpriteBytes() {
    ZVTestTileFields f;
    f.kind = ZVPixSprite::kSolid;
    f.width = kSpriteW, f.height = kSpriteH, f.rowBytes = kSpriteW;
    f.hotSpotX = kSpriteW / 2, f.hotSpotY = kSpriteH - 8;
    f.palettes = 1;
    for (int32_t y = 0; y < kSpriteH; ++y)
      for (int32_t x = 0; x < kSpriteW; ++x) f.block.push_back(IndexAt(x, y));
    std::unique_ptr<ZVPixSprite> sprite(ZVTestMakeSprite(f));
    for (uint8_t i : {kRoof, kWall, kDoor})
      sprite->GetPalette(0)->SetRGB(i, static_cast<uint8_t>(kColours[i] >> 16), static_cast<uint8_t>(kColours[i] >> 8),
                                    static_cast<uint8_t>(kColours[i]));
    return ZVTestTileBytes(*sprite);
  }

  // One interface pass with the pointer at the display point, then the
  // main view drawn anew.
  void PassAndDraw(GameviewController* views, ZVOffport& screen, ZVPoint at) {
    input.x = at.x, input.y = at.y;
    ZVInput_SetTestState(&input);
    views->Poll();
    views->FindID(0)->GetGameView()->Invalidate();
    URectList drawn(0, 0, kScreenW, kScreenH);
    views->Update(&screen, &drawn);
  }
  // The pixels of an area of the screen, row by row.
  static std::vector<uint16_t> Pixels(const ZVOffport& port, const ZVLRect& r) {
    std::vector<uint16_t> out;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) out.push_back(Pixel(port, x, y));
    return out;
  }

  ZVInputTestState input;
};

// Where the mouse points on a free site the ghost shows in its own colours,
// and only there; on a site refused (the type is disabled on the level) the
// same ghost shows through the red refusal tint.
TEST_F(PlacementViewTest, TheGhostShowsWhereTheMousePointsAndIsTintedWhereRefused) {
  GameviewController* views = frame->Make();
  ASSERT_NE(views, nullptr);
  GameView* main = views->FindID(0)->GetGameView();
  ZVOffport screen(kScreenW, kScreenH, glUsePixFormat);
  screen.FillRect(0, 0, kScreenW, kScreenH, 0x80000000u);
  gpRuntimeData->GetGameViewList()->InitAll();
  // A little off the middle of the view.
  const ZVPoint mouse{kShotMain.right / 2 + 3, kShotMain.bottom / 2 + 5};

  // A free site near the middle of the map, the view centred on it.
  ASSERT_TRUE(StartConstructionDragUnit(level.get(), kGhostType));
  views->FindID(0)->SetCursorType(ZVMakeID("Drag"));
  bool free = false;
  for (int32_t step = 0; step < 64 && !free; ++step) {
    views->Center(ZVPoint{(40 + 8 * (step % 8)) * 32, (40 + 8 * (step / 8)) * 32}, GameviewController::GAMEVIEW_MAIN);
    PassAndDraw(views, screen, mouse);
    free = sgConstructBlockedReason == 0;
  }
  ASSERT_TRUE(free) << "no free site";
  GenUnit* ghost = level->GetDragUnit();
  ASSERT_NE(ghost, nullptr);
  ZVPoint pointed;
  ASSERT_TRUE(main->DisplayToWorld2D(mouse.x, mouse.y, &pointed));
  EXPECT_EQ(ghost->GetPos2D(), (ZVPoint{pointed.x / 16 * 16, pointed.y / 16 * 16}));
  ZVLRect at = static_cast<IsoGenUnit*>(ghost)->GetEnclosingRect();
  main->ViewToDisplay(&at);
  ASSERT_EQ(at.right - at.left, kSpriteW);
  ASSERT_EQ(at.bottom - at.top, kSpriteH);
  ASSERT_TRUE(at.left >= kShotMain.left && at.right <= kShotMain.right && at.top >= 0 && at.bottom <= kShotMain.bottom);
  const std::vector<uint16_t> whole = Pixels(screen, kShotMain), accepted = Pixels(screen, at);
  WriteShot(screen, "placement-free.bmp");

  // The ground alone there: the ghost hidden, as when "Drag" is left.
  ghost->Show(false);
  main->Invalidate();
  URectList drawn(0, 0, kScreenW, kScreenH);
  views->Update(&screen, &drawn);
  const std::vector<uint16_t> ground = Pixels(screen, at);
  ghost->Show(true);

  level->DisableUnitType(kGhostType);
  PassAndDraw(views, screen, mouse);
  ASSERT_EQ(sgConstructBlockedReason, 6);
  EXPECT_EQ(ghost->GetPos2D(), (ZVPoint{pointed.x / 16 * 16, pointed.y / 16 * 16}));
  const std::vector<uint16_t> refused = Pixels(screen, at);
  WriteShot(screen, "placement-refused.bmp");

  // Between the two frames only the ghost's place changed.
  const std::vector<uint16_t> wholeRefused = Pixels(screen, kShotMain);
  int32_t elsewhere = 0;
  for (int32_t y = kShotMain.top, i = 0; y < kShotMain.bottom; ++y)
    for (int32_t x = kShotMain.left; x < kShotMain.right; ++x, ++i)
      if (!(x >= at.left && x < at.right && y >= at.top && y < at.bottom)) elsewhere += whole[i] != wholeRefused[i];
  EXPECT_EQ(elsewhere, 0);
  // Free: the sprite's own colours over all of the ghost's place; refused:
  // the same roof, wall and door, each in a red of its own.
  const auto pixel = [&screen](uint32_t rgb) { return static_cast<uint16_t>(RGBToPixel(screen.GetPixFormat(), rgb)); };
  uint16_t tint[4] = {};
  bool seen[4] = {};
  int32_t notOwn = 0, notRed = 0, sameAsGround = 0, shapeLost = 0;
  for (size_t i = 0; i < accepted.size(); ++i) {
    const uint8_t index = IndexAt(static_cast<int32_t>(i) % kSpriteW, static_cast<int32_t>(i) / kSpriteW);
    notOwn += accepted[i] != pixel(kColours[index]);
    sameAsGround += accepted[i] == ground[i];
    const uint16_t p = refused[i];
    notRed += !((p >> 11) > 0 && ((p >> 5) & 63) == 0 && (p & 31) == 0);
    if (!seen[index]) tint[index] = p, seen[index] = true;
    shapeLost += p != tint[index];
  }
  EXPECT_TRUE(tint[kRoof] != tint[kWall] && tint[kWall] != tint[kDoor] && tint[kDoor] != tint[kRoof]);
  EXPECT_EQ(notOwn, 0);
  EXPECT_EQ(sameAsGround, 0);
  EXPECT_EQ(notRed, 0);
  EXPECT_EQ(shapeLost, 0);
}

}  // namespace
