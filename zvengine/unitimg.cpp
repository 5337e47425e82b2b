// Unit images: display sets built into parts, directions, frames,
// attachments, effectors and the stored form of parts.

#include "unitimg.h"

#include "ge_unit.h"
#include "zvimage.h"

// Keeps the parts of a unit image: each entry holds an image set, directions, a frame and at most
// one attachment. Callers name a part by its identifier, PartEntry searches the first mPartCount
// entries for it, and the direction and frame getters read from the entry it finds. An attachment
// is a plain pointer whose kind is held in the part's flag bits, so pointer and bits have to
// change together.
int32_t gUIMGParticle_HidePerformanceHogs = 0;
int32_t gUIMGParticle_InvalidatePartOnly = 0;
int32_t gUIMGParticle_CanDrawTransparent = 1;
bool gbUseDeferredUnitSpriteLoading = true;

// ---------------------------------------------------------------- parts
// (stand-in bodies until the unit image code lands)

UnitIMGPartEntry::UnitIMGPartEntry() { Clear(); }
UnitIMGPartEntry::~UnitIMGPartEntry() {}
// The frame is kept in 16 bits, so a value outside the int16_t range does not survive the cast.
void UnitIMGPartEntry::SetFrame(int32_t frame) { mFrame = static_cast<int16_t>(frame); }
int32_t UnitIMGPartEntry::GetMaxFrame() { return 0; }
int32_t UnitIMGPartEntry::GetIMAGFrameID() { return -1; }
void UnitIMGPartEntry::RecalcDisplayDir() {}
void UnitIMGPartEntry::DisplayDirToFacingDir() {}
void UnitIMGPartEntry::SetFacingDir(int32_t dir) { mFacingDir = static_cast<int16_t>(dir); }
netVec3 UnitIMGPartEntry::GetPosOffset() const { return netVec3(); }
void UnitIMGPartEntry::SetPosOffset(const netVec3&) {}
bool UnitIMGPartEntry::GetDrawEffect(GEDrawEffect*) { return false; }
int32_t UnitIMGPartEntry::GetMaxDirection() { return 0; }
void UnitIMGPartEntry::Clear() {
  mpIMAG = nullptr;
  mSet = 0;
  // Assigns the whole word, so the kind bits of an earlier attachment go together with its
  // pointer. The attachment itself is forgotten here, not deleted.
  mFlags = kFlagInvalid;
  mpAttachment = nullptr;
  mPartID = 0xFFFFFFFFu;
  mpParentPart = nullptr;
  mFacingDir = mDisplayDir = mFrame = 0;
  mStoredParent = 0;
}
void UnitIMGPartEntry::CopyFrom(UnitIMGPartEntry*) {}
bool UnitIMGPartEntry::Refresh() { return true; }
void UnitIMGPartEntry::PreLoadFrames() {}
Zv3DObj* UnitIMGPartEntry::GetCached3DData() { return nullptr; }
void UnitIMGPartEntry::TransformRelativeVectorToWorld(const gmVector3& v, gmVector3* out) { *out = v; }
ZVImageSet* UnitIMGPartEntry::GetIMAGSet() const { return mpIMAG ? mpIMAG->FindSet(mSet) : nullptr; }
// The flag bits decide whether the cast is valid; a part holding an image attachment, or none,
// gives null.
UnitIMGParticle* UnitIMGPartEntry::GetParticleAttachment() const {
  return IsParticleAttachment() ? static_cast<UnitIMGParticle*>(mpAttachment) : nullptr;
}
ZVImageAttachment* UnitIMGPartEntry::GetZVImageAttachment() const {
  return IsZVImageAttachment() ? static_cast<ZVImageAttachment*>(mpAttachment) : nullptr;
}
void UnitIMGPartEntry::_SetParticleAttachment(UnitIMGParticle* particle) {
  mpAttachment = particle;
  // The old kind is masked out first, so a part that held an image attachment does not end up
  // marked as both kinds. Flags outside kAttachMask are kept.
  mFlags = (mFlags & ~kAttachMask) | kAttachParticle;
}
void UnitIMGPartEntry::_SetZVImageAttachment(ZVImageAttachment* entry) {
  mpAttachment = entry;
  mFlags = (mFlags & ~kAttachMask) | kAttachImage;
}
void UnitIMGPartEntry::_ClearAttachment() {
  mpAttachment = nullptr;
  mFlags &= ~kAttachMask;
}

