#pragma once
// Sound descriptions: what the engine plays for one kind of noise. A sound
// record (SoundDesc, subtype 1) has a list of phases, each a "WAVE"
// resource with its volume, frequency and pan, their random variations,
// flags, a sound group and a distance modifier; a unit or an action asks
// for a sound by record and phase identifier. Sound groups limit how many
// of their sounds play at once and how soon after each other; phase
// identifiers are a third, name-only list.
//
// Phase identifiers: the first three characters name the phase, the fourth
// a variation of it ("ETA0".."ETA3"); variations compare the low 24 bits.
//
// Stored "PRIM" of a sound (version 3 written, 1-3 read): flags, category,
// phase count, then the phases (28, 56 or 60 bytes by version; version 1
// has numeric phase identifiers). Of a group (version 2 written, 1-2
// read): maximum plays, delay between plays and (version 2) flags.
//
// The lists live in gpSoundTypeList, gpSoundGroupList and
// gpSoundPhaseIDList from GE_SoundDescManager_Init to their releases; the
// game's logic thread only.

#include <cstdint>
#include <memory>

#include "gamedesc.h"

struct SoundDesc_General_Engine_Phase {
  // Phase flags.
  static constexpr uint32_t kStreamed = 0x1;
  static constexpr uint32_t kVolume = 0x2;
  static constexpr uint32_t kFrequency = 0x4;
  static constexpr uint32_t kPan = 0x8;
  static constexpr uint32_t kLoop = 0x10;
  static constexpr uint32_t kAlwaysQueueable = 0x40;  // never held back by its group

  // Offsets in -down .. up - 1 drawn from GLRnd (not the game's
  // synchronised state); 0 when up + down <= 1.
  int32_t GetRandomVolumeVariation() const;
  int32_t GetRandomFrequencyVariation() const;
  int32_t GetRandomPanVariation() const;

  uint32_t mFlags = 0;
  uint32_t mID = 0;
  uint32_t mWaveID = 0;  // the "WAVE" resource
  uint32_t mGroup = 0;
  int32_t mVolume = 0;
  int32_t mVolumeUp = 0;
  int32_t mVolumeDown = 0;
  int32_t mFrequency = 0;
  int32_t mFrequencyUp = 0;
  int32_t mFrequencyDown = 0;
  int32_t mPan = 0;
  int32_t mPanDown = 0;
  int32_t mPanUp = 0;
  int32_t mValue14 = 0;  // stored, not used by the engine
  float mRange = 0.0f;   // the distance modifier
};
using SoundPhase = SoundDesc_General_Engine_Phase;

// The engine part of a sound record.
class SoundDesc_General_Engine : public GameDescSubPart {
 public:
  SoundDesc_General_Engine() = default;
  GameDescSubPart* Copy() const override;

  int32_t Flags() const { return mFlags; }
  void Flags(int32_t flags) { mFlags = flags; }
  uint32_t Category() const { return mCategory; }
  void Category(uint32_t category) { mCategory = category; }
  int32_t GetPhaseCount() const { return static_cast<int32_t>(mPhases.size()); }

  // The first phase with the identifier; null when there is none.
  SoundPhase* GetPhase(uint32_t id);
  SoundPhase* GetIndexedPhase(int32_t index);
  // -1 when there is none.
  int32_t GetPhaseIDIndex(uint32_t id) const;
  // The phase with that identifier: the present one, or a new zero phase
  // at the end.
  SoundPhase* AddPhase(uint32_t id);
  // An index outside the phases changes nothing.
  void RemoveIndexedPhase(int32_t index);
  void RemovePhase(uint32_t id) { RemoveIndexedPhase(GetPhaseIDIndex(id)); }
  // Phases of the same first three characters, and the n-th of them in
  // array order.
  int32_t GetPhaseVariationCount(uint32_t id) const;
  SoundPhase* GetPhaseVariationIndexed(uint32_t id, int32_t n);

  std::vector<SoundPhase> mPhases;

 private:
  int32_t mFlags = 0;
  uint32_t mCategory = 0;
};

// A sound record.
class SoundDesc : public GameDescData {
 public:
  using GameDescData::GameDescData;
  SoundDesc() = default;
  SoundDesc(const SoundDesc& other) : GameDescData(other) {}
  GameDescData* Copy() const override { return new SoundDesc(*this); }

