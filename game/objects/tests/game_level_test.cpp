// The game's level, its unit lists and the classification of units.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "gamesynctick.h"
#include "ge_managers.h"
#include "gs_gameservices.h"
#include "gs_player.h"
#include "gs_unitimg.h"
#include "map_support.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "gslevel_fixture.h"

namespace {

// The identifiers of the level's lists, in the order they were added.
std::vector<uint32_t> ListOrder(GE_Level& level) {
  std::vector<uint32_t> ids;
  for (auto it = level.ObjLists()->Begin(); it != level.ObjLists()->End(); ++it) ids.push_back((*it)->GetID());
  return ids;
}

// The frame loop's pass at that game tick.
void PassAt(GS_Level& level, uint32_t tick) {
  // The pass reads the time from this global, so it is set first. Tests can then jump to a tick
  // without running a frame loop.
  gGameSyncTick = tick;
  level.PeriodicHPDelta();
}

}  // namespace

TEST_F(GSLevelTest, NewLevelHasTheGameListsInOrderAndTheDefaultPass) {
  const uint32_t msgf = ZVMakeID("MSGF");
  std::vector<uint32_t> game;
  for (uint32_t id : ListOrder(*level))
    if (id != ZVMakeID("ORDR") && id != ZVMakeID("LOCL")) game.push_back(id);
  // List 3 comes first because the other lists take their units from it.
  EXPECT_EQ(game, (std::vector<uint32_t>{3, 0, 1, 2, 4, msgf, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(level->GetHPDeltaPeriod(), 10000);
  EXPECT_EQ(level->GetPoisonInterval(), 5);
  EXPECT_EQ(level->GetHealingInterval(), 5);
  // The engine's lists and the game's fed ones draw from the live list 3,
  // not from the one it replaced.
  for (uint32_t id : {ZVMakeID("ORDR"), ZVMakeID("LOCL"), 0u, 8u, 15u})
    EXPECT_EQ(level->UnitList(id)->GetSource(), level->UnitList(3)) << id;
}

TEST_F(GSLevelTest, UnitsOfEachKindLandOnTheirLists) {
  struct Case {
    int32_t kind;
    uint32_t type;
    uint32_t list;
  };
  // Each row gives a kind, a described type of that kind and the one list it belongs on. The
  // message kind has a list named by a tag instead of a small number.
  const Case cases[] = {{0, kBuilding, 0}, {1, kVehicle, 1}, {2, kFeature, 2},
                        {4, kFlag, 4},     {7, kLair, 7},    {kMessageKind, kMessage, ZVMakeID("MSGF")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    GSUnit* unit = Alloc(c.kind, c.type);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetType(), c.kind);
    for (uint32_t list : {0u, 1u, 2u, 4u, 7u, ZVMakeID("MSGF")}) {
      const std::vector<uint32_t> members = Members(list);
      const bool in = std::find(members.begin(), members.end(), unit->GetID()) != members.end();
      // The unit has to be on its own list and missing from the five others, so a filter that is
      // too wide fails here as well as one that is too narrow.
      EXPECT_EQ(in, list == c.list) << list;
    }
    const std::vector<uint32_t> all = Members(3);
    EXPECT_NE(std::find(all.begin(), all.end(), unit->GetID()), all.end());
  }
}

TEST_F(GSLevelTest, PlayersAreGamePlayersWithinEightSlots) {
  // Valid slots are 0 to 7. An index on either side gives null instead of a player.
  EXPECT_EQ(level->CreatePlayer(8), nullptr);
  EXPECT_EQ(level->CreatePlayer(-1), nullptr);
  for (int32_t i : {0, 7}) {
    auto* player = dynamic_cast<GS_Player*>(level->CreatePlayer(i));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetIndex(), i);
    EXPECT_EQ(player->networkID, 0u);
    EXPECT_EQ(level->GetPlayer(i), player);
  }
}

TEST_F(GSLevelTest, RewardFlagIsVisibleExactlyWhileItsParentIs) {
  GSUnit* hero = Alloc(1, kVehicle);
  GSUnit* flag = Alloc(4, kFlag);
  ASSERT_TRUE(hero && flag);
  // The flag finds its parent by identifier. From here on its visibility depends on what players
  // see of the hero.
  flag->Object().mParentID = hero->GetID();
  // The players whose bits are set see every vertex of the map.
  auto seenBy = [&](uint8_t mask) {
    Map* map = level->GetMap();
    // The vertices lie in one block, so the first one's address serves as an array over the whole
    // map. Each mask bit stands for one player: 1 << 2 is player 2.
    for (int32_t i = 0; i < map->TotalVertices(); ++i) map->Vertex(0, 0)[i].visibility = mask;
    map->SetVisibilityDirty();
    // The hero is updated before the flag, because the flag's visibility follows that of its
    // parent.
    hero->UpdateState();
    flag->UpdateState();
  };
  // Offered again, as the engine does when it rebuilds the list.
  auto visibleTo = [&](int32_t player) {
    GEUnitList* list = level->UnitList(GS_LIST_VISIBLE0 + static_cast<uint32_t>(player));
    // The flag is taken off first, so the result of Add tells whether the list's filter accepts it
    // now and not whether it was there before.
    list->Remove(flag->GetID());
    return list->Add(flag->GetID(), flag);
  };
  seenBy(0);
  EXPECT_FALSE(visibleTo(2));
  seenBy(1 << 2);
  EXPECT_TRUE(visibleTo(2));
  EXPECT_FALSE(visibleTo(3));
  // Sight moves from player 2 to player 3 in one step, so an answer kept from the earlier state
  // would fail for both.
  seenBy(1 << 3);
  EXPECT_FALSE(visibleTo(2));
  EXPECT_TRUE(visibleTo(3));
}

TEST_F(GSLevelTest, ClassificationFollowsTheAgent) {
  struct Case {
    const char* dataSet;  // null: no agent
    int32_t code;
  };
  // The code follows the agent's data set and not the unit's kind: each unit here is an ordinary
  // vehicle. Both hero sets share code 1, and sets without a class of their own give 0, like no
  // agent at all.
  const Case cases[] = {{"Hero", 1},     {"HeroBuilding", 1}, {"Henchman", 2}, {"Building", 3},
                        {"Monster", 4},  {"Plain", 0},        {"Nothing", 0},  {nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataSet ? c.dataSet : "none");
    GSUnit* unit = Alloc(1, kVehicle);
    ASSERT_NE(unit, nullptr);
    unit->SetAgentID(c.dataSet ? Agent(c.dataSet).GetID() : 0);
    EXPECT_EQ(GetUnitType(unit), c.code);
    EXPECT_EQ(UnitIsHero(unit), c.code == 1);
    EXPECT_EQ(UnitIsHenchman(unit), c.code == 2);
    EXPECT_EQ(UnitIsGPLBuilding(unit), c.code == 3);
  }
  EXPECT_EQ(GetUnitType(nullptr), 0);
}

// Each pass moves the cycle to (cycle + 1) modulo the larger of the two intervals, and that
// divisor is never below 1.
TEST_F(GSLevelTest, CycleRunsModuloTheLargerIntervalAndAtLeastOne) {
  struct Case {
    int32_t poison, healing;
    std::vector<int32_t> cycles;
  };
  // With 5 and 3, in either order, the cycle wraps at 5. With 0 and 0, or -4 and -1, the divisor
  // becomes 1 and the cycle stays 0, where the raw values would divide by zero or by a negative
  // number.
  const Case cases[] = {{5, 5, {1, 2, 3, 4, 0, 1}}, {5, 3, {1, 2, 3, 4, 0}}, {3, 5, {1, 2, 3, 4, 0}},
                        {0, 0, {0, 0, 0}},          {-4, -1, {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.poison * 100 + c.healing);
    // Each case counts its ticks from 100 again, though the one before may have reached 600. The
    // cycle and the last tick must be back at their start, or the first passes would not be due.
    level->InitObjectLists();
    level->SetHPDeltaSettings(100, c.poison, c.healing);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.cycles.size(); ++i) {
      PassAt(*level, static_cast<uint32_t>(100 * (i + 1)));
      seen.push_back(level->GetHPDeltaCycle());
    }
    EXPECT_EQ(seen, c.cycles);
  }
}

TEST_F(GSLevelTest, PassRunsOnlyOnceThePeriodHasGone) {
  level->SetHPDeltaSettings(10000, 5, 5);
  // At 9950 the period of 10000 is not over. At exactly 10000 it is, so the limit itself counts as
  // due.
  PassAt(*level, 9950);
  EXPECT_EQ(level->GetHPDeltaCycle(), 0);
  PassAt(*level, 10000);
  EXPECT_EQ(level->GetHPDeltaCycle(), 1);
  EXPECT_EQ(level->GetLastHPDeltaTick(), 10000u);
  // The period is measured from the last pass: 19999 - 10000 = 9999 is one short, and 20000 makes
  // it due again.
  PassAt(*level, 19999);
  EXPECT_EQ(level->GetHPDeltaCycle(), 1);
  PassAt(*level, 20000);
  EXPECT_EQ(level->GetHPDeltaCycle(), 2);
}

TEST_F(GSLevelTest, SecondPlaceholderBuildingIsRefusedBeforeAllocating) {
  const uint32_t first = CreatePlaceholderBuilding(level.get(), {96, 96});
  ASSERT_NE(first, 0u);
  // The level remembers its placeholder building with this flag. It is what refuses the second
  // one, and deleting the first clears it.
  EXPECT_TRUE(level->GS_CheckFlags(GSLEVEL_PLACEHOLDER));
  const uint32_t seed = level->GetGlobalUnitUniqueIDCurrentSeed();
  const size_t units = Members(3).size();
  EXPECT_EQ(CreatePlaceholderBuilding(level.get(), {160, 160}), 0u);
  EXPECT_EQ(level->GetGlobalUnitUniqueIDCurrentSeed(), seed);
  // The refused request leaves no unit behind, so list 3 keeps its size.
  EXPECT_EQ(Members(3).size(), units);
  // Spells are not limited.
  const uint32_t spell = CreatePlaceholderSpell(level.get(), {160, 160});
  EXPECT_NE(spell, 0u);
  DeletePlaceholder(level.get(), first);
  EXPECT_FALSE(level->GS_CheckFlags(GSLEVEL_PLACEHOLDER));
  EXPECT_EQ(level->FindUnitID(first), nullptr);
  DeletePlaceholder(level.get(), spell);
  EXPECT_EQ(level->FindUnitID(spell), nullptr);
  // Identifier 0 and one that no unit has are both ignored, so a caller may delete a placeholder
  // that was never made or is already gone.
  DeletePlaceholder(level.get(), 0);
  DeletePlaceholder(level.get(), 0x1234);
  // With the first placeholder deleted and its flag cleared, a building placeholder can be made
  // again.
  EXPECT_NE(CreatePlaceholderBuilding(level.get(), {96, 96}), 0u);
}

// Placeholders exist on the sending machine only: they take local
// identifiers, so the next unit every machine makes gets the same one.
TEST_F(GSLevelTest, PlaceholdersLeaveTheSharedIdentifiersAlone) {
  const uint32_t seed = level->GetGlobalUnitUniqueIDCurrentSeed();
  const uint32_t building = CreatePlaceholderBuilding(level.get(), {96, 96});
  const uint32_t spell = CreatePlaceholderSpell(level.get(), {160, 160});
  ASSERT_NE(building, 0u);
  ASSERT_NE(spell, 0u);
  for (uint32_t id : {building, spell}) {
    // Local identifiers are those from 0x80000000 upwards. A placeholder drawn from the global
    // range would shift the next shared identifier on this machine alone.
    EXPECT_GE(id, 0x80000000u);
    EXPECT_TRUE(level->FindUnitID(id)->IsLocalOnly());
  }
  EXPECT_EQ(level->GetGlobalUnitUniqueIDCurrentSeed(), seed);
}

// Units made under given identifiers ahead of the seeds: the identifiers
// the level makes next pass over them, global and local alike.
TEST_F(GSLevelTest, MadeIdentifiersPassOverTheOnesHeld) {
  const uint32_t seed = level->GetGlobalUnitUniqueIDCurrentSeed();
  const uint32_t localSeed = level->GetLocalUnitUniqueIDCurrentSeed();
  // The first local identifier is the one after the seed, or 0x80000000 while that would still
  // fall in the global range.
  const uint32_t local = localSeed + 1 > kLastGlobalUnitID ? localSeed + 1 : 0x80000000u;
  // The global pair leaves seed + 1 free, so the jump comes in the middle of the run. The local
  // pair sits right at the start, so the first local unit already has to pass over it.
  for (uint32_t held : {seed + 2, seed + 3, local, local + 1})
    ASSERT_NE(level->AllocUnit(1, kVehicle, held, 64, ZVPoint{96, 96}, 0, 0), nullptr) << held;
  std::vector<GenUnit*> made;
  for (int32_t i = 0; i < 4; ++i) {
    made.push_back(Alloc(1, kVehicle));
    made.push_back(level->AllocUnit(1, kVehicle, 0, 64, ZVPoint{96, 96}, 0, GEUNIT_LOCAL_ID));
  }
  for (GenUnit* unit : made) {
    ASSERT_NE(unit, nullptr);
    // If an identifier were given twice, the lookup would find only one of the two units, and the
    // check would fail for the other.
    EXPECT_EQ(level->FindUnitID(unit->GetID()), unit) << unit->GetID();
  }
}

TEST_F(GSLevelTest, DisabledTypesCountOnceAndStayOutOfCopies) {
  const uint32_t type = ZVMakeID("ABx1");
  level->DisableUnitType(type);
  // Disabling twice is undone by enabling once, so the types are kept as a set and not as a count.
  // Enabling a type that is not disabled changes nothing.
  level->DisableUnitType(type);
  EXPECT_TRUE(level->IsUnitTypeDisabled(type));
  level->EnableUnitType(type);
  EXPECT_FALSE(level->IsUnitTypeDisabled(type));
  level->EnableUnitType(type);
  EXPECT_FALSE(level->IsUnitTypeDisabled(type));

  // A copy starts without the game's own data.
  level->DisableUnitType(type);
  // A flag is set along with the disabled type, so the check for 0 on the copy has something that
  // could have been carried over.
  level->GS_SetFlags(GSLEVEL_AI_SETUP);
  std::unique_ptr<GE_Level> copy(level->Copy(GE_Level::COPY_ALL));
  auto* gsCopy = dynamic_cast<GS_Level*>(copy.get());
  ASSERT_NE(gsCopy, nullptr);
  EXPECT_TRUE(gsCopy->DisabledUnitTypes().empty());
  EXPECT_EQ(gsCopy->GS_GetFlags(), 0);
}

TEST_F(GSLevelTest, SetupUnitAIRunsOnceUnlessForced) {
  GSUnit* unit = Alloc(1, kScripted);
  ASSERT_NE(unit, nullptr);
  // Clears the agent and runs the setup, so a nonzero result means that the setup really went
  // through the units.
  auto agentAfterSetup = [&](bool force) {
    unit->SetAgentID(0);
    level->SetupUnitAI(force);
    return unit->GetAgentID();
  };
  level->GS_SetFlags(GSLEVEL_AI_SETUP);
  EXPECT_EQ(agentAfterSetup(false), 0);
  level->GS_ResetFlags(GSLEVEL_AI_SETUP);
  EXPECT_NE(agentAfterSetup(false), 0);
  // The setup sets the flag itself once it has run. That is why the next call without force leaves
  // the agent at 0.
  EXPECT_TRUE(level->GS_CheckFlags(GSLEVEL_AI_SETUP));
  EXPECT_EQ(agentAfterSetup(false), 0);
  // Force passes over the flag, which is still set from the earlier run.
  EXPECT_NE(agentAfterSetup(true), 0);
}

TEST_F(GSLevelTest, DisabledTypeRecordRoundTripsAndStopsAtTheEnd) {
  // The types are added out of order, Z before A, so the sorted check below does not pass by
  // chance.
  for (uint32_t t : {ZVMakeID("ABz1"), ZVMakeID("ABa1"), ZVMakeID("AVq2")}) level->DisableUnitType(t);
  std::ostringstream bytes;
  {
    obstream out(bytes);
    EXPECT_EQ(GS_WriteDisabledUnitTypes(&out, *level), 0);
  }
  const std::string record = bytes.str();
  // A count of 4 bytes and three identifiers of 4 bytes each make 4 + 3 * 4 = 16.
  ASSERT_EQ(record.size(), 16u);
  std::vector<uint32_t> written;
  // Starts at 4 to skip the count and puts each identifier together from its lowest byte up. The
  // casts to uint8_t keep bytes above 0x7F from being extended with sign bits.
  for (size_t at = 4; at < 16; at += 4)
    written.push_back(static_cast<uint8_t>(record[at]) | static_cast<uint8_t>(record[at + 1]) << 8 |
                      static_cast<uint8_t>(record[at + 2]) << 16 |
                      static_cast<uint32_t>(static_cast<uint8_t>(record[at + 3])) << 24);
  // A fixed order makes the record depend only on which types are disabled, not on when each was
  // added.
  EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));

  GS_Level other;
  {
    std::istringstream data(record);
    ibstream in(data);
    EXPECT_EQ(GS_ReadDisabledUnitTypes(&in, &other), 0);
  }
  EXPECT_EQ(other.DisabledUnitTypes(), level->DisabledUnitTypes());
  {
    std::istringstream data(record);
    ibstream in(data);
    // Without a level there is nowhere to put the types, so the call reports success and leaves
    // the stream at its start.
    EXPECT_EQ(GS_ReadDisabledUnitTypes(&in, nullptr), 0);
    EXPECT_EQ(in.tellg(), 0);
  }
  // A count of 2^30 over one identifier: the read ends at the stream's
  // error after that identifier, not after 2^30 tries.
  std::string damaged("\0\0\0\x40" "ABq1", 8);
  GS_Level third;
  std::istringstream data(damaged);
  ibstream in(data);
  // An identifier read before the error stays in the level, so a failed read is not rolled back.
  EXPECT_NE(GS_ReadDisabledUnitTypes(&in, &third), 0);
  EXPECT_TRUE(third.IsUnitTypeDisabled(ZVMakeID("ABq1")));
  EXPECT_EQ(third.DisabledUnitTypes().size(), 1u);
}

