// The guardhouse, blacksmith and marketplace panels: the research button
// with its bar, the blacksmith's grades and the marketplace's market day.
#include "researchbuildingcontrollers.h"

#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "gpldispatcherhandle.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_messagefactory.h"
#include "gs_messagemanager.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "researchcontroller.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogscroll.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

// Item numbers these panels look up in their dialog view. They must match the items of the dialogs
// that are opened.
enum : int32_t {
  kItemResearchBar = 4500,
  kItemResearchName = 4501,
  kItemResearch = 8851,
  kItemWeaponPicture = 7004,
  kItemWeaponText = 20,
  kItemArmorPicture = 7005,
  kItemArmorText = 4001,
  kItemMarketDay = 8200,
  kItemMarketBar = 8201,
  kItemMarketCaption = 8826,
};

constexpr int32_t kActionMarketDay = 10;
// CheckUpgrade: the current stage is not built yet.
constexpr int32_t kUpgradeStageUnbuilt = 2;

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// Ticks since a start tick kept in an attribute.
int32_t Since(int32_t start) { return static_cast<int32_t>(gGameSyncTick - static_cast<uint32_t>(start)); }

// Tests the one research bit of the orders still pending for this building, so other pending
// orders do not count as research.
bool ResearchPending(uint32_t buildingID) {
  return (GSMessageManager::Instance()->GetPendingOrderFlags(buildingID) & GS_PENDING_RESEARCH) != 0;
}

// 3 with the level-4 research, 2 with level 3, 1 with level 2, else 0.
int32_t Grade(GSUnit* building, uint32_t level2, uint32_t level3, uint32_t level4) {
  // Tested from the highest down, so the result is the best grade even if a lower attribute is
  // unset: with level 2 and level 4 set the answer is 3.
  if (building->GetAttribDef(level4, 0) != 0) return 3;
  if (building->GetAttribDef(level3, 0) != 0) return 2;
  if (building->GetAttribDef(level2, 0) != 0) return 1;
  return 0;
}

// Shared by all marketplace panels as the full length of the market bar. The constructor fills it
// and ResetMarketDayDuration() clears it.
int32_t sgMarketDayDuration = 0;
// Kept apart from the value, because a duration that evaluates to 0 would otherwise look unread
// and be evaluated for each new panel.
bool sgMarketDayDurationRead = false;

}  // namespace

// ---- the research part

void Base_ResearchedBuildingController::Init() {
  RefreshResearchButton();
  Base_BuildingController::Init();
}

// Picks one state from the top down: order pending, nothing to research now, research running,
// building damaged, ready. Each branch returns and sets the visibility of bar, name and button
// itself, because the controls still stand as the previous state left them. A new state has to set
// all three as well.
void Base_ResearchedBuildingController::RefreshResearchButton() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  ZVString reasonText;
  // The return code is what counts here; the reason text is filled in but not shown.
  const int32_t reason = building->CheckUpgrade(reasonText);

  // The research command is on its way: an empty bar until it executes.
  if (ResearchPending(building->GetID())) {
    // This has to come before the attribute tests. They know nothing of the order, so they could
    // offer the button again for a research already sent.
    SetBar(view, kItemResearchBar, 0, 0);
    view->ShowControl(kItemResearchBar, 1);
    view->ShowControl(kItemResearchName, 0);
    view->ShowControl(kItemResearch, 0);
    return;
  }
  // Nonzero while the building has research left to do.
  const int32_t open = building->GetAttribDef(ATTRIB_ResearchNotCompleted, 0);
  BuildingDesc* desc = building->GetGSBuildingDesc();
  // The button keeps its place while there is research left or the building can still be upgraded.
  // With nothing open and upgradeTo nonzero it stays visible but greyed; with both zero it
  // disappears.
  const bool offered = open != 0 || (desc != nullptr && desc->upgradeTo != 0);

  // Three separate reasons block research: the stage is unbuilt by CheckUpgrade's answer, nothing
  // is open, or the stage attribute is still 0.
  if (reason == kUpgradeStageUnbuilt || open == 0 || building->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0) {
    view->ShowControl(kItemResearchBar, 0);
    view->ShowControl(kItemResearchName, 0);
    view->ShowControl(kItemResearch, offered ? 1 : 0);
    // DLGMSG_DISABLE takes 1 to grey an item and 0 to enable it again.
    if (offered) view->SendItemMessage(kItemResearch, DLGMSG_DISABLE, 1, 0);
    return;
  }

  // One attribute does two jobs: nonzero says that a research is running, and its value is the
  // full length of the bar in ticks.
  const int32_t length = building->GetAttribDef(ATTRIB_ButtonDelayTime, 0);
  if (length != 0) {
    view->ShowControl(kItemResearch, 0);
    const int32_t item = building->GetAttribDef(ATTRIB_CurrentResearchItem, 0);
    const RESEARCH_ENTRY* entry = ResearchController::GetResearchEntry(static_cast<uint32_t>(item));
    // A research the table does not know is still shown running, unnamed.
    const ZVString name = entry != nullptr ? InGameString(entry->nameString) : ZVString();
    view->SetItemText(kItemResearchName, GS_FormatString(InGameString(215), {name}));
    view->ShowControl(kItemResearchName, 1);
    // With a start tick of 1000, a length of 400 and the game at tick 1100, the bar gets 100 of
    // 400. Since() subtracts unsigned, so the result stays right when the tick counter wraps.
    SetBar(view, kItemResearchBar, Since(building->GetAttribDef(ATTRIB_ButtonStartTime, 0)), length);
    view->ShowControl(kItemResearchBar, 1);
    view->SendItemMessage(kItemResearchBar, DLGMSG_INVALIDATE, 0, 0);
    return;
  }

  view->ShowControl(kItemResearchBar, 0);
  view->ShowControl(kItemResearchName, 0);
  view->ShowControl(kItemResearch, 1);
  // A damaged building shows its button greyed, and GetTooltip() gives the damage as the reason.
  if (building->IsDamaged()) {
    if (offered) view->SendItemMessage(kItemResearch, DLGMSG_DISABLE, 1, 0);
    else view->ShowControl(kItemResearch, 0);
    return;
  }
  view->SetItemText(kItemResearch, InGameString(187));
  // Enabled explicitly, since an earlier refresh may have greyed the same button for damage or an
  // unbuilt stage.
  view->SendItemMessage(kItemResearch, DLGMSG_DISABLE, 0, 0);
  if (ZVDialogItem* button = view->FindID(kItemResearch)) button->Activate();
}

