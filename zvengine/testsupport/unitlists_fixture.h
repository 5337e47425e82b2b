#pragma once
// The unit lists the game's level adds to the engine's and the engine's
// views and units use: 0 buildings, 1 vehicles, 2 terrain features (by
// kind) and 8 + p for p = 0 to 7 (the units player p sees: a visibility
// percentage above 0). Test levels add them in InitObjectLists.

#include <cstdint>

#include "ge_level.h"
#include "ge_unit.h"

// Lists 0 to 2: the units of one kind.
class TestKindList : public GEUnitList {
 public:
  TestKindList(uint32_t id, int32_t kind) : GEUnitList(id, 1, nullptr), mKind(kind) {}
  bool Filter(uint32_t, void* object) override { return static_cast<GenUnit*>(object)->GetType() == mKind; }

 private:
  int32_t mKind;
};

// Lists 8 to 15: the units player (id - 8) sees.
class TestSeenByList : public GEUnitList {
 public:
  explicit TestSeenByList(int32_t player)
      : GEUnitList(8 + static_cast<uint32_t>(player), 1, nullptr), mPlayer(player) {}
  bool Filter(uint32_t, void* object) override {
    return static_cast<GenUnit*>(object)->GetVisibilityPercentage(mPlayer) > 0;
  }

 private:
  int32_t mPlayer;
};

inline void AddKindAndSeenByLists(GE_Level& level) {
  level.AddObjList(new TestKindList(0, GEUNIT_KIND_BUILDING));
  level.AddObjList(new TestKindList(1, GEUNIT_KIND_VEHICLE));
  level.AddObjList(new TestKindList(2, GEUNIT_KIND_TERRAIN_FEATURE));
  for (int32_t p = 0; p < 8; ++p) level.AddObjList(new TestSeenByList(p));
}
