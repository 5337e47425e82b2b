// Whole generations from the shared map world (testsupport/rgsmapgen_world.h).

#include <gtest/gtest.h>

#include <memory>

#include "ge_level.h"
#include "rgsmapgen_world.h"

namespace {

TEST(RGSMapgenWorldTest, TemplatesValidateAndEveryPlacedTypeHasADescription) {
  rgsmapgen::World world;
  for (int32_t side : {64, 128, 256}) {
    for (bool freeStyle : {false, true}) {
      RGSMissionTemplate m = rgsmapgen::QuestTemplate(side, freeStyle);
      ZVString why;
      EXPECT_EQ(m.Validate(why), 1) << side << " " << why.data();
    }
  }
  for (const rgsmapgen::PlacedType& t : rgsmapgen::kPlacedTypes) EXPECT_NE(gpUnitTypeList->Find(t.type), nullptr);
  EXPECT_EQ(RGSConstantSupport::GetConstantsByRelease(rgsmapgen::kRelease), 0);

  // The game's level, on the terrain with both parts, makes every type.
  std::unique_ptr<GE_Level> level(Level_Create(64 * 32, 64 * 32, rgsmapgen::kTerrain, nullptr));
  ASSERT_NE(dynamic_cast<GS_Level*>(level.get()), nullptr);
  EXPECT_EQ(level->GetTerrainID(), rgsmapgen::kTerrain);
  int32_t x = 100;
  for (const rgsmapgen::PlacedType& t : rgsmapgen::kPlacedTypes) {
    const char kind = static_cast<char>(t.type >> 8);
    const int32_t unitKind = kind == 'B' ? 0 : kind == 'V' ? 1 : 2;
    EXPECT_NE(level->AllocUnit(unitKind, t.type, 0, 0x40, ZVPoint{x, 300}, 7, 0), nullptr) << t.name;
    x += 100;
  }
}

}  // namespace
