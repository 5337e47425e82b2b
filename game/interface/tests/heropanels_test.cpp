// The hero panels: whose hero it is and what it does, dismissal, equipment,
// the capped statistics, the quest items, spells and enchantments.
#include "heropanels_fixture.h"

#include "gplagent.h"
#include "gplcatalog.h"
#include "gpltype.h"
#include "gs_commandmessages.h"

using namespace hptest;

namespace {
// The literal is split in two because a hex escape swallows all the hex digits after it: written
// as one piece, the zeros and letters that follow would be read as part of the \x01 escape. The
// string is the prefix the attribute panel's texts carry when a statistic has a boost.
const std::string kGreen = "\x01" "00FF00";
}  // namespace

// What 8030 says and which owner buttons show, by owner and state. An
// intention the scripts' table does not hold shows an empty text.
TEST_F(HeroPanelTest, ActionTextAndOwnerButtonsFollowOwnerAndState) {
  // Player 7 is created first because the monster row below asks for a hero of that player.
  ASSERT_NE(level->CreatePlayer(7), nullptr);
  struct Case {
    const char* what;
    int32_t player;
    bool dismissed, dead;
    int32_t intention;
    bool actionShown;
    const char* action;  // when shown
    // One flag covers three buttons: 8002, 4002 and 4006 are expected to show or hide together.
    bool owned;
  };
  // Some rows set two conditions against each other. The dismissed hero still has player 0, yet
  // reads as nobody's and loses the buttons, so dismissal outranks ownership. The dead hero keeps
  // the buttons but loses the action line. 7 and -3 miss the intention table on either side, and
  // there the line stays shown with an empty text.
  const Case cases[] = {
      {"another player's hero", 1, false, false, 0, true, "Hero of Aldo", false},
      {"a monster", 7, false, false, 0, false, "", false},
      {"nobody's hero", -1, false, false, 0, false, "", false},
      {"a dismissed hero", 0, true, false, 0, true, "Hero of nobody", false},
      {"the player's hero", 0, false, false, 1, true, "Exploring", true},
      {"an intention past the table", 0, false, false, 7, true, "", true},
      {"a negative intention", 0, false, false, -3, true, "", true},
      {"a dead hero", 0, false, true, 1, false, "", true},
  };
  // The state is complete before the panel opens, so this covers what a fresh panel shows; the
  // notices have their own test. The panel is closed at the end of a pass so that the next one
  // reads the items of its own hero.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VehicleRec* hero = Hero(c.player);
    ASSERT_NE(hero, nullptr);
    hero->Attributes().Insert(ATTRIB_HasBeenDismissed, c.dismissed ? 1 : 0);
    hero->Attributes().Insert(ATTRIB_AIIntentionString, c.intention);
    if (c.dead) hero->MarkAsDead();
    ASSERT_NE(Open<HeroController>(hero, kHeroPanel), nullptr);
    EXPECT_EQ(Shown(8030), c.actionShown);
    // The text is compared only where the item is expected to show; for a hidden one the row's
    // empty string is a filler, not an expectation.
    if (c.actionShown) { EXPECT_EQ(Text(8030), c.action); }
    for (int32_t item : {8002, 4002, 4006}) EXPECT_EQ(Shown(item), c.owned) << item;
    Controller()->DeleteAllDialogs();
  }
}

// The attribute is stored before its notice goes out, the order the other tests here keep too.
// "Guarding" is what the fixture's hero shows before this test touches its intention.
TEST_F(HeroPanelTest, ActionTextFollowsItsNotices) {
  VehicleRec* hero = Hero();
  ASSERT_NE(Open<HeroController>(hero, kHeroPanel), nullptr);
  EXPECT_EQ(Text(8030), "Guarding");
  hero->Attributes().Insert(ATTRIB_AIIntentionString, 1);
  Notify(hero, ATTRIB_AIIntentionString, 1);
  EXPECT_EQ(Text(8030), "Exploring");
  hero->Attributes().Insert(ATTRIB_HasBeenDismissed, 1);
  Notify(hero, ATTRIB_HasBeenDismissed, 1);
  // The intention is still 1 here, so the dismissal replaces "Exploring" rather than filling an
  // empty line, and the owner's button goes with it.
  EXPECT_EQ(Text(8030), "Hero of nobody");
  EXPECT_FALSE(Shown(8002));
}

