// The guild panels on the real toolkit: the war guild's offers beside the
// temples and its call to arms, the rangers' camp move, the wizards'
// guild, the temple of Krolm; and, on the executing side, that a priced
// action is paid once, when it happens, and never refunded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed_recorder.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_cursormodes.h"
#include "guildpanels_fixture.h"
#include "playerresourcemessage.h"

namespace {

using namespace gptest;

constexpr int32_t kGuildActionType = 1010;

std::string TipOf(DialogController* panel, int32_t item) {
  ZVString text;
  panel->GetTooltip(item, -1, text);
  return text.data() != nullptr ? std::string(text.data(), text.length()) : "";
}

// ---- war guild

// What the guild offers follows the player's standing temples; the count
// frames follow the temples or the members of the extra types.
TEST_F(GuildPanelTest, TheWarGuildOffersFollowTheStandingTemples) {
  SetInGameString(17, "Hire a %s");
  SetGold(0, 5000);
  struct Case {
    const char* what;
    std::vector<uint32_t> temples;  // of player 0, standing
    uint32_t otherTemple;           // another player's, or one going up (0: none)
    bool otherUnbuilt;
    uint32_t extraMember;  // a member of that type (0: none)
    int32_t main;          // 5001 or 8910
    const char* mainText;
    bool fervusOffer, duarosOffer;
    const char* extraCost;  // 5970, "" when hidden
    int32_t frame;          // 7950, 7960 or 0
  };
  const Case cases[] = {
      {"none", {}, 0, false, 0, 5001, "Hire a Warrior", false, false, "", 0},
      {"another player's", {}, kFervus, false, 0, 5001, "Hire a Warrior", false, false, "", 0},
      {"going up", {}, kFervus, true, 0, 5001, "Hire a Warrior", false, false, "", 0},
      {"fervus", {kFervus}, 0, false, 0, 8910, "Warrior", true, false, "160", 7950},
      {"duaros", {kDuaros}, 0, false, 0, 8910, "Warrior", false, true, "140", 7950},
      {"both", {kFervus, kDuaros}, 0, false, 0, 8910, "Warrior", true, false, "160", 7960},
      {"a cultist, no temple", {}, 0, false, kFervusHero, 5001, "Hire a Warrior", false, false, "", 7950},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GSUnit* guild = Standing(kWarGuild);
    Member(guild, kWarrior);
    Member(guild, kWarrior);
    if (c.extraMember != 0) Member(guild, c.extraMember);
    ASSERT_NE(Open<WarGuildController>(guild, kWarID), nullptr);
    std::vector<GSUnit*> temples;
    // The temples come after the panel opened: the notice refreshes it.
    for (uint32_t type : c.temples) temples.push_back(Standing(type));
    if (c.otherTemple != 0) temples.push_back(Standing(c.otherTemple, c.otherUnbuilt ? 0 : 1, !c.otherUnbuilt));
    Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, 0);

    const int32_t other = c.main == 5001 ? 8910 : 5001;
    EXPECT_TRUE(Shown(c.main));
    EXPECT_FALSE(Disabled(c.main));
    EXPECT_FALSE(Shown(other));
    EXPECT_EQ(Text(c.main), c.mainText);
    EXPECT_EQ(Text(8017), "120");
    EXPECT_EQ(Shown(5000), c.fervusOffer);
    if (c.fervusOffer) { EXPECT_EQ(Text(5000), "S18"); }
    EXPECT_EQ(Shown(8008), c.duarosOffer);
    if (c.duarosOffer) { EXPECT_EQ(Text(8008), "Healer"); }
    EXPECT_EQ(Shown(5970), *c.extraCost != '\0');
    if (*c.extraCost != '\0') { EXPECT_EQ(Text(5970), c.extraCost); }
    EXPECT_EQ(Text(7949), "2");
    EXPECT_EQ(Shown(7950), c.frame == 7950);
    EXPECT_EQ(Shown(7960), c.frame == 7960);
    EXPECT_EQ(Shown(7955), c.frame == 7950 && (c.fervusOffer || c.extraMember == kFervusHero));
    EXPECT_EQ(Shown(7956), c.frame == 7950 && c.duarosOffer);
    for (int32_t item : {7964, 7963}) EXPECT_EQ(Shown(item), c.frame == 7960) << item;
    Controller()->DeleteDialog(view);
    for (GSUnit* t : temples) t->Dealloc();
    guild->Dealloc();
  }
}

