// The terrain map's construction, arrays and destruction.

#include <cstring>
#include <limits>
#include <memory>

#include "map_support.h"
#include "zvmempool.h"

namespace {

// Zeroed records from the memory pool; none when the count cannot be held.
template <typename T>
T* AllocZeroed(int64_t count) {
  if (count <= 0 || count > std::numeric_limits<int32_t>::max()) return nullptr;
  const size_t bytes = static_cast<size_t>(count) * sizeof(T);
  T* p = static_cast<T*>(AllocMPPtr(bytes));
  if (p == nullptr) return nullptr;
  std::memset(static_cast<void*>(p), 0, bytes);
  std::uninitialized_value_construct_n(p, static_cast<size_t>(count));
  return p;
}

}  // namespace

Map::Map(int32_t width, int32_t height, const ZVExID* textureSet) : mTextureTable(textureSet) {
  InitSizes(width, height);
  AllocCellArray();
  AllocVertexArray();
  ZeroAllHeight();
}

Map::Map(const Map* other) : mTextureTable(&other->mTextureTable.GetID()) {
  InitSizes(other->mCellsX, other->mCellsY);
  AllocCellArray();
  AllocVertexArray();
  const size_t vertices = static_cast<size_t>(TotalVertices());
  for (size_t i = 0; i < vertices; ++i) {
    const MapVertexData& from = other->mVertices[i];
    MapVertexData& to = mVertices[i];
    to.height = from.height;
    // The copy's changed-vertex list is empty, so no vertex may claim to be
    // in it: a set bit 31 would keep the vertex out of the list for good.
    to.visibility = from.visibility & ~kChangedMark;
    to.normal = from.normal;
    to.light = from.light;
  }
  const size_t cells = static_cast<size_t>(TotalCells());
  for (size_t i = 0; i < cells; ++i) mCells[i].texture = other->mCells[i].texture;
}

Map::~Map() {
  Debug_Disable();
  FreeLightBuffers();
  DeallocMPPtr(mCells);
  DeallocMPPtr(mVertices);
}

void Map::InitSizes(int32_t width, int32_t height) {
  // Sizes are taken in 64 bits: a map of no cells, or one whose vertex count
  // does not fit the 32-bit counts, is the failed allocation it would be.
  const int64_t vertices = (static_cast<int64_t>(width) + 1) * (static_cast<int64_t>(height) + 1);
  if (width < 1 || height < 1 || vertices > std::numeric_limits<int32_t>::max()) debugfail(__LINE__, "map_alloc");
  mCellsX = width;
  mCellsY = height;
  mVertsX = width + 1;
  mVertsY = height + 1;
  mWorld2DWidth = MapToWorld2DScale(width);
  mWorld2DHeight = MapToWorld2DScale(height);
}

void Map::AllocCellArray() {
  mCells = AllocZeroed<MapCellData>(static_cast<int64_t>(mCellsX) * mCellsY);
  if (mCells == nullptr) debugfail(__LINE__, "map_alloc");
}

void Map::AllocVertexArray() {
  mVertices = AllocZeroed<MapVertexData>(static_cast<int64_t>(mVertsX) * mVertsY);
  if (mVertices == nullptr) debugfail(__LINE__, "map_alloc");
}

void Map::AdjustVertexHeight(const LongPoint&, zvFixed) {}
