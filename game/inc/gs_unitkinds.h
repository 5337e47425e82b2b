#pragma once
// The game's unit kinds, each a GSUnit with its own rules: mobile units
// (heroes, henchmen, monsters), buildings (also the off-map lairs),
// ground objects, reward flags, message flags and the placement ghost.
// They start as shells that only keep their class through Copy; their
// rules come with their own modules. Game logic thread only.

#include <cstdint>

#include "gs_unit.h"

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

// Engine kind 2.
class TerrainFeatureRec : public GSUnit {
 public:
  TerrainFeatureRec(GE_Level* level, int32_t kind);
  ~TerrainFeatureRec() override;
  GenUnit* Copy() override;
};

// Engine kind 4.
class RewardFlagRec : public GSUnit {
 public:
  RewardFlagRec(GE_Level* level, int32_t kind);
  ~RewardFlagRec() override;
  GenUnit* Copy() override;
};

// Engine kind "MSGF".
class MessageFlagRec : public GSUnit {
 public:
  MessageFlagRec(GE_Level* level, int32_t kind);
  ~MessageFlagRec() override;
  GenUnit* Copy() override;
};

// The outline of a building being placed; never on a level.
class ConstructionDummyRec : public GSUnit {
 public:
  ConstructionDummyRec(GE_Level* level, int32_t kind);
  ~ConstructionDummyRec() override;
};
