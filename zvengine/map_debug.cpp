// The map debug overlay: a cell's tile with the path-grid occupancy over it.

#include "map_support.h"

void Map::Debug_Disable() {}
