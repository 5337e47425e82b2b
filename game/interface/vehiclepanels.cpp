// The tax collector, lair, resource and sign post panels, and the base of
// the henchman and monster panels.
#include <cstdint>

#include "alterattributemessage.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_unit.h"
#include "gplai_imp.h"
#include "gpldispatcherhandle.h"
#include "gs_stringformat.h"
#include "questiteminventory.h"
#include "vehiclecontrollers.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {

enum : int32_t {
  kItemReturnUp = 11,
  kItemReturnDown = 12,
  kItemPickupDown = 13,
  kItemPickupUp = 14,
  kItemQuestText = 4865,
  kItemGold = 5000,
  kItemPickup = 5001,
  kItemReturn = 5002,
  kItemMessageScroll = 5010,
  kItemTitle = 8005,
  kItemMessage = 8014,
  kItemHelp = 8028,
  kItemLairHelp = 8029,
};

constexpr int32_t kStringSignGold = 226;
constexpr int32_t kStringSignNoGold = 233;
// The scripts' string table has no identifier of its own.
constexpr uint32_t kScriptStringTable = 0xFFFFFFFFu;

// The tax collector's limits, read once per run by the first panel.
bool sgTaxConstantsRead = false;
int32_t sgMaxReturnAmount = 0;
int32_t sgMaxPickupAmount = 0;
int32_t sgTaxmanIncrement = 0;

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// Has the scripts evaluate the name as an expression, so the value comes from the game's scripts
// and not from this program.
int32_t ReadConstant(const char* name) { return GplExpressionHandle(ZVString(name)).GetIntegerResult(); }

// Opens the dialog for the panel's unit in the panel's place.
int32_t OpenForUnit(DialogController* panel, uint32_t dialog) {
  GameController::Instance()->CreateDialogView(dialog, panel->GetUnit(),
                                               DialogViewManager::CREATE_VIEW_NORMAL, 0);
  return 1;
}

// What one amount of the tax collector is drawn with: its text, its
// buttons and its upper limit.
struct Amount {
  int32_t text, up, down;
  int32_t maximum;
};

// Knows only the two amounts of the tax collector; any other attribute ends in debugfail. The
// limit is copied at the time of the call, so the constants must have been read before.
Amount AmountOf(uint32_t attribute) {
  if (attribute == ATTRIB_ReturnAmount) return {kItemReturn, kItemReturnUp, kItemReturnDown, sgMaxReturnAmount};
  if (attribute == ATTRIB_PickupAmount) return {kItemPickup, kItemPickupUp, kItemPickupDown, sgMaxPickupAmount};
  debugfail(__LINE__, "taxcollectorcontroller");
}

// The script string of that index; empty for one the table does not hold.
ZVString ScriptString(int32_t index) {
  // A missing table and a missing entry look the same to the caller: both give an empty text.
  ZVStrTbl* table = GetGplAI_Imp()->GetAIStringTable();
  const ZVString* text = table != nullptr ? GetZVStrPtr(table, kScriptStringTable, index) : nullptr;
  return text != nullptr ? *text : ZVString();
}

// Characters from to the one before to, of a narrow or wide text.
ZVString Slice(const ZVString& text, int32_t from, int32_t to) {
  ZVString out;
  // The new text is made wide before the first character goes in, so that wide characters are kept
  // whole.
  if (text.isWide()) out.setType(ZVCHAR_16BIT);
  for (int32_t i = from; i < to; ++i) out.append(text.charAt(i));
  return out;
}

// The text of the unit's first quest item in identifier order; false when
// it marks none.
bool QuestItemText(GenUnit* unit, GS_Level* level, ZVString& text) {
  const ZVAttribList& attributes = unit->Attributes();
  for (auto it = attributes.Begin(); it != attributes.End(); ++it) {
    // An item is "INV" with its number in the top byte.
    if ((it->first & 0x00FFFFFFu) != INVENTORY_ITEM_SPECIFIER) continue;
    // An item was found, but its text can only come from the level. Answering false lets the
    // caller show the ordinary title.
    if (level == nullptr) return false;
    text = level->GetQuestItemInventory()->GetItemDescription(it->first);
    return true;
  }
  return false;
}

}  // namespace

// ---- tax collector

TaxCollectorController::TaxCollectorController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  // Later panels reuse the values of the first. Values given through SetConstants count as read
  // too, so the scripts are then not asked.
  if (sgTaxConstantsRead) return;
  sgMaxReturnAmount = ReadConstant("#Max_Return_Amount");
  sgMaxPickupAmount = ReadConstant("#Max_Pickup_Amount");
  sgTaxmanIncrement = ReadConstant("#Taxman_Increment");
  sgTaxConstantsRead = true;
}

void TaxCollectorController::SetConstants(int32_t maxReturn, int32_t maxPickup, int32_t increment) {
  sgMaxReturnAmount = maxReturn;
  sgMaxPickupAmount = maxPickup;
  sgTaxmanIncrement = increment;
  sgTaxConstantsRead = true;
}

