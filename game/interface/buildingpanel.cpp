// The building panel base: cover, upgrade, level, owner, lists, help, the
// tax and repair switches, and the upgrade price the upgrade check shows.
#include "buildingcontrollers.h"

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_level.h"
#include "ge_player.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_upgradeservices.h"
#include "gsnetworkdata.h"
#include "interfacefactory.h"
#include "zvdialogdefs.h"
#include "zvdialogscroll.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvttipmanager.h"

namespace {

// Item numbers by which the view addresses single controls. The guild panel declares the recruit
// and spell skill numbers again for itself, so a change to either value has to be made in both
// places. Recruit is used here only to explain a disabled button in GetTooltip.
enum : int32_t {
  kItemLevel = 7720,
  kItemDestroy = 8002,
  kItemTurnPage = 8004,
  kItemUpgrade = 8007,
  kItemRecruit = 8008,
  kItemSpellSkill = 8009,
  kItemUpgradeCost = 8015,
  kItemMembers = 8018,
  kItemVisitors = 8021,
  kItemQuickTax = 8024,
  kItemTax = 8025,
  kItemQuickRepair = 8026,
  kItemRepair = 8027,
  kItemHelp = 8029,
  kItemOwner = 8030,
};

// Guild actions the switches send.
enum : int32_t { kActionTax = 6, kActionQuickTax = 7, kActionRepair = 8, kActionQuickRepair = 9 };

// The monsters' player, whose buildings name no owner.
constexpr int32_t kMonsterPlayer = 7;
// Description category whose buildings have no tax switches.
constexpr int32_t kNoTaxCategory = 3;

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// Closes the cover when it is a registered dialog; one opened elsewhere
// and not registered is not ours to close.
void CloseCoverDialog() {
  GameController* c = GameController::Instance();
  if (gpTheCoverDialog != nullptr && c->GetDialogController(gpTheCoverDialog) != nullptr)
    c->DeleteDialog(gpTheCoverDialog);
}

}  // namespace

// Prices the next stage by its type, desc->upgradeTo, and for the local player, not for the
// building's owner. The cost is zeroed first, so the caller holds a defined value whatever
// FigureCost does with it.
void GetUpgradeCost(GenUnit* building, int32_t* cost) {
  *cost = 0;
  auto* unit = dynamic_cast<GSUnit*>(building);
  BuildingDesc* desc = unit != nullptr ? unit->GetGSBuildingDesc() : nullptr;
  // Asked only after the upgrade check found a next stage.
  if (desc == nullptr || desc->upgradeTo == 0) debugfail(89, "base_buildingcontroller");
  FigureCost(GameController::Instance()->GetLocalPlayerNum(), static_cast<int32_t>(desc->upgradeTo), cost, 1, true);
}

// ---- construction

Base_BuildingController::Base_BuildingController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  // Watching the local player brings changes of the treasury to UpdateInterface, where
  // ATTRIB_TotalGold redraws the upgrade price. A negative number is skipped, because the cast to
  // unsigned would turn it into a huge id.
  const int32_t local = LocalPlayerNum();
  if (local >= 0) StartObserve({static_cast<uint32_t>(local), STATE_CHANGE_PLAYER});
}

// The cover that RefreshConstructionButton opened belongs to this panel's building, so it goes
// when the panel goes.
Base_BuildingController::~Base_BuildingController() { CloseCoverDialog(); }

// Draws each part once from the building's present state, since UpdateInterface redraws only in
// answer to a change. The guild panel refreshes its own controls first and then calls this.
void Base_BuildingController::Init() {
  RefreshConstructionButton();
  RefreshUpgradeButton();
  RefreshTurnPageButton();
  RefreshSpellSkillButton();
  RefreshRevenueField();
  RefreshRevenueButton();
  RefreshRepairButton();
  RefreshTitleBar();
  RefreshOwnerField();
  RefreshVisitorButton();
  StatsWindowController::Init();
}

// ---- helpers

GSUnit* Base_BuildingController::Building() const { return dynamic_cast<GSUnit*>(GetUnit()); }

// Null when there is no level or it is of another class, so callers test the result. The guild's
// recruit button, for one, then treats no unit type as disabled.
GS_Level* Base_BuildingController::GameLevel() const { return dynamic_cast<GS_Level*>(GetLevel()); }

int32_t Base_BuildingController::LocalPlayerNum() const { return GameController::Instance()->GetLocalPlayerNum(); }

// Gold of the local player, whoever owns the building. Without a level, a local player number or a
// player object the answer is 0, so each price above 0 then counts as too high.
int32_t Base_BuildingController::LocalTreasury() const {
  GE_Level* level = GetLevel();
  const int32_t local = LocalPlayerNum();
  GE_Player* player = level != nullptr && local >= 0 ? level->GetPlayer(local) : nullptr;
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : 0;
}

