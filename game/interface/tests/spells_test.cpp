// The spell table, the spells panel and the spell fastbook.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gs_commandmessages.h"
#include "gs_messagefeed.h"
#include "log_capture.h"
#include "spells_fixture.h"
#include "zvdialog.h"

namespace {

using namespace sptest;

// A row can be looked up by its button's item number or by its cursor's ID. Both must give the
// same pointer, not just equal contents, or a change made through one key would be missed through
// the other.
TEST_F(SpellsTest, EveryRowIsFoundUnderItsButtonAndItsCursorAndRebuiltAfterDeletion) {
  const SPELL_ENTRY* farseeing = SpellsController::GetSpellEntry(4417);
  ASSERT_NE(farseeing, nullptr);
  EXPECT_EQ(SpellsController::GetSpellEntry(ZVMakeID("Sp10")), farseeing);
  EXPECT_EQ(farseeing->spellID, ZVMakeID("Sp10"));
  EXPECT_EQ(farseeing->family, 0x594241u);
  EXPECT_EQ(farseeing->level, 1);
  // Rows whose button and cursor orders differ from their levels.
  const SPELL_ENTRY* petrify = SpellsController::GetSpellEntry(4414);
  ASSERT_NE(petrify, nullptr);
  EXPECT_EQ(SpellsController::GetSpellEntry(ZVMakeID("Sp20")), petrify);
  EXPECT_EQ(petrify->family, ZVMakeID('A', 'B', 'P', '\0'));
  EXPECT_EQ(petrify->level, 3);
  EXPECT_EQ(petrify->cost, kSpPetrify);
  // Walks all 22 button numbers and goes back from each row's own spellID, which proves that the
  // two keys agree. The ASSERT stops the loop before a null row is read.
  for (uint32_t item = 4401; item <= 4422; ++item) {
    const SPELL_ENTRY* row = SpellsController::GetSpellEntry(item);
    ASSERT_NE(row, nullptr) << item;
    EXPECT_EQ(SpellsController::GetSpellEntry(row->spellID), row) << item;
  }

  // 4423 is one past the last button. Unknown keys of either kind give null instead of an empty
  // row.
  EXPECT_EQ(SpellsController::GetSpellEntry(4423), nullptr);
  EXPECT_EQ(SpellsController::GetSpellEntry(ZVMakeID("Sp32")), nullptr);
  EXPECT_TRUE(SpellsController::IsSpellMapBuilt());

  // A row changed after the build keeps its value until the table goes;
  // the next lookup reads the constants again. Each row is freed once,
  // which the sanitizer build checks.
  SpellsController::SetSpellEntry({ZVMakeID("Sp20"), petrify->family, 3, 1});
  // Looked up afresh, since the earlier petrify pointer may belong to the row that was replaced.
  EXPECT_EQ(SpellsController::GetSpellEntry(4414)->cost, 1);
  // Row pointers fetched before this call must not be used after it. The lookups below rebuild the
  // table by themselves, with no separate build step.
  DeleteSpellMap();
  EXPECT_FALSE(SpellsController::IsSpellMapBuilt());
  EXPECT_EQ(SpellsController::GetSpellEntry(4414)->cost, kSpPetrify);
  EXPECT_EQ(SpellsController::GetSpellEntry(4421)->cost, kSpLightningStorm);
}

// The level-2 guild allows 4417 to 4420 but not 4421 and 4422. With the palace standing, Super
// Charge can be off here only for want of a better guild.
TEST_F(SpellsTest, ButtonsFollowTheBestWizardsGuildAndShowWhatIsMissing) {
  Standing(kSpPalace);
  GSUnit* guild = Standing(kSpWizards2);
  // Must exist before the panel opens, because the message about button 4450 is logged during
  // opening.
  LogCapture log;
  SpellsController* panel = OpenSpells(guild);
  ASSERT_NE(panel, nullptr);
  for (int32_t item = 4417; item <= 4420; ++item) {
    EXPECT_FALSE(Disabled(item)) << item;
    EXPECT_FALSE(Disabled(item - 1000)) << item;
    EXPECT_FALSE(Disabled(item + 1000)) << item;
  }
  for (int32_t item : {4421, 4422}) {
    EXPECT_TRUE(Disabled(item)) << item;
    EXPECT_TRUE(Disabled(item - 1000)) << item;
    EXPECT_TRUE(Disabled(item + 1000)) << item;
  }
  // 3419 is 4419 less 1000, the price text of Lightning Bolt. A free spell shows "0" rather than
  // an empty text.
  EXPECT_EQ(Text(3419), std::to_string(kSpLightningBolt));
  EXPECT_EQ(Text(3417), "0");
  EXPECT_TRUE(Shown(6417));
  // The button without a spell is left alone and told of.
  EXPECT_FALSE(Disabled(kSpUnlisted));
  EXPECT_NE(LogCapture::Text().find("4450"), std::string::npos) << LogCapture::Text();

  // Starts from "Help." to show that the spell's part is appended to the text already there.
  const auto tooltip = [this](uint32_t item) {
    ZVString text("Help.");
    SpellsController::GetSpellSpecificTooltip(view, item, SpellsController::GetSpellEntry(item), text);
    return std::string(text.data());
  };
  // The missing guild is named instead of the price: 4421 costs 400, yet only string 181 is added,
  // filled with the level-3 type's long name.
  EXPECT_EQ(tooltip(4421), "Help. needs High Sanctum");
  EXPECT_EQ(tooltip(4419), "Help.Costs 120");
  EXPECT_EQ(tooltip(4417), "Help.");  // free: nothing to say

  // The panel opened for a wizards' guild goes back to the guild's panel.
  Controller()->mOpenRequests.clear();
  // The request list was emptied just before, so the single request counted below comes from this
  // press.
  Controller()->ButtonPressed(view, 8013);
  ASSERT_EQ(OpenRequests().size(), 1u);
  EXPECT_EQ(OpenRequests()[0], (GSDialogRequest{ZVMakeID("KQ53"), guild, DialogViewManager::CREATE_VIEW_NORMAL, 0}));
  EXPECT_FALSE(IsOpen(view));
}

// Starts with a level-3 guild, so the guild is never the reason for a disabled button. Super
// Charge then depends on the palace alone: whether it stands and whether its charge is active.
TEST_F(SpellsTest, SuperChargeNeedsTheGuildAPalaceAndNoChargeInEffect) {
  GSUnit* guild = Standing(kSpWizards3);
  // No palace: nothing to charge, and the panel follows the player alone.
  SpellsController* panel = OpenSpells(guild);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(Disabled(4422));
  EXPECT_FALSE(Disabled(4421));
  // One entry is for player 0 and one for the guild the panel was opened with. A palace adds the
  // third entry counted further down.
  EXPECT_EQ(Observed(panel), (std::vector<DialogController::ObservedChange>{{0, STATE_CHANGE_PLAYER},
                                                                           {guild->GetID(), STATE_CHANGE_UNIT}}));
  Controller()->DeleteDialog(view);

  GSUnit* palace = Standing(kSpPalace);
  // The panel is opened again after the palace is placed, and the new controller observes it from
  // the start.
  panel = OpenSpells(guild);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Observed(panel).size(), 3u);
  EXPECT_FALSE(Disabled(4422));
  EXPECT_EQ(Text(3422), std::to_string(kSpSuperCharge));

