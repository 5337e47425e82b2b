// The reward settings panel and the panel of a placed reward flag.
#include "rewardcontrollers.h"

#include <algorithm>
#include <cstdint>

#include "alterattributemessage.h"
#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gsnetworkdata.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

// Two dialogs share this list, and some numbers occur in both with different meanings: 5000 raises
// the explore reward in one and removes the flag in the other. A number is meaningful only
// together with its panel.
enum : int32_t {
  // the settings panel
  kItemAttackMinus = 10,
  kItemAttackPlus = 11,
  kItemAttackAmount = 8,
  kItemExplorePlus = 5000,
  kItemExploreMinus = 5001,
  kItemExploreAmount = 5004,
  kItemArmAttack = 5002,
  kItemArmExplore = 5003,
  kItemBack = 8013,
  // the flag panel
  kItemReward = 5004,
  kItemSeekers = 8019,
  kItemSeekersList = 8995,
  kItemRaise = 5003,
  kItemTarget = 8888,
  kItemOwner = 8014,
  kItemRemove = 5000,
  kItemHelp = 8029,
};

// A flag's seekers.
constexpr uint32_t kSeekerList = 100;

// Cursor types for placing the two kinds of flag. They are also compared with the active view's
// cursor to tell whether one is armed.
const uint32_t kAttackCursor = ZVMakeID("Fl00");
const uint32_t kExploreCursor = ZVMakeID("Fl01");

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

GSGameView* ActiveGameView() {
  return gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->GetActive() : nullptr;
}

// The amount travels with the cursor type, so a changed reward has to be set here again while its
// cursor is armed.
void SetCursor(uint32_t type, int32_t cost) {
  if (gGameviewControllerInstance != nullptr) gGameviewControllerInstance->SetRegularViewsCursorType(type, cost);
}

// The treasury of the level's player of that number; 0 without one.
int32_t Treasury(GE_Level* level, int32_t player) {
  GE_Player* p = level != nullptr && player >= 0 ? level->GetPlayer(player) : nullptr;
  return p != nullptr ? p->Balance(ATTRIB_TotalGold) : 0;
}

int32_t LocalPlayerNum() { return GameController::Instance()->GetLocalPlayerNum(); }

// A step of the reward that saturates instead of wrapping.
int32_t Stepped(int32_t reward, int64_t delta) {
  // The sum is formed in 64 bits before it is limited: 2147483640 plus 50 gives 2147483647 and not
  // a negative number.
  return static_cast<int32_t>(std::clamp<int64_t>(reward + delta, INT32_MIN, INT32_MAX));
}

// The step as a divisor: never below 1, whatever was set.
int32_t Step() { return std::max<int32_t>(gRewardDelta, 1); }

// Holds one reward within the treasury t, a whole number of steps.
void Clamp(int32_t& reward, int32_t t, int32_t step) {
  // Replaced before the treasury test, so that this value is limited too: with a step of 50 and a
  // treasury of 30, a reward of -5 becomes 50 and then 0.
  if (reward < 0) reward = step;
  // Rounds down to the whole steps the treasury holds: 130 gold and a step of 50 turn a reward of
  // 200 into 100. A negative treasury counts as 0, since dividing it would give a negative reward.
  if (t < sgDefaultReward || t < reward) reward = step * (std::max(t, 0) / step);
}

// The data is read as press information only after the message test, because other messages may
// carry something else in it. The tests must keep this order.
bool IsHeldPress(int32_t message, uintptr_t data) {
  const auto* press = reinterpret_cast<const ZVDialogPressInfo*>(data);
  return message == DLGMSG_HIT && press != nullptr && (press->buttons & ZVDialogPressInfo::kHeld) != 0;
}

}  // namespace

// ---- reward settings

Reward1Controller::Reward1Controller(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  // Watches the local player's gold, which limits both rewards.
  const int32_t local = LocalPlayerNum();
  if (local >= 0) StartObserve({static_cast<uint32_t>(local), STATE_CHANGE_PLAYER});
}

