// The overhead view: scale, position, coordinates, invalidation, units,
// sibling frames and the draw pass.

#include "overheadgameview.h"

#include <algorithm>
#include <cstdint>

#include "dclip.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "geplayercolors.h"
#include "isocamera.h"
#include "map_support.h"
#include "obj_list.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"

// Nonzero makes InvalidateUnit mark the whole view and not just the unit's marker.
int32_t gOverheadView_InvalidateFull = 0;

namespace {

constexpr int32_t kOne = 0x10000;  // 1.0 in 16.16
// Length of a cell's edge in world units; SetCellSize divides it by the cell size in view pixels
// to get mK.
constexpr int32_t kWorldPerCell = 32;
constexpr uint32_t kSelectedColor = 0x80FFFFFFu;  // white, given as RGB
// Units of no player (or one past the eight) have no colour slot.
constexpr uint32_t kNoPlayerColor = 0x80808080u;
constexpr int32_t kPlayers = 8;

// The integer part (upper 16 bits) of the 16.16 quotient v / k, the
// quotient cut toward zero as FixedDiv cuts it. In 64 bits, so world
// coordinates of any map size give a defined value.
int32_t DivInt(int32_t v, zvFixed k) {
  if (k.v == 0) return 0;
  // The factor 2^32 leaves a 16.16 quotient, as k is itself 16.16: 100 / 16.0 gives 409600, which
  // is 6.25, and the shift leaves 6. The shift rounds down, so -100 gives -7.
  const int64_t quotient = int64_t{v} * (int64_t{1} << 32) / k.v;
  return WrapInt32(quotient >> 16);
}

// The integer part of v x k (FixedMul's cut toward minus infinity).
int32_t MulInt(int32_t v, zvFixed k) { return WrapInt32(int64_t{v} * k.v >> 16); }

// A 16.16 value rounded up to a whole number: the integer part, plus one
// when there is a fraction.
int32_t CeilInt(int64_t fixed) { return WrapInt32((fixed + (kOne - 1)) >> 16); }

// Pages index the two slots of a unit's stored rectangles, so the check must come before the
// access.
bool ValidPage(int32_t page) { return page == 0 || page == 1; }

}  // namespace

// ---- sibling frames

SibViewRect::SibViewRect(uint32_t id, const ZVLRect* rect, uint32_t color) : mID(id), mColor(color) {
  if (rect) mRect = *rect;
}

// Ids are not checked for duplicates. Of two frames with one id, both are drawn, but SetRectByID
// and GetRectByID reach only the first.
void SibViewRectList::Attach(uint32_t id, const ZVLRect* rect, uint32_t color) { mRects.emplace_back(id, rect, color); }

bool SibViewRectList::SetRectByID(uint32_t id, const ZVLRect* rect) {
  for (SibViewRect& r : mRects) {
    if (r.GetSibID() != id) continue;
    // A null rectangle changes nothing, yet the result still tells that the id exists.
    if (rect) r.SetSibRect(rect);
    return true;
  }
  return false;
}

bool SibViewRectList::GetRectByID(uint32_t id, ZVLRect* rect) const {
  for (const SibViewRect& r : mRects) {
    if (r.GetSibID() != id) continue;
    if (rect) *rect = r.GetSibRect();
    return true;
  }
  return false;
}

void SibViewRectList::DrawAllRects(GameView* view, ZVOffport* port) const {
  if (!view) return;
  ZVOffportManager::Push(port);
  for (const SibViewRect& frame : mRects) {
    // A copy, because ViewToDisplay converts in place and the stored frame must stay in view
    // coordinates.
    ZVLRect r = frame.GetSibRect();
    view->ViewToDisplay(&r);
    DFrameRect(r.left, r.top, r.right, r.bottom, frame.GetSibColor());
  }
  ZVOffportManager::Pop();
}

// ---- construction

OverheadGameView::OverheadGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug)
    : GameView(id, rect, options, level, debug) {
  mType = TYPE_OVERHEAD;
  mTextureBase = 0xFFFFFFFFu;
  // Two view pixels per cell, which makes mK 16.0 world units per pixel. This also sets the
  // extents from the level's map.
  SetCellSize(zvFixed::FromRaw(2 * kOne));
  mLandscapeInvalid = 1;
  AllocateLandscapeBuffer();
  mPlayerLandscapeShow = 1;
}

