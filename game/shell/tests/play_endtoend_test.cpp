// A player at the keyboard and mouse: SDL events, pushed under the dummy
// drivers, go through the real interface pass of every frame. A building
// is placed from the build panel and stands, under construction, a few
// frames later; F1 selects the palace; Space puts an attack flag on the
// selected enemy.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gs_commands.h"
#include "gs_cursormodes.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "keys_fixture.h"
#include "map_support.h"
#include "obj_container.h"
#include "pass_surfaces.h"
#include "sdl_events.h"
#include "zvevents.h"

// Named: the shell tests build in batches.
namespace playendtoendtest {

constexpr uint32_t kHouse = ZVMakeID("ABh8");  // no prerequisites, so no site script
constexpr int32_t kHousePrice = 50;
// Near the middle of the main view, on a 320 x 240 screen.
constexpr int32_t kX = 123, kY = 85;

class PlayEndToEndTest : public KeysTest {
 protected:
  static constexpr int32_t kW = 320, kH = 240;
  void SetUp() override {
    screen.OpenScreen(kW, kH);
    KeysTest::SetUp();
    // A screen for the pointer to move over.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(kW, kH, 16, SDL_SWSURFACE), nullptr) << SDL_GetError();
    SDL_EnableUNICODE(1);
    KFlush();
    MSFlush();
    level->GetMap()->RevealRectCells(nullptr, 1, true);
    AddTestUnitDesc(kHouse, "Building").SetFootprint(ZVLRect{-32, -16, 32, 16}, ZVLRect{-2, -1, 2, 1});
    auto* part = new BuildingDesc;
    part->cost = kHousePrice;
    part->costFactor = 1.0f;
    gpUnitTypeList->Find(kHouse)->SetGamePart(part);
    AddTestUnitDesc(ZVMakeID("ARA2"), "Flag_Attack");
  }
  void TearDown() override {
    CancelConstructDrag(level.get());
    KFlush();
    MSFlush();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    KeysTest::TearDown();
    screen.Close();
    gAttackReward = 0;
  }

  // What the build panel does for its item.
  void BuildPanelPress(uint32_t type) {
    int32_t price = 0;
    FigureCost(0, static_cast<int32_t>(type), &price, 0, false);
    gGameviewControllerInstance->SetRegularViewsCursorType(ZVMakeID("Drag"), price);
    ASSERT_TRUE(StartConstructionDragUnit(level.get(), type));
  }
  static void PushLeftClick(int32_t x, int32_t y) {
    for (uint8_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
      PushSDLButton(type, SDL_BUTTON_LEFT, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  }
  // One frame whose interface pass is the game's own.
  void PlayFrame() {
    RunFrame([] { Game()->ProcessInterface(); });
  }
  std::vector<GenUnit*> OfType(uint32_t list, uint32_t type) {
    std::vector<GenUnit*> found;
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level->UnitList(list)->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i)
      if ((*units)[i]->GetDescID() == type) found.push_back((*units)[i]);
    return found;
  }

  PassScreen screen;
};

TEST_F(PlayEndToEndTest, PlaceABuildingThenPalaceAndAttackFlagByKey) {
  GSUnit* palace = Palace(0, {480, 480});
  GSUnit* enemy = Selectable(GEUNIT_KIND_VEHICLE, kVehicle, 1, {160, 480});
  gAttackReward = 100;

  gGameviewControllerInstance->Center(ZVPoint{320, 320}, GameviewController::GAMEVIEW_MAIN);
  SDL_WarpMouse(kX, kY);
  PlayFrame();
  BuildPanelPress(kHouse);
  PlayFrame();
  ASSERT_EQ(GS_Cursor::Instance()->GetCurrentTemplateID(), ZVMakeID("Drag"));
  ASSERT_NE(level->GetDragUnit(), nullptr);
  const ZVPoint site = level->GetDragUnit()->GetPos2D();
  PushLeftClick(kX, kY);
  for (int i = 0; i < 4; ++i) PlayFrame();
  EXPECT_EQ(level->GetDragUnit(), nullptr);
  const std::vector<GenUnit*> houses = OfType(GS_LIST_BUILDINGS, kHouse);
  ASSERT_EQ(houses.size(), 1u);
  EXPECT_EQ(houses[0]->GetPos2D(), site);
  EXPECT_EQ(houses[0]->GetPlayer(), 0);
  EXPECT_EQ(houses[0]->GetAttribDef(ATTRIB_HP, 0), 1) << "under construction";
  EXPECT_EQ(Player(0)->Balance(ATTRIB_TotalGold), kGold - kHousePrice);

  PushSDLKey(SDLK_F1, 0);
  PlayFrame();
  EXPECT_EQ(Selected(), palace);

  Game()->UnitSelected(enemy, false);
  PushSDLKey(SDLK_SPACE, ' ');
  for (int i = 0; i < 3; ++i) PlayFrame();
  const std::vector<GenUnit*> flags = OfType(GS_LIST_REWARDFLAGS, ZVMakeID("ARA2"));
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0]->GetPlayer(), 0);
  EXPECT_EQ(flags[0]->GetParentID_Deref(), enemy);
}

}  // namespace playendtoendtest
