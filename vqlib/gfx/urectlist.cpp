// Dirty-rectangle lists: URectList, the process-wide lists and the tagged
// rectangles.
#include "urectlist.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "dclip.h"
#include "zvmempool.h"

int32_t gDrawPage = 0;

ZVLRect _URList[2][kURListRects];
int32_t _URCount[2] = {0, 0};
ZVLRect _URMax;
ZVLRect _URMaxO;
int32_t _UROriginX = 0, _UROriginY = 0;

namespace {

// Coordinates are computed wide and brought back into range, so extreme
// values clamp instead of overflowing.
int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int64_t Area(const ZVLRect& r) {
  return static_cast<int64_t>(r.right - static_cast<int64_t>(r.left)) * (r.bottom - static_cast<int64_t>(r.top));
}

// Edges that meet count as touching.
bool Touches(const ZVLRect& a, const ZVLRect& b) {
  return !(a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom);
}

bool Inside(int32_t x, int32_t y, const ZVLRect& e) {
  return e.left <= x && x <= e.right && e.top <= y && y <= e.bottom;
}

void DeleteAt(ZVLRect* rects, int32_t& count, int32_t i) {
  --count;
  rects[i] = rects[count];
}

ZVLRect ToGlobal(const ZVLRect& r, int32_t originX, int32_t originY, const ZVLRect& max) {
  const int64_t dx = static_cast<int64_t>(max.left) - originX;
  const int64_t dy = static_cast<int64_t>(max.top) - originY;
  return {Sat(r.left + dx), Sat(r.top + dy), Sat(r.right + dx), Sat(r.bottom + dy)};
}

// The true overlap of two touching rectangles (0 when they only meet).
int64_t TrueOverlap(const ZVLRect& r, const ZVLRect& e) {
  const int64_t w = static_cast<int64_t>(std::min(r.right, e.right)) - std::max(r.left, e.left);
  const int64_t h = static_cast<int64_t>(std::min(r.bottom, e.bottom)) - std::max(r.top, e.top);
  return w * h;
}

// The process-wide lists' estimate: the true overlap when the two only
// partly overlap, more when one spans the other.
int64_t EstimatedOverlap(const ZVLRect& r, const ZVLRect& e) {
  const int64_t w = e.left > r.left ? static_cast<int64_t>(r.right) - e.left : static_cast<int64_t>(e.right) - r.left;
  const int64_t h = e.top <= r.top ? static_cast<int64_t>(e.bottom) - r.top : static_cast<int64_t>(r.bottom) - e.top;
  return w * h;
}

enum class Trim { kNone, kTrimmed, kCovered };

// Cuts r back where two of its corners lie inside e (edges included).
Trim TrimBy(ZVLRect& r, const ZVLRect& e) {
  if (Inside(r.left, r.top, e) && Inside(r.right, r.top, e)) {
    r.top = e.bottom;
    return r.bottom <= e.bottom ? Trim::kCovered : Trim::kTrimmed;
  }
  if (Inside(r.right, r.top, e) && Inside(r.right, r.bottom, e)) {
    r.right = e.left;
    return e.left <= r.left ? Trim::kCovered : Trim::kTrimmed;
  }
  if (Inside(r.left, r.bottom, e) && Inside(r.right, r.bottom, e)) {
    r.bottom = e.top;
    return e.top <= r.top ? Trim::kCovered : Trim::kTrimmed;
  }
  if (Inside(r.left, r.top, e) && Inside(r.left, r.bottom, e)) {
    r.left = e.right;
    return r.right <= e.right ? Trim::kCovered : Trim::kTrimmed;
  }
  return Trim::kNone;
}

// Whether r covers e, cutting a working copy of e step by step; the copy is
// never stored, so a partly covered e stays as it was.
bool Covers(const ZVLRect& r, ZVLRect c) {
  if (Inside(c.left, c.top, r) && Inside(c.right, c.top, r)) {
    c.top = r.bottom;
    if (c.bottom <= r.bottom) return true;
  }
  if (Inside(c.right, c.top, r) && Inside(c.right, c.bottom, r)) {
    c.right = r.left;
    if (c.left >= r.left) return true;
  }
  if (Inside(c.left, c.bottom, r) && Inside(c.right, c.bottom, r)) {
    c.bottom = r.top;
    if (c.top >= r.top) return true;
  }
  if (Inside(c.left, c.top, r) && Inside(c.left, c.bottom, r)) {
    c.left = r.right;
    if (r.right >= c.right) return true;
  }
  return false;
}

// Adds r in merge mode: a rectangle overlapping a stored one by half of
// either's area merges with it (and the union is added again), otherwise r
// is trimmed where it runs into stored ones and stored ones it covers go.
template <class Overlap>
void MergeAdd(ZVLRect* rects, int32_t& count, int32_t capacity, const ZVLRect& max, ZVLRect r, Overlap overlap) {
  for (;;) {
    if (!ZVRect_Clip(&r, &max)) return;
    if (count == 0) {
      rects[0] = r;
      count = 1;
      return;
    }
    if (count >= capacity) {
      rects[0] = max;
      count = 1;
      return;
    }
    bool merged = false;
    for (int32_t i = 0; i < count;) {
      const ZVLRect e = rects[i];
      if (!Touches(e, r)) {
        ++i;
        continue;
      }
      const int64_t o = overlap(r, e);
      if (o >= Area(e) / 2 || o >= Area(r) / 2) {
        ZVRect_Add(&e, &r);
        DeleteAt(rects, count, i);
        merged = true;
        break;
      }
      const Trim t = TrimBy(r, e);
      if (t == Trim::kCovered) return;
      if (t == Trim::kTrimmed) {
        ++i;
        continue;
      }
      if (Covers(r, e)) {
        DeleteAt(rects, count, i);  // the last one moved here: look at it next
      } else {
        ++i;
      }
    }
    if (merged) continue;
    rects[count++] = r;
    return;
  }
}

// b minus a: the parts of b outside a (above, below, left, right; empty
// parts dropped), or -1 when the two do not overlap with positive area.
int32_t Difference(const ZVLRect& a, const ZVLRect& b, ZVLRect parts[4]) {
  if (b.bottom <= a.top || a.bottom <= b.top || a.left >= b.right || a.right <= b.left) return -1;
  int32_t n = 0;
  const bool above = a.top >= b.top;
  const bool below = a.bottom < b.bottom;
  const int32_t t = above ? a.top : b.top;
  const int32_t u = below ? a.bottom : b.bottom;
  ZVLRect candidates[4];
  int32_t c = 0;
  if (above) candidates[c++] = {b.left, b.top, b.right, a.top};
  if (below) candidates[c++] = {b.left, a.bottom, b.right, b.bottom};
  if (a.left >= b.left) candidates[c++] = {b.left, t, a.left, u};
  if (a.right < b.right) candidates[c++] = {a.right, t, b.right, u};
  for (int32_t i = 0; i < c; ++i)
    if (!ZVRect_IsEmpty(candidates[i])) parts[n++] = candidates[i];
  return n;
}

void ScrollList(ZVLRect* rects, int32_t& count, const ZVLRect& max, int32_t dx, int32_t dy) {
  // From the last: a deletion moves an already moved rectangle into the hole.
  for (int32_t i = count - 1; i >= 0; --i) {
    const ZVLRect& e = rects[i];
    ZVLRect r{Sat(static_cast<int64_t>(e.left) + dx), Sat(static_cast<int64_t>(e.top) + dy),
              Sat(static_cast<int64_t>(e.right) + dx), Sat(static_cast<int64_t>(e.bottom) + dy)};
    if (!Touches(r, max)) {
      DeleteAt(rects, count, i);
      continue;
    }
    ZVRect_Clip(&r, &max);
    rects[i] = r;
  }
}

}  // namespace

