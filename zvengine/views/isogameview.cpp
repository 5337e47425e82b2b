// The isometric game view: projection, scrolling, redraw and picking.

#include "isogameview.h"

#include <cstdlib>

#include "dclip.h"
#include "ge_classcast.h"
#include "ge_level.h"
#include "isogenunit.h"
#include "isomap.h"
#include "map_support.h"
#include "obj_list.h"
#include "urectlist.h"
#include "zvblitters.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvrenderdevice.h"

namespace {

// Moves the pixels of rect (clipped to the port) by (sx, sy) inside the
// port. Horizontal values go to ScrollOffport in bytes of the port's own
// depth; a shift as wide as the area leaves nothing to keep.
void ScrollPixels(ZVOffport* port, ZVLRect rect, int32_t sx, int32_t sy) {
  const ZVLRect bounds{0, 0, port->GetWidth(), port->GetHeight()};
  // A port without pixels, or a rectangle wholly outside it, leaves nothing to move.
  if (!port->GetBasePtr() || !ZVRect_Clip(&rect, &bounds)) return;
  const int64_t w = int64_t{rect.right} - rect.left;
  const int64_t h = int64_t{rect.bottom} - rect.top;
  if (std::llabs(sx) >= w || std::llabs(sy) >= h) return;
  const int32_t bpp = port->BytesPerPixel();
  // ScrollOffport gets the shift negated: moving the content 5 pixels right at 2 bytes per pixel
  // passes -10 bytes.
  ScrollOffport(rect.left * bpp, rect.top, rect.right * bpp, rect.bottom, -sx * bpp, -sy, port->GetBasePtr(),
                port->GetRowbytes());
}

}  // namespace

IsoGameView::IsoGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug)
    : GameView(id, rect, options, level, debug) {
  mType = TYPE_ISO;
  const int32_t w = ViewWidth();
  const int32_t h = ViewHeight();
  mView3D.surface = nullptr;
  mView3D.clipRect = {0, 0, w, h};
  // The scale is still 0 here, so this sets only the angle. SetViewScale then builds the scaled
  // projection and the scroll extents, which needs the angle to be known.
  SetViewAngle(55);
  SetViewScale(1.0f);
  AllocateLandscapeBuffer();
  mPlayerLandscapeShow = 1;
  // Only a render device of base type 1 gets a viewport; otherwise mpViewport is left alone, and
  // the destructor tests it before deleting.
  if (gpRenderDevice && gpRenderDevice->GetBaseDeviceType() == 1) {
    _Zv3DViewPortDesc desc;
    desc.left = mViewRect.left;
    desc.top = mViewRect.top;
    desc.width = w;
    desc.height = h;
    desc.x = 0.0f;
    desc.y = 0.0f;
    desc.w = static_cast<float>(w);
    desc.h = static_cast<float>(h);
    desc.minZ = 0.0f;
    desc.maxZ = 1.0f;
    mpViewport = gpRenderDevice->AddViewport(desc);
  }
  mVisibleListValid = 0;
}

IsoGameView::~IsoGameView() {
  ReleaseLandscapeBuffer();
  delete mpLandscapeDirty;
  mpLandscapeDirty = nullptr;
  if (mpViewport && gpRenderDevice) gpRenderDevice->DeleteViewport(&mpViewport);
  if (mpZBuffer) DisposeZBuffer(mpZBuffer);
}

void IsoGameView::Init() { FillLandscapeBuffer(); }

// ---- projection

void IsoGameView::SetViewAngle(int32_t degrees) {
  mViewAngle = degrees;
  IsoProjection_SetAngle(&mProjection, degrees);
  mView3D.viewVector = gmVector3(mProjection.direction.x, mProjection.direction.y, mProjection.direction.z);
  // The scaled projection depends on the angle, so it is built again, keeping the view's centre.
  if (mViewScale != 0.0f) SetViewScale(mViewScale);
}

