#pragma once
// Game descriptions: all static game data of the engine comes as records
// (GameDescData) identified by a four-character identifier, one list per
// kind (units, actions, sounds, terrain ...), loaded at start-up from the
// data libraries where each record is a resource holding one block:
//
//   the kind's tag, version 0, count n   one "DATA" per record
//     "DATA", version 0, count 1 + parts  "HEAD", then "PRIM" and "SECD"
//       "HEAD": identifier, subtype, short name, long name (ZVString form)
//       "PRIM": the engine part, "SECD": the game part, each with its own
//               version, read by the functions the kind registered in the
//               description manager's block tables
//
// - A record owns its names and both parts; a list owns its records, kept
//   in identifier order (the identifier as an unsigned number, first
//   character in the lowest byte). A record's source library is the
//   manager's, never owned.
// - Kinds derive their list class: its constructor registers the kind's
//   tables (engine first; the game later fills in its game-part functions
//   with the "keep" rule of the block tables) and its Alloc_GE_Data gives a
//   new record its engine part.
// - The global lists are made by the GE_*DescManager_Init functions and
//   deleted by their releases. The game's logic thread only.
//
// The kinds: units here (CommonUnitDesc_Engine; UnitDesc_Engine adds the
// movement and weapon entries, OverlayDesc_Engine and
// ParticleSystemDesc_Engine a default hot spot), actions, explosions,
// weapons, factions and movements in actiondesc.h, terrain in
// terraindesc.h, sounds in sounddesc.h.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ge_iotranslator.h"
#include "gm/gmVec3.h"
#include "scriptcallentry.h"
#include "zv3dparticles.h"
#include "zvattriblist.h"
#include "zvfixedlp.h"
#include "zvimageset.h"
#include "zvlib.h"
#include "zvpoint.h"
#include "zvrect.h"
#include "zvstring.h"

class FlagBitmap;
class ParticleSystemDesc_Engine;
class ZVStrTbl;
struct CommonUnitDesc_Engine;

// The base of every engine and game part of a record.
class GameDescSubPart {
 public:
  GameDescSubPart() = default;
  virtual ~GameDescSubPart() = default;
  GameDescSubPart& operator=(const GameDescSubPart&) = delete;

  // A new part with the same stored data.
  virtual GameDescSubPart* Copy() const = 0;
  // Continues the description checksum over what the part adds.
  virtual uint32_t CalculateCRC(uint32_t crc) const { return crc; }
  // Refreshes values derived from the stored ones.
  virtual void UpdateCalculatedData() {}
  // The part as a unit part, null for any other: units ask for it every
  // tick, and a virtual call costs a fraction of a dynamic_cast.
  virtual CommonUnitDesc_Engine* AsUnitPart() { return nullptr; }

 protected:
  // For the parts' own Copy.
  GameDescSubPart(const GameDescSubPart&) = default;
};
using GameDescEngine = GameDescSubPart;

// Unit description subtypes.
enum : int32_t {
  GEDESC_UNIT_PLAIN = 0,
  GEDESC_PROJECTILE = 1,
  GEDESC_UNIT = 2,
  GEDESC_UNIT_ALT = 3,
  GEDESC_OVERLAY = 4,
  GEDESC_PARTICLE_SYSTEM = 5,
  GEDESC_COMMAND_UNIT = 6,
};

// The leading fields of every record.
struct DescriptionHeader {
  // Identifier and subtype, most significant byte first, then the short
  // name's 8-bit characters (UTF-8 for a wide one) and a 0 byte.
  uint32_t CalculateCRC(uint32_t crc) const;

  uint32_t mID = 0;
  int32_t mSubType = 0;
  std::unique_ptr<ZVString> mpShortName;  // none: no name
  std::unique_ptr<ZVString> mpLongName;   // the translatable display name
};

class GameDescData : public DescriptionHeader {
 public:
  GameDescData() = default;
  GameDescData(uint32_t id, int32_t subType, const char* shortName);
  // Names and parts copied; no source library.
  GameDescData(const GameDescData& other);
  GameDescData& operator=(const GameDescData&) = delete;
  virtual ~GameDescData();

