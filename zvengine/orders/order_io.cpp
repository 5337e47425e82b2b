// Stored records of orders, stacks and a unit's stacks, the unit order
// blocks of block streams, order checksums and the two dumps.
//
// Every value is a 32-bit little-endian word, written one by one. A kind's
// record is its version word (1), its base class's record, then its own
// fields; the base record is a version word and the header record.

#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "blkheader.h"
#include "bstream.h"
#include "ge_iotranslator.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "order_missile.h"
#include "zvcrc32.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

// Stores, restores, checksums and prints orders. Each kind lets its base class handle the shared
// part first and then adds its own fields, so a field added to one of Read, Write and Checksum
// belongs in the other two at the same place. A stack puts a count and a type per entry around
// these records, and the reader creates the object from that type. A unit stores three stacks, and
// the level-wide pair stores each unit with orders under its ID. While one unit is summed, its
// values pass through a shared buffer.
constexpr int32_t kHeaderVersion = 2;
// The kinds that use this word skip it when reading, so raising it would not alter how a record
// loads, but it would change every checksum it is fed into.
constexpr int32_t kRecordVersion = 1;
constexpr int32_t kStackVersion = 1;
// Stands before each stack entry; OrderStack::Read takes it off the stream without comparing it.
constexpr int32_t kEntryMark = 1;
// Unlike the record words this one is tested: Order_Stacks_Unserialize reads nothing from a block
// with another version.
constexpr int32_t kUnitBlockVersion = 1;
constexpr int32_t kPrimVersion = 2;
constexpr uint32_t kTagOrdr = ZVMakeID("ORDR");
constexpr uint32_t kTagPrim = ZVMakeID("PRIM");

// The version word every kind and the base begin with; read and ignored.
int32_t SkipVersion(ibstream& in) {
  int32_t version = 0;
  return in.ReadLONG(&version);
}

int32_t ReadPoint(ibstream& in, ZVPoint* p) {
  // Results on the way are dropped and only the last is returned. This counts on a failed stream
  // staying failed, so that an error on x also comes back from the read of y.
  in.ReadLONG(&p->x);
  return in.ReadLONG(&p->y);
}

void WritePoint(obstream& out, const ZVPoint& p) {
  out.WriteLONG(p.x);
  out.WriteLONG(p.y);
}

int32_t ReadVec(ibstream& in, netVec3* v) {
  in.ReadLONG(&v->x.v);
  in.ReadLONG(&v->y.v);
  return in.ReadLONG(&v->z.v);
}

void WriteVec(obstream& out, const netVec3& v) {
  out.WriteLONG(v.x.v);
  out.WriteLONG(v.y.v);
  out.WriteLONG(v.z.v);
}

void DumpVec(uint32_t log, const char* label, const netVec3& v) {
  // Coordinates are fixed point with 16 fraction bits, so the raw value 98304 is printed as
  // 1.500000.
  WriteErrLog(static_cast<int>(log), "\r\n %s: (%f,%f,%f)", label, v.x.v / 65536.0, v.y.v / 65536.0,
              v.z.v / 65536.0);
}

// While a unit's stacks are checksummed the values gather here and go to
// the register in one piece: the same bytes, one call instead of one per
// value (and long enough for the folding path of the CRC).
ZVCRC32* sgGatherFor = nullptr;
// Emptied, not rebuilt, for each unit: clear() keeps the capacity, so later units of similar size
// need no new allocation.
std::vector<uint8_t> sgGathered;

// All values of an order go through here. One added straight to the register during a gather would
// come before the values still waiting in the buffer and change the sum.
void Feed(ZVCRC32* crc, uint32_t v) { OrderChecksumDWORD(crc, v); }

void FeedVec(ZVCRC32* crc, const netVec3& v) {
  Feed(crc, static_cast<uint32_t>(v.x.v));
  Feed(crc, static_cast<uint32_t>(v.y.v));
  Feed(crc, static_cast<uint32_t>(v.z.v));
}

void CrcPoint(ZVCRC32* crc, const ZVPoint& p) {
  Feed(crc, static_cast<uint32_t>(p.x));
  Feed(crc, static_cast<uint32_t>(p.y));
}