TEST_F(GSLevelTest, LevelFileLoadsAsAGameLevelOnceTheGameIsInstalled) {
  // Written by the engine alone: players 0 and 7 on an engine level.
  const std::string file = EngineLevelFile([](GE_Level& plain) {
    // Confirms that the file is written by a plain engine level, so the game classes found after
    // loading come from the loading side.
    EXPECT_EQ(dynamic_cast<GS_Level*>(&plain), nullptr);
    plain.CreatePlayer(0)->SetFaction(ZVMakeID("FC00"));
    plain.CreatePlayer(7)->SetFaction(ZVMakeID("FC07"));
  });
  std::unique_ptr<GS_Level> loaded = LoadLevelFile(file);
  GS_Level* gsLevel = loaded.get();
  ASSERT_NE(gsLevel, nullptr);
  for (int32_t i = 0; i < GE_Level::kMaxPlayers; ++i) {
    SCOPED_TRACE(i);
    GE_Player* player = gsLevel->GetPlayer(i);
    // Slots that the file does not name stay null, and loading does not fill them with default
    // players.
    if (i != 0 && i != 7) {
      EXPECT_EQ(player, nullptr);
      continue;
    }
    ASSERT_NE(dynamic_cast<GS_Player*>(player), nullptr);
    EXPECT_EQ(player->GetFaction(), i == 0 ? ZVMakeID("FC00") : ZVMakeID("FC07"));
  }
  // Its units are the game's and find their lists.
  GE_GplHost::SetServerLevel(gsLevel);
  GenUnit* building = gsLevel->AllocUnit(0, kBuilding, 0, 64, ZVPoint{96, 96}, 0, 0);
  GenUnit* monster = gsLevel->AllocUnit(1, kVehicle, 0, 64, ZVPoint{160, 96}, 7, 0);
  ASSERT_NE(dynamic_cast<GSUnit*>(building), nullptr);
  ASSERT_NE(dynamic_cast<GSUnit*>(monster), nullptr);
  EXPECT_NE(gsLevel->UnitList(0)->FindID(building->GetID()), nullptr);
  EXPECT_EQ(gsLevel->UnitList(0)->FindID(monster->GetID()), nullptr);
  EXPECT_NE(gsLevel->UnitList(1)->FindID(monster->GetID()), nullptr);
  EXPECT_NE(gsLevel->UnitList(3)->FindID(monster->GetID()), nullptr);
  loaded.reset();
  // The loaded level is gone by now, so the host gets the fixture's level back before the
  // teardown.
  GE_GplHost::SetServerLevel(level.get());
}