// Opens the dialog on the same unit as this panel. The fixed 1 becomes the answer of
// ButtonPressed, while presses that only send a command answer 0.
int32_t Base_BuildingController::OpenForBuilding(uint32_t dialogID) {
  GameController::Instance()->CreateDialogView(dialogID, GetUnit(), DialogViewManager::CREATE_VIEW_NORMAL, 0);
  return 1;
}

// The literal is in two pieces because a hex escape swallows each hex digit that follows it:
// written as one, the F and 0 characters would become part of the \x01 escape instead of text.
const char* Base_BuildingController::RedText() { return "\x01" "FF0000"; }

// The colour prefix has to stand before the digits: a red 250 is the byte 1, then FF0000, then
// 250. A plain price has no prefix at all.
ZVString Base_BuildingController::PriceText(int32_t cost, bool red) {
  ZVString text(red ? RedText() : "");
  text.append(GS_FormatString(ZVString("%d"), {cost}));
  return text;
}

// The mask names the three fields that are filled in. The structure is a local whose address
// travels as an integer, so it is valid only while SendItemMessage runs.
void Base_BuildingController::SetBar(DialogView* view, int32_t item, int32_t value, int32_t maximum) {
  SMScrollBarInfo info;
  info.mask = SMScrollBarInfo::kPosition | SMScrollBarInfo::kMinimum | SMScrollBarInfo::kMaximum;
  info.position = value;
  info.minimum = 0;
  info.maximum = maximum;
  view->SendItemMessage(item, DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
}

// ---- refreshes

int32_t Base_BuildingController::GetBuildingLevel() {
  GSUnit* building = Building();
  if (building == nullptr) return 1;
  // The top byte of the description id is a character that gives the stage: '2' and '3' count as
  // such and everything else as 1. A stage that is not yet built takes one off, so an id starting
  // with '2' is level 1 until ATTRIB_CurrentStageBuilt is set, and a first stage under
  // construction is level 0.
  const char digit = static_cast<char>(building->GetDescID() >> 24);
  const int32_t level = digit == '2' ? 2 : digit == '3' ? 3 : 1;
  return building->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0 ? level - 1 : level;
}

void Base_BuildingController::RefreshConstructionButton() {
  GSUnit* building = Building();
  if (building == nullptr) return;
  if (building->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) {
    // This refresh runs again on many notices, so the test keeps a second cover from opening over
    // the first.
    if (gpTheCoverDialog == nullptr)
      GameController::Instance()->CreateDialogView(ZVMakeID("KQb9"), building, DialogViewManager::CREATE_VIEW_NORMAL,
                                                   0);
  } else {
    CloseCoverDialog();
  }
}

void Base_BuildingController::RefreshUpgradeButton() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  // Before the first stage stands neither the button nor its price is shown, and CheckUpgrade is
  // not asked.
  if (building->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) {
    view->ShowControl(kItemUpgrade, 0);
    view->ShowControl(kItemUpgradeCost, 0);
    return;
  }
  const int32_t level = GetBuildingLevel();
  ZVString reasonText;
  // One call gives both the code and the label text. Code 0 enables the button and shows a price;
  // every other code disables it and hides the price.
  const int32_t reason = building->CheckUpgrade(reasonText);
  view->ShowControl(kItemUpgrade, 1);
  view->SendItemMessage(kItemUpgrade, DLGMSG_DISABLE, reason != 0 ? 1 : 0, 0);
  // Code 3 is shown as a picture alone, so the label is emptied instead of taking the reason text.
  if (reason == 3) {
    view->SendItemMessage(kItemUpgrade, DLGMSG_SET_IMAGE_ID, static_cast<int32_t>(ZVMakeID("INBb")), 1);
    view->SendItemMessage(kItemUpgrade, DLGMSG_SET_IMAGE_PART, 0, 1013);
    view->SetItemText(kItemUpgrade, "");
  } else {
    // The reason text is itself a format that receives the next level: a finished level 1 building
    // passes 2. This holds for code 0 as well, where the text labels the enabled button.
    view->SetItemText(kItemUpgrade, GS_FormatString(reasonText, {level + 1}));
  }
  view->SetItemText(kItemLevel, GS_FormatString(ZVString("%d"), {level}));
  if (reason == 0) {
    int32_t cost = 0;
    GetUpgradeCost(building, &cost);
    // The price turns red only when it exceeds the treasury: with 500 gold, 500 stays plain and
    // 501 is red. The colour does not disable the button; that was settled by the code above.
    ZVString text(cost > LocalTreasury() ? RedText() : "");
    text.append(GS_FormatString(ZVString("%d"), {cost}));
    view->SetItemText(kItemUpgradeCost, text);
    view->ShowControl(kItemUpgradeCost, 1);
  } else {
    view->ShowControl(kItemUpgradeCost, 0);
  }
}

