#pragma once
// The game parts of description records: what the game keeps about a unit
// or spell type beside the engine's part. The engine owns, copies, stores
// and frees them without knowing their contents:
//
//   unit subtype 2  BuildingDesc     cost and its growth, upgrade chain, guild
//   unit subtype 3  VehicleDesc      heroes, henchmen, monsters: statistics
//   unit subtype 4  GS_OverlayDesc   units stacked over a parent
//   action subtype 1 Game_ActionDesc spells: durations, rank, condition
//
// Stored form: one "SECD" sub-block of the record (BLKHeaderEx, version,
// sub-block count 0), the fields little-endian in declaration order,
// identifiers as 32-bit values, lists in their own stored forms. The
// writers write the newest version; the readers take every older one.
//
// - A part belongs to its GameDescData and goes with it.
// - A reader reads the sub-block's data alone: nothing past its end, a list
//   whose count cannot fit in what is left is refused before anything is
//   allocated. A version it does not know, or data that runs short, is an
//   error code and the record keeps the part it had.
// - The game's logic thread only.

#include <cstdint>

#include "gamedesc.h"
#include "gs_recorderrors.h"
#include "zvattriblist.h"
#include "zvstring.h"

// Result of a reader given a stored version (or a unit subtype) it does not
// know.
constexpr int32_t kGSDescPartUnknown = kGSRecordUnknownVersion;

// The game part of hero, henchman and monster types.
class VehicleDesc : public GameDescSubPart {
 public:
  static constexpr int32_t kVersion = 8;
  // What versions 1 to 5, which lack it, give extraValue.
  static constexpr int32_t kDefaultExtraValue = 10000;

  // Flag bits.
  static constexpr int32_t kHeals = 0x1;
  static constexpr int32_t kNotFlaggable = 0x2;
  static constexpr int32_t kShowsHitPoints = 0x4;
  static constexpr int32_t kWeaponPoisoned = 0x8;
  static constexpr int32_t kNotSpellTarget = 0x10;
  static constexpr int32_t kNotOnMiniMap = 0x20;
  static constexpr int32_t kNamedByNumber = 0x40;
  static constexpr int32_t kHighlightable = 0x80;
  static constexpr int32_t kTooltipShowsGold = 0x100;
  static constexpr int32_t kNotCountedAsHero = 0x200;

  VehicleDesc() = default;
  VehicleDesc(const VehicleDesc&) = default;
  ~VehicleDesc() override = default;
  GameDescSubPart* Copy() const override;

  // ---- stored form (the record's game part; the results are the
  // stream's error codes)
  // Reads the sub-block into a new part that replaces the record's.
  static int32_t Unserialize(BLKHeaderEx* header, void* record);
  // Appends "SECD" to the enclosing block; nothing for a record without
  // this kind of part.
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);
  // The part's fields at the header's version; the header's stream stands
  // on its first data byte and may hold only that data.
  int32_t Read(ibstream& in, int32_t version);
  int32_t Write(obstream& out) const;

  uint32_t dialogID = 0;  // the owner's panel; a unit's own ATTRIB_DialogID wins
  int32_t cost = 0;       // recruiting one unit
  int32_t levelXP = 0;
  int32_t hitPoints = 0;  // starting and maximum
  int32_t sightRange = 0;
  int32_t speed = 0;
  int32_t minAttackRange = 0;
  int32_t maxAttackRange = 0;
  int32_t vitality = 0;
  int32_t charisma = 0;
  int32_t artifice = 0;
  int32_t willPower = 0;
  int32_t intelligence = 0;
  int32_t strength = 0;
  int32_t magicResistance = 0;
  int32_t handToHand = 0;
  int32_t ranged = 0;
  int32_t parry = 0;
  int32_t dodge = 0;
  int32_t weaponDamage = 0;  // of the starting weapon
  int32_t armorDamage = 0;   // of the starting armour
  int32_t gold = 0;          // carried when born
  int32_t extraValue = 0;    // the recruit time in game ticks (VehicleRecruitDelay)
  uint32_t helpTextID = 0;   // key in the help string table
  uint32_t nameTable = 0;    // name generator table; empty: no generated name
  int32_t primaryStat = 0;
  int32_t flags = 0;
  ZVAttribList extraAttributes;  // kept; nothing reads it
  ZVAttribList weaponList;       // first entry's value: the weapon type index
  ZVAttribList armorList;        // first entry's value: the armour type index
  ZVAttribList spellList;        // values: spells known from birth
};