TEST_F(GSLevelTest, PassSettingsComeFromTheScriptConstants) {
  // The default period is 10000, so this pass leaves a cycle of 1 and a last tick of 20000. The
  // zeros checked below therefore show a real reset.
  PassAt(*level, 20000);
  level->InitHPDeltaPeriod();
  // The values 300, 4 and 6 are the script's constants. They replace the defaults of 10000, 5 and
  // 5 that a new level starts with.
  EXPECT_EQ(level->GetHPDeltaPeriod(), 300);
  EXPECT_EQ(level->GetPoisonInterval(), 4);
  EXPECT_EQ(level->GetHealingInterval(), 6);
  EXPECT_EQ(level->GetHPDeltaCycle(), 0);
  EXPECT_EQ(level->GetLastHPDeltaTick(), 0u);
}

// The underlay images as the resource libraries give them.
class GSLevelUnderlayTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    // The resources are opened after the temporary folder exists and closed before it is removed,
    // since the test libraries are files inside it.
    env.Open();
  }
  void TearDown() override {
    env.Close();
    TempHomeTest::TearDown();
  }
  EngineResourceEnv env;
};

TEST_F(GSLevelUnderlayTest, LevelHoldsTheUnderlaysThatLoadAndACopyOnlyTheFirst) {
  EngineTestLibrary library;
  for (const uint32_t id : {ZVMakeID("AVn1"), ZVMakeID("AVn2"), ZVMakeID("AVn8")}) library.Image(id);
  ASSERT_NE(library.Open("underlays.vrk"), nullptr);
  // Collects the keys of the data the level holds, going by index until GetIndexed finds no
  // further entry.
  auto keys = [](GE_Level& l) {
    std::vector<uint32_t> held;
    uint32_t id = 0;
    void* data = nullptr;
    for (int32_t i = 0; l.HeldData().GetIndexed(i, &id, &data); ++i) held.push_back(id);
    return held;
  };
  GS_Level level(64, 64, 0, nullptr);
  // A missing image is left out without failing the level, and the others keep their own keys.
  EXPECT_EQ(keys(level), (std::vector<uint32_t>{1, 2, 3}));  // "AVn9" is missing
  std::unique_ptr<GE_Level> copy(level.Copy(GE_Level::COPY_ALL));
  EXPECT_EQ(keys(*copy), (std::vector<uint32_t>{1}));
}

