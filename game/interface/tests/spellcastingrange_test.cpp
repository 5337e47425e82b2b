// The wizards' casting range: the range the palace allows, and which points
// the player's wizard buildings reach, measured in world units from their
// footprints.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game_misc_globals.h"
#include "gs_interfaceservices.h"
#include "gslevel_fixture.h"

namespace {

constexpr uint32_t kPalace = ZVMakeID("ABJ1");
constexpr uint32_t kGuild1 = ZVMakeID("ABY1");
constexpr uint32_t kGuild2 = ZVMakeID("ABY2");
constexpr uint32_t kGuild3 = ZVMakeID("ABY3");
constexpr uint32_t kTower = ZVMakeID("ABM1");
constexpr uint32_t kSmithy = ZVMakeID("ABC1");

// Every building's footprint: 32 x 32 world units around its position.
constexpr ZVLRect kFoot{-16, -16, 16, 16};
// The wizard building's position and the right edge of its footprint.
constexpr ZVPoint kAt{200, 200};
constexpr int32_t kRightEdge = kAt.x + kFoot.right;

std::string IdText(uint32_t id) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += static_cast<char>((id >> (8 * i)) & 0xFF);
  return text;
}

class SpellCastingRangeTest : public GSLevelTest {
 protected:
  std::string LevelSource() const override {
    return std::string(kLevelSource) +
           "const #SpellCastRange = 100\n"
           "const #LevelSpellRangeBonus = 20\n"
           "const #Wiz_Tower_Enchantment_Duration = 3000\n"
           "const #WizTowerUpgradeCost = 250\n";
  }
  void SetUp() override {
    GSLevelTest::SetUp();
    for (uint32_t id : {kPalace, kGuild1, kGuild2, kGuild3, kTower, kSmithy})
      AddTestUnitDesc(id, "Building").SetFootprint(kFoot, ZVLRect{-1, -1, 1, 1});
    ResetWizardTowerConstants();
    ClearWizardSpellCastingRangeStandIn();
    SetSpellWithinBoundsStandIn(nullptr);
  }
  void TearDown() override {
    ResetWizardTowerConstants();
    ClearWizardSpellCastingRangeStandIn();
    SetSpellWithinBoundsStandIn(nullptr);
    GSLevelTest::TearDown();
  }
  // A fresh level with the player's palace far from everything.
  GSUnit* NewLevel(int32_t palacePlayer = 0) {
    level.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
    GE_GplHost::SetServerLevel(level.get());
    return palacePlayer < 0 ? nullptr : Building(kPalace, {600, 600}, palacePlayer);
  }
  // A standing, finished building.
  GSUnit* Building(uint32_t type, ZVPoint at = kAt, int32_t player = 0) {
    GSUnit* unit = Alloc(GEUNIT_KIND_BUILDING, type, player, at);
    unit->Attributes().Insert(ATTRIB_HP, 10);
    unit->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
    return unit;
  }
  struct Range {
    int32_t answer, range, bonus;
  };
  static Range Ask(int32_t player = 0) {
    Range r{-1, -1, -1};
    r.answer = GetWizardSpellCastingRange(player, r.range, r.bonus);
    return r;
  }
};

