#pragma once
// The sub-records of an image subset (ZVImageFrameList, zvimageset.h):
//   ZVImageFrame           one cell of a frame grid: a frame ID naming a
//                          sprite or 3D object, and an offset;
//   ZVImageFrameArray      the grid of one layer: F frames across (columns)
//                          by S sub-frames down (rows), cell (f, s) at
//                          index f + s × F;
//   ZVImageAttachment(s)   what unit images hang on a unit;
//   ZVImageAnimation       five animation values of a set or subset.
//
// Stored forms (little-endian, read through ibstream, written through
// obstream):
//   frame cell      8 bytes: x (s16), y (s16), frame ID (u32)
//   grid            version 1: the S × F cells, row 0 first, each row's
//                   frames in order; version 2: a 4-byte layer value, then
//                   version 1. Serialize writes version 2.
//   attachment      32 bytes: link and flags, user ID, x, y, further
//                   value, image ID, set ID, facing (u32 / s32 each)
//   attachments     count (s32), then count records
//   animation       20 bytes: kind, flags, delay, fourth, fifth (s32 each)
//
// A grid does not know its own F and S: the owning subset passes them to
// every operation. It does remember how many cells it holds and refuses
// (answers false, changes nothing) an operation whose F × S does not match,
// so a mismatched caller can never read outside the cells.
//
// Ownership: a grid owns its cells, an attachment array its records. Game
// thread only.

#include <cstdint>
#include <vector>

class ibstream;
class obstream;

// ---- frame IDs
// Bits 0-23 resource ID, bit 24 layer, bits 27-28 kind, bit 29 horizontal
// flip, bit 30 empty slot; bits 25, 26 and 31 are carried, not interpreted.
using ZVImageFrameID = uint32_t;
constexpr uint32_t kZVImageFrameResMask = 0x00FFFFFFu;
constexpr uint32_t kZVImageFrameLayer = 0x01000000u;
constexpr int32_t kZVImageFrameKindShift = 27;
constexpr uint32_t kZVImageFrameKindMask = 0x18000000u;
constexpr uint32_t kZVImageFrameFlip = 0x20000000u;
constexpr uint32_t kZVImageFrameEmpty = 0x40000000u;
// Frame kinds (bits 27-28).
enum : int32_t { kZVImageFrameSprite = 0, kZVImageFrameUser = 1, kZVImageFrame3D = 2 };

inline uint32_t ZVImageFrameResID(ZVImageFrameID id) { return id & kZVImageFrameResMask; }
inline int32_t ZVImageFrameKind(ZVImageFrameID id) {
  return static_cast<int32_t>((id & kZVImageFrameKindMask) >> kZVImageFrameKindShift);
}
inline int32_t ZVImageFrameLayerOf(ZVImageFrameID id) { return (id & kZVImageFrameLayer) ? 1 : 0; }
inline bool ZVImageFrameIsEmpty(ZVImageFrameID id) { return (id & kZVImageFrameEmpty) != 0; }
// A frame ID from its parts (the resource ID cut to 24 bits, the kind to 2).
inline ZVImageFrameID ZVMakeImageFrameID(uint32_t resID, int32_t kind = kZVImageFrameSprite, int32_t layer = 0,
                                         bool flip = false) {
  return (resID & kZVImageFrameResMask) | (layer ? kZVImageFrameLayer : 0u) |
         ((static_cast<uint32_t>(kind) << kZVImageFrameKindShift) & kZVImageFrameKindMask) |
         (flip ? kZVImageFrameFlip : 0u);
}

// ---- one cell
struct ZVImageFrame {
  ZVImageFrame() = default;
  ZVImageFrame(ZVImageFrameID id, int16_t x, int16_t y) : frameID(id), x(x), y(y) {}

  bool IsEmpty() const { return ZVImageFrameIsEmpty(frameID); }

  // False when the 8 bytes cannot be read; the cell is then unchanged.
  bool Unserialize_Ver2(ibstream& in);
  // True when the stream reports no error.
  bool Serialize(obstream& out) const;

  ZVImageFrameID frameID = kZVImageFrameEmpty;
  int16_t x = 0;  // added to the drawing position
  int16_t y = 0;
};

