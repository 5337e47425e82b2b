// The spell table, its button operations and the spells panel.
#include "spellscontroller.h"

#include <iterator>
#include <map>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameviewcontroller.h"
#include "gpldispatcherhandle.h"
#include "gs_commands.h"
#include "gs_interfaceservices.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvstring.h"

namespace {

// A spell button's number is the base for its related controls: button 4401 has its cost text at
// 3401, a companion at 5401 and the control hidden in compact mode at 6401. New buttons must keep
// these distances free.
enum : int32_t {
  kFirstSpellItem = 4401,
  kLastSpellItem = 4422,
  kLastSpellSlot = 4500,  // a spells dialog's button range ends here
  kSuperChargeItem = 4422,
  kCostOffset = -1000,
  kCompanionOffset = 1000,
  kCompactHiddenOffset = 2000,
  kItemBack = 8013,
};

enum : int32_t { kStringCost = 29, kStringNeedsBuilding = 181, kStringSuperChargeActive = 190 };

constexpr uint32_t kFamilyMask = 0x00FFFFFFu;
// Packs three characters and leaves the top byte zero. That matches identifiers masked with
// kFamilyMask and leaves room for a level digit to be combined in.
constexpr uint32_t Family(const char* t) { return ZVMakeID(t[0], t[1], t[2], '\0'); }
constexpr uint32_t CursorID(const char* t) { return ZVMakeID(t[0], t[1], t[2], t[3]); }

// The plain form of a table row: level is the lowest building level of the family that allows the
// spell, and costConstant names the script constant read when the map is built.
struct SpellRow {
  int32_t item;
  const char* cursor;
  const char* family;
  int32_t level;
  const char* costConstant;
};

// In the order the table is built.
constexpr SpellRow kSpellRows[] = {
    {4417, "Sp10", "ABY", 1, "#SpellCost_Farseeing"},     {4418, "Sp11", "ABY", 1, "#SpellCost_Invisibility"},
    {4419, "Sp12", "ABY", 2, "#SpellCost_LightningBolt"}, {4420, "Sp13", "ABY", 2, "#SpellCost_AntiMagicShield"},
    {4421, "Sp14", "ABY", 3, "#SpellCost_LightningStorm"}, {4422, "Sp15", "ABY", 3, "#SpellCost_SuperCharge"},
    {4401, "Sp16", "ABO", 1, "#SpellCost_AgrelaHealing"}, {4411, "Sp17", "ABO", 2, "#SpellCost_Blessing"},
    {4412, "Sp18", "ABO", 3, "#SpellCost_Resurrection"},  {4413, "Sp19", "ABP", 1, "#SpellCost_StoneSkin"},
    {4415, "Sp21", "ABP", 2, "#SpellCost_Vigilance"},     {4414, "Sp20", "ABP", 3, "#SpellCost_Petrify"},
    {4416, "Sp22", "ABQ", 1, "#SpellCost_FervusHealing"}, {4403, "Sp24", "ABQ", 2, "#SpellCost_IllusionaryHero"},
    {4402, "Sp23", "ABQ", 3, "#SpellCost_Vines"},         {4405, "Sp26", "ABT", 1, "#SpellCost_Wither"},
    {4404, "Sp25", "ABT", 2, "#SpellCost_AnimateBones"},  {4406, "Sp27", "ABT", 3, "#SpellCost_ReAnimate"},
    {4407, "Sp28", "ABU", 1, "#SpellCost_WingedFeet"},    {4408, "Sp29", "ABU", 2, "#SpellCost_WindStorm"},
    {4409, "Sp30", "ABR", 1, "#SpellCost_FireStrike"},    {4410, "Sp31", "ABR", 2, "#SpellCost_SunScorch"},
};

// Each row under two keys; the rows are the map's own. The holder frees
// them at exit should no game end have done it.
struct SpellMap {
  // The pointers own their rows, but two keys may hold the same pointer, so a row must not be
  // deleted through one key while the other remains.
  std::map<uint32_t, SPELL_ENTRY*> rows;
  bool built = false;
  ~SpellMap() { Clear(); }
  // Frees each row once. The row of "Sp10" sits under 4417 and under its cursor identifier: the
  // first key met clears the other one and deletes the row, and the second is then skipped as
  // null.
  void Clear() {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      SPELL_ENTRY* row = it->second;
      if (row == nullptr) continue;
      for (auto later = std::next(it); later != rows.end(); ++later)
        if (later->second == row) later->second = nullptr;
      it->second = nullptr;
      delete row;
    }
    rows.clear();
    // The next lookup builds the map again and so reads the costs from the scripts anew.
    built = false;
  }
};

