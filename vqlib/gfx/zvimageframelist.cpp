// Image subsets (frame lists) and point arrays: lookups, editing and their
// stored forms.
#include <algorithm>
#include <new>
#include <utility>

#include "bstream.h"
#include "zvimageset.h"

namespace {

// Subset header sizes by version (2 to 5).
constexpr int32_t kSubsetHeaderSize[6] = {0, 0, 32, 16, 20, 24};
// Bytes in a stored cell: two 16-bit offsets and a 32-bit frame ID.
constexpr int32_t kCellSize = 8;
// Bytes of the layer value that precedes the cells of a tagged grid.
constexpr int32_t kTagSize = 4;

// With r null the eight bytes are still consumed, which lets a caller skip a rectangle and stay in
// step with the stream.
bool ReadRect(ibstream& in, ZVLRect* r) {
  int16_t v[4] = {};
  for (int16_t& x : v) in.ReadSHORT(&x);
  if (in.GetError() != 0) return false;
  if (r) *r = ZVLRect{v[0], v[1], v[2], v[3]};
  return true;
}

// A coordinate outside the 16-bit range comes back changed: 70000 is stored as 4464.
void WriteRect(obstream& out, const ZVLRect& r) {
  // Only the low 16 bits of each coordinate are stored.
  out.WriteSHORT(static_cast<int16_t>(r.left));
  out.WriteSHORT(static_cast<int16_t>(r.top));
  out.WriteSHORT(static_cast<int16_t>(r.right));
  out.WriteSHORT(static_cast<int16_t>(r.bottom));
}

// Decides which rectangles Serialize stores; one that is all zeros is left out and its mask bit
// stays clear.
bool NonZero(const ZVLRect& r) { return r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0; }

}  // namespace

// ---- ZVImagePointArray --------------------------------------------------------------------

ZVImagePointArray::ZVImagePointArray(ibstream& in) { Unserialize(in); }

const ZVImagePoint* ZVImagePointArray::Get(int32_t index) const {
  return index >= 0 && index < GetCount() ? &mPoints[static_cast<size_t>(index)] : nullptr;
}

void ZVImagePointArray::Append(const ZVImagePoint& p) { mPoints.push_back(p); }

void ZVImagePointArray::Insert(int32_t at, const ZVImagePoint& p) {
  if (at < 0 || at > GetCount()) at = GetCount();
  mPoints.insert(mPoints.begin() + at, p);
}

void ZVImagePointArray::Remove(int32_t at) {
  if (at < 0 || at >= GetCount()) return;
  mPoints.erase(mPoints.begin() + at);
  if (mPoints.empty()) mPoints.shrink_to_fit();
}

// The edges are the extreme coordinates themselves, with nothing added to right or bottom: points
// (2, 5) and (7, 1) give 2, 1, 7, 5. An empty array gives a default rectangle.
void ZVImagePointArray::GetBounds(ZVLRect* out) const {
  if (!out) return;
  *out = ZVLRect{};
  if (mPoints.empty()) return;
  *out = ZVLRect{mPoints[0].x, mPoints[0].y, mPoints[0].x, mPoints[0].y};
  for (const ZVImagePoint& p : mPoints) {
    out->left = std::min(out->left, p.x);
    out->top = std::min(out->top, p.y);
    out->right = std::max(out->right, p.x);
    out->bottom = std::max(out->bottom, p.y);
  }
}

