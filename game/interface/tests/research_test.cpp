// The research table and the research panel: which buttons a building
// offers, their prices and done marks, what a press sends, and when a
// building counts as having finished its research.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "feed_recorder.h"
#include "game_level.h"
#include "gs_commandmessages.h"
#include "gs_seamlog.h"
#include "log_capture.h"
#include "research_fixture.h"

namespace {

using namespace rstest;

// Each test puts up buildings through the fixture, writes research attributes straight onto them,
// and then either asks ResearchController's static functions or opens the research panel and reads
// its items back. An open panel learns of a change only through Controller()->ObjectChanged, so a
// test alters the attribute or the gold first and passes the notice on after. A row of the panel
// is three items that appear and vanish together: the button, the item 500 above it, and the item
// 1000 above it that carries the price or the done mark. The literal of kRed is split because a \x
// escape would otherwise swallow the hex digits after it.
const std::string kRed = "\x01" "FF0000";

TEST_F(ResearchTest, TheTableComesFromTheScriptsAndIsBuiltAgainAfterTheGame) {
  const RESEARCH_ENTRY* row = ResearchController::GetResearchEntry(5002);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->time, 4000);
  EXPECT_EQ(row->cost, 1500);
  EXPECT_EQ(row->requiredLevel, 2);
  EXPECT_EQ(row->nameString, 197);
  EXPECT_EQ(row->completionAttribute, ATTRIB_ResearchWeaponLevel_3);
  // The trading post's potions mark the marketplace's attribute.
  ASSERT_NE(ResearchController::GetResearchEntry(5050), nullptr);
  EXPECT_EQ(ResearchController::GetResearchEntry(5050)->completionAttribute, ATTRIB_ResearchHealingPotions);
  // The blacksmith's items end at 5005; an ID without a row gives null, not an empty entry.
  EXPECT_EQ(ResearchController::GetResearchEntry(5006), nullptr);
  EXPECT_EQ(ResearchController::ResearchTable().size(), 20u);

  // ResearchTable() shows the table as it is, while GetResearchEntry fills an empty one. The
  // emptiness check therefore has to come before the lookup.
  DeleteResearchMap();
  EXPECT_TRUE(ResearchController::ResearchTable().empty());
  EXPECT_NE(ResearchController::GetResearchEntry(5000), nullptr);
}

TEST_F(ResearchTest, PricesFallFivePercentPerLevelOfTheOwnersBestWizardsGuild) {
  GSUnit* smith = Researching(kSmith1);
  // Another player's guild lowers nothing.
  Standing(kWizards[2], 1);
  // The row with 999 pins the rounding: 95 percent is 949.05 and the price is 949. Cutting the
  // discount of 49.95 to 49 first would give 950.
  const struct {
    int32_t best, cost, price;
  } cases[] = {{0, 1000, 1000}, {1, 1000, 950}, {2, 1000, 900}, {3, 1000, 850}, {1, 999, 949}, {0, 0, 0}};
  GSUnit* guild = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.best << ", cost " << c.cost);
    // Without this the level 3 guild would still be the best one when the later level 1 row runs,
    // and 999 would fall to 849 instead of 949.
    if (guild != nullptr) guild->SetAgentID(0);  // a ruin counts for nothing
    guild = c.best > 0 ? Standing(kWizards[c.best - 1]) : nullptr;
    EXPECT_EQ(FigureResearchCost(c.cost, smith), c.price);
  }
  // A null building is allowed and leaves the cost as it is.
  EXPECT_EQ(FigureResearchCost(1000, nullptr), 1000);
}

