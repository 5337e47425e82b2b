#pragma once
// The game's unit kinds, each a GSUnit with its own rules: mobile units
// (heroes, henchmen, monsters), buildings (also the off-map lairs),
// ground objects, reward flags, message flags and the placement ghost.
// They start as shells that only keep their class through Copy; their
// rules come with their own modules. Game logic thread only.

#include <cstdint>
#include <list>

#include "gs_unit.h"
#include "zvfixedlp.h"
#include "zvfourcc.h"
#include "zvpoint.h"

class BLKHeaderEx;

// One spell a mobile unit knows.
struct KnownSpellType {
  uint32_t spellType = 0;  // the spell's action description
  int32_t learnt = 0;      // game tick at which it was learnt
  int32_t flags = 0;       // 0 for the description's; the spell built-ins set others
};

// Engine kind 1: every hero, henchman and monster. Beside GSUnit it knows
// spells (in the order learnt), takes its start attributes and name from
// its vehicle description, finds itself a free place, heals and suffers
// poison in the level's periodic pass, and has a save record.
class VehicleRec : public GSUnit {
 public:
  // Version of the save record written; 1 is read too.
  static constexpr int32_t kRecordVersion = 2;

  VehicleRec(GE_Level* level, int32_t kind = GEUNIT_KIND_VEHICLE);
  ~VehicleRec() override;
  // A level-less copy with the unit's data and override name; the known
  // spells stay behind.
  GenUnit* Copy() override;
  // Start attributes, spells and name from the vehicle description; 1.
  bool SetupAttributes() override;
  // The override name: string 184 with the long name and how many of the
  // count type its player has made (at least 1). Only for a type named by
  // number; a unit whose player has no player object stays unnamed.
  void NameUnitByNumber() override;
  // Only while the unit is not hidden.
  void DrawOverlay(GameView* view, int32_t pass) override;
  bool GetOverlayEnclosingRect(ZVLRect* rect) override;
  void DrawUnderlay(GameView* view, int32_t pass) override;
  bool GetUnderlayEnclosingRect(ZVLRect* rect) override;
  // Poison first; healing only on a pass without poison.
  void PeriodicHPDelta(int32_t cycle, int32_t poisonInterval, int32_t healingInterval) override;
  // The override name, decoded from the name components when empty.
  ZVString GetName() override;
  // A free place near the unit, then GSUnit's set-up; 0 when none.
  int32_t CommonSetup(int32_t size, int32_t flags) override;

  std::list<KnownSpellType>& GetKnownSpells() { return knownSpells; }
  // "AVk1", "AVk2", "AVk3": placed like ground objects.
  static bool IsReallyAGroundObject(uint32_t type);

  // ---- the save record: a "SECD" sub-block of the unit's block (the
  // parent's sub-block count grows by one): the override name, a signed
  // count and per spell its type, tick and flags. Version 1 has no ticks.
  // Both answer the stream's error code; a version the reader does not
  // know reads nothing and answers kGSRecordUnknownVersion.
  int32_t Serialize(BLKHeaderEx* parent);
  int32_t Unserialize(BLKHeaderEx* header);

 private:
  std::list<KnownSpellType> knownSpells;
};

// Engine kind 0, and 7 for an off-map lair.
// Its values live in its attributes; the override name is its display name
// once it has one. The member rules act only on a guild (description flag
// 0x2); its members are the units of its list 100.
class BLKHeaderEx;
class BuildingRec : public GSUnit {
 public:
  BuildingRec(GE_Level* level, int32_t kind);
  ~BuildingRec() override;
  // Birth attributes from the building description; answers 1.
  bool SetupAttributes() override;
  // With description flag 0x40: string 184 with the base type's long name
  // and the player's count of that base type (at least 1).
  void NameUnitByNumber() override;
  // Flagged dead by the engine, or without a script agent (a ruin).
  bool IsDead() override;
  void DrawOverlay(GameView* view, int32_t how) override;
  void DrawUnderlay(GameView* view, int32_t pass) override;
  bool GetUnderlayEnclosingRect(ZVLRect* rect) override;
  bool GetOverlayEnclosingRect(ZVLRect* rect) override;
  // Shows display set 16 while the engine fires, then the set before.
  GenUnit* FireMissile(uint32_t descID, GenUnit* target, ZVPoint point) override;
  // Without a level: the engine data, then the override name.
  GenUnit* Copy() override;
  // Self-repair (description flag 0x200): one hit point towards the
  // maximum on every count that the repair interval divides.
  void PeriodicHPDelta(int32_t count, int32_t poisonInterval, int32_t healingInterval) override;
  ZVString GetName() override;
  // Finds a free place near the building, flattens the ground there, moves
  // it, runs the common set-up and paints the ground texture. 0 (nothing
  // changed) when no place is free.
  int32_t CommonSetup(int32_t size, int32_t flags) override;

  // Turns the building into its description's next stage, in place.
  void Upgrade();

