#pragma once
// Game descriptions as the engine reads them: the records (GameDescData)
// with their engine parts, and the lists that map a four-character
// description identifier to its record (units, sounds, actions, terrain,
// movement ...). The stored description format is read elsewhere; here the
// records are filled in memory by whoever makes them (the data reader, the
// tests' builders).
//
// Engine parts: CommonUnitDesc_Engine for units (UnitDesc_Engine adds the
// movement and weapon entries; OverlayDesc_Engine and
// ParticleSystemDesc_Engine a default hot spot), MovementDesc_Linear_Engine
// for movement, SoundDesc_General_Engine for sounds, TerrainDesc_Engine for
// terrain. A record that is itself the description kind (ActionDesc,
// SoundDesc) derives from GameDescData.
//
// Ownership: a record owns its engine part; a list owns its records; the
// global lists are made by the GE_*DescManager_Init functions and deleted by
// GE_DescManagers_Release. The game part is never owned. The game's logic
// thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "gm/gmVec3.h"
#include "scriptcallentry.h"
#include "zv3dparticles.h"
#include "zvfixedlp.h"
#include "zvimageset.h"
#include "zvlib.h"
#include "zvpoint.h"
#include "zvrect.h"
#include "zvstring.h"

class FlagBitmap;
class ParticleSystemDesc_Engine;
struct CommonUnitDesc_Engine;

// The base of every engine part.
class GameDescEngine {
 public:
  GameDescEngine() = default;
  virtual ~GameDescEngine() = default;
  GameDescEngine(const GameDescEngine&) = delete;
  GameDescEngine& operator=(const GameDescEngine&) = delete;
  // The part as a unit part, null for any other: units ask for it every
  // tick, and a virtual call costs a fraction of a dynamic_cast.
  virtual CommonUnitDesc_Engine* AsUnitPart() { return nullptr; }
};

// Unit description subtypes.
enum : int32_t {
  GEDESC_PROJECTILE = 1,
  GEDESC_UNIT = 2,
  GEDESC_UNIT_ALT = 3,
  GEDESC_OVERLAY = 4,
  GEDESC_PARTICLE_SYSTEM = 5,
  GEDESC_COMMAND_UNIT = 6,
};

class GameDescData {
 public:
  GameDescData() = default;
  GameDescData(uint32_t id, int32_t subType, const char* shortName) : mID(id), mSubType(subType), mShortName(shortName) {}
  virtual ~GameDescData() = default;
  GameDescData(const GameDescData&) = delete;
  GameDescData& operator=(const GameDescData&) = delete;

  uint32_t GetID() const { return mID; }
  int32_t GetSubType() const { return mSubType; }
  const ZVString& GetShortNameString() const { return mShortName; }
  // Copies the short name (8-bit, zero-ended) into the buffer, which must
  // hold it, and returns its length.
  int32_t GetShortName(char* buffer) const;
  GameDescEngine* GetEnginePart() const { return mpEngine.get(); }
  // Takes the part (the previous one is deleted).
  void SetEnginePart(GameDescEngine* part) { mpEngine.reset(part); }

  uint32_t mID = 0;
  int32_t mSubType = 0;
  ZVString mShortName;
  std::unique_ptr<GameDescEngine> mpEngine;
  void* mpUser = nullptr;  // the game part, not owned
  // The particle-system description; null for other kinds of unit. Points
  // into the engine part of a subtype 5 record.
  ParticleSystemDesc_Engine* mpParticleSystemDesc = nullptr;
};

// ---- unit descriptions

// The engine part of every unit description.
struct CommonUnitDesc_Engine : public GameDescEngine {
  // Engine flags.
  static constexpr uint32_t IsStatic = 0x1;
  static constexpr uint32_t IsDirectionless = 0x4;
  static constexpr uint32_t NeverOnPathGrid = 0x8;
  static constexpr uint32_t IgnorePlayerColors = 0x400;
  static constexpr uint32_t LocalOnlyID = 0x800;
  static constexpr uint32_t NotVisibleInIsoGameView = 0x1000;
  static constexpr uint32_t HiddenOnOverhead = 0x2000;
  static constexpr uint32_t SeenOnlyByOwner = 0x8000;
  static constexpr uint32_t NoScriptAgent = 0x10000;  // particle systems
  static constexpr uint32_t FootprintVisibility = 0x20000;
  static constexpr uint32_t NoRandomTargetingOnDestination = 0x40000;

  // Bits of mValid: which footprint items are up to date. An item whose
  // bit is clear is recomputed when next asked for.
  static constexpr uint32_t kFootprintPolyBitmapValid = 0x1;
  static constexpr uint32_t kFootprintPolyValid = 0x2;
  static constexpr uint32_t kFootprintRectValid = 0x4;
  static constexpr uint32_t kDestinationPolyValid = 0x10;

  CommonUnitDesc_Engine() = default;
  ~CommonUnitDesc_Engine() override;
  CommonUnitDesc_Engine* AsUnitPart() override { return this; }

