/*
 * Runs the player's building menu: picks the building types on offer, shows them as lines with
 * prices, and starts the placement of the chosen one. CreateList builds the sorted entries and
 * FillDisplayList turns them into lines, so a rebuild of the entries has to be followed by a
 * refill. Line n stands for entry n, which is how SelectedEntry gets from the selection back to a
 * type. The list's message procedure turns selections and double presses into button presses. A
 * flag shared with the refill keeps selections made by the program from counting as the player's.
 */
#include "buildinglistcontroller.h"

#include <algorithm>
#include <iterator>

#include "builddependencies.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameviewcontroller.h"
#include "ge_player.h"
#include "gs_buildswitch.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_descparts.h"
#include "gs_gameview.h"
#include "gs_messagemanager.h"
#include "gs_stringformat.h"
#include "gsnetworkdata.h"
#include "zvdialog.h"
#include "zvdialogimage.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

// Shared by the whole class, so both switches outlast a closed panel; Init copies them into the
// boxes of the next one.
int32_t BuildingListController::_displayFlags = 0;
BuildingListController* sgBuildingListController = nullptr;
// Nonzero while FillDisplayList restores the selection, so that the message procedure does not
// take it for a choice by the player.
int32_t sgBuildingListRefreshing = 0;
// The literal is in two pieces because a hex escape takes every hex digit that follows; written as
// one, the F and 0 characters would become part of the escape.
const ZVString sgBuildingListRedPrefix("\x01" "FF0000");

namespace {

constexpr uint32_t kHelpDialog = ZVMakeID("KQ95");
constexpr uint32_t kDescriptionTable = ZVMakeID("DPTX");
constexpr uint32_t kDragCursor = ZVMakeID("Drag");
constexpr int32_t kDoublePress = 0x11;  // button 1, pressed twice
// Line images: the icon's part and where it sits in its column.
constexpr int32_t kIconPart = 1002;
constexpr int32_t kIconPosition = POS_CENTER;

// Compares the low 16 bits alone, so the other half of the identifier is free to differ from one
// building type to the next.
bool IsBuildingType(uint32_t type) { return (type & 0xFFFFu) == (ZVMakeID("AB  ") & 0xFFFFu); }

// How many leading characters the name's red code takes: all of the
// prefix's length when the name starts like it, however short the name.
int32_t RedCodeLength(const ZVString& name) {
  // Testing the first character is enough to recognise the code. The shorter length wins, so a
  // name of 4 characters that starts this way gives 4 and not 7, and callers never index past its
  // end.
  if (name.isEmpty() || name.charAt(0) != sgBuildingListRedPrefix.charAt(0)) return 0;
  return std::min(name.length(), sgBuildingListRedPrefix.length());
}

// In a network game the first frames' commands could reach the others
// too late, so a placement waits until every player's bundles flow.
bool NetworkWait() {
  // A local game never waits. With an execution delay of 4 and a bundle factor of 2, frames up to
  // 7 wait and frame 8 is the first that may place.
  if (GSNetworkData::Instance()->GetNetworked() == 0) return false;
  GSMessageManager* messages = GSMessageManager::Instance();
  return messages->GetFrameNum() <= messages->GetExecutionDelay() + messages->GetBundleFactor() + 1;
}

// The keys that move through the list; every other key is not the
// list's (letters would jump to lines by their first character).
bool IsListKey(int32_t key) {
  switch (key) {
    case 0xE001:  // Page Up
    case 0xE003:  // Page Down
    case 0xE004:  // Down
    case 0xE005:  // End
    case 0xE007:  // Home
    case 0xE008:  // Up
    case 13:      // Enter
      return true;
    default: return false;
  }
}

// Gives the type FillDisplayList stored with the line. The 0 set beforehand means no type, and the
// refill's comparisons skip it.
uint32_t UserData(ZVDialogItem* list, int32_t line) {
  uint32_t data = 0;
  list->GetSubItemUserData(line, &data);
  return data;
}

}  // namespace

