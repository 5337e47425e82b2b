// The record forms: descriptions, the quest and the generator constants,
// compiled from the kit's own sources. Faults are refused at their line
// with the tree left alone; what the build made reads back through the
// game's readers with the sources' values, the same on every run.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "gamedesc.h"
#include "gs_desclists.h"
#include "gs_descparts.h"
#include "kit_fixture.h"
#include "kitdesclists.h"
#include "questdata.h"
#include "rgscnstn.h"
#include "rgsmissiontemplate.h"
#include "sounddesc.h"
#include "tempfolder_fixture.h"
#include "terraindesc.h"
#include "vehicles.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"

namespace {

const char* const kRecordSources[] = {
    "desc/walk.txt", "desc/ambient.txt", "desc/abj1.txt", "desc/abj2.txt", "desc/abj3.txt", "desc/avp1.txt", "desc/avg1.txt",
    "desc/grit.txt",    "desc/abf1.txt",    "desc/abk1.txt",  "desc/ara2.txt",
    "desc/arx1.txt", "desc/flagsound.txt", "desc/strike.txt", "libs/kitdesc.txt", "deps/buildings.deps",
    "quests/kit.txt", "quests/fens.txt", "quests/kit.qdd",  "rgs/kit.txt", "palettes/dialog.pal", "fonts/fnt7.glyphs",
};

std::string RecordsRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t RecordsId(const char* t) { return ZVMakeID(t[0], t[1], t[2], t[3]); }

// The first value of the source's line that begins with the key.
std::string RecordsSourceValue(const std::string& source, const std::string& key) {
  std::istringstream in(RecordsRead(std::string(KITC_SOURCES) + "/" + source));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first, value;
    if (words >> first >> value && first == key) return value;
  }
  ADD_FAILURE() << source << " has no " << key;
  return "";
}
int32_t RecordsSourceInt(const std::string& source, const std::string& key) {
  return static_cast<int32_t>(std::stoll(RecordsSourceValue(source, key), nullptr, 0));
}

// A kit of the record forms alone, from the kit's own sources.
class KitRecordsTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    for (const char* s : kRecordSources) Put(s, RecordsRead(std::string(KITC_SOURCES) + "/" + s));
    // The lookout's prerequisite alone: the others name the guilds, whose
    // library this kit leaves out.
    Put("deps/buildings.deps", "# The lookout needs a farm.\nABK1 : ABf1\n");
    // The palace's, the henchmen's and the plain buildings' panels: a
    // description names a template compiled before it, and each holds the
    // items its controller fills. The palace's upgrades come before the
    // palace: an upgrade names a stage compiled before it.
    Put("libs/panels.txt",
        "PALT TTIP - palettes/dialog.pal\nFONT fnt7 - fonts/fnt7.glyphs\nSMNU KQ39 palace dialogs/panel.dlg\n"
        "SMNU KQ98 henchman dialogs/henchman.dlg\nSMNU KQ96 farmpanel dialogs/plain.dlg\n"
        "SMNU KQb4 lookoutpanel dialogs/plain.dlg\nDUNT ABJ3 palace3 desc/abj3.txt\nDUNT ABJ2 palace2 desc/abj2.txt\n"
        "DACT AFst strike desc/strike.txt\n");
    auto panel = [](std::initializer_list<int32_t> ids) {
      std::string text = "DIALOG\n\tRECT 0, 0, 100, 300\nEND\n";
      for (int32_t id : ids) text += "\nBUTTON\n\tTEXT \"Item\"\n\tID " + std::to_string(id) + "\nEND\n";
      return text;
    };
    Put("dialogs/panel.dlg", panel({8005, 12, 13, 14, 7, 9, 5001, 5002, 5003}));
    Put("dialogs/henchman.dlg", panel({8005, 8000, 8001, 8006, 8010, 8030}));
    Put("dialogs/plain.dlg", panel({8005, 8000, 8001, 8006, 8010, 7720, 8014, 8002, 8007, 8015, 8021, 8024, 8025, 8026,
                                    8027, 8029, 8030}));
    Put("kit.txt",
        "library data/panels.vrk libs/panels.txt\n"
        "library data/kitdesc.vrk libs/kitdesc.txt\n"
        "quest quests/kit.q quests/kit.txt\n"
        "quest quests/fens.q quests/fens.txt\n"
        "copy quests/kit.qdd quests/kit.qdd\n"
        "constants data/kit.rgs rgs/kit.txt\n");
  }
};

