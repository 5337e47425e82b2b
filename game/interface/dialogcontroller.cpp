/*
 * Ties a dialog view to an optional game unit. Tooltip requests pass on to the view, while a
 * reported object change reaches UpdateInterface only if its id and change type were registered as
 * a pair. The unit is kept by ID and looked up in the level at each GetUnit call, so no unit
 * pointer is held between calls.
 */
#include "dialogcontroller.h"

#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "zvdialogitem.h"

ZVString DialogController::commonTempString;

// Without runtime data the level stays null and GetUnit then answers null, even for a valid unit
// ID.
DialogController::DialogController(DialogView* view, GenUnit* unit, uint32_t extra)
    : mView(view), mLevel(gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr), mExtra(extra) {
  if (unit != nullptr) {
    mUnitID = unit->GetID();
    StartObserve({mUnitID, STATE_CHANGE_UNIT});
  }
}

DialogController::~DialogController() {
  if (mView != nullptr) mView->Invalidate();
}

int32_t DialogController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  return mView != nullptr && mView->GetTooltip(item, subItem, text) ? 1 : 0;
}

int32_t DialogController::ButtonPressed(int32_t) { return 0; }

void DialogController::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (mObserved.count({id, static_cast<STATE_CHANGE_OBJECT_TYPE>(type)}) != 0) UpdateInterface(id, type, code, value);
}

GenUnit* DialogController::GetUnit() const {
  return mUnitID != 0 && mLevel != nullptr ? mLevel->FindUnitID(mUnitID) : nullptr;
}

ZVDialog* DialogController::ZVDialog_Linux() const { return mView != nullptr ? mView->ZVDialog_Linux() : nullptr; }

DialogController* GS_GetItemDialogController(ZVDialogItem* item) {
  ZVDialog* dialog = item != nullptr ? item->GetParentDialog() : nullptr;
  DialogView* view = dialog != nullptr ? DialogView::FromDialog(dialog) : nullptr;
  return view != nullptr ? GameController::Instance()->GetDialogController(view) : nullptr;
}
