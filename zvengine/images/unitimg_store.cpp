// The stored form of unit image parts and what a load must compute again.
// Stored parts come from level and saved-game files: nothing read here is
// trusted until _RestoreCalculatedData has checked it against the image.

#include "unitimg.h"

#include "bstream.h"
#include "gamedesc.h"
#include "ge_unit.h"
#include "zverror.h"
#include "zvimage.h"

namespace {

// A part must never be valid without an image (frame lookups stop on it):
// where the image a part names cannot be had, it shows its set from the
// unit's own image, which draws nothing when that image lacks the set.
void UseUnitImage(UnitIMGPartEntry* part, ZVImage* image) {
  part->SetIMAG(image, part->GetSet());
  part->PreLoadFrames();
  if (ZVImageSet* set = image->FindSet(part->GetSet())) part->SetID(set->GetUserValue());
  part->RecalcDisplayDir();
  part->Refresh();
}

}  // namespace

// ---------------------------------------------------------------- parts

bool UnitIMGPartEntry::Serialize(obstream& out) {
  int32_t parent = 0;
  if (mpParentPart && mpParentIMG && mpParentIMG->GetPartIndex(mpParentPart, &parent))
    ++parent;
  else
    parent = 0;
  out.WriteDWORD(mSet);
  out.WriteDWORD(mFlags);
  out.WriteSHORT(mFacingDir);
  out.WriteSHORT(mFrame);
  out.WriteSHORT(static_cast<int16_t>(parent));
  return out.GetError() == 0;
}

// The pointers are not stored: parent and attachment stay empty until
// _RestoreCalculatedData (the particle system re-attaches its own parts
// when it is read). A short record changes nothing.
bool UnitIMGPartEntry::Unserialize_Ver2(ibstream& in) {
  uint32_t set = 0, flags = 0;
  int16_t facing = 0, frame = 0, parent = 0;
  in.ReadDWORD(&set);
  in.ReadDWORD(&flags);
  in.ReadSHORT(&facing);
  in.ReadSHORT(&frame);
  in.ReadSHORT(&parent);
  if (in.GetError() != 0) return false;
  mSet = set;
  mFlags = flags;
  mFacingDir = facing;
  mFrame = frame;
  mStoredParent = parent;
  mpParentPart = nullptr;
  mpAttachment = nullptr;
  return true;
}

// Version 1 kept no parent: a child set's part hung on part 0.
bool UnitIMGPartEntry::Unserialize_Ver1(ibstream& in) {
  uint32_t set = 0, facing = 0, frame = 0, flags = 0;
  in.ReadDWORD(&set);
  in.ReadDWORD(&facing);
  in.ReadDWORD(&frame);
  in.ReadDWORD(&flags);
  if (in.GetError() != 0) return false;
  mSet = set;
  mFacingDir = static_cast<int16_t>(facing & 0xFFFF);
  mFrame = static_cast<int16_t>(frame & 0xFFFF);
  mFlags = flags;
  mStoredParent = (set >> 24) != 0 ? 1 : 0;
  mpParentPart = nullptr;
  mpAttachment = nullptr;
  return true;
}

// ---------------------------------------------------------------- image

// An image that vanished from the data is the file's fault, not ours: the
// reader refuses the level on false.
bool UnitIMG::_RestoreCalculatedData() {
  if (mpUnit == nullptr || mpUnit->GetDescPtr() == nullptr) return false;
  CommonUnitDesc_Engine* desc = mpUnit->GetEngineDescPtr();
  SetID(desc ? desc->mImageID : 0);
  if (!LoadIMAG()) {
    const uint32_t id = GetID();
    WriteErrLog("Unit %d references a non-existant IMAG %c%c%c%c\r\n", static_cast<int>(mpUnit->GetID()),
                static_cast<char>(id & 0xFF), static_cast<char>(id >> 8 & 0xFF), static_cast<char>(id >> 16 & 0xFF),
                static_cast<char>(id >> 24));
    return false;
  }

  // Parents first. The engine only ever hangs a part on an earlier one, so
  // a stored parent at or after the part itself (a version-1 part 0 of a
  // child set names itself; a damaged file may name a cycle) becomes none:
  // chains of parents must end, the position of a part walks them.
  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* part = PartEntryIndexed(i);
    if (!part->IsValid()) continue;
    const int32_t stored = part->mStoredParent;
    part->mpParentPart = stored >= 1 && stored <= i ? PartEntryIndexed(stored - 1) : nullptr;
    part->mStoredParent = 0;
    // A particle's pointer was not stored; its system sets it again.
    if (part->IsParticleAttachment() && part->mpAttachment == nullptr) part->_ClearAttachment();
    // The display direction (not stored) picks the frame list that the
    // attachments are looked up in below, so it is computed here already.
    if (!part->IsZVImageAttachment()) UseUnitImage(part, mpIMAG);
  }

  for (int32_t i = 0; i < mPartCount; ++i) {
    UnitIMGPartEntry* part = PartEntryIndexed(i);
    if (!part->IsValid() || !part->IsZVImageAttachment()) continue;
    UnitIMGPartEntry* carrier = part->GetParentPart();
    ZVImageFrameList* list = carrier && carrier->GetIMAG() ? carrier->GetIMAGFrameList() : nullptr;
    ZVImageAttachment* entry =
        list ? list->GetAttachments().FindLinkID(static_cast<uint32_t>(part->_GetAttachmentLinkID())) : nullptr;
    if (entry == nullptr) {
      part->_ClearAttachment();
      UseUnitImage(part, mpIMAG);
      continue;
    }
    part->_SetZVImageAttachment(entry);
    ZVImage* attached = ZVImage::Load(entry->imageID);
    if (attached == nullptr) {
      UseUnitImage(part, mpIMAG);
      continue;
    }
    part->SetIMAG(attached, part->GetSet());
    attached->Release(true);  // the part holds its own reference now
    if (entry->GetFlags() & ZVImageAttachment::kFlagFixedFacing) part->mFlags &= ~UnitIMGPartEntry::kFlagFollowMain;
    attached->PreLoadFrames(part->GetSet(), gbUseDeferredUnitSpriteLoading);
    if (ZVImageSet* set = attached->FindSet(part->GetSet())) part->SetID(set->GetUserValue());
    part->Refresh();
  }

  RecalcDisplayDir();
  return true;
}
