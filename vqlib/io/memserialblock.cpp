/*
 * Turns a run of typed values into one block of little-endian bytes and back, with the same order
 * of calls on both sides. A facade picks a writing or a reading implementation when built and
 * forwards to it, so one routine that passes its values by reference can serve both saving and
 * loading. Values sit inside nested headers, each storing its full length and a version that the
 * reader checks. An error sticks: the writer then adds nothing more and the reader yields zeros or
 * empty text. In a file, each block follows its own 4-byte length.
 */
#include "memserialblock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "zverror.h"
#include "zvfilesystem.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

// A mark is two 32-bit numbers. The opening one holds the header's size and version, the closing
// one holds 0 and all one bits.
constexpr int32_t kMarkBytes = 8;

// Shifting makes the stored order independent of the machine: 0x12345678 becomes the bytes 78 56
// 34 12.
void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Each byte is widened to unsigned before the shift, because a high byte shifted by 24 as a plain
// int would run into the sign bit.
uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t GetLE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint64_t GetLE64(const uint8_t* p) {
  return static_cast<uint64_t>(GetLE32(p)) | static_cast<uint64_t>(GetLE32(p + 4)) << 32;
}

// Reads exactly count bytes; false when fewer arrived.
bool ReadFully(ZVFileSystem* fs, int32_t handle, uint8_t* buffer, int32_t count) {
  // A read may deliver less than was asked for, so the loop goes on from where the last one
  // stopped. Zero or a negative result ends it, which keeps it from spinning at the end of the
  // file.
  while (count > 0) {
    const int32_t got = fs->Read(handle, buffer, count);
    if (got <= 0) return false;
    buffer += got;
    count -= got;
  }
  return true;
}

// False may come after part of the bytes have been written; undoing that is left to the caller.
bool WriteFully(ZVFileSystem* fs, int32_t handle, const uint8_t* bytes, int32_t count) {
  while (count > 0) {
    const int32_t put = fs->Write(handle, bytes, count);
    if (put <= 0) return false;
    bytes += put;
    count -= put;
  }
  return true;
}

}  // namespace

// ---- facade -----------------------------------------------------------------

MemSerialBlock::MemSerialBlock(SerialMode mode) : mImp(nullptr) {
  // The mode is fixed for the object's life. Calls that belong to the other mode are answered by
  // the chosen implementation with an error message.
  const int32_t m = static_cast<int32_t>(mode);
  ZV_CHECK(m == SERIALIZER || m == UNSERIALIZER);
  if (m == SERIALIZER)
    mImp = new MemSerialBlock_serialize_Imp;
  else
    mImp = new MemSerialBlock_unserialize_Imp;
}

MemSerialBlock::~MemSerialBlock() { delete mImp; }

