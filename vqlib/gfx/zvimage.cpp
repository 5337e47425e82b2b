// The image object: life cycle, lookups, the sprites its frames name,
// drawing and measuring, editing, the stored image and the "IMAG"
// translator.
#include "zvimage.h"

#include <algorithm>
#include <istream>
#include <new>
#include <utility>

#include "bstream.h"
#include "dclip.h"
#include "zvdraweffect.h"
#include "zverror.h"
#include "zvfont.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlibtranslator.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

// Keeps an image as an array of sets, each with subsets (frame lists) whose slots name sprites by
// resource ID, and looks up, draws, measures, edits and stores them. Lookups start at a set ID and
// go down to a slot; Draw, DrawToOffport and Get2DEnclosingRect share Walk, which loads the
// sprites and works out their offsets. The library manager reaches the code through
// ZVLibIMGTranslator, which turns a stored block into an image and makes it the data of its
// library entry. mLibrary ties this together: sprites load through it, and the destructor disposes
// them only while it is set.
bool gbZVImageUseDeferredSpriteLoading = true;

namespace {

const uint32_t kIMAG = ZVMakeID("IMAG");
const uint32_t kTILE = ZVMakeID("TILE");
constexpr uint32_t kNoID = 0xFFFFFFFFu;
constexpr int32_t kChildShift = 24;
// Data kind of an entry whose image an image font has taken over.
constexpr int32_t kFontKind = 2;

// Installed by the 3D start-up; none before it.
ZVImage3DCountsProc g3DCounts = nullptr;

// Sets with the same base belong together. The bits from kChildShift up hold the child number, 0
// for the parent: 0x02000005 >> 24 is child 2.
uint32_t BaseOf(uint32_t setID) { return setID & kZVImageFrameResMask; }
// A slot can be missing, empty or name something other than a sprite; only what passes here may be
// given to the sprite manager or disposed as a tile.
bool IsDrawnSprite(const ZVImageFrame* slot) {
  return slot && !slot->IsEmpty() && ZVImageFrameKind(slot->frameID) == kZVImageFrameSprite;
}

// Drawing positions far outside any offport stay outside without
// overflowing on the way to the blitters.
int32_t Coord(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); }

// Image fonts take the image over on a subtype-2 load (the font becomes the
// entry's data, kind 2) and hand it back on dispose (kind 1).
int32_t ImageFontDataTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                int32_t message, int32_t subtype, uint32_t last) {
  return ZVFontImage::DataTranslator(library, type, id, entry, message, subtype, last);
}

// Whether the entry holds an image this translator made.
bool HoldsImage(const ZVLibDataEntry* entry) {
  const ZVLibTranslator* t = entry ? entry->GetTranslator() : nullptr;
  // The entry's data is an untyped pointer, so the dispatcher and the kind are what justifies a
  // cast to ZVImage. In an entry of kind 2 the data is the font, not the image.
  return t && t->GetDispatcher() == ZVImage::ZVLibIMGTranslator && entry->GetData() &&
         entry->GetDataKind() != kFontKind;
}

}  // namespace

ZVImage3DCountsProc ZVImage_Set3DCountsProc(ZVImage3DCountsProc proc) {
  // The previous procedure is returned so that a caller can put it back later.
  ZVImage3DCountsProc old = g3DCounts;
  g3DCounts = proc;
  return old;
}

bool ZVImage_Get3DCounts(ZVLibHeader* library, uint32_t resID, int32_t* vertices, int32_t* polygons) {
  // Without an installed procedure the answer is false and the two outputs are left untouched.
  return g3DCounts && g3DCounts(library, resID, vertices, polygons);
}

// ---- life ---------------------------------------------------------------------------------

ZVImage::ZVImage(long) {}

// The result of Unserialize is dropped, so a block that cannot be read still gives an image,
// holding whatever sets were made before the failure.
ZVImage::ZVImage(ibstream& in) { Unserialize(in); }

// Copies the attributes and the sets; the library and the entry are not taken over, so the copy is
// not the data of the source's entry.
ZVImage::ZVImage(const ZVImage& other) : mAttributes(other.mAttributes) {
  if (other.mSetCount <= 0) return;
  mSets.reset(new (std::nothrow) ZVImageSet[static_cast<size_t>(other.mSetCount)]);
  if (!mSets) return;
  // Set only once the array exists, so that the count never promises sets that a failed allocation
  // did not make.
  mSetCount = other.mSetCount;
  std::copy(other.mSets.get(), other.mSets.get() + mSetCount, mSets.get());
}

