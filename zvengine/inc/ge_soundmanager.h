#pragma once
// The engine's sounds: a sound description's phase (gamedesc.h) played on a
// buffer of the platform sound manager (gpZVSndManager, zvsndmanager.h).
//
// GE_Sound links one description and phase to one buffer; the buffer
// points back at it (ZVSndBuffer::GetOwner) while the two are linked.
// GE_SoundManager makes sounds, applies a phase's parameters and random
// variations, counts plays per sound group so a group can limit how many of
// its sounds play at once and how often, and queues the requests a group
// refuses but lets wait.
//
// Buffer fields the engine uses: the owner, the phase identifier, the pause
// key (the buffer's user ID, which ZVSndManager::Pause matches) and the
// owner tag (the buffer's user data: the identifier of the unit that started
// the sound, 0 for none).
//
// Ownership: a GE_Sound that the caller keeps is the caller's; once it is
// released (Release) it belongs to its buffer, and the platform manager's
// freeing of the stopped buffer deletes it (GESndFreeCallback). A sound
// without a buffer is deleted by Release at once. The manager owns its
// queue entries. One manager per process (Instance); game thread only: the
// platform manager frees buffers on the game thread too.

#include <cstdint>
#include <list>

#include "gm/gmVec3.h"

class SoundDesc;
struct SoundDesc_General_Engine_Phase;
using SoundPhase = SoundDesc_General_Engine_Phase;
class ZVSndBuffer;

// Category and range values with a meaning of their own.
enum : uint32_t {
  GESND_CATEGORY_EFFECT = 2,  // every phase but "GV..."
  GESND_CATEGORY_VOICE = 6,   // phases whose identifier begins with G and V
};
constexpr float kGESndRangeGlobal = 10000.0f;       // heard everywhere
constexpr float kGESndRangeGlobalLocal = 10001.0f;  // global for the local player, else the default
constexpr float kGESndRangeLocalOnly = 10002.0f;    // global for the local player, else not played

class GE_Sound {
 public:
  // Fetches a buffer for the phase (0: the description's first) from any
  // open library when there is a platform manager and the description is a
  // general one (subtype 1); otherwise the sound has no buffer.
  GE_Sound(SoundDesc* desc, uint32_t phaseID);
  GE_Sound(const GE_Sound&) = delete;
  GE_Sound& operator=(const GE_Sound&) = delete;

  // With a buffer: gives back the group's play (when this sound counted
  // one), unlinks the buffer and lets the platform manager free it once it
  // has stopped.
  virtual ~GE_Sound();
  // Applies the phase to the buffer and starts it: category and priority,
  // the range rules, random variations, position, one more play of the
  // group. False when it did not start (or was refused by its range).
  virtual bool Play(gmVector3* position, float distance, bool local);
  virtual void Stop();
  // Hands the sound to its buffer (freed once stopped), or deletes it at
  // once when it has none. The caller must not use it afterwards.
  virtual void Release();

  bool IsPlaying() const;
  bool IsStreamed() const;
  bool Valid() const { return mpBuffer != nullptr; }
  ZVSndBuffer* GetSndBuffer() const { return mpBuffer; }
  uint32_t GetPhaseID() const { return mPhaseID; }

 private:
  friend class GE_SoundManager;

  SoundDesc* mpDesc = nullptr;
  uint32_t mPhaseID = 0;  // 0: the description's first phase
  ZVSndBuffer* mpBuffer = nullptr;
  // The group counts a play for this sound: counted once by Play, given
  // back once when the sound or its buffer goes, so a refused or repeated
  // play cannot move the group's count.
  bool mCounted = false;
  bool mReleased = false;  // belongs to its buffer
};

// One request waiting for its group.
struct GE_SoundQueueEntry {
  uint32_t mSoundID = 0;
  uint32_t mPhaseID = 0;
  uint32_t mExtra = 0;  // becomes the buffer's pause key when it plays
  float mX = 0.0f, mY = 0.0f, mZ = 0.0f;  // 0 when no position was given
  float mDistance = 0.0f;
  bool mLocal = false;
};

