// Game views, their lists and the free functions that reach every view.
#include "gameview.h"

#include <algorithm>

#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "map_support.h"
#include "urectlist.h"
#include "zv3dview.h"

namespace {


constexpr ZVLRect kDefaultViewRect{0, 0, 640, 480};

// Limits a light component to -1.0 to 1.0; for example 0.9 moved by 0.3 gives 1.2, which comes
// back as 1.0.
float ClampUnit(float v) {
  // Written as "not >=" and "not <=" so that a NaN ends at -1.0.
  if (!(v >= -1.0f)) v = -1.0f;
  if (!(v <= 1.0f)) v = 1.0f;
  return v;
}

}  // namespace

// ---- GameViewList

void GameViewList::Attach(GameView* view) {
  // A null entry would crash every walk over the list.
  if (view) mViews.push_back(view);
}

// Walks by index: a view's answer may attach views to the list.
void GameViewList::InvalidateUnit(GenUnit* unit) {
  for (size_t i = 0; i < mViews.size(); ++i) mViews[i]->InvalidateUnit(unit, gDrawPage);
}

void GameViewList::InvalidateUnitPart(UnitIMGPartEntry* part) {
  for (size_t i = 0; i < mViews.size(); ++i) mViews[i]->InvalidateUnitPart(part, gDrawPage);
}

GameView* GameViewList::First() const { return mViews.empty() ? nullptr : mViews.front(); }

// Finds the view by searching from the front, so it costs a walk per step. A null view, one not in
// the list and the last one all give null.
GameView* GameViewList::Next(const GameView* view) const {
  if (!view) return nullptr;
  auto it = std::find(mViews.begin(), mViews.end(), view);
  if (it == mViews.end() || ++it == mViews.end()) return nullptr;
  return *it;
}

GameView* GameViewList::ViewAt(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return mViews[static_cast<size_t>(index)];
}

// Takes out the first matching entry only, and does not delete the view.
void GameViewList::Remove(const GameView* view) {
  if (!view) return;
  auto it = std::find(mViews.begin(), mViews.end(), view);
  if (it != mViews.end()) mViews.erase(it);
}

bool GameViewList::IsInList(const GameView* view) const {
  return view && std::find(mViews.begin(), mViews.end(), view) != mViews.end();
}

GameView* GameViewList::FindID(uint32_t id) const {
  for (GameView* v : mViews)
    if (v->GetID() == id) return v;
  return nullptr;
}

// Right and bottom edges are outside, so of two views side by side only one claims the shared
// column. Where views overlap, the one attached first wins.
GameView* GameViewList::FindAtXY(int32_t x, int32_t y) const {
  for (GameView* v : mViews) {
    const ZVLRect& r = v->ViewArea();
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return v;
  }
  return nullptr;
}

void GameViewList::Invalidate(const ZVLRect* rect) {
  for (size_t i = 0; i < mViews.size(); ++i) mViews[i]->Invalidate(rect);
}

void GameViewList::Invalidate(const URectList* list) {
  for (size_t i = 0; i < mViews.size(); ++i) mViews[i]->Invalidate(list);
}

void GameViewList::AddInvalidAreasTo(URectList* list) const {
  if (!list) return;
  for (GameView* v : mViews) list->Add(v->GetUpdateRects(), 0, 0);
}

// ---- GameViewMasterList

GameViewMasterList::~GameViewMasterList() { DeallocAll(); }

// The back pointer set here lets the view's destructor take it out of this list. This list owns
// its views: DeallocAll deletes them, so a view attached here has to come from new.
void GameViewMasterList::Attach(GameView* view) {
  if (!view) return;
  GameViewList::Attach(view);
  view->MasterList(this);
}

void GameViewMasterList::InitAll() {
  for (size_t i = 0; i < mViews.size(); ++i) mViews[i]->Init();
}

void GameViewMasterList::Update(ZVOffport* port, URectList* list) {
  for (size_t i = 0; i < mViews.size(); ++i) mViews[i]->Update(port, list);
}

// Hands back the previous function so that a caller can put it back later. Null means no extra
// drawing; the isometric view tests for it before calling.
GameViewMasterList::UserDrawFctn GameViewMasterList::SetUserDrawFctn(UserDrawFctn fctn) {
  UserDrawFctn previous = mpUserDrawFctn;
  mpUserDrawFctn = fctn;
  return previous;
}

void GameViewMasterList::DeallocAll() {
  while (!mViews.empty()) {
    GameView* view = mViews.front();
    // Out of the list before it goes: a view attached twice, or one whose
    // master list was pointed elsewhere, is deleted once and the loop ends.
    std::erase(mViews, view);
    delete view;
  }
}

// ---- GameView: construction

