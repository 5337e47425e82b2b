/*
 * Drives the statistics panel of one unit: it fills the title, hit point bar, portrait and revenue
 * items, and reacts to buttons and attribute changes. The refresh methods read the unit afresh and
 * leave the panel as it is when GetUnit gives null. Renaming runs through TitleActivated, which
 * opens and closes the edit, and the title's static window procedure, which sends the new name on
 * Enter. The static procedures get no controller, so they work from file-level state shared by the
 * panels. A second controller at the end picks the cover dialog's picture and text.
 */
#include "statswindowcontroller.h"

#include <algorithm>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameviewcontroller.h"
#include "gpldispatcherhandle.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_descparts.h"
#include "gs_gameservices.h"
#include "gs_gameview.h"
#include "gs_messagefeed.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "interfacefactory.h"
#include "keyboard.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"

int32_t StatsWindowController::_ControllerRefCount = 0;

namespace {

enum : int32_t {
  kItemCentre = 8000,
  kItemTrack = 8001,
  kItemTitle = 8005,
  kItemHPBar = 8006,
  kItemHPText = 8010,
  kItemPortrait = 8011,
  kItemRevenue = 8014,
  kItemPlayerColor = 9901,
};

constexpr int32_t kPartNormal = 1000;
constexpr int32_t kPartPoisoned = 1010;
// Equal to kPartPoisoned, but used on the player colour item instead of the hit point bar; the
// player number is added, so player 3 gets part 1013.
constexpr int32_t kPartPlayerColors = 1010;
constexpr int32_t kStringHitPoints = 7;
constexpr int32_t kStringGold = 76;
constexpr int32_t kStringNoGold = 77;
constexpr int32_t kStringNamingLevel = 192;
// Buildings whose revenue is never shown.
constexpr int32_t kNoRevenueCategory = 3;
// Health states above this are dead or removed.
constexpr int32_t kLastLivingHealth = 2;
constexpr int32_t kKeyEnter = 13;
// The message box colours of the naming-level refusal.
constexpr uint32_t kRefusalFore = 0x8000FF00u;
constexpr uint32_t kRefusalBack = 255;

// The rename in progress, shared by every statistics window.
bool sRenaming = false;
// Set and cleared together with sRenaming: null whenever no title is being edited.
StatsWindowController* sRenamingController = nullptr;
// The naming level is read once and kept until ResetSharedState clears this flag.
bool sNamingLevelRead = false;
int32_t sHeroNamingLevel = 0;
// Unit ID of the panel initialised last; the static portrait procedure has no other way to know
// its unit.
uint32_t sPortraitTarget = 0;

// Nothing a player could read: spaces and control characters only.
bool IsBlank(const ZVString& text) {
  // Empty text never enters the loop, so it counts as blank too.
  for (int32_t i = 0; i < text.length(); ++i)
    if (text.charAt(i) > ' ') return false;
  return true;
}

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// The unit must not be null; one without an engine description gives image 0.
uint32_t UnitImageID(GenUnit* unit) {
  CommonUnitDesc_Engine* desc = unit->GetEngineDescPtr();
  return desc != nullptr ? desc->mImageID : 0;
}

}  // namespace

// The ID is stored by value, so later comparisons need no unit pointer. 0 means the panel was
// opened without a unit.
StatsWindowController::StatsWindowController(DialogView* view, GenUnit* unit, uint32_t extra)
    : DialogController(view, unit, extra), mUnitID(unit != nullptr ? unit->GetID() : 0) {}

// Ends an edit this panel still owns, which keeps sRenamingController from pointing at a destroyed
// controller. For any other panel the call returns early.
StatsWindowController::~StatsWindowController() { TitleActivated(false); }