ZVImage::~ZVImage() { DisposeAllIMAGTiles(); }

ZVImage* ZVImage::LoadNoRef(ZVLibHeader* library, uint32_t id) {
  ZVLibDataEntry* entry = nullptr;
  void* data = ZVLibManager::Instance()->GetDataHandle(library, kIMAG, id, ZVLIB_BY_ID, 1, &entry);
  // Only this translator makes images: data another one loaded is no image.
  return data && HoldsImage(entry) ? static_cast<ZVImage*>(data) : nullptr;
}

ZVImage* ZVImage::Load(ZVLibHeader* library, uint32_t id) {
  ZVImage* image = LoadNoRef(library, id);
  // This reference is the caller's and is given back with Release. LoadNoRef adds none, so its
  // pointer is good only while something else keeps the entry loaded.
  if (image && image->mEntry) image->mEntry->AddRef(1);
  return image;
}

void ZVImage::Release(bool disposeTiles) {
  if (mEntry) {
    // Without a library the destructor leaves the sprites loaded. The pointer is cleared only when
    // this is the last reference, because other holders still need it to load sprites.
    if (!disposeTiles && mEntry->WillRelease()) mLibrary = nullptr;
    mEntry->Release();  // may delete this image
    return;
  }
  if (!disposeTiles) mLibrary = nullptr;
  // An image without an entry belongs to its caller and is deleted at once, so it must have been
  // made with new.
  delete this;
}

// ---- set lookup ---------------------------------------------------------------------------

ZVImageSet* ZVImage::FindSet(uint32_t setID) const {
  for (int32_t i = 0; i < mSetCount; ++i)
    if (mSets[i].GetSetID() == setID) return &mSets[i];
  return nullptr;
}

ZVImageSet* ZVImage::GetSetIndexed(int32_t index) const {
  return index >= 0 && index < mSetCount ? &mSets[index] : nullptr;
}

uint32_t ZVImage::GetSetIDIndexed(int32_t index) const {
  const ZVImageSet* s = GetSetIndexed(index);
  return s ? s->GetSetID() : kNoID;
}

int32_t ZVImage::GetIndexOfSetID(uint32_t setID) const {
  for (int32_t i = 0; i < mSetCount; ++i)
    if (mSets[i].GetSetID() == setID) return i;
  return -1;
}

ZVImageSet* ZVImage::GetChildSet(uint32_t setID, int32_t n, uint32_t* outID) const {
  for (int32_t i = 0; i < mSetCount; ++i) {
    if (BaseOf(mSets[i].GetSetID()) != BaseOf(setID)) continue;
    // n counts the matches in storage order, the parent included. With n = 1 the first match
    // lowers it to 0 and the second is returned; a negative n finds nothing.
    if (n-- == 0) {
      if (outID) *outID = mSets[i].GetSetID();
      return &mSets[i];
    }
  }
  return nullptr;
}

int32_t ZVImage::GetChildSetCount(uint32_t setID) const {
  int32_t n = 0;
  for (int32_t i = 0; i < mSetCount; ++i)
    if (BaseOf(mSets[i].GetSetID()) == BaseOf(setID)) ++n;
  return n;
}

int32_t ZVImage::GetFreeChildIndex(uint32_t setID) const {
  bool used[256] = {};
  // The shift leaves the top 8 bits of a 32-bit ID, 0 to 255, so the index stays inside the table.
  for (int32_t i = 0; i < mSetCount; ++i)
    if (BaseOf(mSets[i].GetSetID()) == BaseOf(setID)) used[mSets[i].GetSetID() >> kChildShift] = true;
  // Starts at 1 because 0 is the parent's number. That also lets 0 mean that all 255 child numbers
  // are taken.
  for (int32_t c = 1; c < 256; ++c)
    if (!used[c]) return c;
  return 0;
}

int32_t ZVImage::GetSubSetCount(uint32_t setID) const {
  const ZVImageSet* s = FindSet(setID);
  return s ? s->GetSubSetCount() : 0;
}

