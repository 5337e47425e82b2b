#pragma once
// The game's unit kinds, each a GSUnit with its own rules: mobile units
// (heroes, henchmen, monsters), buildings (also the off-map lairs),
// ground objects, reward flags, message flags and the placement ghost.
// They start as shells that only keep their class through Copy; their
// rules come with their own modules. Game logic thread only.

#include <cstdint>

#include "gs_unit.h"
#include "zvfixedlp.h"
#include "zvfourcc.h"
#include "zvpoint.h"

// Engine kind 1.
class VehicleRec : public GSUnit {
 public:
  VehicleRec(GE_Level* level, int32_t kind);
  ~VehicleRec() override;
  GenUnit* Copy() override;
  void DrawUnderlay(GameView* view, int32_t pass) override;
  bool GetUnderlayEnclosingRect(ZVLRect* rect) override;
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
// UNIT_EXITED (what 2) for the building with the unit as value. Any other
// what is logged and ignored.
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
