// The lists of one unit's children: a building's visitors, a guild's
// members or visitors, a reward flag's seekers.
#include <cstdint>

#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_unit.h"
#include "gs_stringformat.h"
#include "obj_container.h"
#include "unitlistpanels.h"
#include "zverror.h"

namespace {

// Child lists: the units inside a building, and a guild's members or a
// flag's seekers.
constexpr uint32_t kInsideList = 2;
constexpr uint32_t kMemberList = 100;

// Null when the unit is null, and whatever FindListPtr answers otherwise, so callers test the
// result before using it.
UnitContainer* ChildList(GenUnit* unit, uint32_t kind) {
  return unit != nullptr ? unit->UnitContainers().FindListPtr(kind) : nullptr;
}

// Every unit of the child list, in its order.
template <class Proc>
void ForEachChild(GenUnit* unit, uint32_t kind, Proc proc) {
  // A missing list counts as an empty one: proc is simply not called. Entries whose GetUnit gives
  // null are skipped, so proc can use its argument unchecked.
  UnitContainer* list = ChildList(unit, kind);
  if (list == nullptr) return;
  const UnitContainer::Entries& entries = list->GetEntries();
  for (size_t i = 0; i < entries.entries(); ++i)
    if (GenUnit* child = entries[i].GetUnit()) proc(child);
}

// Subscribes the controller to each unit that is in the list at this moment. Units that arrive
// later are not covered; the building and guild panels subscribe those one by one in
// UpdateInterface.
void ObserveChildren(DialogController& c, GenUnit* unit, uint32_t kind) {
  ForEachChild(unit, kind, [&c](GenUnit* child) { c.StartObserve({child->GetID(), STATE_CHANGE_UNIT}); });
}

// Codes that change what a listed unit's line shows.
bool IsLineChange(uint32_t code) {
  return code == ATTRIB_HP || code == ATTRIB_ExperienceLevel || code == ATTRIB_AIIntentionString;
}

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

}  // namespace

// ---- BuildingVisitorController

BuildingVisitorController::BuildingVisitorController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra) {
  ObserveChildren(*this, unit, kInsideList);
}

// Runs the base Init last, after the title and the event line have been set.
void BuildingVisitorController::Init() {
  RefreshTitleBar();
  if (GenUnit* building = GetUnit()) {
    // A missing attribute reads as 0, which is outside 1 to 4 and leaves the event item untouched.
    // The events map to consecutive strings: event 3 shows kStringFirstEvent + 2.
    const int32_t event = building->GetAttribDef(ATTRIB_CurrentEvent, 0);
    if (event >= 1 && event <= 4) {
      const ZVString& text = InGameString(kStringFirstEvent + event - 1);
      if (!text.isEmpty()) GetView()->SetItemText(kItemEvent, text);
    }
  }
  Base_UnitListController::Init();
}

// For arrivals and departures, value carries the id of the unit that came or went, and the
// subscription follows it. The base class gets every code afterwards, handled here or not.
void BuildingVisitorController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (code == ATTRIB_SC_CHILD_CREATED || code == ATTRIB_SC_UNIT_ENTERED) {
    RefreshUnitList();
    // Tested after the refresh, so the size is the new one: the buttons are refreshed when an
    // arrival leaves exactly one entry, and below when a departure leaves none.
    if (GetUnits().size() == 1) RefreshListButtons();
    StartObserve({value, STATE_CHANGE_UNIT});
  } else if (code == ATTRIB_SC_CHILD_DESTROYED || code == ATTRIB_SC_UNIT_EXITED) {
    RefreshUnitList();
    if (GetUnits().empty()) RefreshListButtons();
    StopObserve({value, STATE_CHANGE_UNIT});
  } else if (code == ATTRIB_SC_UNIT_DELETED) {
    RefreshUnitList();
  } else if (IsLineChange(code)) {
    GenUnit* building = GetUnit();
    // The building's own hit points or level do not appear in its visitors' lines, so its own
    // changes are ignored. Without a building the list is refreshed anyway.
    if (building == nullptr || id != building->GetID()) RefreshUnitList();
  }
  Base_UnitListController::UpdateInterface(id, type, code, value);
}

// Refills from scratch; without the clear, each refresh would insert the same units again.
void BuildingVisitorController::RefreshChildList() {
  ClearUnits();
  ForEachChild(GetUnit(), kInsideList, [this](GenUnit* child) { Insert(child); });
}

// ---- GuildMemberController

GuildMemberController::GuildMemberController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra) {
  // Both lists are observed whichever one is shown, so switching between members and visitors
  // needs no new subscriptions.
  ObserveChildren(*this, unit, kMemberList);
  ObserveChildren(*this, unit, kInsideList);
}

