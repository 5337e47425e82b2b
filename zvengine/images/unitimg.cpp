// Unit images: display sets built into parts, directions, frames,
// attachments and the effectors of the sets shown.

#include "unitimg.h"

#include <cstdint>

#include "gamedesc.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "objdrawlist.h"
#include "unitimgparticlesystem.h"
#include "zverror.h"
#include "zvimage.h"
#include "zvlib.h"

// When this is not 0, HidesHogs in the particle system code answers true for a system that reports
// itself a performance hog, and its particles' parts are flagged hidden instead of drawn.
int32_t gUIMGParticle_HidePerformanceHogs = 0;
// When this is not 0, UnitIMGParticle::InvalidateImage redraws just the particle's own part rather
// than the whole unit.
int32_t gUIMGParticle_InvalidatePartOnly = 0;
int32_t gUIMGParticle_CanDrawTransparent = 1;
bool gbUseDeferredUnitSpriteLoading = true;

namespace {

// Passed to SetDisplaySet it asks for the current set to be built again, past the early return for
// an unchanged set. GetDisplaySet answers with it when the part does not exist.
constexpr uint32_t kNoSet = 0xFFFFFFFFu;
constexpr uint32_t kDefaultDisplaySet = 64;
constexpr uint32_t kStandingDisplaySet = 8;
// The stored parent index is 16 bits wide, so a unit image never has more
// parts than it can name; a display set asking for more is refused.
constexpr int64_t kMaxPartCount = 0x7FFE;
// One turn is 32 facings. A set with 8 directions gives each of them 32 / 8 = 4 facings.
constexpr int32_t kFacingSteps = 32;

// A part's reference is one on its image's resource entry; an image made
// outside the resource manager has no entry and nothing to count.
void ReleaseImageRef(ZVImage* image) {
  if (ZVLibDataEntry* entry = image->GetLibEntry()) entry->Release();
}

// Modulo that stays within 0 to n - 1 for negative values too: facings
// and directions come from stored units and scripts.
int32_t Wrap(int32_t value, int32_t n) {
  // The remainder takes the sign of the value in C++: -3 % 8 is -3, which becomes 5 here. n must
  // be above 0.
  const int32_t r = value % n;
  return r < 0 ? r + n : r;
}

// Rounds toward minus infinity, so a facing below 0 or above 31 shows the
// subset of the same direction round the circle.
int32_t FloorDiv(int32_t value, int32_t d) {
  // Plain division would round -1 / 4 up to 0. The remainder is -1, so this gives -1, which Wrap
  // then turns into the last direction. d must be above 0.
  const int32_t q = value / d;
  return value % d < 0 ? q - 1 : q;
}

// A missing set gives 0, which shares no bit with another family, so SetDisplaySet then starts the
// frame again from 0.
uint32_t FamilyBitsOf(const ZVImageSet* set) {
  return set ? (set->GetFlags() & ZVImageSet::kFlagFamilyMask) >> ZVImageSet::kFamilyShift : 0;
}

// A missing image, unit or description counts as a unit with directions, so the usual rounding
// applies.
bool IsDirectionlessUnit(const UnitIMG* image) {
  const GenUnit* unit = image ? image->GetParentUnit() : nullptr;
  const CommonUnitDesc_Engine* engine = unit ? unit->GetEngineDescPtr() : nullptr;
  return engine && (engine->mEngineFlags & CommonUnitDesc_Engine::kDirectionless) != 0;
}

bool HasFixedDirection(const UnitIMGPartEntry& part) {
  const ZVImageAttachment* entry = part.GetZVImageAttachment();
  return entry && (entry->GetFlags() & ZVImageAttachment::kFlagFixedFacing) != 0;
}

// Null for a unit outside a level; callers then skip the draw list update.
ObjDrawList* DrawListOf(GenUnit* unit) {
  GE_Level* level = unit ? unit->GetLevel() : nullptr;
  return level ? level->GetDrawList() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- parts

UnitIMGPartEntry::UnitIMGPartEntry() { Clear(); }

UnitIMGPartEntry::~UnitIMGPartEntry() {
  if (mpIMAG) ReleaseImageRef(mpIMAG);
  mpIMAG = nullptr;
}

// The frame is narrowed to 16 bits and not checked against the set. Callers keep it in range, as
// UpdateImage does with GetMaxFrame.
void UnitIMGPartEntry::SetFrame(int32_t frame) {
  mFrame = static_cast<int16_t>(frame);
  Refresh();
}

int32_t UnitIMGPartEntry::GetMaxFrame() {
  ZVImageSet* set = GetIMAGSet();
  if (!set) return 0;
  const ZVImageSetInfo* info = set->GetOrCreateExtraInfo(mpIMAG);
  // With 3D data the display direction runs over 32 facings and is no subset number, so the frames
  // are counted in subset 0. Otherwise mDisplayDir must be up to date, as subsets may differ in
  // length.
  const int32_t subset = info && (info->flags & ZVImageSetInfo::kHas3D) ? 0 : mDisplayDir;
  return set->GetFrameCount(subset);
}

// The part must have an image. A frame number the current list does not hold gives -1.
int32_t UnitIMGPartEntry::GetIMAGFrameID() {
  ZV_CHECK(mpIMAG != nullptr);
  const ZVImageFrameList* list = GetIMAGFrameList();
  const ZVImageFrame* frame = list ? list->GetFrame(mFrame, 0) : nullptr;
  return frame ? static_cast<int32_t>(frame->frameID) : -1;
}

void UnitIMGPartEntry::RecalcDisplayDir() {
  // An attachment with a fixed facing names its subset directly, so the value is copied without
  // rounding or wrapping.
  if (HasFixedDirection(*this)) {
    mDisplayDir = mFacingDir;
    return;
  }
  const int32_t max = GetMaxDirection();
  if (IsDirectionlessUnit(mpParentIMG)) {
    // Here too the facing is the subset number itself, but one out of range falls back to 0. With
    // 4 subsets, facing 3 stays 3 and facing 4 shows 0.
    mDisplayDir = static_cast<int16_t>(mFacingDir >= 0 && mFacingDir < max ? mFacingDir : 0);
    return;
  }
  const int32_t n = max < 1 ? 1 : max;
  const int32_t step = kFacingSteps / n < 1 ? 1 : kFacingSteps / n;
  // Half a step is added so that each direction covers the facings around its middle. With 8
  // directions the step is 4: facing 3 gives (3 + 2) / 4 = 1, facing 31 gives 33 / 4 = 8, wrapped
  // to 0, and facing -3 gives -1 / 4, floored to -1 and wrapped to 7.
  mDisplayDir = static_cast<int16_t>(Wrap(FloorDiv(mFacingDir + step / 2, step), n));
}

void UnitIMGPartEntry::DisplayDirToFacingDir() {
  if (HasFixedDirection(*this)) return;
  int32_t facing;
  if (IsDirectionlessUnit(mpParentIMG)) {
    facing = Wrap(mDisplayDir, kFacingSteps);
  } else {
    const int32_t max = GetMaxDirection();
    const int32_t n = max < 1 ? 1 : max;
    // The rounding of the 1000ths lands each display direction just short
    // of its step's middle, which RecalcDisplayDir maps back to the same one.
    facing = (mDisplayDir * 1000 / n) / kFacingSteps;
  }
  // SetFacingDir works out mDisplayDir anew from the facing and refreshes the part, so it is
  // called just when the facing differs.
  if (facing != mFacingDir) SetFacingDir(facing);
}

// The order matters: the display direction is derived from the facing just stored, and Refresh
// runs when both are final.
void UnitIMGPartEntry::SetFacingDir(int32_t dir) {
  mFacingDir = static_cast<int16_t>(dir);
  RecalcDisplayDir();
  Refresh();
}

netVec3 UnitIMGPartEntry::GetPosOffset() const {
  if (const UnitIMGParticle* particle = GetParticleAttachment()) return netVec3(particle->position);
  return netVec3();
}

// The offset lives in the particle, so for a part without one the call has no effect.
void UnitIMGPartEntry::SetPosOffset(const netVec3& offset) {
  if (UnitIMGParticle* particle = GetParticleAttachment()) particle->position = static_cast<gmVector3>(offset);
}

bool UnitIMGPartEntry::GetDrawEffect(GEDrawEffect*) { return false; }

int32_t UnitIMGPartEntry::GetMaxDirection() {
  // The 0 for an invalid part makes RecalcDisplayDir work with a single direction. A part must
  // therefore lose its invalid flag before its direction is computed.
  if (!IsValid()) return 0;
  ZVImageSet* set = GetIMAGSet();
  if (!set) return 0;
  const ZVImageSetInfo* info = set->GetOrCreateExtraInfo(mpIMAG);
  // A 3D set can be shown at each facing, so the step in RecalcDisplayDir becomes 1 and the
  // display direction equals the wrapped facing.
  if (info && (info->flags & ZVImageSetInfo::kHas3D)) return kFacingSteps;
  return set->GetSubSetCount();
}

// The constructor runs this too, so mpIMAG has to be null before its body starts. mpParentIMG is
// not touched: a cleared part still belongs to its unit image.
void UnitIMGPartEntry::Clear() {
  if (mpIMAG) ReleaseImageRef(mpIMAG);
  mpIMAG = nullptr;
  mSet = 0;
  mFlags = kFlagInvalid;
  mpAttachment = nullptr;
  mPartID = 0xFFFFFFFFu;
  mpParentPart = nullptr;
  mFacingDir = mDisplayDir = mFrame = 0;
  mStoredParent = 0;
}

// Clear runs first, so other must be a different part. Parent, attachment and display direction
// are not copied and stay null and 0. The caller has to set them up again where they are needed.
void UnitIMGPartEntry::CopyFrom(UnitIMGPartEntry* other) {
  Clear();
  if (!other) return;
  if (other->mpIMAG) {
    if (ZVLibDataEntry* entry = other->mpIMAG->GetLibEntry()) {
      ZV_CHECK(entry->GetData() != nullptr);
      // Both parts now show the image and each releases it on its own, so the copy needs a
      // reference of its own.
      entry->AddRef();
    }
  }
  mpIMAG = other->mpIMAG;
  mSet = other->mSet;
  mFacingDir = other->mFacingDir;
  mFrame = other->mFrame;
  mFlags = other->mFlags;
  mPartID = other->mPartID;
}

bool UnitIMGPartEntry::Refresh() { return true; }

void UnitIMGPartEntry::PreLoadFrames() {
  if (mpIMAG) mpIMAG->PreLoadFrames(mSet, gbUseDeferredUnitSpriteLoading);
}

Zv3DObj* UnitIMGPartEntry::GetCached3DData() { return nullptr; }

void UnitIMGPartEntry::TransformRelativeVectorToWorld(const gmVector3& v, gmVector3* out) { *out = v; }

// The set is looked up by number at each call. Null means either that there is no image or that
// the image lacks this set.
ZVImageSet* UnitIMGPartEntry::GetIMAGSet() const { return mpIMAG ? mpIMAG->FindSet(mSet) : nullptr; }

UnitIMGParticle* UnitIMGPartEntry::GetParticleAttachment() const {
  // One pointer serves both kinds of attachment, and the kind bits in mFlags say which cast is
  // right. Pointer and bits must change together, as the setters below do.
  return IsParticleAttachment() ? static_cast<UnitIMGParticle*>(mpAttachment) : nullptr;
}

ZVImageAttachment* UnitIMGPartEntry::GetZVImageAttachment() const {
  return IsZVImageAttachment() ? static_cast<ZVImageAttachment*>(mpAttachment) : nullptr;
}

void UnitIMGPartEntry::_SetParticleAttachment(UnitIMGParticle* particle) {
  mpAttachment = particle;
  mFlags = (mFlags & ~kAttachMask) | kAttachParticle;
}

void UnitIMGPartEntry::_SetZVImageAttachment(ZVImageAttachment* entry) {
  mpAttachment = entry;
  mFlags = (mFlags & ~kAttachMask) | kAttachImage;
  // The link ID stands in for the pointer in stored parts: _RestoreCalculatedData finds the entry
  // again by it in the carrier's current frame list.
  if (entry) _SetAttachmentLinkID(static_cast<int32_t>(entry->GetLinkID()));
}

void UnitIMGPartEntry::_ClearAttachment() {
  mpAttachment = nullptr;
  mFlags &= ~kAttachMask;
}

// ---------------------------------------------------------------- image

UnitIMG::UnitIMG(GenUnit* unit) : mpUnit(unit) {}

UnitIMG::~UnitIMG() {}

// The order counts: the image is loaded first, and a particle system must exist before
// SetDisplaySet, which hands the set over to it instead of building parts. False comes back just
// for a missing description or image.
bool UnitIMG::Initialize(uint32_t displaySet) {
  GameDescData* desc = mpUnit ? mpUnit->GetDescPtr() : nullptr;
  GameDescEngine* enginePart = desc ? desc->GetEnginePart() : nullptr;
  CommonUnitDesc_Engine* engine = enginePart ? enginePart->AsUnitPart() : nullptr;
  if (!engine) return false;
  SetID(engine->mImageID);
  if (!LoadIMAG()) return false;

  if (desc->GetSubType() == GEDESC_PARTICLE_SYSTEM && !mpParticleSystem) {
    ParticleSystemDesc_Engine* psDesc = desc->mpParticleSystemDesc;
    // Where the description holds no particle description of its own, its engine part may be one.
    // If neither is, no system is made and the unit shows plain display sets.
    if (!psDesc) psDesc = dynamic_cast<ParticleSystemDesc_Engine*>(engine);
    if (psDesc) mpParticleSystem = new UnitIMGParticleSystem(this, psDesc);
  }

  // Three tries: the set asked for (64 when it is 0), then set 8, then the first set in the image.
  // True is returned even if none of them could be built.
  if (!SetDisplaySet(displaySet == 0 ? kDefaultDisplaySet : displaySet, 0) &&
      !SetDisplaySet(kStandingDisplaySet, 0) && mpIMAG)
    SetDisplaySet(mpIMAG->GetSetIDIndexed(0), 0);
  RecalcDisplayDir();
  return true;
}

bool UnitIMG::LoadIMAG() {
  if (!mpIMAG) {
    mpIMAG = ZVImage::Load(mIMAGID);
    return mpIMAG != nullptr;
  }
  // An image already loaded is not loaded again; just the time stamp of its resource entry is
  // renewed.
  if (ZVLibDataEntry* entry = mpIMAG->GetLibEntry()) entry->SetTimeStamp();
  return true;
}

bool UnitIMG::LoadIMAG(bool reload) {
  // This drops the unit image's own reference alone. Parts showing the old image hold theirs and
  // keep it until they are given another.
  if (reload) _DeallocIMAG();
  return LoadIMAG();
}

// Just the image ID is taken over, and the image itself is loaded at the next LoadIMAG. If other
// has no parts, the parts here stay as they are.
bool UnitIMG::CopyFrom(UnitIMG& other) {
  SetID(other.GetID());
  if (other.HasParts() && ResizePartList(other.GetPartCount())) {
    for (int32_t i = 0; i < other.GetPartCount(); ++i) PartEntryIndexed(i)->CopyFrom(other.PartEntryIndexed(i));
  }
  return true;
}

int32_t UnitIMG::GetIMAGFrameID(uint32_t partID) {
  UnitIMGPartEntry* part = PartEntry(partID, 0);
  return part ? part->GetIMAGFrameID() : -1;
}

bool UnitIMG::HasParts() { return mPartCount != 0; }

// Part IDs can repeat, so n picks among the matches, counted from 0: n = 1 returns the second part
// with this ID. n goes down on a match alone.
UnitIMGPartEntry* UnitIMG::PartEntry(uint32_t partID, int32_t n) {
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    if (p->GetID() == partID && n-- == 0) return p;
  }
  return nullptr;
}

bool UnitIMG::GetPartIndex(UnitIMGPartEntry* part, int32_t* index) {
  for (int32_t i = 0; i < mPartCount; ++i) {
    if (PartEntryIndexed(i) == part) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

// An array that is large enough is used again, and parts 0 to count - 1 keep their state, such as
// frame and facing. With room for 8 and 5 parts in use, a count of 3 frees parts 3 and 4 and
// leaves 0 to 2 alone.
bool UnitIMG::ResizePartList(int32_t count) {
  if (count < 0) return false;
  if (!HasParts() || mPartCapacity < count) {
    // The new array first: when it cannot be had the parts stay as they
    // were, valid, so the unit keeps showing them and the effectors its
    // caller stopped can start again.
    if (!AllocPartList(count)) return false;
    for (int32_t i = 0; i < mPartCount; ++i) PartEntryIndexed(i)->DeallocData();
  }
  for (int32_t i = count; i < mPartCount; ++i) PartEntryIndexed(i)->DeallocData();
  mPartCount = count;
  return true;
}

void UnitIMG::DeallocData() {
  if (mpParticleSystem) {
    // Its destructor detaches the particles and forgets it here too.
    UnitIMGParticleSystem* system = mpParticleSystem;
    // The system goes before the parts because its destructor walks them to clear their particle
    // pointers.
    mpParticleSystem = nullptr;
    delete system;
  }
  if (HasParts()) {
    for (int32_t i = 0; i < mPartCount; ++i) PartEntryIndexed(i)->DeallocData();
    mPartCount = 0;
    _DeallocPartList();
  }
  _DeallocIMAG();
}

int32_t UnitIMG::GetMaxDirection(uint32_t partID) {
  UnitIMGPartEntry* part = PartEntry(partID, 0);
  return part ? part->GetMaxDirection() : 0;
}

int32_t UnitIMG::GetSetMaxDirection(uint32_t set, uint32_t partID) {
  // Part 0 alone can answer; other IDs give 0. Unlike GetMaxDirection this takes a set that need
  // not be shown, and it counts stored subsets even for 3D data.
  if (!LoadIMAG() || partID != 0) return 0;
  UnitIMGPartEntry* part = PartEntry(0, 0);
  return part && part->GetIMAG() ? part->GetIMAG()->GetSubSetCount(set) : 0;
}

void UnitIMG::RecalcDisplayDir() {
  for (int32_t i = 0; i < mPartCount; ++i) PartEntryIndexed(i)->RecalcDisplayDir();
}

void UnitIMG::RecalcDisplayDir(uint32_t partID) {
  if (UnitIMGPartEntry* part = PartEntry(partID, 0)) part->RecalcDisplayDir();
}

void UnitIMG::DisplayDirToFacingDir() {
  for (int32_t i = 0; i < mPartCount; ++i) PartEntryIndexed(i)->DisplayDirToFacingDir();
}

void UnitIMG::DisplayDirToFacingDir(uint32_t partID) {
  if (UnitIMGPartEntry* part = PartEntry(partID, 0)) part->DisplayDirToFacingDir();
}

// Parts sharing the ID all turn, while GetFacingDir reads the first of them.
void UnitIMG::SetFacingDir(uint32_t partID, int32_t dir) {
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    if (p->GetID() == partID) p->SetFacingDir(dir);
  }
}

int32_t UnitIMG::GetMaxFrame(uint32_t partID) {
  UnitIMGPartEntry* part = PartEntry(partID, 0);
  return part ? part->GetMaxFrame() : 0;
}

void UnitIMG::SetFrame(uint32_t partID, int32_t frame) {
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    if (p->GetID() == partID) p->SetFrame(frame);
  }
}

// Points part `index` at attachment entry `entry` of carrier's current
// frame: false (the part untouched) when the entry does not hang an image,
// or its image or set is missing, or the set has nothing on layer 0.
static bool SetupAttachmentPart(UnitIMG& image, int32_t index, UnitIMGPartEntry* carrier, ZVImageAttachment* entry) {
  if (!entry || (entry->GetFlags() & ZVImageAttachment::kFlagImage) == 0) return false;
  ZVImage* attached = ZVImage::Load(entry->imageID);
  if (!attached) return false;
  const ZVImageSet* set = attached->FindSet(entry->setID);
  if (!set || (set->GetFlags() & ZVImageSet::kFlagLayer0) == 0) {
    // The reference from Load must be given back on this path too, as no part has taken it over.
    attached->Release(true);
    return false;
  }
  // The checks are done, so from here on the part is changed.
  UnitIMGPartEntry* part = image.PartEntryIndexed(index);
  part->mFrame = 0;
  part->SetIMAG(attached, entry->setID);
  if (entry->GetFlags() & ZVImageAttachment::kFlagFixedFacing) {
    part->mFacingDir = static_cast<int16_t>(entry->facing);
    part->mFlags &= ~UnitIMGPartEntry::kFlagFollowMain;
  }
  part->SetID(set->GetUserValue());
  part->mpParentPart = carrier;
  // The entry must be in place before RecalcDisplayDir below, which asks it whether the facing is
  // fixed.
  part->_SetZVImageAttachment(entry);
  part->Valid(true);
  part->SetDrawLayer(carrier->GetDrawLayer());
  attached->PreLoadFrames(entry->setID, gbUseDeferredUnitSpriteLoading);
  part->RecalcDisplayDir();
  part->mDisplayDir = static_cast<int16_t>(entry->facing);
  part->Refresh();
  if (ObjDrawList* list = DrawListOf(image.GetParentUnit())) list->UpdatePart(image.GetParentUnit(), index);
  // The part holds its own reference now.
  attached->Release(true);
  return true;
}

bool UnitIMG::SetDisplaySet(uint32_t set, int32_t reset) {
  // A particle system just notes the set number. Its parts are made one by one, in
  // UnitIMGParticle::CreateImage.
  if (mpParticleSystem) return mpParticleSystem->SetDisplaySet(set);
  if (!LoadIMAG()) return false;

  UnitIMGPartEntry* main = HasParts() ? PartEntry(0, 0) : nullptr;
  if (set == kNoSet) {
    set = main ? main->GetSet() : mpIMAG->GetSetIDIndexed(0);
  } else if (main && main->GetSet() == set && main->GetIMAG() == mpIMAG) {
    // The image counts too: a unit that changed type shows the same set
    // number of its new image, which must still be built.
    return true;
  }

  const int32_t count = _CalculatePartCount(set);
  // 0 means that the set has nothing to draw or asks for too many parts. Nothing has been changed
  // yet, so the unit goes on showing what it had.
  if (count == 0) return false;
  if (mpUnit) mpUnit->Invalidate();
  // Read now, while part 0 still shows the old set; the loop below compares the new child sets
  // with it.
  const uint32_t family = GetFamilyBits();
  // Effectors are found through the sets of the old parts, so they must be removed before the list
  // is resized.
  DisplaySetChanging(set);
  if (!ResizePartList(count)) {
    // The effectors stopped above come back, but the unit still shows
    // its old parts: the caller must hear that the set did not change.
    DisplaySetChanged();
    return false;
  }

  ObjDrawList* drawList = DrawListOf(mpUnit);
  int32_t i = 0;
  uint32_t childID = 0;
  for (int32_t n = 0; i < mPartCount; ++n) {
    const ZVImageSet* child = mpIMAG->GetChildSet(set, n, &childID);
    if (!child) break;
    // Each child set gives up to two parts, one for each layer it has. One with both layers fills
    // two neighbouring parts with the same set and different draw layers.
    for (int32_t layer = 0; layer < 2 && i < mPartCount; ++layer) {
      if ((child->GetFlags() & (layer == 0 ? ZVImageSet::kFlagLayer0 : ZVImageSet::kFlagLayer1)) == 0) continue;
      UnitIMGPartEntry* part = PartEntryIndexed(i);
      if (reset) part->mFacingDir = 0;
      // The frame is kept if the old main set and the new child share a family bit, so a related
      // animation runs on. Bits 6 and 2 share one; bits 4 and 2 do not, and the frame starts at 0.
      if ((family & FamilyBitsOf(child)) == 0) part->mFrame = 0;
      part->SetIMAG(mpIMAG, childID);
      // A part used again may have been an attachment before. Its old entry could still claim a
      // fixed facing and mislead RecalcDisplayDir.
      part->_ClearAttachment();
      part->SetID(child->GetUserValue());
      // Part 0 is the root and the other child set parts hang on it, which keeps parents ahead of
      // their children in the list.
      part->mpParentPart = i != 0 ? PartEntryIndexed(0) : nullptr;
      // The invalid flag goes before RecalcDisplayDir, since GetMaxDirection answers 0 for an
      // invalid part and the direction would come out as 0.
      part->mFlags &= ~(UnitIMGPartEntry::kFlagInvalid | UnitIMGPartEntry::kFlagSeparateLayer);
      part->SetDrawLayer(layer);
      part->PreLoadFrames();
      part->RecalcDisplayDir();
      part->Refresh();
      if (drawList) drawList->UpdatePart(mpUnit, i);
      ++i;
    }
  }

  // Fixed here so that the parts added below do not become carriers themselves: attachments hang
  // one level deep.
  const int32_t built = i;
  for (int32_t c = 0; c < built && i < mPartCount; ++c) {
    UnitIMGPartEntry* carrier = PartEntryIndexed(c);
    if (carrier->GetDrawLayer() != 0) continue;
    ZVImageFrameList* list = carrier->GetIMAGFrameList();
    if (!list) continue;
    ZVImageAttachmentArray& entries = list->GetAttachments();
    for (int32_t k = entries.GetCount() - 1; k >= 0 && i < mPartCount; --k) {
      // The index moves on just when an entry was hung, so an entry without a usable image takes
      // no part.
      if (SetupAttachmentPart(*this, i, carrier, entries.Get(k))) ++i;
    }
  }

  // Effectors start last, when the parts are valid and name their new sets.
  DisplaySetChanged();
  return true;
}

uint32_t UnitIMG::GetDisplaySet(uint32_t partID) {
  UnitIMGPartEntry* part = PartEntry(partID, 0);
  return part ? part->GetSet() : kNoSet;
}

void UnitIMG::DisplaySetChanging(uint32_t) {
  if (!mpUnit) return;
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    if (!p->IsValid()) continue;
    const ZVImageSet* s = p->GetIMAGSet();
    if (s && s->GetEffectorID() != 0) mpUnit->RemoveEffector(static_cast<uint32_t>(s->GetEffectorID()));
  }
}