  // ---- footprints, computed on first use from the image mImageID through
  // FootprintRectManager::Instance() (image set 8, direction 0; point kind
  // 0 for the footprint, 1 for destinations) and kept until the part goes.
  // World units (32 per cell) relative to the unit's position: the
  // polygon's bounds when it has points, else the image's rectangle (kept
  // as it was when the image is missing).
  ZVLRect GetFootprintRect();
  // The footprint rectangle in path cells (16 world units), rounded outward.
  ZVLRect GetFootprintPathGridRect();
  // Empty, or at least 3 points as the image gives them.
  const ZVImagePointArray& GetFootprintPoly();
  // The polygon's path cells; none for an empty polygon.
  const FlagBitmap* GetFootprintPolyBitmap();
  // A directionless description has one destination polygon per direction
  // of its image: an index outside them is a fatal check. Any other has one,
  // answered for every index.
  const ZVImagePointArray& GetDestinationPoly(int32_t index);
  int32_t GetDestinationPolyCount();

  // Each recomputes its items whatever the valid bits say.
  void RecalcFootprintRect();
  void RecalcFootprintPoly();
  void RecalcFootprintPolyBitmap();
  void RecalcDestinationPoly();

  bool FootprintPolyBitmapValid() const { return (mValid & kFootprintPolyBitmapValid) != 0; }
  void FootprintPolyBitmapValid(bool on) { SetValid(kFootprintPolyBitmapValid, on); }
  bool FootprintPolyValid() const { return (mValid & kFootprintPolyValid) != 0; }
  void FootprintPolyValid(bool on) { SetValid(kFootprintPolyValid, on); }
  bool FootprintRectValid() const { return (mValid & kFootprintRectValid) != 0; }
  void FootprintRectValid(bool on) { SetValid(kFootprintRectValid, on); }
  bool DestinationPolyValid() const { return (mValid & kDestinationPolyValid) != 0; }
  void DestinationPolyValid(bool on) { SetValid(kDestinationPolyValid, on); }

  // Sets both rectangles and marks them valid, leaving the image out (the
  // tests' way to give a unit a footprint without an image).
  void SetFootprint(const ZVLRect& world, const ZVLRect& pathCells);

  uint32_t mImageID = 0;
  uint32_t mEngineFlags = 0;
  uint32_t mValid = 0;
  ZVLRect mFootprintRect;          // world units, relative to the unit's position
  ZVLRect mFootprintPathGridRect;  // path-grid cells, relative to the unit's cell
  ZVImagePointArray mFootprintPoly;
  FlagBitmap* mpFootprintBitmap = nullptr;  // owned
  int32_t mDestinationPolyCount = 0;
  ZVImagePointArray* mpDestinationPolys = nullptr;  // owned, new[] of the count
  uint32_t mDefaultSoundID = 0;
  ScriptCallEntry mCleanup;  // run when the unit's effects are cleaned up

 private:
  void SetValid(uint32_t bit, bool on) { mValid = on ? (mValid | bit) : (mValid & ~bit); }
};

// A movement or weapon entry of a unit description: its type (movement) or
// identifier (weapon) and the linked description (not owned).
struct GEDescLink {
  uint32_t mID = 0;
  GameDescData* mpDesc = nullptr;
};

// Units (subtypes 2, 3, 6) and projectiles (1).
struct UnitDesc_Engine : public CommonUnitDesc_Engine {
  GEDescLink mMovement[8];
  GEDescLink mWeapons[2];
};

struct OverlayDesc_Engine : public CommonUnitDesc_Engine {
  uint32_t mDefaultHotSpot = 0;
};

// The particle-system description of a unit description (subtype 5).
class ParticleSystemDesc_Engine : public CommonUnitDesc_Engine {
 public:
  // No particles; the default properties.
  ParticleSystemDesc_Engine();

  uint32_t mDefaultHotSpot = 0;
  int32_t mInitialParticleCount = 0;  // spawned at the system's first update
  int32_t mMaxParticleCount = 0;      // the slots a system is made with
  ZV3D_PS_Properties_t mProperties;   // taken over by the system as it is
};

// ---- movement

struct MovementDesc_Linear_Engine : public GameDescEngine {
  int32_t mTurnRate = 0;
  int32_t mMoveRate = 0;
  zvFixed mMinHeight = zvFixed::FromRaw(0);     // movement type 4
  zvFixed mHeightOffset = zvFixed::FromRaw(0);  // movement type 4
};

// ---- actions

class ActionDesc : public GameDescData {
 public:
  using GameDescData::GameDescData;
  uint32_t GetCompletionIMAGID() const { return mCompletionIMAGID; }

  uint32_t mIMAGID = 0;  // the image set the action shows
  int32_t mRate = 0;
  uint32_t mCompletionIMAGID = 0;  // 0: none
};

// ---- sounds

struct SoundPhase {
  static constexpr uint32_t kStreamed = 0x1;
  static constexpr uint32_t kVolume = 0x2;
  static constexpr uint32_t kFrequency = 0x4;
  static constexpr uint32_t kPan = 0x8;
  static constexpr uint32_t kLoop = 0x10;
  static constexpr uint32_t kAlwaysQueueable = 0x40;