int32_t ZVImage::GetSubSetFrameCount(uint32_t setID, int32_t subset) const {
  const ZVImageSet* s = FindSet(setID);
  return s ? s->GetFrameCount(subset) : 0;
}

ZVImageFrameList* ZVImage::GetFrameList(uint32_t setID, int32_t subset) const {
  const ZVImageSet* s = FindSet(setID);
  return s ? s->GetFrameList(subset) : nullptr;
}

ZVImageFrameList* ZVImage::GetChildFrameList(uint32_t setID, int32_t n, int32_t subset) const {
  const ZVImageSet* s = GetChildSet(setID, n);
  return s ? s->GetFrameList(subset) : nullptr;
}

ZVImageSetInfo* ZVImage::GetSetExtraInfo(uint32_t setID) {
  ZVImageSet* s = FindSet(setID);
  // The info is made on first request, so even GetSetExtraInfoBits, which only reads the flags,
  // can add it to the set.
  return s ? s->GetOrCreateExtraInfo(this) : nullptr;
}

uint32_t ZVImage::GetSetExtraInfoBits(uint32_t setID) {
  const ZVImageSetInfo* info = GetSetExtraInfo(setID);
  return info ? info->flags : 0;
}

// ---- frames -------------------------------------------------------------------------------

ZVImageFrame* ZVImage::GetFramePtr(uint32_t setID, int32_t subset, int32_t frame, int32_t subFrame,
                                   ZVImageFrameList** outList) const {
  const ZVImageSet* s = FindSet(setID);
  return s ? s->GetFramePtr(subset, frame, subFrame, outList) : nullptr;
}

ZVImageFrameID ZVImage::GetFrameID(uint32_t setID, int32_t subset, int32_t frame, int32_t subFrame, int32_t* x,
                                   int32_t* y) const {
  const ZVImageFrame* slot = GetFramePtr(setID, subset, frame, subFrame);
  // A missing slot leaves x and y as the caller had them.
  if (!slot) return kNoID;
  if (x) *x = slot->x;
  if (y) *y = slot->y;
  return slot->frameID;
}

ZVPixSprite* ZVImage::Get2DSprite(uint32_t setID, int32_t subset, int32_t frame, int32_t subFrame, int32_t* x,
                                  int32_t* y, ZVImageFrameID* outID) {
  const ZVImageFrameID id = GetFrameID(setID, subset, frame, subFrame, x, y);
  if (id == kNoID || ZVImageFrameKind(id) != kZVImageFrameSprite) return nullptr;
  // Stored before the test for an empty slot, so a caller that gets null can still tell an empty
  // sprite slot from a missing one, where outID is not written.
  if (outID) *outID = id;
  // An empty slot names no sprite (its ID would ask for resource 0).
  if (ZVImageFrameIsEmpty(id)) return nullptr;
  return ZVSpriteManager::LoadPix(mLibrary, ZVImageFrameResID(id), gbZVImageUseDeferredSpriteLoading);
}

int32_t ZVImage::GetRect(uint32_t setID, int32_t subset, int32_t kind, ZVLRect* rect) const {
  const ZVImageSet* s = FindSet(setID);
  return s ? s->GetRect(subset, kind, rect) : 0;
}

int32_t ZVImage::GetPointArray(uint32_t setID, int32_t subset, int32_t kind, ZVImagePointArray** out) const {
  const ZVImageSet* s = FindSet(setID);
  return s ? s->GetPointArray(subset, kind, out) : 0;
}

int32_t ZVImage::GetAttachmentArray(uint32_t setID, int32_t subset, ZVImageAttachmentArray** out) const {
  ZVImageFrameList* list = GetFrameList(setID, subset);
  if (!list) return 0;
  // The caller gets a pointer into the list itself, not a copy, so it must not outlive the list.
  if (out) *out = &list->GetAttachments();
  return 1;
}

// ---- sprites named by the frames ----------------------------------------------------------

template <class Fn>
void ZVImage::EachFirstGridSlot(Fn fn) const {
  for (int32_t i = 0; i < mSetCount; ++i) {
    const ZVImageSet& set = mSets[i];
    for (int32_t s = 0; s < set.GetSubSetCount(); ++s) {
      // fn gets a reference to the element of mSets, not a copy; PreLoadFrames relies on this when
      // it compares addresses.
      set.GetFrameList(s)->ForEachSlot([&](int32_t, int32_t, const ZVImageFrame& slot) { fn(set, s, slot); });
    }
  }
}