OverheadGameView::~OverheadGameView() {
  ReleaseLandscapeBuffer();
  if (mpMIPTexture) mpMIPTexture->Release();
  mpMIPTexture = nullptr;
}

void OverheadGameView::Init() {
  // Only the first linked view is asked for its position here; its frame is brought up to date
  // before anything is drawn.
  if (GameView* first = mLinkedViews.First()) ReceiveViewMoved(first);
  FillLandscapeBuffer();
}

// ---- scale and position

void OverheadGameView::SetCellSize(zvFixed q) {
  // A MIP texture of another block size is built anew by the next DrawMap.
  mCellSize = q;
  // Whole pixels needed for a cell: 2.5 gives 3.
  mBlockSize = CeilInt(q.v);
  // World units per view pixel: a cell size of 2.0 gives 16.0. World coordinates are divided by it
  // and view coordinates multiplied by it, so it must follow each change of mCellSize.
  mK = zvFixed::FromRaw(FixedDiv(kWorldPerCell * kOne, q.v));
  // Cleared first, so that a view without a map ends with zero extents and not those of the
  // previous scale.
  mExtentOriginX = 0;
  mExtentOriginY = 0;
  mExtentX = 0;
  mExtentY = 0;
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map) return;
  ZVLRect cells{};
  map->GetCellArea(nullptr, &cells);
  // Rounded up so the last partly covered pixel belongs to the map: 65 cells of 2.5 pixels take
  // 162.5 and give 163.
  mExtentX = CeilInt(int64_t{q.v} * cells.right);
  mExtentY = CeilInt(int64_t{q.v} * cells.bottom);
}

void OverheadGameView::SetViewToFit() {
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map) return;
  ZVLRect cells{};
  map->GetCellArea(nullptr, &cells);
  const int32_t cellsWide = WrapInt32(int64_t{cells.right} - cells.left);
  // An area without width has no fitting scale; the current one stays.
  if (cellsWide == 0) return;
  // The 16.16 quotient of two whole numbers, in 64 bits so that neither
  // shift into 16.16 wraps.
  const int64_t fit = int64_t{ViewWidth()} * kOne / cellsWide;
  // Only the width decides: 200 pixels over 64 cells give 3.125 pixels per cell, and the height
  // follows with the same scale.
  SetCellSize(zvFixed::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(fit, INT32_MIN, INT32_MAX))));
}

void OverheadGameView::ViewPos(int32_t x, int32_t y, int32_t centre) {
  if (!mpLevel) return;
  // The requested position is placed with the extents from SetCellSize, so the scale has to be set
  // before the position.
  const LongPoint p = PlacedViewPos(x, y, centre, mExtentX, mExtentY);
  x = p.x;
  y = p.y;
  // An unchanged position costs no redraw and sends no signal.
  if (x == mViewX && y == mViewY) return;
  ForceViewPos(x, y);
  // The buffer holds the terrain of the old position.
  InvalidateLandscapeBuffer();
  Invalidate();
  // Comes after ForceViewPos, because views that are told of the move ask this one for its world
  // rectangle and must get the new one.
  SignalViewMoved();
}

void OverheadGameView::ViewPos(const gmVector3& pos, int32_t centre) {
  if (!mpLevel) return;
  // The position is in cells: 10.5 is 336 world units, which at mK 16.0 is view pixel 21.
  const ZVPoint v = World2DToView(IsoTruncate(pos[0] * kWorldPerCell), IsoTruncate(pos[1] * kWorldPerCell));
  ViewPos(v.x, v.y, centre);
}

void OverheadGameView::SetTrack(uint32_t unitID) { GameView::SetTrack(unitID); }

// ---- coordinates

ZVPoint OverheadGameView::World2DToView(int32_t x, int32_t y) { return {DivInt(x, mK), DivInt(y, mK)}; }

void OverheadGameView::World2DToView(ZVPoint* point) {
  if (point) *point = World2DToView(point->x, point->y);
}

void OverheadGameView::World2DToView(ZVLRect* rect) {
  if (!rect) return;
  // Width and height convert on their own, so a frame keeps its size
  // wherever it lies.
  const int32_t w = DivInt(WrapInt32(int64_t{rect->right} - rect->left), mK);
  const int32_t h = DivInt(WrapInt32(int64_t{rect->bottom} - rect->top), mK);
  const int32_t left = DivInt(rect->left, mK);
  const int32_t top = DivInt(rect->top, mK);
  *rect = {left, top, WrapInt32(int64_t{left} + w), WrapInt32(int64_t{top} + h)};
}