// Every way the image cache lets unused images go while a level is being
// played: a held underlay survives each (the main frame's buttons select a
// unit minutes into a game and fit its underlay), and the level gives its
// hold back when it goes.
TEST_F(GSLevelUnderlayTest, UnderlaysOutliveTheImageCacheSweepsUntilTheLevelGoes) {
  const uint32_t kOther = ZVMakeID("Othr");
  EngineTestLibrary library;
  const uint32_t ids[] = {ZVMakeID("AVn1"), ZVMakeID("AVn2"), ZVMakeID("AVn8"), ZVMakeID("AVn9")};
  for (const uint32_t id : ids) {
    // The images need a subset with a rectangle, because the test fits a frame to the first of
    // them after each sweep.
    ZVImageBuilder& b = library.Image(id).Set(kUnderlaySet).Subset();
    *b.CurrentSubset()->GetRect(0) = ZVLRect{-16, -8, 16, 8};
  }
  // This image is no underlay. Loading it is what pushes the cache over its limit in the trim
  // case.
  library.Image(kOther).Set(1).Subset();
  ASSERT_NE(library.Open("underlays.vrk"), nullptr);
  ZVLibManager* manager = ZVLibManager::Instance();
  ZVLibTranslator* images = manager->GetTranslator(ZVMakeID("IMAG"));
  auto entry = [&](uint32_t id) {
    return manager->GetDataEntry(nullptr, ZVMakeID("IMAG"), ZVLibKey(id), ZVLIB_BY_ID, nullptr);
  };

  struct Sweep {
    const char* name;
    // The sweeps are lambdas without captures, so they fit a plain function pointer and get the
    // level, the translator and the extra image as arguments.
    void (*run)(GS_Level& level, ZVLibTranslator* images, uint32_t other);
  };
  const Sweep sweeps[] = {
      {"periodic collector",
       [](GS_Level&, ZVLibTranslator*, uint32_t) {
         const int32_t saved = gGameZVLibGarbageCollectionLRULimit;
         gGameZVLibGarbageCollectionLRULimit = 0;  // every image counts as old
         GS_ZVLibGarbageCollector();
         gGameZVLibGarbageCollectionLRULimit = saved;
       }},
      {"flush", [](GS_Level&, ZVLibTranslator*, uint32_t) { GS_FlushDataCache(); }},
      {"trim when another image goes over the low limit",
       [](GS_Level&, ZVLibTranslator* t, uint32_t other) {
         // With no age and no space allowed for unused images, the next load makes the cache drop
         // whatever nobody holds. The limits are lifted again afterwards, so the sweeps that
         // follow run under the usual settings.
         t->SetPreferedCacheLimitMethod(ZVLibTranslator::DISPOSE_LRU);
         t->SetLRUTimeLimit(0);
         t->SetCacheLimitMin(0);
         ZVImage* image = ZVImage::Load(nullptr, other);
         ASSERT_NE(image, nullptr);
         image->Release(true);
         t->SetPreferedCacheLimitMethod(ZVLibTranslator::DISPOSE_NONE);
         t->SetCacheLimitMin(ZVLibTranslator::kNoLimit);
       }},
      {"a copy of the level goes",
       [](GS_Level& level, ZVLibTranslator*, uint32_t) { delete level.Copy(GE_Level::COPY_ALL); }},
  };
  for (const Sweep& sweep : sweeps) {
    SCOPED_TRACE(sweep.name);
    {
      // The level lives in an inner scope, so it is destroyed, and its holds with it, before the
      // flush and the reference checks after the block.
      GS_Level level(64, 64, 0, nullptr);
      ZVImage* held[4] = {};
      for (uint32_t key = 1; key <= 4; ++key) ASSERT_NE(held[key - 1] = GS_Level_GetUnderlay(&level, key), nullptr);
      sweep.run(level, images, kOther);
      for (uint32_t key = 1; key <= 4; ++key) {
        // Comparing pointers shows that the very same image stayed loaded. One that was dropped
        // and loaded again could look right and still leave the level with a stale pointer.
        EXPECT_EQ(entry(ids[key - 1])->GetData(), held[key - 1]) << key;
        EXPECT_EQ(GS_Level_GetUnderlay(&level, key), held[key - 1]) << key;
      }
      // What the selection does with it (a freed image faults here).
      ZVLRect frame{};
      int32_t index = -1;
      EXPECT_TRUE(GS_Underlay_FitFrame(held[0], 0, &index, &frame));
    }
    // The holds are given back: nothing keeps the images once unused.
    GS_FlushDataCache();
    for (const uint32_t id : ids) {
      // The entry is still known to the library, but no one refers to it and the flush has freed
      // its image. A count above 0 would mean that the level kept a hold.
      EXPECT_EQ(entry(id)->GetRefCount(), 0);
      EXPECT_EQ(entry(id)->GetData(), nullptr);
    }
  }
}