int32_t ZVImage::PreLoadFrames(bool deferred) {
  if (!mLibrary) return 1;
  EachFirstGridSlot([&](const ZVImageSet&, int32_t, const ZVImageFrame& slot) {
    // The loaded pointer is not kept and a failed load is not reported: the result is 1 either
    // way.
    if (IsDrawnSprite(&slot)) ZVSpriteManager::LoadPix(mLibrary, ZVImageFrameResID(slot.frameID), deferred);
  });
  return 1;
}

int32_t ZVImage::PreLoadFrames(uint32_t setID, bool deferred) {
  if (!mLibrary) return 1;
  EachFirstGridSlot([&](const ZVImageSet& set, int32_t, const ZVImageFrame& slot) {
    // Compared by ID, so if two sets carried the same ID both would be loaded. The version with a
    // subset takes only the first.
    if (set.GetSetID() == setID && IsDrawnSprite(&slot))
      ZVSpriteManager::LoadPix(mLibrary, ZVImageFrameResID(slot.frameID), deferred);
  });
  return 1;
}

int32_t ZVImage::PreLoadFrames(uint32_t setID, int32_t subset, bool deferred) {
  if (!mLibrary) return 1;
  const ZVImageSet* wanted = FindSet(setID);
  EachFirstGridSlot([&](const ZVImageSet& set, int32_t s, const ZVImageFrame& slot) {
    // wanted is null for an unknown ID and then equals no set's address, so nothing is loaded.
    if (&set == wanted && s == subset && IsDrawnSprite(&slot))
      ZVSpriteManager::LoadPix(mLibrary, ZVImageFrameResID(slot.frameID), deferred);
  });
  return 1;
}

void ZVImage::DisposeAllIMAGTiles() {
  // Release and LoadImage clear mLibrary to get this early return when the sprites are to stay
  // loaded.
  if (!mLibrary) return;
  EachFirstGridSlot([&](const ZVImageSet&, int32_t, const ZVImageFrame& slot) {
    // A sprite named by several slots is asked for once per slot.
    if (IsDrawnSprite(&slot)) mLibrary->DisposeDataID(kTILE, ZVImageFrameResID(slot.frameID), ZVLIB_BY_ID);
  });
}

void ZVImage::LowHighSpriteTILEID(ZVImageFrameID* low, ZVImageFrameID* high) const {
  ZVImageFrameID lo = kNoID, hi = kNoID;
  bool any = false;
  EachFirstGridSlot([&](const ZVImageSet&, int32_t, const ZVImageFrame& slot) {
    if (!IsDrawnSprite(&slot)) return;
    // The flag is needed because kNoID is the largest 32-bit value: starting from it, std::max
    // would never move hi. With no sprite at all both results stay kNoID.
    lo = any ? std::min(lo, slot.frameID) : slot.frameID;
    hi = any ? std::max(hi, slot.frameID) : slot.frameID;
    any = true;
  });
  if (low) *low = lo;
  if (high) *high = hi;
}

// ---- drawing and measuring ----------------------------------------------------------------