// Clears the flag along with the values, so the next panel reads the scripts again.
void TaxCollectorController::ResetConstants() {
  sgMaxReturnAmount = sgMaxPickupAmount = sgTaxmanIncrement = 0;
  sgTaxConstantsRead = false;
}

void TaxCollectorController::Init() {
  RefreshGoldBox();
  RefreshReturnAmount();
  RefreshPickupAmount();
  RefreshTitleBar();
  StatsWindowController::Init();
  DialogView* view = GetView();
  if (view == nullptr) return;
  // The four step buttons get a procedure of their own so that holding one down repeats its step.
  for (int32_t item : {kItemReturnUp, kItemReturnDown, kItemPickupUp, kItemPickupDown})
    view->SendItemMessage(item, DLGMSG_SET_USER_PROC, 0,
                          reinterpret_cast<uintptr_t>(&TaxCollectorController::TaxCollector_ProcessWindowEvent));
}

void TaxCollectorController::RefreshGoldBox() {
  GenUnit* unit = GetUnit();
  if (unit == nullptr || GetView() == nullptr) return;
  GetView()->SetItemTextToInt(kItemGold, unit->GetAttribDef(ATTRIB_Gold, 0), 0);
}

void TaxCollectorController::RefreshReturnAmount() { RefreshAmount(ATTRIB_ReturnAmount); }

void TaxCollectorController::RefreshPickupAmount() { RefreshAmount(ATTRIB_PickupAmount); }

// Shows the amount and offers only the directions that are open. With a limit of 500, an amount of
// 0 shows the up button alone, 200 shows both, and 500 shows the down button alone.
void TaxCollectorController::RefreshAmount(uint32_t attribute) {
  const Amount a = AmountOf(attribute);
  GenUnit* unit = GetUnit();
  DialogView* view = GetView();
  if (unit == nullptr || view == nullptr) return;
  const int32_t v = unit->GetAttribDef(attribute, 0);
  view->SetItemTextToInt(a.text, v, 0);
  if (v < a.maximum) {
    view->ShowControl(a.down, v != 0 ? 1 : 0);
    view->ShowControl(a.up, 1);
  } else {
    view->ShowControl(a.down, 1);
    view->ShowControl(a.up, 0);
  }
}

// Asks for one step of the scripts' increment up or down. Steps are whole or not taken at all:
// with a limit of 500 and an increment of 100, going up from 450 would give 550, so nothing is
// sent and the amount stays at 450.
void TaxCollectorController::Step(uint32_t attribute, int32_t direction) {
  const Amount a = AmountOf(attribute);
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return;
  // 64 bits: neither the amount nor the scripts' increment can wrap here.
  const int64_t v = unit->GetAttribDef(attribute, 0);
  const int64_t delta = static_cast<int64_t>(direction) * sgTaxmanIncrement;
  const int64_t next = v + delta;
  // The message carries the change as a 32-bit number, so a change that does not fit is refused
  // before the cast below.
  const bool fits = (direction > 0 ? v < a.maximum && next <= a.maximum : v > 0 && next >= 0) &&
                    delta >= INT32_MIN && delta <= INT32_MAX;
  if (fits) {
    // The bounds hold the amount in range also when steps are in flight
    // together: the one that would leave it is dropped when it executes.
    const LongPoint bounds{0, a.maximum};
    SendAlterAttributeDelta(GetLevel(), unit, attribute, static_cast<int32_t>(delta), &bounds);
  }
  // Shows the unit's amount as it is now, whether or not a step was sent. Once a step has been
  // carried out, the change notice in UpdateInterface refreshes the panel again.
  RefreshAmount(attribute);
}

int32_t TaxCollectorController::ButtonPressed(int32_t item) {
  switch (item) {
    case kItemReturnUp: Step(ATTRIB_ReturnAmount, 1); return 0;
    case kItemReturnDown: Step(ATTRIB_ReturnAmount, -1); return 0;
    case kItemPickupUp: Step(ATTRIB_PickupAmount, 1); return 0;
    case kItemPickupDown: Step(ATTRIB_PickupAmount, -1); return 0;
    case kItemHelp: return OpenForUnit(this, ZVMakeID("KQ94"));
    default: return StatsWindowController::ButtonPressed(item);
  }
}

