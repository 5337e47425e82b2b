// Frame cells and grids, attachments and animation values of image subsets.
#include "zvimageframe.h"

#include <algorithm>
#include <new>

#include "bstream.h"

namespace {

// Holds the frame grids of image subsets, plus attachment and animation records, and reads and
// writes their stored forms. A grid is one flat block, row after row, with the cell of a frame and
// subframe at frame + subFrame * F. It knows only its total cell count, so callers pass F (frames)
// and S (rows) to each edit, which is refused when F * S differs from that count. Inserts fill a
// new block before the old one is freed, so a failed allocation leaves the grid unchanged.
constexpr int32_t kCellSize = 8;

// Null means either no cells wanted or no memory; callers for whom n can be 0 test n > 0 to tell
// the two apart.
ZVImageFrame* NewCells(int64_t n) {
  if (n <= 0) return nullptr;
  return new (std::nothrow) ZVImageFrame[static_cast<size_t>(n)];
}

}  // namespace

// A size or position that makes no sense counts as nothing left, so a reader that needs any bytes
// then refuses.
int64_t ZVImageBytesLeft(ibstream& in) {
  const int32_t size = in.size();
  const int32_t at = in.tellg();
  if (size < 0 || at < 0 || at > size) return 0;
  return static_cast<int64_t>(size) - at;
}

// ---- ZVImageFrame -------------------------------------------------------------------------

bool ZVImageFrame::Unserialize_Ver2(ibstream& in) {
  int16_t nx = 0, ny = 0;
  uint32_t id = 0;
  in.ReadSHORT(&nx);
  in.ReadSHORT(&ny);
  // Only the last read is tested, and the members are set after it, so a failed read leaves the
  // cell as it was.
  if (in.ReadDWORD(&id) != 0) return false;
  x = nx;
  y = ny;
  frameID = id;
  return true;
}

bool ZVImageFrame::Serialize(obstream& out) const {
  out.WriteSHORT(x);
  out.WriteSHORT(y);
  return out.WriteDWORD(frameID) == 0;
}

// ---- ZVImageFrameArray --------------------------------------------------------------------

ZVImageFrameArray::~ZVImageFrameArray() { delete[] mCells; }

bool ZVImageFrameArray::Fits(int32_t F, int32_t S) const {
  return F >= 0 && S >= 0 && static_cast<int64_t>(F) * S == mCount;
}

// Takes ownership of cells and frees the old block, so callers must have copied what they need out
// of it first. A null block forces the count to 0.
void ZVImageFrameArray::Replace(ZVImageFrame* cells, int64_t n) {
  delete[] mCells;
  mCells = cells;
  mCount = cells ? n : 0;
}

ZVImageFrame* ZVImageFrameArray::GetCell(int32_t frame, int32_t subFrame, int32_t F) const {
  if (frame < 0 || subFrame < 0 || frame >= F) return nullptr;
  // Only the total bounds subFrame: with F 3, frame 1 of row 2 is index 7 and needs a grid of at
  // least 8 cells.
  const int64_t i = frame + static_cast<int64_t>(subFrame) * F;
  return i < mCount ? &mCells[i] : nullptr;
}

bool ZVImageFrameArray::_Unserialize_Ver1(ibstream& in, int32_t F, int32_t S) {
  if (F < 0 || S < 0) return false;
  const int64_t n = static_cast<int64_t>(F) * S;
  // The cells are checked against the stream before they are allocated.
  if (n * kCellSize > ZVImageBytesLeft(in)) return false;
  ZVImageFrame* cells = NewCells(n);
  if (n > 0 && !cells) return false;
  // The new cells are installed before they are filled, so a read that stops partway keeps the
  // cells already read.
  Replace(cells, n);
  for (int64_t i = 0; i < n; ++i)
    if (!mCells[i].Unserialize_Ver2(in)) return false;
  return in.GetError() == 0;
}

