// Buffered read stream over files and memory, and the picture file types.

#include "breadstream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "zvendian.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvmempool.h"
#include "zvstring.h"

// A descriptor wraps another source and adds a length, which bounds the reads of a memory block. A
// descriptor inside a descriptor is refused and the stream stays unopened.
BReadStream::BReadStream(const void* source, int32_t kind) {
  if (kind == kBRSDescriptor) {
    const BReadStreamSource* d = static_cast<const BReadStreamSource*>(source);
    if (!d || d->kind == kBRSDescriptor) return;
    OpenSource(d->source, d->kind);
    // A negative length counts as 0, so it cannot pass for the unknown length.
    if (_kind != kBRSNotOpen) _length = d->length < 0 ? 0 : d->length;
    return;
  }
  OpenSource(source, kind);
}

// Sets _kind only once the source is usable; an early return leaves it alone, and that is how
// callers see the failure.
void BReadStream::OpenSource(const void* source, int32_t kind) {
  if (!source) return;
  switch (kind) {
    case kBRSFileName: {
      int32_t h = ZVFileSystem::Instance()->Open(ZVString(static_cast<const char*>(source)), 0);
      if (h < 0) return;
      _handle = h;
      _kind = kind;
      break;
    }
    case kBRSFileHandle: {
      // The source is the address of the handle, not the handle itself.
      _handle = *static_cast<const int32_t*>(source);
      _kind = kind;
      int32_t pos = ZVFileSystem::Instance()->Seek(_handle, 0, kZVSeekCurrent);
      // The place where the caller's file stands becomes offset 0 of this stream; SetPos and
      // RemainingSize count from it.
      _base = pos < 0 ? 0 : pos;
      break;
    }
    case kBRSMemory:
      // The block is not copied, so it must outlive the stream. It needs no buffer either, hence
      // the return before the allocation.
      _memory = static_cast<const uint8_t*>(source);
      _kind = kind;
      return;
    default:
      return;
  }
  // Without a buffer the stream still works, reading the file directly.
  _buffer = static_cast<uint8_t*>(AllocMPPtr(kBufferSize));
  _bufferRead = _buffer;
}

// A file opened by name is closed here; a handle passed in is closed only when the stream owns it.
BReadStream::~BReadStream() {
  if (_kind == kBRSFileName || (_kind == kBRSFileHandle && _ownsHandle)) CloseHandle();
  if (_buffer) DeallocMPPtr(_buffer);
}

void BReadStream::CloseHandle() {
  if (_handle >= 0) ZVFileSystem::Instance()->Close(_handle);
  // Marks the handle as closed, so the destructor does not close it a second time after Close.
  _handle = -1;
}

// Gives null instead of an unopened stream. The caller ends a stream with Close, which also
// deletes it.
BReadStream* BReadStream::Open(const void* source, int32_t kind) {
  BReadStream* s = new BReadStream(source, kind);
  if (!s->IsOpen()) {
    s->Close(false);
    return nullptr;
  }
  return s;
}

// Deletes the object, so call it only on streams made with new, and do not touch the stream
// afterwards. closeHandle also closes a handle the stream does not own.
void BReadStream::Close(bool closeHandle) {
  if (_kind == kBRSFileName || (_kind == kBRSFileHandle && (closeHandle || _ownsHandle))) CloseHandle();
  delete this;
}

int32_t BReadStream::ReadMemory(void* destination, int32_t count) {
  // The block's extent is known only through the length; without one the
  // stream cannot tell where the block ends and delivers nothing.
  if (_length == kUnknownLength) return 0;
  // Read has already refused counts below 1, so only the end of the block can shorten the copy: at
  // position 8 of 10, a request for 5 gives 2.
  int32_t left = _length - _position;
  if (left <= 0) return 0;
  int32_t n = std::min(count, left);
  std::memcpy(destination, _memory + _position, static_cast<size_t>(n));
  _position += n;
  return n;
}