TEST_F(KitRecordsTest, RefusesFaultsAtTheirLineAndLeavesTheTree) {
  ASSERT_EQ(RunKitc().status, 0);
  const auto before = Snapshot(mOut);
  const struct {
    const char* file;
    const char* from;  // a whole line of the source, replaced by `to` ("" removes it)
    const char* to;
    const char* where;  // the message's file, and the line whose number it gives
    const char* at;
  } cases[] = {
      // Kind letter against subtype: "V" 3, "B" 2, "G" 0.
      {"desc/avp1.txt", "subtype 3", "subtype 2", "desc/avp1.txt", "subtype 2"},
      {"desc/abj1.txt", "subtype 2", "subtype 3", "desc/abj1.txt", "subtype 3"},
      {"libs/kitdesc.txt", "DUNT AVg1 guard desc/avg1.txt", "DUNT AGg1 guard desc/avg1.txt", "desc/avg1.txt",
       "subtype 3"},
      {"libs/kitdesc.txt", "DUNT AVp1 peasant desc/avp1.txt", "DUNT AVk1 peasant desc/avp1.txt", "desc/avp1.txt",
       "subtype 3"},
      {"desc/avg1.txt", "short guard", "", "desc/avg1.txt", "subtype 3"},  // a script object, no short name
      {"desc/avg1.txt", "hitpoints 60", "hitpoints -60", "desc/avg1.txt", "hitpoints -60"},
      {"desc/avg1.txt", "hitpoints 60", "hitpoints x60", "desc/avg1.txt", "hitpoints x60"},
      {"desc/avg1.txt", "heals true", "heals yes", "desc/avg1.txt", "heals yes"},
      {"desc/walk.txt", "subtype 1", "subtype 0", "desc/walk.txt", "subtype 0"},
      {"desc/walk.txt", "moverate 2", "moverate 0", "desc/walk.txt", "moverate 0"},
      {"desc/walk.txt", "turnrate 2", "turnrate 0", "desc/walk.txt", "turnrate 0"},
      {"desc/walk.txt", "step 8", "step 0", "desc/walk.txt", "step 0"},
      {"desc/avp1.txt", "movement 0 WALK", "movement 0 RUNS", "desc/avp1.txt", "movement 0 RUNS"},
      // A reward flag is an overlay: no movement, and its row a number.
      {"desc/ara2.txt", "row 1", "movement 0 WALK", "desc/ara2.txt", "movement 0 WALK"},
      {"desc/arx1.txt", "row 1", "row -1", "desc/arx1.txt", "row -1"},
      {"desc/ara2.txt", "subtype 4", "subtype 3", "desc/ara2.txt", "subtype 3"},
      // A panel with no template would open nothing when the unit is pressed.
      {"desc/abj1.txt", "dialog KQ39", "dialog KQ38", "desc/abj1.txt", "dialog KQ38"},
      {"desc/avp1.txt", "dialog KQ98", "dialog 12", "desc/avp1.txt", "dialog 12"},
      {"desc/avg1.txt", "dialog KQ98", "dialog KQ03", "desc/avg1.txt", "dialog KQ03"},
      {"libs/panels.txt", "SMNU KQ39 palace dialogs/panel.dlg", "", "desc/abj3.txt", "dialog KQ39"},
      // A prerequisite, or a building that has them, the kit does not describe.
      {"deps/buildings.deps", "ABK1 : ABf1", "ABK1 : ABq1", "deps/buildings.deps", "ABK1 : ABq1"},
      {"deps/buildings.deps", "ABK1 : ABf1", "ABq1 : ABf1", "deps/buildings.deps", "ABq1 : ABf1"},
      {"libs/kitdesc.txt", "DUNT ABf1 farm desc/abf1.txt", "", "deps/buildings.deps", "ABK1 : ABf1"},
      {"desc/abj1.txt", "buildlist false", "buildlist no", "desc/abj1.txt", "buildlist no"},
      // An upgrade chain climbs one family a level at a time, to stages
      // compiled before; the game follows it by the level digit.
      {"desc/abj1.txt", "upgrade ABJ2", "upgrade ABJ3", "desc/abj1.txt", "upgrade ABJ3"},
      {"desc/abj1.txt", "upgrade ABJ2", "upgrade ABK2", "desc/abj1.txt", "upgrade ABK2"},
      {"desc/abj1.txt", "upgrade ABJ2", "upgrade ABJ1", "desc/abj1.txt", "upgrade ABJ1"},
      {"desc/abj2.txt", "upgrade ABJ3", "upgrade ABJ4", "desc/abj2.txt", "upgrade ABJ4"},
      {"desc/abj2.txt", "upgradefrom ABJ1", "upgradefrom ABJ2", "desc/abj2.txt", "upgradefrom ABJ2"},
      {"desc/abj3.txt", "upgradefrom ABJ2", "upgradefrom ABK2", "desc/abj3.txt", "upgradefrom ABK2"},
      {"libs/panels.txt", "DUNT ABJ2 palace2 desc/abj2.txt", "", "desc/abj1.txt", "upgrade ABJ2"},
      {"desc/abj2.txt", "revenue none", "revenue taxed", "desc/abj2.txt", "revenue taxed"},
      {"desc/abj2.txt", "revenue none", "revenue taxed -5", "desc/abj2.txt", "revenue taxed -5"},
      {"desc/abj2.txt", "revenue none", "revenue free", "desc/abj2.txt", "revenue free"},
      {"desc/abf1.txt", "costfactor 1.25", "costfactor 1,25", "desc/abf1.txt", "costfactor 1,25"},
      {"desc/abf1.txt", "costfactor 1.25", "costfactor 1e3", "desc/abf1.txt", "costfactor 1e3"},
      {"desc/abf1.txt", "costfactor 1.25", "costfactor -1.25", "desc/abf1.txt", "costfactor -1.25"},
      {"desc/abf1.txt", "costfactor 1.25", "costfactor 100.5", "desc/abf1.txt", "costfactor 100.5"},
      {"desc/abf1.txt", "costfactor 1.25", "costfactor 1.", "desc/abf1.txt", "costfactor 1."},
      {"quests/kit.txt", "unitpattern U1P0 4 palace", "unitpattern U1P0 4", "quests/kit.txt", "node ABJ1 M"},
      {"quests/kit.txt", "node AVp1 G", "node AVk2 G", "quests/kit.txt", "node AVk2 G"},
      {"quests/kit.txt", "player 7 Monsters 0 1 2 3", "player 7 Monsters 0 0 2 3", "quests/kit.txt",
       "player 7 Monsters 0 0 2 3"},
      {"quests/kit.txt", "size 128 128", "size 128 256", "quests/kit.txt", "size 128 256"},
      {"quests/kit.txt", "size 128 128", "size 32 32", "quests/kit.txt", "size 32 32"},
      // A lair names a building of the wild that a force node places.
      {"quests/fens.txt", "lair 1 0 1200 0 0 0", "lair 5 0 1200 0 0 0", "quests/fens.txt", "lair 5 0 1200 0 0 0"},
      {"quests/fens.txt", "lair 1 0 1200 0 0 0", "lair 1 7 1200 0 0 0", "quests/fens.txt", "lair 1 7 1200 0 0 0"},
      {"quests/fens.txt", "lair 1 0 1200 0 0 0", "lair 1 1 1200 0 0 0", "quests/fens.txt", "lair 1 1 1200 0 0 0"},
      {"quests/fens.txt", "lair 1 0 1200 0 0 0", "lair 0 0 1200 0 0 0", "quests/fens.txt", "lair 0 0 1200 0 0 0"},
      {"quests/fens.txt", "lair 1 0 1200 0 0 0", "lair 1 0 -1200 0 0 0", "quests/fens.txt", "lair 1 0 -1200 0 0 0"},
      {"quests/fens.txt", "lair 1 0 1200 0 0 0", "lair 1 0 1200 0 0", "quests/fens.txt", "lair 1 0 1200 0 0"},
      {"quests/fens.txt", "lair 2 0 1000 0 0 0", "lair 1 0 1000 0 0 0", "quests/fens.txt", "lair 1 0 1000 0 0 0"},
      // A unit pattern's own region is one of the quest's, after palace.
      {"quests/fens.txt", "unitpattern U2P0 3 palace region RgMe", "unitpattern U2P0 3 palace region RgXX",
       "quests/fens.txt", "unitpattern U2P0 3 palace region RgXX"},
      {"quests/fens.txt", "unitpattern U2P0 3 palace region RgMe", "unitpattern U2P0 3 palace region",
       "quests/fens.txt", "unitpattern U2P0 3 palace region"},
      {"quests/fens.txt", "unitpattern U2P0 3 palace region RgMe", "unitpattern U2P0 3 region RgMe palace",
       "quests/fens.txt", "unitpattern U2P0 3 region RgMe palace"},
      {"quests/kit.txt", "size 128 128", "size 192 192", "quests/kit.txt", "size 192 192"},
      {"quests/kit.txt", "node RgnA 0 2 10 true", "", "quests/kit.txt", "regionpattern RPat"},
      {"quests/kit.txt", "node U1MO A", "node U1XX A", "quests/kit.txt", "node U1XX A"},
      {"rgs/kit.txt", "values 2 0 100 2 12", "values 2 0 100 2 3", "rgs/kit.txt", "values 2 0 100 2 3"},
      // Actions: one subtype, a rate the engine can schedule by, a missile
      // or effector already described, a procedure number of the table.
      {"desc/strike.txt", "subtype 1", "subtype 2", "desc/strike.txt", "subtype 2"},
      {"desc/strike.txt", "rate 1000", "rate 0", "desc/strike.txt", "rate 0"},
      {"desc/strike.txt", "rate 1000", "", "desc/strike.txt", "subtype 1"},
      {"desc/strike.txt", "script FightBlow", "missile FVa1", "desc/strike.txt", "missile FVa1"},
      {"desc/strike.txt", "script FightBlow", "effector AVp1 AVg1", "desc/strike.txt", "effector AVp1 AVg1"},
      {"desc/strike.txt", "script FightBlow", "procedure 0x10000", "desc/strike.txt", "procedure 0x10000"},
      {"desc/strike.txt", "script FightBlow", "completion lasting", "desc/strike.txt", "completion lasting"},
      {"desc/strike.txt", "script FightBlow", "swing 3", "desc/strike.txt", "swing 3"},
      // A spell's numbers: whole numbers of 0 or more, a named condition.
      {"desc/strike.txt", "script FightBlow", "spellrank -1", "desc/strike.txt", "spellrank -1"},
      {"desc/strike.txt", "script FightBlow", "timeout", "desc/strike.txt", "timeout"},
      {"desc/strike.txt", "script FightBlow", "condition \"\"", "desc/strike.txt", "condition \"\""},
      {"rgs/kit.txt", "fractal FrcA 12 0x8000", "fractal FrcA 32768 0x8000", "rgs/kit.txt",
       "fractal FrcA 32768 0x8000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.to);
    std::string text = RecordsRead(mKit + "/" + c.file);
    const size_t at = text.find(std::string(c.from) + "\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size() + 1, *c.to ? std::string(c.to) + "\n" : std::string());
    // The line number of `at` in the file the message names.
    const std::string named = std::string(c.where) == c.file ? text : RecordsRead(mKit + "/" + c.where);
    const size_t found = named.find(std::string("\n") + c.at + "\n");
    ASSERT_NE(found, std::string::npos);
    const int64_t line = 2 + std::count(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(found), '\n');
    ExpectRefused(c.file, text, std::string(c.where) + ":" + std::to_string(line) + ": ", before);
  }
}

// The prerequisite table names types, never reads them, and the game reads
// it once every library is open: a type of a library compiled after the
// table's is as good as one before it, and a type no library describes is
// still refused at its line.
TEST_F(KitRecordsTest, PrerequisitesNameTypesOfLaterLibraries) {
  std::string well = RecordsRead(mKit + "/desc/abf1.txt");
  well.replace(well.find("short farm"), 10, "short well");
  Put("desc/abw1.txt", well);
  Put("libs/later.txt", "DUNT ABw1 well desc/abw1.txt\n");
  Put("kit.txt", RecordsRead(mKit + "/kit.txt") + "library data/later.vrk libs/later.txt\n");
  Put("deps/buildings.deps", "ABK1 : ABf1\nABw1 : ABK1\n");
  const auto run = RunKitc();
  ASSERT_EQ(run.status, 0) << run.output;
  const auto before = Snapshot(mOut);
  const char* const unknown = "ABK1 : ABf1\nABw1 : ABK1 ABx1 ||\n";
  ExpectRefused("deps/buildings.deps", unknown, "deps/buildings.deps:2: \"ABx1\" has no unit description", before);
  // A resource of another type under the id does not describe the type.
  Put("libs/later.txt", "DUNT ABw1 well desc/abw1.txt\nSMNU ABx1 - dialogs/plain.dlg\n");
  ExpectRefused("deps/buildings.deps", unknown, "deps/buildings.deps:2: \"ABx1\" has no unit description", before);
}

// What the build made of datakit/, read as the game reads it.
class KitRecordsReadBackTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVLibManager_InitCommonProcessing();
    lists_.emplace();
  }
  void TearDown() override {
    lists_.reset();
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  static std::string Tree(const std::string& rel) { return RecordsRead(std::string(KITC_TREE) + "/" + rel); }

  std::optional<KitDescLists> lists_;
};

TEST_F(KitRecordsReadBackTest, DescriptionsLoadWithTheirSourcesValues) {
  const std::string library = Tree("data/kitdesc.vrk");
  ASSERT_FALSE(library.empty());
  std::ofstream(Path("kitdesc.vrk"), std::ios::binary) << library;
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("kitdesc.vrk"), nullptr);
  // The wild's types (the monsters among them) in their own library.
  std::ofstream(Path("kitwild.vrk"), std::ios::binary) << Tree("data/kitwild.vrk");
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("kitwild.vrk"), nullptr);
  ASSERT_EQ(UnitDesc_Load(), 1);  // movements and sounds first
  ASSERT_EQ(TerrainDesc_Load(), 1);

  GameDescData* walk = gpMoveTypeList->FindID(ZVMakeID("WALK"));
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->GetSubType(), 1);
  auto* move = static_cast<MovementDesc_Linear_Engine*>(walk->GetEnginePart());
  EXPECT_EQ(move->mTurnRate, RecordsSourceInt("desc/walk.txt", "turnrate"));
  EXPECT_EQ(move->mMoveRate, RecordsSourceInt("desc/walk.txt", "moverate"));
  EXPECT_EQ(move->mStepDistance, RecordsSourceInt("desc/walk.txt", "step"));
  EXPECT_GE(move->mTurnRate, 1);
  EXPECT_GE(move->mMoveRate, 1);
  EXPECT_GT(move->mStepDistance, 0);

  GameDescData* palace = gpUnitTypeList->FindID(ZVMakeID("ABJ1"));
  ASSERT_NE(palace, nullptr);
  EXPECT_EQ(palace->GetSubType(), GEDESC_UNIT);
  EXPECT_STREQ(palace->GetShortName()->_trueDataPtr(), "palace");
  auto* building = dynamic_cast<BuildingDesc*>(palace->GetGamePart());
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(building->hitPoints, RecordsSourceInt("desc/abj1.txt", "hitpoints"));
  EXPECT_GT(building->hitPoints, 0);
  EXPECT_EQ(building->dialogID, ZVMakeID("KQ39"));
  EXPECT_NE(building->flags & BuildingDesc::kNotInBuildList, 0);
  // No factor given: each palace costs the same, none is free.
  EXPECT_EQ(building->costFactor, 1.0f);
  EXPECT_EQ(static_cast<UnitDesc_Engine*>(palace->GetEnginePart())->mImageID, ZVMakeID("ABJ1"));

  // What the build menu lists of the others: name, price and icon image.
  const struct {
    const char* id;
    const char* source;
    const char* longName;
  } offered[] = {{"ABf1", "desc/abf1.txt", "Farm"}, {"ABK1", "desc/abk1.txt", "Lookout"}};
  for (const auto& o : offered) {
    SCOPED_TRACE(o.id);
    GameDescData* d = gpUnitTypeList->FindID(RecordsId(o.id));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetLongName()->_trueDataPtr(), o.longName);
    auto* b = dynamic_cast<BuildingDesc*>(d->GetGamePart());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->cost, RecordsSourceInt(o.source, "cost"));
    EXPECT_GT(b->cost, 0);
    // Each further building of the type costs more than the one before.
    EXPECT_GT(b->costFactor, 1.0f);
    EXPECT_EQ(b->flags & BuildingDesc::kNotInBuildList, 0);
    EXPECT_EQ(static_cast<UnitDesc_Engine*>(d->GetEnginePart())->mImageID, RecordsId(o.id));
  }

  const struct {
    const char* id;
    const char* source;
    const char* shortName;
  } mobiles[] = {{"AVp1", "desc/avp1.txt", "peasant"}, {"AVg1", "desc/avg1.txt", "guard"},
                 {"BVm1", "desc/bvm1.txt", "monster"}};
  for (const auto& m : mobiles) {
    SCOPED_TRACE(m.id);
    GameDescData* d = gpUnitTypeList->FindID(RecordsId(m.id));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetSubType(), GEDESC_UNIT_ALT);
    EXPECT_STREQ(d->GetShortName()->_trueDataPtr(), m.shortName);
    auto* vehicle = dynamic_cast<VehicleDesc*>(d->GetGamePart());
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->hitPoints, RecordsSourceInt(m.source, "hitpoints"));
    EXPECT_EQ(vehicle->speed, RecordsSourceInt(m.source, "speed"));
    auto* engine = static_cast<UnitDesc_Engine*>(d->GetEnginePart());
    EXPECT_TRUE(engine->WantsGPLAgent());
    EXPECT_EQ(engine->mImageID, RecordsId(m.id));
    EXPECT_EQ(engine->mMovement[0].mID, ZVMakeID("WALK"));
    EXPECT_EQ(engine->mMovement[0].mpDesc, walk);  // linked while read
  }

  // The monsters' defences, which their panel tells in words.
  for (const auto& [id, source] : {std::pair{"BVm1", "desc/bvm1.txt"}, std::pair{"BVw1", "desc/bvw1.txt"}}) {
    SCOPED_TRACE(id);
    GameDescData* d = gpUnitTypeList->FindID(RecordsId(id));
    ASSERT_NE(d, nullptr);
    auto* vehicle = dynamic_cast<VehicleDesc*>(d->GetGamePart());
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->magicResistance, RecordsSourceInt(source, "magicresistance"));
    EXPECT_EQ(vehicle->dodge, RecordsSourceInt(source, "dodge"));
    EXPECT_EQ(vehicle->parry, RecordsSourceInt(source, "parry"));
    EXPECT_EQ(vehicle->dialogID, ZVMakeID("KQ97"));
  }

  // The reward flags, found by the names the game looks them up by: each
  // stacks in row 1 over the unit it stands on and shows its own image.
  const struct {
    const char* id;
    const char* shortName;
  } flags[] = {{"ARA2", "Flag_Attack"}, {"ARX1", "Flag_Explore"}};
  for (const auto& f : flags) {
    SCOPED_TRACE(f.id);
    GameDescData* d = gpUnitTypeList->FindName(f.shortName);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetID(), RecordsId(f.id));
    EXPECT_EQ(d->GetSubType(), GEDESC_OVERLAY);
    auto* overlay = dynamic_cast<GS_OverlayDesc*>(d->GetGamePart());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->row, 1);
    ASSERT_NE(d->GetEnginePart()->AsUnitPart(), nullptr);
    EXPECT_EQ(d->GetEnginePart()->AsUnitPart()->mImageID, RecordsId(f.id));
  }

  GameDescData* grit = gpTerrainTypeList->FindID(ZVMakeID("GRIT"));
  ASSERT_NE(grit, nullptr);
  auto* terrain = static_cast<TerrainDesc_Engine*>(grit->GetEnginePart());
  EXPECT_EQ(terrain->mTextureImage.id, ZVMakeID("GRIT"));
  EXPECT_EQ(terrain->mParts[0].mID, ZVMakeID("GRS1"));
  EXPECT_EQ(terrain->mParts[1].mID, ZVMakeID("DRT1"));
  EXPECT_NE(terrain->mParts[0].mpDesc, nullptr);
  EXPECT_NE(gpTerrainPartList->FindID(ZVMakeID("DRT1")), nullptr);

  GameDescData* sound = gpSoundTypeList->FindID(ZVMakeID("AMBI"));
  ASSERT_NE(sound, nullptr);
  auto* phases = static_cast<SoundDesc_General_Engine*>(sound->GetEnginePart());
  ASSERT_NE(phases->GetPhase(ZVMakeID("EDH0")), nullptr);
  EXPECT_EQ(phases->GetPhase(ZVMakeID("EDH0"))->mWaveID, ZVMakeID("CK04"));
  // The call of a new flag, in the phase the flag command plays.
  for (const char* id : {"PR01", "PE01"}) {
    SCOPED_TRACE(id);
    GameDescData* call = gpSoundTypeList->FindID(RecordsId(id));
    ASSERT_NE(call, nullptr);
    const SoundPhase* phase = static_cast<SoundDesc_General_Engine*>(call->GetEnginePart())->GetPhase(ZVMakeID("EBE0"));
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->mWaveID, ZVMakeID("FLGU"));
  }
}

