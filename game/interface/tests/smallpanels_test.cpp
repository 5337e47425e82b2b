// The graveyard, help, event message and kill confirmation panels: what
// each shows, what its buttons send and which dialog comes next.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "buildingpanel_fixture.h"
#include "game_level.h"
#include "gameviewcontroller.h"
#include "ge_soundmanager.h"
#include "gplai_imp.h"
#include "gs_commandmessages.h"
#include "gs_gameview.h"
#include "morgue.h"
#include "smallpanelcontrollers.h"
#include "strtbl_writer.h"

namespace smallpaneltest {

using namespace bptest;

constexpr uint32_t kGraveyardID = ZVMakeID("KQ15");
constexpr uint32_t kHelpID = ZVMakeID("KQ94");
constexpr uint32_t kBuildingHelpID = ZVMakeID("KQ95");
constexpr uint32_t kEventID = ZVMakeID("KQ77");
constexpr uint32_t kConfirmID = ZVMakeID("KQ62");
constexpr int32_t kMessageKind = static_cast<int32_t>(ZVMakeID("MSGF"));

// The items the four panels have beyond a building panel's.
constexpr PanelItem kSmallPanelItems[] = {
    {6, DLGITEM_BUTTON},       {5000, DLGITEM_TEXTBOX}, {5005, DLGITEM_CHECK},  {5010, DLGITEM_SCROLLBAR},
    {5053, DLGITEM_SCROLLBAR}, {5501, DLGITEM_BUTTON},  {5503, DLGITEM_BUTTON},
};

// Starts from the common building panel template and puts the extra items in one row below at y
// 120, 40 apart: item i begins at x 10 + 40 i, so the seventh (i = 6) lies at 250. One template
// carries the items of all the panels, so the tests can open any of the five dialogs with it.
SmnuWriter SmallPanelTemplate() {
  SmnuWriter t = PanelTemplate();
  int32_t i = 0;
  for (const PanelItem& item : kSmallPanelItems) {
    t.Record(item.type).Rect(10 + 40 * i, 120, 30, 12).Part(SMNU_ID, {item.id});
    ++i;
  }
  return t;
}

// Keeps what is played; plays nothing.
class SoundRecorder : public GE_SoundManager {
 public:
  // Notes whether a position came with the sound rather than the pointer itself, so a record can
  // still be compared after the caller's vector is gone.
  GE_Sound* PlayLocal(uint32_t sound, uint32_t phase, bool, gmVector3* position) override {
    played.push_back({sound, phase, position != nullptr});
    return nullptr;
  }
  struct Played {
    uint32_t sound, phase;
    bool positioned;
    bool operator==(const Played&) const = default;
  };
  std::vector<Played> played;
};

// Opens a panel through the controller, presses its items by number and reads back the dialogs
// requested and the commands sent. The view member is the panel opened last: OpenPanel replaces it
// and Press acts on it, so a test must open before it presses.
class SmallPanelTest : public BuildingPanelTest {
 protected:
  void SetUp() override {
    BuildingPanelTest::SetUp();
    // A failed ASSERT in the base SetUp leaves just that function, so it has to be asked for here
    // before the half-built fixture is used.
    if (HasFatalFailure()) return;
    ASSERT_NE(AddTemplates({{kGraveyardID, SmallPanelTemplate()},
                            {kHelpID, SmallPanelTemplate()},
                            {kBuildingHelpID, SmallPanelTemplate()},
                            {kEventID, SmallPanelTemplate()},
                            {kConfirmID, SmallPanelTemplate()}}),
              nullptr);
    // Two script texts, at indices 0 and 1. The event message test relies on this size: 1 is the
    // last index the table holds and 2 the first beyond it.
    for (const char* s : {"-", "Beware of the bridge"}) {
      ZVString z(s);
      scripts.Append(&z);
    }
    GetGplAI_Imp()->SetAIStringTable(&scripts);
    sounds = new SoundRecorder;
    GE_SoundManager::SetInstance(sounds);
    // The preference is a global that outlives the test, so its value is kept here and put back in
    // TearDown.
    mSavedZoom = gfZoomMessageFlags;
  }
  void TearDown() override {
    gfZoomMessageFlags = mSavedZoom;
    GE_SoundManager::Delete();
    // The AI was given the address of a member of this fixture, so the pointer has to be taken
    // back before the fixture is destroyed.
    GetGplAI_Imp()->SetAIStringTable(nullptr);
    BuildingPanelTest::TearDown();
  }

