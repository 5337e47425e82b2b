// A level of game units drawn through the isometric view's own draw pass
// into a 640 x 480 16-bit port, with hit-point bars and names shown: each
// unit's bar frame, fill and label are found at the place its geometry
// computes, and nothing of a hidden unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "dclip.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_managers.h"
#include "geplayercolors.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_unit.h"
#include "gs_unitimg.h"
#include "gs_unitkinds.h"
#include "isocamera.h"
#include "isogameview.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "unitdesc_builder.h"
#include "zvcolor.h"
#include "zvfontstate.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvoffport.h"

namespace {

constexpr int32_t kW = 640, kH = 480, kCells = 64;
constexpr uint32_t kHeroType = ZVMakeID("AVl1");
constexpr uint32_t kBuildType = ZVMakeID("ABl1");
constexpr uint32_t kFlagType = ZVMakeID("AFl1");
constexpr uint32_t kHeroImage = ZVMakeID("IVl1"), kBuildImage = ZVMakeID("IBl1");
constexpr int32_t kScrollX = kCells * 32 / 2 - kW / 2, kScrollY = kCells * 32 / 4;
constexpr uint32_t kGround = 0x80404040u;
const uint32_t kPlayerColours[] = {0x8020C040u, 0x80C02040u};

// The view whose whole area is redrawn at the next update.
class WholeView : public IsoGameView {
 public:
  using IsoGameView::IsoGameView;
  void RedrawAll() { Invalidate(); }
};

struct Placed {
  const char* what;
  GSUnit* unit;
};

class LevelViewTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();
    ZVFontState::InitManager(16, 16, 1);
    camera = std::make_unique<IsoCamera>(55, 55, 1.0f);
    gpIsoCamera = camera.get();

    // Sprites stand on their hot spot, above the bar and the label.
    library.Tile(1, 16, 24, 8, 24);
    library.Tile(2, 48, 32, 24, 32);
    library.Image(kHeroImage).Set(IsoGenUnit::kSetDefault).Subset().Frame({ZVImageBuilder::Sprite(1)});
    library.Image(kBuildImage).Set(IsoGenUnit::kSetDefault).Subset().Frame({ZVImageBuilder::Sprite(2)});
    library.Add(ZVMakeID("FONT"), ZVMakeID("fnt7"), EngineResourceEnv::SM09Bytes(), "fnt7");
    ASSERT_NE(library.Open("levelview.vrk"), nullptr);

    AddTestUnitDesc(kHeroType, "Hero", GEDESC_UNIT_ALT, 0, kHeroImage)
        .SetFootprint(ZVLRect{-16, -8, 16, 8}, ZVLRect{-1, -1, 1, 1});
    AddTestUnitDesc(kBuildType, "Keep", GEDESC_UNIT, 0, kBuildImage)
        .SetFootprint(ZVLRect{-32, -16, 32, 16}, ZVLRect{-2, -1, 2, 1});
    AddTestUnitDesc(kFlagType, "Flag", GEDESC_UNIT, 0, kHeroImage)
        .SetFootprint(ZVLRect{-8, -8, 8, 8}, ZVLRect{-1, -1, 1, 1});
    gpUnitTypeList->Find(kBuildType)->SetLongName("Keep");
    auto* vehicle = new VehicleDesc;
    vehicle->flags = 4;
    gpUnitTypeList->Find(kHeroType)->SetGamePart(vehicle);
    auto* building = new BuildingDesc;
    building->flags = 8;
    gpUnitTypeList->Find(kBuildType)->SetGamePart(building);

    auto* colours = new GEPlayerColors;
    colours->SetLargeRangeStart(0);
    colours->SetLargeRangeEnd(15);
    colours->SetUnitRangeStart(20);
    colours->SetUnitRangeEnd(23);
    colours->Load(ZVMakeID("NONE"));
    for (int32_t p = 0; p < 2; ++p) colours->SetColor(p, kPlayerColours[p]);
    GEPlayerColors::SetInstance(colours);
    MainFrameController::_displayFlags = MAINFRAME_SHOW_NAMES | MAINFRAME_SHOW_HPBARS;
    GameController::Instance()->ResetStandIn();

