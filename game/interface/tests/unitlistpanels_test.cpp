// The child lists (visitors, members, seekers), the heroes and buildings
// lists, the summary and their covering of the main frame, on the real
// toolkit list item.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "unitlistpanels_fixture.h"

namespace {

constexpr uint32_t kStray = 999;  // a line no panel makes

std::vector<uint32_t> Sorted(std::vector<uint32_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

class UnitListPanels : public UnitListPanelsTest {
 protected:
  // A line the panel did not make: it goes at the panel's next rebuild.
  void Stray(DialogView* v = nullptr) {
    DialogView* in = v != nullptr ? v : view;
    const int32_t line = in->InsertSubItem(5000, -1, "stray");
    in->SendItemMessage(5000, DLGMSG_SET_SUBITEM_USERDATA, line, kStray);
  }
  bool HasStray(DialogView* v = nullptr) const {
    const std::vector<uint32_t> lines = Lines(v != nullptr ? v : view);
    return std::find(lines.begin(), lines.end(), kStray) != lines.end();
  }
  static bool Observes(DialogController* c, GenUnit* unit) {
    for (auto it = c->ObservedBegin(); it != c->ObservedEnd(); ++it)
      if (it->first == unit->GetID() && it->second == STATE_CHANGE_UNIT) return true;
    return false;
  }
  GSUnit* EmptyBuilding(int32_t player = 0) {
    GSUnit* b = Unit(0, kBuilding, player, "Building", {300 + 40 * mBuilt, 420});
    ++mBuilt;
    if (b != nullptr) {
      b->AlterAttribute(ATTRIB_MaxHP, 20);
      b->AlterAttribute(ATTRIB_HP, 20);
    }
    return b;
  }
  void Enter(GSUnit* unit, GSUnit* building) {
    building->UnitContainers().Add(unit, building, 2);
    Notify(building->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_ENTERED, unit->GetID());
  }
  void Exit(GSUnit* unit, GSUnit* building) {
    unit->DetachFromParent();
    Notify(building->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_EXITED, unit->GetID());
  }

 private:
  int32_t mBuilt = 0;
};

// ---- covering

// The first covering window hides the mini view and the covered controls,
// a second changes nothing, closing one of two shows nothing, and closing
// the last shows both again.
TEST_F(UnitListPanels, KingdomListsAndSummaryCoverTheMainFrameWhileAnyIsOpen) {
  ASSERT_NE(OpenFrame(), nullptr);
  ASSERT_NE(EngineView(1), nullptr);
  struct Case {
    uint32_t first, second;
  };
  for (const Case& c : {Case{ulptest::kTop5ID, ulptest::kSummaryID}, Case{ulptest::kBuildingsID, ulptest::kTop5ID},
                        Case{ulptest::kSummaryID, ulptest::kBuildingsID}}) {
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.first), 4));
    ASSERT_EQ(StatsWindowController::_ControllerRefCount, 0);
    ASSERT_TRUE(MiniViewShown());
    ASSERT_EQ(CoveredShown(), 1);
    ASSERT_NE(Open<DialogController>(c.first, l.guild), nullptr);
    DialogView* first = view;
    EXPECT_FALSE(MiniViewShown());
    EXPECT_EQ(CoveredShown(), 0);
    ASSERT_NE(Open<DialogController>(c.second, l.guild), nullptr);
    DialogView* second = view;
    EXPECT_FALSE(MiniViewShown());
    EXPECT_EQ(CoveredShown(), 0);
    Controller()->DeleteDialog(first);
    EXPECT_FALSE(MiniViewShown());
    EXPECT_EQ(CoveredShown(), 0);
    Controller()->DeleteDialog(second);
    EXPECT_TRUE(MiniViewShown());
    EXPECT_EQ(CoveredShown(), 1);
  }
}

// ---- visitors, members, seekers

// A hero entering is listed and observed, its hit points refresh the list,
// its exit shrinks it; the last exit hides the list's buttons.
TEST_F(UnitListPanels, VisitorListFollowsUnitsEnteringAndLeaving) {
  GSUnit* inn = EmptyBuilding();
  GSUnit* hero = Hero(0, 3, {500, 100});
  auto* c = Open<BuildingVisitorController>(ulptest::kVisitorsID, inn);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(Shown(5001));
  EXPECT_FALSE(Shown(5003));

  Enter(hero, inn);
  EXPECT_EQ(Lines(), IDs({hero}));
  EXPECT_TRUE(Observes(c, hero));
  EXPECT_TRUE(Shown(5001));
  EXPECT_TRUE(Shown(5003));

  Stray();
  Notify(inn->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP);  // the building's own: only its bar
  EXPECT_TRUE(HasStray());
  Notify(hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP);
  EXPECT_EQ(Lines(), IDs({hero}));

  Exit(hero, inn);
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(Observes(c, hero));
  EXPECT_FALSE(Shown(5001));
  EXPECT_FALSE(Shown(5003));
  Stray();
  Notify(hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP);
  EXPECT_TRUE(HasStray());
}