// The base class answers first, and its text is replaced only for the research button and only if
// it had a tooltip at all. Damage is tested before the disabled state because a damaged building's
// button is disabled too, and would otherwise get the general text.
int32_t Base_ResearchedBuildingController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = Base_BuildingController::GetTooltip(item, subItem, text);
  if (answer == 0 || item != kItemResearch) return answer;
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building != nullptr && building->IsDamaged()) text = InGameString(243);
  else if (view != nullptr && view->FindID(item)->IsDisabled()) text = InGameString(188);
  return answer;
}

// The guardhouse, blacksmith and marketplace take the research button themselves while they have a
// building. A press that still arrives here redraws the two buttons and sends no order.
int32_t Base_ResearchedBuildingController::ButtonPressed(int32_t item) {
  if (item != kItemResearch) return Base_BuildingController::ButtonPressed(item);
  RefreshUpgradeButton();
  RefreshResearchButton();
  return 0;
}

// The code names the attribute that changed. Controls that depend on it are redrawn first, then
// the change goes on to the base class in every case, so a derived panel must forward it too.
void Base_ResearchedBuildingController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  switch (code) {
    // Hit points decide whether the building is damaged, and the delay time whether a research is
    // running. Both buttons are refreshed for either.
    case ATTRIB_HP:
    case ATTRIB_ButtonDelayTime:
      RefreshUpgradeButton();
      RefreshResearchButton();
      break;
    case ATTRIB_FirstStageBuilt:
    case ATTRIB_CurrentStageBuilt: RefreshResearchButton(); break;
    // The bar moves with the game tick and not with an attribute, so it is redrawn each frame
    // tick, but only while a research is running.
    case ATTRIB_SC_FRAME_TICK: {
      GSUnit* building = Building();
      if (building != nullptr && building->GetAttribDef(ATTRIB_ButtonDelayTime, 0) != 0) RefreshResearchButton();
      break;
    }
    default: break;
  }
  Base_BuildingController::UpdateInterface(id, type, code, value);
}

// ---- the guardhouse

void GuardhouseController::Init() { Base_ResearchedBuildingController::Init(); }

int32_t GuardhouseController::ButtonPressed(int32_t item) {
  // Opens the research dialog for this building. Without a building the press goes to the base
  // class, which only redraws.
  if (item == kItemResearch && Building() != nullptr) return OpenForBuilding(ZVMakeID("KQa1"));
  return Base_ResearchedBuildingController::ButtonPressed(item);
}

void GuardhouseController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  Base_ResearchedBuildingController::UpdateInterface(id, type, code, value);
}

// ---- the blacksmith

void BlacksmithController::Init() {
  UpdateWhatsBeingBuilt();
  Base_ResearchedBuildingController::Init();
}

// Shows the finished weapon and armor grades, not work in progress: it reads the completion
// attributes that the research table names for items 5000 to 5005.
void BlacksmithController::UpdateWhatsBeingBuilt() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  // Grade 0 hides picture and text. Any other grade selects the image part of the same number and
  // goes into the text, so weapon level 3 gives grade 2 and image part 2.
  const auto show = [view](int32_t grade, int32_t picture, int32_t text) {
    view->ShowControl(picture, grade != 0 ? 1 : 0);
    view->ShowControl(text, grade != 0 ? 1 : 0);
    if (grade == 0) return;
    view->SendItemMessage(picture, DLGMSG_SET_IMAGE_PART, 0, static_cast<uintptr_t>(grade));
    view->SetItemText(text, GS_FormatString(InGameString(191), {grade}));
  };
  show(Grade(building, ATTRIB_ResearchWeaponLevel_2, ATTRIB_ResearchWeaponLevel_3, ATTRIB_ResearchWeaponLevel_4),
       kItemWeaponPicture, kItemWeaponText);
  show(Grade(building, ATTRIB_ResearchArmorLevel_2, ATTRIB_ResearchArmorLevel_3, ATTRIB_ResearchArmorLevel_4),
       kItemArmorPicture, kItemArmorText);
}

