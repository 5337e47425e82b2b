// Level generation from a mission template: the order of the stages and
// what they leave behind, the set-up of the release and constant set, the
// players, the filling with textures, map objects, units and lairs, and
// the jitter of placed units.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blank_dialog_manager.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "ge_managers.h"
#include "gs_globaldata.h"
#include "gs_player.h"
#include "gs_playerstat.h"
#include "gs_seamlog.h"
#include "gs_unitkinds.h"
#include "log_capture.h"
#include "map_support.h"
#include "obj_list.h"
#include "questdata.h"
#include "rgscnstn.h"
#include "rgsforcechart.h"
#include "rgslairdata.h"
#include "rgslandscapechart.h"
#include "rgsmapgen_world.h"
#include "rgsmissiontemplate.h"
#include "rgsmobjectchart.h"
#include "rgsrandomizer.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "rgssurfacechart.h"
#include "rgsterrainchart.h"
#include "rgsunitchart.h"

namespace {

using MapGenSlot = RGSMissionTemplate::ChartSlot;
constexpr uint32_t kMapGenNone = ZVMakeID("NONE");
constexpr uint32_t kMapGenOtherRelease = ZVMakeID('R', 'e', 'l', '\2');

// Two ways of testing share this fixture. Generate runs the whole flow and hands back a level,
// while PrepareSteps builds the charts and an empty level so that single Process steps can run
// over hand-set cells. Both work on the same mission and level members.
class RGSMapGenTest : public ::testing::Test {
 protected:
  // The template is built after the world, and the generator is seeded last, so draws made during
  // set-up cannot shift the stream a test sees.
  void SetUp() override {
    RGSRnd_ResetTestHook();
    GS_ClearSeamCallLog();
    // The world makes the quest's release active; the current quest (none:
    // a quest) keeps it.
    world = std::make_unique<rgsmapgen::World>();
    mission = rgsmapgen::QuestTemplate(128);
    RGSRnd().Seed(77);
  }
  // The level goes before the world because its units use descriptions that the world loaded.
  void TearDown() override {
    level.reset();
    world.reset();
    GS_ClearSeamCallLog();
    RGSRnd_ResetTestHook();
  }

  // GenerateRandomMap runs before reset deletes the old level, so on a second call both levels
  // exist for a while. A test that changes the release must empty level first. A refused
  // generation returns null and leaves level empty.
  GS_Level* Generate() {
    level.reset(mission.GenerateRandomMap());
    return level.get();
  }

  // The calls of the generator's own seams (the units' set-up calls
  // others).
  static std::vector<std::string> SeamCalls() {
    std::vector<std::string> calls;
    // rfind with position 0 matches only at the start, so this is a prefix test that keeps the
    // logged order.
    for (const std::string& c : GS_SeamCallLog())
      if (c.rfind("UpdateProgressBar", 0) == 0 || c.rfind("KQGenMessageMPInfo", 0) == 0) calls.push_back(c);
    return calls;
  }

  // The caller owns the returned list but not the units in it. Sorting by ID makes the result
  // independent of the list's own order, and tests read it as creation order, so IDs have to rise
  // as units are made. Needs a level.
  std::vector<GenUnit*> Units() const {
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> all(level->UnitList()->GetUnitListVector());
    std::vector<GenUnit*> units;
    for (size_t i = 0; i < all->entries(); ++i) units.push_back((*all)[i]);
    std::sort(units.begin(), units.end(), [](GenUnit* a, GenUnit* b) { return a->GetID() < b->GetID(); });
    return units;
  }