void Reward1Controller::Init() {
  // Runs before the view test, because it also corrects the shared rewards, which matter without a
  // view.
  RefreshCostControls();
  DialogView* view = GetView();
  if (view == nullptr) return;
  // All four step buttons get the same window procedure, so that holding one down repeats its
  // step.
  for (int32_t item : {kItemAttackPlus, kItemAttackMinus, kItemExplorePlus, kItemExploreMinus})
    view->SendItemMessage(item, DLGMSG_SET_USER_PROC, 0,
                          reinterpret_cast<uintptr_t>(&Reward1Controller::RewardButton_ProcessWindowEvent));
}

// Limits the two global rewards first and then draws from them. It therefore changes what later
// flags are worth, not just the display.
void Reward1Controller::RefreshCostControls() {
  const int32_t t = Treasury(GetLevel(), LocalPlayerNum());
  const int32_t step = Step();
  Clamp(gExploreReward, t, step);
  Clamp(gAttackReward, t, step);
  DialogView* view = GetView();
  if (view == nullptr) return;
  // Plus shows only if one more step still fits: with 500 gold and a step of 50 it shows at 450
  // and is gone at 500. The 64-bit sum cannot wrap for a large reward.
  const auto fits = [t, step](int32_t reward) { return int64_t{reward} + step <= t; };
  view->ShowControl(kItemExplorePlus, fits(gExploreReward) ? 1 : 0);
  view->ShowControl(kItemAttackPlus, fits(gAttackReward) ? 1 : 0);
  // Minus needs a full step left, so a press of a visible button cannot take the reward below 0.
  view->ShowControl(kItemExploreMinus, gExploreReward >= step ? 1 : 0);
  view->ShowControl(kItemAttackMinus, gAttackReward >= step ? 1 : 0);
  view->SetItemTextToInt(kItemExploreAmount, gExploreReward, 0);
  view->SetItemTextToInt(kItemAttackAmount, gAttackReward, 0);
}

int32_t Reward1Controller::ButtonPressed(int32_t item) {
  GSGameView* active = ActiveGameView();
  // Read once for both kinds of reward; 0 stands for no active view and matches neither flag
  // cursor.
  const uint32_t cursor = active != nullptr ? active->GetCursorType() : 0;
  switch (item) {
    case kItemAttackMinus:
    case kItemAttackPlus:
      // Step, refresh, cursor, in that order: the refresh may cut the new amount to the treasury,
      // and the cursor must carry the limited value.
      gAttackReward = Stepped(gAttackReward, item == kItemAttackPlus ? Step() : -int64_t{Step()});
      RefreshCostControls();
      // An armed cursor is updated, but changing an amount does not arm one by itself. That is
      // left to the two arm buttons.
      if (cursor == kAttackCursor) SetCursor(kAttackCursor, gAttackReward);
      return 0;
    case kItemExplorePlus:
    case kItemExploreMinus:
      gExploreReward = Stepped(gExploreReward, item == kItemExplorePlus ? Step() : -int64_t{Step()});
      RefreshCostControls();
      if (cursor == kExploreCursor) SetCursor(kExploreCursor, gExploreReward);
      return 0;
    case kItemArmAttack: SetCursor(kAttackCursor, gAttackReward); return 0;
    case kItemArmExplore: SetCursor(kExploreCursor, gExploreReward); return 0;
    case kItemBack:
      // Leaving the panel replaces the cursor, so no flag cursor stays armed behind the building's
      // view.
      SetCursor(ZVMakeID("Sele"), 0);
      if (DialogView* view = GetView()) view->Invalidate();
      GameController::Instance()->CreateDialogView(GetUnit());
      return 1;
    default: return StatsWindowController::ButtonPressed(item);
  }
}

