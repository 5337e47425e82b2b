/*
 * Turns a key press into a selection, a camera move or a spell cursor. HotKeyManager asks its
 * building, spell and fast lists in that order, and the first that knows the key handles it alone.
 * Handlers return 1 when the key is used up and 0 when another reader may have it. Control rebinds
 * spell and fast keys, while the building list remembers by itself what it last showed. Units are
 * kept between presses by ID, not by pointer, and looked up again in the client level.
 */
#include "hotkeys.h"

#include <vector>

#include "game_level.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_cursor.h"
#include "gs_player.h"
#include "spellscontroller.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kSele = ZVMakeID("Sele");
constexpr uint32_t kPalaceKind = 0x004A4241;  // "ABJ"
constexpr int32_t kLastStandingHealthState = 2;

GE_Level* ClientLevel() { return gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr; }
int32_t LocalPlayer() { return GameController::Instance()->GetLocalPlayerNum(); }
bool Standing(GenUnit* unit) { return unit->GetHealthState() <= kLastStandingHealthState; }
// The top byte is masked off before kinds are compared: 0x324A4241 & 0xFFFFFF gives 0x004A4241,
// which equals kPalaceKind.
uint32_t Kind(GenUnit* unit) { return unit->GetDescID() & 0xFFFFFF; }

// Copies the pointers out so that callers can index the list and wrap round it. Entries with a
// null object are left out, so the result can be shorter than the list.
std::vector<GenUnit*> Units(GEUnitList* list) {
  std::vector<GenUnit*> units;
  for (ObjList::iterator it = list->Begin(); it != list->End(); ++it) {
    if (it->object != nullptr) units.push_back(static_cast<GenUnit*>(it->object));
  }
  return units;
}

enum class Modifiers { kNone, kControl, kShift, kAlt, kOther };
Modifiers Held(int32_t shift, int32_t control, int32_t alt) {
  const int held = (shift != 0 ? 1 : 0) + (control != 0 ? 1 : 0) + (alt != 0 ? 1 : 0);
  if (held == 0) return Modifiers::kNone;
  if (held > 1) return Modifiers::kOther;
  return control != 0 ? Modifiers::kControl : shift != 0 ? Modifiers::kShift : Modifiers::kAlt;
}

// Selects the unit; shift also centres the main view on it, alt lets the
// mini view follow it.
void SelectAndShow(GenUnit* unit, Modifiers held) {
  GameController::Instance()->UnitSelected(unit, true);
  if (gGameviewControllerInstance == nullptr) return;
  if (held == Modifiers::kShift) gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
  if (held == Modifiers::kAlt) gGameviewControllerInstance->SetTrack(unit, GameviewController::GAMEVIEW_MINI);
}

void BackToSelection() {
  if (gGameviewControllerInstance != nullptr) gGameviewControllerInstance->SetRegularViewsCursorType(kSele, 0);
}

GameView* MainView() {
  GSGameView* view = gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->FindID(0) : nullptr;
  return view != nullptr ? view->GetGameView() : nullptr;
}

HotKeyManager* sManager = nullptr;

}  // namespace

GenUnit* GetFirstSelectedUnit(GE_Level* level) {
  if (level == nullptr) return nullptr;
  // Vehicles are asked before buildings, so a selected vehicle wins when both lists have a
  // selection.
  for (uint32_t list : {GS_LIST_VEHICLES, GS_LIST_BUILDINGS}) {
    GEUnitList* units = level->UnitList(list);
    if (GenUnit* unit = units != nullptr ? units->GetSelected(nullptr) : nullptr) return unit;
  }
  return nullptr;
}

// ---- HotKeyList

uint32_t HotKeyList::DecodeKey(int32_t key) const {
  auto it = mKeys.find(key);
  return it == mKeys.end() ? 0 : it->second.GetID();
}

LongPoint HotKeyList::DecodeKeyLocation(int32_t key) const {
  auto it = mKeys.find(key);
  return it == mKeys.end() ? LongPoint{-1, -1} : it->second.GetLocation();
}

void HotKeyList::AddHotKey(const HotKey& hotKey) { mKeys.insert_or_assign(hotKey.GetKey(), hotKey); }

// ---- BuildingHotKeyList

BuildingHotKeyList::BuildingHotKeyList() {
  AddHotKey(kZVKeyF1, kPalaceKind);
  // ID 0 means that no building is remembered for this key; HandleKeyPress then searches the list
  // from its start.
  SetLatestID(kZVKeyF1, 0);
}

uint32_t BuildingHotKeyList::GetLatestID(int32_t key) const {
  auto it = mLatestIDs.find(key);
  return it == mLatestIDs.end() ? 0 : it->second;
}