// Orders by name without the red code, so unavailable buildings stand among the others and not in
// a block of their own. A red "Inn" against a plain "Inn Annex" compares 3 characters with 9: the
// first three agree, and the shorter name comes first.
bool BuildData::operator<(const BuildData& other) const {
  const int32_t a0 = RedCodeLength(name), b0 = RedCodeLength(other.name);
  const int32_t na = name.length() - a0, nb = other.name.length() - b0;
  // Character by character as the exact comparison does, without copying
  // the names.
  for (int32_t i = 0; i < na && i < nb; ++i) {
    const ZVChar a = name.charAt(a0 + i), b = other.name.charAt(b0 + i);
    if (a != b) return a < b;
  }
  return na < nb;
}

void BuildingListController::SetDisplayFlags(int32_t bits, bool on) {
  _displayFlags = on ? _displayFlags | bits : _displayFlags & ~bits;
}

BuildingListController::BuildingListController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  // Prices and availability depend on the local player, whatever unit the panel was opened for, so
  // that player's changes are observed too.
  StartObserve({static_cast<uint32_t>(GameController::Instance()->GetLocalPlayerNum()), STATE_CHANGE_PLAYER});
  view->SendItemMessage(kItemList, DLGMSG_SET_USER_PROC, 0,
                        reinterpret_cast<uintptr_t>(&BuildingListbox_ProcessWindowEvent));
  sgBuildingListController = this;
}

BuildingListController::~BuildingListController() {
  // A menu closed after the game cursor is gone (the end of the program)
  // must not make a new one; the ghost goes all the same.
  if (auto* cursor = dynamic_cast<GS_Cursor*>(GE_Cursor::InstanceIfAny()))
    cursor->ForcedCancelCurrent(GetLevel());
  else
    CancelConstructDrag(GetLevel());
  // A newer menu may already have put itself here, and its pointer must survive the end of this
  // one.
  if (sgBuildingListController == this) sgBuildingListController = nullptr;
}

// The boxes have to be set first: FillDisplayList reads the detail switch from its box, not from
// the flag. PicklistSelected is called by hand because the refill's own selection is kept from
// triggering it.
void BuildingListController::Init() {
  DialogView* view = GetView();
  view->SendItemMessage(kItemVerbose, DLGMSG_SET_CHECK, (_displayFlags & kVerbose) != 0 ? 1 : 0, 0);
  view->SendItemMessage(kItemShowUnavailable, DLGMSG_SET_CHECK, (_displayFlags & kShowUnavailable) != 0 ? 1 : 0, 0);
  CreateList();
  FillDisplayList();
  PicklistSelected();
  view->Invalidate();
}

// The base makes the text first, and it is replaced just for a disabled build button, where the
// player needs the reason: the network start-up wait or, failing that, an empty list.
int32_t BuildingListController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t made = DialogController::GetTooltip(item, subItem, text);
  if (made != 0 && item == kItemBuild) {
    DialogItem* build = GetView()->FindID(kItemBuild);
    if (build == nullptr) debugfail(815, "buildinglistcontroller");
    if (build->IsDisabled())
      text = GameController::Instance()->GetInGameString(NetworkWait() ? kStringNetworkWait : kStringListEmpty);
  }
  return made;
}

