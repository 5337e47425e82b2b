// Buildings: birth attributes and names, upgrades, guild members,
// self-repair, placement with flattening, clearing the ground, the enter
// and leave notices, the copy and the save record.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "blkheader.h"
#include "bstream.h"
#include "gamedesc.h"
#include "ge_orders.h"
#include "gplai.h"
#include "gpltapemachine.h"
#include "gs_descparts.h"
#include "gs_player.h"
#include "gs_playerstat.h"
#include "gs_recorderrors.h"
#include "gs_unitkinds.h"
#include "gslevel_fixture.h"
#include "isomap.h"
#include "map_support.h"
#include "pathgrid.h"
#include "researchcontroller.h"

namespace {

const uint32_t kBldgStage1 = ZVMakeID("ABq1");
const uint32_t kBldgStage2 = ZVMakeID("ABq2");
// Blacksmiths: a family with research.
const uint32_t kBldgSmith1 = ZVMakeID("ABC1");
const uint32_t kBldgSmith2 = ZVMakeID("ABC2");
// The tests describe this type with the short name "unit" rather than "Building", so its units get
// no script agent, and a building without an agent counts as dead.
const uint32_t kBldgRuin = ZVMakeID("ABr1");
const uint32_t kBldgMember = ZVMakeID("AVq1");
const uint32_t kBldgGroundObject = ZVMakeID("AVk1");

// Upgrade runs this script by name with the building as its argument. The script only passes the
// agent on to the native NoteUpgrade, so a test can see whether it ran and for which building.
const char* const kBldgUpgradeScript =
    "script building_upgraded(u: agentref)\n"
    "  call $NoteUpgrade(u)\n"
    "end\n";

// Fixture for buildings on a game level. A test fills a BuildingDesc through Describe, makes units
// of that type with Make, and calls the building's methods directly. NoteUpgrade records in
// sUpgraded what the upgrade script was called with.
class BuildingTest : public GSLevelTest {
 protected:
  std::string LevelSource() const override {
    // Registered here: the fixture builds the scripts right after asking.
    const_cast<BuildingTest*>(this)->Functions().RegisterFunction(ZVString("NoteUpgrade"), NoteUpgrade, NULLTYPE,
                                                                   nullptr, nullptr);
    // The upgrade script is appended to the common level source, so both are built together and
    // the function it calls has to be registered by then.
    return std::string(kLevelSource) + kBldgUpgradeScript;
  }
  void SetUp() override {
    GSLevelTest::SetUp();
    // The list is static because the native callback has no fixture instance to write to. It
    // therefore outlives a test and has to be emptied before each one.
    sUpgraded.clear();
  }
  // Puts back process-wide state that tests change: the tax default, script state bit 0x40 and the
  // research map. Doing it here also covers a test that an ASSERT ends early, for example after
  // the tax default was set to 0.
  void TearDown() override {
    gBuildingTaxRouteDefault = 1;
    GplAI::classState &= ~0x40u;
    DeleteResearchMap();
    GSLevelTest::TearDown();
  }

  // A building description named after the "Building" data set, so its
  // units get a script agent; the part is the test's to fill.
  BuildingDesc& Describe(uint32_t type, const char* shortName = "Building",
                         const ZVLRect& cells = ZVLRect{-2, -2, 2, 2}) {
    // The footprint is given twice, in world units and in path cells of 16 units. The default
    // cells -2 to 2 become -32 to 32 world units.
    AddTestUnitDesc(type, shortName, GEDESC_UNIT).SetFootprint({cells.left * 16, cells.top * 16, cells.right * 16,
                                                                cells.bottom * 16},
                                                               cells);
    // The part is attached to the type and returned by reference, so a test can go on changing the
    // description after units of the type exist. Units set up later then see the new values.
    auto* part = new BuildingDesc;
    gpUnitTypeList->Find(type)->SetGamePart(part);
    return *part;
  }
  // The result is null when the allocation gives nothing or a unit that is not a BuildingRec. The
  // default position 320, 320 lies at path cell 20, 20, since 320 / 16 = 20.
  BuildingRec* Make(uint32_t type, ZVPoint at = {320, 320}, int32_t player = 1) {
    return dynamic_cast<BuildingRec*>(Alloc(GEUNIT_KIND_BUILDING, type, player, at));
  }
  // A guild member with the experience level and experience given;
  // living ones have a script agent.
  GenUnit* Member(BuildingRec* guild, bool dead, int32_t level, int32_t experience) {
    // The member type needs a description first, so the guild tests add kBldgMember before they
    // call this.
    GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kBldgMember, 1, {100, 100});
    // Death is marked before the unit joins the container, so the guild never holds it as a living
    // member.
    if (dead) unit->MarkAsDead();
    unit->Attributes().Insert(ATTRIB_ExperienceLevel, level);
    unit->Attributes().Insert(ATTRIB_Experience, experience);
    guild->UnitContainers().Add(unit, guild, 100);
    return unit;
  }