// With a building of the key's kind selected, moves on to the player's next standing one;
// otherwise goes back to the one last shown, or to the first that qualifies. Every path returns 1,
// so the key counts as used even when nothing was found.
int32_t BuildingHotKeyList::HandleKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt) {
  const uint32_t kind = DecodeKey(key) & 0xFFFFFF;
  GE_Level* level = ClientLevel();
  GEUnitList* list = level != nullptr ? level->UnitList(GS_LIST_BUILDINGS) : nullptr;
  if (list == nullptr) return 1;
  const int32_t local = LocalPlayer();
  auto reachable = [&](GenUnit* unit) { return unit->GetPlayer() == local && Kind(unit) == kind && Standing(unit); };

  const std::vector<GenUnit*> buildings = Units(list);
  GenUnit* target = nullptr;
  GenUnit* selected = list->GetSelected(nullptr);
  if (selected != nullptr && Kind(selected) == kind) {
    // The next one after the selected building, once round the list.
    size_t at = 0;
    while (at < buildings.size() && buildings[at] != selected) ++at;
    // With three buildings and the last one selected, at is 2: step 1 gives (2 + 1) % 3 = 0 and
    // step 2 gives 1. Stopping before step 3 avoids coming back to the selected one, and a list of
    // one skips the loop.
    for (size_t step = 1; step < buildings.size() && target == nullptr; ++step) {
      GenUnit* next = buildings[(at + step) % buildings.size()];
      if (reachable(next)) target = next;
    }
    if (target == nullptr) target = selected;
  } else {
    // The remembered building may have been destroyed since the last press, hence the fresh lookup
    // and the health test before it is used.
    GenUnit* latest = GetLatestID(key) != 0 ? list->FindID_Deref(static_cast<int32_t>(GetLatestID(key))) : nullptr;
    if (latest != nullptr && Standing(latest)) target = latest;
    for (size_t i = 0; i < buildings.size() && target == nullptr; ++i) {
      if (reachable(buildings[i])) target = buildings[i];
    }
  }
  if (target == nullptr) return 1;

  const Modifiers held = Held(shift, control, alt);
  // Control and combined modifiers end here, before the selection, the remembered ID or the cursor
  // is touched.
  if (held != Modifiers::kNone && held != Modifiers::kShift && held != Modifiers::kAlt) return 1;
  SelectAndShow(target, held);
  SetLatestID(key, target->GetID());
  BackToSelection();
  return 1;
}

// ---- SpellHotKeyList

SpellHotKeyList::SpellHotKeyList() {
  // The placeholders "HKF2" to "HKF9", "HKFA", "HKFB" name no spell.
  static const char kLast[] = "23456789AB";
  // Key '0' gets kLast[0] and so HKF2, key '9' gets kLast[9] and so HKFB. The IDs are nonzero,
  // which makes RouteKeyPress send the digits here even before a spell is bound.
  for (int32_t i = 0; i < 10; ++i) AddHotKey('0' + i, ZVMakeID('H', 'K', 'F', kLast[i]));
}

int32_t SpellHotKeyList::HandleKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt) {
  const uint32_t id = DecodeKey(key);
  if (id == 0) return 0;
  const Modifiers held = Held(shift, control, alt);
  // Control binds the spell whose cursor is active now; under any other cursor the old binding
  // stays.
  if (held == Modifiers::kControl) {
    const uint32_t mode = GS_Cursor::Instance()->GetCurrentTemplateID();
    if (GS_Cursor::IsSpellCursor(mode)) ModifyHotKey(key, mode);
  } else if (held == Modifiers::kNone && GS_Cursor::IsSpellCursor(id)) {
    GS_Player* player = GameController::Instance()->GetLocalPlayer();
    const SPELL_ENTRY* spell = SpellsController::GetSpellEntry(id);
    if (player != nullptr && spell != nullptr && player->CanCast(id) && gGameviewControllerInstance != nullptr)
      gGameviewControllerInstance->SetRegularViewsCursorType(id, spell->cost);
  }
  return 1;
}

// ---- FastHotKeyList

FastHotKeyList::FastHotKeyList() {
  for (int32_t i = 0; i < 7; ++i) AddHotKey(kZVKeyF1 + 1 + i, ZVMakeID('H', 'K', '0', static_cast<char>('0' + i)));
}

// A key holds either a unit ID or a map position, and ID 0 with an x of -1 means neither. Control
// stores the selected unit, or failing that the main view's position; other presses recall.
int32_t FastHotKeyList::HandleKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt) {
  const uint32_t id = DecodeKey(key);
  const LongPoint location = DecodeKeyLocation(key);
  if (id == 0 && location.x == -1) return 0;
  GE_Level* level = ClientLevel();
  const Modifiers held = Held(shift, control, alt);

  if (held == Modifiers::kControl) {
    if (GenUnit* selected = GetFirstSelectedUnit(level)) {
      ModifyHotKey(key, selected->GetID());
    } else if (GameView* view = MainView()) {
      ModifyHotKey(key, view->ViewPos());
    }
    return 1;
  }

  if (id == 0) {
    if (GameView* view = MainView()) view->ViewPos(location.x, location.y, 0);
    return 1;
  }
  GenUnit* unit = level != nullptr ? level->FindUnitID(id) : nullptr;
  // The level has no unit with this ID, as when the key still has its placeholder. Returning 0
  // leaves the key for other readers.
  if (unit == nullptr) return 0;
  if (held == Modifiers::kOther) return 1;
  // A destroyed building is not selected; a dead hero still is.
  const bool qualifies = !(unit->GetType() == GEUNIT_KIND_BUILDING && !Standing(unit));
  if (qualifies) SelectAndShow(unit, held);
  BackToSelection();
  return 1;
}

// ---- HotKeyManager

HotKeyManager* HotKeyManager::Instance() {
  if (sManager == nullptr) sManager = new HotKeyManager();
  return sManager;
}

// Takes ownership of the manager and deletes the one before it. The comparison comes first because
// deleting the current manager and storing it again would leave a dangling pointer. After a null
// is set, the next Instance call makes a new one.
void HotKeyManager::SetInstance(HotKeyManager* manager) {
  if (manager == sManager) return;
  delete sManager;
  sManager = manager;
}

int32_t HotKeyManager::RouteKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt) {
  if (mBuildings.DecodeKey(key) != 0) return mBuildings.HandleKeyPress(key, shift, control, alt);
  if (mSpells.DecodeKey(key) != 0) return mSpells.HandleKeyPress(key, shift, control, alt);
  // A fast key that holds a position has ID 0, so the location must be tested as well or the key
  // would not reach its list.
  if (mFast.DecodeKey(key) != 0 || mFast.DecodeKeyLocation(key).x != -1)
    return mFast.HandleKeyPress(key, shift, control, alt);
  return 0;
}
