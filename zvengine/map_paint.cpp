// Terrain painting: full tiles with consistent transitions to the
// neighbours, multi-cell textures, areas and random variation.

#include "map_support.h"

void Map::RandomizeMap(int32_t) {}