// The way back from World2DToView, except for the lost fraction: at mK 16.0, world 100 becomes
// view 6 and returns as 96.
ZVPoint OverheadGameView::ViewToWorld2D(int32_t x, int32_t y) { return {MulInt(x, mK), MulInt(y, mK)}; }

void OverheadGameView::ViewToWorld2D(ZVLRect* rect) {
  if (!rect) return;
  *rect = {MulInt(rect->left, mK), MulInt(rect->top, mK), MulInt(rect->right, mK), MulInt(rect->bottom, mK)};
}

void OverheadGameView::ViewToWorld2D(int32_t* x, int32_t* y) {
  if (x) *x = MulInt(*x, mK);
  if (y) *y = MulInt(*y, mK);
}

// Goes from display to view to world coordinates. It does not test whether the point lies on the
// map, and the result is true in all cases.
bool OverheadGameView::DisplayToWorld2D(int32_t x, int32_t y, ZVPoint* world) {
  const LongPoint v = DisplayPtToViewPt(x, y);
  if (world) *world = ViewToWorld2D(v.x, v.y);
  return true;
}

ZVPoint OverheadGameView::GetUnitViewPos(GenUnit* unit) {
  if (!unit) return {0, 0};
  // A unit inside another is reported at its parent's position. If the parent's id leads to no
  // unit, its own position is used.
  GenUnit* parent = unit->GetParentID() != 0 ? unit->GetParentID_Deref() : nullptr;
  const ZVPoint p = (parent ? parent : unit)->GetPos2D();
  return World2DToView(p.x, p.y);
}

void OverheadGameView::GetViewRect(GenUnit* unit, ZVLRect* rect) {
  if (!rect) return;
  if (!unit) {
    *rect = {0, 0, 0, 0};
    return;
  }
  const ZVPoint p = unit->GetPos2D();
  // The marker is three pixels square around this point, right and bottom exclusive: a unit at
  // (20, 30) gets 19 to 22 by 29 to 32. It has this size at every scale.
  const ZVPoint v = World2DToView(p.x, p.y);
  *rect = {WrapInt32(int64_t{v.x} - 1), WrapInt32(int64_t{v.y} - 1), WrapInt32(int64_t{v.x} + 2), WrapInt32(int64_t{v.y} + 2)};
}

int32_t OverheadGameView::FindUnitAtViewPt(int32_t, int32_t, GenUnit** found, uint32_t, int32_t) {
  // Units cannot be picked in this view; the pointer is cleared so the caller does not go on with
  // an old one.
  if (found) *found = nullptr;
  return 0;
}

bool OverheadGameView::FindMapCellAtViewPt(int32_t, int32_t, uint32_t, LongPoint*) { return false; }

// Nothing is invalidated here, so terrain already in the buffer stays until something else marks
// it.
void OverheadGameView::SetPlayerLandscapeShow(uint32_t mask) { mPlayerLandscapeShow = mask; }
uint32_t OverheadGameView::GetPlayerLandscapeShow() { return mPlayerLandscapeShow; }

// ---- invalidation (none of it asks whether the view is shown)

void OverheadGameView::Invalidate() { InvalidateViewRect(nullptr, gDrawPage); }

// Rectangles relative to the view rectangle mean nothing on the map.
void OverheadGameView::Invalidate(const ZVLRect*) {}

void OverheadGameView::Invalidate(const URectList* list) { GameView::Invalidate(list); }

// Takes the way through the landscape buffer, so the terrain is rendered again and not just
// blitted.
void OverheadGameView::InvalidateCache(const ZVLRect* rect, int32_t page) { InvalidateLandscapeViewRect(rect, page); }

void OverheadGameView::InvalidateUnit(GenUnit* unit, int32_t) {
  // Tested before the unit, so the whole view is marked even for a null unit.
  if (gOverheadView_InvalidateFull) {
    InvalidateViewRect(nullptr, gDrawPage);
    return;
  }
  if (!unit) return;
  ZVLRect r;
  GetViewRect(unit, &r);
  InvalidateViewRect(&r, gDrawPage);
}

// Units are drawn as one plain rectangle here, so a part has nothing of its own to redraw.
void OverheadGameView::InvalidateUnitPart(UnitIMGPartEntry*, int32_t) {}