void StatsWindowController::Init() {
  sPortraitTarget = mUnitID;
  DialogView* view = GetView();
  // The procedure's address travels as the message's data. From then on it sees the item's
  // messages first and passes on what it doesn't handle.
  view->SendItemMessage(kItemTitle, DLGMSG_SET_USER_PROC, 0,
                        reinterpret_cast<uintptr_t>(&StatsWindowController::TitleBar_ProcessWindowEvent));
  view->SendItemMessage(kItemPortrait, DLGMSG_SET_USER_PROC, 0,
                        reinterpret_cast<uintptr_t>(&StatsWindowController::Portrait_ProcessWindowEvent));
  // The text box stops taking characters at its range.
  if (ZVDialogItem* title = view->FindID(kItemTitle)) title->SetRangeHigh(kMaxTitleLength);
  RefreshHPBar();
  RefreshPortrait();
}

int32_t StatsWindowController::ButtonPressed(int32_t item) {
  GenUnit* unit = GetUnit();
  switch (item) {
    case kItemCentre:
      if (unit != nullptr && gGameviewControllerInstance != nullptr)
        gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
      break;
    case kItemTrack:
      if (unit != nullptr && gGameviewControllerInstance != nullptr)
        gGameviewControllerInstance->SetTrack(unit, GameviewController::GAMEVIEW_MINI);
      break;
    case kItemTitle: TitleActivated(true); break;
    case kItemPortrait: {
      if (unit == nullptr) break;
      GS_Cursor* cursor = GS_Cursor::Instance();
      if (!cursor->IsSpellCursor()) break;
      // The spell in hand acts on the panel's unit as if it were clicked.
      const int32_t tracking = cursor->GetTrackingState();
      // The tracking state is 1 only while the action runs; the player's own state is put back
      // afterwards. The target has to be set before DoAction.
      cursor->SetTrackingState(1);
      cursor->SetTargetUnitID(static_cast<int32_t>(unit->GetID()));
      cursor->DoAction(true);
      cursor->SetTrackingState(tracking);
      break;
    }
    default: break;
  }
  return 0;
}

int32_t StatsWindowController::UnitSelected(GenUnit*) { return 1; }

// Answers 1 only for the unit this panel was opened for; a panel with ID 0 matches nothing.
int32_t StatsWindowController::UnitDeselected(GenUnit* unit) {
  return unit != nullptr && mUnitID != 0 && unit->GetID() == mUnitID ? 1 : 0;
}

void StatsWindowController::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  DialogController::ObjectChanged(id, type, code, value);
}

void StatsWindowController::UpdateInterface(uint32_t, int32_t, uint32_t code, uint32_t) {
  // A gravestone changes both items: the hit point bar is hidden and the portrait turns grey.
  if (code == ATTRIB_SC_BECAME_GRAVESTONE) {
    RefreshHPBar();
    RefreshPortrait();
  } else if (code == ATTRIB_SC_UNITTYPE_CHANGED) {
    RefreshPortrait();
  } else if (code == ATTRIB_HP || code == ATTRIB_PoisonCounter) {
    RefreshHPBar();
  }
}

void StatsWindowController::RefreshRevenueField() {
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return;
  const int32_t gold = unit->GetAttribDef(ATTRIB_Gold, 0);
  // Works directly in the shared temporary string, so it is emptied again once the item has been
  // given its text.
  ZVString& text = commonTempString;
  if (gold != 0) {
    GS_FormatString(&text, InGameString(kStringGold), {gold});
  } else {
    // The category matters only when there is no gold: with 0 gold a category 3 building gets an
    // empty field, others the no-gold text. A failed cast leaves building null and also gives the
    // no-gold text.
    auto* gsUnit = dynamic_cast<GSUnit*>(unit);
    BuildingDesc* building = gsUnit != nullptr ? gsUnit->GetGSBuildingDesc() : nullptr;
    if (building != nullptr && building->revenueKind == kNoRevenueCategory)
      text = ZVString();
    else
      text = InGameString(kStringNoGold);
  }
  GetView()->SetItemText(kItemRevenue, text);
  text = ZVString();
}