int32_t BlacksmithController::ButtonPressed(int32_t item) {
  if (item == kItemResearch && Building() != nullptr) return OpenForBuilding(ZVMakeID("KQ99"));
  return Base_ResearchedBuildingController::ButtonPressed(item);
}

void BlacksmithController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // A finished weapon or armor research sets one of these six attributes, and that is the moment
  // the displayed grades can change.
  switch (code) {
    case ATTRIB_ResearchWeaponLevel_2:
    case ATTRIB_ResearchWeaponLevel_3:
    case ATTRIB_ResearchWeaponLevel_4:
    case ATTRIB_ResearchArmorLevel_2:
    case ATTRIB_ResearchArmorLevel_3:
    case ATTRIB_ResearchArmorLevel_4: UpdateWhatsBeingBuilt(); break;
    default: break;
  }
  Base_ResearchedBuildingController::UpdateInterface(id, type, code, value);
}

// ---- the marketplace

MarketplaceController::MarketplaceController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_ResearchedBuildingController(view, unit, extra) {
  // The script constant is evaluated by the first marketplace panel; later ones reuse the value.
  if (sgMarketDayDurationRead) return;
  sgMarketDayDuration = GplExpressionHandle(ZVString("#Market_Day_Duration")).GetIntegerResult();
  sgMarketDayDurationRead = true;
}

// Makes the next panel constructed evaluate the constant again. The flag has to be cleared with
// the value, or the duration would stay 0.
void MarketplaceController::ResetMarketDayDuration() {
  sgMarketDayDuration = 0;
  sgMarketDayDurationRead = false;
}

void MarketplaceController::Init() {
  RefreshMarketDayButton();
  Base_ResearchedBuildingController::Init();
}

// Three states: an unbuilt marketplace hides everything, a running market day shows bar and
// caption in place of the button, and otherwise the button shows once its research is done.
void MarketplaceController::RefreshMarketDayButton() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  if (building->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) {
    for (int32_t item : {kItemMarketBar, kItemMarketCaption, kItemMarketDay}) view->ShowControl(item, 0);
    return;
  }
  // Holds the tick at which the market day started; 0 means that none is running.
  const int32_t start = building->GetAttribDef(ATTRIB_MarketTime, 0);
  if (start != 0) {
    // A start at tick 2000 seen at tick 2300 fills 300 of the shared duration.
    SetBar(view, kItemMarketBar, Since(start), sgMarketDayDuration);
    view->SendItemMessage(kItemMarketBar, DLGMSG_INVALIDATE, 0, 0);
    view->ShowControl(kItemMarketBar, 1);
    view->ShowControl(kItemMarketCaption, 1);
    view->ShowControl(kItemMarketDay, 0);
    return;
  }
  view->ShowControl(kItemMarketBar, 0);
  view->ShowControl(kItemMarketCaption, 0);
  // This is the completion attribute of research item 5040, so finishing that research brings the
  // button up.
  view->ShowControl(kItemMarketDay, building->GetAttribDef(ATTRIB_ResearchMarketDay, 0) != 0 ? 1 : 0);
}

// Sends the order and leaves the panel as it is. The bar replaces the button when the change of
// ATTRIB_MarketTime reaches UpdateInterface().
void MarketplaceController::MarketDay() {
  GSUnit* building = Building();
  if (building == nullptr) return;
  SendGuildAction(kActionMarketDay, static_cast<int32_t>(building->GetID()), ZVPoint{0, 0});
}

int32_t MarketplaceController::ButtonPressed(int32_t item) {
  // Tested ahead of the switch so that both marketplace buttons can rely on a building.
  if (Building() == nullptr) return Base_ResearchedBuildingController::ButtonPressed(item);
  switch (item) {
    case kItemMarketDay:
      MarketDay();
      return 0;
    case kItemResearch: return OpenForBuilding(ZVMakeID("KQa3"));
    default: return Base_ResearchedBuildingController::ButtonPressed(item);
  }
}

void MarketplaceController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  switch (code) {
    case ATTRIB_SC_FRAME_TICK: {
      GSUnit* building = Building();
      // The market bar needs a redraw per tick only while a market day runs. The base class gets
      // the same tick below and moves the research bar, so both can run at once.
      if (building != nullptr && building->GetAttribDef(ATTRIB_MarketTime, 0) != 0) RefreshMarketDayButton();
      break;
    }
    case ATTRIB_MarketTime:
    case ATTRIB_ResearchMarketDay: RefreshMarketDayButton(); break;
    default: break;
  }
  Base_ResearchedBuildingController::UpdateInterface(id, type, code, value);
}
