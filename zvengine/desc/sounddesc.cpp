// Sound, sound group and sound phase identifier descriptions.

#include "sounddesc.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "bstream.h"
#include "ge_managers.h"
#include "glrandom.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvfourcc.h"

// Keeps the engine's sounds, the groups that limit them and the phase identifiers, and moves their
// engine parts to and from block streams. The manager init calls create the lists, whose
// constructors register the readers and writers, so init has to come before load. A play or queue
// question runs from a sound record to one of its phases, then by that phase's mGroup to the
// group's shared counters. Callers move those counters with IncPlayCount and DecPlayCount and must
// pair the two, or a group stays full.
GE_SoundDescList* gpSoundTypeList = nullptr;
GE_SoundGroupDescList* gpSoundGroupList = nullptr;
GE_SoundPhaseIDDescList* gpSoundPhaseIDList = nullptr;

namespace {

constexpr uint32_t kTagPRIM = ZVMakeID("PRIM");
constexpr int32_t kGeneral = 1;  // the only subtype with an engine part
constexpr uint32_t kAnyPhase = 0xFFFFFFFFu;

int32_t Variation(int32_t up, int32_t down) {
  // Summed in 64 bits because two large int32 values could overflow. A sum of 1 or less gives 0
  // without a draw, so RandomN is not asked for zero or a negative count.
  const int64_t sum = int64_t{up} + down;
  if (sum <= 1) return 0;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  // Subtracting down lets the result fall on either side of zero: up 5 and down 3 draw with n = 8,
  // and a draw of 0 becomes -3.
  return static_cast<int32_t>(int64_t{GLRnd().RandomN(n)} - down);
}

}  // namespace

// ---------------------------------------------------------------- phases

int32_t SoundDesc_General_Engine_Phase::GetRandomVolumeVariation() const { return Variation(mVolumeUp, mVolumeDown); }
int32_t SoundDesc_General_Engine_Phase::GetRandomFrequencyVariation() const {
  return Variation(mFrequencyUp, mFrequencyDown);
}
int32_t SoundDesc_General_Engine_Phase::GetRandomPanVariation() const { return Variation(mPanUp, mPanDown); }

// Turns the small numbers that version 1 records use for phases into the four-character ids used
// elsewhere, by a linear search of the table: 11 becomes EAK0, 0x1FA1 becomes GVC0.
uint32_t TranslatePhaseID_Ver1_Ver2(uint32_t id) {
  static const struct {
    uint32_t from;
    uint32_t to;
  } kTable[] = {
      {1, ZVMakeID("EBE0")},      {2, ZVMakeID("EBU0")},      {3, ZVMakeID("EPK0")},      {4, ZVMakeID("EED0")},
      {5, ZVMakeID("ESL0")},      {6, ZVMakeID("EDS0")},      {7, ZVMakeID("ETA0")},      {8, ZVMakeID("ETA1")},
      {9, ZVMakeID("ETA2")},      {10, ZVMakeID("ETA3")},     {11, ZVMakeID("EAK0")},     {12, ZVMakeID("EAK1")},
      {13, ZVMakeID("EAK2")},     {14, ZVMakeID("EAK3")},     {15, ZVMakeID("EGH0")},     {16, ZVMakeID("EGH1")},
      {17, ZVMakeID("EGH2")},     {18, ZVMakeID("EGH3")},     {19, ZVMakeID("EDH0")},     {0x1FA1, ZVMakeID("GVC0")},
      {0x1FA2, ZVMakeID("GVF0")}, {0x1FA3, ZVMakeID("GVD0")}, {0x1FA4, ZVMakeID("GVR0")}, {0x1FA5, ZVMakeID("GVO0")},
      {0x1FA6, ZVMakeID("GVS0")}, {0x1FA7, ZVMakeID("GVS1")}, {0x1FA8, ZVMakeID("GVS2")}, {0x1FA9, ZVMakeID("GVS3")},
      {0x1FAA, ZVMakeID("GVP0")}, {0x1FAB, ZVMakeID("GVP1")}, {0x1FAC, ZVMakeID("GVP2")}, {0x1FAD, ZVMakeID("GVP3")},
      {0x1FAE, ZVMakeID("GVL0")}, {0x1FAF, ZVMakeID("GVH0")}, {0x1FB0, ZVMakeID("GVJ0")},
  };
  for (const auto& t : kTable)
    if (t.from == id) return t.to;
  // An id outside the table passes through unchanged, so the caller cannot tell a translated id
  // from an unknown one.
  return id;
}

// ---------------------------------------------------------------- the sound part

