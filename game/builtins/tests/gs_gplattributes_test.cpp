// The built-ins on one unit's attributes, parents and flag, on buildings
// and on owners, called on real game units.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game_misc_globals.h"
#include "gs_builtincall_fixture.h"
#include "ge_orders.h"
#include "gplagent.h"
#include "obj_container.h"

namespace {

class GplAttributesTest : public GSBuiltinCallTest {
 protected:
  // The notices of one unit, as (code, value) pairs, from the first one on.
  std::vector<std::pair<uint32_t, uint32_t>> NoticesOf(const GenUnit* unit, size_t from = 0) {
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    const auto& all = GameController::Instance()->mChanges;
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].id == unit->GetID() && all[i].type == STATE_CHANGE_UNIT) seen.emplace_back(all[i].code, all[i].value);
    return seen;
  }
  // The parents a child is linked to, in link order.
  static std::vector<GenUnit*> ParentsOf(GenUnit* child) {
    std::vector<GenUnit*> parents;
    UnitContainer* links = child->UnitContainers().FindListPtr(101);
    if (links == nullptr) return parents;
    for (UnitContainerEntry* e = links->Begin(); e != links->End(); ++e) parents.push_back(e->GetUnit());
    return parents;
  }
};

TEST_F(GplAttributesTest, ReadingAndAdjustingAttributes) {
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero);
  const uint32_t absent = ZVMakeID("QQZ1");
  auto got = Call("GetAttribute", {Ref(hero), Int(static_cast<int32_t>(absent))});
  EXPECT_EQ(got->Result()->asINT(), 0);
  int32_t value = 0;
  EXPECT_FALSE(hero->Attributes().Find(absent, &value));  // reading adds nothing

  // Adjusting an absent one starts from 0; the script's result stays as
  // the interpreter prepared it.
  auto adjusted = Call("AdjustAttribute", {Ref(hero), Int(static_cast<int32_t>(absent)), Int(5)});
  EXPECT_FALSE(adjusted->raised) << adjusted->error;
  EXPECT_EQ(hero->GetAttribDef(absent, 0), 5);
  EXPECT_EQ(adjusted->Result()->asINT(), 0);

  // Sums wrap as the attribute word does.
  Call("SetAttribute", {Ref(hero), Int(static_cast<int32_t>(absent)), Int(INT32_MAX)});
  Call("AdjustAttribute", {Ref(hero), Int(static_cast<int32_t>(absent)), Int(1)});
  EXPECT_EQ(hero->GetAttribDef(absent, 0), INT32_MIN);

  Call("SpecifyIntent", {Ref(hero), Int(12)});
  EXPECT_EQ(hero->GetAttribDef(ATTRIB_AIIntentionString, 0), 12);
}

TEST_F(GplAttributesTest, MagicalAdjustRaisesTheTwinFirstEachWithItsNotice) {
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero);
  hero->AlterAttribute(ATTRIB_Strength, 10);
  const size_t before = GameController::Instance()->mChanges.size();
  auto call = Call("MagicalAdjustAttribute", {Ref(hero), Int(static_cast<int32_t>(ATTRIB_Strength)), Int(2)});
  EXPECT_FALSE(call->raised) << call->error;
  EXPECT_EQ(hero->GetAttribDef(ATTRIB_MagDeltaStrength, 0), 2);
  EXPECT_EQ(hero->GetAttribDef(ATTRIB_Strength, 0), 12);
  EXPECT_EQ(NoticesOf(hero, before),
            (std::vector<std::pair<uint32_t, uint32_t>>{{ATTRIB_MagDeltaStrength, 2u}, {ATTRIB_Strength, 12u}}));
}