// The reference works in both directions: the writer takes the value from v, the reader overwrites
// it.
void MemSerialBlock::Process_int(int32_t& v) { mImp->Process_int(v); }
void MemSerialBlock::Process_short(int16_t& v) { mImp->Process_short(v); }
void MemSerialBlock::Process_long(int32_t& v) { mImp->Process_long(v); }
void MemSerialBlock::Process_float(float& v) { mImp->Process_float(v); }
void MemSerialBlock::Process_double(double& v) { mImp->Process_double(v); }
void MemSerialBlock::Process_char(char& v) { mImp->Process_char(v); }
void MemSerialBlock::Process_bool(bool& v) { mImp->Process_bool(v); }
void MemSerialBlock::Process_uint(uint32_t& v) { mImp->Process_uint(v); }
void MemSerialBlock::Process_ushort(uint16_t& v) { mImp->Process_ushort(v); }
void MemSerialBlock::Process_ulong(uint32_t& v) { mImp->Process_ulong(v); }
void MemSerialBlock::Process_uchar(uint8_t& v) { mImp->Process_uchar(v); }
// The buffer size includes the terminator, in both modes.
void MemSerialBlock::Process_c_str(char* text, int32_t bufferSize) {
  mImp->Process_c_str(text, bufferSize);
}
void MemSerialBlock::Process_word(uint16_t& v) { mImp->Process_word(v); }
void MemSerialBlock::Process_dword(uint32_t& v) { mImp->Process_dword(v); }
void MemSerialBlock::Process_stl_string(ZVString& v) { mImp->Process_stl_string(v); }
void MemSerialBlock::Process_netFP(zvFixed& v) { mImp->Process_netFP(v); }
void MemSerialBlock::Process_netVec3(netVec3& v) { mImp->Process_netVec3(v); }
void MemSerialBlock::Open_header(int32_t version) { mImp->Open_header(version); }
void MemSerialBlock::Close_header() { mImp->Close_header(); }
int32_t MemSerialBlock::Get_current_header_size() { return mImp->Get_current_header_size(); }
int32_t MemSerialBlock::Get_current_header_version() { return mImp->Get_current_header_version(); }
int32_t MemSerialBlock::Get_serial_mode() { return mImp->Get_serial_mode(); }
int32_t MemSerialBlock::GetError() { return mImp->GetError(); }
void MemSerialBlock::SetError(int32_t code) { mImp->SetError(code); }
void* MemSerialBlock::CommitToMemoryBlock() { return mImp->CommitToMemoryBlock(); }
int32_t MemSerialBlock::GetMemoryBlockSize() { return mImp->GetMemoryBlockSize(); }
void MemSerialBlock::SetMemoryBlock(void* block, int32_t size) { mImp->SetMemoryBlock(block, size); }
void* MemSerialBlock::GetMemoryBlock() { return mImp->GetMemoryBlock(); }
int32_t MemSerialBlock::ReadFile(const ZVString& name, int32_t handle) {
  return mImp->ReadFile(name, handle);
}
bool MemSerialBlock::WriteFile(const ZVString& name, MemSerialBlockFileMode mode) {
  return mImp->WriteFile(name, mode);
}
void MemSerialBlock::SetAllocationBlockSize(int32_t nodes) { mImp->SetAllocationBlockSize(nodes); }

// ---- serializer -------------------------------------------------------------

MemSerialBlock_serialize_Imp::MemSerialBlock_serialize_Imp() = default;

// Makes room without adding anything; callers append only when it returns true. An earlier error
// also gives false, so nothing is added after a failure.
bool MemSerialBlock_serialize_Imp::Grow(size_t size) {
  // The block's bytes live in one buffer, header marks in place, so a block
  // of many small values costs a few copies of its own size and no memory
  // per value; it grows by whole steps and at least by its own size.
  if (mError != 0) return false;
  // Sizes are stored and returned as signed 32-bit numbers, so the block must not outgrow that
  // range.
  if (mBytes.size() + size > static_cast<size_t>(INT32_MAX)) {
    mError = MemSerialBlock::kErrorOutOfMemory;
    return false;
  }
  if (mBytes.size() + size > mBytes.capacity()) {
    // With a full buffer of 3000 bytes, 4 more needed and a configured step below 3000, the step
    // is 3000 and room for 6000 is reserved. Growing by at least the present size keeps the number
    // of copies low.
    const size_t step = std::max({size, mBytes.size(), static_cast<size_t>(mAllocationBlockSize) * kStepBytes});
    try {
      mBytes.reserve(mBytes.size() + step);
    } catch (const std::bad_alloc&) {
      mError = MemSerialBlock::kErrorOutOfMemory;
      return false;
    }
  }
  return true;
}

// The values of the block, texts included, are added here; marks are added by the header calls
// themselves.
void MemSerialBlock_serialize_Imp::AppendValue(const uint8_t* bytes, int32_t size) {
  ZV_CHECK(!mOpen.empty());  // every value lives inside a header
  if (size <= 0 || !Grow(static_cast<size_t>(size))) return;
  mBytes.insert(mBytes.end(), bytes, bytes + size);
}

