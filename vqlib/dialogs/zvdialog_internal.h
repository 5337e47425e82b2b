#pragma once
// Helpers the dialog toolkit's sources share.

#include <algorithm>
#include <cstdint>

#include "zvattriblist.h"
#include "zvraster.h"
#include "zvrect.h"

// Rectangles come from files and messages: edges and sizes are summed wide
// and brought back into range.
inline int32_t ZVDialogEdge(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}
inline int32_t ZVDialogSpan(int32_t from, int32_t to) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(to) - from, INT32_MIN, INT32_MAX));
}

// The first row or line to show of count, page at a time, from the first
// shown now (top): mode 1 puts n first, 2 moves by n, 3 by n pages, any
// other brings n into view with the least movement; kept in 0..count - page.
inline int64_t ZVDialogViewStart(int64_t top, int64_t page, int64_t count, int32_t mode, int64_t n) {
  page = std::min(page, count + 1);  // a larger page ends the same and keeps n * page in range
  int64_t t = mode == 3 ? top + n * page : mode == 2 ? top + n : n;
  if (t + page > count) t = count - page, mode = 1;
  if (t < 0) t = 0, mode = 1;
  if (mode == 1 || t < top) return t;
  if (t >= top + page) return t - page + 1;
  return top;
}

class ZVDialogItem;

// Removes the key from a sound table (nothing without a table or key).
inline void ZVDialogSoundRemove(ZVAttribList* table, uint32_t key) {
  if (!table || !table->Find(key, nullptr)) return;
  ZVAttribList rest;
  for (auto it = table->Begin(); it != table->End(); ++it)
    if (it->first != key) rest.Insert(it->first, it->second);
  *table = rest;
}

// Sets the key's sound, making the table on first use; -1 removes the key
// (and makes no table), since -1 means "no sound" and is never stored.
inline void ZVDialogSoundSet(ZVAttribList*& table, uint32_t key, int32_t sound) {
  if (sound == -1) {
    ZVDialogSoundRemove(table, key);
    return;
  }
  if (!table) table = new ZVAttribList;
  table->Insert(key, sound);
}

// One part-aware hit search, fed the candidates top first: an item takes
// the point when it lies on one of its parts (for items with sub-parts, on
// a selectable sub-item) and, once one was taken, only with a higher part
// layer. A taken item's part and the point relative to that part go to the
// outputs (each may be null).
struct ZVDialogHitSearch {
  int32_t x;
  int32_t y;
  int32_t* part;
  int32_t* dx;
  int32_t* dy;
  ZVDialogItem* found = nullptr;
  int32_t foundLayer = 0;

  bool Take(ZVDialogItem* item);
};

// The bevelled box of dialogs, buttons and check boxes: the face inside,
// the top and left edges in one colour, then the bottom and right edges in
// the other; the right edge starts one pixel below the top edge.
// Rectangles come from templates, so an edge may lie at either end of the
// 32-bit range: the edges one pixel in are taken in 64 bits and kept in it.
inline void ZVDialogDrawBevel(const ZVLRect& box, uint32_t face, uint32_t topLeft, uint32_t bottomRight) {
  const int32_t l = box.left, t = box.top, r = box.right, b = box.bottom;
  const auto step = [](int32_t v, int32_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by, INT32_MIN, INT32_MAX));
  };
  DRect(step(l, 1), step(t, 1), step(r, -1), step(b, -1), face);
  DRect(l, t, r, step(t, 1), topLeft);
  DRect(l, t, step(l, 1), step(b, -1), topLeft);
  DRect(l, step(b, -1), r, b, bottomRight);
  DRect(step(r, -1), step(t, 1), r, b, bottomRight);
}