GameView::GameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug)
    : mID(id),
      mOptions(options),
      mViewRect(rect ? *rect : kDefaultViewRect),
      mDebug(debug ? 1 : 0),
      mpLevel(level),
      mpUpdateRects(new URectList(mViewRect)) {}

// The links go first, so that no linked view keeps a pointer to this one and signals it later. The
// master list forgets the view next, which also covers a view deleted directly and not through
// DeallocAll.
GameView::~GameView() {
  UnlinkAll();
  if (mpMasterList) mpMasterList->Remove(this);
  delete mpUpdateRects;
}

// ---- invalidation

void GameView::Invalidate(const ZVLRect* rect) { mpUpdateRects->Add(rect, gDrawPage); }

// A null rectangle stands for the whole visible area.
void GameView::Invalidate() { InvalidateViewRect(nullptr, gDrawPage); }

void GameView::Invalidate(const URectList* list) {
  if (list) mpUpdateRects->Add(list, gDrawPage, gDrawPage);
}

// The visible part in view coordinates: the scroll position plus the size of the view. At position
// (100, 50) a 640 by 480 view gives {100, 50, 740, 530}. The sums are made in 64 bits before they
// are wrapped to 32.
ZVLRect GameView::VisibleArea() const {
  return {mViewX, mViewY, WrapInt32(int64_t{mViewX} + ViewWidth()), WrapInt32(int64_t{mViewY} + ViewHeight())};
}

// Keeps one axis of the view inside the scroll extent. With size 640 and extent 1000, a position
// of 700 would end at 1340, so it becomes 360; a negative one becomes 0.
int32_t GameView::ClampViewCoord(int32_t p, int32_t size, int32_t extent) {
  if (p < 0) return 0;
  if (int64_t{p} + size > extent) return WrapInt32(int64_t{extent} - size);
  return p;
}

// Turns a requested position into the top left corner to use. Only a centre value of exactly 1
// treats the point as the middle: x 1000 in a 640 wide view becomes 680. Clamping comes after
// centring, so a point near the border ends up off centre.
LongPoint GameView::PlacedViewPos(int32_t x, int32_t y, int32_t centre, int32_t extentX, int32_t extentY) const {
  const int32_t w = ViewWidth();
  const int32_t h = ViewHeight();
  if (centre == 1) {
    x = WrapInt32(int64_t{x} - w / 2);
    y = WrapInt32(int64_t{y} - h / 2);
  }
  y = ClampViewCoord(y, h, extentY);
  x = ClampViewCoord(x, w, extentX);
  return {x, y};
}

