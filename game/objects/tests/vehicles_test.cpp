// Mobile units: creation and recruiting with their payments, refusals and
// notices, start attributes and names, poison and healing, the save record.
#include "vehicles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "blkheader.h"
#include "feed_recorder.h"
#include "bstream.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "gs_descparts.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_recorderrors.h"
#include "gs_seamlog.h"
#include "gs_unitkinds.h"
#include "gslevel_fixture.h"
#include "obj_container.h"
#include "unitdesc_builder.h"
#include "zvfourcc.h"

namespace {

const uint32_t kVehHero = ZVMakeID("AVr1");     // scripted hero, cost 100
const uint32_t kVehHench = ZVMakeID("AVr2");    // scripted henchman, cost 40
const uint32_t kVehNumbered = ZVMakeID("AVr3");  // no script, named by number
const uint32_t kVehGuild = ZVMakeID("ABr1");    // a guild of two
// SetUp adds no description under this id, so looking it up in the unit-type list finds nothing
// and both creation paths refuse it.
const uint32_t kVehUnknown = ZVMakeID("AVzz");
const int32_t kVehHeroCost = 100;
// AddVehicle stores this in extraValue of each description it makes. The delayed recruit must hand
// it back twice: as the guild's button delay and as the rate of its recruit order.
const int32_t kVehRecruitDelay = 777;

// The two scripts the creation rules run note the agent they are given.
const char* const kVehScripts =
    "script Generate_Character_Attributes(u: agentref)\n"
    "  call $VehNote(u)\n"
    "end\n"
    "script Unit_Dismiss_Gravestone_fast(u: agentref)\n"
    "  call $VehNote(u)\n"
    "end\n";

// Types named after the level fixture's data sets get agents: "Hero" a
// hero, "Henchman" a henchman; a guild of two; player 0 with 500 gold.
class VehicleTest : public GSLevelTest {
 protected:
  // Appends the two noting scripts to the fixture's own level source, so the script names that
  // creation and dismissal run by name can be found.
  std::string LevelSource() const override {
    // Asked just before the scripts are built, which binds the built-in.
    Functions().RegisterFunction(ZVString("VehNote"), Note, NULLTYPE, nullptr, nullptr);
    return std::string(kLevelSource) + kVehScripts;
  }
  // The base set-up comes first because the type descriptions and players below need its unit-type
  // list and level. sNoted is static and outlives a test, so it is emptied here or ids noted by an
  // earlier test would still be in it.
  void SetUp() override {
    sNoted.clear();
    GSLevelTest::SetUp();
    hero = AddVehicle(kVehHero, "Hero", kVehHeroCost);
    AddVehicle(kVehHench, "Henchman", 40);
    // Assigning the flags replaces the kHeals that AddVehicle gave, so this type is numbered but
    // does not heal.
    AddVehicle(kVehNumbered, "unit", 0)->flags = VehicleDesc::kNamedByNumber;
    gpUnitTypeList->Find(kVehNumbered)->SetLongName("Wolf");
    AddTestUnitDesc(kVehGuild, "Building", GEDESC_UNIT);
    auto* guildDesc = new BuildingDesc;
    guildDesc->flags = BuildingDesc::kGuild;
    guildDesc->maxMembers = 2;
    gpUnitTypeList->Find(kVehGuild)->SetGamePart(guildDesc);
    player = static_cast<GS_Player*>(level->CreatePlayer(0));
    // Player 7 is the one CreateVehicle lets create for nothing. It needs a player object because
    // the payment test reads its statistics.
    level->CreatePlayer(7);
    player->Earn(ATTRIB_TotalGold, 500);
    GameController::Instance()->ResetStandIn();
    // String 31 is the one TellNoGold looks up, so a refused payment shows up in the seam log as
    // this text.
    GameController::Instance()->mStrings[31] = ZVString("No gold");
    GameController::Instance()->mStrings[184] = ZVString("%s %d");
    feed = std::make_unique<FeedRecorder>(0);
    // Cleared last, so that the log a test reads starts with the calls of its own body.
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    feed.reset();
    GSLevelTest::TearDown();
  }