// These two change the sign of the type and not the bits: -1 is fed as 0xFFFFFFFF, and 0xFFFFFFFF
// is printed as -1.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
int32_t S(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

void OrderChecksumDWORD(ZVCRC32* crc, uint32_t value) {
  // Compared by address: a register other than the one being gathered for is fed at once, even in
  // the middle of a gather.
  if (crc != sgGatherFor) {
    crc->AddDWORD(value);
    return;
  }
  // High byte first, the reverse of the stored records: 0x01020304 is gathered as 01 02 03 04. The
  // order has to agree with what AddDWORD does, or an order would sum differently inside and
  // outside a unit's gather.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  sgGathered.insert(sgGathered.end(), bytes, bytes + 4);
}

// ---- OrderHeader

int32_t OrderHeader::Read(ibstream& in) {
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  in.ReadZVID(&_type);
  in.ReadDWORD(&_rate);
  // Version 1 has no word for _when, so reading one would take _delta in its place and shift all
  // that follows. Any other version is read in the present layout.
  if (version == 1) _when = 0;
  else in.ReadDWORD(&_when);
  in.ReadDWORD(&_delta);
  in.ReadDWORD(&_info);
  in.ReadZVID(&_subType);
  // The one check for the run of reads since the version word; the callback is read only when they
  // all went through.
  if (int32_t e = in.ReadLONG(&_userData)) return e;
  return _callback.Unserialize_Order_Ver1(in);
}

int32_t OrderHeader::Write(obstream& out) {
  out.WriteLONG(kHeaderVersion);
  out.WriteZVID(_type);
  out.WriteDWORD(_rate);
  out.WriteDWORD(_when);
  out.WriteDWORD(_delta);
  // Written as a signed word and read back with ReadDWORD; both are the same four bytes.
  out.WriteLONG(S(_info));
  out.WriteZVID(_subType);
  if (int32_t e = out.WriteLONG(_userData)) return e;
  return _callback.Serialize_Order_Ver1(out);
}

void OrderHeader::Checksum(ZVCRC32* crc) {
  // The sum is taken over the fields in memory, with the present version word in front. A header
  // loaded from a version 1 record therefore sums like a new one whose _when is 0 and whose other
  // fields agree.
  Feed(crc, kHeaderVersion);
  Feed(crc, _type);
  Feed(crc, _rate);
  Feed(crc, _when);
  Feed(crc, _delta);
  Feed(crc, _info);
  Feed(crc, _subType);
  Feed(crc, U(_userData));
  Feed(crc, _callback.cProcID);
  Feed(crc, _callback.scriptID);
}

void OrderHeader::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  WriteErrLog(l, "\r\nOrder Header");
  // Unsigned fields go through a signed format, so IDs from 0x80000000 up appear negative here,
  // while DebugOut prints the same fields unsigned.
  WriteErrLog(l, "\r\n_type: %d", S(_type));
  WriteErrLog(l, "\r\n_rate: %d", S(_rate));
  WriteErrLog(l, "\r\n_when: %d", S(_when));
  WriteErrLog(l, "\r\n_delta: %d", S(_delta));
  WriteErrLog(l, "\r\n_info: %d", S(_info));
  WriteErrLog(l, "\r\n_subType: %d", S(_subType));
  WriteErrLog(l, "\r\n_userData: %d", _userData);
  WriteErrLog(l, "\r\n_callback.cProcID: %d", S(_callback.cProcID));
  WriteErrLog(l, "\r\n_callback.scriptID: %d", S(_callback.scriptID));
}

void OrderHeader::DebugOut(std::ofstream& out) {
  out << "Order Header:\n"
      << "_type: " << _type << "\n"
      << "_rate: " << _rate << "\n"
      << "_when: " << _when << "\n"
      << "_delta: " << _delta << "\n"
      << "_info: " << _info << "\n"
      << "_subType " << _subType << "\n"
      << "_userData: " << _userData << "\n"
      << "cProcID: " << _callback.cProcID << "\n"
      << "scriptID: " << _callback.scriptID << "\n";
}

// ---- OrderEntry

int32_t OrderEntry::Read(ibstream& in) {
  // This word belongs to the entry; the header behind it has a version word of its own, which does
  // decide the layout.
  if (int32_t e = SkipVersion(in)) return e;
  return _header.Read(in);
}

int32_t OrderEntry::Write(obstream& out) {
  if (int32_t e = out.WriteLONG(kRecordVersion)) return e;
  return _header.Write(out);
}

void OrderEntry::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  _header.Checksum(crc);
}

void OrderEntry::DumpData(uint32_t log) { _header.DumpData(log); }
void OrderEntry::DebugOut(std::ofstream& out) { _header.DebugOut(out); }

// ---- the kinds: version word, base record, own fields

int32_t OrderWait::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  return OrderEntry::Read(in);
}
int32_t OrderWait::Write(obstream& out) {
  // The words nest from the outermost class inward: a stored wait begins 1 for the wait, 1 for the
  // entry and 2 for the header. A wait has no further fields, so its time is kept in the header.
  out.WriteLONG(kRecordVersion);
  return OrderEntry::Write(out);
}
void OrderWait::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderEntry::Checksum(crc);
}
void OrderWait::DumpData(uint32_t log) {
  OrderEntry::DumpData(log);
  WriteErrLog(static_cast<int>(log), "\r\nOrder Wait");
}
void OrderWait::DebugOut(std::ofstream& out) { OrderEntry::DebugOut(out); }

