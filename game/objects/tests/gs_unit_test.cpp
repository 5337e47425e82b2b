// The game unit: the factory, queries and rates, attribute reactions with
// rewards, set-up, clones, overlay stacking and removal.
#include "gs_unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_globaldata.h"
#include "ge_gplhost.h"
#include "gplai.h"
#include "gplfile_fixture.h"
#include "gplrun_fixture.h"
#include "gs_clonesignal.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_player.h"
#include "gs_seamlog.h"
#include "gs_unitkinds.h"
#include "log_capture.h"
#include "messagebarttip.h"
#include "obj_container.h"
#include "rgsrnd.h"
#include "unit_fixture.h"
#include "unitdesc_builder.h"
#include "unitimg.h"
#include "zvfourcc.h"

namespace {

// The hero type is the one for which TestGSLevel makes a named unit, and kNeutralType is expected
// to be hostile to nobody, whichever player owns it.
const uint32_t kHeroType = ZVMakeID("AVa1");
const uint32_t kHenchType = ZVMakeID("AVb1");
const uint32_t kPlainType = ZVMakeID("AVc1");
const uint32_t kNeutralType = ZVMakeID("AVh1");
const uint32_t kBuildType = ZVMakeID("ABx1");
const uint32_t kChestType = ZVMakeID("BBt1");
const uint32_t kFlagType = ZVMakeID("AFl1");
const uint32_t kRow1Type = ZVMakeID("AOr1");
const uint32_t kRow2Type = ZVMakeID("AOr2");
const int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));

// Reads exactly four characters, so the text must not be shorter.
uint32_t IdOf(const char* s) { return ZVMakeID(s[0], s[1], s[2], s[3]); }

// A hero with a name, as the mobile units will give one.
class NamedHero : public VehicleRec {
 public:
  using VehicleRec::VehicleRec;
  ZVString GetName() override { return ZVString("Aldric"); }
};

class TestGSLevel : public GS_Level {
 public:
  TestGSLevel() : GS_Level(640, 640, 0, nullptr) {}
  // Steps in for the hero type as a vehicle and leaves everything else to the base class. As the
  // base is bypassed for the hero, the description ID has to be set here.
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t descID) override {
    if (descID == kHeroType && kind == GEUNIT_KIND_VEHICLE) {
      auto* hero = new NamedHero(this, kind);
      hero->Object().mDescID = descID;
      return hero;
    }
    return GS_Level::AllocEmptyUnit(kind, descID);
  }
};

// Heroes and henchmen are told by their agents; the death script notes the
// agent it is given.
const char* const kSource =
    "prototype Mobile\n"
    "  attr subtype string\n"
    "end\n"
    "dataset Hero : Mobile\n"
    "  subtype = \"Hero\"\n"
    "end\n"
    "dataset Hench : Mobile\n"
    "  subtype = \"henchman\"\n"
    "end\n"
    "script Unit_Call_Deathscript(u: agentref)\n"
    "  call $NoteDeath(u)\n"
    "end\n";

class GSUnitTest : public GplRunTest {
 protected:
  // The order matters: NoteDeath is registered before the script that calls it is prepared, and
  // the descriptions exist before the level whose units refer to them. The server level is set
  // before the players are created, and Reset comes last to drop whatever the set-up itself
  // recorded.
  void SetUp() override {
    GplRunTest::SetUp();
    sDeaths.clear();
    Functions().RegisterFunction(ZVString("NoteDeath"), NoteDeath, NULLTYPE, nullptr, nullptr);
    Prepare(kSource);
    GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
    host = nullptr;
    GE_GplHost_Install();
    // The names "Hero" and "Hench" match the datasets in kSource. "Plain" has none, and its units
    // end up with agent ID 0.
    AddTestUnitDesc(kHeroType, "Hero", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kHenchType, "Hench", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kPlainType, "Plain", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kNeutralType, "Neutral", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kBuildType, "Build", GEDESC_UNIT);
    AddTestUnitDesc(kChestType, "Chest", GEDESC_UNIT);
    AddTestUnitDesc(kFlagType, "Flag", GEDESC_UNIT);
    AddOverlayDesc(kRow1Type, 1);
    AddOverlayDesc(kRow2Type, 2);
    level = std::make_unique<TestGSLevel>();
    GE_GplHost::SetServerLevel(level.get());
    player = static_cast<GS_Player*>(level->CreatePlayer(0));
    level->CreatePlayer(1);
    Reset();
  }
  void TearDown() override {
    // The level goes first, while the descriptions, the AI and the controller its units may use
    // are still there.
    level.reset();
    GE_GplHost::SetServerLevel(nullptr);
    GE_DescManagers_Release();
    GplAI::DeleteInstance();
    GameController::Instance()->ResetStandIn();
    RGSRnd_ResetTestHook();
    GplRunTest::TearDown();
  }

