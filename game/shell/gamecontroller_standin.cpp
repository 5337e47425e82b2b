/*
 * Answers controller calls from plain members of one shared object: changes are appended to a
 * list, strings are looked up in a map, and deselect and unhighlight notices clear the matching
 * pointers. The three notices are also logged by name.
 */
#include "gamecontroller.h"
#include "gs_seamlog.h"

GameController* GameController::Instance() {
  static GameController controller;
  return &controller;
}

void GameController::ObjectChanged(uint32_t id, STATE_CHANGE_OBJECT_TYPE type, uint32_t code, uint32_t value) {
  mChanges.push_back({id, type, code, value});
  GS_LogSeamCall("GameController::ObjectChanged");
}

void GameController::UnitDeselected(GenUnit* unit) {
  // Another unit than the selected one leaves the selection alone, though the call is still
  // logged.
  if (unit != nullptr && unit == mSelectedUnit) mSelectedUnit = nullptr;
  GS_LogSeamCall("GameController::UnitDeselected");
}

void GameController::UnitUnhighlighted(GenUnit* unit, bool) {
  if (unit != nullptr && unit == mHighlightedUnit) {
    mHighlightedUnit = nullptr;
    mHighlightKind = 0;
  }
  GS_LogSeamCall("GameController::UnitUnhighlighted");
}

const ZVString& GameController::GetInGameString(int32_t index) {
  // The result is a reference, so the text for an absent index needs static storage.
  static const ZVString empty;
  auto it = mStrings.find(index);
  return it == mStrings.end() ? empty : it->second;
}

void GameController::ResetStandIn() {
  mChanges.clear();
  mStrings.clear();
  mLocalPlayer = nullptr;
  mSelectedUnit = nullptr;
  mHighlightedUnit = nullptr;
  mHighlightKind = 0;
}
