/*
 * Builds dialogs from templates written in memory, so the tests can drive the spells code by item
 * number. SetUp registers the templates, unit types and strings, then clears the spell table and
 * the fastbook's static state. A test places buildings with Standing, calls MakeFrame first if it
 * needs a game view or cursor, and opens the panel with OpenSpells. That call stores the dialog in
 * view, which Disabled, Shown and Text read. TearDown closes the dialogs before it deletes the
 * game views.
 */
#pragma once
// The spells panel's and the fastbook's world: the spell prices as script
// constants, the wizards' guild levels with their long names, a palace
// type, a spells dialog with every item the panel drives (and a button in
// the spell range that no spell has), a fastbook strip, and a main frame
// with its play area and the game views made from it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogview.h"
#include "gameinterface_fixture.h"
#include "gameviewcontroller.h"
#include "gs_cursor.h"
#include "gs_descparts.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "interfacefactory.h"
#include "item_text.h"
#include "spellscontroller.h"
#include "unitdesc_builder.h"
#include "zvdialogdefs.h"
#include "zvoffportmanager.h"

namespace sptest {

constexpr uint32_t kSpSpellsID = ZVMakeID("KQ66");
constexpr uint32_t kSpFastbookID = ZVMakeID("KQ92");
constexpr uint32_t kSpMessageBoxID = ZVMakeID("KQ75");
constexpr uint32_t kSpFrameID = ZVMakeID("KQzF");  // no controller: only a view

constexpr uint32_t kSpWizards1 = ZVMakeID("ABY1");
constexpr uint32_t kSpWizards2 = ZVMakeID("ABY2");
constexpr uint32_t kSpWizards3 = ZVMakeID("ABY3");
constexpr uint32_t kSpPalace = ZVMakeID("ABJ1");

// The prices of the constants; Farseeing ("Sp10", 4417) is free.
constexpr int32_t kSpLightningBolt = 120;   // "Sp12", 4419
constexpr int32_t kSpLightningStorm = 400;  // "Sp14", 4421
constexpr int32_t kSpSuperCharge = 750;     // "Sp15", 4422
constexpr int32_t kSpPetrify = 333;         // "Sp20", 4414

constexpr int32_t kSpUnlisted = 4450;  // in the spell range, no spell

// The play area of the main frame and the fastbook strip's height.
constexpr ZVLRect kSpPlayArea{0, 20, 639, 399};
// FastbookTemplate takes this as the strip's height, and the docking test subtracts it from the
// play area's bottom.
constexpr int32_t kSpStripHeight = 40;

// Lays the items out nine to a row, 40 apart across and 20 down. Item 10, counted from 0, lands in
// column 1 of row 1, at 45, 25.
inline SmnuWriter SpellsTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(100, 100, 400, 200);
  int32_t i = 0;
  const auto add = [&](int32_t type, int32_t id) {
    t.Record(type).Rect(5 + 40 * (i % 9), 5 + 20 * (i / 9), 30, 12).Part(SMNU_ID, {id});
    ++i;
  };
  // A spell's items are tied together by their numbers. Button 4417 has its price text at 3417, a
  // second button at 5417 and a picture at 6417, and the tests reach them by the same offsets.
  for (int32_t button = 4417; button <= 4422; ++button) {
    add(DLGITEM_BUTTON, button);
    add(DLGITEM_TEXTBOX, button - 1000);
    add(DLGITEM_BUTTON, button + 1000);
    add(DLGITEM_PIC, button + 2000);
  }
  add(DLGITEM_BUTTON, kSpUnlisted);
  add(DLGITEM_BUTTON, 8013);
  return t;
}

// Each spell gets only its button and its picture here, so the strip has neither price texts nor
// second buttons.
inline SmnuWriter FastbookTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(0, 430, 300, kSpStripHeight);
  int32_t left = 5;
  for (int32_t button = 4417; button <= 4422; ++button) {
    t.Record(DLGITEM_BUTTON).Rect(left, 5, 20, 20).Part(SMNU_ID, {button});
    t.Record(DLGITEM_PIC).Rect(left, 25, 20, 10).Part(SMNU_ID, {button + 2000});
    left += 25;
  }
  return t;
}

// Rect takes a width and a height, so the play area's edges are subtracted: 0, 20, 639, 399
// becomes 639 wide and 379 high. Item 23 is the button that the docked strip hides.
inline SmnuWriter FrameTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(0, 0, 640, 480);
  t.Record(DLGITEM_PIC)
      .Rect(kSpPlayArea.left, kSpPlayArea.top, kSpPlayArea.right - kSpPlayArea.left, kSpPlayArea.bottom - kSpPlayArea.top)
      .Part(SMNU_ID, {2003});
  t.Record(DLGITEM_BUTTON).Rect(600, 440, 20, 20).Part(SMNU_ID, {23});
  return t;
}

inline SmnuWriter MessageBoxTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(0, 0, 300, 60);
  return t;
}

}  // namespace sptest

