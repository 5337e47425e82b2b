#pragma once
// The world of the child lists, the kingdom lists and the summary: one list
// template with every item those panels drive, a summary template, and a
// main frame with its game views and covered controls. Panels open through
// the game controller; lines are read back from the real list item.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogcontroller.h"
#include "dialogview.h"
#include "gameinterface_fixture.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "interfacefactory.h"
#include "item_text.h"
#include "unitlistpanels.h"
#include "zvdialogdefs.h"

namespace ulptest {

constexpr uint32_t kFrameID = ZVMakeID("KQMK");
constexpr uint32_t kVisitorsID = ZVMakeID("KQ09");
constexpr uint32_t kGuildID = ZVMakeID("KQ18");
constexpr uint32_t kSeekersID = ZVMakeID("KQ86");
constexpr uint32_t kTop5ID = ZVMakeID("KQ85");
constexpr uint32_t kSummaryID = ZVMakeID("KQ40");
constexpr uint32_t kBuildingsID = ZVMakeID("KQc1");
constexpr uint32_t kHenchmenID = ZVMakeID("KQc2");

// The main frame's controls that the kingdom lists cover.
constexpr int32_t kCoveredItems[] = {1015, 1013, 1021, 1014, 1012, 1016, 1009, 1040, 4467};

struct Item {
  int32_t id, type, subtype;
};
inline constexpr Item kListItems[] = {
    {5001, DLGITEM_BUTTON, 0},  {5003, DLGITEM_BUTTON, 0},    {5004, DLGITEM_CHECK, 0},   {5005, DLGITEM_RADIO, 1},
    {5006, DLGITEM_RADIO, 1},   {5007, DLGITEM_RADIO, 1},     {5011, DLGITEM_BUTTON, 0},  {5012, DLGITEM_BUTTON, 0},
    {5013, DLGITEM_BUTTON, 0},  {7560, DLGITEM_TEXTBOX, 0},   {8000, DLGITEM_BUTTON, 0},  {8001, DLGITEM_BUTTON, 0},
    {8005, DLGITEM_TEXTBOX, 0}, {8006, DLGITEM_SCROLLBAR, 0}, {8010, DLGITEM_TEXTBOX, 0}, {8011, DLGITEM_PIC, 0},
    {8013, DLGITEM_BUTTON, 0},  {8014, DLGITEM_TEXTBOX, 0},   {8021, DLGITEM_BUTTON, 0},  {8666, DLGITEM_BUTTON, 0},
    {1088, DLGITEM_TEXTBOX, 0}, {9901, DLGITEM_PIC, 0},
};

inline void HeaderItems(SmnuWriter& t, const Item* items, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    t.Record(items[i].type)
        .Rect(10 + 35 * static_cast<int32_t>(i % 10), 10 + 16 * static_cast<int32_t>(i / 10), 30, 12);
    if (items[i].subtype != 0) t.Part(SMNU_SUBTYPE, {items[i].subtype});
    t.Part(SMNU_ID, {items[i].id});
  }
}

inline SmnuWriter ListTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(100, 60, 400, 300);
  HeaderItems(t, kListItems, std::size(kListItems));
  t.Record(DLGITEM_LIST).Rect(10, 60, 300, 200).Part(SMNU_ID, {5000});
  t.Record(DLGITEM_SCROLLBAR).Rect(315, 60, 10, 200).Part(SMNU_ID, {5010});
  return t;
}

inline SmnuWriter SummaryTemplate() {
  static constexpr Item items[] = {{8005, DLGITEM_TEXTBOX, 0}, {8006, DLGITEM_SCROLLBAR, 0},
                                   {8010, DLGITEM_TEXTBOX, 0}, {8011, DLGITEM_PIC, 0},
                                   {8013, DLGITEM_BUTTON, 0},  {8014, DLGITEM_TEXTBOX, 0}};
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(100, 60, 400, 300);
  HeaderItems(t, items, std::size(items));
  t.Record(DLGITEM_LIST).Rect(10, 60, 300, 200).Part(SMNU_ID, {5000});
  t.Record(DLGITEM_SCROLLBAR).Rect(315, 60, 10, 200).Part(SMNU_ID, {5001});
  return t;
}

// A full-screen frame with the covered controls.
inline SmnuWriter FrameTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(0, 0, 640, 480);
  int32_t left = 150;
  for (int32_t id : kCoveredItems) {
    t.Record(DLGITEM_BUTTON).Rect(left, 420, 20, 10).Part(SMNU_ID, {id});
    left += 25;
  }
  return t;
}

}  // namespace ulptest

class UnitListPanelsTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    namespace u = ulptest;
    ASSERT_NE(AddTemplates({{u::kVisitorsID, u::ListTemplate()},
                            {u::kGuildID, u::ListTemplate()},
                            {u::kSeekersID, u::ListTemplate()},
                            {u::kTop5ID, u::ListTemplate()},
                            {u::kBuildingsID, u::ListTemplate()},
                            {u::kHenchmenID, u::ListTemplate()},
                            {u::kSummaryID, u::SummaryTemplate()},
                            {u::kFrameID, u::FrameTemplate()}}),
              nullptr);
    SetLocalPlayer(1);
    SetLocalPlayer(0);
    mSaved[0] = Base_UnitListController::_displayFlags;
    mSaved[1] = Base_UnitListController::_heroSortType;
    mSaved[2] = Base_UnitListController::_henchmenSortType;
    mSaved[3] = Base_UnitListController::_buildingsSortType;
    Base_UnitListController::_displayFlags = 0;
    Base_UnitListController::_heroSortType = Base_UnitListController::kSortByLevel;
    Base_UnitListController::_henchmenSortType = Base_UnitListController::kSortByLevel;
    Base_UnitListController::_buildingsSortType = Base_UnitListController::kSortByType;
    l = MakeSmallLevel();
  }
  void TearDown() override {
    GameController::Instance()->DeleteAllDialogs();
    delete gGameviewControllerInstance;
    gGameviewControllerInstance = nullptr;
    Base_UnitListController::_displayFlags = mSaved[0];
    Base_UnitListController::_heroSortType = mSaved[1];
    Base_UnitListController::_henchmenSortType = mSaved[2];
    Base_UnitListController::_buildingsSortType = mSaved[3];
    GameInterfaceTest::TearDown();
  }

  // The panel of the dialog for the unit, opened as the game opens it.
  template <class Panel>
  Panel* Open(uint32_t dialogID, GenUnit* unit) {
    DialogView* v = Controller()->CreateDialogView(dialogID, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    if (v == nullptr) return nullptr;
    view = v;
    return dynamic_cast<Panel*>(Controller()->GetDialogController(v));
  }
  // The main frame with its game views, its covered controls shown as
  // before a list opens.
  MainFrameController* OpenFrame() {
    frame = Controller()->CreateDialogView(ulptest::kFrameID, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    auto* c = frame != nullptr ? dynamic_cast<MainFrameController*>(Controller()->GetDialogController(frame)) : nullptr;
    if (c == nullptr) return nullptr;
    // Views made by hand: the test screen has no ports for real ones.
    c->InitGameViewControls();
    const ZVLRect area{20, 30, 320, 230};
    for (uint32_t id : {GameviewController::GAMEVIEW_MAIN, GameviewController::GAMEVIEW_MINI})
      gGameviewControllerInstance->Attach(new GSGameView(GameView::TYPE_ISO, id, &area, 0, level.get(), false));
    c->EnableDropCoveredControls(true);
    return c;
  }
  GameView* EngineView(uint32_t id) const {
    GSGameView* v = gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->FindID(id) : nullptr;
    return v != nullptr ? v->GetGameView() : nullptr;
  }
  bool MiniViewShown() const { return EngineView(1)->IsVisible(); }
  // Whether every covered control of the frame is shown (1), hidden (0),
  // or some of each (-1).
  int32_t CoveredShown() const {
    int32_t shown = 0;
    for (int32_t id : ulptest::kCoveredItems) shown += frame->FindID(id)->IsVisible() > 0 ? 1 : 0;
    const int32_t all = static_cast<int32_t>(std::size(ulptest::kCoveredItems));
    return shown == all ? 1 : shown == 0 ? 0 : -1;
  }

  // The user data of every line of the list, in line order.
  static std::vector<uint32_t> Lines(DialogView* v, int32_t item = 5000) {
    std::vector<uint32_t> ids;
    const int32_t n = v->SendItemMessage(item, DLGMSG_GET_SUBITEM_COUNT, 0, 0);
    for (int32_t i = 0; i < n; ++i) {
      uint32_t data = 0;
      v->SendItemMessage(item, DLGMSG_GET_SUBITEM_USERDATA, i, reinterpret_cast<uintptr_t>(&data));
      ids.push_back(data);
    }
    return ids;
  }
  std::vector<uint32_t> Lines() const { return Lines(view); }
  static std::vector<uint32_t> IDs(std::initializer_list<GenUnit*> units) {
    std::vector<uint32_t> ids;
    for (GenUnit* u : units) ids.push_back(u->GetID());
    return ids;
  }
  static int32_t LineCount(DialogView* v, int32_t item = 5000) {
    return v->SendItemMessage(item, DLGMSG_GET_SUBITEM_COUNT, 0, 0);
  }
  bool Shown(int32_t item) const { return view->FindID(item)->IsVisible() > 0; }
  std::string Text(int32_t item) const { return viewtest::ItemText(*view, item); }
  // A notice as the game controller hands it to every open controller.
  static void Notify(uint32_t id, int32_t type, uint32_t code, uint32_t value = 0) {
    Controller()->ObjectChanged(id, static_cast<STATE_CHANGE_OBJECT_TYPE>(type), code, value);
  }
  // A hero of the player at the point, of the experience level.
  GSUnit* Hero(int32_t player, int32_t level, ZVPoint at) {
    GSUnit* h = Unit(1, kVehicle, player, "Hero", at);
    if (h != nullptr) {
      h->AlterAttribute(ATTRIB_ExperienceLevel, level);
      h->AlterAttribute(ATTRIB_MaxHP, 20);
      h->AlterAttribute(ATTRIB_HP, 20);
    }
    return h;
  }

  gitest::SmallLevel l;
  DialogView* view = nullptr;
  DialogView* frame = nullptr;

 private:
  int32_t mSaved[4] = {};
};
