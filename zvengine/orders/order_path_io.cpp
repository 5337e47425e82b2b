// Stored records, checksums and dumps of the path-following orders. Each
// record is the kind's version word, the base record and the kind's own
// fields, every value a 32-bit little-endian word.

#include <fstream>

#include "bstream.h"
#include "ge_pathfinder.h"
#include "order_path.h"
#include "zvcrc32.h"
#include "zverror.h"

namespace {

// Turns the path-following orders into stored records and back, and feeds the same fields to
// checksums and text dumps. The records carry no field names, so Read has to take the words in
// exactly the order Write puts them. The version word comes first and lets the move-path reader
// accept older layouts. Counts and indexes are checked against their limits before they size or
// address an array, and a bad one marks the stream as failed through Refuse. Single reads and
// writes are mostly unchecked, with the stream's error tested at the counts and at the end.
constexpr int32_t kMovePathVersion = 5;
// Shared by the follow-path and follow-unit records: raising it for one changes the other's record
// and checksum as well.
constexpr int32_t kFollowVersion = 1;

// The cast keeps the bit pattern, so -1 is fed as 0xFFFFFFFF.
void Feed(ZVCRC32* crc, int32_t v) { OrderChecksumDWORD(crc, static_cast<uint32_t>(v)); }
void Feed(ZVCRC32* crc, uint32_t v) { OrderChecksumDWORD(crc, v); }

// A record whose counts do not fit the order: the rest cannot be trusted.
int32_t Refuse(ibstream& in, const char* kind, int32_t a, int32_t b) {
  WriteErrLog("%s record refused: %d of %d\r\n", kind, a, b);
  // Set on the stream too, so that a caller looking at GetError instead of the result also sees
  // the refusal.
  in.SetError(kBStreamErrRead);
  return kBStreamErrRead;
}

// The caller passes the number of filled points, not the size of the array.
void DumpPoints(int l, const ZVPoint* points, int32_t count) {
  WriteErrLog(l, "\r\n Path (%d):", count);
  for (int32_t i = 0; i < count; ++i) WriteErrLog(l, " (%d,%d)", points[i].x, points[i].y);
}

void DebugPoints(std::ofstream& out, const ZVPoint* points, int32_t count) {
  out << "Path (" << count << ")";
  for (int32_t i = 0; i < count; ++i) out << " (" << points[i].x << "," << points[i].y << ")";
  out << "\n";
}

}  // namespace

// ---- OrderMovePath

int32_t OrderMovePath::Read(ibstream& in) {
  // The version decides below which words are present. A version 2 record has five words to skip
  // and then the length; a version 5 record has none to skip, but the plan count, the plan size
  // and the wait count before the length.
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadDWORD(&_info);
  in.ReadZVID(&_targetID);
  in.ReadLONG(&_dst.x);
  in.ReadLONG(&_dst.y);
  in.ReadLONG(&_minDistance);
  in.ReadLONG(&_turnDistance);
  in.ReadLONG(&_index);
  // These words must still be consumed, though their values are dropped; otherwise the fields
  // after them would be read from the wrong place.
  if (version <= 3) {
    int32_t ignored = 0;
    for (int32_t i = 0; i < 4; ++i) in.ReadLONG(&ignored);  // a vector and a word
    if (version >= 2) in.ReadLONG(&ignored);
  }
  // Records before version 3 hold no plan size, so the path finder's present length stands in for
  // it.
  int32_t maxLength = GE_PathFinder::Instance()->GetPathLength();
  _numPathPlans = 0;
  if (version >= 3) {
    in.ReadLONG(&_numPathPlans);
    in.ReadLONG(&maxLength);
  }
  _waitCount = 0;
  if (version >= 5) in.ReadLONG(&_waitCount);
  int32_t length = 0;
  // Tested before the limits, so that a failed read is reported as such and not as a bad count.
  if (int32_t e = in.ReadLONG(&length)) return e;
  if (maxLength < 1 || maxLength > kMaxStoredPathLength)
    return Refuse(in, "Move path plan size", maxLength, kMaxStoredPathLength);
  // The points go into an array of maxLength cells, so a greater length would write past its end.
  if (length < 0 || length > maxLength) return Refuse(in, "Move path length", length, maxLength);
  // The index may lie beyond the length: with _index 7 and 5 points, Process finds 8 >= 5 and
  // plans anew without touching the path.
  if (_index < 0 || _index > maxLength) return Refuse(in, "Move path index", _index, maxLength);
  // Comes after the checks, because it allocates, and before the loop, which writes into the cells
  // it makes.
  SetMaxPathLength(maxLength);
  _length = 0;
  for (int32_t i = 0; i < length; ++i) {
    ZVPoint& p = _path[static_cast<size_t>(i)];
    in.ReadLONG(&p.x);
    if (in.ReadLONG(&p.y) != 0) break;
    // Counts only points read in full. If the fourth point fails, _length stays 3 and the path
    // holds no half-read cell.
    _length = i + 1;
  }
  return in.GetError();
}

