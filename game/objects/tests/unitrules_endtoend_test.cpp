// A recruited hero and two buildings on a level read from a file, through
// 2,000 frames of the periodic hit-point pass.

#include <gtest/gtest.h>

#include "game_misc_globals.h"
#include "gs_descparts.h"
#include "gs_player.h"
#include "gs_unitkinds.h"
#include "gslevel_fixture.h"
#include "obj_container.h"
#include "vehicles.h"

namespace {

constexpr uint32_t kE2EHero = ZVMakeID("AVe1");
constexpr uint32_t kE2EGuild = ZVMakeID("ABe1");
constexpr uint32_t kE2ETower = ZVMakeID("ABe2");

class UnitRulesEndToEndTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    // Short names after the fixture's data sets, so the level gives each
    // unit its classifying script agent.
    AddTestUnitDesc(kE2EHero, "Hero", GEDESC_UNIT_ALT);
    auto* hero = new VehicleDesc;
    hero->cost = 250;
    hero->hitPoints = 100;
    hero->flags = VehicleDesc::kHeals;
    gpUnitTypeList->Find(kE2EHero)->SetGamePart(hero);
    auto building = [](uint32_t id, int32_t flags) {
      AddTestUnitDesc(id, "Building");
      auto* part = new BuildingDesc;
      part->hitPoints = 200;
      part->maxMembers = 4;
      part->flags = flags;
      gpUnitTypeList->Find(id)->SetGamePart(part);
    };
    building(kE2EGuild, BuildingDesc::kGuild);
    building(kE2ETower, BuildingDesc::kRepairs);
  }
};

TEST_F(UnitRulesEndToEndTest, HeroAndBuildingsThroughTwoThousandFrames) {
  level.reset();
  level = LoadLevelFile(EngineLevelFile([](GE_Level& plain) { plain.CreatePlayer(0); }));
  ASSERT_NE(level, nullptr);
  GE_GplHost::SetServerLevel(level.get());
  level->InitHPDeltaPeriod();  // as the game starts
  // The pass as the level's scripts set it: every 300 ticks, the cycle
  // running 1, 2, 3, 4, 5, 0; poison on cycles 4 and 0, healing and repair
  // on cycle 0.
  ASSERT_EQ(level->GetHPDeltaPeriod(), 300);
  ASSERT_EQ(level->GetPoisonInterval(), 4);
  ASSERT_EQ(level->GetHealingInterval(), 6);
  auto* player = static_cast<GS_Player*>(level->GetPlayer(0));
  ASSERT_NE(player, nullptr);
  player->Earn(ATTRIB_TotalGold, 1000);

  auto place = [&](uint32_t type, ZVPoint at) {
    auto* b = dynamic_cast<BuildingRec*>(level->AllocUnit(GEUNIT_KIND_BUILDING, type, 0, 64, at, 0, 0));
    EXPECT_NE(b, nullptr);
    if (b) GS_Editor_SetupUnit(b);  // built, at full hit points, as the generator places it
    return b;
  };
  BuildingRec* guild = place(kE2EGuild, {160, 96});
  BuildingRec* tower = place(kE2ETower, {480, 96});
  ASSERT_TRUE(guild && tower);
  ASSERT_EQ(guild->GetAttribDef(ATTRIB_HP, 0), 200);

  VehicleRec* hero = CreateVehicle(level.get(), kE2EHero, 64, {320, 224}, 0, 0, 1, ZVAttribList(), guild->GetID());
  ASSERT_NE(hero, nullptr);
  ASSERT_TRUE(UnitIsHero(hero));
  ASSERT_EQ(hero->GetAttribDef(ATTRIB_MaxHP, 0), 100);

  hero->AlterAttribute(ATTRIB_HP, 10);
  hero->AlterAttribute(ATTRIB_PoisonCounter, 3);
  guild->AlterAttribute(ATTRIB_HP, 150);
  tower->AlterAttribute(ATTRIB_HP, 120);

  for (int frame = 0; frame < 2000; ++frame) {
    gGameSyncTick += 50;
    level->PeriodicHPDelta();
  }

  // 333 passes (ticks 300 to 99,900). The hero loses 3 to its poison on
  // passes 4, 6 and 10 and does not heal on pass 6, so it heals on passes
  // 12 to 330 in steps of 6: 10 - 3 + 54. The tower repairs on passes 6 to
  // 330: 120 + 55. The guild does not repair itself.
  EXPECT_EQ(level->GetLastHPDeltaTick(), 99900u);
  EXPECT_EQ(hero->GetAttribDef(ATTRIB_HP, 0), 61);
  EXPECT_EQ(hero->GetAttribDef(ATTRIB_PoisonCounter, 0), 0);
  EXPECT_EQ(tower->GetAttribDef(ATTRIB_HP, 0), 175);
  EXPECT_EQ(guild->GetAttribDef(ATTRIB_HP, 0), 150);

  EXPECT_EQ(player->Balance(ATTRIB_TotalGold), 750);
  EXPECT_EQ(guild->GetNumMembers(0), 1);
  EXPECT_EQ(guild->UnitContainers().FindObjType(kE2EHero, 100), hero);
  EXPECT_TRUE(guild->HasOpenSlots());
}

}  // namespace