int32_t IsoGameView::GetViewAngle() { return mViewAngle; }
float IsoGameView::GetViewScale() { return mViewScale; }

void IsoGameView::SetViewScale(float scale) {
  const int32_t w = ViewWidth();
  const int32_t h = ViewHeight();
  // The constructor's first scale has no old projection to keep a centre
  // through: the position stays where it is.
  const bool keepCentre = mViewScale != 0.0f;
  ZVPoint centre{0, 0};
  // The centre is taken to world coordinates while the old scale is still in force; after the next
  // lines the same view point would mean another place.
  if (keepCentre) centre = ViewToWorld2D(WrapInt32(int64_t{mViewX} + w / 2), WrapInt32(int64_t{mViewY} + h / 2));

  mViewScale = scale;
  IsoProjection_SetScale(&mProjection, mViewAngle, scale);
  Set3DViewProjection(&mView3D, mProjection.sx, nullptr);

  mScrollMinX = 0;
  mScrollMinY = 0;
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  ZVPoint extent{0, 0};
  // The far corner of the map in view coordinates, at 32 world units a cell. A map 100 cells wide
  // at scale 0.5 is 3200 units, which gives an extent of 1600. Without a map the extents are 0.
  if (map) extent = World2DToView(WrapInt32(int64_t{map->CellXCount()} * 32), WrapInt32(int64_t{map->CellYCount()} * 32));
  mScrollExtentX = extent.x;
  mScrollExtentY = extent.y;

  Invalidate();
  InvalidateLandscapeBuffer();
  if (keepCentre) {
    World2DToView(&centre);
    // Puts the same world point back in the middle. In a 640 wide view at x 1000, going from scale
    // 1 to 0.5 moves the centre from 1320 to 660, so the view goes to 340.
    ViewPos(centre.x, centre.y, 1);
  }
}

// ---- coordinates

ZVPoint IsoGameView::World2DToView(int32_t x, int32_t y) {
  // The factor 0.03125 is 1/32: sy applies to a whole cell, while these coordinates count 32 to a
  // cell. Height plays no part here; WorldToView takes it into account.
  return {IsoTruncate(static_cast<float>(x) * mViewScale),
          IsoTruncate(static_cast<float>(y) * (mProjection.sy * 0.03125f))};
}

void IsoGameView::World2DToView(ZVLRect* rect) {
  if (!rect) return;
  const ZVPoint a = World2DToView(rect->left, rect->top);
  const ZVPoint b = World2DToView(rect->right, rect->bottom);
  *rect = {a.x, a.y, b.x, b.y};
}

void IsoGameView::World2DToView(ZVPoint* point) {
  if (point) *point = World2DToView(point->x, point->y);
}

// Undoes World2DToView for a point at height 0. Both directions round to whole numbers, so a round
// trip can be off slightly.
ZVPoint IsoGameView::ViewToWorld2D(int32_t x, int32_t y) {
  return {IsoTruncate(static_cast<float>(x) / mViewScale),
          IsoTruncate((static_cast<float>(y) * 32.0f) / mProjection.sy)};
}

void IsoGameView::ViewToWorld2D(ZVLRect* rect) {
  if (!rect) return;
  const ZVPoint a = ViewToWorld2D(rect->left, rect->top);
  const ZVPoint b = ViewToWorld2D(rect->right, rect->bottom);
  *rect = {a.x, a.y, b.x, b.y};
}

void IsoGameView::ViewToWorld2D(int32_t* x, int32_t* y) {
  if (!x || !y) return;
  const ZVPoint p = ViewToWorld2D(*x, *y);
  *x = p.x;
  *y = p.y;
}

// Takes positions in cells, not in 32nds of one, and keeps the fractions. Height is subtracted
// from y, so a higher point appears further up the screen.
void IsoGameView::WorldToView(const gmVector3* world, gmVector2* view) {
  if (!world || !view) return;
  *view = gmVector2((*world)[0] * mProjection.sx, (*world)[1] * mProjection.sy - (*world)[2] * mProjection.sz);
}

