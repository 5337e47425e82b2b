#pragma once
// Game views: each is one window onto a level, a rectangle of the drawing
// surface showing part of the world. A view keeps its own dirty
// rectangles (per draw page, gDrawPage), converts between display, view
// and world coordinates and can follow a unit.
//
// Coordinates:
// - display: pixels of the surface drawn into; the view rectangle is in
//   them;
// - view: pixels of the view's projection of the whole world; the view
//   position is the view point at the rectangle's top-left corner, so
//   display = view - view position + rectangle top-left;
// - world 2D: world units, 32 per map cell. View <-> world belongs to the
//   derived view (isometric or overhead).
//
// - GameView: the abstract base; most virtual operations do nothing here.
// - GameViewList: an ordered list of views (duplicates possible, not
//   owned); links between sibling views use one.
// - GameViewMasterList: every view of the program; it owns them, and its
//   first view is the active one. The run-time data holds it.
//
// Game thread only.

#include <cstdint>
#include <vector>

#include "gm/gmVec2.h"
#include "gm/gmVec3.h"
#include "math3d.h"
#include "zvpoint.h"
#include "zvrect.h"

class GE_Level;
class GEUnitList;
class GenUnit;
class GameViewMasterList;
class ObjDrawList;
class ScreenFader;
class URectList;
class UnitIMGPartEntry;
class ZVOffport;
struct TaggedUpdateRect;

class GameView;

// A sum or difference of positions and sizes cut to a 32-bit word (two's
// complement wrap), so far-out positions give a defined value.
inline int32_t WrapInt32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

class GameViewList {
 public:
  GameViewList() = default;
  virtual ~GameViewList() = default;
  GameViewList(const GameViewList&) = delete;
  GameViewList& operator=(const GameViewList&) = delete;

  virtual void Attach(GameView* view);  // appends; null is ignored
  // InvalidateUnit / InvalidateUnitPart of every view on the current page.
  virtual void InvalidateUnit(GenUnit* unit);
  virtual void InvalidateUnitPart(UnitIMGPartEntry* part);

  GameView* First() const;
  // The view after the first occurrence of view; null when view is null,
  // absent or last.
  GameView* Next(const GameView* view) const;
  // The view at an index in list order; null outside 0 .. Count() - 1.
  // Walks that must survive duplicates use it (Next stops at the first
  // occurrence).
  GameView* ViewAt(int32_t index) const;
  // Removes the first occurrence; null or absent changes nothing.
  void Remove(const GameView* view);
  bool IsInList(const GameView* view) const;
  bool IsEmpty() const { return mViews.empty(); }
  int32_t Count() const { return static_cast<int32_t>(mViews.size()); }

  GameView* FindID(uint32_t id) const;
  // The first view whose rectangle holds the display point, shown or not.
  GameView* FindAtXY(int32_t x, int32_t y) const;

  void Invalidate(const ZVLRect* rect);
  void Invalidate(const URectList* list);
  // Page 0 of every view's update rectangles into page 0 of list.
  void AddInvalidAreasTo(URectList* list) const;

 protected:
  std::vector<GameView*> mViews;
};

class GameViewMasterList : public GameViewList {
 public:
  using UserDrawFctn = void (*)(GE_Level*, GameView*, ZVOffport*);

  GameViewMasterList() = default;
  // Deletes every view.
  ~GameViewMasterList() override;

  // Appends and makes this the view's master list.
  void Attach(GameView* view) override;

  GameView* GetActiveGameView() const { return First(); }
  void InitAll();
  // Each view redraws its dirty parts into port and adds them to list.
  void Update(ZVOffport* port, URectList* list);
  // Answers the previous function.
  UserDrawFctn SetUserDrawFctn(UserDrawFctn fctn);
  UserDrawFctn GetUserDrawFctn() const { return mpUserDrawFctn; }
  // Deletes views until none is left. Each leaves the list before it is
  // deleted, so a view attached twice is deleted once.
  void DeallocAll();

 private:
  UserDrawFctn mpUserDrawFctn = nullptr;
};

