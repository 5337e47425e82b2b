// Placeholder bodies of the game views, the view controller and the game
// cursor; each owner deletes its entries here as the real ones land.
#include "gameviewcontroller.h"
#include "gs_isogameview.h"
#include "gs_overheadgameview.h"

// ---- GSOverheadGameView
int32_t GSOverheadGameView::_viewOptions = 0;
// The arguments go to the base unchanged; this class adds no setup of its own in the body.
GSOverheadGameView::GSOverheadGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level,
                                       bool debug)
    : OverheadGameView(id, rect, options, level, debug) {}
// This body runs before the base destructor, so the helper gets the pointer while the
// OverheadGameView part is still whole.
GSOverheadGameView::~GSOverheadGameView() { GSGameView::DeleteParentGSGameView(this); }
// Only records the switch, as 1 or 0; the call itself asks for no redraw.
void GSOverheadGameView::ShowWizardSpellRanges(bool on) { mShowRanges = on ? 1 : 0; }
void GSOverheadGameView::SetViewOptions(int32_t, bool) {}
void GSOverheadGameView::ClearViewOptions(int32_t) {}
int32_t GSOverheadGameView::World2DToViewScale(int32_t) { return 0; }
int32_t GSOverheadGameView::GetUnitColor(GenUnit*) { return 0; }
bool GSOverheadGameView::ShowUnitInMiniMap(GenUnit*) { return false; }
// The base name in the call is needed here and in the forwarding methods below: without it the
// method would call itself again without end.
void GSOverheadGameView::GetViewRect(GenUnit* unit, ZVLRect* rect) { OverheadGameView::GetViewRect(unit, rect); }
void GSOverheadGameView::ReceiveViewMoved(GameView* moved) { OverheadGameView::ReceiveViewMoved(moved); }
void GSOverheadGameView::UpdateVisibleUnitList() { OverheadGameView::UpdateVisibleUnitList(); }
// The caller's port, rectangle and list are handed on as they are, so whatever the base adds to
// the list reaches the caller.
void GSOverheadGameView::DrawLandscapeInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  OverheadGameView::DrawLandscapeInRect(port, rect, list);
}
void GSOverheadGameView::DrawUnitsInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  OverheadGameView::DrawUnitsInRect(port, rect, list);
}
void GSOverheadGameView::FillLandscapeBuffer(const ZVLRect* r) { OverheadGameView::FillLandscapeBuffer(r); }
// Takes the units from the caller's list, where DrawUnitsInRect passes no units and leaves the
// choice to the base.
void GSOverheadGameView::DrawUnitListInRect(ObjList* list, const ZVLRect* rect, URectList* updates) {
  OverheadGameView::DrawUnitListInRect(list, rect, updates);
}
void GSOverheadGameView::DrawUntexturedMap(ZVOffport*, const ZVLRect*, const ZVLRect*) {}
void GSOverheadGameView::DrawWizardCastingRanges(ZVOffport*, const ZVLRect*, URectList*) {}