    level = std::make_unique<GS_Level>(kCells * 32, kCells * 32, 0, nullptr);
    ASSERT_NE(level->GetMap(), nullptr);
    port = std::make_unique<ZVOffport>(kW, kH, 3);
    const ZVLRect all{0, 0, kW, kH};
    view = std::make_unique<WholeView>(1, &all, 0, level.get(), false);
    // The view looks at the middle of the map; players 0 and 1 are seen.
    view->ForceViewPos(kScrollX, kScrollY);
    view->SetPlayerLandscapeShow(0x3);
  }
  void TearDown() override {
    view.reset();
    CloseActiveOffport();
    port.reset();
    SetDClip(nullptr);
    level.reset();  // the units' labels hold fonts of the resource manager
    GEPlayerColors::SetInstance(nullptr);
    GE_DescManagers_Release();
    MainFrameController::_displayFlags = 0;
    GameController::Instance()->ResetStandIn();
    gpIsoCamera = nullptr;
    camera.reset();
    ZVFontState::ShutdownManager();
    env.Close();
    TempHomeTest::TearDown();
  }

  // A unit allocated on the level as the engine does, standing where the
  // view shows the screen point, its sight computed.
  GSUnit* Put(int32_t kind, uint32_t type, uint32_t image, int32_t x, int32_t y, int32_t player) {
    const LongPoint scroll = view->ViewPos();
    const ZVPoint at = view->ViewToWorld2D(x + scroll.x, y + scroll.y);
    auto* unit = dynamic_cast<GSUnit*>(level->AllocUnit(kind, type, 0, image, at, player, 0));
    EXPECT_NE(unit, nullptr);
    if (unit) unit->UpdateVisibilityPercentage();
    return unit;
  }
  GSUnit* Hero(int32_t x, int32_t y, int32_t player, int32_t hp, int32_t max, int32_t xp) {
    GSUnit* u = Put(GEUNIT_KIND_VEHICLE, kHeroType, kHeroImage, x, y, player);
    u->Attributes().Insert(ATTRIB_HP, hp);
    u->Attributes().Insert(ATTRIB_MaxHP, max);
    u->Attributes().Insert(ATTRIB_ExperienceLevel, xp);
    u->SetOverideName(ZVString("Ann"));
    return u;
  }
  GSUnit* Building(int32_t x, int32_t y, int32_t hp, int32_t max, int32_t built) {
    GSUnit* u = Put(GEUNIT_KIND_BUILDING, kBuildType, kBuildImage, x, y, 0);
    u->Attributes().Insert(ATTRIB_HP, hp);
    u->Attributes().Insert(ATTRIB_MaxHP, max);
    u->Attributes().Insert(ATTRIB_CurrentStageBuilt, built);
    // A building without a script is a ruin, which draws no overlay; the
    // drawing never calls the script.
    u->Attributes().Insert(ATTRIB_AgentID, 1);
    return u;
  }

  // The port drawn through the view's update at the scale.
  void DrawAt(float scale) {
    port->FillRect(0, 0, kW, kH, RGBToPixel(3, kGround));
    // The same part of the map at every scale: the scroll scales too.
    view->SetViewScale(scale);
    view->ForceViewPos(static_cast<int32_t>(kScrollX * scale), static_cast<int32_t>(kScrollY * scale));
    view->InvalidateVisibleUnitList();
    view->RedrawAll();
    view->Update(port.get(), nullptr);
  }
  uint16_t At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return 0xDEAD;
    return *reinterpret_cast<const uint16_t*>(port->GetSurfacePtr(x, y));
  }
  int32_t Count(const ZVLRect& r, uint16_t colour) const {
    int32_t n = 0;
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
      for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kW); ++x) n += At(x, y) == colour;
    return n;
  }
  // A view rectangle on the port at the view's scale.
  ZVLRect Screen(const ZVLRect& r) const {
    const float s = view->GetViewScale();
    const LongPoint scroll = view->ViewPos();
    auto f = [s](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * s); };
    return ZVLRect{f(r.left) - scroll.x, f(r.top) - scroll.y, f(r.right) - scroll.x, f(r.bottom) - scroll.y};
  }
  ZVLRect LabelRect(GSUnit* u) const {
    const ZVLRect box = u->GetNameTextBox().GetRect();
    int32_t x = 0, y = 0;
    u->GetViewPos(&x, &y);
    return ZVLRect{box.left + x, box.top + y, box.right + x, box.bottom + y};
  }

  EngineResourceEnv env;
  EngineTestLibrary library;
  std::unique_ptr<IsoCamera> camera;
  std::unique_ptr<GS_Level> level;
  std::unique_ptr<ZVOffport> port;
  std::unique_ptr<WholeView> view;
};