// Lends a pointer into the memory block instead of copying, and moves past the bytes. It is all or
// nothing: if fewer than count bytes are left it returns null and the position stays. The pointer
// is valid as long as the block is.
const uint8_t* BReadStream::ReadInPlace(int32_t count) {
  if (_kind != kBRSMemory || _length == kUnknownLength || count < 0 || count > _length - _position) return nullptr;
  const uint8_t* at = _memory + _position;
  _position += count;
  return at;
}

// Returns the number of bytes delivered, which is less than count at the end of the data, or a
// negative file error. After an error, bytes may already have been copied although the result does
// not count them.
int32_t BReadStream::Read(void* destination, int32_t count) {
  if (_kind == kBRSNotOpen || count <= 0 || !destination) return 0;
  if (_kind == kBRSMemory) return ReadMemory(destination, count);

  ZVFileSystem* fs = ZVFileSystem::Instance();
  if (!_buffer) {
    int32_t r = fs->Read(_handle, destination, count);
    if (r < 0) _error = r;
    return r;
  }
  uint8_t* out = static_cast<uint8_t*>(destination);
  int32_t total = 0;
  while (count > 0) {
    // For files _position is the number of unread bytes in the buffer, while for memory it is the
    // offset in the block. With 100 buffered and 300 wanted, this copies 100, a later branch
    // fetches more and the loop comes back for the rest.
    if (_position > 0) {
      int32_t n = std::min(_position, count);
      std::memcpy(out, _bufferRead, static_cast<size_t>(n));
      _bufferRead += n;
      _position -= n;
      out += n;
      count -= n;
      total += n;
    } else if (count > kBufferSize) {
      // Large blocks go straight to the destination, not through the buffer.
      int32_t r = fs->Read(_handle, out, count);
      if (r < 0) {
        _error = r;
        return r;
      }
      // Ends the loop even on a short read; total adds what came out of the buffer before.
      return total + r;
    } else {
      int32_t r = fs->Read(_handle, _buffer, kBufferSize);
      if (r < 0) {
        _error = r;
        return r;
      }
      // End of file: what was gathered so far is the result.
      if (r == 0) break;
      _position = r;
      _bufferRead = _buffer;
    }
  }
  return total;
}

int32_t BReadStream::GetPos() {
  if (_kind == kBRSMemory) return _position;
  if (_kind == kBRSNotOpen) return 0;
  int32_t p = ZVFileSystem::Instance()->Seek(_handle, 0, kZVSeekCurrent);
  // The file itself is ahead of the reader by the unread buffer: with the file at 4096 and 1000
  // bytes unread, the answer is 3096. The result counts from the start of the file, not from
  // _base.
  if (_buffer && p > 0) p -= _position;
  return p;
}

int32_t BReadStream::SetPos(int32_t offset, int32_t whence) {
  if (_kind == kBRSNotOpen) return -1;
  if (_kind == kBRSMemory) {
    int64_t target;
    if (whence == 1) {
      target = static_cast<int64_t>(_position) + offset;
    } else if (whence == 2) {
      // An offset from the end means nothing without a length.
      ZV_CHECK(_length != kUnknownLength);
      target = static_cast<int64_t>(_length) + offset;
    } else {
      target = offset;
    }
    // Positions stay inside the block.
    int64_t limit = _length == kUnknownLength ? 0 : _length;
    _position = static_cast<int32_t>(std::clamp<int64_t>(target, 0, limit));
    return _position;
  }

  // Worked out in 64 bits, so that adding base, length and offset cannot overflow before the range
  // check.
  int64_t target;
  int32_t origin = 0;
  if (whence == 0) {
    target = static_cast<int64_t>(_base) + offset;
  } else if (whence == 1) {
    // GetPos already counts from the start of the file, so _base is not added. It also needs the
    // unread count, so it must run before the buffer is dropped below.
    target = static_cast<int64_t>(GetPos()) + offset;
  } else if (whence == 2 && _length != kUnknownLength) {
    target = static_cast<int64_t>(_base) + _length + offset;
  } else {
    // With no known length, the file system works out the position from its own end of file.
    target = offset;
    origin = whence;
  }
  // The buffered bytes belong to the old position and must not be delivered after the move.
  _position = 0;
  _bufferRead = _buffer;
  if (origin == 0 && (target < 0 || target > INT32_MAX)) return -1;
  return ZVFileSystem::Instance()->Seek(_handle, static_cast<int32_t>(target), origin);
}