// Counts the polygon edges that cross the horizontal line through p at or to the right of it; each
// one flips the answer, so an odd number means inside. Fewer than three points enclose nothing.
bool ZVImagePointArray::PtInPoly(const ZVImagePoint& p) const {
  const int32_t n = GetCount();
  if (n < 3) return false;
  const int64_t tx = p.x, ty = p.y;
  bool inside = false;
  // Starting from the last point makes the closing edge, last to first, part of the loop.
  const ZVImagePoint* prev = &mPoints[static_cast<size_t>(n - 1)];
  bool yflag0 = prev->y >= ty;
  for (const ZVImagePoint& v : mPoints) {
    const bool yflag1 = v.y >= ty;
    // Only an edge with its ends on different sides of the line can cross it. This also keeps
    // horizontal edges away from the division below, where they would divide by zero.
    if (yflag0 != yflag1) {
      const bool xflag0 = prev->x >= tx;
      if (xflag0 == (v.x >= tx)) {
        // Both ends lie on the same side of tx, so the crossing does too and need not be computed.
        if (xflag0) inside = !inside;
      } else {
        // Wide enough that no coordinates overflow; the division truncates
        // toward zero as the 32-bit form does.
        const __int128 cross = static_cast<__int128>(v.x) - static_cast<__int128>(v.y - ty) *
                                                                 (static_cast<int64_t>(prev->x) - v.x) /
                                                                 (static_cast<int64_t>(prev->y) - v.y);
        // For the edge from (10, 10) to (0, 0) and p at (3, 4), cross is 0 - (-4 * 10 / 10) = 4,
        // which is not left of 3, so the edge counts.
        if (cross >= tx) inside = !inside;
      }
    }
    prev = &v;
    yflag0 = yflag1;
  }
  return inside;
}

bool ZVImagePointArray::Unserialize(ibstream& in) {
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0) return false;
  // The count is checked before the reserve, so a damaged one cannot ask for more points than the
  // stream could hold.
  if (count < 0 || static_cast<int64_t>(count) * kPointSize > ZVImageBytesLeft(in)) {
    in.SetError(kBStreamErrRead);
    return false;
  }
  std::vector<ZVImagePoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    ZVImagePoint pt;
    in.ReadLONG(&pt.x);
    // A point is added only when its y was read too, so a cut-off stream leaves no half-read
    // point.
    if (in.ReadLONG(&pt.y) != 0) break;
    points.push_back(pt);
  }
  mPoints.swap(points);
  return in.GetError() == 0;
}

bool ZVImagePointArray::Serialize(obstream& out) const {
  out.WriteLONG(GetCount());
  for (const ZVImagePoint& p : mPoints) {
    out.WriteLONG(p.x);
    out.WriteLONG(p.y);
  }
  return out.GetError() == 0;
}

// ---- ZVImageFrameList: copies -------------------------------------------------------------

ZVImageFrameList::ZVImageFrameList(const ZVImageFrameList& other) { *this = other; }

ZVImageFrameList& ZVImageFrameList::operator=(const ZVImageFrameList& other) {
  // Without this test, Clear would wipe the source as well.
  if (&other == this) return *this;
  Clear();
  std::copy(other.mRects, other.mRects + kRectCount, mRects);
  std::copy(other.mPolygons, other.mPolygons + kPolygonCount, mPolygons);
  mAttachments = other.mAttachments;
  if (other.mAnimation) mAnimation = std::make_unique<ZVImageAnimation>(*other.mAnimation);
  mHotSpotX = other.mHotSpotX;
  mHotSpotY = other.mHotSpotY;
  mSubFrameCount = other.mSubFrameCount;
  mFrameCount = other.mFrameCount;
  if (other.mFrameArrayCount > 0) {
    mFrameArrays.reset(new (std::nothrow) ZVImageFrameArray[static_cast<size_t>(other.mFrameArrayCount)]);
    if (mFrameArrays) {
      // The array count is set only once the grids exist. If they could not be allocated, the
      // frame and row counts still stand, but GetFrame finds no grid and returns null.
      mFrameArrayCount = other.mFrameArrayCount;
      for (int32_t i = 0; i < mFrameArrayCount; ++i) {
        // Copy carries only the cells, so the layer value is set separately.
        mFrameArrays[i].SetLayerValue(other.mFrameArrays[i].GetLayerValue());
        mFrameArrays[i].Copy(other.mFrameArrays[i], mFrameCount, mSubFrameCount);
      }
    }
  }
  return *this;
}

ZVImageFrameList::~ZVImageFrameList() = default;

// The temporary has to go through a move assignment: the copy assignment calls Clear itself, and
// the two would call each other without end.
void ZVImageFrameList::Clear() { *this = ZVImageFrameList(); }

// ---- ZVImageFrameList: lookups ------------------------------------------------------------