  // Null means either that no view was made or that the view's controller is not a Panel, so a
  // test's ASSERT_NE checks the controller's class as well. For the help panel, extra is the type
  // to describe; 0 stands for the unit itself.
  template <class Panel>
  Panel* OpenPanel(uint32_t dialog, GenUnit* unit, uint32_t extra = 0) {
    view = Controller()->CreateDialogView(dialog, unit, DialogViewManager::CREATE_VIEW_NORMAL, extra);
    if (view == nullptr) return nullptr;
    return dynamic_cast<Panel*>(Controller()->GetDialogController(view));
  }
  // Presses the item of the open panel; the requests it made since.
  std::vector<GSDialogRequest> Press(int32_t item) {
    // Drops the requests from opening the panel, so the result holds what the press caused. The
    // press may close the panel; tests then hand view to IsOpen to find out.
    Controller()->mOpenRequests.clear();
    Controller()->ButtonPressed(view, item);
    return OpenRequests();
  }
  static GSDialogRequest Request(uint32_t dialog, GenUnit* unit, uint32_t extra = 0) {
    return {dialog, unit, DialogViewManager::CREATE_VIEW_NORMAL, extra};
  }

  ZVStringStrTbl scripts;
  SoundRecorder* sounds = nullptr;  // the sound manager slot owns it