SpellMap sgSpellMap;

// Must run on an empty map, since assigning over existing keys would lose the rows they own;
// callers check built first. Costs are read here once, so a later change of a script constant
// shows only after a Clear.
void BuildSpellMap() {
  for (const SpellRow& r : kSpellRows) {
    auto* row = new SPELL_ENTRY;
    row->spellID = CursorID(r.cursor);
    row->family = Family(r.family);
    row->level = r.level;
    row->cost = GplExpressionHandle(ZVString(r.costConstant)).GetIntegerResult();
    sgSpellMap.rows[static_cast<uint32_t>(r.item)] = row;
    sgSpellMap.rows[row->spellID] = row;
  }
  sgSpellMap.built = true;
}

GenUnit* LocalPalace() {
  GameController* game = GameController::Instance();
  return game->GetPalace(game->GetLocalPlayerNum());
}

// The state is an attribute of the local player's palace; without a palace it counts as inactive.
bool SuperChargeActive() {
  GenUnit* palace = LocalPalace();
  return palace != nullptr && palace->GetAttribDef(ATTRIB_SuperChargeActive, 0) != 0;
}

// Wider than the table on purpose of the range check: 4423 to 4500 count as slots although no
// built-in row has them, so that RefreshSpellButtons can report such buttons.
bool IsSpellSlot(int32_t item) { return item >= kFirstSpellItem && item <= kLastSpellSlot; }

}  // namespace

void DeleteSpellMap() { sgSpellMap.Clear(); }

// ---- the table

const SPELL_ENTRY* SpellsController::GetSpellEntry(uint32_t id) {
  // The map is built on first use. The returned row stays the map's own and is valid until the
  // table is cleared; null means the number is neither a button nor a spell.
  if (!sgSpellMap.built) BuildSpellMap();
  auto it = sgSpellMap.rows.find(id);
  return it != sgSpellMap.rows.end() ? it->second : nullptr;
}

// Overwriting in place changes what both keys of a built-in spell see and keeps pointers already
// handed out valid. A new spellID gets that one key only, so no button number leads to it.
void SpellsController::SetSpellEntry(const SPELL_ENTRY& entry) {
  if (!sgSpellMap.built) BuildSpellMap();
  SPELL_ENTRY*& row = sgSpellMap.rows[entry.spellID];
  if (row == nullptr)
    row = new SPELL_ENTRY(entry);
  else
    *row = entry;
}

void SpellsController::ClearSpellTable() { DeleteSpellMap(); }

bool SpellsController::IsSpellMapBuilt() { return sgSpellMap.built; }

// The super charge takes no target, so its command is sent at once with the cost. Any other spell
// only sets the cursor of the regular views, handing over the spell and its cost; nothing is cast
// here.
void SpellsController::SpellButtonPressed(uint32_t item) {
  const SPELL_ENTRY* row = GetSpellEntry(item);
  if (row == nullptr) return;
  if (item == kSuperChargeItem) {
    SendPlayerSpell(static_cast<int32_t>(ZVMakeID("Sp15")), GameController::Instance()->GetLocalPlayerNum(), 0, 0, 0,
                    row->cost);
    return;
  }
  if (gGameviewControllerInstance != nullptr)
    gGameviewControllerInstance->SetRegularViewsCursorType(row->spellID, row->cost);
}

