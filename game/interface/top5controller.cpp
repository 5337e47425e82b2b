// The heroes list ("KQ85"), the summary ("KQ40"), and the covering of the
// main frame that they share with the other kingdom lists.
#include <cstdint>

#include "dialogcontroller.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_player.h"
#include "gs_playerstat.h"
#include "obj_list.h"
#include "unitlistpanels.h"
#include "zvdialogdefs.h"
#include "zvfourcc.h"

namespace {

// A panel opened without a unit stands for the local player, one opened on a unit for that unit's
// owner.
int32_t PanelPlayer(GenUnit* unit) {
  return unit != nullptr ? unit->GetPlayer() : GameController::Instance()->GetLocalPlayerNum();
}

// The line chosen in list 5000 as an entry of the units; null when none is
// chosen or the line lies beyond them.
GenUnit* ChosenUnit(DialogView* view, const std::vector<UnitListData>& units) {
  // The line number is used directly as an index, so the list's lines must stand in the same order
  // as the units. The bounds check covers a list that has more lines than there are units.
  const int32_t line = view->SendItemMessage(Base_UnitListController::kItemList, DLGMSG_GET_NEXT_SELECTED, 0, 0);
  if (line < 0 || static_cast<size_t>(line) >= units.size()) return nullptr;
  return units[static_cast<size_t>(line)].unit;
}

// The unit may be null and is passed on as it is, so a panel that uses PanelPlayer settles on the
// same player as the one before it.
void OpenFor(uint32_t dialogID, GenUnit* unit) {
  GameController::Instance()->CreateDialogView(dialogID, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
}

}  // namespace

// ---- Top5Controller

Top5Controller::Top5Controller(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra), mPlayer(PanelPlayer(unit)) {
  StartObserve({static_cast<uint32_t>(GameController::Instance()->GetLocalPlayerNum()), STATE_CHANGE_PLAYER});
}

// This class never changes the count itself, and the base destructor runs only after this body, so
// the last controller still reads 1 here. With two open, the first to close reads 2 and leaves the
// frame covered.
Top5Controller::~Top5Controller() {
  if (_ControllerRefCount == 1) GS_CoverMainFrame(false);
}

void Top5Controller::Init() {
  Base_UnitListController::Init();
  // Only the first controller covers the frame, which matches the single uncovering in the
  // destructor.
  if (_ControllerRefCount == 1) GS_CoverMainFrame(true);
  if (GetView()->FindID(kItemList) != nullptr) GetView()->SendItemMessage(kItemList, DLGMSG_FORCE_ACTIVATE, 1, 0);
}

// The units are cleared before the level is looked up, so a missing level or vehicle list leaves
// an empty list and no stale pointers. The cast is unchecked and relies on the vehicle list
// holding nothing but GenUnits.
void Top5Controller::RefreshChildList() {
  ClearUnits();
  GE_Level* level = GetLevel();
  ObjList* vehicles = level != nullptr ? level->ObjLists()->FindID_Deref(GS_LIST_VEHICLES) : nullptr;
  if (vehicles == nullptr) return;
  for (ObjList::iterator it = vehicles->Begin(); it != vehicles->End(); ++it) {
    auto* unit = static_cast<GenUnit*>(it->object);
    if (unit->GetPlayer() == mPlayer && UnitIsHero(unit)) Insert(unit);
  }
}

// A change that concerns the listed heroes rebuilds the list and ends there. Other notices go to
// StatsWindowController, past the direct base class.
void Top5Controller::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (type == STATE_CHANGE_UNIT &&
      (code == ATTRIB_ExperienceLevel || code == ATTRIB_HP || code == ATTRIB_AIIntentionString)) {
    // A notice can outlive its unit: a gone unit changes nothing here.
    GenUnit* unit = GetLevel() != nullptr ? GetLevel()->FindUnitID(id) : nullptr;
    if (unit == nullptr) return;
    GenUnit* own = GetUnit();
    // The panel's own unit is left out here, so its changes fall through to StatsWindowController
    // below.
    if (unit->GetPlayer() == mPlayer && unit != own) {
      RefreshUnitList();
      return;
    }
  } else if (type == STATE_CHANGE_PLAYER && id == static_cast<uint32_t>(mPlayer) &&
             code == ATTRIB_SC_HERO_COUNT_CHANGED) {
    RefreshUnitList();
    return;
  }
  StatsWindowController::ObjectChanged(id, type, code, value);
}

