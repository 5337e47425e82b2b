#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "unitlist_fixture.h"
#include "zvdialog.h"
#include "zvevents.h"

using namespace ultest;

namespace {

bool Below(GenUnit* a, GenUnit* b) { return UnitListData(a) < UnitListData(b); }

}  // namespace

// The order of entries: each key within its class, classes heroes, then
// buildings, then other units, whatever the keys.
TEST_F(UnitListTest, Ordering) {
  GSUnit* zed = heroes[0];
  GSUnit* abe = heroes[1];  // level 7
  GSUnit* mia = heroes[2];  // level 7
  struct Case {
    const char* what;
    int32_t heroKey, buildingKey, otherKey;
    GSUnit *a, *b;
    bool below;
  };
  const Case cases[] = {
      {"names by character code", 1, 1, 1, zed, abe, true},
      {"names by character code, reversed", 1, 1, 1, abe, zed, false},
      {"higher level first", 2, 2, 2, abe, zed, true},
      {"lower level after", 2, 2, 2, zed, abe, false},
      {"equal levels are equal", 2, 2, 2, abe, mia, false},
      {"equal levels are equal, reversed", 2, 2, 2, mia, abe, false},
      {"guild before shop despite its higher type", 3, 3, 3, guildUnit, shop, true},
      {"shop after guild", 3, 3, 3, shop, guildUnit, false},
      {"other units by type number", 3, 3, 3, henchmen[0], henchmen[1], false},
      {"a key outside 1-3 orders nothing", 7, 7, 7, zed, abe, false},
      {"a key outside 1-3 orders nothing, reversed", 0, 0, 0, abe, zed, false},
      {"hero before henchman whatever the keys", 2, 1, 1, zed, henchmen[1], true},
      {"henchman after hero whatever the keys", 2, 1, 1, henchmen[1], zed, false},
      {"hero before building", 3, 1, 2, abe, shop, true},
      {"building before henchman under key 3", 1, 3, 3, shop, henchmen[0], true},
      {"henchman after building under key 3", 1, 3, 3, henchmen[0], shop, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Base_UnitListController::_heroSortType = c.heroKey;
    Base_UnitListController::_buildingsSortType = c.buildingKey;
    Base_UnitListController::_henchmenSortType = c.otherKey;
    EXPECT_EQ(Below(c.a, c.b), c.below);
  }
}

// A mixed list under every combination of keys is a strict weak order,
// and equal entries keep their insertion order.
TEST_F(UnitListTest, OrderingIsStrictWeakOnRandomMixedLists) {
  std::vector<GSUnit*> pool = heroes;
  pool.insert(pool.end(), henchmen.begin(), henchmen.end());
  for (GSUnit* u : {monster, shop, guildUnit, palace}) pool.push_back(u);
  std::mt19937 random(7);
  for (int32_t round = 0; round < 60; ++round) {
    Base_UnitListController::_heroSortType = static_cast<int32_t>(random() % 5);
    Base_UnitListController::_buildingsSortType = static_cast<int32_t>(random() % 5);
    Base_UnitListController::_henchmenSortType = static_cast<int32_t>(random() % 5);
    std::vector<UnitListData> entries;
    for (int32_t i = 0; i < 8; ++i) entries.emplace_back(pool[random() % pool.size()]);
    for (const UnitListData& a : entries) {
      EXPECT_FALSE(a < a);
      for (const UnitListData& b : entries) {
        if (a < b) EXPECT_FALSE(b < a);
        for (const UnitListData& c : entries) {
          if (a < b && b < c) EXPECT_TRUE(a < c);
          // Incomparability is transitive too.
          if (!(a < b) && !(b < a) && !(b < c) && !(c < b)) EXPECT_TRUE(!(a < c) && !(c < a));
        }
      }
    }
  }
}

// Opened with detailed lines off the list shows the player's units in the
// hero key's order; a sort change keeps the selected and the top unit, a
// gone selection falls back to line 0, and neither moves the mini view.
TEST_F(UnitListTest, RefreshKeepsSelectionAndTop) {
  Base_UnitListController::_heroSortType = 2;
  auto* panel = OpenTestList();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(Lines().size(), 11u);
  EXPECT_EQ(Lines()[0], "abe");
  EXPECT_EQ(Lines()[1], "Mia");
  EXPECT_EQ(Lines()[2], "Zed");
  EXPECT_EQ(List()->GetSubItemFixedHeight(), 16);
  EXPECT_EQ(List()->GetSubItemIconAreaWidth(), 0);
  EXPECT_TRUE(Shown(5001));
  EXPECT_TRUE(Shown(5003));
  List()->SendMessage(DLGMSG_SELECT_SUBITEM, 2, 0);  // Zed
  EXPECT_EQ(MiniTrack(), heroes[0]->GetID());
  List()->SendMessage(DLGMSG_VIEW_SUBITEM, 1, 1);  // Mia at the top
  miniView->GetGameView()->SetTrack(0);
  const int32_t presses = panel->presses;
  EXPECT_EQ(panel->ButtonPressed(5005), 0);  // by name: Bob Mia Zed abe
  EXPECT_EQ(Lines()[0], "Bob");
  EXPECT_EQ(Lines()[Selected()], "Zed");
  EXPECT_EQ(Lines()[List()->GetViewIndex()], "Mia");
  EXPECT_EQ(panel->presses, presses) << "restoring the selection is no press";
  EXPECT_EQ(MiniTrack(), 0u);
  heroes[0]->SetPlayer(1);  // Zed leaves the list
  panel->RefreshUnitList();
  EXPECT_EQ(Selected(), 0);
}

// Detailed lines: 40 pixels with the image column, 32 when a henchman
// heads the list; the switch rebuilds at once.
TEST_F(UnitListTest, DetailedLineLayouts) {
  auto* panel = OpenTestList();
  ASSERT_NE(panel, nullptr);
  view->SendItemMessage(5004, DLGMSG_SET_CHECK, 1, 0);
  panel->ButtonPressed(5004);
  EXPECT_EQ(Base_UnitListController::_displayFlags, 1);
  EXPECT_EQ(List()->GetSubItemFixedHeight(), 40);
  EXPECT_EQ(List()->GetSubItemIconAreaWidth(), 28);
  Controller()->DeleteDialog(view);
  auto* henchmenList = Open<HenchmenListController>(palace, kHenchmenID);
  ASSERT_NE(henchmenList, nullptr);
  EXPECT_EQ(List()->GetSubItemFixedHeight(), 32);
  EXPECT_EQ(List()->GetSubItemIconAreaWidth(), 28);
}

// Drawing detailed lines: past the last line nothing; a unit without a
// name is drawn with its type's name, or with an empty one, never a stop.
TEST_F(UnitListTest, DrawSubItemEdges) {
  Base_UnitListController::_displayFlags = 1;
  SetInGameString(220, "%s (%s) %d/%d");
  auto* panel = OpenTestList();
  ASSERT_NE(panel, nullptr);
  const ZVLRect rect{0, 0, 200, 40};
  const int32_t lines = static_cast<int32_t>(Lines().size());
  sgUnitListText = ZVString("untouched");
  for (int32_t line : {lines, lines + 5, -1}) EXPECT_EQ(panel->DrawSubItem(line, rect), 1) << line;
  EXPECT_STREQ(sgUnitListText.data(), "untouched");
  heroes[3]->AlterAttribute(ATTRIB_HP, 5);  // Bob, line 0 by name
  heroes[3]->AlterAttribute(ATTRIB_MaxHP, 9);
  struct Case {
    const char* typeName;
    const char* drawn;
  };
  for (const Case& c : {Case{nullptr, " () 5/9"}, Case{"Soldier", "Soldier () 5/9"}}) {
    if (c.typeName != nullptr) gpUnitTypeList->Find(kVehicle)->SetLongName(c.typeName);
    heroes[3]->SetOverideName(ZVString(""));
    EXPECT_EQ(panel->DrawSubItem(0, rect), 1);
    EXPECT_STREQ(sgUnitListText.data(), c.drawn);
  }
  view->Draw();
}

// Only the navigation keys reach the list; Down selects the next line and
// the mini view follows, as a click does.
TEST_F(UnitListTest, ListKeys) {
  auto* panel = OpenTestList();
  ASSERT_NE(panel, nullptr);
  List()->Activate();
  for (int32_t key : {int32_t{'a'}, int32_t{'Z'}, 13, 27, 0xE002, 0xE006, 0xE009}) {
    List()->SendMessage(DLGMSG_SELECT_SUBITEM, 1, 0);
    List()->KeyHandler(key);
    EXPECT_EQ(Selected(), 1) << key;
  }
  miniView->GetGameView()->SetTrack(0);
  List()->KeyHandler(0xE004);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(MiniTrack(), panel->GetUnits()[2].unit->GetID());
  List()->KeyHandler(0xE008);
  EXPECT_EQ(Selected(), 1);
  List()->KeyHandler(0xE003);
  EXPECT_GT(Selected(), 1);
}

// A double click on a line shows 5003 pressed; its release closes the
// list and opens that unit's panel with the unit selected.
TEST_F(UnitListTest, DoubleClickOpensTheUnit) {
  ASSERT_NE(OpenTestList(), nullptr);
  const int32_t x = kLeft + kListX + 50, y = kTop + kListY + 16 + 6;  // the second line
  Press(x, y);
  view->GetItemNoBlock();
  Release(x, y);
  view->GetItemNoBlock();
  pointer.buttons |= 1;
  ZVInput_SetTestState(&pointer);
  ZVMouse_AddToBuffer(kZVMouseLeftDouble, 0, x, y);
  view->GetItemNoBlock();
  EXPECT_EQ(view->FindID(5003)->GetState(), 1);
  ASSERT_EQ(Selected(), 1);
  GenUnit* chosen = static_cast<Base_UnitListController*>(Controller()->GetDialogController(view))->GetUnits()[1].unit;
  Release(x, y);
  const int32_t pressed = view->GetItemNoBlock();
  ASSERT_EQ(pressed, 5003);
  Controller()->ButtonPressed(view, pressed);
  EXPECT_EQ(Controller()->GetDialogController(view), nullptr) << "the list closed";
  EXPECT_EQ(Controller()->mSelectedUnit, chosen);
  EXPECT_TRUE(chosen->IsSelected());
}

// With two lists open and the newer one closed, a line chosen in the older
// reaches the older panel.
TEST_F(UnitListTest, TwoListsEachLineReachesItsOwnPanel) {
  auto* older = OpenTestList();
  DialogView* olderView = view;
  auto* newer = OpenTestList();
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  Controller()->DeleteDialog(view);
  EXPECT_EQ(StatsWindowController::_ControllerRefCount, 1);
  const int32_t before = older->presses;
  List(olderView)->SendMessage(DLGMSG_SELECT_SUBITEM, 3, 0);
  EXPECT_EQ(older->presses, before + 1);
  EXPECT_EQ(MiniTrack(), older->GetUnits()[3].unit->GetID());
}

// The henchmen list: key 2 becomes 1, only the player's henchmen, buttons
// to the other kingdom lists.
TEST_F(UnitListTest, HenchmenList) {
  Base_UnitListController::_henchmenSortType = 2;
  auto* panel = Open<HenchmenListController>(palace, kHenchmenID);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Base_UnitListController::_henchmenSortType, 1);
  EXPECT_TRUE(Ticked(5005));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Gus", "Hal", "Ivy"}));
  EXPECT_TRUE(List()->IsActivated());
  struct Case {
    int32_t item;
    uint32_t opens;
  };
  for (const Case& c : {Case{5012, ZVMakeID("KQc1")}, Case{5013, ZVMakeID("KQ85")}}) {
    EXPECT_EQ(panel->ButtonPressed(c.item), 1);
    ASSERT_FALSE(OpenRequests().empty());
    EXPECT_EQ(OpenRequests().back().dialogID, c.opens);
    EXPECT_EQ(OpenRequests().back().unit, palace);
  }
  // A chosen line centres the main view on the henchman; the list stays.
  GameView* main = mainView->GetGameView();
  List()->SendMessage(DLGMSG_SELECT_SUBITEM, 1, 0);
  const LongPoint centred = main->ViewPos();
  main->ForceViewPos(centred.x + 64, centred.y + 64);
  EXPECT_EQ(panel->ButtonPressed(5000), 0);
  EXPECT_EQ(main->ViewPos().x, centred.x);
  EXPECT_EQ(main->ViewPos().y, centred.y);
}

