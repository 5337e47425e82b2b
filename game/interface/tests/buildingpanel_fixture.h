#pragma once
// The building panels' world: one template with every item a building
// panel drives (for "KQ96", "KQ39" and "KQ54"), a cover template, building
// and recruit types with their game parts, the henchmen script and the
// tower's constants. Panels open through the game controller; what they
// open elsewhere shows in the open requests, what they send in Sent().

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "buildingcontrollers.h"
#include "dialogview.h"
#include "gameinterface_fixture.h"
#include "gameviewcontroller.h"
#include "gamesynctick.h"
#include "gs_interfaceservices.h"
#include "gs_descparts.h"
#include "gs_gameview.h"
#include "gsnetworkdata.h"
#include "interfacefactory.h"
#include "item_text.h"
#include "unitdesc_builder.h"
#include "zvdialogdefs.h"
#include "zvdialogscroll.h"

namespace bptest {

constexpr uint32_t kPanelID = ZVMakeID("KQ96");
constexpr uint32_t kPalaceID = ZVMakeID("KQ39");
constexpr uint32_t kTowerID = ZVMakeID("KQ54");
constexpr uint32_t kCoverID = ZVMakeID("KQb9");

constexpr uint32_t kShop1 = ZVMakeID("ABs1");     // upgrades to kShop2
constexpr uint32_t kShop2 = ZVMakeID("ABs2");     // upgrades to kShop3
constexpr uint32_t kShop3 = ZVMakeID("ABs3");     // the last stage
constexpr uint32_t kUntaxed = ZVMakeID("ABu1");   // category 3
constexpr uint32_t kGuild = ZVMakeID("ABg1");     // a guild of two recruiting kRecruit
constexpr uint32_t kPalace = ZVMakeID("ABJ1");    // upgrades to kPalace2 with heroes
constexpr uint32_t kPalace2 = ZVMakeID("ABJ2");
constexpr uint32_t kTower = ZVMakeID("ABM1");
constexpr uint32_t kWizards1 = ZVMakeID("ABY1");
constexpr uint32_t kWizards2 = ZVMakeID("ABY2");
constexpr uint32_t kRecruit = ZVMakeID("AVr1");
constexpr uint32_t kNameKey = ZVMakeID("NM01");

constexpr int32_t kShop2Price = 300;
constexpr int32_t kRecruitCost = 100;
constexpr int32_t kEnchantCost = 250;
constexpr int32_t kEnchantDuration = 6000;

// Every item of the panels and the toolkit type each one is.
struct PanelItem {
  int32_t id, type;
};
inline constexpr PanelItem kPanelItems[] = {
    {7, DLGITEM_BUTTON},       {9, DLGITEM_BUTTON},       {10, DLGITEM_BUTTON},      {11, DLGITEM_BUTTON},
    {12, DLGITEM_TEXTBOX},     {13, DLGITEM_TEXTBOX},     {14, DLGITEM_TEXTBOX},     {5001, DLGITEM_BUTTON},
    {5002, DLGITEM_BUTTON},    {5003, DLGITEM_BUTTON},    {5772, DLGITEM_TEXTBOX},   {7720, DLGITEM_TEXTBOX},
    {8000, DLGITEM_BUTTON},    {8001, DLGITEM_BUTTON},    {8002, DLGITEM_BUTTON},    {8004, DLGITEM_BUTTON},
    {8005, DLGITEM_TEXTBOX},   {8006, DLGITEM_SCROLLBAR}, {8007, DLGITEM_BUTTON},    {8008, DLGITEM_BUTTON},
    {8009, DLGITEM_BUTTON},    {8010, DLGITEM_TEXTBOX},   {8011, DLGITEM_PIC},       {8014, DLGITEM_TEXTBOX},
    {8015, DLGITEM_TEXTBOX},   {8017, DLGITEM_TEXTBOX},   {8018, DLGITEM_BUTTON},    {8019, DLGITEM_TEXTBOX},
    {8021, DLGITEM_BUTTON},    {8022, DLGITEM_SCROLLBAR}, {8023, DLGITEM_TEXTBOX},   {8024, DLGITEM_CHECK},
    {8025, DLGITEM_CHECK},     {8026, DLGITEM_CHECK},     {8027, DLGITEM_CHECK},     {8029, DLGITEM_BUTTON},
    {8030, DLGITEM_TEXTBOX},   {8202, DLGITEM_SCROLLBAR}, {8723, DLGITEM_TEXTBOX},   {9901, DLGITEM_PIC},
};

inline SmnuWriter PanelTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(200, 100, 400, 300);
  int32_t i = 0;
  for (const PanelItem& item : kPanelItems) {
    t.Record(item.type).Rect(10 + 40 * (i % 9), 10 + 20 * (i / 9), 30, 12).Part(SMNU_ID, {item.id});
    ++i;
  }
  return t;
}