// Writes the present version only. A new field needs a higher kMovePathVersion and a matching
// version test in Read.
int32_t OrderMovePath::Write(obstream& out) {
  out.WriteLONG(kMovePathVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_info);
  out.WriteZVID(_targetID);
  out.WriteLONG(_dst.x);
  out.WriteLONG(_dst.y);
  out.WriteLONG(_minDistance);
  out.WriteLONG(_turnDistance);
  out.WriteLONG(_index);
  out.WriteLONG(_numPathPlans);
  // Goes out before _length, because Read needs the plan size to check the length.
  out.WriteLONG(_maxPathLength);
  out.WriteLONG(_waitCount);
  out.WriteLONG(_length);
  // Stops at the first error instead of going through the remaining points; the result below
  // reports it.
  for (int32_t i = 0; i < _length && out.GetError() == 0; ++i) {
    out.WriteLONG(_path[static_cast<size_t>(i)].x);
    out.WriteLONG(_path[static_cast<size_t>(i)].y);
  }
  return out.GetError();
}

// Covers the version and the fields that Write stores, though _index is fed before the two
// distances here. The order of the calls is part of the result, so moving a line changes the
// checksum.
void OrderMovePath::Checksum(ZVCRC32* crc) {
  Feed(crc, kMovePathVersion);
  OrderEntry::Checksum(crc);
  Feed(crc, _info);
  Feed(crc, _targetID);
  Feed(crc, _dst.x);
  Feed(crc, _dst.y);
  Feed(crc, _index);
  Feed(crc, _minDistance);
  Feed(crc, _turnDistance);
  Feed(crc, _numPathPlans);
  Feed(crc, _maxPathLength);
  Feed(crc, _waitCount);
  Feed(crc, _length);
  // Cells past _length are left out. They can hold remains of an older plan, which would make
  // equal orders give different checksums.
  for (int32_t i = 0; i < _length; ++i) {
    Feed(crc, _path[static_cast<size_t>(i)].x);
    Feed(crc, _path[static_cast<size_t>(i)].y);
  }
}

// The log number goes to WriteErrLog as an int. Flags and ids are printed signed, so a value with
// its top bit set shows up as negative.
void OrderMovePath::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Move Path");
  WriteErrLog(l, "\r\n _info: %d", static_cast<int32_t>(_info));
  WriteErrLog(l, "\r\n _targetID: %d", static_cast<int32_t>(_targetID));
  WriteErrLog(l, "\r\n _dst: (%d,%d)", _dst.x, _dst.y);
  WriteErrLog(l, "\r\n _index: %d", _index);
  WriteErrLog(l, "\r\n _minDistance: %d", _minDistance);
  WriteErrLog(l, "\r\n _turnDistance: %d", _turnDistance);
  WriteErrLog(l, "\r\n _numPathPlans: %d", _numPathPlans);
  WriteErrLog(l, "\r\n _maxPathLength: %d", _maxPathLength);
  WriteErrLog(l, "\r\n _waitCount: %d", _waitCount);
  DumpPoints(l, _path.data(), _length);
}

// Writes to a stream what DumpData sends to the log, with the flags printed unsigned.
void OrderMovePath::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Move Path:\n"
      << "_info: " << _info << "\n"
      << "_targetID: " << _targetID << "\n"
      << "_dst: (" << _dst.x << "," << _dst.y << ")\n"
      << "_minDistance: " << _minDistance << "\n"
      << "_turnDistance: " << _turnDistance << "\n"
      << "_index: " << _index << "\n"
      << "_numPathPlans: " << _numPathPlans << "\n"
      << "_maxPathLength: " << _maxPathLength << "\n"
      << "_waitCount: " << _waitCount << "\n";
  DebugPoints(out, _path.data(), _length);
}

// ---- OrderFollowPath

int32_t OrderFollowPath::Read(ibstream& in) {
  // The version is read to step over it; there is one layout, so nothing below depends on it.
  int32_t version = 0, count = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadDWORD(&_info);
  in.ReadLONG(&_index);
  in.ReadLONG(&_minDistance);
  if (int32_t e = in.ReadLONG(&count)) return e;
  // Checked before the loop because the waypoints are stored by index up to count.
  if (count < 0 || count > kMaxWayPoints) return Refuse(in, "Follow path waypoints", count, kMaxWayPoints);
  // An index equal to the count is accepted: it stands just past the last waypoint.
  if (_index < 0 || _index > count) return Refuse(in, "Follow path index", _index, count);
  // Grows with each complete point, so after a failed read it covers only what arrived.
  _count = 0;
  for (int32_t i = 0; i < count; ++i) {
    ZVPoint& p = _wayPoints[static_cast<size_t>(i)];
    in.ReadLONG(&p.x);
    if (in.ReadLONG(&p.y) != 0) break;
    _count = i + 1;
  }
  return in.GetError();
}

