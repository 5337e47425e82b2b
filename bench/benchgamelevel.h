#pragma once
// The game level the rule benchmarks run on: 128 by 128 cells under an
// isometric camera, the script host pointed at it, players 0 to n-1.

#include <cstdint>
#include <memory>

#include "game_level.h"
#include "ge_gplhost.h"
#include "isocamera.h"

struct BenchGameLevel {
  std::unique_ptr<IsoCamera> camera;
  std::unique_ptr<GE_Level> level;
};

inline void MakeBenchGameLevel(BenchGameLevel& world, int32_t players) {
  world.camera = std::make_unique<IsoCamera>(30, 55, 1.0f);
  gpIsoCamera = world.camera.get();
  GE_GplHost_Install();
  world.level.reset(GS_Level_Create(128 * 32, 128 * 32, 0, nullptr));
  GE_GplHost::SetServerLevel(world.level.get());
  for (int32_t p = 0; p < players; ++p) world.level->CreatePlayer(p);
}
