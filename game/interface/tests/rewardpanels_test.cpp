// The reward settings panel and the reward flag panel: rewards held within
// the treasury in whole steps, the flag cursor modes they arm, held step
// buttons, the owner-only raise of a flag's reward and its removal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alterattributemessage.h"
#include "buildingpanel_fixture.h"
#include "gameviewcontroller.h"
#include "gs_commandmessages.h"
#include "gs_cursor.h"
#include "gs_gameview.h"
#include "log_capture.h"
#include "rewardcontrollers.h"
#include "view_presses.h"
#include "zvdialogitem.h"

namespace {

using namespace bptest;

constexpr uint32_t kSettingsID = ZVMakeID("KQ41");
constexpr int32_t kInitial = 100;
constexpr int32_t kStep = 10;
constexpr int32_t kDestroyRewardFlagType = 1007;

// The reward panels' own items on top of the building panel's.
constexpr PanelItem kRewardItems[] = {
    {8, DLGITEM_TEXTBOX},  {5000, DLGITEM_BUTTON},  {5004, DLGITEM_TEXTBOX},
    {8013, DLGITEM_BUTTON}, {8888, DLGITEM_TEXTBOX}, {8995, DLGITEM_BUTTON},
};

uint32_t ID(const char* name) { return ZVMakeID(name[0], name[1], name[2], name[3]); }

// The building panel's items and the reward panels' own; the seekers
// count is a button here, so that its tooltip starts from its text.
SmnuWriter RewardTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(200, 100, 400, 300);
  int32_t i = 0;
  const auto add = [&t, &i](const PanelItem& item) {
    t.Record(item.type).Rect(10 + 40 * (i % 9), 10 + 20 * (i / 9), 30, 12).Part(SMNU_ID, {item.id});
    ++i;
  };
  for (const PanelItem& item : kPanelItems)
    if (item.id != 8019) add(item);
  for (const PanelItem& item : kRewardItems) add(item);
  add({8019, DLGITEM_BUTTON});
  return t;
}

class RewardPanelTest : public BuildingPanelTest {
 protected:
  std::string LevelSource() const override {
    return BuildingPanelTest::LevelSource() + "const #RewardInitial = " + std::to_string(kInitial) +
           "\nconst #RewardDelta = " + std::to_string(Delta()) + "\n";
  }
  virtual int32_t Delta() const { return kStep; }
  void SetUp() override {
    BuildingPanelTest::SetUp();
    if (HasFatalFailure()) return;
    std::vector<std::pair<uint32_t, SmnuWriter>> templates;
    for (const char* id : {"KQ41", "KQ46", "KQ80", "KQb6", "KQd0"}) templates.push_back({ID(id), RewardTemplate()});
    ASSERT_NE(AddTemplates(std::move(templates)), nullptr);
    // The recording manager makes the session one of a player: two again.
    Sent();
    GSNetworkData::Instance()->SetPlayerCount(2);
    GSNetworkData::Instance()->SetStoredPlayerName(0, ZVString("Arthur"));
    GSNetworkData::Instance()->SetStoredPlayerName(1, ZVString("Morgana"));
    for (int32_t n : {276, 277}) SetInGameString(n, ("S" + std::to_string(n)).c_str());
    SetInGameString(180, "Posted by %s");
    SetRewardFlagCost();
  }
  Reward1Controller* OpenSettings() {
    MainView();
    if (palace == nullptr) {
      palace = Standing(kPalace);
      palace->Attributes().Insert(ATTRIB_DialogID, static_cast<int32_t>(kPalaceID));
    }
    return Open<Reward1Controller>(palace, kSettingsID);
  }
  // A reward flag of the player carrying the reward, on the target.
  GSUnit* Flag(int32_t player, int32_t reward, GenUnit* target = nullptr) {
    GSUnit* flag = Unit(4, kFlag, player, nullptr, {160 + 20 * mFlags++, 160});
    if (flag == nullptr) return nullptr;
    flag->Attributes().Insert(ATTRIB_RewardCost, reward);
    if (target != nullptr) flag->SetParentID(target->GetID());
    return flag;
  }
  // The treasury notice of the player, as the game sends it.
  void SetGoldNoticed(int32_t player, int32_t gold) {
    SetGold(player, gold);
    Controller()->ObjectChanged(static_cast<uint32_t>(player), STATE_CHANGE_PLAYER, ATTRIB_TotalGold, gold);
  }
  // The reward deltas sent: (flag, delta) pairs.
  std::vector<std::pair<uint32_t, int32_t>> Raises() {
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (const GSSentCommand& c : Sent()->Commands()) {
      auto* m = dynamic_cast<AlterAttributeDeltaMessage*>(c.message.get());
      EXPECT_NE(m, nullptr) << "command of type " << c.type;
      if (m == nullptr) continue;
      EXPECT_EQ(m->GetAttribID(), ATTRIB_RewardCost);
      out.push_back({m->GetUnitID(), m->GetDelta()});
    }
    return out;
  }

