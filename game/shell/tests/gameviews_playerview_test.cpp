// The screen as the player sees it: a generated 128 x 128 level in the
// main frame's three views, drawn into a 640 x 480 16-bit surface and
// written as a BMP. The two isometric views show the level's ground, drawn
// by the software render device as in the game; the mini-map frames the
// areas of the main view and of the mini view in their two colours, where
// those views look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "gs_overheadgameview.h"
#include "mainframe_views.h"
#include "rgsmapgen_world.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvcolor.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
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

  const std::string shot = world->Home() + "playerview.bmp";
  const ZVString name(shot.c_str());
  ASSERT_EQ(ZVPict_BMP_Write(&name, &screen), 0);
  ASSERT_GT(std::filesystem::file_size(shot), static_cast<uintmax_t>(kScreenW * kScreenH * 3));
  if (const char* keep = std::getenv("WKP_KEEP_SHOT"); keep != nullptr && *keep != '\0')
    std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);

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

}  // namespace