// Rectangles that merely touch at an edge do not overlap.
bool GameView::RectsOverlap(const ZVLRect& a, const ZVLRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Looser than RectsOverlap on two sides: an area whose right or bottom edge equals the left or top
// of e still counts. With e.left at 100, an area ending at 100 overlaps, but one starting at
// e.right does not.
bool GameView::UnitRectOverlaps(const ZVLRect& e, const ZVLRect& a) {
  return a.bottom >= e.top && a.top < e.bottom && a.right >= e.left && a.left < e.right;
}

// Takes view coordinates, unlike Invalidate with a rectangle, which adds its argument unshifted.
// The rectangle is clipped to the visible area first, and one wholly outside is dropped.
void GameView::InvalidateViewRect(const ZVLRect* rect, int32_t page) {
  const ZVLRect visible = VisibleArea();
  ZVLRect r = rect ? *rect : visible;
  if (!ZVRect_Clip(&r, &visible)) return;
  // With the origin at the view position the list turns view coordinates
  // into display ones.
  mpUpdateRects->SetOrigin(mViewX, mViewY);
  mpUpdateRects->Add(&r, page);
  // The origin has to return to zero, because the other callers of Add on this list rely on their
  // rectangles not being shifted.
  mpUpdateRects->SetOrigin(0, 0);
}

void GameView::InvalidateCache(const ZVLRect*, int32_t) {}

// Uses the first slot alone, and always page 0.
void GameView::InvalidateViewRect(const TaggedUpdateRect* tagged) {
  if (tagged) InvalidateViewRect(&tagged->slot[0], 0);
}

void GameView::InvalidateUnit(GenUnit*, int32_t) {}
void GameView::InvalidateUnitPart(UnitIMGPartEntry*, int32_t) {}
void GameView::InvalidateTagID(uint32_t, int32_t, int32_t) {}

// ---- shown count

int32_t GameView::Show() { return ++mShownCount; }
// The calls nest: after two calls of Show, one Hide still leaves the view visible.
int32_t GameView::Hide() { return --mShownCount; }
bool GameView::IsVisible() { return mShownCount != 0; }

// ---- cache and drawing: the derived views

bool GameView::AllocateCache() { return true; }
bool GameView::ResizeCache() { return true; }
void GameView::ReleaseCache() {}
void GameView::GetViewRect(GenUnit*, ZVLRect*) {}
void GameView::Draw(ZVOffport*, const ZVLRect*) {}
void GameView::DrawOverlay(ZVOffport*, const ZVLRect*, URectList*) {}
void GameView::Update(ZVOffport*, URectList*) {}

// ---- area and position

void GameView::ViewArea(const ZVLRect* rect) {
  if (!rect) return;
  // Invalidated before and after the change, so that both the old and the new rectangle are marked
  // for redrawing.
  Invalidate();
  mViewRect = *rect;
  Invalidate();
  // Comes last because a derived view sizes its cache from the new rectangle.
  ResizeCache();
}

// The conversion is virtual: with the empty one of this class the result stays in view
// coordinates.
ZVLRect GameView::Get2DWorldRect() {
  ZVLRect r = VisibleArea();
  ViewToWorld2D(&r);
  return r;
}

void GameView::ViewPos(const gmVector3&, int32_t) {}

void GameView::ViewPos(const netVec3& pos, int32_t centre) {
  const gmVector3 v = pos;
  ViewPos(v, centre);
}

void GameView::ViewPos(int32_t, int32_t, int32_t) {}

// Moves the view without clamping, redrawing or telling linked views; a caller that needs those
// does them itself. The visible units depend on the position, so their list is dropped here.
void GameView::ForceViewPos(int32_t x, int32_t y) {
  mViewX = x;
  mViewY = y;
  InvalidateVisibleUnitList();
}

void GameView::ForceViewPos(const LongPoint* pos) {
  if (pos) ForceViewPos(pos->x, pos->y);
}

// ---- tracking

void GameView::UpdateTrack() {
  if (!mTrackID || !mpLevel) return;
  GenUnit* unit = mpLevel->FindUnitID(mTrackID);
  if (!unit) {
    // The unit no longer exists, so tracking ends and later frames skip the lookup.
    mTrackID = 0;
    return;
  }
  // A hidden unit keeps its track: the view stands still and follows again once the unit is shown.
  if (unit->GetFlags() & GEUNIT_HIDDEN) return;
  const gmVector3 pos = unit->GetPos();
  ViewPos(pos, 1);
}

// The ID is not checked here. UpdateTrack looks it up on the next frame and clears it if there is
// no such unit; 0 turns tracking off.
void GameView::SetTrack(uint32_t unitID) {
  mTrackID = unitID;
  Invalidate();
}

// ---- hit tests and conversions: the derived views

bool GameView::GetUnitListInViewRect(const ZVLRect*, int32_t, GEUnitList**) { return false; }
ZVPoint GameView::ViewToWorld2D(int32_t, int32_t) { return {}; }
void GameView::ViewToWorld2D(ZVLRect*) {}
void GameView::ViewToWorld2D(int32_t*, int32_t*) {}
bool GameView::DisplayToWorld2D(int32_t, int32_t, ZVPoint*) { return false; }
ZVPoint GameView::World2DToView(int32_t, int32_t) { return {}; }
void GameView::World2DToView(ZVLRect*) {}
void GameView::World2DToView(ZVPoint*) {}
void GameView::WorldToView(const gmVector3*, gmVector2*) {}
void GameView::SetPlayerLandscapeShow(uint32_t) {}

// ---- linked views

void GameView::SignalViewMoved() {
  // By index: a receiver may unlink or link views.
  for (int32_t i = 0; i < mLinkedViews.Count(); ++i) mLinkedViews.ViewAt(i)->ReceiveViewMoved(this);
}

void GameView::ReceiveViewMoved(GameView*) {}

// ---- visible units, camera, cursor: the derived views

ObjDrawList* GameView::GetVisibleDrawList() { return nullptr; }
void GameView::UpdateVisibleUnitList() {}
void GameView::InvalidateVisibleUnitList() { mVisibleListValid = 0; }
void GameView::MoveCameraEyeSpace(double, double, double) {}
void GameView::RotateCameraAroundLandscape(double) {}
void GameView::MoveCameraZRelative(float) {}
void GameView::PitchCameraAroundLandscape(double) {}
ScreenFader* GameView::GetScreenFader() { return nullptr; }
void GameView::HideCursor() {}
void GameView::ShowCursor() {}
bool GameView::IsCursorHidden() { return false; }

// ---- non-virtual

bool GameView::IsPointInView(int32_t x, int32_t y) {
  return IsVisible() && mViewRect.left <= x && x < mViewRect.right && mViewRect.top <= y && y < mViewRect.bottom;
}

// Removes the view's place on the display and adds its scroll position. With the left edge at 100
// and the position at 500, display x 150 becomes 550; ViewToDisplay turns 550 back into 150.
LongPoint GameView::DisplayPtToViewPt(int32_t x, int32_t y) const {
  return {WrapInt32(int64_t{x} + mViewX - mViewRect.left), WrapInt32(int64_t{y} + mViewY - mViewRect.top)};
}

// Both corners get the same shift, so the size stays the same.
void GameView::DisplayToView(ZVLRect* rect) const {
  if (!rect) return;
  const int32_t dx = WrapInt32(int64_t{mViewX} - mViewRect.left);
  const int32_t dy = WrapInt32(int64_t{mViewY} - mViewRect.top);
  *rect = {WrapInt32(int64_t{rect->left} + dx), WrapInt32(int64_t{rect->top} + dy), WrapInt32(int64_t{rect->right} + dx),
           WrapInt32(int64_t{rect->bottom} + dy)};
}

LongPoint GameView::ViewToDisplay(int32_t x, int32_t y) const {
  return {WrapInt32(int64_t{x} - mViewX + mViewRect.left), WrapInt32(int64_t{y} - mViewY + mViewRect.top)};
}

void GameView::ViewToDisplay(ZVPoint* point) const {
  if (!point) return;
  const LongPoint p = ViewToDisplay(point->x, point->y);
  *point = {p.x, p.y};
}

void GameView::ViewToDisplay(ZVLRect* rect) const {
  if (!rect) return;
  const int32_t dx = WrapInt32(int64_t{mViewRect.left} - mViewX);
  const int32_t dy = WrapInt32(int64_t{mViewRect.top} - mViewY);
  *rect = {WrapInt32(int64_t{rect->left} + dx), WrapInt32(int64_t{rect->top} + dy), WrapInt32(int64_t{rect->right} + dx),
           WrapInt32(int64_t{rect->bottom} + dy)};
}

int32_t GameView::FindUnitAtDisplayPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin) {
  const LongPoint p = DisplayPtToViewPt(x, y);
  return FindUnitAtViewPt(p.x, p.y, found, flags, margin);
}

