// Placeholder bodies of the game views, the view controller and the game
// cursor; each owner deletes its entries here as the real ones land.
#include "gameviewcontroller.h"
#include "gs_cursor.h"
#include "gs_isogameview.h"
#include "gs_overheadgameview.h"

// ---- GSOverheadGameView
int32_t GSOverheadGameView::_viewOptions = 0;
GSOverheadGameView::GSOverheadGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level,
                                       bool debug)
    : OverheadGameView(id, rect, options, level, debug) {}
GSOverheadGameView::~GSOverheadGameView() { GSGameView::DeleteParentGSGameView(this); }
void GSOverheadGameView::ShowWizardSpellRanges(bool on) { mShowRanges = on ? 1 : 0; }
void GSOverheadGameView::SetViewOptions(int32_t, bool) {}
void GSOverheadGameView::ClearViewOptions(int32_t) {}
int32_t GSOverheadGameView::World2DToViewScale(int32_t) { return 0; }
int32_t GSOverheadGameView::GetUnitColor(GenUnit*) { return 0; }
bool GSOverheadGameView::ShowUnitInMiniMap(GenUnit*) { return false; }
void GSOverheadGameView::GetViewRect(GenUnit* unit, ZVLRect* rect) { OverheadGameView::GetViewRect(unit, rect); }
void GSOverheadGameView::ReceiveViewMoved(GameView* moved) { OverheadGameView::ReceiveViewMoved(moved); }
void GSOverheadGameView::UpdateVisibleUnitList() { OverheadGameView::UpdateVisibleUnitList(); }
void GSOverheadGameView::DrawLandscapeInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  OverheadGameView::DrawLandscapeInRect(port, rect, list);
}
void GSOverheadGameView::DrawUnitsInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  OverheadGameView::DrawUnitsInRect(port, rect, list);
}
void GSOverheadGameView::FillLandscapeBuffer(const ZVLRect* r) { OverheadGameView::FillLandscapeBuffer(r); }
void GSOverheadGameView::DrawUnitListInRect(ObjList* list, const ZVLRect* rect, URectList* updates) {
  OverheadGameView::DrawUnitListInRect(list, rect, updates);
}
void GSOverheadGameView::DrawUntexturedMap(ZVOffport*, const ZVLRect*, const ZVLRect*) {}
void GSOverheadGameView::DrawWizardCastingRanges(ZVOffport*, const ZVLRect*, URectList*) {}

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