// One button, two outcomes. For a living hero 8002 opens KQ62 on the same unit and sends no
// command; for a dead one it sends the destroy command straight away and asks nothing. The panel
// closes in both cases.
TEST_F(HeroPanelTest, DismissalConfirmsALivingHeroAndRemovesADeadOne) {
  VehicleRec* living = Hero();
  DialogView* panel = Controller()->CreateDialogView(kHeroPanel, living, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  ASSERT_NE(panel, nullptr);
  Controller()->ButtonPressed(panel, 8002);
  EXPECT_FALSE(IsOpen(panel));
  EXPECT_EQ(Requested().back(), ZVMakeID("KQ62"));
  EXPECT_EQ(OpenRequests().back().unit, living);
  // The press alone must not cost the player the hero, so nothing may have been sent while KQ62 is
  // merely open.
  EXPECT_TRUE(Sent()->Types().empty());

  VehicleRec* dead = Hero();
  dead->MarkAsDead();
  // Counted before the dead hero's panel opens. That opening adds one request, so a confirmation
  // dialog after the press would make it two and fail the check below.
  const size_t requests = OpenRequests().size();
  panel = Controller()->CreateDialogView(kHeroPanel, dead, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  ASSERT_NE(panel, nullptr);
  Controller()->ButtonPressed(panel, 8002);
  EXPECT_FALSE(IsOpen(panel));
  EXPECT_EQ(OpenRequests().size(), requests + 1);  // only the panel itself
  // The local copy has to stay in scope because destroy points into the message held by its first
  // element. Exactly one command is expected in all, as the living hero's press sent none.
  const std::vector<GSSentCommand> sent = Sent()->Commands();
  ASSERT_EQ(sent.size(), 1u);
  auto* destroy = dynamic_cast<DestroyVehicleMessage*>(sent[0].message.get());
  ASSERT_NE(destroy, nullptr);
  EXPECT_EQ(destroy->GetUnitID(), dead->GetID());
  EXPECT_EQ(destroy->GetArgument(), 0);
}

// The boundary lies between 99 and 100: with two digits the item gets no font of its own, with the
// third digit it gets SM09. The switch has to happen on the level notice, with the panel already
// open.
TEST_F(HeroPanelTest, LevelOfAHundredTakesTheNarrowFont) {
  VehicleRec* hero = Hero();
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 99);
  ASSERT_NE(Open<HeroController>(hero, kHeroPanel), nullptr);
  EXPECT_EQ(Text(7003), "99");
  EXPECT_EQ(fonts.count(7003), 0u);
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 100);
  Notify(hero, ATTRIB_ExperienceLevel, 100);
  EXPECT_EQ(Text(7003), "100");
  EXPECT_EQ(fonts[7003], ZVMakeID("SM09"));
}

// 7002 names the type the hero was made from once it has one; a type
// change rebuilds the whole panel.
TEST_F(HeroPanelTest, TypeChangeRebuildsThePanel) {
  VehicleRec* hero = Hero();
  ASSERT_NE(Open<HeroController>(hero, kHeroPanel), nullptr);
  EXPECT_EQ(Text(7002), "Ranger");
  hero->Attributes().Insert(ATTRIB_OriginalType, static_cast<int32_t>(kOriginalType));
  // The level is stored without a notice of its own. When "9" appears at the end, it can only have
  // come from the rebuild that the type change sets off.
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 9);
  // A hit point notice must leave the name alone although the original type is already stored; the
  // new name waits for the type change notice.
  Notify(hero, ATTRIB_HP, 30);
  EXPECT_EQ(Text(7002), "Ranger");
  Notify(hero, ATTRIB_SC_UNITTYPE_CHANGED, 0);
  EXPECT_EQ(Text(7002), "Paladin");
  EXPECT_EQ(Text(7003), "9");
}