void Base_BuildingController::RefreshTurnPageButton() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  // The page can be turned only if the first stage stands and there is somebody to list, visitor
  // or member. Otherwise the button stays visible but disabled, with another label.
  const bool open = building->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0 && (HasVisitors() || HasMembers());
  view->SetItemText(kItemTurnPage, InGameString(open ? 231 : 232));
  view->SendItemMessage(kItemTurnPage, DLGMSG_DISABLE, open ? 0 : 1, 0);
}

void Base_BuildingController::RefreshSpellSkillButton() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  view->ShowControl(kItemSpellSkill, building->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0 ? 1 : 0);
}

// The button is disabled, not hidden, when nobody is inside, so GetTooltip can still explain why.
void Base_BuildingController::RefreshVisitorButton() {
  DialogView* view = GetView();
  if (Building() == nullptr || view == nullptr) return;
  const bool visitors = HasVisitors();
  view->SendItemMessage(kItemVisitors, DLGMSG_DISABLE, visitors ? 0 : 1, 0);
  view->SetItemText(kItemVisitors, InGameString(visitors ? 229 : 230));
}

void Base_BuildingController::RefreshOwnerField() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  const int32_t owner = building->GetPlayer();
  // Only another player's building shows a name. The local player's own, the monsters' and those
  // with owner -1 hide the field.
  if (owner != LocalPlayerNum() && owner != kMonsterPlayer && owner != -1) {
    const ZVString name = GSNetworkData::Instance()->GetPlayerName(owner);
    view->SetItemText(kItemOwner, GS_FormatString(InGameString(84), {name}));
    view->ShowControl(kItemOwner, 1);
  } else {
    view->ShowControl(kItemOwner, 0);
  }
  // Outside the branches on purpose of both cases: the overlay is refreshed whether or not a name
  // is shown.
  RefreshPlayerColorOverlay();
}

void Base_BuildingController::RefreshRevenueButton() {
  // The switches' tooltips depend on their ticks, so a tip already on show could be out of date
  // once they change. This happens before the null tests and so even without a building.
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Clear();
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  BuildingDesc* desc = building->GetGSBuildingDesc();
  if (desc != nullptr && desc->revenueKind == kNoTaxCategory) {
    // Both ticks are cleared along with the hiding, so no hidden switch keeps an old tick.
    for (int32_t item : {kItemTax, kItemQuickTax}) {
      view->ShowControl(item, 0);
      view->SendItemMessage(item, DLGMSG_SET_CHECK, 0, 0);
    }
    return;
  }
  const bool taxed = building->GetAttribDef(ATTRIB_IsTaxed, 0) != 0;
  // The full tax wins over the quick one: if both attributes are set, only kItemTax is ticked, so
  // the two switches never appear ticked together.
  const bool quick = !taxed && building->GetAttribDef(ATTRIB_QuickTax, 0) != 0;
  view->ShowControl(kItemTax, 1);
  view->ShowControl(kItemQuickTax, 1);
  view->SendItemMessage(kItemTax, DLGMSG_SET_CHECK, taxed ? 1 : 0, 0);
  view->SendItemMessage(kItemQuickTax, DLGMSG_SET_CHECK, quick ? 1 : 0, 0);
}

// Works as RefreshRevenueButton does, but the switches are hidden by an unbuilt first stage and
// not by the description's category. A full repair hides the tick of a quick one.
void Base_BuildingController::RefreshRepairButton() {
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Clear();
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  if (building->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) {
    for (int32_t item : {kItemRepair, kItemQuickRepair}) {
      view->ShowControl(item, 0);
      view->SendItemMessage(item, DLGMSG_SET_CHECK, 0, 0);
    }
    return;
  }
  const bool repaired = building->GetAttribDef(ATTRIB_IsRepaired, 0) != 0;
  const bool quick = !repaired && building->GetAttribDef(ATTRIB_QuickRepair, 0) != 0;
  view->ShowControl(kItemRepair, 1);
  view->ShowControl(kItemQuickRepair, 1);
  view->SendItemMessage(kItemRepair, DLGMSG_SET_CHECK, repaired ? 1 : 0, 0);
  view->SendItemMessage(kItemQuickRepair, DLGMSG_SET_CHECK, quick ? 1 : 0, 0);
}

// ---- the player's side