  // The attribute changes before the change is announced, so a refresh that looks at the palace
  // finds the charge already active.
  palace->AlterAttribute(ATTRIB_SuperChargeActive, 1);
  Controller()->ObjectChanged(palace->GetID(), STATE_CHANGE_UNIT, ATTRIB_SuperChargeActive, 1);
  EXPECT_TRUE(Disabled(4422));
  ZVString text;
  // The text starts empty, so the result is string 190 alone, without the price of 750.
  SpellsController::GetSpellSpecificTooltip(view, 4422, SpellsController::GetSpellEntry(4422), text);
  EXPECT_EQ(std::string(text.data()), "Already charged");

  palace->AlterAttribute(ATTRIB_SuperChargeActive, 0);
  Controller()->ObjectChanged(palace->GetID(), STATE_CHANGE_UNIT, ATTRIB_SuperChargeActive, 0);
  EXPECT_FALSE(Disabled(4422));
}

// A spell with a target only arms the cursor, and nothing is sent until later. Super Charge needs
// no target, so its press sends the command at once.
TEST_F(SpellsTest, PressesArmTheCursorOrCastSuperChargeAndClosingDisarms) {
  MakeFrame();
  ASSERT_FALSE(HasFatalFailure());
  Standing(kSpPalace);
  GSUnit* guild = Standing(kSpWizards3);
  ASSERT_NE(OpenSpells(guild), nullptr);
  Sent();

  Controller()->ButtonPressed(view, 4422);
  EXPECT_TRUE(IsOpen(view));
  std::vector<GSSentCommand> sent = Sent()->Commands();
  ASSERT_EQ(sent.size(), 1u);
  // A plain pointer to a message held by sent, which has to stay in scope for the checks below.
  auto* cast = dynamic_cast<PlayerSpellMessage*>(sent[0].message.get());
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->GetID(), ZVMakeID("Sp15"));
  EXPECT_EQ(cast->GetPlayerID(), 0);
  EXPECT_EQ(cast->GetTargetID(), 0u);
  EXPECT_EQ(std::make_pair(cast->GetX(), cast->GetY()), std::make_pair(0, 0));
  EXPECT_EQ(cast->GetCost(), kSpSuperCharge);
  // Super Charge leaves the cursor as it was, and its message carries target 0 and position 0, 0.
  EXPECT_EQ(MainGSView()->GetCursorType(), ZVMakeID("Sele"));

  Controller()->ButtonPressed(view, 4421);
  EXPECT_TRUE(IsOpen(view));
  // Still the one command from Super Charge: this press put the spell and its price of 400 on the
  // cursor instead.
  EXPECT_EQ(Sent()->Commands().size(), 1u);
  EXPECT_EQ(MainGSView()->GetCursorType(), ZVMakeID("Sp14"));
  EXPECT_EQ(GS_Cursor::Instance()->GetCost(), kSpLightningStorm);

  // Closing the panel drops a spell that was armed but not cast, along with its cost.
  Controller()->DeleteDialog(view);
  EXPECT_EQ(MainGSView()->GetCursorType(), ZVMakeID("Sele"));
  EXPECT_EQ(GS_Cursor::Instance()->GetCost(), 0);
}

