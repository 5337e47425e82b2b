// The guardhouse, blacksmith and marketplace panels: the research button
// and bar, the blacksmith's grades and the market day.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_messagemanager.h"
#include "research_fixture.h"

namespace {

using namespace rstest;

// The tests set attributes on a building, open its panel and check which items show. Research
// passes through three states: the button 8851 while nothing runs, an empty bar 4500 once the
// order is sent, and a moving bar with the name in 4501 while it runs. The marketplace's day works
// alike, with the button 8200 giving way to the bar 8201 and item 8826. Bars are compared as whole
// records whose second value is the ticks elapsed and whose last is the full length. After
// opening, a panel follows only the changes handed to ObjectChanged, so each attribute is written
// before its notice is sent.
TEST_F(ResearchTest, TheResearchButtonIsOfferedEnabledOnlyToAnIntactBuildingWithResearchLeft) {
  struct Case {
    const char* name;
    uint32_t type;
    int32_t open;  // ATTRIB_ResearchNotCompleted
    bool damaged, stageBuilt;
    bool shown, disabled;
    // Null only in the row whose button is hidden, where no tooltip is asked for.
    const char* tooltip;
  };
  // With nothing left to research, a type that can still be upgraded keeps a disabled button,
  // while one that cannot loses it. Damage or a stage going up disables the button even with
  // research left, and the stage gives the same text S188 as having nothing left.
  const Case cases[] = {
      {"research left", kSmith1, 1, false, true, true, false, "S187"},
      {"nothing left, an upgrade type", kSmith1, 0, false, true, true, true, "S188"},
      {"nothing left, no upgrade type", kGuard2, 0, false, true, false, false, nullptr},
      {"research left, damaged", kGuard2, 1, true, true, true, true, "S243"},
      {"research left, stage going up", kSmith1, 1, false, false, true, true, "S188"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GSUnit* b = Standing(c.type, 0, true, c.stageBuilt);
    b->Attributes().Insert(ATTRIB_ResearchNotCompleted, c.open);
    if (c.damaged) b->Attributes().Insert(ATTRIB_HP, 10);
    auto* panel = Open<Base_ResearchedBuildingController>(b, c.type == kGuard2 ? kGuardPanelID : kSmithPanelID);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Shown(8851), c.shown);
    // No research was sent or is running in these rows, so the bar and its text stay hidden even
    // where the button is disabled.
    EXPECT_FALSE(Shown(4500));
    EXPECT_FALSE(Shown(4501));
    if (c.shown) {
      EXPECT_EQ(Disabled(8851), c.disabled);
      ZVString text;
      if (c.disabled) view->SetItemText(8851, "tip");  // a tooltip starts from the item's text
      EXPECT_NE(panel->GetTooltip(8851, -1, text), 0);
      EXPECT_EQ(std::string(text.data() != nullptr ? text.data() : ""), c.tooltip);
    }
    Controller()->DeleteDialog(view);
  }
}

TEST_F(ResearchTest, ASentResearchShowsAnEmptyBarAndNoButtonUntilItRuns) {
  GSUnit* smith = Standing(kSmith1);
  smith->Attributes().Insert(ATTRIB_ResearchNotCompleted, 1);
  GSMessageManager& m = *GSMessageManager::Instance();
  m.InitMessageManager();
  m.SetLevel(level.get());
  m.BeginFrame(1);
  SendUpgradeBuilding(level.get(), smith, 5000);
  // The order is queued but not carried out, and the smith has no ATTRIB_CurrentResearchItem yet.
  // The pending flag is all the panel can go by.
  ASSERT_EQ(m.GetPendingOrderFlags(smith->GetID()), 1u);
  ASSERT_NE(Open<BlacksmithController>(smith, kSmithPanelID), nullptr);
  EXPECT_EQ(LastBar(4500), (Bar{7, 0, 0, 0}));
  EXPECT_TRUE(Shown(4500));
  // No item is named on the smith yet, so the bar stands without its text.
  EXPECT_FALSE(Shown(4501));
  EXPECT_FALSE(Shown(8851));
  // The dialog goes before the message manager it was opened with, and the instance is deleted so
  // that the pending order does not reach a later test.
  Controller()->DeleteDialog(view);
  m.CleanUpMessageManager();
  GSMessageManager::DeleteInstance();
}

TEST_F(ResearchTest, ARunningResearchIsNamedAndItsBarMovesWithTheFrames) {
  GSUnit* smith = Standing(kSmith1);
  ZVAttribList& a = smith->Attributes();
  a.Insert(ATTRIB_ResearchNotCompleted, 1);
  a.Insert(ATTRIB_CurrentResearchItem, 5000);
  a.Insert(ATTRIB_ButtonStartTime, 1000);
  a.Insert(ATTRIB_ButtonDelayTime, 3000);
  gGameSyncTick = 2500;
  ASSERT_NE(Open<BlacksmithController>(smith, kSmithPanelID), nullptr);
  // Elapsed is the current tick less the start, 2500 - 1000 = 1500, out of the delay of 3000.
  EXPECT_EQ(LastBar(4500), (Bar{7, 1500, 0, 3000}));
  EXPECT_TRUE(Shown(4500));
  EXPECT_EQ(Text(4501), "Researching S195");
  EXPECT_FALSE(Shown(8851));
  gGameSyncTick = 2550;
  // A new frame reaches the panel as a change of the player's ATTRIB_SC_FRAME_TICK, and the bar
  // moves on to 2550 - 1000 = 1550.
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, 2550);
  EXPECT_EQ(LastBar(4500), (Bar{7, 1550, 0, 3000}));