  // ---- virtual operations
  // The header, then the engine part's and the game part's additions.
  virtual uint32_t CalculateCRC(uint32_t crc) const;
  // "LABEL=<id>,<long name>\r\n" for a record with a long name; true while
  // the stream has no error.
  virtual bool SerializeLongNameToTXT(obstream& out) const;
  virtual GameDescData* Copy() const;

  // ---- header
  uint32_t GetID() const { return mID; }
  int32_t GetSubType() const { return mSubType; }
  const ZVString* GetShortName() const { return mpShortName.get(); }
  const ZVString* GetLongName() const { return mpLongName.get(); }
  // The short name, or an empty string.
  const ZVString& GetShortNameString() const;
  // Copy the name as 8-bit text and a 0 byte into the buffer, which must
  // hold it; the name's length (0 and an empty text without one).
  int32_t GetShortName(char* buffer) const;
  int32_t GetLongName(char* buffer) const;
  // Null leaves no name; anything else (an empty text too) is copied.
  void SetShortName(const char* name);
  void SetShortName(const ZVString* name);
  void SetLongName(const char* name);
  void SetLongName(const ZVString* name);

  // ---- parts (owned; Set deletes the previous one)
  GameDescSubPart* GetEnginePart() const { return mpEngine.get(); }
  // A particle system part also becomes mpParticleSystemDesc.
  void SetEnginePart(GameDescSubPart* part);
  GameDescSubPart* GetGamePart() const { return mpGame.get(); }
  void SetGamePart(GameDescSubPart* part) { mpGame.reset(part); }

  // ---- source library (the manager's, not owned)
  ZVLibDescEntry* GetZVLibDesc() const { return mpLibDesc; }
  void SetZVLibDesc(ZVLibDescEntry* desc) { mpLibDesc = desc; }
  bool IsFromZVLib(const ZVLibHeader* library) const;
  bool IsFromZVLib(const ZVString& name) const;
  bool IsFromZVLib(const ZVLibDescEntry* desc) const;

  std::unique_ptr<GameDescSubPart> mpEngine;
  std::unique_ptr<GameDescSubPart> mpGame;
  ZVLibDescEntry* mpLibDesc = nullptr;
  // The particle-system description; null for other kinds of unit. Points
  // into the engine part of a subtype 5 record.
  ParticleSystemDesc_Engine* mpParticleSystemDesc = nullptr;
};

// A short name of more than one character beginning with "t_".
bool IsGameDescTemplate(const GameDescData* record);

// A reference from one record to another: a value the referring kind
// gives a meaning, the identifier referred to, and the record (filled by
// GameDescList::Link, never stored).
struct GameDescEntry {
  uint32_t mValue = 0;
  uint32_t mID = 0;
  GameDescData* mpDesc = nullptr;
};

// An entry array as a block of its own: the tag, length 8 x count,
// version 0 and the count, then value and identifier per entry.
int32_t GameDescEntry_WriteArray(obstream& out, const GameDescEntry* entries, uint32_t tag, int32_t count);
// One 8-byte entry record.
int32_t GameDescEntry_Unserialize(ibstream& in, GameDescEntry* entry);

// ---- unit descriptions

// The edge indents of a footprint bitmap: for every cell the offset to the
// nearest set cell (0, 0 for a set cell, and for one farther than half the
// larger side from every set cell). Owns its entries.
class FootprintIndentArray {
 public:
  explicit FootprintIndentArray(const FlagBitmap& bitmap);
  // All entries (0, 0).
  FootprintIndentArray(int32_t width, int32_t height, int32_t originX, int32_t originY);
  FootprintIndentArray(const FootprintIndentArray&) = delete;
  FootprintIndentArray& operator=(const FootprintIndentArray&) = delete;

  void Make(const FlagBitmap& bitmap);
  // The entry of (x, y) clamped into the array, which must have entries.
  void FindNearestEdge(int32_t x, int32_t y, int32_t* dx, int32_t* dy) const;

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mOriginX = 0;  // path cells, relative to the unit's grid position
  int32_t mOriginY = 0;
  std::unique_ptr<int16_t[]> mEntries;  // dx, dy per cell, row by row; none when empty
};