  // The script's argument is read from cell 1, so a call needs at least two cells. A call without
  // an argument is noted as -1, which keeps it visible in the list instead of reading past the
  // end.
  static void NoteUpgrade(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sUpgraded.push_back(cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1);
  }
  static inline std::vector<int32_t> sUpgraded;
};

// Runs SetupData on two buildings of one type. The fresh one takes everything from the
// description, while the other already carries gold, repair and tax values that must survive.
TEST_F(BuildingTest, BirthAttributesComeFromTheDescriptionAndKeepWhatTheBuildingHas) {
  BuildingDesc& d = Describe(kBldgSmith1);
  d.hitPoints = 120;
  d.sightRange = 7;
  d.maxMembers = 4;
  // Bits 0x4 and 0x10 come back below as the attribute values 4 and 16: the masked bit is stored
  // as it is, not turned into 1.
  d.flags = 0x1 | 0x4 | 0x10 | 0x20;
  d.revenueKind = 2;
  d.taxRate = 15;
  d.gold = 300;
  // The tax default is a global, not part of the description. The fresh building takes this 0 as
  // its IsTaxed, while the other keeps the 1 it already has.
  gBuildingTaxRouteDefault = 0;

  BuildingRec* fresh = Make(kBldgSmith1);
  BuildingRec* kept = Make(kBldgSmith1);
  kept->Attributes().Insert(ATTRIB_Gold, 5);
  // A stored 0 counts as a value the building has. Setup must ask whether the attribute exists,
  // not whether it is nonzero, or this would become 1.
  kept->Attributes().Insert(ATTRIB_IsRepaired, 0);
  kept->Attributes().Insert(ATTRIB_IsTaxed, 1);
  ASSERT_TRUE(fresh->SetupData(false));
  ASSERT_TRUE(kept->SetupData(false));

  struct Case {
    uint32_t id;
    int32_t fresh, kept;
  } cases[] = {
      {ATTRIB_MaxHP, 120, 120},          {ATTRIB_SightRange, 7, 7},       {ATTRIB_MaxGuildMembers, 4, 4},
      {ATTRIB_NotFlaggable, 4, 4},       {ATTRIB_NotSpellTarget, 16, 16}, {ATTRIB_TaxRate, 15, 15},
      {ATTRIB_Gold, 300, 5},             {ATTRIB_IsRepaired, 1, 0},       {ATTRIB_IsTaxed, 0, 1},
      {ATTRIB_ResearchNotCompleted, 1, 1},
  };
  for (const Case& c : cases) {
    // The default of -1 tells a missing attribute from one stored as 0, which matters for
    // IsRepaired and IsTaxed.
    EXPECT_EQ(fresh->GetAttribDef(c.id, -1), c.fresh) << std::hex << c.id;
    EXPECT_EQ(kept->GetAttribDef(c.id, -1), c.kept) << std::hex << c.id;
  }

  // No tax rate unless the revenue kind is 2; research done leaves the
  // flag out; no name table and no flag 0x40 leave the name empty.
  d.revenueKind = 3;
  BuildingRec* plain = Make(kBldgSmith1);
  // For this first smith, weapon and armor level 2 are enough to count as finished research. The
  // second smith in the upgrade test is given the level 3 attributes as well.
  plain->Attributes().Insert(ATTRIB_ResearchWeaponLevel_2, 1);
  plain->Attributes().Insert(ATTRIB_ResearchArmorLevel_2, 1);
  ASSERT_TRUE(plain->SetupData(false));
  EXPECT_EQ(plain->GetAttribDef(ATTRIB_TaxRate, -1), -1);
  EXPECT_EQ(plain->GetAttribDef(ATTRIB_ResearchNotCompleted, -1), -1);
  EXPECT_TRUE(plain->GetName().isEmpty());
}

