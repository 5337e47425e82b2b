/*
 * Keeps the kingdom's unit lists on screen: a sorted vector of units and, in the same order, the
 * lines of a list control, so that a line number is also an index into the vector. RefreshUnitList
 * has the derived class refill the vector through RefreshChildList, then redraws or rewrites the
 * lines. Events of the list control arrive in UnitList_ProcessWindowEvent, which hands selections
 * to ButtonPressed and detailed lines to DrawSubItem. Sort order and the detailed switch are
 * static, so they outlast a panel. The graveyard list shares the controls but fills its lines from
 * records of dead heroes and leaves the vector alone.
 */
#include "unitlistcontrollers.h"

#include <algorithm>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "gplai_imp.h"
#include "gs_descparts.h"
#include "gs_gameview.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "morgue.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogimage.h"
#include "zvdialogitem.h"
#include "zvdialoglist.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"
#include "gltextbox.h"

int32_t Base_UnitListController::_displayFlags = 0;
int32_t Base_UnitListController::_heroSortType = 0;
int32_t Base_UnitListController::_henchmenSortType = 0;
int32_t Base_UnitListController::_buildingsSortType = 0;
// The graveyard has flags of its own that hide those of the base, so its detailed switch is
// independent of the other lists.
int32_t GraveyardListController::_displayFlags = 0;
Base_UnitListController* sgUnitListController = nullptr;
ZVString sgUnitListText;
// Nonzero while RefreshUnitList restores the selection. The window procedure reads it to tell such
// a selection from one the player made.
int32_t sgUnitListRefreshing = 0;

namespace {

constexpr int32_t kDoublePress = 0x11;  // button 1, pressed twice
constexpr int32_t kPortraitPart = 1002;
constexpr int32_t kPortraitWidth = 30;
constexpr int32_t kLevelWidth = 16;
constexpr int32_t kHeroTextLeft = 54;
constexpr int32_t kIconWidth = 28;
constexpr int32_t kNeverTaxed = 3;
constexpr int32_t kTaxed = 1035, kQuickTax = 1036, kRepaired = 1037, kQuickRepair = 1038;
const uint32_t kStatusIcons = ZVMakeID("INBb");
const uint32_t kGoldHenchman = ZVMakeID("AVg1");
const uint32_t kLevelFont = ZVMakeID("fn10");
const uint32_t kBigLevelFont = ZVMakeID("SM09");
const uint32_t kBuildingsList = ZVMakeID("KQc1");
const uint32_t kHeroesList = ZVMakeID("KQ85");

ZVString sgGraveyardListText;

// A null unit, a unit that is no GSUnit and one without a building description all answer false,
// so sorting and drawing can ask about whatever unit they hold.
bool IsGuild(GenUnit* unit) {
  auto* gs = dynamic_cast<GSUnit*>(unit);
  BuildingDesc* desc = gs != nullptr ? gs->GetGSBuildingDesc() : nullptr;
  return desc != nullptr && (desc->flags & BuildingDesc::kGuild) != 0;
}

// Exact character codes, letter case counting; a prefix sorts first.
bool NameBelow(const ZVString& a, const ZVString& b) {
  // "Zed" comes before "abe", since Z has code 90 and a has 97. "Ann" and "Anna" agree over the
  // three characters compared, so the lengths decide and "Ann" comes first.
  const int32_t n = std::min(a.length(), b.length());
  for (int32_t i = 0; i < n; ++i) {
    const ZVChar ca = a.charAt(i), cb = b.charAt(i);
    if (ca != cb) return ca < cb;
  }
  return a.length() < b.length();
}

// The keys that move through the list; letters would jump to lines.
bool IsListKey(int32_t key) {
  switch (key) {
    case 0xE001:  // Page Up
    case 0xE003:  // Page Down
    case 0xE004:  // Down
    case 0xE005:  // End
    case 0xE007:  // Home
    case 0xE008:  // Up
      return true;
    default: return false;
  }
}

uint32_t UserData(ZVDialogItem* list, int32_t line) {
  // Starts at 0 so that a line without data answers 0, which RefreshUnitList takes as no unit to
  // look for.
  uint32_t data = 0;
  list->GetSubItemUserData(line, &data);
  return data;
}

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// The script's text of that number; null when the scripts have none.
const ZVString* ScriptString(int32_t index) {
  ZVStrTbl* table = GetGplAI_Imp()->GetAIStringTable();
  return table != nullptr ? table->GetIndexed(index) : nullptr;
}

uint32_t UnitImageID(GenUnit* unit) {
  CommonUnitDesc_Engine* desc = unit->GetEngineDescPtr();
  return desc != nullptr ? desc->mImageID : 0;
}

void DrawIcon(uint32_t set, int32_t part, const ZVLRect& rect, int32_t state) {
  ZVDialogImage image(ZVDialogImage::kImageSet, set);
  image.SetPart(part);
  image.SetSubPart(0);
  image.SetPos(POS_CENTER);
  image.Load();
  image.Draw(&rect, state);
}

void DrawText(const ZVString& text, const ZVLRect& rect, ZVFont* font, uint32_t fontID, uint32_t flags,
              uint32_t colour) {
  GLTextBox box(&text);
  box.SetDefaultBackColor(255);
  box.SetDefaultForeColor(colour);
  // A font identifier other than 0 wins over the font pointer. Callers that want the list's own
  // font pass 0.
  if (fontID != 0)
    box.SetFont(fontID);
  else
    box.SetFont(font);
  box.SetFlags(flags);
  box.SetRect(rect);
  box.Draw(0, 0);
}

}  // namespace