// The engine part of every unit-like description (units, projectiles,
// overlays, particle systems). The footprints are computed from the image
// on first use and kept until the part goes; the rest is stored.
struct CommonUnitDesc_Engine : public GameDescSubPart {
  // Flags (the accessors of the same names read and set them).
  static constexpr uint32_t kStatic = 0x1;
  static constexpr uint32_t kTerrainDependent = 0x2;
  static constexpr uint32_t kDirectionless = 0x4;
  static constexpr uint32_t kDontBlockOtherUnits = 0x8;  // kept off the path grid
  static constexpr uint32_t kBlockGroundUnits = 0x10;
  static constexpr uint32_t kBlockFlyingUnits = 0x20;
  static constexpr uint32_t kModifyTerrainTextureOnPlacement = 0x100;
  static constexpr uint32_t kModifyTerrainHeightOnPlacement = 0x200;
  static constexpr uint32_t kIgnorePlayerColors = 0x400;
  static constexpr uint32_t kAllocateLocalID = 0x800;
  static constexpr uint32_t kNotVisibleInIsoGameView = 0x1000;
  static constexpr uint32_t kNotVisibleInOverheadGameView = 0x2000;
  static constexpr uint32_t kNotVisibleInZV3DGameView = 0x4000;
  static constexpr uint32_t kNotVisibleToOpponent = 0x8000;
  static constexpr uint32_t kNoGPLAgent = 0x10000;
  static constexpr uint32_t kRevealTerrainIfExposed = 0x20000;
  static constexpr uint32_t kNoRandomTargetingOnDestination = 0x40000;

  // Bits of mValid: which footprint items are up to date. An item whose
  // bit is clear is recomputed when next asked for.
  static constexpr uint32_t kFootprintPolyBitmapValid = 0x1;
  static constexpr uint32_t kFootprintPolyValid = 0x2;
  static constexpr uint32_t kFootprintRectValid = 0x4;
  static constexpr uint32_t kFootprintIndentArrayValid = 0x8;
  static constexpr uint32_t kDestinationPolyValid = 0x10;

  CommonUnitDesc_Engine() = default;
  CommonUnitDesc_Engine(const CommonUnitDesc_Engine&) = delete;  // owns its footprints
  ~CommonUnitDesc_Engine() override;
  CommonUnitDesc_Engine* AsUnitPart() override { return this; }

  // The 8 movement slots of units and projectiles, the 2 weapon slots of
  // units; null for the kinds without.
  virtual GameDescEntry* MovementSlots() { return nullptr; }
  virtual GameDescEntry* WeaponSlots() { return nullptr; }

