// The kit's quest generates its map headless with the kit's own records:
// the quest file, the constant set and the unit descriptions the build
// made, over the generator tests' world (terrain "GRIT" with the same two
// parts, footprints, camera, level factory).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "glrandom.h"
#include "gs_desclists.h"
#include "gs_unit.h"
#include "rgsmapgen_world.h"

namespace {

std::string MapgenTreeFile(const std::string& rel) {
  std::ifstream in(std::string(KITC_TREE) + "/" + rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(KitMapgen, TheKitQuestPlacesThePalaceTheMobileUnitsAndTheMonsters) {
  rgsmapgen::World world(3000, RGSMissionTemplate::kFirstRelease);

  // The kit's constant set in place of the world's.
  RGSConstantSupport constants;
  std::istringstream rgs(MapgenTreeFile("data/kit.rgs"));
  ASSERT_TRUE(rgs >> constants);
  RGSConstantSupport::_constantsList.clear();
  RGSConstantSupport::_constantsList.append(constants);

  // The kit's movements and unit types, read with the game's lists; the
  // world's terrain stays (its texture image is the world's).
  for (const char* name : {"kitdesc.vrk", "kittown.vrk", "kitwild.vrk", "kitguilds.vrk"}) {
    {
      std::ofstream lib(world.Home() + name, std::ios::binary);
      lib << MapgenTreeFile(std::string("data/") + name);
    }
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary(name), nullptr) << name;
  }
  GS_UnitDescManager_Init();
  gpMoveTypeList->Load(ZVMakeID("DMOV"));
  ASSERT_EQ(gpUnitTypeList->Load(ZVMakeID("DUNT")), 0);
  for (const char* t : {"ABJ1", "AVp1", "AVg1", "BVm1", "ABE1", "ABH1", "ABK1"}) {
    GameDescData* d = gpUnitTypeList->FindID(ZVMakeID(t[0], t[1], t[2], t[3]));
    ASSERT_NE(d, nullptr) << t;
    // No images in this world: each type stands on one cell.
    static_cast<UnitDesc_Engine*>(d->GetEnginePart())->SetFootprint({-16, -16, 16, 16}, {-1, -1, 1, 1});
  }

  RGSMissionTemplate quest;
  std::istringstream q(MapgenTreeFile("quests/kit.q"));
  ASSERT_TRUE(q >> quest);
  quest.SetSeed(quest.GetSeed());
  GLRnd().Seed(static_cast<uint32_t>(quest.GetSeed()));
  std::unique_ptr<GS_Level> level(quest.GenerateRandomMap());
  ASSERT_NE(level, nullptr);

  std::map<std::pair<std::string, int32_t>, int32_t> placed;  // (type, owner) -> units
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level->UnitList()->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i) {
    const uint32_t t = (*units)[i]->GetDescID();
    const std::string type{static_cast<char>(t), static_cast<char>(t >> 8), static_cast<char>(t >> 16),
                           static_cast<char>(t >> 24)};
    ++placed[{type, (*units)[i]->Object().mPlayer}];
  }
  const std::map<std::pair<std::string, int32_t>, int32_t> expected = {
      // The town, its guilds and heroes, and the servants.
      {{"ABJ1", 0}, 1}, {{"AVp1", 0}, 2}, {{"AVg1", 0}, 1}, {{"ABE1", 0}, 1}, {{"ABH1", 0}, 1}, {{"ABK1", 0}, 1},
      {{"ABg1", 0}, 1}, {{"ABY2", 0}, 1}, {{"ABZ1", 0}, 1}, {{"ABM1", 0}, 1}, {{"AVw1", 0}, 1}, {{"AVr1", 0}, 1},
      {{"AVz1", 0}, 1}, {{"AVt1", 0}, 1}, {{"ABv1", 0}, 1},
      // The wild's monsters, lairs, sign posts and resource.
      {{"BVm1", 7}, 2}, {{"BVw1", 7}, 2}, {{"BVs1", 7}, 1}, {{"BVs2", 7}, 1}, {{"BVs3", 7}, 1}, {{"BVo1", 7}, 1},
      {{"BBy1", 7}, 1}, {{"BBs1", 7}, 1}, {{"BBL1", 7}, 1}};
  EXPECT_EQ(placed, expected);
  quest.SetLevel(nullptr);
}

}  // namespace
