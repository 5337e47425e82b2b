#pragma once
// Rectangles as comparable arrays {left, top, right, bottom}, so tests can
// compare and print them, and the rectangles of one page of a list.

#include <array>
#include <cstdint>
#include <vector>

#include "urectlist.h"
#include "zvrect.h"

namespace rectbox {

using Box = std::array<int32_t, 4>;
inline Box B(const ZVLRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The rectangles of one page of a list, in stored order.
inline std::vector<Box> Page(const URectList* list, int32_t page = 0) {
  std::vector<Box> out;
  if (!list) return out;
  for (int32_t i = 0; i < list->GetCount(page); ++i) out.push_back(B(*list->GetRect(i, page)));
  return out;
}

}  // namespace rectbox