// ---- the grid of one layer
class ZVImageFrameArray {
 public:
  ZVImageFrameArray() = default;
  ~ZVImageFrameArray();
  ZVImageFrameArray(const ZVImageFrameArray&) = delete;
  ZVImageFrameArray& operator=(const ZVImageFrameArray&) = delete;

  // Kept with the layer and stored in the version 2 form; not interpreted.
  uint32_t GetLayerValue() const { return mLayerValue; }
  void SetLayerValue(uint32_t v) { mLayerValue = v; }

  // Cell (frame, subFrame) of an F-column grid, or null outside the cells.
  ZVImageFrame* GetCell(int32_t frame, int32_t subFrame, int32_t F) const;
  int64_t GetCellCount() const { return mCount; }

  // ---- stored form
  // Makes F × S empty cells and reads them in the version 1 order; false
  // at the first cell that cannot be read, or at once (nothing allocated)
  // when the stream cannot hold that many cells.
  bool _Unserialize_Ver1(ibstream& in, int32_t F, int32_t S);
  // The layer value, then as _Unserialize_Ver1.
  bool _Unserialize_Ver2(ibstream& in, int32_t F, int32_t S);
  // The version 2 form with F × S cells (empty ones for cells not held);
  // stops at the first stream error.
  bool Serialize(obstream& out, int32_t F, int32_t S) const;

  // ---- editing (each makes a new grid and frees the old; false, and the
  // grid unchanged, when memory is refused)
  // The source's F × S cells (none when F × S is 0); nothing happens when
  // the source is this grid or holds fewer cells. The layer value stays.
  ZVImageFrameArray& Copy(const ZVImageFrameArray& source, int32_t F, int32_t S);
  // The first row whose cell in column frame is empty; S when none is, 0
  // when S is below 1.
  int32_t GetFirstEmptySubFrame(int32_t frame, int32_t F, int32_t S) const;
  // An empty column at index frame (first when negative, last when not
  // below F), the columns from there one to the right; F + 1 cells when S
  // is 0.
  bool InsertFrame(int32_t frame, int32_t F, int32_t S);
  // An empty cell at (frame, subFrame) (a negative subFrame means S), the
  // column's cells from there one row down into a new last row, which is
  // empty in the other columns. A frame outside 0 to F - 1 answers false,
  // except with F 0, where the grid becomes one empty cell.
  bool InsertSubFrame(int32_t frame, int32_t subFrame, int32_t F, int32_t S);
  // Frees cell (frame, at) without adding a row, using the column's first
  // empty cell: the cells between row at and that cell move one row toward
  // it, so no filled cell is lost; the freed cell becomes empty. False for
  // a frame outside 0 to F - 1 or a column without an empty cell; true and
  // nothing changes for an `at` outside 0 to S - 1.
  bool ShiftSubFrame(int32_t frame, int32_t at, int32_t F, int32_t S);
  // Drops column frame (the first when negative, the last when not below
  // F - 1); with F below 2 frees every cell.
  bool RemoveFrame(int32_t frame, int32_t F, int32_t S);
  // The same for row subFrame.
  bool RemoveSubFrame(int32_t subFrame, int32_t F, int32_t S);
  // Removes cell (frame, subFrame) from its column: the cells below move
  // up one row and the last one reached gets the empty ID (its offsets
  // stay). False when an index is outside the grid.
  bool ClearSubFrame(int32_t frame, int32_t subFrame, int32_t F, int32_t S);

 private:
  // True when F × S is the number of cells held (both counts at least 0).
  bool Fits(int32_t F, int32_t S) const;
  // Takes over a new block of n cells (null for none).
  void Replace(ZVImageFrame* cells, int64_t n);

  uint32_t mLayerValue = 0;
  ZVImageFrame* mCells = nullptr;
  int64_t mCount = 0;
};

// ---- attachments
// One attachment of a subset. The first word holds the link ID in its top
// 8 bits and the flags in its low 24: read them with the accessors, which
// shift and mask.
struct ZVImageAttachment {
  enum : uint32_t {
    kFlagImage = 0x1,        // hangs image imageID, set setID on the unit
    kFlagFixedFacing = 0x4,  // the attached image keeps `facing`
  };
  static constexpr int32_t kLinkShift = 24;
  static constexpr uint32_t kFlagsMask = 0x00FFFFFFu;

