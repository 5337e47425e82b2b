#pragma once
// The game's level and the game's unit lists.
// - GS_Level: the engine level with what the game keeps per level: the
//   quest goal, the unit types that may not be built or recruited, the
//   quest items, the graves, the teams, the game name, the placeholders
//   shown while a build or spell command waits for its lock-step frame,
//   and the periodic hit-point pass (poison and healing). The game
//   installs GS_Level_Create as the engine's level factory, so every level
//   the engine makes is a GS_Level; its players are GS_Players and its
//   units the game's classes.
// - The unit lists: identified object lists that keep the units their
//   filter admits, so that the game walks all buildings, all mobile units
//   or what one player sees without scanning the level.
// - The classification: the unit's script agent, not its description,
//   says whether it is a hero, a henchman, a scripted building or a
//   monster.
//
// Ownership: the level owns its sub-objects, players and units; it is
// owned by the engine's level manager or whoever called the factory.
// Game logic thread only.

#include <cstdint>
#include <set>

#include "ge_level.h"
#include "ge_unit.h"
#include "gsteamassignments.h"
#include "morgue.h"
#include "obj_list.h"
#include "questiteminventory.h"
#include "zviddependencytable.h"
#include "rw/tvordvec.h"
#include "zvpoint.h"
#include "zvstring.h"

class GS_Player;
class ibstream;
class obstream;

// ---- classification

enum GS_UnitClass : int32_t {
  GS_UNITCLASS_NONE = 0,
  GS_UNITCLASS_HERO = 1,
  GS_UNITCLASS_HENCHMAN = 2,
  GS_UNITCLASS_GPLBUILDING = 3,
  GS_UNITCLASS_MONSTER = 4,
};

// The code from the unit's script agent (ATTRIB_AgentID): subtype "hero"
// or "henchman", else type "building", else original_type "monster", each
// without case; 0 without an agent, a null unit or none of these.
int32_t GetUnitType(GenUnit* unit);
bool UnitIsHero(GenUnit* unit);
bool UnitIsHenchman(GenUnit* unit);
bool UnitIsGPLBuilding(GenUnit* unit);

// ---- the unit lists (identifiers in the level's list of lists)

enum : uint32_t {
  GS_LIST_BUILDINGS = 0,
  GS_LIST_VEHICLES = 1,
  GS_LIST_TERRAINFEATURES = 2,
  GS_LIST_ALLUNITS = 3,
  GS_LIST_REWARDFLAGS = 4,
  GS_LIST_OFFMAPLAIRS = 7,
  GS_LIST_VISIBLE0 = 8,  // 8 + player, for players 0 to 7
  GS_LIST_MESSAGEFLAGS = ZVMakeID("MSGF"),
};

// Every game unit except the placement ghost: kinds 0, 1, 2, 4, 7, "MSGF".
class AllUnitsList : public GEUnitList {
 public:
  AllUnitsList(uint32_t id, uint32_t subType, ObjList* parent) : GEUnitList(id, subType, parent) {}
  bool Filter(uint32_t id, void* unit) override;
};

// The units of one engine kind.
template <int32_t Kind>
class KindUnitList : public GEUnitList {
 public:
  KindUnitList(uint32_t id, uint32_t subType, ObjList* parent) : GEUnitList(id, subType, parent) {}
  bool Filter(uint32_t, void* unit) override { return static_cast<GenUnit*>(unit)->GetType() == Kind; }
};

// Buildings (kind 0), fed from the list of all units.
class BuildingList : public KindUnitList<0> {
 public:
  using KindUnitList::KindUnitList;
};
class VehicleList : public KindUnitList<1> {
 public:
  using KindUnitList::KindUnitList;
};
class TerrainFeatureList : public KindUnitList<2> {
 public:
  using KindUnitList::KindUnitList;
};
class RewardFlagList : public KindUnitList<4> {
 public:
  using KindUnitList::KindUnitList;
};
class MessageFlagList : public KindUnitList<static_cast<int32_t>(ZVMakeID("MSGF"))> {
 public:
  using KindUnitList::KindUnitList;
};
class OffMapLairList : public KindUnitList<7> {
 public:
  using KindUnitList::KindUnitList;
};