// The covering rule of the kingdom lists and the summary: the first open
// one puts the main frame's covered controls and the mini view away, the
// last one brings them back.
void GS_CoverMainFrame(bool cover) {
  // Without a main frame dialog the mini view is left as it is too. After that each part is
  // handled only if it exists, so a missing controller does not keep the mini view from being
  // switched.
  if (gMainFrameDialogView == nullptr) return;
  auto* frame =
      dynamic_cast<MainFrameController*>(GameController::Instance()->GetDialogController(gMainFrameDialogView));
  if (frame != nullptr) frame->EnableDropCoveredControls(!cover);
  if (gGameviewControllerInstance == nullptr) return;
  GSGameView* mini = gGameviewControllerInstance->FindID(GameviewController::GAMEVIEW_MINI);
  GameView* view = mini != nullptr ? mini->GetGameView() : nullptr;
  if (view == nullptr) return;
  if (cover)
    view->Hide();
  else
    view->Show();
}

// ---- entries

UnitListData::UnitListData(GenUnit* u) : unit(u) {
  if (u == nullptr) return;
  // The class has to be set before the next line, because GetListType picks the sort order by it.
  // The name is stored only when names are the sort key; in other orders it stays empty and
  // readers of the entry ask GS_Unit_GetName instead.
  listClass = UnitIsHero(u) ? 0 : u->IsBuilding(false) ? 1 : 2;
  if (GetListType() == Base_UnitListController::kSortByName) name = GS_Unit_GetName(u, 0);
}

int32_t UnitListData::GetListClass() const { return listClass; }

// Reads the current static setting, not one stored in the entry. Entries built under another sort
// order may lack their name, so a change of order has to be followed by a rebuild, as
// ButtonPressed does through RefreshUnitList.
int32_t UnitListData::GetListType() const {
  switch (listClass) {
    case 0: return Base_UnitListController::_heroSortType;
    case 1: return Base_UnitListController::_buildingsSortType;
    default: return Base_UnitListController::_henchmenSortType;
  }
}

bool UnitListData::operator<(const UnitListData& other) const {
  // Each class has its own key, so classes are never compared by one key.
  if (listClass != other.listClass) return listClass < other.listClass;
  switch (GetListType()) {
    case Base_UnitListController::kSortByName: return NameBelow(name, other.name);
    case Base_UnitListController::kSortByLevel:
      // The operands are swapped to sort downwards: a unit of level 7 comes before one of level 3.
      return other.unit->GetAttribDef(ATTRIB_ExperienceLevel, 0) < unit->GetAttribDef(ATTRIB_ExperienceLevel, 0);
    case Base_UnitListController::kSortByType: {
      if (listClass == 1) {
        // Guilds come before all other buildings; within each of the two groups the description
        // identifier decides.
        const bool a = IsGuild(unit), b = IsGuild(other.unit);
        if (a != b) return a;
      }
      return unit->GetDescID() < other.unit->GetDescID();
    }
    // For an unknown order no entry is below another of its class, so they keep the order they
    // were inserted in.
    default: return false;
  }
}

// ---- the base

void Base_UnitListController::SetDisplayFlags(int32_t bits, bool on) {
  _displayFlags = on ? _displayFlags | bits : _displayFlags & ~bits;
}

// The count goes up here, before a derived Init runs, and down in the base destructor, after the
// derived one has run. So a derived class sees a count of 1 both when it is the first panel to
// open and when it is the last to close.
Base_UnitListController::Base_UnitListController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  ++_ControllerRefCount;
  sgUnitListController = this;
}

