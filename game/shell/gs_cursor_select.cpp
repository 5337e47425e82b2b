// The selection, mini-map and reward-flag cursor modes and the unit rules
// they share.
#include "gs_cursormodes.h"

bool CursorTemplate_IsThisUnitAValidSelection(GenUnit*) { return false; }
bool CursorTemplate_CanHighlight(GenUnit*) { return false; }
bool CursorTemplate_IsThisAValidVehicle(GenUnit*) { return false; }
GenUnit* IsUnitFlaggable(int32_t, GenUnit*) { return nullptr; }
int32_t GS_FindUnitAtDisplayPt(GameView*, int32_t, int32_t, GenUnit** unit, uint32_t, int32_t) {
  if (unit) *unit = nullptr;
  return 0;
}
GenUnit* FindFlaggableUnitAtPoint(GS_Cursor&, int32_t, int32_t, int32_t) { return nullptr; }
void DoCreateRewardFlag(const char*, GenUnit*, ZVPoint, int32_t, int32_t) {}

int GetSelectionCursorState(GE_Cursor&) { return 0; }
bool SelectionCursorAction(GE_Cursor&, bool) { return false; }
bool MapCursorAction(GE_Cursor&, bool) { return false; }
int AttackRFlagGetCursorState(GE_Cursor&) { return 0; }
bool AttackRFlagCursorAction(GE_Cursor&, bool) { return false; }
int ExploreRFlagGetCursorState(GE_Cursor&) { return 0; }
bool ExploreRFlagCursorAction(GE_Cursor&, bool) { return false; }
