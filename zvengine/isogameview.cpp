// The isometric game view: projection, scrolling, redraw and picking.

#include "isogameview.h"

#include "ge_level.h"
#include "isogenunit.h"
#include "map_support.h"
#include "urectlist.h"
#include "zvrenderdevice.h"

// One device is shared by the views in this file, and GE_SetRenderDevice owns it. It stays null
// until one is set, so each use here tests it first.
ZVRenderDevice* gpRenderDevice = nullptr;

// Takes ownership of the device and deletes the one it replaces. Setting the current device again
// changes nothing, because without the comparison it would be deleted and then stored. Passing
// null deletes the current device and leaves none.
void GE_SetRenderDevice(ZVRenderDevice* device) {
  if (gpRenderDevice != device) delete gpRenderDevice;
  gpRenderDevice = device;
}

// Sizes come from the view rectangle, while the 3D clip rectangle is relative to the view and
// starts at 0, 0: a view rectangle of 100, 50, 740, 530 gives a clip rectangle of 0, 0, 640, 480.
IsoGameView::IsoGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug)
    : GameView(id, rect, options, level, debug) {
  mType = TYPE_ISO;
  const int32_t w = mViewRect.right - mViewRect.left;
  const int32_t h = mViewRect.bottom - mViewRect.top;
  mView3D.surface = nullptr;
  mView3D.clipRect = {0, 0, w, h};
  // The angle has to be stored before the scale, since SetViewScale works out the vertical factors
  // from mViewAngle. At 55 degrees and scale 1 they come to sx 32, sy about 26.2 and sz about
  // 18.4.
  SetViewAngle(55);
  SetViewScale(1.0f);
  AllocateLandscapeBuffer();
  mPlayerLandscapeShow = 1;
  // Only a device of base type 1 gets a viewport; with another device, or none, the view runs
  // without one and the destructor skips its release.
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
  // Zero is also what InvalidateVisibleUnitList leaves, so a new view starts with its unit list
  // marked as out of date.
  mVisibleListValid = 0;
}

IsoGameView::~IsoGameView() {
  ReleaseLandscapeBuffer();
  delete mpLandscapeDirty;
  mpLandscapeDirty = nullptr;
  // The viewport can only be given back through the device, so a view should be destroyed while
  // the device is still set.
  if (mpViewport && gpRenderDevice) gpRenderDevice->DeleteViewport(&mpViewport);
  if (mpZBuffer) DisposeZBuffer(mpZBuffer);
}

void IsoGameView::Init() { FillLandscapeBuffer(); }

// ---- projection

void IsoGameView::SetViewAngle(int32_t degrees) {
  mViewAngle = degrees;
  IsoProjection_SetAngle(&mProjection, degrees);
  mView3D.viewVector = gmVector3(mProjection.direction.x, mProjection.direction.y, mProjection.direction.z);
  // sy and sz depend on the angle as well as the scale, so the scale is applied again after a
  // change of angle. A scale of zero is skipped, as it would turn every factor into zero.
  if (mViewScale != 0.0f) SetViewScale(mViewScale);
}

int32_t IsoGameView::GetViewAngle() { return mViewAngle; }
float IsoGameView::GetViewScale() { return mViewScale; }

void IsoGameView::SetViewScale(float scale) {
  // TODO: the centre kept, the extent, invalidation (see the view's spec of
  // zooming).
  mViewScale = scale;
  IsoProjection_SetScale(&mProjection, mViewAngle, scale);
  // Must follow IsoProjection_SetScale, which has just renewed sx. No direction is passed because
  // SetViewAngle writes the view vector itself.
  Set3DViewProjection(&mView3D, mProjection.sx, nullptr);
}

// ---- stubs filled in with the view's behaviour