 public:
  // The row sits in the game part of the description, so it has to be set before an overlay of
  // this type is placed. Find is dereferenced at once and relies on the description just added.
  static void AddOverlayDesc(uint32_t id, int32_t row) {
    AddTestUnitDesc(id, "Overlay", GEDESC_OVERLAY);
    auto* part = new GS_OverlayDesc;
    part->row = row;
    gpUnitTypeList->Find(id)->SetGamePart(part);
  }
  // Nothing recorded from before the step under test.
  static void Reset() {
    GameController::Instance()->ResetStandIn();
    GS_ClearSeamCallLog();
    RGSRnd_ResetTestHook();
  }
  // Gives null when the level made no unit or one that is not a GSUnit. By default units of player
  // 0 share one spot, so tests that care about position pass their own.
  GSUnit* Alloc(uint32_t type, int32_t kind, int32_t player = 0, ZVPoint at = {96, 96}) {
    return dynamic_cast<GSUnit*>(level->AllocUnit(kind, type, 0, 0, at, player, 0));
  }
  // A reference to the live list, so each call sees the changes recorded since the last Reset.
  static std::vector<GSObjectChange>& Changes() { return GameController::Instance()->mChanges; }
  static int32_t SeamCount(const std::string& entry) {
    int32_t n = 0;
    for (const std::string& e : GS_SeamCallLog()) n += e == entry;
    return n;
  }

  std::unique_ptr<TestGSLevel> level;
  GS_Player* player = nullptr;
  // Static because the script callback has no fixture to write to; SetUp therefore clears it for
  // each test.
  static inline std::vector<int32_t> sDeaths;

 private:
  // The script's argument is in cell 1, not cell 0. A call without one is noted as -1, so it still
  // shows up in the comparison.
  static void NoteDeath(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sDeaths.push_back(cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1);
  }
};