 private:
  bool mSavedZoom = false;
};

// ---- kill confirmation

TEST_F(SmallPanelTest, TheConfirmationAsksForTheUnitsKindAndSendsItsCommand) {
  // The question is string 20 followed by the ending for the unit's kind, so the space that parts
  // the words belongs to string 20: "Really " and "destroy?" give "Really destroy?".
  SetInGameString(20, "Really ");
  SetInGameString(21, "destroy?");
  SetInGameString(22, "dismiss?");
  SetInGameString(23, "remove?");
  const gitest::SmallLevel l = MakeSmallLevel();
  // MakeSmallLevel returns a value and so cannot end the test by itself; a failure inside it is
  // caught here, before its units are used.
  ASSERT_FALSE(HasFailure());
  GSUnit* shop = Standing(kShop1);
  ASSERT_NE(shop, nullptr);
  struct Case {
    const char* what;
    GSUnit* unit;
    const char* question;
    int32_t type;
    bool heroPanel;  // reopened after the dismissal
  };
  // The living and the dead hero get the same question but part ways after it: the living one goes
  // out as a guild action and has a panel reopened, the dead one as plain command 1004 with no
  // dialog after it.
  const Case cases[] = {
      {"building", shop, "Really destroy?", 1002, false},
      {"reward flag", l.flag, "Really remove?", 1007, false},
      {"living hero", l.hero, "Really dismiss?", GuildActionMessage::kTypeID, true},
      {"dead hero", l.dead, "Really dismiss?", 1004, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(OpenPanel<KillConfirmController>(kConfirmID, c.unit), nullptr);
    EXPECT_EQ(Text(5000), c.question);
    Sent()->Clear();
    const std::vector<GSDialogRequest> opened = Press(5501);
    EXPECT_FALSE(IsOpen(view));
    const std::vector<GSSentCommand> sent = Sent()->Commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, c.type);
    // The message's class picks the checks. A guild action must carry code 5 with the unit's
    // number and position; any other message must be a ManipulateObjectMessage with the unit's
    // number and argument 0.
    if (auto* dismissal = dynamic_cast<GuildActionMessage*>(sent[0].message.get())) {
      EXPECT_EQ(dismissal->GetCode(), 5);
      EXPECT_EQ(dismissal->GetUnitID(), c.unit->GetID());
      EXPECT_EQ(dismissal->GetPos(), c.unit->GetPos2D());
    } else {
      auto* command = dynamic_cast<ManipulateObjectMessage*>(sent[0].message.get());
      ASSERT_NE(command, nullptr);
      EXPECT_EQ(command->GetUnitID(), c.unit->GetID());
      EXPECT_EQ(command->GetArgument(), 0);
    }
    EXPECT_EQ(opened, c.heroPanel ? std::vector<GSDialogRequest>{Request(ZVMakeID("KQb5"), c.unit)}
                                  : std::vector<GSDialogRequest>{});
  }
}

TEST_F(SmallPanelTest, CancellingTheConfirmationReturnsToTheUnitsPanel) {
  const gitest::SmallLevel l = MakeSmallLevel();
  ASSERT_FALSE(HasFailure());
  GSUnit* shop = Standing(kShop1);
  const std::pair<GSUnit*, uint32_t> units[] = {
      {shop, ZVMakeID("KQs1")}, {l.flag, ZVMakeID("KQf1")}, {l.hero, ZVMakeID("KQh1")}};
  for (const auto& [unit, panel] : units) {
    SCOPED_TRACE(panel);
    // The panel to return to is read from the unit's dialog attribute. A different identifier for
    // each unit shows that the answer follows the attribute and is not one fixed dialog.
    unit->AlterAttribute(ATTRIB_DialogID, static_cast<int32_t>(panel));
    ASSERT_NE(OpenPanel<KillConfirmController>(kConfirmID, unit), nullptr);
    Sent()->Clear();
    EXPECT_EQ(Press(5001), std::vector<GSDialogRequest>{Request(panel, unit)});
    EXPECT_FALSE(IsOpen(view));
    EXPECT_TRUE(Sent()->Commands().empty());
  }
}

// ---- help

TEST_F(SmallPanelTest, HelpShowsTheTextAndTitleOfItsUnitOrType) {
  // The help texts are found by label: a type's helpTextID names the string's label, as "hs01"
  // leads to "About shops". No type in this test is given "h152"; the reward flag's text comes
  // from it all the same.
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("STRT"), ZVMakeID("HPTX"), "help",
             ZVTestLabelledStrTblBytes({{ZVMakeID("h152"), "About flags"},
                                        {ZVMakeID("hs01"), "About shops"},
                                        {ZVMakeID("hs02"), "About better shops"},
                                        {ZVMakeID("hp01"), "About the palace"},
                                        {ZVMakeID("hr01"), "About rangers"},
                                        {0, "Unlabelled"}}));
  ASSERT_EQ(b.WriteFile("helptexts.vrk"), 0);
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("helptexts.vrk"), nullptr);
  // The cast is unchecked, so this helper may be used for building types alone. The recruit's game
  // part is a VehicleDesc and gets its label separately below.
  auto help = [](uint32_t type, uint32_t id) {
    static_cast<BuildingDesc*>(gpUnitTypeList->Find(type)->GetGamePart())->helpTextID = id;
  };
  help(kShop1, ZVMakeID("hs01"));
  help(kShop2, ZVMakeID("hs02"));
  help(kPalace, ZVMakeID("hp01"));
  static_cast<VehicleDesc*>(gpUnitTypeList->Find(kRecruit)->GetGamePart())->helpTextID = ZVMakeID("hr01");
  // Both shops get a long name so that the title can tell them apart: help on kShop2 from the
  // build menu must read "Shop", the base type's name, and not "Better Shop".
  gpUnitTypeList->Find(kShop1)->SetLongName("Shop");
  gpUnitTypeList->Find(kShop2)->SetLongName("Better Shop");

  const gitest::SmallLevel l = MakeSmallLevel();
  ASSERT_FALSE(HasFailure());
  l.flag->AlterAttribute(ATTRIB_DialogID, static_cast<int32_t>(ZVMakeID("KQf1")));
  GSUnit* palace = Standing(kPalace);
  GSUnit* shop = Standing(kShop1);
  shop->AlterAttribute(ATTRIB_DialogID, static_cast<int32_t>(ZVMakeID("KQs1")));
  GSUnit* ranger = Unit(1, kRecruit, 0, "Hero", {300, 100});
  ranger->SetOverideName(ZVString("Aldo"));
  ranger->AlterAttribute(ATTRIB_DialogID, static_cast<int32_t>(ZVMakeID("KQh1")));
  struct Case {
    const char* what;
    uint32_t dialog;
    GSUnit* unit;
    uint32_t type;
    const char* text;
    const char* title;  // null: not checked
    // The dialog that item 8004 leads back to. It depends on the type too: the palace's own help
    // returns to "KQ39", help on a type opened from the palace to "KQ03", while a shop returns to
    // its own panel in both cases.
    uint32_t back;
  };
  const Case cases[] = {
      {"reward flag", kHelpID, l.flag, 0, "About flags", nullptr, ZVMakeID("KQf1")},
      {"hero", kHelpID, ranger, 0, "About rangers", "Aldo", ZVMakeID("KQh1")},
      {"building", kBuildingHelpID, shop, 0, "About shops", nullptr, ZVMakeID("KQs1")},
      {"palace", kBuildingHelpID, palace, 0, "About the palace", nullptr, ZVMakeID("KQ39")},
      // From the build menu: the type's own text under its base type's name.
      {"type from the palace", kBuildingHelpID, palace, kShop2, "About better shops", "Shop", ZVMakeID("KQ03")},
      {"type from a shop", kBuildingHelpID, shop, kShop2, "About better shops", "Shop", ZVMakeID("KQs1")},
      // A type the description list does not know has neither (nor the
      // string without a label).
      {"unknown type", kBuildingHelpID, palace, ZVMakeID("ABx9"), "", "", ZVMakeID("KQ03")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* panel = OpenPanel<HelpController>(c.dialog, c.unit, c.type);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->HelpType(), c.type);
    EXPECT_EQ(Text(5000), c.text);
    if (c.title != nullptr) { EXPECT_EQ(Text(8005), c.title); }
    EXPECT_EQ(Press(8004), std::vector<GSDialogRequest>{Request(c.back, c.unit)});
    EXPECT_FALSE(IsOpen(view));
    // The press has closed the help but asked for another dialog, so everything is cleared before
    // the next case instead of just view.
    Controller()->DeleteAllDialogs();
  }
}

