// Chunk headers of block streams.

#include "blkheader.h"

#include <cstring>

#include "breadstream.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvidstr.h"
#include "zvmempool.h"

namespace {

// A length read from outside must be neither negative nor beyond the data
// left: a negative one would seek backwards (and loop), a huge one allocate
// without bound.
int32_t CheckLength(ibstream& in, uint32_t id, int32_t length) {
  // An earlier stream failure comes first: the length may then never have been read, so judging it
  // would only hide the real error.
  if (in.GetError()) return in.GetError();
  int32_t left = BLBytesLeft(in);
  // When the bytes left are unknown (-1), only a negative length can be refused. With 10 bytes
  // left, a length of 10 passes, 11 fails as end of file and -1 as a read error.
  if (length >= 0 && (left < 0 || length <= left)) return 0;
  char tag[16];
  WriteErrLog("Bad block length %d for '%s' (%d bytes left)\r\n", length, ZVIDToStr(id, tag), left);
  in.SetError(length < 0 ? kBStreamErrRead : kBStreamErrEOF);
  return in.GetError();
}

}  // namespace

// Returns -1 when the stream cannot tell its position or size, and 0 when it stands at or past the
// end, so callers can tell "unknown" from "nothing left".
int32_t BLBytesLeft(ibstream& in) {
  int32_t pos = in.tellg();
  int32_t size = in.size();
  if (pos < 0 || size < 0) return -1;
  return size > pos ? size - pos : 0;
}

// ---------------------------------------------------------------- BLKHeader

BLKHeader::BLKHeader(uint32_t id, int32_t dataSize) { sharedConstructor(id, dataSize); }

BLKHeader::BLKHeader(obstream& out, uint32_t id, int32_t dataSize) : _out(&out) { sharedConstructor(id, dataSize); }

// The header keeps a pointer to the stream, not a copy, so the stream must outlive it.
BLKHeader::BLKHeader(ibstream& in, uint32_t id, int32_t dataSize) : _in(&in) { sharedConstructor(id, dataSize); }

// 8 is the id and the length, four bytes each. BLKHeaderEx replaces it with its own size
// afterwards.
void BLKHeader::sharedConstructor(uint32_t id, int32_t dataSize) {
  _id = id;
  _dataSize = dataSize;
  _headerSize = 8;
}

// Remembers where the header begins. ReWrite and GetWriteSize measure from that position, so this
// must run before either of them.
int32_t BLKHeader::Write() {
  ZV_CHECK(_out);
  _startPos = _out->tellp();
  if (int32_t e = _out->GetError()) return e;
  _out->WriteZVID(_id);
  _out->WriteLONG(_dataSize);
  return _out->GetError();
}

// Patches a header already written: goes back to its start, writes the fields again and returns to
// where the stream stood. Write stores the same start position once more, so this can be repeated.
// After a failure the stream is not moved back.
int32_t BLKHeader::ReWrite() {
  ZV_CHECK(_out);
  int32_t here = _out->tellp();
  if (int32_t e = _out->GetError()) return e;
  if (_out->seekp(_startPos).GetError()) return _out->GetError();
  if (int32_t e = Write()) return e;
  _out->seekp(here);
  return _out->GetError();
}

// Call this with the stream at the end of the chunk's data, since the length is taken from the
// current position. A header at 100 with data ending at 158 gets 158 - 100 - 8 = 50.
int32_t BLKHeader::CalcLengthAndReWrite() {
  _dataSize = GetWriteSize();
  return ReWrite();
}

// The length is checked after both fields are read, so the bytes left cover the data alone. On
// success the stream stands at the first data byte, where GetBlock and Skip expect it.
int32_t BLKHeader::Read() {
  ZV_CHECK(_in);
  _in->ReadZVID(&_id);
  _in->ReadLONG(&_dataSize);
  if (int32_t e = _in->GetError()) return e;
  return CheckDataSize();
}

int32_t BLKHeader::CheckDataSize() { return CheckLength(*_in, _id, _dataSize); }

// Reads the chunk's data into pool memory, which the caller owns and frees with DeallocMPPtr. Null
// means failure, with the reason in the stream's error; an empty chunk also gives null, with the
// out-of-memory error.
void* BLKHeader::GetBlock() {
  ZV_CHECK(_in);
  // Checked again because the size may come from the constructor, or the stream may have moved
  // since Read.
  if (CheckDataSize()) return nullptr;
  // The pool refuses 0 bytes; say so without asking it.
  void* data = _dataSize > 0 ? AllocMPPtr(static_cast<size_t>(_dataSize)) : nullptr;
  if (!data) {
    _in->SetError(kBStreamErrOutOfMemory);
    return nullptr;
  }
  if (_in->Read(data, _dataSize)) {
    DeallocMPPtr(data);
    return nullptr;
  }
  return data;
}