  // ---- flags
  bool IsStatic() const { return Flag(kStatic); }
  void IsStatic(bool on) { SetFlag(kStatic, on); }
  bool IsTerrainDependent() const { return Flag(kTerrainDependent); }
  void IsTerrainDependent(bool on) { SetFlag(kTerrainDependent, on); }
  bool IsDirectionless() const { return Flag(kDirectionless); }
  void IsDirectionless(bool on) { SetFlag(kDirectionless, on); }
  bool DontBlockOtherUnits() const { return Flag(kDontBlockOtherUnits); }
  void DontBlockOtherUnits(bool on) { SetFlag(kDontBlockOtherUnits, on); }
  bool BlockGroundUnits() const { return Flag(kBlockGroundUnits); }
  void BlockGroundUnits(bool on) { SetFlag(kBlockGroundUnits, on); }
  bool BlockFlyingUnits() const { return Flag(kBlockFlyingUnits); }
  void BlockFlyingUnits(bool on) { SetFlag(kBlockFlyingUnits, on); }
  bool ModifyTerrainTextureOnPlacement() const { return Flag(kModifyTerrainTextureOnPlacement); }
  void ModifyTerrainTextureOnPlacement(bool on) { SetFlag(kModifyTerrainTextureOnPlacement, on); }
  bool ModifyTerrainHeightOnPlacement() const { return Flag(kModifyTerrainHeightOnPlacement); }
  void ModifyTerrainHeightOnPlacement(bool on) { SetFlag(kModifyTerrainHeightOnPlacement, on); }
  bool IgnorePlayerColors() const { return Flag(kIgnorePlayerColors); }
  void IgnorePlayerColors(bool on) { SetFlag(kIgnorePlayerColors, on); }
  bool AllocateLocalID() const { return Flag(kAllocateLocalID); }
  void AllocateLocalID(bool on) { SetFlag(kAllocateLocalID, on); }
  bool NotVisibleInIsoGameView() const { return Flag(kNotVisibleInIsoGameView); }
  void NotVisibleInIsoGameView(bool on) { SetFlag(kNotVisibleInIsoGameView, on); }
  bool NotVisibleInOverheadGameView() const { return Flag(kNotVisibleInOverheadGameView); }
  void NotVisibleInOverheadGameView(bool on) { SetFlag(kNotVisibleInOverheadGameView, on); }
  bool NotVisibleInZV3DGameView() const { return Flag(kNotVisibleInZV3DGameView); }
  void NotVisibleInZV3DGameView(bool on) { SetFlag(kNotVisibleInZV3DGameView, on); }
  bool NotVisibleToOpponent() const { return Flag(kNotVisibleToOpponent); }
  void NotVisibleToOpponent(bool on) { SetFlag(kNotVisibleToOpponent, on); }
  // Inverted: the bit set means no script agent.
  bool WantsGPLAgent() const { return !Flag(kNoGPLAgent); }
  void WantsGPLAgent(bool on) { SetFlag(kNoGPLAgent, !on); }
  bool RevealTerrainIfExposed() const { return Flag(kRevealTerrainIfExposed); }
  void RevealTerrainIfExposed(bool on) { SetFlag(kRevealTerrainIfExposed, on); }
  bool NoRandomTargetingOnDestination() const { return Flag(kNoRandomTargetingOnDestination); }
  void NoRandomTargetingOnDestination(bool on) { SetFlag(kNoRandomTargetingOnDestination, on); }

  // ---- other settings
  uint32_t ShadowType() const { return mShadowType; }
  void ShadowType(uint32_t type) { mShadowType = type & 0x5F; }
  uint32_t ShadowOptions() const { return mShadowOptions; }
  void ShadowOptions(uint32_t options) { mShadowOptions = options & 0xFF; }
  // The terrain part painted under the unit when it is placed (not stored).
  uint32_t TerrainModifyTypeID() const { return mTerrainModifyTypeID; }
  void TerrainModifyTypeID(uint32_t id) { mTerrainModifyTypeID = id; }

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
  // Made with the bitmap; none for an empty polygon.
  const FootprintIndentArray* GetFootprintIndentArray();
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
  bool FootprintIndentArrayValid() const { return (mValid & kFootprintIndentArrayValid) != 0; }
  void FootprintIndentArrayValid(bool on) { SetValid(kFootprintIndentArrayValid, on); }
  bool DestinationPolyValid() const { return (mValid & kDestinationPolyValid) != 0; }
  void DestinationPolyValid(bool on) { SetValid(kDestinationPolyValid, on); }

  // Sets both rectangles and marks them valid, leaving the image out (the
  // tests' way to give a unit a footprint without an image).
  void SetFootprint(const ZVLRect& world, const ZVLRect& pathCells);

  // ---- computed
  uint32_t mValid = 0;
  ZVLRect mFootprintRect;          // world units, relative to the unit's position
  ZVLRect mFootprintPathGridRect;  // path-grid cells, relative to the unit's cell
  ZVImagePointArray mFootprintPoly;
  FlagBitmap* mpFootprintBitmap = nullptr;  // owned
  std::unique_ptr<FootprintIndentArray> mpIndentArray;
  int32_t mDestinationPolyCount = 0;
  ZVImagePointArray* mpDestinationPolys = nullptr;  // owned, new[] of the count
  // ---- stored
  uint32_t mShadowType = 0;
  uint32_t mShadowOptions = 0;
  uint32_t mTerrainModifyTypeID = 0;
  uint32_t mImageID = 0;
  // The sound to play for an action instead of the action's own (action
  // identifier to sound identifier; 0 plays nothing).
  ZVAttribList mSoundOverrides;
  uint32_t mDefaultSoundID = 0;
  uint32_t mEngineFlags = 0;
  int32_t mValues[3] = {};   // A, B and C: stored, not read by the engine
  ScriptCallEntry mCleanup;  // run when a missile of this description explodes

