#pragma once
// The two integer points of the game: ZVPoint, a point in 2D world units
// (32 per map cell), and LongPoint, a map cell or vertex index. Plain
// values, x then y, both signed 32-bit.

#include <cstdint>

struct ZVPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const ZVPoint&) const = default;
};

struct LongPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const LongPoint&) const = default;
};
