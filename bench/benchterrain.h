#pragma once
// The world of the view benchmarks: 16-bit 5-6-5 pixels with offports in
// memory, and the terrain: the terrain image written into a
// library "terrain.vrk" beside the texture tiles already added, the library
// opened, and a square level on that image with its texture table loaded.
// Any failure aborts: a benchmark without its scene measures nothing.

#include <cstdint>
#include <cstdlib>

#include "ge_level.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvlibmanager.h"
#include "zvoffportmanager.h"

inline void BenchViewPixels() {
  glUsePixFormat = 3;
  glUsePixDepth = 16;
  ZVBlitter_Init(0, 0);
  ZVLibManager_InitCommonProcessing();
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
}

// Level: GE_Level, or the game's level for views that need its lists.
template <class Level = GE_Level>
Level* BenchTerrainLevel(ZVLibBuilder& lib, ZVImageBuilder& image, uint32_t imageID, int32_t cells) {
  lib.AddEntry(ZVMakeID("IMAG"), imageID, "terrain", image.ToBytes());
  if (lib.WriteFile("terrain.vrk") != 0) std::abort();
  if (!ZVLibManager::Instance()->AddLibrary("terrain.vrk")) std::abort();
  auto* level = new Level(cells * 32, cells * 32, imageID, nullptr);
  Map* map = level->GetMap();
  if (!map || !map->TextureTable().Load(nullptr)) std::abort();
  return level;
}