// The recruit buttons send the recruit of their type; a count button
// opens the member list.
TEST_F(GuildPanelTest, TheWarGuildButtonsRecruitTheirTypes) {
  Standing(kFervus);
  GSUnit* guild = Standing(kWarGuild);
  ASSERT_NE(Open<WarGuildController>(guild, kWarID), nullptr);
  Sent();
  for (int32_t item : {8910, 5000}) Controller()->ButtonPressed(view, item);
  std::vector<uint32_t> types;
  for (GSSentCommand& c : Sent()->Commands())
    if (auto* m = dynamic_cast<CreateVehicleMessage*>(c.message.get())) types.push_back(m->GetUnitType());
  EXPECT_EQ(types, (std::vector<uint32_t>{kWarrior, kFervusHero}));
  Controller()->ButtonPressed(view, 7954);
  ASSERT_FALSE(Requested().empty());
  EXPECT_EQ(Requested().back(), ZVMakeID("KQd1"));
}

TEST_F(GuildPanelTest, TheCallToArmsNeedsMembersAndTellsWhatItCosts) {
  FeedRecorder feed(0);
  SetGold(0, kAssemblyCost - 1);
  GSUnit* guild = Standing(kWarGuild);
  WarGuildController* panel = Open<WarGuildController>(guild, kWarID);
  ASSERT_NE(panel, nullptr);
  view->SetItemText(8009, "Call");
  EXPECT_TRUE(Disabled(8009));
  EXPECT_EQ(TipOf(panel, 8009), "S260");
  // Too poor: the price is red.
  EXPECT_EQ(sentTexts[4481], "\x01" "FF0000300");

  Member(guild, kWarrior);
  Controller()->ObjectChanged(guild->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_CHILD_CREATED, 0);
  EXPECT_FALSE(Disabled(8009));
  EXPECT_EQ(TipOf(panel, 8009), "Call for 300");

  // Without the gold a press says so and sends nothing.
  Sent();
  GS_ClearSeamCallLog();
  Controller()->ButtonPressed(view, 8009);
  EXPECT_TRUE(Sent()->Commands().empty());
  EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"FeedColorChange 1 0x8000FF00 0xFF", "FeedText S37\r"}));
  SetGold(0, kAssemblyCost);
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, kAssemblyCost);
  EXPECT_EQ(sentTexts[4481], "300");
}

// Two presses before their frame both pass the panel; the execution pays
// for one assembly and refuses the other.
TEST_F(GuildPanelTest, TwoCallsToArmsInOneFrameRunOneAssembly) {
  FeedRecorder feed(0);
  SetGold(0, kAssemblyCost);
  GSUnit* guild = Standing(kWarGuild);
  Member(guild, kWarrior);
  ASSERT_NE(Open<WarGuildController>(guild, kWarID), nullptr);
  Sent();
  Controller()->ButtonPressed(view, 8009);
  Controller()->ButtonPressed(view, 8009);
  EXPECT_EQ(Sent()->Types(), (std::vector<int32_t>{kGuildActionType, kGuildActionType}));
  GS_ClearSeamCallLog();
  ExecuteAs(0);
  EXPECT_EQ(sRuns, 1);
  EXPECT_EQ(Gold(0), 0);
  EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"FeedColorChange 1 0x8000FF00 0xFF", "FeedText S37\r"}));
}

// ---- rangers' guild