inline SmnuWriter CoverTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(200, 100, 400, 300);
  t.Record(DLGITEM_TEXTBOX).Rect(10, 10, 200, 20).Part(SMNU_ID, {1});
  return t;
}

// A scroll-bar record as a panel sent it.
struct Bar {
  int32_t mask, position, minimum, maximum;
  bool operator==(const Bar&) const = default;
  friend void PrintTo(const Bar& b, std::ostream* out) {
    *out << "(" << b.mask << ", " << b.position << ", " << b.minimum << ", " << b.maximum << ")";
  }
};

}  // namespace bptest

class BuildingPanelTest : public GameInterfaceTest {
 protected:
  std::string LevelSource() const override {
    return std::string(kLevelSource) +
           "const #Wiz_Tower_Enchantment_Duration = " + std::to_string(bptest::kEnchantDuration) +
           "\nconst #WizTowerUpgradeCost = " + std::to_string(bptest::kEnchantCost) +
           "\nconst #SpellCastRange = 100\nconst #LevelSpellRangeBonus = 20\n"
           "script GetSupportedHenchmen(u: agentref, n: integer) : integer\n"
           "  a = opEqual n, 0\n"
           "  opIf a, one\n"
           "  opReturnValue 3\n"
           "one:\n"
           "  b = opEqual n, 1\n"
           "  opIf b, two\n"
           "  opReturnValue 5\n"
           "two:\n"
           "  opReturnValue 2\n"
           "end\n";
  }
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    using namespace bptest;
    ASSERT_NE(AddTemplates({{kPanelID, PanelTemplate()},
                            {kPalaceID, PanelTemplate()},
                            {kTowerID, PanelTemplate()},
                            {kCoverID, CoverTemplate()}}),
              nullptr);
    SetLocalPlayer(1);
    SetLocalPlayer(0);
    Building(kShop1, kShop2, 0, 100);
    Building(kShop2, kShop3, kShop1, kShop2Price);
    Building(kShop3, 0, kShop2, 900);
    Building(kUntaxed, 0, 0, 50)->revenueKind = 3;
    BuildingDesc* guild = Building(kGuild, 0, 0, 80);
    guild->flags = BuildingDesc::kGuild;
    guild->maxMembers = 2;
    guild->producedTypes.Insert(kRecruit);
    Building(kPalace, kPalace2, 0, 0);
    Building(kPalace2, 0, kPalace, 1000);
    Building(kTower, 0, 0, 400);
    Building(kWizards1, kWizards2, 0, 200);
    Building(kWizards2, 0, kWizards1, 400);
    AddTestUnitDesc(kRecruit, "Hero", GEDESC_UNIT_ALT);
    auto* recruit = new VehicleDesc;
    recruit->cost = kRecruitCost;
    recruit->hitPoints = 30;
    recruit->extraValue = 2000;  // the recruit time
    recruit->nameTable = kNameKey;
    gpUnitTypeList->Find(kRecruit)->SetGamePart(recruit);
    gpUnitTypeList->Find(kRecruit)->SetLongName("Ranger");
    for (int32_t n : {0, 1, 9, 17, 19, 31, 84, 229, 230, 231, 232})
      SetInGameString(n, ("S" + std::to_string(n)).c_str());
    SetInGameString(11, "Upgrade to level %d");
    SetInGameString(12, "Level %d going up");
    SetInGameString(13, "No upgrade");
    SetInGameString(17, "Hire a %s");
    ResetWizardTowerConstants();
    // Named players come from the session's list, as in a game of two.
    GSNetworkData::Instance()->SetPlayerCount(2);
    DialogView::SetItemMessageHook([this](DialogView&, const GSItemMessage& m) {
      if (m.message == DLGMSG_SET_TEXT_STRING && m.arg2 != 0) {
        const auto* text = reinterpret_cast<const ZVString*>(m.arg2);
        sentTexts[m.item] = text->data() != nullptr ? std::string(text->data(), text->length()) : "";
      }
      if (m.message == DLGMSG_SET_SCROLL_INFO && m.arg2 != 0) {
        const auto* info = reinterpret_cast<const SMScrollBarInfo*>(m.arg2);
        bars.push_back({m.item, {info->mask, info->position, info->minimum, info->maximum}});
      }
    });
  }
  void TearDown() override {
    delete gGameviewControllerInstance;
    gGameviewControllerInstance = nullptr;
    DialogView::SetItemMessageHook(nullptr);
    ResetWizardTowerConstants();
    GSNetworkData::DeleteInstance();
    gGameSyncTick = 0;
    GameInterfaceTest::TearDown();
  }

  // A building type whose description has a game part with the price and
  // the upgrade chain; "Building" makes its units buildings with an agent.
  static BuildingDesc* Building(uint32_t type, uint32_t next, uint32_t previous, int32_t cost) {
    AddTestUnitDesc(type, "Building");
    auto* part = new BuildingDesc;
    part->cost = cost;
    part->upgradeTo = next;
    part->upgradeFrom = previous;
    gpUnitTypeList->Find(type)->SetGamePart(part);
    return part;
  }
  // A standing building of the player (full hit points, both stages built
  // unless asked otherwise), with its script agent.
  GSUnit* Standing(uint32_t type, int32_t player = 0, bool firstStage = true, bool currentStage = true) {
    GSUnit* b = Unit(0, type, player, "Building", {200 + 60 * (mPlaced % 6), 200 + 60 * (mPlaced / 6)});
    ++mPlaced;
    if (b == nullptr) return nullptr;
    ZVAttribList& a = b->Attributes();
    a.Insert(ATTRIB_MaxHP, 40);
    a.Insert(ATTRIB_HP, 40);
    a.Insert(ATTRIB_FirstStageBuilt, firstStage ? 1 : 0);
    a.Insert(ATTRIB_CurrentStageBuilt, currentStage ? 1 : 0);
    if (BuildingDesc* desc = b->GetGSBuildingDesc()) a.Insert(ATTRIB_MaxGuildMembers, desc->maxMembers);
    return b;
  }
  void SetGold(int32_t player, int32_t gold) {
    GE_Player* p = level->GetPlayer(player);
    const int32_t now = p->Balance(ATTRIB_TotalGold);
    if (now > gold) p->Spend(ATTRIB_TotalGold, now - gold);
    if (now < gold) p->Earn(ATTRIB_TotalGold, gold - now);
  }
  // The main game view, the active one, made by hand on first use (a frame
  // without the play area items makes none); over the area when given.
  GSGameView* MainView(const ZVLRect* area = nullptr) {
    if (gGameviewControllerInstance == nullptr) {
      gMainFrameDialogView =
          Controller()->CreateDialogView(bptest::kCoverID, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
      gGameviewControllerInstance = new GameviewController(gpRuntimeData);
      Controller()->DeleteDialog(gMainFrameDialogView);
      gMainFrameDialogView = nullptr;
      gGameviewControllerInstance->Attach(new GSGameView(GameView::TYPE_ISO, GameviewController::GAMEVIEW_MAIN,
                                                         area, 0, level.get(), false));
    }
    return gGameviewControllerInstance->FindID(GameviewController::GAMEVIEW_MAIN);
  }
  // The panel of the dialog for the building, opened as the game opens it.
  template <class Panel = Base_BuildingController>
  Panel* Open(GenUnit* building, uint32_t dialogID = bptest::kPanelID) {
    view = Controller()->CreateDialogView(dialogID, building, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    if (view == nullptr) return nullptr;
    return dynamic_cast<Panel*>(Controller()->GetDialogController(view));
  }
  // A guild panel over the panel template (no dialog makes one by itself).
  Base_GuildController* OpenGuild(GenUnit* guild) {
    InterfaceFactory::Instance()->SetDialogControllerMaker([](uint32_t id, DialogView* v, GenUnit* unit, uint32_t) {
      if (id == bptest::kPanelID) return static_cast<DialogController*>(new Base_GuildController(v, unit));
      return static_cast<DialogController*>(new DialogController(v, unit));
    });
    Base_GuildController* panel = Open<Base_GuildController>(guild);
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    return panel;
  }
  bool Shown(int32_t item) const { return view->FindID(item)->IsVisible() > 0; }
  bool Disabled(int32_t item) const { return view->FindID(item)->IsDisabled(); }
  bool Ticked(int32_t item) const { return view->SendItemMessage(item, DLGMSG_GET_CHECK, 0, 0) != 0; }
  std::string Text(int32_t item) const { return viewtest::ItemText(*view, item); }
  // The last record the item was sent.
  std::optional<bptest::Bar> LastBar(int32_t item) const {
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
      if (it->first == item) return it->second;
    return std::nullopt;
  }
  std::vector<uint32_t> Requested() const {
    std::vector<uint32_t> ids;
    for (const GSDialogRequest& r : OpenRequests()) ids.push_back(r.dialogID);
    return ids;
  }
  static bool IsOpen(DialogView* v) { return v != nullptr && Controller()->GetDialogController(v) != nullptr; }

  DialogView* view = nullptr;
  std::vector<std::pair<int32_t, bptest::Bar>> bars;
  // The last text each item was given as a string (the toolkit keeps a
  // colour code as an attribute, not in the text it answers).
  std::map<int32_t, std::string> sentTexts;

 private:
  int32_t mPlaced = 0;
};
