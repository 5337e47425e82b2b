#pragma once
// The content of an image (ZVImage, zvimage.h):
//   ZVImageSet        one set: its subsets and per-set data (flags, user
//                     value, animation, 3D link, depth offset, float value,
//                     effector ID);
//   ZVImageFrameList  one subset: frame grids (zvimageframe.h) of F frames
//                     by R sub-frames, three rectangles (which double as six
//                     hot spots), two polygons, a hot spot, an animation and
//                     attachments;
//   ZVImagePointArray a polygon with bounds and an inside test;
//   ZVImage3DLink, ZVImageSetInfo  small companions of a set.
// Their stored forms are described in zvimage.h.
//
// Lookups, drawing and the set's derived data read a subset's first frame
// grid only; editing, copying and storing handle every grid. Index
// arguments out of range answer none, 0 or false as listed; nothing here
// reads outside its storage whatever indices it is given.
//
// Ownership: copies are deep (a copied set has no extra info; it is rebuilt
// on demand). A set owns its subsets, animation, 3D link and extra info; a
// subset owns its grids, animation, polygons and attachments. Game thread
// only.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "zvimageframe.h"
#include "zvrect.h"

class ibstream;
class obstream;
class ZVImage;
class ZVImageBuilder;

struct ZVImagePoint {
  int32_t x = 0;
  int32_t y = 0;
};

class ZVImagePointArray {
 public:
  static constexpr int32_t kPointSize = 8;

  ZVImagePointArray() = default;
  // Reads the array (Unserialize).
  explicit ZVImagePointArray(ibstream& in);

  int32_t GetCount() const { return static_cast<int32_t>(mPoints.size()); }
  // Point index, or null outside 0 to count - 1.
  const ZVImagePoint* Get(int32_t index) const;

  void Append(const ZVImagePoint& p);
  // Before position at; at below 0 or above the count appends.
  void Insert(int32_t at, const ZVImagePoint& p);
  // Nothing outside 0 to count - 1; removing the last point frees the
  // storage.
  void Remove(int32_t at);

  // Smallest x and y, largest x and y (inclusive); all 0 when empty.
  void GetBounds(ZVLRect* out) const;
  // Even-odd crossings test; false for fewer than 3 points (polygons come
  // from resources, so a short one is data, not a programming error).
  bool PtInPoly(const ZVImagePoint& p) const;

  // A signed 32-bit count n, then n points (x, y as s32). A negative count
  // or one the stream cannot hold is refused before anything is allocated
  // (the stream is put in error, 30); false then and on a short read, and
  // the array keeps the points read completely.
  bool Unserialize(ibstream& in);
  bool Serialize(obstream& out) const;

 private:
  std::vector<ZVImagePoint> mPoints;
};

struct ZVImage3DLink {
  ZVImage3DLink() = default;
  ZVImage3DLink(int32_t vertex, int32_t rotX, int32_t rotY, int32_t rotZ) { Set(vertex, rotX, rotY, rotZ); }
  void Set(int32_t v, int32_t x, int32_t y, int32_t z) {
    vertex = v;
    rotX = x;
    rotY = y;
    rotZ = z;
  }
  bool IsZero() const { return vertex == 0 && rotX == 0 && rotY == 0 && rotZ == 0; }

  int32_t vertex = 0;  // the 3D-object vertex the set is attached to
  int32_t rotX = 0;
  int32_t rotY = 0;
  int32_t rotZ = 0;
};

// Built from a set's frames on first request; later changes to the set do
// not update it.
struct ZVImageSetInfo {
  enum : uint32_t { kHas3D = 0x1 };  // a 3D-object frame could be loaded
  uint32_t reserved = 0;             // stays 0
  uint32_t flags = 0;
  int32_t maxVertices = 0;
  int32_t maxPolygons = 0;
  int32_t maxAttachments = 0;
};

class ZVImageFrameList {
 public:
  // Rectangle (and polygon) numbers.
  enum RECTS : int32_t { RECT_0 = 0, RECT_1 = 1, RECT_2 = 2 };
  static constexpr int32_t kRectCount = 3;
  static constexpr int32_t kPolygonCount = 2;
  // Counts are held in 16 bits.
  static constexpr int32_t kMaxCount = 32767;

