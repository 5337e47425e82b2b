// The statistics window's header and title rename, and the cover, on the
// interface harness: panels opened through the game controller over a
// template with the header's items.
#include "statswindowcontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed_recorder.h"
#include "gamedesc.h"
#include "gameinterface_fixture.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "gs_cursor.h"
#include "gs_descparts.h"
#include "gs_gameservices.h"
#include "gs_gameview.h"
#include "interfacefactory.h"
#include "item_text.h"
#include "keyboard.h"
#include "spellscontroller.h"
#include "zvdialogdefs.h"
#include "zvdialogscroll.h"
#include "zvpalette.h"

namespace statswindowtest {

// Opens a statistics panel for a unit through the game controller and checks its header items, its
// answers to selection, its portrait under a spell cursor and the editing of its title; the last
// test does the same for the cover. Open stores the new view in the fixture, and the item helpers
// read that view, so they look at the panel opened last until a test puts an earlier view back.
// SetUp installs the controller maker, the strings and a grey palette before a test opens
// anything, and TearDown closes the panels before it undoes the global state they use.
constexpr uint32_t kPanelID = ZVMakeID("KQt7");
constexpr uint32_t kCoverID = ZVMakeID("KQb9");
constexpr int32_t kTitle = 8005, kBar = 8006, kHPText = 8010, kPortrait = 8011, kRevenue = 8014;
// Goes into the level source through LevelSource. The tests take a hero of level 2 as too low and
// one of level 3 as just high enough.
constexpr int32_t kNamingLevel = 3;

using viewtest::ItemText;

// The items stand in one row, 30 wide and 35 apart. The eighth starts at 5 + 7 * 35 = 250 and ends
// at 280, inside the dialog's width of 300; a ninth would end at 315 and stick out.
SmnuWriter PanelTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(100, 100, 300, 120);
  struct Item {
    int32_t id, type;
  };
  const Item items[] = {{8000, DLGITEM_BUTTON},      {8001, DLGITEM_BUTTON},     {kTitle, DLGITEM_TEXTBOX},
                        {kBar, DLGITEM_SCROLLBAR},   {kHPText, DLGITEM_TEXTBOX}, {kPortrait, DLGITEM_PIC},
                        {kRevenue, DLGITEM_TEXTBOX}, {9901, DLGITEM_PIC}};
  int32_t left = 5;
  for (const Item& i : items) {
    t.Record(i.type).Rect(left, 10, 30, 12).Part(SMNU_ID, {i.id});
    left += 35;
  }
  return t;
}

SmnuWriter CoverTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(0, 0, 200, 100);
  t.Record(DLGITEM_TEXTBOX).Rect(10, 10, 100, 20).Part(SMNU_ID, {1});
  return t;
}

// A game cursor whose mode is a spell and whose action records what it was
// aimed at.
class SpellCursor : public GS_Cursor {
 public:
  uint32_t GetCurrentTemplateID() override { return ZVMakeID("Sp01"); }
  // Reads the tracking state at the moment of the call, so a test can see a value that the caller
  // sets only for the action and puts back afterwards.
  bool DoAction(bool) override {
    actions.push_back({GetTrackingState(), GetTargetUnitID()});
    return true;
  }
  std::vector<std::pair<int32_t, int32_t>> actions;  // tracking state, target unit
};

