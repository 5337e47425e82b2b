#include "flagbitmap.h"

#include <algorithm>
#include <cstring>

#include "bstream.h"
#include "zvmempool.h"

FlagBitmap::FlagBitmap(int32_t w, int32_t h)
    : width(std::max(w, 0)), height(std::max(h, 0)), originX(0), originY(0), bits(nullptr) {
  rowBytes = static_cast<int32_t>((int64_t{width} + 7) / 8);
  const int64_t bytes = int64_t{rowBytes} * height;
  if (bytes > 0) bits = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(bytes)));
}

FlagBitmap::~FlagBitmap() { DeallocMPPtr(bits); }

void FlagBitmap::Clear() {
  if (bits) std::memset(bits, 0, static_cast<size_t>(int64_t{rowBytes} * height));
}

bool FlagBitmap::FindNearestON(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
  auto found = [&](int64_t fx, int64_t fy) {
    *outX = static_cast<int32_t>(fx);
    *outY = static_cast<int32_t>(fy);
    return true;
  };
  auto inside = [&](int64_t cx, int64_t cy) {
    return cx >= 0 && cx < width && cy >= 0 && cy < height;
  };
  if (bits) {
    if (inside(x, y) && IsOn(x, y)) return found(x, y);
    // The rings stop at half the larger side: a cell farther from every set
    // cell counts as having none near. Footprints rely on that limit (and
    // going on to the far corner costs a whole map per missed cell).
    const int64_t maxRing = int64_t{std::max(width, height)} / 2;
    for (int64_t r = 1; r <= maxRing; ++r) {
      const int64_t top = int64_t{y} - r, bottom = int64_t{y} + r;
      const int64_t left = int64_t{x} - r, right = int64_t{x} + r;
      // Only the columns and rows inside the map are visited.
      const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(right, width - 1);
      if (top >= 0 && top < height)
        for (int64_t cx = x0; cx <= x1; ++cx)
          if (IsOn(cx, top)) return found(cx, top);
      const int64_t y0 = std::max<int64_t>(top + 1, 0), y1 = std::min<int64_t>(bottom - 1, height - 1);
      for (int64_t cy = y0; cy <= y1; ++cy) {
        if (left >= 0 && left < width && IsOn(left, cy)) return found(left, cy);
        if (right >= 0 && right < width && IsOn(right, cy)) return found(right, cy);
      }
      if (bottom >= 0 && bottom < height)
        for (int64_t cx = x0; cx <= x1; ++cx)
          if (IsOn(cx, bottom)) return found(cx, bottom);
    }
  }
  *outX = x;
  *outY = y;
  return false;
}

int32_t FlagBitmap::Read(ibstream& in) {
  for (int32_t row = 0; bits && row < height && in.GetError() == 0; ++row)
    in.Read(bits + int64_t{row} * rowBytes, rowBytes);
  return in.GetError();
}

int32_t FlagBitmap::Write(obstream& out) {
  for (int32_t row = 0; bits && row < height && out.GetError() == 0; ++row)
    out.Write(bits + int64_t{row} * rowBytes, rowBytes);
  return out.GetError();
}
