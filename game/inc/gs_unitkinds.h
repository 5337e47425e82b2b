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
class BuildingRec : public GSUnit {
 public:
  BuildingRec(GE_Level* level, int32_t kind);
  ~BuildingRec() override;
  GenUnit* Copy() override;
  void DrawUnderlay(GameView* view, int32_t pass) override;
  bool GetUnderlayEnclosingRect(ZVLRect* rect) override;
  // A guild that can take another member. The membership rules come with
  // the buildings' own module; until then no guild has room.
  bool HasOpenSlots();
};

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
