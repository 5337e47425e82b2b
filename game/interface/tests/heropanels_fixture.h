/*
 * Swaps the base fixture's level for one created after its own library of templates and texts is
 * open, then fills in the types, strings and names the hero panels read. A test makes a hero,
 * gives it what the case needs and calls Open, which sets the view that the reading helpers look
 * at. Meanwhile a hook on item messages records the texts, fonts and line pictures sent to the
 * items. TearDown undoes this in a fixed order, since the hook, the script strings and the level
 * are all reachable from objects that outlive the test.
 */
#pragma once
// The hero panels' world: a template per panel with the items it drives,
// a hero type with a weapon and an armour (name tables in a library beside
// the templates, so the equipment manager finds them), quest item texts,
// spells with required levels, enchantment types, the scripts' limit
// constants and root agents with and without deathmatch rules, and a
// scripts' string table. What a panel opens elsewhere shows in the open
// requests, what it sends in Sent().

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "dialogview.h"
#include "equipmentmanager.h"
#include "gameinterface_fixture.h"
#include "gplai_imp.h"
#include "gs_descparts.h"
#include "gs_unitkinds.h"
#include "gsnetworkdata.h"
#include "herocontrollers.h"
#include "item_text.h"
#include "strtbl_writer.h"
#include "unitdesc_builder.h"
#include "zvdialogdefs.h"
#include "zvdialogimage.h"
#include "zvstrtbl.h"