namespace {

// A game unit that notes each pass it is given.
struct PassCall {
  uint32_t unit;
  int32_t cycle, poison, healing;
  bool operator==(const PassCall& o) const {
    return unit == o.unit && cycle == o.cycle && poison == o.poison && healing == o.healing;
  }
};
// The calls of all units go into one list, so their order across different units can be compared.
std::vector<PassCall> gPassCalls;

// Stands in for a game unit and does nothing in a pass except note the arguments it got.
class PassProbe : public GSUnit {
 public:
  using GSUnit::GSUnit;
  GenUnit* Copy() override { return nullptr; }
  void PeriodicHPDelta(int32_t cycle, int32_t poison, int32_t healing) override {
    gPassCalls.push_back({GetID(), cycle, poison, healing});
  }
};

class PassLevel : public GS_Level {
 public:
  PassLevel() : GS_Level(640, 640, 0, nullptr) {}
  // AllocUnit gets its empty object from here, so units of each kind made on this level are
  // probes.
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new PassProbe(this, kind); }
};

}  // namespace

TEST_F(GSLevelTest, PassGoesToMobileUnitsThenBuildingsOnly) {
  PassLevel pass;
  auto make = [&](int32_t kind, uint32_t type) {
    return pass.AllocUnit(kind, type, 0, 64, ZVPoint{96, 96}, 0, 0)->GetID();
  };
  // A building is made before the vehicle on purpose: the vehicle still has to come first in the
  // pass, so the order goes by list and not by age.
  const uint32_t building = make(0, kBuilding);
  const uint32_t vehicle = make(1, kVehicle);
  make(4, kFlag);
  make(2, kFeature);
  const uint32_t second = make(0, kBuilding);
  gPassCalls.clear();
  pass.SetHPDeltaSettings(100, 3, 2);
  PassAt(pass, 100);
  // The larger interval is 3, so the first pass has cycle 1, and both intervals are handed on
  // unchanged. The flag and the feature get no call, and the two buildings follow in the order
  // they were made.
  EXPECT_EQ(gPassCalls, (std::vector<PassCall>{{vehicle, 1, 3, 2}, {building, 1, 3, 2}, {second, 1, 3, 2}}));
}