// Appends to the text and never replaces it. An enabled button gets its cost, unless that is 0; a
// disabled one gets the reason it cannot be used.
void SpellsController::GetSpellSpecificTooltip(DialogView* view, uint32_t item, const SPELL_ENTRY* row,
                                               ZVString& text) {
  if (view == nullptr || row == nullptr) return;
  GameController* game = GameController::Instance();
  ZVDialogItem* button = view->FindID(static_cast<int32_t>(item));
  // A button missing from the dialog is treated like a disabled one.
  if (button != nullptr && !button->IsDisabled()) {
    if (row->cost != 0) text.append(GS_FormatString(game->GetInGameString(kStringCost), {row->cost}));
    return;
  }
  // Has to come before the building text: while the charge is active the button is disabled even
  // though the building requirement is met.
  if (item == kSuperChargeItem && SuperChargeActive()) {
    text.append(game->GetInGameString(kStringSuperChargeActive));
    return;
  }
  // Rebuilds the full building type from family and level: "ABY" with level 3 puts '3' in the top
  // byte and gives "ABY3".
  const uint32_t type = row->family | (static_cast<uint32_t>('0' + row->level) << 24);
  GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  if (desc == nullptr) return;
  const ZVString name = desc->GetLongName() != nullptr ? *desc->GetLongName() : ZVString("");
  text.append(GS_FormatString(game->GetInGameString(kStringNeedsBuilding), {name}));
}

// Sets one button and its related controls from the player's buildings, unless the flags force a
// state. The compact form stops after the button itself and has no cost text to fill.
void SpellsController::SetupSpellButton(DialogView* view, GS_Player* player, uint32_t item, int32_t flags) {
  const SPELL_ENTRY* row = GetSpellEntry(item);
  if (view == nullptr || row == nullptr) return;
  const int32_t level = player != nullptr ? player->GetHighestBuildingLevel(row->family, nullptr) : 0;
  // Force-disabled beats force-enabled, and without either the level decides: "Sp14" needs level
  // 3, so a highest level of 2 leaves it disabled. Without a player the level is 0, below every
  // built-in row.
  const bool enabled = (flags & kForceDisabled) == 0 && ((flags & kForceEnabled) != 0 || level >= row->level);
  const int32_t id = static_cast<int32_t>(item);
  const int32_t disable = enabled ? 0 : 1;
  view->SendItemMessage(id, DLGMSG_DISABLE, disable, 0);
  if (ZVDialogItem* button = view->FindID(id)) {
    button->Image().SetFrame(0);
    button->SetAnimation(1, false, 0);
  }
  if ((flags & kCompact) != 0) {
    view->ShowControl(id + kCompactHiddenOffset, 0);
    return;
  }
  view->SendItemMessage(id + kCostOffset, DLGMSG_DISABLE, disable, 0);
  view->SendItemMessage(id + kCompanionOffset, DLGMSG_DISABLE, disable, 0);
  view->SetItemTextToInt(id + kCostOffset, row->cost, 0);
}