  ZVImageFrameList() = default;
  ZVImageFrameList(const ZVImageFrameList& other);
  ZVImageFrameList& operator=(const ZVImageFrameList& other);
  ZVImageFrameList(ZVImageFrameList&&) noexcept = default;
  ZVImageFrameList& operator=(ZVImageFrameList&&) noexcept = default;
  ~ZVImageFrameList();

  // ---- counts and per-subset data
  int32_t GetFrameCount() const { return mFrameCount; }        // F
  int32_t GetSubFrameCount() const { return mSubFrameCount; }  // R
  int32_t GetFrameArrayCount() const { return mFrameArrayCount; }
  // Grid index, or null outside 0 to count - 1.
  ZVImageFrameArray* GetFrameArray(int32_t index) const;
  int32_t GetHotSpotX() const { return mHotSpotX; }
  int32_t GetHotSpotY() const { return mHotSpotY; }
  void SetHotSpot(int16_t x, int16_t y) {
    mHotSpotX = x;
    mHotSpotY = y;
  }
  // Rectangle kind (0 to 2), null outside.
  ZVLRect* GetRect(int32_t kind);
  const ZVLRect* GetRect(int32_t kind) const;
  // Polygon kind (0 or 1), null outside.
  ZVImagePointArray* GetPointArray(int32_t kind);
  const ZVImagePointArray* GetPointArray(int32_t kind) const;
  ZVImageAttachmentArray& GetAttachments() { return mAttachments; }
  const ZVImageAttachmentArray& GetAttachments() const { return mAttachments; }

  // ---- slots
  // Slot (frame, subFrame) of grid arrayIndex (the first by default), or
  // null when an index is out of range.
  ZVImageFrame* GetFrame(int32_t frame) const { return GetFrame(frame, 0, 0); }
  ZVImageFrame* GetFrame(int32_t frame, int32_t subFrame) const { return GetFrame(frame, subFrame, 0); }
  ZVImageFrame* GetFrame(int32_t frame, int32_t subFrame, int32_t arrayIndex) const;
  // fn(frame, subFrame, slot) for every slot the first grid holds, row by
  // row. Loops over the slots, never over counts the grid does not back.
  template <class Fn>
  void ForEachSlot(Fn fn) const {
    const ZVImageFrameArray* a = GetFrameArray(0);
    if (!a || mFrameCount <= 0) return;
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(mFrameCount) * mSubFrameCount, a->GetCellCount());
    for (int64_t i = 0; i < n; ++i) {
      const int32_t f = static_cast<int32_t>(i % mFrameCount), r = static_cast<int32_t>(i / mFrameCount);
      fn(f, r, *a->GetCell(f, r, mFrameCount));
    }
  }
  // The sub-frames whose slots the first grid holds (R unless the grid is
  // short of cells).
  int32_t GetHeldSubFrameCount() const;
  // The first sub-frame whose slot in column frame (the last column for a
  // negative frame) of the first grid is empty; R when none is; 0 when R
  // is 0.
  int32_t GetFirstEmptySubFrame(int32_t frame) const;
  // Hot spot index 0 to 5: rectangle index / 2, its (left, top) for an
  // even index, (right, bottom) for an odd one. 0 when index / 2 is above
  // 2 (or the index is negative), else 1.
  int32_t GetHotSpotIndexed(int32_t index, int32_t* x, int32_t* y) const;
  int32_t SetHotSpotIndexed(int32_t index, int32_t x, int32_t y);

  // ---- animation: all five 0 deletes it (none stays none); otherwise it
  // is set, made when missing.
  ZVImageAnimation* GetAnimation() const { return mAnimation.get(); }
  ZVImageAnimation* GetOrCreateAnimData();
  ZVImageAnimation* SetAnimation(int32_t kind, int32_t flags, int32_t delay, int32_t fourth, int32_t fifth);

  // ---- editing (every grid; counts change only on success; 1 or 0)
  // A new empty column at `at` (after the last for a negative one); makes
  // the first grid when there is none. F grows by 1, R becomes 1 from 0.
  int32_t InsertFrame(int32_t at);
  // Room at (frame, at): within the column when it has an empty slot (no
  // row added), otherwise through a new row (only the column moves down).
  // A negative at means after the last sub-frame.
  int32_t InsertSubFrame(int32_t frame, int32_t at);
  // The last frame for a negative at; below 2 frames everything goes.
  int32_t RemoveFrame(int32_t at);
  int32_t RemoveSubFrame(int32_t at);
  // Takes slot (frame, subFrame) out of its column, then trims an all-empty
  // last row, or else an all-empty column `frame`. 0 for an index out of
  // range.
  int32_t ClearSubFrame(int32_t frame, int32_t subFrame);

  // ---- stored form (version 2 to 5; see zvimage.h). Unserialize fails
  // (0) on a short header, a count that cannot fit the stream, or a grid,
  // polygon, animation or attachment array that cannot be read. Serialize
  // writes version 4 or 5; 1 when the stream reports no error.
  int32_t Unserialize(ibstream& in, int32_t version);
  int32_t Unserialize_Ver2(ibstream& in) { return Unserialize(in, 2); }
  int32_t Unserialize_Ver3(ibstream& in) { return Unserialize(in, 3); }
  int32_t Unserialize_Ver4(ibstream& in) { return Unserialize(in, 4); }
  int32_t Unserialize_Ver5(ibstream& in) { return Unserialize(in, 5); }
  int32_t Serialize(obstream& out, int32_t version) const;
  // The header size of a stored version (0 for one that is not read).
  static int32_t HeaderSize(int32_t version);

 private:
  friend class ZVImageSet;
  friend class ZVImageBuilder;

  void Clear();
  void SetCounts(int16_t hotX, int16_t hotY, uint16_t R, uint16_t F);
  bool ReadFrameArrays(ibstream& in, int32_t count, bool tagged);
  // Applies op to every grid; true when all succeeded.
  template <class Op>
  bool EachArray(Op op);

  ZVLRect mRects[kRectCount];
  ZVImagePointArray mPolygons[kPolygonCount];
  ZVImageAttachmentArray mAttachments;
  std::unique_ptr<ZVImageFrameArray[]> mFrameArrays;
  std::unique_ptr<ZVImageAnimation> mAnimation;
  int16_t mHotSpotX = 0;
  int16_t mHotSpotY = 0;
  int16_t mFrameArrayCount = 0;
  int16_t mSubFrameCount = 0;  // R
  int16_t mFrameCount = 0;     // F
};

