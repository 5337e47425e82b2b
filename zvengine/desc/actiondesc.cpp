// Action, explosion, weapon, faction and movement descriptions.

#include "actiondesc.h"

#include "bstream.h"
#include "ge_managers.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "map_support.h"
#include "sounddesc.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvidstr.h"

// Holds the global lists of action, explosion, weapon, faction and movement descriptions and
// converts the engine parts of their records to and from streams. Constructing a list registers
// its kind; except for factions, that includes a reader and a writer, which receive the record as
// a void pointer and work on the part that Alloc_GE_Data attached. Readers and writers share a
// layout of little-endian words in a fixed, zero-padded block, followed for actions and weapons by
// a script call. Actions also choose and play sounds, while movements derive speeds and heights
// from their stored integers.
GE_ActionDescList* gpActionTypeList = nullptr;
GE_ExplosionDescList* gpExplosionTypeList = nullptr;
GE_WeaponDescList* gpWeaponTypeList = nullptr;
GE_FactionDescList* gpFactionTypeList = nullptr;
GE_MoveDescList* gpMoveTypeList = nullptr;

namespace {

constexpr uint32_t kTagPRIM = ZVMakeID("PRIM");
constexpr int32_t kStd = 1;  // the only subtype with an engine part
// What the action, explosion and weapon lists answer for a record they
// give no engine part.
constexpr int32_t kNoEnginePart = static_cast<int32_t>(0xC000000Eu);

// The void pointer must have been made from a GameDescData pointer, because the static_cast back
// cannot adjust or check it. The answer is null for another subtype, for a record without an
// engine part and for a part of a different class, so callers need just one test.
template <class Part>
Part* StdPart(void* record) {
  auto* r = static_cast<GameDescData*>(record);
  return r->GetSubType() == kStd ? dynamic_cast<Part*>(r->GetEnginePart()) : nullptr;
}

// Reads `n` little-endian words of a fixed part read in one piece.
template <size_t N>
int32_t ReadWords(ibstream& in, int32_t bytes, uint32_t (&words)[N]) {
  // The buffer limits `bytes` to 64 and N to 16. `bytes` may exceed 4 * N: the surplus is consumed
  // from the stream but not decoded, which leaves the stream at the end of the fixed part. On a
  // read error `words` stays unset, so callers must return before using it.
  uint8_t buffer[64] = {};
  if (int32_t e = in.Read(buffer, bytes)) return e;
  for (size_t i = 0; i < N; ++i) words[i] = ZVGetLE32(buffer + 4 * i);
  return 0;
}

// Writes the "PRIM" header with the length of the fixed part, the words
// and zero bytes up to that length.
template <size_t N>
int32_t WriteFixed(BLKHeaderEx* enclosing, int32_t version, int32_t bytes, const uint32_t (&words)[N]) {
  obstream& out = *enclosing->Out();
  BLKHeaderEx header(out, kTagPRIM, bytes, version, 0);
  if (int32_t e = GameDesc_BeginPart(enclosing, header)) return e;
  // The same limits hold as in ReadWords: at most 64 bytes and 16 words. `bytes` must also be at
  // least 4 * N, or the last words would be cut off.
  uint8_t buffer[64] = {};
  for (size_t i = 0; i < N; ++i) ZVPutLE32(buffer + 4 * i, words[i]);
  return out.Write(buffer, bytes);
}

// An integer as 16.16 (the 16-bit shift of the fixed-point type).
zvFixed Fix(int32_t v) { return zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(v) << 16)); }