int32_t Top5Controller::ButtonPressed(int32_t item) {
  switch (item) {
    case kItemHenchmen: OpenFor(ZVMakeID("KQc2"), GetUnit()); return 1;
    case kItemBuildings: OpenFor(ZVMakeID("KQc1"), GetUnit()); return 1;
    case kItemList: {
      // Choosing a hero moves the main view and returns 0, which keeps the list open; the two
      // cases above return 1 once they have asked for another panel.
      GenUnit* hero = ChosenUnit(GetView(), GetUnits());
      if (hero != nullptr && gGameviewControllerInstance != nullptr)
        gGameviewControllerInstance->Center(hero, GameviewController::GAMEVIEW_MAIN);
      return 0;
    }
    default: return Base_UnitListController::ButtonPressed(item);
  }
}

// ---- KingdomBuildingsController: kingdombuildings.cpp

// ---- SummaryChartsController

SummaryChartsController::SummaryChartsController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra), mPlayer(PanelPlayer(unit)) {
  // Counted in the constructor, so that Init reads 1 for the first controller and covers the frame
  // just once.
  ++_ControllerRefCount;
  StartObserve({static_cast<uint32_t>(GameController::Instance()->GetLocalPlayerNum()), STATE_CHANGE_PLAYER});
}

SummaryChartsController::~SummaryChartsController() {
  // This class does its own counting, so it decrements first and compares with 0, where
  // Top5Controller compares with 1.
  if (--_ControllerRefCount == 0) GS_CoverMainFrame(false);
}

void SummaryChartsController::Init() {
  FillList();
  GetView()->AttachScrollBar(kItemScroll, kItemLines, true, false);
  if (_ControllerRefCount == 1) GS_CoverMainFrame(true);
}

// Rebuilds all lines from the local player's statistics. The old lines go first, so without a
// local player the list ends up empty.
void SummaryChartsController::FillList() {
  DialogView* view = GetView();
  while (view->SendItemMessage(kItemLines, DLGMSG_GET_SUBITEM_COUNT, 0, 0) > 0)
    view->SendItemMessage(kItemLines, DLGMSG_REMOVE_SUBITEM, 0, 0);
  GameController* controller = GameController::Instance();
  GS_Player* player = controller->GetLocalPlayer();
  if (player == nullptr) return;
  // Null when there is no level or it is not a GS_Level; it is handed on in that state.
  auto* level = dynamic_cast<GS_Level*>(GetLevel());
  ZVString text;
  for (int32_t type = 0; type < kLineCount; ++type) {
    // Starts each line from an empty string, so a type that writes nothing cannot repeat the line
    // before it.
    text = ZVString();
    GS_PlayerStat_GetString(type, &text, player->GetStats(), *controller, level, player);
    view->InsertSubItem(kItemLines, -1, text);
  }
}

void SummaryChartsController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // Looks at the code alone, not at whose change it is, and still passes the notice on, unlike
  // ObjectChanged, which stops after a refill.
  if (code == ATTRIB_TotalGold || code == ATTRIB_SC_HERO_COUNT_CHANGED) FillList();
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// Refills for a level gained by one of the player's units or for a change of the player's gold.
// Another player's unit falls through to the base, while a unit that no longer exists ends the
// call.
void SummaryChartsController::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (type == STATE_CHANGE_UNIT && code == ATTRIB_ExperienceLevel) {
    GenUnit* unit = GetLevel() != nullptr ? GetLevel()->FindUnitID(id) : nullptr;
    if (unit == nullptr) return;
    if (unit->GetPlayer() == mPlayer) {
      FillList();
      return;
    }
  } else if (type == STATE_CHANGE_PLAYER && id == static_cast<uint32_t>(mPlayer) && code == ATTRIB_TotalGold) {
    FillList();
    return;
  }
  StatsWindowController::ObjectChanged(id, type, code, value);
}

int32_t SummaryChartsController::ButtonPressed(int32_t item) {
  if (item == kItemPalace) {
    OpenFor(ZVMakeID("KQ39"), GetUnit());
    return 1;
  }
  return StatsWindowController::ButtonPressed(item);
}