class GameView {
 public:
  enum TYPE : int32_t { TYPE_ISO = 1, TYPE_OVERHEAD = 2 };
  // Option flags.
  static constexpr int32_t kKeepLandscapeBuffer = 0x1;
  static constexpr int32_t kScrollByPixels = 0x4;
  static constexpr int32_t kUseZBuffer = 0x8;

  // rect (copied) null: (0, 0, 640, 480).
  GameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug);
  // Unlinks the view, leaves its master list, deletes its update rectangles.
  virtual ~GameView();
  GameView(const GameView&) = delete;
  GameView& operator=(const GameView&) = delete;

  virtual void Init() = 0;
  // rect relative to the view rectangle's top-left, current page.
  virtual void Invalidate(const ZVLRect* rect);
  virtual void Invalidate();
  // Every rectangle of list's current page, unchanged.
  virtual void Invalidate(const URectList* list);
  // rect in view coordinates (null: the whole visible area), clipped to
  // the visible area and stored in display coordinates on page.
  virtual void InvalidateViewRect(const ZVLRect* rect, int32_t page);
  virtual void InvalidateCache(const ZVLRect* rect, int32_t page);
  // The tagged rectangle's first slot, page 0.
  virtual void InvalidateViewRect(const TaggedUpdateRect* tagged);
  virtual void InvalidateUnit(GenUnit* unit, int32_t page);
  virtual void InvalidateUnitPart(UnitIMGPartEntry* part, int32_t page);
  // Show and Hide nest; both answer the new shown count.
  virtual int32_t Show();
  virtual int32_t Hide();
  virtual bool IsVisible();
  virtual bool AllocateCache();
  virtual bool ResizeCache();
  virtual void ReleaseCache();
  virtual void GetViewRect(GenUnit* unit, ZVLRect* rect);
  virtual void InvalidateTagID(uint32_t tag, int32_t value, int32_t page);
  virtual void Draw(ZVOffport* port, const ZVLRect* rect);
  virtual void DrawOverlay(ZVOffport* port, const ZVLRect* rect, URectList* list);
  virtual void Update(ZVOffport* port, URectList* list);
  // A new view rectangle (the update list's bounds stay); null changes
  // nothing.
  virtual void ViewArea(const ZVLRect* rect);
  // The visible area in world 2D coordinates.
  virtual ZVLRect Get2DWorldRect();
  virtual void ViewPos(const gmVector3& pos, int32_t centre);
  virtual void ViewPos(const netVec3& pos, int32_t centre);
  virtual void ViewPos(int32_t x, int32_t y, int32_t centre);
  // No limits.
  virtual void ForceViewPos(int32_t x, int32_t y);
  virtual void ForceViewPos(const LongPoint* pos);
  // Follows the tracked unit (see the source).
  virtual void UpdateTrack();
  virtual void SetTrack(uint32_t unitID);
  virtual int32_t FindUnitAtViewPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin) = 0;
  virtual bool GetUnitListInViewRect(const ZVLRect* rect, int32_t flags, GEUnitList** list);
  virtual bool FindMapCellAtViewPt(int32_t x, int32_t y, uint32_t flags, LongPoint* cell) = 0;
  virtual ZVPoint ViewToWorld2D(int32_t x, int32_t y);
  virtual void ViewToWorld2D(ZVLRect* rect);
  virtual void ViewToWorld2D(int32_t* x, int32_t* y);
  virtual bool DisplayToWorld2D(int32_t x, int32_t y, ZVPoint* world);
  virtual ZVPoint World2DToView(int32_t x, int32_t y);
  virtual void World2DToView(ZVLRect* rect);
  virtual void World2DToView(ZVPoint* point);
  virtual void WorldToView(const gmVector3* world, gmVector2* view);
  virtual void SetPlayerLandscapeShow(uint32_t mask);
  // ReceiveViewMoved(this) on every linked view, in order.
  virtual void SignalViewMoved();
  virtual void ReceiveViewMoved(GameView* moved);
  virtual ObjDrawList* GetVisibleDrawList();
  virtual void UpdateVisibleUnitList();
  virtual void InvalidateVisibleUnitList();
  virtual void MoveCameraEyeSpace(double dx, double dy, double dz);
  virtual void RotateCameraAroundLandscape(double angle);
  virtual void MoveCameraZRelative(float dz);
  virtual void PitchCameraAroundLandscape(double angle);
  virtual ScreenFader* GetScreenFader();
  virtual void HideCursor();
  virtual void ShowCursor();
  virtual bool IsCursorHidden();

  uint32_t GetID() const { return mID; }
  TYPE GetType() const { return mType; }
  URectList* GetUpdateRects() { return mpUpdateRects; }
  GE_Level* Level() { return mpLevel; }
  const ZVLRect& ViewArea() const { return mViewRect; }
  LongPoint ViewPos() const { return {mViewX, mViewY}; }
  GameViewMasterList* MasterList() { return mpMasterList; }
  void MasterList(GameViewMasterList* list) { mpMasterList = list; }
  GameViewList& LinkedViews() { return mLinkedViews; }
  uint32_t GetTrack() const { return mTrackID; }
  void ToggleDebug() { mDebug = mDebug ? 0 : 1; }
  int32_t GetOptions() const { return mOptions; }
  void* GetOwner() { return mpOwner; }
  void SetOwner(void* owner) { mpOwner = owner; }

  // Shown, and left <= x < right, top <= y < bottom (display).
  bool IsPointInView(int32_t x, int32_t y);
  // The shifts wrap as 32-bit words (positions far out cannot overflow).
  LongPoint DisplayPtToViewPt(int32_t x, int32_t y) const;
  void DisplayToView(ZVLRect* rect) const;
  LongPoint ViewToDisplay(int32_t x, int32_t y) const;
  void ViewToDisplay(ZVPoint* point) const;
  void ViewToDisplay(ZVLRect* rect) const;
  int32_t FindUnitAtDisplayPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin);
  bool FindMapCellAtDisplayPt(int32_t x, int32_t y, uint32_t flags, LongPoint* cell);

  // Links are mutual; a view is linked once; null changes nothing.
  void LinkTo(GameView* other);
  void Unlink(GameView* other);
  void UnlinkAll();

 protected:
  int32_t ViewWidth() const { return mViewRect.right - mViewRect.left; }
  int32_t ViewHeight() const { return mViewRect.bottom - mViewRect.top; }
  // The visible area in view coordinates: the view position and size.
  ZVLRect VisibleArea() const;
  // One coordinate p of a view position kept on the map, given the view's
  // size and the map's extent along it: p < 0 gives 0; past the far edge
  // gives extent - size (negative when the map is smaller than the view).
  static int32_t ClampViewCoord(int32_t p, int32_t size, int32_t extent);
  // A view position asked for, centred (centre 1: minus half the view
  // size) and clamped to an extent, y first.
  LongPoint PlacedViewPos(int32_t x, int32_t y, int32_t centre, int32_t extentX, int32_t extentY) const;
  // The overlap rule of the unit walks: a unit rectangle e overlaps area a
  // with edges touching on a's bottom and right counted.
  static bool UnitRectOverlaps(const ZVLRect& e, const ZVLRect& a);
  // Two rectangles share at least one pixel (right and bottom exclusive).
  static bool RectsOverlap(const ZVLRect& a, const ZVLRect& b);

  GameViewMasterList* mpMasterList = nullptr;
  GameViewList mLinkedViews;
  TYPE mType = TYPE_ISO;  // set by the derived constructor
  uint32_t mID;
  int32_t mOptions;
  ZVLRect mViewRect;
  int32_t mViewX = 0;
  int32_t mViewY = 0;
  uint32_t mTrackID = 0;
  int32_t mDebug;
  int32_t mVisibleListValid = 0;
  int32_t mShownCount = 1;
  GE_Level* mpLevel;
  URectList* mpUpdateRects;
  void* mpOwner = nullptr;
};

// InvalidateViewRect(rect, page) on every view of the run-time data's
// master list (null: every view whole); nothing without run-time data.
void AddTacticalUR(const ZVLRect* rect, int32_t page);
// Moves the level's light vector by (dx, dy, dz), each component kept in
// -1 .. 1, relights the level and its map and redraws every view.
void AdjustLightVector(GE_Level* level, float dx, float dy, float dz);
// InvalidateCache(rect, page) on every view of the run-time data's list.
void GlobalGameViewList_InvalidateAllCacheBuffers(const ZVLRect* rect, int32_t page);