int32_t BReadStream::RemainingSize() {
  // The size of a file opened by name is asked for once and kept. A bare handle without a length
  // stays unknown.
  if (_kind == kBRSFileName && _length == kUnknownLength) {
    int32_t size = ZVFileSystem::Instance()->Size(_handle);
    if (size != -1) _length = size;
  }
  if (_length == kUnknownLength) return kUnknownLength;
  int32_t pos = GetPos();
  // GetPos counts from the start of the file but the length from _base: with base 100, length 50
  // and position 120, 30 bytes remain.
  if (_kind != kBRSMemory) pos -= _base;
  return _length - pos;
}

bool BReadStream::ReadExact(uint8_t* bytes, int32_t count) { return Read(bytes, count) == count; }

// Like the other getters, gives 0 when the data runs out, which looks the same as a stored 0.
uint8_t BReadStream::GetBYTE() {
  uint8_t b;
  return ReadExact(&b, 1) ? b : 0;
}

// Low byte first: the bytes 12 34 (hex) give 0x3412 here and 0x1234 in GetBWORD. The result is
// signed.
int16_t BReadStream::GetLWORD() {
  uint8_t b[2];
  return ReadExact(b, 2) ? static_cast<int16_t>(ZVGetLE16(b)) : 0;
}

int16_t BReadStream::GetBWORD() {
  uint8_t b[2];
  return ReadExact(b, 2) ? static_cast<int16_t>(ZVGetBE16(b)) : 0;
}

uint32_t BReadStream::GetLDWORD() {
  uint8_t b[4];
  return ReadExact(b, 4) ? ZVGetLE32(b) : 0;
}

uint32_t BReadStream::GetBDWORD() {
  uint8_t b[4];
  return ReadExact(b, 4) ? ZVGetBE32(b) : 0;
}

int32_t BReadStream::ReadBYTE(char* v) {
  *v = static_cast<char>(GetBYTE());
  // _error changes when a file read fails; data that merely runs out stores 0 and leaves it as it
  // was.
  return _error;
}

int32_t BReadStream::ReadLWORD(uint16_t* v) {
  *v = static_cast<uint16_t>(GetLWORD());
  return _error;
}

int32_t BReadStream::ReadBWORD(uint16_t* v) {
  *v = static_cast<uint16_t>(GetBWORD());
  return _error;
}

int32_t BReadStream::ReadLSHORT(int16_t* v) {
  *v = GetLWORD();
  return _error;
}

int32_t BReadStream::ReadBSHORT(int16_t* v) {
  *v = GetBWORD();
  return _error;
}

int32_t BReadStream::ReadLDWORD(uint32_t* v) {
  *v = GetLDWORD();
  return _error;
}

int32_t BReadStream::ReadBDWORD(uint32_t* v) {
  *v = GetBDWORD();
  return _error;
}

int32_t BReadStream::ReadLLONG(int32_t* v) {
  *v = static_cast<int32_t>(GetLDWORD());
  return _error;
}

int32_t BReadStream::ReadBLONG(int32_t* v) {
  *v = static_cast<int32_t>(GetBDWORD());
  return _error;
}

int32_t BReadStream::ReadZVID(uint32_t* v) { return ReadLDWORD(v); }

int32_t BReadStream::ReadLFLOAT(float* v) {
  *v = std::bit_cast<float>(GetLDWORD());
  // The four bytes are taken as the float's bit pattern, not converted from an integer.
  return _error;
}