  // The charts up to the map objects, as generation makes them, and a
  // level on "GRIT", so the filling steps can run one at a time over
  // cells the test sets.
  void PrepareSteps() {
    // The charts build on each other, so the order is fixed: units and regions need the forces,
    // terrain and landscape need the regions, the surface needs the terrain, and the map objects
    // need landscape and regions.
    auto* forces = new RGSForceChart(mission.GetForcePattern(), mission, {5, 5}, 0);
    mission.SetChart(RGSMissionTemplate::kForceChart, forces);
    mission.SetChart(RGSMissionTemplate::kUnitChart, new RGSUnitChart(forces, mission, mission.GetSize(), 0));
    auto* regions = new RGSRegionChart(mission, mission.GetRegionPattern(), *forces, mission.GetSize(), 0);
    mission.SetChart(RGSMissionTemplate::kRegionChart, regions);
    auto* terrain = new RGSTerrainChart(regions, mission.GetSize(), 0, mission);
    mission.SetChart(RGSMissionTemplate::kTerrainChart, terrain);
    mission.SetChart(RGSMissionTemplate::kSurfaceChart, new RGSSurfaceChart(terrain, mission.GetSize(), 0));
    auto* landscape = new RGSLandscapeChart(regions, mission.GetSize(), 0, mission);
    mission.SetChart(RGSMissionTemplate::kLandscapeChart, landscape);
    mission.SetChart(RGSMissionTemplate::kMapObjectChart,
                     new RGSMobjectChart(mission, landscape, regions, mission.GetSize(), 0, 100));
    // A chart cell is 32 world units wide, so a template of side 64 gets a level of 2048 by 2048.
    const int32_t side = mission.GetSize().x;
    // The static cast checks nothing at run time, so the level factory in force here must be the
    // one that makes a GS_Level.
    level.reset(static_cast<GS_Level*>(Level_Create(side * 32, side * 32, rgsmapgen::kTerrain, nullptr)));
    mission.SetLevel(level.get());
    // Wipes what the chart constructors drew in the three charts the filling steps read. Whatever
    // a step then produces comes from cells the test set itself.
    for (MapGenSlot slot : {RGSMissionTemplate::kSurfaceChart, RGSMissionTemplate::kMapObjectChart,
                            RGSMissionTemplate::kUnitChart})
      FillChart(slot, RGSCell(kMapGenNone, 7));
  }
  // The slot must hold a chart, so this works after PrepareSteps but not after Generate, which
  // leaves the slots null.
  RGSCellChart& Chart(MapGenSlot slot) { return *static_cast<RGSCellChart*>(mission.GetChart(slot)); }
  void FillChart(MapGenSlot slot, RGSCell cell) {
    const LongPoint size = mission.GetSize();
    for (int32_t y = 0; y < size.y; ++y)
      for (int32_t x = 0; x < size.x; ++x) Chart(slot).SetCell(cell, {x, y});
  }
  // A snapshot of three bytes per cell, row by row, so two calls can be compared to show whether a
  // step touched any texture.
  std::vector<uint8_t> TextureBytes() const {
    std::vector<uint8_t> bytes;
    const Map* map = level->GetMap();
    for (int32_t y = 0; y < map->CellYCount(); ++y)
      for (int32_t x = 0; x < map->CellXCount(); ++x) {
        const MapCellTexture& t = map->Cell(x, y)->texture;
        bytes.insert(bytes.end(), {t.textureSet, t.part, t.subIndex});
      }
    return bytes;
  }