  GSUnit* palace = nullptr;

 private:
  int32_t mFlags = 0;
};

// ---- reward settings

TEST_F(RewardPanelTest, RewardsStayWithinTheTreasuryInWholeSteps) {
  struct Case {
    const char* what;
    int32_t treasury;
    int32_t reward;   // both, before the panel looks
    int32_t shown;    // both, after
    bool plus, minus;
  };
  const Case cases[] = {
      {"rich", 1000, kInitial, kInitial, true, true},
      {"more than the default", 250, kInitial, kInitial, true, true},
      {"below the default", 95, kInitial, 90, false, true},
      {"below one step", 5, kInitial, 0, false, false},
      {"negative reward", 1000, -30, kStep, true, true},
      {"reward of the whole treasury", 1000, 1000, 1000, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetGold(0, c.treasury);
    gAttackReward = gExploreReward = c.reward;
    ASSERT_NE(OpenSettings(), nullptr);
    EXPECT_EQ(gAttackReward, c.shown);
    EXPECT_EQ(gExploreReward, c.shown);
    EXPECT_EQ(Text(8), std::to_string(c.shown));
    EXPECT_EQ(Text(5004), std::to_string(c.shown));
    EXPECT_EQ(Shown(11), c.plus);
    EXPECT_EQ(Shown(5000), c.plus);
    EXPECT_EQ(Shown(10), c.minus);
    EXPECT_EQ(Shown(5001), c.minus);
    Controller()->DeleteDialog(view);
  }
}

TEST_F(RewardPanelTest, PlusStepsUpToTheTreasuryAndTheTreasuryNoticeClamps) {
  SetGold(0, 1000);
  ASSERT_NE(OpenSettings(), nullptr);
  for (int32_t reward = kInitial; reward < 1000; reward += kStep) {
    ASSERT_TRUE(Shown(11)) << reward;
    Controller()->ButtonPressed(view, 11);
  }
  EXPECT_EQ(gAttackReward, 1000);
  EXPECT_EQ(Text(8), "1000");
  EXPECT_FALSE(Shown(11));
  EXPECT_TRUE(Shown(5000));
  EXPECT_EQ(gExploreReward, kInitial);
  // Money spent elsewhere: both held within what is left.
  SetGoldNoticed(0, 57);
  EXPECT_EQ(gAttackReward, 50);
  EXPECT_EQ(gExploreReward, 50);
  EXPECT_EQ(Text(5004), "50");
}

TEST_F(RewardPanelTest, TheRewardButtonsArmTheFlagModes) {
  SetGold(0, 1000);
  GSGameView* main = MainView();
  GS_Cursor* cursor = GS_Cursor::Instance();
  ASSERT_NE(OpenSettings(), nullptr);
  const uint32_t attack = ZVMakeID("Fl00"), explore = ZVMakeID("Fl01");

  Controller()->ButtonPressed(view, 5002);
  EXPECT_EQ(main->GetCursorType(), attack);
  EXPECT_EQ(cursor->GetCost(), kInitial);
  // Attack plus while the attack mode is armed takes the new reward along;
  // explore plus leaves it.
  Controller()->ButtonPressed(view, 11);
  EXPECT_EQ(main->GetCursorType(), attack);
  EXPECT_EQ(cursor->GetCost(), kInitial + kStep);
  Controller()->ButtonPressed(view, 5000);
  EXPECT_EQ(main->GetCursorType(), attack);
  EXPECT_EQ(cursor->GetCost(), kInitial + kStep);
  EXPECT_EQ(gExploreReward, kInitial + kStep);

  Controller()->ButtonPressed(view, 5003);
  EXPECT_EQ(main->GetCursorType(), explore);
  EXPECT_EQ(cursor->GetCost(), kInitial + kStep);
  Controller()->ButtonPressed(view, 5001);
  EXPECT_EQ(cursor->GetCost(), kInitial);
  EXPECT_TRUE(IsOpen(view));

  // Back: the selection mode, the palace's own panel.
  DialogView* settings = view;
  Controller()->ButtonPressed(view, 8013);
  EXPECT_FALSE(IsOpen(settings));
  EXPECT_EQ(main->GetCursorType(), ZVMakeID("Sele"));
  EXPECT_EQ(cursor->GetCost(), 0);
  ASSERT_FALSE(OpenRequests().empty());
  EXPECT_EQ(OpenRequests().back().dialogID, kPalaceID);
  EXPECT_EQ(OpenRequests().back().unit, palace);
}

// A held step button steps the panel of its own dialog, once per repeat,
// also after another settings panel came and went.
TEST_F(RewardPanelTest, AHeldStepButtonRepeatsOnItsOwnPanel) {
  SetGold(0, 1000);
  ASSERT_NE(OpenSettings(), nullptr);
  Controller()->DeleteDialog(view);
  ASSERT_NE(OpenSettings(), nullptr);
  viewtest::HoldOn(view, 11);
  viewtest::HoldOn(view, 11);
  viewtest::HoldOn(view, 5001);
  EXPECT_EQ(gAttackReward, kInitial + 2 * kStep);
  EXPECT_EQ(gExploreReward, kInitial - kStep);
  EXPECT_EQ(Text(8), std::to_string(kInitial + 2 * kStep));
  // A press that is not held is the dialog's usual click, not a step.
  ZVDialogPressInfo press;
  press.buttons = 1;
  view->FindID(11)->SendMessage(DLGMSG_HIT, 0, reinterpret_cast<uintptr_t>(&press));
  EXPECT_EQ(gAttackReward, kInitial + 2 * kStep);
}

TEST_F(RewardPanelTest, EveryGameStartsWithTheInitialRewards) {
  gAttackReward = 740;
  gExploreReward = 3;
  gRewardDelta = 1;
  sgDefaultReward = 0;
  SetRewardFlagCost();
  EXPECT_EQ(gAttackReward, kInitial);
  EXPECT_EQ(gExploreReward, kInitial);
  EXPECT_EQ(sgDefaultReward, kInitial);
  EXPECT_EQ(gRewardDelta, kStep);
}

class ZeroStepRewardPanelTest : public RewardPanelTest {
 protected:
  int32_t Delta() const override { return 0; }
};

// A step of 0 from the scripts would divide by 0: it is taken as 1.
TEST_F(ZeroStepRewardPanelTest, AStepBelowOneIsTakenAsOne) {
  {
    LogCapture log;
    SetRewardFlagCost();
    EXPECT_NE(log.Text().find("#RewardDelta"), std::string::npos) << log.Text();
  }
  EXPECT_EQ(gRewardDelta, 1);
  SetGold(0, 95);
  ASSERT_NE(OpenSettings(), nullptr);
  EXPECT_EQ(gAttackReward, 95);
  EXPECT_FALSE(Shown(11));
  SetGoldNoticed(0, 1000);
  Controller()->ButtonPressed(view, 10);
  EXPECT_EQ(gAttackReward, 94);
  EXPECT_TRUE(Shown(11));
}

// ---- a placed reward flag

TEST_F(RewardPanelTest, TheFlagPanelShowsTargetOwnerRewardAndSeekers) {
  SetGold(0, 1000);
  GSUnit* target = Unit(1, kRecruit, 1, "Hero", {300, 300});
  GSUnit* flag = Flag(0, 250, target);
  GSUnit* seeker = Unit(1, kRecruit, 0, "Hero", {320, 300});
  flag->UnitContainers().Add(seeker, flag, 100);
  ASSERT_NE(Open<Reward2Controller>(flag, ZVMakeID("KQ46")), nullptr);
  EXPECT_EQ(Text(5004), "250");
  EXPECT_EQ(Text(8888), "Ranger");
  EXPECT_EQ(Text(8014), "Posted by Arthur");
  EXPECT_EQ(Text(8019), "1");
  EXPECT_FALSE(Disabled(8019));
  EXPECT_FALSE(Disabled(8995));
  // A raise that executed shows.
  flag->Attributes().Insert(ATTRIB_RewardCost, 260);
  Controller()->ObjectChanged(flag->GetID(), STATE_CHANGE_UNIT, ATTRIB_RewardCost, 260);
  EXPECT_EQ(Text(5004), "260");
}

TEST_F(RewardPanelTest, RemovingAFlagAsksFirstOnlyWhenItCarriesAReward) {
  for (int32_t reward : {0, 250}) {
    SCOPED_TRACE(reward);
    GSUnit* flag = Flag(0, reward);
    ASSERT_NE(Open<Reward2Controller>(flag, ZVMakeID("KQ80")), nullptr);
    Sent();
    const size_t requests = OpenRequests().size();
    Controller()->ButtonPressed(view, 5000);
    EXPECT_FALSE(IsOpen(view));
    if (reward == 0) {
      ASSERT_EQ(Sent()->Types(), std::vector<int32_t>{kDestroyRewardFlagType});
      EXPECT_EQ(dynamic_cast<ManipulateObjectMessage*>(Sent()->Commands()[0].message.get())->GetUnitID(),
                flag->GetID());
      EXPECT_EQ(OpenRequests().size(), requests);
    } else {
      EXPECT_TRUE(Sent()->Commands().empty());
      ASSERT_EQ(OpenRequests().size(), requests + 1);
      EXPECT_EQ(OpenRequests().back().dialogID, ZVMakeID("KQ62"));
      EXPECT_EQ(OpenRequests().back().unit, flag);
    }
    Sent()->Clear();
  }
  // No flag, nothing.
  DoDestroyRewardFlag(level.get(), nullptr);
  EXPECT_TRUE(Sent()->Commands().empty());
}

TEST_F(RewardPanelTest, TheRaiseButtonFollowsTheOwnersTreasury) {
  SetGold(0, kStep - 1);
  GSUnit* flag = Flag(0, 100);
  ASSERT_NE(Open<Reward2Controller>(flag, ZVMakeID("KQb6")), nullptr);
  Sent();
  EXPECT_FALSE(Shown(5003));
  Controller()->ButtonPressed(view, 5003);
  EXPECT_TRUE(Sent()->Commands().empty());
  EXPECT_TRUE(IsOpen(view));
  // Another player's treasury notice changes nothing.
  SetGoldNoticed(1, 5000);
  EXPECT_FALSE(Shown(5003));
  SetGoldNoticed(0, kStep);
  EXPECT_TRUE(Shown(5003));
  Controller()->ButtonPressed(view, 5003);
  viewtest::HoldOn(view, 5003);
  EXPECT_EQ(Raises(), (std::vector<std::pair<uint32_t, int32_t>>{{flag->GetID(), kStep}, {flag->GetID(), kStep}}));
  EXPECT_TRUE(IsOpen(view));
}

// Only the owner raises a reward: on another player's flag the button is
// hidden and neither a press nor a held repeat sends anything, whatever
// the owner or the local player holds.
TEST_F(RewardPanelTest, AnotherPlayersFlagCannotBeRaised) {
  SetGold(0, 5000);
  SetGold(1, 5000);
  GSUnit* theirs = Flag(1, 100);
  ASSERT_NE(Open<Reward2Controller>(theirs, ZVMakeID("KQd0")), nullptr);
  Sent();
  EXPECT_FALSE(Shown(5003));
  EXPECT_EQ(Text(8014), "Posted by Morgana");
  SetGoldNoticed(1, 6000);
  EXPECT_FALSE(Shown(5003));
  Controller()->ButtonPressed(view, 5003);
  viewtest::HoldOn(view, 5003);
  EXPECT_TRUE(Sent()->Commands().empty());
}

// Two flag panels open: a held raise raises the flag of its own panel, not
// that of the panel opened last.
TEST_F(RewardPanelTest, AHeldRaiseStaysWithItsOwnFlag) {
  SetGold(0, 5000);
  GSUnit* first = Flag(0, 100);
  GSUnit* second = Flag(0, 100);
  ASSERT_NE(Open<Reward2Controller>(first, ZVMakeID("KQ46")), nullptr);
  DialogView* firstView = view;
  ASSERT_NE(Open<Reward2Controller>(second, ZVMakeID("KQ80")), nullptr);
  ASSERT_TRUE(IsOpen(firstView));
  Sent();
  viewtest::HoldOn(firstView, 5003);
  EXPECT_EQ(Raises(), (std::vector<std::pair<uint32_t, int32_t>>{{first->GetID(), kStep}}));
  Sent()->Clear();
  Controller()->DeleteDialog(view);
  viewtest::HoldOn(firstView, 5003);
  EXPECT_EQ(Raises(), (std::vector<std::pair<uint32_t, int32_t>>{{first->GetID(), kStep}}));
}

TEST_F(RewardPanelTest, WithoutSeekersTheSeekersItemsAreDisabledAndSayWhy) {
  GSUnit* flag = Flag(0, 100);
  Reward2Controller* panel = Open<Reward2Controller>(flag, ZVMakeID("KQ46"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Text(8019), "0");
  EXPECT_TRUE(Disabled(8019));
  EXPECT_TRUE(Disabled(8995));
  for (int32_t item : {8019, 8995}) view->SetItemText(item, "tip");
  const std::pair<int32_t, const char*> tips[] = {{8019, "S276"}, {8995, "S277"}};
  for (const auto& [item, tip] : tips) {
    ZVString text;
    EXPECT_EQ(panel->GetTooltip(item, -1, text), 1);
    EXPECT_EQ(std::string(text.data() != nullptr ? text.data() : ""), tip);
  }
  // A seeker arrives: both enabled, the item's own tooltip again.
  GSUnit* seeker = Unit(1, kRecruit, 0, "Hero", {320, 300});
  flag->UnitContainers().Add(seeker, flag, 100);
  Controller()->ObjectChanged(flag->GetID(), STATE_CHANGE_UNIT, ATTRIB_FlagSeekers, 1);
  EXPECT_FALSE(Disabled(8995));
  ZVString text;
  EXPECT_EQ(panel->GetTooltip(8995, -1, text), 1);
  EXPECT_EQ(std::string(text.data() != nullptr ? text.data() : ""), "tip");
  EXPECT_DEATH(panel->GetTooltip(4242, -1, text), "rewardcontrollers");
}

TEST_F(RewardPanelTest, TheSeekersListOfAnAttackFlagIsItsOwn) {
  const std::pair<const char*, const char*> lists[] = {
      {"KQ46", "KQ87"}, {"KQ80", "KQ86"}, {"KQb6", "KQ86"}, {"KQd0", "KQ86"}};
  for (const auto& [panel, list] : lists) {
    SCOPED_TRACE(panel);
    GSUnit* flag = Flag(0, 100);
    ASSERT_NE(Open<Reward2Controller>(flag, ID(panel)), nullptr);
    Controller()->ButtonPressed(view, 8995);
    EXPECT_FALSE(IsOpen(view));
    ASSERT_FALSE(OpenRequests().empty());
    EXPECT_EQ(OpenRequests().back().dialogID, ID(list));
    EXPECT_EQ(OpenRequests().back().unit, flag);
  }
}

}  // namespace
