// End to end: a unit description saved into a library, loaded as the game
// loads its data, and a unit the level makes from it standing on the path
// grid over its footprint's cells.

#include <gtest/gtest.h>

#include <memory>

#include "actiondesc.h"
#include "footprintrectmanager.h"
#include "gamedesc.h"
#include "isocamera.h"
#include "pathgrid.h"
#include "resource_env.h"
#include "sounddesc.h"
#include "tempfolder_fixture.h"
#include "unit_fixture.h"

namespace {

constexpr uint32_t kHall = ZVMakeID("HALL");

class UnitLibraryTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();
    FootprintRectManager::SetInstance(new IsoFootprintRectManager);
    GameDescManager::SetInstance(nullptr);
  }
  void TearDown() override {
    world.Close();
    GplHost::SetInstance(nullptr);
    FootprintRectManager::Delete();
    GameDescManager::SetInstance(nullptr);
    env.Close();
    TempHomeTest::TearDown();
  }
  static void InitLists() {
    GE_MoveDescManager_Init();
    GE_ExplosionDescManager_Init();
    GE_WeaponDescManager_Init();
    GE_SoundDescManager_Init();
    GE_UnitDescManager_Init();
  }

  EngineResourceEnv env;
  EngineTestLibrary images;
  UnitWorld world;
};

TEST_F(UnitLibraryTest, ALoadedUnitStandsOnItsFootprintsCells) {
  // Image 1: a footprint polygon of 2 x 3 path cells in set 8.
  ZVImageBuilder& b = images.Image(1);
  b.Set(8).Subset();
  for (ZVImagePoint p : {ZVImagePoint{0, 0}, ZVImagePoint{31, 0}, ZVImagePoint{31, 47}, ZVImagePoint{0, 47}})
    b.CurrentSubset()->GetPointArray(0)->Append(p);
  ASSERT_NE(images.Open("images.vrk"), nullptr);

  InitLists();
  GameDescData* hall = gpUnitTypeList->AllocData(GEDESC_UNIT);
  gpUnitTypeList->Add(kHall, hall, true);
  hall->SetShortName("hall");
  static_cast<UnitDesc_Engine*>(hall->GetEnginePart())->mImageID = 1;
  GameDescList* lists[] = {gpUnitTypeList, nullptr};
  ASSERT_TRUE(GameDesc_SaveVRK(lists, "units.vrk", false, false));
  GE_DescManagers_Release();

  // As the game starts: the lists, the data library, the units.
  InitLists();
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("units.vrk"), nullptr);
  ASSERT_EQ(UnitDesc_Load(), 1);
  world.Open();
  TestUnit* unit = world.Alloc(kHall, GEUNIT_KIND_BUILDING, 0, {64, 64}, 0, 0);
  ASSERT_NE(unit, nullptr);
  const ZVLRect cells = unit->GetEngineDescPtr()->GetFootprintPathGridRect();
  EXPECT_EQ(cells.right - cells.left, 2);
  EXPECT_EQ(cells.bottom - cells.top, 3);
  PathGrid* grid = world.level->GetPathGrid();
  const ZVPoint at = unit->GetGridPos();
  for (int32_t y = at.y + cells.top; y < at.y + cells.bottom; ++y)
    for (int32_t x = at.x + cells.left; x < at.x + cells.right; ++x) EXPECT_EQ(grid->GetGridUnit(x, y), unit) << x << "," << y;
  EXPECT_NE(grid->GetGridUnit(at.x + cells.right, at.y), unit);
}

}  // namespace