TEST_F(GSUnitTest, FactoryMakesTheClassOfEachKind) {
  struct Case {
    int32_t kind;
    const char* expected;
  };
  // Kinds 0 and 7 both give a building, and the message flag is chosen by a four-character code
  // instead of a small number. Unknown kinds, negative ones included, give null.
  const Case cases[] = {{0, "building"}, {1, "vehicle"}, {2, "terrain"}, {4, "flag"},
                        {kMessageFlagKind, "message"}, {7, "building"}, {3, nullptr}, {5, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    std::unique_ptr<GenUnit> unit(GS_AllocEmptyUnit(level.get(), c.kind, kPlainType));
    if (c.expected == nullptr) {
      EXPECT_EQ(unit, nullptr) << c.kind;
      continue;
    }
    ASSERT_NE(unit, nullptr) << c.kind;
    const std::string made = dynamic_cast<BuildingRec*>(unit.get())          ? "building"
                             : dynamic_cast<VehicleRec*>(unit.get())         ? "vehicle"
                             : dynamic_cast<TerrainFeatureRec*>(unit.get())  ? "terrain"
                             : dynamic_cast<RewardFlagRec*>(unit.get())      ? "flag"
                             : dynamic_cast<MessageFlagRec*>(unit.get())     ? "message"
                                                                             : "other";
    EXPECT_EQ(made, c.expected) << c.kind;
    EXPECT_EQ(unit->GetType(), c.kind);
    EXPECT_EQ(unit->GetDescID(), kPlainType);
    // The unit came straight from the factory rather than through AllocUnit, so it is marked as
    // removed by hand before the unique_ptr deletes it.
    unit->_ForceRemovedFlag();
  }
}

TEST_F(GSUnitTest, RatesAddTheModifierAndRoundToTheFrameTick) {
  UnitDesc_Engine& desc = *static_cast<UnitDesc_Engine*>(gpUnitTypeList->Find(kPlainType)->GetEnginePart());
  DescBuilder::Movement(desc, 0, 1);
  GSUnit* unit = Alloc(kPlainType, 1);
  ASSERT_TRUE(unit->SetMovementType(1));
  ASSERT_EQ(unit->GetMoveRate(), 1);  // the engine's rate 0 is never below 1
  // With an engine rate of 0 the modifier alone decides. From 50 up the sum goes to the nearest
  // multiple of 50, halves upwards: 74 gives 50, 75 gives 100. Below 50 it is kept, so 49 stays
  // 49, and zero or less becomes 1.
  const int32_t cases[][2] = {{49, 49}, {74, 50}, {75, 100}, {124, 100}, {0, 1}, {-5, 1}};
  for (const auto& c : cases) {
    unit->Attributes().Insert(ATTRIB_MovementRateModifier, c[0]);
    unit->Attributes().Insert(ATTRIB_TurnRateModifier, c[0]);
    EXPECT_EQ(unit->GetMoveRate(), c[1]) << c[0];
    EXPECT_EQ(unit->GetTurnRate(), c[1]) << c[0];
  }
}

TEST_F(GSUnitTest, QueriesOnTypesAndFootprints) {
  // Owned by player 1, just like the unit that is hostile further down, so it must be the type and
  // not the owner that keeps the peace.
  GSUnit* neutral = Alloc(kNeutralType, 1, 1);
  GSUnit* mine = Alloc(kPlainType, 1, 0);
  GSUnit* theirs = Alloc(kPlainType, 1, 1);
  EXPECT_FALSE(neutral->IsHostile(mine));
  EXPECT_FALSE(mine->IsHostile(neutral));
  EXPECT_TRUE(mine->IsHostile(theirs));

  gpUnitTypeList->Find(kBuildType)->GetEnginePart()->AsUnitPart()->SetFootprint({16, 16, 48, 64}, {1, 1, 3, 4});
  GSUnit* building = Alloc(kBuildType, 0);
  ZVLRect rect;
  // Two cells of 16 are added on each side: 16 - 32 = -16 on the left and top, 48 + 32 = 80 on the
  // right and 64 + 32 = 96 at the bottom. The result is relative to the footprint, not to the
  // building's place on the level.
  building->GetUnderlayGridRect(&rect, 2);
  EXPECT_EQ(rect.left, -16);
  EXPECT_EQ(rect.top, -16);
  EXPECT_EQ(rect.right, 80);
  EXPECT_EQ(rect.bottom, 96);

  GSUnit* chest = Alloc(kChestType, 0, 0, {300, 300});
  chest->Attributes().Insert(ATTRIB_HP, 5);
  // A chest is allocated as kind 0, like a building. It opens when its hit points reach 0, and the
  // argument of IsBuilding decides whether a chest passes: true leaves it out, false lets it in.
  EXPECT_FALSE(chest->IsOpenChest());
  EXPECT_FALSE(chest->IsBuilding(true));
  EXPECT_TRUE(chest->IsBuilding(false));
  chest->Attributes().Insert(ATTRIB_HP, 0);
  EXPECT_TRUE(chest->IsOpenChest());
  EXPECT_TRUE(chest->IsTerrainFeature());
  EXPECT_TRUE(building->IsBuilding(true));
}

TEST_F(GSUnitTest, AnAttributeChangeIsReportedOnce) {
  GSUnit* unit = Alloc(kPlainType, 1);
  Reset();
  sgLastTTipUnit = unit->GetID();  // its tooltip shows
  unit->AlterAttribute(ATTRIB_MaxHP, 7);
  EXPECT_EQ(unit->GetAttribDef(ATTRIB_MaxHP, 0), 7);
  ASSERT_EQ(Changes().size(), 1u);
  EXPECT_EQ(Changes()[0], (GSObjectChange{unit->GetID(), STATE_CHANGE_UNIT, ATTRIB_MaxHP, 7}));
  // The change must also forget the unit whose tooltip was showing, so that the old value is not
  // taken as current.
  EXPECT_EQ(sgLastTTipUnit, 0u);
}

TEST_F(GSUnitTest, RewardsArePaidInWholeStepsAndNeverLowered) {
  const int32_t savedDelta = gRewardDelta;
  gRewardDelta = 100;
  GSUnit* flag = Alloc(kFlagType, 4);
  ASSERT_NE(flag, nullptr);
  player->Earn(ATTRIB_TotalGold, 250);
  Reset();

  // The player has 250 gold and a step is 100, so of the 300 asked for only two steps can be paid:
  // the reward becomes 200 and 50 gold remains.
  flag->AlterAttribute(ATTRIB_RewardCost, 300);
  EXPECT_EQ(flag->GetAttribDef(ATTRIB_RewardCost, 0), 200);
  EXPECT_EQ(player->Balance(ATTRIB_TotalGold), 50);
  EXPECT_EQ(player->GetStats().spentOnFlags, 200);
  int32_t rewardNotices = 0;
  for (const GSObjectChange& c : Changes()) {
    // Paying may record other changes too, so only those for the reward are counted.
    if (c.code != ATTRIB_RewardCost) continue;
    ++rewardNotices;
    // The notice carries the 200 really set, not the 300 asked for; a listener acting on the
    // latter would show a wrong reward.
    EXPECT_EQ(c, (GSObjectChange{flag->GetID(), STATE_CHANGE_UNIT, ATTRIB_RewardCost, 200}));
  }
  EXPECT_EQ(rewardNotices, 1);

  // 50 gold is less than a step: nothing changes.
  Reset();
  // From 200 to 300 is one step of 100, and the 50 gold left does not cover it. No part payment is
  // made and no notice is sent.
  flag->AlterAttribute(ATTRIB_RewardCost, 300);
  EXPECT_EQ(flag->GetAttribDef(ATTRIB_RewardCost, 0), 200);
  EXPECT_EQ(player->Balance(ATTRIB_TotalGold), 50);
  EXPECT_TRUE(Changes().empty());

  // Lowering is refused and logged; it never reaches the player.
  LogCapture log;
  // Neither a smaller reward nor 0 gives gold back or reduces the amount recorded as spent.
  for (int32_t lower : {100, 0}) {
    flag->AlterAttribute(ATTRIB_RewardCost, lower);
    EXPECT_EQ(flag->GetAttribDef(ATTRIB_RewardCost, 0), 200) << lower;
  }
  EXPECT_EQ(player->Balance(ATTRIB_TotalGold), 50);
  EXPECT_EQ(player->GetStats().spentOnFlags, 200);
  EXPECT_TRUE(Changes().empty());
  EXPECT_NE(LogCapture::Text().find("refused"), std::string::npos);
  gRewardDelta = savedDelta;
}

TEST_F(GSUnitTest, DeathScriptRunsOnlyForAUnitWithAnAgent) {
  GSUnit* hero = Alloc(kHeroType, 1);
  GSUnit* plain = Alloc(kPlainType, 1);
  ASSERT_NE(hero->GetAgentID(), 0);
  ASSERT_EQ(plain->GetAgentID(), 0);
  // Reaching 0 hit points without an agent runs no script, as there would be nothing to hand to
  // it.
  plain->AlterAttribute(ATTRIB_HP, 0);
  EXPECT_TRUE(sDeaths.empty());
  // A drop to 3 is not yet a death; the script is started by reaching 0.
  hero->AlterAttribute(ATTRIB_HP, 3);
  EXPECT_TRUE(sDeaths.empty());
  hero->AlterAttribute(ATTRIB_HP, 0);
  // Comparing the whole list proves both that the script ran once and that it was given the hero's
  // own agent.
  EXPECT_EQ(sDeaths, std::vector<int32_t>{hero->GetAgentID()});
}

TEST_F(GSUnitTest, SetupDrawsOnceForEverySharedUnit) {
  GSUnit* shared = Alloc(kPlainType, 1);
  // Clears the draw count, since allocating the unit may already have drawn random numbers.
  Reset();
  shared->SetupData(true);
  EXPECT_EQ(RGSRnd_DrawCount(), 1);
  AddTestUnitDesc(ZVMakeID("AVl1"), "Local", GEDESC_UNIT_ALT, CommonUnitDesc_Engine::kAllocateLocalID);
  GSUnit* local = Alloc(ZVMakeID("AVl1"), 1);
  ASSERT_TRUE(local->IsLocalOnly());
  Reset();
  // A local-only unit must draw nothing. If it did, the random sequence seen by shared units would
  // depend on how many local ones had been set up.
  local->SetupData(true);
  EXPECT_EQ(RGSRnd_DrawCount(), 0);
}

TEST_F(GSUnitTest, EditorSetupGivesABuildingItsStagesQuietly) {
  auto* part = new BuildingDesc;
  part->hitPoints = 450;
  // The description needs its hit points before the building is set up, because set-up copies the
  // 450 from there.
  gpUnitTypeList->Find(kBuildType)->SetGamePart(part);
  GSUnit* building = Alloc(kBuildType, 0);
  Reset();
  GS_Editor_SetupUnit(building);
  EXPECT_EQ(building->GetAttribDef(ATTRIB_FirstStageBuilt, 0), 1);
  EXPECT_EQ(building->GetAttribDef(ATTRIB_CurrentStageBuilt, 0), 1);
  EXPECT_EQ(building->GetAttribDef(ATTRIB_HP, 0), 450);
  // The attributes are in place, yet no change is recorded: editor set-up does not go through the
  // reporting that AlterAttribute does.
  EXPECT_TRUE(Changes().empty());
}

TEST_F(GSUnitTest, ClonesFollowInAChainAndLeaveByTheirHead) {
  GSUnit* unit = Alloc(kPlainType, 1);
  Reset();
  unit->CreateClones(3, 7);
  EXPECT_EQ(unit->GetAttribDef(ATTRIB_NumClones, 0), 3);
  // Each clone hangs off the one in front of it: the unit holds only the first.
  std::vector<GenUnit*> clones;
  // Walks from the unit to its clone, then to that clone's clone, through container list 1, and
  // stops at the first unit without such a list. The limit of 4 rather than 3 lets a surplus clone
  // be noticed and still ends the loop if the chain were circular.
  for (GenUnit* front = unit; clones.size() < 4;) {
    UnitContainer* children = front->UnitContainers().FindListPtr(1);
    if (children == nullptr) break;
    ASSERT_EQ(children->Count(), 1);
    front = children->Begin()->GetUnit();
    clones.push_back(front);
  }
  ASSERT_EQ(clones.size(), 3u);
  std::vector<uint32_t> follows, expected;
  for (int32_t i = 0; i < 3; ++i) {
    // The first clone follows the unit, each later one the clone before it.
    const GenUnit* leader = i == 0 ? unit : clones[i - 1];
    EXPECT_EQ(clones[i]->GetFlags() & 0xE0u, 0xE0u);
    EXPECT_EQ(clones[i]->GetAttribDef(ATTRIB_WhichClone, -1), i);
    // Two links are kept apart here: the attribute names the original unit for every clone, while
    // the parent ID names the one directly in front.
    EXPECT_EQ(clones[i]->GetAttribDef(ATTRIB_CloneParentID, 0), static_cast<int32_t>(unit->GetID()));
    EXPECT_EQ(clones[i]->GetParentID(), leader->GetID());
    EXPECT_FALSE(clones[i]->IsVisible());
    GEDrawEffect fade;
    clones[i]->GetDrawEffectOverride(&fade);
    EXPECT_EQ(fade.GetKind(), 5u);
    // Integer division gives fade levels 0, 3 and 6, so clones further back fade more.
    EXPECT_EQ(fade.GetLevel(), static_cast<uint32_t>(10 * i / 3));  // the parent has no fade
    auto* follow = dynamic_cast<OrderFollowClone*>(clones[i]->FindOrderType(1, kOrderFollowClone));
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->GetRate(), 7u);
    follows.push_back(follow->_targetID);
    expected.push_back(leader->GetID());
  }
  EXPECT_EQ(follows, expected);
  EXPECT_TRUE(unit->HasClones());
  std::vector<uint32_t> ids;
  // The IDs are copied while the clones still exist; after the removal pass the pointers no longer
  // may be used.
  for (GenUnit* clone : clones) ids.push_back(clone->GetID());
  unit->DeleteClones();
  EXPECT_TRUE(clones[0]->IsRemoved());
  EXPECT_FALSE(clones[1]->IsRemoved());  // only the head is marked
  // The removal pass takes the whole chain with its head.
  level->DeallocRemoveList();
  for (uint32_t id : ids) EXPECT_EQ(level->FindUnitID(id), nullptr) << id;
  // The original survives its clones and goes back to having none.
  EXPECT_FALSE(unit->HasClones());
  EXPECT_FALSE(unit->IsRemoved());
}

