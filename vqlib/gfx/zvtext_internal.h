#pragma once
// Helpers shared by the font and text sources (not public).

#include <algorithm>
#include <cstdint>
#include <limits>

// Metrics come from resources and positions from callers: sums are made
// wide and brought back into range instead of overflowing.
inline int32_t ZVSat32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
