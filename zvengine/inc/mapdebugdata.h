#pragma once
// The map's debug overlay: paints one cell's tile into a 32 x 32 surface
// with the path cells that hold units shown green over it, so a developer
// can see the path grid's occupancy. The map makes it on request
// (Map::Debug_Enable) and deletes it with itself; nothing in the game
// switches it on.
//
// Ownership: the overlay owns its surface and holds one reference on the
// font "SM09"; the level (and its map and path grid) belong to the game.
// Game thread only.

#include <cstdint>

#include "zvpoint.h"

class GE_Level;
class ZVOffport;

class MapDebugData {
 public:
  static constexpr int32_t kSize = 32;  // one cell, in pixels
  static constexpr uint32_t kOccupiedColour = 0x8000FF00u;  // RGB green

  // A surface in the screen's pixel format and the font; either may be
  // missing when the resources refuse them.
  explicit MapDebugData(GE_Level* level);
  ~MapDebugData();
  MapDebugData(const MapDebugData&) = delete;
  MapDebugData& operator=(const MapDebugData&) = delete;

  ZVOffport* GetSurface() const { return mSurface; }
  void* GetFont() const { return mFont; }
  GE_Level* GetLevel() const { return mLevel; }

  // Paints the cell's tile and fills each 16 x 16 quarter whose path cell
  // holds a unit; true when any does. A cell outside the map paints
  // nothing and answers false.
  bool FillTexture(const LongPoint& cell);

 private:
  ZVOffport* mSurface = nullptr;
  void* mFont = nullptr;
  GE_Level* mLevel = nullptr;
};