void UnitIMG::DisplaySetChanged() {
  if (!mpUnit) return;
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    if (!p->IsValid()) continue;
    const ZVImageSet* s = p->GetIMAGSet();
    if (!s || s->GetEffectorID() == 0) continue;
    netVec3 offset = p->GetPosOffset();
    mpUnit->AddEffector(static_cast<uint32_t>(s->GetEffectorID()), -1, 16, 0, YND_DEFAULT, &offset);
  }
}

bool UnitIMG::DisplaySetAvailable(uint32_t set) { return LoadIMAG() && mpIMAG->FindSet(set) != nullptr; }

uint32_t UnitIMG::GetFamilyBits() {
  UnitIMGPartEntry* part = PartEntry(0, 0);
  return part ? FamilyBitsOf(part->GetIMAGSet()) : 0;
}

void UnitIMG::RecalcPartData(UnitIMGPartEntry*) {}

// The kind bits stay set, so such a part still counts as a particle's but GetParticleAttachment
// returns null. The particles themselves are not deleted here.
void UnitIMG::DetachParticles() {
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    if (p->IsParticleAttachment()) p->mpAttachment = nullptr;
  }
  mpParticleSystem = nullptr;
}

// Parts already hanging on the carrier are pointed at entries of its current frame list. No part
// is added or removed, and the walk ends when parts or entries run out.
void UnitIMG::UpdateAttachments(UnitIMGPartEntry* carrier) {
  if (!carrier || carrier->GetDrawLayer() != 0) return;
  ZVImageFrameList* list = carrier->GetIMAGFrameList();
  if (!list) return;
  ZVImageAttachmentArray& entries = list->GetAttachments();
  int32_t k = entries.GetCount() - 1;
  for (int32_t i = 0; i < mPartCount && k >= 0; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    if (p->GetParentPart() != carrier || !p->IsZVImageAttachment()) continue;
    SetupAttachmentPart(*this, i, carrier, entries.Get(k));
    --k;
  }
}

