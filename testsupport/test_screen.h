#pragma once
// A 16-bit 5-6-5 memory screen for the dialog drawing tests: active, with
// the draw clip over all of it, from construction (after the blitters are
// set up) to destruction; and what the tests read back from it.

#include <algorithm>
#include <cstring>
#include <ostream>

#include "dclip.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvrect.h"

// Rectangles compare and print in assertions.
inline bool operator==(const ZVLRect& a, const ZVLRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const ZVLRect& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace dlgtest {

class TestScreen {
 public:
  TestScreen(int32_t width, int32_t height) : port(width, height, 3) {
    Clear();
    pushed = ZVOffportManager::Push(&port);
    const ZVLRect all{0, 0, width, height};
    SetDClip(&all);
  }
  ~TestScreen() {
    if (pushed) ZVOffportManager::Pop();
  }
  TestScreen(const TestScreen&) = delete;
  TestScreen& operator=(const TestScreen&) = delete;

  int32_t Width() const { return port.GetWidth(); }
  int32_t Height() const { return port.GetHeight(); }
  void Clear() {
    for (int32_t y = 0; y < Height(); ++y) std::memset(port.GetSurfacePtr(0, y), 0, 2 * static_cast<size_t>(Width()));
  }
  uint16_t At(int32_t x, int32_t y) const {
    uint16_t v;
    std::memcpy(&v, port.GetSurfacePtr(x, y), 2);
    return v;
  }
  int32_t CountDrawn() const {
    int32_t n = 0;
    for (int32_t y = 0; y < Height(); ++y)
      for (int32_t x = 0; x < Width(); ++x) n += At(x, y) != 0;
    return n;
  }
  // The bounding box of the pixels drawn (of one colour when given);
  // (width, height, 0, 0) when there are none.
  ZVLRect Bounds(uint16_t only = 0) const {
    ZVLRect b{Width(), Height(), 0, 0};
    for (int32_t y = 0; y < Height(); ++y)
      for (int32_t x = 0; x < Width(); ++x)
        if (At(x, y) && (!only || At(x, y) == only))
          b = ZVLRect{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
    return b;
  }
  // Whether every pixel drawn has the colour.
  bool OnlyColour(uint16_t colour) const {
    for (int32_t y = 0; y < Height(); ++y)
      for (int32_t x = 0; x < Width(); ++x)
        if (At(x, y) && At(x, y) != colour) return false;
    return true;
  }

  ZVOffport port;
  bool pushed = false;
};

}  // namespace dlgtest