ZVImageFrameArray* ZVImageFrameList::GetFrameArray(int32_t index) const {
  return index >= 0 && index < mFrameArrayCount ? &mFrameArrays[index] : nullptr;
}

ZVLRect* ZVImageFrameList::GetRect(int32_t kind) { return kind >= 0 && kind < kRectCount ? &mRects[kind] : nullptr; }

const ZVLRect* ZVImageFrameList::GetRect(int32_t kind) const {
  return kind >= 0 && kind < kRectCount ? &mRects[kind] : nullptr;
}

ZVImagePointArray* ZVImageFrameList::GetPointArray(int32_t kind) {
  return kind >= 0 && kind < kPolygonCount ? &mPolygons[kind] : nullptr;
}

const ZVImagePointArray* ZVImageFrameList::GetPointArray(int32_t kind) const {
  return kind >= 0 && kind < kPolygonCount ? &mPolygons[kind] : nullptr;
}

// Can be null even inside the list's counts, when the grid is absent or holds fewer cells than the
// counts promise, so callers test the result.
ZVImageFrame* ZVImageFrameList::GetFrame(int32_t frame, int32_t subFrame, int32_t arrayIndex) const {
  if (frame < 0 || frame >= mFrameCount || subFrame < 0 || subFrame >= mSubFrameCount) return nullptr;
  const ZVImageFrameArray* a = GetFrameArray(arrayIndex);
  return a ? a->GetCell(frame, subFrame, mFrameCount) : nullptr;
}

// Counts the full rows that the first grid really has. With 4 frames, 3 rows and a grid of 8 cells
// the result is 2.
int32_t ZVImageFrameList::GetHeldSubFrameCount() const {
  const ZVImageFrameArray* a = GetFrameArray(0);
  if (!a || mFrameCount <= 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(mSubFrameCount, a->GetCellCount() / mFrameCount));
}

int32_t ZVImageFrameList::GetFirstEmptySubFrame(int32_t frame) const {
  if (mSubFrameCount == 0) return 0;
  // A negative frame means the last one.
  if (frame < 0) frame = mFrameCount - 1;
  for (int32_t r = 0; r < mSubFrameCount; ++r) {
    const ZVImageFrame* f = GetFrame(frame, r);
    if (f && f->IsEmpty()) return r;
  }
  return mSubFrameCount;
}

int32_t ZVImageFrameList::GetHotSpotIndexed(int32_t index, int32_t* x, int32_t* y) const {
  // Six points are laid over three rectangles: index / 2 picks the rectangle, an even index its
  // left and top, an odd one its right and bottom. Index 3 is thus the right and bottom of
  // rectangle 1.
  if (index < 0 || index / 2 > 2) return 0;
  const ZVLRect& r = mRects[index / 2];
  if (x) *x = (index & 1) ? r.right : r.left;
  if (y) *y = (index & 1) ? r.bottom : r.top;
  return 1;
}

int32_t ZVImageFrameList::SetHotSpotIndexed(int32_t index, int32_t x, int32_t y) {
  if (index < 0 || index / 2 > 2) return 0;
  ZVLRect& r = mRects[index / 2];
  ((index & 1) ? r.right : r.left) = x;
  ((index & 1) ? r.bottom : r.top) = y;
  return 1;
}

ZVImageAnimation* ZVImageFrameList::GetOrCreateAnimData() {
  if (!mAnimation) mAnimation = std::make_unique<ZVImageAnimation>();
  return mAnimation.get();
}

// All-zero values mean no animation: the record is dropped and null returned, which is not a
// failure. Serialize then stores no animation.
ZVImageAnimation* ZVImageFrameList::SetAnimation(int32_t kind, int32_t flags, int32_t delay, int32_t fourth,
                                                 int32_t fifth) {
  const ZVImageAnimation values(kind, flags, delay, fourth, fifth);
  if (values.IsZero()) {
    mAnimation.reset();
    return nullptr;
  }
  *GetOrCreateAnimData() = values;
  return mAnimation.get();
}

// ---- ZVImageFrameList: editing ------------------------------------------------------------