  std::unique_ptr<rgsmapgen::World> world;
  RGSMissionTemplate mission;
  // Owns the level. The mission keeps a plain pointer to the same object, set by SetLevel or by
  // generation.
  std::unique_ptr<GS_Level> level;
};

// ---- the flow ------------------------------------------------------------------------

TEST_F(RGSMapGenTest, FlowReportsProgressAndLeavesTheLevelWithTheTemplate) {
  for (int32_t side : {128, 64}) {
    SCOPED_TRACE(side);
    // Without this the second pass would also see the first pass's progress reports and the exact
    // comparison would fail.
    GS_ClearSeamCallLog();
    mission = rgsmapgen::QuestTemplate(side);
    GS_Level* made = Generate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(SeamCalls(), (std::vector<std::string>{"UpdateProgressBar 0/100", "UpdateProgressBar 12/100",
                                                       "UpdateProgressBar 24/100", "UpdateProgressBar 36/100",
                                                       "UpdateProgressBar 55/100", "UpdateProgressBar 75/100",
                                                       "UpdateProgressBar 90/100", "UpdateProgressBar 100/100"}));
    EXPECT_EQ(made->GetMap()->GetWorld2DSize(), (ZVPoint{side * 32, side * 32}));
    EXPECT_EQ(made->GS_GetFlags() & 1, 1);
    // Generation gives up its charts at the end, so the single steps cannot be run afterwards on
    // the same template without making new ones.
    for (int32_t slot = 0; slot < RGSMissionTemplate::kChartCount; ++slot)
      EXPECT_EQ(mission.GetChart(static_cast<MapGenSlot>(slot)), nullptr) << slot;
    // The template still points at the level, although the fixture now owns it.
    EXPECT_EQ(mission.GetLevel(), made);
    // Set-up: the maximum objects scaled by the width, the goal and quest.
    EXPECT_EQ(mission.GetMaxObjects(), side == 128 ? 750 : 3000);
    EXPECT_EQ(made->GetGoal(), rgsmapgen::kGoal);
    EXPECT_EQ(made->GetGoalValue(), rgsmapgen::kGoalValue);
    EXPECT_EQ(GetQuestData()->GetCurrentQuest(), rgsmapgen::kQuestID);
    EXPECT_FALSE(Units().empty());
  }
}

// Still a GS_Level, so it passes the check for a game level and fails later, at the fractal chart.
// For a side of 128 cells the width 4096 becomes 4096 / 2 + 32 = 2080, which is 65 cells and no
// power of two.
GE_Level* MapGenHalfSizeLevel(int32_t width, int32_t height, uint32_t terrain, const GLLight* light) {
  return GS_Level_Create(width / 2 + 32, height / 2 + 32, terrain, light);
}
// Returns a valid engine level that is not a GS_Level, so generation stops because of the level's
// type and not because of a null pointer.
GE_Level* MapGenEngineLevel(int32_t width, int32_t height, uint32_t terrain, const GLLight* light) {
  return new GE_Level(width, height, terrain, light);
}

// The expected calls also pin down where each refusal happens: the two missing settings before any
// progress is reported, the wrong level type after 55, the fractal chart after 75.
TEST_F(RGSMapGenTest, RefusalsGiveNoLevel) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything. It changes
    // either the template passed in or global state.
    void (*spoil)(RGSMissionTemplate&);
    std::vector<std::string> calls;  // of the seams
  };
  const std::vector<std::string> untilFractal{"UpdateProgressBar 0/100",  "UpdateProgressBar 12/100",
                                              "UpdateProgressBar 24/100", "UpdateProgressBar 36/100",
                                              "UpdateProgressBar 55/100", "UpdateProgressBar 75/100"};
  const Case cases[] = {
      {"no force pattern", [](RGSMissionTemplate& m) { m.SetForcePatternID(kMapGenNone); },
       {"KQGenMessageMPInfo No Force pattern"}},
      {"no constant sets", [](RGSMissionTemplate&) { RGSConstantSupport::_constantsList.clear(); },
       {"KQGenMessageMPInfo No constant sets"}},
      // The fractal chart refuses a map that is not square with a
      // power-of-two side.
      {"fractal chart error", [](RGSMissionTemplate&) { Level_SetFactory(MapGenHalfSizeLevel); }, untilFractal},
      {"no game level", [](RGSMissionTemplate&) { Level_SetFactory(MapGenEngineLevel); },
       {"UpdateProgressBar 0/100", "UpdateProgressBar 12/100", "UpdateProgressBar 24/100",
        "UpdateProgressBar 36/100", "UpdateProgressBar 55/100"}},
  };
  // The information box the generator shows: its text goes into the log
  // beside the progress.
  ZVDialogManager::SetInstance(new BlankDialogManager<ZVDialogManager>(0, nullptr));
  SmnuWriter box;
  box.Record(SMNU_DIALOG).Rect(0, 0, 200, 60);
  // The hook below reads its text from item 5000 and answers with 5503, so at least these two must
  // exist in the box.
  for (int32_t item : {8005, 5000, 5501, 5502, 5503}) box.Record(0).Rect(0, 0, 20, 10).Part(SMNU_ID, {item});
  BlankDialogs::Current()->templates[ZVMakeID("KQ11")] = box.ToWords();
  // Takes the place of running the box, so the test never waits for input. It logs under a prefix
  // that SeamCalls keeps, which puts messages and progress in one ordered list.
  SimpleMenu::SetRunHook([](SimpleMenu& shown) {
    ZVString text;
    shown.GetItemText(5000, &text);
    // An empty ZVString may have null data, and adding a null pointer to a std::string is
    // undefined.
    GS_LogSeamCall(std::string("KQGenMessageMPInfo ") + (text.data() != nullptr ? text.data() : ""));
    return 5503;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GS_ClearSeamCallLog();
    // One case empties this global list, so it is rebuilt before each case. The template is
    // renewed for the same reason.
    RGSConstantSupport::_constantsList.clear();
    RGSConstantSupport::_constantsList.append(rgsmapgen::ConstantSet());
    mission = rgsmapgen::QuestTemplate(128);
    c.spoil(mission);
    EXPECT_EQ(Generate(), nullptr);
    // Restored straight after the call, before the checks, so a spoiled factory cannot reach the
    // next case or another test.
    Level_SetFactory(GS_Level_Create);
    EXPECT_EQ(SeamCalls(), c.calls);
    // In the fractal case a level had already been made when generation stopped, so this also
    // shows that the template keeps no pointer to it.
    EXPECT_EQ(mission.GetLevel(), nullptr);
    for (int32_t slot = 0; slot < RGSMissionTemplate::kChartCount; ++slot)
      EXPECT_EQ(mission.GetChart(static_cast<MapGenSlot>(slot)), nullptr) << slot;
  }
  // The hook and the dialog manager are global and would outlive this test.
  SimpleMenu::SetRunHook(nullptr);
  ZVDialogManager::SetInstance(nullptr);
}

