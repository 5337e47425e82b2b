// Placeholder bodies of the game views, the view controller and the game
// cursor; each owner deletes its entries here as the real ones land.
#include "gameviewcontroller.h"
#include "gs_cursor.h"
#include "gs_isogameview.h"
#include "gs_overheadgameview.h"

// ---- GS_Cursor
GS_CursorTemplate::GS_CursorTemplate(uint32_t id, int32_t art, bool showCost, GE_CursorStateProc state,
                                     GE_CursorActionProc action, GE_CursorCleanupProc cleanup,
                                     GE_CursorSetupProc setup)
    : GE_CursorTemplate(id, art, 0, showCost, state, action, cleanup, setup) {}
void AddGSCursorTemplates() {}
GS_Cursor* GS_Cursor::Instance() {
  static GS_Cursor* cursor = nullptr;
  if (cursor == nullptr || GE_Cursor::InstanceIfAny() != cursor) {
    cursor = new GS_Cursor;
    GE_Cursor::Instance(cursor);
  }
  return cursor;
}
GS_Cursor::GS_Cursor() {}
GS_Cursor::~GS_Cursor() {}
void GS_Cursor::SetArrow() { GE_Cursor::SetArrow(); }
void GS_Cursor::SetArt(int32_t art, int32_t state) { GE_Cursor::SetArt(art, state); }
void GS_Cursor::SetToTemplate(uint32_t id, bool force) { GE_Cursor::SetToTemplate(id, force); }
bool GS_Cursor::Poll(GSGameView*) { return false; }
void GS_Cursor::SetCost(int32_t cost) { mCost = cost; }
void GS_Cursor::SetShowText(bool show) { mShowCost = show; }
bool GS_Cursor::IsSpellCursor(uint32_t id) { return (id & 0xFFFF) == ('S' | ('p' << 8)); }
void GS_Cursor::ForcedCancelCurrent(GE_Level*) {}
void GS_Cursor::ClearCleanup() {}
void GS_Cursor::GetGameViewScrollAmount(int32_t& dx, int32_t& dy) { dx = dy = 0; }
void GS_Cursor::GetRectScrollAmount(const ZVLRect&, int32_t& dx, int32_t& dy) { dx = dy = 0; }
void CancelConstructDrag(GE_Level*) {}
void DrawConstructUnit(GE_Level*, GameView*, ZVOffport*) {}