// Numbering follows the upgradeFrom link back to the first stage and takes both the long name and
// the counts from there, so a building keeps one series of numbers through its stages.
TEST_F(BuildingTest, NamedByNumberTakesTheFirstStagesNameAndTheCount) {
  BuildingDesc& first = Describe(kBldgStage1);
  first.flags = BuildingDesc::kNamedByNumber;
  first.upgradeTo = kBldgStage2;
  gpUnitTypeList->Find(kBldgStage1)->SetLongName("Keep");
  BuildingDesc& second = Describe(kBldgStage2);
  second.flags = BuildingDesc::kNamedByNumber;
  second.upgradeFrom = kBldgStage1;
  gpUnitTypeList->Find(kBldgStage2)->SetLongName("Castle");
  // The format takes the name first and the number second. The test supplies its own text so that
  // the expected names do not depend on the game's string table.
  GameController::Instance()->mStrings[184] = ZVString("%s no. %d");
  auto* owner = dynamic_cast<GS_Player*>(level->CreatePlayer(1));
  ASSERT_NE(owner, nullptr);
  level->CreatePlayer(2);

  // The number is the sum of buildings made and received: 2 + 1 = 3. Both are counted under the
  // first stage, although the building made below is of the second, so the name is "Keep no. 3"
  // and not "Castle no. 3".
  owner->GetStats().madeCounts.Insert(kBldgStage1, 2);
  owner->GetStats().receivedCounts.Insert(kBldgStage1, 1);
  BuildingRec* counted = Make(kBldgStage2, {320, 320}, 1);
  ASSERT_TRUE(counted->SetupData(false));
  EXPECT_EQ(std::string(counted->GetName().data()), "Keep no. 3");

  // Never counted (a map object of player 2): number 1. No player object:
  // no name.
  BuildingRec* uncounted = Make(kBldgStage1, {160, 160}, 2);
  ASSERT_TRUE(uncounted->SetupData(false));
  EXPECT_EQ(std::string(uncounted->GetName().data()), "Keep no. 1");
  // Only players 1 and 2 were created, so player 5 has no object to read counts from. Setup still
  // succeeds and leaves the name empty.
  BuildingRec* orphan = Make(kBldgStage1, {480, 480}, 5);
  ASSERT_TRUE(orphan->SetupData(false));
  EXPECT_TRUE(orphan->GetName().isEmpty());

  // A name table wins over numbering: the building gets name components.
  first.nameTable = ZVMakeID("NM01");
  BuildingRec* generated = Make(kBldgStage1, {160, 480}, 1);
  ASSERT_TRUE(generated->SetupData(false));
  int32_t components = 0;
  // The generated name is held as components in an attribute. The override name, which numbering
  // would have filled, stays empty even though the type still has the numbering flag.
  EXPECT_TRUE(generated->Attributes().Find(ATTRIB_NameComponents, &components));
  EXPECT_TRUE(generated->GetOverrideName().isEmpty());
}

TEST_F(BuildingTest, CopyKeepsTheName) {
  Describe(kBldgStage1);
  BuildingRec* b = Make(kBldgStage1);
  b->SetOverideName(ZVString("Stormhold"));
  // Copy hands over a new object that the caller owns, here through the unique_ptr.
  std::unique_ptr<GenUnit> copy(b->Copy());
  auto* building = dynamic_cast<BuildingRec*>(copy.get());
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(std::string(building->GetOverrideName().data()), "Stormhold");
  EXPECT_EQ(building->GetDescID(), kBldgStage1);
  // Both steps come before the unique_ptr destroys the copy at the end of the test: the removed
  // flag is forced on and the agent attribute is taken out, so the copy goes without an agent
  // entry of its own.
  copy->_ForceRemovedFlag();
  copy->Attributes().Remove(kAgentAttribute);
}