  // Its end brings the button back.
  a.Insert(ATTRIB_ButtonDelayTime, 0);
  Controller()->ObjectChanged(smith->GetID(), STATE_CHANGE_UNIT, ATTRIB_ButtonDelayTime, 0);
  EXPECT_FALSE(Shown(4500));
  EXPECT_TRUE(Shown(8851));
}

TEST_F(ResearchTest, EachPanelOpensItsOwnResearchDialogInItsPlace) {
  const struct {
    uint32_t type, panel, research;
  } cases[] = {{kGuard2, kGuardPanelID, kGuardResearchID},
               {kSmith1, kSmithPanelID, kSmithResearchID},
               {kMarket1, kMarketPanelID, kMarketResearchID}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.research);
    GSUnit* b = Standing(c.type);
    b->Attributes().Insert(ATTRIB_ResearchNotCompleted, 1);
    // All three are opened through the shared base class, so the research dialog requested below
    // depends on the building's own panel and not on the type named here.
    ASSERT_NE(Open<Base_ResearchedBuildingController>(b, c.panel), nullptr);
    Controller()->mOpenRequests.clear();
    Controller()->ButtonPressed(view, 8851);
    EXPECT_EQ(Requested(), std::vector<uint32_t>{c.research});
    // The panel closes at the press itself; the research dialog is so far only requested.
    EXPECT_FALSE(IsOpen(view));
    Controller()->DeleteAllDialogs();
  }
}

TEST_F(ResearchTest, TheBlacksmithShowsTheGradesItsResearchReached) {
  GSUnit* smith = Standing(kSmith3);
  ASSERT_NE(Open<BlacksmithController>(smith, kSmithPanelID), nullptr);
  for (int32_t item : {7004, 20, 7005, 4001}) EXPECT_FALSE(Shown(item)) << item;

  // The grade is one less than the highest level reached, and gaps do not matter: WeaponLevel_3
  // alone gives 2. Adding WeaponLevel_2 later must not pull it down again, and ArmorLevel_4 lifts
  // the armour from 1 to 3 without ArmorLevel_3.
  const struct {
    uint32_t attribute;
    int32_t weapon, armour;  // grades after it, 0 hidden
  } steps[] = {{ATTRIB_ResearchWeaponLevel_3, 2, 0},
               {ATTRIB_ResearchArmorLevel_2, 2, 1},
               {ATTRIB_ResearchWeaponLevel_2, 2, 1},
               {ATTRIB_ResearchArmorLevel_4, 2, 3}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << s.attribute);
    // Attributes pile up on the same smith from step to step, so the order of the rows is part of
    // the test.
    smith->Attributes().Insert(s.attribute, 1);
    Controller()->ObjectChanged(smith->GetID(), STATE_CHANGE_UNIT, s.attribute, 1);
    const struct {
      int32_t grade, picture, text;
    } shows[] = {{s.weapon, 7004, 20}, {s.armour, 7005, 4001}};
    for (const auto& g : shows) {
      EXPECT_EQ(Shown(g.picture), g.grade != 0) << g.picture;
      EXPECT_EQ(Shown(g.text), g.grade != 0) << g.text;
      // A hidden grade has no picture or text worth comparing.
      if (g.grade == 0) continue;
      EXPECT_EQ(Image(g.picture).second, g.grade);
      EXPECT_EQ(Text(g.text), "Grade " + std::to_string(g.grade));
    }
  }
}

