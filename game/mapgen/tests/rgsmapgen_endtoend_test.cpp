// From files to a level as the game's start-up and quest menu go: a quest
// file and a constant file written by their writers into the quest and
// data folders, read by the quest list and the list of constant sets, and
// the quest's template generating the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "game_level.h"
#include "glrandom.h"
#include "gs_seamlog.h"
#include "gs_unit.h"
#include "questdata.h"
#include "rgscnstn.h"
#include "rgsmapgen_world.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"

namespace {

constexpr int32_t kEndToEndSeed = 77;
constexpr int32_t kEndToEndSide = 128;

struct EndToEndUnit {
  uint32_t id, type;
  int32_t kind, owner, x, y;
  bool operator==(const EndToEndUnit& o) const {
    return id == o.id && type == o.type && kind == o.kind && owner == o.owner && x == o.x && y == o.y;
  }
};

struct EndToEndRun {
  bool made = false;
  std::vector<int32_t> heights;
  std::vector<uint32_t> textures;
  std::vector<EndToEndUnit> units;
};

class RGSMapgenEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(world.Home() + "quests");
    std::filesystem::create_directories(world.Home() + "data");
    RGSMissionTemplate quest = rgsmapgen::QuestTemplate(kEndToEndSide);
    quest.SetSeed(kEndToEndSeed);
    ASSERT_EQ(quest.Serialize((world.Home() + "quests/vamp.q").c_str()), 1);
    RGSConstantSupport constants = rgsmapgen::ConstantSet();
    ASSERT_EQ(constants.Serialize(ZVString((world.Home() + "data/kit.rgs").c_str())), 1);
  }
  void TearDown() override { GS_ClearSeamCallLog(); }

  // Start-up and the quest menu: both lists filled from the folders, the
  // streams seeded with the quest's seed, the quest's level generated.
  EndToEndRun Run() {
    EndToEndRun run;
    DeleteQuestData();
    RGSConstantSupport::_constantsList.clear();
    EXPECT_EQ(RGSConstantSupport::FillList(ZVString("data")), 1);
    EXPECT_EQ(GetQuestData()->FillQuestList(ZVString("quests")), 1);
    RGSMissionTemplate* quest = GetQuestData()->GetTemplate(rgsmapgen::kQuestID);
    EXPECT_EQ(quest->GetSeed(), kEndToEndSeed);
    quest->SetSeed(quest->GetSeed());
    GLRnd().Seed(static_cast<uint32_t>(quest->GetSeed()));
    std::unique_ptr<GS_Level> level(quest->GenerateRandomMap());
    if (!level) return run;
    run.made = true;
    EXPECT_EQ(quest->GetLevel(), level.get());
    Map* map = level->GetMap();
    for (int32_t y = 0; y < map->VertexYCount(); ++y)
      for (int32_t x = 0; x < map->VertexXCount(); ++x) run.heights.push_back(map->GetVertexHeight({x, y}).v);
    for (int32_t y = 0; y < map->CellYCount(); ++y)
      for (int32_t x = 0; x < map->CellXCount(); ++x) {
        const MapCellTexture& t = map->Cell(x, y)->texture;
        run.textures.push_back(static_cast<uint32_t>(t.variation) | static_cast<uint32_t>(t.textureSet) << 8 |
                               static_cast<uint32_t>(t.part) << 16 | static_cast<uint32_t>(t.subIndex) << 24);
      }
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level->UnitList()->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i) {
      GenUnit* u = (*units)[i];
      const ZVPoint at = u->GetPos2D();
      run.units.push_back({u->GetID(), u->GetDescID(), u->Object().mType, u->Object().mPlayer, at.x, at.y});
    }
    std::sort(run.units.begin(), run.units.end(),
              [](const EndToEndUnit& a, const EndToEndUnit& b) { return a.id < b.id; });
    quest->SetLevel(nullptr);
    return run;
  }

  rgsmapgen::World world;
};

TEST_F(RGSMapgenEndToEndTest, TheQuestFromItsFilesGivesItsPalaceAndUnitsTheSameOnASecondRun) {
  const EndToEndRun first = Run();
  ASSERT_TRUE(first.made);
  const int32_t extent = kEndToEndSide * 32;
  int32_t palaces = 0, heroes = 0, monsters = 0, lairs = 0, crates = 0;
  for (const EndToEndUnit& u : first.units) {
    SCOPED_TRACE(testing::Message() << "unit " << u.id);
    EXPECT_GE(u.x, 0);
    EXPECT_LT(u.x, extent);
    EXPECT_GE(u.y, 0);
    EXPECT_LT(u.y, extent);
    if (u.type == rgsmapgen::kPalace) {
      ++palaces;
      EXPECT_EQ(u.owner, 0);
      EXPECT_EQ(u.kind, 0);
    }
    if (u.type == rgsmapgen::kHero) {
      ++heroes;
      EXPECT_EQ(u.owner, 0);
      EXPECT_EQ(u.kind, 1);
    }
    if (u.type == rgsmapgen::kMonster) {
      ++monsters;
      EXPECT_EQ(u.owner, 7);
    }
    if (u.type == rgsmapgen::kCrate) {
      ++crates;
      EXPECT_EQ(u.owner, -1);
    }
    lairs += u.type == rgsmapgen::kLair;
  }
  // Each node of a unit pattern stands at one of its places: one palace
  // group, two monster groups.
  EXPECT_EQ(palaces, 1);
  EXPECT_EQ(heroes, 1);
  EXPECT_EQ(monsters, 2);
  EXPECT_EQ(crates, 2);
  EXPECT_EQ(lairs, 2);
  EXPECT_EQ(RGSLairData::LairCount(), 2);

  const EndToEndRun second = Run();
  ASSERT_TRUE(second.made);
  EXPECT_TRUE(first.heights == second.heights);
  EXPECT_TRUE(first.textures == second.textures);
  EXPECT_TRUE(first.units == second.units);
}

}  // namespace