// What player (identifier - 8) sees: selectable buildings (not strict),
// mobile units and reward flags whose visibility for that player is not 0.
// Fed from the list of all units and rebuilt when the engine asks.
class VisibleUnitList : public GEUnitList {
 public:
  VisibleUnitList(uint32_t id, uint32_t subType, ObjList* parent) : GEUnitList(id, subType, parent) {}
  bool Filter(uint32_t id, void* unit) override;
};

// Each adds its list (subtype 1) to the level and answers AddObjList's
// result; the building list is fed from list 3. InitVisibleUnitsLists adds
// the eight lists 8 to 15 over list 3 and answers 1.
int32_t InitUnitList(GE_Level* level);
int32_t InitBuildingList(GE_Level* level);
int32_t InitVehicleList(GE_Level* level);
int32_t InitTerrainFeatureList(GE_Level* level);
int32_t InitRewardFlagList(GE_Level* level);
int32_t InitMessageFlagList(GE_Level* level);
int32_t InitOffMapLairList(GE_Level* level);
int32_t InitVisibleUnitsLists(GE_Level* level);

// ---- the level

// Level game flags.
enum : int32_t {
  GSLEVEL_AI_SETUP = 0x1,     // the units' script set-up has run
  GSLEVEL_PLACEHOLDER = 0x2,  // a placeholder building exists
};

class GS_Level : public GE_Level {
 public:
  // The engine level, the game's fields, the lists and the underlays
  // "AVn1", "AVn2", "AVn8", "AVn9" under keys 1 to 4 (those that load).
  GS_Level(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light);
  // The engine's empty level (for Copy) with only the underlay of key 1.
  GS_Level();