bool IsoGameView::DisplayToWorld2D(int32_t x, int32_t y, ZVPoint* world) {
  auto* map = mpLevel ? dynamic_cast<IsoMap*>(mpLevel->GetMap()) : nullptr;
  if (!map) return false;
  const LongPoint point = DisplayPtToViewPt(x, y);
  LongPoint vertex{0, 0};
  // The answer is a map vertex, not the exact point: vertex (3, 4) gives world (96, 128). It is
  // false if no vertex is found or the level has no isometric map, and world is then left
  // unchanged.
  if (map->SelectVertex(&vertex, &point, 0, &mProjection) == 0) return false;
  if (world) *world = {WrapInt32(int64_t{vertex.x} * 32), WrapInt32(int64_t{vertex.y} * 32)};
  return true;
}

bool IsoGameView::FindMapCellAtViewPt(int32_t, int32_t, uint32_t, LongPoint*) { return false; }

void IsoGameView::GetUnitEnclosingRect(IsoGenUnit* unit, ZVLRect* out) {
  if (!out) return;
  *out = unit ? ScaledRect(unit->GetEnclosingRect()) : ZVLRect{};
}

// Units keep their rectangles at scale 1. At half size {10, 10, 21, 21} becomes {4, 4, 11, 11};
// the shift rounds negative values down, where a division would round them towards zero.
ZVLRect IsoGameView::ScaledRect(const ZVLRect& r) const {
  if (mViewScale == 1.0f) return r;
  // Half size, one pixel wider each way: the halved sprites round outward.
  if (mViewScale == 0.5f) return {(r.left >> 1) - 1, (r.top >> 1) - 1, (r.right >> 1) + 1, (r.bottom >> 1) + 1};
  return {IsoTruncate(static_cast<float>(r.left) * mViewScale), IsoTruncate(static_cast<float>(r.top) * mViewScale),
          IsoTruncate(static_cast<float>(r.right) * mViewScale),
          IsoTruncate(static_cast<float>(r.bottom) * mViewScale)};
}

// Finds the unit and view rectangle of a draw list entry. A part index below 1 means the whole
// unit, a higher one a single image part. It fails for units of another class and for indices past
// the last part. The unit may already be set when it returns false, so callers test the result
// first.
bool IsoGameView::EntryRect(const IsoObjYEntry* entry, IsoGenUnit** unit, ZVLRect* out) const {
  auto* iso = GE_ClassCast<IsoGenUnit>(entry->GetUnit());
  if (!iso) return false;
  *unit = iso;
  const int32_t index = entry->GetPartIndex();
  if (index < 1) {
    *out = ScaledRect(iso->GetEnclosingRect());
    return true;
  }
  IsoUnitIMG* image = iso->GetIsoIMG();
  if (!image || !image->GetParts() || index >= image->GetPartCount()) return false;
  *out = ScaledRect(image->GetParts()[index].GetEnclosingRect());
  return true;
}

// ---- view position

void IsoGameView::ViewPos(const gmVector3& pos, int32_t centre) {
  if (!mpLevel) return;
  // The same projection as WorldToView, rounded to whole pixels.
  ViewPos(IsoTruncate(pos[0] * mProjection.sx), IsoTruncate(pos[1] * mProjection.sy - pos[2] * mProjection.sz),
          centre);
}