int32_t Base_BuildingController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = StatsWindowController::GetTooltip(item, subItem, text);
  DialogView* view = GetView();
  DialogItem* found = view != nullptr ? view->FindID(item) : nullptr;
  if (found == nullptr) debugfail(458, "base_buildingcontroller");
  // The building writes the upgrade tooltip itself. This comes before the test of the base answer,
  // so the tip can appear even where the base class has none.
  if (item == kItemUpgrade) {
    GSUnit* building = Building();
    return building != nullptr ? building->GetUpgradeTooltip(text) : answer;
  }
  // With no base tooltip there is nothing to replace. Below, an enabled button keeps the base text
  // and a disabled one gets its reason, while the four switches take their text from the tick.
  if (answer == 0) return 0;
  const bool disabled = found->IsDisabled();
  const bool ticked = view->SendItemMessage(item, DLGMSG_GET_CHECK, 0, 0) != 0;
  switch (item) {
    case kItemTurnPage:
      if (disabled) text = InGameString(271);
      break;
    case kItemRecruit:
      if (disabled) text = InGameString(270);
      break;
    case kItemVisitors:
      if (disabled) text = InGameString(269);
      break;
    // The tick picks between neighbouring strings: 252 when clear, 253 when set. The next three
    // switches follow the same pattern.
    case kItemTax: text = InGameString(ticked ? 253 : 252); break;
    case kItemQuickTax: text = InGameString(ticked ? 255 : 254); break;
    case kItemRepair: text = InGameString(ticked ? 257 : 256); break;
    case kItemQuickRepair: text = InGameString(ticked ? 259 : 258); break;
    default: break;
  }
  return answer;
}

int32_t Base_BuildingController::ButtonPressed(int32_t item) {
  GSUnit* building = Building();
  if (building == nullptr) return StatsWindowController::ButtonPressed(item);
  // The four switches only send a request and leave their ticks alone. The tick moves when the
  // attribute changes and UpdateInterface runs RefreshRevenueButton or RefreshRepairButton.
  const auto guildAction = [building](int32_t action) {
    SendGuildAction(action, static_cast<int32_t>(building->GetID()), ZVPoint{0, 0});
    return 0;
  };
  switch (item) {
    case kItemDestroy: return OpenForBuilding(ZVMakeID("KQ62"));
    case kItemTurnPage:
    case kItemMembers: return OpenForBuilding(ZVMakeID("KQd1"));
    case kItemUpgrade:
      SendUpgradeBuilding(GetLevel(), building, 0);
      return 0;
    case kItemVisitors: return OpenForBuilding(ZVMakeID("KQ91"));
    case kItemQuickTax: return guildAction(kActionQuickTax);
    case kItemTax: return guildAction(kActionTax);
    case kItemQuickRepair: return guildAction(kActionQuickRepair);
    case kItemRepair: return guildAction(kActionRepair);
    case kItemHelp: return OpenForBuilding(ZVMakeID("KQ95"));
    default: return StatsWindowController::ButtonPressed(item);
  }
}

void Base_BuildingController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // The refreshes that follow the state of the building as a whole, above all whether its first
  // stage stands. They are grouped so that the notices below cannot leave one of them behind.
  const auto standing = [this] {
    RefreshConstructionButton();
    RefreshTurnPageButton();
    RefreshSpellSkillButton();
    RefreshUpgradeButton();
    RefreshRevenueButton();
    RefreshRepairButton();
  };
  switch (code) {
    case ATTRIB_SC_BLDG_TYPES_CHANGED:
    case ATTRIB_HP:
    case ATTRIB_CurrentStageBuilt:
      RefreshUpgradeButton();
      RefreshOwnerField();
      break;
    // Somebody entering or leaving changes the answer of HasVisitors, on which both the visitor
    // and the turn page buttons depend.
    case ATTRIB_SC_UNIT_ENTERED:
    case ATTRIB_SC_UNIT_EXITED:
      RefreshVisitorButton();
      RefreshTurnPageButton();
      standing();
      break;
    case ATTRIB_SC_CHILD_CREATED:
    case ATTRIB_SC_CHILD_DESTROYED:
      RefreshTurnPageButton();
      standing();
      break;
    case ATTRIB_FirstStageBuilt: standing(); break;
    case ATTRIB_Gold: RefreshRevenueField(); break;
    // This notice comes from the local player watched since the constructor; the price's colour
    // depends on that treasury.
    case ATTRIB_TotalGold: RefreshUpgradeButton(); break;
    case ATTRIB_IsTaxed:
    case ATTRIB_QuickTax: RefreshRevenueButton(); break;
    case ATTRIB_IsRepaired:
    case ATTRIB_QuickRepair: RefreshRepairButton(); break;
    default: break;
  }
  // The base class sees each notice, including those handled above.
  StatsWindowController::UpdateInterface(id, type, code, value);
}
