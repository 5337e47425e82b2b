// The overhead view: scale, position, coordinates, invalidation, units,
// sibling frames and the draw pass.

#include "overheadgameview.h"

// Sets up the overhead view and keeps its small state: the type tag, the landscape mask, the cell
// size and the flag for the visible-unit list. Tracking and linking are passed on to GameView. The
// drawing, invalidation and positioning calls have empty bodies, and the coordinate queries answer
// with fixed values, so none of them changes the view's state.
int32_t gOverheadView_InvalidateFull = 0;

// A null rect is allowed; mRect then stays as its own default construction left it.
SibViewRect::SibViewRect(uint32_t id, const ZVLRect* rect, uint32_t color) : mID(id), mColor(color) {
  if (rect) mRect = *rect;
}

void SibViewRectList::Attach(uint32_t, const ZVLRect*, uint32_t) {}
bool SibViewRectList::SetRectByID(uint32_t, const ZVLRect*) { return false; }
// The caller's rect is left unwritten, so its content means nothing after the false result.
bool SibViewRectList::GetRectByID(uint32_t, ZVLRect*) const { return false; }
void SibViewRectList::DrawAllRects(GameView*, ZVOffport*) const {}

OverheadGameView::OverheadGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug)
    : GameView(id, rect, options, level, debug) {
  // Set in the body, so code run by the GameView constructor does not see TYPE_OVERHEAD yet.
  mType = TYPE_OVERHEAD;
}

OverheadGameView::~OverheadGameView() { ReleaseLandscapeBuffer(); }

void OverheadGameView::Init() {}
void OverheadGameView::Invalidate(const ZVLRect*) {}
void OverheadGameView::Invalidate() {}
void OverheadGameView::Invalidate(const URectList*) {}
void OverheadGameView::InvalidateCache(const ZVLRect*, int32_t) {}
void OverheadGameView::InvalidateUnit(GenUnit*, int32_t) {}
void OverheadGameView::InvalidateUnitPart(UnitIMGPartEntry*, int32_t) {}
void OverheadGameView::GetViewRect(GenUnit*, ZVLRect*) {}
void OverheadGameView::InvalidateTagID(uint32_t, int32_t, int32_t) {}
void OverheadGameView::Draw(ZVOffport*, const ZVLRect*) {}
void OverheadGameView::DrawOverlay(ZVOffport*, const ZVLRect*, URectList*) {}
void OverheadGameView::Update(ZVOffport*, URectList*) {}
void OverheadGameView::ViewPos(const gmVector3&, int32_t) {}
void OverheadGameView::ViewPos(int32_t, int32_t, int32_t) {}
void OverheadGameView::SetTrack(uint32_t unitID) { GameView::SetTrack(unitID); }
// A non-null found is set to null, so a caller that reads it without testing the 0 result gets no
// stale unit.
int32_t OverheadGameView::FindUnitAtViewPt(int32_t, int32_t, GenUnit** found, uint32_t, int32_t) {
  if (found) *found = nullptr;
  return 0;
}
bool OverheadGameView::FindMapCellAtViewPt(int32_t, int32_t, uint32_t, LongPoint*) { return false; }
ZVPoint OverheadGameView::ViewToWorld2D(int32_t, int32_t) { return ZVPoint{}; }
void OverheadGameView::ViewToWorld2D(ZVLRect*) {}
void OverheadGameView::ViewToWorld2D(int32_t*, int32_t*) {}
bool OverheadGameView::DisplayToWorld2D(int32_t, int32_t, ZVPoint*) { return true; }
ZVPoint OverheadGameView::World2DToView(int32_t, int32_t) { return ZVPoint{}; }
void OverheadGameView::World2DToView(ZVLRect*) {}
void OverheadGameView::World2DToView(ZVPoint*) {}
// The mask is stored as given and read back unchanged by GetPlayerLandscapeShow; setting it
// triggers no redraw.
void OverheadGameView::SetPlayerLandscapeShow(uint32_t mask) { mPlayerLandscapeShow = mask; }
void OverheadGameView::ReceiveViewMoved(GameView*) {}
void OverheadGameView::UpdateVisibleUnitList() {}
// Only the flag drops to 0; the list itself is not touched here.
void OverheadGameView::InvalidateVisibleUnitList() { mVisibleListValid = 0; }
ZVPoint OverheadGameView::GetUnitViewPos(GenUnit*) { return ZVPoint{}; }
// The second argument is dropped: GameView::LinkTo gets the other view alone.
void OverheadGameView::LinkTo(GameView* other, uint32_t) { GameView::LinkTo(other); }
void OverheadGameView::Draw(ZVOffport*, URectList*) {}
void OverheadGameView::DrawUnitsInRect(ZVOffport*, const ZVLRect*, URectList*) {}
void OverheadGameView::UpdateVisibleUnitList(ObjList*) {}
uint32_t OverheadGameView::GetPlayerLandscapeShow() { return mPlayerLandscapeShow; }
void OverheadGameView::SetCellSize(zvFixed q) { mCellSize = q; }
void OverheadGameView::SetViewToFit() {}
void OverheadGameView::DrawUnitListInRect(ObjList*, const ZVLRect*, URectList*) {}