// Offsets in eighths of a cell of each overlay from the first one.
std::vector<int32_t> RowOffsets(GenUnit* parent, const std::vector<GSUnit*>& overlays) {
  std::vector<int32_t> out;
  for (GSUnit* o : overlays) {
    o->SetOverlayPos(0, nullptr);
    // A full cell is 0x10000 in these fixed-point positions, which makes 0x2000 one eighth.
    out.push_back((o->GetPos().x.v - parent->GetPos().x.v) / 0x2000);
  }
  const int32_t base = out[0];
  for (int32_t& v : out) v -= base;
  return out;
}

TEST_F(GSUnitTest, OverlaysSpreadAlongTheirRowAndStackOverLowerRows) {
  GSUnit* parent = Alloc(kBuildType, 0);
  std::vector<GSUnit*> row1;
  for (int32_t i = 0; i < 5; ++i) {
    row1.push_back(Alloc(kRow1Type, 2));
    parent->UnitContainers().Add(row1.back(), parent, 1);
  }
  // 0, -0.5, +0.5, -1.0, +1.0 cells.
  EXPECT_EQ(RowOffsets(parent, row1), (std::vector<int32_t>{0, -4, 4, -8, 8}));
  // Must be read while all five overlays are attached; the next RowOffsets call moves this one.
  const int32_t oddBase = row1[0]->GetPos().x.v;
  parent->UnitContainers().Remove(row1.back(), 1);
  row1.pop_back();
  EXPECT_EQ(RowOffsets(parent, row1), (std::vector<int32_t>{0, -4, 4, -8}));
  // RowOffsets measures from the first overlay and so cannot show a shift of the whole row. This
  // compares the position itself before and after the count went from five to four.
  EXPECT_EQ(row1[0]->GetPos().x.v - oddBase, 0x2000);  // an even row moves by an eighth

  GSUnit* otherParent = Alloc(kBuildType, 0, 0, {400, 400});
  GSUnit* upper = Alloc(kRow2Type, 2);
  otherParent->UnitContainers().Add(upper, otherParent, 1);
  upper->SetOverlayPos(0, nullptr);
  // The height with no other overlay on the parent, as the base for the comparison below.
  const int32_t alone = upper->GetPos().y.v;
  GSUnit* lower = Alloc(kRow1Type, 2);
  otherParent->UnitContainers().Add(lower, otherParent, 1);
  // Adding the lower overlay is not what this relies on to move the upper one: its position is
  // worked out again here, and a single overlay in row 1 raises row 2 by 0x10000, one whole cell.
  upper->SetOverlayPos(0, nullptr);
  EXPECT_EQ(upper->GetPos().y.v, alone - 0x10000);

  // Without a parent the overlay stays where it is, with a log line.
  GSUnit* orphan = Alloc(kRow1Type, 2, 0, {200, 200});
  const netVec3 before = orphan->GetPos();
  LogCapture log;
  orphan->SetOverlayPos(0, nullptr);
  EXPECT_EQ(orphan->GetPos().x.v, before.x.v);
  EXPECT_EQ(orphan->GetPos().y.v, before.y.v);
  EXPECT_NE(LogCapture::Text().find("no parent"), std::string::npos);
}

