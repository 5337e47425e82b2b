// The terrain map's coordinates, heights, normals, light and smoothing.

#include "map_support.h"
#include "zv3dview.h"
#include "zvmempool.h"

void Map::World2DToMapRect(ZVLRect* r) {}
void Map::MapToWorld2DRect(ZVLRect* r) {}
netVec3 Map::World2DToWorld(const ZVPoint& p) const { return {}; }
LongPoint Map::WorldToMap(const gmVector3* p) { return {}; }
void Map::MapToWorld(netVec3* out, int32_t x, int32_t y) const {}
void Map::MapToWorld(gmVector3* out, int32_t x, int32_t y) const {}
void Map::ClipVertexRectToMap(ZVLRect* r) const {}
void Map::ClipToWorld2D(ZVPoint* p) const {}
void Map::ClipToWorld2D(ZVLRect* r) const {}
void Map::GetCellVertexPointers(const LongPoint* cell, MapVertexData* corners[4]) const {}
void Map::GetCellArea(const ZVLRect* cells, ZVLRect* out) const {}
void Map::SetAllHeight(int32_t h) {}
zvFixed Map::GetWorldHeightInterpolated(zvFixed x, zvFixed y) const { return {}; }
void Map::ResetSmoothMap(const ZVLRect* vertices) {}
void Map::CalculateCellNormals(gmVector3* first, gmVector3* second, const LongPoint* cell) const {}
void Map::GetNormalInterpolated(gmVector3* out, float x, float y) const {}
void Map::CalculateIntensities(const GLLight* light, const ZVLRect* vertices) {}
void Map::SmoothMap(const LongPoint& start, zvFixed maxDiff, ZVLRect* grow, bool propagateAll) {}
void Map::FreeLightBuffers() {}