void IsoGameView::ViewPos(int32_t x, int32_t y, int32_t centre) {
  if (!mpLevel) return;
  // Placed and clamped first, so that the comparisons below see the position the view would really
  // take. Pushing against the border of the map then counts as no move.
  const LongPoint p = PlacedViewPos(x, y, centre, mScrollExtentX, mScrollExtentY);
  x = p.x;
  y = p.y;
  if (x == mViewX && y == mViewY) {
    // Back where the view is: a small move asked for before is void, or
    // the next Update would scroll to a position no longer wanted.
    mPendingDX = 0;
    mPendingDY = 0;
    return;
  }
  const int64_t dx = int64_t{x} - mViewX;
  const int64_t dy = int64_t{y} - mViewY;
  // A move of less than half the view, with a valid landscape, waits for Update, which can reuse
  // the pixels. In a 640 wide view a shift of 319 waits and one of 320 jumps at once. Until Update
  // runs, mViewX and mViewY keep their old values.
  if (mLandscapeInvalid == 0 && std::llabs(dx) < ViewWidth() / 2 && std::llabs(dy) < ViewHeight() / 2) {
    // The last small move between two frames wins; Update applies it.
    mPendingDX = static_cast<int32_t>(dx);
    mPendingDY = static_cast<int32_t>(dy);
    return;
  }
  // A large move takes effect at once: nothing on screen is worth keeping, so the landscape and
  // the view are both redrawn in full.
  ForceViewPos(x, y);
  mPendingDX = 0;
  mPendingDY = 0;
  InvalidateLandscapeBuffer();
  Invalidate();
  SignalViewMoved();
}

bool IsoGameView::UpdateScroll(ZVOffport* port) {
  const int32_t w = ViewWidth();
  const int32_t h = ViewHeight();
  int32_t newX = mViewX;
  int32_t newY = mViewY;
  // From here on the pending values are the content's shift: old - new.
  if (mPendingDY != 0) {
    // Clamped again, because the scroll extents may have changed since the move was asked for.
    newY = ClampViewCoord(WrapInt32(int64_t{mViewY} + mPendingDY), h, mScrollExtentY);
    mPendingDY = WrapInt32(int64_t{mViewY} - newY);
  }
  if (mPendingDX != 0) {
    newX = ClampViewCoord(WrapInt32(int64_t{mViewX} + mPendingDX), w, mScrollExtentX);
    // From position 100 with a pending move of 20 the view goes to 120 and the shift becomes -20:
    // the content moves left as the view moves right. If clamping cancels the move, the shift is
    // 0.
    mPendingDX = WrapInt32(int64_t{mViewX} - newX);
  }
  const int32_t sx = mPendingDX;
  const int32_t sy = mPendingDY;
  if (sx == 0 && sy == 0) return false;
  // Only after both shifts are known, since they are worked out from the old position.
  ForceViewPos(newX, newY);

  const int32_t page = gDrawPage;
  const ZVLRect whole{0, 0, w, h};
  const bool strips = (mOptions & kScrollByPixels) != 0;
  if (strips) {
    if (mFullRedrawOnScroll) {
      // A dialog drew over the view: its pixels cannot be moved.
      mpUpdateRects->Add(&whole, page);
    } else {
      ScrollNotify();
      if (port) {
        port->Lock();
        ScrollPixels(port, mViewRect, sx, sy);
        port->Unlock();
      }
      // Areas already waiting for a redraw move with the pixels; otherwise the old spots would be
      // redrawn and the stale pixels kept.
      mpUpdateRects->Scroll(page, sx, sy);
    }
    if (mpLandscapeBuffer) {
      if (gpRenderDevice && gpRenderDevice->GetBaseDeviceType() != 0) {
        // With such a device the buffer's pixels are not moved, and the landscape is redrawn
        // instead.
        InvalidateLandscapeBuffer();
      } else if (mpLandscapeBuffer->Lock()) {
        ScrollPixels(mpLandscapeBuffer, whole, sx, sy);
        mpLandscapeBuffer->Unlock();
        // Parts of the buffer still to be redrawn have moved along with its content.
        if (mpLandscapeDirty) mpLandscapeDirty->Scroll(page, sx, sy);
      }
    }
    // The exposed strips; with both shifts the horizontal strip leaves out
    // the columns of the vertical one.
    URectList* buffer = mpLandscapeBuffer ? mpLandscapeDirty : nullptr;
    auto add = [&](ZVLRect view, ZVLRect buf) {
      mpUpdateRects->Add(&view, page);
      if (buffer) buffer->Add(&buf, page);
    };
    // Content moved right uncovers the left side, and this strip is one column wider than the
    // shift.
    if (sx > 0) add({0, 0, sx + 1, h}, {0, 0, sx + 1, h});
    // Content moved left uncovers the right side: a shift of -20 in a 640 wide view exposes
    // columns 620 to 639.
    if (sx < 0) add({w + sx, 0, w, h}, {w + sx, 0, w, h});
    if (sy != 0) {
      ZVLRect view = sy > 0 ? ZVLRect{0, 0, w, sy} : ZVLRect{0, h + sy, w, h};
      ZVLRect buf = view;
      // The vertical strip already covers the columns from w + sx on, so this one ends there.
      if (sx < 0) view.right = buf.right = w + sx;
      if (sx > 0) view.left = sx + 1, buf.left = sx;
      add(view, buf);
    }
  } else {
    // Without scrolling by pixels the whole view is redrawn at its new position.
    mpUpdateRects->Add(&whole, page);
    if (mpLandscapeBuffer && mpLandscapeDirty) mpLandscapeDirty->Add(&whole, page);
  }
  // Cleared, or the next Update would take the shift for a new move.
  mPendingDX = 0;
  mPendingDY = 0;
  // Sent once the position is final, so that linked views read the new one.
  SignalViewMoved();
  return true;
}