 protected:
  // The stored fields of this part into another (the footprints are worked
  // out again by the copy).
  void CopyCommonTo(CommonUnitDesc_Engine* to) const;

 private:
  bool Flag(uint32_t bit) const { return (mEngineFlags & bit) != 0; }
  void SetFlag(uint32_t bit, bool on) { mEngineFlags = on ? (mEngineFlags | bit) : (mEngineFlags & ~bit); }
  void SetValid(uint32_t bit, bool on) { mValid = on ? (mValid | bit) : (mValid & ~bit); }
};

// Ordinary units (subtypes 0, 2 and 3): explosion, movement (role key: the
// movement type) and weapon slots, linked to their lists.
struct UnitDesc_Engine : public CommonUnitDesc_Engine {
  GameDescSubPart* Copy() const override;
  GameDescEntry* MovementSlots() override { return mMovement; }
  GameDescEntry* WeaponSlots() override { return mWeapons; }

  // The stored unit record ("PRIM", version 4 written, 1-4 read).
  static int32_t Unserialize(BLKHeaderEx* header, void* record);
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);

  uint32_t mSecondID = 0;  // stored, not read by the engine
  GameDescEntry mExplosions[4];
  GameDescEntry mMovement[8];
  GameDescEntry mWeapons[2];
};

// Projectiles (subtype 1): explosion and movement slots, no weapons; no
// script agent.
struct ProjectileDesc_Engine : public CommonUnitDesc_Engine {
  ProjectileDesc_Engine() { WantsGPLAgent(false); }
  GameDescSubPart* Copy() const override;
  GameDescEntry* MovementSlots() override { return mMovement; }

  static int32_t Unserialize(BLKHeaderEx* header, void* record);
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);

  uint32_t mSecondID = 0;
  GameDescEntry mExplosions[4];
  GameDescEntry mMovement[8];
};

// Overlays (subtype 4): drawn at an attachment point of the parent's image;
// no script agent.
struct OverlayDesc_Engine : public CommonUnitDesc_Engine {
  OverlayDesc_Engine() { WantsGPLAgent(false); }
  GameDescSubPart* Copy() const override;

  static int32_t Unserialize(BLKHeaderEx* header, void* record);
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);

  uint32_t mSecondID = 0;
  uint32_t mDefaultHotSpot = 0;  // the attachment point; 0 means point 1
};

// Command units (subtype 6): nothing of their own, no stored record, and
// not a unit part.
class CommandUnitDesc : public GameDescSubPart {
 public:
  GameDescSubPart* Copy() const override { return new CommandUnitDesc; }
  static int32_t Serialize(BLKHeaderEx*, void*) { return 0; }
  static int32_t Unserialize(BLKHeaderEx*, void*) { return 0; }
  static int32_t Unserialize_Ver1(BLKHeaderEx*, void*) { return 0; }
};

// The particle system of a unit description (subtype 5); no script agent.
class ParticleSystemDesc_Engine : public CommonUnitDesc_Engine {
 public:
  // No particles; the default box and properties.
  ParticleSystemDesc_Engine();
  GameDescSubPart* Copy() const override;

  // The stored particle system record ("PRIM", version 5 written, 1-5
  // read).
  static int32_t Unserialize(BLKHeaderEx* header, void* record);
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);

  uint32_t mDefaultHotSpot = 0;       // the attachment point; 0 means point 1
  int32_t mInitialParticleCount = 0;  // spawned at the system's first update
  int32_t mMaxParticleCount = 0;      // the slots a system is made with
  ZV3D_PS_Properties_t mProperties;   // taken over by the system as it is
};

// Opens a part's sub-block: raises the enclosing block's count and writes
// the part's header (made on the enclosing block's output stream).
inline int32_t GameDesc_BeginPart(BLKHeaderEx* enclosing, BLKHeaderEx& header) {
  enclosing->IncSubBlockCount();
  return header.Write();
}

// The unit-like records share their last stored fields: the sound
// overrides, then (as the version has them) the default sound, then shadow
// type and options. Each reads or writes what it is asked for and gives the
// first error.
int32_t CommonUnitDesc_ReadTail(ibstream& in, CommonUnitDesc_Engine* part, bool overrides, bool defaultSound,
                                bool shadows);