TEST_F(GSUnitTest, RemovalKeepsTheDeadAndTellsInOrder) {
  GSUnit* guild = Alloc(kBuildType, 0);
  GSUnit* hero = Alloc(kHeroType, 1);
  // Container list 100 is what makes the guild the hero's major parent, and so the unit to be told
  // of its loss.
  guild->UnitContainers().Add(hero, guild, 100);
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 4);
  ASSERT_EQ(hero->GetMajorParent(), guild);
  // Both IDs are kept for the comparison made after the hero has been deallocated.
  const uint32_t heroID = hero->GetID();
  const uint32_t guildID = guild->GetID();
  Reset();
  hero->Dealloc();
  ASSERT_EQ(player->GetMorgue().GetBodys().entries(), 1u);
  // The morgue holds its own record of name, type and level, which can be read after the hero is
  // gone.
  const DeadHero& body = player->GetMorgue().GetBodys()[0];
  EXPECT_EQ(Utf8(body.name), "Aldric");
  EXPECT_EQ(body.type, kHeroType);
  EXPECT_EQ(body.level, 4);
  EXPECT_EQ(player->GetStats().heroesDied, 1);
  // The order is part of the check: first the parent learns which child is lost, then the hero's
  // own deletion is reported, and last the player is told that the hero count changed. In that
  // last entry 0 is the player, not a unit.
  EXPECT_EQ(Changes(), (std::vector<GSObjectChange>{
                           {guildID, STATE_CHANGE_UNIT, ATTRIB_SC_CHILD_DESTROYED, heroID},
                           {heroID, STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_DELETED, 0},
                           {0, STATE_CHANGE_PLAYER, ATTRIB_SC_HERO_COUNT_CHANGED, 0},
                       }));

  GSUnit* dismissed = Alloc(kHeroType, 1);
  // A dismissed hero still enters the morgue, making two bodies, but does not count as a death, so
  // heroesDied stays at 1.
  dismissed->Attributes().Insert(ATTRIB_HasBeenDismissed, 1);
  dismissed->Dealloc();
  EXPECT_EQ(player->GetStats().heroesDied, 1);
  EXPECT_EQ(player->GetMorgue().GetBodys().entries(), 2u);

  GSUnit* hench = Alloc(kHenchType, 1);
  // The agent's subtype "henchman" sends this unit to the other counter.
  hench->Dealloc();
  EXPECT_EQ(player->GetStats().henchmenDied, 1);

  const uint32_t id = guild->GetID();
  Reset();
  guild->Dealloc();
  // The guild has no parent, so no child notice comes first. For a building the player is told
  // about building types instead of heroes.
  EXPECT_EQ(Changes(), (std::vector<GSObjectChange>{
                           {id, STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_DELETED, 0},
                           {0, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, 0},
                       }));
}

