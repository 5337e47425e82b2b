// The terrain texture table: identifier only so far.

#include "maptexturetable.h"

MapTextureTable::MapTextureTable(const ZVExID* id) {
  if (id != nullptr) mID = *id;
}

MapTextureTable::~MapTextureTable() = default;
