#pragma once
// The overhead game view (the mini-map): the whole terrain seen straight
// from above, one block of n x n pixels per map cell sampled from the
// cell's terrain texture, units as small filled rectangles in their
// players' colours, and the frames of the linked views as outlines.
//
// Coordinates: view pixels relate to world 2D units (32 per cell) by k,
// the world units per view pixel: view = world / k, world = view x k, in
// 16.16 arithmetic. The cell size q (view pixels per cell) gives k = 32 / q
// and the block size n = q rounded up.
//
// Terrain is drawn without the render device: each terrain texture is
// point-sampled once into an n x n block of the MIP texture (one column,
// a block per texture identifier from the lowest one on), and each cell is
// then a block copy. A landscape buffer of the view's size keeps the
// rendered terrain with its own dirty rectangles, as in the isometric view.
//
// Ownership: the view owns its landscape buffer, its dirty list and the
// MIP texture. Game thread only.

#include <cstdint>
#include <vector>

#include "gameview.h"
#include "urectlist.h"
#include "zvfixedlp.h"
#include "zvimageframe.h"

class Map;
class ObjList;

// When set, a unit's invalidation redraws the whole overhead view.
extern int32_t gOverheadView_InvalidateFull;

// A linked view's frame in the overhead view's coordinates.
class SibViewRect {
 public:
  SibViewRect() = default;
  SibViewRect(uint32_t id, const ZVLRect* rect, uint32_t color);
  virtual ~SibViewRect() = default;

  const ZVLRect& GetSibRect() const { return mRect; }
  void SetSibRect(const ZVLRect* rect) { mRect = *rect; }
  uint32_t GetSibID() const { return mID; }
  void SetSibID(uint32_t id) { mID = id; }
  uint32_t GetSibColor() const { return mColor; }
  void SetSibColor(uint32_t color) { mColor = color; }

 private:
  ZVLRect mRect{0, 0, 0, 0};
  uint32_t mID = 0;
  uint32_t mColor = 0;
};

// The frames in insertion order.
class SibViewRectList {
 public:
  SibViewRectList() = default;
  virtual ~SibViewRectList() = default;

  void Attach(uint32_t id, const ZVLRect* rect, uint32_t color);
  // The first frame with that identifier; false when there is none.
  bool SetRectByID(uint32_t id, const ZVLRect* rect);
  bool GetRectByID(uint32_t id, ZVLRect* rect) const;
  // One-pixel outlines in the frames' colours, moved from view to display
  // coordinates of view, drawn into port.
  void DrawAllRects(GameView* view, ZVOffport* port) const;

  int32_t Count() const { return static_cast<int32_t>(mRects.size()); }
  const SibViewRect& At(int32_t i) const { return mRects[static_cast<size_t>(i)]; }

 private:
  std::vector<SibViewRect> mRects;
};