class ZVImageSet {
 public:
  // Flag bits (the others are stored and written back).
  enum : uint32_t {
    kFlagDepthOffset = 0x1,    // the depth offset applies
    kFlagLayer0 = 0x100,       // a slot of layer 0 exists (set from the frames)
    kFlagLayer1 = 0x200,       // a slot of layer 1 exists
    kFlagFamilyMask = 0xE0000  // bits 17-19, read by clients
  };
  static constexpr int32_t kFamilyShift = 17;
  static constexpr int32_t kHeaderSize = 64;

  ZVImageSet() = default;
  ZVImageSet(const ZVImageSet& other);
  ZVImageSet& operator=(const ZVImageSet& other);
  ZVImageSet(ZVImageSet&&) noexcept = default;
  ZVImageSet& operator=(ZVImageSet&&) noexcept = default;
  ~ZVImageSet();

  // ---- fields
  uint32_t GetSetID() const { return mSetID; }
  void SetSetID(uint32_t id) { mSetID = id; }
  uint32_t GetUserValue() const { return mUserValue; }
  void SetUserValue(uint32_t v) { mUserValue = v; }
  uint32_t GetFlags() const { return mFlags; }
  void SetFlags(uint32_t flags) { mFlags = flags; }
  int32_t GetDepthOffset() const { return mDepthOffset; }
  void SetDepthOffset(int32_t v) { mDepthOffset = v; }
  float GetFloatValue() const { return mFloatValue; }
  void SetFloatValue(float v) { mFloatValue = v; }
  int32_t GetEffectorID() const { return mEffectorID; }
  void SetEffectorID(int32_t id) { mEffectorID = id; }
  int32_t GetSubSetCount() const { return mSubSetCount; }

