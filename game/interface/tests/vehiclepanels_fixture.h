#pragma once
// The small unit panels' world: one template with every item the tax
// collector, lair, resource, sign post, henchman and monster panels drive,
// registered for each of their dialogs; the tax collector's constants
// (increment 50, return at most 120, pickup at most 200); a quest item
// table and a scripts' string table; players 0 (local) and 1 with names.
// Panels open through the game controller; what they open elsewhere shows
// in the open requests, what they send in Sent(), where Execute runs it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogview.h"
#include "gameinterface_fixture.h"
#include "ge_gplhost.h"
#include "gplai_imp.h"
#include "gsnetworkdata.h"
#include "item_text.h"
#include "strtbl_writer.h"
#include "vehiclecontrollers.h"
#include "zvdialogdefs.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvstrtbl.h"

namespace vptest {

constexpr const char* kDialogs[] = {"KQ74", "KQa5", "KQa9", "KQd4", "KQa8", "KQa6", "KQa7", "KQb1", "KQ97", "KQ98"};

constexpr int32_t kIncrement = 50;
constexpr int32_t kMaxReturn = 120;
constexpr int32_t kMaxPickup = 200;

// The quest items' descriptions, by item number.
inline const std::vector<std::string> kQuestItems = {"Golden Key\nOpens the old gate", "Old Map"};
// The scripts' strings, by index.
inline const std::vector<std::string> kScriptStrings = {"-", "Beware of the bridge", "Turn back"};

struct VehiclePanelItem {
  int32_t id, type;
};
inline constexpr VehiclePanelItem kVehiclePanelItems[] = {
    {11, DLGITEM_BUTTON},      {12, DLGITEM_BUTTON},    {13, DLGITEM_BUTTON},    {14, DLGITEM_BUTTON},
    {4001, DLGITEM_TEXTBOX},   {4002, DLGITEM_TEXTBOX}, {4003, DLGITEM_TEXTBOX}, {4865, DLGITEM_TEXTBOX},
    {5000, DLGITEM_TEXTBOX},   {5001, DLGITEM_TEXTBOX}, {5002, DLGITEM_TEXTBOX}, {5010, DLGITEM_SCROLLBAR},
    {8000, DLGITEM_BUTTON},    {8001, DLGITEM_BUTTON},  {8005, DLGITEM_TEXTBOX}, {8006, DLGITEM_SCROLLBAR},
    {8010, DLGITEM_TEXTBOX},   {8011, DLGITEM_PIC},     {8014, DLGITEM_TEXTBOX}, {8028, DLGITEM_BUTTON},
    {8029, DLGITEM_BUTTON},    {8030, DLGITEM_TEXTBOX}, {9901, DLGITEM_PIC},
};

inline SmnuWriter VehiclePanelTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(200, 100, 400, 300);
  int32_t i = 0;
  for (const VehiclePanelItem& item : kVehiclePanelItems) {
    t.Record(item.type).Rect(10 + 40 * (i % 9), 10 + 20 * (i / 9), 30, 12).Part(SMNU_ID, {item.id});
    ++i;
  }
  return t;
}

// The identifier of a four-character dialog name.
inline uint32_t DialogID(const char* name) { return ZVMakeID(name[0], name[1], name[2], name[3]); }

// A quest item of that number.
inline uint32_t QuestItem(uint8_t number) { return (static_cast<uint32_t>(number) << 24) + INVENTORY_ITEM_SPECIFIER; }

}  // namespace vptest

class VehiclePanelTest : public GameInterfaceTest {
 protected:
  std::string LevelSource() const override {
    return std::string(kLevelSource) + "const #Max_Return_Amount = " + std::to_string(vptest::kMaxReturn) +
           "\nconst #Max_Pickup_Amount = " + std::to_string(vptest::kMaxPickup) +
           "\nconst #Taxman_Increment = " + std::to_string(vptest::kIncrement) + "\n";
  }
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    using namespace vptest;
    ZVLibBuilder b;
    for (const char* id : kDialogs) b.AddEntry(ZVMakeID("SMNU"), DialogID(id), "template", VehiclePanelTemplate().ToBytes());
    b.AddEntry(ZVMakeID("STRT"), ZVMakeID("QITM"), "items", ZVTestStrTblBytes(kQuestItems));
    ASSERT_EQ(b.WriteFile("vehiclepanels.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("vehiclepanels.vrk"), nullptr);
    // The level reads the quest item table when it is made: a new one.
    gpRuntimeData->SetClientLevel(nullptr);
    GE_GplHost::SetServerLevel(nullptr);
    level.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
    GE_GplHost::SetServerLevel(level.get());
    gpRuntimeData->SetClientLevel(level.get());
    SetLocalPlayer(1);
    SetLocalPlayer(0);
    GSNetworkData::Instance()->SetPlayerCount(2);
    GSNetworkData::Instance()->SetStoredPlayerName(1, ZVString("Morgana"));
    for (const std::string& s : kScriptStrings) {
      ZVString z(s.c_str());
      scripts.Append(&z);
    }
    GetGplAI_Imp()->SetAIStringTable(&scripts);
    TaxCollectorController::ResetConstants();
  }
  void TearDown() override {
    TaxCollectorController::ResetConstants();
    GetGplAI_Imp()->SetAIStringTable(nullptr);
    GSNetworkData::DeleteInstance();
    // The level's quest table lives in the library, which goes with the
    // toolkit: the level goes first.
    Controller()->DeleteAllDialogs();
    gpRuntimeData->SetClientLevel(nullptr);
    GE_GplHost::SetServerLevel(nullptr);
    level.reset();
    GameInterfaceTest::TearDown();
  }

  // The panel of the dialog for the unit, opened as the game opens it.
  template <class Panel>
  Panel* Open(GenUnit* unit, const char* dialog) {
    view = Controller()->CreateDialogView(vptest::DialogID(dialog), unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    if (view == nullptr) return nullptr;
    return dynamic_cast<Panel*>(Controller()->GetDialogController(view));
  }
  // Runs every kept command as its bundle would on this machine (the
  // local player sends), then forgets them.
  void Execute() {
    Sent()->SetLevel(level.get());
    for (GSSentCommand& c : Sent()->Commands()) Sent()->DecodeEngineMessage(c.message);
    Sent()->Clear();
  }
  bool Shown(int32_t item) const { return view->FindID(item)->IsVisible() > 0; }
  std::string Text(int32_t item) const { return viewtest::ItemText(*view, item); }
  static bool IsOpen(DialogView* v) { return v != nullptr && Controller()->GetDialogController(v) != nullptr; }

  DialogView* view = nullptr;
  ZVStringStrTbl scripts;
};