bool ZVImageFrameArray::_Unserialize_Ver2(ibstream& in, int32_t F, int32_t S) {
  uint32_t layer = 0;
  if (in.ReadDWORD(&layer) != 0) return false;
  mLayerValue = layer;
  return _Unserialize_Ver1(in, F, S);
}

// Writes the form that _Unserialize_Ver2 reads, layer value first.
bool ZVImageFrameArray::Serialize(obstream& out, int32_t F, int32_t S) const {
  if (out.WriteDWORD(mLayerValue) != 0) return false;
  // Always F × S cells, so the form stays readable: a grid whose cells
  // could not all be had (a partly read image) is padded with empty ones.
  const int64_t n = F < 0 || S < 0 ? 0 : static_cast<int64_t>(F) * S;
  const ZVImageFrame empty;
  for (int64_t i = 0; i < n; ++i)
    if (!(i < mCount ? mCells[i] : empty).Serialize(out)) return false;
  return out.GetError() == 0;
}

// The layer value is not copied; the caller sets it apart. A source that does not fit F and S, or
// a lack of memory, leaves this grid as it was.
ZVImageFrameArray& ZVImageFrameArray::Copy(const ZVImageFrameArray& source, int32_t F, int32_t S) {
  if (&source == this || !source.Fits(F, S)) return *this;
  ZVImageFrame* cells = NewCells(source.mCount);
  if (source.mCount > 0 && !cells) return *this;
  std::copy(source.mCells, source.mCells + source.mCount, cells);
  Replace(cells, source.mCount);
  return *this;
}

// Returns S when the column has no empty cell. A cell the grid does not hold is not taken for an
// empty one.
int32_t ZVImageFrameArray::GetFirstEmptySubFrame(int32_t frame, int32_t F, int32_t S) const {
  if (S < 1) return 0;
  for (int32_t s = 0; s < S; ++s) {
    const ZVImageFrame* c = GetCell(frame, s, F);
    if (c && c->IsEmpty()) return s;
  }
  return S;
}

bool ZVImageFrameArray::InsertFrame(int32_t frame, int32_t F, int32_t S) {
  if (!Fits(F, S)) return false;
  // A grid without rows gains its first one here, so inserting into an empty grid gives one cell.
  const int32_t rows = S > 0 ? S : 1;
  const int64_t n = static_cast<int64_t>(F + 1) * rows;
  ZVImageFrame* cells = NewCells(n);
  if (!cells) return false;
  // Columns from frame on move one to the right. With F 2, S 2 and frame 1, the old cells 0, 1, 2,
  // 3 land at 0, 2, 3, 5, and the new column is cells 1 and 4.
  for (int32_t s = 0; s < S; ++s)
    for (int32_t j = 0; j < F; ++j)
      cells[(j < frame ? j : j + 1) + static_cast<int64_t>(s) * (F + 1)] = mCells[j + static_cast<int64_t>(s) * F];
  Replace(cells, n);
  return true;
}

bool ZVImageFrameArray::InsertSubFrame(int32_t frame, int32_t subFrame, int32_t F, int32_t S) {
  if (!Fits(F, S)) return false;
  if (frame < 0 || frame >= F) {
    // With F 0 no frame can be in range; that case starts the grid with a single cell. Otherwise a
    // bad frame is an error.
    if (F != 0) return false;
    ZVImageFrame* one = NewCells(1);
    if (!one) return false;
    Replace(one, 1);
    return true;
  }
  if (subFrame < 0) subFrame = S;
  const int64_t n = static_cast<int64_t>(F) * (S + 1);
  ZVImageFrame* cells = NewCells(n);
  if (!cells) return false;
  for (int32_t s = 0; s < S; ++s)
    for (int32_t j = 0; j < F; ++j) {
      // The whole grid gains a row, but only the chosen column opens a gap at subFrame. With S 3
      // and subFrame 1, its rows 1 and 2 move to 2 and 3, while other columns get their empty cell
      // at the bottom.
      const int32_t to = (j == frame && s >= subFrame) ? s + 1 : s;
      cells[j + static_cast<int64_t>(to) * F] = mCells[j + static_cast<int64_t>(s) * F];
    }
  Replace(cells, n);
  return true;
}

