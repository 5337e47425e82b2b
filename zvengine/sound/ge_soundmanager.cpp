// The engine's sounds and their manager.

#include "ge_soundmanager.h"

#include <algorithm>
#include <limits>

#include "sounddesc.h"
#include "ge_singleton.h"
#include "zvclock.h"
#include "zvsndbuffer.h"
#include "zvsndmanager.h"

// Plays sound effects and voices through buffers obtained from gpZVSndManager, and queues requests
// that cannot play at once. Create turns a description and phase into a GE_Sound holding one
// buffer, or puts the request on the queue, which ProcessQueue retries later. A sound and its
// buffer point at each other, so whichever goes first must cut both links. GE_Sound::Play counts
// the sound in its phase's group, and the destructor or GESndFreeCallback takes that count back. A
// released sound with a buffer is deleted from the free callback, not by its holder.
GE_SoundManager* gpSoundManager = nullptr;

namespace {

constexpr int32_t kGeneralSoundDesc = 1;  // the only subtype that plays
constexpr uint32_t kVoicePrefix = 0x5647;  // "GV" in the identifier's low 16 bits

// Zero stands for no unit, both at the start and after a clear.
uint32_t gLastGlobalUnitSoundID = 0;

// A description that plays: a general one with an engine part.
bool IsGeneral(const SoundDesc* desc) { return desc && desc->GetSubType() == kGeneralSoundDesc; }

// A buffer value moved by a phase's variation, kept within 32 bits.
int32_t Varied(int32_t current, int32_t variation) {
  // The sum is taken in 64 bits because two 32-bit values can overflow: 2147483647 varied by 10
  // stays 2147483647.
  const int64_t v = int64_t{current} + variation;
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void SetLastGlobalUnitSoundID(uint32_t unitID) { gLastGlobalUnitSoundID = unitID; }
uint32_t GetLastGlobalUnitSoundID() { return gLastGlobalUnitSoundID; }
void ClearLastGlobalUnitSoundID() { gLastGlobalUnitSoundID = 0; }

// ---- GE_Sound --------------------------------------------------------------------

GE_Sound::GE_Sound(SoundDesc* desc, uint32_t phaseID) : mpDesc(desc), mPhaseID(phaseID) {
  // Each early return leaves the sound without a buffer, and Create then deletes it and returns
  // null.
  if (gpZVSndManager == nullptr || !IsGeneral(desc)) return;
  SoundPhase* phase = desc->FindPhase(phaseID);
  if (phase == nullptr) return;
  mpBuffer = (phase->mFlags & SoundPhase::kStreamed) ? gpZVSndManager->GetZvLibWAVEStreamed(nullptr, phase->mWaveID)
                                                     : gpZVSndManager->GetZvLibWAVE(nullptr, phase->mWaveID);
  if (mpBuffer == nullptr) return;
  mpBuffer->SetOwner(this);
  mpBuffer->SetPhaseID(phase->mID);
  // A buffer revived from the resource cache keeps the tags of its last use.
  mpBuffer->SetUserID(0);
  mpBuffer->SetUserData(0);
}

// Runs its body only when the sound goes before its buffer. The owner is cleared ahead of the free
// request, so a later GESndFreeCallback finds no owner and does not delete this object again.
GE_Sound::~GE_Sound() {
  if (mpBuffer == nullptr) return;
  if (mCounted) GE_SoundManager::DecGroupPlayCount(mpDesc, mPhaseID);
  mCounted = false;
  ZVSndBuffer* buffer = mpBuffer;
  mpBuffer = nullptr;
  buffer->SetOwner(nullptr);
  buffer->SetFlags(kZVSndFreeRequested);
}

bool GE_Sound::Play(gmVector3* position, float distance, bool local) {
  if (mpBuffer == nullptr || !IsGeneral(mpDesc)) return false;
  SoundPhase* phase = mpDesc->FindPhase(mPhaseID);
  if (phase == nullptr) return false;

  // A zero leaves the buffer's own setting alone even when the flag is set.
  if ((phase->mFlags & SoundPhase::kFrequency) && phase->mFrequency != 0) mpBuffer->SetFrequency(phase->mFrequency);
  if ((phase->mFlags & SoundPhase::kVolume) && phase->mVolume != 0) mpBuffer->SetVolume(phase->mVolume);
  if ((phase->mFlags & SoundPhase::kPan) && phase->mPan != 0) mpBuffer->SetPan(phase->mPan);

  // Only the low 16 bits decide: a phase identifier of 0x31305647 masks to 0x5647 and is a voice.
  const bool voice = (phase->mID & 0xFFFF) == kVoicePrefix;
  mpBuffer->SetCategory(voice ? GESND_CATEGORY_VOICE : GESND_CATEGORY_EFFECT);
  int32_t priority = voice ? 1 : 0;

  // Zero asks for the phase's own range. It is replaced before the tests below because that range
  // may itself be one of the special values they look for.
  if (distance == 0.0f) distance = phase->mRange;
  // A global-local sound is global with one more priority for the local side, so a local voice
  // gets 2, and has distance 0 for others.
  if (distance == kGESndRangeGlobalLocal) {
    if (local) {
      distance = kGESndRangeGlobal;
      ++priority;
    } else {
      distance = 0.0f;
    }
  } else if (distance == kGESndRangeLocalOnly) {
    // The refusal comes before the sound is counted, so there is no group count to give back.
    if (!local) return false;
    distance = kGESndRangeGlobal;
    ++priority;
  }

  mpBuffer->SetPriority(priority);
  GE_SoundManager* manager = GE_SoundManager::Instance();
  manager->SetLastSoundDistance(distance);
  mpBuffer->SetOwner(this);
  manager->SetFreeCallback(this);

  int32_t value = 0;
  // Variations are added to what the buffer reports now, so they must follow the fixed settings
  // above: a frequency of 22050 with a variation of -50 becomes 22000.
  if (const int32_t v = phase->GetRandomFrequencyVariation(); v != 0 && mpBuffer->GetFrequency(&value))
    mpBuffer->SetFrequency(Varied(value, v));
  if (const int32_t v = phase->GetRandomVolumeVariation(); v != 0 && mpBuffer->GetVolume(&value))
    mpBuffer->SetVolume(Varied(value, v));
  if (const int32_t v = phase->GetRandomPanVariation(); v != 0 && mpBuffer->GetPan(&value))
    mpBuffer->SetPan(Varied(value, v));

  if (position) mpBuffer->SetSpatialPosition(position);
  mpBuffer->SetDistanceModifier(distance);

  // Playing the same sound again must not count it twice, since its end lowers the group's count
  // only once.
  if (!mCounted) {
    if (gpSoundGroupList) gpSoundGroupList->IncPlayCount(phase->mGroup);
    mCounted = true;
  }
  return mpBuffer->Play((phase->mFlags & SoundPhase::kLoop) != 0);
}

void GE_Sound::Stop() {
  if (mpBuffer) mpBuffer->Stop();
}

// Gives up the caller's hold; the pointer must not be used afterwards. Without a buffer no
// callback can come, so the sound is deleted here.
void GE_Sound::Release() {
  if (mpBuffer == nullptr) {
    delete this;
    return;
  }
  // The free procedure is what deletes a released sound; a sound refused
  // before it played has none yet.
  GE_SoundManager::Instance()->SetFreeCallback(this);
  // Remembered so that PauseAll can repeat the free request on resuming.
  mReleased = true;
  mpBuffer->SetFlags(kZVSndFreeRequested);
}

bool GE_Sound::IsPlaying() const { return mpBuffer && mpBuffer->IsPlaying(); }
bool GE_Sound::IsStreamed() const { return mpBuffer && mpBuffer->IsStreamed(); }

// ---- GE_SoundManager ---------------------------------------------------------------

GE_SoundManager* GE_SoundManager::Instance() { return MadeOnFirstUse(gpSoundManager); }
void GE_SoundManager::SetInstance(GE_SoundManager* manager) { Replace(gpSoundManager, manager); }

GE_SoundManager::~GE_SoundManager() {
  StopAll();
  ClearQueue();
}

GE_Sound* GE_SoundManager::Create(uint32_t soundID, uint32_t phaseID, gmVector3* position, float distance,
                                  bool local, uint32_t extra) {
  SoundDesc* desc = SoundDesc::Find(soundID);
  return desc ? Create(desc, phaseID, position, distance, local, extra) : nullptr;
}

// The caller owns the returned sound, which has not started yet. Null covers several cases: no
// description, no buffer, a refused request, or one that was queued.
GE_Sound* GE_SoundManager::Create(SoundDesc* desc, uint32_t phaseID, gmVector3* position, float distance,
                                  bool local, uint32_t extra) {
  if (desc == nullptr) return nullptr;
  SoundPhase* phase = desc->FindPhase(phaseID);
  // Provisional value; GE_Sound::Play replaces it with the distance it settles on.
  mLastSoundDistance = (distance == 0.0f && phase) ? phase->mRange : 0.0f;
  if (desc->CanPlay(phaseID)) {
    auto* sound = new GE_Sound(desc, phaseID);
    if (!sound->Valid()) {
      delete sound;
      return nullptr;
    }
    return sound;
  }
  if (desc->CanQueue(phaseID)) AddToQueue(desc->GetID(), phaseID, position, distance, local, extra);
  return nullptr;
}

GE_Sound* GE_SoundManager::Play(uint32_t soundID, uint32_t phaseID, bool keep, gmVector3* position, bool local) {
  SoundDesc* desc = SoundDesc::Find(soundID);
  if (desc == nullptr) return nullptr;
  GE_Sound* sound = Create(desc, phaseID, nullptr, 0.0f, local, 0);
  if (sound == nullptr) return nullptr;
  const bool started = sound->Play(position, 0.0f, local);
  // Only a sound that started and was asked for is handed over, and the caller must then release
  // it. Otherwise it is released here and null comes back, even though it may be playing.
  if (keep && started) return sound;
  sound->Release();
  return nullptr;
}

GE_Sound* GE_SoundManager::PlayLocal(uint32_t soundID, uint32_t phaseID, bool keep, gmVector3* position) {
  return Play(soundID, phaseID, keep, position, true);
}

bool GE_SoundManager::AddToQueue(uint32_t soundID, uint32_t phaseID, gmVector3* position, float distance, bool local,
                                 uint32_t extra) {
  if (gpSoundTypeList == nullptr || gpSoundTypeList->Find(soundID) == nullptr) return false;
  auto* entry = new GE_SoundQueueEntry;
  entry->mSoundID = soundID;
  entry->mPhaseID = phaseID;
  entry->mExtra = extra;
  // Coordinates are copied, so the caller's vector need not outlive the wait.
  if (position) entry->mX = (*position)[0], entry->mY = (*position)[1], entry->mZ = (*position)[2];
  entry->mDistance = distance;
  entry->mLocal = local;
  mQueue.push_back(entry);
  return true;
}

void GE_SoundManager::ProcessQueue() {
  const uint32_t now = ZVMilliTick();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFB to 5 is 10.
  if (now - mLastQueueTime <= mQueueProcessDelay) return;
  for (auto it = mQueue.begin(); it != mQueue.end();) {
    GE_SoundQueueEntry* entry = *it;
    SoundDesc* desc = SoundDesc::Find(entry->mSoundID);
    // An entry that cannot play keeps its place for a later pass without holding up those behind
    // it.
    if (desc == nullptr || !desc->CanPlay(entry->mPhaseID)) {
      ++it;
      continue;
    }
    gmVector3 position(entry->mX, entry->mY, entry->mZ);
    if (GE_Sound* sound = Create(desc, entry->mPhaseID, &position, entry->mDistance, entry->mLocal, 0)) {
      sound->Play(&position, entry->mDistance, entry->mLocal);
      // Replaces the 0 set by the constructor, and must come before Release, after which the sound
      // may no longer be used.
      sound->GetSndBuffer()->SetUserID(entry->mExtra);
      sound->Release();
    }
    // The entry goes even if no sound was made or its start was refused, so it is not tried again.
    it = mQueue.erase(it);
    delete entry;
  }
  // Read afresh, so the delay runs from the end of this pass.
  mLastQueueTime = ZVMilliTick();
}

void GE_SoundManager::ClearQueue() {
  for (GE_SoundQueueEntry* entry : mQueue) delete entry;
  mQueue.clear();
}

void GE_SoundManager::StopAll() {
  // Waiting requests are dropped first, even without a sound manager, so none starts after the
  // stop.
  ClearQueue();
  if (gpZVSndManager == nullptr) return;
  gpZVSndManager->StopAll(ZVSndManager::kMusicCategory, true, false);
  gpZVSndManager->DeallocFreeStopped();
}

void GE_SoundManager::PauseAll(bool pause, uint32_t key) {
  if (gpZVSndManager == nullptr) return;
  gpZVSndManager->Pause(ZVSndManager::kMusicCategory, true, pause, key);
  // Kept sounds are passed over, since only released ones have their buffers marked again.
  if (!pause) gpZVSndManager->EnumerateSounds(MarkReleasedBuffer, 0, 0);
}

int32_t GE_SoundManager::MarkReleasedBuffer(ZVSndBuffer* buffer, int32_t, int32_t) {
  auto* owner = static_cast<GE_Sound*>(buffer->GetOwner());
  if (owner && owner->mReleased) buffer->SetFlags(kZVSndFreeRequested);
  return 0;
}

void GE_SoundManager::SetFreeCallback(GE_Sound* sound) {
  if (sound && sound->mpBuffer) sound->mpBuffer->SetFreeCallback(GESndFreeCallback);
}

void GE_SoundManager::DecGroupPlayCount(SoundDesc* desc, uint32_t phaseID) {
  // The group is found through the phase, so a missing description or phase changes no count.
  SoundPhase* phase = desc ? desc->FindPhase(phaseID) : nullptr;
  if (phase && gpSoundGroupList) gpSoundGroupList->DecPlayCount(phase->mGroup);
}

int32_t GE_SoundManager::GESndFreeCallback(ZVSndBuffer* buffer) {
  auto* owner = static_cast<GE_Sound*>(buffer->GetOwner());
  // No owner means the sound's destructor has already detached itself and settled the count.
  if (owner == nullptr) return 1;
  // Both links and the count are cleared before the delete, so the destructor returns at once and
  // neither requests another free nor lowers the count twice.
  owner->mpBuffer = nullptr;
  buffer->SetOwner(nullptr);
  if (owner->mCounted) DecGroupPlayCount(owner->mpDesc, owner->mPhaseID);
  owner->mCounted = false;
  delete owner;
  return 1;
}
