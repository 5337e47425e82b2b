// Stand-ins for the drawing members the poll and the modal loop call,
// until the dialog drawing lands: animations advance, nothing is drawn.

#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"

void ZVDialog::UpdateAnimations() {
  for (int32_t i = 0; ZVDialogItem* item = FindIndexed(i); ++i) item->SendMessage(DLGMSG_ADVANCE_ANIMATION, 0, 0);
}

void ZVDialog::_DrawBackground() {}

void ZVDialogManager::Update() {}