  // The sound list's record of that identifier; null without the list, for
  // 0 or for a record of another kind.
  static SoundDesc* Find(uint32_t id);
  SoundDesc_General_Engine* GetGeneral() const;
  // The phase with that identifier; 0 and 0xFFFFFFFF ("any phase") give
  // the first one. Null when there is none.
  SoundPhase* FindPhase(uint32_t phase) const;
  // The phase's group lets it play now; true for a phase or group that
  // does not exist.
  virtual bool CanPlay(uint32_t phase);
  // The phase has kAlwaysQueueable or its group queues; true for a phase
  // that does not exist, false for a group that does not.
  virtual bool CanQueue(uint32_t phase);
};

// The engine part of a sound group record.
class SoundGroupDesc_Engine : public GameDescSubPart {
 public:
  static constexpr int32_t kQueueable = 0x1;

  GameDescSubPart* Copy() const override;

  int32_t GetMaxPlayCount() const { return mMaxPlayCount; }
  void SetMaxPlayCount(int32_t n) { mMaxPlayCount = n; }
  int32_t GetDelayBetweenPlays() const { return mDelay; }
  void SetDelayBetweenPlays(int32_t ms) { mDelay = ms; }
  int32_t Flags() const { return mFlags; }
  void Flags(int32_t flags) { mFlags = flags; }
  int32_t GetPlayCount() const { return mPlayCount; }

  // The delay since the last play has passed and fewer than the maximum
  // play.
  bool CanPlay() const;
  bool CanQueue() const { return (mFlags & kQueueable) != 0; }
  void IncPlayCount();
  void DecPlayCount();

  // The engine-part reader and writer (subtype 1 only).
  static int32_t Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);

 private:
  int32_t mMaxPlayCount = 0;
  int32_t mDelay = 0;
  int32_t mFlags = 0;
  uint32_t mLastPlay = 0;  // ZVMilliTick; run-time only
  int32_t mPlayCount = 0;  // run-time only
  bool mPlayed = false;    // mLastPlay is meaningful
};

class GE_SoundDescList : public GameDescList {
 public:
  GE_SoundDescList();
  ~GE_SoundDescList() override;
  GameDescData* AllocData(int32_t subType) override;
  int32_t Alloc_GE_Data(GameDescData* record) override;
};

class GE_SoundGroupDescList : public GameDescList {
 public:
  GE_SoundGroupDescList();
  ~GE_SoundGroupDescList() override;
  int32_t Alloc_GE_Data(GameDescData* record) override;

  // A group that does not exist: plays allowed, queueing refused, counting
  // does nothing.
  virtual bool CanPlay(uint32_t group);
  virtual bool CanQueue(uint32_t group);
  virtual void IncPlayCount(uint32_t group);
  virtual void DecPlayCount(uint32_t group);

  SoundGroupDesc_Engine* FindGroup(uint32_t group) const;
};

class GE_SoundPhaseIDDescList : public GameDescList {
 public:
  GE_SoundPhaseIDDescList();
  ~GE_SoundPhaseIDDescList() override;
};

extern GE_SoundDescList* gpSoundTypeList;
extern GE_SoundGroupDescList* gpSoundGroupList;
extern GE_SoundPhaseIDDescList* gpSoundPhaseIDList;

// The engine-part reader and writer of sound records (subtype 1 only).
int32_t SoundDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t SoundDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record);
// The four-character phase identifier of a numeric one of version 1
// records; other values unchanged.
uint32_t TranslatePhaseID_Ver1_Ver2(uint32_t id);

// Makes the phase identifier and group lists, then the sound list unless
// it exists; 1.
int32_t GE_SoundDescManager_Init();
int32_t GE_SoundGroupDescManager_Init();
int32_t GE_SoundPhaseIDDescManager_Init();
int32_t GE_SoundDescManager_Release();
int32_t GE_SoundGroupDescManager_Release();
int32_t GE_SoundPhaseIDDescManager_Release();
// Phase identifiers and groups first (a failure is logged and gives 1,
// sounds unloaded); then the old and the new sound tag: 1 when the new one
// loaded, else 0.
int32_t SoundDesc_Load();
int32_t SoundGroupDesc_Load();
int32_t SoundPhaseID_Load();
