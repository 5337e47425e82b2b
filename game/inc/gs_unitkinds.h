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