template <class Op>
bool ZVImageFrameList::EachArray(Op op) {
  bool ok = true;
  // The operation comes before ok so that it runs on every grid even after one has failed; the
  // other order would skip the rest.
  for (int32_t i = 0; i < mFrameArrayCount; ++i) ok = op(mFrameArrays[i]) && ok;
  return ok;
}

int32_t ZVImageFrameList::InsertFrame(int32_t at) {
  if (mFrameCount >= kMaxCount) return 0;
  if (at < 0) at = mFrameCount;
  if (mFrameArrayCount == 0) {
    mFrameArrays.reset(new (std::nothrow) ZVImageFrameArray[1]);
    if (!mFrameArrays) return 0;
    mFrameArrayCount = 1;
  }
  // The grids check themselves against the size they have now, so the counts must not change until
  // every grid has been edited.
  const int32_t F = mFrameCount, R = mSubFrameCount;
  if (!EachArray([&](ZVImageFrameArray& a) { return a.InsertFrame(at, F, R); })) return 0;
  ++mFrameCount;
  // Matches the grid, which makes its first row by itself when it had none.
  if (mSubFrameCount == 0) mSubFrameCount = 1;
  return 1;
}

int32_t ZVImageFrameList::InsertSubFrame(int32_t frame, int32_t at) {
  const int32_t F = mFrameCount, R = mSubFrameCount;
  if (at < 0) at = R;
  // An empty cell in the column is used up before the grids grow. With 3 rows, the last one empty,
  // an insert at 0 moves the other two down and the row count stays 3.
  if (frame >= 0 && frame < F && GetFirstEmptySubFrame(frame) < R)
    return EachArray([&](ZVImageFrameArray& a) { return a.ShiftSubFrame(frame, at, F, R); }) ? 1 : 0;
  if (R >= kMaxCount) return 0;
  // Like InsertFrame, the first grid is made when there is none, so the
  // counts never grow over no cells.
  if (mFrameArrayCount == 0) {
    mFrameArrays.reset(new (std::nothrow) ZVImageFrameArray[1]);
    if (!mFrameArrays) return 0;
    mFrameArrayCount = 1;
  }
  if (!EachArray([&](ZVImageFrameArray& a) { return a.InsertSubFrame(frame, at, F, R); })) return 0;
  ++mSubFrameCount;
  // Matches the single cell a grid makes when it had no frames.
  if (mFrameCount == 0) mFrameCount = 1;
  return 1;
}

int32_t ZVImageFrameList::RemoveFrame(int32_t at) {
  if (at < 0) at = mFrameCount - 1;
  // Without frames there can be no rows, so the grids go with both counts, and their layer values
  // are lost too. A list that is already empty also reports success.
  if (mFrameCount < 2) {
    mFrameArrays.reset();
    mFrameArrayCount = mFrameCount = mSubFrameCount = 0;
    return 1;
  }
  const int32_t F = mFrameCount, R = mSubFrameCount;
  if (!EachArray([&](ZVImageFrameArray& a) { return a.RemoveFrame(at, F, R); })) return 0;
  --mFrameCount;
  return 1;
}

int32_t ZVImageFrameList::RemoveSubFrame(int32_t at) {
  if (at < 0) at = mSubFrameCount - 1;
  // The last row takes everything with it, just as the last frame does in RemoveFrame.
  if (mSubFrameCount < 2) {
    mFrameArrays.reset();
    mFrameArrayCount = mFrameCount = mSubFrameCount = 0;
    return 1;
  }
  const int32_t F = mFrameCount, R = mSubFrameCount;
  if (!EachArray([&](ZVImageFrameArray& a) { return a.RemoveSubFrame(at, F, R); })) return 0;
  --mSubFrameCount;
  return 1;
}

