// Image sets: subsets, per-set data, derived data, editing and the stored
// set record.
#include <algorithm>
#include <new>
#include <utility>

#include "bstream.h"
#include "zvimage.h"
#include "zvimageset.h"

// Holds one set of an image as an array of subsets plus optional animation and 3D link records,
// and edits, copies, loads and saves it. Lookups go through GetFrameList, which turns an index
// outside the array into null; the other getters pass that on as 0 or null. mSubSets and
// mSubSetCount change together, so the count never exceeds the array. mExtraInfo is a cache worked
// out from the subsets on request; loading and assignment drop it. Serialize and Unserialize share
// one layout: a fixed header, a table of offsets, then the subsets.
ZVImageSet::ZVImageSet(const ZVImageSet& other) { *this = other; }

// Makes a deep copy: the animation, the 3D link and the subsets get objects of their own, so
// neither set points into the other. When the subset array can't be allocated, the copy has no
// subsets but still takes all the other values.
ZVImageSet& ZVImageSet::operator=(const ZVImageSet& other) {
  // Self-assignment must stop here, because mSubSets is released below before the copy loop reads
  // from other.
  if (&other == this) return *this;
  mSetID = other.mSetID;
  mUserValue = other.mUserValue;
  mFlags = other.mFlags;
  mAnimation.reset(other.mAnimation ? new ZVImageAnimation(*other.mAnimation) : nullptr);
  m3DLink.reset(other.m3DLink ? new ZVImage3DLink(*other.m3DLink) : nullptr);
  mExtraInfo.reset();  // rebuilt on demand
  mDepthOffset = other.mDepthOffset;
  mFloatValue = other.mFloatValue;
  mEffectorID = other.mEffectorID;
  mSubSets.reset();
  mSubSetCount = 0;
  if (other.mSubSetCount > 0) {
    mSubSets.reset(new (std::nothrow) ZVImageFrameList[static_cast<size_t>(other.mSubSetCount)]);
    if (mSubSets) {
      // The count is raised only once the array exists. Until then it is 0, so GetFrameList has
      // nothing to index.
      mSubSetCount = other.mSubSetCount;
      std::copy(other.mSubSets.get(), other.mSubSets.get() + mSubSetCount, mSubSets.get());
    }
  }
  return *this;
}

ZVImageSet::~ZVImageSet() = default;

// ---- subsets ------------------------------------------------------------------------------

ZVImageFrameList* ZVImageSet::GetFrameList(int32_t subset) const {
  // The pointer leads into the array itself, so InsertFrameList, RemoveFrameList, Unserialize and
  // assignment make it stale.
  return subset >= 0 && subset < mSubSetCount ? &mSubSets[subset] : nullptr;
}

// The result tells whether the subset exists, not whether it has a rectangle of this kind. For a
// missing rectangle it is still 1 and out keeps its old value, so callers should fill out
// beforehand.
int32_t ZVImageSet::GetRect(int32_t subset, int32_t kind, ZVLRect* out) const {
  const ZVImageFrameList* s = GetFrameList(subset);
  if (!s) return 0;
  if (out && s->GetRect(kind)) *out = *s->GetRect(kind);
  return 1;
}

int32_t ZVImageSet::GetPointArray(int32_t subset, int32_t kind, ZVImagePointArray** out) const {
  ZVImageFrameList* s = GetFrameList(subset);
  if (!s) return 0;
  if (out) *out = s->GetPointArray(kind);
  return 1;
}

int32_t ZVImageSet::GetHotSpotIndexed(int32_t subset, int32_t index, int32_t* x, int32_t* y) const {
  const ZVImageFrameList* s = GetFrameList(subset);
  return s ? s->GetHotSpotIndexed(index, x, y) : 0;
}

ZVImageAnimation* ZVImageSet::GetSubSetAnimData(int32_t subset) const {
  const ZVImageFrameList* s = GetFrameList(subset);
  return s ? s->GetAnimation() : nullptr;
}

ZVImageAnimation* ZVImageSet::GetOrCreateSubSetAnimData(int32_t subset) {
  ZVImageFrameList* s = GetFrameList(subset);
  return s ? s->GetOrCreateAnimData() : nullptr;
}