// The camp move is armed without a charge, restarted for free, paid once
// when the move executes, and nothing is given back when it is dropped.
TEST_F(GuildPanelTest, TheCampMoveIsPaidOnceWhenItHappens) {
  FeedRecorder feed(0);
  SetGold(0, kMoveCampCost);
  GSGameView* main = MainView();
  GS_Cursor* cursor = GS_Cursor::Instance();
  GSUnit* guild = Standing(kRangers);
  RangersGuild_Controller* panel = Open<RangersGuild_Controller>(guild, kRangersID);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Text(4485), "150");
  Sent();
  GS_ClearSeamCallLog();
  Controller()->ButtonPressed(view, 8009);
  EXPECT_EQ(main->GetCursorType(), ZVMakeID("Move"));
  EXPECT_EQ(cursor->GetCost(), kMoveCampCost);
  EXPECT_EQ(cursor->GetTargetUnitID(), static_cast<int32_t>(guild->GetID()));
  EXPECT_TRUE(Sent()->Commands().empty());
  // No recruit meanwhile.
  EXPECT_EQ(Text(8008), "S279");
  EXPECT_TRUE(Disabled(8008));
  // A second press restarts the placement, free, even when poor now.
  SetGold(0, 0);
  Controller()->ButtonPressed(view, 8009);
  EXPECT_EQ(cursor->GetTargetUnitID(), static_cast<int32_t>(guild->GetID()));
  EXPECT_TRUE(Sent()->Commands().empty());
  EXPECT_TRUE(GS_SeamCallLog().empty());

  // The site chosen: the cursor mode sends the move; it is paid there.
  SetGold(0, kMoveCampCost + 10);
  SendGuildAction(0, static_cast<int32_t>(guild->GetID()), ZVPoint{420, 300});
  ExecuteAs(0);
  EXPECT_EQ(Gold(0), 10);
  EXPECT_EQ(sRuns, 2);  // the rangers kicked out, the camp moved

  // Closing the panel, or a right press, before a site is chosen sends
  // nothing: no refund.
  Controller()->ButtonPressed(view, 8009);
  Controller()->DeleteDialog(view);
  EXPECT_TRUE(Sent()->Commands().empty());
  ASSERT_NE(Open<RangersGuild_Controller>(guild, kRangersID), nullptr);
  Controller()->ButtonPressed(view, 8009);
  cursor->SetToTemplate(ZVMakeID("Move"), false);
  Press(300, 200, 2);
  EXPECT_EQ(CheckMoveRangersCamp(main), 1);
  EXPECT_EQ(cursor->GetTargetUnitID(), 0);
  EXPECT_TRUE(Sent()->Commands().empty());
  EXPECT_EQ(Gold(0), 10);

  // Nor could a bundle earn it back.
  SendPlayerResourceMessage(0, ATTRIB_TotalGold, kMoveCampCost, 0);
  ExecuteAs(0);
  EXPECT_EQ(Gold(0), 10);
}

// The camp move refused at the press: a ruined guild, too little gold.
TEST_F(GuildPanelTest, ACampMoveTheGuildCannotMakeIsRefused) {
  FeedRecorder feed(0);
  MainView();
  struct Case {
    int32_t hp, gold;
    const char* told;
  };
  for (const Case& c : {Case{-1, 5000, "FeedText S39\r"}, Case{40, kMoveCampCost - 1, "FeedText S38\r"}}) {
    SCOPED_TRACE(c.told);
    GSUnit* guild = Standing(kRangers);
    guild->Attributes().Insert(ATTRIB_HP, c.hp);
    SetGold(0, c.gold);
    ASSERT_NE(Open<RangersGuild_Controller>(guild, kRangersID), nullptr);
    Sent();
    GS_ClearSeamCallLog();
    Controller()->ButtonPressed(view, 8009);
    EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"FeedColorChange 1 0x8000FF00 0xFF", c.told}));
    EXPECT_NE(MainView()->GetCursorType(), ZVMakeID("Move"));
    EXPECT_TRUE(Sent()->Commands().empty());
    Controller()->DeleteDialog(view);
  }
}

// ---- wizards' guild