// ---- URectList -------------------------------------------------------------------

URectList::URectList(const URectList& other)
    : mOriginX(other.mOriginX),
      mOriginY(other.mOriginY),
      mMode(other.mMode),
      mMax(other.mMax),
      mLocalMax(other.mLocalMax) {
  SetMaxRects(other.mCapacity);
  for (int32_t l = 0; l < 2; ++l) {
    mCount[l] = std::min(other.mCount[l], mCapacity);
    std::copy(other.mRects[l], other.mRects[l] + mCount[l], mRects[l]);
  }
}

URectList::~URectList() {
  DeallocMPPtr(mRects[0]);
  DeallocMPPtr(mRects[1]);
}

void URectList::Init(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetMaxRects(kDefaultRects);
  mMode = kMerge;
  ClearAll();
  SetMax(left, top, right, bottom);
  SetOrigin(0, 0);
}

void URectList::SetMaxRects(int32_t n) {
  if (n <= 0) return;
  const size_t bytes = sizeof(ZVLRect) * static_cast<size_t>(n);
  ZVLRect* a = static_cast<ZVLRect*>(AllocMPPtr(bytes));
  ZVLRect* b = a ? static_cast<ZVLRect*>(AllocMPPtr(bytes)) : nullptr;
  if (!b) {
    // Keep what we have: a list without arrays could record nothing.
    DeallocMPPtr(a);
    return;
  }
  DeallocMPPtr(mRects[0]);
  DeallocMPPtr(mRects[1]);
  mRects[0] = a;
  mRects[1] = b;
  mCapacity = n;
  // The old rectangles are gone with their arrays; a count beyond the new
  // capacity would read past them.
  mCount[0] = std::min(mCount[0], n);
  mCount[1] = std::min(mCount[1], n);
}