bool ZVImageFrameArray::ShiftSubFrame(int32_t frame, int32_t at, int32_t F, int32_t S) {
  if (!Fits(F, S) || frame < 0 || frame >= F) return false;
  if (at < 0 || at >= S) return true;
  // The shift uses up this empty cell, so the grid keeps its size.
  const int32_t empty = GetFirstEmptySubFrame(frame, F, S);
  if (empty >= S) return false;  // no room: a shift would drop a filled cell
  auto cell = [&](int32_t s) -> ZVImageFrame& { return mCells[frame + static_cast<int64_t>(s) * F]; };
  // Toward the empty cell, from the side next to it.
  for (int32_t s = empty; s < at; ++s) cell(s) = cell(s + 1);
  // Only one of the two loops has work to do. With rows A, B, empty, C and at 0, row 2 takes B,
  // row 1 takes A and row 0 is cleared; C stays put.
  for (int32_t s = empty; s > at; --s) cell(s) = cell(s - 1);
  cell(at) = ZVImageFrame();
  return true;
}

bool ZVImageFrameArray::RemoveFrame(int32_t frame, int32_t F, int32_t S) {
  if (!Fits(F, S)) return false;
  if (F < 2) {
    Replace(nullptr, 0);
    return true;
  }
  const int64_t n = static_cast<int64_t>(F - 1) * S;
  ZVImageFrame* cells = NewCells(n);
  // With S 0 there are no cells to allocate, so null is no failure then.
  if (n > 0 && !cells) return false;
  for (int32_t s = 0; s < S; ++s)
    for (int32_t j = 0; j < F - 1; ++j)
      cells[j + static_cast<int64_t>(s) * (F - 1)] = mCells[(j < frame ? j : j + 1) + static_cast<int64_t>(s) * F];
  Replace(cells, n);
  return true;
}

// Takes the row out of every column, unlike ClearSubFrame, which closes the gap in one column
// only.
bool ZVImageFrameArray::RemoveSubFrame(int32_t subFrame, int32_t F, int32_t S) {
  if (!Fits(F, S)) return false;
  if (S < 2) {
    Replace(nullptr, 0);
    return true;
  }
  const int64_t n = static_cast<int64_t>(F) * (S - 1);
  ZVImageFrame* cells = NewCells(n);
  if (n > 0 && !cells) return false;
  for (int32_t r = 0; r < S - 1; ++r)
    for (int32_t j = 0; j < F; ++j)
      cells[j + static_cast<int64_t>(r) * F] = mCells[j + static_cast<int64_t>(r < subFrame ? r : r + 1) * F];
  Replace(cells, n);
  return true;
}

bool ZVImageFrameArray::ClearSubFrame(int32_t frame, int32_t subFrame, int32_t F, int32_t S) {
  if (!Fits(F, S) || frame < 0 || frame >= F || subFrame < 0 || subFrame >= S) return false;
  int32_t s = subFrame;
  for (; s < S - 1; ++s) mCells[frame + static_cast<int64_t>(s) * F] = mCells[frame + static_cast<int64_t>(s + 1) * F];
  // The last row has nothing below it to move up, so it is marked empty by its frame ID; its x and
  // y stay.
  mCells[frame + static_cast<int64_t>(s) * F].frameID = kZVImageFrameEmpty;
  return true;
}

// ---- attachments --------------------------------------------------------------------------

bool ZVImageAttachment::Unserialize_Ver1(ibstream& in) {
  in.ReadDWORD(&linkAndFlags);
  in.ReadDWORD(&userID);
  in.ReadLONG(&x);
  in.ReadLONG(&y);
  in.ReadLONG(&further);
  in.ReadDWORD(&imageID);
  in.ReadDWORD(&setID);
  return in.ReadLONG(&facing) == 0;
}