void UnitIMG::UpdateAttachments() {
  for (int32_t i = 0; i < mPartCount; ++i) UpdateAttachments(PartEntryIndexed(i));
}

void UnitIMG::_DeallocIMAG() {
  if (mpIMAG) mpIMAG->Release(true);
  mpIMAG = nullptr;
}

int32_t UnitIMG::_CalculatePartCount(uint32_t set) {
  if (mpParticleSystem || !LoadIMAG()) return 0;
  int64_t count = 0;
  for (int32_t n = 0;; ++n) {
    ZVImageSet* child = mpIMAG->GetChildSet(set, n);
    if (!child) break;
    if (child->GetFlags() & ZVImageSet::kFlagLayer0) ++count;
    if (child->GetFlags() & ZVImageSet::kFlagLayer1) ++count;
    // Room for attachments is reserved up front: a child set with both layers and a maximum of 2
    // attachments counts as 4 parts.
    if (const ZVImageSetInfo* info = child->GetOrCreateExtraInfo(mpIMAG)) count += info->maxAttachments;
    // Tested after each child set and on a 64-bit sum, so large counts are refused before they
    // could overflow the result.
    if (count > kMaxPartCount) return 0;
  }
  return static_cast<int32_t>(count);
}

void UnitIMG::SetPartFacingDir(uint32_t partID, int32_t dir) {
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* p = PartEntryIndexed(i);
    // Unlike SetFacingDir this stores the facing alone. The display direction stays as it was
    // until RecalcDisplayDir runs.
    if (p->GetID() == partID) p->mFacingDir = static_cast<int16_t>(dir);
  }
}

void UnitIMG::SetID(uint32_t id) {
  // The same ID keeps the loaded image. A new one drops it, but the parts go on showing the old
  // image until SetDisplaySet builds them again.
  if (id == mIMAGID) return;
  mIMAGID = id;
  _DeallocIMAG();
}

// Callers name parts that exist; a missing one reads as 0 rather than
// following a null pointer.
int32_t UnitIMG::GetDisplayDir(uint32_t partID) {
  UnitIMGPartEntry* part = PartEntry(partID, 0);
  return part ? part->GetDisplayDir() : 0;
}

int32_t UnitIMG::GetFacingDir(uint32_t partID) {
  UnitIMGPartEntry* part = PartEntry(partID, 0);
  return part ? part->GetFacingDir() : 0;
}

int32_t UnitIMG::GetFrame(uint32_t partID) {
  UnitIMGPartEntry* part = PartEntry(partID, 0);
  return part ? part->GetFrame() : 0;
}
