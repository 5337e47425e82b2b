/*
 * Checks the two answers a building gives about its next stage: the code and text of CheckUpgrade,
 * and the text of GetUpgradeTooltip. The fixture registers small upgrade chains and fills the
 * string table with recognisable texts, then Make turns an UpgradeSetup into a building, with its
 * heroes and members, in the current level. The main test runs a table of such setups through both
 * calls, since the two weigh the same conditions in different orders. Disabled types and heroes
 * stay in the level and the all-buildable switch is global, so the table test replaces the level
 * after each case and TearDown clears the switch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_misc_globals.h"
#include "gs_descparts.h"
#include "gs_unitkinds.h"
#include "gs_buildswitch.h"
#include "gslevel_fixture.h"
#include "log_capture.h"
#include "obj_container.h"

namespace {

constexpr uint32_t kUpgKeep1 = ZVMakeID("ABk1");    // upgrades to kUpgKeep2
constexpr uint32_t kUpgKeep2 = ZVMakeID("ABk2");    // last stage of the chain
constexpr uint32_t kUpgTower = ZVMakeID("ABt1");    // a chain of one
constexpr uint32_t kUpgOrphan = ZVMakeID("ABo1");   // upgrades to a type nobody has
// SetUp never registers this type, so looking up the next stage of kUpgOrphan finds no
// description.
constexpr uint32_t kUpgMissing = ZVMakeID("ABo2");
constexpr uint32_t kUpgHero = ZVMakeID("AVh1");
constexpr uint32_t kUpgUncounted = ZVMakeID("AVh2");  // a hero kept out of the hero count
constexpr int32_t kUpgCost = 150;

// What a building is given before it is asked; every field 0 is the
// plain built, undamaged building.
struct UpgradeSetup {
  uint32_t type = kUpgKeep1;
  bool unbuilt = false;
  bool firstStageBuilt = false;
  bool damaged = false;
  bool research = false;
  // Make disables kUpgKeep2 whatever the type is, so this matters only to a kUpgKeep1 building.
  bool nextDisabled = false;
  bool allBuildable = false;
  int32_t herosNeeded = 0;
  int32_t levelNeeded = 0;
  int32_t counted = 0;  // living heroes of the player that count
  // Kept apart from memberLevels because an empty list differs from no list: with level 3 needed,
  // an empty list gives "level 0 of 3" and code 1, while without list 100 the need is passed over
  // and the code is 0.
  bool members = false;  // a list 100, holding memberLevels
  std::vector<int32_t> memberLevels;
};

class UpgradeCheckTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    // Stages are linked both ways. The tower and the last keep both have no next stage, and only
    // upgradeFrom tells them apart, which is how the tooltip comes to S238 for one and S239 for
    // the other.
    auto building = [](uint32_t id, uint32_t next, uint32_t previous, const char* longName) {
      AddTestUnitDesc(id, "upg");
      auto* part = new BuildingDesc;
      part->upgradeTo = next;
      part->upgradeFrom = previous;
      part->cost = kUpgCost;  // the next stage's price is the upgrade's
      gpUnitTypeList->Find(id)->SetGamePart(part);
      gpUnitTypeList->Find(id)->SetLongName(longName);
    };
    building(kUpgKeep1, kUpgKeep2, 0, "Keep");
    building(kUpgKeep2, 0, kUpgKeep1, "Great Keep");
    building(kUpgTower, 0, 0, "Tower");
    building(kUpgOrphan, kUpgMissing, 0, "Orphan");
    auto vehicle = [](uint32_t id, int32_t flags) {
      AddTestUnitDesc(id, "Hero", GEDESC_UNIT_ALT);
      auto* part = new VehicleDesc;
      part->flags = flags;
      gpUnitTypeList->Find(id)->SetGamePart(part);
    };
    vehicle(kUpgHero, 0);
    vehicle(kUpgUncounted, VehicleDesc::kNotCountedAsHero);

    auto& strings = GameController::Instance()->mStrings;
    // Each plain text is "S" and its own index, so an expected "S243" means that entry 243 was
    // chosen. The entries set below carry real wording because they are joined or take numbers.
    for (int32_t n : {11, 12, 13, 14, 15, 16, 238, 239, 240, 241, 243, 261}) strings[n] = ("S" + std::to_string(n)).c_str();
    strings[26] = "Upgrade to ";
    strings[27] = " for %d gold";
    strings[242] = "%d of %d heroes";
    strings[244] = "level %d of %d";
  }
  void TearDown() override {
    // The switch is a global that outlives the fixture; left on, it would let later tests pass
    // over disabled stages and unmet needs.
    sgAllBuildingsBuildable = false;
    GSLevelTest::TearDown();
  }

  GSUnit* Hero(uint32_t type, int32_t player) {
    GSUnit* hero = Alloc(1, type, player, {200, 200});
    hero->SetAgentID(Agent("Hero").GetID());
    return hero;
  }

  GSUnit* Make(const UpgradeSetup& s) {
    GSUnit* b = Alloc(0, s.type, 0, {320, 320});
    ZVAttribList& a = b->Attributes();
    a.Insert(ATTRIB_CurrentStageBuilt, s.unbuilt ? 0 : 1);
    if (s.firstStageBuilt) a.Insert(ATTRIB_FirstStageBuilt, 1);
    a.Insert(ATTRIB_MaxHP, 40);
    // One hit point short of 40 is enough to count as damaged.
    a.Insert(ATTRIB_HP, s.damaged ? 39 : 40);
    if (s.research) a.Insert(ATTRIB_ResearchNotCompleted, 1);
    if (s.herosNeeded) a.Insert(ATTRIB_Upgrade_HerosNeeded, s.herosNeeded);
    if (s.levelNeeded) a.Insert(ATTRIB_Upgrade_MemberLevelNeeded, s.levelNeeded);
    if (s.nextDisabled) level->DisableUnitType(kUpgKeep2);
    sgAllBuildingsBuildable = s.allBuildable;
    for (int32_t i = 0; i < s.counted; ++i) Hero(kUpgHero, 0);
    if (s.herosNeeded != 0) {
      // Heroes that never count: excluded by their description, dead, or
      // another player's.
      Hero(kUpgUncounted, 0);
      // The dead hero stays allocated and only carries the flag, so the count has to look at it.
      // With two needed and one counting, four heroes exist and the tooltip still says "1 of 2
      // heroes".
      Hero(kUpgHero, 0)->Object().mFlags |= GEUNIT_DEAD;
      Hero(kUpgHero, 3);
    }
    if (s.members) {
      // The list has to exist before members are added to it under the same number, 100.
      b->UnitContainers().AddList(100, b);
      for (int32_t lvl : s.memberLevels) {
        GSUnit* m = Alloc(1, kUpgHero, 0, {260, 260});
        m->Attributes().Insert(ATTRIB_ExperienceLevel, lvl);
        b->UnitContainers().Add(m, b, 100);
      }
    }
    return b;
  }
};

TEST_F(UpgradeCheckTest, CheckAndTooltipTakeTheFirstReasonThatApplies) {
  struct Case {
    const char* what;
    UpgradeSetup setup;
    int32_t code;
    const char* check;
    const char* tooltip;
  };
  // The table keeps only the c_str() pointer, so this string must outlive the cases.
  const std::string named = "Upgrade to Great Keep for 150 gold";
  UpgradeSetup s;
  // Starts from the plain building, so each row states only what differs from it.
  auto with = [](auto change) {
    UpgradeSetup s;
    change(s);
    return s;
  };
  // Rows combine conditions to fix which one wins. The check takes unbuilt first, then no next
  // stage, then the all-buildable switch, a disabled stage, damage, research, heroes and member
  // level. The tooltip puts damage before unbuilt and ignores the switch: a damaged, unbuilt keep
  // gives code 2 with "S11" but the tooltip "S243".
  const Case cases[] = {
      {"ready", s, 0, "S11", named.c_str()},
      {"unbuilt", with([](auto& s) { s.unbuilt = true; }), 2, "S11", "S240"},
      {"unbuilt after the first stage", with([](auto& s) { s.unbuilt = s.firstStageBuilt = true; }), 2, "S12",
       "S240"},
      {"unbuilt and never upgradable", with([](auto& s) { s.unbuilt = true, s.type = kUpgTower; }), 2, "S11", "S240"},
      {"damaged and unbuilt", with([](auto& s) { s.unbuilt = s.damaged = true; }), 2, "S11", "S243"},
      {"a chain of one", with([](auto& s) { s.type = kUpgTower; }), 3, "S13", "S238"},
      {"a chain of one, all buildable", with([](auto& s) { s.type = kUpgTower, s.allBuildable = true; }), 3, "S13",
       "S238"},
      {"the last stage", with([](auto& s) { s.type = kUpgKeep2, s.research = true; }), 3, "S13", "S239"},
      {"next disabled", with([](auto& s) { s.nextDisabled = s.research = true; }), 3, "S13", "S261"},
      {"next disabled, all buildable", with([](auto& s) { s.nextDisabled = s.allBuildable = true; }), 0, "S11",
       "S261"},
      {"all buildable though damaged and researching",
       with([](auto& s) { s.allBuildable = s.damaged = s.research = true; }), 0, "S11", "S243"},
      {"damaged and researching", with([](auto& s) { s.damaged = s.research = true; }), 1, "S14", "S243"},
      {"researching and short of heroes", with([](auto& s) { s.research = true, s.herosNeeded = 2, s.counted = 1; }),
       1, "S11", "S241"},
      {"two heroes needed, one counting",
       with([](auto& s) { s.herosNeeded = 2, s.counted = 1, s.levelNeeded = 3, s.members = true; }), 1, "S15",
       "1 of 2 heroes"},
      {"two heroes needed, two counting", with([](auto& s) { s.herosNeeded = 2, s.counted = 2; }), 0, "S11",
       named.c_str()},
      {"member level 3, no members", with([](auto& s) { s.levelNeeded = 3, s.members = true; }), 1, "S16",
       "level 0 of 3"},
      {"member level 3, best 2", with([](auto& s) { s.levelNeeded = 3, s.members = true, s.memberLevels = {2, 1}; }),
       1, "S16", "level 2 of 3"},
      {"member level 3 reached", with([](auto& s) { s.levelNeeded = 3, s.members = true, s.memberLevels = {1, 3}; }),
       0, "S11", named.c_str()},
      {"member level 3, no list 100", with([](auto& s) { s.levelNeeded = 3; }), 0, "S11", named.c_str()},
      // With enough heroes the tooltip skips the member test; the check
      // does not.
      {"one hero had, member level 5 not reached",
       with([](auto& s) { s.herosNeeded = 1, s.counted = 1, s.levelNeeded = 5, s.members = true, s.memberLevels = {4}; }),
       1, "S16", named.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GSUnit* b = Make(c.setup);
    ZVString check("untouched"), tip("untouched");
    // Code and text are both compared because neither implies the other: "S11" comes with code 0
    // when ready, 1 when researching and 2 when unbuilt.
    EXPECT_EQ(b->CheckUpgrade(check), c.code);
    EXPECT_STREQ(check.data(), c.check);
    EXPECT_EQ(b->GetUpgradeTooltip(tip), 1);
    EXPECT_STREQ(tip.data(), c.tooltip);
    // Each case starts from a fresh level.
    level.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
    // The reset above destroyed the previous level, so the new one must be registered before the
    // next Make allocates units.
    GE_GplHost::SetServerLevel(level.get());
  }
}

TEST_F(UpgradeCheckTest, AUnitThatIsNoBuildingHasNoUpgrade) {
  GSUnit* hero = Hero(kUpgHero, 0);
  ZVString check, tip("untouched");
  EXPECT_EQ(hero->CheckUpgrade(check), 3);
  EXPECT_STREQ(check.data(), "S13");
  // A return of 0 goes with a text left alone, whereas CheckUpgrade does write its text for the
  // same unit.
  EXPECT_EQ(hero->GetUpgradeTooltip(tip), 0);
  EXPECT_STREQ(tip.data(), "untouched");
}

TEST_F(UpgradeCheckTest, ANextStageMissingFromTheTypesIsNamedEmptyAndLogged) {
  UpgradeSetup s;
  s.type = kUpgOrphan;
  GSUnit* b = Make(s);
  LogCapture log;
  ZVString tip;
  EXPECT_EQ(b->GetUpgradeTooltip(tip), 1);
  // A stage without description has no price either.
  EXPECT_STREQ(tip.data(), "Upgrade to  for 0 gold");
  // The missing type is logged as a number with its first character in the lowest byte: "ABo2" is
  // 41, 42, 6F, 32 in hex, read backwards as 0x326F4241.
  EXPECT_NE(log.Text().find("0x326F4241"), std::string::npos) << log.Text();
}

TEST_F(UpgradeCheckTest, NumbersInTheTextsGoThroughTheCheckedFormatter) {
  // A table text asking for a text where a number comes is shown as it
  // is, never read as a pointer.
  GameController::Instance()->mStrings[242] = "%s of %d heroes";
  // This entry is only one piece of the tooltip, so the stage name before it must still appear
  // when its own number is refused.
  GameController::Instance()->mStrings[27] = " for %s gold";
  LogCapture log;
  UpgradeSetup s;
  s.herosNeeded = 2;
  ZVString tip;
  Make(s)->GetUpgradeTooltip(tip);
  EXPECT_STREQ(tip.data(), "%s of %d heroes");
  tip = "";
  Make(UpgradeSetup{})->GetUpgradeTooltip(tip);
  EXPECT_STREQ(tip.data(), "Upgrade to Great Keep for %s gold");
}

}  // namespace