void GuildMemberController::Init() {
  RefreshTitle();
  Base_UnitListController::Init();
}

// The base class decides whether there is a tooltip at all. For the list item its text is then
// replaced by the one naming the detailed display's current state; a 0 from the base passes
// through with the text as the base left it.
int32_t GuildMemberController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t made = Base_UnitListController::GetTooltip(item, subItem, text);
  ZV_CHECK(GetView()->FindID(item) != nullptr);
  if (made != 0 && item == kItemList)
    text = InGameString((_displayFlags & kVerbose) != 0 ? kStringDetailedOn : kStringDetailedOff);
  return made;
}

int32_t GuildMemberController::ButtonPressed(int32_t item) {
  if (item != kItemShowVisitors && item != kItemShowMembers) return Base_UnitListController::ButtonPressed(item);
  // The mode has to change before the refreshes, because RefreshChildList picks the child list by
  // it.
  mMode = item == kItemShowVisitors ? kVisitors : kMembers;
  RefreshUnitList();
  RefreshTitle();
  RefreshListButtons();
  return 0;
}

void GuildMemberController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // A change of the list not shown only moves the subscriptions.
  const bool members = mMode == kMembers;
  if (code == ATTRIB_SC_CHILD_CREATED || code == ATTRIB_SC_UNIT_ENTERED) {
    // True when the event belongs to the list on show. With members shown, a created child gives
    // true == true and refreshes, while an entering unit gives true == false and does not; with
    // visitors shown it is the other way round.
    if (members == (code == ATTRIB_SC_CHILD_CREATED)) {
      RefreshUnitList();
      if (GetUnits().size() == 1) RefreshListButtons();
    }
    StartObserve({value, STATE_CHANGE_UNIT});
  } else if (code == ATTRIB_SC_CHILD_DESTROYED || code == ATTRIB_SC_UNIT_DELETED || code == ATTRIB_SC_UNIT_EXITED) {
    // Destroyed and deleted units count as changes of the member list, exits as changes of the
    // visitor list. The subscription below is dropped in either mode.
    if (members == (code != ATTRIB_SC_UNIT_EXITED)) {
      RefreshUnitList();
      if (GetUnits().empty()) RefreshListButtons();
    }
    StopObserve({value, STATE_CHANGE_UNIT});
  } else if (IsLineChange(code)) {
    GenUnit* guild = GetUnit();
    if (guild == nullptr || id != guild->GetID()) RefreshUnitList();
  }
  Base_UnitListController::UpdateInterface(id, type, code, value);
}

// The mode alone selects the source: list 100 for members, list 2 for the units inside.
void GuildMemberController::RefreshChildList() {
  ClearUnits();
  ForEachChild(GetUnit(), mMode == kMembers ? kMemberList : kInsideList, [this](GenUnit* child) { Insert(child); });
}

// ---- RewardFlagMemberController

RewardFlagMemberController::RewardFlagMemberController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra) {
  RefreshAttemptingNumber();
  ObserveChildren(*this, unit, kMemberList);
}

// Also called from the constructor, hence the test for a missing view. A flag without a seeker
// list shows a count of 0.
void RewardFlagMemberController::RefreshAttemptingNumber() {
  DialogView* view = GetView();
  if (view == nullptr) return;
  UnitContainer* seekers = ChildList(GetUnit(), kMemberList);
  const int32_t count = seekers != nullptr ? seekers->Count() : 0;
  GS_FormatString(&commonTempString, InGameString(kStringCount), {count});
  view->SetItemText(kItemCount, commonTempString);
  // The string is a shared global used here as scratch space, so it is emptied once the view has
  // been given the text.
  commonTempString = ZVString();
}

// A change of seekers arrives as a change of the flag's attribute, not as a child created or
// destroyed, so the list and the count are both rebuilt from the flag's child list.
void RewardFlagMemberController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (code == ATTRIB_FlagSeekers || code == ATTRIB_SC_UNIT_DELETED) {
    RefreshUnitList();
    RefreshAttemptingNumber();
    // Covers both edges at once: the list may just have become empty or have gained its first
    // entry.
    if (GetUnits().size() <= 1) RefreshListButtons();
  } else if (IsLineChange(code)) {
    GenUnit* flag = GetUnit();
    if (flag == nullptr || id != flag->GetID()) RefreshUnitList();
  }
  Base_UnitListController::UpdateInterface(id, type, code, value);
}

void RewardFlagMemberController::RefreshChildList() {
  ClearUnits();
  ForEachChild(GetUnit(), kMemberList, [this](GenUnit* child) { Insert(child); });
}
