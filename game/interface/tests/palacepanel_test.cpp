// The palace and wizards' tower panels: the henchmen counts, the palace's
// dialogs and its hero-dependent upgrade, the tower's enchantment.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buildingpanel_fixture.h"
#include "game_level.h"
#include "gs_commandmessages.h"

namespace {

using namespace bptest;

// The three counts come from the palace's script object when the panel opens. The second half
// takes that object away and checks that a later change leaves the shown texts alone.
TEST_F(BuildingPanelTest, ThePalaceShowsTheHenchmenTheScriptSupports) {
  GSUnit* palace = Standing(kPalace);
  ASSERT_NE(Open<PalaceController>(palace, kPalaceID), nullptr);
  EXPECT_EQ(Text(14), "3");
  EXPECT_EQ(Text(13), "5");
  EXPECT_EQ(Text(12), "2");

  // A palace that lost its script object has nobody to ask: the counts
  // stay as they are.
  for (int32_t item : {12, 13, 14}) view->SetItemText(item, "7");
  // The 7s differ from the 3, 5 and 2 shown before, so a refresh that wrote any count, even an old
  // one, would show up below.
  palace->SetAgentID(0);
  Controller()->ObjectChanged(palace->GetID(), STATE_CHANGE_UNIT, ATTRIB_CurrentStageBuilt, 1);
  for (int32_t item : {12, 13, 14}) EXPECT_EQ(Text(item), "7") << item;
}

// The upgrade button 8007 needs one living hero of player 0, and exactly one stands here. The gold
// is set high so that the price is not what disables the button.
TEST_F(BuildingPanelTest, OnlyAGravestoneOfThePalacePlayersOwnUnitRefreshesItsUpgrade) {
  SetGold(0, 5000);
  GSUnit* palace = Standing(kPalace);
  palace->Attributes().Insert(ATTRIB_Upgrade_HerosNeeded, 1);
  GSUnit* hero = Unit(1, kRecruit, 0, "Hero", {100, 100});
  GSUnit* theirs = Unit(1, kRecruit, 1, "Hero", {140, 100});
  ASSERT_NE(Open<PalaceController>(palace, kPalaceID), nullptr);
  ASSERT_FALSE(Disabled(8007));

  // Both heroes die before any notice is sent, so player 0's count is already below the one needed
  // while the button is still enabled. A refresh on either of the first two notices would
  // therefore disable it too early and fail the test.
  hero->MarkAsDead();
  theirs->MarkAsDead();
  // A unit the level no longer has, then another player's hero: nothing.
  Controller()->ObjectChanged(0x7FFFFF0u, STATE_CHANGE_UNIT, ATTRIB_SC_BECAME_GRAVESTONE, 0);
  EXPECT_FALSE(Disabled(8007));
  Controller()->ObjectChanged(theirs->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_BECAME_GRAVESTONE, 0);
  EXPECT_FALSE(Disabled(8007));
  // The palace player's own hero: its last living hero is gone.
  Controller()->ObjectChanged(hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_BECAME_GRAVESTONE, 0);
  EXPECT_TRUE(Disabled(8007));
}

TEST_F(BuildingPanelTest, ThePalaceOpensTheKingdomsDialogsInItsPlace) {
  GSUnit* palace = Standing(kPalace);
  const std::pair<int32_t, uint32_t> presses[] = {{7, ZVMakeID("KQ40")},
                                                  {9, ZVMakeID("KQc2")},
                                                  {5001, ZVMakeID("KQ41")},
                                                  {5002, ZVMakeID("KQ03")},
                                                  {5003, ZVMakeID("KQ85")}};
  // Each press closes the panel, so every round opens a new one.
  for (const auto& [item, dialog] : presses) {
    SCOPED_TRACE(item);
    ASSERT_NE(Open<PalaceController>(palace, kPalaceID), nullptr);
    // Cleared after the panel is open, so that the single request counted below can only come from
    // the press.
    Controller()->mOpenRequests.clear();
    Controller()->ButtonPressed(view, item);
    ASSERT_EQ(OpenRequests().size(), 1u);
    EXPECT_EQ(OpenRequests()[0], (GSDialogRequest{dialog, palace, DialogViewManager::CREATE_VIEW_NORMAL, 0}));
    EXPECT_FALSE(IsOpen(view));
  }
}

// Goal 3 withdraws the offer even with the right guild and enough gold. Too little gold does not:
// one coin short, the button stays and only the cost text changes.
TEST_F(BuildingPanelTest, TheTowerOffersItsEnchantmentOnlyWithALevelTwoWizardsGuild) {
  struct Case {
    const char* name;
    int32_t goal;
    uint32_t wizards;  // the player's wizards' guild, 0: none
    int32_t gold;
    bool offered;
    const char* cost;
  };
  // The literal is split because a hex escape takes every hex digit that follows it; written as
  // one string, the F's and zeros would become part of the escape.
  const std::string red = "\x01" "FF0000";
  const Case cases[] = {
      {"goal 3", 3, kWizards2, 1000, false, ""},
      {"no guild", 0, 0, 1000, false, ""},
      {"level 1", 0, kWizards1, 1000, false, ""},
      {"level 2", 0, kWizards2, kEnchantCost, true, "250"},
      {"level 2, poor", 0, kWizards2, kEnchantCost - 1, true, "red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level->SetGoal(c.goal);
    SetGold(0, c.gold);
    GSUnit* guild = c.wizards != 0 ? Standing(c.wizards) : nullptr;
    GSUnit* tower = Standing(kTower);
    ASSERT_NE(Open<WizardsTower_Controller>(tower, kTowerID), nullptr);
    EXPECT_EQ(Shown(5001), c.offered);
    EXPECT_EQ(Shown(5772), c.offered);
    EXPECT_FALSE(Shown(8202));
    EXPECT_FALSE(Shown(8723));
    if (c.offered) {
      // "red" in the table is only a marker: the text expected then is the colour prefix followed
      // by 250.
      EXPECT_EQ(sentTexts[5772], std::string(c.cost) == "red" ? red + "250" : c.cost);
    }
    Controller()->DeleteDialog(view);
    // The level is shared by all rows, so without this the level 2 guild of the first row would
    // still count in the "no guild" row.
    if (guild != nullptr) guild->SetAgentID(0);  // a ruin counts for nothing
  }

  // The guild's upgrade reaches an open panel as a change of the player's
  // building types.
  level->SetGoal(0);
  GSUnit* guild = Standing(kWizards1);
  ASSERT_NE(Open<WizardsTower_Controller>(Standing(kTower), kTowerID), nullptr);
  EXPECT_FALSE(Shown(5001));
  // The upgrade is played as a swap: the level 1 guild stops counting and a level 2 guild is put
  // up before the panel is notified.
  guild->SetAgentID(0);
  Standing(kWizards2);
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, 0);
  EXPECT_TRUE(Shown(5001));
  EXPECT_TRUE(Shown(5772));
}

TEST_F(BuildingPanelTest, AnEnchantedTowerShowsItsBarMovingWithTheFrames) {
  GSUnit* tower = Standing(kTower);
  tower->Attributes().Insert(ATTRIB_EnchantmentLevel, 1);
  // The bar treats this attribute as the tick at which the enchantment began: at tick 2500 it
  // shows 2500 - 1000 = 1500, and at 2550 it shows 1550.
  tower->Attributes().Insert(ATTRIB_EnchantDuration, 1000);
  gGameSyncTick = 2500;
  ASSERT_NE(Open<WizardsTower_Controller>(tower, kTowerID), nullptr);
  EXPECT_EQ(LastBar(8202), (Bar{7, 1500, 0, kEnchantDuration}));
  EXPECT_TRUE(Shown(8202));
  EXPECT_TRUE(Shown(8723));
  EXPECT_FALSE(Shown(5001));
  EXPECT_FALSE(Shown(5772));
  gGameSyncTick = 2550;
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, 2550);
  EXPECT_EQ(LastBar(8202), (Bar{7, 1550, 0, kEnchantDuration}));
}

