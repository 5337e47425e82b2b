// The build menu on the real toolkit: which building types it lists and
// how, what survives a treasury change, and how its build button starts
// and ends a placement.

#include "buildinglistcontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builddependencies.h"
#include "game_level.h"
#include "gameinterface_fixture.h"
#include "gs_buildswitch.h"
#include "gs_cursor.h"
#include "gs_descparts.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"
#include "strtbl_writer.h"
#include "unitdesc_builder.h"
#include "gltextbox.h"
#include "zvdialogedit.h"
#include "zvdialogimage.h"
#include "zvdialoglist.h"

// Named: the interface tests build as one unit.
namespace buildmenutest {

constexpr uint32_t kMenu = ZVMakeID("KQ03");
// The menu's types, by long name: two that sort by the case of their
// first letter, one that needs a type the player lacks, the type it
// needs (never offered), and one the quest disabled.
constexpr uint32_t kAbbey = ZVMakeID("ABe1");
constexpr uint32_t kAbattoir = ZVMakeID("ABa1");
constexpr uint32_t kTemple = ZVMakeID("ABt1");
constexpr uint32_t kSecret = ZVMakeID("ABs1");
constexpr uint32_t kWall = ZVMakeID("ABw1");
constexpr uint32_t kAbbeyIcon = ZVMakeID("IMab");

constexpr int32_t kLeft = 100, kTop = 100;
// The list: 200 pixels wide, two plain lines high.
constexpr int32_t kListX = 10, kListY = 40, kListHeight = 24;

const std::string kRed = "\x01" "FF0000";
constexpr uint32_t kRedColour = 0x80FF0000u;

struct Line {
  uint32_t type;
  std::string text;
  bool operator==(const Line&) const = default;
  friend void PrintTo(const Line& l, std::ostream* out) {
    std::string shown = l.text;
    if (shown.rfind(kRed, 0) == 0) shown = "<red>" + shown.substr(kRed.size());
    *out << "(" << std::string(reinterpret_cast<const char*>(&l.type), 4) << ", \"" << shown << "\")";
  }
};

class BuildMenuTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    mSavedFlags = BuildingListController::_displayFlags;
    SmnuWriter t;
    t.Record(SMNU_DIALOG).Rect(kLeft, kTop, 400, 200);
    for (int32_t id : {BuildingListController::kItemBuild, BuildingListController::kItemBack,
                       BuildingListController::kItemHelp})
      t.Record(DLGITEM_BUTTON).Rect(10 + (id % 10) * 30, 10, 20, 10).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {id});
    t.Record(DLGITEM_LIST).Rect(kListX, kListY, 200, kListHeight).Part(SMNU_ID, {BuildingListController::kItemList});
    t.Record(DLGITEM_SCROLLBAR).Rect(215, kListY, 10, kListHeight).Part(SMNU_ID, {BuildingListController::kItemScroll});
    t.Record(DLGITEM_TEXTBOX).Rect(10, 120, 200, 20).Part(SMNU_ID, {BuildingListController::kItemPrice});
    t.Record(DLGITEM_CHECK).Rect(10, 150, 15, 15).Part(SMNU_ID, {BuildingListController::kItemVerbose});
    t.Record(DLGITEM_CHECK).Rect(40, 150, 15, 15).Part(SMNU_ID, {BuildingListController::kItemShowUnavailable});
    ASSERT_NE(AddTemplates({{kMenu, t}}), nullptr);
    // The description of the abbey only; the others have none.
    ZVLibBuilder strings;
    strings.AddEntry(ZVMakeID("STRT"), ZVMakeID("DPTX"), "descriptions",
                     ZVTestLabelledStrTblBytes({{kAbbey, "Monks pray here"}}));
    ASSERT_EQ(strings.WriteFile("descriptions.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("descriptions.vrk"), nullptr);

    SetLocalPlayer(0);
    SetInGameString(2, "%d gold");
    SetInGameString(267, "Not in this quest");
    SetInGameString(272, "Nothing to build");
    SetInGameString(348, "Waiting for the other players");
    // The fixture's own building types stay out of the menu.
    for (auto pos = gpUnitTypeList->Begin(); pos != gpUnitTypeList->End(); ++pos)
      if ((pos->first & 0xFFFF) == (kAbbey & 0xFFFF)) Building(pos->first, 0, BuildingDesc::kNotInBuildList);
    Type(kAbbey, "Abbey", 100, 0, kAbbeyIcon);
    Type(kAbattoir, "abattoir", 300);
    Type(kTemple, "Temple", 200);
    Type(kSecret, "Secret", 10, BuildingDesc::kNotInBuildList);
    Type(kWall, "Wall", 20);
    char needs[] = "ABt1 : ABs1";
    ASSERT_EQ(BuildDependencies_GetTable()->Parse_Line(needs), 0u);
    level->DisableUnitType(kWall);
    SetGold(1000);
  }
  void TearDown() override {
    GameController::Instance()->DeleteAllDialogs();
    CancelConstructDrag(level.get());
    BuildDependencies_DeleteTable();
    sgAllBuildingsBuildable = false;
    GSNetworkData::Instance()->SetNetworked(0);
    BuildingListController::_displayFlags = mSavedFlags;
    GameInterfaceTest::TearDown();
  }

  static void Building(uint32_t type, int32_t cost, int32_t flags) {
    auto* part = new BuildingDesc;
    part->cost = cost;
    part->costFactor = 1.0f;
    part->flags = flags;
    gpUnitTypeList->Find(type)->SetGamePart(part);
  }
  // A building type of the data set "Building" (its ghost gets an agent).
  static void Type(uint32_t type, const char* longName, int32_t cost, int32_t flags = 0, uint32_t icon = 0) {
    AddTestUnitDesc(type, "Building", GEDESC_UNIT, 0, icon);
    gpUnitTypeList->Find(type)->SetLongName(longName);
    Building(type, cost, flags);
  }
  // Through the player, whose changes notify the open dialogs.
  void SetGold(int32_t gold) {
    GS_Player* player = LocalPlayer();
    const int32_t now = player->Balance(ATTRIB_TotalGold);
    if (gold < now) player->Spend(ATTRIB_TotalGold, now - gold);
    if (gold > now) player->Earn(ATTRIB_TotalGold, gold - now);
  }

  DialogView* Open(int32_t flags) {
    BuildingListController::_displayFlags = flags;
    DialogView* view = Controller()->CreateDialogView(kMenu, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    EXPECT_NE(view, nullptr);
    return view;
  }
  static BuildingListController* Menu(DialogView* view) {
    return dynamic_cast<BuildingListController*>(Controller()->GetDialogController(view));
  }
  static ZVDialogItem* List(DialogView* view) { return view->FindID(BuildingListController::kItemList); }
  // The lines of the menu's own types, in order.
  static std::vector<Line> Lines(DialogView* view) {
    std::vector<Line> lines;
    ZVDialogItem* list = List(view);
    for (int32_t i = 0; i < list->GetSubItemCount(); ++i) {
      uint32_t type = 0;
      list->GetSubItemUserData(i, &type);
      if (type != kAbbey && type != kAbattoir && type != kTemple && type != kSecret && type != kWall) continue;
      lines.push_back({type, Shown(list, i)});
    }
    return lines;
  }
  // The line's text with "<red>" where the list shows it in red from
  // (the list keeps colour codes as runs beside the text).
  static std::string Shown(const GLTextBox* box) {
    if (box == nullptr || box->GetText() == nullptr) return "";
    std::string text = box->GetText()->data();
    const ZVTextStreamAttribList& runs = box->GetAttribList();
    for (int32_t r = runs.GetCount() - 1; r >= 0; --r)
      if (runs.Get(r)->foreColor == kRedColour) text.insert(static_cast<size_t>(runs.Get(r)->pos), kRed);
    return text;
  }
  static std::string Shown(ZVDialogItem* list, int32_t line) {
    const ZVDialogListSubItem* row = static_cast<ZVDialogListboxItem*>(list)->FindSubItemByIndex(line);
    return row != nullptr ? Shown(row->text.get()) : "";
  }
  static std::string HelpOf(DialogView* view, uint32_t type) {
    ZVDialogItem* list = List(view);
    for (int32_t i = 0; i < list->GetSubItemCount(); ++i) {
      uint32_t data = 0;
      list->GetSubItemUserData(i, &data);
      if (data != type) continue;
      ZVString help;
      list->GetSubItemHelpText(i, &help);
      return help.data();
    }
    return "<not listed>";
  }
  static std::string Price(DialogView* view) {
    return Shown(static_cast<ZVDialogTextboxItem*>(view->FindID(BuildingListController::kItemPrice))->PeekTextBox());
  }
  // The ghost of a placement under way: its type, 0 when none.
  uint32_t Placing() const {
    GenUnit* ghost = level->GetDragUnit();
    return ghost != nullptr ? ghost->GetDescID() : 0;
  }

 private:
  int32_t mSavedFlags = 0;
};

// Which types are listed and how, by the switch for unavailable types and
// the all-buildings cheat: a type flagged never to be offered stays out
// even with the switch, one without its prerequisite or disabled by the
// quest comes in red only with the switch, and the cheat offers every
// type as buildable. The red code does not count in the order, and upper
// case sorts before lower case.
TEST_F(BuildMenuTest, StatusOfEachType) {
  struct Case {
    int32_t flags;
    bool cheat;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {0, false, {{kAbbey, "Abbey"}, {kAbattoir, "abattoir"}}},
      {BuildingListController::kShowUnavailable,
       false,
       {{kAbbey, "Abbey"}, {kTemple, kRed + "Temple"}, {kWall, kRed + "Wall"}, {kAbattoir, "abattoir"}}},
      {0, true, {{kAbbey, "Abbey"}, {kSecret, "Secret"}, {kTemple, "Temple"}, {kWall, "Wall"}, {kAbattoir, "abattoir"}}},
      {BuildingListController::kShowUnavailable,
       true,
       {{kAbbey, "Abbey"}, {kSecret, "Secret"}, {kTemple, "Temple"}, {kWall, "Wall"}, {kAbattoir, "abattoir"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " cheat " << c.cheat);
    sgAllBuildingsBuildable = c.cheat;
    DialogView* view = Open(c.flags);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Lines(view), c.lines);
    for (const BuildData& entry : Menu(view)->GetEntries()) {
      if (c.cheat) {
        EXPECT_EQ(entry.status, BuildData::kBuildable);
      }
    }
    EXPECT_EQ(HelpOf(view, kAbbey), "Monks pray here");
    EXPECT_EQ(HelpOf(view, kAbattoir), "");
    if (!c.cheat && c.flags != 0) {
      EXPECT_EQ(HelpOf(view, kWall), "Not in this quest");
    }
    Controller()->DeleteDialog(view);
  }
}

// Verbose lines carry the price under the name and the icon in a column
// of 28 pixels, 30 pixels a line; plain lines only the name, 12 pixels.
// The check box switches the layout for this and every later menu.
TEST_F(BuildMenuTest, LineLayouts) {
  SetGold(150);
  DialogView* view = Open(BuildingListController::kVerbose);
  ASSERT_NE(view, nullptr);
  struct Layout {
    int32_t height, imageWidth;
    std::vector<Line> lines;
  };
  const Layout verbose{30, 28, {{kAbbey, "Abbey\n100 gold"}, {kAbattoir, "abattoir\n" + kRed + "300 gold"}}};
  const Layout plain{12, 0, {{kAbbey, "Abbey"}, {kAbattoir, "abattoir"}}};
  for (const bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "verbose" : "plain");
    if (on != ((BuildingListController::GetDisplayFlags() & BuildingListController::kVerbose) != 0)) {
      view->SendItemMessage(BuildingListController::kItemVerbose, DLGMSG_SET_CHECK, on ? 1 : 0, 0);
      Controller()->ButtonPressed(view, BuildingListController::kItemVerbose);
    }
    const Layout& want = on ? verbose : plain;
    EXPECT_EQ(List(view)->GetSubItemFixedHeight(), want.height);
    EXPECT_EQ(List(view)->GetSubItemIconAreaWidth(), want.imageWidth);
    EXPECT_EQ(Lines(view), want.lines);
    EXPECT_EQ(BuildingListController::GetDisplayFlags() & BuildingListController::kVerbose, on ? 1 : 0);
    if (on) {
      ZVDialogImage icon;
      List(view)->GetSubItemImage(0, &icon);
      EXPECT_EQ(icon.GetType(), ZVDialogImage::kImageSet);
      EXPECT_EQ(icon.GetID(), kAbbeyIcon);
      EXPECT_EQ(icon.GetPart(), 1002);
      EXPECT_EQ(icon.GetPosCode(), POS_CENTER);
    }
  }
}

// A treasury change redraws the prices, red where the gold does not pay
// them, and keeps the selected line and the first visible one.
TEST_F(BuildMenuTest, TreasuryChangeKeepsSelectionAndScroll) {
  SetGold(10);
  DialogView* view = Open(BuildingListController::kShowUnavailable);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Lines(view).size(), 4u);
  view->SubItemSelect(BuildingListController::kItemList, 2, 0);  // the wall, 20 gold
  List(view)->SendMessage(DLGMSG_VIEW_SUBITEM, 1, 1);
  ASSERT_EQ(List(view)->GetViewIndex(), 1);
  EXPECT_EQ(Price(view), kRed + "20 gold");
  for (const auto& [gold, price] : {std::pair{100, std::string("20 gold")}, std::pair{5, kRed + "20 gold"}}) {
    SetGold(gold);
    EXPECT_EQ(view->GetSubItemSelected(BuildingListController::kItemList, 0), 2);
    EXPECT_EQ(List(view)->GetViewIndex(), 1);
    EXPECT_EQ(Price(view), price);
  }
}