template <class Fn>
void ZVImage::Walk(uint32_t setID, int32_t subset, int32_t frame, Fn fn) {
  // The reference subset and count: set by each parent, read by the
  // children after it (subset 0 of count 0 before any parent).
  int32_t s0 = 0, k0 = 0;
  for (int32_t i = 0; i < mSetCount; ++i) {
    const ZVImageSet& set = mSets[i];
    // Sets sharing the base are taken in storage order, so a later set is drawn over an earlier
    // one. The set named by setID need not exist for its relatives to be visited.
    if (BaseOf(set.GetSetID()) != BaseOf(setID)) continue;
    int32_t ax = 0, ay = 0;
    if ((set.GetSetID() >> kChildShift) == 0) {
      // The parent's subset and subset count are kept for MapSubSetIndex, which finds the matching
      // subset in each child that follows. That list's hot spot then shifts the child's sprites.
      s0 = subset;
      k0 = set.GetSubSetCount();
    } else if (const ZVImageFrameList* ref = set.GetFrameList(set.MapSubSetIndex(s0, k0))) {
      // A reference subset the child does not have leaves it unshifted.
      ax = ref->GetHotSpotX();
      ay = ref->GetHotSpotY();
    }
    const ZVImageFrameList* list = set.GetFrameList(subset);
    if (!list) continue;
    // Only the set asked for uses the given frame; its relatives show frame 0. If setID names a
    // child and frame is 3, the child shows frame 3 and the parent frame 0.
    const int32_t f = set.GetSetID() == setID ? frame : 0;
    if (f < 0 || f >= list->GetFrameCount()) continue;
    const int32_t rows = list->GetHeldSubFrameCount();
    // Sub-frames go in rising order, so a higher one is drawn over a lower one. Empty slots in
    // between are skipped, not taken as the end.
    for (int32_t r = 0; r < rows; ++r) {
      const ZVImageFrame* slot = list->GetFrame(f, r);
      if (!IsDrawnSprite(slot)) continue;
      ZVPixSprite* sprite =
          ZVSpriteManager::LoadPix(mLibrary, ZVImageFrameResID(slot->frameID), gbZVImageUseDeferredSpriteLoading);
      // A sprite that does not load is left out and the rest are still visited. The offsets are
      // relative to the position the caller draws at.
      if (sprite) fn(sprite, slot->x + ax, slot->y + ay);
    }
  }
}

void ZVImage::Draw(uint32_t setID, int32_t subset, int32_t frame, int32_t x, int32_t y, const ZVDrawEffect* effect,
                   bool scratchFlag) {
  Walk(setID, subset, frame, [&](ZVPixSprite* sprite, int32_t dx, int32_t dy) {
    // The active offport is read again for each sprite. Without one nothing is drawn, although
    // Walk still loads the sprites.
    ZVOffport* dest = gpActiveOffport;
    if (!dest) return;
    const ZVDrawEffect e(sprite, effect, -1);
    // The sum is made in 64 bits before Coord clamps it; adding in int32_t could overflow first.
    sprite->Draw(dest, Coord(static_cast<int64_t>(x) + dx), Coord(static_cast<int64_t>(y) + dy), &GLDClipRect, &e,
                 scratchFlag ? 1 : 0);
  });
}

void ZVImage::DrawToOffport(uint32_t setID, int32_t subset, int32_t frame, int32_t x, int32_t y,
                            const ZVDrawEffect* effect, ZVOffport* dest, bool scratchFlag) {
  if (!dest) return;
  Walk(setID, subset, frame, [&](ZVPixSprite* sprite, int32_t dx, int32_t dy) {
    const ZVDrawEffect e(sprite, effect, -1);
    // No clip rectangle is passed here, whereas Draw passes GLDClipRect, which goes with the
    // active offport.
    sprite->Draw(dest, Coord(static_cast<int64_t>(x) + dx), Coord(static_cast<int64_t>(y) + dy), nullptr, &e,
                 scratchFlag ? 1 : 0);
  });
}

bool ZVImage::Get2DEnclosingRect(uint32_t setID, int32_t subset, int32_t frame, ZVLRect* rect) {
  ZVLRect all;
  Walk(setID, subset, frame, [&](ZVPixSprite* sprite, int32_t dx, int32_t dy) {
    ZVLRect r;
    // The hot spot is the sprite's point that lands on the position. A slot at 10, 20 with hot
    // spot 4, 4 and size 16 by 8 covers 6 to 22 across and 16 to 24 down.
    r.left = dx - sprite->GetHotSpotX();
    r.top = dy - sprite->GetHotSpotY();
    r.right = r.left + sprite->GetWidth();
    r.bottom = r.top + sprite->GetHeight();
    ZVRect_Add(&r, &all);
  });
  if (rect) *rect = all;
  // False means that no sprite was found or that the sprites have no area; rect is written in both
  // cases.
  return !ZVRect_IsEmpty(all);
}

// ---- editing ------------------------------------------------------------------------------