// out is set before the frame is looked up, so it names the subset whatever the frame lookup
// gives. For a bad subset index it stays untouched.
ZVImageFrame* ZVImageSet::GetFramePtr(int32_t subset, int32_t frame, int32_t subFrame,
                                      ZVImageFrameList** out) const {
  ZVImageFrameList* s = GetFrameList(subset);
  if (!s) return nullptr;
  if (out) *out = s;
  return s->GetFrame(frame, subFrame);
}

int32_t ZVImageSet::GetFrameCount(int32_t subset) const {
  const ZVImageFrameList* s = GetFrameList(subset);
  return s ? s->GetFrameCount() : 0;
}

// ---- animation and 3D link ----------------------------------------------------------------

ZVImageAnimation* ZVImageSet::GetOrCreateAnimData() {
  if (!mAnimation) mAnimation = std::make_unique<ZVImageAnimation>();
  return mAnimation.get();
}

// Values that count as zero mean no animation: the record is deleted, null is returned, and
// pointers handed out earlier by GetOrCreateAnimData are dead. Other values overwrite an existing
// record in place, so those pointers stay good.
ZVImageAnimation* ZVImageSet::SetAnimation(int32_t kind, int32_t flags, int32_t delay, int32_t fourth,
                                           int32_t fifth) {
  const ZVImageAnimation values(kind, flags, delay, fourth, fifth);
  if (values.IsZero()) {
    mAnimation.reset();
    return nullptr;
  }
  *GetOrCreateAnimData() = values;
  return mAnimation.get();
}

// Follows the rule of SetAnimation: a link that counts as zero is deleted rather than stored, and
// Serialize then writes a default link in its place.
void ZVImageSet::Set3DLink(int32_t vertex, int32_t rotX, int32_t rotY, int32_t rotZ) {
  const ZVImage3DLink values(vertex, rotX, rotY, rotZ);
  if (values.IsZero()) {
    m3DLink.reset();
    return;
  }
  if (!m3DLink) m3DLink = std::make_unique<ZVImage3DLink>();
  *m3DLink = values;
}

// This setter and the three below pass the current values of the other parts along, so Set3DLink
// judges the link as a whole and drops it when the last part that was set goes back to zero.
void ZVImageSet::Set3D_AttachVertex(int32_t v) { Set3DLink(v, Get3D_RotX(), Get3D_RotY(), Get3D_RotZ()); }
void ZVImageSet::Set3D_RotX(int32_t v) { Set3DLink(Get3D_AttachVertex(), v, Get3D_RotY(), Get3D_RotZ()); }
void ZVImageSet::Set3D_RotY(int32_t v) { Set3DLink(Get3D_AttachVertex(), Get3D_RotX(), v, Get3D_RotZ()); }
void ZVImageSet::Set3D_RotZ(int32_t v) { Set3DLink(Get3D_AttachVertex(), Get3D_RotX(), Get3D_RotY(), v); }

// ---- derived data -------------------------------------------------------------------------

ZVImageSetInfo* ZVImageSet::GetOrCreateExtraInfo(ZVImage* owner) {
  if (mExtraInfo) return mExtraInfo.get();
  mExtraInfo = std::make_unique<ZVImageSetInfo>();
  ZVImageSetInfo& info = *mExtraInfo;
  ZVLibHeader* library = owner ? owner->GetLibrary() : nullptr;
  for (int32_t i = mSubSetCount - 1; i >= 0; --i) {
    const ZVImageFrameList& s = mSubSets[i];
    s.ForEachSlot([&](int32_t, int32_t, const ZVImageFrame& slot) {
      // Slots of another kind, and 3D frames whose counts can't be had, add nothing. Models of 100
      // vertices with 80 polygons and 60 with 90 give maxima of 100 and 90, so the two figures
      // need not belong to one model.
      if (ZVImageFrameKind(slot.frameID) != kZVImageFrame3D) return;
      int32_t vertices = 0, polygons = 0;
      if (!ZVImage_Get3DCounts(library, ZVImageFrameResID(slot.frameID), &vertices, &polygons)) return;
      info.maxVertices = std::max(info.maxVertices, vertices);
      info.maxPolygons = std::max(info.maxPolygons, polygons);
      info.flags |= ZVImageSetInfo::kHas3D;
    });
    info.maxAttachments = std::max(info.maxAttachments, s.GetAttachments().GetCount());
  }
  return mExtraInfo.get();
}