// An upgrade changes the type of the same object. Its identifier, its pointer in the level and its
// current hit points stay, while the maximum and the research flag follow the new description.
TEST_F(BuildingTest, UpgradeTurnsTheBuildingInPlaceAndTellsItsPlayer) {
  Describe(kBldgSmith1).upgradeTo = kBldgSmith2;
  BuildingDesc& next = Describe(kBldgSmith2);
  next.hitPoints = 200;
  next.upgradeFrom = kBldgSmith1;
  BuildingRec* b = Make(kBldgSmith1);
  ASSERT_NE(b, nullptr);
  // The script only runs for a building with an agent, so the check on sUpgraded below would mean
  // nothing without one.
  ASSERT_NE(b->GetAgentID(), 0);
  b->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  b->Attributes().Insert(ATTRIB_HP, 80);
  const uint32_t id = b->GetID();
  // Making the building may already have posted changes. Clearing them here makes sure that the
  // last one seen below comes from the upgrade.
  GameController::Instance()->mChanges.clear();

  b->Upgrade();

  EXPECT_EQ(b->GetID(), id);
  EXPECT_EQ(b->GetDescID(), kBldgSmith2);
  EXPECT_EQ(level->FindUnitID(id), b);
  // The new stage starts unbuilt: the 1 set above is back to 0, so the upgraded building does not
  // count as finished yet.
  EXPECT_EQ(b->GetAttribDef(ATTRIB_CurrentStageBuilt, -1), 0);
  // Hit points are not scaled or refilled. The building keeps its 80 while the maximum becomes
  // 200.
  EXPECT_EQ(b->GetAttribDef(ATTRIB_HP, -1), 80);
  EXPECT_EQ(b->GetAttribDef(ATTRIB_MaxHP, -1), 200);
  EXPECT_EQ(b->GetAttribDef(ATTRIB_ResearchNotCompleted, -1), 1);
  const auto& changes = GameController::Instance()->mChanges;
  ASSERT_FALSE(changes.empty());
  // The notice is addressed to the owner, player 1, and not to the building. It has to be the last
  // change posted by the upgrade.
  EXPECT_EQ(changes.back(), (GSObjectChange{1, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, 0}));
  EXPECT_EQ(sUpgraded, (std::vector<int32_t>{b->GetAgentID()}));

  // A building without a script runs no script; finished research clears
  // the flag.
  Describe(kBldgRuin, "unit").upgradeTo = kBldgSmith2;
  BuildingRec* ruin = Make(kBldgRuin);
  for (uint32_t done : {ATTRIB_ResearchWeaponLevel_2, ATTRIB_ResearchArmorLevel_2, ATTRIB_ResearchWeaponLevel_3,
                        ATTRIB_ResearchArmorLevel_3})
    ruin->Attributes().Insert(done, 1);
  ASSERT_EQ(ruin->GetAgentID(), 0);
  ruin->Attributes().Insert(ATTRIB_ResearchNotCompleted, 1);
  ruin->Upgrade();
  // An upgrade overwrites the flag with 0, so it is present and not -1. Setup at birth differs, as
  // it leaves the attribute out when the research is done.
  EXPECT_EQ(ruin->GetAttribDef(ATTRIB_ResearchNotCompleted, -1), 0);
  // The one entry is still that of the first building, so the upgrade without an agent added no
  // call.
  EXPECT_EQ(sUpgraded.size(), 1u);
}

// A running recruit delay holds one slot for the member on its way, so a guild is open while
// living members plus that one stay below the maximum.
TEST_F(BuildingTest, OpenSlotsCountLivingMembersAndTheRecruitDelay) {
  Describe(kBldgStage1).flags = BuildingDesc::kGuild;
  AddTestUnitDesc(kBldgMember, "Hero", GEDESC_UNIT_ALT);
  // The maximum is 4 in each case. With 3 living and a delay, 3 + 1 = 4 leaves no room, while 2 +
  // 1 = 3 does. In the last row the 2 dead are not added, and the delay alone closes the guild.
  struct Case {
    int32_t living, dead, delay;
    bool open;
  } cases[] = {
      {3, 0, 5, false}, {3, 0, 0, true}, {2, 0, 5, true}, {2, 0, 0, true},
      {4, 0, 0, false}, {3, 2, 5, false},  // the dead take no slot
  };
  for (const Case& c : cases) {
    BuildingRec* guild = Make(kBldgStage1);
    guild->Attributes().Insert(ATTRIB_MaxGuildMembers, 4);
    guild->Attributes().Insert(ATTRIB_ButtonDelayTime, c.delay);
    for (int32_t i = 0; i < c.living; ++i) Member(guild, false, 1, 0);
    for (int32_t i = 0; i < c.dead; ++i) Member(guild, true, 1, 0);
    EXPECT_EQ(guild->HasOpenSlots(), c.open) << c.living << " living, delay " << c.delay;
    EXPECT_EQ(guild->GetNumMembers(0), c.living);
    EXPECT_EQ(guild->GetNumDeadMembers(0), c.dead);
    // Unlike HasOpenSlots, this check ignores the delay: 3 living members with a recruit on the
    // way are not yet the maximum.
    EXPECT_EQ(guild->HasMaxMembers(), c.living >= 4);
  }
}