// A double click on a line presses the build button: the selected type's
// ghost follows the mouse. Closing the menu ends the placement.
TEST_F(BuildMenuTest, DoubleClickBuildsAndClosingCancels) {
  DialogView* view = Open(0);
  ASSERT_NE(view, nullptr);
  const int32_t x = kLeft + kListX + 50, y = kTop + kListY + 12 + 6;  // the second line, the abattoir
  Press(x, y);
  view->GetItemNoBlock();
  Release(x, y);
  view->GetItemNoBlock();
  pointer.buttons |= 1;
  ZVInput_SetTestState(&pointer);
  ZVMouse_AddToBuffer(kZVMouseLeftDouble, 0, x, y);
  view->GetItemNoBlock();
  Release(x, y);
  const int32_t pressed = view->GetItemNoBlock();
  ASSERT_EQ(pressed, BuildingListController::kItemBuild);
  Controller()->ButtonPressed(view, pressed);
  EXPECT_EQ(Placing(), kAbattoir);
  EXPECT_EQ(Controller()->GetDialogController(view), Menu(view)) << "the menu stays open";
  Controller()->DeleteDialog(view);
  EXPECT_EQ(Placing(), 0u);
}

// In the first frames of a network game the build button only cancels a
// placement, and its tooltip says why once it is disabled.
TEST_F(BuildMenuTest, NetworkGameWaitsBeforeBuilding) {
  DialogView* view = Open(0);
  ASSERT_NE(view, nullptr);
  Controller()->ButtonPressed(view, BuildingListController::kItemBuild);
  ASSERT_EQ(Placing(), kAbbey);
  GSNetworkData::Instance()->SetNetworked(1);
  GSMessageManager* messages = GSMessageManager::Instance();
  ASSERT_LE(messages->GetFrameNum(), messages->GetExecutionDelay() + messages->GetBundleFactor() + 1);
  Controller()->ButtonPressed(view, BuildingListController::kItemBuild);
  EXPECT_EQ(Placing(), 0u);
  DialogItem* build = view->FindID(BuildingListController::kItemBuild);
  build->SetHelpText("Build");
  build->Disable(true);
  ZVString tip;
  EXPECT_NE(Menu(view)->GetTooltip(BuildingListController::kItemBuild, -1, tip), 0);
  EXPECT_STREQ(tip.data(), "Waiting for the other players");
}