TEST_F(KitRecordsReadBackTest, TheQuestAndItsTextReadBackAndValidate) {
  std::istringstream file(Tree("quests/kit.q"));
  RGSMissionTemplate quest;
  ASSERT_TRUE(file >> quest);
  ZVString message;
  EXPECT_EQ(quest.Validate(message), 1) << message._trueDataPtr();
  EXPECT_EQ(quest.GetQuestID(), ZVMakeID("VAMP"));
  EXPECT_EQ(quest.GetKind(), 0);
  EXPECT_EQ(quest.GetRelease(), 0x006C6552u);
  EXPECT_EQ(quest.GetSize().x, 128);
  EXPECT_EQ(quest.GetSize().y, 128);
  EXPECT_EQ(quest.GetSeed(), RecordsSourceInt("quests/kit.txt", "seed"));

  // Force nodes name the unit patterns; player 0 owns the palace group,
  // player 7 the monsters and the wild.
  const RGSLayoutPattern& forces = quest.GetForcePattern();
  ASSERT_EQ(forces.GetSize(), 4);
  EXPECT_EQ(forces.GetNode(0).GetType(), ZVMakeID("U1P0"));
  EXPECT_EQ(forces.GetNode(1).GetType(), ZVMakeID("U1MO"));
  EXPECT_EQ(forces.GetNode(2).GetType(), ZVMakeID("U1WL"));
  EXPECT_EQ(forces.GetNode(3).GetType(), ZVMakeID("U1WM"));
  EXPECT_EQ(quest.GetOwner(0), 0);
  for (int32_t node = 1; node < 4; ++node) EXPECT_EQ(quest.GetOwner(node), 7) << node;
  auto types = [&](uint32_t pattern) {
    std::vector<std::string> all;
    const RGSLayoutPattern& p = quest.GetUnitPattern(pattern);
    for (int32_t i = 0; i < p.GetSize(); ++i) {
      const uint32_t t = p.GetNode(i).GetType();
      all.push_back({static_cast<char>(t), static_cast<char>(t >> 8), static_cast<char>(t >> 16),
                     static_cast<char>(t >> 24)});
    }
    return all;
  };
  // The palace group: the palace and its henchmen first, then the
  // kingdom's other buildings and its heroes near it.
  const std::vector<std::string> palaceGroup = types(ZVMakeID("U1P0"));
  ASSERT_GE(palaceGroup.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(palaceGroup.begin(), palaceGroup.begin() + 4),
            (std::vector<std::string>{"ABJ1", "AVp1", "AVp1", "AVg1"}));
  for (const char* near : {"AVw1", "AVr1", "AVz1", "ABg1", "ABY2", "ABZ1", "ABM1", "ABE1", "ABH1", "ABK1", "AVt1", "ABv1"})
    EXPECT_NE(std::find(palaceGroup.begin(), palaceGroup.end(), near), palaceGroup.end()) << near;
  EXPECT_EQ(types(ZVMakeID("U1MO")), (std::vector<std::string>{"BVm1", "BVm1"}));
  EXPECT_EQ(types(ZVMakeID("U1WL")), (std::vector<std::string>{"BVs1", "BVs2", "BVs3", "BVo1", "BBy1", "BBs1"}));
  EXPECT_EQ(types(ZVMakeID("U1WM")), (std::vector<std::string>{"BBL1", "BVw1", "BVw1"}));
  EXPECT_GE(quest.GetRegionPattern().GetSize(), 1);

  // The copied text file, through the quest list's parser.
  const std::string text = Tree("quests/kit.qdd");
  EXPECT_EQ(text, RecordsRead(std::string(KITC_SOURCES) + "/quests/kit.qdd"));
  GetQuestData()->ParseQuestText(text.c_str(), static_cast<int32_t>(text.size()));
  const RGSMissionText* texts = GetQuestData()->GetText(ZVMakeID("VAMP"));
  EXPECT_EQ(texts->GetID(), ZVMakeID("VAMP"));
  // The comment in front of the fields stays out of them.
  EXPECT_STREQ(texts->GetShortDesc()._trueDataPtr(),
               "Destroy every lair of the wild: the den, the cave and the crypt. The quest is lost if your palace falls.");
  EXPECT_EQ(std::string(texts->GetLongDesc()._trueDataPtr()).rfind("The vampire's monsters", 0), 0u);
  DeleteQuestData();
}