Base_UnitListController::~Base_UnitListController() {
  --_ControllerRefCount;
  // The pointer must not outlive the panel it names. When an older panel closes while a newer one
  // is open, the pointer names the newer one and stays.
  if (_ControllerRefCount == 0 || sgUnitListController == this) sgUnitListController = nullptr;
}

// The window procedure is installed before the list is filled. RefreshListButtons has to follow
// RefreshUnitList, because it looks at the vector that the refresh fills.
void Base_UnitListController::Init() {
  DialogView* view = GetView();
  view->SendItemMessage(kItemList, DLGMSG_SET_USER_PROC, 0, reinterpret_cast<uintptr_t>(&UnitList_ProcessWindowEvent));
  view->SendItemMessage(kItemDetailed, DLGMSG_SET_CHECK, _displayFlags & kVerbose, 0);
  const int32_t type = GetListType();
  // An order that is neither by level nor by type shows as by name.
  const int32_t radio = type == kSortByLevel ? kItemByLevel : type == kSortByType ? kItemByType : kItemByName;
  if (ZVDialogItem* item = view->FindID(radio)) view->ZVDialog_Linux()->SetRadio(1, item);
  RefreshUnitList();
  RefreshListButtons();
  StatsWindowController::Init();
}

int32_t Base_UnitListController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t made = DialogController::GetTooltip(item, subItem, text);
  ZV_CHECK(GetView()->FindID(item) != nullptr);
  if (made != 0 && item == kItemDetailed)
    text = InGameString((_displayFlags & kVerbose) != 0 ? kStringDetailedOn : kStringDetailedOff);
  return made;
}

// Turns the selected line into its unit by using the line number as an index into mUnits. This
// holds only while lines and vector have the same order. No selection, or a line beyond the
// vector, answers null.
GenUnit* Base_UnitListController::SelectedUnit() {
  const int32_t line = GetView()->GetSubItemSelected(kItemList, 0);
  if (line < 0 || static_cast<size_t>(line) >= mUnits.size()) return nullptr;
  return mUnits[static_cast<size_t>(line)].unit;
}

// Handles the list's own controls and leaves the rest to StatsWindowController. The cases that
// leave the list for another dialog return 1, those that stay in it return 0.
int32_t Base_UnitListController::ButtonPressed(int32_t item) {
  DialogView* view = GetView();
  switch (item) {
    case kItemList:
      if (GenUnit* unit = SelectedUnit())
        if (gGameviewControllerInstance != nullptr)
          gGameviewControllerInstance->SetTrack(unit, GameviewController::GAMEVIEW_MINI);
      return 0;
    case kItemCentre:
      if (GenUnit* unit = SelectedUnit())
        if (gGameviewControllerInstance != nullptr)
          gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
      return 0;
    case kItemOpen: {
      // The panel's own unit gives up its selection before the chosen one takes it. Both are
      // invalidated before and after the change.
      if (GenUnit* own = GetUnit()) {
        own->Invalidate();
        own->Select(false, true);
        own->Invalidate();
      }
      GenUnit* unit = SelectedUnit();
      if (unit == nullptr) return 0;
      unit->Invalidate();
      unit->Select(true, true);
      unit->Invalidate();
      GameController* game = GameController::Instance();
      // Set directly: a selection through the game controller would close
      // this list while it is still answering.
      game->mSelectedUnit = unit;
      game->CreateDialogView(unit);
      return 1;
    }
    case kItemBack:
      if (GenUnit* own = GetUnit()) GameController::Instance()->CreateDialogView(own);
      return 1;
    case kItemDetailed:
      SetDisplayFlags(kVerbose, view->SendItemMessage(kItemDetailed, DLGMSG_GET_CHECK, 0, 0) != 0);
      RefreshUnitList();
      return 0;
    case kItemByName:
    case kItemByLevel:
    case kItemByType:
      // Relies on the three radio buttons having consecutive identifiers in the same order as the
      // sort constants: the second button gives kSortByName + 1.
      SetListType(item - kItemByName + kSortByName);
      RefreshUnitList();
      return 0;
    default: return StatsWindowController::ButtonPressed(item);
  }
}

void Base_UnitListController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  StatsWindowController::UpdateInterface(id, type, code, value);
}

void Base_UnitListController::Insert(GenUnit* unit) {
  UnitListData entry(unit);
  // The upper bound puts a new entry behind those equal to it, so ties stay in insertion order.
  // With levels 5 and 3 in the list, another 5 goes between them. The vector has to be sorted by
  // the current order already for the search to work.
  mUnits.insert(std::upper_bound(mUnits.begin(), mUnits.end(), entry), std::move(entry));
}