GameDescSubPart* SoundDesc_General_Engine::Copy() const {
  // The phases are copied by value, so later edits to either part leave the other alone. A field
  // added to the class has to be added here too.
  auto* copy = new SoundDesc_General_Engine;
  copy->mFlags = mFlags;
  copy->mCategory = mCategory;
  copy->mPhases = mPhases;
  return copy;
}

// The result points into mPhases and is not a copy. Do not keep it across a call that adds or
// removes phases.
SoundPhase* SoundDesc_General_Engine::GetPhase(uint32_t id) {
  const int32_t i = GetPhaseIDIndex(id);
  return i < 0 ? nullptr : &mPhases[static_cast<size_t>(i)];
}

SoundPhase* SoundDesc_General_Engine::GetIndexedPhase(int32_t index) {
  if (index < 0 || index >= GetPhaseCount()) return nullptr;
  return &mPhases[static_cast<size_t>(index)];
}

// With duplicate ids the lowest index wins; -1 means that no phase has the id.
int32_t SoundDesc_General_Engine::GetPhaseIDIndex(uint32_t id) const {
  for (size_t i = 0; i < mPhases.size(); ++i)
    if (mPhases[i].mID == id) return static_cast<int32_t>(i);
  return -1;
}

// Keeps phase ids unique: a known id returns the existing phase with its values intact. When a
// stored record repeats an id, the reader therefore overwrites the earlier phase and the phase
// count does not grow.
SoundPhase* SoundDesc_General_Engine::AddPhase(uint32_t id) {
  if (SoundPhase* present = GetPhase(id)) return present;
  mPhases.emplace_back();
  mPhases.back().mID = id;
  return &mPhases.back();
}

// Later phases move down by one index, so a caller that removes while looping must not step past
// the index it has just removed.
void SoundDesc_General_Engine::RemoveIndexedPhase(int32_t index) {
  if (index < 0 || index >= GetPhaseCount()) return;
  mPhases.erase(mPhases.begin() + index);
  if (mPhases.empty()) mPhases.shrink_to_fit();
}

// Phases are variations of one another when the low 24 bits of their ids agree; the top byte is
// ignored. For 0x30414B45 and 0x31414B45 the XOR is 0x01000000, which the mask turns into 0, so
// they match.
int32_t SoundDesc_General_Engine::GetPhaseVariationCount(uint32_t id) const {
  return static_cast<int32_t>(std::count_if(mPhases.begin(), mPhases.end(), [id](const SoundPhase& p) {
    return ((p.mID ^ id) & 0xFFFFFFu) == 0;
  }));
}

// Uses the same match as GetPhaseVariationCount, with n counted from 0 in storage order. The short
// circuit lets n drop only on a matching phase, so n = 1 skips one match and returns the second. A
// negative or too large n gives null.
SoundPhase* SoundDesc_General_Engine::GetPhaseVariationIndexed(uint32_t id, int32_t n) {
  for (SoundPhase& p : mPhases)
    if (((p.mID ^ id) & 0xFFFFFFu) == 0 && n-- == 0) return &p;
  return nullptr;
}

// ---------------------------------------------------------------- sound records

SoundDesc* SoundDesc::Find(uint32_t id) {
  // Id 0 means no sound. The list check lets callers ask before init or after release.
  if (id == 0 || gpSoundTypeList == nullptr) return nullptr;
  return dynamic_cast<SoundDesc*>(gpSoundTypeList->FindID(id));
}

SoundDesc_General_Engine* SoundDesc::GetGeneral() const {
  // Null for a record without an engine part, which is what Alloc_GE_Data leaves for subtypes
  // other than kGeneral.
  return dynamic_cast<SoundDesc_General_Engine*>(GetEnginePart());
}

SoundPhase* SoundDesc::FindPhase(uint32_t phase) const {
  SoundDesc_General_Engine* e = GetGeneral();
  if (e == nullptr) return nullptr;
  // The engine passes "any phase" as 0xFFFFFFFF, which names no phase.
  return phase == 0 || phase == kAnyPhase ? e->GetIndexedPhase(0) : e->GetPhase(phase);
}

// Refusal can come only from a group. A record of another subtype, a phase that is not found and a
// missing group list all count as playable.
bool SoundDesc::CanPlay(uint32_t phase) {
  SoundPhase* p = GetSubType() == kGeneral ? FindPhase(phase) : nullptr;
  if (!p) return true;
  return gpSoundGroupList ? gpSoundGroupList->CanPlay(p->mGroup) : true;
}

