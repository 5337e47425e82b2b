// The isometric unit image: the part array, measuring parts in view
// space, 3D parts, offsets of following parts and user parts.

#include "isounitimg.h"

#include "ge_unit.h"
#include "zverror.h"
#include "zviso3dobj.h"

// (stand-in bodies until the isometric image code lands)

IsoUnitIMGPartEntry::~IsoUnitIMGPartEntry() {}
ZVImageFrameList* IsoUnitIMGPartEntry::GetIMAGFrameList() { return nullptr; }
netVec3 IsoUnitIMGPartEntry::GetPosOffset() const { return UnitIMGPartEntry::GetPosOffset(); }
bool IsoUnitIMGPartEntry::GetDrawEffect(GEDrawEffect*) { return false; }
// The base class resets its own fields first, then the isometric ones follow. The 3D object and
// the sort pointer are only set to null here, not deleted.
void IsoUnitIMGPartEntry::Clear() {
  UnitIMGPartEntry::Clear();
  mEnclosingRect = ZVLRect();
  mp3DObj = nullptr;
  mpYSort = nullptr;
}
// Adds the invalid bit and keeps the other flags of the part.
void IsoUnitIMGPartEntry::DeallocData() { mFlags |= kFlagInvalid; }
void IsoUnitIMGPartEntry::SetIMAG(ZVImage* image, uint32_t set) {
  mpIMAG = image;
  mSet = set;
}
bool IsoUnitIMGPartEntry::Refresh() { return false; }
Zv3DObj* IsoUnitIMGPartEntry::GetCached3DData() { return mp3DObj; }
void IsoUnitIMGPartEntry::TransformRelativeVectorToWorld(const gmVector3& v, gmVector3* out) { *out = v; }
void IsoUnitIMGPartEntry::_TakeOver(IsoUnitIMGPartEntry&) {}

IsoUnitIMG::~IsoUnitIMG() {}
// Both tests are needed: _DeallocPartList frees the array but leaves mPartCount as it was, so the
// count alone could promise parts that are gone.
bool IsoUnitIMG::HasParts() { return mPartCount != 0 && mpParts; }
UnitIMGPartEntry* IsoUnitIMG::PartEntry(uint32_t partID, int32_t n) { return UnitIMG::PartEntry(partID, n); }
// The index is checked against the parts in use, not the capacity. The pointer leads into the
// array and goes stale once AllocPartList or _DeallocPartList runs.
UnitIMGPartEntry* IsoUnitIMG::PartEntryIndexed(int32_t index) {
  ZV_CHECK(index >= 0 && index < mPartCount);
  return &mpParts[index];
}
// Replaces the array without carrying over old entries, and leaves mPartCount to the caller. A
// count of 4 gives entries 0 to 3, each pointing back to this image; zero gives no array and the
// loop does nothing.
bool IsoUnitIMG::AllocPartList(int32_t count) {
  mpParts.reset(count > 0 ? new IsoUnitIMGPartEntry[count] : nullptr);
  for (int32_t i = 0; i < count; ++i) mpParts[i].mpParentIMG = this;
  mPartCapacity = count;
  return true;
}
void IsoUnitIMG::Update() {}
void IsoUnitIMG::RecalcPartData(UnitIMGPartEntry*) {}
void IsoUnitIMG::InvalidatePart(UnitIMGPartEntry*) {}
void IsoUnitIMG::_DeallocPartList() {
  mpParts.reset();
  mPartCapacity = 0;
}
bool IsoUnitIMG::IMGPart_GetUserBoundingRect(int32_t, ZVImageSet*, ZVImageFrame*, ZVLRect*) { return false; }
bool IsoUnitIMG::IMGPart_DrawUserPart(GameView*, int32_t, ZVImageSet*, ZVImageFrame*, int32_t, int32_t, int32_t,
                                      int32_t) {
  return false;
}
bool IsoUnitIMG::CalculateEnclosingRect(ZVLRect*, bool) { return false; }
bool IsoUnitIMG::CalculatePartEnclosingRect(int32_t, ZVLRect*, int32_t, int32_t) { return false; }