// Tells whether the control already shows exactly the entries of mUnits: the same number of lines,
// and on each line the same unit identifier and the same name. A renamed unit or two units that
// changed places answer false, and the lines are written anew.
bool Base_UnitListController::LinesShowUnits(ZVDialogItem* list) {
  auto* box = dynamic_cast<ZVDialogListboxItem*>(list);
  if (box == nullptr || box->GetSubItemCount() != static_cast<int32_t>(mUnits.size())) return false;
  for (size_t i = 0; i < mUnits.size(); ++i) {
    const UnitListData& entry = mUnits[i];
    const auto line = static_cast<int32_t>(i);
    const ZVDialogListSubItem* row = box->FindSubItemByIndex(line);
    const ZVString* text = row != nullptr ? row->GetText() : nullptr;
    if (text == nullptr || UserData(list, line) != entry.unit->GetID()) return false;
    const ZVString name = entry.name.isEmpty() ? GS_Unit_GetName(entry.unit, 0) : entry.name;
    if (text->compareTo(name) != 0) return false;
  }
  return true;
}

void Base_UnitListController::RefreshUnitList() {
  DialogView* view = GetView();
  ZVDialogItem* list = view->FindID(kItemList);
  if (list == nullptr) return;
  const int32_t count = list->SendMessage(DLGMSG_GET_SUBITEM_COUNT, 0, 0);
  // An empty list is not asked for its selection; -1 stands for none.
  const int32_t selected = count > 0 ? list->SendMessage(DLGMSG_GET_NEXT_SELECTED, 0, 0) : -1;
  const uint32_t selectedID = selected >= 0 ? UserData(list, selected) : 0;
  const int32_t top = list->GetViewIndex();
  const uint32_t topID = top >= 0 && top < count ? UserData(list, top) : 0;

  // From here until the lines are rewritten, mUnits can be longer or shorter than the control's
  // list, so the old line numbers no longer name units.
  RefreshChildList();

  if ((_displayFlags & kVerbose) != 0) {
    // The first unit decides the line height for the whole list, so this counts on a list not
    // mixing henchmen with other units.
    const bool henchman = !mUnits.empty() && UnitIsHenchman(mUnits.front().unit);
    list->SetSubItemFixedHeight(henchman ? kDetailedHenchmanLineHeight : kDetailedLineHeight);
    list->SetSubItemIconAreaWidth(kDetailedImageWidth);
  } else {
    list->SetSubItemFixedHeight(kPlainLineHeight);
    list->SetSubItemIconAreaWidth(0);
  }
  int32_t selectedLine = 0, topLine = 0;
  if (LinesShowUnits(list)) {
    // A notice that changes no line (most hit-point and gold changes) only
    // has the lines drawn again: rewriting every line would give the same
    // lines at many times the cost.
    for (size_t i = 0; i < mUnits.size(); ++i) {
      const uint32_t id = mUnits[i].unit->GetID();
      if (selectedID != 0 && id == selectedID) selectedLine = static_cast<int32_t>(i);
      if (topID != 0 && id == topID) topLine = static_cast<int32_t>(i);
    }
    list->SendMessage(DLGMSG_INVALIDATE, 0, 0);
  } else {
    // Every line change would bring the scroll bar up to date; it is
    // brought up to date once the lines are in.
    ZVDialogItem* bar = list->GetLink();
    list->_ForceLink(nullptr);
    // From the end: each removal then leaves the others where they are.
    for (int32_t line = list->SendMessage(DLGMSG_GET_SUBITEM_COUNT, 0, 0) - 1; line >= 0; --line)
      list->SendMessage(DLGMSG_REMOVE_SUBITEM, line, 0);
    for (const UnitListData& entry : mUnits) {
      const int32_t line = view->InsertSubItem(kItemList, -1,
                                               entry.name.isEmpty() ? GS_Unit_GetName(entry.unit, 0) : entry.name);
      if (line < 0) continue;
      const uint32_t id = entry.unit->GetID();
      // The identifier on the line is what the next refresh uses to find the selected and the
      // topmost unit again.
      list->SendMessage(DLGMSG_SET_SUBITEM_USERDATA, line, id);
      if (selectedID != 0 && id == selectedID) selectedLine = line;
      if (topID != 0 && id == topID) topLine = line;
    }
    // The scroll bar has to be linked again before the update message, or the message would not
    // reach it.
    list->_ForceLink(bar);
    list->SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  }
  // Selecting a line normally counts as a click and moves a game view to the unit. The flag holds
  // that back, so a refresh caused by a change of gold does not pull the view away from the
  // player.
  sgUnitListRefreshing = 1;
  list->SendMessage(DLGMSG_SELECT_SUBITEM, selectedLine, 0);
  list->SendMessage(DLGMSG_VIEW_SUBITEM, topLine, 1);
  sgUnitListRefreshing = 0;
  view->AttachScrollBar(kItemScroll, kItemList, true, false);
}