int32_t ZVImage::AddSet(uint32_t setID) {
  // An existing ID counts as success and its set keeps its contents, so IDs stay unique among sets
  // added here.
  if (FindSet(setID)) return 1;
  std::unique_ptr<ZVImageSet[]> sets(new (std::nothrow) ZVImageSet[static_cast<size_t>(mSetCount) + 1]);
  if (!sets) return 0;
  // The sets are moved only after the new array exists, so a failed allocation leaves the image as
  // it was. ZVImageSet pointers taken earlier are dead once the arrays are swapped.
  for (int32_t i = 0; i < mSetCount; ++i) sets[i] = std::move(mSets[i]);
  sets[mSetCount].SetSetID(setID);
  mSets = std::move(sets);
  ++mSetCount;
  return 1;
}

int32_t ZVImage::RemoveSet(uint32_t setID) {
  const int32_t at = GetIndexOfSetID(setID);
  if (at < 0) return 0;
  // The last set frees the array altogether, so an image without sets has a null array and a count
  // of 0.
  if (mSetCount == 1) {
    mSets.reset();
    mSetCount = 0;
    return 1;
  }
  std::unique_ptr<ZVImageSet[]> sets(new (std::nothrow) ZVImageSet[static_cast<size_t>(mSetCount) - 1]);
  if (!sets) return 0;
  // i runs over the old array and j over the new one. Removing index 1 of three sets moves 0 to 0
  // and 2 to 1, so the order is kept.
  for (int32_t i = 0, j = 0; i < mSetCount; ++i)
    if (i != at) sets[j++] = std::move(mSets[i]);
  mSets = std::move(sets);
  --mSetCount;
  return 1;
}

int32_t ZVImage::InsertFrameList(uint32_t setID, int32_t at) {
  ZVImageSet* s = FindSet(setID);
  return s ? s->InsertFrameList(at) : 0;
}

int32_t ZVImage::RemoveFrameList(uint32_t setID, int32_t at) {
  ZVImageSet* s = FindSet(setID);
  return s ? s->RemoveFrameList(at) : 0;
}

int32_t ZVImage::InsertFrame(uint32_t setID, int32_t subset, int32_t at, const ZVImageFrame& value) {
  ZVImageFrameList* list = GetFrameList(setID, subset);
  if (!list || !list->InsertFrame(at)) return 0;
  // A negative position appends. Inserting into 4 frames gives 5, so the new frame is number 4;
  // this must be worked out after the insertion.
  if (at < 0) at = list->GetFrameCount() - 1;
  if (ZVImageFrame* slot = list->GetFrame(at, 0)) *slot = value;
  return 1;
}

int32_t ZVImage::InsertSubFrame(uint32_t setID, int32_t subset, int32_t frame, int32_t at,
                                const ZVImageFrame& value) {
  ZVImageFrameList* list = GetFrameList(setID, subset);
  if (!list || !list->InsertSubFrame(frame, at)) return 0;
  // With no position given, the value goes into the first empty sub-frame, looked up after the
  // insertion has made room.
  if (at < 0) at = list->GetFirstEmptySubFrame(frame);
  if (ZVImageFrame* slot = list->GetFrame(frame, at)) *slot = value;
  return 1;
}

int32_t ZVImage::RemoveFrame(uint32_t setID, int32_t subset, int32_t at) {
  ZVImageFrameList* list = GetFrameList(setID, subset);
  return list ? list->RemoveFrame(at) : 0;
}

int32_t ZVImage::RemoveSubFrame(uint32_t setID, int32_t subset, int32_t frame, int32_t subFrame) {
  ZVImageFrameList* list = GetFrameList(setID, subset);
  return list ? list->ClearSubFrame(frame, subFrame) : 0;
}

// ---- stored form --------------------------------------------------------------------------

int32_t ZVImage::Unserialize(ibstream& in) {
  // Set offsets in the stored form count from here and not from the start of the stream, so an
  // image may lie anywhere in it.
  const int32_t start = in.tellg();
  int32_t version = -1;
  if (start < 0 || in.ReadLONG(&version) != 0) return 0;
  in.seekg(start);  // the version is read again with the header
  // A negative or too new version is refused without a log entry, and nothing in the image has
  // changed yet.
  if (version < 0 || version > kLastVersion) return 0;
  if (version < kFirstVersion) {
    // There is no conversion of older images; the caller gets an empty one.
    WriteErrLog("Unable to convert ZVImage version 1\r\n");
    return 0;
  }
  return ReadVersion(in, version, start);
}