TEST_F(BuildingTest, LeastValuableDeadMemberIsTheLowestLevelThenLeastExperience) {
  Describe(kBldgStage1).flags = BuildingDesc::kGuild;
  AddTestUnitDesc(kBldgMember, "Hero", GEDESC_UNIT_ALT);

  BuildingRec* guild = Make(kBldgStage1);
  // The choice moves along as members are compared: level 3 goes first, level 2 with 50 experience
  // beats it, and level 2 with 20 wins the tie on experience. The living member would win on both
  // values if it were not passed over.
  Member(guild, true, 3, 10);
  Member(guild, false, 0, 0);  // living: never chosen
  Member(guild, true, 2, 50);
  GenUnit* last = Member(guild, true, 2, 20);
  EXPECT_EQ(guild->GetLeastValuableDeadUnit(), last);

  // A member of level 0 without experience stays the choice.
  BuildingRec* rookies = Make(kBldgStage1);
  // Level 0 and experience 0 are real values, not a sign that nothing was chosen yet. Code that
  // took 0 for "none" would let the level 2 member below replace this one.
  GenUnit* first = Member(rookies, true, 0, 0);
  Member(rookies, true, 2, 5);
  EXPECT_EQ(rookies->GetLeastValuableDeadUnit(), first);

  BuildingRec* living = Make(kBldgStage1);
  Member(living, false, 1, 1);
  EXPECT_EQ(living->GetLeastValuableDeadUnit(), nullptr);

  // Without the guild bit the members do not count.
  Describe(kBldgStage2);
  BuildingRec* hall = Make(kBldgStage2);
  // The attribute alone does not make a guild. Even with a maximum of 4 stored here, the building
  // reports a maximum of 0, because its description lacks the guild bit.
  hall->Attributes().Insert(ATTRIB_MaxGuildMembers, 4);
  Member(hall, true, 1, 1);
  EXPECT_EQ(hall->GetNumDeadMembers(0), 0);
  EXPECT_EQ(hall->GetMaxMembers(), 0);
  EXPECT_FALSE(hall->HasOpenSlots());
  EXPECT_EQ(hall->GetLeastValuableDeadUnit(), nullptr);
}

TEST_F(BuildingTest, ABuildingIsDeadWithoutAScriptOrWithTheDeadFlag) {
  Describe(kBldgStage1);
  Describe(kBldgRuin, "unit");
  BuildingRec* alive = Make(kBldgStage1);
  EXPECT_FALSE(alive->IsDead());
  // This building was never marked dead. It reports so only because its type gives it no agent.
  EXPECT_TRUE(Make(kBldgRuin)->IsDead());
  alive->MarkAsDead();
  EXPECT_TRUE(alive->IsDead());
}