void Base_UnitListController::RefreshListButtons() {
  // Centre and open act on a selected unit, so neither is offered for an empty list.
  const int32_t show = mUnits.empty() ? 0 : 1;
  GetView()->ShowControl(kItemCentre, show);
  GetView()->ShowControl(kItemOpen, show);
}

// Draws one detailed line and answers 1 on every path, also when there is nothing to draw. The
// line is checked against both the control and mUnits, since the two can differ in length during a
// refresh.
int32_t Base_UnitListController::DrawSubItem(int32_t line, const ZVLRect& rect) {
  ZVDialogItem* list = GetView()->FindID(kItemList);
  if (list == nullptr || line < 0 || line >= list->SendMessage(DLGMSG_GET_SUBITEM_COUNT, 0, 0) ||
      static_cast<size_t>(line) >= mUnits.size())
    return 1;
  GenUnit* unit = mUnits[static_cast<size_t>(line)].unit;
  // Without a name of its own a unit goes by its type's name; a type
  // without one leaves the name empty, which is drawn all the same.
  const ZVString name = GS_Unit_GetName(unit, 0);
  // The message gets a copy, so the rectangle the rest of the layout is measured from stays as it
  // was.
  ZVLRect cell = rect;
  list->SendMessage(DLGMSG_DRAW_SUBITEM_BACKGROUND, line, reinterpret_cast<uintptr_t>(&cell));
  const int32_t state = list->SendMessage(DLGMSG_GET_SUBITEM_STATE, line, 0);
  DrawIcon(UnitImageID(unit), kPortraitPart, ZVLRect{rect.left, rect.top, rect.left + kPortraitWidth, rect.bottom}, 0);
  // Hit points below 0 are shown as 0.
  const int32_t hp = std::max(unit->GetAttribDef(ATTRIB_HP, 0), 0);
  const int32_t maxHP = unit->GetAttribDef(ATTRIB_MaxHP, 0);
  const int32_t gold = unit->GetAttribDef(ATTRIB_Gold, 0);
  const uint32_t colour = list->GetColor(3, state);
  ZVFont* font = list->GetFontPtr();
  ZVLRect area{rect.left + kPortraitWidth, rect.top, rect.right, rect.bottom};
  // One shared string serves every line, so each text must be drawn before the next is formatted
  // into it. The hero case does this twice: the level first, then the description.
  ZVString& text = sgUnitListText;
  if (!unit->IsVehicle()) {
    if (!unit->IsBuilding(false)) return 1;
    auto* building = dynamic_cast<BuildingRec*>(unit);
    if (IsGuild(unit) && building != nullptr)
      GS_FormatString(&text, InGameString(kStringGuild),
                      {name, hp, maxHP, building->GetNumMembers(0), building->GetMaxMembers(), gold});
    else
      GS_FormatString(&text, InGameString(kStringBuilding), {name, hp, maxHP, gold});
    // Keeps the text clear of the status icons. On a line from 0 to 200 the text ends at 170 and
    // the icons, 28 wide, begin at 172.
    area.right -= kPortraitWidth;
    DrawText(text, area, font, 0, GLTextBox::kCenterVertical, colour);
    auto* gs = dynamic_cast<GSUnit*>(unit);
    BuildingDesc* desc = gs != nullptr ? gs->GetGSBuildingDesc() : nullptr;
    // Only a building whose description says it is never taxed goes without the tax icon; one
    // without a description still gets it. Being taxed takes precedence over quick tax, and with
    // neither the taxed icon is drawn in state 2.
    if (desc == nullptr || desc->revenueKind != kNeverTaxed) {
      const ZVLRect tax{rect.right - kIconWidth, rect.top + 20, rect.right, rect.bottom};
      if (unit->GetAttribDef(ATTRIB_IsTaxed, 0) != 0)
        DrawIcon(kStatusIcons, kTaxed, tax, 0);
      else if (unit->GetAttribDef(ATTRIB_QuickTax, 0) != 0)
        DrawIcon(kStatusIcons, kQuickTax, tax, 0);
      else
        DrawIcon(kStatusIcons, kTaxed, tax, 2);
    }
    // The repair icon takes the top 20 units of the line and the tax icon the space below. The
    // choice among its three looks follows the same order as for tax.
    const ZVLRect repair{rect.right - kIconWidth, rect.top, rect.right, rect.top + 20};
    if (unit->GetAttribDef(ATTRIB_IsRepaired, 0) != 0)
      DrawIcon(kStatusIcons, kRepaired, repair, 0);
    else if (unit->GetAttribDef(ATTRIB_QuickRepair, 0) != 0)
      DrawIcon(kStatusIcons, kQuickRepair, repair, 0);
    else
      DrawIcon(kStatusIcons, kRepaired, repair, 2);
    return 1;
  }
  switch (GetUnitType(unit)) {
    case 1: {
      const int32_t level = unit->GetAttribDef(ATTRIB_ExperienceLevel, 0);
      GS_FormatString(&text, ZVString("%d"), {level});
      // On a line that starts at 0 the portrait covers 0 to 30, the level 30 to 46, and the text
      // begins at 54. Level 99 still uses the usual font; from 100 on, three digits need the other
      // one.
      DrawText(text, ZVLRect{rect.left + kPortraitWidth, rect.top, rect.left + kPortraitWidth + kLevelWidth, rect.bottom},
               font, level > 99 ? kBigLevelFont : kLevelFont, GLTextBox::kCenterVertical | GLTextBox::kCenter, colour);
      // A hero whose intention has no script string gets an empty text in its place.
      const ZVString* said = ScriptString(unit->GetAttribDef(ATTRIB_AIIntentionString, 0));
      GS_FormatString(&text, InGameString(kStringHero), {name, said != nullptr ? *said : ZVString(), hp, maxHP});
      area.left = rect.left + kHeroTextLeft;
      break;
    }
    case 2:
      if (unit->GetDescID() == kGoldHenchman)
        GS_FormatString(&text, InGameString(kStringGoldHenchman), {name, hp, maxHP, gold});
      else
        GS_FormatString(&text, InGameString(kStringHenchman), {name, hp, maxHP});
      break;
    // Other unit types keep the background and portrait drawn above and get no text.
    default: return 1;
  }
  DrawText(text, area, font, 0, GLTextBox::kCenterVertical, colour);
  return 1;
}

