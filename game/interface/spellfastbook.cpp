#include "dialogviewmanager.h"
#include "gamecontroller.h"
#include "gs_interfaceservices.h"
#include "zvfourcc.h"

int32_t SpellFastbookController::_isVisible = 0;
int32_t SpellFastbookController::_visibleBank = 0;
DialogView* SpellFastbookController::_itsDialog = nullptr;

void SpellFastbookController::CreateFastbookDialog() {
  if (_visibleBank == 0)
    GameController::Instance()->CreateDialogView(ZVMakeID("KQ92"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  _isVisible = 1;
}

void SpellFastbookController::RemoveFastbookDialog() {
  if (_itsDialog != nullptr) GameController::Instance()->DeleteDialog(_itsDialog);
  _isVisible = 0;
}