bool ZVImageAttachment::Serialize(obstream& out) const {
  out.WriteDWORD(linkAndFlags);
  out.WriteDWORD(userID);
  out.WriteLONG(x);
  out.WriteLONG(y);
  out.WriteLONG(further);
  out.WriteDWORD(imageID);
  out.WriteDWORD(setID);
  return out.WriteLONG(facing) == 0;
}

ZVImageAttachmentArray::ZVImageAttachmentArray(ibstream& in) { Unserialize_Ver1(in); }

// The pointer goes into the vector, so adding, removing or rereading records can invalidate it.
ZVImageAttachment* ZVImageAttachmentArray::Get(int32_t index) {
  return index >= 0 && index < GetCount() ? &mRecords[static_cast<size_t>(index)] : nullptr;
}

const ZVImageAttachment* ZVImageAttachmentArray::Get(int32_t index) const {
  return index >= 0 && index < GetCount() ? &mRecords[static_cast<size_t>(index)] : nullptr;
}

void ZVImageAttachmentArray::Append(const ZVImageAttachment& record) { mRecords.push_back(record); }

void ZVImageAttachmentArray::Insert(int32_t index, const ZVImageAttachment& record) {
  // An index outside the list appends: with 3 records, both -1 and 7 become 3.
  if (index < 0 || index > GetCount()) index = GetCount();
  mRecords.insert(mRecords.begin() + index, record);
}

void ZVImageAttachmentArray::Remove(int32_t index) {
  if (index < 0 || index >= GetCount()) return;
  mRecords.erase(mRecords.begin() + index);
  if (mRecords.empty()) mRecords.shrink_to_fit();
}

ZVImageAttachment* ZVImageAttachmentArray::FindUserID(uint32_t id) {
  for (ZVImageAttachment& a : mRecords)
    if (a.userID == id) return &a;
  return nullptr;
}

// The first match wins. Links equal positions right after a read, but Insert and Remove do not
// renumber them.
ZVImageAttachment* ZVImageAttachmentArray::FindLinkID(uint32_t id) {
  for (ZVImageAttachment& a : mRecords)
    if (a.GetLinkID() == id) return &a;
  return nullptr;
}

bool ZVImageAttachmentArray::Unserialize_Ver1(ibstream& in) {
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0) return false;
  if (count < 0 || static_cast<int64_t>(count) * kRecordSize > ZVImageBytesLeft(in)) {
    // The error is set on the stream too, so a caller that checks only the stream sees the bad
    // count.
    in.SetError(kBStreamErrRead);
    return false;
  }
  std::vector<ZVImageAttachment> records;
  records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    ZVImageAttachment a;
    if (!a.Unserialize_Ver1(in)) break;
    // The stored link IDs are never used: a record's link is its place.
    a.SetLinkID(static_cast<uint32_t>(i));
    records.push_back(a);
  }
  // Whole records read before a failure are kept, although the result is then false.
  mRecords.swap(records);
  return in.GetError() == 0;
}

bool ZVImageAttachmentArray::Serialize(obstream& out) const {
  if (out.WriteLONG(GetCount()) != 0) return false;
  for (const ZVImageAttachment& a : mRecords)
    if (!a.Serialize(out)) return false;
  return out.GetError() == 0;
}

// ---- animation ----------------------------------------------------------------------------

bool ZVImageAnimation::Unserialize_Ver1(ibstream& in) {
  // Read into a local array first, so a failed read leaves the old values alone.
  int32_t v[5] = {};
  for (int32_t& value : v) in.ReadLONG(&value);
  if (in.GetError() != 0) return false;
  Set(v[0], v[1], v[2], v[3], v[4]);
  return true;
}

bool ZVImageAnimation::Serialize(obstream& out) const {
  out.WriteLONG(kind);
  out.WriteLONG(flags);
  out.WriteLONG(delay);
  out.WriteLONG(fourth);
  return out.WriteLONG(fifth) == 0;
}