// Stands in front of the list control's own handling. Messages it does not answer itself go on to
// ProcessMessage, some after a change.
int32_t Base_UnitListController::UnitList_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t p1,
                                                             uintptr_t p2) {
  // The item's own dialog names its panel: with two lists open each line
  // must reach the list it belongs to, not the one opened last.
  auto panel = [item] { return dynamic_cast<Base_UnitListController*>(GS_GetItemDialogController(item)); };
  auto openButton = [item]() -> ZVDialogItem* {
    ZVDialog* dialog = item->GetParentDialog();
    return dialog != nullptr ? dialog->FindID(kItemOpen) : nullptr;
  };
  switch (message) {
    case DLGMSG_DRAW_SUBITEM:
      // Only detailed lines are drawn by the panel. Plain ones, and those whose panel cannot be
      // found, fall through to the control's own drawing.
      if ((_displayFlags & kVerbose) != 0 && p2 != 0)
        if (Base_UnitListController* list = panel())
          return list->DrawSubItem(p1, *reinterpret_cast<const ZVLRect*>(p2));
      break;
    case DLGMSG_SELECT_SUBITEM: {
      // The control handles the message first, so the new line is already selected when
      // ButtonPressed asks for the selected unit.
      const int32_t answer = item->ProcessMessage(message, p1, p2);
      if (sgUnitListRefreshing == 0)
        if (Base_UnitListController* list = panel()) list->ButtonPressed(kItemList);
      return answer;
    }
    case DLGMSG_HIT:
      if (p2 != 0 && reinterpret_cast<const ZVDialogPressInfo*>(p2)->buttons == kDoublePress) {
        const int32_t answer = item->ProcessMessage(message, p1, p2);
        ZVDialogItem* open = openButton();
        // A double press on a line only shows the open button as held down. The dialog is left
        // when the button is released, so the release does not land in whatever opens next.
        if (open != nullptr && open->GetState() == 0) open->SendMessage(DLGMSG_HIGHLIGHT, 1, 0);
        return answer;
      }
      break;
    case DLGMSG_RELEASE:
      // State 1 means that the double press above has pushed the button. Setting the return
      // identifier makes the dialog end as if the open button had been used.
      if (ZVDialogItem* open = openButton(); open != nullptr && open->GetState() == 1) {
        ZVDialog* dialog = item->GetParentDialog();
        dialog->SetReturnID(kItemOpen);
        open->SendMessage(DLGMSG_HIGHLIGHT, 0, 0);
        dialog->PollingData().leaveNow = 1;
      }
      break;
    case DLGMSG_KEY:
      // Other keys go on as key 0, so the control still sees the message but finds no letter to
      // search for.
      if (!IsListKey(p1)) p1 = 0;
      break;
    default: break;
  }
  return item->ProcessMessage(message, p1, p2);
}

