// The path grid's stored form, its checksum and its dump.

#include "bstream.h"
#include "flagbitmap.h"
#include "ge_level.h"
#include "ge_levelblocks.h"
#include "ge_unit.h"
#include "pathgrid.h"
#include "zvcrc32.h"
#include "zverror.h"

namespace {

// The version PathGrid::Write produces. A change to that layout needs a new number here and a
// reader of its own in PathGrid_Unserialize.
constexpr int32_t kGridBlockVersion = 2;

// The units of a cell list, which fills from the front.
int32_t ListCount(GenUnit* const* list) {
  // Counting stops at the first null, so a unit behind a gap is not seen: {a, b, null, c} counts
  // 2. The list itself must not be null.
  int32_t n = 0;
  while (n < PathGrid::kUnitsPerCell && list[n] != nullptr) ++n;
  return n;
}

bool BitSet(const FlagBitmap& bitmap, int32_t x, int32_t y) {
  // Rows are rowBytes apart and the lowest bit is the leftmost cell of its eight. With rowBytes 4,
  // cell (10,2) is byte 2*4+1 = 9, bit 2. PathGrid::Write sets bits by the same sum; the two must
  // change together.
  return (bitmap.bits[static_cast<size_t>(y) * static_cast<size_t>(bitmap.rowBytes) + static_cast<size_t>(x / 8)] >>
          (x % 8)) & 1;
}

}  // namespace

int32_t PathGrid_Serialize(GameSerializeInfo* info, void* object) {
  auto* level = static_cast<GE_Level*>(object);
  PathGrid* grid = level ? level->GetPathGrid() : nullptr;
  if (!grid) return 0;
  obstream& out = *info->out;
  // The length is not known yet and goes out as 0; CalcLengthAndReWrite puts the real one in after
  // the data.
  BLKHeaderEx header(out, info->entry ? info->entry->tag : 0, 0, kGridBlockVersion, 0);
  if (int32_t e = header.Write()) return e;
  // This result is not tested by itself: an error stays in the stream, and PathGrid::Write ends by
  // returning it.
  out.WriteLONG(grid->GetWidth());
  if (int32_t e = out.WriteLONG(grid->GetHeight())) return e;
  if (int32_t e = grid->Write(level, out)) return e;
  return header.CalcLengthAndReWrite();
}

int32_t PathGrid_Unserialize(GameUnserializeInfo* info) {
  // The target is the level an earlier block left here, so the grid's block has to come after that
  // one.
  auto* level = static_cast<GE_Level*>(info->target);
  const int32_t version = info->header.GetVersion();
  // Nothing to read into, or a form this reader does not know: passed over.
  if (!level || (version != 1 && version != kGridBlockVersion)) return info->header.Skip();
  ibstream& in = *info->in;
  int32_t width = 0, height = 0;
  in.ReadLONG(&width);
  if (int32_t e = in.ReadLONG(&height)) return e;
  // The block describes the level's own grid; any other size is damage, and
  // refusing it first keeps the file from choosing the grid's memory.
  PathGrid* own = level->GetPathGrid();
  if (!own || width != own->GetWidth() || height != own->GetHeight()) {
    WriteErrLog("Path grid block of %d by %d cells for a grid of %d by %d\r\n", width, height,
                own ? own->GetWidth() : 0, own ? own->GetHeight() : 0);
    return kGELevelGeneralError;
  }
  // Read to check it: nothing installs the grid read.
  PathGrid grid(width, height);
  // The temporary grid dies on return, so only the result and the stream position remain. Version
  // 1 gives an error, which ends the load, while an unknown version was skipped above.
  return version == 1 ? grid.Read_Ver1(level, in) : grid.Read_Ver2(level, in);
}