  uint32_t GetLinkID() const { return linkAndFlags >> kLinkShift; }
  void SetLinkID(uint32_t id) { linkAndFlags = (linkAndFlags & kFlagsMask) | ((id & 0xFFu) << kLinkShift); }
  uint32_t GetFlags() const { return linkAndFlags & kFlagsMask; }
  void SetFlags(uint32_t flags) { linkAndFlags = (linkAndFlags & ~kFlagsMask) | (flags & kFlagsMask); }

  // True when the stream reports no error afterwards.
  bool Unserialize_Ver1(ibstream& in);
  bool Serialize(obstream& out) const;

  uint32_t linkAndFlags = 0;
  uint32_t userID = 0;   // chosen by the image's author, for FindUserID
  uint32_t imageID = 0;  // the "IMAG" resource to attach
  uint32_t setID = 0;    // the set within it
  int32_t facing = 0;    // the fixed direction with kFlagFixedFacing
  int32_t x = 0;         // added to the attached image's hot spot
  int32_t y = 0;
  int32_t further = 0;   // carried and stored unchanged
};

class ZVImageAttachmentArray {
 public:
  static constexpr int32_t kRecordSize = 32;

  ZVImageAttachmentArray() = default;
  // Starts empty, then Unserialize_Ver1.
  explicit ZVImageAttachmentArray(ibstream& in);

  int32_t GetCount() const { return static_cast<int32_t>(mRecords.size()); }
  // Record index, or null outside 0 to count - 1.
  ZVImageAttachment* Get(int32_t index);
  const ZVImageAttachment* Get(int32_t index) const;

  void Append(const ZVImageAttachment& record);
  // At index; an index below 0 or above the count appends.
  void Insert(int32_t index, const ZVImageAttachment& record);
  // Nothing outside 0 to count - 1; removing the last record frees the
  // storage.
  void Remove(int32_t index);
  // The first record with that user ID, or null.
  ZVImageAttachment* FindUserID(uint32_t id);
  // The first record whose 8-bit link ID is id, or null (ids above 255
  // never match).
  ZVImageAttachment* FindLinkID(uint32_t id);

  // Reads the count, then the records; each record's link ID becomes its
  // index (mod 256), whatever was stored. A count of 0 leaves no records.
  // A negative count, or one the stream cannot hold (bytes left / 32), is
  // refused before anything changes: the stream is put in error (30) and
  // the answer is false. After a read that fails midway the array holds
  // the records read completely. True when the stream reports no error.
  bool Unserialize_Ver1(ibstream& in);
  // The count and the records, link IDs as they stand; stops at the first
  // stream error.
  bool Serialize(obstream& out) const;

 private:
  std::vector<ZVImageAttachment> mRecords;
};

// ---- animation values
// kind: 1 none, 2 forward, 4 backward; flags bit 0 repeat; delay in
// milliseconds; the other two carried. All five 0 means no animation.
struct ZVImageAnimation {
  ZVImageAnimation() = default;
  ZVImageAnimation(int32_t kind, int32_t flags, int32_t delay, int32_t fourth, int32_t fifth) {
    Set(kind, flags, delay, fourth, fifth);
  }
  // A copy of *other, or all zero for null.
  explicit ZVImageAnimation(const ZVImageAnimation* other) {
    if (other) *this = *other;
  }

  void Set(int32_t kind, int32_t flags, int32_t delay, int32_t fourth, int32_t fifth) {
    this->kind = kind;
    this->flags = flags;
    this->delay = delay;
    this->fourth = fourth;
    this->fifth = fifth;
  }
  bool IsZero() const { return kind == 0 && flags == 0 && delay == 0 && fourth == 0 && fifth == 0; }

  // False when the 20 bytes cannot be read; the record is then unchanged.
  bool Unserialize_Ver1(ibstream& in);
  bool Serialize(obstream& out) const;

  int32_t kind = 0;
  int32_t flags = 0;
  int32_t delay = 0;
  int32_t fourth = 0;
  int32_t fifth = 0;
};

// Bytes the stream holds from its read position on (0 when it cannot
// tell); image readers check counts against it before they allocate.
int64_t ZVImageBytesLeft(ibstream& in);