namespace hptest {

constexpr uint32_t kHeroPanel = ZVMakeID("KQ20");
constexpr uint32_t kDismissedPanel = ZVMakeID("KQb5");
constexpr uint32_t kAttribPanel = ZVMakeID("KQ21");
constexpr uint32_t kItemsPanel = ZVMakeID("KQ22");
constexpr uint32_t kSpellsPanel = ZVMakeID("KQ78");

constexpr uint32_t kHeroType = ZVMakeID("AVh1");      // weapon kind 1, armour kind 2
constexpr uint32_t kOriginalType = ZVMakeID("AVo1");  // what a transformed hero was
constexpr uint32_t kBareType = ZVMakeID("AVb1");      // no equipment

// The limits of the scripts.
constexpr int32_t kMaxToHit = 90, kMaxToAvoid = 60, kDeathmatchToAvoid = 40, kDeathmatchResist = 25;

// The type is a DLGITEM_ kind and becomes the record type in the template; the ID is what tests
// and panels address the item by.
struct PanelItem {
  int32_t id, type;
};
inline constexpr PanelItem kHeroItems[] = {
    {7002, DLGITEM_TEXTBOX}, {7003, DLGITEM_TEXTBOX}, {4016, DLGITEM_SCROLLBAR}, {8030, DLGITEM_TEXTBOX},
    {5001, DLGITEM_PIC},     {5002, DLGITEM_TEXTBOX}, {5004, DLGITEM_PIC},       {5003, DLGITEM_TEXTBOX},
    {8002, DLGITEM_BUTTON},  {4002, DLGITEM_BUTTON},  {4004, DLGITEM_BUTTON},    {4006, DLGITEM_BUTTON},
    {8028, DLGITEM_BUTTON},  {8005, DLGITEM_TEXTBOX},
};
inline constexpr PanelItem kAttribItems[] = {
    {5002, DLGITEM_TEXTBOX}, {5003, DLGITEM_TEXTBOX},   {5004, DLGITEM_TEXTBOX}, {5005, DLGITEM_TEXTBOX},
    {5006, DLGITEM_TEXTBOX}, {5007, DLGITEM_TEXTBOX},   {5008, DLGITEM_TEXTBOX}, {5009, DLGITEM_TEXTBOX},
    {5010, DLGITEM_TEXTBOX}, {5011, DLGITEM_TEXTBOX},   {26, DLGITEM_PIC},       {27, DLGITEM_PIC},
    {28, DLGITEM_PIC},       {29, DLGITEM_PIC},         {30, DLGITEM_PIC},       {4015, DLGITEM_TEXTBOX},
    {4016, DLGITEM_SCROLLBAR}, {4002, DLGITEM_BUTTON},  {4004, DLGITEM_BUTTON},  {4006, DLGITEM_BUTTON},
    {8004, DLGITEM_BUTTON},
};
inline constexpr PanelItem kItemsItems[] = {
    {9000, DLGITEM_TEXTBOX}, {9001, DLGITEM_TEXTBOX}, {9002, DLGITEM_TEXTBOX},   {9003, DLGITEM_TEXTBOX},
    {7004, DLGITEM_PIC},     {9004, DLGITEM_TEXTBOX}, {7005, DLGITEM_PIC},       {7006, DLGITEM_PIC},
    {9005, DLGITEM_LIST},    {7007, DLGITEM_SCROLLBAR}, {4002, DLGITEM_BUTTON},  {4004, DLGITEM_BUTTON},
    {4006, DLGITEM_BUTTON},  {8004, DLGITEM_BUTTON},
};
inline constexpr PanelItem kSpellsItems[] = {
    {8730, DLGITEM_LIST},   {7007, DLGITEM_SCROLLBAR}, {8731, DLGITEM_LIST},   {4865, DLGITEM_SCROLLBAR},
    {4002, DLGITEM_BUTTON}, {4004, DLGITEM_BUTTON},    {4006, DLGITEM_BUTTON}, {8004, DLGITEM_BUTTON},
};

// Small items on a grid; the lists tall enough for a few lines.
template <size_t N>
std::string Template(const PanelItem (&items)[N]) {
  SmnuWriter t;
  // The dialog's own record comes first and the items follow it.
  t.Record(SMNU_DIALOG).Rect(100, 60, 440, 360);
  int32_t i = 0;
  for (const PanelItem& item : items) {
    const bool list = item.type == DLGITEM_LIST;
    // Four items to a row, 100 apart, with rows 40 apart. The last of the 21 attribute items, i =
    // 20, lands at left 10, top 210, and a list in the last column ends at 400, within the
    // dialog's width of 440.
    t.Record(item.type).Rect(10 + 100 * (i % 4), 10 + 40 * (i / 4), list ? 90 : 40, list ? 80 : 12)
        .Part(SMNU_ID, {item.id});
    ++i;
  }
  return t.ToBytes();
}

// A list line's picture as the panel sent it.
struct Icon {
  uint32_t imageSet;
  int32_t part;
  // Lets a test compare the whole vector from LineIcons with an expected one.
  bool operator==(const Icon&) const = default;
  // GoogleTest finds this function by argument lookup and prints it in failures in place of raw
  // bytes. The stream goes back to decimal before the part, which also keeps later numbers
  // decimal.
  friend void PrintTo(const Icon& i, std::ostream* out) { *out << "(" << std::hex << i.imageSet << std::dec << ", " << i.part << ")"; }
};

}  // namespace hptest