// ---- set-up ------------------------------------------------------------------------

TEST_F(RGSMapGenTest, ConstantSetIsTheReleasesOrTheFirst) {
  // The two sets are told apart by their maximum objects, 1234 and 2222. The matching set is put
  // second, so simply taking the first cannot pass the first half of the test.
  RGSConstantSupport other = rgsmapgen::ConstantSet(1234);
  other.SetRelease(kMapGenOtherRelease);
  RGSConstantSupport::_constantsList.clear();
  RGSConstantSupport::_constantsList.append(other);
  RGSConstantSupport::_constantsList.append(rgsmapgen::ConstantSet(2222));
  // The template's release names the second set.
  ASSERT_NE(Generate(), nullptr);
  EXPECT_EQ(RGSConstant().GetRelease(), rgsmapgen::kRelease);
  EXPECT_EQ(RGSConstant().GetMaxObjects(), 2222);
  // A release without a set takes the first.
  RGSConstantSupport::_constantsList.removeAt(1);
  ASSERT_NE(Generate(), nullptr);
  // The fallback set is used as it stands and keeps its own release; it does not take on the
  // template's.
  EXPECT_EQ(RGSConstant().GetRelease(), kMapGenOtherRelease);
  EXPECT_EQ(RGSConstant().GetMaxObjects(), 1234);
}

// The deciding input is the game type of the current quest, not that of the template being
// generated. The same mission is generated twice, and only the current quest changes between the
// runs.
TEST_F(RGSMapGenTest, ReleaseFollowsTheCurrentQuestsGameType) {
  // A quest as current quest: the template's release stays active.
  ASSERT_EQ(GetQuestData()->GetGameType(QuestData::kCurrentQuest), 1);
  ASSERT_NE(Generate(), nullptr);
  EXPECT_EQ(GS_GlobalData::Instance()->GetReleaseClassification(), rgsmapgen::kRelease);

  // A free-style current quest: the first release.
  const std::string folder = world->Home() + "quests/";
  std::filesystem::create_directories(folder);
  // This template is never generated. It is written as a quest file so that the quest list can
  // find it and offer a free-style current quest.
  RGSMissionTemplate free = rgsmapgen::QuestTemplate(64, true);
  free.SetQuestID(ZVMakeID("FREE"));
  ASSERT_EQ(free.Serialize((folder + "free.q").c_str()), 1);
  ASSERT_EQ(GetQuestData()->FillQuestList(ZVString("quests")), 1);
  GetQuestData()->SetCurrentQuest(ZVMakeID("FREE"));
  ASSERT_EQ(GetQuestData()->GetGameType(QuestData::kCurrentQuest), 0);
  // The switch reloads the descriptions the old level's units use.
  level.reset();
  ASSERT_NE(Generate(), nullptr);
  // The mission itself still names kRelease, so this value can only come from the free-style
  // current quest.
  EXPECT_EQ(GS_GlobalData::Instance()->GetReleaseClassification(), RGSMissionTemplate::kFirstRelease);
  // The current quest is set only after the release was chosen.
  EXPECT_EQ(GetQuestData()->GetCurrentQuest(), rgsmapgen::kQuestID);
}