// The generated quests: their sizes, the lairs' settings under their keys
// (force node x 1000 + unit node), their texts and names.
TEST_F(KitRecordsReadBackTest, TheGeneratedQuestsReadBackWithTheirLairs) {
  const struct {
    const char* file;
    const char* id;
    int32_t side;
    std::map<uint32_t, int32_t> lairs;  // key -> hit points
  } cases[] = {
      {"quests/fens.q", "FENS", 64, {{1000, 1200}, {2000, 1000}}},
      {"quests/hills.q", "HILL", 128, {{1000, 1800}, {2000, 2400}, {3000, 1500}}},
  };
  const std::string text = Tree("quests/generated.qdd");
  GetQuestData()->ParseQuestText(text.c_str(), static_cast<int32_t>(text.size()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::istringstream file(Tree(c.file));
    RGSMissionTemplate quest;
    ASSERT_TRUE(file >> quest);
    ZVString message;
    EXPECT_EQ(quest.Validate(message), 1) << message._trueDataPtr();
    const uint32_t id = ZVMakeID(c.id[0], c.id[1], c.id[2], c.id[3]);
    EXPECT_EQ(quest.GetQuestID(), id);
    EXPECT_EQ(quest.GetKind(), 0);
    EXPECT_EQ(quest.GetRelease(), 0x006C6552u);
    EXPECT_EQ(quest.GetSize().x, c.side);
    EXPECT_EQ(quest.GetSize().y, c.side);
    std::map<uint32_t, int32_t> lairs;
    for (const auto& [key, lair] : quest.GetLairs()) lairs[key] = lair.GetHitPoints();
    EXPECT_EQ(lairs, c.lairs);
    // The palace's sector is the meadow's, every lair's the wild's.
    const RGSLayoutPattern& forces = quest.GetForcePattern();
    for (int32_t i = 0; i < forces.GetSize(); ++i) {
      const RGSLayoutPattern& units = quest.GetUnitPattern(forces.GetNode(i).GetType());
      EXPECT_TRUE(units.GetTerrainOverride()) << i;
      EXPECT_EQ(units.GetRegionID(), i == 0 ? ZVMakeID("RgMe") : ZVMakeID("RgWi")) << i;
    }
    EXPECT_NE(std::string(GetQuestData()->GetText(id)->GetShortDesc()._trueDataPtr()), "");
  }
  DeleteQuestData();
}

TEST_F(KitRecordsReadBackTest, TheConstantSetReadsBackWithItsSourcesValues) {
  std::istringstream file(Tree("data/kit.rgs"));
  RGSConstantSupport set;
  ASSERT_TRUE(file >> set);
  EXPECT_EQ(set.GetRelease(), 0x006C6552u);
  EXPECT_EQ(set.GetMaxObjects(), RecordsSourceInt("rgs/kit.txt", "maxobjects"));
  EXPECT_EQ(set.GetPatternValueByType(2).GetClumpRange().GetHigh(), 12);
  for (int32_t t = 0; t < RGSConstantSupport::kPatternValueTypes; ++t)
    EXPECT_GE(set.GetPatternValueByType(t).GetClumpRange().GetHigh(), 4) << t;
  ASSERT_EQ(set.GetNumberOfFractals(), 3);
  EXPECT_LT(set.GetFractalSettingByIndex(0).GetMaxOffset().v, 32768 * 65536LL);
  EXPECT_EQ(set.GetFractalSettingByIndex(0).GetMaxOffset().v, 12 * 65536);  // "fractal FrcA 12 ..."
  EXPECT_EQ(set.GetSurfacePattern(ZVMakeID("SrfA")).GetSize(), 2);
}

// A guild's upgrade chain and the heroes it recruits: every type a
// building names must be described before it, the upgrade of its own
// family, each recruit a mobile type named once.
class KitGuildRecordsTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    for (const char* s : {"desc/walk.txt", "palettes/dialog.pal", "fonts/fnt7.glyphs"})
      Put(s, RecordsRead(std::string(KITC_SOURCES) + "/" + s));
    // One template for the hero's and the guild's panel, holding the items
    // of both controllers.
    std::string panel = "DIALOG\n\tRECT 0, 0, 100, 50\nEND\n";
    for (int32_t id : {8005, 8000, 8001, 8006, 8010, 7002, 7003, 4016, 8030, 5001, 5002, 5003, 5004, 8002, 4002, 4004,
                       4006, 8028, 7720, 8014, 8007, 8015, 8021, 8024, 8025, 8026, 8027, 8029, 8004, 8008, 8009, 8017,
                       8018, 8022, 8023, 8019, 7004, 17, 8201, 8826, 8851})
      panel += "\nBUTTON\n\tTEXT \"Item\"\n\tID " + std::to_string(id) + "\nEND\n";
    Put("dialogs/panel.dlg", panel);
    Put("desc/hero.txt", "subtype 3\nshort wizard\nlong Wizard\nmovement 0 WALK\ndialog KQ20\ncost 500\n");
    Put("desc/guild2.txt", "subtype 2\nshort guild2\nlong Guild\ndialog KQ53\nguild true\nmembers 6\n"
                           "produces AVz1\nupgradefrom ABY1\n");
    Put("desc/guild1.txt", "subtype 2\nshort guild\nlong Guild\ndialog KQ53\nguild true\nmembers 4\n"
                           "produces AVz1\nupgrade ABY2\n");
    Put("libs/guild.txt",
        "PALT TTIP - palettes/dialog.pal\nFONT fnt7 - fonts/fnt7.glyphs\nSMNU KQ20 hero dialogs/panel.dlg\n"
        "SMNU KQ53 guild dialogs/panel.dlg\nDMOV WALK walk desc/walk.txt\nDUNT AVz1 wizard desc/hero.txt\n"
        "DUNT ABY2 guild2 desc/guild2.txt\nDUNT ABY1 guild desc/guild1.txt\n");
    Put("kit.txt", "library data/guild.vrk libs/guild.txt\n");
  }
};