// Answers 1 where another view takes the panel's place, and 0 where the panel stays open.
int32_t BuildingListController::ButtonPressed(int32_t item) {
  DialogView* view = GetView();
  switch (item) {
    case kItemBuild: {
      // Comes before the checks below, so a new press drops the former ghost even when no new one
      // can start.
      CancelConstructDrag(GetLevel());
      if (NetworkWait()) return 0;
      const BuildData* entry = SelectedEntry();
      if (entry == nullptr) return 0;
      // Without a ghost the views stay in selection: a drag mode with
      // nothing to drag would only confuse the cursor.
      if (!StartConstructionDragUnit(GetLevel(), entry->type)) return 0;
      if (gGameviewControllerInstance != nullptr)
        if (GSGameView* active = gGameviewControllerInstance->GetActive()) active->SetCursorType(kDragCursor);
      return 0;
    }
    case kItemList:
      PicklistSelected();
      // A ghost still being dragged belongs to the line chosen before, so a new choice ends it.
      GS_Cursor::Instance()->ForcedCancelCurrent(GetLevel());
      return 0;
    case kItemVerbose:
      SetDisplayFlags(kVerbose, view->SendItemMessage(kItemVerbose, DLGMSG_GET_CHECK, 0, 0) != 0);
      // Details change how lines look, not which entries exist, so the refill alone is enough
      // here; the unavailable switch below needs CreateList as well.
      FillDisplayList();
      return 0;
    case kItemShowUnavailable:
      SetDisplayFlags(kShowUnavailable, view->SendItemMessage(kItemShowUnavailable, DLGMSG_GET_CHECK, 0, 0) != 0);
      CreateList();
      FillDisplayList();
      return 0;
    case kItemBack:
      if (GenUnit* unit = GetUnit()) GameController::Instance()->CreateDialogView(unit);
      return 1;
    case kItemHelp: {
      const BuildData* entry = SelectedEntry();
      if (entry == nullptr) return 0;
      // The type travels as the view's extra value, which tells the help view what to describe.
      GameController::Instance()->CreateDialogView(kHelpDialog, GetUnit(), DialogViewManager::CREATE_VIEW_NORMAL,
                                                   entry->type);
      return 1;
    }
    default: return StatsWindowController::ButtonPressed(item);
  }
}

void BuildingListController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // Gold decides which prices are red but not which buildings are listed, so the entries stay. A
  // change of the building types can add or drop entries and needs both steps.
  if (code == ATTRIB_TotalGold) {
    FillDisplayList();
  } else if (code == ATTRIB_SC_BLDG_TYPES_CHANGED) {
    CreateList();
    FillDisplayList();
  }
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// Clearing the entries invalidates every pointer SelectedEntry has returned, so none may be kept
// across this call. Without a type list the menu is left empty.
void BuildingListController::CreateList() {
  mEntries.clear();
  if (gpUnitTypeList == nullptr) return;
  auto* level = dynamic_cast<GS_Level*>(GetLevel());
  const int32_t player = GameController::Instance()->GetLocalPlayerNum();
  const bool showUnavailable = (_displayFlags & kShowUnavailable) != 0;
  ZVIDDependencyList missing;
  for (auto pos = gpUnitTypeList->Begin(); pos != gpUnitTypeList->End(); ++pos) {
    const GameDescData* desc = pos->second.get();
    const uint32_t type = pos->first;
    if (desc == nullptr || !IsBuildingType(type)) continue;
    int32_t status = BuildData::kBuildable;
    // The first reason that applies sets the status: never offered, then disabled by the quest,
    // then a missing prerequisite. With sgAllBuildingsBuildable on, no test runs and even types
    // flagged as not in the build list appear.
    if (!sgAllBuildingsBuildable) {
      const auto* building = dynamic_cast<const BuildingDesc*>(desc->GetGamePart());
      if (building != nullptr && (building->flags & BuildingDesc::kNotInBuildList) != 0) {
        status = BuildData::kNeverOffered;
      } else if (level != nullptr && level->IsUnitTypeDisabled(type)) {
        status = BuildData::kDisabledByQuest;
      } else if (level != nullptr) {
        missing.clear();
        if (!level->CheckDependencies(player, type, missing)) status = BuildData::kMissingPrerequisite;
      }
    }
    // The unavailable switch brings back disabled types and those lacking a prerequisite, but
    // never the ones that are not offered at all.
    if (status == BuildData::kNeverOffered || (status != BuildData::kBuildable && !showUnavailable)) continue;
    BuildData entry;
    if (status != BuildData::kBuildable) entry.name = sgBuildingListRedPrefix;
    if (const ZVString* longName = desc->GetLongName()) entry.name.append(*longName);
    entry.type = type;
    const auto* engine = dynamic_cast<const CommonUnitDesc_Engine*>(desc->GetEnginePart());
    entry.icon = engine != nullptr ? engine->mImageID : 0;
    entry.status = status;
    mEntries.push_back(std::move(entry));
  }
  mEntries.sort();
}