TEST_F(GSUnitTest, BaseBuildingFollowsAtMostThreeStages) {
  // A null start means upgradeFrom 0, which marks a first stage and ends the search.
  auto addStage = [](const char* id, const char* from) {
    AddTestUnitDesc(IdOf(id), id, GEDESC_UNIT);
    auto* part = new BuildingDesc;
    part->upgradeFrom = from ? IdOf(from) : 0;
    gpUnitTypeList->Find(IdOf(id))->SetGamePart(part);
  };
  addStage("ABq1", nullptr);
  addStage("ABq2", "ABq1");
  addStage("ABq3", "ABq2");
  addStage("ABr1", "ABr0");  // its first stage is missing
  addStage("ABs1", "ABs2");
  addStage("ABs2", "ABs3");
  addStage("ABs3", "ABs4");
  addStage("ABs4", nullptr);
  struct Case {
    const char* type;
    const char* base;
    bool logged;
  };
  // ABq3 leads over ABq2 to ABq1, three stages and still allowed. ABs1 would need a fourth, so it
  // is logged and returned unchanged. The same fallback serves a missing earlier stage (ABr1), a
  // type with no description (AZz9) and one whose description has no building part (AVc1).
  const Case cases[] = {{"ABq1", "ABq1", false}, {"ABq3", "ABq1", false}, {"ABr1", "ABr1", true},
                        {"ABs1", "ABs1", true},  {"AZz9", "AZz9", true},  {"AVc1", "AVc1", true}};
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(GetBaseBuildingType(IdOf(c.type)), IdOf(c.base)) << c.type;
    EXPECT_EQ(!LogCapture::Text().empty(), c.logged) << c.type;
  }
}