// Turns each press message of a held step button into one more step, then passes the message on to
// the button as usual, so its own handling is not lost.
int32_t TaxCollectorController::TaxCollector_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value,
                                                                uintptr_t data) {
  if (item == nullptr) return 0;
  const auto* press = reinterpret_cast<const ZVDialogPressInfo*>(data);
  const int32_t id = item->GetID();
  // The range test relies on the four step buttons having the identifiers 11 to 14 with no other
  // control among them. A press without the held flag is left to the button's ordinary handling.
  if (message == DLGMSG_HIT && press != nullptr && (press->buttons & ZVDialogPressInfo::kHeld) != 0 &&
      id >= kItemReturnUp && id <= kItemPickupUp) {
    // The panel of the button's own dialog: another tax collector panel
    // may have opened and closed since this one was made.
    DialogView* view = DialogView::FromDialog(item->GetParentDialog());
    auto* panel = view != nullptr
                      ? dynamic_cast<TaxCollectorController*>(GameController::Instance()->GetDialogController(view))
                      : nullptr;
    if (panel != nullptr) panel->ButtonPressed(id);
  }
  return item->ProcessMessage(message, value, data);
}

// The refreshes read the amounts from the panel's own unit and ignore the value in the notice, so
// a notice about another unit's gold only shows the same number again.
void TaxCollectorController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (code == ATTRIB_Gold)
    RefreshGoldBox();
  else if (code == ATTRIB_ReturnAmount)
    RefreshReturnAmount();
  else if (code == ATTRIB_PickupAmount)
    RefreshPickupAmount();
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// ---- lair

void LairController::Init() {
  RefreshTitleBar();
  RefreshRevenueField();
  StatsWindowController::Init();
}

int32_t LairController::ButtonPressed(int32_t item) {
  if (item == kItemLairHelp) return OpenForUnit(this, ZVMakeID("KQ95"));
  return StatsWindowController::ButtonPressed(item);
}

void LairController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // The revenue field depends on the lair's gold, so it is brought up to date before the base
  // class sees the notice.
  if (code == ATTRIB_Gold) RefreshRevenueField();
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// ---- resource

void ResourceController::Init() {
  RefreshTitleBar();
  StatsWindowController::Init();
}

int32_t ResourceController::ButtonPressed(int32_t item) {
  if (item == kItemHelp) return OpenForUnit(this, ZVMakeID("KQ94"));
  return StatsWindowController::ButtonPressed(item);
}

// ---- sign post

void SignPostController::Init() {
  // Fills in title, quest text and message. A quest item's text takes the place of the ordinary
  // title, and a script message takes precedence over the text about gold.
  GenUnit* unit = GetUnit();
  DialogView* view = GetView();
  if (unit == nullptr || view == nullptr) {
    StatsWindowController::Init();
    return;
  }
  ZVString quest;
  if (QuestItemText(unit, dynamic_cast<GS_Level*>(GetLevel()), quest)) {
    // A line feed parts the item's title from its text.
    const int32_t feed = quest.first('\n');
    // For "Key\nOpens the gate" the feed is at 3: the title gets characters 0 to 2, "Key", and the
    // quest text starts at 4, which leaves the feed itself out. Without a feed the whole text
    // becomes the title.
    if (feed >= 0) {
      view->SetItemText(kItemTitle, Slice(quest, 0, feed));
      view->SetItemText(kItemQuestText, Slice(quest, feed + 1, quest.length()));
    } else {
      view->SetItemText(kItemTitle, quest);
    }
  } else {
    RefreshTitleBar();
  }
  const int32_t message = unit->GetAttribDef(ATTRIB_Message_Text, 0);
  // The number 0 stands for no message. The gold text is then used only in the one dialog tested
  // for below; in others the message control is not written.
  if (message != 0) {
    view->SetItemText(kItemMessage, ScriptString(message));
  } else if (view->GetDialogID() == ZVMakeID("KQa6")) {
    const int32_t gold = unit->GetAttribDef(ATTRIB_Gold, 0);
    // An empty post has a text of its own instead of one that names 0 gold.
    if (gold != 0)
      view->SetItemText(kItemMessage, GS_FormatString(InGameString(kStringSignGold), {gold}));
    else
      view->SetItemText(kItemMessage, InGameString(kStringSignNoGold));
  }
  view->AttachScrollBar(kItemMessageScroll, kItemMessage, true, false);
  StatsWindowController::Init();
}

int32_t SignPostController::ButtonPressed(int32_t item) {
  if (item == kItemHelp) return OpenForUnit(this, ZVMakeID("KQ94"));
  return StatsWindowController::ButtonPressed(item);
}

void SignPostController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // Gold decides which of two messages is shown, so the whole panel is filled again. Init
  // therefore has to bear being run more than once on the same panel.
  if (code == ATTRIB_Gold) Init();
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// ---- vehicle base

void Base_VehicleController::Init() {
  RefreshTitleBar();
  StatsWindowController::Init();
}

int32_t Base_VehicleController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  // Goes directly to DialogController, so tooltip handling in StatsWindowController, if it has its
  // own, is passed over for these panels.
  return DialogController::GetTooltip(item, subItem, text);
}

int32_t Base_VehicleController::ButtonPressed(int32_t item) {
  if (item == kItemHelp) return OpenForUnit(this, ZVMakeID("KQ94"));
  return StatsWindowController::ButtonPressed(item);
}

void Base_VehicleController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  StatsWindowController::UpdateInterface(id, type, code, value);
}