// Two bonuses drive two items: the structural bonus selects the frame of picture 5001, and the
// magic bonus is the text of 5002 with a plus sign in front.
TEST_F(HeroPanelTest, WeaponPictureFrameAndMagicBonus) {
  VehicleRec* hero = Hero();
  hero->Attributes().Insert(ATTRIB_Weapon_Magic_Bonus, 3);
  ASSERT_NE(Open<HeroController>(hero, kHeroPanel), nullptr);
  // The item is looked up once and read again after later notices, so a refresh has to change this
  // same item and not put another in its place.
  ZVDialogItem* weapon = view->FindID(5001);
  EXPECT_TRUE(Shown(5001));
  EXPECT_EQ(weapon->Image().GetPart(), EquipmentManager::Instance()->GetWeaponType(hero));
  EXPECT_EQ(weapon->Image().GetFrame(), 0);
  EXPECT_TRUE(Shown(5002));
  EXPECT_EQ(Text(5002), "+3");

  // A structural bonus of 2 selects frame 2, as the missing bonus above selected frame 0. The
  // part, which holds the weapon type, is a separate value of the image.
  hero->Attributes().Insert(ATTRIB_Weapon_Struct_Bonus, 2);
  Notify(hero, ATTRIB_Weapon_Struct_Bonus, 2);
  EXPECT_EQ(weapon->Image().GetFrame(), 2);
  hero->Attributes().Insert(ATTRIB_Weapon_Magic_Bonus, 0);
  Notify(hero, ATTRIB_Weapon_Magic_Bonus, 0);
  EXPECT_TRUE(Shown(5001));
  // At a magic bonus of 0 the text item is hidden instead of showing "+0", while the weapon's
  // picture stays.
  EXPECT_FALSE(Shown(5002));

  // The tooltips name the equipment as the equipment manager does.
  view->SendItemMessage(5001, DLGMSG_SET_HELP_TEXT, 0, reinterpret_cast<uintptr_t>("weapon"));
  // The message parameter is an integer, so the address of the text travels in it; a string
  // literal lives long enough for any later use.
  view->SendItemMessage(5004, DLGMSG_SET_HELP_TEXT, 0, reinterpret_cast<uintptr_t>("armour"));
  auto* panel = dynamic_cast<HeroController*>(Controller()->GetDialogController(view));
  ZVString tip, expected;
  ASSERT_NE(panel->GetTooltip(5001, -1, tip), 0);
  EquipmentManager::Instance()->GetWeaponName(expected, hero);
  EXPECT_EQ(tip, expected);
  // rfind with position 0 tests for a prefix, so whatever follows the name is left open. The
  // structural bonus is still 2 here, which gives "Great Sword"; the armour has no bonus and
  // begins with plain "Mail".
  EXPECT_EQ(std::string(tip.data()).rfind("Great Sword", 0), 0u);
  ASSERT_NE(panel->GetTooltip(5004, -1, tip), 0);
  EXPECT_EQ(std::string(tip.data()).rfind("Mail", 0), 0u);
}

TEST_F(HeroPanelTest, HeroWithoutEquipmentHidesItsPictures) {
  VehicleRec* hero = Hero(0, kBareType);
  // The bonus of 3 would show as "+3" on an armed hero, so a hidden 5002 proves that the missing
  // weapon outweighs the bonus.
  hero->Attributes().Insert(ATTRIB_Weapon_Magic_Bonus, 3);
  ASSERT_NE(Open<HeroController>(hero, kHeroPanel), nullptr);
  for (int32_t item : {5001, 5002, 5003, 5004}) EXPECT_FALSE(Shown(item)) << item;
}

// ---- the attribute panel

