#pragma once
// ZVLRect and the small rectangle helpers every 2D drawing routine shares.
// Right and bottom are exclusive; a rectangle is non-empty when left < right
// and top < bottom. All comparisons are signed. None of the helpers
// allocates or keeps state.

#include <cstdint>

struct ZVLRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

inline bool ZVRect_IsEmpty(const ZVLRect& r) { return !(r.left < r.right && r.top < r.bottom); }

// Grows target to the union of add and target. add is not tested, so an
// empty or inverted add still widens target by its coordinates; an empty
// target becomes a copy of add.
void ZVRect_Add(const ZVLRect* add, ZVLRect* target);

// Swaps left/right and top/bottom where they are inverted; answers r.
ZVLRect* ZVRect_Normalize(ZVLRect* r);

// r becomes r ∩ clip; 1 when the result is non-empty, else 0.
int32_t ZVRect_Clip(ZVLRect* r, const ZVLRect* clip);

// A clamp, not a general difference (that belongs to URectList): only when
// a.top < b.bottom and a.left < b.right, b's edges are pushed past a's, which
// leaves b empty whenever a is non-empty. 1 when b is non-empty afterwards.
int32_t ZVRect_Subtract(const ZVLRect* a, ZVLRect* b);
