#pragma once
// The unit lists' world: one list template with every item the list panels
// drive (for "KQc2", "KQ16" and a test list "KQtl" whose panel lists all of
// a player's units), a level of about a dozen units of every kind with
// names, hero levels and a guild type, a graves registration, and the game
// views the lists move. Panels open through the game controller; what they
// open elsewhere shows in the open requests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "gameinterface_fixture.h"
#include "gameviewcontroller.h"
#include "gs_descparts.h"
#include "gs_gameview.h"
#include "interfacefactory.h"
#include "item_text.h"
#include "morgue.h"
#include "unitdesc_builder.h"
#include "unitlistcontrollers.h"
#include "zvdialogdefs.h"
#include "zvdialoglist.h"

namespace ultest {

constexpr uint32_t kHenchmenID = ZVMakeID("KQc2");
constexpr uint32_t kGraveyardID = ZVMakeID("KQ16");
constexpr uint32_t kTestListID = ZVMakeID("KQtl");

constexpr uint32_t kShopType = ZVMakeID("ABs1");
constexpr uint32_t kGuildType = ZVMakeID("ABz9");  // higher than kShopType, yet a guild
constexpr uint32_t kDeadType = ZVMakeID("AVd1");   // a dead hero's type with an image
constexpr uint32_t kDeadImage = ZVMakeID("IMdh");

// Where the dialog and its list lie; lines are counted from the list's top.
constexpr int32_t kLeft = 100, kTop = 50;
constexpr int32_t kListX = 10, kListY = 60, kListWidth = 200, kListHeight = 160;

struct Item {
  int32_t id, type;
};
inline constexpr Item kItems[] = {
    {5001, DLGITEM_BUTTON}, {5003, DLGITEM_BUTTON},   {5004, DLGITEM_CHECK},  {5005, DLGITEM_RADIO},
    {5006, DLGITEM_RADIO},  {5007, DLGITEM_RADIO},    {5012, DLGITEM_BUTTON}, {5013, DLGITEM_BUTTON},
    {8000, DLGITEM_BUTTON}, {8001, DLGITEM_BUTTON},   {8005, DLGITEM_TEXTBOX}, {8006, DLGITEM_SCROLLBAR},
    {8010, DLGITEM_TEXTBOX}, {8011, DLGITEM_PIC},     {8013, DLGITEM_BUTTON}, {8014, DLGITEM_TEXTBOX},
    {9901, DLGITEM_PIC},
};

inline SmnuWriter ListTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(kLeft, kTop, 400, 300);
  int32_t i = 0;
  for (const Item& item : kItems) {
    t.Record(item.type).Rect(10 + 40 * (i % 9), 10 + 20 * (i / 9), 30, 12).Part(SMNU_ID, {item.id});
    ++i;
  }
  t.Record(DLGITEM_LIST).Rect(kListX, kListY, kListWidth, kListHeight).Part(SMNU_ID, {5000});
  t.Record(DLGITEM_SCROLLBAR).Rect(kListX + kListWidth, kListY, 12, kListHeight).Part(SMNU_ID, {5010});
  return t;
}

// A list of every unit of the panel unit's player, for the base's tests.
class AllUnitsListController : public Base_UnitListController {
 public:
  using Base_UnitListController::Base_UnitListController;
  void RefreshChildList() override {
    ClearUnits();
    GenUnit* own = GetUnit();
    ObjListList* lists = GetLevel() != nullptr ? GetLevel()->ObjLists() : nullptr;
    ObjList* all = lists != nullptr ? lists->FindID_Deref(3) : nullptr;
    if (own == nullptr || all == nullptr) return;
    for (ObjList::iterator it = all->Begin(); it != all->End(); ++it) {
      auto* unit = static_cast<GenUnit*>(it->object);
      if (unit->GetPlayer() == own->GetPlayer() && (unit->IsVehicle() || unit->IsBuilding(false))) Insert(unit);
    }
  }
  int32_t GetListType() override { return _heroSortType; }
  void SetListType(int32_t type) override { _heroSortType = type; }
  int32_t presses = 0;  // presses of the list line
  int32_t ButtonPressed(int32_t item) override {
    if (item == kItemList) ++presses;
    return Base_UnitListController::ButtonPressed(item);
  }
};

}  // namespace ultest

class UnitListTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    using namespace ultest;
    ASSERT_NE(AddTemplates({{kHenchmenID, ListTemplate()}, {kGraveyardID, ListTemplate()},
                            {kTestListID, ListTemplate()}}),
              nullptr);
    mSaved = {Base_UnitListController::_displayFlags, Base_UnitListController::_heroSortType,
              Base_UnitListController::_henchmenSortType, Base_UnitListController::_buildingsSortType,
              GraveyardListController::_displayFlags};
    Base_UnitListController::_displayFlags = 0;
    Base_UnitListController::_heroSortType = 1;
    Base_UnitListController::_henchmenSortType = 1;
    Base_UnitListController::_buildingsSortType = 1;
    GraveyardListController::_displayFlags = 0;
    SetLocalPlayer(1);
    SetLocalPlayer(0);
    for (int32_t n : {216, 217, 218, 219, 220, 343, 344}) SetInGameString(n, ("S" + std::to_string(n)).c_str());
    SetInGameString(221, "%s L%d");
    AddTestUnitDesc(kShopType, "Building");
    gpUnitTypeList->Find(kShopType)->SetGamePart(new BuildingDesc);
    AddTestUnitDesc(kGuildType, "Building");
    auto* guild = new BuildingDesc;
    guild->flags = BuildingDesc::kGuild;
    gpUnitTypeList->Find(kGuildType)->SetGamePart(guild);
    AddTestUnitDesc(kDeadType, "Hero").mImageID = kDeadImage;
    // The level: heroes (named, with levels), henchmen of both players,
    // a monster, a shop and a guild.
    palace = Named(Unit(0, kShopType, 0, "Building", {400, 400}), "Palace");
    heroes = {Hero("Zed", 3), Hero("abe", 7), Hero("Mia", 7), Hero("Bob", 1)};
    henchmen = {Named(Unit(1, kVehicle, 0, "Henchman", {100, 300}), "Hal"),
                Named(Unit(1, kVehicle, 0, "Henchman", {130, 300}), "Gus"),
                Named(Unit(1, kVehicle, 0, "Henchman", {160, 300}), "Ivy")};
    theirs = Named(Unit(1, kVehicle, 1, "Henchman", {190, 300}), "Foe");
    monster = Named(Unit(1, kVehicle, 0, "Monster", {220, 300}), "Orc");
    shop = Named(Unit(0, kShopType, 0, "Building", {300, 400}), "Shop");
    guildUnit = Named(Unit(0, kGuildType, 0, "Building", {200, 400}), "Guild");
    // The views the lists move: a main and a mini view.
    // A frame without the play area items makes none; the test adds them.
    gMainFrameDialogView = Controller()->CreateDialogView(kGraveyardID, palace, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    ASSERT_NE(gMainFrameDialogView, nullptr);
    gGameviewControllerInstance = new GameviewController(gpRuntimeData);
    Controller()->DeleteDialog(gMainFrameDialogView);
    gMainFrameDialogView = nullptr;
    mainView = new GSGameView(GameView::TYPE_ISO, GameviewController::GAMEVIEW_MAIN, nullptr, 0, level.get(), false);
    miniView = new GSGameView(GameView::TYPE_ISO, GameviewController::GAMEVIEW_MINI, nullptr, 0, level.get(), false);
    gGameviewControllerInstance->Attach(mainView);
    gGameviewControllerInstance->Attach(miniView);
  }
  void TearDown() override {
    GameController::Instance()->DeleteAllDialogs();
    delete gGameviewControllerInstance;
    gGameviewControllerInstance = nullptr;
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    Base_UnitListController::_displayFlags = mSaved[0];
    Base_UnitListController::_heroSortType = mSaved[1];
    Base_UnitListController::_henchmenSortType = mSaved[2];
    Base_UnitListController::_buildingsSortType = mSaved[3];
    GraveyardListController::_displayFlags = mSaved[4];
    GameInterfaceTest::TearDown();
  }

  GSUnit* Named(GSUnit* unit, const char* name) {
    if (unit != nullptr) unit->SetOverideName(ZVString(name));
    return unit;
  }
  GSUnit* Hero(const char* name, int32_t level) {
    GSUnit* hero = Named(Unit(1, kVehicle, 0, "Hero", {100 + 30 * static_cast<int32_t>(heroes.size()), 100}), name);
    if (hero != nullptr) hero->AlterAttribute(ATTRIB_ExperienceLevel, level);
    return hero;
  }
  // The panel of the dialog for the unit, opened as the game opens it; the
  // test list gets its own controller.
  template <class Panel>
  Panel* Open(GenUnit* unit, uint32_t dialogID) {
    if (dialogID == ultest::kTestListID)
      InterfaceFactory::Instance()->SetDialogControllerMaker([](uint32_t, DialogView* v, GenUnit* u, uint32_t) {
        return static_cast<DialogController*>(new ultest::AllUnitsListController(v, u));
      });
    view = Controller()->CreateDialogView(dialogID, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    if (view == nullptr) return nullptr;
    return dynamic_cast<Panel*>(Controller()->GetDialogController(view));
  }
  ultest::AllUnitsListController* OpenTestList() {
    return Open<ultest::AllUnitsListController>(palace, ultest::kTestListID);
  }
  ZVDialogListboxItem* List(DialogView* v = nullptr) const {
    return static_cast<ZVDialogListboxItem*>((v != nullptr ? v : view)->FindID(5000));
  }
  // The names of the lines, top to bottom.
  std::vector<std::string> Lines(DialogView* v = nullptr) const {
    std::vector<std::string> names;
    ZVDialogListboxItem* list = List(v);
    for (int32_t i = 0; i < list->GetSubItemCount(); ++i) {
      const ZVDialogListSubItem* row = list->FindSubItemByIndex(i);
      names.push_back(row != nullptr && row->text && row->text->GetText() ? row->text->GetText()->data() : "");
    }
    return names;
  }
  int32_t Selected(DialogView* v = nullptr) const { return List(v)->SendMessage(DLGMSG_GET_NEXT_SELECTED, 0, 0); }
  bool Shown(int32_t item) const { return view->FindID(item)->IsVisible() > 0; }
  bool Ticked(int32_t item) const { return view->SendItemMessage(item, DLGMSG_GET_CHECK, 0, 0) != 0; }
  std::vector<uint32_t> Requested() const {
    std::vector<uint32_t> ids;
    for (const GSDialogRequest& r : OpenRequests()) ids.push_back(r.dialogID);
    return ids;
  }
  uint32_t MiniTrack() const { return miniView->GetGameView()->GetTrack(); }
  // A graveyard building of the player with its graves index.
  GSUnit* Graveyard(int32_t index) {
    GSUnit* g = Named(Unit(0, ultest::kShopType, 0, "Building", {500, 100}), "Yard");
    if (g != nullptr) g->Attributes().Insert(ATTRIB_GravesIndex, index);
    return g;
  }
  GravesRegistration* Graves() { return level->GetGraves(); }

  DialogView* view = nullptr;
  GSUnit* palace = nullptr;
  std::vector<GSUnit*> heroes, henchmen;
  GSUnit *theirs = nullptr, *monster = nullptr, *shop = nullptr, *guildUnit = nullptr;
  GSGameView *mainView = nullptr, *miniView = nullptr;

 private:
  std::vector<int32_t> mSaved;
};