int32_t CommonUnitDesc_WriteTail(obstream& out, const CommonUnitDesc_Engine* part);

// ---- lists

class GameDescList {
 public:
  // Identifier order: the identifier as an unsigned number.
  using Map = std::map<uint32_t, std::unique_ptr<GameDescData>>;
  using Position = Map::iterator;

  GameDescList() = default;
  // Removes (and deletes) every record.
  virtual ~GameDescList();
  GameDescList(const GameDescList&) = delete;
  GameDescList& operator=(const GameDescList&) = delete;

  // ---- virtual operations
  // Each record's long name from the table (FindID of its identifier);
  // false without a table.
  virtual bool SetLongNames(const ZVStrTbl* table);
  // The translators' text file of the long names; false when it cannot be
  // created or written.
  virtual bool SerializeLongNamesToTXT(const char* fileName);
  // The standard CRC-32 of what every record adds, in order; 0 for none.
  virtual uint32_t CalculateCRC();
  // Continues a running CRC (no inversion).
  virtual uint32_t CalculateCRC(uint32_t crc);
  // Deletes the record with its parts (null: nothing).
  virtual void DeallocData(GameDescData* record);
  // A new empty record of the subtype with its parts; a kind may refuse a
  // subtype it does not know (null).
  virtual GameDescData* AllocData(int32_t subType);
  virtual int32_t Dealloc_GE_Data(GameDescData* record);
  virtual int32_t Alloc_GE_Data(GameDescData* record);
  virtual int32_t Dealloc_GS_Data(GameDescData* record);
  virtual int32_t Alloc_GS_Data(GameDescData* record);
  virtual int32_t Link_GE_Data(GameDescData* record);
  virtual int32_t Link_GS_Data(GameDescData* record);

  // ---- the list
  uint32_t GetID() const { return mTag; }
  void SetID(uint32_t tag) { mTag = tag; }
  bool Changed() const { return mChanged; }
  void Changed(bool on) { mChanged = on; }
  bool IsLoaded() const { return mLoaded; }
  int32_t Count() const { return static_cast<int32_t>(mRecords.size()); }
  Position Begin() { return mRecords.begin(); }
  Position End() { return mRecords.end(); }

  // Takes the record under the identifier (which becomes its own). A
  // present identifier: false and nothing changes without replace (the
  // caller keeps the record), else the present record is deleted first.
  bool Add(uint32_t id, GameDescData* record, bool replace);
  bool Add(GameDescData* record, bool replace = true);
  void Remove(Position position);
  void Remove(GameDescData* record);
  void Remove(uint32_t id);
  void RemoveAll();
  // Takes the record out without deleting it; null when not found.
  GameDescData* Detach(Position position);
  GameDescData* Detach(GameDescData* record);
  GameDescData* Detach(uint32_t id);

  // ---- lookup; null when there is none
  GameDescData* Find(uint32_t id) const { return FindID(id); }
  GameDescData* FindID(uint32_t id) const;
  bool Exists(uint32_t id) const { return FindID(id) != nullptr; }
  Position GetIndexed(int32_t index);  // End() past the last
  GameDescData* FindIndexed(int32_t index) const;
  // A type code is two characters: it matches identifiers whose first two
  // characters equal it, or only the second when its first byte is 0.
  int32_t CountType(uint32_t code) const;
  GameDescData* FindTypeIndexed(uint32_t code, int32_t index) const;
  // The first record whose short name equals the text ignoring case.
  GameDescData* FindName(const char* name) const;
  GameDescData* FindName(const ZVString& name) const;
  uint32_t NameToID(const char* name) const;
  uint32_t NameToID(const ZVString& name) const;

  // ---- loading: every "DESC" resource named by the tag, then every
  // resource of the tag's type, in the open libraries. The result of the
  // last block read; 0 when none was.
  int32_t Load(GameUnserializeTypeEntry* entry);
  // The reader entry of the tag (0: the list's own).
  int32_t Load(uint32_t tag = 0);
  // Reads a "HEAD" sub-block from the stream into a new record (null when
  // the list gives none for the stored subtype).
  int32_t Header_Unserialize(ibstream& in, GameDescData** record);