// ---- henchmen

HenchmenListController::HenchmenListController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra) {}

HenchmenListController::~HenchmenListController() {
  // The base destructor has not counted this panel out yet, so 1 means it is the last one open.
  if (_ControllerRefCount == 1) GS_CoverMainFrame(false);
}

void HenchmenListController::Init() {
  // The henchmen have no levels worth sorting by.
  if (_henchmenSortType == kSortByLevel) _henchmenSortType = kSortByName;
  // The base reads the sort order both for the radio button and for the first sort, so the order
  // has to be corrected before this call.
  Base_UnitListController::Init();
  if (_ControllerRefCount == 1) GS_CoverMainFrame(true);
  if (ZVDialogItem* list = GetView()->FindID(kItemList)) list->Activate();
}

// Collects the henchmen of the player who owns the panel's unit. The vector is emptied first, so a
// missing unit, level or vehicle list leaves an empty list instead of stale pointers.
void HenchmenListController::RefreshChildList() {
  ClearUnits();
  GenUnit* own = GetUnit();
  GE_Level* level = GetLevel();
  if (own == nullptr || level == nullptr) return;
  const int32_t player = own->GetPlayer();
  ObjListList* lists = level->ObjLists();
  ObjList* vehicles = lists != nullptr ? lists->FindID_Deref(GS_LIST_VEHICLES) : nullptr;
  if (vehicles == nullptr) return;
  for (ObjList::iterator it = vehicles->Begin(); it != vehicles->End(); ++it) {
    auto* unit = static_cast<GenUnit*>(it->object);
    if (unit != nullptr && unit->GetPlayer() == player && UnitIsHenchman(unit)) Insert(unit);
  }
}

// Refreshes the list when hit points or gold change on another unit of the same player, or when
// that player's hero count changes. These notices end here. The rest, including changes to the
// panel's own unit, go on to StatsWindowController.
void HenchmenListController::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  GenUnit* own = GetUnit();
  if (own != nullptr && type == STATE_CHANGE_UNIT && (code == ATTRIB_HP || code == ATTRIB_Gold)) {
    // The notice can arrive after its unit has gone; nothing to show then.
    GenUnit* unit = GetLevel() != nullptr ? GetLevel()->FindUnitID(id) : nullptr;
    if (unit != nullptr && unit->GetPlayer() == own->GetPlayer() && unit != own) {
      // The unit need not be a henchman. RefreshUnitList finds the lines unchanged in most such
      // cases and only has them drawn again.
      RefreshUnitList();
      return;
    }
  } else if (own != nullptr && type == STATE_CHANGE_PLAYER && id == static_cast<uint32_t>(own->GetPlayer()) &&
             code == ATTRIB_SC_HERO_COUNT_CHANGED) {
    RefreshUnitList();
    return;
  }
  StatsWindowController::ObjectChanged(id, type, code, value);
}

void HenchmenListController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  Base_UnitListController::UpdateInterface(id, type, code, value);
}

int32_t HenchmenListController::ButtonPressed(int32_t item) {
  switch (item) {
    case kItemList:
      // Unlike the base, which lets the mini view track the unit, a click here centres the main
      // view on it.
      if (GenUnit* unit = SelectedUnit())
        if (gGameviewControllerInstance != nullptr)
          gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
      return 0;
    case kItemBuildings:
      GameController::Instance()->CreateDialogView(kBuildingsList, GetUnit(), DialogViewManager::CREATE_VIEW_NORMAL, 0);
      return 1;
    case kItemHeroes:
      GameController::Instance()->CreateDialogView(kHeroesList, GetUnit(), DialogViewManager::CREATE_VIEW_NORMAL, 0);
      return 1;
    default: return Base_UnitListController::ButtonPressed(item);
  }
}

// ---- graveyard