  uint32_t mFlags = 0;
  uint32_t mID = 0;
  uint32_t mWaveID = 0;
  uint32_t mGroup = 0;
  int32_t mVolume = 0;
  int32_t mFrequency = 0;
  int32_t mPan = 0;
  float mRange = 0.0f;
  int32_t mFrequencyVariation = 0;
  int32_t mVolumeVariation = 0;
  int32_t mPanVariation = 0;
};

struct SoundDesc_General_Engine : public GameDescEngine {
  SoundPhase* GetPhase(uint32_t id);
  SoundPhase* GetIndexedPhase(int32_t index);

  std::vector<SoundPhase> mPhases;
};

// A sound group: how many of its sounds may play at once and how soon
// after each other.
struct GE_SoundGroupDesc {
  int32_t mMaxPlays = 1;
  uint32_t mMinDelay = 0;  // milliseconds
  bool mQueue = false;
  int32_t mPlayCount = 0;
  uint32_t mLastPlay = 0;  // ZVMilliTick of the last play
  bool mPlayed = false;    // mLastPlay is meaningful
};

class GE_SoundGroupDescList {
 public:
  static GE_SoundGroupDescList* Instance();  // made on first use
  static void DeleteInstance();

  GE_SoundGroupDesc* Find(uint32_t id);
  GE_SoundGroupDesc& Add(uint32_t id) { return mGroups[id]; }
  void IncPlayCount(uint32_t id);
  void DecPlayCount(uint32_t id);

 private:
  std::map<uint32_t, GE_SoundGroupDesc> mGroups;
};

// A sound description: the record of gpSoundTypeList.
class SoundDesc : public GameDescData {
 public:
  using GameDescData::GameDescData;
  // The sound description list's record of that identifier; null without
  // the list, for 0 or for a record of another kind.
  static SoundDesc* Find(uint32_t id);
  SoundDesc_General_Engine* GetGeneral() const;
  // The phase with that identifier, the first one for 0 (the engine's
  // "the description's sound"); null when there is none.
  SoundPhase* FindPhase(uint32_t phase) const;
  // The phase's group lets it play now: fewer plays than its maximum and
  // its minimum delay passed since its last play. A phase of no known group
  // plays freely; false for an unknown phase.
  bool CanPlay(uint32_t phase);
  // The phase has flag 0x40 or its group queues.
  bool CanQueue(uint32_t phase);
};

// ---- terrain

struct TerrainPartEntry {
  uint32_t mID = 0;
  uint32_t mValue = 0;
};

struct TerrainDesc_Engine : public GameDescEngine {
  ZVExID mTextureImage;  // zero when not set
  ScriptCallEntry mScriptCall;
  TerrainPartEntry mParts[16];
};

// ---- lists

class GameDescList {
 public:
  GameDescList() = default;
  virtual ~GameDescList() = default;
  GameDescList(const GameDescList&) = delete;
  GameDescList& operator=(const GameDescList&) = delete;

  // Takes the record; one already under its identifier is deleted.
  void Add(GameDescData* record);
  // None when missing.
  GameDescData* Find(uint32_t id) const;
  // The first record (in identifier order) whose short name equals the
  // name ignoring case; null name or none: null.
  GameDescData* FindName(const char* name) const;
  int32_t Count() const { return static_cast<int32_t>(mRecords.size()); }
  void Clear() { mRecords.clear(); }

 private:
  std::map<uint32_t, std::unique_ptr<GameDescData>> mRecords;
};

class GE_UnitDescList : public GameDescList {};
class GE_TerrainDescList : public GameDescList {};

extern GE_UnitDescList* gpUnitTypeList;
extern GameDescList* gpSoundTypeList;
extern GameDescList* gpActionTypeList;
extern GE_TerrainDescList* gpTerrainTypeList;
extern GameDescList* gpMoveTypeList;
extern GameDescList* gpExplosionTypeList;
extern GameDescList* gpWeaponTypeList;
extern GameDescList* gpFactionTypeList;

// Each makes its list when it does not exist.
void GE_MoveDescManager_Init();
void GE_ExplosionDescManager_Init();
void GE_WeaponDescManager_Init();
void GE_ActionDescManager_Init();
void GE_UnitDescManager_Init();
void GE_TerrainDescManager_Init();
void GE_FactionDescManager_Init();
void GE_SoundDescManager_Init();
// Deletes every list made above (and the sound groups).
void GE_DescManagers_Release();

// The description manager singleton (the block tables come with the
// description files). Its creation is logged (GE_ManagerCallLog).
class GameDescManager {
 public:
  virtual ~GameDescManager() = default;
  // Made on first use.
  static GameDescManager* Instance();
  // Deletes the current one and installs the given one (null: none).
  static void SetInstance(GameDescManager* manager);

 private:
  static inline GameDescManager* sInstance = nullptr;
};