// A pass is due when the count is a multiple of the healing interval plus the building's modifier.
// A due pass adds one point and never goes above the maximum.
TEST_F(BuildingTest, SelfRepairStepsTowardsTheMaximumOnDuePasses) {
  BuildingDesc& d = Describe(kBldgStage1);
  d.flags = BuildingDesc::kRepairs;
  struct Case {
    // With the base interval 5, count 10 is due and count 7 is not, as 7 % 5 = 2. A modifier of 2
    // gives 5 + 2 = 7, so count 7 becomes due. Modifiers -5 and -9 give 0 and -4, which cannot
    // serve as a divisor and mean every pass.
    int32_t hp, modifier, count;
    int32_t after;
  } cases[] = {
      {99, 0, 10, 100},   // max - 1 reaches the maximum
      {100, 0, 10, 100},  // and stays there
      {130, 0, 10, 100},  // above it drops back in one step
      {0, 0, 10, 0},      // a wreck is not repaired
      {50, 0, 7, 50},     // not a due pass
      {50, 2, 7, 51},     // the modifier makes the interval 7
      {50, -5, 3, 51},    // an interval of 0 repairs on every pass
      {50, -9, 3, 51},    // as does one below 0
  };
  for (const Case& c : cases) {
    BuildingRec* b = Make(kBldgStage1);
    b->Attributes().Insert(ATTRIB_MaxHP, 100);
    b->Attributes().Insert(ATTRIB_HP, c.hp);
    b->Attributes().Insert(ATTRIB_HealingRateModifier, c.modifier);
    b->PeriodicHPDelta(c.count, 5, 5);
    EXPECT_EQ(b->GetAttribDef(ATTRIB_HP, -1), c.after) << c.hp << " " << c.modifier << " " << c.count;
  }

  // Without the repair flag nothing changes.
  d.flags = 0;
  BuildingRec* b = Make(kBldgStage1);
  b->Attributes().Insert(ATTRIB_MaxHP, 100);
  b->Attributes().Insert(ATTRIB_HP, 50);
  // Count 10 was due in the cases above, so the unchanged 50 is owed to the cleared flag and not
  // to the timing.
  b->PeriodicHPDelta(10, 5, 5);
  EXPECT_EQ(b->GetAttribDef(ATTRIB_HP, -1), 50);
}

TEST_F(BuildingTest, EnteringAndLeavingNoticeTheBuilding) {
  Describe(kBldgStage1);
  BuildingRec* b = Make(kBldgStage1);
  GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 1, {200, 200});
  // The callback is global to the engine. The old one is kept and put back after the exit order,
  // so later tests do not run with this one.
  EnterBuildingProc before = SetEnterBuildingCallback(GS_EnterBuildingCallbackProc);
  GameController::Instance()->mChanges.clear();

  EnterBuilding(unit, b);
  GE_OrderProcessor::Instance()->GiveOrder_ExitBuilding(unit, 0, 0);
  SetEnterBuildingCallback(before);

  std::vector<GSObjectChange> mine;
  // Entering and leaving may post other changes too. Only the two codes of interest are kept, in
  // the order in which they came.
  for (const GSObjectChange& c : GameController::Instance()->mChanges)
    if (c.code == ATTRIB_SC_UNIT_ENTERED || c.code == ATTRIB_SC_UNIT_EXITED) mine.push_back(c);
  // Each notice is sent to the building and carries the unit's identifier as its value.
  EXPECT_EQ(mine, (std::vector<GSObjectChange>{{b->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_ENTERED, unit->GetID()},
                                                {b->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_EXITED, unit->GetID()}}));
}

TEST_F(BuildingTest, CleanupClearsRuinsAndGroundObjectsUnderAndFeaturesAround) {
  Describe(kBldgStage1);
  Describe(kBldgRuin, "unit", ZVLRect{0, 0, 1, 1});
  AddTestUnitDesc(kBldgGroundObject, "unit", GEDESC_UNIT_ALT).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  AddTestUnitDesc(kFeature, "unit", GEDESC_UNIT).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  // The building covers path cells 18 to 21 each way.
  BuildingRec* b = Make(kBldgStage1, {320, 320});
  // With the footprint of -2 to 2 around cell 20 the covered cells run from 18 up to, but not
  // including, 22. The positions below are chosen from that.
  ASSERT_EQ(b->GetGridPos(), (ZVPoint{20, 20}));
  GSUnit* ruinUnder = Make(kBldgRuin, {19 * 16, 19 * 16});
  GSUnit* ruinBeside = Make(kBldgRuin, {23 * 16, 20 * 16});
  // Cell 21, 18 is a corner of the footprint, so this checks that the last covered column and the
  // first row both belong to it.
  GSUnit* groundUnder = Alloc(GEUNIT_KIND_VEHICLE, kBldgGroundObject, 1, {21 * 16, 18 * 16});
  // Cell 23 is the second one past the footprint and within the size of 2 passed below, while cell
  // 26 is the fifth and outside. The ruin on the same cell 23 stays, since ruins get no such
  // margin.
  GSUnit* featureNear = Alloc(GEUNIT_KIND_TERRAIN_FEATURE, kFeature, 1, {23 * 16, 20 * 16});
  GSUnit* featureFar = Alloc(GEUNIT_KIND_TERRAIN_FEATURE, kFeature, 1, {26 * 16, 20 * 16});
  b->MarkAsDead();  // a dead building never clears itself away

  GplAI::classState |= 0x40u;  // ruins stay while the scripts are in state 0x40
  // The result is 1 while a ruin under the footprint is left standing. The second call, with the
  // state bit cleared, takes the ruin away and gives 0.
  EXPECT_EQ(CleanupUnitsUnderBuilding(level.get(), b, 2), 1);
  EXPECT_FALSE(ruinUnder->IsRemoved());
  // The state bit holds back ruins only. Ground objects and features go on the first call.
  EXPECT_TRUE(groundUnder->IsRemoved());
  EXPECT_TRUE(featureNear->IsRemoved());
  GplAI::classState &= ~0x40u;

  EXPECT_EQ(CleanupUnitsUnderBuilding(level.get(), b, 2), 0);
  EXPECT_TRUE(ruinUnder->IsRemoved());
  EXPECT_FALSE(ruinBeside->IsRemoved());  // a ruin only under the footprint
  EXPECT_FALSE(featureFar->IsRemoved());  // a feature only within the size
  EXPECT_FALSE(b->IsRemoved());
}

