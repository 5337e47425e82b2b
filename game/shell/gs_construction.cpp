// Building placement: the placement ghost following the mouse, the site
// test, and the "Drag" and "Move" (rangers' camp) cursor modes.
#include "gs_cursor.h"
#include "gs_cursormodes.h"

bool StartConstructionDragUnit(GE_Level*, unsigned long) { return false; }
bool CreateConstructDragUnit(GE_Level*, unsigned long) { return false; }
void DisposeConstructDragUnit(GE_Level*) {}
int32_t CheckConstructionDragUnit(GSGameView*) { return 0; }
int32_t CheckMoveRangersCamp(GSGameView*) { return 0; }
void CheckConstructionSite(GSGameView*, GE_Level*, int, int, bool) {}
void SnapToPathCell(GenUnit*, int32_t&, int32_t&) {}

int GetDragDropCursorState(GE_Cursor&) { return 0; }
bool DragDropCursorAction(GE_Cursor&, bool) { return false; }
void ConstructionCursor_Cleanup(GE_Cursor&) {}
int GetMoveCampCursorState(GE_Cursor&) { return 0; }
bool MoveRangersCampCursorAction(GE_Cursor&, bool) { return false; }

void CancelConstructDrag(GE_Level*) {}
void DrawConstructUnit(GE_Level*, GameView*, ZVOffport*) {}