int32_t ZVImage::ReadVersion(ibstream& in, int32_t version, int32_t start) {
  int32_t stored = 0, reserved = 0, count = 0;
  uint32_t attributes = 0;
  in.ReadLONG(&stored);
  for (int32_t i = 0; i < 3; ++i) in.ReadLONG(&reserved);
  in.ReadDWORD(&attributes);
  if (in.ReadLONG(&count) != 0) return 0;
  // The directory must fit in the block before the sets are made.
  if (count < 0 || static_cast<int64_t>(count) * kDirEntrySize > ZVImageBytesLeft(in)) return 0;
  // The old contents are given up only now; a header refused above leaves the image unchanged.
  mSets.reset();
  mSetCount = 0;
  mAttributes = attributes;
  if (count > 0) {
    mSets.reset(new (std::nothrow) ZVImageSet[static_cast<size_t>(count)]);
    if (!mSets) return 0;
  }
  // Raised before the sets are read, so those read before a failure stay reachable through the
  // lookups.
  mSetCount = count;

  const int64_t size = in.size();
  for (int32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    int32_t offset = 0;
    in.ReadDWORD(&id);
    if (in.ReadLONG(&offset) != 0) continue;  // the set stays empty
    mSets[i].SetSetID(id);
    // The sets lie outside the directory, so the place of the next directory entry is kept while
    // this set is read.
    const int32_t back = in.tellg();
    // With the image at 100 and an offset of 40 the set begins at 140. The 64-bit sum cannot
    // overflow, and room for a whole set header is required before the seek.
    const int64_t at = static_cast<int64_t>(start) + offset;
    if (offset < 0 || at + ZVImageSet::kHeaderSize > size) return 0;
    in.seekg(static_cast<int32_t>(at));
    if (in.GetError() != 0) return 0;
    if (!mSets[i].Unserialize(in, version, start)) return 0;
    in.seekg(back);
  }
  return in.GetError() == 0 ? 1 : 0;
}

int32_t ZVImage::Serialize(obstream& out) {
  // Version 5 is written only when some set has attachments; otherwise the image is stored as
  // version 4. Each set gets the same version.
  int32_t version = 4;
  for (int32_t i = 0; i < mSetCount; ++i)
    if (mSets[i].HasAttachments()) version = 5;
  const int32_t start = out.tellp();
  out.WriteLONG(version);
  for (int32_t i = 0; i < 3; ++i) out.WriteLONG(0);
  out.WriteDWORD(mAttributes);
  if (out.WriteLONG(mSetCount) != 0 || start < 0) return 0;
  for (int32_t i = 0; i < mSetCount; ++i) {
    // The directory is written with offsets of 0 to reserve its space, as the places of the sets
    // are not known until they are written.
    out.WriteDWORD(mSets[i].GetSetID());
    out.WriteLONG(0);
  }
  for (int32_t i = 0; i < mSetCount && out.GetError() == 0; ++i) {
    const int32_t offset = out.tellp() - start;
    // Goes back to fill in this set's entry: with i = 2 it lies two entries past the header. The
    // stream must therefore allow seeking.
    out.seekp(start + kHeaderSize + kDirEntrySize * i);
    out.WriteDWORD(mSets[i].GetSetID());
    out.WriteLONG(offset);
    // Returns to the position taken above, where the set's data begins; otherwise the set would
    // overwrite the next directory entry.
    out.seekp(start + offset);
    mSets[i].Serialize(out, version);
  }
  return 1;
}

// ---- the "IMAG" translator ----------------------------------------------------------------