TEST_F(ResearchTest, ALevelOfButtonsOpensWhenTheLevelBelowIsDoneAndTheBuildingReachesIt) {
  const std::vector<int32_t> all = {5000, 5001, 5002, 5003, 5004, 5005};
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint32_t> done;
    std::vector<int32_t> shown;
  };
  // Both conditions are needed. A level 2 smith with only the weapon item done stays at 5000 and
  // 5001, and the armour item opens 5002 and 5003. A level 3 smith with the same two done gets no
  // further, as level 2 is open but not finished.
  const Case cases[] = {
      {"level 1", kSmith1, {}, {5000, 5001}},
      {"level 1, its items done", kSmith1, {ATTRIB_ResearchWeaponLevel_2, ATTRIB_ResearchArmorLevel_2}, {5000, 5001}},
      {"level 2, one below done", kSmith2, {ATTRIB_ResearchWeaponLevel_2}, {5000, 5001}},
      {"level 2, both below done",
       kSmith2,
       {ATTRIB_ResearchWeaponLevel_2, ATTRIB_ResearchArmorLevel_2},
       {5000, 5001, 5002, 5003}},
      {"level 3, level 2 open", kSmith3, {ATTRIB_ResearchWeaponLevel_2, ATTRIB_ResearchArmorLevel_2},
       {5000, 5001, 5002, 5003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GSUnit* smith = Researching(c.type);
    for (uint32_t a : c.done) smith->Attributes().Insert(a, 1);
    ASSERT_NE(Open<ResearchController>(smith, kSmithResearchID), nullptr);
    // Runs over the whole family, not just the expected items, so a button shown too early fails
    // as well.
    for (int32_t item : all) {
      const bool shown = std::find(c.shown.begin(), c.shown.end(), item) != c.shown.end();
      EXPECT_EQ(Shown(item), shown) << item;
      EXPECT_EQ(Shown(item + 500), shown) << item + 500;
      EXPECT_EQ(Shown(item + 1000), shown) << item + 1000;
    }
    Controller()->DeleteDialog(view);
  }
}

TEST_F(ResearchTest, AResearchUnderWayHidesEveryOtherButton) {
  GSUnit* smith = Researching(kSmith2);
  Done(smith, {ATTRIB_ResearchWeaponLevel_2, ATTRIB_ResearchArmorLevel_2});
  // The attribute holds the item's ID, not its completion attribute; 0 stands for no research
  // under way.
  smith->Attributes().Insert(ATTRIB_CurrentResearchItem, 5002);
  ASSERT_NE(Open<ResearchController>(smith, kSmithResearchID), nullptr);
  // Level 1 is done and level 2 open, so all four rows would show if 5002 were not under way.
  EXPECT_EQ(ShownOf({5000, 5001, 5002, 5003, 5500, 5502, 6001, 6002}), (std::vector<int32_t>{5002, 5502, 6002}));
}

// The research ends as the game ends it: the completion attribute first,
// the item under research cleared after; the open panel then shows every
// row again, the done one with its mark.
TEST_F(ResearchTest, TheOtherButtonsComeBackWhenTheResearchUnderWayEnds) {
  GSUnit* smith = Researching(kSmith1);
  smith->Attributes().Insert(ATTRIB_CurrentResearchItem, 5000);
  ASSERT_NE(Open<ResearchController>(smith, kSmithResearchID), nullptr);
  EXPECT_EQ(ShownOf({5000, 5001, 6000, 6001}), (std::vector<int32_t>{5000, 6000}));
  Done(smith, {ATTRIB_ResearchWeaponLevel_2});
  Controller()->ObjectChanged(smith->GetID(), STATE_CHANGE_UNIT, ATTRIB_ResearchWeaponLevel_2, 1);
  // The completion attribute alone brings nothing back: ATTRIB_CurrentResearchItem still names
  // 5000, and that is what hides the other rows.
  EXPECT_EQ(ShownOf({5000, 5001, 6000, 6001}), (std::vector<int32_t>{5000, 6000}));
  smith->Attributes().Insert(ATTRIB_CurrentResearchItem, 0);
  Controller()->ObjectChanged(smith->GetID(), STATE_CHANGE_UNIT, ATTRIB_CurrentResearchItem, 0);
  EXPECT_EQ(ShownOf({5000, 5001, 6000, 6001}), (std::vector<int32_t>{5000, 5001, 6000, 6001}));
  EXPECT_TRUE(Disabled(5000));
  EXPECT_EQ(Image(6000).second, 1015);
}

TEST_F(ResearchTest, ADoneItemIsDisabledWithItsMarkAndTheOthersShowTheirPriceRedWhenTooDear) {
  SetGold(0, 999);
  GSUnit* smith = Researching(kSmith1);
  Done(smith, {ATTRIB_ResearchArmorLevel_2});
  ASSERT_NE(Open<ResearchController>(smith, kSmithResearchID), nullptr);
  // 5000 costs 1000: one short.
  EXPECT_FALSE(Disabled(5000));
  // A price out of reach only turns the text red. The button stays enabled, and it is the press
  // that gets refused.
  EXPECT_FALSE(Disabled(6000));
  EXPECT_EQ(sentTexts[6000], kRed + "1000");
  EXPECT_TRUE(Disabled(5001));
  EXPECT_TRUE(Disabled(6001));
  EXPECT_EQ(Image(6001), (std::pair<uint32_t, int32_t>{ZVMakeID("INBb"), 1015}));
  // The mark takes the place of the price, so no text may remain beside it.
  EXPECT_EQ(Text(6001), "");

  // The treasury's change reaches the open panel, and so does the
  // research's completion.
  SetGold(0, 1000);
  // For a player's change the first argument is the player's number, for a unit's change the
  // unit's ID.
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, 1000);
  // Gold equal to the price is enough, so 1000 against 1000 is no longer red.
  EXPECT_EQ(sentTexts[6000], "1000");
  SetGold(0, 10);
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, 10);
  EXPECT_EQ(sentTexts[6000], kRed + "1000");
  Done(smith, {ATTRIB_ResearchWeaponLevel_2});
  Controller()->ObjectChanged(smith->GetID(), STATE_CHANGE_UNIT, ATTRIB_ResearchWeaponLevel_2, 1);
  EXPECT_TRUE(Disabled(5000));
  EXPECT_EQ(Image(6000).second, 1015);
}