int32_t OrderAction::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  // A failure in the base part returns here, before any of the action's own fields is touched. The
  // other kinds follow the same pattern.
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadZVID(&_actionID);
  in.ReadZVID(&_partID);
  in.ReadZVID(&_targetID);
  ReadPoint(in, &_loc);
  return in.ReadDWORD(&_info);
}
int32_t OrderAction::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteZVID(_actionID);
  out.WriteZVID(_partID);
  out.WriteZVID(_targetID);
  WritePoint(out, _loc);
  return out.WriteDWORD(_info);
}
void OrderAction::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderEntry::Checksum(crc);
  Feed(crc, _actionID);
  Feed(crc, _partID);
  Feed(crc, _targetID);
  CrcPoint(crc, _loc);
  // The action's own _info, a different field from the header's, which OrderEntry::Checksum has
  // fed already. Both are stored, so both count.
  Feed(crc, _info);
}
void OrderAction::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Action");
  WriteErrLog(l, "\r\n _actionID: %d", S(_actionID));
  WriteErrLog(l, "\r\n _partID: %d", S(_partID));
  WriteErrLog(l, "\r\n _targetID: %d", S(_targetID));
  WriteErrLog(l, "\r\n _loc: (%d,%d)", _loc.x, _loc.y);
  WriteErrLog(l, "\r\n _info: %d", S(_info));
}
void OrderAction::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Action:\n"
      << "_actionID: " << _actionID << "\n"
      << "_partID: " << _partID << "\n"
      << "_targetID: " << _targetID << "\n"
      << "_loc: (" << _loc.x << "," << _loc.y << ")\n"
      << "_info: " << _info << "\n";
}

int32_t OrderAnimate::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadDWORD(&_what);
  in.ReadLONG(&_part);
  in.ReadZVID(&_set);
  in.ReadLONG(&_dir);
  if (int32_t e = in.ReadLONG(&_frame)) return e;
  // The marker callback sits between _frame and _counter and reads itself, so the stream is
  // checked before it and its own result after it.
  if (int32_t e = _markerCallback.Unserialize_Order_Ver1(in)) return e;
  return in.ReadLONG(&_counter);
}
int32_t OrderAnimate::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_what);
  out.WriteLONG(_part);
  out.WriteZVID(_set);
  out.WriteLONG(_dir);
  out.WriteLONG(_frame);
  _markerCallback.Serialize_Order_Ver1(out);
  return out.WriteLONG(_counter);
}
void OrderAnimate::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderEntry::Checksum(crc);
  Feed(crc, _what);
  Feed(crc, U(_part));
  Feed(crc, _set);
  Feed(crc, U(_dir));
  Feed(crc, U(_frame));
  // The callback is fed as its two IDs, in the same place between _frame and _counter as in the
  // stored record.
  Feed(crc, _markerCallback.cProcID);
  Feed(crc, _markerCallback.scriptID);
  Feed(crc, U(_counter));
}
void OrderAnimate::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Animate");
  WriteErrLog(l, "\r\n _what: %d", S(_what));
  WriteErrLog(l, "\r\n _part: %d", _part);
  WriteErrLog(l, "\r\n _set: %d", S(_set));
  WriteErrLog(l, "\r\n _dir: %d", _dir);
  WriteErrLog(l, "\r\n _frame: %d", _frame);
  WriteErrLog(l, "\r\n _markerCallback.cProcID: %d", S(_markerCallback.cProcID));
  WriteErrLog(l, "\r\n _markerCallback.scriptID: %d", S(_markerCallback.scriptID));
  WriteErrLog(l, "\r\n _counter: %d", _counter);
}
void OrderAnimate::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Animate:\n"
      << "_what: " << _what << "\n"
      << "_part: " << _part << "\n"
      << "_set: " << _set << "\n"
      << "_dir: " << _dir << "\n"
      << "_frame: " << _frame << "\n"
      << "_counter: " << _counter << "\n";
}

int32_t OrderInitAction::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  // The base is the animation and not the plain entry, so the animation's fields come before the
  // action ID. With one more level the record begins 1, 1, 1, 2.
  if (int32_t e = OrderAnimate::Read(in)) return e;
  in.ReadZVID(&_actionID);
  in.ReadZVID(&_targetID);
  ReadPoint(in, &_loc);
  return in.ReadDWORD(&_info);
}
int32_t OrderInitAction::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  // Has to go through the same base as Read. Calling OrderEntry::Write here would leave out the
  // animation's version word and fields, and the reader would take the action ID for them.
  if (int32_t e = OrderAnimate::Write(out)) return e;
  out.WriteZVID(_actionID);
  out.WriteZVID(_targetID);
  WritePoint(out, _loc);
  return out.WriteDWORD(_info);
}
void OrderInitAction::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderAnimate::Checksum(crc);
  Feed(crc, _actionID);
  Feed(crc, _targetID);
  CrcPoint(crc, _loc);
  Feed(crc, _info);
}
void OrderInitAction::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderAnimate::DumpData(log);
  WriteErrLog(l, "\r\nOrder Init Action");
  WriteErrLog(l, "\r\n _actionID: %d", S(_actionID));
  WriteErrLog(l, "\r\n _targetID: %d", S(_targetID));
  WriteErrLog(l, "\r\n _loc: (%d,%d)", _loc.x, _loc.y);
  WriteErrLog(l, "\r\n _info: %d", S(_info));
}
void OrderInitAction::DebugOut(std::ofstream& out) {
  OrderAnimate::DebugOut(out);
  out << "Order Init Action:\n"
      << "_actionID: " << _actionID << "\n"
      << "_targetID: " << _targetID << "\n"
      << "_loc: (" << _loc.x << "," << _loc.y << ")\n"
      << "_info: " << _info << "\n";
}