void URectList::SetOrigin(int32_t x, int32_t y) {
  mOriginX = x;
  mOriginY = y;
  mLocalMax = {x, y, Sat(static_cast<int64_t>(x) + mMax.right - mMax.left),
               Sat(static_cast<int64_t>(y) + mMax.bottom - mMax.top)};
}

void URectList::SetCount(int32_t list, int32_t count) {
  if (ValidList(list) && count >= 0 && count < mCount[list]) mCount[list] = count;
}

const ZVLRect* URectList::GetRect(int32_t index, int32_t list) const {
  if (!ValidList(list) || index < 0 || index >= mCount[list]) return nullptr;
  return &mRects[list][index];
}

void URectList::ToGlobal(ZVLRect* r) const { *r = ::ToGlobal(*r, mOriginX, mOriginY, mMax); }

bool URectList::AcceptLocal(const ZVLRect& r) const { return Touches(r, mLocalMax); }

void URectList::Add(const ZVLRect* r, int32_t list) {
  ZVLRect g = r ? *r : mLocalMax;
  if (!AcceptLocal(g)) return;
  ToGlobal(&g);
  Add_Global(&g, list);
}

void URectList::Add_Global(const ZVLRect* r, int32_t list) {
  if (!r || !ValidList(list) || !mRects[list]) return;
  if (mMode == kSplit) {
    AddSplit(*r, list);
    return;
  }
  MergeAdd(mRects[list], mCount[list], mCapacity, mMax, *r, TrueOverlap);
}

void URectList::AddSplit(ZVLRect r, int32_t list) {
  ZVLRect* rects = mRects[list];
  int32_t& count = mCount[list];
  if (!ZVRect_Clip(&r, &mMax)) return;
  if (count >= mCapacity) {
    rects[0] = mMax;
    count = 1;
    return;
  }
  for (int32_t i = 0; i < count;) {
    ZVLRect parts[4];
    const int32_t n = Difference(r, rects[i], parts);
    if (n < 0) {
      ++i;
      continue;
    }
    DeleteAt(rects, count, i);
    for (int32_t p = n - 1; p >= 0; --p) AddSplit(parts[p], list);
    i = 0;  // the list changed: scan again from the first
  }
  // The parts added back may have filled the list.
  if (count >= mCapacity) {
    rects[0] = mMax;
    count = 1;
    return;
  }
  rects[count++] = r;
}

void URectList::Add(const URectList* other, int32_t from, int32_t to) {
  if (!other || !ValidList(from)) return;
  // A copy, so adding a list to itself reads what was there at the start.
  const std::vector<ZVLRect> source(other->mRects[from], other->mRects[from] + other->mCount[from]);
  for (size_t i = source.size(); i-- > 0;) Add_Global(&source[i], to);
}

void URectList::Remove(const ZVLRect* r, int32_t list) {
  ZVLRect g = r ? *r : mLocalMax;
  if (!AcceptLocal(g)) return;
  ToGlobal(&g);
  Remove_Global(&g, list);
}

void URectList::Remove_Global(const ZVLRect* r, int32_t list) {
  if (!r || !ValidList(list) || !mRects[list] || mCount[list] == 0) return;
  const int32_t mode = mMode;
  mMode = kSplit;
  ZVLRect* rects = mRects[list];
  int32_t& count = mCount[list];
  for (int32_t i = 0; i < count;) {
    ZVLRect parts[4];
    const int32_t n = Difference(*r, rects[i], parts);
    if (n < 0) {
      ++i;
      continue;
    }
    DeleteAt(rects, count, i);
    for (int32_t p = n - 1; p >= 0; --p) AddSplit(parts[p], list);
    i = 0;
  }
  mMode = mode;
}