// Differs from CanPlay in its default: with no group list, or a group that cannot be found, the
// answer is no unless the phase carries kAlwaysQueueable.
bool SoundDesc::CanQueue(uint32_t phase) {
  SoundPhase* p = GetSubType() == kGeneral ? FindPhase(phase) : nullptr;
  if (!p || (p->mFlags & SoundPhase::kAlwaysQueueable)) return true;
  return gpSoundGroupList ? gpSoundGroupList->CanQueue(p->mGroup) : false;
}

int32_t SoundDesc_Engine_Unserialize(BLKHeaderEx* header, void* object, void*, uint32_t) {
  auto* record = static_cast<GameDescData*>(object);
  auto* part = dynamic_cast<SoundDesc_General_Engine*>(record->GetEnginePart());
  if (record->GetSubType() != kGeneral || !part) {
    WriteErrLog("Unknown Sound Subtype\r\n");
    return 1;
  }
  const int32_t version = header->GetVersion();
  // An unknown version is not an error: the part keeps its defaults and nothing is taken from the
  // stream.
  if (version < 1 || version > 3) return 0;
  ibstream& in = *header->In();
  int32_t flags = 0;
  uint32_t category = 0;
  int32_t count = 0;
  in.ReadLONG(&flags);
  in.ReadDWORD(&category);
  in.ReadLONG(&count);
  // One check covers the three reads above, and the part is not touched until they have succeeded.
  if (int32_t e = in.GetError()) return e;
  part->Flags(flags);
  part->Category(category);
  // Words stored per phase: 28 bytes in version 1, 56 in version 2 and 60 in version 3, which adds
  // the range.
  const int32_t words = version == 1 ? 7 : version == 2 ? 14 : 15;
  // Stops at the first phase that cannot be read: the count comes from the
  // file and may be anything.
  for (int32_t i = 0; i < count; ++i) {
    uint32_t w[15] = {};
    for (int32_t k = 0; k < words; ++k) in.ReadDWORD(&w[k]);
    // Checked before AddPhase, so a half-read phase is dropped while the phases before it stay in
    // the part.
    if (int32_t e = in.GetError()) return e;
    SoundPhase* p;
    if (version == 1) {
      // Version 1 stores neither a group nor up and down variations, so those fields keep what the
      // phase already holds.
      p = part->AddPhase(TranslatePhaseID_Ver1_Ver2(w[1]));
      p->mFlags = w[0];
      p->mWaveID = w[2];
      p->mVolume = static_cast<int32_t>(w[3]);
      p->mFrequency = static_cast<int32_t>(w[4]);
      p->mPan = static_cast<int32_t>(w[5]);
      p->mValue14 = static_cast<int32_t>(w[6]);
      continue;
    }
    p = part->AddPhase(w[1]);
    p->mFlags = w[0];
    p->mWaveID = w[2];
    p->mGroup = w[3];
    p->mVolume = static_cast<int32_t>(w[4]);
    p->mVolumeUp = static_cast<int32_t>(w[5]);
    p->mVolumeDown = static_cast<int32_t>(w[6]);
    p->mFrequency = static_cast<int32_t>(w[7]);
    p->mFrequencyUp = static_cast<int32_t>(w[8]);
    p->mFrequencyDown = static_cast<int32_t>(w[9]);
    p->mPan = static_cast<int32_t>(w[10]);
    // Pan is stored down first, then up, the reverse of volume and frequency. The writer keeps the
    // same order, so change both or neither.
    p->mPanDown = static_cast<int32_t>(w[11]);
    p->mPanUp = static_cast<int32_t>(w[12]);
    p->mValue14 = static_cast<int32_t>(w[13]);
    if (version == 3) {
      float range;
      static_assert(sizeof range == sizeof w[14]);
      // The word was read as an integer but holds the bits of a float; copying the bytes keeps
      // them, where a cast would convert the number.
      std::memcpy(&range, &w[14], sizeof range);
      p->mRange = range;
    }
  }
  return 0;
}

