#pragma once
// ZVImage: the loaded form of an "IMAG" resource, an ordered list of image
// sets (ZVImageSet, zvimageset.h) and the library it came from. Units,
// buildings, dialog pictures, fonts and the cursor are drawn as images: a
// frame of a set is drawn with all its sub-frames and with the set's child
// sets.
//
// Set IDs: the low 24 bits are the base ID, the top byte the child index;
// child index 0 is the parent, 1 to 255 its child sets, drawn and measured
// with it. Exact lookups compare all 32 bits.
//
// Stored form (little-endian; offsets relative: set offsets from the image
// header, subset offsets from their set header). One version, in the image
// header, governs the block; 2 to 5 are read, 4 or 5 written (5 only when
// some subset has attachments).
//   image header, 24 bytes: version (s32), three reserved words (written
//     0), attribute word (u32, carried), set count N (s32)
//   set directory: N × (set ID u32, set offset s32)
//   set record: 64-byte header: subset count M, reserved, effector ID
//     (read by versions 4 and 5), flags, user value, animation (5 × s32, all
//     0 = none), float value, 3D attach vertex and rotations X, Y, Z (all 0
//     = no link), depth offset; then M subset offsets (s32)
//   subset record, version 2: rectangles 0-2 (4 × s16 each), hot spot x, y
//     (s16), R, F (u16); one grid of R × F cells without its layer value
//   subset record, versions 3-5: hot spot x, y (s16), R, F (u16),
//     rectangle mask, polygon mask (u32); version 4 adds the animation flag
//     and the grid count A (u16 each), version 5 the attachment mask (u32).
//     Then one 8-byte rectangle per rectangle-mask bit (ascending; only
//     0-2 are kept), one point array per polygon-mask bit (only 0 and 1
//     are kept), the grids (version 3: one without its layer value;
//     versions 4, 5: A with it), the animation when flagged, and (version
//     5) one attachment array per attachment-mask bit (the last counts).
// Cells, grids, attachments and animations: zvimageframe.h.
//
// Reading checks every count (sets, subsets, cells, points, attachments)
// and every set and subset offset against the block before it allocates or
// seeks; a bad one fails the read (the sets read so far stay). Versions 0
// and 1 are refused with the log line "Unable to convert ZVImage version 1".
//
// Ownership: an image from Load belongs to the resource manager; give it
// back with Release, never delete it. An image made with a constructor
// belongs to its maker (Release deletes it). Deleting an image disposes the
// "TILE" sprites its frames name while it still has a library. Game thread
// only.

#include <cstdint>
#include <memory>

#include "zvimageframe.h"
#include "zvimageset.h"
#include "zvrect.h"

class ibstream;
class obstream;
class ZVLibHeader;
class ZVLibDataEntry;
class ZVOffport;
class ZVPixSprite;
struct ZVDrawEffect;

// Passed as the deferred flag to ZVSpriteManager::LoadPix whenever a sprite
// is fetched for drawing or measuring (true at start).
extern bool gbZVImageUseDeferredSpriteLoading;

// How image sets learn the vertex and polygon counts of a "ZV3D" object
// frame: true with the counts when the object of that ID (in that library,
// or any for none) can be loaded. The 3D start-up (InitZv3D) installs its
// reader; until then none is installed and every frame answers false.
using ZVImage3DCountsProc = bool (*)(ZVLibHeader* library, uint32_t resID, int32_t* vertices, int32_t* polygons);
// Installs proc (null: none); answers the previous one.
ZVImage3DCountsProc ZVImage_Set3DCountsProc(ZVImage3DCountsProc proc);
bool ZVImage_Get3DCounts(ZVLibHeader* library, uint32_t resID, int32_t* vertices, int32_t* polygons);

class ZVImage {
 public:
  static constexpr int32_t kHeaderSize = 24;
  static constexpr int32_t kDirEntrySize = 8;
  static constexpr int32_t kFirstVersion = 2;
  static constexpr int32_t kLastVersion = 5;