  // Adds a mobile type with 30 hit points that heals. The returned part is the one the description
  // uses, so a test can change its cost, flags or lists later and the next creation reads the new
  // values.
  static VehicleDesc* AddVehicle(uint32_t id, const char* dataSet, int32_t cost) {
    AddTestUnitDesc(id, dataSet, GEDESC_UNIT_ALT);
    auto* part = new VehicleDesc;
    part->cost = cost;
    part->hitPoints = 30;
    part->flags = VehicleDesc::kHeals;
    part->extraValue = kVehRecruitDelay;
    gpUnitTypeList->Find(id)->SetGamePart(part);
    return part;
  }
  // Each call allocates a new guild building for player 0. The limit of two is set on the unit as
  // an attribute too, in step with maxMembers in the description.
  GenUnit* Guild() {
    GenUnit* g = level->AllocUnit(GEUNIT_KIND_BUILDING, kVehGuild, 0, 0, ZVPoint{320, 320}, 0, 0);
    g->Attributes().Insert(ATTRIB_MaxGuildMembers, 2);
    return g;
  }
  // Creates at once through CreateVehicle. The defaults mean player 0, full price, no guild and no
  // attributes of the caller's own. A null result is a refusal.
  VehicleRec* Create(uint32_t type, int32_t who = 0, int32_t flags = 0, uint32_t guild = 0,
                     ZVPoint at = {96, 96}, const ZVAttribList& given = ZVAttribList()) {
    return CreateVehicle(level.get(), type, 0, at, who, flags, 0, given, guild);
  }
  // Goes through DelayedCreateVehicle, which makes no unit: its effects have to be read from the
  // guild, the gold and the logs.
  void Recruit(uint32_t type, int32_t who, uint32_t guild, int32_t flags = 0) {
    DelayedCreateVehicle(level.get(), type, 0, ZVPoint{96, 96}, who, flags, 0, ZVAttribList(), guild);
  }
  int32_t Gold() { return player->Balance(ATTRIB_TotalGold); }
  // The list hands out a newly made vector, which the unique_ptr frees after the count.
  int32_t VehicleCount() {
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level->UnitList(GS_LIST_VEHICLES)->GetUnitListVector());
    return static_cast<int32_t>(units->entries());
  }
  // Matches a whole entry, so the trailing "\r" of a feed text has to be given as well.
  static bool Logged(const std::string& entry) {
    const auto& log = GS_SeamCallLog();
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  // List 100 is where CreateVehicle puts a guild's recruits. A guild that has no such list yet
  // counts as having no members.
  static int32_t MemberCount(GenUnit* g) {
    UnitContainer* list = g->UnitContainers().FindListPtr(100);
    return list != nullptr ? list->Count() : 0;
  }

  GS_Player* player = nullptr;
  VehicleDesc* hero = nullptr;
  std::unique_ptr<FeedRecorder> feed;  // player 0 is the local one
  // Agent ids in the order the scripts noted them. It is static because Note is registered as a
  // plain function with no fixture object to reach.
  static inline std::vector<int32_t> sNoted;

 private:
  // The agent is read from cell 1, so at least two cells are needed. A call without one is noted
  // as -1 and not dropped, which keeps the number of script runs visible.
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sNoted.push_back(cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1);
  }
};

// Covers who pays and what is counted. The first row takes 100 gold and counts one hero recruited.
// Either free flag brings the cost to 0, which skips both the spending and HeroRecruited, and
// player 7 is let off whatever the flags say.
TEST_F(VehicleTest, CreationPaysUnlessFreeOrAMonster) {
  const struct {
    uint32_t type;
    int32_t who;
    int32_t flags;
    int32_t spent;
    int32_t recruited;  // heroes the statistics count
    int32_t made;       // units of the type counted as made
  } cases[] = {
      {kVehHero, 0, 0, kVehHeroCost, 1, 1},
      {kVehHero, 0, VEHICLE_FREE, 0, 0, 0},
      {kVehHero, 0, VEHICLE_FREE_NAMED, 0, 0, 0},
      {kVehHench, 0, VEHICLE_FREE, 0, 0, 1},  // a free henchman counts as spawned
      {kVehHero, 7, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.who << " " << c.flags);
    GS_PlayerStat& stats = static_cast<GS_Player*>(level->GetPlayer(c.who))->GetStats();
    // The statistics are reset for each row; otherwise the hero made in the first row would still
    // be counted in the second.
    stats = GS_PlayerStat();
    const int32_t before = Gold();
    VehicleRec* unit = Create(c.type, c.who, c.flags);
    ASSERT_NE(unit, nullptr);
    // Gold() reads player 0's treasury, so for the player 7 row this shows that nobody else was
    // charged.
    EXPECT_EQ(before - Gold(), c.who == 0 ? c.spent : 0);
    EXPECT_EQ(stats.heroesRecruited, c.recruited);
    int32_t made = 0;
    // Starts from 0 because a type that was not counted has no entry to find.
    stats.madeCounts.Find(c.type, &made);
    EXPECT_EQ(made, c.made);
  }
  // A negative cost in the data is no refund, nor a treasury fault.
  hero->cost = -5;
  const int32_t before = Gold();
  // RecruitCost turns -5 into 0, so the creation goes ahead, the spending step is skipped and the
  // balance stays as it was.
  EXPECT_NE(Create(kVehHero), nullptr);
  EXPECT_EQ(Gold(), before);
}