// Every statistic's text by value, boost and the rules; the root agent's
// switch is flipped between cases.
TEST_F(HeroPanelTest, StatisticsShowTheirLimits) {
  // The root agent has to be set up before it can be retrieved. It is fetched once, and the loop
  // then writes its Deathmatch_Rules attribute directly.
  Root("RulesOff");
  GplAgent* root = GetGplAI_Imp()->AccessAgentCatalog()->RetrieveAgent(ZVString("GplAIRoot"));
  ASSERT_NE(root, nullptr);
  struct Case {
    uint32_t attribute;
    int32_t value, boost, rules;
    int32_t item;
    std::string text;
  };
  // A value equal to its limit shows plainly; one above it shows the limit and "+". Magic
  // resistance works the other way round: under the rules 10 is replaced by the minimum in
  // brackets, while 500 stays as it is. Strength has no limit, so 500 stays too. A boost colours
  // the text without being added: 12 with a boost of 3 shows a green 12, not 15, and a boost of -1
  // colours as well.
  const Case cases[] = {
      {ATTRIB_HtoH, kMaxToHit + 5, 0, 0, 5007, std::to_string(kMaxToHit) + "+"},
      {ATTRIB_HtoH, kMaxToHit, 0, 0, 5007, std::to_string(kMaxToHit)},
      {ATTRIB_Ranged, kMaxToHit + 1, 0, 1, 5008, std::to_string(kMaxToHit) + "+"},
      {ATTRIB_MagicResistance, 10, 0, 1, 5011, "(" + std::to_string(kDeathmatchResist) + ")"},
      {ATTRIB_MagicResistance, 10, 0, 0, 5011, "10"},
      {ATTRIB_MagicResistance, 500, 0, 0, 5011, "500"},
      {ATTRIB_MagicResistance, 500, 0, 1, 5011, "500"},
      {ATTRIB_Parry, 50, 0, 1, 5009, std::to_string(kDeathmatchToAvoid) + "+"},
      {ATTRIB_Parry, 50, 0, 0, 5009, "50"},
      {ATTRIB_Dodge, kMaxToAvoid + 1, 0, 0, 5010, std::to_string(kMaxToAvoid) + "+"},
      {ATTRIB_Strength, 500, 0, 1, 5002, "500"},
      {ATTRIB_Strength, 12, 3, 0, 5002, kGreen + "12"},
      {ATTRIB_Dodge, 45, -1, 1, 5010, kGreen + std::to_string(kDeathmatchToAvoid) + "+"},
  };
  // Indexed by the top byte of the statistic's identifier, so the order must follow those bytes.
  // With two entries swapped, a case's boost would land on another statistic and its green prefix
  // would be missing.
  const uint32_t boosts[] = {ATTRIB_MagDeltaStrength, ATTRIB_MagDeltaIntelligence, ATTRIB_MagDeltaArtifice,
                             ATTRIB_MagDeltaVitality, ATTRIB_MagDeltaWillPower,    ATTRIB_MagDeltaHtoH,
                             ATTRIB_MagDeltaRanged,   ATTRIB_MagDeltaParry,        ATTRIB_MagDeltaMagicResistance,
                             ATTRIB_MagDeltaDodge};
  VehicleRec* hero = Hero();
  auto* panel = Open<HeroAttribController>(hero, kAttribPanel);
  ASSERT_NE(panel, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.attribute >> 24) + " at " + std::to_string(c.value) + " rules " +
                 std::to_string(c.rules));
    root->GetAttributePtr(ZVString("Deathmatch_Rules"))->asINT() = c.rules;
    // One hero and one panel serve all the cases, so value, boost and switch are written on each
    // pass, zeros included, and nothing is left over from the case before.
    hero->Attributes().Insert(c.attribute, c.value);
    hero->Attributes().Insert(boosts[c.attribute >> 24], c.boost);
    int32_t item = 0;
    ZVString text;
    // The call returns the item and the text through its arguments. Both are fresh on each pass,
    // so a call that left them alone would fail on item 0.
    panel->GetFormattedStatistic(c.attribute, item, text);
    EXPECT_EQ(item, c.item);
    // data() may be null for an empty string, and building a std::string from a null pointer is
    // undefined, hence the fallback to "".
    EXPECT_EQ(std::string(text.data() != nullptr ? text.data() : ""), c.text);
    // The same through the notice into the item.
    Notify(hero, c.attribute, static_cast<uint32_t>(c.value));
    EXPECT_EQ(sentTexts[c.item], c.text);
  }
}

