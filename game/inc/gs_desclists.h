#pragma once
// The game's unit and action description lists: the engine's lists with a
// game part for every record that has one (units: subtype 2 BuildingDesc,
// 3 VehicleDesc, 4 GS_OverlayDesc; actions: subtype 1 Game_ActionDesc).
//
// - Constructing a list registers its game-part reader for the list's old
//   and current tag and its writer for the current tag; the engine's block
//   and engine-part procedures of those tags stay as the engine's list
//   registered them just before.
// - The _Init functions replace the engine's global list (deleting it and
//   its records) before any description loads, so every record read later
//   gets its part; the _Release functions delete the list and clear the
//   global. A record owns its part; a list owns its records.
// - The game's logic thread only.

#include <cstdint>

#include "actiondesc.h"
#include "gamedesc.h"

class GS_UnitDescList : public GE_UnitDescList {
 public:
  GS_UnitDescList();
  ~GS_UnitDescList() override;
  // A new default part by subtype; none for the others. Always 0.
  int32_t Alloc_GS_Data(GameDescData* record) override;
};

class GS_ActionDescList : public GE_ActionDescList {
 public:
  GS_ActionDescList();
  ~GS_ActionDescList() override;
  // A Game_ActionDesc for a spell (subtype 1), none for the others. Always 0.
  int32_t Alloc_GS_Data(GameDescData* record) override;
};

// Each answers 1.
int32_t GS_UnitDescManager_Init();
int32_t GS_UnitDescManager_Release();
int32_t GS_ActionDescManager_Init();
int32_t GS_ActionDescManager_Release();