// Signed and unsigned forms of one type may alias, so the reference can be passed on without a
// copy.
void MemSerialBlock_serialize_Imp::Process_int(int32_t& v) { Process_dword(reinterpret_cast<uint32_t&>(v)); }
void MemSerialBlock_serialize_Imp::Process_long(int32_t& v) { Process_dword(reinterpret_cast<uint32_t&>(v)); }
void MemSerialBlock_serialize_Imp::Process_uint(uint32_t& v) { Process_dword(v); }
void MemSerialBlock_serialize_Imp::Process_ulong(uint32_t& v) { Process_dword(v); }
void MemSerialBlock_serialize_Imp::Process_dword(uint32_t& v) {
  uint8_t b[4];
  PutLE32(b, v);
  AppendValue(b, 4);
}
// The bits are kept: -2 is stored as 0xFFFE and the reader's cast restores it.
void MemSerialBlock_serialize_Imp::Process_short(int16_t& v) {
  uint16_t u = static_cast<uint16_t>(v);
  Process_word(u);
}
void MemSerialBlock_serialize_Imp::Process_ushort(uint16_t& v) { Process_word(v); }
void MemSerialBlock_serialize_Imp::Process_word(uint16_t& v) {
  uint8_t b[2];
  PutLE16(b, v);
  AppendValue(b, 2);
}
void MemSerialBlock_serialize_Imp::Process_char(char& v) {
  const uint8_t b = static_cast<uint8_t>(v);
  AppendValue(&b, 1);
}
void MemSerialBlock_serialize_Imp::Process_uchar(uint8_t& v) { AppendValue(&v, 1); }
// A bool takes four bytes in a block, unlike the single byte of obstream::WriteBOOL(). The reader
// takes the same four.
void MemSerialBlock_serialize_Imp::Process_bool(bool& v) {
  uint32_t u = v ? 1 : 0;
  Process_dword(u);
}
void MemSerialBlock_serialize_Imp::Process_float(float& v) {
  uint32_t u = std::bit_cast<uint32_t>(v);
  Process_dword(u);
}
// The bit pattern is stored, so the reader gets the identical double back.
void MemSerialBlock_serialize_Imp::Process_double(double& v) {
  uint8_t b[8];
  PutLE64(b, std::bit_cast<uint64_t>(v));
  AppendValue(b, 8);
}
void MemSerialBlock_serialize_Imp::Process_netFP(zvFixed& v) {
  uint32_t u = static_cast<uint32_t>(v.v);
  Process_dword(u);
}

void MemSerialBlock_serialize_Imp::Process_netVec3(netVec3& v) {
  Process_netFP(v.x);
  Process_netFP(v.y);
  Process_netFP(v.z);
}

void MemSerialBlock_serialize_Imp::Process_c_str(char* text, int32_t bufferSize) {
  // No text (or no room) is stored as the empty text, so a reader stays in
  // step; the buffer size keeps an unterminated buffer from being overread.
  size_t n = 0;
  // One place is kept for the terminator. A buffer of 4 holding "abcd" without a zero is stored as
  // "abc" and a zero byte.
  if (text && bufferSize > 0) n = strnlen(text, static_cast<size_t>(bufferSize - 1));
  std::vector<uint8_t> bytes(text, text + n);
  bytes.push_back(0);
  AppendValue(bytes.data(), static_cast<int32_t>(n + 1));
}

