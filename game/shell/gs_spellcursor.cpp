// Spell aiming: what each spell mode may target, the cursor state while
// aiming, and the player-spell command on a left press.
#include "gs_cursormodes.h"

bool IsViewPointWithinSpellRange(int32_t, GameView*, int32_t, int32_t) { return false; }
bool IsUnitWithinSpellRange(int32_t, GenUnit*) { return false; }
bool IsViewPointRevealed(GameView*, int32_t, int32_t) { return false; }
bool IsValidSpellTarget(uint32_t, GenUnit*) { return false; }
bool CheckSpellTargetAtPoint(int32_t, int32_t, GS_Cursor&, GenUnit** unit) {
  if (unit) *unit = nullptr;
  return false;
}

int GetSpellCursorState(GE_Cursor&) { return 0; }
bool SpellCursorAction(GE_Cursor&, bool) { return false; }
bool WizSpellCursorStartup(GE_Cursor&) { return true; }
void WizSpellCursorCleanup(GE_Cursor&) {}