int32_t AsInt(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t AsWord(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace

// ---------------------------------------------------------------- actions

ActionDesc_Std_Engine* ActionDesc::GetStd() const {
  return GetSubType() == kStd ? dynamic_cast<ActionDesc_Std_Engine*>(GetEnginePart()) : nullptr;
}

// An ID of all ones means that the action names no image of its own and takes the list's default.
// 0 is returned for a record without a standard part, and also when the default is wanted while no
// action list exists.
uint32_t ActionDesc::GetCompletionIMAGID() const {
  const ActionDesc_Std_Engine* e = GetStd();
  if (!e) return 0;
  if (e->mCompletionIMAGID == 0xFFFFFFFFu) return gpActionTypeList ? gpActionTypeList->GetDefaultCompletionIMAGSetID() : 0;
  return e->mCompletionIMAGID;
}

// Plays the action's sound through the unit. The sound starts as the action's own ID, and an
// override that the unit's description holds for this action replaces it. Returns 1 if the unit
// played something, otherwise 0.
int32_t ActionDesc::PlaySnd(GenUnit* unit, uint32_t phase) {
  const ActionDesc_Std_Engine* e = GetStd();
  if (!e || !unit) return 0;
  int32_t sound = static_cast<int32_t>(e->mSoundID);
  if (const CommonUnitDesc_Engine* desc = unit->GetEngineDescPtr()) desc->mSoundOverrides.Find(GetID(), &sound);
  return unit->PlaySnd(phase, static_cast<uint32_t>(sound), 0.0f) ? 1 : 0;
}

// Plays the sound for a unit description, with no unit present. An override for this action comes
// first, then the action's own sound, then the description's default sound. The default is reached
// only if there is no override and the action's sound is 0, so an override of 0 still keeps the
// default out.
int32_t ActionDesc::PlaySnd(GameDescData* unitDesc, uint32_t phase) {
  const ActionDesc_Std_Engine* e = GetStd();
  if (!e) return 0;
  uint32_t sound = e->mSoundID;
  GameDescSubPart* part = unitDesc ? unitDesc->GetEnginePart() : nullptr;
  if (const CommonUnitDesc_Engine* desc = part ? part->AsUnitPart() : nullptr) {
    int32_t override = 0;
    if (desc->mSoundOverrides.Find(GetID(), &override))
      sound = static_cast<uint32_t>(override);
    else if (sound == 0)
      sound = desc->mDefaultSoundID;
  }
  // The ID is resolved to a description here because there is no unit to do the playing. An ID
  // without a description ends in 0, as does a sound the manager cannot create.
  SoundDesc* soundDesc = SoundDesc::Find(sound);
  if (!soundDesc) return 0;
  if (phase == 0) phase = 0xFFFFFFFFu;  // any phase
  GE_Sound* made = GE_SoundManager::Instance()->Create(soundDesc, phase, nullptr, 0.0f, false, 0);
  if (!made) return 0;
  made->Play(nullptr, 0.0f, false);
  made->Release();  // plays to its end on its own
  return 1;
}

int32_t ActionDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t) {
  auto* e = StdPart<ActionDesc_Std_Engine>(record);
  // Another version or a missing standard part counts as success: nothing is read and the part
  // keeps the values it already had.
  if (!e || header->GetVersion() != 1) return 0;
  // The 14 words fill 56 of the 64 bytes. All 64 must still be read, since the script call begins
  // right after them.
  uint32_t w[14];
  if (int32_t err = ReadWords(*header->In(), 64, w)) return err;
  e->mValue1 = AsInt(w[0]);
  e->mIMAGID = w[1];
  e->mSoundID = w[2];
  e->mMissileID = w[3];
  e->mEffectorID = w[4];
  e->mValue6 = AsInt(w[5]);
  e->mMinDistance = AsInt(w[6]);
  e->mMaxDistance = AsInt(w[7]);
  e->mValue9 = AsInt(w[8]);
  e->mRate = AsInt(w[9]);
  e->mStartPhase = w[10];
  e->mEffectPhase = w[11];
  e->mValue13 = AsInt(w[12]);
  e->mCompletionIMAGID = w[13];
  return e->mScriptCall.Unserialize(*header->In());
}

int32_t ActionDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record) {
  const auto* e = StdPart<ActionDesc_Std_Engine>(record);
  if (!e) return 0;
  // A field is identified by its position alone, so this order has to match the indices used in
  // ActionDesc_Engine_Unserialize. A change on one side needs the same change on the other.
  const uint32_t w[14] = {AsWord(e->mValue1), e->mIMAGID,          e->mSoundID,           e->mMissileID,
                          e->mEffectorID,     AsWord(e->mValue6),  AsWord(e->mMinDistance), AsWord(e->mMaxDistance),
                          AsWord(e->mValue9), AsWord(e->mRate),    e->mStartPhase,        e->mEffectPhase,
                          AsWord(e->mValue13), e->mCompletionIMAGID};
  if (int32_t err = WriteFixed(enclosing, 1, 64, w)) return err;
  return e->mScriptCall.Serialize(*enclosing->Out());
}