class HeroPanelTest : public GameInterfaceTest {
 protected:
  std::string LevelSource() const override {
    using namespace hptest;
    // The limits come from the C++ constants, so the scripts and the tests use the same numbers.
    // The two data sets differ only in the value of Deathmatch_Rules, and Root picks one of them
    // by name.
    return std::string(kLevelSource) + "const #max_tohit = " + std::to_string(kMaxToHit) +
           "\nconst #max_toavoid = " + std::to_string(kMaxToAvoid) +
           "\nconst #deathmatch_max_toavoid = " + std::to_string(kDeathmatchToAvoid) +
           "\nconst #deathmatch_hero_magic_resist = " + std::to_string(kDeathmatchResist) +
           "\nprototype Rules\n  attr Deathmatch_Rules integer\nend\n"
           "dataset RulesOn : Rules\n  Deathmatch_Rules = \"1\"\nend\n"
           "dataset RulesOff : Rules\n  Deathmatch_Rules = \"0\"\nend\n";
  }
  void SetUp() override {
    GameInterfaceTest::SetUp();
    // A fatal failure in the base returns only from the base's SetUp, so going on would use a
    // half-made world.
    if (HasFatalFailure()) return;
    using namespace hptest;
    // Any instance made earlier is dropped, so the one the panels use is created with this test's
    // name tables in reach.
    EquipmentManager::DeleteInstance();
    // The templates, the equipment names and the quest items' texts in
    // one library, opened before the level that reads the texts is made.
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("SMNU"), kHeroPanel, "hero", Template(kHeroItems));
    // The dismissed hero's panel has the same items as the hero panel, under an ID of its own.
    b.AddEntry(ZVMakeID("SMNU"), kDismissedPanel, "dismissed", Template(kHeroItems));
    b.AddEntry(ZVMakeID("SMNU"), kAttribPanel, "attributes", Template(kAttribItems));
    b.AddEntry(ZVMakeID("SMNU"), kItemsPanel, "items", Template(kItemsItems));
    b.AddEntry(ZVMakeID("SMNU"), kSpellsPanel, "spells", Template(kSpellsItems));
    b.AddEntry(ZVMakeID("STRT"), ZVMakeID("EN06"), "swords", ZVTestStrTblBytes({"Sword", "Fine Sword", "Great Sword"}));
    b.AddEntry(ZVMakeID("STRT"), ZVMakeID("EN03"), "mail", ZVTestStrTblBytes({"Mail", "Fine Mail", "Great Mail"}));
    b.AddEntry(ZVMakeID("STRT"), ZVMakeID("QITM"), "items", ZVTestStrTblBytes({"Golden Key", "Old Map", "Red Gem"}));
    // The library goes through a real file: it must be written completely before AddLibrary can
    // open it by the same name.
    ASSERT_EQ(b.WriteFile("heropanels.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("heropanels.vrk"), nullptr);
    // The runtime data must let go of the base's level first, because the reset below destroys it.
    gpRuntimeData->SetClientLevel(nullptr);
    // The new level is created before reset frees the old one, as the argument is evaluated first;
    // for a moment both exist.
    level.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
    ASSERT_NE(level, nullptr);
    // Client and server share this one level, so what one side changes the other sees at once.
    gpRuntimeData->SetClientLevel(level.get());
    GE_GplHost::SetServerLevel(level.get());
    // Player 1 is set first and player 0 last, so 0 remains the local player and 1 is the other
    // one.
    SetLocalPlayer(1);
    SetLocalPlayer(0);
    GSNetworkData::Instance()->SetPlayerCount(2);
    GSNetworkData::Instance()->SetStoredPlayerName(1, ZVString("Aldo"));

    HeroType(kHeroType, "Ranger", 1, 2);
    HeroType(kOriginalType, "Paladin", 1, 2);
    HeroType(kBareType, "Peasant", -1, -1);
    SetInGameString(85, "Hero of %s");
    SetInGameString(251, "nobody");
    SetInGameString(191, "+%d");
    SetInGameString(8, "%d of %d");
    SetInGameString(380, "%s counts up to %d");
    SetInGameString(381, "%s is at least %d");
    // Each generated text holds its own number, so "Stat384" on an item tells which string the
    // panel chose. The effects below work the same way, with twenty strings from 148 to 167.
    for (int32_t n = 382; n <= 386; ++n) SetInGameString(n, ("Stat" + std::to_string(n)).c_str());
    for (int32_t n = 148; n <= 167; ++n) SetInGameString(n, ("Effect" + std::to_string(n)).c_str());
    for (const char* text : {"Guarding", "Exploring"}) {
      const ZVString line(text);
      scripts.Append(&line);
    }
    // The AI is handed the address of a fixture member, so TearDown has to take it back before the
    // fixture is destroyed.
    GetGplAI_Imp()->SetAIStringTable(&scripts);
    GE_ActionDescManager_Init();

    // The lambda captures this fixture, so it must not stay installed after the test; TearDown
    // removes it first.
    DialogView::SetItemMessageHook([this](DialogView&, const GSItemMessage& m) {
      if (m.message == DLGMSG_SET_TEXT_STRING && m.arg2 != 0) {
        // For a text message arg2 is the address of a ZVString, which is why zero is skipped. The
        // characters are copied at once, and a string without data is kept as empty.
        const auto* text = reinterpret_cast<const ZVString*>(m.arg2);
        sentTexts[m.item] = text->data() != nullptr ? std::string(text->data(), text->length()) : "";
      }
      // Here arg2 is the font ID itself, not an address, so zero is recorded too.
      if (m.message == DLGMSG_SET_FONT_ID) fonts[m.item] = static_cast<uint32_t>(m.arg2);
      if (m.message == DLGMSG_SET_SUBITEM_IMAGE && m.arg2 != 0) {
        const auto* image = reinterpret_cast<const ZVDialogImage*>(m.arg2);
        // For a picture message arg1 is the line's index, so every line of a list keeps its own
        // entry.
        icons[m.item][m.arg1] = {image->GetID(), image->GetPart()};
      }
    });
  }
  void TearDown() override {
    // The hook goes before the dialogs, so messages sent while they close are not recorded.
    DialogView::SetItemMessageHook(nullptr);
    // Dialogs close while the level is still alive, since their controllers were opened on its
    // units.
    GameController::Instance()->DeleteAllDialogs();
    EquipmentManager::DeleteInstance();
    GetGplAI_Imp()->SetAIStringTable(nullptr);
    GSNetworkData::DeleteInstance();
    // This level's item texts come from the library the toolkit closes.
    gpRuntimeData->SetClientLevel(nullptr);
    // Both holders of the level are cleared before the reset, so neither is left pointing at a
    // destroyed one.
    GE_GplHost::SetServerLevel(nullptr);
    level.reset();
    GameInterfaceTest::TearDown();
  }

  // A mobile type with a vehicle description; kind -1 for no weapon or
  // armour.
  static void HeroType(uint32_t type, const char* longName, int32_t weapon, int32_t armor) {
    // The type must be registered first, because the Find calls below look it up to attach its
    // part and name.
    AddTestUnitDesc(type, "Hero", GEDESC_UNIT_ALT);
    auto* desc = new VehicleDesc;
    desc->hitPoints = 30;
    // Every type made here names the hero panel as its dialog, even the one without equipment.
    desc->dialogID = hptest::kHeroPanel;
    // Any negative kind leaves the list empty, while 0 counts as a kind.
    if (weapon >= 0) desc->weaponList.Insert(1, weapon);
    if (armor >= 0) desc->armorList.Insert(1, armor);
    gpUnitTypeList->Find(type)->SetGamePart(desc);
    gpUnitTypeList->Find(type)->SetLongName(longName);
  }
  // A living hero of the player at level 5.
  VehicleRec* Hero(int32_t player = 0, uint32_t type = hptest::kHeroType) {
    // Each hero stands 40 to the right of the one before, at 100, 140 and so on, so no two start
    // on the same spot.
    GSUnit* unit = Unit(1, type, player, "Hero", {100 + 40 * mPlaced++, 100});
    auto* hero = dynamic_cast<VehicleRec*>(unit);
    // EXPECT does not stop the function, and ASSERT cannot be used where a value is returned, so
    // the null case is reported here and returned below. Callers should check the result.
    EXPECT_NE(hero, nullptr);
    if (hero == nullptr) return nullptr;
    ZVAttribList& a = hero->Attributes();
    // Full health, 30 of 30, which matches the hitPoints HeroType gives the description.
    a.Insert(ATTRIB_MaxHP, 30);
    a.Insert(ATTRIB_HP, 30);
    a.Insert(ATTRIB_ExperienceLevel, 5);
    return hero;
  }
  // A spell of the action list with the level it needs.
  static void Spell(uint32_t id, const char* name, int32_t level) {
    GameDescData* desc = gpActionTypeList->AllocData(1);
    desc->SetLongName(name);
    auto* numbers = new Game_ActionDesc;
    numbers->characterLevel = level;
    // The part with the required level is attached before the description joins the list under its
    // ID.
    desc->SetGamePart(numbers);
    gpActionTypeList->Add(id, desc, true);
  }
  // An enchantment of the type on the hero (its child list 1).
  GSUnit* Enchant(GenUnit* hero, uint32_t type) {
    // The type is registered on first use only, so several enchantments can share one type.
    if (gpUnitTypeList->Find(type) == nullptr) AddTestUnitDesc(type, "effect");
    GSUnit* effect = Alloc(2, type, hero->GetPlayer(), {300, 300});
    // A failed Alloc is not linked and comes back as null, so the caller has to check for it.
    if (effect != nullptr) hero->UnitContainers().Add(effect, hero, 1);
    return effect;
  }
  // The scripts' root agent from the data set ("RulesOn", "RulesOff", or
  // "Nothing" for one without the attribute).
  static void Root(const char* dataSet) { Engine().MakeAgent(ZVString(dataSet), ZVString("GplAIRoot")); }

  template <class Panel>
  Panel* Open(GenUnit* hero, uint32_t dialogID) {
    // Overwrites view even when the call fails, so the reading helpers follow the latest dialog
    // only.
    view = Controller()->CreateDialogView(dialogID, hero, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    if (view == nullptr) return nullptr;
    // Null also when the dialog opened with a controller of another class; view is then set
    // although no panel is returned.
    return dynamic_cast<Panel*>(Controller()->GetDialogController(view));
  }
  void Notify(GenUnit* unit, uint32_t code, uint32_t value = 0) {
    Controller()->ObjectChanged(unit->GetID(), STATE_CHANGE_UNIT, code, value);
  }
  void NotifyPlayer(int32_t player, uint32_t code, uint32_t value) {
    // The player's number travels in the place of a unit's ID, and only STATE_CHANGE_PLAYER tells
    // the two apart.
    Controller()->ObjectChanged(static_cast<uint32_t>(player), STATE_CHANGE_PLAYER, code, value);
  }

  // The item is dereferenced unchecked: a panel must be open and its template must hold this ID.
  // The same goes for Disabled, Lines and LineIcons.
  bool Shown(int32_t item) const { return view->FindID(item)->IsVisible() > 0; }
  bool Disabled(int32_t item) const { return view->FindID(item)->IsDisabled(); }
  std::string Text(int32_t item) const { return viewtest::ItemText(*view, item); }
  // The list's lines, in order.
  std::vector<std::string> Lines(int32_t item) const {
    std::vector<std::string> lines;
    ZVDialogItem* list = view->FindID(item);
    for (int32_t i = 0; i < list->GetSubItemCount(); ++i) {
      ZVString text;
      list->GetSubItemText(i, &text);
      // A line whose string has no data is listed as empty, so the indexes still match the list's.
      lines.emplace_back(text.data() != nullptr ? text.data() : "");
    }
    return lines;
  }
  std::vector<hptest::Icon> LineIcons(int32_t item) {
    std::vector<hptest::Icon> out;
    // The number of lines comes from the list itself, so pictures recorded for a longer, earlier
    // filling are left out.
    const int32_t count = view->FindID(item)->GetSubItemCount();
    // A line that was sent no picture gives {0, 0}, since indexing the map adds a zeroed entry.
    // This is also why the method is not const.
    for (int32_t i = 0; i < count; ++i) out.push_back(icons[item][i]);
    return out;
  }
  std::vector<uint32_t> Requested() const {
    std::vector<uint32_t> ids;
    // Keeps only the dialog IDs, in the order asked for; a test that cares about the unit or mode
    // reads OpenRequests() itself.
    for (const GSDialogRequest& r : OpenRequests()) ids.push_back(r.dialogID);
    return ids;
  }
  // The view is compared and looked up but not dereferenced here, so a test can ask about a dialog
  // it has just closed.
  static bool IsOpen(DialogView* v) { return v != nullptr && Controller()->GetDialogController(v) != nullptr; }

  DialogView* view = nullptr;
  ZVStringStrTbl scripts;
  // Holds the last text sent to each item, with earlier ones overwritten.
  std::map<int32_t, std::string> sentTexts;
  std::map<int32_t, uint32_t> fonts;
  // Keyed by item ID, then by line index.
  std::map<int32_t, std::map<int32_t, hptest::Icon>> icons;

 private:
  int32_t mPlaced = 0;
};