// Translates a subset index of a set with otherCount subsets to this set. Equal counts, or a zero
// on either side, leave the index as it is. The result is not checked against mSubSetCount;
// GetFrameList does that.
int32_t ZVImageSet::MapSubSetIndex(int32_t index, int32_t otherCount) const {
  const int64_t k = mSubSetCount;
  int64_t m = index;
  if (otherCount != 0 && otherCount < k) {
    // This set is the finer one: with 8 subsets here and 4 there, index 3 becomes 3 * 2 = 6.
    m = index * (k / otherCount);
  } else if (k != 0 && otherCount > k) {
    // This set is the coarser one. The divisor is rounded up so that the last index still lands
    // inside: with 4 subsets here and 10 there it is 3, and index 9 becomes 3.
    m = index / ((static_cast<int64_t>(otherCount) + k - 1) / k);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX));
}

// Adds the bit of each layer that some slot uses. Bits are only ORed in, so a layer bit already in
// mFlags stays.
void ZVImageSet::_UpdateLayerBits() {
  for (int32_t i = 0; i < mSubSetCount; ++i)
    mSubSets[i].ForEachSlot([&](int32_t, int32_t, const ZVImageFrame& slot) {
      mFlags |= ZVImageFrameLayerOf(slot.frameID) ? kFlagLayer1 : kFlagLayer0;
    });
}

// ---- editing ------------------------------------------------------------------------------

int32_t ZVImageSet::InsertFrameList(int32_t at) {
  // An index outside 0 to mSubSetCount means append, so -1 can be passed for the end.
  if (at < 0 || at > mSubSetCount) at = mSubSetCount;
  std::unique_ptr<ZVImageFrameList[]> subsets(new (std::nothrow)
                                                  ZVImageFrameList[static_cast<size_t>(mSubSetCount) + 1]);
  if (!subsets) return 0;
  // Leaves a default subset at the gap: with three subsets and at = 1, the old 0 stays, 1 moves to
  // 2 and 2 to 3. A failed allocation has returned before this, with the old array intact.
  for (int32_t i = 0; i < mSubSetCount; ++i) subsets[i < at ? i : i + 1] = std::move(mSubSets[i]);
  mSubSets = std::move(subsets);
  ++mSubSetCount;
  return 1;
}

int32_t ZVImageSet::RemoveFrameList(int32_t at) {
  if (at < 0 || at >= mSubSetCount) return 0;
  // Removing the last subset needs no new array, so it can't fail for lack of memory.
  if (mSubSetCount == 1) {
    mSubSets.reset();
    mSubSetCount = 0;
    return 1;
  }
  std::unique_ptr<ZVImageFrameList[]> subsets(new (std::nothrow)
                                                  ZVImageFrameList[static_cast<size_t>(mSubSetCount) - 1]);
  if (!subsets) return 0;
  for (int32_t i = 0, j = 0; i < mSubSetCount; ++i)
    if (i != at) subsets[j++] = std::move(mSubSets[i]);
  mSubSets = std::move(subsets);
  --mSubSetCount;
  return 1;
}

// ---- stored form --------------------------------------------------------------------------

bool ZVImageSet::HasAttachments() const {
  for (int32_t i = 0; i < mSubSetCount; ++i)
    if (mSubSets[i].GetAttachments().GetCount() != 0) return true;
  return false;
}