int32_t SoundDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* object) {
  auto* record = static_cast<GameDescData*>(object);
  auto* part = dynamic_cast<SoundDesc_General_Engine*>(record->GetEnginePart());
  if (record->GetSubType() != kGeneral || !part) return 0;
  obstream& out = *enclosing->Out();
  // The length field covers the two leading words only; readers go by the
  // phase count.
  BLKHeaderEx header(out, kTagPRIM, 8, 3, 0);
  // Writing uses version 3 whatever version the record was read from, so the loop below must give
  // the 15 words per phase that the reader expects.
  if (int32_t e = GameDesc_BeginPart(enclosing, header)) return e;
  out.WriteLONG(part->Flags());
  out.WriteDWORD(part->Category());
  out.WriteLONG(part->GetPhaseCount());
  for (const SoundPhase& p : part->mPhases) {
    out.WriteDWORD(p.mFlags);
    out.WriteDWORD(p.mID);
    out.WriteDWORD(p.mWaveID);
    out.WriteDWORD(p.mGroup);
    out.WriteLONG(p.mVolume);
    out.WriteLONG(p.mVolumeUp);
    out.WriteLONG(p.mVolumeDown);
    out.WriteLONG(p.mFrequency);
    out.WriteLONG(p.mFrequencyUp);
    out.WriteLONG(p.mFrequencyDown);
    out.WriteLONG(p.mPan);
    out.WriteLONG(p.mPanDown);
    out.WriteLONG(p.mPanUp);
    out.WriteLONG(p.mValue14);
    out.WriteFLOAT(p.mRange);
  }
  return out.GetError();
}

// ---------------------------------------------------------------- groups

GameDescSubPart* SoundGroupDesc_Engine::Copy() const {
  auto* copy = new SoundGroupDesc_Engine;
  copy->mMaxPlayCount = mMaxPlayCount;
  copy->mDelay = mDelay;
  copy->mFlags = mFlags;
  // The running state is copied along with the settings: a copy of a group with two sounds playing
  // also starts at two.
  copy->mLastPlay = mLastPlay;
  copy->mPlayCount = mPlayCount;
  copy->mPlayed = mPlayed;
  return copy;
}

// A group plays when its delay has passed since the last start and it is below its limit. With
// mDelay 500 and a start at tick 1000, tick 1400 is refused and tick 1500 accepted. A limit of 0
// refuses every play.
bool SoundGroupDesc_Engine::CanPlay() const {
  // A group never played has no last play to wait for.
  const bool rested = !mPlayed || static_cast<int32_t>(ZVMilliTick() - mLastPlay) >= mDelay;
  return rested && mPlayCount < mMaxPlayCount;
}

// Does not test the limit itself; ask CanPlay first. The delay runs from this start, not from the
// end of the sound.
void SoundGroupDesc_Engine::IncPlayCount() {
  mLastPlay = ZVMilliTick();
  mPlayed = true;
  ++mPlayCount;
}

void SoundGroupDesc_Engine::DecPlayCount() {
  // Stops at zero, since a negative count would let the group go over its limit later.
  if (mPlayCount > 0) --mPlayCount;
}

int32_t SoundGroupDesc_Engine::Unserialize(BLKHeaderEx* header, void* object, void*, uint32_t) {
  auto* record = static_cast<GameDescData*>(object);
  auto* part = dynamic_cast<SoundGroupDesc_Engine*>(record->GetEnginePart());
  if (record->GetSubType() != kGeneral || !part) {
    WriteErrLog("Unknown Sound Group Subtype\r\n");
    return 1;
  }
  const int32_t version = header->GetVersion();
  if (version != 1 && version != 2) return 0;
  ibstream& in = *header->In();
  in.ReadLONG(&part->mMaxPlayCount);
  in.ReadLONG(&part->mDelay);
  // Version 1 ends after the delay, so mFlags keeps its value there.
  if (version == 2) in.ReadLONG(&part->mFlags);
  return in.GetError();
}

int32_t SoundGroupDesc_Engine::Serialize(BLKHeaderEx* enclosing, void* object) {
  auto* record = static_cast<GameDescData*>(object);
  auto* part = dynamic_cast<SoundGroupDesc_Engine*>(record->GetEnginePart());
  if (record->GetSubType() != kGeneral || !part) return 0;
  obstream& out = *enclosing->Out();
  // The length 12 is the three 4-byte values written below; adding a field means raising both it
  // and the version.
  BLKHeaderEx header(out, kTagPRIM, 12, 2, 0);
  if (int32_t e = GameDesc_BeginPart(enclosing, header)) return e;
  out.WriteLONG(part->mMaxPlayCount);
  out.WriteLONG(part->mDelay);
  out.WriteLONG(part->mFlags);
  return out.GetError();
}

// ---------------------------------------------------------------- lists

GE_SoundDescList::GE_SoundDescList() {
  SetID(ZVMakeID("DSND"));
  // The tag has to match the one SoundDesc_Load passes, trailing space included.
  GameDesc_RegisterKind(ZVMakeID("SND "), ZVMakeID("DSND"), SoundDesc_Engine_Unserialize, SoundDesc_Engine_Serialize);
}

// Emptied here because virtual calls made from a base destructor no longer reach this class's
// overrides.
GE_SoundDescList::~GE_SoundDescList() { RemoveAll(); }