class StatsWindowTest : public GameInterfaceTest {
 protected:
  std::string LevelSource() const override {
    return std::string(kLevelSource) + "const #HeroNameEditingLevel = " + std::to_string(kNamingLevel) + "\n";
  }
  void SetUp() override {
    GameInterfaceTest::SetUp();
    // A fatal assertion in the base's SetUp only leaves that function, so the failure has to be
    // asked for here before the rest builds on it.
    if (HasFatalFailure()) return;
    ASSERT_NE(AddTemplates({{kPanelID, PanelTemplate()}, {kCoverID, CoverTemplate()}}), nullptr);
    SetLocalPlayer(1);
    // The texts are short so that the expected results can be read off them: with 7 of 20 hit
    // points string 7 gives "7/20", and with 5 gold string 76 gives "Gold 5".
    SetInGameString(7, "%d/%d");
    SetInGameString(76, "Gold %d");
    SetInGameString(77, "No gold");
    SetInGameString(192, "Level %d needed");
    SetInGameString(265, "Cover");
    SetInGameString(266, "Other cover");
    l = MakeSmallLevel();
    // MakeSmallLevel returns a value and so cannot stop the test itself; the tests use the units
    // in l without checking them for null.
    ASSERT_FALSE(HasFailure());
    // The maker ignores the dialog's ID, so every dialog opened while it is installed gets a
    // statistics controller. The cover test has to remove it first.
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [](uint32_t, DialogView* view, GenUnit* unit, uint32_t) { return new StatsWindowController(view, unit); });
    StatsWindowController::ResetSharedState();
    mSavedGrey = gpGreyPalette;
    gpGreyPalette = &grey;
    // Comes last so that calls logged during the set-up do not show up in a test's feed lines.
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    GameInterfaceTest::TearDown();  // closes the panels first
    delete gGameviewControllerInstance;
    gGameviewControllerInstance = nullptr;
    SpellsController::ClearSpellTable();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    // The global points at a member of this fixture, which is destroyed after the test, so it must
    // not keep that address.
    gpGreyPalette = mSavedGrey;
    // The spell tests install a cursor of their own and do not remove it, so it is dropped here
    // for all tests.
    GE_Cursor::DeleteInstance();
    // A test that stops in the middle of a title edit would leave the keyboard in its editing
    // state, while the rename tests expect to start from the normal one.
    Keyboard::Instance()->SetUpperCase(1);
    Keyboard::Instance()->SetFilterNumberKeys();
  }

  StatsWindowController* Open(GenUnit* unit) {
    view = Controller()->CreateDialogView(kPanelID, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    // Null stands both for a dialog that was not created and for one with another kind of
    // controller, so one check by the caller covers both.
    return view != nullptr ? dynamic_cast<StatsWindowController*>(Controller()->GetDialogController(view)) : nullptr;
  }
  ZVDialogItem* Item(int32_t id) const { return view->FindID(id); }
  bool Shown(int32_t id) const { return Item(id)->IsVisible() > 0; }
  SMScrollBarInfo Bar() const {
    SMScrollBarInfo info;
    // The message carries the address of the local structure as an integer, and the scroll bar
    // fills it in during the call.
    view->SendItemMessage(kBar, DLGMSG_GET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
    return info;
  }
  bool Editable() const { return Item(kTitle)->Style().HasStyle(STYLE_EDITABLE); }
  // A key as the dialog's active text box hands it to its message
  // procedures.
  int32_t TitleKey(int32_t key) { return Item(kTitle)->SendMessage(DLGMSG_KEY, key, 0); }
  std::vector<std::string> RenameNames() {
    std::vector<std::string> names;
    for (const GSSentCommand& c : Sent()->Commands()) {
      // The name is everything after the first 12 bytes, so shorter payloads are skipped before
      // the iterator is moved. A nine-letter name makes a payload of 21 bytes; a closing zero byte
      // would stay in the string and fail the comparison.
      if (c.type != 1012 || c.payload.size() < 12) continue;
      names.emplace_back(c.payload.begin() + 12, c.payload.end());
    }
    return names;
  }
  // A hero of the local player, with the experience level.
  GSUnit* LocalHero(int32_t level) {
    // The unit belongs to player 1, whom SetUp makes the local player; the small level's own hero
    // belongs to player 0.
    GSUnit* hero = Unit(1, kVehicle, 1, "Hero", {500, 500});
    hero->AlterAttribute(ATTRIB_ExperienceLevel, level);
    return hero;
  }
  // What reached the message box.
  static std::vector<std::string> FeedLines() {
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    for (const std::string& e : GS_SeamCallLog())
      if (e.rfind("Feed", 0) == 0) lines.push_back(e);
    return lines;
  }
  // The settings that a title edit switches: all 1 before it and all 0 while it runs. Comparing a
  // state taken before with one taken after shows that the edit put everything back.
  struct KeyboardState {
    int32_t upper, numbers, keepKeys;
    bool operator==(const KeyboardState&) const = default;
  };
  KeyboardState KeyState() const {
    return {Keyboard::Instance()->GetUpperCase(), Keyboard::Instance()->GetFilterNumberKeys(),
            (view->ZVDialog_Linux()->GetFlags() & FLAG_DLG_KEEP_KEYS) != 0 ? 1 : 0};
  }

  gitest::SmallLevel l;
  DialogView* view = nullptr;
  ZVPalette grey;
  ZVPalette* mSavedGrey = nullptr;
};

TEST_F(StatsWindowTest, HitPointBarShowsClampedPointsAndPoison) {
  struct Case {
    int32_t hp, poison;
    int32_t value, part;
    const char* text;
  };
  // Minus 3 points are shown as 0 in both bar and text, and a poison counter of 1 changes the
  // bar's picture from part 1000 to 1010.
  const Case cases[] = {{-3, 0, 0, 1000, "0/20"}, {7, 1, 7, 1010, "7/20"}, {20, 0, 20, 1000, "20/20"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    l.hero->AlterAttribute(ATTRIB_HP, c.hp);
    l.hero->AlterAttribute(ATTRIB_PoisonCounter, c.poison);
    ASSERT_NE(Open(l.hero), nullptr);
    const SMScrollBarInfo bar = Bar();
    EXPECT_EQ(bar.position, c.value);
    EXPECT_EQ(bar.minimum, 0);
    EXPECT_EQ(bar.maximum, 20);
    EXPECT_EQ(Item(kBar)->Image().GetPart(), c.part);
    EXPECT_EQ(ItemText(*view, kHPText), c.text);
    EXPECT_TRUE(Shown(kBar) && Shown(kHPText));
    EXPECT_EQ(Item(kPortrait)->Image().DrawEffect().palette, nullptr);
    Controller()->DeleteAllDialogs();
  }
}

// A dead unit's portrait is greyed and its bar and text hidden; a poison
// notice redraws the bar of a living one.
TEST_F(StatsWindowTest, DeadUnitIsGreyedWithoutBarAndPoisonNoticeRedrawsBar) {
  ASSERT_NE(Open(l.dead), nullptr);
  EXPECT_EQ(Item(kPortrait)->Image().DrawEffect().palette, &grey);
  EXPECT_EQ(Item(kPortrait)->Image().GetPart(), 1000);
  EXPECT_TRUE(Shown(kPortrait));
  EXPECT_FALSE(Shown(kBar));
  EXPECT_FALSE(Shown(kHPText));
  Controller()->DeleteAllDialogs();

  StatsWindowController* c = Open(l.hero);
  ASSERT_NE(c, nullptr);
  // The panel was opened while the hero was not poisoned, so the new picture part must come from
  // the notice sent on the next line.
  l.hero->AlterAttribute(ATTRIB_PoisonCounter, 2);
  c->ObjectChanged(l.hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_PoisonCounter, 0);
  EXPECT_EQ(Item(kBar)->Image().GetPart(), 1010);
}

TEST_F(StatsWindowTest, RevenueFieldShowsGoldNoGoldOrNothingForCategoryThree) {
  constexpr uint32_t kTaxed = ZVMakeID("ABt1"), kUntaxed = ZVMakeID("ABu1");
  for (auto [id, category] : {std::pair{kTaxed, 2}, std::pair{kUntaxed, 3}}) {
    AddTestUnitDesc(id, "unit");
    auto* part = new BuildingDesc;
    // The two building types differ only in this value. Kind 3 leaves the field blank when there
    // is no gold, but 5 gold is shown for it as for the others.
    part->revenueKind = category;
    gpUnitTypeList->Find(id)->SetGamePart(part);
  }
  GSUnit* taxed = Alloc(0, kTaxed, 1, {300, 100});
  GSUnit* untaxed = Alloc(0, kUntaxed, 1, {400, 100});
  ASSERT_TRUE(taxed != nullptr && untaxed != nullptr);
  struct Case {
    GSUnit* unit;
    int32_t gold;
    const char* text;
  };
  const Case cases[] = {
      {taxed, 0, "No gold"}, {untaxed, 0, ""}, {l.hero, 0, "No gold"}, {l.hero, 5, "Gold 5"}, {untaxed, 5, "Gold 5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit->GetID() * 100 + c.gold);
    c.unit->AlterAttribute(ATTRIB_Gold, c.gold);
    StatsWindowController* panel = Open(c.unit);
    ASSERT_NE(panel, nullptr);
    // Without old text in the field, the case that expects an empty string would pass even if the
    // refresh wrote nothing.
    view->SetItemText(kRevenue, "stale");
    panel->RefreshRevenueField();
    EXPECT_EQ(ItemText(*view, kRevenue), c.text);
    // The string is static and shared by the panels, so a refresh has to leave it empty.
    EXPECT_TRUE(StatsWindowController::commonTempString.isEmpty());
    Controller()->DeleteAllDialogs();
  }
}

TEST_F(StatsWindowTest, EverySelectionClosesAndOnlyItsOwnUnitsDeselection) {
  StatsWindowController* c = Open(l.hero);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->UnitSelected(l.monster), 1);
  EXPECT_EQ(c->UnitSelected(l.hero), 1);
  EXPECT_EQ(c->UnitDeselected(l.hero), 1);
  EXPECT_EQ(c->UnitDeselected(l.monster), 0);
  EXPECT_EQ(c->UnitDeselected(nullptr), 0);
  // Opening the panel made the hero the portrait's target, and none of the notices above changed
  // that.
  EXPECT_EQ(StatsWindowController::PortraitTarget(), l.hero->GetID());
}

TEST_F(StatsWindowTest, PortraitPressedWithASpellCastsOnThePanelsUnit) {
  auto* cursor = new SpellCursor;
  GE_Cursor::Instance(cursor);
  // Starts at 3 so that two things can be told apart: the action must see state 1, and 3 must be
  // back after the press.
  cursor->SetTrackingState(3);
  StatsWindowController* c = Open(l.monster);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ButtonPressed(kPortrait), 0);
  ASSERT_EQ(cursor->actions.size(), 1u);
  EXPECT_EQ(cursor->actions[0].first, 1);
  EXPECT_EQ(cursor->actions[0].second, static_cast<int32_t>(l.monster->GetID()));
  EXPECT_EQ(cursor->GetTrackingState(), 3);
}

// Hovering the portrait with a spell the local player can cast aims the
// cursor at the panel's unit; any other spell leaves the cursor alone.
TEST_F(StatsWindowTest, PortraitHoverWithACastableSpellAimsTheCursor) {
  auto* cursor = new SpellCursor;
  GE_Cursor::Instance(cursor);
  ASSERT_NE(Open(l.monster), nullptr);
  // Views made by hand: a frame without the play area items makes none.
  gMainFrameDialogView = view;
  gGameviewControllerInstance = new GameviewController(gpRuntimeData);
  // The open panel's view only stands in as the main frame while the view controller is
  // constructed.
  gMainFrameDialogView = nullptr;
  auto* main = new GSGameView(GameView::TYPE_ISO, GameviewController::GAMEVIEW_MAIN, nullptr, 0, level.get(), false);
  gGameviewControllerInstance->Attach(main);
  // Only Sp01 gets an entry, which makes Sp02 in the loop below the spell that must not aim.
  SpellsController::SetSpellEntry({ZVMakeID("Sp01"), ZVMakeID("ABw"), 0, 0});
  ASSERT_NE(Open(l.hero), nullptr);  // the last one opened is the target
  struct Case {
    uint32_t spell;
    bool aimed;
  };
  for (const Case& c : {Case{ZVMakeID("Sp02"), false}, Case{ZVMakeID("Sp01"), true}}) {
    SCOPED_TRACE(c.aimed);
    main->SetCursorType(c.spell);
    // Both values are cleared for each case, so an aim left from an earlier step cannot pass for a
    // new one.
    cursor->SetTargetUnitID(0);
    cursor->SetLocationID(0);
    const int32_t answer = Item(kPortrait)->SendMessage(DLGMSG_SET_CURSOR, 0, 0);
    if (c.aimed) { EXPECT_EQ(answer, 1); }
    EXPECT_EQ(cursor->GetTargetUnitID(), c.aimed ? static_cast<int32_t>(l.hero->GetID()) : 0);
    EXPECT_EQ(cursor->GetLocationID(), c.aimed ? 1u : 0u);
  }
}

// Every refresh of a panel whose unit the level no longer has does
// nothing; the panel still closes for its unit.
TEST_F(StatsWindowTest, RefreshesOfAGoneUnitDoNothing) {
  StatsWindowController* c = Open(l.monster);
  ASSERT_NE(c, nullptr);
  // The ID is taken while the unit still exists, because the notice sent further down needs it
  // after the unit is gone.
  const uint32_t gone = l.monster->GetID();
  // A refresh that wrote anything, even an empty text, would replace these marks, which the last
  // line checks.
  view->SetItemText(kHPText, "kept");
  view->SetItemText(kRevenue, "kept");
  view->SetItemText(kTitle, "kept");
  l.monster->Dealloc();
  ASSERT_EQ(c->GetUnit(), nullptr);
  c->RefreshHPBar();
  c->RefreshPortrait();
  c->RefreshRevenueField();
  c->RefreshTitleBar();
  c->RefreshPlayerColorOverlay();
  c->UpdateInterface(gone, STATE_CHANGE_UNIT, ATTRIB_SC_BECAME_GRAVESTONE, 0);
  EXPECT_EQ(c->ButtonPressed(8000), 0);
  EXPECT_EQ(c->ButtonPressed(kPortrait), 0);
  EXPECT_FALSE(c->HasMembers());
  EXPECT_EQ(c->NumVisitors(), 0);
  c->TitleActivated(true);
  EXPECT_FALSE(StatsWindowController::IsRenaming());
  for (int32_t item : {kHPText, kRevenue, kTitle}) EXPECT_EQ(ItemText(*view, item), "kept");
}

TEST_F(StatsWindowTest, HeroBelowTheNamingLevelIsToldAndTheTitleStaysReadOnly) {
  FeedRecorder feed(1);
  GSUnit* hero = LocalHero(kNamingLevel - 1);
  StatsWindowController* c = Open(hero);
  ASSERT_NE(c, nullptr);
  // Drops what opening the panel may have logged, so the exact comparison below sees only the
  // answer to the title press.
  GS_ClearSeamCallLog();
  EXPECT_EQ(c->ButtonPressed(kTitle), 0);
  // The colour change has to come before the text. The 3 is the naming level put into string 192,
  // not the hero's own level of 2.
  const std::vector<std::string> want = {"FeedColorChange 1 0x8000FF00 0xFF", "FeedText Level 3 needed\r"};
  EXPECT_EQ(FeedLines(), want);
  EXPECT_FALSE(StatsWindowController::IsRenaming());
  EXPECT_FALSE(Editable());
}

TEST_F(StatsWindowTest, AnotherPlayersUnitCannotBeRenamed) {
  FeedRecorder feed(1);
  StatsWindowController* c = Open(l.hero);  // player 0's
  ASSERT_NE(c, nullptr);
  GS_ClearSeamCallLog();
  c->TitleActivated(true);
  EXPECT_FALSE(StatsWindowController::IsRenaming());
  EXPECT_FALSE(Editable());
  // Unlike a hero of too low a level, another player's unit is refused without a message.
  EXPECT_TRUE(FeedLines().empty());
}

TEST_F(StatsWindowTest, EnterSendsOneRenameAndRestoresTheKeyboard) {
  StatsWindowController* c = Open(LocalHero(kNamingLevel));
  ASSERT_NE(c, nullptr);
  const KeyboardState before = KeyState();
  ASSERT_EQ(before, (KeyboardState{1, 1, 1}));
  Sent();
  c->ButtonPressed(kTitle);
  ASSERT_TRUE(StatsWindowController::IsRenaming());
  EXPECT_EQ(StatsWindowController::RenamingController(), c);
  EXPECT_TRUE(Editable());
  EXPECT_EQ(KeyState(), (KeyboardState{0, 0, 0}));
  view->SetItemText(kTitle, "Sir Robin");
  // The key is also placed in the keyboard itself, so that the zero read later shows that the
  // title's handler took it out.
  Keyboard::Instance()->SetKey(13, 0);
  EXPECT_EQ(TitleKey(13), 0);
  EXPECT_EQ(RenameNames(), (std::vector<std::string>{"Sir Robin"}));
  EXPECT_EQ(Keyboard::Instance()->GetKey(), 0);  // the key was consumed
  EXPECT_FALSE(StatsWindowController::IsRenaming());
  EXPECT_FALSE(Editable());
  EXPECT_EQ(KeyState(), before);
  // With the edit over, Enter is the text box's own again.
  TitleKey(13);
  EXPECT_EQ(RenameNames().size(), 1u);
}

// Deactivating the title, and Enter on a title with nothing readable in it,
// end the edit without a command.
TEST_F(StatsWindowTest, DeactivationAndBlankTitlesSendNothing) {
  StatsWindowController* c = Open(LocalHero(kNamingLevel));
  ASSERT_NE(c, nullptr);
  Sent();
  const KeyboardState before = KeyState();
  c->ButtonPressed(kTitle);
  ASSERT_TRUE(StatsWindowController::IsRenaming());
  view->SetItemText(kTitle, "Half typed");
  // Sent with 0, the message takes the activation away from the title, which drops the half-typed
  // name.
  view->SendItemMessage(kTitle, DLGMSG_FORCE_ACTIVATE, 0, 0);
  EXPECT_FALSE(StatsWindowController::IsRenaming());
  EXPECT_EQ(KeyState(), before);
  // Three blanks count as no name, just like an empty title, and each round starts a new edit to
  // show that the one before ended fully.
  for (const char* text : {"", "   "}) {
    SCOPED_TRACE(std::string("'") + text + "'");
    c->ButtonPressed(kTitle);
    ASSERT_TRUE(StatsWindowController::IsRenaming());
    view->SetItemText(kTitle, text);
    EXPECT_EQ(TitleKey(13), 0);
    EXPECT_FALSE(StatsWindowController::IsRenaming());
    EXPECT_EQ(KeyState(), before);
  }
  EXPECT_TRUE(Sent()->Commands().empty());
}

// One edit at a time: a second panel's title neither starts another nor
// ends the first one when it is deactivated or closed; closing the first
// panel ends its edit.
TEST_F(StatsWindowTest, ASecondPanelLeavesTheEditOfTheFirstAlone) {
  StatsWindowController* c = Open(LocalHero(kNamingLevel));
  ASSERT_NE(c, nullptr);
  DialogView* first = view;
  c->ButtonPressed(kTitle);
  ASSERT_TRUE(StatsWindowController::IsRenaming());
  StatsWindowController* second = Open(LocalHero(kNamingLevel));
  ASSERT_NE(second, nullptr);
  second->ButtonPressed(kTitle);
  // Reads the second panel's title, because the last Open moved view to it.
  EXPECT_FALSE(Editable());
  view->SendItemMessage(kTitle, DLGMSG_FORCE_ACTIVATE, 0, 0);
  Controller()->DeleteDialog(view);
  EXPECT_EQ(StatsWindowController::RenamingController(), c);
  // Turns the helpers back to the first panel, whose title must still be open for editing.
  view = first;
  EXPECT_TRUE(Editable());
  Controller()->DeleteDialog(first);
  EXPECT_FALSE(StatsWindowController::IsRenaming());
  // Only the keyboard is asked here, as KeyState would also read the flags of the dialog that was
  // just deleted.
  EXPECT_EQ(Keyboard::Instance()->GetUpperCase(), 1);
}

TEST_F(StatsWindowTest, TitleTakesAtMostTwentyCharacters) {
  ASSERT_NE(Open(l.hero), nullptr);
  EXPECT_EQ(Item(kTitle)->GetRangeHigh(), StatsWindowController::kMaxTitleLength);
  EXPECT_EQ(StatsWindowController::kMaxTitleLength, 20);
}

TEST_F(StatsWindowTest, CoverPicksItsPictureAndTextByTheUnitsKind) {
  InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);  // the real row
  struct Case {
    uint32_t type;
    int32_t part;
    const char* text;
  };
  const Case cases[] = {{ZVMakeID("ABMa"), 1035, "Other cover"},
                        {ZVMakeID("ABYz"), 1035, "Other cover"},
                        {kBuilding, 1023, "Cover"},
                        {ZVMakeID("ABNa"), 1023, "Cover"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A type may already be registered by the fixture or by an earlier round, so a description is
    // added only where none is found.
    if (gpUnitTypeList->Find(c.type) == nullptr) AddTestUnitDesc(c.type, "unit");
    GSUnit* unit = Alloc(0, c.type, 1, {300, 300});
    ASSERT_NE(unit, nullptr);
    DialogView* cover = Controller()->CreateDialogView(kCoverID, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(dynamic_cast<CoverController*>(Controller()->GetDialogController(cover)), nullptr);
    EXPECT_EQ(gpTheCoverDialog, cover);
    EXPECT_EQ(cover->ZVDialog_Linux()->BackgroundImage().GetPart(), c.part);
    EXPECT_EQ(ItemText(*cover, 1), c.text);
    Controller()->DeleteAllDialogs();
    // The global pointer follows the open cover and has to be null once it closes, or it would
    // point at a deleted view.
    EXPECT_EQ(gpTheCoverDialog, nullptr);
  }
}

}  // namespace statswindowtest