// Units of different kinds inside one building: the heroes first, then the
// others, whatever the order they came in.
TEST_F(UnitListPanels, VisitorsListHeroesBeforeOtherUnits) {
  GSUnit* hero = Hero(0, 1, {500, 100});
  ASSERT_NE(Open<BuildingVisitorController>(ulptest::kVisitorsID, l.guild), nullptr);
  Enter(hero, l.guild);
  EXPECT_EQ(Lines(), IDs({hero, l.stored[0], l.stored[1]}));
}

// In members mode a visitor entering changes nothing visible, yet it is
// observed; the two buttons switch modes and keep the sort key and the
// detail setting of all lists.
TEST_F(UnitListPanels, GuildListSwitchesBetweenMembersAndVisitors) {
  GSUnit* visitor = Hero(0, 2, {500, 100});
  auto* c = Open<GuildMemberController>(ulptest::kGuildID, l.guild);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Lines(), IDs({l.hero}));
  EXPECT_TRUE(Observes(c, l.stored[0]));

  Stray();
  Enter(visitor, l.guild);
  EXPECT_TRUE(HasStray());
  EXPECT_TRUE(Observes(c, visitor));
  Notify(visitor->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP);
  EXPECT_EQ(Lines(), IDs({l.hero}));

  Base_UnitListController::_displayFlags = Base_UnitListController::kVerbose;
  view->SendItemMessage(5004, DLGMSG_SET_CHECK, 1, 0);
  const int32_t heroKey = Base_UnitListController::_heroSortType;
  const int32_t othersKey = Base_UnitListController::_henchmenSortType;
  Controller()->ButtonPressed(view, GuildMemberController::kItemShowVisitors);
  ASSERT_NE(Controller()->GetDialogController(view), nullptr);
  EXPECT_EQ(c->GetMode(), GuildMemberController::kVisitors);
  EXPECT_EQ(Lines(), IDs({visitor, l.stored[0], l.stored[1]}));
  Controller()->ButtonPressed(view, GuildMemberController::kItemShowMembers);
  EXPECT_EQ(Lines(), IDs({l.hero}));
  EXPECT_EQ(Base_UnitListController::_heroSortType, heroKey);
  EXPECT_EQ(Base_UnitListController::_henchmenSortType, othersKey);
  EXPECT_EQ(Base_UnitListController::_displayFlags, Base_UnitListController::kVerbose);
  EXPECT_EQ(view->SendItemMessage(5004, DLGMSG_GET_CHECK, 0, 0), 1);
}

// The seeker count follows the flag's notices: string 182 with the number
// of units in its seeker list.
TEST_F(UnitListPanels, SeekerCountFollowsTheFlagsNotices) {
  SetInGameString(182, "%d seeking");
  GSUnit* second = Hero(0, 1, {500, 100});
  ASSERT_NE(Open<RewardFlagMemberController>(ulptest::kSeekersID, l.flag), nullptr);
  EXPECT_EQ(Text(1088), "0 seeking");
  EXPECT_FALSE(Shown(5001));
  struct Step {
    GSUnit* unit;
    bool joins;
    const char* text;
    size_t lines;
  };
  for (const Step& s : {Step{l.hero, true, "1 seeking", 1}, Step{second, true, "2 seeking", 2},
                        Step{l.hero, false, "1 seeking", 1}, Step{second, false, "0 seeking", 0}}) {
    SCOPED_TRACE(s.text);
    if (s.joins)
      l.flag->UnitContainers().Add(s.unit, l.flag, 100);
    else
      l.flag->UnitContainers().Remove(s.unit, 100);
    Notify(l.flag->GetID(), STATE_CHANGE_UNIT, ATTRIB_FlagSeekers, 0);
    EXPECT_EQ(Text(1088), s.text);
    EXPECT_EQ(Lines().size(), s.lines);
    EXPECT_EQ(Shown(5001), s.lines > 0);
  }
}