class OverheadGameView : public GameView {
 public:
  // The level is required: the scale reads its map.
  OverheadGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug);
  ~OverheadGameView() override;

  // ---- GameView
  void Init() override;
  void Invalidate(const ZVLRect* rect) override;
  void Invalidate() override;
  void Invalidate(const URectList* list) override;
  void InvalidateCache(const ZVLRect* rect, int32_t page) override;
  void InvalidateUnit(GenUnit* unit, int32_t page) override;
  void InvalidateUnitPart(UnitIMGPartEntry* part, int32_t page) override;
  void GetViewRect(GenUnit* unit, ZVLRect* rect) override;
  void InvalidateTagID(uint32_t tag, int32_t value, int32_t page) override;
  void Draw(ZVOffport* port, const ZVLRect* rect) override;
  void DrawOverlay(ZVOffport* port, const ZVLRect* rect, URectList* list) override;
  void Update(ZVOffport* port, URectList* list) override;
  using GameView::ViewPos;
  void ViewPos(const gmVector3& pos, int32_t centre) override;
  void ViewPos(int32_t x, int32_t y, int32_t centre) override;
  void SetTrack(uint32_t unitID) override;
  int32_t FindUnitAtViewPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin) override;
  bool FindMapCellAtViewPt(int32_t x, int32_t y, uint32_t flags, LongPoint* cell) override;
  ZVPoint ViewToWorld2D(int32_t x, int32_t y) override;
  void ViewToWorld2D(ZVLRect* rect) override;
  void ViewToWorld2D(int32_t* x, int32_t* y) override;
  bool DisplayToWorld2D(int32_t x, int32_t y, ZVPoint* world) override;
  ZVPoint World2DToView(int32_t x, int32_t y) override;
  void World2DToView(ZVLRect* rect) override;
  void World2DToView(ZVPoint* point) override;
  void SetPlayerLandscapeShow(uint32_t mask) override;
  void ReceiveViewMoved(GameView* moved) override;
  void UpdateVisibleUnitList() override;
  void InvalidateVisibleUnitList() override;

  // ---- the overhead view's own operations
  virtual ZVPoint GetUnitViewPos(GenUnit* unit);
  // GameView::LinkTo, and the sibling's frame kept in this colour.
  virtual void LinkTo(GameView* other, uint32_t color);
  // n pixels square at the cell's view position; always true.
  virtual bool GetMapCellEnclosingRect(int32_t x, int32_t y, ZVLRect* out);
  virtual void Draw(ZVOffport* port, URectList* list);
  virtual void DrawLandscapeInRect(ZVOffport* port, const ZVLRect* rect, URectList* list);
  virtual void InvalidateChangedLandscape();
  virtual void DrawUnitsInRect(ZVOffport* port, const ZVLRect* rect, URectList* list);
  virtual void UpdateVisibleUnitList(ObjList* list);
  // r in buffer coordinates.
  virtual void FillLandscapeBuffer(const ZVLRect* r);
  virtual void FillLandscapeBuffer();
  virtual void InvalidateLandscapeBuffer();
  virtual void InvalidateLandscapeBuffer(GE_Level* level);
  virtual void InvalidateLandscapeBuffer(Map* map);
  virtual void InvalidateLandscapeViewRect(const ZVLRect* rect, int32_t page);
  virtual void RefreshLandscapeBuffer();
  virtual bool AllocateLandscapeBuffer();
  virtual void ReleaseLandscapeBuffer();
  // origin: where view position (0, 0) - view position lands in port (the
  // view rectangle for the screen, (0, 0, w, h) for the buffer); area: the
  // port rectangle to draw.
  virtual void DrawMap(ZVOffport* port, const ZVLRect* origin, const ZVLRect* area);
  virtual uint32_t GetPlayerLandscapeShow();
  // Builds the MIP texture once; false when there is none.
  virtual bool BuildMIPTexture();
  virtual void SetCellSize(zvFixed q);
  virtual void SetViewToFit();
  virtual void DrawUnitListInRect(ObjList* list, const ZVLRect* rect, URectList* updates);

  zvFixed GetCellSize() const { return mCellSize; }
  int32_t GetCellBlockSize() const { return mBlockSize; }
  zvFixed GetWorldPerPixel() const { return mK; }
  LongPoint Extent() const { return {mExtentX, mExtentY}; }
  ZVOffport* MIPTexture() const { return mpMIPTexture; }
  ZVImageFrameID TextureBase() const { return mTextureBase; }
  TaggedUpdateRectList& UnitRects() { return mUnitRects; }
  SibViewRectList& SiblingFrames() { return mSibFrames; }
  ZVOffport* LandscapeBuffer() const { return mpLandscapeBuffer; }
  URectList* LandscapeDirtyRects() const { return mpLandscapeDirty; }
  bool LandscapeInvalid() const { return mLandscapeInvalid != 0; }
  bool VisibleUnitListValid() const { return mVisibleListValid != 0; }

 protected:
  zvFixed mCellSize;            // q
  int32_t mBlockSize = 2;       // n
  zvFixed mK;                   // world units per view pixel
  uint32_t mPlayerLandscapeShow = 1;
  int32_t mExtentOriginX = 0;
  int32_t mExtentOriginY = 0;
  int32_t mExtentX = 0;
  int32_t mExtentY = 0;
  ZVOffport* mpMIPTexture = nullptr;
  ZVImageFrameID mTextureBase = 0xFFFFFFFFu;  // -1 until built
  TaggedUpdateRectList mUnitRects;
  SibViewRectList mSibFrames;
  ZVOffport* mpLandscapeBuffer = nullptr;
  int32_t mLandscapeInvalid = 1;
  URectList* mpLandscapeDirty = nullptr;
};