  // ---- guild members (type 0: any type)
  int32_t GetNumMembers(uint32_t type);
  int32_t GetNumDeadMembers(uint32_t type);
  int32_t GetMaxMembers();
  bool HasMaxMembers();
  // Room for a member: below the maximum with no recruit delay running,
  // or two below it.
  bool HasOpenSlots();
  // The dead member of the lowest level, then the least experience; null
  // when no member is dead.
  GenUnit* GetLeastValuableDeadUnit();

  // ---- save record: a "SECD" sub-block holding the override name
  int32_t Serialize(BLKHeaderEx* parent);
  int32_t Unserialize(BLKHeaderEx* header);

 private:
  // Levels the ground under the footprint placed at the world point.
  void FlattenGround(ZVPoint pos);
};

// A new, empty building of the level.
BuildingRec* NewBuildingObject(GE_Level* level);

// Whether a new building is taxed (ATTRIB_IsTaxed at birth); the INI key
// "DefaultTaxRoute" sets it to 0 or 1.
extern int32_t gBuildingTaxRouteDefault;
// The ground texture type painted under a placed building.
extern uint32_t gBuildingDefaultMapTextureType;

// The engine's enter-building callback: notices UNIT_ENTERED (what 1) and
// UNIT_EXITED (what 2) for the building with the unit as value. The engine
// sends nothing else; any other what is a fatal check.
void GS_EnterBuildingCallbackProc(GenUnit* building, GenUnit* unit, int32_t what);

// Clears the ground for a new or moved building: ruins (unless the script
// runtime is in state 0x40) and ground objects under the footprint, terrain
// features within size cells around it; never the building itself.
// Answers the number marked in the second sweep.
int32_t CleanupUnitsUnderBuilding(GE_Level* level, GSUnit* building, int32_t size);

// Engine kind 2: the map objects the generator places.
class TerrainFeatureRec : public GSUnit {
 public:
  TerrainFeatureRec(GE_Level* level, int32_t kind);
  ~TerrainFeatureRec() override;
  GenUnit* Copy() override;
};

// Engine kind 4: the gold promised for exploring or attacking, shown as
// an amount over the flag.
class RewardFlagRec : public GSUnit {
 public:
  RewardFlagRec(GE_Level* level, int32_t kind);
  ~RewardFlagRec() override;
  // The shared underlay of key 2, around the selection rectangle.
  void DrawUnderlay(GameView* view, int32_t pass) override;
  bool GetUnderlayEnclosingRect(ZVLRect* rect) override;
  GenUnit* Copy() override;
  // The amount label, rebuilt when its cache bit is clear.
  void UpdateNameTextBox() override;
};

// The reward flag's label: the text of its reward and where it stands
// relative to the flag's origin for a text of w x h pixels. The label is
// centred on the origin and rests on the footprint's top edge.
ZVString RewardFlag_LabelText(GenUnit* flag);
ZVLRect RewardFlag_LabelRect(const ZVLRect& footprint, int32_t w, int32_t h);

// Engine kind "MSGF".
class MessageFlagRec : public GSUnit {
 public:
  MessageFlagRec(GE_Level* level, int32_t kind);
  ~MessageFlagRec() override;
  GenUnit* Copy() override;
};

// Message flags are all of this type.
constexpr uint32_t kMessageFlagType = ZVMakeID("ARE1");

// Puts a message flag on the level at position (a child overlay of parent
// when given), animates it on the map and the mini-map, gives it the text
// unless 0, lets the main view follow it when message flags are zoomed to
// and plays its sound. Null when the level could not make it.
GenUnit* CreateMessageFlag(GE_Level* level, int32_t text, GenUnit* parent, ZVPoint position);

// The placement ghost's identifier: local-only, so no peer ever sees it.
constexpr uint32_t kConstructionDummyID = 0xFFFFFFFFu;

// The outline of a building being placed; never on a level's lists. It
// belongs to the local player and has no overlay.
class ConstructionDummyRec : public GSUnit {
 public:
  ConstructionDummyRec(GE_Level* level, int32_t kind);
  ~ConstructionDummyRec() override;
  void DrawOverlay(GameView* view, int32_t how) override;
  // The placement underlay (blocked or free) fitted to the footprint grown
  // by the placement margin.
  void DrawUnderlay(GameView* view, int32_t pass) override;
  bool GetUnderlayEnclosingRect(ZVLRect* rect) override;
  bool GetOverlayEnclosingRect(ZVLRect* rect) override;

 private:
  ZVLRect PlacementRect();
};

// The placement settings the game's INI reader fills ("ConstructData1",
// "ConstructData2"); defaults until then.
class GSConstructData {
 public:
  // Made with the defaults on first use.
  static GSConstructData* Instance();
  // Growth in path cells of a placed building's footprint.
  int32_t constructMargin = 8;
  // Kept for the INI key; nothing reads it.
  zvFixed constructValue2;

 private:
  GSConstructData();
};