// Hit-point notices: another henchman's rebuilds, the panel's own does
// not, and one for a unit the level no longer has is ignored.
TEST_F(UnitListTest, HenchmenListNotices) {
  GSUnit* own = henchmen[0];
  auto* panel = Open<HenchmenListController>(own, kHenchmenID);
  ASSERT_NE(panel, nullptr);
  List()->SendMessage(DLGMSG_SELECT_SUBITEM, 2, 0);
  struct Case {
    const char* what;
    uint32_t id;
    bool rebuilt;
  };
  const Case cases[] = {
      {"the panel's own unit", own->GetID(), false},
      {"a unit gone from the level", 0x7FFF0000u, false},
      {"another player's henchman", theirs->GetID(), false},
      {"another henchman", henchmen[1]->GetID(), true},
  };
  // A renamed henchman shows once the list is rebuilt.
  henchmen[2]->SetOverideName(ZVString("Abe"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel->ObjectChanged(c.id, STATE_CHANGE_UNIT, ATTRIB_HP, 3);
    EXPECT_EQ(Lines()[0] == "Abe", c.rebuilt);
  }
  EXPECT_EQ(Lines()[Selected()], "Abe") << "the selected henchman stays selected";
}

// The graveyard list: no or a foreign index gives an empty list with the
// scroll bar attached; plain lines keep the remembered hero at the top
// and select line 0; detailed lines carry the string and the portrait.
TEST_F(UnitListTest, GraveyardList) {
  DeadHeroList dead;
  for (int32_t i = 0; i < 14; ++i) dead.insert(DeadHero(ZVString(("Dead" + std::to_string(i)).c_str()), kDeadType, i));
  ASSERT_EQ(Graves()->TransferList(DeadHeroList()), 0);
  ASSERT_EQ(Graves()->TransferList(dead), 1);
  for (int32_t index : {-1, 2, 99, -7}) {
    SCOPED_TRACE(index);
    auto* panel = Open<GraveyardListController>(Graveyard(index), kGraveyardID);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(view->FindID(5010)->IsVisible(), 0) << "attached, hidden while the lines fit";
    Controller()->DeleteDialog(view);
  }
  auto* panel = Open<GraveyardListController>(Graveyard(1), kGraveyardID);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(Lines().size(), 14u);
  EXPECT_EQ(Lines()[3], "Dead3");
  EXPECT_EQ(List()->GetSubItemFixedHeight(), 16);
  List()->SendMessage(DLGMSG_SELECT_SUBITEM, 3, 0);
  panel->RefreshUnitList();
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Lines()[List()->GetViewIndex()], "Dead3");
  // Its own detail flag; the tooltip follows the other lists' flag.
  Base_UnitListController::_displayFlags = 0;
  view->SendItemMessage(5004, DLGMSG_SET_CHECK, 1, 0);
  EXPECT_EQ(panel->ButtonPressed(5004), 0);
  EXPECT_EQ(GraveyardListController::_displayFlags, 1);
  EXPECT_EQ(Base_UnitListController::_displayFlags, 0);
  EXPECT_EQ(List()->GetSubItemFixedHeight(), 40);
  EXPECT_EQ(List()->GetSubItemIconAreaWidth(), 28);
  EXPECT_EQ(Lines()[2], "Dead2 L2");
  const ZVDialogListSubItem* row = List()->FindSubItemByIndex(2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->icon.GetID(), kDeadImage);
  EXPECT_EQ(row->icon.GetPart(), 1002);
  view->FindID(5004)->SendMessage(DLGMSG_SET_HELP_TEXT, 0, reinterpret_cast<uintptr_t>("help"));
  for (int32_t flag : {0, 1}) {
    Base_UnitListController::_displayFlags = flag;
    ZVString text;
    if (panel->GetTooltip(5004, -1, text) != 0) EXPECT_STREQ(text.data(), flag != 0 ? "S343" : "S344");
  }
  EXPECT_EQ(panel->ButtonPressed(8013), 1);
  EXPECT_EQ(OpenRequests().back().unit, panel->GetUnit());
}