// Marks two places: the rectangle stored for the given page, where the unit was, and the one at
// its present position. If the level no longer has the unit, only the stored one is marked, which
// erases it.
void OverheadGameView::InvalidateTagID(uint32_t tag, int32_t, int32_t page) {
  if (ZVLRect* slots = ValidPage(page) ? mUnitRects.Find(tag) : nullptr) {
    if (!ZVRect_IsEmpty(slots[page])) {
      const ZVLRect stored = slots[page];
      InvalidateViewRect(&stored, page);
    } else if (ZVRect_IsEmpty(slots[0]) && ZVRect_IsEmpty(slots[1])) {
      // The entry goes only when both pages are empty; while the other page still has a rectangle,
      // it is needed to redraw that page.
      mUnitRects.Remove(tag);
    }
  }
  GenUnit* unit = mpLevel ? mpLevel->FindUnitID(tag) : nullptr;
  if (!unit) return;
  ZVLRect r;
  GetViewRect(unit, &r);
  InvalidateViewRect(&r, gDrawPage);
}

// ---- visible units

void OverheadGameView::UpdateVisibleUnitList(ObjList* list) {
  if (list) {
    const ZVLRect area = VisibleArea();
    for (ObjList::iterator it = list->Begin(); it != list->End(); ++it) {
      auto* unit = static_cast<GenUnit*>((*it).object);
      if (!unit || !unit->IsVisible() || unit->GetMaxVisibilityPercentage(mPlayerLandscapeShow) <= 0) continue;
      ZVLRect r;
      GetViewRect(unit, &r);
      // The rectangle is stored for the current page, where InvalidateTagID later finds it.
      if (UnitRectOverlaps(r, area)) mUnitRects.Add(unit->GetID(), r, gDrawPage);
    }
  }
  mVisibleListValid = 1;
}

void OverheadGameView::UpdateVisibleUnitList() {
  // Only the current page is emptied; the other one keeps the places of its own last pass.
  mUnitRects.Clear(gDrawPage);
  ObjListList* lists = mpLevel ? mpLevel->ObjLists() : nullptr;
  // Buildings (list 0), then vehicles (list 1).
  UpdateVisibleUnitList(lists ? lists->FindID_Deref(0) : nullptr);
  // Each call marks the list valid, even with a null list, so a level without units counts as up
  // to date.
  UpdateVisibleUnitList(lists ? lists->FindID_Deref(1) : nullptr);
}

void OverheadGameView::InvalidateVisibleUnitList() { mVisibleListValid = 0; }

// ---- sibling frames

void OverheadGameView::LinkTo(GameView* other, uint32_t color) {
  if (!other) return;
  GameView::LinkTo(other);
  // The other view's area is taken in world units, the one system both views share, and then
  // converted to this view's scale.
  ZVLRect r = other->Get2DWorldRect();
  World2DToView(&r);
  mSibFrames.Attach(other->GetID(), &r, color);
}

void OverheadGameView::ReceiveViewMoved(GameView* moved) {
  if (!moved) return;
  ZVLRect old{};
  // The old frame has to be marked before SetRectByID overwrites it, or its outline would remain
  // on the map.
  if (mSibFrames.GetRectByID(moved->GetID(), &old)) InvalidateViewRect(&old, gDrawPage);
  ZVLRect r = moved->Get2DWorldRect();
  World2DToView(&r);
  InvalidateViewRect(&r, gDrawPage);
  mSibFrames.SetRectByID(moved->GetID(), &r);
}

// ---- drawing

void OverheadGameView::Update(ZVOffport* port, URectList* out) {
  // Only the game moves this view: no UpdateTrack here.
  InvalidateChangedLandscape();
  // The order matters: changed cells were queued just before, this renders them into the buffer,
  // and Draw then works with the finished terrain.
  RefreshLandscapeBuffer();
  Draw(port, mpUpdateRects);
  const int32_t page = gDrawPage;
  if (out) {
    // With a capacity of 64, 40 rectangles here and 21 already in the output are passed on singly;
    // one more, and the whole view is reported instead.
    const int32_t n = mpUpdateRects->GetCount(page);
    // Too many single rectangles would overflow the list: report the view.
    if (int64_t{n} + out->GetCount(page) < int64_t{out->GetCapacity()} - 2) {
      PushDClip();
      for (int32_t i = 0; i < n; ++i) {
        mpUpdateRects->SetDClipRect(i, page);
        // Setting the clip cuts the rectangle to what may be drawn; that result is reported, and
        // empty ones are dropped.
        const ZVLRect clip = GLDClipRect;
        if (!ZVRect_IsEmpty(clip)) out->Add_Global(&clip, page);
      }
      PopDClip();
    } else {
      out->Add_Global(&mViewRect, page);
    }
  }
  // Emptied last, since both drawing and reporting read it, and only for the page just drawn.
  mpUpdateRects->SetCount(page, 0);
}