TEST_F(GSUnitTest, TeamIsThePlayersOnTheCurrentLevel) {
  GSUnit* mine = Alloc(kPlainType, 1, 1);
  GSUnit* other = Alloc(kPlainType, 1, 1, {200, 200});
  GE_RuntimeData::SetInstance(new GE_RuntimeData);
  gpRuntimeData->SetServerLevel(level.get());
  // The team belongs to the player, not to the unit: setting it through one unit is seen by the
  // other unit of player 1. The level must already be set in the run-time data, since that is
  // where the current one is looked up.
  mine->SetTeam(5);
  EXPECT_EQ(level->GetTeamAssignments()->GetPlayerTeamNumber(1), 5);
  EXPECT_EQ(other->GetTeam(), 5);
  gpRuntimeData->SetServerLevel(nullptr);  // the run-time data would delete it
  GE_RuntimeData::DeleteInstance();
}

TEST_F(GSUnitTest, DisplayNamesFallBackToTheDescription) {
  auto addStage = [](uint32_t id, const char* longName, uint32_t from) {
    AddTestUnitDesc(id, "Stage", GEDESC_UNIT);
    auto* part = new BuildingDesc;
    part->upgradeFrom = from;
    gpUnitTypeList->Find(id)->SetGamePart(part);
    gpUnitTypeList->Find(id)->SetLongName(longName);
  };
  addStage(ZVMakeID("ABp1"), "Smithy", 0);
  addStage(ZVMakeID("ABp2"), "Forge", ZVMakeID("ABp1"));
  gpUnitTypeList->Find(kHeroType)->SetLongName("Ranger");
  GSUnit* forge = Alloc(ZVMakeID("ABp2"), 0);
  GSUnit* hero = Alloc(kHeroType, 1);
  struct Case {
    GenUnit* unit;
    uint32_t flags;
    const char* name;
  };
  // The flags add up: 1 asks for the first stage's name, 2 for capitals and 4 for the
  // description's name instead of the unit's own. Thus 3 turns Forge into SMITHY and 6 gives
  // RANGER. Capitals do not touch a unit's own name, so the hero with 2 is still Aldric, and a
  // null unit gives an empty name.
  const Case cases[] = {{forge, 0, "Forge"}, {forge, 1, "Smithy"}, {forge, 3, "SMITHY"},
                        {hero, 0, "Aldric"}, {hero, 2, "Aldric"},  {hero, 4, "Ranger"},
                        {hero, 6, "RANGER"}, {nullptr, 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(Utf8(GS_Unit_GetName(c.unit, c.flags)), c.name) << c.flags;
}

}  // namespace
