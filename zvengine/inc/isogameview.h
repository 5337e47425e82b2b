#pragma once
// The isometric game view: the terrain and the units of a level seen
// through its own isometric projection (view angle and zoomable scale).
//
// - Terrain is rendered as lit, textured triangles through the render
//   device into a landscape buffer (an offport the size of the view, in
//   buffer coordinates = view coordinates - view position) that keeps its
//   own dirty rectangles; drawing a dirty rectangle of the view is then a
//   blit, and only changed terrain is rendered again.
// - Units are drawn over it from the visible-unit list, a copy of the
//   level's draw-list entries that overlap the visible area, back to front.
// - Scrolling moves the pixels already drawn (view and landscape buffer)
//   and redraws only the exposed strips; small moves between two frames
//   collect into a pending scroll that Update applies.
//
// Coordinates: display, view and world 2D as in gameview.h; world
// positions (x, y, z) in cell units project to (x sx, y sy - z sz).
//
// Ownership: the view owns its landscape buffer (unless it is the shared
// secondary offport), both dirty-rectangle lists, its Z buffer and its
// render-device viewport. Game thread only.

#include <cstdint>

#include "gameview.h"
#include "ge_datapaths.h"
#include "isocamera.h"
#include "isodrawlist.h"
#include "zv3dview.h"

class IsoGenUnit;
class Map;
class ZVRenderDevice;