int32_t PathGrid::Write(GE_Level*, obstream& out) {
  ZV_CHECK(mpCells != nullptr);
  // The stored form is one bit per cell, then, for the set bits alone and row by row, a 16-bit
  // count and that many unit IDs. An empty cell thus costs a single bit.
  FlagBitmap bitmap(mWidth, mHeight);
  // A grid without cells may have no bits; only with cells does a null pointer mean that memory
  // ran out.
  if (CellCount() > 0 && bitmap.bits == nullptr) {
    out.SetError(kBStreamErrOutOfMemory);
    return out.GetError();
  }
  // The loop below only ever sets bits, so they have to start at zero.
  bitmap.Clear();
  for (int32_t y = 0; y < mHeight; ++y)
    for (int32_t x = 0; x < mWidth; ++x)
      if (GenUnit** list = mpCells[Index(x, y)]; list && list[0])
        bitmap.bits[static_cast<size_t>(y) * static_cast<size_t>(bitmap.rowBytes) + static_cast<size_t>(x / 8)] |=
            static_cast<uint8_t>(1u << (x % 8));
  if (int32_t e = bitmap.Write(out)) return e;
  for (int32_t y = 0; y < mHeight && out.GetError() == 0; ++y) {
    for (int32_t x = 0; x < mWidth && out.GetError() == 0; ++x) {
      GenUnit** list = mpCells[Index(x, y)];
      const int32_t n = list ? ListCount(list) : 0;
      // This skips exactly the cells whose bit stayed clear, since a count above 0 means that
      // list[0] is set. If the two tests differed, the reader would take a count from the wrong
      // place.
      if (n == 0) continue;
      out.WriteWORD(static_cast<uint16_t>(n));
      for (int32_t i = 0; i < n; ++i) out.WriteZVID(list[i]->GetID());
    }
  }
  return out.GetError();
}

int32_t PathGrid::Read_Ver2(GE_Level* level, ibstream& in) {
  FlagBitmap bitmap(mWidth, mHeight);
  if (CellCount() > 0 && bitmap.bits == nullptr) {
    in.SetError(kBStreamErrOutOfMemory);
    return in.GetError();
  }
  if (int32_t e = bitmap.Read(in)) return e;
  for (int32_t y = 0; y < mHeight && in.GetError() == 0; ++y) {
    for (int32_t x = 0; x < mWidth && in.GetError() == 0; ++x) {
      if (!BitSet(bitmap, x, y)) continue;
      uint16_t count = 0;
      // The break leaves just this row; the outer loop then stops on the stream's error.
      if (in.ReadWORD(&count) != 0) break;
      GenUnit** list = GetOrCreateGridList_NoBounds(x, y);
      for (int32_t i = 0; i < count && in.GetError() == 0; ++i) {
        uint32_t id = 0;
        if (in.ReadZVID(&id) != 0) break;
        GenUnit* unit = level ? level->FindUnitID(id) : nullptr;
        // The ID has been read by now, so dropping an unknown unit does not shift what follows.
        // For the same reason the loop runs to the stored count even when the list is full.
        if (!unit || !list) continue;
        // Unlike PutUnitOnGrid: no footprint, no test for a unit listed
        // already; a ninth unit is dropped.
        const int32_t used = ListCount(list);
        if (used < kUnitsPerCell) list[used] = unit;
      }
    }
  }
  return in.GetError();
}

int32_t PathGrid::Read_Ver1(GE_Level*, ibstream&) {
  WriteErrLog("Can't read Version 1 Pathgrid\r\n");
  return kGELevelGeneralError;
}

void PathGrid::Checksum(GE_Level*, ZVCRC32& crc) {
  crc.AddDWORD(static_cast<uint32_t>(mWidth));
  crc.AddDWORD(static_cast<uint32_t>(mHeight));
  for (int32_t y = 0; y < mHeight; ++y) {
    for (int32_t x = 0; x < mWidth; ++x) {
      GenUnit** list = mpCells[Index(x, y)];
      // A cell without a list adds nothing, while an empty list adds a count of 0. The IDs go in
      // by list order, so the same units in another order give another checksum.
      if (!list) continue;
      const int32_t n = ListCount(list);
      crc.AddDWORD(static_cast<uint32_t>(n));
      for (int32_t i = 0; i < n; ++i) crc.AddDWORD(list[i]->GetID());
    }
  }
}

void PathGrid::DumpData(int32_t logNumber) {
  WriteErrLog(logNumber, "\r\nPath Grid (%d,%d)", mWidth, mHeight);
  for (int32_t y = 0; y < mHeight; ++y) {
    for (int32_t x = 0; x < mWidth; ++x) {
      GenUnit** list = mpCells[Index(x, y)];
      const int32_t n = list ? ListCount(list) : 0;
      if (n == 0) continue;
      WriteErrLog(logNumber, "\r\n (%d,%d):", x, y);
      // The ID is printed signed, so one from 0x80000000 up shows as negative.
      for (int32_t i = 0; i < n; ++i) WriteErrLog(logNumber, " %d", static_cast<int32_t>(list[i]->GetID()));
    }
  }
}