TEST_F(GplAttributesTest, SetParentReplacesOnlyTheParentOfTheSameClass) {
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero);
  GSUnit* guild = Agented(GEUNIT_KIND_BUILDING, kGuild, 0, {300, 300});
  GSUnit* flag = Agented(4, kRewardFlag, 0, {200, 96});
  GSUnit* flag2 = Agented(4, kRewardFlag, 0, {220, 96});
  GSUnit* guild2 = Agented(GEUNIT_KIND_BUILDING, kGuild, 0, {400, 400});

  EXPECT_FALSE(Call("SetParent", {Ref(hero), Ref(guild)})->raised);
  EXPECT_FALSE(Call("SetParent", {Ref(hero), Ref(flag)})->raised);
  EXPECT_EQ(ParentsOf(hero), (std::vector<GenUnit*>{guild, flag}));
  // No unit is its own parent: refused, and its links stay.
  EXPECT_TRUE(Call("SetParent", {Ref(hero), Ref(hero)})->raised);
  EXPECT_TRUE(Call("SetParent", {Ref(guild), Ref(guild)})->raised);
  EXPECT_EQ(ParentsOf(hero), (std::vector<GenUnit*>{guild, flag}));
  EXPECT_TRUE(ParentsOf(guild).empty());
  // A new flag drops the old flag only.
  Call("SetParent", {Ref(hero), Ref(flag2)});
  EXPECT_EQ(ParentsOf(hero), (std::vector<GenUnit*>{guild, flag2}));
  // A new building drops the old building and keeps the flag.
  const size_t before = GameController::Instance()->mChanges.size();
  Call("SetParent", {Ref(hero), Ref(guild2)});
  EXPECT_EQ(ParentsOf(hero), (std::vector<GenUnit*>{flag2, guild2}));
  EXPECT_EQ(NoticesOf(guild2, before),
            (std::vector<std::pair<uint32_t, uint32_t>>{{ATTRIB_SC_CHILD_CREATED, hero->GetID()}}));
  // And the reverse links went with them.
  EXPECT_EQ(guild->UnitContainers().Find(hero, 100), nullptr);
  EXPECT_EQ(guild2->UnitContainers().Find(hero, 100), hero);

  EXPECT_EQ(AgentOf(*Call("GetParent", {Ref(hero)})), guild2->GetAgentID());
  EXPECT_EQ(AgentOf(*Call("GetFlag", {Ref(hero)})), flag2->GetAgentID());
  Call("ClearFlag", {Ref(hero)});
  EXPECT_EQ(ParentsOf(hero), (std::vector<GenUnit*>{guild2}));
  EXPECT_EQ(AgentOf(*Call("GetFlag", {Ref(hero)})), GplAgentRef::kNullAgentID);

  // Leaving the guild drops the membership, both sides.
  Call("CancelGuildMembership", {Ref(hero)});
  EXPECT_TRUE(ParentsOf(hero).empty());
  EXPECT_EQ(AgentOf(*Call("GetParent", {Ref(hero)})), GplAgentRef::kNullAgentID);
}

TEST_F(GplAttributesTest, UpgradeAgentAttributesFillsFromTheUnitTypesData) {
  // A unit of the "Hero" data set's type turned into a "Nothing" one: its
  // agent gains Gold with the new set's text and keeps what it had.
  const uint32_t heroType = ZVMakeID("AVH1");
  AddTestUnitDesc(heroType, "Hero");
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, heroType);
  GplAgent* agent = GetGplAI_Imp()->LookupAgent(hero->GetAgentID());
  ASSERT_NE(agent, nullptr);
  ASSERT_FALSE(agent->HasAttribute(ZVString("Gold")));
  ASSERT_TRUE(hero->AttachDesc(kHero));
  auto call = Call("UpgradeAgentAttributes", {Ref(hero)});
  EXPECT_FALSE(call->raised) << call->error;
  ASSERT_TRUE(agent->HasAttribute(ZVString("Gold")));
  EXPECT_EQ(agent->GetAttributePtr(ZVString("Gold"))->asINT(), 1);
  EXPECT_EQ(Utf8(agent->GetAttributePtr(ZVString("subtype"))->asSTRING()), "Hero");

  // The text overwrites a value the agent holds.
  agent->GetAttributePtr(ZVString("Gold"))->asINT() = 7;
  Call("UpgradeAgentAttributes", {Ref(hero)});
  EXPECT_EQ(agent->GetAttributePtr(ZVString("Gold"))->asINT(), 1);

  // A type without data stops the script.
  ASSERT_TRUE(hero->AttachDesc(kVehicle));
  auto none = Call("UpgradeAgentAttributes", {Ref(hero)});
  EXPECT_EQ(none->error, "UpgradeAgentAttributes() found no initial data for unit type \"unit\"");
}