// Empties one cell by moving the cells below it up, then trims the grids: the bottom row if it is
// now empty in every column, or else the column if nothing is left in it. With 2 frames and 2 rows
// where only frame 0 fills the bottom row, clearing its top cell leaves one row.
int32_t ZVImageFrameList::ClearSubFrame(int32_t frame, int32_t subFrame) {
  if (frame < 0 || frame >= mFrameCount || subFrame < 0 || subFrame >= mSubFrameCount) return 0;
  const int32_t F = mFrameCount, R = mSubFrameCount;
  EachArray([&](ZVImageFrameArray& a) { return a.ClearSubFrame(frame, subFrame, F, R); });
  auto empty = [&](int32_t f, int32_t r) {
    const ZVImageFrame* c = GetFrame(f, r);
    // A cell that is not held counts as empty here, so it does not stop the trimming.
    return !c || c->IsEmpty();
  };
  bool lastRowEmpty = true;
  for (int32_t f = 0; f < F && lastRowEmpty; ++f) lastRowEmpty = empty(f, R - 1);
  if (lastRowEmpty) {
    RemoveSubFrame(R - 1);
    // R no longer matches the grids after the removal, so the column check must not run.
    return 1;
  }
  bool columnEmpty = true;
  for (int32_t r = 0; r < R && columnEmpty; ++r) columnEmpty = empty(frame, r);
  if (columnEmpty) RemoveFrame(frame);
  return 1;
}

// ---- ZVImageFrameList: stored form --------------------------------------------------------

bool ZVImageFrameList::ReadFrameArrays(ibstream& in, int32_t count, bool tagged) {
  const int32_t F = mFrameCount, R = mSubFrameCount;
  // Every grid is checked against the stream before any is allocated.
  const int64_t each = static_cast<int64_t>(F) * R * kCellSize + (tagged ? kTagSize : 0);
  // Three tagged grids of 10 frames and 2 rows need 3 * (10 * 2 * 8 + 4) = 492 bytes.
  if (each * count > ZVImageBytesLeft(in)) return false;
  if (count > 0) {
    mFrameArrays.reset(new (std::nothrow) ZVImageFrameArray[static_cast<size_t>(count)]);
    if (!mFrameArrays) return false;
  }
  // Set before the reads so that grids read ahead of a failure can still be reached. The cast
  // relies on the caller having capped count.
  mFrameArrayCount = static_cast<int16_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    ZVImageFrameArray& a = mFrameArrays[i];
    if (!(tagged ? a._Unserialize_Ver2(in, F, R) : a._Unserialize_Ver1(in, F, R))) return false;
  }
  return true;
}

int32_t ZVImageFrameList::Unserialize(ibstream& in, int32_t version) {
  if (version < 2 || version > 5) return 0;
  // The old content is gone from here on, and a later failure leaves whatever was read up to that
  // point.
  Clear();
  int16_t hotX = 0, hotY = 0;
  uint16_t R = 0, F = 0;
  if (version == 2) {
    // Version 2 has no masks: all rectangles are stored, zero or not, followed by the hot spot,
    // the counts and a single untagged grid.
    for (ZVLRect& r : mRects) ReadRect(in, &r);
    in.ReadSHORT(&hotX);
    in.ReadSHORT(&hotY);
    in.ReadWORD(&R);
    if (in.ReadWORD(&F) != 0) return 0;
    if (R > kMaxCount || F > kMaxCount) return 0;
    SetCounts(hotX, hotY, R, F);
    return ReadFrameArrays(in, 1, false) && in.GetError() == 0 ? 1 : 0;
  }

  uint32_t rectMask = 0, polyMask = 0, attachMask = 0;
  // Version 3 stores neither value, so these defaults give it one grid and no animation.
  uint16_t animFlag = 0, arrays = 1;
  in.ReadSHORT(&hotX);
  in.ReadSHORT(&hotY);
  in.ReadWORD(&R);
  in.ReadWORD(&F);
  in.ReadDWORD(&rectMask);
  in.ReadDWORD(&polyMask);
  if (version >= 4) {
    in.ReadWORD(&animFlag);
    in.ReadWORD(&arrays);
  }
  if (version == 5) in.ReadDWORD(&attachMask);
  if (in.GetError() != 0) return 0;
  // Counts are held in 16 bits; larger ones cannot be real.
  if (R > kMaxCount || F > kMaxCount || arrays > kMaxCount) return 0;
  SetCounts(hotX, hotY, R, F);

  // The parts follow the header in a fixed order: rectangles, polygons, grids, animation,
  // attachments. Set bits are taken from the lowest up, so a mask of 5 means rectangles 0 and 2.
  for (int32_t i = 0; i < 32; ++i) {
    if (!(rectMask & (1u << i))) continue;
    // Rectangles 3 and up have no place: read and dropped.
    if (!ReadRect(in, i < kRectCount ? &mRects[i] : nullptr)) return 0;
  }
  for (int32_t i = 0; i < 32; ++i) {
    if (!(polyMask & (1u << i))) continue;
    // Polygons 2 and up have no place either; they are read to keep the
    // stream position right, then dropped.
    ZVImagePointArray polygon;
    if (!polygon.Unserialize(in)) return 0;
    if (i < kPolygonCount) mPolygons[i] = std::move(polygon);
  }
  if (!ReadFrameArrays(in, arrays, version >= 4)) return 0;
  if (version >= 4 && animFlag != 0) {
    ZVImageAnimation a;
    if (!a.Unserialize_Ver1(in)) return 0;
    mAnimation = std::make_unique<ZVImageAnimation>(a);
  }
  if (version == 5) {
    // Several arrays: each replaces the one before.
    for (int32_t i = 0; i < 32; ++i)
      if ((attachMask & (1u << i)) && !mAttachments.Unserialize_Ver1(in)) return 0;
  }
  return in.GetError() == 0 ? 1 : 0;
}