  // ---- creation and life
  // An empty image (the argument is not used).
  explicit ZVImage(long unused = 0);
  // An empty image, then Unserialize; a damaged block gives a partly
  // filled image (not reported).
  explicit ZVImage(ibstream& in);
  // The attribute word and deep copies of the sets; no entry, no library.
  ZVImage(const ZVImage& other);
  ZVImage& operator=(const ZVImage&) = delete;
  // DisposeAllIMAGTiles, then the sets.
  ~ZVImage();

  // The "IMAG" resource id from that library (none: every library, first
  // added first), with one reference added; null when none loads as an
  // image.
  static ZVImage* Load(ZVLibHeader* library, uint32_t id);
  static ZVImage* Load(uint32_t id) { return Load(nullptr, id); }
  // The same without a reference.
  static ZVImage* LoadNoRef(ZVLibHeader* library, uint32_t id);
  static ZVImage* LoadNoRef(uint32_t id) { return LoadNoRef(nullptr, id); }
  // Gives the image back. disposeTiles false: when this is the last
  // reference (or the image is standalone) the library is detached first,
  // so deleting the image leaves its sprites loaded for other users.
  void Release(bool disposeTiles);

  ZVLibDataEntry* GetLibEntry() const { return mEntry; }
  void SetLibEntry(ZVLibDataEntry* entry) { mEntry = entry; }
  ZVLibHeader* GetLibrary() const { return mLibrary; }
  void SetLibrary(ZVLibHeader* library) { mLibrary = library; }
  uint32_t GetAttributes() const { return mAttributes; }
  void SetAttributes(uint32_t v) { mAttributes = v; }
  int32_t GetSetCount() const { return mSetCount; }

  // ---- set lookup (linear, in set order)
  ZVImageSet* FindSet(uint32_t setID) const;
  ZVImageSet* GetSetIndexed(int32_t index) const;
  uint32_t GetSetIDIndexed(int32_t index) const;  // 0xFFFFFFFF outside
  int32_t GetIndexOfSetID(uint32_t setID) const;  // -1 when none
  // The n-th set (from 0, in set order, the parent included) sharing
  // setID's base ID; its ID to outID.
  ZVImageSet* GetChildSet(uint32_t setID, int32_t n, uint32_t* outID = nullptr) const;
  int32_t GetChildSetCount(uint32_t setID) const;
  // The smallest child index 1 to 255 no set uses with setID's base; 0
  // when all are taken.
  int32_t GetFreeChildIndex(uint32_t setID) const;
  int32_t GetSubSetCount(uint32_t setID) const;
  int32_t GetSubSetFrameCount(uint32_t setID, int32_t subset) const;
  ZVImageFrameList* GetFrameList(uint32_t setID, int32_t subset) const;
  ZVImageFrameList* GetChildFrameList(uint32_t setID, int32_t n, int32_t subset) const;
  ZVImageSetInfo* GetSetExtraInfo(uint32_t setID);
  uint32_t GetSetExtraInfoBits(uint32_t setID);

  // ---- frames
  // Slot (frame, subFrame) of the subset's first grid; the subset to
  // outList.
  ZVImageFrame* GetFramePtr(uint32_t setID, int32_t subset, int32_t frame, int32_t subFrame,
                            ZVImageFrameList** outList = nullptr) const;
  // The slot's frame ID (0xFFFFFFFF when there is no slot) and offsets.
  ZVImageFrameID GetFrameID(uint32_t setID, int32_t subset, int32_t frame, int32_t subFrame, int32_t* x = nullptr,
                            int32_t* y = nullptr) const;
  // The sprite of a sprite slot. No slot, or another kind: none, outID
  // untouched. An empty slot: none, nothing loaded, its ID to outID.
  ZVPixSprite* Get2DSprite(uint32_t setID, int32_t subset, int32_t frame, int32_t subFrame, int32_t* x,
                           int32_t* y, ZVImageFrameID* outID);
  int32_t GetRect(uint32_t setID, int32_t subset, int32_t kind, ZVLRect* rect) const;
  int32_t GetPointArray(uint32_t setID, int32_t subset, int32_t kind, ZVImagePointArray** out) const;
  int32_t GetAttachmentArray(uint32_t setID, int32_t subset, ZVImageAttachmentArray** out) const;

