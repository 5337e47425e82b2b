#pragma once
// The two integer points of the game: ZVPoint, a point in 2D world units
// (32 per map cell), and LongPoint, a map cell or vertex index. Plain
// values, x then y, both signed 32-bit.

#include <cstdint>

class ibstream;
class obstream;

struct ZVPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const ZVPoint&) const = default;

  // Stored as x then y, little-endian; y is read only when x was. Each
  // returns the stream's error code.
  int32_t Write(obstream& out) const;
  int32_t Read(ibstream& in);
};

struct LongPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const LongPoint&) const = default;
};

// A LongPoint stored as x then y, signed 32-bit little-endian; y is read
// only when x was. Errors are the stream's.
obstream& operator<<(obstream& out, const LongPoint& point);
ibstream& operator>>(ibstream& in, LongPoint& point);