// The index and the count go out before the points, so Read can check both before it stores a
// single waypoint.
int32_t OrderFollowPath::Write(obstream& out) {
  out.WriteLONG(kFollowVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_info);
  out.WriteLONG(_index);
  out.WriteLONG(_minDistance);
  out.WriteLONG(_count);
  for (int32_t i = 0; i < _count && out.GetError() == 0; ++i) {
    out.WriteLONG(_wayPoints[static_cast<size_t>(i)].x);
    out.WriteLONG(_wayPoints[static_cast<size_t>(i)].y);
  }
  return out.GetError();
}

void OrderFollowPath::Checksum(ZVCRC32* crc) {
  Feed(crc, kFollowVersion);
  OrderEntry::Checksum(crc);
  Feed(crc, _info);
  Feed(crc, _index);
  Feed(crc, _minDistance);
  Feed(crc, _count);
  // Only the first _count waypoints count; leftovers behind them do not affect the checksum.
  for (int32_t i = 0; i < _count; ++i) {
    Feed(crc, _wayPoints[static_cast<size_t>(i)].x);
    Feed(crc, _wayPoints[static_cast<size_t>(i)].y);
  }
}

void OrderFollowPath::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Follow Path");
  WriteErrLog(l, "\r\n _info: %d", static_cast<int32_t>(_info));
  WriteErrLog(l, "\r\n _index: %d", _index);
  WriteErrLog(l, "\r\n _minDistance: %d", _minDistance);
  DumpPoints(l, _wayPoints.data(), _count);
}

void OrderFollowPath::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Follow Path:\n"
      << "_info: " << _info << "\n"
      << "_index: " << _index << "\n"
      << "_minDistance: " << _minDistance << "\n";
  DebugPoints(out, _wayPoints.data(), _count);
}

// ---- OrderFollowUnit

int32_t OrderFollowUnit::Read(ibstream& in) {
  // A record without a list: fixed words, then the callback, which reads its own part.
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadDWORD(&_info);
  in.ReadZVID(&_targetID);
  in.ReadLONG(&_minDistance);
  in.ReadLONG(&_maxDistance);
  in.ReadZVID(&_actionID);
  // An error up to here returns early, so the callback is not filled from a stream that has
  // already failed.
  if (int32_t e = in.ReadZVID(&_actionPartID)) return e;
  return _followCallback.Unserialize_Order_Ver1(in);
}

int32_t OrderFollowUnit::Write(obstream& out) {
  out.WriteLONG(kFollowVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_info);
  out.WriteZVID(_targetID);
  out.WriteLONG(_minDistance);
  out.WriteLONG(_maxDistance);
  out.WriteZVID(_actionID);
  if (int32_t e = out.WriteZVID(_actionPartID)) return e;
  // Has to stay last, matching the place where Read unserializes it.
  return _followCallback.Serialize_Order_Ver1(out);
}

void OrderFollowUnit::Checksum(ZVCRC32* crc) {
  Feed(crc, kFollowVersion);
  OrderEntry::Checksum(crc);
  Feed(crc, _info);
  Feed(crc, _targetID);
  Feed(crc, _minDistance);
  Feed(crc, _maxDistance);
  Feed(crc, _actionID);
  Feed(crc, _actionPartID);
  // The callback enters by its two numbers, the procedure and the script.
  Feed(crc, _followCallback.cProcID);
  Feed(crc, _followCallback.scriptID);
}

void OrderFollowUnit::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Follow Unit");
  WriteErrLog(l, "\r\n _info: %d", static_cast<int32_t>(_info));
  WriteErrLog(l, "\r\n _targetID: %d", static_cast<int32_t>(_targetID));
  WriteErrLog(l, "\r\n _minDistance: %d", _minDistance);
  WriteErrLog(l, "\r\n _maxDistance: %d", _maxDistance);
  WriteErrLog(l, "\r\n _actionID: %d", static_cast<int32_t>(_actionID));
  WriteErrLog(l, "\r\n _actionPartID: %d", static_cast<int32_t>(_actionPartID));
  WriteErrLog(l, "\r\n _followCallback.cProcID: %d", static_cast<int32_t>(_followCallback.cProcID));
  WriteErrLog(l, "\r\n _followCallback.scriptID: %d", static_cast<int32_t>(_followCallback.scriptID));
}

void OrderFollowUnit::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Follow Unit:\n"
      << "_info: " << _info << "\n"
      << "_targetID: " << _targetID << "\n"
      << "_minDistance: " << _minDistance << "\n"
      << "_maxDistance: " << _maxDistance << "\n"
      << "_actionID: " << _actionID << "\n"
      << "_actionPartID: " << _actionPartID << "\n"
      << "cProcID: " << _followCallback.cProcID << "\n"
      << "scriptID: " << _followCallback.scriptID << "\n";
}
