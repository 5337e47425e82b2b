#pragma once
// PathGrid: the level's grid of path cells (16 world units square) and the
// units standing on them, as the unit code uses it: a unit is put on the
// cells of its footprint (in path-grid cells) placed at its grid point, and
// taken off them again. The path search proper comes with the pathfinding
// code; this grid keeps the occupants of each cell and, when a test asks
// for it (RecordCalls), a record of the calls made (Calls).
//
// Units with flag 0x20 (off the path grid) and units that have a parent
// without flag 0x80 (attached) are left out. Cells outside the grid are
// clipped off.
//
// Ownership: the level owns its grid; the grid never owns units. The
// game's logic thread only.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "zvpoint.h"

class GenUnit;

class PathGrid {
 public:
  struct Call {
    bool put;  // PutUnitOnGrid (true) or RemoveUnitFromGrid
    ZVPoint at;
    GenUnit* unit;
  };

  // A negative size counts as 0.
  PathGrid(int32_t width, int32_t height);
  virtual ~PathGrid() = default;
  PathGrid(const PathGrid&) = delete;
  PathGrid& operator=(const PathGrid&) = delete;

  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }

  void PutUnitOnGrid(ZVPoint at, GenUnit* unit);
  void RemoveUnitFromGrid(ZVPoint at, GenUnit* unit);
  // The first unit recorded in the cell; null when none or outside.
  GenUnit* GetGridUnit(int32_t x, int32_t y) const;

  // Off by default: every unit move makes two calls.
  void RecordCalls(bool on) { mRecording = on; }
  const std::vector<Call>& Calls() const { return mCalls; }
  void ClearCalls() { mCalls.clear(); }

 private:
  bool Leaves(GenUnit* unit) const;
  // The footprint cells of the unit at the point, clipped to the grid;
  // false when none remain.
  bool CellsOf(ZVPoint at, GenUnit* unit, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const;

  int32_t mWidth;
  int32_t mHeight;
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
  }

  // Occupants in arrival order: the first of each cell in a flat row-major
  // array (cells rarely hold more than one unit, and every move touches
  // this), the later ones by cell index.
  std::vector<GenUnit*> mFirst;
  std::unordered_map<size_t, std::vector<GenUnit*>> mMore;
  std::vector<Call> mCalls;
  bool mRecording = false;
};