TEST_F(GuildPanelTest, TheWizardsGuildShowsItsLevelAndTheSuperCharge) {
  SetInGameString(191, "Level %d items");
  GSUnit* palace = Standing(bptest::kPalace);
  struct Case {
    uint32_t type;
    bool built;
    int32_t active;
    const char* level;
    bool bar;
  };
  const Case cases[] = {
      {bptest::kWizards2, true, 1, "Level 2 items", true},
      {bptest::kWizards1, true, 0, "Level 1 items", false},
      {bptest::kWizards1, false, 1, "Level 1 items", false},
  };
  gGameSyncTick = 700;
  palace->Attributes().Insert(ATTRIB_SuperChargeBeginTime, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    palace->Attributes().Insert(ATTRIB_SuperChargeActive, c.active);
    GSUnit* guild = Standing(c.type, 0, c.built);
    ASSERT_NE(Open<WizardsGuildController>(guild, kWizardsID), nullptr);
    EXPECT_EQ(Text(17), c.level);
    EXPECT_EQ(Shown(8201), c.bar);
    EXPECT_EQ(Shown(8826), c.bar);
    if (c.bar) {
      EXPECT_EQ(LastBar(8201), (bptest::Bar{7, 300, 0, 900}));
      gGameSyncTick = 750;
      Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, 750);
      EXPECT_EQ(LastBar(8201), (bptest::Bar{7, 350, 0, 900}));
    }
    Controller()->DeleteDialog(view);
  }
}

// ---- rogues' guild

// The extortion shows the player's share from the guild's scripts; a press
// tells the split and sends the extortion, which costs nothing.
TEST_F(GuildPanelTest, TheExtortionShowsTheShareAndSendsTheAction) {
  FeedRecorder feed(0);
  SetInGameString(193, "Collect %d");
  SetInGameString(194, "Took %d, kept %d");
  SetInGameString(327, "%d for you, %d for them");
  GSUnit* guild = Standing(kRogues);
  RoguesGuild_Controller* panel = OpenAs<RoguesGuild_Controller>(guild);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Text(8009), "Collect 60");
  EXPECT_FALSE(Disabled(8009));
  EXPECT_EQ(TipOf(panel, 8009), "60 for you, 30 for them");
  Sent();
  GS_ClearSeamCallLog();
  Controller()->ButtonPressed(view, 8009);
  EXPECT_EQ(GS_SeamCallLog(),
            (std::vector<std::string>{"FeedColorChange 1 0x8000FF00 0xFF", "FeedText Took 60, kept 30\r"}));
  const std::vector<GSSentCommand> sent = Sent()->Commands();
  ASSERT_EQ(sent.size(), 1u);
  auto* m = dynamic_cast<GuildActionMessage*>(sent[0].message.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetCode(), 2);
  EXPECT_EQ(m->GetUnitID(), guild->GetID());
}

// ---- temple of Krolm

// Without a palace the temple offers no rage; with one the press sends the
// rage alone, which its execution pays.
TEST_F(GuildPanelTest, TheRageNeedsAPalaceAndIsPaidWhenItHappens) {
  FeedRecorder feed(0);
  SetGold(0, kRageCost);
  GSUnit* temple = Standing(kKrolm);
  ASSERT_NE(OpenAs<TempleToKrolm_Controller>(temple), nullptr);
  for (int32_t item : {8009, 4484, 8201, 8826}) EXPECT_FALSE(Shown(item)) << item;
  Sent();
  Controller()->ButtonPressed(view, 8009);
  EXPECT_TRUE(Sent()->Commands().empty());
  Controller()->DeleteDialog(view);

  Standing(bptest::kPalace);
  Unit(1, bptest::kRecruit, 0, "Hero", {150, 150});
  ASSERT_NE(OpenAs<TempleToKrolm_Controller>(temple), nullptr);
  EXPECT_TRUE(Shown(8009));
  EXPECT_FALSE(Disabled(8009));
  EXPECT_EQ(Text(4484), "200");
  Controller()->ButtonPressed(view, 8009);
  EXPECT_EQ(Sent()->Types(), std::vector<int32_t>{kGuildActionType});
  EXPECT_TRUE(Disabled(8009));
  EXPECT_EQ(Gold(0), kRageCost);
  ExecuteAs(0);
  EXPECT_EQ(Gold(0), 0);
  EXPECT_EQ(sRuns, 1);
}

}  // namespace
