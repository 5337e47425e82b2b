// Unit image particles: particle systems shown as parts of a unit's image.

#include "unitimgparticlesystem.h"

#include "bstream.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gamedesc.h"
#include "glrandom.h"
#include "objdrawlist.h"
#include "zv3dobj.h"
#include "zverror.h"
#include "zvimage.h"

namespace {

// A description's capacity as slots: a negative one would reach the
// unsigned parameter as 4 billion slots.
uint32_t SlotsFor(int32_t capacity) {
  if (capacity >= 0) return static_cast<uint32_t>(capacity);
  if (GLErrLogLevel & GLERRLOG_WARNINGS)
    WriteErrLog("WARNING: particle system capacity %d refused, no slots made\r\n", static_cast<int>(capacity));
  // With 0 slots the system is still valid, but FillSlots finds nothing to fill.
  return 0;
}

bool HidesHogs(const UnitIMGParticleSystem* system) {
  return gUIMGParticle_HidePerformanceHogs != 0 && system && system->IsPerformanceHog();
}

UnitIMGPartEntry* PartOf(UnitIMG* image, int32_t slot) {
  // A slot number is also the index of its part. The list can be shorter than the slots until
  // CreateImage has resized it, so each access goes through this range check.
  return image && slot >= 0 && slot < image->mPartCount ? image->PartEntryIndexed(slot) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- particle

bool UnitIMGParticle::CreateImage(int32_t slot) {
  UnitIMG* image = mpUnitIMG;
  if (!image || !image->LoadIMAG() || !image->mpParticleSystem) return false;
  UnitIMGParticleSystem* system = image->mpParticleSystem;
  // The list is sized for the whole system, not for this slot alone. Once it has that size, later
  // particles pass through here without a change.
  if (!image->ResizePartList(system->GetMaxParticles())) return false;
  UnitIMGPartEntry* part = PartOf(image, slot);
  if (!part) return false;
  // A part is this slot's alone: another attachment here means the slots
  // and parts went out of step.
  ZV_CHECK(part->mpAttachment == nullptr || part->mpAttachment == this);
  // The flags are overwritten as a whole, so nothing of the part's earlier use remains.
  part->mFlags = UnitIMGParticleSystem::kPartFlagsMade;
  part->mFacingDir = part->mDisplayDir = part->mFrame = 0;
  part->mpAttachment = this;
  ZVImage* picture = image->mpIMAG;
  const uint32_t set = system->GetDisplaySet();
  part->SetIMAG(picture, set);
  mLastFrameTick = gGameSyncTick;
  // 0 means that the picture stands still: UpdateImage returns at once for it.
  mFrameDelay = 0;

  const int32_t lists = picture ? picture->GetSubSetCount(set) : 0;
  int32_t list = 0;
  if (lists > 1) {
    // A number is drawn just when there is a choice, so sets with one frame list do not advance
    // the random sequence. The pick goes straight into both directions, without the rounding of
    // RecalcDisplayDir.
    list = system->_GetRandomNumberGenerator().RandomN(lists);
    part->mFacingDir = part->mDisplayDir = static_cast<int16_t>(list);
    part->mFlags &= ~UnitIMGParticleSystem::kPartRandomList;
  }
  const ZVImageFrameList* frames = picture ? picture->GetFrameList(set, list) : nullptr;
  if (frames && frames->GetFrameCount() > 1) {
    const ZVImageAnimation* own = frames->GetAnimation();
    const ZVImageSet* setRecord = picture->FindSet(set);
    const ZVImageAnimation* ofSet = setRecord ? setRecord->GetAnimation() : nullptr;
    // The delay of the chosen frame list goes before that of the set. With 0 in the list and 5 in
    // the set the delay is 5; with 0 in both, the particle is not animated.
    if (own && own->delay != 0)
      mFrameDelay = static_cast<uint32_t>(own->delay);
    else if (ofSet && ofSet->delay != 0)
      mFrameDelay = static_cast<uint32_t>(ofSet->delay);
  }
  part->mFlags = (part->mFlags & ~UnitIMGParticleSystem::kPartFlagBit3) | UnitIMGParticleSystem::kPartFlagBit4;
  if (HidesHogs(system)) part->mFlags |= UnitIMGPartEntry::kFlagHidden;
  return true;
}

void UnitIMGParticle::ReleaseImage(int32_t slot) {
  UnitIMGPartEntry* part = PartOf(mpUnitIMG, slot);
  if (!part) return;
  // The part is invalidated while it still has its image; after DeallocData and Clear nothing is
  // left to tell what was shown.
  mpUnitIMG->InvalidatePart(part);
  part->DeallocData();
  // The part stays in the list, marked invalid, so the other slots keep their part numbers.
  part->Clear();
}

bool UnitIMGParticle::UpdateImage(int32_t slot, bool redraw) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFE to 3 is 5
  // ticks.
  if (mFrameDelay == 0 || gGameSyncTick - mLastFrameTick < mFrameDelay) return false;
  UnitIMGPartEntry* part = PartOf(mpUnitIMG, slot);
  if (!part) return false;
  // PartOf has returned a part, so mpUnitIMG is known not to be null here.
  const bool hidden = HidesHogs(mpUnitIMG->mpParticleSystem);
  // The old picture is invalidated before the frame changes and the new one after it, since two
  // frames may cover different areas.
  if (redraw && !hidden) mpUnitIMG->InvalidatePart(part);
  const int32_t next = part->mFrame + 1;
  // After the last frame the animation starts over: with 4 frames, 3 is followed by 0.
  part->SetFrame(next >= part->GetMaxFrame() ? 0 : next);
  if (redraw) {
    mpUnitIMG->RecalcPartData(part);
    if (hidden)
      part->mFlags |= UnitIMGPartEntry::kFlagHidden;
    else
      mpUnitIMG->InvalidatePart(part);
  }
  // Counting restarts from now, not from when the frame was due, so a late call moves on by one
  // frame and does not catch up.
  mLastFrameTick = gGameSyncTick;
  return true;
}

void UnitIMGParticle::InvalidateImage(int32_t slot, bool after) {
  UnitIMGPartEntry* part = PartOf(mpUnitIMG, slot);
  if (!part) return;
  GenUnit* unit = mpUnitIMG->mpUnit;
  // With after set, the part's data, the unit's rectangles and the draw list are brought up to
  // date first, so that the redraw below works from the new values.
  if (after) {
    mpUnitIMG->RecalcPartData(part);
    if (unit) {
      unit->RecalcRects(false);
      GE_Level* level = unit->GetLevel();
      if (ObjDrawList* list = level ? level->GetDrawList() : nullptr) list->UpdatePart(unit, slot);
    }
  }
  if (HidesHogs(mpUnitIMG->mpParticleSystem)) {
    // A part already hidden needs no redraw. The others are hidden once and invalidated a last
    // time, so that their picture disappears.
    if (part->mFlags & (UnitIMGPartEntry::kFlagHidden | UnitIMGParticleSystem::kPartFlagBit3)) return;
    part->mFlags |= UnitIMGPartEntry::kFlagHidden;
    mpUnitIMG->InvalidatePart(part);
  } else if (gUIMGParticle_InvalidatePartOnly) {
    mpUnitIMG->InvalidatePart(part);
  } else if (unit) {
    unit->Invalidate();
  }
}

bool UnitIMGParticle::Serialize(obstream& out) {
  if (!ZV3D_PS_Particle::Serialize(out)) return false;
  // A dead particle stores the base record alone. The reader makes the same test on the alive
  // value it has just read, so both sides must keep to it.
  if (alive) {
    out.WriteDWORD(mLastFrameTick);
    out.WriteDWORD(mFrameDelay);
  }
  return out.GetError() == 0;
}

bool UnitIMGParticle::Unserialize_Ver1(ibstream& in) {
  if (!ZV3D_PS_Particle::Unserialize_Ver1(in)) return false;
  if (alive) {
    uint32_t last = 0, delay = 0;
    in.ReadDWORD(&last);
    // Both values are read before either is stored, so a short record leaves the timing unchanged.
    if (in.ReadDWORD(&delay) != 0) return false;
    mLastFrameTick = last;
    mFrameDelay = delay;
  }
  return true;
}

// ---------------------------------------------------------------- system

UnitIMGParticleSystem::UnitIMGParticleSystem(UnitIMG* image, ParticleSystemDesc_Engine* desc)
    : ZV3D_ParticleSystem(SlotsFor(desc ? desc->mMaxParticleCount : 0), false), mpUnitIMG(image) {
  FillSlots(image);
  UpdateTime();
  if (desc) mProperties = desc->mProperties;
  UpdateProperties();
  IsFirstUpdate(true);
  // The manager gets the system last, when its slots, time and properties are set. There may be no
  // manager, and then nothing is registered.
  if (gpParticleManager) gpParticleManager->AddNewSystem(this, true);
}

UnitIMGParticleSystem::UnitIMGParticleSystem(UnitIMG* image, int32_t maxParticles)
    : ZV3D_ParticleSystem(SlotsFor(maxParticles), false), mpUnitIMG(image) {
  // This form takes no description: the properties are not set here and the system is not given to
  // the manager.
  FillSlots(image);
  UpdateTime();
}

UnitIMGParticleSystem::UnitIMGParticleSystem(ibstream& in, UnitIMG* image, int32_t version)
    : ZV3D_ParticleSystem(0, false), mpUnitIMG(image) {
  Unserialize(in, image, version);
}

UnitIMGParticleSystem::~UnitIMGParticleSystem() {
  if (!mpUnitIMG) return;
  // The parts must let go of their particle pointers before the particles go with the system.
  mpUnitIMG->DetachParticles();
  GenUnit* unit = mpUnitIMG->mpUnit;
  // A unit that is already dead is marked for removal now that its particle system ends.
  if (unit && unit->IsDead()) unit->MarkForRemoval();
  // The image would otherwise keep pointing at a deleted system.
  if (mpUnitIMG->mpParticleSystem == this) mpUnitIMG->mpParticleSystem = nullptr;
}

void UnitIMGParticleSystem::FillSlots(UnitIMG* image) {
  // Just empty slots get a new particle, so this can also run after a partial load without
  // replacing what was read.
  for (size_t i = mSlots.size(); i-- > 0;)
    if (!mSlots[i]) mSlots[i] = new UnitIMGParticle(image);
}

ParticleSystemDesc_Engine* UnitIMGParticleSystem::DescOf(UnitIMG* image) {
  GenUnit* unit = image ? image->mpUnit : nullptr;
  return unit && unit->GetDescPtr() ? unit->GetDescPtr()->mpParticleSystemDesc : nullptr;
}

GLRandom& UnitIMGParticleSystem::_GetRandomNumberGenerator() { return SharedRandom(); }

void UnitIMGParticleSystem::DoOnFirstUpdate() {
  if (ParticleSystemDesc_Engine* desc = DescOf(mpUnitIMG)) SpawnParticles(desc->mInitialParticleCount);
}

void UnitIMGParticleSystem::Update(float dt) { ZV3D_ParticleSystem::Update(dt); }

uint32_t UnitIMGParticleSystem::_GetCurrentTime() { return gGameSyncTick; }

gmVector3 UnitIMGParticleSystem::GetPos() {
  const gmVector3& emitter = mProperties.emission.emitterPosition;
  GenUnit* unit = mpUnitIMG ? mpUnitIMG->mpUnit : nullptr;
  // Without a unit there is nothing to add to, so the emitter position is returned as it is.
  if (!unit) return emitter;
  GenUnit* parent = unit->GetParentID_Deref();
  UnitIMGPartEntry* part = parent && parent->mpUnitIMG ? parent->mpUnitIMG->PartEntry(0, 0) : nullptr;
  Zv3DObj* object = part ? part->GetCached3DData() : nullptr;
  // An attachment point needs both a parent whose part 0 has a 3D object and an ID other than 0.
  // Otherwise the emitter position is the offset: a unit at (10, 0, 0) with the emitter at (0, 2,
  // 0) gives (10, 2, 0).
  if (object && mAttachmentID != 0) {
    const int32_t index = object->GetAttachmentVertexIndex(static_cast<int32_t>(mAttachmentID));
    gmVector3 offset = emitter;
    // The vertex replaces the emitter position and is not added to it. When the object lacks the
    // attachment, the emitter position stays in use.
    if (index >= 0) {
      offset = gmVector3();
      if (const Zv3DVertex* v = object->GetVertex(index)) part->TransformRelativeVectorToWorld(v->position, &offset);
    }
    // The offset comes from the parent's model but is added to the position of this unit.
    return static_cast<gmVector3>(unit->GetPos()) + offset;
  }
  return static_cast<gmVector3>(unit->GetPos() + netVec3(emitter));
}

void UnitIMGParticleSystem::GetPos(gmVector3& out) { out = GetPos(); }

bool UnitIMGParticleSystem::SetDisplaySet(uint32_t setID) {
  if (!mpUnitIMG || !mpUnitIMG->LoadIMAG() || !mpUnitIMG->mpIMAG) return false;
  // The set must have at least one child set. Just its number is kept: particles made later use
  // it, and those already shown keep their picture.
  if (mpUnitIMG->mpIMAG->GetChildSetCount(setID) <= 0) return false;
  mDisplaySet = setID;
  return true;
}

void UnitIMGParticleSystem::Release() {
  const ZV3D_PS_EmissionProperties_t& e = mProperties.emission;
  // A lifespan of -1 ends at once; otherwise the emission time must have passed. With a start at
  // 100 and a time of 50, nothing happens at tick 149, and at 150 the lifespan becomes 0.
  if (e.lifespan == -1 || gGameSyncTick - e.startTime >= static_cast<uint32_t>(e.emissionTime)) SetLifespan(0);
}

// ---------------------------------------------------------------- stored form

bool UnitIMGParticleSystem::Serialize(obstream& out) {
  out.WriteLONG(VERSION);
  ZV3D_ParticleSystem::Serialize(out);
  out.WriteZVID(mDisplaySet);
  out.WriteZVID(mAttachmentID);
  // One record is written for each part, not for each slot, and the count itself is not stored.
  // The reader takes it from the image, whose part list must be restored before this is read.
  const int32_t parts = mpUnitIMG ? mpUnitIMG->mPartCount : 0;
  for (int32_t slot = 0; slot < parts; ++slot) {
    if (slot >= static_cast<int32_t>(mSlots.size())) {
      // Parts beyond the slots hold no particle; the reader drops their
      // records, so a dead one keeps the record readable.
      out.WriteLONG(0);
      continue;
    }
    ZV3D_PS_Particle* p = mSlots[static_cast<size_t>(slot)];
    if (!p) {
      WriteErrLog("Tried to serialize a NULL particle\r\n");
      ZV_CHECK(p != nullptr);
    }
    p->Serialize(out);
  }
  return out.GetError() == 0;
}

bool UnitIMGParticleSystem::Unserialize(ibstream& in, UnitIMG* image, int32_t version) {
  // The description's values go in first, and what the record holds is read after them. A negative
  // capacity becomes 0.
  if (ParticleSystemDesc_Engine* desc = DescOf(image)) {
    mProperties = desc->mProperties;
    mCapacity = desc->mMaxParticleCount > 0 ? desc->mMaxParticleCount : 0;
  }
  UpdateProperties();
  // Version 0 means that the caller has not read the number yet, so it comes from the stream;
  // another value means that it was consumed already.
  if (version == 0 && in.ReadLONG(&version) != 0) return false;
  if (version < 1 || version > 3) {
    WriteErrLog("Trying to unserialize an unknown UnitIMGParticleSystem, version %d\r\n", static_cast<int>(version));
    in.SetError(kErrorBadRecord);
    return false;
  }
  if (!UnserializeState(in, version)) return false;
  uint32_t displaySet = 0, attachment = 0;
  in.ReadZVID(&displaySet);
  if (in.ReadZVID(&attachment) != 0) return false;
  mDisplaySet = displaySet;
  mAttachmentID = attachment;
  mpUnitIMG = image;
  // Taken before ResizePartList changes it, as this is the number of records in the stream. With 6
  // stored parts and 4 slots, 4 records fill slots and 2 are skipped below; with 3 parts and 5
  // slots, the last 2 slots get new particles and nothing is read for them.
  const int32_t parts = image ? image->mPartCount : 0;
  if (!image || !image->ResizePartList(mMaxParticles)) {
    in.SetError(kErrorBadRecord);
    return false;
  }
  for (int32_t slot = 0; slot < mMaxParticles && in.GetError() == 0; ++slot) {
    auto* p = new UnitIMGParticle(image);
    // The particle is in its slot before its record is read, so it belongs to the system even if
    // the read fails.
    mSlots[static_cast<size_t>(slot)] = p;
    if (slot < parts) p->Unserialize_Ver1(in);
    if (UnitIMGPartEntry* part = PartOf(image, slot)) {
      if (p->alive)
        part->_SetParticleAttachment(p);
      else
        part->_ClearAttachment();
    }
  }
  for (int32_t slot = mMaxParticles; slot < parts && in.GetError() == 0; ++slot) {
    UnitIMGParticle scratch(image);
    // The values are thrown away, but the record has to be read to bring the stream to what
    // follows.
    scratch.Unserialize_Ver1(in);
  }
  // A short record leaves no slot empty, so the system stays usable.
  FillSlots(image);
  // The stored live count is not trusted: the records say which live.
  mLiveCount = 0;
  for (const ZV3D_PS_Particle* p : mSlots) mLiveCount += p->alive ? 1 : 0;
  // After a read error the slots are filled, yet the system is not handed to the manager.
  if (in.GetError() != 0) return false;
  if (gpParticleManager) gpParticleManager->AddNewSystem(this, true);
  return true;
}