void BuildingListController::FillDisplayList() {
  DialogView* view = GetView();
  GameController* game = GameController::Instance();
  ZVDialogItem* list = view->FindID(kItemList);
  const bool verbose = view->SendItemMessage(kItemVerbose, DLGMSG_GET_CHECK, 0, 0) != 0;
  int32_t gold = LocalTreasury();
  uint32_t selectedType = 0;
  int32_t selectedLine = -1;
  if (list != nullptr) {
    const int32_t count = list->SendMessage(DLGMSG_GET_SUBITEM_COUNT, 0, 0);
    const int32_t selected = count > 0 ? list->SendMessage(DLGMSG_GET_NEXT_SELECTED, 0, 0) : -1;
    if (selected >= 0) selectedType = UserData(list, selected);
    const int32_t top = list->GetViewIndex();
    const uint32_t topType = top >= 0 && top < count ? UserData(list, top) : 0;
    // Every line change would bring the scroll bar up to date; it is
    // brought up to date once the lines are in.
    ZVDialogItem* bar = list->GetLink();
    list->_ForceLink(nullptr);
    // From the end: each removal then leaves the others where they are.
    for (int32_t line = count - 1; line >= 0; --line) list->SendMessage(DLGMSG_REMOVE_SUBITEM, line, 0);
    list->SetSubItemFixedHeight(verbose ? kVerboseLineHeight : kPlainLineHeight);
    list->SetSubItemIconAreaWidth(verbose ? kVerboseImageWidth : 0);

    int32_t topLine = -1;
    ZVString price;
    for (const BuildData& entry : mEntries) {
      mLine = entry.name;
      if (verbose) {
        GetCostString(entry.type, price, gold);
        mLine.append("\n");
        mLine.append(price);
      }
      const int32_t line = view->InsertSubItem(kItemList, -1, mLine);
      if (line < 0) continue;
      // The next refill reads this back through UserData to find the selected and the top line
      // again.
      list->SendMessage(DLGMSG_SET_SUBITEM_USERDATA, line, entry.type);
      const ZVString* help = nullptr;
      if (entry.status == BuildData::kDisabledByQuest)
        help = &game->GetInGameString(kStringDisabledType);
      else
        help = ZVStrManager::FindID(nullptr, kDescriptionTable, entry.type);
      if (help != nullptr && !help->isEmpty())
        list->SendMessage(DLGMSG_SET_SUBITEM_HELP_TEXT_STRING, line, reinterpret_cast<uintptr_t>(help));
      if (selectedType != 0 && entry.type == selectedType) selectedLine = line;
      if (topType != 0 && entry.type == topType) topLine = line;
      if (verbose) {
        ZVDialogImage icon(ZVDialogImage::kImageSet, entry.icon);
        icon.SetPart(kIconPart);
        icon.SetSubPart(0);
        icon.SetFrame(0);
        icon.SetPos(kIconPosition);
        list->SendMessage(DLGMSG_SET_SUBITEM_IMAGE, line, reinterpret_cast<uintptr_t>(&icon));
      }
    }
    // The scroll bar must be linked again before the update message, or the one update that stands
    // for all the line changes would miss it.
    list->_ForceLink(bar);
    list->SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
    // These messages pass through BuildingListbox_ProcessWindowEvent. Without the flag, each
    // change of gold would act as a press of the list and cancel a placement in progress.
    sgBuildingListRefreshing = 1;
    list->SendMessage(DLGMSG_SELECT_SUBITEM, std::max(selectedLine, 0), 0);
    list->SendMessage(DLGMSG_VIEW_SUBITEM, std::max(topLine, 0), 1);
    sgBuildingListRefreshing = 0;
  }
  gold = LocalTreasury();
  if (selectedLine >= 0) {
    ZVString price;
    GetCostString(selectedType, price, gold);
    view->SetItemText(kItemPrice, price);
  }
  view->AttachScrollBar(kItemScroll, kItemList, true, false);
  view->SendItemMessage(kItemBuild, DLGMSG_DISABLE, mEntries.empty() ? 1 : 0, 0);
}