// ---- players ------------------------------------------------------------------------

TEST_F(RGSMapGenTest, PlayersInUseAndTheMonstersAreCreatedWithTheirGold) {
  struct Case {
    int32_t gold;
    int32_t earned;
  };
  // Gold of zero or more is taken as it is; -100 is raised to 0 and logged.
  for (const Case c : {Case{1500, 1500}, Case{0, 0}, Case{-100, 0}}) {
    SCOPED_TRACE(c.gold);
    mission = rgsmapgen::QuestTemplate(64);
    mission.GetPlayer(0).SetGold(c.gold);
    // Must exist before Generate runs in order to catch the message about negative gold.
    LogCapture log;
    ASSERT_NE(Generate(), nullptr);
    auto* player = dynamic_cast<GS_Player*>(level->GetPlayer(0));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetType(), 0);
    EXPECT_EQ(player->GetName(), ZVString("Ranger"));
    int32_t gold = 0;
    player->Attributes().Find(ATTRIB_TotalGold, &gold);
    EXPECT_EQ(gold, c.earned);
    EXPECT_EQ(player->GetStats().startingGold, c.earned);
    // An equality of two conditions: the message has to appear for -100 and has to be absent for
    // 1500 and 0.
    EXPECT_EQ(log.Text().find("gold -100") != std::string::npos, c.gold < 0);
    // Only player 0 is in use in this template, so slots 1 to 6 stay empty, while slot 7 is always
    // filled for the monsters.
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(level->GetPlayer(i), nullptr) << i;
    ASSERT_NE(level->GetPlayer(7), nullptr);
    EXPECT_EQ(level->GetPlayer(7)->GetType(), 1);
  }
}

// ---- filling ------------------------------------------------------------------------

TEST_F(RGSMapGenTest, TexturesChangeOnlyWhereTheSurfaceNamesAPartOfGrit) {
  mission = rgsmapgen::QuestTemplate(64);
  PrepareSteps();
  // Fills the whole surface with an ID that is no part of the terrain, so the step must leave
  // every texture byte alone.
  FillChart(RGSMissionTemplate::kSurfaceChart, RGSCell(rgsmapgen::kNotAPart, 7));
  const std::vector<uint8_t> before = TextureBytes();
  mission.ProcessSurfaceAndMapObjects();
  EXPECT_EQ(TextureBytes(), before);

  // One cell at x 10, y 20. The coordinates differ so that swapping x and y would be noticed.
  Chart(RGSMissionTemplate::kSurfaceChart).SetCell(RGSCell(rgsmapgen::kPartDirt, 7), {10, 20});
  mission.ProcessSurfaceAndMapObjects();
  // The part's slot of "GRIT" is the texture type: the cell becomes its
  // pure set.
  EXPECT_EQ(level->GetMap()->Cell(10, 20)->texture.textureSet, 17 * rgsmapgen::kDirtSlot);
  EXPECT_NE(TextureBytes(), before);
}

// What a chart cell is expected to turn into. An owner of -1 means no player, and a kind of -1
// means none of the three classes.
struct MapGenPlaced {
  uint32_t type;
  int32_t owner;
  int32_t kind;  // 0 building, 1 mobile unit, 2 ground object
};

// Goes by the object's run-time class, not its type ID. A null pointer also gives -1, since
// dynamic_cast of null is null.
int32_t MapGenKindOf(GenUnit* unit) {
  if (dynamic_cast<BuildingRec*>(unit) != nullptr) return 0;
  if (dynamic_cast<VehicleRec*>(unit) != nullptr) return 1;
  if (dynamic_cast<TerrainFeatureRec*>(unit) != nullptr) return 2;
  return -1;
}