TEST_F(ResearchTest, TheLastCompletionAttributeRefreshesTheGuardhousePanelToo) {
  GSUnit* guard = Researching(kGuard2, kGuardPanelID);
  Done(guard, {ATTRIB_ResearchArrows});
  ASSERT_NE(Open<ResearchController>(guard, kGuardResearchID), nullptr);
  // The arrows alone leave 5021 open to a press; its own completion attribute, once passed on,
  // disables it.
  EXPECT_FALSE(Disabled(5021));
  Done(guard, {ATTRIB_ResearchGoodGuard});
  Controller()->ObjectChanged(guard->GetID(), STATE_CHANGE_UNIT, ATTRIB_ResearchGoodGuard, 1);
  EXPECT_TRUE(Disabled(5021));
}

TEST_F(ResearchTest, AStrayItemInTheButtonRangeIsSkippedAndLogged) {
  GSUnit* smith = Researching(kSmith1);
  // Has to exist before the panel opens, since the message is written while the buttons are set
  // up.
  LogCapture log;
  ASSERT_NE(Open<ResearchController>(smith, kSmithResearchID), nullptr);
  EXPECT_NE(log.Text().find("5099"), std::string::npos) << log.Text();
  EXPECT_TRUE(Shown(kStrayItem));
  EXPECT_TRUE(Shown(5000));
  // Asked for directly, it changes nothing either.
  ResearchController::SetupResearchButton(view, smith, kStrayItem);
  EXPECT_TRUE(Shown(kStrayItem));
}