// Without a root agent, or with one that lacks the switch, the rules are
// off.
TEST_F(HeroPanelTest, AvoidLimitCountsAMissingSwitchAsOff) {
  // Starting from -1 shows that the call itself writes the 0; a result left untouched would fail.
  int32_t deathmatch = -1;
  EXPECT_EQ(HeroAttribController::GetHeroStatLimit(HeroAttribController::kLimitToAvoid, deathmatch), kMaxToAvoid);
  EXPECT_EQ(deathmatch, 0);
  Root("Nothing");
  deathmatch = -1;
  EXPECT_EQ(HeroAttribController::GetHeroStatLimit(HeroAttribController::kLimitToAvoid, deathmatch), kMaxToAvoid);
  EXPECT_EQ(deathmatch, 0);
}

TEST_F(HeroPanelTest, AvoidLimitFollowsTheRootSwitch) {
  Root("RulesOn");
  int32_t deathmatch = 0;
  EXPECT_EQ(HeroAttribController::GetHeroStatLimit(HeroAttribController::kLimitToAvoid, deathmatch),
            kDeathmatchToAvoid);
  EXPECT_EQ(deathmatch, 1);
  // The switch lowers the limit for avoiding but not the one for hitting, which is the same with
  // the rules on.
  EXPECT_EQ(HeroAttribController::GetHeroStatLimit(HeroAttribController::kLimitToHit, deathmatch), kMaxToHit);
}

TEST_F(HeroPanelTest, PrimaryStatisticMarker) {
  // Pairs of primary statistic and the marker expected for it. The order is not regular: 0 goes to
  // 28 but 3 to 26. A marker of 0 matches none of the five items, so for 1 and 6 all of them must
  // be hidden.
  const std::pair<int32_t, int32_t> cases[] = {{0, 28}, {2, 27}, {3, 26}, {4, 29}, {5, 30}, {1, 0}, {6, 0}};
  VehicleRec* hero = Hero();
  for (const auto& [primary, marker] : cases) {
    SCOPED_TRACE(primary);
    hero->Attributes().Insert(ATTRIB_PrimaryStat, primary);
    ASSERT_NE(Open<HeroAttribController>(hero, kAttribPanel), nullptr);
    for (int32_t item : {26, 27, 28, 29, 30}) EXPECT_EQ(Shown(item), item == marker) << item;
    // 4006 is the tab that opens this panel from the others, so on the panel itself it is
    // disabled.
    EXPECT_TRUE(Disabled(4006));
    Controller()->DeleteAllDialogs();
  }
}

TEST_F(HeroPanelTest, LimitTooltipsAndExperienceNumbers) {
  VehicleRec* hero = Hero();
  hero->Attributes().Insert(ATTRIB_Experience, 30);
  hero->Attributes().Insert(ATTRIB_LevelXP, 100);
  auto* panel = Open<HeroAttribController>(hero, kAttribPanel);
  ASSERT_NE(panel, nullptr);
  // The Stat numbers do not run with the items: 5010 goes with 386 and 5011 with 385. The wording
  // differs as well, since magic resistance has a lower limit and the other four an upper one.
  const std::pair<int32_t, std::string> tips[] = {
      {5007, "Stat382 counts up to 90"}, {5008, "Stat383 counts up to 90"}, {5009, "Stat384 counts up to 60"},
      {5010, "Stat386 counts up to 60"}, {5011, "Stat385 is at least 25"},
  };
  for (const auto& [item, expected] : tips) {
    ZVString text;
    EXPECT_EQ(panel->GetTooltip(item, -1, text), 1) << item;
    EXPECT_EQ(std::string(text.data()), expected);
  }
  EXPECT_EQ(Text(4015), "30 of 100");
  hero->Attributes().Insert(ATTRIB_Experience, -5);
  // The notice carries the value unsigned, so -5 is cast and wraps to a huge number. The line must
  // still read 0, not -5 and not the wrapped number.
  Notify(hero, ATTRIB_Experience, static_cast<uint32_t>(-5));
  EXPECT_EQ(Text(4015), "0 of 100");
}