void IsoGameView::ScrollNotify() {}

// ---- invalidation

void IsoGameView::Invalidate(const ZVLRect* rect) {
  if (IsVisible()) GameView::Invalidate(rect);
}

void IsoGameView::Invalidate() {
  // While the view is hidden nothing is queued, so a request made then is lost and not kept for
  // later.
  if (IsVisible()) InvalidateViewRect(nullptr, gDrawPage);
}

void IsoGameView::Invalidate(const URectList* list) {
  if (!IsVisible() || !list) return;
  for (int32_t i = list->GetCount(gDrawPage) - 1; i >= 0; --i) {
    if (RectsOverlap(*list->GetRect(i, gDrawPage), mViewRect)) {
      // Scrolling must not move pixels a dialog drew over.
      mFullRedrawOnScroll = 1;
      break;
    }
  }
  // The whole list is added, including rectangles beside the view; Draw drops those that miss it.
  mpUpdateRects->Add(list, gDrawPage, gDrawPage);
}

void IsoGameView::InvalidateViewRect(const ZVLRect* rect, int32_t page) {
  if (IsVisible()) GameView::InvalidateViewRect(rect, page);
}

void IsoGameView::InvalidateCache(const ZVLRect* rect, int32_t page) { InvalidateLandscapeViewRect(rect, page); }

void IsoGameView::InvalidateUnit(GenUnit* unit, int32_t page) {
  auto* iso = GE_ClassCast<IsoGenUnit>(unit);
  // Units of another class have no isometric rectangle and are ignored.
  if (!iso || !IsVisible()) return;
  ZVLRect r;
  GetUnitEnclosingRect(iso, &r);
  InvalidateViewRect(&r, page);
}

void IsoGameView::InvalidateUnitPart(UnitIMGPartEntry* part, int32_t page) {
  auto* iso = GE_ClassCast<IsoUnitIMGPartEntry>(part);
  if (!iso || !IsVisible()) return;
  const ZVLRect r = ScaledRect(iso->GetEnclosingRect());
  InvalidateViewRect(&r, page);
}

bool IsoGameView::AllocateCache() { return AllocateLandscapeBuffer(); }
bool IsoGameView::ResizeCache() { return AllocateLandscapeBuffer(); }
void IsoGameView::ReleaseCache() { ReleaseLandscapeBuffer(); }
void IsoGameView::InvalidateTagID(uint32_t, int32_t, int32_t) {}

void IsoGameView::SetTrack(uint32_t unitID) {
  GameView::SetTrack(unitID);
  InvalidateLandscapeBuffer();
}

