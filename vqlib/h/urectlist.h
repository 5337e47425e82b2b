#pragma once
// Dirty rectangles: whatever changes on a surface adds the changed area to a
// list, and the next update redraws and copies only the listed areas.
//
// - URectList: two independent lists (one per draw page, selected by 0 or
//   1; callers pass gDrawPage) over fixed arrays of `capacity` rectangles
//   (50 after Init) from the memory pool, owned by the object. Rectangles
//   are stored in screen coordinates, clipped to the maximum, in no order.
//   Callers of Add and Remove speak local coordinates: screen = local -
//   origin + maximum's corner. Adding merges any two rectangles whose
//   overlap reaches half of either's area, and a full list collapses to the
//   whole maximum, so one update handles a bounded number of rectangles.
// - The process-wide lists (_URList and the UR functions): the same rules
//   over two fixed arrays of 20, set up by the engine with the play size.
// - TaggedUpdateRectList: the last drawn rectangle per draw page of each
//   identified object (the overhead map keeps one per visible unit).
//
// Nothing here reports errors: rectangles outside the area are ignored and
// overflow marks the whole area. Game thread only.

#include <cstdint>
#include <map>

#include "zvrect.h"

// The current draw page; stays 0 (page 1 exists but nothing draws into it).
extern int32_t gDrawPage;

class URectList {
 public:
  enum : int32_t { kMerge = 1, kSplit = 2 };
  static constexpr int32_t kDefaultRects = 50;

  URectList() { Init(0, 0, 0, 0); }
  URectList(int32_t left, int32_t top, int32_t right, int32_t bottom) { Init(left, top, right, bottom); }
  explicit URectList(ZVLRect max) { Init(max.left, max.top, max.right, max.bottom); }
  URectList(const URectList& other);
  URectList& operator=(const URectList&) = delete;
  ~URectList();

  // ---- settings
  // SetMaxRects (50), merge mode, both lists empty, SetMax, SetOrigin (0, 0).
  void Init(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // New arrays of n rectangles per list. When the pool refuses, the old
  // arrays and capacity stay; counts above n are cut to n.
  void SetMaxRects(int32_t n);
  void ClearAll() { mCount[0] = mCount[1] = 0; }
  // The maximum only: call SetOrigin afterwards to refresh the local maximum.
  void SetMax(int32_t left, int32_t top, int32_t right, int32_t bottom) { mMax = {left, top, right, bottom}; }
  void SetMax(const ZVLRect& r) { mMax = r; }
  void SetMax(const ZVLRect* r) {
    if (r) mMax = *r;
  }
  void SetOrigin(int32_t x, int32_t y);

  // ---- queries (list is 0 or 1; any other list is empty)
  int32_t GetCount(int32_t list) const { return ValidList(list) ? mCount[list] : 0; }
  void SetCount(int32_t list, int32_t count);  // only lowers it (0 clears)
  // The stored rectangle, or null outside 0 .. count - 1.
  const ZVLRect* GetRect(int32_t index, int32_t list) const;
  int32_t GetCapacity() const { return mCapacity; }
  int32_t GetMode() const { return mMode; }
  void SetMode(int32_t mode) { mMode = mode; }
  const ZVLRect& GetMax() const { return mMax; }
  const ZVLRect& GetLocalMax() const { return mLocalMax; }

  // ---- changes
  // r in local coordinates (null: the whole area); ignored when it does not
  // touch the local maximum (touching edges count).
  void Add(const ZVLRect* r, int32_t list);
  void Add_Global(const ZVLRect* r, int32_t list);
  // Every rectangle of other's list `from`, last first, into list `to`.
  void Add(const URectList* other, int32_t from, int32_t to);
  // Same acceptance and conversion as Add, then Remove_Global.
  void Remove(const ZVLRect* r, int32_t list);
  // Subtracts a screen rectangle from every stored one (the parts outside
  // it stay); r itself is not added.
  void Remove_Global(const ZVLRect* r, int32_t list);
  // Every rectangle of other's same list, last first, through Remove.
  void Remove(const URectList* other, int32_t list);
  // Drops one rectangle (the last moves into the hole); ignored out of range.
  void Delete(int32_t index, int32_t list);
  // Moves every rectangle; those that no longer touch the maximum go, the
  // others are clipped to it (edge-touching ones stay, clipped to empty).
  void Scroll(int32_t list, int32_t dx, int32_t dy);
  // Sets the draw clip to the stored rectangle clipped to the maximum (an
  // empty clip when that is empty or the index is out of range).
  void SetDClipRect(int32_t index, int32_t list) const;

 private:
  static bool ValidList(int32_t list) { return list == 0 || list == 1; }
  void ToGlobal(ZVLRect* r) const;
  bool AcceptLocal(const ZVLRect& r) const;
  void AddSplit(ZVLRect r, int32_t list);

  int32_t mOriginX = 0;
  int32_t mOriginY = 0;
  int32_t mMode = kMerge;
  int32_t mCapacity = 0;
  ZVLRect mMax;
  ZVLRect mLocalMax;
  int32_t mCount[2] = {0, 0};
  ZVLRect* mRects[2] = {nullptr, nullptr};
};

// ---- the process-wide lists
constexpr int32_t kURListRects = 20;
extern ZVLRect _URList[2][kURListRects];
extern int32_t _URCount[2];
extern ZVLRect _URMax;   // screen coordinates
extern ZVLRect _URMaxO;  // the same area in local coordinates
extern int32_t _UROriginX, _UROriginY;

void URSetMax(int32_t left, int32_t top, int32_t right, int32_t bottom);
void URSetOrigin(int32_t x, int32_t y);
void URClear(int32_t list);
int32_t URCount(int32_t list);
// Copies the stored rectangle; an index outside the count gives an empty one.
void URGetRect(int32_t index, int32_t list, ZVLRect* out);
// A local rectangle (null: the whole area), merged as URectList::Add does
// but with the list's own overlap estimate and 20 rectangles.
void URAdd(const ZVLRect* r, int32_t list);
void URScroll(int32_t list, int32_t dx, int32_t dy);
// Sets the draw clip to the stored rectangle widened to whole 4-pixel
// columns and clipped to _URMax (empty when it does not touch _URMax).
void URClipRect(int32_t index, int32_t list);

// ---- tagged rectangles
struct ltzvid {
  bool operator()(uint32_t a, uint32_t b) const { return a < b; }
};

// One object's last rectangles: slot 0 and slot 1, one per draw page.
struct TaggedUpdateRect {
  ZVLRect slot[2];
};

class TaggedUpdateRectList {
 public:
  TaggedUpdateRectList();
  ~TaggedUpdateRectList();
  TaggedUpdateRectList(const TaggedUpdateRectList&) = delete;
  TaggedUpdateRectList& operator=(const TaggedUpdateRectList&) = delete;

  // A known tag gets r in its slot; a new tag gets r in both slots. Slots
  // other than 0 and 1 change nothing.
  void Add(uint32_t tag, const ZVLRect& r, int32_t slot);
  void Remove(uint32_t tag);
  // The entry's two slots (slot 1 follows slot 0), or null.
  ZVLRect* Find(uint32_t tag);
  // Empties that slot of every entry; the entries stay.
  void Clear(int32_t slot);

 private:
  std::map<uint32_t, TaggedUpdateRect, ltzvid>* mMap;
};