int32_t OrderAnimateExtended::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  // The animation reads its own version word, entry record and fields, which leaves just the two
  // extra parameters for this level.
  if (int32_t e = OrderAnimate::Read(in)) return e;
  in.ReadLONG(&_lparam1);
  return in.ReadLONG(&_lparam2);
}
int32_t OrderAnimateExtended::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderAnimate::Write(out)) return e;
  out.WriteLONG(_lparam1);
  return out.WriteLONG(_lparam2);
}
void OrderAnimateExtended::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderAnimate::Checksum(crc);
  Feed(crc, U(_lparam1));
  Feed(crc, U(_lparam2));
}
void OrderAnimateExtended::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderAnimate::DumpData(log);
  WriteErrLog(l, "\r\nOrder Animate Extended");
  WriteErrLog(l, "\r\n _lparam1: %d", _lparam1);
  WriteErrLog(l, "\r\n _lparam2: %d", _lparam2);
}
void OrderAnimateExtended::DebugOut(std::ofstream& out) {
  OrderAnimate::DebugOut(out);
  out << "Order Animate Extended:\n"
      << "_lparam1: " << _lparam1 << "\n"
      << "_lparam2: " << _lparam2 << "\n";
}

int32_t OrderCounter::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  // These five words have no check of their own between them; the result of the last one speaks
  // for the whole run.
  in.ReadDWORD(&_what);
  in.ReadLONG(&_start);
  in.ReadLONG(&_end);
  in.ReadLONG(&_counter);
  return in.ReadLONG(&_loopCounter);
}
int32_t OrderCounter::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_what);
  out.WriteLONG(_start);
  out.WriteLONG(_end);
  out.WriteLONG(_counter);
  return out.WriteLONG(_loopCounter);
}
void OrderCounter::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderEntry::Checksum(crc);
  Feed(crc, _what);
  Feed(crc, U(_start));
  Feed(crc, U(_end));
  Feed(crc, U(_counter));
  Feed(crc, U(_loopCounter));
}
void OrderCounter::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Counter");
  WriteErrLog(l, "\r\n _what: %d", S(_what));
  WriteErrLog(l, "\r\n _start: %d", _start);
  WriteErrLog(l, "\r\n _end: %d", _end);
  WriteErrLog(l, "\r\n _counter: %d", _counter);
  WriteErrLog(l, "\r\n _loopCounter: %d", _loopCounter);
}
void OrderCounter::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Counter:\n"
      << "_what: " << _what << "\n"
      << "_start: " << _start << "\n"
      << "_end: " << _end << "\n"
      << "_counter: " << _counter << "\n"
      << "_loopCounter: " << _loopCounter << "\n";
}

int32_t OrderFade::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadLONG(&_transparency);
  return in.ReadDWORD(&_info);
}
int32_t OrderFade::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteLONG(_transparency);
  return out.WriteDWORD(_info);
}
void OrderFade::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderEntry::Checksum(crc);
  // Signed fields are fed by their bit pattern, so a negative value has one fixed form in the sum.
  Feed(crc, U(_transparency));
  Feed(crc, _info);
}
void OrderFade::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Fade");
  WriteErrLog(l, "\r\n _transparency: %d", _transparency);
  WriteErrLog(l, "\r\n _info: %d", S(_info));
}
void OrderFade::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Fade:\n"
      << "_transparency: " << _transparency << "\n"
      << "_info: " << _info << "\n";
}

int32_t OrderPhysics::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  ReadVec(in, &_pos);
  ReadVec(in, &_vel);
  return ReadVec(in, &_acc);
}
int32_t OrderPhysics::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  WriteVec(out, _pos);
  WriteVec(out, _vel);
  WriteVec(out, _acc);
  // WriteVec returns nothing, so the outcome is asked of the stream itself.
  return out.GetError();
}
void OrderPhysics::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderEntry::Checksum(crc);
  FeedVec(crc, _pos);
  FeedVec(crc, _vel);
  FeedVec(crc, _acc);
}
void OrderPhysics::DumpData(uint32_t log) {
  OrderEntry::DumpData(log);
  WriteErrLog(static_cast<int>(log), "\r\nOrder Physics");
  DumpVec(log, "_pos", _pos);
  DumpVec(log, "_vel", _vel);
  DumpVec(log, "_acc", _acc);
}
void OrderPhysics::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Physics:\n";
  // The label and the address of each vector are kept together so that one loop can print the
  // three in the same form.
  const std::pair<const char*, const netVec3*> vectors[] = {{"_pos: (", &_pos}, {"_vel: (", &_vel}, {"_acc: (", &_acc}};
  // Prints the raw fixed-point integers: a coordinate that DumpVec shows as 1.500000 appears here
  // as 98304.
  for (const auto& [label, v] : vectors) out << label << v->x.v << "," << v->y.v << "," << v->z.v << ")\n";
}