// Item 7560 shows the building's current event: strings 234 to 237 for
// events 1 to 4; any other event, or an empty string, leaves the template's
// text.
TEST_F(UnitListPanels, VisitorListShowsTheBuildingsEvent) {
  for (int32_t n = 234; n <= 236; ++n) SetInGameString(n, ("event " + std::to_string(n)).c_str());
  SetInGameString(237, "");
  struct Case {
    int32_t event;
    const char* text;
  };
  for (const Case& c : {Case{0, "as made"}, Case{1, "event 234"}, Case{2, "event 235"}, Case{3, "event 236"},
                        Case{4, "as made"}, Case{5, "as made"}, Case{-1, "as made"}}) {
    SCOPED_TRACE(c.event);
    l.guild->AlterAttribute(ATTRIB_CurrentEvent, c.event);
    // The text the template gives, set before the panel's Init runs.
    DialogView* v = nullptr;
    InterfaceFactory::Instance()->SetDialogControllerMaker([&v](uint32_t, DialogView* made, GenUnit* unit, uint32_t) {
      made->SetItemText(BuildingVisitorController::kItemEvent, ZVString("as made"));
      v = made;
      return static_cast<DialogController*>(new BuildingVisitorController(made, unit));
    });
    Open<BuildingVisitorController>(ulptest::kVisitorsID, l.guild);
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(viewtest::ItemText(*v, BuildingVisitorController::kItemEvent), c.text);
    Controller()->DeleteDialog(v);
  }
}

// ---- summary, heroes list, buildings list

// Always 26 lines, refilled on every gold notice of the local player and
// no other's.
TEST_F(UnitListPanels, SummaryHoldsTwentySixLinesRefilledOnTheLocalPlayersGold) {
  SetInGameString(0, "first line");
  GSUnit* gone = Hero(0, 1, {500, 100});
  const uint32_t goneID = gone->GetID();
  gone->Dealloc();
  ASSERT_NE(Open<SummaryChartsController>(ulptest::kSummaryID, l.guild), nullptr);
  EXPECT_EQ(LineCount(view), SummaryChartsController::kLineCount);
  Stray();
  Notify(1, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, 50);
  EXPECT_EQ(LineCount(view), SummaryChartsController::kLineCount + 1);
  for (int32_t i = 0; i < 2; ++i) {
    Notify(0, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, 50);
    EXPECT_EQ(LineCount(view), SummaryChartsController::kLineCount);
    Stray();
  }
  // An experience notice of a unit the level no longer has changes nothing.
  Notify(goneID, STATE_CHANGE_UNIT, ATTRIB_ExperienceLevel, 2);
  EXPECT_EQ(LineCount(view), SummaryChartsController::kLineCount + 1);
}

// Only the player's heroes, the highest level first; a chosen line centres
// the main view on its hero and the list stays open.
TEST_F(UnitListPanels, HeroesListCentresOnTheChosenHeroAndStaysOpen) {
  ASSERT_NE(OpenFrame(), nullptr);
  GSUnit* veteran = Hero(0, 5, {500, 400});
  GSUnit* foreign = Hero(1, 9, {300, 500});
  ASSERT_NE(Open<Top5Controller>(ulptest::kTop5ID, l.guild), nullptr);
  const std::vector<uint32_t> lines = Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], veteran->GetID());
  EXPECT_NE(std::find(lines.begin(), lines.end(), l.hero->GetID()), lines.end());
  for (GSUnit* absent : {foreign, l.henchman, l.monster})
    EXPECT_EQ(std::find(lines.begin(), lines.end(), absent->GetID()), lines.end());

  GameView* main = EngineView(0);
  ASSERT_NE(main, nullptr);
  std::vector<LongPoint> seen;
  for (GSUnit* hero : {veteran, l.hero}) {
    const auto line = std::find(lines.begin(), lines.end(), hero->GetID()) - lines.begin();
    view->SendItemMessage(5000, DLGMSG_SELECT_SUBITEM, static_cast<int32_t>(line), 0);
    Controller()->ButtonPressed(view, 5000);
    EXPECT_NE(Controller()->GetDialogController(view), nullptr);
    seen.push_back(main->ViewPos());
  }
  EXPECT_TRUE(seen[0].x != seen[1].x || seen[0].y != seen[1].y);

  // A line beyond the heroes does nothing.
  Stray();
  view->SendItemMessage(5000, DLGMSG_SELECT_SUBITEM, LineCount(view) - 1, 0);
  Controller()->ButtonPressed(view, 5000);
  EXPECT_NE(Controller()->GetDialogController(view), nullptr);
  EXPECT_EQ(main->ViewPos().x, seen[1].x);
  EXPECT_EQ(main->ViewPos().y, seen[1].y);
}