void MemSerialBlock_serialize_Imp::Process_stl_string(ZVString& v) {
  // The conversion works on a copy, so the caller's string keeps its own form.
  ZVString utf8(v);
  utf8.toUTF8();
  // The reader stops at the first zero byte, so nothing after one is stored.
  const char* data = utf8.isWide() ? nullptr : utf8.data();
  const size_t n = data ? strnlen(data, static_cast<size_t>(utf8.length())) : 0;
  std::vector<uint8_t> bytes;
  if (utf8.isUTF8()) {
    bytes.assign(data, data + n);
  } else {
    // 8-bit text holds the characters 0 to 255, which is what the reader
    // makes of UTF-8: encoded the same way, a text reads back as it was.
    bytes.reserve(2 * n + 1);
    // Characters below 0x80 stay one byte, the others become two. For 0xE9, the top two bits give
    // 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x29 = 0xA9.
    for (size_t i = 0; i < n; ++i) {
      const uint8_t c = static_cast<uint8_t>(data[i]);
      if (c < 0x80) {
        bytes.push_back(c);
      } else {
        bytes.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
      }
    }
  }
  // The terminator is the text's only length information; the reader searches for it.
  bytes.push_back(0);
  AppendValue(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void MemSerialBlock_serialize_Imp::Open_header(int32_t version) {
  // One outermost header per block: its size is the block's length.
  ZV_CHECK(!mOpen.empty() || mBytes.empty());
  // Recorded even if there turns out to be no room for the mark, so the matching Close_header()
  // still has an entry to remove. The offset is taken before the mark is added and so points at
  // the mark.
  mOpen.push_back({mBytes.size(), version});
  // The size is filled in when the header closes.
  uint8_t mark[kMarkBytes];
  PutLE32(mark, 0);
  PutLE32(mark + 4, static_cast<uint32_t>(version));
  if (Grow(kMarkBytes)) mBytes.insert(mBytes.end(), mark, mark + kMarkBytes);
}

// The closing mark is added before the size is worked out, so the size covers both marks. A header
// around one 32-bit value gets 8 + 4 + 8 = 20. The size is written through an offset because the
// buffer may have moved since the header was opened.
void MemSerialBlock_serialize_Imp::Close_header() {
  ZV_CHECK(!mOpen.empty());
  uint8_t mark[kMarkBytes];
  PutLE32(mark, 0);
  PutLE32(mark + 4, 0xFFFFFFFFu);
  if (Grow(kMarkBytes)) mBytes.insert(mBytes.end(), mark, mark + kMarkBytes);
  const OpenHeader header = mOpen.back();
  mOpen.pop_back();
  // A block that ran out of room is refused whole; its marks are not kept.
  if (mError == 0) PutLE32(mBytes.data() + header.offset, static_cast<uint32_t>(mBytes.size() - header.offset));
}

// Gives the size so far: the opening mark and what followed it, without a closing mark. The
// reader's version returns the final stored size instead.
int32_t MemSerialBlock_serialize_Imp::Get_current_header_size() {
  if (mOpen.empty()) {
    ErrorMsg("Get_current_header_size(): There is no serialized data");
    ZV_CHECK(false);
  }
  return static_cast<int32_t>(mBytes.size() - mOpen.back().offset);
}

// Gives the version of the innermost open header.
int32_t MemSerialBlock_serialize_Imp::Get_current_header_version() {
  if (mOpen.empty()) {
    ErrorMsg("Get_current_header_version(): There is no serialized data");
    ZV_CHECK(false);
  }
  return mOpen.back().version;
}

int32_t MemSerialBlock_serialize_Imp::Peek_next_block_type() {
  ErrorMsg("Peek_next_block_type() is an invalid operation in SERIALIZER mode.");
  return MemSerialBlock::NODE_VALUE;
}

// Valid once all headers are closed, since an open one still has 0 as its stored size.
int32_t MemSerialBlock_serialize_Imp::GetMemoryBlockSize() {
  ZV_CHECK(mOpen.empty());
  ZV_CHECK(!mBytes.empty());
  return static_cast<int32_t>(mBytes.size());
}

// Hands out a copy from the memory pool, which the caller releases with DeallocMPPtr, as
// WriteFile() does. The bytes stay here, so it can be called again. Null means an earlier error or
// no memory.
void* MemSerialBlock_serialize_Imp::CommitToMemoryBlock() {
  const int32_t size = GetMemoryBlockSize();
  if (mError != 0 || size <= 0) return nullptr;
  void* block = AllocMPPtr(static_cast<size_t>(size));
  if (block) std::memcpy(block, mBytes.data(), static_cast<size_t>(size));
  return block;
}

void MemSerialBlock_serialize_Imp::SetMemoryBlock(void*, int32_t) {
  ErrorMsg("SetMemoryBlock(): invalid operation in SERIALIZER mode.");
}

void* MemSerialBlock_serialize_Imp::GetMemoryBlock() {
  ErrorMsg("GetMemoryBlock(): invalid operation in SERIALIZER mode.");
  return nullptr;
}

int32_t MemSerialBlock_serialize_Imp::ReadFile(const ZVString&, int32_t) {
  ErrorMsg("ReadFile(): invalid operation in SERIALIZER mode.");
  return -1;
}

bool MemSerialBlock_serialize_Imp::WriteFile(const ZVString& name, MemSerialBlockFileMode mode) {
  const int32_t size = GetMemoryBlockSize();
  uint8_t* block = static_cast<uint8_t*>(CommitToMemoryBlock());
  // The complete block is made before the file is touched, so a failed block changes nothing on
  // disk.
  if (!block) return false;
  uint8_t length[4];
  // The length goes in front so that ReadFile() knows how much to read and where the next record
  // begins.
  PutLE32(length, static_cast<uint32_t>(size));
  ZVFileSystem* fs = ZVFileSystem::Instance();
  bool ok = false;

  int32_t handle = -1;
  if (mode != MSB_FILE_REPLACE) handle = fs->Open(name, 1);
  if (handle >= 0) {
    // Appending: a record that fails half-way is cut off again, so the
    // records already there stay readable.
    const int32_t end = fs->Seek(handle, 0, kZVSeekEnd);
    ok = end >= 0 && WriteFully(fs, handle, length, 4) && WriteFully(fs, handle, block, size);
    // SetEOF is given no position, so the cut is made only after the seek is confirmed to be back
    // at the old end. Otherwise it could cut in the wrong place.
    if (!ok && end >= 0 && fs->Seek(handle, end, 0) == end) fs->SetEOF(handle);
    fs->Close(handle);
  } else {
    // Replacing (or appending to a file that is not there yet): the record
    // goes to a temporary file that then takes the name, so a failed write
    // never destroys the old file.
    ZVString temp(name);
    temp.append(".tmp");
    handle = fs->Create(temp, 0);
    if (handle >= 0) {
      ok = WriteFully(fs, handle, length, 4) && WriteFully(fs, handle, block, size);
      // Close stands first in the expression so that it runs even after a failed write. Its result
      // counts too, and the file must be closed before it is renamed.
      ok = (fs->Close(handle) == 0) && ok;
      if (ok) ok = fs->Rename(temp, name) == 0;
      // A failed attempt leaves no temporary file lying about.
      if (!ok) fs->Delete(temp);
    }
  }
  DeallocMPPtr(block);
  return ok;
}

// Grow() converts this to an unsigned size, where a negative number would become an enormous step.
void MemSerialBlock_serialize_Imp::SetAllocationBlockSize(int32_t nodes) {
  mAllocationBlockSize = nodes < 1 ? 1 : nodes;
}

// ---- unserializer -----------------------------------------------------------

void MemSerialBlock_unserialize_Imp::Fail(int32_t code) {
  // Keeps the first error, since later ones are usually just its consequences.
  if (mError != 0) return;
  mError = code;
  if (code == MemSerialBlock::kErrorEOF)
    ErrorMsg("Serial block ends early at offset %d of %d", mPos, mSize);
}

// Hands out the next n bytes and steps over them. The pointer leads into the block itself, so it
// is good only as long as the block is. Null means an error, and then nothing was consumed.
const uint8_t* MemSerialBlock_unserialize_Imp::Take(int32_t n) {
  if (mError != 0) return nullptr;
  ZV_CHECK(!mConsumed.empty());  // every value lives inside a header
  // Compares with what is left instead of adding to mPos, which could overflow. In a block of 20
  // bytes at offset 17, asking for 4 compares 4 > 3 and fails.
  if (!mBlock || n > mSize - mPos) {
    Fail(MemSerialBlock::kErrorEOF);
    return nullptr;
  }
  const uint8_t* p = mBlock + mPos;
  mPos += n;
  // Counted for the innermost header only; Close_header() passes the total on to the header around
  // it.
  mConsumed.back() += n;
  return p;
}

void MemSerialBlock_unserialize_Imp::Process_int(int32_t& v) { Process_dword(reinterpret_cast<uint32_t&>(v)); }
void MemSerialBlock_unserialize_Imp::Process_long(int32_t& v) { Process_dword(reinterpret_cast<uint32_t&>(v)); }
void MemSerialBlock_unserialize_Imp::Process_uint(uint32_t& v) { Process_dword(v); }
void MemSerialBlock_unserialize_Imp::Process_ulong(uint32_t& v) { Process_dword(v); }
void MemSerialBlock_unserialize_Imp::Process_dword(uint32_t& v) {
  const uint8_t* p = Take(4);
  // A failed read gives 0, so the caller's variable has a defined value even if the error is
  // checked much later.
  v = p ? GetLE32(p) : 0;
}
void MemSerialBlock_unserialize_Imp::Process_short(int16_t& v) {
  uint16_t u = 0;
  Process_word(u);
  v = static_cast<int16_t>(u);
}
void MemSerialBlock_unserialize_Imp::Process_ushort(uint16_t& v) { Process_word(v); }
void MemSerialBlock_unserialize_Imp::Process_word(uint16_t& v) {
  const uint8_t* p = Take(2);
  v = p ? GetLE16(p) : 0;
}
void MemSerialBlock_unserialize_Imp::Process_char(char& v) {
  const uint8_t* p = Take(1);
  v = p ? static_cast<char>(*p) : 0;
}
void MemSerialBlock_unserialize_Imp::Process_uchar(uint8_t& v) {
  const uint8_t* p = Take(1);
  v = p ? *p : 0;
}
void MemSerialBlock_unserialize_Imp::Process_bool(bool& v) {
  uint32_t u = 0;
  Process_dword(u);
  // Any number other than zero reads as true.
  v = u != 0;
}
void MemSerialBlock_unserialize_Imp::Process_float(float& v) {
  uint32_t u = 0;
  Process_dword(u);
  v = std::bit_cast<float>(u);
}
void MemSerialBlock_unserialize_Imp::Process_double(double& v) {
  const uint8_t* p = Take(8);
  v = std::bit_cast<double>(p ? GetLE64(p) : uint64_t{0});
}
void MemSerialBlock_unserialize_Imp::Process_netFP(zvFixed& v) {
  uint32_t u = 0;
  Process_dword(u);
  v.v = static_cast<int32_t>(u);
}

void MemSerialBlock_unserialize_Imp::Process_netVec3(netVec3& v) {
  Process_netFP(v.x);
  Process_netFP(v.y);
  Process_netFP(v.z);
}

// Finds the length of the text at the current offset without moving. The search stops at the end
// of the block, so a text with no terminator becomes an error and is not read past the end.
int32_t MemSerialBlock_unserialize_Imp::StoredTextLength() {
  if (mError != 0) return -1;
  const void* nul = mBlock && mPos < mSize
                        ? std::memchr(mBlock + mPos, 0, static_cast<size_t>(mSize - mPos))
                        : nullptr;
  if (!nul) {
    ZV_CHECK(!mConsumed.empty());  // every value lives inside a header
    Fail(MemSerialBlock::kErrorEOF);
    return -1;
  }
  return static_cast<int32_t>(static_cast<const uint8_t*>(nul) - (mBlock + mPos));
}

void MemSerialBlock_unserialize_Imp::Process_c_str(char* text, int32_t bufferSize) {
  const int32_t n = StoredTextLength();
  // The stored text is consumed, terminator included, before the caller's buffer is looked at. The
  // values after it are therefore read correctly even if there is no buffer or it is too small.
  const uint8_t* p = n >= 0 ? Take(n + 1) : nullptr;
  if (!text || bufferSize <= 0) return;
  // Text that is too long is cut. With "hello" stored and a buffer of 4, n is 5 and copy is 3,
  // giving "hel" and a terminator, while the offset moves on by 6.
  const int32_t copy = p ? (n < bufferSize - 1 ? n : bufferSize - 1) : 0;
  if (copy > 0) std::memcpy(text, p, static_cast<size_t>(copy));
  text[copy] = 0;
}

void MemSerialBlock_unserialize_Imp::Process_stl_string(ZVString& v) {
  const int32_t n = StoredTextLength();
  const uint8_t* p = n >= 0 ? Take(n + 1) : nullptr;
  if (!p) {
    v = "";
    return;
  }
  // The length leaves out the terminator. The bytes are UTF-8 whatever form the writer's string
  // had, and fromUTF8() converts them from that.
  v = ZVString(reinterpret_cast<const char*>(p), n);
  v.fromUTF8();
}

void MemSerialBlock_unserialize_Imp::Open_header(int32_t version) {
  if (mError != 0) return;
  if (!mBlock || kMarkBytes > mSize - mPos) {
    Fail(MemSerialBlock::kErrorEOF);
    return;
  }
  // Both numbers are read before the offset moves, so a refused header is not stepped over and
  // adds no entry to the stacks.
  const int32_t stored = static_cast<int32_t>(GetLE32(mBlock + mPos));
  const int32_t storedVersion = static_cast<int32_t>(GetLE32(mBlock + mPos + 4));
  // The caller has to name the exact version that was stored; there is no acceptance of older or
  // newer ones.
  if (storedVersion != version) {
    ErrorMsg("Version# mismatch in Open_header()\nVersion: %d Stored: %d", version, storedVersion);
    Fail(MemSerialBlock::kErrorFormat);
    return;
  }
  // A header must hold its two marks and end inside the block.
  if (stored < 2 * kMarkBytes || stored > mSize - mPos) {
    ErrorMsg("Header size mismatch in Open_header()\nSize: %d Available: %d", stored, mSize - mPos);
    Fail(MemSerialBlock::kErrorFormat);
    return;
  }
  mPos += kMarkBytes;
  // The two stacks grow and shrink together, one entry per open header. The count starts at 8
  // because the stored size includes the opening mark.
  mStoredSizes.push_back(stored);
  mConsumed.push_back(kMarkBytes);
}

void MemSerialBlock_unserialize_Imp::Close_header() {
  if (mError != 0) return;
  ZV_CHECK(!mStoredSizes.empty());
  if (!mBlock || kMarkBytes > mSize - mPos) {
    Fail(MemSerialBlock::kErrorEOF);
    return;
  }
  mPos += kMarkBytes;  // the closing mark is not examined
  // For a header holding an inner header with one 16-bit value, the inner one closes at 8 + 2 + 8
  // = 18 and the outer one at 8 + 18 + 8 = 34, the sizes the writer stored.
  const int64_t consumed = mConsumed.back() + kMarkBytes;
  // This is where a reader that took too few or too many values is found out, at the header
  // concerned and not somewhere further on.
  if (consumed != mStoredSizes.back()) {
    ErrorMsg("Header size mismatch in Close_header()\nSize: %d Consumed: %lld", mStoredSizes.back(),
             static_cast<long long>(consumed));
    Fail(MemSerialBlock::kErrorFormat);
    return;
  }
  mStoredSizes.pop_back();
  mConsumed.pop_back();
  // The inner header counts in full, marks included, as content of the one around it.
  if (!mConsumed.empty()) mConsumed.back() += consumed;
}

// This is the full stored size including both marks, whatever has been read so far. After an error
// it is 0.
int32_t MemSerialBlock_unserialize_Imp::Get_current_header_size() {
  if (mError != 0) return 0;
  ZV_CHECK(!mStoredSizes.empty());
  return mStoredSizes.back();
}

// Looks at the mark that comes next, not at the header already open, and does not move. Call it
// just before Open_header() to learn which version to pass; elsewhere the four bytes it reads are
// not a version.
int32_t MemSerialBlock_unserialize_Imp::Get_current_header_version() {
  if (mError != 0 || !mBlock || kMarkBytes > mSize - mPos) return 0;
  return static_cast<int32_t>(GetLE32(mBlock + mPos + 4));
}

int32_t MemSerialBlock_unserialize_Imp::Peek_next_block_type() {
  ErrorMsg("Peek_next_block_type() is an invalid operation in UNSERIALIZER mode.");
  return MemSerialBlock::NODE_VALUE;
}

void* MemSerialBlock_unserialize_Imp::CommitToMemoryBlock() {
  ErrorMsg("CommitToMemoryBlock(): invalid operation in UNSERIALIZER mode");
  return nullptr;
}

int32_t MemSerialBlock_unserialize_Imp::GetMemoryBlockSize() {
  ErrorMsg("GetMemoryBlockSize(): invalid operation in UNSERIALIZER mode");
  return 0;
}

bool MemSerialBlock_unserialize_Imp::WriteFile(const ZVString&, MemSerialBlockFileMode) {
  ErrorMsg("WriteFile(): invalid operation in UNSERIALIZER mode.");
  return false;
}

// Takes the address without copying. A null block or a size below 1 counts as empty, so the first
// read from it fails with an end error. An earlier error is cleared.
void MemSerialBlock_unserialize_Imp::SetMemoryBlock(void* block, int32_t size) {
  mBlock = static_cast<uint8_t*>(block);
  mSize = block && size > 0 ? size : 0;
  mPos = 0;
  mError = 0;
}

// Handle -1 means that the file is opened here by name. The result is -1 if that fails, 0 if the
// record is refused, and otherwise the handle, still open and standing after the record, so
// passing it in again reads the next one.
int32_t MemSerialBlock_unserialize_Imp::ReadFile(const ZVString& name, int32_t handle) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const bool opened = handle == -1;
  if (opened) {
    handle = fs->Open(name, 0);
    if (handle < 0) return -1;
  }
  // The old block is let go before anything is read, so a refused record leaves an empty block and
  // not the previous data.
  SetMemoryBlock(nullptr, 0);
  auto refuse = [&] {
    if (opened) fs->Close(handle);  // a caller's handle stays the caller's
    return 0;
  };

  uint8_t lengthBytes[4];
  if (!ReadFully(fs, handle, lengthBytes, 4)) return refuse();
  const int32_t length = static_cast<int32_t>(GetLE32(lengthBytes));
  // The length must fit in what is left of the file; a damaged length never
  // turns into a huge allocation.
  const int32_t at = fs->Seek(handle, 0, kZVSeekCurrent);
  const int32_t fileSize = fs->Size(handle);
  // The offset already lies after the length bytes. In a file of 100 bytes read from the start it
  // is 4, so a length of 96 fits and 97 is refused. Testing for negative values first keeps the
  // subtraction within range.
  if (length < 0 || at < 0 || fileSize < 0 || length > fileSize - at) {
    ErrorMsg("ReadFile(): record length %d does not fit in the file", length);
    return refuse();
  }
  // This counts as success although no block is set, so a later Open_header() will report an end
  // error.
  if (length == 0) return handle;  // a record without a block
  uint8_t* block = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(length)));
  if (!block) return refuse();
  if (!ReadFully(fs, handle, block, length)) {
    // The block has not been handed to the object yet, so it must be released here.
    DeallocMPPtr(block);
    return refuse();
  }
  // Set only after the whole record has arrived, so a half-read block is never visible to the
  // reading calls.
  SetMemoryBlock(block, length);
  return handle;
}