void StatsWindowController::RefreshTitleBar() {
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return;
  const ZVString name = GS_Unit_GetName(unit, unit->IsBuilding(false) ? 3 : 0);
  // An empty name leaves the title that is already shown.
  if (!name.isEmpty()) GetView()->SetItemText(kItemTitle, name);
}

bool StatsWindowController::HasMembers() {
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return false;
  // A unit without this list has no members, just like one whose list is empty.
  auto* members = unit->UnitContainers().FindListPtr(100);
  return members != nullptr && members->Count() > 0;
}

int32_t StatsWindowController::NumVisitors() {
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return 0;
  auto* inside = unit->UnitContainers().FindListPtr(2);
  return inside != nullptr ? inside->Count() : 0;
}

bool StatsWindowController::HasVisitors() { return NumVisitors() > 0; }

// Opens (true) or closes (false) the title edit. Closing undoes in full what opening did to the
// keyboard, the dialog flag and the title style, so a change to one half needs its counterpart in
// the other.
void StatsWindowController::TitleActivated(bool on) {
  DialogView* view = GetView();
  Keyboard* keyboard = Keyboard::Instance();
  if (!on) {
    // Only the panel whose title is being edited ends the edit.
    if (!sRenaming || sRenamingController != this) return;
    // Cleared before any message is sent: the deactivation below can come back through
    // TitleBar_ProcessWindowEvent, which would call this method again while a controller is still
    // recorded.
    sRenaming = false;
    sRenamingController = nullptr;
    // The keyboard is shared, so it is restored before the view check; a panel that has lost its
    // view must still give the keys back.
    keyboard->SetUpperCase(1);
    keyboard->SetFilterNumberKeys();
    if (view == nullptr) return;
    if (ZVDialogItem* title = view->FindID(kItemTitle)) title->Style().ClearStyleFlag(STYLE_EDITABLE);
    view->SendItemMessage(kItemTitle, DLGMSG_FORCE_ACTIVATE, 0, 0);
    if (ZVDialog* dialog = view->ZVDialog_Linux()) dialog->SetFlags(FLAG_DLG_KEEP_KEYS);
    return;
  }
  if (!sNamingLevelRead) {
    GplExpressionHandle level(ZVString("#HeroNameEditingLevel"));
    sHeroNamingLevel = level.GetIntegerResult();
    sNamingLevelRead = true;
  }
  GenUnit* unit = GetUnit();
  if (unit == nullptr || view == nullptr) return;
  // Only the local player's own units can be renamed.
  if (unit->GetPlayer() != GameController::Instance()->GetLocalPlayerNum()) return;
  // With a naming level of 5, a hero at level 4 is refused and one at level 5 may be renamed. A
  // missing level counts as 0; units that aren't heroes skip the test.
  if (UnitIsHero(unit) && unit->GetAttribDef(ATTRIB_ExperienceLevel, 0) < sHeroNamingLevel) {
    GS_FeedColorChange(1, kRefusalFore, kRefusalBack);
    const ZVString text = GS_FormatString(InGameString(kStringNamingLevel), {sHeroNamingLevel});
    GS_FeedText(&text, -1, true);
    view->SendItemMessage(kItemTitle, DLGMSG_FORCE_ACTIVATE, 0, 0);
    return;
  }
  // One edit at a time: a further click, on this panel or another, must not take over the edit in
  // progress.
  if (sRenaming) return;
  sRenaming = true;
  sRenamingController = this;
  keyboard->SetUpperCase(0);
  keyboard->ClearFilterNumberKeys();
  // Every key goes to the title while it is edited.
  if (ZVDialog* dialog = view->ZVDialog_Linux()) dialog->ClearFlags(FLAG_DLG_KEEP_KEYS);
  if (ZVDialogItem* title = view->FindID(kItemTitle)) title->Style().SetStyleFlag(STYLE_EDITABLE);
  view->SendItemMessage(kItemTitle, DLGMSG_SELECT_SUBITEM_RANGE, 4, 0);
}