// Range 100 and bonus 20 from the script constants: a guild of level 2
// reaches 120, of level 3 140, a level-1 guild and a tower 100, from the
// footprint's edge, twice the range (not the bonus) under Super Charge. The
// distance is the integer square root: 120.8 is 120.
TEST_F(SpellCastingRangeTest, ReachGrowsWithTheGuildsLevelFromItsFootprint) {
  const struct {
    uint32_t type;
    bool superCharge;
    int32_t dx, dy;  // from the footprint's right edge, level with its centre
    bool inRange;
  } cases[] = {
      {kGuild3, false, 130, 0, true},   {kGuild3, false, 140, 0, true},  {kGuild3, false, 141, 0, false},
      {kGuild2, false, 130, 0, false},  {kGuild2, false, 120, 0, true},  {kGuild2, false, 121, 0, false},
      {kGuild1, false, 100, 0, true},   {kGuild1, false, 101, 0, false}, {kTower, false, 100, 0, true},
      {kTower, false, 101, 0, false},   {kGuild2, false, 72, 97, true},  // 120.8, below the bottom edge
      {kGuild2, false, 73, 97, false},  // 121.4
      {kGuild2, false, -32, 0, true},   {kGuild2, false, 0, 0, true},    // on the footprint, on its edge
      {kGuild2, true, 215, 0, true},    {kGuild2, true, 220, 0, true},   {kGuild2, true, 235, 0, false},
      {kGuild3, true, 240, 0, true},    {kGuild3, true, 241, 0, false},  {kTower, true, 200, 0, true},
      {kTower, true, 201, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(IdText(c.type) + (c.superCharge ? " super charged" : "") + " at " + std::to_string(c.dx) + "," +
                 std::to_string(c.dy));
    GSUnit* palace = NewLevel();
    if (c.superCharge) palace->Attributes().Insert(ATTRIB_SuperChargeActive, 1);
    Building(c.type);
    // Below the footprint the vertical gap counts from its bottom edge.
    const int32_t y = c.dy == 0 ? kAt.y : kAt.y + kFoot.bottom + c.dy;
    EXPECT_EQ(IsSpellWithinBounds({kRightEdge + c.dx, y}, 0), c.inRange);
  }
  EXPECT_EQ(sgWizTowerEnchantmentDuration, 3000);
  EXPECT_EQ(sgWizTowerUpgradeCost, 250);
}

// The palace decides the range; without one nothing is in range, even on
// a guild's footprint.
TEST_F(SpellCastingRangeTest, PalaceGivesTheRange) {
  const struct {
    const char* name;
    int32_t palacePlayer;  // -1: none
    uint32_t attribute;    // set on the palace, 0 none
    Range expected;
    bool onFootprint, farAway;
  } cases[] = {
      {"plain", 0, 0, {0, 100, 20}, true, false},
      {"super charge", 0, ATTRIB_SuperChargeActive, {0, 200, 20}, true, false},
      {"cheat", 0, ATTRIB_CheatWizGuildRange, {1, 1000000, 0}, true, true},
      {"no palace", -1, 0, {0, 0, 0}, false, false},
      {"another player's palace", 1, ATTRIB_CheatWizGuildRange, {0, 0, 0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GSUnit* palace = NewLevel(c.palacePlayer);
    if (palace != nullptr && c.attribute != 0) palace->Attributes().Insert(c.attribute, 1);
    Building(kGuild3);
    const Range r = Ask();
    EXPECT_EQ(r.answer, c.expected.answer);
    EXPECT_EQ(r.range, c.expected.range);
    EXPECT_EQ(r.bonus, c.expected.bonus);
    EXPECT_EQ(IsSpellWithinBounds(kAt, 0), c.onFootprint);
    EXPECT_EQ(IsSpellWithinBounds({-100000, 5000000}, 0), c.farAway);
  }
}

// Only the player's standing, finished guilds and towers reach; one that
// does, after many that do not, is found.
TEST_F(SpellCastingRangeTest, OnlyThePlayersStandingWizardBuildingsCount) {
  const struct {
    const char* name;
    uint32_t type;
    int32_t player, hp, built;  // built -1: the attribute is missing
  } cases[] = {
      {"under construction", kGuild3, 0, 10, 0}, {"never built", kGuild3, 0, 10, -1},
      {"no hit points", kGuild3, 0, 0, 1},       {"below zero", kTower, 0, -5, 1},
      {"another player's", kGuild3, 1, 10, 1},   {"no wizards' building", kSmithy, 0, 10, 1},
  };
  NewLevel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GSUnit* unit = Building(c.type, kAt, c.player);
    unit->Attributes().Insert(ATTRIB_HP, c.hp);
    if (c.built < 0)
      unit->Attributes().Remove(ATTRIB_FirstStageBuilt);
    else
      unit->Attributes().Insert(ATTRIB_FirstStageBuilt, c.built);
    EXPECT_FALSE(IsSpellWithinBounds(kAt, 0));
  }
  Building(kTower, {400, 200});
  EXPECT_FALSE(IsSpellWithinBounds(kAt, 0));  // 184 from the tower's footprint
  EXPECT_TRUE(IsSpellWithinBounds({kRightEdge + 100, kAt.y}, 0));
}

// The constants are read once per run; the game start reads them too.
TEST_F(SpellCastingRangeTest, ConstantsAreReadOnce) {
  NewLevel();
  EXPECT_EQ(Ask().range, 100);
  sgSpellCastRange = 7;
  EXPECT_EQ(Ask().range, 7);
  ResetWizardTowerConstants();
  EXPECT_EQ(Ask().range, 100);
  SetWizardTowerConstants(1, 2, 30, 4);
  EXPECT_EQ(Ask().range, 30);
  EXPECT_EQ(Ask().bonus, 4);
}

// Script constants at the ends of 32 bits: the doubled range saturates and
// distances past 2^31 are still measured, not wrapped or cut short.
TEST_F(SpellCastingRangeTest, HugeRangesAndDistancesDoNotWrap) {
  SetWizardTowerConstants(0, 0, INT32_MAX, INT32_MAX);
  GSUnit* palace = NewLevel();
  palace->Attributes().Insert(ATTRIB_SuperChargeActive, 1);
  EXPECT_EQ(Ask().range, INT32_MAX);
  Building(kGuild3);
  Building(kGuild1, {400, 400});
  // About 3.04e9 from both: the level-3 guild reaches 6.4e9, the other 2.1e9.
  EXPECT_TRUE(IsSpellWithinBounds({INT32_MIN, INT32_MIN}, 0));
  NewLevel()->Attributes().Insert(ATTRIB_SuperChargeActive, 1);
  Building(kGuild1);
  EXPECT_FALSE(IsSpellWithinBounds({INT32_MIN, INT32_MIN}, 0));
  SetWizardTowerConstants(0, 0, -50, 20);
  EXPECT_FALSE(IsSpellWithinBounds(kAt, 0));  // a negative reach reaches nothing
}

// The tests' answers come first while set, and go when cleared.
TEST_F(SpellCastingRangeTest, StandInsAnswerFirstUntilCleared) {
  NewLevel();
  Building(kGuild1);
  SetWizardSpellCastingRangeStandIn(0, 48, 16);
  EXPECT_EQ(Ask().range, 48);
  EXPECT_FALSE(IsSpellWithinBounds({kRightEdge + 60, kAt.y}, 0));
  SetWizardSpellCastingRangeStandIn(1, 48, 16);
  EXPECT_TRUE(IsSpellWithinBounds({kRightEdge + 60, kAt.y}, 0));
  ClearWizardSpellCastingRangeStandIn();
  EXPECT_EQ(Ask().range, 100);
  SetSpellWithinBoundsStandIn([](ZVPoint, int32_t) { return false; });
  EXPECT_FALSE(IsSpellWithinBounds(kAt, 0));
  SetSpellWithinBoundsStandIn(nullptr);
  EXPECT_TRUE(IsSpellWithinBounds(kAt, 0));
}

}  // namespace