// Reads a set whose offsets count from its own first byte. Failures up to the count check leave
// the set as it was; later ones return 0 with the new header values and perhaps part of the
// subsets in place.
int32_t ZVImageSet::Unserialize(ibstream& in, int32_t version, int32_t imageStart) {
  const int32_t setStart = in.tellg();
  int32_t count = 0, reserved = 0, effector = 0, depth = 0;
  uint32_t flags = 0, user = 0;
  int32_t anim[5] = {}, link[4] = {};
  float value = 0;
  in.ReadLONG(&count);
  in.ReadLONG(&reserved);
  in.ReadLONG(&effector);
  in.ReadDWORD(&flags);
  in.ReadDWORD(&user);
  for (int32_t& v : anim) in.ReadLONG(&v);
  in.ReadFLOAT(&value);
  for (int32_t& v : link) in.ReadLONG(&v);
  in.ReadLONG(&depth);
  if (in.GetError() != 0 || setStart < 0) return 0;
  // The offset table must fit in the block before the subsets are made.
  if (count < 0 || static_cast<int64_t>(count) * 4 > ZVImageBytesLeft(in)) return 0;

  mFlags = flags;
  mUserValue = user;
  mDepthOffset = depth;
  mFloatValue = value;
  // The field is read in every version to keep the stream in step, but its value is taken only
  // from version 4 on.
  mEffectorID = version >= 4 ? effector : 0;
  SetAnimation(anim[0], anim[1], anim[2], anim[3], anim[4]);
  Set3DLink(link[0], link[1], link[2], link[3]);
  mExtraInfo.reset();
  mSubSets.reset();
  mSubSetCount = 0;
  if (count > 0) {
    mSubSets.reset(new (std::nothrow) ZVImageFrameList[static_cast<size_t>(count)]);
    if (!mSubSets) return 0;
  }
  mSubSetCount = count;

  const int64_t size = in.size();
  const int32_t headerSize = ZVImageFrameList::HeaderSize(version);
  for (int32_t i = 0; i < count; ++i) {
    int32_t offset = 0;
    if (in.ReadLONG(&offset) != 0) continue;  // the subset stays empty
    const int32_t back = in.tellg();
    const int64_t at = static_cast<int64_t>(setStart) + offset;
    // An offset may point back before the set, but not before the image, and a whole subset header
    // must fit before the end of the stream. The sum is 64-bit so that a wild offset can't wrap.
    if (at < imageStart || at + headerSize > size) return 0;
    in.seekg(static_cast<int32_t>(at));
    if (in.GetError() != 0) return 0;
    if (!mSubSets[i].Unserialize(in, version)) return 0;
    // The subset was read elsewhere in the stream, so the position goes back to the next entry of
    // the offset table.
    in.seekg(back);
  }
  _UpdateLayerBits();
  return in.GetError() == 0 ? 1 : 0;
}

// Not const, because the layer bits are brought up to date in mFlags before the flags are written.
int32_t ZVImageSet::Serialize(obstream& out, int32_t version) {
  _UpdateLayerBits();
  const int32_t setStart = out.tellp();
  const ZVImageAnimation anim(mAnimation.get());
  const ZVImage3DLink link = m3DLink ? *m3DLink : ZVImage3DLink();
  out.WriteLONG(mSubSetCount);
  out.WriteLONG(0);
  out.WriteLONG(mEffectorID);
  out.WriteDWORD(mFlags);
  out.WriteDWORD(mUserValue);
  anim.Serialize(out);
  out.WriteFLOAT(mFloatValue);
  out.WriteLONG(link.vertex);
  out.WriteLONG(link.rotX);
  out.WriteLONG(link.rotY);
  out.WriteLONG(link.rotZ);
  out.WriteLONG(mDepthOffset);
  // Reserves the offset table with zeros; each entry is filled in once the position of its subset
  // is known.
  for (int32_t i = 0; i < mSubSetCount; ++i) out.WriteLONG(0);
  for (int32_t i = 0; i < mSubSetCount && out.GetError() == 0; ++i) {
    const int32_t offset = out.tellp() - setStart;
    // The entry is found from kHeaderSize, so that constant has to match the bytes written above.
    // The seek after the write returns to the end, where the subset goes.
    out.seekp(setStart + kHeaderSize + 4 * i);
    out.WriteLONG(offset);
    out.seekp(setStart + offset);
    mSubSets[i].Serialize(out, version);
  }
  return out.GetError() == 0 ? 1 : 0;
}