void IsoGameView::Invalidate(const ZVLRect* rect) { GameView::Invalidate(rect); }
void IsoGameView::Invalidate() { GameView::Invalidate(); }
void IsoGameView::Invalidate(const URectList* list) { GameView::Invalidate(list); }
void IsoGameView::InvalidateViewRect(const ZVLRect* rect, int32_t page) { GameView::InvalidateViewRect(rect, page); }
// The cache of this view is its landscape buffer. The call goes through
// InvalidateLandscapeViewRect and InvalidateViewRect and ends in the base class with the same
// rectangle and page.
void IsoGameView::InvalidateCache(const ZVLRect* rect, int32_t page) { InvalidateLandscapeViewRect(rect, page); }
void IsoGameView::InvalidateUnit(GenUnit*, int32_t) {}
void IsoGameView::InvalidateUnitPart(UnitIMGPartEntry*, int32_t) {}
bool IsoGameView::AllocateCache() { return AllocateLandscapeBuffer(); }
bool IsoGameView::ResizeCache() { return AllocateLandscapeBuffer(); }
void IsoGameView::ReleaseCache() { ReleaseLandscapeBuffer(); }
void IsoGameView::InvalidateTagID(uint32_t, int32_t, int32_t) {}
void IsoGameView::Draw(ZVOffport*, const ZVLRect*) {}
void IsoGameView::Update(ZVOffport*, URectList*) {}
void IsoGameView::ViewPos(const gmVector3&, int32_t) {}
void IsoGameView::ViewPos(int32_t, int32_t, int32_t) {}
// Besides recording the unit in the base class, a change of track sets the landscape's invalid
// flag.
void IsoGameView::SetTrack(uint32_t unitID) {
  GameView::SetTrack(unitID);
  InvalidateLandscapeBuffer();
}
int32_t IsoGameView::FindUnitAtViewPt(int32_t, int32_t, GenUnit** found, uint32_t, int32_t) {
  if (found) *found = nullptr;
  return 0;
}
bool IsoGameView::GetUnitListInViewRect(const ZVLRect*, int32_t, GEUnitList**) { return false; }
bool IsoGameView::FindMapCellAtViewPt(int32_t, int32_t, uint32_t, LongPoint*) { return false; }
ZVPoint IsoGameView::ViewToWorld2D(int32_t x, int32_t y) { return {x, y}; }
void IsoGameView::ViewToWorld2D(ZVLRect*) {}
void IsoGameView::ViewToWorld2D(int32_t*, int32_t*) {}
bool IsoGameView::DisplayToWorld2D(int32_t, int32_t, ZVPoint*) { return false; }
ZVPoint IsoGameView::World2DToView(int32_t x, int32_t y) { return {x, y}; }
void IsoGameView::World2DToView(ZVLRect*) {}
void IsoGameView::World2DToView(ZVPoint*) {}
void IsoGameView::WorldToView(const gmVector3*, gmVector2*) {}
void IsoGameView::SetPlayerLandscapeShow(uint32_t mask) { mPlayerLandscapeShow = mask; }
uint32_t IsoGameView::GetPlayerLandscapeShow() { return mPlayerLandscapeShow; }
// Points into the view itself: the caller must not delete it, and InvalidateVisibleUnitList
// empties the list behind the pointer.
ObjDrawList* IsoGameView::GetVisibleDrawList() { return &mVisibleUnits; }
void IsoGameView::UpdateVisibleUnitList() {}
// The entries and the valid flag are dropped together, so the flag cannot vouch for an emptied
// list.
void IsoGameView::InvalidateVisibleUnitList() {
  mVisibleUnits.Clear();
  mVisibleListValid = 0;
}
void IsoGameView::GetUnitEnclosingRect(IsoGenUnit* unit, ZVLRect* out) { *out = unit->GetEnclosingRect(); }
bool IsoGameView::UpdateScroll(ZVOffport*) { return false; }
void IsoGameView::DrawUnitsInRect(GE_Level*, ZVOffport*, const ZVLRect*) {}
void IsoGameView::ScrollNotify() {}
