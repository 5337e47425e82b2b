#pragma once
// The game's run-time data: the engine's (levels, network clocks, the
// master list of views) with one rule of its own: the server level's whole
// map is visible to the monster player, whose scripts see everything.
//
// The game controller makes a new one for every game when the level
// changes and installs it as gpRuntimeData, which owns the levels; the
// game's shut-down deletes it. Game thread only.

#include "ge_globaldata.h"

class GSRuntimeData : public GE_RuntimeData {
 public:
  // The monster player's bit in the map's visibility masks.
  static constexpr uint32_t kMonsterPlayerMask = 128;

  GSRuntimeData() = default;
  ~GSRuntimeData() override = default;

  // Stores the level as the server level and reveals every cell of its map
  // to the monster player.
  void SetServerLevel(GE_Level* level) override;
};