// Walks the dialog's items instead of the table, so a dialog may carry just some of the spells.
// The panel and the fast-book strip share it and differ only in compact.
void SpellsController::RefreshSpellButtons(DialogView* view, bool compact) {
  ZVDialog* dialog = view != nullptr ? view->ZVDialog_Linux() : nullptr;
  if (dialog == nullptr) return;
  const int32_t flags = compact ? kCompact : 0;
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  for (ZVDialogItem* item = dialog->FirstItem(); item != nullptr; item = dialog->NextItem(item)) {
    const int32_t id = item->GetID();
    if (!IsSpellSlot(id)) continue;
    const SPELL_ENTRY* row = GetSpellEntry(static_cast<uint32_t>(id));
    if (row == nullptr) {
      // A slot without a row is logged and passed over, so the remaining buttons are still set up.
      WriteErrLog("Spells: dialog 0x%08X has button %d, which is no spell; skipped\r\n", view->GetDialogID(),
                  static_cast<int>(id));
      continue;
    }
    // A copy for this button, so that the forced state of the super charge does not carry over to
    // the next one.
    int32_t these = flags;
    if (id == kSuperChargeItem) {
      // The building level is checked here as well, because the force flags set below bypass the
      // check in SetupSpellButton.
      const int32_t level = player != nullptr ? player->GetHighestBuildingLevel(row->family, nullptr) : 0;
      // Without a palace there is nothing to charge.
      if (level < row->level || LocalPalace() == nullptr || SuperChargeActive())
        these |= kForceDisabled;
      else
        these |= kForceEnabled;
    }
    SetupSpellButton(view, player, static_cast<uint32_t>(id), these);
  }
}

// ---- the panel

SpellsController::SpellsController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  // Two sources are observed because buildings change the player while the super charge is an
  // attribute of the palace. UpdateInterface filters what arrives.
  const int32_t local = GameController::Instance()->GetLocalPlayerNum();
  StartObserve({static_cast<uint32_t>(local), STATE_CHANGE_PLAYER});
  if (GenUnit* palace = LocalPalace()) StartObserve({palace->GetID(), STATE_CHANGE_UNIT});
}

SpellsController::~SpellsController() {
  // A spell cursor picked from the panel does not outlast it: the views go back to "Sele" with no
  // cost.
  if (gGameviewControllerInstance != nullptr)
    gGameviewControllerInstance->SetRegularViewsCursorType(ZVMakeID("Sele"), 0);
}

void SpellsController::Init() {
  RefreshSpellButtons(GetView(), false);
  RefreshTitleBar();
}

int32_t SpellsController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  // Calls DialogController directly, passing over StatsWindowController. The spell's part is added
  // after the button's own text, and only if there is one.
  const int32_t answer = DialogController::GetTooltip(item, subItem, text);
  const SPELL_ENTRY* row = GetSpellEntry(static_cast<uint32_t>(item));
  if (answer != 0 && row != nullptr) GetSpellSpecificTooltip(GetView(), static_cast<uint32_t>(item), row, text);
  return answer;
}

int32_t SpellsController::ButtonPressed(int32_t item) {
  // Spell buttons answer 0 and leave the panel open. The upper limit is the last real spell, not
  // the wider slot range used for refreshing.
  if (item >= kFirstSpellItem && item <= kLastSpellItem) {
    SpellButtonPressed(static_cast<uint32_t>(item));
    return 0;
  }
  if (item != kItemBack) return StatsWindowController::ButtonPressed(item);
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return 0;
  // Back leads to the dialog of the building the panel was opened from. The level digit is masked
  // off, so all levels of a family share one dialog; a unit of another family opens nothing and
  // answers 0.
  const uint32_t family = unit->GetDescID() & kFamilyMask;
  uint32_t dialog = 0;
  if (family == Family("ABM"))
    dialog = ZVMakeID("KQ54");
  else if (family == Family("ABJ"))
    dialog = ZVMakeID("KQ39");
  else if (family == Family("ABY"))
    dialog = ZVMakeID("KQ53");
  if (dialog == 0) return 0;
  if (DialogView* view = GetView()) view->Invalidate();
  GameController::Instance()->CreateDialogView(dialog, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  return 1;
}

void SpellsController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // Only these two codes can change which buttons are enabled. The base class still receives every
  // code, these included.
  if (code == ATTRIB_SC_BLDG_TYPES_CHANGED || code == ATTRIB_SuperChargeActive) RefreshSpellButtons(GetView(), false);
  StatsWindowController::UpdateInterface(id, type, code, value);
}
