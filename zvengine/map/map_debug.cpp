// The map debug overlay: a cell's tile with the path-grid occupancy over it.

#include "mapdebugdata.h"

#include "dclip.h"
#include "ge_level.h"
#include "map_support.h"
#include "pathgrid.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"

// Draws one map cell into an offscreen square, its terrain tile stretched to fit, then paints each
// quarter whose path cell holds a unit. The constructor takes the surface and font, FillTexture
// redraws that same surface on each call, and the destructor gives both back.
MapDebugData::MapDebugData(GE_Level* level) : mLevel(level) {
  ZVOffportManager* offports = ZVOffportManager::Instance();
  mSurface = offports->AllocateOffport(kSize, kSize, ZVOffportManager::GetPixFormatFromDepth(0),
                                       ZVOffportManager::TYPE_DEFAULT);
  mFont = ZVLibManager::Instance()->GetDataHandle(nullptr, ZVMakeID("FONT"), "SM09", ZVLIB_BY_NAME,
                                                  kZVLibLoadAddRef, nullptr);
}

MapDebugData::~MapDebugData() {
  if (mSurface != nullptr) mSurface->Release();
  if (mFont != nullptr && ZVLibManager::IsActive()) ZVLibManager::Instance()->DisposeDataHandle(mFont, true);
}

// False can also mean that the tile was drawn but no quarter was occupied.
bool MapDebugData::FillTexture(const LongPoint& cell) {
  if (mSurface == nullptr || mLevel == nullptr) return false;
  Map* map = mLevel->GetMap();
  if (map == nullptr || cell.x < 0 || cell.y < 0 || cell.x >= map->CellXCount() || cell.y >= map->CellYCount())
    return false;
  if (ZVOffport* tile = map->TextureTable().GetTexture(&map->Cell(cell)->texture)) {
    const ZVLRect from{0, 0, tile->GetWidth(), tile->GetHeight()};
    const ZVLRect to{0, 0, kSize, kSize};
    tile->Blit(mSurface, &from, &to, nullptr, nullptr, 0);
  }
  ZVOffportManager::Push(mSurface);
  const PathGrid* grid = mLevel->GetPathGrid();
  bool occupied = false;
  // Each quarter of the cell is one path cell.
  for (int32_t qy = 0; qy < kSize; qy += kSize / 2)
    for (int32_t qx = 0; qx < kSize; qx += kSize / 2) {
      // Path cells are half a map cell wide: cell (3, 5) covers path columns 6 and 7, rows 10 and
      // 11.
      const int32_t px = 2 * cell.x + (qx != 0 ? 1 : 0), py = 2 * cell.y + (qy != 0 ? 1 : 0);
      if (grid == nullptr || grid->GetGridUnit(px, py) == nullptr) continue;
      const ZVLRect quarter{qx, qy, qx + kSize / 2, qy + kSize / 2};
      PushDClip();
      SetDClip(&quarter);
      DRect(quarter.left, quarter.top, quarter.right, quarter.bottom, kOccupiedColour);
      PopDClip();
      occupied = true;
    }
  ZVOffportManager::Pop();
  return occupied;
}

void Map::Debug_Enable(GE_Level* level) {
  // While an overlay exists its level stays; switching levels needs Debug_Disable first.
  if (mDebugData == nullptr) mDebugData = new MapDebugData(level);
}

void Map::Debug_Disable() {
  delete mDebugData;
  // Null lets Debug_Enable build a new overlay and makes a repeated disable, such as the one in
  // ~Map, harmless.
  mDebugData = nullptr;
}