class SpellsTest : public GameInterfaceTest {
 protected:
  // Adds one script line per price to the base source, such as "const #SpellCost_Petrify = 333".
  // The prices all differ, so a cost read from the wrong row shows up in a comparison.
  std::string LevelSource() const override {
    using namespace sptest;
    std::string s = kLevelSource;
    const std::pair<const char*, int32_t> prices[] = {
        {"Farseeing", 0}, {"LightningBolt", kSpLightningBolt}, {"LightningStorm", kSpLightningStorm},
        {"SuperCharge", kSpSuperCharge}, {"Petrify", kSpPetrify}};
    for (const auto& [name, price] : prices)
      s += "const #SpellCost_" + std::string(name) + " = " + std::to_string(price) + "\n";
    return s;
  }
  void SetUp() override {
    GameInterfaceTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    using namespace sptest;
    ASSERT_NE(AddTemplates({{kSpSpellsID, SpellsTemplate()},
                            {kSpFastbookID, FastbookTemplate()},
                            {kSpFrameID, FrameTemplate()},
                            {kSpMessageBoxID, MessageBoxTemplate()}}),
              nullptr);
    SetLocalPlayer(1);
    SetLocalPlayer(0);
    const std::pair<uint32_t, const char*> types[] = {
        {kSpWizards1, "Guild"}, {kSpWizards2, "Tower of Wizards"}, {kSpWizards3, "High Sanctum"}, {kSpPalace, "Palace"}};
    // The long name ends up in the tooltip that names a missing guild. It is set on the
    // description found in the list, so the type must be added first.
    for (const auto& [type, name] : types) {
      AddTestUnitDesc(type, "Building");
      gpUnitTypeList->Find(type)->SetLongName(name);
    }
    SetInGameString(29, "Costs %d");
    SetInGameString(181, " needs %s");
    SetInGameString(190, "Already charged");
    SpellFastbookController::_visibleBank = 0;
    SpellFastbookController::_isVisible = 0;
    // The table keeps the prices it was built with. Dropping it makes the first lookup read this
    // level's constants.
    DeleteSpellMap();
  }
  // Dialogs go first because closing a spells panel sets the main game view's cursor back, and
  // that view must still exist then.
  void TearDown() override {
    Controller()->DeleteAllDialogs();
    delete gGameviewControllerInstance;
    gGameviewControllerInstance = nullptr;
    gMainFrameDialogView = nullptr;
    // Without MakeFrame nothing was saved, and the members' initial values would overwrite the
    // real settings.
    if (mOffportsSet) {
      ZVOffportManager::SetAllocationType(mSavedAllocation);
      ZVOffportManager::SetTextureType(mSavedTexture);
    }
    GE_Cursor::DeleteInstance();
    DeleteSpellMap();
    SpellFastbookController::_visibleBank = 0;
    SpellFastbookController::_isVisible = 0;
    GameInterfaceTest::TearDown();
  }

  // A standing building of the local player, both stages built.
  GSUnit* Standing(uint32_t type) {
    // Buildings stand 60 apart: the first at x 200, the second at 260.
    GSUnit* b = Unit(0, type, 0, "Building", {200 + 60 * mPlaced, 200});
    ++mPlaced;
    if (b == nullptr) return nullptr;
    b->Attributes().Insert(ATTRIB_MaxHP, 40);
    b->Attributes().Insert(ATTRIB_HP, 40);
    b->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
    b->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
    return b;
  }
  // The main frame's view and the game views made from its play area.
  void MakeFrame() {
    frame = DialogViewManager::Instance()->CreateView(sptest::kSpFrameID, DialogViewManager::CREATE_VIEW_NORMAL);
    ASSERT_NE(frame, nullptr);
    // Set before the GameviewController is made, since that builds its views from this frame.
    gMainFrameDialogView = frame;
    // The views' landscape buffers live in memory.
    mSavedAllocation = ZVOffportManager::GetAllocationType();
    mSavedTexture = ZVOffportManager::GetTextureType();
    mOffportsSet = true;
    ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
    ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
    gGameviewControllerInstance = new GameviewController(gpRuntimeData);
    ASSERT_NE(MainView(), nullptr);
  }
  static GSGameView* MainGSView() { return gGameviewControllerInstance->FindID(GameviewController::GAMEVIEW_MAIN); }
  // Needs MakeFrame first, as MainGSView goes straight through the controller instance.
  static GameView* MainView() {
    GSGameView* main = MainGSView();
    return main != nullptr ? main->GetGameView() : nullptr;
  }
  // Each call replaces view, so the item helpers speak of the panel opened last. The result is
  // null if no view was made or its controller is of another type.
  SpellsController* OpenSpells(GenUnit* building) {
    view = Controller()->CreateDialogView(sptest::kSpSpellsID, building, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    return view != nullptr ? dynamic_cast<SpellsController*>(Controller()->GetDialogController(view)) : nullptr;
  }
  // Copies the range into a vector, so one comparison checks both the entries and their order.
  static std::vector<DialogController::ObservedChange> Observed(const DialogController* c) {
    return {c->ObservedBegin(), c->ObservedEnd()};
  }
  // The item must be in the dialog's template, because the result of FindID is used unchecked.
  bool Disabled(int32_t item) const { return view->FindID(item)->IsDisabled(); }
  bool Shown(int32_t item) const { return view->FindID(item)->IsVisible() > 0; }
  std::string Text(int32_t item) const { return viewtest::ItemText(*view, item); }
  static bool IsOpen(DialogView* v) { return v != nullptr && Controller()->GetDialogController(v) != nullptr; }

  DialogView* view = nullptr;
  DialogView* frame = nullptr;

 private:
  // Starts at 0 for each test, since gtest makes a new fixture object every time.
  int32_t mPlaced = 0;
  bool mOffportsSet = false;
  ZVOffportManager::TYPES mSavedAllocation = ZVOffportManager::TYPE_MEMORY;
  ZVOffportManager::TYPES mSavedTexture = ZVOffportManager::TYPE_MEMORY;
};