// Writes the version 5 layout for 5 and the version 4 layout for any other value. The version is
// not stored here, so the reader has to be told which one was used.
int32_t ZVImageFrameList::Serialize(obstream& out, int32_t version) const {
  uint32_t rectMask = 0, polyMask = 0;
  for (int32_t i = 0; i < kRectCount; ++i)
    if (NonZero(mRects[i])) rectMask |= 1u << i;
  for (int32_t i = 0; i < kPolygonCount; ++i)
    if (mPolygons[i].GetCount() != 0) polyMask |= 1u << i;
  out.WriteSHORT(mHotSpotX);
  out.WriteSHORT(mHotSpotY);
  out.WriteWORD(static_cast<uint16_t>(mSubFrameCount));
  out.WriteWORD(static_cast<uint16_t>(mFrameCount));
  out.WriteDWORD(rectMask);
  out.WriteDWORD(polyMask);
  out.WriteWORD(mAnimation ? 1 : 0);
  out.WriteWORD(static_cast<uint16_t>(mFrameArrayCount));
  // All attachments go out as one array, so only bit 0 is ever set.
  if (version == 5) out.WriteDWORD(mAttachments.GetCount() != 0 ? 1u : 0u);
  for (int32_t i = 0; i < kRectCount; ++i)
    if (rectMask & (1u << i)) WriteRect(out, mRects[i]);
  for (int32_t i = 0; i < kPolygonCount; ++i)
    if (polyMask & (1u << i)) mPolygons[i].Serialize(out);
  // Each grid is written with the counts from the header, which the reader uses to find where the
  // next grid starts.
  for (int32_t i = 0; i < mFrameArrayCount; ++i) mFrameArrays[i].Serialize(out, mFrameCount, mSubFrameCount);
  if (mAnimation) mAnimation->Serialize(out);
  if (version == 5 && mAttachments.GetCount() != 0) mAttachments.Serialize(out);
  return out.GetError() == 0 ? 1 : 0;
}

// Does no range check: callers compare R and F with kMaxCount first.
void ZVImageFrameList::SetCounts(int16_t hotX, int16_t hotY, uint16_t R, uint16_t F) {
  mHotSpotX = hotX;
  mHotSpotY = hotY;
  mSubFrameCount = static_cast<int16_t>(R);
  mFrameCount = static_cast<int16_t>(F);
}

// Version 2 comes to 32 bytes: three 8-byte rectangles and four 16-bit values. Version 3 has four
// 16-bit values and two masks, 16 bytes; version 4 adds two 16-bit values and version 5 one more
// mask. Unknown versions give 0.
int32_t ZVImageFrameList::HeaderSize(int32_t version) {
  return version >= 2 && version <= 5 ? kSubsetHeaderSize[version] : 0;
}