// ---- missiles

// A move missile's version 1 had no target offset.
constexpr int32_t kMoveMissileVersion = 2;

int32_t OrderMoveMissile::Read(ibstream& in) {
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  // The move part carries a version word of its own, independent of the missile's, so either
  // layout of one can come with either layout of the other.
  if (int32_t e = OrderMove::Read(in)) return e;
  if (int32_t e = in.ReadZVID(&_actorID)) return e;
  if (version >= 2) return ReadVec(in, &_targetOffset);
  // An older record ends after the actor ID. The offset is set explicitly, and 0 can be returned
  // because the read before it was checked.
  _targetOffset = netVec3();
  return 0;
}
int32_t OrderMoveMissile::Write(obstream& out) {
  out.WriteLONG(kMoveMissileVersion);
  if (int32_t e = OrderMove::Write(out)) return e;
  out.WriteZVID(_actorID);
  WriteVec(out, _targetOffset);
  return out.GetError();
}
void OrderMoveMissile::Checksum(ZVCRC32* crc) {
  // The present version is fed whatever version the order was loaded from, so the age of the
  // record does not show in the sum.
  Feed(crc, kMoveMissileVersion);
  OrderMove::Checksum(crc);
  Feed(crc, _actorID);
  FeedVec(crc, _targetOffset);
}
void OrderMoveMissile::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderMove::DumpData(log);
  WriteErrLog(l, "\r\nOrder Move Missile");
  WriteErrLog(l, "\r\n _actorID: %d", S(_actorID));
}
void OrderMoveMissile::DebugOut(std::ofstream& out) {
  OrderMove::DebugOut(out);
  out << "Order Move Missile:\n"
      << "_actorID: " << _actorID << "\n";
}

int32_t OrderPhysicsMissile::Read(ibstream& in) {
  if (int32_t e = SkipVersion(in)) return e;
  // Position, velocity and acceleration come in through the physics base; the fields below are the
  // missile's own.
  if (int32_t e = OrderPhysics::Read(in)) return e;
  in.ReadDWORD(&_info);
  ReadVec(in, &_dst);
  in.ReadZVID(&_actorID);
  return in.ReadZVID(&_targetID);
}
int32_t OrderPhysicsMissile::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderPhysics::Write(out)) return e;
  out.WriteDWORD(_info);
  WriteVec(out, _dst);
  out.WriteZVID(_actorID);
  return out.WriteZVID(_targetID);
}
void OrderPhysicsMissile::Checksum(ZVCRC32* crc) {
  Feed(crc, kRecordVersion);
  OrderPhysics::Checksum(crc);
  // The missile's own flags word, separate from the one the header has already put into the sum.
  Feed(crc, _info);
  FeedVec(crc, _dst);
  Feed(crc, _actorID);
  Feed(crc, _targetID);
}
void OrderPhysicsMissile::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderPhysics::DumpData(log);
  WriteErrLog(l, "\r\nOrder Physics Missile");
  WriteErrLog(l, "\r\n _info: %d", S(_info));
  DumpVec(log, "_dst", _dst);
  WriteErrLog(l, "\r\n _actorID: %d", S(_actorID));
  WriteErrLog(l, "\r\n _targetID: %d", S(_targetID));
}
void OrderPhysicsMissile::DebugOut(std::ofstream& out) {
  OrderPhysics::DebugOut(out);
  out << "Order Physics Missile:\n"
      << "_info: " << _info << "\n"
      << "_dst: (" << _dst.x.v << "," << _dst.y.v << "," << _dst.z.v << ")\n"
      << "_actorID: " << _actorID << "\n"
      << "_targetID: " << _targetID << "\n";
}

// Move and turn records are version 2; version 1 carried fields that are
// read and ignored.
constexpr int32_t kMoveTurnVersion = 2;