// The seek is relative, so the stream must still stand at the start of the data; after a partial
// read it would go too far.
int32_t BLKHeader::Skip() {
  ZV_CHECK(_in);
  if (int32_t e = CheckDataSize()) return e;
  _in->seekg(_dataSize, std::ios_base::cur);
  return _in->GetError();
}

// Data bytes written since the header. The subtraction is unsigned so that it cannot overflow as
// signed arithmetic could.
int32_t BLKHeader::GetWriteSize() {
  ZV_CHECK(_out);
  return static_cast<int32_t>(static_cast<uint32_t>(_out->tellp()) - static_cast<uint32_t>(_startPos) -
                              static_cast<uint32_t>(_headerSize));
}

// ---------------------------------------------------------------- BLKHeaderEx

BLKHeaderEx::BLKHeaderEx(uint32_t id, int32_t dataSize, int32_t version, int32_t subBlockCount)
    : BLKHeader(id, dataSize) {
  // Runs after the base constructor and so overrides the header size of 8 set there.
  sharedConstructor(version, subBlockCount);
}

BLKHeaderEx::BLKHeaderEx(obstream& out, uint32_t id, int32_t dataSize, int32_t version, int32_t subBlockCount)
    : BLKHeader(out, id, dataSize) {
  sharedConstructor(version, subBlockCount);
}

BLKHeaderEx::BLKHeaderEx(ibstream& in, uint32_t id, int32_t dataSize, int32_t version, int32_t subBlockCount)
    : BLKHeader(in, id, dataSize) {
  sharedConstructor(version, subBlockCount);
}

void BLKHeaderEx::sharedConstructor(int32_t version, int32_t subBlockCount) {
  // Four fields of four bytes: id, length, version and sub-block count. GetWriteSize subtracts
  // this, so it must match what Write puts out.
  _headerSize = 16;
  _version = version;
  _subBlockCount = subBlockCount;
}

int32_t BLKHeaderEx::Write() {
  ZV_CHECK(_out);
  _startPos = _out->tellp();
  if (int32_t e = _out->GetError()) return e;
  _out->WriteZVID(_id);
  _out->WriteLONG(_dataSize);
  _out->WriteLONG(_version);
  _out->WriteLONG(_subBlockCount);
  return _out->GetError();
}

int32_t BLKHeaderEx::ReWrite() { return BLKHeader::ReWrite(); }

int32_t BLKHeaderEx::CalcLengthAndReWrite() { return BLKHeader::CalcLengthAndReWrite(); }

// Reads the fields in the order Write puts them out. The length is checked only after the last
// one, because the data starts behind all 16 bytes.
int32_t BLKHeaderEx::Read() {
  ZV_CHECK(_in);
  _in->ReadZVID(&_id);
  _in->ReadLONG(&_dataSize);
  _in->ReadLONG(&_version);
  _in->ReadLONG(&_subBlockCount);
  if (int32_t e = _in->GetError()) return e;
  return CheckDataSize();
}

// ---------------------------------------------------------------- records

int32_t BLHeader_Serialize(const BLHeader* h, obstream& out, int32_t* outPos) {
  // The position is taken before writing, so the caller can come back later and patch the length.
  if (outPos) *outPos = out.tellp();
  if (out.WriteZVID(h->id) == 0) out.WriteLONG(h->length);
  return out.GetError();
}

// The record is filled in even when its length is then refused, so use it only after a result of
// 0.
int32_t BLHeader_Unserialize(BLHeader* h, ibstream& in) {
  in.ReadZVID(&h->id);
  in.ReadLONG(&h->length);
  if (int32_t e = in.GetError()) return e;
  return CheckLength(in, h->id, h->length);
}

int32_t BLHeaderEx_Serialize(const BLHeaderEx* h, obstream& out, int32_t* outPos) {
  if (outPos) *outPos = out.tellp();
  out.WriteZVID(h->id);
  out.WriteLONG(h->length);
  out.WriteLONG(h->version);
  out.WriteLONG(h->subBlockCount);
  return out.GetError();
}

int32_t BLHeaderEx_Unserialize(BLHeaderEx* h, ibstream& in) {
  in.ReadZVID(&h->id);
  in.ReadLONG(&h->length);
  in.ReadLONG(&h->version);
  in.ReadLONG(&h->subBlockCount);
  if (int32_t e = in.GetError()) return e;
  return CheckLength(in, h->id, h->length);
}

// The record is a fixed 256 bytes: area1 from 0, five little-endian words from 128 to 147 and
// area2 from 148. BLVersion_Unserialize uses the same offsets, so change both together.
int32_t BLVersion_Serialize(const BLVersion* v, obstream& out) {
  if (!v) return 1;
  uint8_t bytes[256];
  std::memcpy(bytes, v->area1, sizeof(v->area1));
  for (int i = 0; i < 5; ++i) ZVPutLE32(bytes + 128 + 4 * i, static_cast<uint32_t>(v->words[i]));
  std::memcpy(bytes + 148, v->area2, sizeof(v->area2));
  return out.Write(bytes, sizeof(bytes));
}