void Reward1Controller::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // Falling gold can leave a reward above the treasury, and rising gold can bring the plus buttons
  // back.
  if (code == ATTRIB_TotalGold) RefreshCostControls();
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// Called for every message of a step button. A held press counts as one more press of that button,
// after which the message still goes to the item.
int32_t Reward1Controller::RewardButton_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value,
                                                           uintptr_t data) {
  if (item == nullptr) return 0;
  const int32_t id = item->GetID();
  if (IsHeldPress(message, data) &&
      (id == kItemAttackMinus || id == kItemAttackPlus || id == kItemExplorePlus || id == kItemExploreMinus)) {
    // The panel of the button's own dialog, never one closed meanwhile.
    if (auto* panel = dynamic_cast<Reward1Controller*>(GS_GetItemDialogController(item))) panel->ButtonPressed(id);
  }
  // Passed on in every case, or the button would lose its own drawing and press handling.
  return item->ProcessMessage(message, value, data);
}

// ---- a placed reward flag

Reward2Controller::Reward2Controller(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  // Watches the flag's owner, not the local player, because the owner's gold decides whether the
  // reward can be raised.
  if (unit != nullptr && unit->GetPlayer() >= 0)
    StartObserve({static_cast<uint32_t>(unit->GetPlayer()), STATE_CHANGE_PLAYER});
}

bool Reward2Controller::OwnFlag() {
  GenUnit* flag = GetUnit();
  return flag != nullptr && flag->GetPlayer() == LocalPlayerNum();
}

// The three refreshes check flag and view themselves, so they can run before the tests below.
void Reward2Controller::Init() {
  RefreshRewardCost();
  RefreshUnitsAttempting();
  RefreshPlusButton();
  GenUnit* flag = GetUnit();
  DialogView* view = GetView();
  if (flag != nullptr && view != nullptr) {
    // The flag's parent is the unit it is attached to. A flag without one keeps the text the
    // dialog came with.
    if (GenUnit* target = flag->GetParentID_Deref()) view->SetItemText(kItemTarget, GS_Unit_GetName(target, 0));
    // Only a player's slot has a name.
    const int32_t player = flag->GetPlayer();
    if (player >= 0 && player < GSNetworkData::kSlots) {
      const ZVString owner = GSNetworkData::Instance()->GetPlayerName(player);
      view->SetItemText(kItemOwner, GS_FormatString(InGameString(180), {owner}));
    }
  }
  StatsWindowController::Init();
  // Lets the raise button repeat while it is held down.
  if (view != nullptr)
    view->SendItemMessage(kItemRaise, DLGMSG_SET_USER_PROC, 0,
                          reinterpret_cast<uintptr_t>(&Reward2Controller::Reward2_ProcessWindowEvent));
}

void Reward2Controller::RefreshRewardCost() {
  GenUnit* flag = GetUnit();
  DialogView* view = GetView();
  if (flag == nullptr || view == nullptr) return;
  view->SetItemTextToInt(kItemReward, flag->GetAttribDef(ATTRIB_RewardCost, 0), 0);
}

// A flag without a seeker list counts as having none. At 0 both controls are greyed and the count
// still reads 0.
void Reward2Controller::RefreshUnitsAttempting() {
  GenUnit* flag = GetUnit();
  DialogView* view = GetView();
  if (flag == nullptr || view == nullptr) return;
  UnitContainer* seekers = flag->UnitContainers().FindListPtr(kSeekerList);
  const int32_t n = seekers != nullptr ? static_cast<int32_t>(seekers->GetEntries().entries()) : 0;
  for (int32_t item : {kItemSeekers, kItemSeekersList}) view->SendItemMessage(item, DLGMSG_DISABLE, n > 0 ? 0 : 1, 0);
  view->SetItemTextToInt(kItemSeekers, n, 0);
}

// The button needs one whole step in the treasury: with a step of 50 it is hidden at 49 gold and
// shown at 50.
void Reward2Controller::RefreshPlusButton() {
  GenUnit* flag = GetUnit();
  DialogView* view = GetView();
  if (flag == nullptr || view == nullptr) return;
  // Only the owner raises a reward; another player's flag shows no button.
  const bool shown = OwnFlag() && Step() <= Treasury(GetLevel(), flag->GetPlayer());
  view->ShowControl(kItemRaise, shown ? 1 : 0);
}

