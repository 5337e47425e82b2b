// The sounds a unit plays. Every buffer a unit starts carries the unit's
// identifier as its owner tag (the buffer's user data), so the unit finds
// and stops its own sounds among all the platform manager's buffers.

#include "sounddesc.h"
#include "ge_level.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "unitimg.h"
#include "zvfourcc.h"
#include "zvsndbuffer.h"
#include "zvsndmanager.h"

namespace {

constexpr uint32_t kAnyPhase = 0xFFFFFFFFu;
constexpr uint32_t kPrefixMask = 0xFFFFu;                 // the first two characters
constexpr uint32_t kVoicePrefix = ZVMakeID('G', 'V', 0, 0);  // at most one per unit
constexpr uint32_t kAmbientPrefix = ZVMakeID('A', 'M', 0, 0);  // at most one per unit

// The ambient phase "AM" + letter + digit of a display set, 0 for none.
uint32_t AmbientPhase(uint32_t set) {
  static constexpr struct {
    uint32_t first;
    char letter;
  } kRanges[] = {{0x40, 'I'}, {0x50, 'B'}, {0x60, 'D'}, {0xC0, 'A'}, {0xD0, 'N'}};
  for (const auto& r : kRanges)
    if (set >= r.first && set <= r.first + 9)
      return ZVMakeID('A', 'M', r.letter, static_cast<char>('0' + (set - r.first)));
  return 0;
}

// The question IsSndPhasePlaying puts to every buffer (game thread only).
struct PhaseQuery {
  uint32_t unitID;
  uint32_t phase;
  uint32_t mask;
};
PhaseQuery gQuery;

int32_t PlaysQueriedPhase(ZVSndBuffer* buffer, int32_t, int32_t) {
  return buffer->GetUserData() == gQuery.unitID && buffer->IsPlaying() &&
                 (buffer->GetPhaseID() & gQuery.mask) == gQuery.phase
             ? 1
             : 0;
}

int32_t StopAmbient(ZVSndBuffer* buffer, int32_t unitID, int32_t) {
  if (buffer->GetUserData() != static_cast<uint32_t>(unitID)) return 0;
  if ((buffer->GetPhaseID() & kPrefixMask) != kAmbientPrefix) return 0;
  buffer->Stop();
  buffer->SetFlags(kZVSndFreeRequested);
  return 0;
}

}  // namespace

bool GenUnit::PlaySnd(uint32_t phase, uint32_t soundID, float range) {
  if (soundID == 0) {
    CommonUnitDesc_Engine* engine = GetEngineDescPtr();
    soundID = engine ? engine->mDefaultSoundID : 0;
    if (soundID == 0) return false;
  }
  SoundDesc* desc = SoundDesc::Find(soundID);
  if (desc == nullptr) return false;

  UpdateVisibilityPercentage();
  GE_Level* level = GetLevel();
  const int32_t localPlayer = level ? level->GetLocalPlayerID() : -1;
  if (GetVisibilityPercentage(localPlayer) <= 0) {
    // Unseen: only a global sound is heard.
    float global = range;
    if (global == 0.0f) {
      SoundDesc_General_Engine* engine = desc->GetGeneral();
      SoundPhase* record = engine && phase != 0 ? engine->GetPhase(phase) : nullptr;
      if (record == nullptr) return false;
      global = record->mRange;
    }
    if (global != kGESndRangeGlobal) return false;
  }

  if ((phase & kPrefixMask) == kVoicePrefix && IsSndPhasePlaying(kVoicePrefix, kPrefixMask)) return false;
  if (phase == 0) phase = kAnyPhase;

  const bool local = GetPlayer() == localPlayer;
  gmVector3 position = GetPos();
  GE_SoundManager* manager = GE_SoundManager::Instance();
  GE_Sound* sound = manager->Create(desc, phase, &position, range, local, GetID());
  if (sound == nullptr) return false;
  const bool started = sound->Play(&position, range, local);
  if (local) {
    const float distance = manager->GetLastSoundDistance();
    if (distance == kGESndRangeGlobal || distance == kGESndRangeGlobalLocal) SetLastGlobalUnitSoundID(GetID());
  }
  sound->GetSndBuffer()->SetUserData(GetID());
  sound->Release();
  return started;
}

bool GenUnit::PlayAmbientSnd(uint32_t phase) {
  if (phase == 0) {
    phase = mpUnitIMG ? AmbientPhase(mpUnitIMG->GetDisplaySet(0)) : 0;
    if (phase == 0) {
      ClearAmbientSnds();
      return false;
    }
  }
  UpdateVisibilityPercentage();
  GE_Level* level = GetLevel();
  if (GetVisibilityPercentage(level ? level->GetLocalPlayerID() : -1) == 0) {
    ClearAmbientSnds();
    return false;
  }
  if (IsSndPhasePlaying(phase, kAnyPhase)) return false;
  ClearAmbientSnds();
  return PlaySnd(phase, 0, 0.0f);
}

void GenUnit::ClearAmbientSnds() {
  if (gpZVSndManager) gpZVSndManager->EnumerateSounds(StopAmbient, static_cast<int32_t>(GetID()), 0);
}

bool GenUnit::IsSndPhasePlaying(uint32_t phase, uint32_t mask) {
  if (gpZVSndManager == nullptr) return false;
  gQuery = {GetID(), phase, mask};
  return gpZVSndManager->EnumerateSounds(PlaysQueriedPhase, 0, 0) != 0;
}