  ~GS_Level() override;
  // A GS_Player at the index (an old one is deleted); null outside 0..7.
  GE_Player* CreatePlayer(int32_t index) override;
  const ZVString& GetGameName() const override { return gameName; }
  void SetGameName(const ZVString& name) override { gameName = name; }
  // The game's unit classes (GS_AllocEmptyUnit).
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t descID) override;
  // Runs the engine's set-up once, or always when forced.
  void SetupUnitAI(bool force) override;
  // A new GS_Level given the engine's data; the game's fields start anew.
  GE_Level* Copy(COPY_TYPE type) override;
  // Resets the game's fields and adds the engine's and the game's lists.
  void InitObjectLists() override;
  // The engine's next identifiers, passing over any the level holds
  // already (a unit read from a file or made under a given identifier):
  // the lists keep the first unit under an identifier.
  uint32_t GetGlobalUnitUniqueID() override;
  uint32_t GetLocalUnitUniqueID() override;

  int32_t GetGoal() const { return goal; }
  void SetGoal(int32_t value) { goal = value; }
  int32_t GetGoalValue() const { return goalValue; }
  void SetGoalValue(int32_t value) { goalValue = value; }

  int32_t GS_GetFlags() const { return gsLevelFlags; }
  void GS_SetFlags(int32_t bits) { gsLevelFlags |= bits; }
  void GS_ResetFlags(int32_t bits) { gsLevelFlags &= ~bits; }
  int32_t GS_CheckFlags(int32_t bits) const { return gsLevelFlags & bits; }

  void DisableUnitType(uint32_t type) { disabledUnitTypes.insert(type); }
  void EnableUnitType(uint32_t type) { disabledUnitTypes.erase(type); }
  bool IsUnitTypeDisabled(uint32_t type) const { return disabledUnitTypes.count(type) != 0; }
  const std::set<uint32_t>& DisabledUnitTypes() const { return disabledUnitTypes; }

  // The placement ghost (the engine's drag-unit slot): the game's placement
  // code makes and disposes of it; one still set when the level goes is
  // deallocated with it.
  void SetDragUnit(GenUnit* unit) { mpDragUnit = unit; }

  QuestItemInventory* GetQuestItemInventory() { return &questItems; }
  // The building prerequisites of the type for the player (tokens: the
  // type's prerequisite list).
  bool CheckDependencies(int32_t player, uint32_t type, ZVIDDependencyList& missing);

  GravesRegistration* GetGraves() { return &graves; }
  TeamAssignments* GetTeamAssignments() { return &teamAssignments; }

  // Script constants "#PeriodicHPDeltaPeriod", "#PoisonInterval",
  // "#HealingInterval"; the pass starts over.
  void InitHPDeltaPeriod();
  // One pass once the synchronised tick is a period past the last one:
  // the cycle steps modulo the larger interval (at least 1), then every
  // mobile unit and every building gets its PeriodicHPDelta.
  // The tick is the synchronised game tick (gGameSyncTick).
  void PeriodicHPDelta();

  int32_t GetHPDeltaPeriod() const { return hpDeltaPeriod; }
  int32_t GetPoisonInterval() const { return poisonInterval; }
  int32_t GetHealingInterval() const { return healingInterval; }
  int32_t GetHPDeltaCycle() const { return hpDeltaCycle; }
  uint32_t GetLastHPDeltaTick() const { return lastHPDeltaTick; }
  // Sets the pass without script constants (tests).
  void SetHPDeltaSettings(int32_t period, int32_t poison, int32_t healing) {
    hpDeltaPeriod = period;
    poisonInterval = poison;
    healingInterval = healing;
  }
  // The whole pass as a saved game restores it.
  void SetHPDeltaState(int32_t period, int32_t poison, int32_t healing, uint32_t lastTick, int32_t cycle) {
    SetHPDeltaSettings(period, poison, healing);
    lastHPDeltaTick = lastTick;
    hpDeltaCycle = cycle;
  }

 private:
  void LoadUnderlay(uint32_t imageID, uint32_t key);

  int32_t goal = 0;
  int32_t goalValue = 0;
  int32_t hpDeltaPeriod = 10000;
  int32_t poisonInterval = 5;
  int32_t healingInterval = 5;
  uint32_t lastHPDeltaTick = 0;
  int32_t hpDeltaCycle = 0;
  std::set<uint32_t> disabledUnitTypes;
  QuestItemInventory questItems;
  GravesRegistration graves;
  ZVString gameName;
  TeamAssignments teamAssignments;
  int32_t gsLevelFlags = 0;
};

// The level being played: the run-time data's server level, else the
// script host's; null when there is none.
GE_Level* GS_ServerLevel();
// The run-time data's client level, else GS_ServerLevel.
GE_Level* GS_ClientLevel();

// The game's level factory: a GS_Level of that world size.
GE_Level* GS_Level_Create(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light);
// Makes GS_Level_Create the engine's level factory (Level_Create).
void GS_Level_InstallFactory();

// Placeholders for the local player while a command travels. A building
// ("ABA0", kind 0) is refused with 0 while one exists, before anything is
// allocated; a spell ("XL00", kind 1) always tries. 0 when no unit is made.
uint32_t CreatePlaceholderBuilding(GE_Level* level, ZVPoint position);
uint32_t CreatePlaceholderSpell(GE_Level* level, ZVPoint position);
// Deallocates the placeholder at once; nothing for 0 or an unknown one.
void DeletePlaceholder(GE_Level* level, uint32_t id);

// The disabled-type record: a signed count, then the identifiers in
// ascending order. The reader reads nothing without a level (null); a
// count that the bytes left cannot hold stops at the stream error.
// Both answer the stream's error code.
int32_t GS_WriteDisabledUnitTypes(obstream* out, const GS_Level& level);
int32_t GS_ReadDisabledUnitTypes(ibstream* in, GS_Level* level);