void StatsWindowController::RefreshHPBar() {
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return;
  DialogView* view = GetView();
  // The bar is for living buildings and vehicles. A health state of 3 hides it, as does a vehicle
  // type that is really a ground object.
  const bool hidden = unit->GetHealthState() > kLastLivingHealth || !(unit->IsBuilding(false) || unit->IsVehicle()) ||
                      VehicleRec::IsReallyAGroundObject(unit->GetDescID());
  if (hidden) {
    view->ShowControl(kItemHPBar, 0);
    view->ShowControl(kItemHPText, 0);
    return;
  }
  // Negative hit points are shown as 0, so -5 of 40 reads as 0 of 40. The defaults 1 and 2 apply
  // only when the attributes are missing.
  const int32_t hp = std::max(unit->GetAttribDef(ATTRIB_HP, 1), 0);
  const int32_t maxHP = unit->GetAttribDef(ATTRIB_MaxHP, 2);
  if (view->FindID(kItemHPBar) != nullptr) {
    const int32_t part = unit->GetAttribDef(ATTRIB_PoisonCounter, 0) > 0 ? kPartPoisoned : kPartNormal;
    view->SendItemMessage(kItemHPBar, DLGMSG_SET_IMAGE_PART, 0, static_cast<uintptr_t>(part));
  }
  SMScrollBarInfo info;
  // The mask names the fields filled in below; a field added here needs its bit as well.
  info.mask = SMScrollBarInfo::kPosition | SMScrollBarInfo::kMinimum | SMScrollBarInfo::kMaximum;
  info.position = hp;
  info.minimum = 0;
  info.maximum = maxHP;
  // The record is a local variable, so the pointer sent is good only until this method returns.
  view->SendItemMessage(kItemHPBar, DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
  view->SendItemMessage(kItemHPBar, DLGMSG_INVALIDATE, 0, 0);
  view->SetItemText(kItemHPText, GS_FormatString(InGameString(kStringHitPoints), {hp, maxHP}));
  // Needed because an earlier refresh may have hidden both items.
  view->ShowControl(kItemHPBar, 1);
  view->ShowControl(kItemHPText, 1);
}

void StatsWindowController::RefreshPortrait() {
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return;
  DialogView* view = GetView();
  const bool greyed = unit->GetHealthState() > kLastLivingHealth;
  view->SendItemMessage(kItemPortrait, DLGMSG_SET_IMAGE_ID, static_cast<int32_t>(UnitImageID(unit)), 1);
  view->SendItemMessage(kItemPortrait, DLGMSG_SET_IMAGE_PART, 0, kPartNormal);
  // The palette is written in both cases; null takes the grey off again if the unit is no longer
  // dead.
  if (ZVDialogItem* portrait = view->FindID(kItemPortrait))
    portrait->Image().DrawEffect().palette = greyed ? gpGreyPalette : nullptr;
  view->ShowControl(kItemPortrait, 1);
}

void StatsWindowController::RefreshPlayerColorOverlay() {
  GenUnit* unit = GetUnit();
  DialogView* view = GetView();
  // Templates without the colour item are simply left alone.
  if (unit == nullptr || view->FindID(kItemPlayerColor) == nullptr) return;
  view->SendItemMessage(kItemPlayerColor, DLGMSG_SET_IMAGE_PART, 0,
                        static_cast<uintptr_t>(kPartPlayerColors + unit->GetPlayer()));
}

// Sees the title's messages before the item does. It acts on the recorded renaming controller, not
// on the item's own panel, and does nothing special when no edit is running.
int32_t StatsWindowController::TitleBar_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value,
                                                           uintptr_t data) {
  StatsWindowController* renaming = sRenamingController;
  if (renaming != nullptr) {
    if (message == DLGMSG_KEY && value == kKeyEnter) {
      DialogView* view = renaming->GetView();
      ZVString name;
      // The typed text is read before TitleActivated(false) closes the edit. The name then goes
      // out as a command for the unit's ID instead of being set on the unit here.
      view->GetItemText(kItemTitle, &name);
      // A blank title is no name: the edit ends without a command.
      if (renaming->mUnitID != 0 && renaming->GetUnit() != nullptr && !IsBlank(name))
        SendSetUnitName(renaming->mUnitID, name);
      if (ZVDialog* dialog = view->ZVDialog_Linux()) dialog->SendMessage(DLGMSG_KEY_DONE, 0, 0);
      renaming->TitleActivated(false);
      // Enter stops here and never reaches the text box.
      return 0;
    }
    // Clicking elsewhere deactivates the title and ends the edit.
    if (message == DLGMSG_FORCE_ACTIVATE) renaming->TitleActivated(value != 0);
  }
  return item != nullptr ? item->ProcessMessage(message, value, data) : 0;
}