TEST_F(KitGuildRecordsTest, RefusesBrokenChainsAndRecruitsAtTheirLine) {
  ASSERT_EQ(RunKitc().status, 0);
  const auto before = Snapshot(mOut);
  const struct {
    const char* file;
    const char* from;  // a whole line, replaced by `to`
    const char* to;
    const char* where;  // the message's file, and the line whose number it gives
    const char* at;
  } cases[] = {
      // A recruit the kit does not describe, one described after the guild,
      // a building, a type named twice, none at all.
      {"desc/guild1.txt", "produces AVz1", "produces AVq1", "desc/guild1.txt", "produces AVq1"},
      {"libs/guild.txt", "DUNT AVz1 wizard desc/hero.txt", "", "desc/guild2.txt", "produces AVz1"},
      {"desc/guild1.txt", "produces AVz1", "produces ABY2", "desc/guild1.txt", "produces ABY2"},
      {"desc/guild1.txt", "produces AVz1", "produces AVz1 AVz1", "desc/guild1.txt", "produces AVz1 AVz1"},
      {"desc/guild1.txt", "produces AVz1", "produces", "desc/guild1.txt", "produces"},
      // An upgrade not described before it, of another family, itself.
      {"desc/guild1.txt", "upgrade ABY2", "upgrade ABY3", "desc/guild1.txt", "upgrade ABY3"},
      {"desc/guild1.txt", "upgrade ABY2", "upgrade ABX2", "desc/guild1.txt", "upgrade ABX2"},
      {"desc/guild1.txt", "upgrade ABY2", "upgrade ABY1", "desc/guild1.txt", "upgrade ABY1"},
      {"desc/guild2.txt", "upgradefrom ABY1", "upgradefrom ABZ1", "desc/guild2.txt", "upgradefrom ABZ1"},
      {"desc/guild1.txt", "guild true", "guild maybe", "desc/guild1.txt", "guild maybe"},
      // The hero's statistics are numbers of 0 and more; the primary one a statistic.
      {"desc/hero.txt", "cost 500", "intelligence -5", "desc/hero.txt", "intelligence -5"},
      {"desc/hero.txt", "cost 500", "primarystat 10", "desc/hero.txt", "primarystat 10"},
      // A weapon or armour kind the game has no names for, or none at all.
      {"desc/hero.txt", "cost 500", "weapon 10", "desc/hero.txt", "weapon 10"},
      {"desc/hero.txt", "cost 500", "armour 5", "desc/hero.txt", "armour 5"},
      {"desc/hero.txt", "cost 500", "weapon", "desc/hero.txt", "weapon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.to);
    std::string text = RecordsRead(mKit + "/" + c.file);
    const size_t at = text.find(std::string(c.from) + "\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size() + 1, *c.to ? std::string(c.to) + "\n" : std::string());
    const std::string named = std::string(c.where) == c.file ? text : RecordsRead(mKit + "/" + c.where);
    const size_t found = ("\n" + named).find(std::string("\n") + c.at + "\n");
    ASSERT_NE(found, std::string::npos);
    const int64_t line = 1 + std::count(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(found), '\n');
    ExpectRefused(c.file, text, std::string(c.where) + ":" + std::to_string(line) + ": ", before);
  }
}

TEST_F(KitRecordsReadBackTest, TheGuildsAndHeroesLoadWithTheirSourcesValues) {
  // The heroes walk on the movement of the description library.
  for (const char* name : {"kitdesc.vrk", "kitguilds.vrk"}) {
    const std::string library = Tree(std::string("data/") + name);
    ASSERT_FALSE(library.empty()) << name;
    std::ofstream(Path(name), std::ios::binary) << library;
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary(name), nullptr) << name;
  }
  ASSERT_EQ(UnitDesc_Load(), 1);

  // Each guild family from level 1 up: the panel, the recruits by position,
  // the size growing with the level, the chain both ways.
  const struct {
    const char* family;
    const char* dialog;
    std::vector<const char*> produced;
  } guilds[] = {{"ABg", "KQ52", {"AVr1", "AVw1", "AVz1"}},  // the war guild offers position 1
                {"ABZ", "KQ47", {"AVr1"}},
                {"ABY", "KQ53", {"AVz1"}}};
  for (const auto& g : guilds) {
    int32_t members = 0;
    for (char level : {'1', '2', '3'}) {
      const std::string id = std::string(g.family) + level;
      SCOPED_TRACE(id);
      GameDescData* d = gpUnitTypeList->FindID(RecordsId(id.c_str()));
      ASSERT_NE(d, nullptr);
      auto* b = dynamic_cast<BuildingDesc*>(d->GetGamePart());
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->dialogID, RecordsId(g.dialog));
      EXPECT_NE(b->flags & BuildingDesc::kGuild, 0);
      EXPECT_GT(b->maxMembers, members);
      members = b->maxMembers;
      ASSERT_EQ(b->producedTypes.Count(), static_cast<int32_t>(g.produced.size()));
      for (size_t i = 0; i < g.produced.size(); ++i)
        EXPECT_EQ(*b->producedTypes.GetIndexed(static_cast<int32_t>(i)), RecordsId(g.produced[i]));
      const std::string below = std::string(g.family) + static_cast<char>(level - 1);
      const std::string above = std::string(g.family) + static_cast<char>(level + 1);
      EXPECT_EQ(b->upgradeFrom, level == '1' ? 0u : RecordsId(below.c_str()));
      EXPECT_EQ(b->upgradeTo, level == '3' ? 0u : RecordsId(above.c_str()));
      // Only the first level is built; the others are upgrades.
      EXPECT_EQ((b->flags & BuildingDesc::kNotInBuildList) != 0, level != '1');
    }
  }
  GameDescData* tower = gpUnitTypeList->FindID(ZVMakeID("ABM1"));
  ASSERT_NE(tower, nullptr);
  EXPECT_EQ(static_cast<BuildingDesc*>(tower->GetGamePart())->dialogID, ZVMakeID("KQ54"));

  // The heroes: their panel and statistics from their sources.
  const struct {
    const char* id;
    const char* source;
  } heroes[] = {{"AVw1", "desc/avw1.txt"}, {"AVr1", "desc/avr1.txt"}, {"AVz1", "desc/avz1.txt"}};
  for (const auto& h : heroes) {
    SCOPED_TRACE(h.id);
    GameDescData* d = gpUnitTypeList->FindID(RecordsId(h.id));
    ASSERT_NE(d, nullptr);
    auto* v = dynamic_cast<VehicleDesc*>(d->GetGamePart());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->dialogID, ZVMakeID("KQ20"));
    EXPECT_GT(v->cost, 0);
    EXPECT_EQ(v->cost, RecordsSourceInt(h.source, "cost"));
    EXPECT_EQ(v->strength, RecordsSourceInt(h.source, "strength"));
    EXPECT_EQ(v->intelligence, RecordsSourceInt(h.source, "intelligence"));
    EXPECT_EQ(v->dodge, RecordsSourceInt(h.source, "dodge"));
    EXPECT_EQ(v->magicResistance, RecordsSourceInt(h.source, "magicresistance"));
    EXPECT_EQ(v->primaryStat, RecordsSourceInt(h.source, "primarystat"));
    // The weapon and armour kinds the hero panels name them by.
    ASSERT_EQ(v->weaponList.Count(), 1);
    EXPECT_EQ(v->weaponList.Begin()->second, RecordsSourceInt(h.source, "weapon"));
    ASSERT_EQ(v->armorList.Count(), 1);
    EXPECT_EQ(v->armorList.Begin()->second, RecordsSourceInt(h.source, "armour"));
    EXPECT_EQ(v->levelXP, RecordsSourceInt(h.source, "levelxp"));
    // A guild's recruit comes out after a while, not at once.
    EXPECT_GT(VehicleRecruitDelay(*v), 0);
    EXPECT_EQ(VehicleRecruitDelay(*v), RecordsSourceInt(h.source, "recruittime"));
  }
}