TEST_F(SpellsTest, TheCompactRefreshTouchesOnlyTheButtonsAndHidesTheirExtras) {
  Standing(kSpPalace);
  ASSERT_NE(OpenSpells(Standing(kSpWizards2)), nullptr);
  // Each item is first put in the state a full refresh would undo. With a level-2 guild that would
  // disable 3421 and enable 5417, so finding both unchanged shows that the compact refresh skipped
  // them. Button 4417 must be put right. DLGMSG_DISABLE disables with 1 and enables with 0.
  view->SetItemText(3421, "kept");
  view->SendItemMessage(3421, DLGMSG_DISABLE, 0, 0);
  view->SendItemMessage(5417, DLGMSG_DISABLE, 1, 0);
  view->SendItemMessage(4417, DLGMSG_DISABLE, 1, 0);
  SpellsController::RefreshSpellButtons(view, true);
  EXPECT_FALSE(Disabled(4417));
  EXPECT_TRUE(Disabled(4421));
  EXPECT_FALSE(Disabled(3421));
  EXPECT_TRUE(Disabled(5417));
  EXPECT_EQ(Text(3421), "kept");
  // Covers 6417 too, which is visible after a normal opening.
  for (int32_t item = 6417; item <= 6422; ++item) EXPECT_FALSE(Shown(item)) << item;
}

// ---- the fastbook