  // ---- subsets (none outside 0 to count - 1)
  ZVImageFrameList* GetFrameList(int32_t subset) const;
  int32_t GetRect(int32_t subset, int32_t kind, ZVLRect* out) const;
  int32_t GetPointArray(int32_t subset, int32_t kind, ZVImagePointArray** out) const;
  int32_t GetHotSpotIndexed(int32_t subset, int32_t index, int32_t* x, int32_t* y) const;
  ZVImageAnimation* GetSubSetAnimData(int32_t subset) const;
  ZVImageAnimation* GetOrCreateSubSetAnimData(int32_t subset);
  ZVImageFrame* GetFramePtr(int32_t subset, int32_t frame, int32_t subFrame, ZVImageFrameList** out) const;
  int32_t GetFrameCount(int32_t subset) const;

  // ---- set animation and 3D link (all values 0 delete them)
  ZVImageAnimation* GetAnimation() const { return mAnimation.get(); }
  ZVImageAnimation* GetOrCreateAnimData();
  ZVImageAnimation* SetAnimation(int32_t kind, int32_t flags, int32_t delay, int32_t fourth, int32_t fifth);
  ZVImage3DLink* Get3DLink() const { return m3DLink.get(); }
  void Set3DLink(int32_t vertex, int32_t rotX, int32_t rotY, int32_t rotZ);
  void Set3D_AttachVertex(int32_t v);
  void Set3D_RotX(int32_t v);
  void Set3D_RotY(int32_t v);
  void Set3D_RotZ(int32_t v);
  int32_t Get3D_AttachVertex() const { return m3DLink ? m3DLink->vertex : 0; }
  int32_t Get3D_RotX() const { return m3DLink ? m3DLink->rotX : 0; }
  int32_t Get3D_RotY() const { return m3DLink ? m3DLink->rotY : 0; }
  int32_t Get3D_RotZ() const { return m3DLink ? m3DLink->rotZ : 0; }

  // ---- derived data
  // Built on the first call from the 3D-object frames (their counts come
  // through ZVImage_Get3DCounts, with the owner's library) and the
  // attachment counts.
  ZVImageSetInfo* GetOrCreateExtraInfo(ZVImage* owner);
  ZVImageSetInfo* GetExtraInfo() const { return mExtraInfo.get(); }
  // A subset index of a set with otherCount subsets, mapped onto this one.
  int32_t MapSubSetIndex(int32_t index, int32_t otherCount) const;
  // Sets flag bit 8 or 9 for the layer of every slot of every first grid
  // (empty slots included); never clears.
  void _UpdateLayerBits();

  // ---- editing (1, or 0 when refused)
  int32_t AddFrameList() { return InsertFrameList(-1); }
  // A new empty subset at `at` (the end for a negative at or one not below
  // the count).
  int32_t InsertFrameList(int32_t at);
  // 0 for an at outside 0 to count - 1.
  int32_t RemoveFrameList(int32_t at);

  // ---- stored form (see zvimage.h); the stream is at the set record.
  // imageStart is where the image block starts: subset offsets must land
  // inside it.
  int32_t Unserialize(ibstream& in, int32_t version, int32_t imageStart);
  int32_t Unserialize_Ver2(ibstream& in, int32_t imageStart) { return Unserialize(in, 2, imageStart); }
  int32_t Unserialize_Ver3(ibstream& in, int32_t imageStart) { return Unserialize(in, 3, imageStart); }
  int32_t Unserialize_Ver4(ibstream& in, int32_t imageStart) { return Unserialize(in, 4, imageStart); }
  int32_t Unserialize_Ver5(ibstream& in, int32_t imageStart) { return Unserialize(in, 5, imageStart); }
  // Version 4 or 5; updates the layer bits first.
  int32_t Serialize(obstream& out, int32_t version);
  // True when any subset has a non-empty attachment array.
  bool HasAttachments() const;

 private:
  uint32_t mSetID = 0;
  uint32_t mUserValue = 0;
  int32_t mSubSetCount = 0;
  uint32_t mFlags = 0;
  std::unique_ptr<ZVImageAnimation> mAnimation;
  std::unique_ptr<ZVImage3DLink> m3DLink;
  std::unique_ptr<ZVImageSetInfo> mExtraInfo;
  int32_t mDepthOffset = 0;
  std::unique_ptr<ZVImageFrameList[]> mSubSets;
  float mFloatValue = 0;
  int32_t mEffectorID = 0;
};