// Which unit notices rebuild the heroes list.
TEST_F(UnitListPanels, HeroesListRebuildsOnlyForOtherUnitsOfThePlayer) {
  GSUnit* gone = Hero(0, 1, {500, 100});
  const uint32_t goneID = gone->GetID();
  GSUnit* foreign = Hero(1, 1, {300, 500});
  GSUnit* own = Hero(0, 2, {520, 100});
  ASSERT_NE(Open<Top5Controller>(ulptest::kTop5ID, own), nullptr);
  gone->Dealloc();
  struct Case {
    uint32_t id;
    int32_t type;
    uint32_t code;
    bool rebuilt;
  };
  const Case cases[] = {
      {l.hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP, true},
      {l.hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_ExperienceLevel, true},
      {l.hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_AIIntentionString, true},
      {l.hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_Gold, false},
      {own->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP, false},
      {foreign->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP, false},
      {goneID, STATE_CHANGE_UNIT, ATTRIB_HP, false},
      {0, STATE_CHANGE_PLAYER, ATTRIB_SC_HERO_COUNT_CHANGED, true},
      {1, STATE_CHANGE_PLAYER, ATTRIB_SC_HERO_COUNT_CHANGED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.code);
    Stray();
    Notify(c.id, c.type, c.code, 0);
    EXPECT_EQ(HasStray(), !c.rebuilt);
    if (HasStray()) Notify(0, STATE_CHANGE_PLAYER, ATTRIB_SC_HERO_COUNT_CHANGED);
  }
}

// Only the player's buildings with a script agent, never the two types
// left out; rebuilt on a building's hit points, not on a hero's.
TEST_F(UnitListPanels, BuildingsListShowsThePlayersScriptedBuildings) {
  AddTestUnitDesc(ZVMakeID("ABN1"), "Building");
  AddTestUnitDesc(ZVMakeID("BBJ1"), "Building");
  GSUnit* second = EmptyBuilding();
  GSUnit* foreign = EmptyBuilding(1);
  GSUnit* bare = Unit(0, kBuilding, 0, nullptr, {500, 500});
  GSUnit* n = Unit(0, ZVMakeID("ABN1"), 0, "Building", {540, 500});
  GSUnit* j = Unit(0, ZVMakeID("BBJ1"), 0, "Building", {580, 500});
  ASSERT_TRUE(foreign && bare && n && j);
  ASSERT_NE(Open<KingdomBuildingsController>(ulptest::kBuildingsID, l.hero), nullptr);
  EXPECT_EQ(Sorted(Lines()), Sorted(IDs({l.guild, second})));

  struct Case {
    uint32_t id;
    int32_t type;
    uint32_t code;
    bool rebuilt;
  };
  GSUnit* gone = EmptyBuilding();
  const uint32_t goneID = gone->GetID();
  gone->Dealloc();
  const Case cases[] = {
      {second->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP, true},
      {second->GetID(), STATE_CHANGE_UNIT, ATTRIB_Gold, true},
      {l.hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP, false},
      {foreign->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP, false},
      {goneID, STATE_CHANGE_UNIT, ATTRIB_HP, false},
      {0, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, true},
      {1, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.code);
    Stray();
    Notify(c.id, c.type, c.code, 0);
    EXPECT_EQ(HasStray(), !c.rebuilt);
    if (HasStray()) Notify(0, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED);
  }
}

// Opened while buildings are sorted by level, the list sorts by name.
TEST_F(UnitListPanels, BuildingsListOpenedByLevelSortsByName) {
  Base_UnitListController::_buildingsSortType = Base_UnitListController::kSortByLevel;
  ASSERT_NE(Open<KingdomBuildingsController>(ulptest::kBuildingsID, l.hero), nullptr);
  EXPECT_EQ(Base_UnitListController::_buildingsSortType, Base_UnitListController::kSortByName);
  EXPECT_EQ(view->SendItemMessage(5005, DLGMSG_GET_CHECK, 0, 0), 1);
}

// A press on a line beyond the buildings leaves the view where it is; the tabs open the other lists and close this one.
TEST_F(UnitListPanels, BuildingsListPressesWithoutABuildingDoNothing) {
  ASSERT_NE(OpenFrame(), nullptr);
  ASSERT_NE(Open<KingdomBuildingsController>(ulptest::kBuildingsID, l.hero), nullptr);
  GameView* main = EngineView(0);
  const LongPoint before = main->ViewPos();
  Stray();
  view->SendItemMessage(5000, DLGMSG_SELECT_SUBITEM, LineCount(view) - 1, 0);
  Controller()->ButtonPressed(view, 5000);
  EXPECT_NE(Controller()->GetDialogController(view), nullptr);
  EXPECT_EQ(main->ViewPos().x, before.x);
  EXPECT_EQ(main->ViewPos().y, before.y);

  DialogView* list = view;
  Controller()->ButtonPressed(list, KingdomBuildingsController::kItemHeroes);
  EXPECT_EQ(Controller()->GetDialogController(list), nullptr);
  ASSERT_FALSE(OpenRequests().empty());
  EXPECT_EQ(OpenRequests().back().dialogID, ulptest::kTop5ID);
}