int32_t OrderMove::Read(ibstream& in) {
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadDWORD(&_info);
  // Both layouts agree up to _info and part here. The present one goes on with 4 bytes of target
  // ID, 12 of destination and 4 of step, 20 in all.
  if (version >= 2) {
    in.ReadZVID(&_targetID);
    ReadVec(in, &_dst);
    in.ReadLONG(&_move_step.v);
  } else {
    // The old layout takes 32 bytes here: a vector of 12, the target ID of 4, the destination of
    // 12 and a word of 4. The unused parts must still be read, in this order, for the callback to
    // be found behind them.
    netVec3 ignored;
    uint32_t ignoredWord = 0;
    ReadVec(in, &ignored);
    in.ReadZVID(&_targetID);
    ReadVec(in, &_dst);
    in.ReadDWORD(&ignoredWord);
    _move_step = zvFixed::FromRaw(0);  // computed at the first step
  }
  // None of the reads above is checked singly; both layouts meet here and the stream answers for
  // them before the callback is read.
  if (int32_t e = in.GetError()) return e;
  return _missileCallback.Unserialize_Order_Ver1(in);
}
int32_t OrderMove::Write(obstream& out) {
  out.WriteLONG(kMoveTurnVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_info);
  out.WriteZVID(_targetID);
  WriteVec(out, _dst);
  out.WriteLONG(_move_step.v);
  return _missileCallback.Serialize_Order_Ver1(out);
}
void OrderMove::Checksum(ZVCRC32* crc) {
  Feed(crc, kMoveTurnVersion);
  OrderEntry::Checksum(crc);
  Feed(crc, _info);
  Feed(crc, _targetID);
  FeedVec(crc, _dst);
  // The worked-out step is part of the state. A move from a version 1 record, its step still 0,
  // sums differently from an equal move that has its step already.
  Feed(crc, U(_move_step.v));
  Feed(crc, _missileCallback.cProcID);
  Feed(crc, _missileCallback.scriptID);
}
void OrderMove::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Move");
  WriteErrLog(l, "\r\n _info: %d", S(_info));
  WriteErrLog(l, "\r\n _targetID: %d", S(_targetID));
  DumpVec(log, "_dst", _dst);
  // The step is fixed point like the coordinates, so it is divided by 65536 for the log; DebugOut
  // prints it raw.
  WriteErrLog(l, "\r\n _move_step: %f", _move_step.v / 65536.0);
  WriteErrLog(l, "\r\n _missileCallback.cProcID: %d", S(_missileCallback.cProcID));
  WriteErrLog(l, "\r\n _missileCallback.scriptID: %d", S(_missileCallback.scriptID));
}
void OrderMove::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Move:\n"
      << "_info: " << _info << "\n"
      << "_targetID: " << _targetID << "\n"
      << "_dst: (" << _dst.x.v << "," << _dst.y.v << "," << _dst.z.v << ")\n"
      << "_move_step: " << _move_step.v << "\n"
      << "cProcID: " << _missileCallback.cProcID << "\n"
      << "scriptID: " << _missileCallback.scriptID << "\n";
}

int32_t OrderTurn::Read(ibstream& in) {
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadDWORD(&_info);
  // Unlike a move record, the target ID is not in the part that differs; it follows with the other
  // two IDs after both layouts.
  if (version >= 2) {
    ReadVec(in, &_dst);
    in.ReadLONG(&_final_dir);
    in.ReadLONG(&_turn_step);
  } else {
    // The old layout takes 36 bytes here against 20 in the present one: a vector, a long, the
    // destination and two words, or 12 + 4 + 12 + 8. Only the destination is kept.
    netVec3 ignored;
    int32_t ignoredLong = 0;
    uint32_t ignoredWord = 0;
    ReadVec(in, &ignored);
    in.ReadLONG(&ignoredLong);
    ReadVec(in, &_dst);
    in.ReadDWORD(&ignoredWord);
    // The second read into the same variable is needed: two words stand here, and passing over
    // just one would shift the three IDs below by four bytes.
    in.ReadDWORD(&ignoredWord);
    _final_dir = 0;
    _turn_step = 0;  // computed at the first step
  }
  in.ReadZVID(&_partID);
  in.ReadZVID(&_actionID);
  return in.ReadZVID(&_targetID);
}
int32_t OrderTurn::Write(obstream& out) {
  out.WriteLONG(kMoveTurnVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_info);
  WriteVec(out, _dst);
  out.WriteLONG(_final_dir);
  // Stored with the turn, so a loaded turn keeps its step; 0 is what the reader sets when an old
  // record has none.
  out.WriteLONG(_turn_step);
  out.WriteZVID(_partID);
  out.WriteZVID(_actionID);
  return out.WriteZVID(_targetID);
}
void OrderTurn::Checksum(ZVCRC32* crc) {
  Feed(crc, kMoveTurnVersion);
  OrderEntry::Checksum(crc);
  Feed(crc, _info);
  FeedVec(crc, _dst);
  Feed(crc, U(_final_dir));
  Feed(crc, U(_turn_step));
  Feed(crc, _partID);
  Feed(crc, _actionID);
  Feed(crc, _targetID);
}
void OrderTurn::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Turn");
  WriteErrLog(l, "\r\n _info: %d", S(_info));
  DumpVec(log, "_dst", _dst);
  // The direction and the step are plain integers, printed without the division that the
  // coordinates need.
  WriteErrLog(l, "\r\n _final_dir: %d", _final_dir);
  WriteErrLog(l, "\r\n _turn_step: %d", _turn_step);
  WriteErrLog(l, "\r\n _partID: %d", S(_partID));
  WriteErrLog(l, "\r\n _actionID: %d", S(_actionID));
  WriteErrLog(l, "\r\n _targetID: %d", S(_targetID));
}
void OrderTurn::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Turn:\n"
      << "_info: " << _info << "\n"
      << "_dst: (" << _dst.x.v << "," << _dst.y.v << "," << _dst.z.v << ")\n"
      << "_final_dir: " << _final_dir << "\n"
      << "_turn_step: " << _turn_step << "\n"
      << "_partID: " << _partID << "\n"
      << "_actionID: " << _actionID << "\n"
      << "_targetID: " << _targetID << "\n";
}

