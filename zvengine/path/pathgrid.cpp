// The level's path grid as the unit code uses it: occupants per cell.

#include "pathgrid.h"

#include <algorithm>

#include "ge_unit.h"

PathGrid::PathGrid(int32_t width, int32_t height)
    : mWidth(std::max(width, 0)),
      mHeight(std::max(height, 0)),
      mFirst(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), nullptr) {}

bool PathGrid::Leaves(GenUnit* unit) const {
  const uint32_t flags = unit->GetFlags();
  if (flags & GEUNIT_OFF_GRID) return true;
  return unit->GetParentID() != 0 && (flags & GEUNIT_DETACHED) == 0;
}

bool PathGrid::CellsOf(ZVPoint at, GenUnit* unit, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const {
  const ZVLRect r = unit->GetFootprintPathGridRect();
  // In 64 bits: a far-off point plus a footprint must not wrap.
  const int64_t left = std::max<int64_t>(int64_t{at.x} + r.left, 0);
  const int64_t top = std::max<int64_t>(int64_t{at.y} + r.top, 0);
  const int64_t right = std::min<int64_t>(int64_t{at.x} + r.right, mWidth);
  const int64_t bottom = std::min<int64_t>(int64_t{at.y} + r.bottom, mHeight);
  if (left >= right || top >= bottom) return false;
  *x0 = static_cast<int32_t>(left), *y0 = static_cast<int32_t>(top);
  *x1 = static_cast<int32_t>(right), *y1 = static_cast<int32_t>(bottom);
  return true;
}

void PathGrid::PutUnitOnGrid(ZVPoint at, GenUnit* unit) {
  if (mRecording) mCalls.push_back({true, at, unit});
  int32_t x0, y0, x1, y1;
  if (unit == nullptr || Leaves(unit) || !CellsOf(at, unit, &x0, &y0, &x1, &y1)) return;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const size_t i = Index(x, y);
      GenUnit*& first = mFirst[i];
      if (first == nullptr) {
        first = unit;
        continue;
      }
      if (first == unit) continue;
      std::vector<GenUnit*>& more = mMore[i];
      if (std::find(more.begin(), more.end(), unit) == more.end()) more.push_back(unit);
    }
}

// Takes the unit off the cells of its footprint whether or not it would be
// put there now, so a unit whose flags changed does not linger.
void PathGrid::RemoveUnitFromGrid(ZVPoint at, GenUnit* unit) {
  if (mRecording) mCalls.push_back({false, at, unit});
  int32_t x0, y0, x1, y1;
  if (unit == nullptr || !CellsOf(at, unit, &x0, &y0, &x1, &y1)) return;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const size_t i = Index(x, y);
      GenUnit*& first = mFirst[i];
      if (first == nullptr) continue;
      if (first == unit && mMore.empty()) {
        first = nullptr;
        continue;
      }
      const auto it = mMore.find(i);
      if (first == unit) {
        if (it == mMore.end()) {
          first = nullptr;
          continue;
        }
        first = it->second.front();
        it->second.erase(it->second.begin());
      } else if (it != mMore.end()) {
        it->second.erase(std::remove(it->second.begin(), it->second.end(), unit), it->second.end());
      }
      if (it != mMore.end() && it->second.empty()) mMore.erase(it);
    }
}

GenUnit* PathGrid::GetGridUnit(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return nullptr;
  return mFirst[Index(x, y)];
}
