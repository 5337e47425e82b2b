// Rectangle helpers.
#include "zvrect.h"

#include <algorithm>
#include <utility>

// Works in place on the caller's rectangle: one can be grown to cover another, have its edges put
// in order, or be cut down. ZVRect_Clip returns 1 when something is left and 0 when nothing is.
void ZVRect_Add(const ZVLRect* add, ZVLRect* target) {
  // An empty target is replaced, not merged, so its leftover edges cannot stretch the result.
  if (ZVRect_IsEmpty(*target)) {
    *target = *add;
    return;
  }
  target->left = std::min(target->left, add->left);
  target->top = std::min(target->top, add->top);
  target->right = std::max(target->right, add->right);
  target->bottom = std::max(target->bottom, add->bottom);
}

ZVLRect* ZVRect_Normalize(ZVLRect* r) {
  // Each axis is ordered separately: left 30, right 10 becomes 10 and 30.
  if (r->right < r->left) std::swap(r->left, r->right);
  if (r->bottom < r->top) std::swap(r->top, r->bottom);
  return r;
}

int32_t ZVRect_Clip(ZVLRect* r, const ZVLRect* clip) {
  r->top = std::max(r->top, clip->top);
  r->bottom = std::min(r->bottom, clip->bottom);
  r->left = std::max(r->left, clip->left);
  r->right = std::min(r->right, clip->right);
  return ZVRect_IsEmpty(*r) ? 0 : 1;
}

int32_t ZVRect_Subtract(const ZVLRect* a, ZVLRect* b) {
  if (a->top < b->bottom && a->left < b->right) {
    b->left = std::max(b->left, a->right);
    b->right = std::min(b->right, a->left);
    b->top = std::max(b->top, a->bottom);
    b->bottom = std::min(b->bottom, a->top);
  }
  return ZVRect_IsEmpty(*b) ? 0 : 1;
}