// Records must be SoundDesc objects, or the cast in SoundDesc::Find would give null for them.
GameDescData* GE_SoundDescList::AllocData(int32_t subType) {
  return AllocRecord<SoundDesc>(subType);
}

int32_t GE_SoundDescList::Alloc_GE_Data(GameDescData* record) {
  if (record->GetSubType() == kGeneral) record->SetEnginePart(new SoundDesc_General_Engine);
  return 0;
}

GE_SoundGroupDescList::GE_SoundGroupDescList() {
  SetID(ZVMakeID("DSDG"));
  GameDesc_RegisterKind(ZVMakeID("SNDG"), ZVMakeID("DSDG"), SoundGroupDesc_Engine::Unserialize, SoundGroupDesc_Engine::Serialize);
}

GE_SoundGroupDescList::~GE_SoundGroupDescList() { RemoveAll(); }

int32_t GE_SoundGroupDescList::Alloc_GE_Data(GameDescData* record) {
  if (record->GetSubType() == kGeneral) record->SetEnginePart(new SoundGroupDesc_Engine);
  return 0;
}

// Null covers both an unknown group and a group record without a general engine part; the four
// calls below treat the two alike.
SoundGroupDesc_Engine* GE_SoundGroupDescList::FindGroup(uint32_t group) const {
  GameDescData* record = FindID(group);
  return record ? dynamic_cast<SoundGroupDesc_Engine*>(record->GetEnginePart()) : nullptr;
}

bool GE_SoundGroupDescList::CanPlay(uint32_t group) {
  SoundGroupDesc_Engine* g = FindGroup(group);
  return g ? g->CanPlay() : true;
}

bool GE_SoundGroupDescList::CanQueue(uint32_t group) {
  SoundGroupDesc_Engine* g = FindGroup(group);
  return g ? g->CanQueue() : false;
}

void GE_SoundGroupDescList::IncPlayCount(uint32_t group) {
  if (SoundGroupDesc_Engine* g = FindGroup(group)) g->IncPlayCount();
}

void GE_SoundGroupDescList::DecPlayCount(uint32_t group) {
  if (SoundGroupDesc_Engine* g = FindGroup(group)) g->DecPlayCount();
}

GE_SoundPhaseIDDescList::GE_SoundPhaseIDDescList() {
  SetID(ZVMakeID("DSDP"));
  // Registered without a reader or writer, as these records have no engine part data.
  GameDesc_RegisterKind(ZVMakeID("SNDP"), ZVMakeID("DSDP"), nullptr, nullptr);
}

GE_SoundPhaseIDDescList::~GE_SoundPhaseIDDescList() { RemoveAll(); }

// ---------------------------------------------------------------- managers and loaders

int32_t GE_SoundPhaseIDDescManager_Init() { return GameDesc_MakeList(gpSoundPhaseIDList); }
int32_t GE_SoundGroupDescManager_Init() { return GameDesc_MakeList(gpSoundGroupList); }

int32_t GE_SoundDescManager_Init() {
  GE_LogManagerCall("GE_SoundDescManager_Init");
  // Stops at the first list that cannot be made; a list made before that stays until its own
  // release call.
  if (!GE_SoundPhaseIDDescManager_Init() || !GE_SoundGroupDescManager_Init()) return 0;
  return GameDesc_MakeList(gpSoundTypeList);
}

// Drops the sound list alone, although GE_SoundDescManager_Init makes three; the other two have
// their own release calls.
int32_t GE_SoundDescManager_Release() { return GameDesc_DropList(gpSoundTypeList); }
int32_t GE_SoundGroupDescManager_Release() { return GameDesc_DropList(gpSoundGroupList); }
int32_t GE_SoundPhaseIDDescManager_Release() { return GameDesc_DropList(gpSoundPhaseIDList); }

int32_t SoundPhaseID_Load() { return GameDesc_LoadKind(gpSoundPhaseIDList, ZVMakeID("SNDP")); }
int32_t SoundGroupDesc_Load() { return GameDesc_LoadKind(gpSoundGroupList, ZVMakeID("SNDG")); }

int32_t SoundDesc_Load() {
  // Both loads run before either result is tested, so a failure with the phase identifiers does
  // not keep the groups from loading.
  const bool phases = SoundPhaseID_Load() != 0;
  const bool groups = SoundGroupDesc_Load() != 0;
  if (!phases || !groups) {
    // When both have failed, the message names the phase identifiers.
    WriteErrLog("Sound %s not loaded: sounds not loaded\r\n", phases ? "groups" : "phase identifiers");
    return 1;
  }
  return GameDesc_LoadKind(gpSoundTypeList, ZVMakeID("SND "));
}
