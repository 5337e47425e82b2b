// The terrain map's fog of war.

#include "map_support.h"

// Fog-of-war entry points that keep no state here: the setters return without changing anything,
// and each query answers false or 0, so a cell reads as unrevealed whatever was set before. The
// out parameters are left unwritten, so a caller must not read them after a false return.
struct Map::DiscBounds {};
void Map::SetVisibilityFlags(int32_t x, int32_t y, uint32_t mask) {}
void Map::ClearVisibilityFlags(int32_t x, int32_t y, uint32_t mask) {}
void Map::ClearVisibilityChanged() {}
void Map::SetCellVisibility(const LongPoint* cell, uint32_t mask, bool set) {}
void Map::RevealRectCells(const ZVLRect* cells, uint32_t mask, bool set) {}
void Map::ShareRevealRect(const ZVLRect* vertices, uint32_t a, uint32_t b, bool set) {}
void Map::RevealCells(const LongPoint* cell, uint32_t mask, int32_t radius) {}
bool Map::IsCellRevealed(const LongPoint* cell, uint32_t mask) const { return false; }
bool Map::IsVertexRevealed(const LongPoint* v, int32_t player) const { return false; }
int32_t Map::GetCellVisibilityPercentage(const LongPoint* cell, uint32_t mask, int32_t radius) const { return 0; }
bool Map::GetCellVisibilityPercentageArray(const LongPoint* cell, uint32_t mask, int32_t radius, int32_t* percent) const { return false; }
bool Map::GetCellVisibilityPercentageArray_FivePoint(const ZVLRect* cells, uint32_t mask, int32_t* percent) const { return false; }
bool Map::GetNearestUnrevealedCell(LongPoint* out, const LongPoint* from, int32_t player, int32_t direction, bool unused) const { return false; }