// The owner follows from the type and not from the chart: all the cells are set with owner 7, yet
// the stump and the boulder end up with -1.
TEST_F(RGSMapGenTest, MapObjectsAreMobileOrGroundObjectsWithTheirOwners) {
  mission = rgsmapgen::QuestTemplate(64);
  PrepareSteps();
  struct Case {
    uint32_t type;
    LongPoint cell;
    MapGenPlaced want;
  };
  const Case cases[] = {
      {rgsmapgen::kDeer, {10, 10}, {rgsmapgen::kDeer, 7, 1}},
      {rgsmapgen::kStump, {20, 10}, {rgsmapgen::kStump, -1, 1}},
      {rgsmapgen::kBoulder, {30, 10}, {rgsmapgen::kBoulder, -1, 2}},
      {ZVMakeID("FOOT"), {40, 10}, {0, 0, -1}},
  };
  for (const Case& c : cases) Chart(RGSMissionTemplate::kMapObjectChart).SetCell(RGSCell(c.type, 7), c.cell);
  mission.ProcessSurfaceAndMapObjects();
  // All cells lie in row 10 with x rising, so a scan by rows or by columns meets them in table
  // order and units[i] belongs to cases[i]. The unknown type stands last, makes no unit and is
  // therefore never reached by the loop.
  const std::vector<GenUnit*> units = Units();
  ASSERT_EQ(units.size(), 3u);
  for (size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(i);
    const MapGenPlaced& want = cases[i].want;
    EXPECT_EQ(units[i]->GetDescID(), want.type);
    EXPECT_EQ(units[i]->GetPlayer(), want.owner);
    EXPECT_EQ(MapGenKindOf(units[i]), want.kind);
  }
}

// The owner in the chart and the owner of the unit can differ: the shrine and the monster go from
// -1 to 7, and the crate goes from 7 to -1.
TEST_F(RGSMapGenTest, UnitsComeInRandomizerOrderWithKindOwnerAndCounts) {
  mission = rgsmapgen::QuestTemplate(64);
  PrepareSteps();
  // The players must exist before the units, because the units are credited to their statistics,
  // which are read at the end.
  mission.ProcessPlayers();
  struct Case {
    uint32_t type;
    int32_t chartOwner;
    LongPoint cell;
    int32_t owner;
    int32_t kind;
  };
  const Case cases[] = {
      {rgsmapgen::kPalace, 0, {10, 10}, 0, 0},     {rgsmapgen::kHero, 0, {20, 10}, 0, 1},
      {rgsmapgen::kShrine, -1, {30, 10}, 7, 2},    {rgsmapgen::kCrate, 7, {40, 10}, -1, 1},
      {rgsmapgen::kMonster, -1, {10, 40}, 7, 1},   {rgsmapgen::kLair, 7, {20, 40}, 7, 0},
  };
  RGSCellChart& chart = Chart(RGSMissionTemplate::kUnitChart);
  for (const Case& c : cases) chart.SetCell(RGSCell(c.type, c.chartOwner), c.cell);
  // An unknown type among the real ones. It is missing from the expected order, so a unit made
  // from it would break the comparison.
  chart.SetCell(RGSCell(ZVMakeID("FOOT"), 0), {50, 50});

  // The order the step will draw, from the same stream state.
  const GLRandom saved = RGSRnd();
  std::vector<uint32_t> expectedOrder;
  {
    // Building the randomizer uses up draws, and its arguments must equal those ProcessUnits uses,
    // or the two orders would differ. Walking all 64 * 64 = 4096 positions and noting the cells
    // that hold a case gives the expected creation order.
    const RGSRandomizer order(mission.GetSize(), 0);
    for (int32_t i = 0; i < 64 * 64; ++i) {
      const LongPoint cell = order[i];
      for (const Case& c : cases)
        if (c.cell == cell) expectedOrder.push_back(c.type);
    }
  }
  // Puts the stream back to where it was before the trial run, so ProcessUnits draws the same
  // order. The assignment goes through the base class because the saved copy holds just that part.
  static_cast<GLRandom&>(RGSRnd()) = saved;
  mission.ProcessUnits();

  const std::vector<GenUnit*> units = Units();
  std::vector<uint32_t> order;
  for (GenUnit* u : units) order.push_back(u->GetDescID());
  EXPECT_EQ(order, expectedOrder);
  for (GenUnit* u : units) {
    // Each type occurs once in the table, so the type is enough to find the unit's row.
    const Case& c = *std::find_if(std::begin(cases), std::end(cases),
                                  [u](const Case& k) { return k.type == u->GetDescID(); });
    // Packs the cell into one number for the failure message: cell (20, 10) shows as 2010.
    SCOPED_TRACE(c.cell.x * 100 + c.cell.y);
    EXPECT_EQ(u->GetPlayer(), c.owner);
    EXPECT_EQ(MapGenKindOf(u), c.kind);
  }
  // Player 0 received a palace and a hero, the monsters three units.
  auto count = [&](int32_t player, uint32_t type) {
    int32_t n = 0;
    static_cast<GS_Player*>(level->GetPlayer(player))
        ->GetStats()
        .receivedCounts.Find(GS_PlayerStat::GetCountType(type), &n);
    return n;
  };
  EXPECT_EQ(count(0, rgsmapgen::kPalace), 1);
  EXPECT_EQ(count(0, rgsmapgen::kHero), 1);
  EXPECT_EQ(count(7, rgsmapgen::kShrine), 1);
  EXPECT_EQ(count(7, rgsmapgen::kMonster), 1);
  EXPECT_EQ(count(7, rgsmapgen::kLair), 1);
  // The crate's cell named player 7, but the unit belongs to nobody, so it must not count as
  // received by the monsters.
  EXPECT_EQ(count(7, rgsmapgen::kCrate), 0);
}