TEST_F(KitRecordsTest, TwoRunsGiveTheSameTree) {
  ASSERT_EQ(RunKitc().status, 0);
  const auto first = Snapshot(mOut);
  const std::string again = mRoot + "/again";
  ASSERT_EQ(RunKitc(mKit, again).status, 0);
  EXPECT_EQ(Snapshot(again), first);
}

// The palace's and the town's upgrade chains as the game follows them: each
// stage's upgrade is the same family one level up and names it back as its
// previous stage; the top names none. The base stages are in the build menu
// (but the palace), the upgrades never are.
TEST_F(KitRecordsReadBackTest, TheUpgradeChainsLinkBothWaysUpToTheirTop) {
  for (const char* lib : {"kittown.vrk", "kitdesc.vrk"}) {
    const std::string bytes = Tree(std::string("data/") + lib);
    ASSERT_FALSE(bytes.empty()) << lib;
    std::ofstream(Path(lib), std::ios::binary) << bytes;
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary(lib), nullptr) << lib;
  }
  ASSERT_EQ(UnitDesc_Load(), 1);
  const struct {
    const char* family;
    int top;
    const char* dialog;
    bool menu;
  } chains[] = {{"ABJ", 3, "KQ39", false}, {"ABC", 3, "KQ02", true}, {"ABE", 2, "KQ17", true},
                {"ABH", 3, "KQ31", true}};
  const auto stage = [](const char* family, int level) {
    return level < 1 ? 0u : ZVMakeID(family[0], family[1], family[2], static_cast<char>('0' + level));
  };
  for (const auto& c : chains) {
    for (int level = 1; level <= c.top; ++level) {
      SCOPED_TRACE(std::string(c.family) + std::to_string(level));
      GameDescData* d = gpUnitTypeList->FindID(stage(c.family, level));
      ASSERT_NE(d, nullptr);
      auto* b = dynamic_cast<BuildingDesc*>(d->GetGamePart());
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->upgradeTo, level < c.top ? stage(c.family, level + 1) : 0u);
      EXPECT_EQ(b->upgradeFrom, stage(c.family, level - 1));
      EXPECT_EQ(b->dialogID, RecordsId(c.dialog));
      if (level > 1) { EXPECT_GT(b->cost, 0); }  // an upgrade's price is its next stage's
      EXPECT_EQ((b->flags & BuildingDesc::kNotInBuildList) == 0, c.menu && level == 1);
      EXPECT_EQ(static_cast<UnitDesc_Engine*>(d->GetEnginePart())->mImageID, stage(c.family, level));
    }
  }
  // The plain buildings open the plain building panel's two templates.
  EXPECT_EQ(dynamic_cast<BuildingDesc*>(gpUnitTypeList->FindID(ZVMakeID("ABf1"))->GetGamePart())->dialogID,
            ZVMakeID("KQ96"));
  EXPECT_EQ(dynamic_cast<BuildingDesc*>(gpUnitTypeList->FindID(ZVMakeID("ABK1"))->GetGamePart())->dialogID,
            ZVMakeID("KQb4"));
}

}  // namespace