int32_t StatsWindowController::Portrait_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value,
                                                           uintptr_t data) {
  if (message == DLGMSG_SET_CURSOR && gGameviewControllerInstance != nullptr) {
    GSGameView* main = gGameviewControllerInstance->FindID(GameviewController::GAMEVIEW_MAIN);
    GS_Player* local = GameController::Instance()->GetLocalPlayer();
    const uint32_t spell = main != nullptr ? main->GetCursorType() : 0;
    // Shows the spell cursor over the portrait only if the main view holds a spell the local
    // player can cast. Without a main view the type is 0. In other cases the item handles the
    // message itself.
    if (local != nullptr && GS_Cursor::IsSpellCursor(spell) && local->CanCast(spell, nullptr)) {
      GS_Cursor* cursor = GS_Cursor::Instance();
      cursor->SetLocationID(1);
      cursor->SetTargetUnitID(static_cast<int32_t>(sPortraitTarget));
      cursor->SetToTemplate(spell, false);
      return 1;
    }
  }
  return item != nullptr ? item->ProcessMessage(message, value, data) : 0;
}

bool StatsWindowController::IsRenaming() { return sRenaming; }
StatsWindowController* StatsWindowController::RenamingController() { return sRenamingController; }
uint32_t StatsWindowController::PortraitTarget() { return sPortraitTarget; }

// Makes the next title click read the naming level again. An edit in progress is not touched; its
// own panel ends it.
void StatsWindowController::ResetSharedState() {
  sNamingLevelRead = false;
  sHeroNamingLevel = 0;
  sPortraitTarget = 0;
}

namespace {
// Units of these kind codes (the type identifier's low three characters)
// get the cover's second picture and text.
constexpr uint32_t kKindMask = 0xFFFFFF;
// The mask drops the top byte: 0x314D4241 becomes 0x4D4241 and matches, whatever the fourth
// character is.
constexpr uint32_t kCoverKindA = 0x4D4241;
constexpr uint32_t kCoverKindB = 0x594241;
}  // namespace

CoverController::CoverController(DialogView* view, GenUnit* unit, uint32_t extra)
    : DialogController(view, unit, extra) {
  gpTheCoverDialog = view;
  if (view == nullptr) return;
  // Without a unit the kind is 0, which matches neither code, so the cover gets part 1023 and text
  // 265.
  const uint32_t kind = unit != nullptr ? unit->GetDescID() & kKindMask : 0;
  const bool second = kind == kCoverKindA || kind == kCoverKindB;
  if (ZVDialog* dialog = view->ZVDialog_Linux()) dialog->BackgroundImage().SetPart(second ? 1035 : 1023);
  view->SetItemText(1, InGameString(second ? 266 : 265));
}

CoverController::~CoverController() { gpTheCoverDialog = nullptr; }

void CoverController::Init() {
  if (DialogView* view = GetView()) ZVDialogManager::Instance()->BringToTop(view->ZVDialog_Linux());
}