void URectList::Remove(const URectList* other, int32_t list) {
  if (!other || !ValidList(list)) return;
  const std::vector<ZVLRect> source(other->mRects[list], other->mRects[list] + other->mCount[list]);
  for (size_t i = source.size(); i-- > 0;) Remove(&source[i], list);
}

void URectList::Delete(int32_t index, int32_t list) {
  if (!ValidList(list) || index < 0 || index >= mCount[list]) return;
  DeleteAt(mRects[list], mCount[list], index);
}

void URectList::Scroll(int32_t list, int32_t dx, int32_t dy) {
  if (!ValidList(list) || !mRects[list]) return;
  ScrollList(mRects[list], mCount[list], mMax, dx, dy);
}

void URectList::SetDClipRect(int32_t index, int32_t list) const {
  const ZVLRect* stored = GetRect(index, list);
  ZVLRect r = stored ? *stored : ZVLRect{};
  if (stored && ZVRect_Clip(&r, &mMax)) {
    SetDClip(&r);
  } else {
    SetDClip(nullptr);
  }
}

// ---- the process-wide lists ------------------------------------------------------

namespace {
bool ValidURList(int32_t list) { return list == 0 || list == 1; }
}  // namespace

void URSetMax(int32_t left, int32_t top, int32_t right, int32_t bottom) { _URMax = {left, top, right, bottom}; }

void URSetOrigin(int32_t x, int32_t y) {
  _UROriginX = x;
  _UROriginY = y;
  _URMaxO = {x, y, Sat(static_cast<int64_t>(x) + _URMax.right - _URMax.left),
             Sat(static_cast<int64_t>(y) + _URMax.bottom - _URMax.top)};
}

void URClear(int32_t list) {
  if (ValidURList(list)) _URCount[list] = 0;
}

int32_t URCount(int32_t list) { return ValidURList(list) ? _URCount[list] : 0; }

void URGetRect(int32_t index, int32_t list, ZVLRect* out) {
  if (!out) return;
  *out = ValidURList(list) && index >= 0 && index < _URCount[list] ? _URList[list][index] : ZVLRect{};
}

void URAdd(const ZVLRect* r, int32_t list) {
  if (!ValidURList(list)) return;
  ZVLRect g = r ? *r : _URMaxO;
  if (!Touches(g, _URMaxO)) return;
  g = ToGlobal(g, _UROriginX, _UROriginY, _URMax);
  MergeAdd(_URList[list], _URCount[list], kURListRects, _URMax, g, EstimatedOverlap);
}

void URScroll(int32_t list, int32_t dx, int32_t dy) {
  if (ValidURList(list)) ScrollList(_URList[list], _URCount[list], _URMax, dx, dy);
}

void URClipRect(int32_t index, int32_t list) {
  ZVLRect r;
  URGetRect(index, list, &r);
  if (!ValidURList(list) || index < 0 || index >= _URCount[list] || !Touches(r, _URMax)) {
    SetDClip(nullptr);
    return;
  }
  // Whole 4-pixel columns, so the copy to the screen moves aligned words.
  r.left = Sat(static_cast<int64_t>(r.left) & ~int64_t{3});
  r.right = Sat((static_cast<int64_t>(r.right) + 3) & ~int64_t{3});
  ZVRect_Clip(&r, &_URMax);
  SetDClip(&r);
}

// ---- TaggedUpdateRectList ----------------------------------------------------------

TaggedUpdateRectList::TaggedUpdateRectList() : mMap(new std::map<uint32_t, TaggedUpdateRect, ltzvid>) {}

TaggedUpdateRectList::~TaggedUpdateRectList() { delete mMap; }

void TaggedUpdateRectList::Add(uint32_t tag, const ZVLRect& r, int32_t slot) {
  auto it = mMap->find(tag);
  if (it == mMap->end()) {
    (*mMap)[tag] = TaggedUpdateRect{{r, r}};
  } else if (slot == 0 || slot == 1) {
    it->second.slot[slot] = r;
  }
}

void TaggedUpdateRectList::Remove(uint32_t tag) { mMap->erase(tag); }

ZVLRect* TaggedUpdateRectList::Find(uint32_t tag) {
  auto it = mMap->find(tag);
  return it == mMap->end() ? nullptr : it->second.slot;
}

void TaggedUpdateRectList::Clear(int32_t slot) {
  if (slot != 0 && slot != 1) return;
  for (auto& [tag, entry] : *mMap) entry.slot[slot] = ZVLRect{};
}