// After spending 450 of 500 the player has 50, less than the cost of 100. The gold check comes
// before the unit is allocated, so there is nothing to take back.
TEST_F(VehicleTest, TooLittleGoldTellsThePlayerAndMakesNothing) {
  player->Spend(ATTRIB_TotalGold, 450);
  GS_ClearSeamCallLog();
  EXPECT_EQ(Create(kVehHero), nullptr);
  EXPECT_EQ(Gold(), 50);
  EXPECT_EQ(VehicleCount(), 0);
  // The whole log is compared, so the notice must be one colour change followed by one text, with
  // nothing else around it.
  EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"FeedColorChange 1 0x8000FF00 0xFF", "FeedText No gold\r"}));
}

// The rows stop at different points of CreateVehicle: the first two at the type check, the full
// guild at the member check, and the last after allocation, when no position is found.
TEST_F(VehicleTest, RefusedCreationsLeaveNoUnitAndSpendNothing) {
  GenUnit* full = Guild();
  // Both members are created free, which fills the guild of two and leaves the 500 gold that each
  // row compares against.
  ASSERT_NE(Create(kVehHero, 0, VEHICLE_FREE, full->GetID()), nullptr);
  ASSERT_NE(Create(kVehHero, 0, VEHICLE_FREE, full->GetID()), nullptr);
  const int32_t units = VehicleCount();
  // The two members announced themselves when they were created; those notices must go before the
  // check that refusals announce nothing.
  GameController::Instance()->mChanges.clear();
  const struct {
    const char* what;
    uint32_t type;
    uint32_t guild;
    ZVPoint at;
  } cases[] = {
      {"unknown type", kVehUnknown, 0, {96, 96}},
      {"building type", kVehGuild, 0, {96, 96}},
      {"full guild", kVehHero, full->GetID(), {96, 96}},
      {"no free place", kVehHero, 0, {-5000, -5000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Create(c.type, 0, 0, c.guild, c.at), nullptr);
    // The "no free place" row does allocate a unit and then removes it, so the lists are cleaned
    // up before the units are counted.
    level->CleanupUnitLists();
    EXPECT_EQ(VehicleCount(), units);
    // This matters most for the last row, where 100 gold was due: the payment is taken after the
    // unit has found its place.
    EXPECT_EQ(Gold(), 500);
    EXPECT_EQ(MemberCount(full), 2);
  }
  // A unit that was never born is neither mourned nor announced.
  EXPECT_EQ(player->GetStats().heroesDied, 0);
  // The unit without a place is removed through the engine's own Dealloc, which bypasses the
  // game's handling of a death, so neither a change nor a dead hero is recorded.
  EXPECT_TRUE(GameController::Instance()->mChanges.empty());
}

TEST_F(VehicleTest, AGuildRecruitJoinsTakesThePendingNameAndIsAnnounced) {
  GenUnit* guild = Guild();
  // Stands for a name already chosen for the next recruit. SetupAttributes picks a name only when
  // none is present, so 4242 must still be there afterwards.
  guild->Attributes().Insert(ATTRIB_PendingUnitName, 4242);
  ZVAttribList given;
  // The description would give 30 hit points. The given list is inserted after the set-up, so HP
  // ends as 7 while MaxHP, which is not in the list, keeps 30.
  given.Insert(ATTRIB_HP, 7);
  given.Insert(ATTRIB_Strength, 9);
  GameController::Instance()->mChanges.clear();
  VehicleRec* unit = Create(kVehHero, 0, VEHICLE_FREE_NAMED | VEHICLE_GENERATE_ATTRIBUTES, guild->GetID(),
                            ZVPoint{96, 96}, given);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(guild->UnitContainers().FindObjType(kVehHero, 100), unit);
  EXPECT_EQ(unit->GetAttribDef(ATTRIB_NameComponents, 0), 4242);
  EXPECT_EQ(unit->GetAttribDef(ATTRIB_HP, 0), 7);  // given attributes win
  EXPECT_EQ(unit->GetAttribDef(ATTRIB_MaxHP, 0), 30);
  EXPECT_EQ(unit->GetAttribDef(ATTRIB_Strength, 0), 9);
  // The attribute script ran exactly once, and on the new unit's agent.
  EXPECT_EQ(sNoted, std::vector<int32_t>{unit->GetAgentID()});
  // The hero count is announced even though the recruit was free. The guild hears of its new
  // member next, under its own id, and the creation itself comes last.
  const std::vector<GSObjectChange> expected = {
      {0, STATE_CHANGE_PLAYER, ATTRIB_SC_HERO_COUNT_CHANGED, 0},
      {guild->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_CHILD_CREATED, unit->GetID()},
      {0, STATE_CHANGE_PLAYER, ATTRIB_SC_UNIT_CREATED, unit->GetID()},
  };
  EXPECT_EQ(GameController::Instance()->mChanges, expected);

  // Without the free-named flag the pending name stays the guild's.
  VehicleRec* plain = Create(kVehHero, 0, VEHICLE_FREE, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetAttribDef(ATTRIB_NameComponents, -1), -1);
}

// This type's data set gives it no agent, so its agent id is 0. Creation then writes an error line
// and carries on, and the unit is still returned.
TEST_F(VehicleTest, AttributeScriptAskedForAUnitWithoutOneIsSkipped) {
  sNoted.clear();
  VehicleRec* unit = Create(kVehNumbered, 0, VEHICLE_GENERATE_ATTRIBUTES);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(sNoted.empty());
}

TEST_F(VehicleTest, StartAttributesComeFromTheDescription) {
  // Replaces the default flags, so kHeals is off here as well.
  hero->flags = VehicleDesc::kNotFlaggable | VehicleDesc::kNotSpellTarget;
  hero->sightRange = 5, hero->gold = 12, hero->strength = 8, hero->primaryStat = 3;
  // The entries go in with the higher key first. The expected weapon index is 40, the value under
  // key 4, so the lowest key counts and not the order of insertion.
  hero->weaponList.Insert(9, 90), hero->weaponList.Insert(4, 40);
  hero->armorList.Insert(7, 70);
  // The value of each entry is the spell the unit learns, while the key decides the order. SpB1
  // goes in first, yet SpXa, stored under SpA1, must be learnt first.
  hero->spellList.Insert(ZVMakeID("SpB1"), static_cast<int32_t>(ZVMakeID("SpXb")));
  hero->spellList.Insert(ZVMakeID("SpA1"), static_cast<int32_t>(ZVMakeID("SpXa")));
  // SetupAttributes stamps each start spell with the current tick, so both must show 1234 as
  // learnt.
  gGameSyncTick = 1234;
  VehicleRec* unit = Create(kVehHero, 0, VEHICLE_FREE);
  ASSERT_NE(unit, nullptr);
  // The two flag attributes hold the masked bits, 2 and 16, and not 1. Reading them as plain
  // booleans would fail here.
  const struct {
    uint32_t id;
    int32_t value;
  } expected[] = {
      {ATTRIB_HP, 30},          {ATTRIB_MaxHP, 30},           {ATTRIB_SightRange, 5}, {ATTRIB_Gold, 12},
      {ATTRIB_Strength, 8},     {ATTRIB_PrimaryStat, 3},      {ATTRIB_Team, 0},       {ATTRIB_Experience, 0},
      {ATTRIB_NotFlaggable, 2}, {ATTRIB_NotSpellTarget, 16},  {ATTRIB_WeaponTypeIndex, 40},
      {ATTRIB_ArmorTypeIndex, 70},
  };
  for (const auto& e : expected) EXPECT_EQ(unit->GetAttribDef(e.id, -1), e.value) << std::hex << e.id;
  // The default of -1 comes back because the attribute is absent, not because it is zero.
  EXPECT_EQ(unit->GetAttribDef(ATTRIB_WeaponPoisoned, -1), -1);
  std::vector<std::pair<uint32_t, int32_t>> spells;
  for (const KnownSpellType& s : unit->GetKnownSpells()) spells.emplace_back(s.spellType, s.learnt);
  EXPECT_EQ(spells, (std::vector<std::pair<uint32_t, int32_t>>{{ZVMakeID("SpXa"), 1234}, {ZVMakeID("SpXb"), 1234}}));

  hero->flags = VehicleDesc::kWeaponPoisoned;
  VehicleRec* poisoner = Create(kVehHero, 0, VEHICLE_FREE);
  ASSERT_NE(poisoner, nullptr);
  EXPECT_EQ(poisoner->GetAttribDef(ATTRIB_WeaponPoisoned, 0), 1);
  // NotFlaggable is inserted for each unit, as 0 when its bit is clear. WeaponPoisoned differs: it
  // is inserted when its bit is set and is otherwise missing.
  EXPECT_EQ(poisoner->GetAttribDef(ATTRIB_NotFlaggable, -1), 0);
}

// The number comes from the owner's statistics, which each row sets by hand before the creation:
// two made and one received give "Wolf 3".
TEST_F(VehicleTest, NumberedNamesCountThePlayersUnitsOfTheType) {
  const struct {
    int32_t who;
    int32_t made;
    int32_t received;
    const char* name;
  } cases[] = {
      {0, 2, 1, "Wolf 3"},
      {0, 0, 0, "Wolf 1"},  // never counted (a free spawn): number 1
      {5, 0, 0, ""},        // no player object: no statistics, no name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Also drops the counts of the row before, which would otherwise raise the number.
    player->GetStats() = GS_PlayerStat();
    if (c.made != 0) player->GetStats().madeCounts.Insert(kVehNumbered, c.made);
    if (c.received != 0) player->GetStats().receivedCounts.Insert(kVehNumbered, c.received);
    VehicleRec* unit = Create(kVehNumbered, c.who, VEHICLE_FREE);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(std::string(unit->GetName().data()), c.name);
  }
  // A name table wins over numbering: the unit gets name components.
  hero->flags = VehicleDesc::kNamedByNumber;
  // SetupAttributes asks for the name table first and falls back to numbering when the table is 0,
  // so the flag set above has no effect here.
  hero->nameTable = ZVMakeID("NM01");
  VehicleRec* generated = Create(kVehHero, 0, VEHICLE_FREE);
  ASSERT_NE(generated, nullptr);
  int32_t components = 0;
  // Only the presence of the attribute is checked, as the name generator chooses its value.
  EXPECT_TRUE(generated->Attributes().Find(ATTRIB_NameComponents, &components));
  // The override name is read directly. GetName would decode the components and store the result
  // as the override name, so calling it first would break this check.
  EXPECT_TRUE(generated->GetOverrideName().isEmpty());
}

TEST_F(VehicleTest, CopyKeepsTheNameButNotTheSpells) {
  VehicleRec* unit = Create(kVehHero, 0, VEHICLE_FREE);
  ASSERT_NE(unit, nullptr);
  unit->SetOverideName(ZVString("Brom"));
  unit->GetKnownSpells().push_back({ZVMakeID("SpZ1"), 50, 3});
  // The copy belongs to the caller, hence the unique_ptr. Copy builds it with a null level.
  std::unique_ptr<GenUnit> copy(unit->Copy());
  auto* vehicle = dynamic_cast<VehicleRec*>(copy.get());
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(std::string(vehicle->GetOverrideName().data()), "Brom");
  EXPECT_TRUE(vehicle->GetKnownSpells().empty());
  // The unique_ptr destroys the copy at the end of the test, so it is first marked as removed and
  // stripped of its agent attribute.
  copy->_ForceRemovedFlag();
  copy->Attributes().Remove(kAgentAttribute);
}

// One pass of the level's cycle (1, 2, 3, 4, 0, ...) with both intervals 5.
TEST_F(VehicleTest, PoisonAndHealingFollowTheCycle) {
  // Poison is due when cycle % 5 is 0. With 3 hit points and 2 poison, the two passes at cycle 0
  // take one of each, ending at 1 and 0, and healing is skipped in both. A modifier of -7 makes
  // the healing rate 5 - 7 = -2, so three passes heal from 3 to 6. INT32_MAX + 5 does not fit 32
  // bits; reckoned wide, it divides cycle 0 alone.
  const struct {
    const char* what;
    int32_t hp, max, poison, modifier, flags;
    std::vector<int32_t> cycles;
    int32_t hpAfter, poisonAfter;
  } cases[] = {
      {"poison twice, no healing then", 3, 10, 2, 0, VehicleDesc::kHeals, {1, 2, 3, 4, 0, 1, 2, 3, 4, 0}, 1, 0},
      {"heals once a cycle", 3, 10, 0, 0, VehicleDesc::kHeals, {1, 2, 3, 4, 0, 1, 2, 3, 4, 0}, 5, 0},
      {"above its maximum drops to it", 12, 10, 0, 0, VehicleDesc::kHeals, {0}, 10, 0},
      {"at its maximum stays", 10, 10, 0, 0, VehicleDesc::kHeals, {0, 0}, 10, 0},
      {"rate below 1 heals every pass", 3, 10, 0, -7, VehicleDesc::kHeals, {1, 2, 3}, 6, 0},
      {"a non-healer does not heal", 3, 10, 0, 0, 0, {0, 0}, 3, 0},
      {"a huge modifier only heals at cycle 0", 3, 10, 0, INT32_MAX, VehicleDesc::kHeals, {0, 1, 2}, 4, 0},
      {"the dead lose their poison only", 0, 10, 3, 0, VehicleDesc::kHeals, {0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // PeriodicHPDelta reads the flags from the shared description on each pass, so the new flags
    // also apply to the units of earlier rows, which are not passed again.
    hero->flags = c.flags;
    VehicleRec* unit = Create(kVehHero, 0, VEHICLE_FREE);
    ASSERT_NE(unit, nullptr);
    // Set after the creation, which would otherwise overwrite both values with the description's
    // 30.
    unit->Attributes().Insert(ATTRIB_HP, c.hp);
    unit->Attributes().Insert(ATTRIB_MaxHP, c.max);
    unit->Attributes().Insert(ATTRIB_PoisonCounter, c.poison);
    unit->Attributes().Insert(ATTRIB_HealingRateModifier, c.modifier);
    for (int32_t cycle : c.cycles) unit->PeriodicHPDelta(cycle, 5, 5);
    EXPECT_EQ(unit->GetAttribDef(ATTRIB_HP, -1), c.hpAfter);
    EXPECT_EQ(unit->GetAttribDef(ATTRIB_PoisonCounter, -1), c.poisonAfter);
  }
}

TEST_F(VehicleTest, DelayedRecruitRefusalsChangeAndSpendNothing) {
  GenUnit* busy = Guild();
  // A button delay other than 0 is how a guild shows that a recruit is already running.
  busy->Attributes().Insert(ATTRIB_ButtonDelayTime, 5);
  GenUnit* full = Guild();
  // The members are created free, so the gold is still 500 when the rows begin.
  ASSERT_NE(Create(kVehHero, 0, VEHICLE_FREE, full->GetID()), nullptr);
  ASSERT_NE(Create(kVehHero, 0, VEHICLE_FREE, full->GetID()), nullptr);
  GenUnit* open = Guild();
  // Player 4 has no player object, and the null guild is passed below as an id that no unit has.
  // Each row must fail before the payment.
  const struct {
    const char* what;
    uint32_t type;
    int32_t who;
    GenUnit* guild;
  } cases[] = {
      {"recruit running", kVehHero, 0, busy}, {"full guild", kVehHero, 0, full},
      {"no owner", kVehHero, 4, open},       {"unknown type", kVehUnknown, 0, open},
      {"no guild", kVehHero, 0, nullptr},
  };
  GS_ClearSeamCallLog();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recruit(c.type, c.who, c.guild != nullptr ? c.guild->GetID() : 12345);
    EXPECT_EQ(Gold(), 500);
    // All three guilds are looked at in each row, so a recruit recorded on the wrong one would be
    // noticed too.
    for (GenUnit* g : {busy, full, open}) EXPECT_EQ(g->GetAttribDef(ATTRIB_RecruitType, 0), 0);
    // These refusals are silent for the player; a notice is given for lack of gold alone.
    EXPECT_TRUE(GS_SeamCallLog().empty());
  }
  // With 50 gold left the open guild passes the earlier checks and the recruit fails at the price
  // of 100.
  player->Spend(ATTRIB_TotalGold, 450);
  Recruit(kVehHero, 0, open->GetID());
  EXPECT_EQ(Gold(), 50);
  EXPECT_EQ(open->GetAttribDef(ATTRIB_RecruitType, 0), 0);
  EXPECT_TRUE(Logged("FeedText No gold\r"));
}

TEST_F(VehicleTest, DelayedRecruitPaysRecordsAndStartsTheTimer) {
  GenUnit* guild = Guild();
  gGameSyncTick = 5000;
  GameController::Instance()->mChanges.clear();
  // VEHICLE_FREE_NAMED does not waive the price here as it does in CreateVehicle. The delayed
  // recruit charges the full cost and just records the flags on the guild.
  Recruit(kVehHero, 0, guild->GetID(), VEHICLE_FREE_NAMED);
  EXPECT_EQ(Gold(), 500 - kVehHeroCost);
  EXPECT_EQ(player->GetStats().heroesRecruited, 1);
  EXPECT_EQ(guild->GetAttribDef(ATTRIB_RecruitType, 0), static_cast<int32_t>(kVehHero));
  EXPECT_EQ(guild->GetAttribDef(ATTRIB_RecruitFlags, 0), VEHICLE_FREE_NAMED);
  EXPECT_EQ(guild->GetAttribDef(ATTRIB_ButtonStartTime, 0), 5000);
  // The recruit delay is the description's extraValue.
  EXPECT_EQ(guild->GetAttribDef(ATTRIB_ButtonDelayTime, 0), kVehRecruitDelay);
  // The guild's recruit order waits the same delay.
  OrderEntry* order = guild->GetOrderStack(1) != nullptr ? guild->GetOrderStack(1)->FindOrderType(kOrderDelayedRecruit)
                                                         : nullptr;
  // A null order is ruled out before its rate is read.
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetRate(), static_cast<uint32_t>(kVehRecruitDelay));
  const auto& changes = GameController::Instance()->mChanges;
  // Searched for and not compared as a whole list, since a recruit may announce other changes as
  // well.
  EXPECT_NE(std::find(changes.begin(), changes.end(), GSObjectChange{0, STATE_CHANGE_PLAYER, ATTRIB_SC_HERO_COUNT_CHANGED, 0}),
            changes.end());
}

// Room is reckoned from the living and the dead together. One dead hero in a guild of two leaves a
// place, 0 + 1 < 2; with the second dead, 0 + 2 >= 2 and a gravestone has to go.
TEST_F(VehicleTest, DelayedRecruitIntoAGuildOfTheDeadDismissesTheLeastValuable) {
  GenUnit* guild = Guild();
  VehicleRec* veteran = Create(kVehHero, 0, VEHICLE_FREE, guild->GetID());
  ASSERT_NE(veteran, nullptr);
  veteran->Attributes().Insert(ATTRIB_ExperienceLevel, 3);
  veteran->MarkAsDead();
  Recruit(kVehHero, 0, guild->GetID());
  EXPECT_TRUE(sNoted.empty());  // one of two places is still free
  // The first recruit left the delay at 777. Unless it is reset, the second would be refused as
  // already running and no script would be run.
  guild->Attributes().Insert(ATTRIB_ButtonDelayTime, 0);
  VehicleRec* novice = Create(kVehHero, 0, VEHICLE_FREE, guild->GetID());
  ASSERT_NE(novice, nullptr);
  novice->Attributes().Insert(ATTRIB_ExperienceLevel, 1);
  novice->MarkAsDead();
  Recruit(kVehHero, 0, guild->GetID());
  // Of the dead with levels 3 and 1, the one with level 1 is chosen, and just one is dismissed.
  EXPECT_EQ(sNoted, std::vector<int32_t>{novice->GetAgentID()});
}

// The record within an enclosing unit block, as a level file holds it.
struct VehRecordBytes {
  // The order of the members matters: out writes into bytes and parent writes to out, so each must
  // be constructed after the one it refers to.
  std::ostringstream bytes;
  obstream out{bytes};
  BLKHeaderEx parent{out, ZVMakeID("UNIT"), 0, 1, 0};
};

// Builds a spell record by hand, in versions Serialize does not write. The count is independent of
// the words that follow, so it can claim more entries than there are.
std::string VehSpellRecord(int32_t version, const char* name, int32_t count, const std::vector<int32_t>& words) {
  std::ostringstream bytes;
  obstream out(bytes);
  BLKHeaderEx header(out, ZVMakeID("SECD"), 0, version, 0);
  header.Write();
  ZVString(name).serialize(out);
  out.WriteLONG(count);
  for (int32_t w : words) out.WriteLONG(w);
  // The length is known once the payload is written, so the header goes out first and is written
  // again here.
  header.CalcLengthAndReWrite();
  return bytes.str();
}

TEST_F(VehicleTest, RecordKeepsTheNameAndSpells) {
  VehicleRec* unit = Create(kVehHero, 0, VEHICLE_FREE);
  ASSERT_NE(unit, nullptr);
  unit->SetOverideName(ZVString("Brom"));
  // The fields are type, learnt tick and flags. The second spell has a negative tick, which must
  // come back unchanged.
  unit->GetKnownSpells().push_back({ZVMakeID("SpZ1"), 50, 3});
  unit->GetKnownSpells().push_back({ZVMakeID("SpY1"), -2, 0});
  VehRecordBytes rec;
  // The parent header has to be in the stream before the unit writes its own block inside it.
  rec.parent.Write();
  EXPECT_EQ(unit->Serialize(&rec.parent), 0);
  rec.parent.CalcLengthAndReWrite();
  // Serialize must add itself to the parent's count of sub-blocks.
  EXPECT_EQ(rec.parent.GetSubBlockCount(), 1);

  struct Case {
    const char* what;
    std::string bytes;
    int32_t result;
    const char* name;
    std::vector<int32_t> spells;  // type, tick, flags for each
  };
  const std::string stored = rec.bytes.str().substr(16);  // past the enclosing header
  // In the version 1 row the word after the type is 6: it must be read as the flags, with the tick
  // left at 0. The count 1 << 30 would need about 12 billion bytes, while 12 follow.
  const Case cases[] = {
      {"version 2", stored, 0, "Brom",
       {static_cast<int32_t>(ZVMakeID("SpZ1")), 50, 3, static_cast<int32_t>(ZVMakeID("SpY1")), -2, 0}},
      {"version 1 has no ticks", VehSpellRecord(1, "Old", 1, {static_cast<int32_t>(ZVMakeID("SpQ1")), 6}), 0, "Old",
       {static_cast<int32_t>(ZVMakeID("SpQ1")), 0, 6}},
      {"unknown version", VehSpellRecord(3, "New", 0, {}), kGSRecordUnknownVersion, "", {}},
      {"count beyond the bytes", VehSpellRecord(2, "Big", 1 << 30, {1, 2, 3}), kBStreamErrEOF, "", {}},
      {"negative count", VehSpellRecord(2, "Neg", -1, {}), kBStreamErrEOF, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VehicleRec* fresh = Create(kVehHero, 0, VEHICLE_FREE);
    ASSERT_NE(fresh, nullptr);
    // Unserialize appends to the known spells, so they must be empty for the comparison to hold.
    fresh->GetKnownSpells().clear();
    std::istringstream data(c.bytes);
    ibstream in(data);
    BLKHeaderEx header(in, 0, 0, 0, 0);
    // Unserialize expects a header that has been read, as it takes the version and the data size
    // from it.
    ASSERT_EQ(header.Read(), 0);
    EXPECT_EQ(header.GetID(), ZVMakeID("SECD"));
    EXPECT_EQ(fresh->Unserialize(&header), c.result);
    std::vector<int32_t> spells;
    for (const KnownSpellType& s : fresh->GetKnownSpells()) {
      spells.insert(spells.end(), {static_cast<int32_t>(s.spellType), s.learnt, s.flags});
    }
    EXPECT_EQ(spells, c.spells);
    // The refused records leave the name empty although two of them hold one, since the name is
    // set after the count has been checked.
    EXPECT_EQ(std::string(fresh->GetOverrideName().data()), c.name);
  }
}

}  // namespace