// Nothing to build: no line, no price, the build button disabled with its
// reason as the tooltip, and a press does nothing.
TEST_F(BuildMenuTest, EmptyListDisablesBuild) {
  level->DisableUnitType(kAbbey);
  level->DisableUnitType(kAbattoir);
  DialogView* view = Open(0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(List(view)->GetSubItemCount(), 0);
  EXPECT_EQ(Price(view), "");
  DialogItem* build = view->FindID(BuildingListController::kItemBuild);
  EXPECT_TRUE(build->IsDisabled());
  build->SetHelpText("Build");
  ZVString tip;
  EXPECT_NE(Menu(view)->GetTooltip(BuildingListController::kItemBuild, -1, tip), 0);
  EXPECT_STREQ(tip.data(), "Nothing to build");
  EXPECT_EQ(Menu(view)->ButtonPressed(BuildingListController::kItemBuild), 0);
  EXPECT_EQ(Placing(), 0u);
  // The switch for unavailable types brings them back, and the button.
  view->SendItemMessage(BuildingListController::kItemShowUnavailable, DLGMSG_SET_CHECK, 1, 0);
  Controller()->ButtonPressed(view, BuildingListController::kItemShowUnavailable);
  EXPECT_EQ(Lines(view).size(), 4u);
  EXPECT_FALSE(build->IsDisabled());
}

// A selected line without its entry (a line the menu did not put there)
// gives no price, and build and help do nothing with it.
TEST_F(BuildMenuTest, LineBeyondTheEntriesDoesNothing) {
  DialogView* view = Open(0);
  ASSERT_NE(view, nullptr);
  const int32_t stray = view->InsertSubItem(BuildingListController::kItemList, -1, "stray");
  ASSERT_EQ(stray, 2);
  view->SubItemSelect(BuildingListController::kItemList, stray, 0);
  EXPECT_EQ(Price(view), "");
  const size_t requests = OpenRequests().size();
  EXPECT_EQ(Menu(view)->ButtonPressed(BuildingListController::kItemBuild), 0);
  EXPECT_EQ(Placing(), 0u);
  EXPECT_EQ(Menu(view)->ButtonPressed(BuildingListController::kItemHelp), 0);
  EXPECT_EQ(OpenRequests().size(), requests);
  // The abbey's help, for comparison, opens "KQ95" for its type.
  view->SubItemSelect(BuildingListController::kItemList, 0, 0);
  EXPECT_EQ(Menu(view)->ButtonPressed(BuildingListController::kItemHelp), 1);
  ASSERT_EQ(OpenRequests().size(), requests + 1);
  EXPECT_EQ(OpenRequests().back().dialogID, ZVMakeID("KQ95"));
  EXPECT_EQ(OpenRequests().back().extra, kAbbey);
}

}  // namespace buildmenutest
