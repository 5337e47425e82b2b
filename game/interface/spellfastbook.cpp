// The spell fast-book: the spells panel's buttons in a strip under the
// main view.
#include "dialogviewmanager.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "game_misc_globals.h"
#include "gameview.h"
#include "ge_unit.h"
#include "gameviewcontroller.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "spellscontroller.h"
#include "zvdialog.h"
#include "zvfourcc.h"

int32_t SpellFastbookController::_isVisible = 0;
int32_t SpellFastbookController::_visibleBank = 0;
DialogView* SpellFastbookController::_itsDialog = nullptr;

namespace {

enum : int32_t {
  kItemMainView = 2003,
  kItemBank = 23,
  kFirstSpellItem = 4401,
  kLastSpellItem = 4422,
};
// The strip overlaps the main view's lower edge by this much.
constexpr int32_t kOverlap = 8;

GameView* MainView() {
  if (gGameviewControllerInstance == nullptr) return nullptr;
  GSGameView* main = gGameviewControllerInstance->FindID(GameviewController::GAMEVIEW_MAIN);
  return main != nullptr ? main->GetGameView() : nullptr;
}

// The main frame's play area in screen coordinates, where the game views
// were placed.
bool PlayArea(ZVLRect* rect) {
  return gMainFrameDialogView != nullptr && gMainFrameDialogView->GetItemGlobalRect(kItemMainView, rect);
}

void LayOutMessageBox() {
  if (gMessageDisplayController != nullptr) gMessageDisplayController->Init();
}

}  // namespace

void SpellFastbookController::CreateFastbookDialog() {
  if (_visibleBank == 0)
    GameController::Instance()->CreateDialogView(ZVMakeID("KQ92"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  _isVisible = 1;
}

void SpellFastbookController::RemoveFastbookDialog() {
  if (_itsDialog != nullptr) GameController::Instance()->DeleteDialog(_itsDialog);
  _isVisible = 0;
}

SpellFastbookController::SpellFastbookController(DialogView* view) : DialogController(view, nullptr) {
  _itsDialog = view;
  ZVLRect area{};
  ZVDialog* strip = view != nullptr ? view->ZVDialog_Linux() : nullptr;
  if (strip != nullptr && PlayArea(&area)) {
    ZVLRect own{};
    strip->GetRect(&own);
    // The dialog's lower edge lies just past its last row.
    const int32_t height = own.bottom - own.top;
    area.bottom = area.bottom + kOverlap - height;
    if (GameView* main = MainView()) main->ViewArea(&area);
    LayOutMessageBox();
    const ZVLRect docked{area.left, area.bottom, area.left + (own.right - own.left),
                         area.bottom + (own.bottom - own.top)};
    strip->SetRect(&docked);
  }
  if (gMainFrameDialogView != nullptr) gMainFrameDialogView->ShowControl(kItemBank, 0);
  StartObserve({static_cast<uint32_t>(GameController::Instance()->GetLocalPlayerNum()), STATE_CHANGE_PLAYER});
}

SpellFastbookController::~SpellFastbookController() {
  if (_itsDialog == GetView()) _itsDialog = nullptr;
  if (gMainFrameDialogView == nullptr) return;
  if (DialogView* view = GetView()) view->Invalidate();
  ZVLRect area{};
  if (PlayArea(&area)) {
    if (GameView* main = MainView()) {
      main->ViewArea(&area);
      main->Invalidate();
    }
  }
  LayOutMessageBox();
  gMainFrameDialogView->ShowControl(kItemBank, 0);
}

void SpellFastbookController::Init() {
  SpellsController::RefreshSpellButtons(GetView(), true);
  GameController* game = GameController::Instance();
  if (GenUnit* palace = game->GetPalace(game->GetLocalPlayerNum())) StartObserve({palace->GetID(), STATE_CHANGE_UNIT});
}

int32_t SpellFastbookController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = DialogController::GetTooltip(item, subItem, text);
  // The spell's part (its price, or the building it needs) follows the
  // button's own text as in the spells panel: its strings begin with a
  // line break, and alone they would not say which spell they are about.
  const SPELL_ENTRY* row = SpellsController::GetSpellEntry(static_cast<uint32_t>(item));
  if (answer != 0 && row != nullptr)
    SpellsController::GetSpellSpecificTooltip(GetView(), static_cast<uint32_t>(item), row, text);
  return answer;
}

int32_t SpellFastbookController::ButtonPressed(int32_t item) {
  if (item >= kFirstSpellItem && item <= kLastSpellItem) SpellsController::SpellButtonPressed(static_cast<uint32_t>(item));
  return 0;
}

void SpellFastbookController::UpdateInterface(uint32_t, int32_t, uint32_t code, uint32_t) {
  if (code == ATTRIB_SC_BLDG_TYPES_CHANGED || code == ATTRIB_SuperChargeActive)
    SpellsController::RefreshSpellButtons(GetView(), true);
}