using HeroPanelDeathTest = HeroPanelTest;

// Only the ten statistics and the three limit kinds exist; anything else
// is a caller's fault.
TEST_F(HeroPanelDeathTest, StatisticsOutsideTheTablesStop) {
  // In this style the child process runs the test again from its start up to the deadly statement,
  // instead of going on from a fork. The setup above each statement must therefore be repeatable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  VehicleRec* hero = Hero();
  auto* panel = Open<HeroAttribController>(hero, kAttribPanel);
  ASSERT_NE(panel, nullptr);
  int32_t item = 0, deathmatch = 0;
  ZVString text;
  // The last argument is a pattern looked for in the dying process's error output, so a crash for
  // some other reason does not pass.
  EXPECT_DEATH(panel->GetFormattedStatistic(ATTRIB_Gold, item, text), "herocontrollers");
  EXPECT_DEATH(HeroAttribController::GetHeroStatLimit(3, deathmatch), "herocontrollers");
  auto* items = Open<HeroItemController>(hero, kItemsPanel);
  ASSERT_NE(items, nullptr);
  // ATTRIB_HtoH is a statistic of the attribute panel; the items panel stops on it instead of
  // ignoring it.
  EXPECT_DEATH(items->RefreshAttribute(ATTRIB_HtoH), "herocontrollers");
}

// ---- the items panel

TEST_F(HeroPanelTest, InventoryFollowsItemAttributesInIdentifierOrder) {
  VehicleRec* hero = Hero();
  const uint32_t key = GSMakeAttribID('I', 'N', 'V', 0), map = GSMakeAttribID('I', 'N', 'V', 1),
                 gem = GSMakeAttribID('I', 'N', 'V', 2);
  // The gem goes in before the key, so the expected list, key first, cannot come from the order of
  // insertion.
  hero->Attributes().Insert(gem, 1);
  hero->Attributes().Insert(key, 1);
  hero->Attributes().Insert(ATTRIB_Gold, 40);
  ASSERT_NE(Open<HeroItemController>(hero, kItemsPanel), nullptr);
  EXPECT_EQ(Lines(9005), (std::vector<std::string>{"Golden Key", "Red Gem"}));
  EXPECT_EQ(Text(9000), "40");
  EXPECT_TRUE(Disabled(4002));

  hero->Attributes().Insert(map, 1);
  Notify(hero, map, 1);
  EXPECT_EQ(Lines(9005), (std::vector<std::string>{"Golden Key", "Old Map", "Red Gem"}));
  // The key is removed without an item notice, so the list is out of date on purpose. A hit point
  // notice leaves its three lines standing; the item lost notice makes the panel read the
  // attributes again.
  hero->Attributes().Remove(key);
  Notify(hero, ATTRIB_HP, 30);
  EXPECT_EQ(Lines(9005).size(), 3u);  // not an item notice
  Notify(hero, ATTRIB_SC_ITEM_LOST, 0);
  EXPECT_EQ(Lines(9005), (std::vector<std::string>{"Old Map", "Red Gem"}));
}

