// The wizards' tower panel: buying the tower's enchantment and its bar;
// and the tower's constants, which the casting range reads too.
#include "buildingcontrollers.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "gs_interfaceservices.h"
#include "gs_commands.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "zvdialogdefs.h"
#include "zvdialogscroll.h"
#include "zvfourcc.h"

namespace {

enum : int32_t {
  kItemEnchant = 5001,
  kItemEnchantCost = 5772,
  kItemEnchantBar = 8202,
  kItemEnchantCaption = 8723,
  kItemSpells = 8009,
};

constexpr int32_t kActionEnchant = 4;
// The goal that leaves the tower's enchantment out.
constexpr int32_t kNoEnchantGoal = 3;
// The mask clears the top byte of the identifier, so only its three low bytes go to
// GetHighestBuildingLevel as the family.
constexpr uint32_t kWizardFamily = ZVMakeID("ABY") & 0x00FFFFFF;

}  // namespace

WizardsTower_Controller::WizardsTower_Controller(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_BuildingController(view, unit, extra) {
  InitWizardTowerConstants();
}

void WizardsTower_Controller::Init() {
  RefreshEnchantmentLevel();
  Base_BuildingController::Init();
}

// Puts the four enchantment controls into one of three states: all hidden, bar and caption while
// an enchantment runs, or cost and button while one can be bought. Each path sets all four, so
// nothing is left standing from the state before.
void WizardsTower_Controller::RefreshEnchantmentLevel() {
  GSUnit* tower = Building();
  DialogView* view = GetView();
  if (tower == nullptr || view == nullptr) return;
  const auto show = [view](int32_t bar, int32_t cost, int32_t button, int32_t caption) {
    view->ShowControl(kItemEnchantBar, bar);
    view->ShowControl(kItemEnchantCost, cost);
    view->ShowControl(kItemEnchant, button);
    view->ShowControl(kItemEnchantCaption, caption);
  };
  GS_Level* level = GameLevel();
  // Without a level there is no goal to ask, and the enchantment then counts as allowed.
  const bool active =
      tower->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0 && (level == nullptr || level->GetGoal() != kNoEnchantGoal);
  if (!active) {
    show(0, 0, 0, 0);
    return;
  }
  if (tower->GetAttribDef(ATTRIB_EnchantmentLevel, 0) > 0) {
    show(1, 0, 0, 1);
    SMScrollBarInfo info;
    info.mask = SMScrollBarInfo::kPosition | SMScrollBarInfo::kMinimum | SMScrollBarInfo::kMaximum;
    // The attribute serves as the tick the enchantment began at: at tick 1500 with 1200 stored the
    // bar stands at 300. The unsigned subtraction still gives the right distance if the tick
    // counter has wrapped in between.
    info.position =
        static_cast<int32_t>(gGameSyncTick - static_cast<uint32_t>(tower->GetAttribDef(ATTRIB_EnchantDuration, 0)));
    info.minimum = 0;
    info.maximum = sgWizTowerEnchantmentDuration;
    view->SendItemMessage(kItemEnchantBar, DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
    view->SendItemMessage(kItemEnchantBar, DLGMSG_INVALIDATE, 0, 0);
    return;
  }
  GE_Level* engineLevel = GetLevel();
  const int32_t localNum = LocalPlayerNum();
  auto* local = engineLevel != nullptr && localNum >= 0 ? dynamic_cast<GS_Player*>(engineLevel->GetPlayer(localNum))
                                                        : nullptr;
  if (local != nullptr && local->GetHighestBuildingLevel(kWizardFamily) > 1) {
    // The red prefix is only a hint: with a cost of 500 a treasury of 499 turns the number red,
    // 500 does not, and the button is shown either way.
    ZVString text(LocalTreasury() < sgWizTowerUpgradeCost ? RedText() : "");
    text.append(GS_FormatString(ZVString("%d"), {sgWizTowerUpgradeCost}));
    view->SetItemText(kItemEnchantCost, text);
    show(0, 1, 1, 0);
    return;
  }
  show(0, 0, 0, 0);
}

int32_t WizardsTower_Controller::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = Base_BuildingController::GetTooltip(item, subItem, text);
  // The price is added only when the base class has produced a text to add it to.
  if (answer != 0 && item == kItemEnchant)
    text.append(GS_FormatString(GameController::Instance()->GetInGameString(75), {sgWizTowerUpgradeCost}));
  return answer;
}

int32_t WizardsTower_Controller::ButtonPressed(int32_t item) {
  GSUnit* tower = Building();
  if (tower == nullptr) return Base_BuildingController::ButtonPressed(item);
  switch (item) {
    case kItemEnchant:
      // Nothing is changed on the panel here. The controls follow once UpdateInterface is told of
      // a new ATTRIB_EnchantmentLevel or of changed gold.
      SendGuildAction(kActionEnchant, static_cast<int32_t>(tower->GetID()), tower->GetPos2D());
      return 0;
    case kItemSpells: return OpenForBuilding(ZVMakeID("KQ66"));
    default: return Base_BuildingController::ButtonPressed(item);
  }
}

void WizardsTower_Controller::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  switch (code) {
    case ATTRIB_TotalGold:
    case ATTRIB_SC_BLDG_TYPES_CHANGED:
    case ATTRIB_EnchantmentLevel: RefreshEnchantmentLevel(); break;
    case ATTRIB_SC_FRAME_TICK: {
      GSUnit* tower = Building();
      // The tick notice is needed only to move the bar, so a tower with no stored tick skips the
      // work.
      if (tower != nullptr && tower->GetAttribDef(ATTRIB_EnchantDuration, 0) != 0) RefreshEnchantmentLevel();
      break;
    }
    default: break;
  }
  Base_BuildingController::UpdateInterface(id, type, code, value);
}