// ---------------------------------------------------------------- image

UnitIMG::UnitIMG(GenUnit* unit) : mpUnit(unit) {}
UnitIMG::~UnitIMG() {}
bool UnitIMG::Initialize(uint32_t) { return true; }
bool UnitIMG::LoadIMAG() { return mpIMAG != nullptr; }
bool UnitIMG::LoadIMAG(bool) { return LoadIMAG(); }
bool UnitIMG::CopyFrom(UnitIMG&) { return true; }
int32_t UnitIMG::GetIMAGFrameID(uint32_t) { return -1; }
bool UnitIMG::HasParts() { return mPartCount != 0; }
// Several parts may share an identifier, and n picks among them from 0. It counts down only on a
// match: with identifiers A, B, A and n = 1, the first A lowers n to 0, B leaves it alone and the
// second A is returned. Too large an n gives null.
UnitIMGPartEntry* UnitIMG::PartEntry(uint32_t partID, int32_t n) {
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    if (p->GetID() == partID && n-- == 0) return p;
  }
  return nullptr;
}
bool UnitIMG::GetPartIndex(UnitIMGPartEntry*, int32_t*) { return false; }
bool UnitIMG::ResizePartList(int32_t count) {
  // Allocates only when there are no parts or too little room. With capacity 4, going from 4 parts
  // to 2 and back to 3 changes just the count, and the third slot is not cleared here. After a
  // count of 0 the next call allocates again, even if the capacity would do.
  if (!HasParts() || mPartCapacity < count) {
    if (!AllocPartList(count)) return false;
  }
  mPartCount = count;
  return true;
}
void UnitIMG::DeallocData() {}
int32_t UnitIMG::GetMaxDirection(uint32_t) { return 0; }
int32_t UnitIMG::GetSetMaxDirection(uint32_t, uint32_t) { return 0; }
void UnitIMG::RecalcDisplayDir() {}
void UnitIMG::RecalcDisplayDir(uint32_t) {}
void UnitIMG::DisplayDirToFacingDir() {}
void UnitIMG::DisplayDirToFacingDir(uint32_t) {}
void UnitIMG::SetFacingDir(uint32_t, int32_t) {}
int32_t UnitIMG::GetMaxFrame(uint32_t) { return 0; }
void UnitIMG::SetFrame(uint32_t, int32_t) {}
bool UnitIMG::SetDisplaySet(uint32_t, int32_t) { return false; }
uint32_t UnitIMG::GetDisplaySet(uint32_t) { return 0xFFFFFFFFu; }
void UnitIMG::DisplaySetChanging(uint32_t) {}
void UnitIMG::DisplaySetChanged() {}
bool UnitIMG::DisplaySetAvailable(uint32_t) { return false; }
uint32_t UnitIMG::GetFamilyBits() { return 0; }
void UnitIMG::RecalcPartData(UnitIMGPartEntry*) {}
void UnitIMG::DetachParticles() {
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    // Image attachments stay. Only the links to particles are cut, so no counted part still points
    // at one once the system pointer is dropped below.
    if (p->IsParticleAttachment()) p->_ClearAttachment();
  }
  mpParticleSystem = nullptr;
}
void UnitIMG::UpdateAttachments(UnitIMGPartEntry*) {}
void UnitIMG::UpdateAttachments() {}
void UnitIMG::_DeallocIMAG() {}
int32_t UnitIMG::_CalculatePartCount(uint32_t) { return 0; }
void UnitIMG::SetPartFacingDir(uint32_t, int32_t) {}
void UnitIMG::SetID(uint32_t id) { mIMAGID = id; }
// The identifier must belong to an existing part, as the result of PartEntry is used unchecked.
// Where parts share it, the first one answers.
int32_t UnitIMG::GetDisplayDir(uint32_t partID) { return PartEntry(partID, 0)->GetDisplayDir(); }
int32_t UnitIMG::GetFacingDir(uint32_t partID) { return PartEntry(partID, 0)->GetFacingDir(); }
int32_t UnitIMG::GetFrame(uint32_t partID) { return PartEntry(partID, 0)->GetFrame(); }
