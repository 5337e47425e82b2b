#pragma once
// The isometric world of the unit benchmarks: a square level whose units
// are isometric, a unit description showing one image of the libraries
// already open, the walking of the walking units and their sprites.

#include <cstdint>
#include <vector>

#include "actiondesc.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "isogenunit.h"
#include "prle_writer.h"
#include "tile_writer.h"

class BenchIsoLevel : public GE_Level {
 public:
  explicit BenchIsoLevel(int32_t cells) : GE_Level(cells * 32, cells * 32, 0, nullptr) {}
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new IsoGenUnit(this, kind); }
};

// Makes the unit description list (when there is none) and adds a unit
// description of that identifier showing the image.
inline void AddBenchUnitDesc(uint32_t descID, const char* name, uint32_t imageID) {
  if (!gpUnitTypeList) GE_UnitDescManager_Init();
  auto* desc = new GameDescData(descID, GEDESC_UNIT, name);
  auto* engine = new UnitDesc_Engine;
  engine->mImageID = imageID;
  desc->SetEnginePart(engine);
  gpUnitTypeList->Add(desc);
}

// Gives the unit description of that identifier its first movement: linear
// walking, 8 world units a step at rate 50, turning by 8 at rate 50.
inline void AddBenchWalking(UnitDesc_Engine* unit, uint32_t descID) {
  GE_MoveDescManager_Init();
  auto* move = new GameDescData(descID, 0, "");
  auto* engine = new MovementDesc_Linear_Engine;
  engine->mTurnRate = 50;
  engine->mTurnValue = 8;
  engine->mMoveRate = 50;
  engine->mStepDistance = 8;
  move->SetEnginePart(engine);
  gpMoveTypeList->Add(move);
  unit->mMovement[0] = {1, descID, move};
}

// A square 8-bit packed sprite of the grid's palette indices (-1 clear),
// its hot spot at the middle of its foot, with one palette of its own.
inline ZVTestTileFields BenchUnitSprite(const std::vector<int32_t>& grid, int32_t size) {
  ZVTestTileFields f;
  f.kind = ZVPixSprite::kPacked;
  f.width = f.height = static_cast<int16_t>(size);
  f.hotSpotX = static_cast<int16_t>(size / 2), f.hotSpotY = static_cast<int16_t>(size - 4);
  f.block = ZVTestPackGrid(grid, size, size, 1);
  f.palettes = 1;
  return f;
}
