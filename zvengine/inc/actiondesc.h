#pragma once
// The small description kinds that unit descriptions link to and orders
// read: actions (image set, sounds, rate, missile or effector, script call
// and completion image), explosions and weapons (linked into unit slots),
// factions (name-only records) and movements (speeds, turn rates, heights).
// Each is a description list with its own tag and an older one still
// read, and an engine part for subtype 1 (factions have none).
//
// Stored "PRIM" records (version 1; movements version 2, 1 read too), all
// 32-bit little-endian; the header's length covers the fixed part only,
// an action's and a weapon's script call following inside the sub-block:
//   action    56 bytes of fields 1-14, 8 zero bytes, script call   (64)
//   explosion three values, 12 zero bytes                          (24)
//   weapon    two values, 24 zero bytes, script call               (32)
//   movement  turn rate, turn value, move rate, step distance, path value,
//             value 6, minimum height, flags, height offset, 16 zero
//             bytes (52); version 1 has the first four in 64 bytes
//
// Lists live in their globals from the engine's start-up to the end of
// the static game data; the game's logic thread only.

#include <cstdint>

#include "gamedesc.h"
#include "scriptcallentry.h"
#include "zvfixedlp.h"

class GenUnit;

// ---- actions

class ActionDesc_Std_Engine : public GameDescSubPart {
 public:
  GameDescSubPart* Copy() const override { return new ActionDesc_Std_Engine(*this); }

  int32_t mValue1 = 0;
  uint32_t mIMAGID = 0;      // the image set shown while acting
  uint32_t mSoundID = 0;     // the sound description of the action
  uint32_t mMissileID = 0;   // unit description of the missile fired
  uint32_t mEffectorID = 0;  // unit description of the effector attached
  int32_t mValue6 = 0;
  int32_t mMinDistance = 0;  // world units, of the follow order that acts
  int32_t mMaxDistance = 0;
  int32_t mValue9 = 0;
  int32_t mRate = 0;  // ticks per action step
  uint32_t mStartPhase = 0;   // sound phase when the action is given
  uint32_t mEffectPhase = 0;  // sound phase when it takes effect
  int32_t mValue13 = 0;
  uint32_t mCompletionIMAGID = 0;  // 0xFFFFFFFF: the list's default
  ScriptCallEntry mScriptCall;     // run when the action takes effect
};

class ActionDesc : public GameDescData {
 public:
  using GameDescData::GameDescData;
  ActionDesc() = default;
  ActionDesc(const ActionDesc& other) : GameDescData(other) {}
  GameDescData* Copy() const override { return new ActionDesc(*this); }

  // The engine part of a subtype 1 record, else null.
  ActionDesc_Std_Engine* GetStd() const;
  // The completion image set; the list's default for 0xFFFFFFFF; 0 for
  // other subtypes.
  uint32_t GetCompletionIMAGID() const;
  // The unit plays the action's sound (or its description's override) at
  // the phase: the unit's PlaySnd result; 0 for other subtypes.
  int32_t PlaySnd(GenUnit* unit, uint32_t phase);
  // Plays the sound for a unit description (null: none) without a
  // position and lets it play out: 1 when a sound started.
  int32_t PlaySnd(GameDescData* unitDesc, uint32_t phase);
};

class GE_ActionDescList : public GameDescList {
 public:
  GE_ActionDescList();
  ~GE_ActionDescList() override;
  GameDescData* AllocData(int32_t subType) override;
  int32_t Alloc_GE_Data(GameDescData* record) override;

  virtual uint32_t GetDefaultCompletionIMAGSetID() const { return mDefaultCompletion; }
  virtual void SetDefaultCompletionIMAGSetID(uint32_t id) { mDefaultCompletion = id; }

 private:
  uint32_t mDefaultCompletion = 0;
};

// ---- explosions and weapons