void OverheadGameView::Draw(ZVOffport* port, const ZVLRect* rect) {
  // Null means the whole view; any rectangle is cut to the view, and if nothing remains, nothing
  // is drawn.
  ZVLRect clip = rect ? *rect : mViewRect;
  if (!ZVRect_Clip(&clip, &mViewRect)) return;
  PushDClip();
  SetDClip(&clip);
  // Terrain, units, frames: each covers the one before, so units stay visible on the ground and
  // frames on top of both.
  DrawLandscapeInRect(port, &clip, nullptr);
  DrawUnitsInRect(port, &clip, nullptr);
  DrawOverlay(port, &clip, nullptr);
  PopDClip();
}

void OverheadGameView::Draw(ZVOffport* port, URectList* list) {
  DrawLandscapeInRect(port, nullptr, list);
  DrawUnitsInRect(port, nullptr, list);
  DrawOverlay(port, nullptr, list);
}

void OverheadGameView::DrawUnitsInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  ObjListList* lists = mpLevel ? mpLevel->ObjLists() : nullptr;
  if (!lists) return;
  ZVOffportManager::Push(port);
  DrawUnitListInRect(lists->FindID_Deref(0), rect, list);
  // Drawn second, so units of list 1 cover those of list 0.
  DrawUnitListInRect(lists->FindID_Deref(1), rect, list);
  ZVOffportManager::Pop();
}

void OverheadGameView::DrawUnitListInRect(ObjList* list, const ZVLRect* rect, URectList* updates) {
  if (!list) return;
  const int32_t page = gDrawPage;
  // The loop below sets a new clip for each update rectangle, so the caller's clip is saved first.
  // Without a list the caller's clip stays in force.
  if (updates) PushDClip();
  for (ObjList::iterator it = list->Begin(); it != list->End(); ++it) {
    auto* unit = static_cast<GenUnit*>((*it).object);
    if (!unit || !unit->IsVisible() || unit->GetMaxVisibilityPercentage(mPlayerLandscapeShow) <= 0 ||
        !unit->IsVisibleOverhead())
      continue;
    ZVLRect r;
    GetViewRect(unit, &r);
    ViewToDisplay(&r);
    // Selection wins over the player's colour.
    uint32_t color = kSelectedColor;
    if (!unit->IsSelected()) {
      const int32_t player = unit->GetPlayer();
      // The range check protects the colour lookup: player -1 or 8 gets the neutral colour.
      color = player >= 0 && player < kPlayers ? GEPlayerColors::Instance()->GetWorkColor(player) : kNoPlayerColor;
    }
    if (!updates) {
      if (!rect || RectsOverlap(r, *rect)) DRect(r.left, r.top, r.right, r.bottom, color);
      continue;
    }
    // A marker lying across two update rectangles is drawn once for each, cut to that rectangle,
    // so nothing outside the updated areas changes.
    for (int32_t i = 0; i < updates->GetCount(page); ++i) {
      updates->SetDClipRect(i, page);
      if (RectsOverlap(r, GLDClipRect)) DRect(r.left, r.top, r.right, r.bottom, color);
    }
  }
  if (updates) PopDClip();
}

void OverheadGameView::DrawOverlay(ZVOffport* port, const ZVLRect*, URectList* list) {
  if (!list) {
    mSibFrames.DrawAllRects(this, port);
    return;
  }
  const int32_t page = gDrawPage;
  const int32_t n = list->GetCount(page);
  if (n == 0) return;
  PushDClip();
  for (int32_t i = 0; i < n; ++i) {
    list->SetDClipRect(i, page);
    // All frames are drawn for each rectangle without an overlap test; the clip set just before
    // keeps only the part inside.
    mSibFrames.DrawAllRects(this, port);
  }
  PopDClip();
}