// The game part of building types.
class BuildingDesc : public GameDescSubPart {
 public:
  static constexpr int32_t kVersion = 5;

  // Flag bits.
  static constexpr int32_t kNotInBuildList = 0x1;
  static constexpr int32_t kGuild = 0x2;
  static constexpr int32_t kNotFlaggable = 0x4;
  static constexpr int32_t kShowsHitPoints = 0x8;
  static constexpr int32_t kNotSpellTarget = 0x10;
  static constexpr int32_t kNotOnMiniMap = 0x20;
  static constexpr int32_t kNamedByNumber = 0x40;
  static constexpr int32_t kHighlightable = 0x80;
  static constexpr int32_t kTooltipShowsGold = 0x100;
  static constexpr int32_t kRepairs = 0x200;

  BuildingDesc() = default;
  BuildingDesc(const BuildingDesc&) = default;
  ~BuildingDesc() override = default;
  GameDescSubPart* Copy() const override;

  // ---- stored form, as VehicleDesc's
  static int32_t Unserialize(BLKHeaderEx* header, void* record);
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);
  int32_t Read(ibstream& in, int32_t version);
  int32_t Write(obstream& out) const;

  uint32_t dialogID = 0;
  int32_t cost = 0;          // of the first building of the type
  uint32_t upgradeTo = 0;    // empty: no upgrade
  uint32_t upgradeFrom = 0;  // empty: a base building
  float costFactor = 0.0f;   // cost growth per further building; kept bit for bit
  int32_t revenueKind = 0;   // 2: taxed at taxRate, 3: no tax buttons
  int32_t taxRate = 0;
  int32_t hitPoints = 0;   // maximum
  int32_t maxMembers = 0;  // guild size
  int32_t sightRange = 0;
  int32_t gold = 0;  // stored when built
  uint32_t helpTextID = 0;
  uint32_t nameTable = 0;
  int32_t flags = 0;
  ZVAttribList extraAttributes;  // kept; nothing reads it
  ZVIDList producedTypes;        // recruited here, addressed by position
};

// The game part of units stacked over a parent unit.
class GS_OverlayDesc : public GameDescSubPart {
 public:
  static constexpr int32_t kVersion = 3;
  // Flag bit: the tooltip of an "?R.." unit describes its parent.
  static constexpr int32_t kTooltipShowsParent = 0x1;

  GS_OverlayDesc() = default;
  GS_OverlayDesc(const GS_OverlayDesc&) = default;
  ~GS_OverlayDesc() override = default;
  GameDescSubPart* Copy() const override;

  static int32_t Unserialize(BLKHeaderEx* header, void* record);
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);
  int32_t Read(ibstream& in, int32_t version);
  int32_t Write(obstream& out) const;

  uint32_t overlayID = 0;  // kept; nothing reads it
  int32_t row = 0;         // stacking row from the bottom, 1 up; 0: not stacked
  int32_t flags = 0;
};

// The game part of spells (action subtype 1).
class Game_ActionDesc : public GameDescSubPart {
 public:
  static constexpr int32_t kVersion = 3;

  Game_ActionDesc() = default;
  Game_ActionDesc(const Game_ActionDesc&) = default;
  ~Game_ActionDesc() override = default;
  GameDescSubPart* Copy() const override;

  static int32_t Unserialize(BLKHeaderEx* header, void* record);
  static int32_t Serialize(BLKHeaderEx* enclosing, void* record);
  int32_t Read(ibstream& in, int32_t version);
  int32_t Write(obstream& out) const;

  int32_t extra1 = 0;  // kept; nothing reads it
  int32_t effectorDuration = 0;
  int32_t timeoutDuration = 0;  // ticks before the caster may cast it again
  int32_t spellKind = 0;        // the best-spell choice selects by it
  int32_t characterLevel = 0;   // lowest experience level of a caster
  int32_t spellRank = 0;        // the best of a kind has the highest
  int32_t extra2 = 0;           // kept; nothing reads it
  ZVString conditionScript;     // run with the caster first; empty: none
};

// The game-part reader and writer the game's description lists register
// for their tags. Units dispatch by subtype: 2, 3 and 4 have parts; the
// reader answers kGSDescPartUnknown for any other, the writer writes
// nothing and answers 0. Actions: subtype 1 only; the others read and
// write nothing (the enclosing block's count stays).
int32_t UnitDesc_Game_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t UnitDesc_Game_Serialize(BLKHeaderEx* enclosing, void* record);
int32_t ActionDesc_Game_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t ActionDesc_Game_Serialize(BLKHeaderEx* enclosing, void* record);