class ExplosionDesc_Std_Engine : public GameDescSubPart {
 public:
  GameDescSubPart* Copy() const override { return new ExplosionDesc_Std_Engine(*this); }
  int32_t mValues[3] = {};
};

class WeaponDesc_Std_Engine : public GameDescSubPart {
 public:
  GameDescSubPart* Copy() const override { return new WeaponDesc_Std_Engine(*this); }
  int32_t mValues[2] = {};
  ScriptCallEntry mScriptCall;
};

class GE_ExplosionDescList : public GameDescList {
 public:
  GE_ExplosionDescList();
  ~GE_ExplosionDescList() override;
  int32_t Alloc_GE_Data(GameDescData* record) override;
};

class GE_WeaponDescList : public GameDescList {
 public:
  GE_WeaponDescList();
  ~GE_WeaponDescList() override;
  int32_t Alloc_GE_Data(GameDescData* record) override;
};

// ---- factions: names only

class GE_FactionDescList : public GameDescList {
 public:
  GE_FactionDescList();
  ~GE_FactionDescList() override;
};

// ---- movements

class MovementDesc_Linear_Engine : public GameDescSubPart {
 public:
  GameDescSubPart* Copy() const override { return new MovementDesc_Linear_Engine(*this); }
  // Speed, turn speed and the heights in cell units from the stored
  // fields; a rate of 0 gives 0 (logged).
  void UpdateCalculatedData() override;

  // ---- stored
  int32_t mTurnRate = 0;      // ticks per turn step
  int32_t mTurnValue = 0;     // direction steps per turn step
  int32_t mMoveRate = 0;      // ticks per move step
  int32_t mStepDistance = 0;  // world units (32 per cell) per move step
  int32_t mPathValue = 0;     // / 16: the path finder's turn depth
  int32_t mValue6 = 0;
  int32_t mStoredMinHeight = 0;     // world units
  int32_t mStoredHeightOffset = 0;  // world units
  uint32_t mFlags = 0;
  // ---- computed, 16.16 in cell units
  zvFixed mSpeed = zvFixed::FromRaw(0);
  zvFixed mTurnSpeed = zvFixed::FromRaw(0);
  zvFixed mMinHeight = zvFixed::FromRaw(0);     // movement type 4
  zvFixed mHeightOffset = zvFixed::FromRaw(0);  // movement type 4
};

class GE_MoveDescList : public GameDescList {
 public:
  GE_MoveDescList();
  ~GE_MoveDescList() override;
  int32_t Alloc_GE_Data(GameDescData* record) override;
};

extern GE_ActionDescList* gpActionTypeList;
extern GE_ExplosionDescList* gpExplosionTypeList;
extern GE_WeaponDescList* gpWeaponTypeList;
extern GE_FactionDescList* gpFactionTypeList;
extern GE_MoveDescList* gpMoveTypeList;

// Engine-part readers (sub-block header, record) and writers (enclosing
// header, record); a writer writes only for subtype 1.
int32_t ActionDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t ActionDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record);
int32_t ExplosionDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t ExplosionDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record);
int32_t WeaponDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t WeaponDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record);
int32_t MoveDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t MoveDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record);

// Managers (1), releases (1) and loaders (1 when the kind's own tag
// loaded).
int32_t GE_ActionDescManager_Init();
int32_t GE_ExplosionDescManager_Init();
int32_t GE_WeaponDescManager_Init();
int32_t GE_FactionDescManager_Init();
int32_t GE_MoveDescManager_Init();
int32_t GE_ActionDescManager_Release();
int32_t GE_ExplosionDescManager_Release();
int32_t GE_WeaponDescManager_Release();
int32_t GE_FactionDescManager_Release();
int32_t GE_MoveDescManager_Release();
int32_t ActionDesc_Load();
int32_t ExplosionDesc_Load();
int32_t WeaponDesc_Load();
int32_t FactionDesc_Load();
int32_t MoveDesc_Load();