// ---- OrderStack

int32_t OrderStack::Write(obstream& out) {
  // The count stands before the entries, so it takes a pass of its own. Orders of type 0 are left
  // out: of three orders with one such, the count is 2 and two entries follow.
  int32_t count = 0;
  for (size_t i = 0; i < mOrders.entries(); ++i)
    if (mOrders[i]->GetType() != 0) ++count;
  out.WriteLONG(kStackVersion);
  if (int32_t e = out.WriteLONG(count)) return e;
  for (size_t i = 0; i < mOrders.entries(); ++i) {
    OrderEntry* order = mOrders[i];
    // Must be the same test as in the counting loop. If the two disagreed, the reader would stop
    // too early or take the bytes of the next stack for an entry.
    if (order->GetType() == 0) continue;
    out.WriteLONG(kEntryMark);
    // The header inside the record holds the type as well, but the reader needs it earlier, to
    // create the object that will read the record.
    out.WriteZVID(order->GetType());
    if (int32_t e = order->Write(out)) return e;
  }
  return out.GetError();
}

int32_t OrderStack::Read(ibstream& in) {
  int32_t version = 0, count = 0;
  in.ReadLONG(&version);
  if (int32_t e = in.ReadLONG(&count)) return e;
  // A count of 0 or less reads nothing. Entries read before a failure stay in the stack, and the
  // error is returned at the end.
  for (int32_t i = 0; i < count && in.GetError() == 0; ++i) {
    int32_t mark = 0;
    uint32_t type = 0;
    in.ReadLONG(&mark);
    if (in.ReadZVID(&type) != 0) break;
    OrderEntry* order = GE_OrderProcessor::Instance()->CreateOrder(type);
    if (order == nullptr) {
      // The record has no length: what follows cannot be found again.
      WriteErrLog("Order stack: entry %d of %d has a type no order is made of; the rest is not read\r\n", i + 1,
                  count);
      // Marks the stream itself as failed, so that the readers further out stop too and do not go
      // on from the middle of an unknown record.
      in.SetError(kBStreamErrRead);
      return kBStreamErrRead;
    }
    if (order->Read(in) != 0) {
      // The order is not in the stack yet, so nothing else holds it and it has to be deleted here.
      delete order;
      break;
    }
    mOrders.append(order);
  }
  return in.GetError();
}

void OrderStack::Checksum(ZVCRC32* crc) {
  for (size_t i = 0; i < mOrders.entries(); ++i) mOrders[i]->Checksum(crc);
}

void OrderStack::DumpData(uint32_t log) {
  for (size_t i = 0; i < mOrders.entries(); ++i) mOrders[i]->DumpData(log);
}

void OrderStack::DebugOut(std::ofstream& out) {
  out << "Order Stack:\n";
  for (size_t i = 0; i < mOrders.entries(); ++i) mOrders[i]->DebugOut(out);
}

// ---- a unit's three stacks

int32_t GenUnit::WriteOrderStacks(obstream& out) {
  for (int32_t i = 0; i < 3; ++i) {
    OrderStack* stack = mpOrderStacks[i];
    if (stack && !stack->IsEmpty()) {
      if (int32_t e = stack->Write(out)) return e;
    } else {
      // An absent or empty stack still gets a record, as the reader expects three in a row. A unit
      // with three empty stacks takes two words for each, 24 bytes in all.
      out.WriteLONG(kStackVersion);
      if (int32_t e = out.WriteLONG(0)) return e;
    }
  }
  return out.GetError();
}

int32_t GenUnit::ReadOrderStacks(ibstream& in) {
  // All three go before the first read, so no old order is left beside the loaded ones. If stack 0
  // then fails to load, stacks 1 and 2 stay removed.
  for (int32_t i = 0; i < 3; ++i) RemoveOrderStack(i);
  for (int32_t i = 0; i < 3; ++i) {
    // Created even when the record turns out to hold no entries, so after a full read the unit has
    // all three stacks, where some may have been absent when it was stored.
    OrderStack* stack = CreateOrderStack(i);
    if (int32_t e = stack->Read(in)) return e;
  }
  return in.GetError();
}

