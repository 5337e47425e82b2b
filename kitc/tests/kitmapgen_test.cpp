// The kit's quests generate their maps headless with the kit's own
// records: the quest files, the constant set and the unit descriptions the
// build made, over the generator tests' world (terrain "GRIT" with the same
// two parts, footprints, camera, level factory).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "glrandom.h"
#include "gs_desclists.h"
#include "gs_setupmenus.h"
#include "gs_unit.h"
#include "map_support.h"
#include "rgsmapgen_kit.h"
#include "rgsmapgen_world.h"
#include "zvcrc32.h"

namespace {

std::string MapgenTreeFile(const std::string& rel) { return rgsmapgen::KitTreeFile(KITC_TREE, rel); }

// One world for the process: the game's lists are made once.
class KitMapgen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    world = new rgsmapgen::World(3000, RGSMissionTemplate::kFirstRelease);
    const std::string failed = rgsmapgen::UseKitRecords(*world, KITC_TREE);
    EXPECT_EQ(failed, "");
    ready = failed.empty();
  }
  static void TearDownTestSuite() {
    delete world;
    world = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(ready) << "the kit's records did not load"; }
  static rgsmapgen::World* world;
  static bool ready;
};
rgsmapgen::World* KitMapgen::world = nullptr;
bool KitMapgen::ready = false;

TEST_F(KitMapgen, TheKitQuestPlacesThePalaceTheMobileUnitsAndTheMonsters) {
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


void PutWord(std::vector<uint8_t>& bytes, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// What a generation made, as bytes: every vertex height and every cell's
// texture, rows outer; every unit's id, kind, type, owner, position and
// attributes, in id order.
std::vector<uint8_t> LevelBytes(GS_Level& level) {
  std::vector<uint8_t> bytes;
  Map* map = level.GetMap();
  for (int32_t y = 0; y < map->VertexYCount(); ++y)
    for (int32_t x = 0; x < map->VertexXCount(); ++x)
      PutWord(bytes, static_cast<uint32_t>(map->GetVertexHeight(LongPoint{x, y}).v));
  for (int32_t y = 0; y < map->CellYCount(); ++y)
    for (int32_t x = 0; x < map->CellXCount(); ++x) {
      const MapCellTexture& t = map->Cell(x, y)->texture;
      bytes.insert(bytes.end(), {t.variation, t.textureSet, t.part, t.subIndex});
    }
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level.UnitList()->GetUnitListVector());
  std::vector<GenUnit*> sorted;
  for (size_t i = 0; i < units->entries(); ++i) sorted.push_back((*units)[i]);
  std::sort(sorted.begin(), sorted.end(), [](GenUnit* a, GenUnit* b) { return a->GetID() < b->GetID(); });
  for (GenUnit* u : sorted) {
    const GenObject& o = u->Object();
    for (uint32_t v : {u->GetID(), static_cast<uint32_t>(o.mType), o.mDescID, static_cast<uint32_t>(o.mPlayer)})
      PutWord(bytes, v);
    const netVec3 pos = u->GetPos();
    for (int32_t v : {pos.x.v, pos.y.v, pos.z.v}) PutWord(bytes, static_cast<uint32_t>(v));
    const ZVAttribList& attributes = u->Attributes();
    PutWord(bytes, static_cast<uint32_t>(attributes.Count()));
    for (auto a = attributes.Begin(); a != attributes.End(); ++a) {
      PutWord(bytes, a->first);
      PutWord(bytes, static_cast<uint32_t>(a->second));
    }
  }
  return bytes;
}

struct Generated {
  std::vector<uint8_t> bytes;
  int32_t cells = 0;                    // on a side
  std::map<std::string, int32_t> wild;  // player 7's buildings by type
  int32_t palaces = 0;                  // player 0's
};

std::string TypeText(uint32_t t) {
  return {static_cast<char>(t), static_cast<char>(t >> 8), static_cast<char>(t >> 16), static_cast<char>(t >> 24)};
}

// One generation of the quest file's template as the quest start menu
// makes it: the game seed seeds both streams.
Generated Generate(const std::string& file, uint32_t seed) {
  Generated g;
  RGSMissionTemplate quest;
  std::istringstream q(MapgenTreeFile(file));
  if (!(q >> quest)) {
    ADD_FAILURE() << file << " does not read";
    return g;
  }
  std::unique_ptr<GS_Level> level(GS_GenerateQuestLevel(quest, seed));
  quest.SetLevel(nullptr);
  if (!level) {
    ADD_FAILURE() << file << ": no level";
    return g;
  }
  g.bytes = LevelBytes(*level);
  g.cells = level->GetMap()->CellXCount();
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level->UnitList()->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i) {
    GenUnit* u = (*units)[i];
    const std::string type = TypeText(u->GetDescID());
    if (type == "ABJ1" && u->Object().mPlayer == 0) ++g.palaces;
    if (type[1] == 'B' && u->Object().mPlayer == 7) ++g.wild[type];
  }
  return g;
}

// Every quest of the kit's list, the hand-made one and the generated ones:
// one seed gives the same level byte for byte, another seed another level;
// each has its size, player 0's palace and lairs of the wild to destroy.
TEST_F(KitMapgen, EachKitQuestIsTheSameLevelForTheSameSeedAndAnotherForAnother) {

  const struct {
    const char* file;
    int32_t cells;
    std::set<std::string> lairs;
  } cases[] = {
      {"quests/kit.q", 128, {"BBy1", "BBs1", "BBL1"}},
      {"quests/fens.q", 64, {"BBy1", "BBL1"}},
      {"quests/hills.q", 128, {"BBy1", "BBs1", "BBL1"}},
  };
  // The table holds every quest file of the kit.
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KITC_TREE) + "/quests"))
    if (entry.path().extension() == ".q") files.insert("quests/" + entry.path().filename().string());
  std::set<std::string> listed;
  for (const auto& c : cases) listed.insert(c.file);
  EXPECT_EQ(files, listed);

  for (const auto& c : cases) {
    const Generated first = Generate(c.file, 20261218);
    const Generated again = Generate(c.file, 20261218);
    const Generated other = Generate(c.file, 4242);
    ASSERT_FALSE(first.bytes.empty()) << c.file;
    EXPECT_TRUE(first.bytes == again.bytes) << c.file << ": the same seed made another level";
    EXPECT_FALSE(first.bytes == other.bytes) << c.file << ": another seed made the same level";
    EXPECT_EQ(first.cells, c.cells) << c.file;
    EXPECT_EQ(first.palaces, 1) << c.file;
    std::set<std::string> lairs;
    for (const auto& [type, n] : first.wild) lairs.insert(type);
    EXPECT_EQ(lairs, c.lairs) << c.file;
  }
}

}  // namespace