bool GameView::FindMapCellAtDisplayPt(int32_t x, int32_t y, uint32_t flags, LongPoint* cell) {
  const LongPoint p = DisplayPtToViewPt(x, y);
  return FindMapCellAtViewPt(p.x, p.y, flags, cell);
}

// Links both ways. The call on the other view comes back here, finds it already in the list and
// stops.
void GameView::LinkTo(GameView* other) {
  if (!other || mLinkedViews.IsInList(other)) return;
  mLinkedViews.Attach(other);
  other->LinkTo(this);
}

void GameView::Unlink(GameView* other) {
  if (!mLinkedViews.IsInList(other)) return;
  // Removed before the other view is called: its Unlink calls back here, and finding no entry is
  // what ends the recursion.
  mLinkedViews.Remove(other);
  other->Unlink(this);
}

// Takes the first link afresh each time, since the list shrinks during the loop. Each linked view
// drops its pointer to this one as well.
void GameView::UnlinkAll() {
  while (GameView* other = mLinkedViews.First()) {
    mLinkedViews.Remove(other);
    other->Unlink(this);
  }
}

// ---- free functions

void AddTacticalUR(const ZVLRect* rect, int32_t page) {
  // Without a master list there is nothing to mark, so the request is dropped.
  GameViewMasterList* views = GE_RuntimeGameViews();
  if (!views) return;
  for (int32_t i = 0; i < views->Count(); ++i) views->ViewAt(i)->InvalidateViewRect(rect, page);
}

void AdjustLightVector(GE_Level* level, float dx, float dy, float dz) {
  if (!level) return;
  // Works on a copy, so the level's light changes only through SetupLighting.
  GLLight light = level->GetLight();
  light.vector.x = ClampUnit(light.vector.x + dx);
  light.vector.y = ClampUnit(light.vector.y + dy);
  light.vector.z = ClampUnit(light.vector.z + dz);
  level->SetupLighting(&light);
  // Has to follow SetupLighting, because the intensities are calculated from the light the level
  // now holds.
  if (Map* map = level->GetMap()) map->CalculateIntensities(&level->GetLight(), nullptr);
  // The light affects the whole map, so each view is marked in full.
  AddTacticalUR(nullptr, gDrawPage);
}

// Reaches the cached landscape pictures, not the update rectangles; a view without a cache ignores
// the call.
void GlobalGameViewList_InvalidateAllCacheBuffers(const ZVLRect* rect, int32_t page) {
  GameViewMasterList* views = GE_RuntimeGameViews();
  if (!views) return;
  for (int32_t i = 0; i < views->Count(); ++i) views->ViewAt(i)->InvalidateCache(rect, page);
}