GE_ActionDescList::GE_ActionDescList() {
  SetID(ZVMakeID("DACT"));
  GameDesc_RegisterKind(ZVMakeID("ACTN"), ZVMakeID("DACT"), ActionDesc_Engine_Unserialize, ActionDesc_Engine_Serialize);
}

// Records are removed here and not left to a base destructor, because virtual calls made during
// RemoveAll still reach this class at this point.
GE_ActionDescList::~GE_ActionDescList() { RemoveAll(); }

// The records must be real ActionDesc objects, since the sound and completion image methods belong
// to that class and not to the engine part.
GameDescData* GE_ActionDescList::AllocData(int32_t subType) {
  return AllocRecord<ActionDesc>(subType);
}

// Only subtype 1 gets a part. Any other record keeps none, which GetStd and StdPart then report as
// null, so its reader and writer do nothing.
int32_t GE_ActionDescList::Alloc_GE_Data(GameDescData* record) {
  if (record->GetSubType() != kStd) return kNoEnginePart;
  record->SetEnginePart(new ActionDesc_Std_Engine);
  return 0;
}

// ---------------------------------------------------------------- explosions and weapons

int32_t ExplosionDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t) {
  auto* e = StdPart<ExplosionDesc_Std_Engine>(record);
  if (!e || header->GetVersion() != 1) return 0;
  // Three words use 12 of the 24 bytes; the other 12 are read and dropped here and written as
  // zeros by the serializer.
  uint32_t w[3];
  if (int32_t err = ReadWords(*header->In(), 24, w)) return err;
  for (int i = 0; i < 3; ++i) e->mValues[i] = AsInt(w[i]);
  return 0;
}

int32_t ExplosionDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record) {
  const auto* e = StdPart<ExplosionDesc_Std_Engine>(record);
  if (!e) return 0;
  const uint32_t w[3] = {AsWord(e->mValues[0]), AsWord(e->mValues[1]), AsWord(e->mValues[2])};
  return WriteFixed(enclosing, 1, 24, w);
}

int32_t WeaponDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t) {
  auto* e = StdPart<WeaponDesc_Std_Engine>(record);
  if (!e || header->GetVersion() != 1) return 0;
  // Two words use 8 of the 32 bytes. The remaining 24 are skipped by the same read, so that the
  // script call is read from its proper start.
  uint32_t w[2];
  if (int32_t err = ReadWords(*header->In(), 32, w)) return err;
  e->mValues[0] = AsInt(w[0]);
  e->mValues[1] = AsInt(w[1]);
  return e->mScriptCall.Unserialize(*header->In());
}

int32_t WeaponDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record) {
  const auto* e = StdPart<WeaponDesc_Std_Engine>(record);
  if (!e) return 0;
  const uint32_t w[2] = {AsWord(e->mValues[0]), AsWord(e->mValues[1])};
  if (int32_t err = WriteFixed(enclosing, 1, 32, w)) return err;
  return e->mScriptCall.Serialize(*enclosing->Out());
}

GE_ExplosionDescList::GE_ExplosionDescList() {
  SetID(ZVMakeID("DEXP"));
  GameDesc_RegisterKind(ZVMakeID("EXPL"), ZVMakeID("DEXP"), ExplosionDesc_Engine_Unserialize,
                        ExplosionDesc_Engine_Serialize);
}

GE_ExplosionDescList::~GE_ExplosionDescList() { RemoveAll(); }

int32_t GE_ExplosionDescList::Alloc_GE_Data(GameDescData* record) {
  if (record->GetSubType() != kStd) return kNoEnginePart;
  record->SetEnginePart(new ExplosionDesc_Std_Engine);
  return 0;
}