TEST_F(ResearchTest, APressStartsTheResearchWhenTheTreasuryCanPayAndGoesBackToTheBuilding) {
  FeedRecorder feed(0);
  GSUnit* smith = Researching(kSmith1);
  Standing(kWizards[0]);  // 5000 then costs 950
  SetGold(0, 949);
  ASSERT_NE(Open<ResearchController>(smith, kSmithResearchID), nullptr);
  // Called for its effect, so that commands are being recorded before the first press.
  Sent();
  // The seam log and the open requests are emptied so that the checks below see only what the
  // press itself caused.
  GS_ClearSeamCallLog();
  Controller()->mOpenRequests.clear();
  Controller()->ButtonPressed(view, 5000);
  EXPECT_TRUE(Sent()->Commands().empty());
  // With 949 against a price of 950 the press ends in a feed message: no command goes out, the
  // panel stays and no other is requested.
  EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"FeedColorChange 1 0x8000FF00 0xFF", "FeedText S262\r"}));
  EXPECT_TRUE(IsOpen(view));
  EXPECT_TRUE(OpenRequests().empty());

  SetGold(0, 950);
  Controller()->ButtonPressed(view, 5000);
  const std::vector<GSSentCommand> sent = Sent()->Commands();
  ASSERT_EQ(sent.size(), 1u);
  auto* m = dynamic_cast<UpgradeBuildingMessage*>(sent[0].message.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetUnitID(), smith->GetID());
  // The command carries the building as its unit and the research item as its argument.
  EXPECT_EQ(m->GetArgument(), 5000);
  EXPECT_EQ(Requested(), std::vector<uint32_t>{kSmithPanelID});
  EXPECT_FALSE(IsOpen(view));

  // Back: the building's panel, nothing sent.
  ASSERT_NE(Open<ResearchController>(smith, kSmithResearchID), nullptr);
  Controller()->mOpenRequests.clear();
  Controller()->ButtonPressed(view, 8013);
  EXPECT_EQ(Requested(), std::vector<uint32_t>{kSmithPanelID});
  EXPECT_FALSE(IsOpen(view));
  // The one command is still that of the research started above, as the record was not emptied in
  // between.
  EXPECT_EQ(Sent()->Commands().size(), 1u);
}

TEST_F(ResearchTest, CompletionCountsTheFamilysItemsUpToTheLevelOrAtIt) {
  GSUnit* smith = Researching(kSmith2);
  Done(smith, {ATTRIB_ResearchWeaponLevel_2, ATTRIB_ResearchArmorLevel_2, ATTRIB_ResearchWeaponLevel_3});
  // Completion attributes are numbered one above the level of their item: WeaponLevel_2 and
  // ArmorLevel_2 finish level 1, WeaponLevel_3 belongs to 5002 of level 2. Level 2 thus still
  // lacks its armour item here.
  EXPECT_TRUE(ResearchController::IsResearchCompleted(smith, 1));
  EXPECT_FALSE(ResearchController::IsResearchCompleted(smith, 2));
  // Level 0 asks for everything up to the building's own level, here levels 1 and 2.
  EXPECT_FALSE(ResearchController::IsResearchCompleted(smith, 0));
  Done(smith, {ATTRIB_ResearchArmorLevel_3});
  // Level 3's items are not the level-2 smith's to finish.
  EXPECT_TRUE(ResearchController::IsResearchCompleted(smith, 0));
  // A level named outright is not capped by the building's own, so the open items of level 3 count
  // here.
  EXPECT_FALSE(ResearchController::IsResearchCompleted(smith, 3));

  // A family without research is always done; with goal 3 so is every
  // guardhouse.
  EXPECT_TRUE(ResearchController::IsResearchCompleted(Standing(bptest::kShop2), 2));
  GSUnit* guard = Standing(kGuard2);
  EXPECT_FALSE(ResearchController::IsResearchCompleted(guard, 0));
  // The guardhouse has no research done before or after; only the level's goal changes its answer.
  // The smith below shows that other families gain nothing from it.
  level->SetGoal(3);
  EXPECT_TRUE(ResearchController::IsResearchCompleted(guard, 0));
  EXPECT_FALSE(ResearchController::IsResearchCompleted(Standing(kSmith1), 0));
}

TEST_F(ResearchTest, AFamilyNamingAnItemTheTableLacksStopsTheProgram) {
  GSUnit* smith = Researching(kSmith2);
  // The lookup makes sure the table is filled. Erasing from an empty one would remove nothing, and
  // a later lookup would build it again with 5000 in it.
  ASSERT_NE(ResearchController::GetResearchEntry(5000), nullptr);
  ResearchController::ResearchTable().erase(5000);
  // The check runs in a child process, and the pattern must appear in what that process writes to
  // stderr.
  EXPECT_DEATH(ResearchController::IsResearchCompleted(smith, 0), "researchcontroller");
}

}  // namespace