int32_t Reward2Controller::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  DialogView* view = GetView();
  DialogItem* found = view != nullptr ? view->FindID(item) : nullptr;
  // The item has to exist in the view, since its disabled state is read below.
  if (found == nullptr) debugfail(__LINE__, __FILE__);
  const int32_t answer = DialogController::GetTooltip(item, subItem, text);
  // These two controls are greyed when nobody seeks the flag, so their tooltips switch to texts
  // for that case. An item without a tooltip stays without one.
  if (answer != 0 && found->IsDisabled()) {
    if (item == kItemSeekers) text = InGameString(276);
    if (item == kItemSeekersList) text = InGameString(277);
  }
  return answer;
}

int32_t Reward2Controller::ButtonPressed(int32_t item) {
  GenUnit* flag = GetUnit();
  switch (item) {
    case kItemRemove: DoDestroyRewardFlag(GetLevel(), flag); return 1;
    case kItemRaise:
      // Repeats the conditions of RefreshPlusButton(), because a held button keeps sending presses
      // and the gold may have run out since it was drawn. The command carries the step and not a
      // new total, and the displayed amount changes once ATTRIB_RewardCost does.
      if (flag != nullptr && OwnFlag() && Treasury(GetLevel(), LocalPlayerNum()) >= Step())
        SendAlterAttributeDelta(GetLevel(), flag, ATTRIB_RewardCost, Step(), nullptr);
      return 0;
    case kItemSeekersList: {
      DialogView* view = GetView();
      // The dialog this panel was opened with tells the kind of flag: KQ46 leads to the list KQ87,
      // any other dialog to KQ86.
      const bool attack = view != nullptr && view->GetDialogID() == ZVMakeID("KQ46");
      GameController::Instance()->CreateDialogView(ZVMakeID(attack ? "KQ87" : "KQ86"), flag,
                                                   DialogViewManager::CREATE_VIEW_NORMAL, 0);
      return 1;
    }
    case kItemHelp:
      GameController::Instance()->CreateDialogView(ZVMakeID("KQ95"), flag, DialogViewManager::CREATE_VIEW_NORMAL, 0);
      return 1;
    default: return StatsWindowController::ButtonPressed(item);
  }
}

// Each of the three attributes has its own refresh: gold for the button, seekers for the count,
// the reward for the amount. Every change is then forwarded.
void Reward2Controller::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (code == ATTRIB_TotalGold)
    RefreshPlusButton();
  else if (code == ATTRIB_FlagSeekers)
    RefreshUnitsAttempting();
  else if (code == ATTRIB_RewardCost)
    RefreshRewardCost();
  StatsWindowController::UpdateInterface(id, type, code, value);
}

int32_t Reward2Controller::Reward2_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value,
                                                     uintptr_t data) {
  if (item == nullptr) return 0;
  // Only the raise button repeats. The panel is looked up from the item at each message, and the
  // press goes through ButtonPressed(), so ownership and gold are checked for every repeat.
  if (IsHeldPress(message, data) && item->GetID() == kItemRaise) {
    if (auto* panel = dynamic_cast<Reward2Controller*>(GS_GetItemDialogController(item))) panel->ButtonPressed(kItemRaise);
  }
  return item->ProcessMessage(message, value, data);
}

// ---- removing a flag

void DoDestroyRewardFlag(GE_Level* level, GenUnit* flag) {
  if (flag == nullptr) return;
  if (flag->GetAttribDef(ATTRIB_RewardCost, 0) == 0) {
    SendDestroyRewardFlag(level, flag, 0);
    return;
  }
  // Money on the flag: the player confirms first, and the confirmation
  // sends the same command.
  GameController::Instance()->CreateDialogView(ZVMakeID("KQ62"), flag, DialogViewManager::CREATE_VIEW_NORMAL, 0);
}