// ---- event message

TEST_F(SmallPanelTest, TheEventMessageShowsOnlyTextsTheScriptsHold) {
  struct Case {
    int32_t message;  // ATTRIB_Message_Text
    const char* text;
  };
  // Index 1 is the one that shows a text. Index 0 exists in the table, as "-", yet shows nothing;
  // 2 is just past the end, and the negative values down to INT32_MIN must give an empty text as
  // well instead of reading outside the table.
  for (const Case& c : {Case{1, "Beware of the bridge"}, Case{0, ""}, Case{2, ""}, Case{99, ""}, Case{-1, ""},
                        Case{INT32_MIN, ""}}) {
    SCOPED_TRACE(c.message);
    GSUnit* flag = Unit(kMessageKind, kMessage, 0, nullptr, {160, 160});
    ASSERT_NE(flag, nullptr);
    flag->AlterAttribute(ATTRIB_Message_Text, c.message);
    ASSERT_NE(OpenPanel<EventMessageController>(kEventID, flag), nullptr);
    EXPECT_EQ(Text(5000), c.text);
    Controller()->DeleteDialog(view);
  }
}

TEST_F(SmallPanelTest, GoingToTheFlagCentresOnItAndDismissesIt) {
  const ZVLRect area{0, 0, 320, 200};
  GameView* main = MainView(&area)->GetGameView();
  GSUnit* flag = Unit(kMessageKind, kMessage, 0, nullptr, {320, 256});
  ASSERT_NE(flag, nullptr);
  // Where centring on the flag puts the main view.
  main->ForceViewPos(0, 0);
  // The expected position comes from the view controller itself, so the test does not depend on
  // how centring treats the view's size or the map's edges.
  gGameviewControllerInstance->Center(flag, GameviewController::GAMEVIEW_MAIN);
  const LongPoint onFlag = main->ViewPos();
  // If centring left the view at the origin, the two cases below could not be told apart.
  ASSERT_NE(onFlag, (LongPoint{0, 0}));
  struct Case {
    int32_t item;
    bool centred;
  };
  // Both items dismiss the flag with the same command; item 6 moves the view there first or after,
  // while 5503 must leave it at the origin.
  for (const Case& c : {Case{6, true}, Case{5503, false}}) {
    SCOPED_TRACE(c.item);
    main->ForceViewPos(0, 0);
    sounds->played.clear();
    ASSERT_NE(OpenPanel<EventMessageController>(kEventID, flag), nullptr);
    Sent()->Clear();
    Press(c.item);
    EXPECT_EQ(main->ViewPos(), c.centred ? onFlag : (LongPoint{0, 0}));
    // The record was emptied before the panel opened, so this counts opening and press together:
    // one sound in all, played without a position.
    EXPECT_EQ(sounds->played, (std::vector<SoundRecorder::Played>{{ZVMakeID("ME01"), ZVMakeID("EBE0"), false}}));
    const std::vector<GSSentCommand> sent = Sent()->Commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 1013);
    auto* command = dynamic_cast<ManipulateObjectMessage*>(sent[0].message.get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetUnitID(), flag->GetID());
    // The panel stays until the flag is gone.
    EXPECT_TRUE(IsOpen(view));
    Controller()->DeleteDialog(view);
  }
}