void IsoGameView::SetPlayerLandscapeShow(uint32_t mask) { mPlayerLandscapeShow = mask; }
uint32_t IsoGameView::GetPlayerLandscapeShow() { return mPlayerLandscapeShow; }

// ---- drawing

void IsoGameView::Update(ZVOffport* port, URectList* out) {
  // Tracking comes first because it may ask for a move, which UpdateScroll then applies in the
  // same frame. The landscape is refreshed after scrolling, so that the exposed strips are filled
  // before anything is drawn from the buffer.
  UpdateTrack();
  const int32_t page = gDrawPage;
  if (UpdateScroll(port) && out) out->Add_Global(&mViewRect, page);
  InvalidateChangedLandscape();
  RefreshLandscapeBuffer();

  const int32_t n = mpUpdateRects->GetCount(page);
  if (n > 0) {
    // Built again only if something has invalidated it; otherwise the list of an earlier frame is
    // used.
    if (!mVisibleListValid) UpdateVisibleUnitList();
    bool report = out != nullptr;
    // Too many single rectangles would overflow the list: report the view.
    if (out && n + out->GetCount(page) >= out->GetCapacity() - 2) {
      out->Add_Global(&mViewRect, page);
      report = false;
    }
    PushDClip();
    // The count is read again on each pass, in case drawing shortens the list; rectangles added
    // meanwhile lie beyond n and are not drawn.
    for (int32_t i = 0; i < n && i < mpUpdateRects->GetCount(page); ++i) {
      mpUpdateRects->SetDClipRect(i, page);
      // Copied, because Draw sets a clip rectangle of its own.
      const ZVLRect clip = GLDClipRect;
      Draw(port, &clip);
      if (report) out->Add_Global(&clip, page);
    }
    mpUpdateRects->SetCount(page, 0);
    PopDClip();
  }
  // Holds for one frame only: after this redraw the pixels are the view's own again and can be
  // scrolled.
  mFullRedrawOnScroll = 0;
}

void IsoGameView::Draw(ZVOffport* port, const ZVLRect* rect) {
  if (!rect || !IsVisible() || !RectsOverlap(*rect, mViewRect)) return;
  ZVLRect clip = *rect;
  ZVRect_Clip(&clip, &mViewRect);
  const int32_t w = ViewWidth();
  const int32_t h = ViewHeight();

  PushDClip();
  SetDClip(&clip);
  ZVLRect oldPortClip{};
  // The port's own clip is saved, to be put back after drawing.
  if (port) port->SetClipRect(&clip, &oldPortClip);
  ZVLRect v = clip;
  // The same area in view coordinates, which the search for cells and units needs.
  DisplayToView(&v);

  const int32_t originX = WrapInt32(int64_t{mViewX} - mViewRect.left);
  const int32_t originY = WrapInt32(int64_t{mViewY} - mViewRect.top);
  if (mpLandscapeBuffer) {
    const ZVLRect whole{0, 0, w, h};
    // The whole picture is passed, but the clip rectangle limits the copy to the area being
    // redrawn.
    if (port) mpLandscapeBuffer->Blit(port, &whole, &mViewRect, nullptr, &GLDClipRect, 0);
  } else {
    if (gpRenderDevice) gpRenderDevice->BeginPrimitives();
    auto* map = mpLevel ? dynamic_cast<IsoMap*>(mpLevel->GetMap()) : nullptr;
    if (map) {
      ZVLRect cells{};
      // The order matters: the second call works on the cells the first one filled in.
      map->ApproximateBoundsRect(&cells, &v, &mProjection);
      map->FixBoundsRect(&cells, &v, &mProjection);
      const int32_t portW = port ? port->GetWidth() : w;
      const int32_t portH = port ? port->GetHeight() : h;
      const ZVLRect origin{originX, originY, WrapInt32(int64_t{originX} + portW), WrapInt32(int64_t{originY} + portH)};
      DrawMap(&cells, &origin, &clip);
    }
    if (gpRenderDevice) gpRenderDevice->EndPrimitives();
  }

  // Set before the units are drawn, because they draw through this view.
  mView3D.surface = port;
  mView3D.clipRect = clip;
  mView3D.viewRect = {originX, originY, WrapInt32(int64_t{originX} + w), WrapInt32(int64_t{originY} + h)};
  if (mOptions & kUseZBuffer) {
    ZVOffport* z = GetZBuffer();
    mView3D.zBuffer = z;
    // Only the area being redrawn is cleared, so depth values outside it stay.
    if (z) ClearZBufferRect(z, &clip);
  }

  DrawUnitsInRect(mpLevel, port, &v);
  // Called after the units, so that what it draws lies on top, and while the clip is still in
  // force.
  if (mpMasterList && mpMasterList->GetUserDrawFctn()) mpMasterList->GetUserDrawFctn()(mpLevel, this, port);

  if (port) port->SetClipRect(&oldPortClip);
  PopDClip();
}

