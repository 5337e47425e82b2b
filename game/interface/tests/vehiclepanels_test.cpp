// The small unit panels: the tax collector's bounded steps, held buttons
// and the sender's rights; the sign post's texts; help; the henchman's
// owner line and the monster's graded defences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alterattributemessage.h"
#include "game_misc_globals.h"
#include "vehiclepanels_fixture.h"
#include "view_presses.h"
#include "zvdialogitem.h"

namespace {

using namespace vptest;

// One bounded step as the panel sent it.
struct Delta {
  // The two bounds travel with the step, so they can be checked again when the command runs and
  // not only when the button is pressed.
  uint32_t unit, attribute;
  int32_t delta, lower, upper;
  bool operator==(const Delta&) const = default;
  // GoogleTest finds this by argument-dependent lookup and prints the five numbers in a failure
  // instead of raw bytes.
  friend void PrintTo(const Delta& d, std::ostream* out) {
    *out << "(" << d.unit << ", " << d.attribute << ", " << d.delta << ", " << d.lower << ", " << d.upper << ")";
  }
};

class TaxCollectorTest : public VehiclePanelTest {
 protected:
  // Reads the kept commands without clearing them, so a test can compare the steps first and then
  // run them with Execute(). A command of another type fails the expectation and is left out of
  // the result.
  std::vector<Delta> Deltas() {
    std::vector<Delta> out;
    for (const GSSentCommand& c : Sent()->Commands()) {
      auto* m = dynamic_cast<AlterAttributeDeltaMessage*>(c.message.get());
      EXPECT_NE(m, nullptr) << "command of type " << c.type;
      if (m != nullptr)
        out.push_back({m->GetUnitID(), m->GetAttribID(), m->GetDelta(), m->GetLowerBound(), m->GetUpperBound()});
    }
    return out;
  }
  // Each call places its unit 40 further right (100, 140, 180), so collectors made in one test do
  // not share a position.
  GSUnit* Collector(int32_t player) { return Unit(1, kVehicle, player, "Henchman", {100 + 40 * mMade++, 100}); }