// With no entry to price, the text stays empty and clears the price item.
void BuildingListController::PicklistSelected() {
  ZVString text;
  if (const BuildData* entry = mEntries.empty() ? nullptr : SelectedEntry())
    GetCostString(entry->type, text, LocalTreasury());
  GetView()->SetItemText(kItemPrice, text);
}

// The caller passes the gold, so one refill measures all its lines against the same balance. A
// cost equal to the gold is affordable: with 500 gold, 500 stays plain and 501 turns red.
void BuildingListController::GetCostString(uint32_t type, ZVString& text, int32_t gold) {
  GameController* game = GameController::Instance();
  int32_t cost = 0;
  FigureCost(game->GetLocalPlayerNum(), static_cast<int32_t>(type), &cost, 0, false);
  if (cost > gold)
    text = sgBuildingListRedPrefix;
  else
    text.clear();
  ZVString amount;
  GS_FormatString(&amount, game->GetInGameString(kStringPrice), {cost});
  text.append(amount);
}

int32_t BuildingListController::BuildingListbox_ProcessWindowEvent(ZVDialogItem* item, int32_t message,
                                                                   int32_t value, uintptr_t data) {
  ZVDialog* dialog = item->GetParentDialog();
  ZVDialogItem* build = dialog != nullptr ? dialog->FindID(kItemBuild) : nullptr;
  switch (message) {
    case DLGMSG_SELECT_SUBITEM: {
      // The list handles the message first, so that SelectedEntry already sees the new line when
      // ButtonPressed asks for it.
      const int32_t answer = item->ProcessMessage(message, value, data);
      if (sgBuildingListRefreshing == 0)
        if (auto* menu = dynamic_cast<BuildingListController*>(GS_GetItemDialogController(item)))
          menu->ButtonPressed(kItemList);
      return answer;
    }
    case DLGMSG_HIT:
      if (data != 0 && reinterpret_cast<const ZVDialogPressInfo*>(data)->buttons == kDoublePress) {
        const int32_t answer = item->ProcessMessage(message, value, data);
        // Shown pressed, the build button acts on the release that follows.
        if (build != nullptr && build->GetState() == 0) build->SendMessage(DLGMSG_HIGHLIGHT, 1, 0);
        return answer;
      }
      break;
    case DLGMSG_KEY:
      // Other keys are passed on as 0 and not swallowed, so the list still gets the message but
      // finds no letter to jump to.
      if (!IsListKey(value)) value = 0;
      break;
    case DLGMSG_RELEASE: {
      const int32_t answer = item->ProcessMessage(message, value, data);
      // State 1 is the highlight set by the double press. The release takes it off again and ends
      // the dialog's polling with the build button as the result, as if that button had been
      // pressed.
      if (build != nullptr && build->GetState() == 1) {
        dialog->SetReturnID(kItemBuild);
        build->SendMessage(DLGMSG_HIGHLIGHT, 0, 0);
        dialog->PollingData().leaveNow = 1;
      }
      return answer;
    }
    default: break;
  }
  return item->ProcessMessage(message, value, data);
}

const BuildData* BuildingListController::SelectedEntry() {
  const int32_t line = std::max(GetView()->GetSubItemSelected(kItemList, 0), 0);
  // A line past the entries (a template list holding lines of its own) has
  // no type to act on.
  if (static_cast<size_t>(line) >= mEntries.size()) return nullptr;
  return &*std::next(mEntries.begin(), line);
}

// Without a level or a local player the balance is 0, so anything that costs gold shows in red.
int32_t BuildingListController::LocalTreasury() const {
  GE_Level* level = GetLevel();
  const int32_t local = GameController::Instance()->GetLocalPlayerNum();
  GE_Player* player = level != nullptr && local >= 0 ? level->GetPlayer(local) : nullptr;
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : 0;
}