class IsoGameView : public GameView {
 public:
  // The level is required: the scale computation reads its map.
  IsoGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug);
  ~IsoGameView() override;

  // ---- GameView
  void Init() override;
  void Invalidate(const ZVLRect* rect) override;
  void Invalidate() override;
  void Invalidate(const URectList* list) override;
  void InvalidateViewRect(const ZVLRect* rect, int32_t page) override;
  void InvalidateCache(const ZVLRect* rect, int32_t page) override;
  void InvalidateUnit(GenUnit* unit, int32_t page) override;
  void InvalidateUnitPart(UnitIMGPartEntry* part, int32_t page) override;
  bool AllocateCache() override;
  bool ResizeCache() override;
  void ReleaseCache() override;
  void InvalidateTagID(uint32_t tag, int32_t value, int32_t page) override;
  void Draw(ZVOffport* port, const ZVLRect* rect) override;
  void Update(ZVOffport* port, URectList* list) override;
  using GameView::ViewPos;
  void ViewPos(const gmVector3& pos, int32_t centre) override;
  void ViewPos(int32_t x, int32_t y, int32_t centre) override;
  void SetTrack(uint32_t unitID) override;
  int32_t FindUnitAtViewPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin) override;
  bool GetUnitListInViewRect(const ZVLRect* rect, int32_t flags, GEUnitList** list) override;
  bool FindMapCellAtViewPt(int32_t x, int32_t y, uint32_t flags, LongPoint* cell) override;
  ZVPoint ViewToWorld2D(int32_t x, int32_t y) override;
  void ViewToWorld2D(ZVLRect* rect) override;
  void ViewToWorld2D(int32_t* x, int32_t* y) override;
  bool DisplayToWorld2D(int32_t x, int32_t y, ZVPoint* world) override;
  ZVPoint World2DToView(int32_t x, int32_t y) override;
  void World2DToView(ZVLRect* rect) override;
  void World2DToView(ZVPoint* point) override;
  void WorldToView(const gmVector3* world, gmVector2* view) override;
  void SetPlayerLandscapeShow(uint32_t mask) override;
  ObjDrawList* GetVisibleDrawList() override;
  void UpdateVisibleUnitList() override;
  void InvalidateVisibleUnitList() override;

  // ---- the isometric view's own operations
  // Enclosing rectangles in view coordinates, right and bottom exclusive.
  virtual bool GetMapCellEnclosingRect(int32_t x, int32_t y, ZVLRect* out);
  virtual bool GetMapCellEnclosingNeighborRect(int32_t x, int32_t y, ZVLRect* out);
  virtual bool GetMapAreaEnclosingRect(ZVLRect* vertices, ZVLRect* out);
  // The unit's enclosing rectangle scaled for the view.
  virtual void GetUnitEnclosingRect(IsoGenUnit* unit, ZVLRect* out);
  // Applies the pending scroll; true when the view moved.
  virtual bool UpdateScroll(ZVOffport* port);
  // The visible units overlapping view rectangle v, back to front.
  virtual void DrawUnitsInRect(GE_Level* level, ZVOffport* port, const ZVLRect* v);
  virtual bool FillLandscapeBuffer();
  virtual void InvalidateLandscapeBuffer();
  virtual void InvalidateLandscapeBuffer(GE_Level* level);
  virtual void InvalidateLandscapeBuffer(Map* map);
  virtual void InvalidateLandscapeViewRect(const ZVLRect* rect, int32_t page);
  virtual void RefreshLandscapeBuffer();
  // cells inclusive (right and bottom limited in place to the map).
  virtual void DrawMap(ZVLRect* cells, const ZVLRect* origin, const ZVLRect* clip);
  virtual void DrawCanopy(ZVOffport* port, ZVLRect* cells, const ZVLRect* origin, const ZVLRect* unused);
  // r in buffer coordinates; false when the device refuses the buffer.
  virtual bool FillLandscapeBuffer(const ZVLRect* r);
  virtual bool LandscapeBuffering(int32_t on);
  virtual bool AllocateLandscapeBuffer();
  virtual void ReleaseLandscapeBuffer();
  virtual void SetViewScale(float scale);
  virtual float GetViewScale();
  virtual void SetViewAngle(int32_t degrees);
  virtual int32_t GetViewAngle();
  virtual void InvalidateChangedLandscape();
  // Called before the pixels move; a hook for the game.
  virtual void ScrollNotify();
  virtual uint32_t GetPlayerLandscapeShow();
  virtual ZVOffport* GetZBuffer();

  Obj3dView* View3D() { return &mView3D; }
  const IsoProjection& Projection() const { return mProjection; }
  void RequestFullRedrawOnScroll() { mFullRedrawOnScroll = 1; }
  // Set the pending scroll directly.
  void Scroll(int32_t dx, int32_t dy) {
    mPendingDX = dx;
    mPendingDY = dy;
  }
  void Scroll(const LongPoint* d) { Scroll(d->x, d->y); }
  LongPoint PendingScroll() const { return {mPendingDX, mPendingDY}; }
  LongPoint ScrollExtent() const { return {mScrollExtentX, mScrollExtentY}; }
  ZVOffport* LandscapeBuffer() const { return mpLandscapeBuffer; }
  URectList* LandscapeDirtyRects() const { return mpLandscapeDirty; }
  bool LandscapeInvalid() const { return mLandscapeInvalid != 0; }
  bool VisibleUnitListValid() const { return mVisibleListValid != 0; }
  bool FullRedrawOnScroll() const { return mFullRedrawOnScroll != 0; }

 protected:
  // A rectangle at scale 1 scaled as GetUnitEnclosingRect scales it.
  ZVLRect ScaledRect(const ZVLRect& r) const;
  // A draw-list entry's isometric unit and scaled rectangle (the unit's
  // for part numbers below 1, else the part's); false for an entry of
  // another kind of unit or a part the image lacks.
  bool EntryRect(const IsoObjYEntry* entry, IsoGenUnit** unit, ZVLRect* out) const;
  // The list picking walks: the visible units when valid, else the level's.
  IsoDrawList* PickList();
  // The entries both picks consider: whole units (terrain features only
  // with flag 4), with the unit and its scaled rectangle.
  bool PickableEntry(const IsoObjYEntry* entry, uint32_t flags, IsoGenUnit** unit, ZVLRect* out) const;

  int32_t mPendingDX = 0;
  int32_t mPendingDY = 0;
  ZVOffport* mpLandscapeBuffer = nullptr;
  int32_t mLandscapeInvalid = 1;
  Obj3dView mView3D{};
  IsoProjection mProjection;  // the view's float and 16.16 factors and direction
  int32_t mScrollMinX = 0;
  int32_t mScrollMinY = 0;
  int32_t mScrollExtentX = 0;
  int32_t mScrollExtentY = 0;
  URectList* mpLandscapeDirty = nullptr;
  int32_t mFullRedrawOnScroll = 0;
  // The visible-unit list's valid flag is the base's mVisibleListValid.
  uint32_t mPlayerLandscapeShow = 1;
  IsoDrawList mVisibleUnits{100, 50};
  float mViewScale = 0.0f;
  int32_t mViewAngle = 0;
  void* mpViewport = nullptr;  // the render device's, or null
  ZVOffport* mpZBuffer = nullptr;
};