// The template yields two sorts of lair building, one with values and one with all zeros. The two
// counters make sure that both really occurred, since otherwise half of the checks would never
// run.
TEST_F(RGSMapGenTest, LairBuildingsGetTheLairsNonZeroValuesAndAreRegistered) {
  ASSERT_NE(Generate(), nullptr);
  int32_t withValues = 0;
  int32_t lairs = 0;
  for (GenUnit* u : Units()) {
    if (u->GetDescID() != rgsmapgen::kLair) continue;
    ++lairs;
    int32_t v = 0;
    // Zero values are not stored as attributes, so a missing dispersion marks a building with the
    // all-zero lair.
    if (!u->Attributes().Find(ATTRIB_Lair_Dispersion, &v)) {
      // The all-zero lair: registered, no attributes.
      EXPECT_FALSE(u->Attributes().Find(ATTRIB_Lair_BaseSpawnRate, &v));
      EXPECT_FALSE(u->Attributes().Find(ATTRIB_Lair_History_Mod, &v));
      EXPECT_EQ(RGSLairData::GetLair(u->GetID()).GetHitPoints(), 0);
      continue;
    }
    ++withValues;
    EXPECT_EQ(v, rgsmapgen::kLairDispersion);
    EXPECT_EQ(u->GetAttribDef(ATTRIB_Lair_BaseSpawnRate, 0), rgsmapgen::kLairSpawnRate);
    // The lair's hit points set both the maximum and the current value, so the building starts at
    // full health.
    EXPECT_EQ(u->GetAttribDef(ATTRIB_MaxHP, 0), rgsmapgen::kLairHitPoints);
    EXPECT_EQ(u->GetAttribDef(ATTRIB_HP, 0), rgsmapgen::kLairHitPoints);
    EXPECT_EQ(u->GetAttribDef(ATTRIB_Lair_History_Mod, 0), rgsmapgen::kLairHistory);
    EXPECT_EQ(RGSLairData::GetLair(u->GetID()).GetHitPoints(), rgsmapgen::kLairHitPoints);
  }
  EXPECT_GT(withValues, 0);
  EXPECT_GT(lairs, withValues);
  // One registry entry for each lair building, with the all-zero ones included and nothing left
  // over from elsewhere.
  EXPECT_EQ(RGSLairData::LairCount(), lairs);
}