TEST_F(LevelViewTest, BarsAndLabelsOfTwentyUnitsAtTheirPlacesAndNoneOfAHiddenOne) {
  std::vector<Placed> placed;
  // Heroes of two players at levels 1 to 3, hit points from a sliver to
  // above the maximum; buildings under construction (a first stage and an
  // upgrade), damaged and complete; a reward flag of 250 gold.
  const int32_t heroHP[][2] = {{50, 100}, {1, 100}, {100, 100}, {150, 100}, {70, 0}, {33, 99},
                               {99, 100}, {10, 30}, {25, 50},   {60, 90},   {80, 80}};
  for (int32_t i = 0; i < 11; ++i) {
    const int32_t x = 64 + (i % 4) * 150, y = 50 + (i / 4) * 100;
    placed.push_back({"hero", Hero(x, y, i % 2, heroHP[i][0], heroHP[i][1], 1 + i % 3)});
  }
  const int32_t buildHP[][3] = {{30, 100, 0},  {90, 100, 0}, {60, 100, 1}, {100, 100, 1},
                                {100, 100, 2}, {5, 300, 1},  {300, 300, 0}};
  for (int32_t i = 0; i < 7; ++i) {
    const int32_t x = 100 + (i % 4) * 150, y = 340 + (i / 4) * 80 - (i % 2) * 5;
    placed.push_back({"building", Building(x, y, buildHP[i][0], buildHP[i][1], buildHP[i][2])});
  }
  GSUnit* flag = Put(4, kFlagType, kHeroImage, 520, 250, 0);
  flag->Attributes().Insert(ATTRIB_RewardCost, 250);
  placed.push_back({"reward flag", flag});
  GSUnit* hidden = Hero(290, 250, 0, 50, 100, 2);
  hidden->Object().mFlags |= GEUNIT_HIDDEN;
  ASSERT_EQ(placed.size() + 1, 20u);

  const uint16_t black = 0, white = RGBToPixel(3, 0x80FFFFFFu), ground = RGBToPixel(3, kGround);
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    DrawAt(scale);
    for (const Placed& p : placed) {
      SCOPED_TRACE(testing::Message() << p.what << " " << (&p - placed.data()));
      GSUnit* u = p.unit;
      const uint16_t player = RGBToPixel(3, kPlayerColours[u->GetPlayer()]);
      if (u->GetType() != 4) {
        ZVLRect bar{}, frame{};
        u->GetHPBar(&bar, &frame);
        bar = Screen(bar);
        frame = Screen(frame);
        ASSERT_GE(frame.left, 0);
        ASSERT_LE(frame.right, kW);
        // The frame's top-left corner, the fill's first and last pixels,
        // the frame past the fill, and the ground past the frame.
        EXPECT_EQ(At(frame.left, frame.top), black);
        if (bar.right > bar.left) {
          EXPECT_EQ(At(bar.left, bar.top), player);
          EXPECT_EQ(At(bar.right - 1, bar.bottom - 1), player);
        }
        EXPECT_EQ(Count(frame, player), (bar.right - bar.left) * (bar.bottom - bar.top));
        // The black frame shows past a fill that stops short of its shading.
        if (bar.right < frame.right - 2) {
          EXPECT_EQ(At(bar.right, bar.top), black);
        }
        EXPECT_EQ(At(frame.left - 1, frame.top), ground);
        EXPECT_EQ(At(frame.right, frame.top), ground);
      }
      const ZVLRect label = Screen(LabelRect(u));
      EXPECT_FALSE(ZVRect_IsEmpty(label));
      // Labels at full scale only, each inside its own rectangle.
      EXPECT_EQ(Count(label, white) > 0, scale == 1.0f);
    }
    // The hidden hero left its bar's and its label's places as they were.
    ZVLRect bar{}, frame{};
    hidden->GetHPBar(&bar, &frame);
    frame = Screen(frame);
    EXPECT_EQ(Count(frame, ground), (frame.right - frame.left) * (frame.bottom - frame.top)) << "hidden";
    EXPECT_EQ(Count(Screen(LabelRect(hidden)), white), 0);
    // Every white pixel on the port belongs to a label.
    int32_t inLabels = 0;
    for (const Placed& p : placed) inLabels += Count(Screen(LabelRect(p.unit)), white);
    EXPECT_EQ(Count(ZVLRect{0, 0, kW, kH}, white), inLabels);
  }
}

}  // namespace
