#pragma once
// The world of the view benchmarks: 16-bit 5-6-5 pixels with offports in
// memory, and the terrain: the terrain image written into a
// library "terrain.vrk" beside the texture tiles already added, the library
// opened, and a square level on that image with its texture table loaded.
// Any failure aborts: a benchmark without its scene measures nothing.

#include <cstdint>
#include <cstdlib>
#include <random>

#include "ge_level.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "tile_writer.h"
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

// Textures 1000 on of 32 x 32 noise from rng, as tiles of lib and one
// frame each of image's current subset; a noise pixel equal to `avoid` or
// `avoid2` becomes 0x1234.
inline void BenchNoiseTextures(ZVLibBuilder& lib, ZVImageBuilder& image, std::mt19937& rng, uint32_t count,
                               uint16_t avoid, uint16_t avoid2) {
  for (uint32_t t = 0; t < count; ++t) {
    ZVTestTileFields f = ZVTestSolid565(32, 32, 0);
    for (size_t i = 0; i + 1 < f.block.size(); i += 2) {
      uint16_t c = static_cast<uint16_t>(rng());
      if (c == avoid || c == avoid2) c = 0x1234;
      f.block[i] = static_cast<uint8_t>(c);
      f.block[i + 1] = static_cast<uint8_t>(c >> 8);
    }
    lib.AddEntry(ZVMakeID("TILE"), 1000 + t, "texture", ZVTestTileBytes(f));
    image.Frame({ZVImageBuilder::Sprite(1000 + t)});
  }
}

// A square level on a terrain image of a library already open, its texture
// table loaded. Level: GE_Level, or the game's level for views that need
// its lists.
template <class Level = GE_Level>
Level* BenchTerrainLevelOn(uint32_t imageID, int32_t cells) {
  auto* level = new Level(cells * 32, cells * 32, imageID, nullptr);
  Map* map = level->GetMap();
  if (!map || !map->TextureTable().Load(nullptr)) std::abort();
  return level;
}

template <class Level = GE_Level>
Level* BenchTerrainLevel(ZVLibBuilder& lib, ZVImageBuilder& image, uint32_t imageID, int32_t cells) {
  lib.AddEntry(ZVMakeID("IMAG"), imageID, "terrain", image.ToBytes());
  if (lib.WriteFile("terrain.vrk") != 0) std::abort();
  if (!ZVLibManager::Instance()->AddLibrary("terrain.vrk")) std::abort();
  return BenchTerrainLevelOn<Level>(imageID, cells);
}