// Draws from the first entry to the last, so later units cover earlier ones. Picking walks the
// other way, to meet the topmost unit first.
void IsoGameView::DrawUnitsInRect(GE_Level* level, ZVOffport* port, const ZVLRect* v) {
  if (!v) return;
  ZVOffportManager::Push(port);
  GenUnit* drag = level ? level->GetDragUnit() : nullptr;
  for (IsoObjYEntry* e = mVisibleUnits.First(); e; e = e->GetNext()) {
    IsoGenUnit* unit = nullptr;
    ZVLRect r;
    if (!EntryRect(e, &unit, &r) || !UnitRectOverlaps(r, *v)) continue;
    // Visibility is tested again although the list was filtered by it, because the list may date
    // from an earlier frame. The unit being dragged is left out.
    if (unit->GetMaxVisibilityPercentage(mPlayerLandscapeShow) <= 0 || unit == drag) continue;
    // Index 0 stands for the whole unit, which the unit's Draw expects as -1.
    unit->Draw(this, e->GetPartIndex() == 0 ? -1 : e->GetPartIndex());
  }
  ZVOffportManager::Pop();
}

// ---- the visible units

ObjDrawList* IsoGameView::GetVisibleDrawList() { return &mVisibleUnits; }

// Picks from the level's draw list the entries that touch the view and are visible to the chosen
// players, keeping their order. Both drawing and picking rely on that order.
void IsoGameView::UpdateVisibleUnitList() {
  mVisibleUnits.Clear();
  const ZVLRect area = VisibleArea();
  auto* list = mpLevel ? dynamic_cast<IsoDrawList*>(mpLevel->GetDrawList()) : nullptr;
  if (list) {
    for (IsoObjYEntry* e = list->First(); e; e = e->GetNext()) {
      IsoGenUnit* unit = nullptr;
      ZVLRect r;
      if (!EntryRect(e, &unit, &r) || !UnitRectOverlaps(r, area)) continue;
      if (unit->GetMaxVisibilityPercentage(mPlayerLandscapeShow) > 0) mVisibleUnits.Add(e);
    }
  }
  // Set even if nothing was found: an empty list is a valid answer and must not be rebuilt on each
  // frame.
  mVisibleListValid = 1;
}

void IsoGameView::InvalidateVisibleUnitList() {
  mVisibleUnits.Clear();
  mVisibleListValid = 0;
}

// ---- picking

IsoDrawList* IsoGameView::PickList() {
  if (mVisibleListValid) return &mVisibleUnits;
  return mpLevel ? dynamic_cast<IsoDrawList*>(mpLevel->GetDrawList()) : nullptr;
}

// Accepts whole units only, so one made of several parts is not met once for each part. Terrain
// features count only with flag 4.
bool IsoGameView::PickableEntry(const IsoObjYEntry* entry, uint32_t flags, IsoGenUnit** unit, ZVLRect* out) const {
  if (entry->GetPartIndex() != 0 || !EntryRect(entry, unit, out)) return false;
  return (*unit)->GetType() != GEUNIT_KIND_TERRAIN_FEATURE || (flags & 4);
}