// A level that notes the ground texture painted under each unit.
class BldgPaintLevel : public GS_Level {
 public:
  BldgPaintLevel() : GS_Level(640, 640, 0, nullptr) {}
  // Notes the call and then passes it on to the game's level, so the texture is still painted as
  // usual.
  void SetMapTextureUnderUnit(GenUnit* unit, uint32_t partID) override {
    painted.push_back({unit->GetID(), partID});
    GS_Level::SetMapTextureUnderUnit(unit, partID);
  }
  std::vector<std::pair<uint32_t, uint32_t>> painted;
};

TEST_F(BuildingTest, PlacingFlattensTheCoveredVerticesAndResettlesTheUnitsAround) {
  // Assigning the new level destroys the fixture's own. The host holds a plain pointer to the
  // server level, so it has to be set again before a unit is made.
  level = std::make_unique<BldgPaintLevel>();
  GE_GplHost::SetServerLevel(level.get());
  auto& paintLevel = static_cast<BldgPaintLevel&>(*level);
  Map* map = level->GetMap();
  ASSERT_NE(dynamic_cast<IsoMap*>(map), nullptr);
  // The footprint covers path cells 18 to 21 each way: vertices 9 and 10.
  const auto whole = [](int32_t n) { return zvFixed::FromRaw(n * 65536); };
  // The four heights give (1 + 2 + 3 + 6) / 4 = 3. The median would be 2.5 and the middle of the
  // range 3.5, so only the mean gives the level expected below.
  map->SetVertexHeight({9, 9}, whole(1));
  map->SetVertexHeight({10, 9}, whole(2));
  map->SetVertexHeight({9, 10}, whole(3));
  map->SetVertexHeight({10, 10}, whole(6));
  Describe(kBldgStage1);
  BuildingRec* b = Make(kBldgStage1, {320, 320});
  // Beside it (in the grown area) and far off, each standing too high.
  AddTestUnitDesc(kBldgMember, "unit", GEDESC_UNIT_ALT).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  // The x position is 17 * 16 + 8 = 280, which is in cell 17, right beside the first covered cell
  // 18. The far unit stands in cell 35, well outside the changed ground.
  GSUnit* near = Alloc(GEUNIT_KIND_VEHICLE, kBldgMember, 1, {17 * 16 + 8, 20 * 16});
  GSUnit* far = Alloc(GEUNIT_KIND_VEHICLE, kBldgMember, 1, {35 * 16, 35 * 16});
  for (GSUnit* u : {near, far}) {
    netVec3 p = u->GetPos();
    // A height of 40 is above each vertex set here, so a unit that was resettled can be told from
    // one that was left alone.
    p.z = whole(40);
    u->ForcePos(p);
  }

  EXPECT_EQ(b->CommonSetup(0, 0), 1);

  // Placing changes the ground and not the building's place on the map.
  EXPECT_EQ(b->GetPos2D(), (ZVPoint{320, 320}));
  for (LongPoint v : {LongPoint{9, 9}, LongPoint{10, 9}, LongPoint{9, 10}, LongPoint{10, 10}})
    EXPECT_EQ(map->GetVertexHeight(v).v, whole(3).v) << v.x << "," << v.y;
  EXPECT_NE(near->GetPos().z.v, whole(40).v);
  // The unit is put on the ground as interpolated at its own position, which need not be the
  // flattened height.
  EXPECT_EQ(near->GetPos().z.v, map->GetWorldHeightInterpolated(near->GetPos().x, near->GetPos().y).v);
  EXPECT_EQ(far->GetPos().z.v, whole(40).v);
  // The texture is painted exactly once and only for the building, not for the units resettled
  // around it.
  EXPECT_EQ(paintLevel.painted, (std::vector<std::pair<uint32_t, uint32_t>>{{b->GetID(), ZVMakeID("GR00")}}));
}