int32_t BLVersion_Unserialize(BLVersion* v, ibstream& in) {
  uint8_t bytes[256];
  // Read into a local buffer first, so a failed read leaves the caller's record untouched.
  if (int32_t e = in.Read(bytes, sizeof(bytes))) return e;
  std::memcpy(v->area1, bytes, sizeof(v->area1));
  for (int i = 0; i < 5; ++i) v->words[i] = static_cast<int32_t>(ZVGetLE32(bytes + 128 + 4 * i));
  std::memcpy(v->area2, bytes + 148, sizeof(v->area2));
  return 0;
}

// ---------------------------------------------------------------- file handles

namespace {

int32_t WriteAll(int32_t handle, const void* bytes, int32_t count) {
  int32_t r = ZVFileSystem::Instance()->Write(handle, bytes, count);
  if (r < 0) return r;
  return r == count ? 0 : -1;  // a short write is a failure too
}

// Writes at position and seeks back to where the file stood.
int32_t WriteAt(int32_t handle, const void* bytes, int32_t count, int32_t position) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  int32_t here = fs->Seek(handle, 0, kZVSeekCurrent);
  if (here < 0) return here;
  // The steps stop at the first failure, so the file is back at its old position only when all
  // three succeed.
  if (fs->Seek(handle, position, 0) < 0 || WriteAll(handle, bytes, count) != 0 || fs->Seek(handle, here, 0) < 0)
    return GetGLFILEError();
  return 0;
}

}  // namespace

// Returns the header's position, as BLWrite does, or a negative error. Keep it: BLSetHeaderLength
// needs it as headerPos.
int32_t BLWriteHeader(int32_t handle, const BLHeader* h) {
  uint8_t bytes[8];
  ZVPutLE32(bytes, h->id);
  ZVPutLE32(bytes + 4, static_cast<uint32_t>(h->length));
  return BLWrite(handle, bytes, sizeof(bytes));
}

// Call with the file at the end of the chunk's data. With the header at 40 and the file at 148,
// the length becomes 148 - 40 - 8 = 100, which is stored in h, written and returned. The file
// position ends up where it was.
int32_t BLSetHeaderLength(int32_t handle, BLHeader* h, int32_t headerPos) {
  int32_t here = ZVFileSystem::Instance()->Seek(handle, 0, kZVSeekCurrent);
  if (here < 0) return here;
  h->length = static_cast<int32_t>(static_cast<uint32_t>(here) - static_cast<uint32_t>(headerPos) - 8u);
  uint8_t bytes[8];
  ZVPutLE32(bytes, h->id);
  ZVPutLE32(bytes + 4, static_cast<uint32_t>(h->length));
  if (int32_t r = WriteAt(handle, bytes, sizeof(bytes), headerPos)) return r;
  return h->length;
}

// Returns the position where the bytes begin, not their count, so 0 is a success at the start of
// the file and failures are negative.
int32_t BLWrite(int32_t handle, const void* bytes, int32_t count) {
  int32_t pos = ZVFileSystem::Instance()->Seek(handle, 0, kZVSeekCurrent);
  if (pos < 0) return pos;
  if (int32_t r = WriteAll(handle, bytes, count)) return r;
  return pos;
}

// headerSize is the caller's to give, 8 for a plain header and 16 for an extended one, as a bare
// handle keeps no record of it.
int32_t BLGetWriteSize(int32_t handle, int32_t start, int32_t headerSize) {
  int32_t here = ZVFileSystem::Instance()->Seek(handle, 0, kZVSeekCurrent);
  if (here < 0) return here;
  return static_cast<int32_t>(static_cast<uint32_t>(here) - static_cast<uint32_t>(start) -
                              static_cast<uint32_t>(headerSize));
}

int32_t BLReWrite(int32_t handle, const void* bytes, int32_t count, int32_t position) {
  if (int32_t r = WriteAt(handle, bytes, count, position)) return r;
  return count;
}

// Returns 8 on success, the short count or error of a failed read, or -1 for a refused length. The
// caller's header is changed only on success.
int32_t BLReadHeader(BReadStream* stream, BLHeader* h) {
  uint8_t bytes[8];
  int32_t r = stream->Read(bytes, sizeof(bytes));
  if (r != static_cast<int32_t>(sizeof(bytes))) return r;
  int32_t length = static_cast<int32_t>(ZVGetLE32(bytes + 4));
  // Asked after the header is read, so it counts data only: in a stream of 20 bytes, 12 are left
  // and a length of 13 is refused.
  int32_t left = stream->RemainingSize();
  if (length < 0 || length > left) return -1;
  h->id = ZVGetLE32(bytes);
  h->length = length;
  return r;
}