void GraveyardListController::SetDisplayFlags(int32_t bits, bool on) {
  _displayFlags = on ? _displayFlags | bits : _displayFlags & ~bits;
}

GraveyardListController::GraveyardListController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra), mGraveyardID(unit != nullptr ? unit->GetID() : 0) {}

GraveyardListController::~GraveyardListController() = default;

// Passes over the Init of the list base on purpose: the lines stand for dead heroes, not units, so
// neither the window procedure nor the sort buttons apply.
void GraveyardListController::Init() {
  RefreshTitleBar();
  GetView()->SendItemMessage(kItemDetailed, DLGMSG_SET_CHECK, _displayFlags & kVerbose, 0);
  RefreshUnitList();
  StatsWindowController::Init();
}

// What is not handled here goes straight to StatsWindowController, past the list base, whose
// centre and open cases look units up in mUnits.
int32_t GraveyardListController::ButtonPressed(int32_t item) {
  switch (item) {
    case kItemDetailed:
      SetDisplayFlags(kVerbose, GetView()->SendItemMessage(kItemDetailed, DLGMSG_GET_CHECK, 0, 0) != 0);
      RefreshUnitList();
      return 0;
    case kItemBack:
      if (GenUnit* graveyard = GetUnit()) GameController::Instance()->CreateDialogView(graveyard);
      return 1;
    default: return StatsWindowController::ButtonPressed(item);
  }
}

// Rewrites the lines from the level's grave records each time. The user data of a line is the
// index of its record, not a unit identifier. Without a graves index or a level the list stays
// empty.
void GraveyardListController::RefreshUnitList() {
  DialogView* view = GetView();
  ZVDialogItem* list = view->FindID(kItemList);
  if (list == nullptr) return;
  const int32_t selected = view->GetSubItemSelected(kItemList, 0);
  const uint32_t remembered = selected >= 0 ? UserData(list, selected) : 0;
  while (list->SendMessage(DLGMSG_GET_SUBITEM_COUNT, 0, 0) > 0) list->SendMessage(DLGMSG_REMOVE_SUBITEM, 0, 0);
  const bool detailed = (_displayFlags & kVerbose) != 0;
  list->SetSubItemFixedHeight(detailed ? kDetailedLineHeight : kPlainLineHeight);
  list->SetSubItemIconAreaWidth(detailed ? kDetailedImageWidth : 0);
  GenUnit* graveyard = GetUnit();
  auto* level = dynamic_cast<GS_Level*>(GetLevel());
  const int32_t index = graveyard != nullptr ? graveyard->GetAttribDef(ATTRIB_GravesIndex, -1) : -1;
  if (index != -1 && level != nullptr) {
    // The registration answers an empty list for an index it does not
    // hold: scripts may set the attribute.
    const DeadHeroList& heroes = level->GetGraves()->GetSomeDeadGuys(index);
    int32_t topLine = 0;
    for (size_t i = 0; i < heroes.entries(); ++i) {
      const DeadHero& hero = heroes[i];
      if (!detailed) {
        const int32_t line = view->InsertSubItem(kItemList, -1, hero.name);
        if (line < 0) continue;
        list->SendMessage(DLGMSG_SET_SUBITEM_USERDATA, line, static_cast<uint32_t>(i));
        // Index 0 needs no match, since topLine already starts at 0.
        if (remembered != 0 && remembered == i) topLine = line;
        continue;
      }
      GS_FormatString(&sgGraveyardListText, InGameString(kStringDeadHero), {hero.name, hero.level});
      const int32_t line = view->InsertSubItem(kItemList, -1, sgGraveyardListText);
      if (line < 0) continue;
      // A hero whose type or engine description is not found keeps its line and only lacks the
      // portrait.
      const GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(hero.type) : nullptr;
      const auto* engine = desc != nullptr ? dynamic_cast<const CommonUnitDesc_Engine*>(desc->GetEnginePart()) : nullptr;
      if (engine != nullptr) {
        ZVDialogImage icon(ZVDialogImage::kImageSet, engine->mImageID);
        icon.SetPart(kPortraitPart);
        icon.SetSubPart(0);
        icon.SetPos(POS_CENTER);
        list->SendMessage(DLGMSG_SET_SUBITEM_IMAGE, line, reinterpret_cast<uintptr_t>(&icon));
      }
    }
    list->SendMessage(DLGMSG_SELECT_SUBITEM, 0, 0);
    list->SendMessage(DLGMSG_VIEW_SUBITEM, topLine, 1);
  }
  view->AttachScrollBar(kItemScroll, kItemList, true, false);
}