TEST_F(HeroPanelTest, PoisonMarkAndEquipmentOfTheItemsPanel) {
  VehicleRec* hero = Hero();
  ASSERT_NE(Open<HeroItemController>(hero, kItemsPanel), nullptr);
  EXPECT_FALSE(Shown(7006));
  hero->Attributes().Insert(ATTRIB_WeaponPoisoned, 1);
  Notify(hero, ATTRIB_WeaponPoisoned, 1);
  EXPECT_TRUE(Shown(7006));
  // The attribute stays present with the value 0, so the mark has to follow the value and not
  // merely the attribute's existence.
  hero->Attributes().Insert(ATTRIB_WeaponPoisoned, 0);
  Notify(hero, ATTRIB_WeaponPoisoned, 0);
  EXPECT_FALSE(Shown(7006));

  EXPECT_TRUE(Shown(7004));
  hero->Attributes().Insert(ATTRIB_Armor_Struct_Bonus, 1);
  Notify(hero, ATTRIB_Armor_Struct_Bonus, 1);
  // The armour's structural bonus shows twice: as frame 1 of picture 7005 and as "Fine" before the
  // name in 9004.
  EXPECT_EQ(view->FindID(7005)->Image().GetFrame(), 1);
  EXPECT_EQ(Text(9004).rfind("Fine Mail", 0), 0u);

  // Without equipment the pictures go and the names stay.
  Controller()->DeleteAllDialogs();
  VehicleRec* bare = Hero(0, kBareType);
  ASSERT_NE(Open<HeroItemController>(bare, kItemsPanel), nullptr);
  EXPECT_FALSE(Shown(7004));
  EXPECT_FALSE(Shown(7005));
  ZVString name;
  // The expected name is taken from the equipment manager and not written out, so the test asks
  // for agreement between the two, even if the name is empty.
  EquipmentManager::Instance()->GetWeaponName(name, bare);
  EXPECT_EQ(Text(9003), std::string(name.data() != nullptr ? name.data() : ""));
}

// ---- the spells panel

TEST_F(HeroPanelTest, SpellsWithinTheHerosLevelWithTheirIcons) {
  // The last argument is the level a spell needs. Heal needs 7 and is missing at first although
  // the hero knows it, so knowing a spell is not enough to list it.
  Spell(ZVMakeID("WRa1"), "Fire", 1);
  Spell(ZVMakeID("HRb1"), "Heal", 7);
  Spell(ZVMakeID("XXz1"), "Odd", 2);
  VehicleRec* hero = Hero();
  for (const char* s : {"WRa1", "HRb1", "XXz1", "QQq1"})  // the last one is not described
    hero->GetKnownSpells().push_back({ZVMakeID(s[0], s[1], s[2], s[3]), 0, 0});
  ASSERT_NE(Open<HeroSpellsController>(hero, kSpellsPanel), nullptr);
  EXPECT_EQ(Lines(8730), (std::vector<std::string>{"Fire", "Odd"}));
  // Odd is listed with icon number -1: a spell without a picture keeps its line.
  EXPECT_EQ(LineIcons(8730), (std::vector<Icon>{{ZVMakeID("INTn"), 1001}, {ZVMakeID("INTn"), -1}}));
  EXPECT_EQ(view->FindID(8730)->GetSubItemFixedHeight(), 26);
  EXPECT_TRUE(Disabled(4004));

  // The level rises: a tick not on the 500 leaves the list, one on it
  // brings the spell in.
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 7);
  // 750 leaves a remainder of 250 when divided by 500, so the list stays at two lines; 1000 leaves
  // none and the list is read again. Heal then appears between the other two, not at the end.
  NotifyPlayer(0, ATTRIB_SC_FRAME_TICK, 750);
  EXPECT_EQ(Lines(8730).size(), 2u);
  NotifyPlayer(0, ATTRIB_SC_FRAME_TICK, 1000);
  EXPECT_EQ(Lines(8730), (std::vector<std::string>{"Fire", "Heal", "Odd"}));

  // A level change brings it in at once.
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 5);
  // 1050 is off the 500 again, so Heal is still listed although the level has already dropped to
  // 5. The level notice that follows takes it out without waiting for a tick.
  NotifyPlayer(0, ATTRIB_SC_FRAME_TICK, 1050);
  EXPECT_EQ(Lines(8730).size(), 3u);
  Notify(hero, ATTRIB_ExperienceLevel, 5);
  EXPECT_EQ(Lines(8730).size(), 2u);
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 7);
  // At level 7 the spell that needs 7 is listed, so the limit includes the hero's own level.
  Notify(hero, ATTRIB_ExperienceLevel, 7);
  EXPECT_EQ(Lines(8730).size(), 3u);
}