class GE_SoundManager {
 public:
  static constexpr uint32_t kDefaultQueueProcessDelay = 500;  // ms

  GE_SoundManager() = default;
  GE_SoundManager(const GE_SoundManager&) = delete;
  GE_SoundManager& operator=(const GE_SoundManager&) = delete;
  // StopAll, then the queue goes.
  virtual ~GE_SoundManager();

  // ---- the singleton (gpSoundManager)
  static GE_SoundManager* Instance();  // made on first use
  // Deletes the current manager and installs this one (null: none).
  static void SetInstance(GE_SoundManager* manager);
  static void Delete() { SetInstance(nullptr); }

  // ---- making and playing
  // The description of that identifier in gpSoundTypeList; null for 0 or
  // an identifier the list lacks.
  virtual GE_Sound* Create(uint32_t soundID, uint32_t phaseID, gmVector3* position, float distance, bool local,
                           uint32_t extra);
  // A sound not yet playing when the phase's group lets it play now (null
  // when no buffer could be had); else queued when the group allows, and
  // null. Sets the last sound distance.
  virtual GE_Sound* Create(SoundDesc* desc, uint32_t phaseID, gmVector3* position, float distance, bool local,
                           uint32_t extra);
  // Creates and plays; the sound when keep is set and it started (the
  // caller's then), otherwise null (the sound is released).
  virtual GE_Sound* Play(uint32_t soundID, uint32_t phaseID, bool keep, gmVector3* position, bool local);
  virtual GE_Sound* PlayLocal(uint32_t soundID, uint32_t phaseID, bool keep, gmVector3* position);

  // ---- the queue
  // False when gpSoundTypeList lacks the identifier.
  virtual bool AddToQueue(uint32_t soundID, uint32_t phaseID, gmVector3* position, float distance, bool local,
                          uint32_t extra);
  // At most once per delay: plays, in queue order, every entry whose group
  // lets it play now; the others wait.
  virtual void ProcessQueue();
  virtual void ClearQueue();
  virtual void SetQueueProcessDelay(uint32_t ms) { mQueueProcessDelay = ms; }
  uint32_t GetQueueProcessDelay() const { return mQueueProcessDelay; }

  // ---- every sound (the music category, 10, is never touched)
  // Clears the queue, stops every other sound (their stopped procedures
  // still run) and frees the stopped buffers.
  virtual void StopAll();
  // Pauses or resumes every other sound whose pause key is key (all for 0).
  // A resumed buffer forgets that it was to be freed once stopped (the
  // driver clears that on every start), so the buffers of released sounds
  // are marked again.
  virtual void PauseAll(bool pause, uint32_t key);
  // The sound's buffer frees through GESndFreeCallback.
  virtual void SetFreeCallback(GE_Sound* sound);

  // The distance of the last sound made or played (the range rules
  // applied), which PlaySnd reads back.
  float GetLastSoundDistance() const { return mLastSoundDistance; }
  void SetLastSoundDistance(float distance) { mLastSoundDistance = distance; }

  // One play less of the phase's group (0: the first phase).
  static void DecGroupPlayCount(SoundDesc* desc, uint32_t phaseID);
  // The free procedure of a sound's buffer: unlinks and deletes the owning
  // sound, giving its group's play back. Answers 1.
  static int32_t GESndFreeCallback(ZVSndBuffer* buffer);

 private:
  static int32_t MarkReleasedBuffer(ZVSndBuffer* buffer, int32_t, int32_t);

  std::list<GE_SoundQueueEntry*> mQueue;  // oldest first
  uint32_t mLastQueueTime = 0;            // ZVMilliTick of the last pass
  uint32_t mQueueProcessDelay = kDefaultQueueProcessDelay;
  float mLastSoundDistance = 0.0f;
};

extern GE_SoundManager* gpSoundManager;

// Remembers the identifier of the unit of the local player that last
// played a global sound (range 10000 or 10001).
void SetLastGlobalUnitSoundID(uint32_t unitID);
uint32_t GetLastGlobalUnitSoundID();
// Forgets it (0: none); a new game starts without one.
void ClearLastGlobalUnitSoundID();
