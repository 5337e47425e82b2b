#pragma once
// The game cursor's modes: the unit rules of selection and flagging, the
// selection, mini-map and reward-flag modes, building placement (and the
// rangers' camp move) and spell aiming. Each mode's procedures are bound to
// its template by AddGSCursorTemplates. Game thread only.

#include <cstdint>

#include "zvpoint.h"

class GE_Cursor;
class GE_Level;
class GameView;
class GenUnit;
class GS_Cursor;
class GSGameView;
class ZVOffport;

// ---- unit rules and the unit under a point

bool CursorTemplate_IsThisUnitAValidSelection(GenUnit* unit);
bool CursorTemplate_CanHighlight(GenUnit* unit);
bool CursorTemplate_IsThisAValidVehicle(GenUnit* unit);
// The unit itself when the player may put an attack flag on it, else null.
GenUnit* IsUnitFlaggable(int32_t player, GenUnit* unit);

// The engine view's hit code for the unit under a display point (0: none);
// a clone answers its parent, a child other than a flag its parent.
int32_t GS_FindUnitAtDisplayPt(GameView* view, int32_t x, int32_t y, GenUnit** unit, uint32_t searchFlags,
                               int32_t margin);
GenUnit* FindFlaggableUnitAtPoint(GS_Cursor& cursor, int32_t player, int32_t x, int32_t y);
// Sends the create-reward-flag command for the local player.
void DoCreateRewardFlag(const char* flagTypeName, GenUnit* target, ZVPoint point, int32_t reward,
                        int32_t createFlags);

// ---- selection, mini-map and reward-flag modes

int GetSelectionCursorState(GE_Cursor& cursor);
bool SelectionCursorAction(GE_Cursor& cursor, bool arg);
bool MapCursorAction(GE_Cursor& cursor, bool arg);
int AttackRFlagGetCursorState(GE_Cursor& cursor);
bool AttackRFlagCursorAction(GE_Cursor& cursor, bool arg);
int ExploreRFlagGetCursorState(GE_Cursor& cursor);
bool ExploreRFlagCursorAction(GE_Cursor& cursor, bool arg);

// ---- building placement and the camp move

bool StartConstructionDragUnit(GE_Level* level, unsigned long type);
bool CreateConstructDragUnit(GE_Level* level, unsigned long type);
void DisposeConstructDragUnit(GE_Level* level);
int32_t CheckConstructionDragUnit(GSGameView* view);
int32_t CheckMoveRangersCamp(GSGameView* view);
// GetConstructUnitBlocked is declared in gs_shellservices.h.
void CheckConstructionSite(GSGameView* view, GE_Level* level, int x, int y, bool campMove);
void SnapToPathCell(GenUnit* unit, int32_t& x, int32_t& y);
// CancelConstructDrag and DrawConstructUnit are declared with the cursor.

int GetDragDropCursorState(GE_Cursor& cursor);
bool DragDropCursorAction(GE_Cursor& cursor, bool arg);
void ConstructionCursor_Cleanup(GE_Cursor& cursor);
int GetMoveCampCursorState(GE_Cursor& cursor);
bool MoveRangersCampCursorAction(GE_Cursor& cursor, bool arg);

// ---- spell aiming

bool IsViewPointWithinSpellRange(int32_t player, GameView* view, int32_t x, int32_t y);
bool IsUnitWithinSpellRange(int32_t player, GenUnit* unit);
bool IsViewPointRevealed(GameView* view, int32_t x, int32_t y);
bool IsValidSpellTarget(uint32_t spell, GenUnit* unit);
bool CheckSpellTargetAtPoint(int32_t x, int32_t y, GS_Cursor& cursor, GenUnit** unit);

int GetSpellCursorState(GE_Cursor& cursor);
bool SpellCursorAction(GE_Cursor& cursor, bool fromPanel);
bool WizSpellCursorStartup(GE_Cursor& cursor);
void WizSpellCursorCleanup(GE_Cursor& cursor);