TEST_F(RGSMapGenTest, OffMapLairsOfTheFreeStyleLayout) {
  // The default (empty) layout: nothing made, the registry emptied.
  mission = rgsmapgen::QuestTemplate(64);
  PrepareSteps();
  // A planted entry, so that a count of 0 afterwards proves that the step emptied the registry
  // even though it had nothing to make.
  RGSLairData::SetLair(999, RGSLairData());
  mission.ProcessOffMapLairs();
  EXPECT_EQ(RGSLairData::LairCount(), 0);
  EXPECT_TRUE(Units().empty());

  // Locations 1 and 3 make the group's building outside the map; 2 has no
  // place and is logged.
  RGSLayoutPattern& layout = mission.GetFreestyleForceLayout();
  layout.AddNode(RGSTestNode(rgsmapgen::kMonsterGroup, {1}));
  layout.AddNode(RGSTestNode(rgsmapgen::kMonsterGroup, {2}));
  layout.AddNode(RGSTestNode(rgsmapgen::kMonsterGroup, {3}));
  // Lair keys are the node index times 1000 plus the entry within the node, so 2000 is the first
  // entry of node 2, the one with location 3. The original key is erased to leave that node as the
  // sole one with a lair.
  mission.GetLairs()[2000] = mission.GetLairs()[rgsmapgen::kLairKey];
  mission.GetLairs().erase(rgsmapgen::kLairKey);
  LogCapture log;
  mission.ProcessOffMapLairs();
  EXPECT_NE(log.Text().find("location 2"), std::string::npos);
  const std::vector<GenUnit*> units = Units();
  ASSERT_EQ(units.size(), 2u);
  // The negative coordinates keep the buildings off the map. The second one lies one unit further
  // left, so the two do not share a position.
  EXPECT_EQ(units[0]->GetPos2D(), (ZVPoint{-1000, -1000}));
  EXPECT_EQ(units[1]->GetPos2D(), (ZVPoint{-1001, -1000}));
  for (GenUnit* u : units) {
    EXPECT_EQ(u->GetDescID(), rgsmapgen::kLair);
    EXPECT_EQ(u->GetPlayer(), 7);
  }
  // Only node 2's building has a lair (key 2000).
  EXPECT_EQ(RGSLairData::LairCount(), 1);
  EXPECT_EQ(units[1]->GetAttribDef(ATTRIB_Lair_Dispersion, 0), rgsmapgen::kLairDispersion);
  // Node 0 has no lair under its key, so the attribute is absent and the default 0 comes back.
  EXPECT_EQ(units[0]->GetAttribDef(ATTRIB_Lair_Dispersion, 0), 0);
}

// ---- the jitter -------------------------------------------------------------------------

TEST_F(RGSMapGenTest, TweakPosKeepsA100UnitWindowOnTheMap) {
  // The window starts 50 below the point and is pushed back inside the map, whose side is 128 * 32
  // = 4096. For 1000 it covers 950 to 1049. For 10 it would start at -40, so it becomes 0 to 99.
  // For 4064 it would end at 4113, so it becomes 3996 to 4095.
  struct Case {
    ZVPoint p;
    ZVPoint low, high;  // with draws 0 and 99
  };
  const Case cases[] = {
      {{10, 10}, {0, 0}, {99, 99}},
      {{1000, 1000}, {950, 950}, {1049, 1049}},
      {{4064, 10}, {3996, 0}, {4095, 99}},
      // The bottom edge as the right one: never below the map.
      {{10, 4064}, {0, 3996}, {99, 4095}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    // Each TweakPos call uses two draws, so the first call gets 0, 0 and the second 99, 99. The
    // two checks below must stay in this order.
    RGSRnd_ScriptAnswers({0, 0, 99, 99});
    EXPECT_EQ(mission.TweakPos(c.p), c.low);
    EXPECT_EQ(mission.TweakPos(c.p), c.high);
  }
  // The x draw comes first.
  RGSRnd_ScriptAnswers({7, 42});
  // The window starts at 950 on both axes, so the draws 7 and 42 give 957 and 992. Unequal draws
  // are needed to show which axis is drawn first.
  EXPECT_EQ(mission.TweakPos({1000, 1000}), (ZVPoint{957, 992}));
}

}  // namespace