TEST_F(ResearchTest, TheMarketDayIsOfferedOnceResearchedAndRunsItsBar) {
  GSUnit* market = Standing(kMarket1);
  ASSERT_NE(Open<MarketplaceController>(market, kMarketPanelID), nullptr);
  // Before the research not even a disabled button is offered.
  EXPECT_EQ(ShownOf({8200, 8201, 8826}), std::vector<int32_t>{});

  market->Attributes().Insert(ATTRIB_ResearchMarketDay, 1);
  Controller()->ObjectChanged(market->GetID(), STATE_CHANGE_UNIT, ATTRIB_ResearchMarketDay, 1);
  EXPECT_EQ(ShownOf({8200, 8201, 8826}), std::vector<int32_t>{8200});

  Sent();
  Controller()->ButtonPressed(view, 8200);
  const std::vector<GSSentCommand> sent = Sent()->Commands();
  ASSERT_EQ(sent.size(), 1u);
  auto* m = dynamic_cast<GuildActionMessage*>(sent[0].message.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetCode(), 10);
  EXPECT_EQ(m->GetUnitID(), market->GetID());
  // The message names the marketplace alone; its position stays at 0, 0.
  EXPECT_EQ(m->GetPos(), (ZVPoint{0, 0}));
  // Unlike the research button, this one leaves the panel open. The press only sends the command
  // and does not start the day.
  EXPECT_TRUE(IsOpen(view));

  // The command's execution starts the day.
  gGameSyncTick = 4000;
  // ATTRIB_MarketTime holds the tick at which the day began, not the time left: 4000 - 1000 gives
  // the 3000 elapsed in the bar below.
  market->Attributes().Insert(ATTRIB_MarketTime, 1000);
  Controller()->ObjectChanged(market->GetID(), STATE_CHANGE_UNIT, ATTRIB_MarketTime, 1000);
  EXPECT_EQ(ShownOf({8200, 8201, 8826}), (std::vector<int32_t>{8201, 8826}));
  EXPECT_EQ(LastBar(8201), (Bar{7, 3000, 0, kMarketDayDuration}));
  gGameSyncTick = 4050;
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, 4050);
  EXPECT_EQ(LastBar(8201), (Bar{7, 3050, 0, kMarketDayDuration}));

  // A start time of 0 means no day is running, so the bar goes and the button can be pressed for
  // another one.
  market->Attributes().Insert(ATTRIB_MarketTime, 0);
  Controller()->ObjectChanged(market->GetID(), STATE_CHANGE_UNIT, ATTRIB_MarketTime, 0);
  EXPECT_EQ(ShownOf({8200, 8201, 8826}), std::vector<int32_t>{8200});
}

TEST_F(ResearchTest, AMarketplaceGoingUpShowsNoMarketDay) {
  GSUnit* market = Standing(kMarket1, 0, false);
  // Both attributes are set on purpose: on a finished marketplace they would bring up the bar, so
  // only the unfinished building keeps the items hidden.
  market->Attributes().Insert(ATTRIB_ResearchMarketDay, 1);
  market->Attributes().Insert(ATTRIB_MarketTime, 1000);
  ASSERT_NE(Open<MarketplaceController>(market, kMarketPanelID), nullptr);
  EXPECT_EQ(ShownOf({8200, 8201, 8826}), std::vector<int32_t>{});
}

}  // namespace