 private:
  int32_t mMade = 0;
};

// Walks each amount up from zero, back down, and then straight to its maximum. The two maxima
// differ on purpose: 200 is a multiple of the increment and is reached by steps, while 120 is not,
// so the return amount stops at 100.
TEST_F(TaxCollectorTest, StepsStayWithinZeroAndTheMaximum) {
  struct Case {
    uint32_t attribute;
    int32_t text, up, down, maximum;
    std::vector<int32_t> upward;  // the amounts the up button goes through
  };
  // The item numbers do not follow one pattern: the return amount goes up with 11 and down with
  // 12, the pickup amount up with 14 and down with 13.
  const Case cases[] = {
      {ATTRIB_ReturnAmount, 5002, 11, 12, kMaxReturn, {0, 50, 100}},
      {ATTRIB_PickupAmount, 5001, 14, 13, kMaxPickup, {0, 50, 100, 150, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GSUnit* tc = Collector(0);
    tc->AlterAttribute(ATTRIB_Gold, 35);
    Sent();
    ASSERT_NE(Open<TaxCollectorController>(tc, "KQ74"), nullptr);
    EXPECT_EQ(Text(5000), "35");
    for (size_t i = 0; i < c.upward.size(); ++i) {
      const int32_t v = c.upward[i];
      SCOPED_TRACE(v);
      ASSERT_EQ(tc->GetAttribDef(c.attribute, 0), v);
      EXPECT_EQ(Text(c.text), std::to_string(v));
      EXPECT_EQ(Shown(c.down), v != 0);
      // Visibility compares the amount with the maximum, not with the next step. At a return
      // amount of 100 the up button still shows, since 100 < 120, although pressing it sends
      // nothing because 150 would pass the bound.
      EXPECT_EQ(Shown(c.up), v < c.maximum);
      // The press goes to the controller directly, so it also arrives when the button is hidden,
      // as at a pickup amount of 200.
      Controller()->ButtonPressed(view, c.up);
      if (i + 1 == c.upward.size()) {
        // The next step would pass the maximum: nothing is sent.
        EXPECT_TRUE(Sent()->Commands().empty());
        break;
      }
      EXPECT_EQ(Deltas(), (std::vector<Delta>{{tc->GetID(), c.attribute, kIncrement, 0, c.maximum}}));
      // Applies the step and empties the kept commands, so the next pass compares one step only.
      // That pass reads the label without a change notice given by hand, so running the command
      // has to refresh the panel as well.
      Execute();
    }
    // Down again to zero, where the down button goes.
    for (int32_t v = c.upward.back(); v > 0; v -= kIncrement) {
      // From 100 this takes two presses, from 200 four. Each sends the negative increment with the
      // same bounds as the upward step.
      Controller()->ButtonPressed(view, c.down);
      EXPECT_EQ(Deltas(), (std::vector<Delta>{{tc->GetID(), c.attribute, -kIncrement, 0, c.maximum}}));
      Execute();
    }
    EXPECT_EQ(tc->GetAttribDef(c.attribute, 0), 0);
    EXPECT_FALSE(Shown(c.down));
    Controller()->ButtonPressed(view, c.down);
    EXPECT_TRUE(Sent()->Commands().empty());
    // At the maximum itself the up button is hidden.
    tc->AlterAttribute(c.attribute, c.maximum);
    // The amount was set on the unit directly, not by a command, so the panel is told of the
    // change by hand before its buttons are checked.
    Controller()->ObjectChanged(tc->GetID(), STATE_CHANGE_UNIT, c.attribute, c.maximum);
    EXPECT_FALSE(Shown(c.up));
    EXPECT_TRUE(Shown(c.down));
    Controller()->DeleteDialog(view);
  }
}

// Both presses see an amount of 50, so both pass the panel's own check (50 + 50 = 100, within 120)
// and are sent. When they run, the first gives 100 and the second would give 150. It is dropped
// whole, not cut down to 120, so 100 remains.
TEST_F(TaxCollectorTest, StepsInFlightTogetherStopAtTheBound) {
  GSUnit* tc = Collector(0);
  tc->AlterAttribute(ATTRIB_ReturnAmount, 50);
  Sent();
  ASSERT_NE(Open<TaxCollectorController>(tc, "KQ74"), nullptr);
  Controller()->ButtonPressed(view, 11);
  Controller()->ButtonPressed(view, 11);
  ASSERT_EQ(Deltas().size(), 2u);
  Execute();
  EXPECT_EQ(tc->GetAttribDef(ATTRIB_ReturnAmount, 0), 100);
}

// The panel of player 1's collector does send the step. It is refused when it runs, because
// Execute() runs it with local player 0 as the sender, so both the attribute and the label keep
// 50.
TEST_F(TaxCollectorTest, AStepForAnotherPlayersCollectorChangesNothing) {
  GSUnit* theirs = Collector(1);
  theirs->AlterAttribute(ATTRIB_ReturnAmount, 50);
  Sent();
  ASSERT_NE(Open<TaxCollectorController>(theirs, "KQ74"), nullptr);
  Controller()->ButtonPressed(view, 11);
  ASSERT_EQ(Deltas().size(), 1u);
  Execute();
  EXPECT_EQ(theirs->GetAttribDef(ATTRIB_ReturnAmount, 0), 50);
  EXPECT_EQ(Text(5002), "50");
}

TEST_F(TaxCollectorTest, AHeldButtonStepsThePanelThatOwnsIt) {
  GSUnit* first = Collector(0);
  GSUnit* second = Collector(0);
  Sent();
  ASSERT_NE(Open<TaxCollectorController>(first, "KQ74"), nullptr);
  DialogView* firstView = view;
  ASSERT_NE(Open<TaxCollectorController>(second, "KQ74"), nullptr);
  DialogView* secondView = view;

  // Both open: each button steps its own collector.
  viewtest::HoldOn(firstView, 14);
  // The two holds use different buttons, so a step sent to the wrong collector would show in the
  // unit as well as in the attribute.
  viewtest::HoldOn(secondView, 11);
  EXPECT_EQ(Deltas(), (std::vector<Delta>{{first->GetID(), ATTRIB_PickupAmount, kIncrement, 0, kMaxPickup},
                                          {second->GetID(), ATTRIB_ReturnAmount, kIncrement, 0, kMaxReturn}}));
  // The steps are dropped without being run, so the first collector's pickup amount is still 0 and
  // the later hold must send the same step again.
  Sent()->Clear();

  // The panel opened last is gone; the first one's button still works.
  Controller()->DeleteDialog(secondView);
  ASSERT_TRUE(IsOpen(firstView));
  viewtest::HoldOn(firstView, 14);
  EXPECT_EQ(Deltas(), (std::vector<Delta>{{first->GetID(), ATTRIB_PickupAmount, kIncrement, 0, kMaxPickup}}));
  Sent()->Clear();

  // A first press (not held) is the dialog's to report, not the repeat's.
  view = firstView;
  // Unlike the press built by HoldOn, this one lacks the kHeld flag. It is sent to the item
  // itself, so a step appearing here could only come from the repeat handling.
  ZVDialogPressInfo press;
  press.buttons = 1;
  view->FindID(14)->SendMessage(DLGMSG_HIT, 0, reinterpret_cast<uintptr_t>(&press));
  EXPECT_TRUE(Deltas().empty());
}

// ---- sign post, lair, resource

TEST_F(VehiclePanelTest, TheSignPostShowsItsQuestItemMessageOrGold) {
  SetInGameString(226, "Gold here: %d");
  SetInGameString(233, "No gold");
  struct Case {
    const char* dialog;
    int32_t item;     // quest item number, -1 none
    int32_t message;  // ATTRIB_Message_Text
    int32_t gold;
    const char* title;
    const char* body;
    const char* text;
  };
  // A quest item's description is split at its line break into title and body; without a break the
  // body stays empty. Without an item the title is the unit's name. In KQa6 a message comes before
  // gold: message 1 wins over 40 gold, and message 99, beyond the three script strings, leaves the
  // text empty instead of falling back to the gold line. KQa7 and KQb1 show no gold line.
  const Case cases[] = {
      {"KQa7", 0, 0, 0, "Golden Key", "Opens the old gate", ""},
      {"KQa7", 1, 0, 0, "Old Map", "", ""},
      {"KQa7", -1, 0, 0, "Crossroads", "", ""},
      {"KQa6", -1, 1, 40, "Crossroads", "", "Beware of the bridge"},
      {"KQa6", -1, 99, 0, "Crossroads", "", ""},  // no such script string
      {"KQa6", -1, 0, 0, "Crossroads", "", "No gold"},
      {"KQa6", -1, 0, 40, "Crossroads", "", "Gold here: 40"},
      {"KQa7", -1, 0, 40, "Crossroads", "", ""},
      {"KQb1", -1, 0, 40, "Crossroads", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.item) + " " + std::to_string(c.message));
    GSUnit* post = Unit(1, kVehicle, 0, nullptr, {300, 300});
    post->SetOverideName(ZVString("Crossroads"));
    // The item number sits in the top byte of the attribute, so number 1 is the specifier plus
    // 0x01000000. With -1 no quest item is set at all.
    if (c.item >= 0) post->AlterAttribute(QuestItem(static_cast<uint8_t>(c.item)), 1);
    post->AlterAttribute(ATTRIB_Message_Text, c.message);
    post->AlterAttribute(ATTRIB_Gold, c.gold);
    ASSERT_NE(Open<SignPostController>(post, c.dialog), nullptr);
    EXPECT_EQ(Text(8005), c.title);
    EXPECT_EQ(Text(4865), c.body);
    EXPECT_EQ(Text(8014), c.text);
    Controller()->DeleteDialog(view);
  }
}

TEST_F(VehiclePanelTest, GoldArrivingRebuildsTheSignPost) {
  SetInGameString(226, "Gold here: %d");
  SetInGameString(233, "No gold");
  GSUnit* post = Unit(1, kVehicle, 0, nullptr, {300, 300});
  ASSERT_NE(Open<SignPostController>(post, "KQa6"), nullptr);
  EXPECT_EQ(Text(8014), "No gold");
  post->AlterAttribute(ATTRIB_Gold, 25);
  // The text has to change from string 233 to string 226, so the panel must choose its line again
  // and not merely put a new number into the old one.
  Controller()->ObjectChanged(post->GetID(), STATE_CHANGE_UNIT, ATTRIB_Gold, 25);
  EXPECT_EQ(Text(8014), "Gold here: 25");
}

// The help request must carry the panel's own unit, and the panel must be closed by the same
// press, which is why no case deletes its dialog.
TEST_F(VehiclePanelTest, HelpOpensInThePanelsPlace) {
  struct Case {
    const char* dialog;
    int32_t item;
    const char* help;
  };
  const Case cases[] = {{"KQ74", 8028, "KQ94"}, {"KQa5", 8029, "KQ95"}, {"KQd4", 8029, "KQ95"},
                        {"KQa8", 8028, "KQ94"}, {"KQa6", 8028, "KQ94"}, {"KQ97", 8028, "KQ94"},
                        {"KQ98", 8028, "KQ94"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    GSUnit* unit = Unit(1, kVehicle, 0, "Henchman", {300, 300});
    // The cast to StatsWindowController fits the controller of each dialog listed, so one table
    // can serve them all.
    ASSERT_NE(Open<StatsWindowController>(unit, c.dialog), nullptr);
    // Emptied after the panel has opened, so the count below holds only what the press asked for.
    Controller()->mOpenRequests.clear();
    Controller()->ButtonPressed(view, c.item);
    ASSERT_EQ(OpenRequests().size(), 1u);
    EXPECT_EQ(OpenRequests()[0], (GSDialogRequest{DialogID(c.help), unit, DialogViewManager::CREATE_VIEW_NORMAL, 0}));
    EXPECT_FALSE(IsOpen(view));
  }
}

// The lair belongs to player 1 while player 0 is local, so its gold is shown to a player who does
// not own it.
TEST_F(VehiclePanelTest, TheLairShowsItsNameAndGold) {
  SetInGameString(76, "%d gold");
  GSUnit* lair = Unit(1, kVehicle, 1, nullptr, {300, 300});
  lair->SetOverideName(ZVString("Dragon Cave"));
  lair->AlterAttribute(ATTRIB_Gold, 300);
  ASSERT_NE(Open<LairController>(lair, "KQa9"), nullptr);
  EXPECT_EQ(Text(8005), "Dragon Cave");
  EXPECT_EQ(Text(8014), "300 gold");
  lair->AlterAttribute(ATTRIB_Gold, 120);
  Controller()->ObjectChanged(lair->GetID(), STATE_CHANGE_UNIT, ATTRIB_Gold, 120);
  EXPECT_EQ(Text(8014), "120 gold");
}

// ---- henchman and monster

TEST_F(VehiclePanelTest, TheHenchmanNamesAnotherPlayersOwner) {
  SetInGameString(85, "Serves %s");
  struct Case {
    int32_t player;
    bool shown;
    const char* text;
  };
  // Player 1 got the name Morgana in the fixture. The local player's own henchman and one without
  // an owner (-1) both hide the line and leave it empty.
  for (const Case& c : {Case{1, true, "Serves Morgana"}, Case{0, false, ""}, Case{-1, false, ""}}) {
    SCOPED_TRACE(c.player);
    GSUnit* henchman = Unit(1, kVehicle, c.player, "Henchman", {300, 300});
    ASSERT_NE(henchman, nullptr);
    // Makes sure the unit really took the owner, -1 included; otherwise the case would test
    // another player than it names.
    ASSERT_EQ(henchman->GetPlayer(), c.player);
    ASSERT_NE(Open<HenchmanController>(henchman, "KQ98"), nullptr);
    EXPECT_EQ(Shown(8030), c.shown);
    EXPECT_EQ(Text(8030), c.text);
    Controller()->DeleteDialog(view);
  }
}

TEST_F(VehiclePanelTest, TheMonsterGradesItsDefences) {
  // Each string carries its own number, so the expected text shows which grade was picked. The
  // values pin the edges at 20, 40 and 80: 39 gives 246 and 40 gives 247, 79 gives 248 and 80
  // gives 249. Values above 100 stay in the last grade.
  for (int32_t s = 245; s <= 249; ++s) SetInGameString(s, ("G" + std::to_string(s) + " %d").c_str());
  struct Case {
    int32_t value;
    const char* text;
  };
  const Case cases[] = {{0, "G245 0"},   {19, "G245 19"}, {20, "G246 20"}, {39, "G246 39"},
                        {40, "G247 40"}, {79, "G248 79"}, {80, "G249 80"}, {150, "G249 150"}};
  GSUnit* monster = Unit(1, kVehicle, 1, "Monster", {300, 300});
  ASSERT_NE(Open<MonsterController>(monster, "KQ97"), nullptr);
  // The shared template holds item 8014 for every dialog, so it is the panel that has to hide it.
  EXPECT_FALSE(Shown(8014));
  // Each defence to its own item, refreshed by its change notice.
  const std::pair<uint32_t, int32_t> items[] = {
      {ATTRIB_MagicResistance, 4001}, {ATTRIB_Dodge, 4002}, {ATTRIB_Parry, 4003}};
  for (const auto& [attribute, item] : items) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(item) + " " + std::to_string(c.value));
      monster->AlterAttribute(attribute, c.value);
      Controller()->ObjectChanged(monster->GetID(), STATE_CHANGE_UNIT, attribute, static_cast<uint32_t>(c.value));
      EXPECT_EQ(Text(item), c.text);
    }
  }
  // A panel opened on graded values shows them at once.
  monster->AlterAttribute(ATTRIB_Dodge, 45);
  // The 45 was set without a change notice, so the text checked below can only come from the
  // opening of the new panel.
  Controller()->DeleteDialog(view);
  ASSERT_NE(Open<MonsterController>(monster, "KQ97"), nullptr);
  EXPECT_EQ(Text(4002), "G247 45");
}

TEST_F(VehiclePanelTest, GradingAnAttributeOutsideTheTableStops) {
  GSUnit* monster = Unit(1, kVehicle, 1, "Monster", {300, 300});
  auto* panel = Open<MonsterController>(monster, "KQ97");
  ASSERT_NE(panel, nullptr);
  // GoogleTest runs the call in a child process and looks for the given text in its error output.
  // Gold is not one of the three graded defences, so the call must end the process and not return.
  EXPECT_DEATH(panel->RefreshAttribute(ATTRIB_Gold), "monstercontroller");
}

}  // namespace