int32_t BReadStream::ReadBFLOAT(float* v) {
  *v = std::bit_cast<float>(GetBDWORD());
  return _error;
}

int32_t BReadStream::ReadLNetFP(zvFixed* v) {
  // The raw 32 bits go straight into the fixed-point value, without scaling.
  v->v = static_cast<int32_t>(GetLDWORD());
  return _error;
}

int32_t BReadStream::ReadBNetFP(zvFixed* v) {
  v->v = static_cast<int32_t>(GetBDWORD());
  return _error;
}

// ---------------------------------------------------------------- whole reads

char** BReadToHandle(const void* source, int32_t kind, int32_t size, int32_t prefix) {
  // The caller owns the returned handle. A size of 0 asks for all the data, which works only for
  // files because it is measured by seeking.
  if (size < 0) return nullptr;
  BReadStream* s = BReadStream::Open(source, kind);
  if (!s) return nullptr;
  if (size == 0) {
    int32_t k = s->GetKind();
    if (k != kBRSFileName && k != kBRSFileHandle) {
      s->Close(false);
      return nullptr;
    }
    // The size of the stream's own data: from where it starts to its end.
    int32_t start = s->SetPos(0, 0);
    int32_t end = s->SetPos(0, 2);
    size = (start < 0 || end < start) ? 0 : end - start;
    // Measuring left the stream at its end; go back, or the read below would find nothing.
    s->SetPos(0, 0);
    if (size == 0) {
      s->Close(false);
      return nullptr;
    }
  }
  // The optional prefix is a 16-bit 1 in the machine's byte order. A size of 10 then takes 12
  // bytes, with the data from byte 2.
  size_t offset = prefix ? 2 : 0;
  char** h = AllocMPHandle(static_cast<size_t>(size) + offset);
  if (h) {
    char* p = LockMPHandle(h, true);
    if (prefix) {
      uint16_t one = 1;
      std::memcpy(p, &one, sizeof(one));
    }
    int32_t got = s->Read(p + offset, size);
    LockMPHandle(h, false);
    // A short read would hand out bytes that were never read.
    if (got != size) {
      DeallocMPHandle(h);
      h = nullptr;
    }
  }
  s->Close(false);
  return h;
}

// ---------------------------------------------------------------- file types

namespace {

// The order is the type number, counted from 1, so entries must not move. Each extension has three
// letters because GetPictureExtFromType copies exactly four bytes.
const char* const kPictureExt[] = {"TGA", "LBM", "IFF", "FLC", "PCX", "SMK", "BIK", "BMP"};
// Numbered separately from the pictures: LBM is 4 here but 2 there.
const char* const kPaletteExt[] = {"PAL", "ACT", "RAW", "LBM", "PCX"};

// Returns the place in the table plus 1, ignoring case, so BIK in the picture table gives 7. 0
// means no name or an unknown extension.
template <size_t N>
int32_t TypeFromExt(const char* name, const char* const (&table)[N]) {
  if (!name) return 0;
  ZVString ext;
  ZVFileSystem::Instance()->GetExt(ZVString(name), &ext);
  for (size_t i = 0; i < N; ++i)
    if (ext.compareTo(table[i], ZVString::ignoreCase) == 0) return static_cast<int32_t>(i + 1);
  return 0;
}

}  // namespace

int32_t GetPictureTypeFromExt(const char* name) { return TypeFromExt(name, kPictureExt); }

int32_t GetPaletteTypeFromExt(const char* name) { return TypeFromExt(name, kPaletteExt); }

int32_t GetPictureExtFromType(int32_t type, char* out) {
  // 8 is the length of kPictureExt and must grow with it.
  if (type < 1 || type > 8 || !out) return 0;
  // Copies three letters and the closing NUL, so out needs room for four bytes.
  std::memcpy(out, kPictureExt[type - 1], 4);
  return 1;
}