namespace {

int32_t LoadImage(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry, int32_t subtype,
                  uint32_t last) {
  if (!library || !entry) return 0;
  const int32_t size = entry->GetDataSize();
  if (size < 0) return 0;
  // An empty resource still asks for 1 byte, so that null can only mean that the allocation
  // failed.
  void* block = AllocMPPtr(size > 0 ? static_cast<size_t>(size) : 1);
  if (!block) return 0;  // nothing loaded is a failure
  if (library->LoadDataToPtr(entry->GetDataOffset(), size, block) != 0) {
    DeallocMPPtr(block);
    return 0;
  }
  ZVImage* image = nullptr;
  {
    // The inner scope ends the streams before the block they read from is freed.
    ZVMemReadBuf buffer(block, static_cast<size_t>(size));
    std::istream bytes(&buffer);
    ibstream in(bytes);
    image = new (std::nothrow) ZVImage(in);
  }
  DeallocMPPtr(block);
  if (!image) return 0;
  // Both links are set before the entry is handed on: the library for loading and disposing
  // sprites, the entry for counting references.
  image->SetLibrary(library);
  image->SetLibEntry(entry);
  entry->ClearData();
  entry->SetData(image, subtype);
  ZVLibTranslator* translator = entry->GetTranslator();
  // Counts the stored size, not the image's size in memory. DisposeImage subtracts the entry's
  // data size, so the two must stay matched.
  if (translator) translator->AddToTotalLoaded(static_cast<uint32_t>(size));

  if (subtype == kFontKind) {
    const int32_t result = ImageFontDataTranslator(library, type, id, entry, ZVLIB_MSG_LOAD, subtype, last);
    // The image was entered as the data first so that the font code can find it there. If both
    // data and kind are unchanged after the call, no font was made.
    if (entry->GetData() == image && entry->GetDataKind() == kFontKind) {
      // No font took the image: nothing stays loaded.
      entry->ClearData();
      if (translator) translator->SubtractFromTotalLoaded(static_cast<uint32_t>(size));
      image->SetLibEntry(nullptr);
      // Cleared before the delete so that the destructor does not dispose sprites in the library.
      image->SetLibrary(nullptr);
      delete image;
      return 0;
    }
    // On this path the result is the font translator's, and the loaded notice below is not sent
    // from here.
    return result;
  }
  ZVLibTranslator::CallNotifyProc(type, ZVLIB_NOTIFY_LOADED);
  return 1;
}

int32_t DisposeImage(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry, int32_t subtype,
                     uint32_t last) {
  // Nothing loaded counts as disposed, so a repeated request does no harm.
  if (!entry || !entry->GetData()) return 1;
  if (ZVLibTranslator* translator = entry->GetTranslator()) {
    const int keep = translator->KeepDataInCache(entry, static_cast<int32_t>(last), true);
    // Either value means that the data stays in the cache; 0 tells the caller that it was not
    // disposed.
    if (keep == 1 || keep == 2) return 0;
    // The collection the cache check may run can have disposed of it.
    if (!entry->GetData()) return 1;
    translator->SubtractFromTotalLoaded(static_cast<uint32_t>(entry->GetDataSize()));
  }
  // The kind is read again after this call, because the font code hands the image back as the
  // entry's data with another kind. The next test then deletes it like a plain image.
  if (entry->GetDataKind() == kFontKind)
    ImageFontDataTranslator(library, type, id, entry, ZVLIB_MSG_DISPOSE, subtype, last);
  // Every other kind holds an image (subtypes the translator does not know
  // load one too).
  if (entry->GetDataKind() != kFontKind && entry->GetData()) {
    ZVImage* image = static_cast<ZVImage*>(entry->GetData());
    image->SetLibEntry(nullptr);
    delete image;  // disposes its sprites while it has a library
  }
  entry->ClearData();
  ZVLibTranslator::CallNotifyProc(type, ZVLIB_NOTIFY_DISPOSED);
  return 1;
}

}  // namespace

int32_t ZVImage::ZVLibIMGTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                    int32_t message, int32_t subtype, uint32_t last) {
  // The address of this function is also what HoldsImage compares with, so images load through
  // LoadNoRef only if it is the dispatcher of the entry's translator.
  switch (message) {
    case ZVLIB_MSG_LOAD:
      return LoadImage(library, type, id, entry, subtype, last);
    case ZVLIB_MSG_DISPOSE:
      return DisposeImage(library, type, id, entry, subtype, last);
    default: {
      // Other messages go to the base handling of the entry's own translator, or of the one
      // registered for the type. With neither, for instance when the manager is not active, the
      // result is 1.
      ZVLibTranslator* t = entry && entry->GetTranslator() ? entry->GetTranslator()
                           : ZVLibManager::IsActive()      ? ZVLibManager::Instance()->GetTranslator(type)
                                                           : nullptr;
      return t ? t->BaseDispatch(library, type, entry, message, subtype, last) : 1;
    }
  }
}