TEST_F(GplAttributesTest, HidingAndOwners) {
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero, 0);
  GSUnit* guild = Agented(GEUNIT_KIND_BUILDING, kGuild, 1, {300, 300});
  GSUnit* inside = Agented(GEUNIT_KIND_VEHICLE, kHero, 1, {300, 300});
  guild->UnitContainers().Add(inside, guild, 1);  // in the building, its parent
  ASSERT_EQ(inside->GetParentID_Deref(), guild);

  for (const char* name : {"InsideBuilding", "IsHidden"}) {
    EXPECT_TRUE(Call(name, {Ref(inside)})->Result()->asBOOL()) << name;
    EXPECT_FALSE(Call(name, {Ref(hero)})->Result()->asBOOL()) << name;
  }
  EXPECT_EQ(AgentOf(*Call("GetBuildingContainer", {Ref(inside)})), guild->GetAgentID());
  EXPECT_EQ(AgentOf(*Call("GetBuildingContainer", {Ref(hero)})), GplAgentRef::kNullAgentID);

  // A unit already inside gets no order and no error.
  auto again = Call("Hide", {Ref(inside), Ref(guild)});
  EXPECT_FALSE(again->raised) << again->error;
  EXPECT_EQ(inside->FindOrderType(1, kOrderFollowPath), nullptr);
  EXPECT_FALSE(Call("Hide", {Ref(hero), Ref(guild)})->raised);
  EXPECT_NE(hero->FindOrderType(1, kOrderFollowPath), nullptr);

  // Gone units: the messages name the agents, at the script's line.
  auto unhide = Call("UnHide", {RefID(4242)});
  EXPECT_EQ(unhide->error, "Function $ExitBuilding( agent#4242 ) failed: unit no longer exists");
  EXPECT_NE(unhide->line, -1);
  auto hide = Call("Hide", {Ref(hero), RefID(4243)});
  EXPECT_EQ(hide->error,
            "Unit (agent#" + std::to_string(hero->GetAgentID()) + ") could not enter building (agent#4243)");

  EXPECT_TRUE(Call("UnitsAreSamePlayer", {Ref(inside), Ref(guild)})->Result()->asBOOL());
  EXPECT_TRUE(Call("UnitsAreSamePlayer", {Ref(hero), Ref(hero)})->Result()->asBOOL());
  EXPECT_FALSE(Call("UnitsAreSamePlayer", {Ref(hero), Ref(guild)})->Result()->asBOOL());
  GameController::Instance()->SetLocalPlayer(1);
  EXPECT_TRUE(Call("UnitIsLocalPlayer", {Ref(guild)})->Result()->asBOOL());
  EXPECT_FALSE(Call("UnitIsLocalPlayer", {Ref(hero)})->Result()->asBOOL());

  EXPECT_FALSE(Call("BuildingIsRecruiting", {Ref(guild)})->Result()->asBOOL());
  guild->AlterAttribute(ATTRIB_ButtonDelayTime, 30);
  EXPECT_TRUE(Call("BuildingIsRecruiting", {Ref(guild)})->Result()->asBOOL());
}

TEST_F(GplAttributesTest, OffMapLairs) {
  GSUnit* lair = Agented(7, kGuild, 0, {-1002, 96});
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero);
  EXPECT_TRUE(Call("UnitIsOffmapLair", {Ref(lair)})->Result()->asBOOL());
  EXPECT_FALSE(Call("UnitIsOffmapLair", {Ref(hero)})->Result()->asBOOL());
  auto none = Call("UnitIsOffmapLair", {RefID(-1)});
  EXPECT_FALSE(none->raised);
  EXPECT_FALSE(none->Result()->asBOOL());
}

// Script values the game cannot use stop the script, never the game.
TEST_F(GplAttributesTest, ReferencesWithoutUnitRaiseLineMinusOne) {
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero);
  GSUnit* tower = Agented(GEUNIT_KIND_BUILDING, kTower);
  struct Case {
    const char* name;
    std::vector<GplType*> arguments;
  };
  const Case cases[] = {
      {"SetAttribute", {UnitlessRef(), Int(1), Int(2)}},
      {"GetAttribute", {RefID(-1), Int(1)}},
      {"AdjustAttribute", {UnitlessRef(), Int(1), Int(2)}},
      {"MagicalAdjustAttribute", {UnitlessRef(), Int(1), Int(2)}},
      {"UpgradeAgentAttributes", {UnitlessRef()}},
      {"SpecifyIntent", {UnitlessRef(), Int(1)}},
      {"SetParent", {Ref(hero), UnitlessRef()}},
      {"SetParent", {UnitlessRef(), Ref(hero)}},
      {"GetParent", {UnitlessRef()}},
      {"GetFlag", {UnitlessRef()}},
      {"ClearFlag", {UnitlessRef()}},
      {"GetBuildingContainer", {UnitlessRef()}},
      {"InsideBuilding", {UnitlessRef()}},
      {"IsHidden", {UnitlessRef()}},
      {"UnitsAreSamePlayer", {Ref(hero), UnitlessRef()}},
      {"UnitIsLocalPlayer", {UnitlessRef()}},
      {"BuildingIsRecruiting", {UnitlessRef()}},
      {"CancelGuildMembership", {UnitlessRef()}},
      {"EnchantWizTower", {UnitlessRef()}},
      {"EnchantWizTower", {Ref(hero)}},  // no wizard tower
  };
  for (const Case& c : cases) {
    auto call = Call(c.name, c.arguments);
    EXPECT_TRUE(call->raised) << c.name;
    EXPECT_EQ(call->line, -1) << c.name;
    EXPECT_EQ(call->error.rfind(std::string(c.name) + "()", 0), 0u) << call->error;
  }
  EXPECT_FALSE(Call("EnchantWizTower", {Ref(tower)})->raised);
}

}  // namespace