TEST_F(HeroPanelTest, EnchantmentsOfKnownTypesAtEveryNotice) {
  VehicleRec* hero = Hero();
  Enchant(hero, ZVMakeID("WRb1"));
  Enchant(hero, ZVMakeID("ZZz9"));  // not an enchantment the panel knows
  ASSERT_NE(Open<HeroSpellsController>(hero, kSpellsPanel), nullptr);
  EXPECT_EQ(Lines(8731), (std::vector<std::string>{"Effect148"}));
  Enchant(hero, ZVMakeID("WRB2"));
  // The tick of 1050, which leaves the spell list alone, is enough for the enchantments: their
  // list is renewed without regard to the 500.
  NotifyPlayer(0, ATTRIB_SC_FRAME_TICK, 1050);
  EXPECT_EQ(Lines(8731), (std::vector<std::string>{"Effect148", "Effect158"}));
  // The two icons share the number 1002 but come from different sets, INTn for WRb1 and INTN for
  // WRB2. Identifiers that differ in letter case are different ones.
  EXPECT_EQ(LineIcons(8731), (std::vector<Icon>{{ZVMakeID("INTn"), 1002}, {ZVMakeID("INTN"), 1002}}));
}

// Without a child list of enchantments the list empties and keeps the
// layout it had.
TEST_F(HeroPanelTest, NoEnchantmentListLeavesAnEmptyListAsLaidOut) {
  VehicleRec* hero = Hero();
  ASSERT_NE(Open<HeroSpellsController>(hero, kSpellsPanel), nullptr);
  ZVDialogItem* list = view->FindID(8731);
  EXPECT_EQ(list->GetSubItemCount(), 0);
  // Height 13 and the stale line are planted by hand. The notice has to remove the line, and a
  // fresh layout would be noticed because it would overwrite the 13.
  list->SetSubItemFixedHeight(13);
  view->InsertSubItem(8731, -1, "stale");
  Notify(hero, ATTRIB_HP, 30);
  EXPECT_EQ(list->GetSubItemCount(), 0);
  EXPECT_EQ(list->GetSubItemFixedHeight(), 13);
}

// Every tab opens its panel for the hero and closes the one pressed.
TEST_F(HeroPanelTest, TabsOpenTheOtherPanels) {
  struct Case {
    uint32_t from;
    int32_t item;
    uint32_t opens;
  };
  // A panel's own tab is missing from its rows because it is disabled there: 4006 on the attribute
  // panel, 4002 on the items panel, 4004 on the spells panel.
  const Case cases[] = {
      {kHeroPanel, 4002, kItemsPanel},   {kHeroPanel, 4004, kSpellsPanel},   {kHeroPanel, 4006, kAttribPanel},
      {kHeroPanel, 8028, ZVMakeID("KQ94")}, {kAttribPanel, 4002, kItemsPanel}, {kAttribPanel, 4004, kSpellsPanel},
      {kAttribPanel, 8004, kHeroPanel},  {kItemsPanel, 4004, kSpellsPanel},  {kItemsPanel, 4006, kAttribPanel},
      {kItemsPanel, 8004, kHeroPanel},
      {kSpellsPanel, 4002, kItemsPanel}, {kSpellsPanel, 4006, kAttribPanel}, {kSpellsPanel, 8004, kHeroPanel},
  };
  VehicleRec* hero = Hero();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    DialogView* panel = Controller()->CreateDialogView(c.from, hero, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    ASSERT_NE(panel, nullptr);
    Controller()->ButtonPressed(panel, c.item);
    EXPECT_FALSE(IsOpen(panel));
    // The last request must be the target panel, and it must carry the same hero, so the tab hands
    // its unit on.
    EXPECT_EQ(Requested().back(), c.opens);
    EXPECT_EQ(OpenRequests().back().unit, hero);
    Controller()->DeleteAllDialogs();
  }
}