GE_WeaponDescList::GE_WeaponDescList() {
  SetID(ZVMakeID("DWEP"));
  GameDesc_RegisterKind(ZVMakeID("WEAP"), ZVMakeID("DWEP"), WeaponDesc_Engine_Unserialize, WeaponDesc_Engine_Serialize);
}

GE_WeaponDescList::~GE_WeaponDescList() { RemoveAll(); }

int32_t GE_WeaponDescList::Alloc_GE_Data(GameDescData* record) {
  if (record->GetSubType() != kStd) return kNoEnginePart;
  record->SetEnginePart(new WeaponDesc_Std_Engine);
  return 0;
}

GE_FactionDescList::GE_FactionDescList() {
  SetID(ZVMakeID("DFCT"));
  // Factions register no reader or writer, as this list attaches no engine part that would need
  // one.
  GameDesc_RegisterKind(ZVMakeID("FACT"), ZVMakeID("DFCT"), nullptr, nullptr);
}

GE_FactionDescList::~GE_FactionDescList() { RemoveAll(); }

// ---------------------------------------------------------------- movements

void MovementDesc_Linear_Engine::UpdateCalculatedData() {
  // A rate of 0 would divide by zero: such a movement moves and turns nothing.
  if (mMoveRate == 0 || mTurnRate == 0)
    WriteErrLog("Movement with a %s rate of 0: no %s\r\n", mMoveRate == 0 ? "move" : "turn",
                mMoveRate == 0 ? "speed" : "turn speed");
  // Speed is the converted step distance divided by the move rate, in fixed point so that
  // fractions survive. The turn speed works alike: a turn value of 90 at a turn rate of 4 gives
  // 22.5, where integer division would give 22.
  mSpeed = mMoveRate == 0 ? zvFixed::FromRaw(0)
                          : Map::World2DToWorld_Static(mStepDistance) / Fix(mMoveRate);
  mTurnSpeed = mTurnRate == 0 ? zvFixed::FromRaw(0) : Fix(mTurnValue) / Fix(mTurnRate);
  mMinHeight = Map::World2DToWorld_Static(mStoredMinHeight);
  mHeightOffset = Map::World2DToWorld_Static(mStoredHeightOffset);
}

// Unlike the other readers, this one logs the record and returns 1 if the subtype or part is not
// the standard one. Alloc_GE_Data accepts such a record without complaint, so the problem first
// shows here.
int32_t MoveDesc_Engine_Unserialize(BLKHeaderEx* header, void* object, void*, uint32_t) {
  auto* record = static_cast<GameDescData*>(object);
  auto* e = dynamic_cast<MovementDesc_Linear_Engine*>(record->GetEnginePart());
  if (record->GetSubType() != kStd || !e) {
    char id[16];
    WriteErrLog("Unknown Movement Subtype (%s)\r\n", ZVIDToStr(record->GetID(), id));
    return 1;
  }
  const int32_t version = header->GetVersion();
  if (version != 1 && version != 2) return 0;
  uint32_t w[9] = {};
  // Version 1 has the longer block, 64 bytes, but only its first four words are used. Version 2
  // has 52 bytes, of which nine words take 36. The lengths must not be swapped, or the stream
  // would stop at the wrong place.
  if (version == 1) {
    uint32_t first[4];
    if (int32_t err = ReadWords(*header->In(), 64, first)) return err;
    for (int i = 0; i < 4; ++i) w[i] = first[i];
  } else if (int32_t err = ReadWords(*header->In(), 52, w)) {
    return err;
  }
  e->mTurnRate = AsInt(w[0]);
  e->mTurnValue = AsInt(w[1]);
  e->mMoveRate = AsInt(w[2]);
  e->mStepDistance = AsInt(w[3]);
  // For version 1 these fields are left as the engine part had them, not overwritten with the
  // zeros in `w`.
  if (version == 2) {
    e->mPathValue = AsInt(w[4]);
    e->mValue6 = AsInt(w[5]);
    e->mStoredMinHeight = AsInt(w[6]);
    e->mFlags = w[7];  // the flags come before the height offset
    e->mStoredHeightOffset = AsInt(w[8]);
  }
  // Speeds and world heights are not stored in the stream, so they must be worked out after the
  // last stored field is set. Code that changes those fields later has to call this again.
  e->UpdateCalculatedData();
  return 0;
}

