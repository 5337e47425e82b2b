#pragma once
// The terrain of the view benchmarks: the terrain image written into a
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
#include "zvlibmanager.h"

inline GE_Level* BenchTerrainLevel(ZVLibBuilder& lib, ZVImageBuilder& image, uint32_t imageID, int32_t cells) {
  lib.AddEntry(ZVMakeID("IMAG"), imageID, "terrain", image.ToBytes());
  if (lib.WriteFile("terrain.vrk") != 0) std::abort();
  if (!ZVLibManager::Instance()->AddLibrary("terrain.vrk")) std::abort();
  auto* level = new GE_Level(cells * 32, cells * 32, imageID, nullptr);
  Map* map = level->GetMap();
  if (!map || !map->TextureTable().Load(nullptr)) std::abort();
  return level;
}