TEST_F(BuildingTest, AFootprintCoveringNoVertexPlacesWithoutFlattening) {
  Describe(kBldgStage1, "Building", ZVLRect{0, 0, 0, 0});
  const zvFixed high = zvFixed::FromRaw(5 * 65536);
  level->GetMap()->SetVertexHeight({10, 10}, high);
  BuildingRec* b = Make(kBldgStage1, {320, 320});
  // An average over no vertices would divide by zero, so placing has to skip the flattening and
  // still report success with 1.
  EXPECT_EQ(b->CommonSetup(0, 0), 1);
  // Vertex 10, 10 lies at 320, 320, right at the building's position. Its unchanged height shows
  // that nothing near the building was taken as covered.
  EXPECT_EQ(level->GetMap()->GetVertexHeight({10, 10}).v, high.v);
}

// ---- the save record

std::string BldgRecordBytes(BuildingRec& b, int32_t* subBlocks) {
  std::ostringstream bytes;
  obstream out(bytes);
  // The parent header is only there for the building to hang its own block on. The bytes returned
  // begin with the building's block, which is what BldgReadRecord expects to find first.
  BLKHeaderEx parent(out, ZVMakeID("UNIT"), 0, 1, 0);
  EXPECT_EQ(b.Serialize(&parent), 0);
  *subBlocks = parent.GetSubBlockCount();
  return bytes.str();
}

// Reads the block header first and returns its error if that fails. Otherwise the result is that
// of Unserialize, so a caller sees either error in the same way.
int32_t BldgReadRecord(BuildingRec& b, const std::string& bytes) {
  std::istringstream data(bytes);
  ibstream in(data);
  BLKHeaderEx header(in, 0, 0, 0, 0);
  if (int32_t e = header.Read()) return e;
  EXPECT_EQ(header.GetID(), ZVMakeID("SECD"));
  return b.Unserialize(&header);
}

TEST_F(BuildingTest, SaveRecordRoundTripsTheNameAndRefusesOtherVersions) {
  Describe(kBldgStage1);
  BuildingRec* b = Make(kBldgStage1);
  b->SetOverideName(ZVString("Stormhold"));
  int32_t subBlocks = 0;
  const std::string bytes = BldgRecordBytes(*b, &subBlocks);
  EXPECT_EQ(subBlocks, 1);

  BuildingRec* read = Make(kBldgStage1);
  EXPECT_EQ(BldgReadRecord(*read, bytes), 0);
  EXPECT_EQ(std::string(read->GetOverrideName().data()), "Stormhold");

  // The version word follows the tag and length.
  for (uint8_t version : {0, 2, 3}) {
    std::string other = bytes;
    // The tag and the length take 4 bytes each, so the version word starts at offset 8 and its low
    // byte is replaced. The rest of the record stays valid, so the refusal can only come from the
    // version.
    other[8] = static_cast<char>(version);
    BuildingRec* fresh = Make(kBldgStage1);
    EXPECT_EQ(BldgReadRecord(*fresh, other), kGSRecordUnknownVersion) << int{version};
    // The version is checked before anything is taken over, so a refused record leaves the
    // building without a name.
    EXPECT_TRUE(fresh->GetOverrideName().isEmpty());
  }
  // A record cut short is a stream error and keeps the name.
  BuildingRec* cut = Make(kBldgStage1);
  cut->SetOverideName(ZVString("Keep"));
  // The last 3 bytes are missing, so the read fails inside the block's contents. The name must be
  // read in full before it replaces the old one, or "Keep" would be lost.
  EXPECT_NE(BldgReadRecord(*cut, bytes.substr(0, bytes.size() - 3)), 0);
  EXPECT_EQ(std::string(cut->GetOverrideName().data()), "Keep");
}

}  // namespace