void GenUnit::ChecksumOrderStacks(ZVCRC32* crc) {
  // A unit's checksum inside another one's (none in the engine) feeds
  // straight, as any order outside a unit does.
  if (sgGatherFor != nullptr) {
    for (int32_t i = 0; i < 3; ++i)
      if (mpOrderStacks[i]) mpOrderStacks[i]->Checksum(crc);
    return;
  }
  sgGathered.clear();
  // From here to the reset below, what the orders feed for this register lands in the buffer. The
  // buffer has to be emptied first, or the previous unit's bytes would be summed again.
  sgGatherFor = crc;
  for (int32_t i = 0; i < 3; ++i)
    if (mpOrderStacks[i]) mpOrderStacks[i]->Checksum(crc);
  // Left set, the next unit's call would take the nested branch above, and values for this
  // register would pile up in the buffer without reaching it.
  sgGatherFor = nullptr;
  // The size is in bytes. A lone wait gives its own version word, the entry's and ten header
  // words: 12 words, 48 bytes.
  crc->Add(static_cast<int32_t>(sgGathered.size()), sgGathered.data());
}

void GenUnit::DumpDataOrderStacks(uint32_t log) {
  for (int32_t i = 0; i < 3; ++i) {
    // Printed for an absent stack as well, so the log shows three numbered headings for each unit.
    WriteErrLog(static_cast<int>(log), "\r\nDump Order Stack #%d", i);
    if (mpOrderStacks[i]) mpOrderStacks[i]->DumpData(log);
  }
}

// ---- unit order blocks

int32_t Unit_Orders_Engine_Serialize(BLKHeaderEx* enclosing, void* object) {
  auto* unit = static_cast<GenUnit*>(object);
  obstream& out = *enclosing->Out();
  // The enclosing block counts its sub-blocks, and the reader takes from that count how many to
  // read for the unit.
  enclosing->IncSubBlockCount();
  BLKHeaderEx header(out, kTagPrim, 0, kPrimVersion, 0);
  if (int32_t e = header.Write()) return e;
  if (int32_t e = unit->WriteOrderStacks(out)) return e;
  // The length is known only once the stacks are written, so the header goes out first to take its
  // place and is written again here.
  return header.CalcLengthAndReWrite();
}

int32_t Unit_Orders_Engine_Unserialize(BLKHeaderEx* header, void*, void* object, uint32_t) {
  auto* unit = static_cast<GenUnit*>(object);
  if (unit == nullptr) return 0;
  // The result is kept and returned only after the unit has joined the list, so a unit whose read
  // failed midway is listed too, with the orders it did get.
  const int32_t result = unit->ReadOrderStacks(*header->In());
  // Offered whatever the version: off "ORDR" the orders read would never
  // run (the list takes only units with orders).
  unit->AddToList(kTagOrdr);
  return result;
}

int32_t Order_Stacks_Serialize(GameSerializeInfo* info, void* object) {
  auto* level = static_cast<GE_Level*>(object);
  if (level == nullptr) return 0;
  obstream& out = *info->out;
  // Called without a table entry, the block gets tag 0.
  BLKHeaderEx header(out, info->entry ? info->entry->tag : 0, 0, kUnitBlockVersion, 0);
  if (int32_t e = header.Write()) return e;
  GEUnitList* all = level->UnitList(GE_Level::kAllUnitsListID);
  // The pointer takes over the vector and frees it on each way out. Without a unit list it is
  // null, the loop does not run, and a block with no units is written.
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(all ? all->GetUnitListVector() : nullptr);
  int32_t result = 0;
  for (size_t i = 0; units && i < units->entries(); ++i) {
    GenUnit* unit = (*units)[i];
    // Units without orders leave no trace in the block, so its sub-block count is the number of
    // units with orders and not of all units.
    if (!unit->HasOrders()) continue;
    // The ID stands outside the unit's own block, since the reader must find the unit before it
    // can hand the block on.
    out.WriteZVID(unit->GetID());
    result = info->SerializeSubBlocks(kTagOrdr, unit);
    // A failed stream stays failed: the units after it fail too.
    if (result == 0) header.IncSubBlockCount();
  }
  // Holds the result of the last unit written. On failure the header is not written again.
  if (result != 0) return result;
  return header.CalcLengthAndReWrite();
}

int32_t Order_Stacks_Unserialize(GameUnserializeInfo* info) {
  auto* level = static_cast<GE_Level*>(info->target);
  // A missing level or another version counts as success with nothing read: the units keep the
  // orders they have.
  if (level == nullptr || info->header.GetVersion() != kUnitBlockVersion) return 0;
  ibstream& in = *info->in;
  const int32_t count = info->header.GetSubBlockCount();
  for (int32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    if (int32_t e = in.ReadZVID(&id)) return e;
    GenUnit* unit = level->FindUnitID(id);
    // Ends the whole block with a code of its own: units read before this one keep their loaded
    // orders, and those after it are not reached.
    if (unit == nullptr) return kOrderBlockUnknownUnit;
    // The tag and the zeros only build the object; Read then takes the stored header from the
    // stream, and its sub-block count is used next.
    BLKHeaderEx header(in, kTagOrdr, 0, 0, 0);
    if (int32_t e = header.Read()) return e;
    if (int32_t e = info->UnserializeSubBlocks(header.GetSubBlockCount(), level, unit)) return e;
  }
  return 0;
}