  // ---- links
  // Stores the record the entry names (or null); true when it exists.
  bool Link(GameDescEntry& entry) const;
  void LinkData(GameDescData* record);
  void LinkAll();

  // The library, among the records' sources, that comes last in the
  // resource manager's list; null when no record has one.
  ZVLibDescEntry* GetHighestPriorityZVLib() const;

 protected:
  // A new record of the class with the subtype and its parts (AllocData
  // of the kinds whose records are a class of their own).
  template <class Record>
  GameDescData* AllocRecord(int32_t subType) {
    auto* record = new Record;
    record->mSubType = subType;
    Alloc_GE_Data(record);
    Alloc_GS_Data(record);
    return record;
  }

 private:
  int32_t LoadResource(void* data, ZVLibDataEntry* entry);

  uint32_t mTag = 0xFFFFFFFF;
  Map mRecords;
  bool mChanged = false;
  bool mLoaded = false;
};

// The block reader and writer of every description kind.
int32_t GameDesc_Std_Unserialize(GameUnserializeInfo* info);
int32_t GameDesc_Std_Serialize(GameSerializeInfo* info, void* record);
// The "HEAD" sub-block of the record.
int32_t GameDesc_Header_Serialize(obstream& out, const GameDescData* record);

// Writes a description library of the lists (a null-ended array): into the
// named file, or the library of highest priority the records came from.
// With onlyFromLib only the records from that library, with withoutLib
// also those from none. A file written whole replaces the old one; true
// when it was.
bool GameDesc_SaveVRK(GameDescList* const* lists, const char* fileName, bool onlyFromLib, bool withoutLib);

// ---- the pattern every description kind follows

// Registers the kind's reader entries for its old and its own tag and the
// writer entry of its own tag (appended), with the standard block reader
// and writer and the kind's engine-part functions (none: null).
void GameDesc_RegisterKind(uint32_t oldTag, uint32_t tag, GEPartReader reader, GEPartWriter writer);
// Loads the old tag and then the list's own, unless the list is loaded:
// 1 when the second load succeeded (or nothing was to be done), else 0.
int32_t GameDesc_LoadKind(GameDescList* list, uint32_t oldTag);
// The manager functions: make the list unless it exists; delete it and
// clear the global. Both answer 1.
template <class List>
int32_t GameDesc_MakeList(List*& global) {
  if (!global) global = new List;
  return 1;
}
template <class List>
int32_t GameDesc_DropList(List*& global) {
  delete global;
  global = nullptr;
  return 1;
}

// Every unit-like description, its engine part made by subtype: 0, 2, 3
// UnitDesc_Engine, 1 ProjectileDesc_Engine, 4 OverlayDesc_Engine, 5
// ParticleSystemDesc_Engine, 6 CommandUnitDesc; none above.
class GE_UnitDescList : public GameDescList {
 public:
  GE_UnitDescList();
  ~GE_UnitDescList() override;
  int32_t Alloc_GE_Data(GameDescData* record) override;
  // Explosion, movement and weapon slots by subtype.
  int32_t Link_GE_Data(GameDescData* record) override;
};
extern GE_UnitDescList* gpUnitTypeList;

// The engine-part reader and writer of the unit list, by subtype.
int32_t UnitDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t UnitDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record);

int32_t GE_UnitDescManager_Init();
// Weapons, explosions and movements first, then the unit list.
int32_t GE_UnitDescManager_Release();
// Weapons, movements, explosions and sounds first (a failure ends it with
// 0), then "UNIT" and "DUNT": 1 when the last loaded.
int32_t UnitDesc_Load();

// Deletes every description list.
void GE_DescManagers_Release();

// The description manager: the block tables of every description kind.
// Its creation is logged (GE_ManagerCallLog).
class GameDescManager {
 public:
  virtual ~GameDescManager() = default;
  // Made on first use with empty tables.
  static GameDescManager* Instance();
  // Deletes the current one and installs the given one (null: none).
  static void SetInstance(GameDescManager* manager);

  GEIOTranslatorList& GetTranslatorList() { return mTables; }

 private:
  GEIOTranslatorList mTables;
  static inline GameDescManager* sInstance = nullptr;
};