TEST_F(SmallPanelTest, TheZoomCheckSetsThePreferenceAndTellsItsState) {
  SetInGameString(337, "New flags take the mini view");
  SetInGameString(338, "New flags stay where they are");
  GSUnit* flag = Unit(kMessageKind, kMessage, 0, nullptr, {160, 160});
  for (bool start : {true, false}) {
    SCOPED_TRACE(start);
    // Set before the panel opens, because the check takes its first state from the preference.
    gfZoomMessageFlags = start;
    auto* panel = OpenPanel<EventMessageController>(kEventID, flag);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Ticked(5005), start);
    view->SetItemText(5005, "zoom");  // a text of its own makes a tooltip
    // Starts with the opposite value so that the first press has to change the preference, and the
    // second has to bring it back: from true it goes to false, then to true.
    for (bool ticked : {!start, start}) {
      // Press reports the item to the controller without a mouse click, so the tick is set by hand
      // first; the panel then copies it into the preference.
      view->SendItemMessage(5005, DLGMSG_SET_CHECK, ticked ? 1 : 0, 0);
      EXPECT_EQ(Press(5005), std::vector<GSDialogRequest>{});
      EXPECT_EQ(gfZoomMessageFlags, ticked);
      ZVString tip;
      EXPECT_EQ(panel->GetTooltip(5005, -1, tip), 1);
      EXPECT_EQ(std::string(tip.data(), tip.length()),
                ticked ? "New flags take the mini view" : "New flags stay where they are");
    }
    EXPECT_TRUE(IsOpen(view));
    Controller()->DeleteDialog(view);
  }
}

TEST_F(SmallPanelTest, ATooltipForAnItemTheEventMessageLacksStops) {
  auto* panel = OpenPanel<EventMessageController>(kEventID, Unit(kMessageKind, kMessage, 0, nullptr, {160, 160}));
  ASSERT_NE(panel, nullptr);
  ZVString tip;
  // The death check runs the call in a child process, so the test itself goes on; the text must
  // appear in what the child writes to its error output.
  EXPECT_DEATH(panel->GetTooltip(4242, -1, tip), "eventmessagecontroller");
}

// ---- graveyard

TEST_F(SmallPanelTest, OnlyTheOwnerSeesTheCountAndTheList) {
  SetInGameString(185, "%d heroes rest here");
  DeadHeroList dead;
  dead.append(DeadHero(ZVString("Alda"), kRecruit, 3));
  dead.append(DeadHero(ZVString("Bren"), kRecruit, 5));
  // The heroes are handed over as one list, and the returned 0 is its index. That is the value a
  // graveyard's ATTRIB_GravesIndex must hold to show the two heroes.
  ASSERT_EQ(level->GetGraves()->TransferList(dead), 0);
  struct Case {
    int32_t player;
    int32_t index;  // ATTRIB_GravesIndex; -2: none
    const char* text;
    bool listEnabled;
  };
  // Index 0 is the one list registered, so 1 is the first that does not exist. The owner then sees
  // a count of 0 with the list still enabled; player 1 sees no count even with the valid index.
  const Case cases[] = {
      {0, 0, "2 heroes rest here", true},
      {0, -2, "0 heroes rest here", true},
      {0, -1, "0 heroes rest here", true},
      // Scripts may set an index the registration does not hold.
      {0, 1, "0 heroes rest here", true},
      {0, INT32_MAX, "0 heroes rest here", true},
      {0, INT32_MIN, "0 heroes rest here", true},
      {1, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + " " + std::to_string(c.index));
    GSUnit* yard = Standing(kShop1, c.player);
    ASSERT_NE(yard, nullptr);
    // With -2 the attribute is left out altogether, which differs from the case where it is
    // present and holds -1.
    if (c.index != -2) yard->Attributes().Insert(ATTRIB_GravesIndex, c.index);
    view = Controller()->CreateDialogView(kGraveyardID, yard, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    ASSERT_NE(dynamic_cast<GraveyardController*>(Controller()->GetDialogController(view)), nullptr);
    EXPECT_EQ(Text(8014), c.text);
    EXPECT_EQ(Disabled(8004), !c.listEnabled);
    Controller()->DeleteDialog(view);
  }
}

TEST_F(SmallPanelTest, TheGraveyardOpensItsListAndHelp) {
  GSUnit* yard = Standing(kShop1);
  for (const auto& [item, dialog] : {std::pair{8004, ZVMakeID("KQ16")}, std::pair{8029, kBuildingHelpID}}) {
    SCOPED_TRACE(item);
    ASSERT_NE(OpenPanel<GraveyardController>(kGraveyardID, yard), nullptr);
    const std::vector<GSDialogRequest> opened = Press(item);
    // Has to end the test when nothing was requested, since the next check reads the first
    // element. Further requests after the first are not looked at.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0], Request(dialog, yard));
    EXPECT_FALSE(IsOpen(view));
    Controller()->DeleteAllDialogs();
  }
}

}  // namespace smallpaneltest