int32_t MoveDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record) {
  const auto* e = StdPart<MovementDesc_Linear_Engine>(record);
  if (!e) return 0;
  const uint32_t w[9] = {AsWord(e->mTurnRate),        AsWord(e->mTurnValue),    AsWord(e->mMoveRate),
                         AsWord(e->mStepDistance),    AsWord(e->mPathValue),    AsWord(e->mValue6),
                         AsWord(e->mStoredMinHeight), e->mFlags,                AsWord(e->mStoredHeightOffset)};
  // Writing always uses version 2, so a record read as version 1 is saved in the newer layout with
  // all nine words.
  return WriteFixed(enclosing, 2, 52, w);
}

GE_MoveDescList::GE_MoveDescList() {
  SetID(ZVMakeID("DMOV"));
  GameDesc_RegisterKind(ZVMakeID("MOVE"), ZVMakeID("DMOV"), MoveDesc_Engine_Unserialize, MoveDesc_Engine_Serialize);
}

GE_MoveDescList::~GE_MoveDescList() { RemoveAll(); }

int32_t GE_MoveDescList::Alloc_GE_Data(GameDescData* record) {
  // Other subtypes are accepted with 0 and simply get no part, where the action, explosion and
  // weapon lists answer kNoEnginePart.
  if (record->GetSubType() == kStd) record->SetEnginePart(new MovementDesc_Linear_Engine);
  return 0;
}

// ---------------------------------------------------------------- managers and loaders

int32_t GE_ActionDescManager_Init() {
  GE_LogManagerCall("GE_ActionDescManager_Init");
  return GameDesc_MakeList(gpActionTypeList);
}
int32_t GE_ExplosionDescManager_Init() {
  GE_LogManagerCall("GE_ExplosionDescManager_Init");
  return GameDesc_MakeList(gpExplosionTypeList);
}
int32_t GE_WeaponDescManager_Init() {
  GE_LogManagerCall("GE_WeaponDescManager_Init");
  return GameDesc_MakeList(gpWeaponTypeList);
}
int32_t GE_FactionDescManager_Init() {
  GE_LogManagerCall("GE_FactionDescManager_Init");
  return GameDesc_MakeList(gpFactionTypeList);
}
int32_t GE_MoveDescManager_Init() {
  GE_LogManagerCall("GE_MoveDescManager_Init");
  return GameDesc_MakeList(gpMoveTypeList);
}

int32_t GE_ActionDescManager_Release() { return GameDesc_DropList(gpActionTypeList); }
int32_t GE_ExplosionDescManager_Release() { return GameDesc_DropList(gpExplosionTypeList); }
int32_t GE_WeaponDescManager_Release() { return GameDesc_DropList(gpWeaponTypeList); }
int32_t GE_FactionDescManager_Release() { return GameDesc_DropList(gpFactionTypeList); }
int32_t GE_MoveDescManager_Release() { return GameDesc_DropList(gpMoveTypeList); }

// The loaders depend on the kinds registered by the list constructors, so the lists have to be
// made first.
int32_t ActionDesc_Load() { return GameDesc_LoadKind(gpActionTypeList, ZVMakeID("ACTN")); }
int32_t ExplosionDesc_Load() { return GameDesc_LoadKind(gpExplosionTypeList, ZVMakeID("EXPL")); }
int32_t WeaponDesc_Load() { return GameDesc_LoadKind(gpWeaponTypeList, ZVMakeID("WEAP")); }
int32_t FactionDesc_Load() { return GameDesc_LoadKind(gpFactionTypeList, ZVMakeID("FACT")); }
int32_t MoveDesc_Load() { return GameDesc_LoadKind(gpMoveTypeList, ZVMakeID("MOVE")); }