  // ---- sprites the frames name (non-empty sprite slots of first grids)
  // Load them with LoadPix; nothing without a library. All answer 1.
  int32_t PreLoadFrames(bool deferred);
  int32_t PreLoadFrames(uint32_t setID, bool deferred);
  int32_t PreLoadFrames(uint32_t setID, int32_t subset, bool deferred);
  // Asks the library to dispose of each (unreferenced ones go).
  void DisposeAllIMAGTiles();
  // Smallest and largest sprite frame ID (whole 32 bits); both 0xFFFFFFFF
  // without any.
  void LowHighSpriteTILEID(ZVImageFrameID* low, ZVImageFrameID* high) const;

  // ---- drawing and measuring. Every set sharing setID's base ID draws,
  // in set order: a parent sets the reference subset; a child is offset by
  // the hot spot of the reference subset mapped onto it (MapSubSetIndex),
  // and draws its own subset `subset`, frame `frame` when its ID is setID
  // and frame 0 otherwise; every sub-frame in order.
  // Onto the active offport within the draw clip.
  void Draw(uint32_t setID, int32_t subset, int32_t frame, int32_t x, int32_t y, const ZVDrawEffect* effect,
            bool scratchFlag);
  // Onto dest without a clip rectangle (dest's own clip applies).
  void DrawToOffport(uint32_t setID, int32_t subset, int32_t frame, int32_t x, int32_t y,
                     const ZVDrawEffect* effect, ZVOffport* dest, bool scratchFlag);
  // The union of what Draw covers at (0, 0); true when not empty.
  bool Get2DEnclosingRect(uint32_t setID, int32_t subset, int32_t frame, ZVLRect* rect);

  // ---- editing (1, or 0 when refused or the set / subset is missing)
  int32_t AddSet(uint32_t setID);
  int32_t RemoveSet(uint32_t setID);
  int32_t InsertFrameList(uint32_t setID, int32_t at);
  int32_t RemoveFrameList(uint32_t setID, int32_t at);
  // A new column at `at`; slot (at, 0) gets value (at -1: the new last
  // column).
  int32_t InsertFrame(uint32_t setID, int32_t subset, int32_t at, const ZVImageFrame& value);
  // Room at (frame, at); that slot gets value (at -1: the column's first
  // empty slot).
  int32_t InsertSubFrame(uint32_t setID, int32_t subset, int32_t frame, int32_t at, const ZVImageFrame& value);
  int32_t RemoveFrame(uint32_t setID, int32_t subset, int32_t at);
  // The subset's ClearSubFrame.
  int32_t RemoveSubFrame(uint32_t setID, int32_t subset, int32_t frame, int32_t subFrame);

  // ---- stored form
  // Version 5 when any subset has attachments, else 4. 0 when the header
  // could not be written, else 1 (later errors: the stream's code).
  int32_t Serialize(obstream& out);
  // 1 on success; 0 on any failure (the sets read so far stay).
  int32_t Unserialize(ibstream& in);

  // The "IMAG" translator (registered by ZVLibManager_AddCommonTranslators).
  // Message 3 reads the entry into an image (load subtype 2 hands it on to
  // the image fonts); 2 deletes it unless the cache keeps it; others go to
  // the type's base handling.
  static int32_t ZVLibIMGTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                    int32_t message, int32_t subtype, uint32_t last);

 private:
  int32_t ReadVersion(ibstream& in, int32_t version, int32_t start);
  // Calls fn(sprite, x, y) for every sprite Draw would draw at (0, 0).
  template <class Fn>
  void Walk(uint32_t setID, int32_t subset, int32_t frame, Fn fn);
  // fn(frame list) for every subset; fn(slot) for every slot of first grids.
  template <class Fn>
  void EachFirstGridSlot(Fn fn) const;

  ZVLibDataEntry* mEntry = nullptr;
  ZVLibHeader* mLibrary = nullptr;
  uint32_t mAttributes = 0;
  int32_t mSetCount = 0;
  std::unique_ptr<ZVImageSet[]> mSets;
};