// The code grows with each test passed: 8 for the rectangle, 24 if the unit is also visible, 56 if
// a visible pixel is hit. Walking from the last entry makes the topmost unit win.
int32_t IsoGameView::FindUnitAtViewPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin) {
  GenUnit* candidate = nullptr;
  int32_t code = 0;
  int32_t result = 0;
  IsoDrawList* list = PickList();
  for (IsoObjYEntry* e = list ? list->Last() : nullptr; e; e = e->GetPrev()) {
    IsoGenUnit* unit = nullptr;
    ZVLRect r;
    if (!PickableEntry(e, flags, &unit, &r)) continue;
    // The margin widens the rectangle on each side, with bottom and right excluded: top 100,
    // bottom 120 and margin 3 accept y from 97 to 122. In 64 bits a large margin cannot overflow.
    if (!(int64_t{r.top} - margin <= y && y < int64_t{r.bottom} + margin && int64_t{r.left} - margin <= x &&
          x < int64_t{r.right} + margin))
      continue;
    // With flag 1 the parent is reported in place of the unit, or the unit itself if it has none.
    // The tests below still apply to the unit that was hit.
    GenUnit* parent = (flags & 1) && unit->GetParentID() != 0 ? unit->GetParentID_Deref() : nullptr;
    candidate = parent ? parent : unit;
    code = 8;
    if (!unit->IsVisible() ||
        (!(mPlayerLandscapeShow & 0x80000000u) && unit->GetMaxVisibilityPercentage(mPlayerLandscapeShow) == 0))
      continue;
    code = 24;
    // Flag 8 settles for the rectangle and skips the pixel test.
    if (flags & 8) {
      result = code;
      break;
    }
    // The point goes back to scale 1, the size at which the unit's pixels are tested.
    if (Unit_PtInVisiblePixel(unit, IsoTruncate(static_cast<float>(x) / mViewScale),
                              IsoTruncate(static_cast<float>(y) / mViewScale))) {
      code = 56;
      result = code;
      break;
    }
  }
  // With the top bit of flags set, a near miss is returned too: the code of the last entry whose
  // rectangle held the point. Without it the result is 0, though found may still name that unit,
  // so callers go by the result.
  if (result == 0 && (flags & 0x80000000u)) result = code;
  if (found) *found = candidate;
  return result;
}

bool IsoGameView::GetUnitListInViewRect(const ZVLRect* rect, int32_t flags, GEUnitList** list) {
  if (!list) return false;
  IsoDrawList* walked = rect ? PickList() : nullptr;
  for (IsoObjYEntry* e = walked ? walked->Last() : nullptr; e; e = e->GetPrev()) {
    IsoGenUnit* unit = nullptr;
    ZVLRect r;
    if (!PickableEntry(e, static_cast<uint32_t>(flags), &unit, &r)) continue;
    if (!UnitRectOverlaps(r, *rect) || !unit->IsVisible()) continue;
    // The top bit of the mask turns off the test of what the chosen players can see.
    if (!(mPlayerLandscapeShow & 0x80000000u) && unit->GetMaxVisibilityPercentage(mPlayerLandscapeShow) <= 0)
      continue;
    GenUnit* added = unit;
    if (flags & 1) {
      added = unit->GetParentID() != 0 ? unit->GetParentID_Deref() : nullptr;
      // Here a unit without a parent is left out, unlike in FindUnitAtViewPt, which falls back to
      // the unit itself.
      if (!added) continue;
    }
    // Made only when there is something to add. A list passed in is extended, and then the result
    // is true even if no unit was found; a new one is left to the caller.
    if (!*list) *list = new GEUnitList;
    (*list)->Add(added->GetID(), added);
  }
  return *list != nullptr;
}