TEST_F(BuildingPanelTest, TheEnchantButtonSendsActionFourAtTheTowerAndSpellsOpenInItsPlace) {
  Standing(kWizards2);
  GSUnit* tower = Standing(kTower);
  ASSERT_NE(Open<WizardsTower_Controller>(tower, kTowerID), nullptr);
  Sent();
  Controller()->ButtonPressed(view, 5001);
  const std::vector<GSSentCommand> sent = Sent()->Commands();
  ASSERT_EQ(sent.size(), 1u);
  // The cast gives null for any other message type, so the check below must come before the fields
  // are read.
  auto* m = dynamic_cast<GuildActionMessage*>(sent[0].message.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetCode(), 4);
  EXPECT_EQ(m->GetUnitID(), tower->GetID());
  EXPECT_EQ(m->GetPos(), tower->GetPos2D());
  // Enchanting leaves the panel open, unlike the spells button 8009 below, whose dialog replaces
  // it.
  EXPECT_TRUE(IsOpen(view));

  Controller()->mOpenRequests.clear();
  Controller()->ButtonPressed(view, 8009);
  ASSERT_EQ(Requested(), std::vector<uint32_t>{ZVMakeID("KQ66")});
  EXPECT_FALSE(IsOpen(view));
}

}  // namespace