class FastbookTest : public SpellsTest {
 protected:
  void SetUp() override {
    SpellsTest::SetUp();
    if (HasFatalFailure()) return;
    MakeFrame();
    ASSERT_FALSE(HasFatalFailure());
    // Opened before any strip, so that docking has a message box to move.
    messageBox = Controller()->CreateDialogView(kSpMessageBoxID, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    ASSERT_NE(messageBox, nullptr);
  }
  // Gives edges, not sizes, so a height is bottom minus top.
  ZVLRect Rect(DialogView* v) const {
    ZVLRect r{};
    v->ZVDialog_Linux()->GetRect(&r);
    return r;
  }
  DialogView* messageBox = nullptr;
};

// Worked through: the play area ends at 399, so the shortened view ends at 399 + 8 - 40 = 367. The
// view loses 32, the message box moves up by 32, and the strip runs from 367 to 407 whatever top
// its template gives.
TEST_F(FastbookTest, TheStripDocksUnderTheShortenedMainViewAndGivesTheRoomBack) {
  const ZVLRect full = MainView()->ViewArea();
  ASSERT_EQ(full.bottom, kSpPlayArea.bottom);
  // Read before the strip opens, as the reference for both the move up and the return.
  const int32_t boxTop = Rect(messageBox).top;

  SpellFastbookController::CreateFastbookDialog();
  DialogView* strip = SpellFastbookController::_itsDialog;
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(SpellFastbookController::_isVisible, 1);
  const int32_t bottom = kSpPlayArea.bottom + 8 - kSpStripHeight;
  EXPECT_EQ(MainView()->ViewArea().bottom, bottom);
  EXPECT_EQ(MainView()->ViewArea().top, full.top);
  EXPECT_EQ(Rect(messageBox).top, boxTop - (kSpPlayArea.bottom - bottom));
  const ZVLRect docked = Rect(strip);
  EXPECT_EQ(docked.left, kSpPlayArea.left);
  EXPECT_EQ(docked.top, bottom);
  EXPECT_EQ(docked.bottom - docked.top, kSpStripHeight);
  EXPECT_FALSE(frame->FindID(23)->IsVisible() > 0);

  SpellFastbookController::RemoveFastbookDialog();
  EXPECT_EQ(SpellFastbookController::_itsDialog, nullptr);
  EXPECT_EQ(SpellFastbookController::_isVisible, 0);
  EXPECT_EQ(MainView()->ViewArea().bottom, full.bottom);
  EXPECT_EQ(Rect(messageBox).top, boxTop);
}

// The visible flag therefore does not prove that a dialog exists, and _itsDialog needs its own
// null check. The main view keeps its full height because nothing is docked.
TEST_F(FastbookTest, BankOneOpensNothingButCountsAsVisible) {
  SpellFastbookController::_visibleBank = 1;
  SpellFastbookController::CreateFastbookDialog();
  EXPECT_EQ(SpellFastbookController::_itsDialog, nullptr);
  EXPECT_EQ(SpellFastbookController::_isVisible, 1);
  EXPECT_EQ(MainView()->ViewArea().bottom, kSpPlayArea.bottom);
}

TEST_F(FastbookTest, SpellPressesKeepItOpenAndItFollowsThePalaceOnlyWhenThereIsOne) {
  Standing(kSpWizards3);
  SpellFastbookController::CreateFastbookDialog();
  DialogView* strip = SpellFastbookController::_itsDialog;
  ASSERT_NE(strip, nullptr);
  DialogController* book = Controller()->GetDialogController(strip);
  // Unlike the panel, the strip is not opened for a building, so no guild is among the observed
  // objects.
  EXPECT_EQ(Observed(book), (std::vector<DialogController::ObservedChange>{{0, STATE_CHANGE_PLAYER}}));
  // The level-3 guild is there, so only the missing palace keeps this button off.
  EXPECT_TRUE(strip->FindID(4422)->IsDisabled());
  EXPECT_FALSE(strip->FindID(6417)->IsVisible() > 0);

  Controller()->ButtonPressed(strip, 4421);
  EXPECT_TRUE(IsOpen(strip));
  EXPECT_EQ(MainGSView()->GetCursorType(), ZVMakeID("Sp14"));
  SpellFastbookController::RemoveFastbookDialog();

  GSUnit* palace = Standing(kSpPalace);
  SpellFastbookController::CreateFastbookDialog();
  // Removal set _itsDialog to null and creation made a new dialog, so the strip and its controller
  // are both fetched again.
  strip = SpellFastbookController::_itsDialog;
  ASSERT_NE(strip, nullptr);
  book = Controller()->GetDialogController(strip);
  EXPECT_EQ(Observed(book), (std::vector<DialogController::ObservedChange>{{0, STATE_CHANGE_PLAYER},
                                                                          {palace->GetID(), STATE_CHANGE_UNIT}}));
  EXPECT_FALSE(strip->FindID(4422)->IsDisabled());
  palace->AlterAttribute(ATTRIB_SuperChargeActive, 1);
  Controller()->ObjectChanged(palace->GetID(), STATE_CHANGE_UNIT, ATTRIB_SuperChargeActive, 1);
  EXPECT_TRUE(strip->FindID(4422)->IsDisabled());
}

}  // namespace
