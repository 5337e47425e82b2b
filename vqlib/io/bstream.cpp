// Binary streams over files of the file system or borrowed standard streams.

#include "bstream.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "zvendian.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvidstr.h"
#include "zvmempool.h"

// ---- the buffered stream over a file-system handle --------------------------

// One buffer, used for reading or for writing (a stream does one of them).
// The handle belongs to the binary stream that made this buffer.
class ZVFileBuf : public std::streambuf {
 public:
  // A reader gets no area here. Its get area starts empty, so the first read goes straight to
  // underflow().
  ZVFileBuf(int32_t handle, bool writing) : _handle(handle), _writing(writing) {
    if (_writing) setp(_buf, _buf + sizeof(_buf));
  }
  ~ZVFileBuf() override { sync(); }

 protected:
  // Refills the whole buffer at once. A short read just makes a smaller get area, and afterwards
  // the file stands at egptr(), not at the next byte to be read, which seekoff() has to correct
  // for.
  int_type underflow() override {
    if (_writing) return traits_type::eof();
    int32_t n = ZVFileSystem::Instance()->Read(_handle, _buf, static_cast<int32_t>(sizeof(_buf)));
    if (n <= 0) return traits_type::eof();
    setg(_buf, _buf, _buf + n);
    return traits_type::to_int_type(_buf[0]);
  }

  // Called when the put area is full: FlushPut() empties it and so makes room for c. An eof
  // argument asks for the flush alone, and not_eof() turns it into a value that does not read as
  // failure.
  int_type overflow(int_type c) override {
    if (!_writing || !FlushPut()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return (!_writing || FlushPut()) ? 0 : -1; }

  // Also answers position queries, with off 0 from the current place. If a reader has loaded 8192
  // bytes and used 100, the file stands at 8192 and off becomes -8092, so the seek lands on 100,
  // where the caller believes it is.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    // Pending bytes belong at the old position, so they must be written before the file moves.
    if (_writing && !FlushPut()) return pos_type(off_type(-1));
    int32_t origin = 0;
    if (dir == std::ios_base::cur) {
      origin = kZVSeekCurrent;
      // The file stands after the bytes still unread in the buffer.
      if (!_writing) off -= egptr() - gptr();
    } else if (dir == std::ios_base::end) {
      origin = kZVSeekEnd;
    }
    // The file system seeks by 32-bit offsets. The range is tested after the correction above,
    // because that is the value passed on.
    if (off < INT32_MIN || off > INT32_MAX) return pos_type(off_type(-1));
    // Once the file moves, the loaded bytes no longer match its position. Even a plain query
    // empties the get area, and the next read loads it again.
    if (!_writing) setg(_buf, _buf, _buf);
    int32_t r = ZVFileSystem::Instance()->Seek(_handle, static_cast<int32_t>(off), origin);
    if (r < 0) return pos_type(off_type(-1));
    return pos_type(off_type(r));
  }

  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  // The put area is reset whether or not the write succeeded, so bytes that failed are dropped and
  // not tried again. A short write counts as a failure.
  bool FlushPut() {
    int32_t n = static_cast<int32_t>(pptr() - pbase());
    if (n == 0) return true;
    int32_t w = ZVFileSystem::Instance()->Write(_handle, pbase(), n);
    setp(_buf, _buf + sizeof(_buf));
    return w == n;
  }

  int32_t _handle;
  bool _writing;
  char _buf[8192];
};

// ---- memory read buffer ------------------------------------------------------

ZVMemReadBuf::ZVMemReadBuf(const void* data, size_t size) {
  // setg() wants a plain char pointer, but nothing here writes through it. The block is not copied
  // and must outlive this buffer.
  char* p = const_cast<char*>(static_cast<const char*>(data));
  setg(p, p, p + size);
}

ZVMemReadBuf::pos_type ZVMemReadBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                             std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
  off_type base = 0;
  if (dir == std::ios_base::cur) base = gptr() - eback();
  else if (dir == std::ios_base::end) base = egptr() - eback();
  else if (dir != std::ios_base::beg) return pos_type(off_type(-1));
  // The test below subtracts so that a large off cannot overflow. With 10 bytes and position 8,
  // off 2 compares 8 > 8 and is allowed, landing on the end; off 3 compares 8 > 7 and is refused.
  off_type size = egptr() - eback();
  // Positions outside the block are refused rather than reached.
  if ((off > 0 && base > size - off) || (off < 0 && base < -off)) return pos_type(off_type(-1));
  off_type target = base + off;
  setg(eback(), eback() + target, egptr());
  return pos_type(target);
}

ZVMemReadBuf::pos_type ZVMemReadBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

// ---- obstream -----------------------------------------------------------------

obstream::obstream(const ZVString& name, int, int) : _owns(true) {
  // A failed Create leaves an object without a stream. The constructor reports nothing itself, so
  // callers learn of it from GetError().
  _handle = ZVFileSystem::Instance()->Create(name, 0);
  if (_handle < 0) {
    _handle = -1;
    return;
  }
  _fileBuf = new ZVFileBuf(_handle, true);
  _stream = new std::ostream(_fileBuf);
}

// Keeps just the address, so the caller's stream must outlive this object.
obstream::obstream(std::ostream& borrowed) : _stream(&borrowed) {}

// The order matters: the std::ostream refers to the buffer, and the buffer's destructor still
// writes through the handle, so the handle is closed last.
obstream::~obstream() {
  if (!_owns) return;
  delete _stream;
  delete _fileBuf;  // flushes what is still buffered
  if (_handle >= 0) ZVFileSystem::Instance()->Close(_handle);
}

int32_t obstream::GetError() const {
  // A stream without a file cannot take anything.
  if (!_stream) return kBStreamErrWrite;
  std::ios_base::iostate st = _stream->rdstate();
  if (st & std::ios_base::eofbit) return kBStreamErrEOF;
  if (st & (std::ios_base::failbit | std::ios_base::badbit)) return kBStreamErrWrite;
  return _error;
}

// Writes nothing once an error is set, so a caller can make a run of writes and check the result
// of the last one.
int32_t obstream::WriteRaw(const uint8_t* bytes, int32_t count) {
  if (int32_t e = GetError()) return e;
  _stream->write(reinterpret_cast<const char*>(bytes), count);
  return GetError();
}

int32_t obstream::WriteZVID(uint32_t id) { return WriteDWORD(id); }

// The bytes are laid out by ZVPutLE32 and read back by ZVGetLE32 in ReadDWORD(), so the two must
// keep the same order.
int32_t obstream::WriteDWORD(uint32_t v) {
  uint8_t b[4];
  ZVPutLE32(b, v);
  return WriteRaw(b, 4);
}

int32_t obstream::WriteLONG(int32_t v) { return WriteDWORD(static_cast<uint32_t>(v)); }

int32_t obstream::WriteWORD(uint16_t v) {
  uint8_t b[2];
  ZVPutLE16(b, v);
  return WriteRaw(b, 2);
}

int32_t obstream::WriteSHORT(int16_t v) { return WriteWORD(static_cast<uint16_t>(v)); }

// Stores the bit pattern, not a converted number, so ReadFLOAT() gets back exactly the same value.
int32_t obstream::WriteFLOAT(float v) { return WriteDWORD(std::bit_cast<uint32_t>(v)); }

int32_t obstream::WriteNetFP(zvFixed v) { return WriteLONG(v.v); }

int32_t obstream::WriteBYTE(uint8_t v) { return WriteRaw(&v, 1); }

int32_t obstream::WriteBOOL(bool v) { return WriteBYTE(v ? 1 : 0); }

// Bad arguments set failbit on the stream, so the error stays visible to later calls. A null
// pointer is accepted when count is 0.
int32_t obstream::Write(const void* bytes, int32_t count) {
  if (!_stream) return GetError();
  if (count < 0 || (count > 0 && !bytes)) {
    _stream->setstate(std::ios_base::failbit);
    return GetError();
  }
  if (count > 0) _stream->write(static_cast<const char*>(bytes), count);
  return GetError();
}

// Writes no terminator, and null or empty text adds no bytes at all.
int32_t obstream::WriteStr(const char* s) {
  if (!s || !*s) return GetError();
  size_t n = std::strlen(s);
  if (n > INT32_MAX) n = INT32_MAX;
  return Write(s, static_cast<int32_t>(n));
}

// Null text is written as a single zero byte, so a reader of terminated strings such as
// ReadGLTStr() still finds one string here.
int32_t obstream::WriteStrAndNULL(const char* s) {
  if (!s) return WriteBYTE(0);
  size_t n = std::strlen(s) + 1;
  if (n > INT32_MAX) n = INT32_MAX;
  return Write(s, static_cast<int32_t>(n));
}

// Write() takes a 32-bit count, so a larger block goes out in pieces. The loop stops at the first
// error.
int32_t obstream::WriteHandle(char** handle) {
  if (!handle || !*handle) return GetError();
  size_t n = GetMPHandleSize(handle);
  const char* p = *handle;
  while (n > 0 && GetError() == 0) {
    int32_t chunk = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    Write(p, chunk);
    p += chunk;
    n -= static_cast<size_t>(chunk);
  }
  return GetError();
}

int32_t obstream::WriteValueStr(int32_t v) {
  // The longest value, -2147483648, needs 11 characters and a terminator, which fits.
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%d", v);
  return WriteStr(buf);
}

int32_t obstream::WriteZVIDStr(uint32_t id) {
  char buf[16];
  return WriteStr(ZVIDToStr(id, buf));
}

int32_t obstream::WriteSPACE() { return WriteStr(" "); }
int32_t obstream::WriteRETURN() { return WriteStr("\r\n"); }
int32_t obstream::WriteCOMMASPACE() { return WriteStr(", "); }
int32_t obstream::WriteTAB() { return WriteStr("\t"); }

int32_t obstream::WriteQuotedStr(const char* s) {
  // The same escapes as a string's quoted form, so both read back alike.
  ZVString quoted;
  ZVString(s ? s : "").copyToQuoted(quoted);
  Write(quoted.data(), quoted.length());
  return GetError();
}

// Asks the buffer directly. On a file stream this first writes out the pending bytes, so they are
// counted in the result.
int32_t obstream::tellp() {
  if (!_stream) return -1;
  std::streamoff p = _stream->rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::out);
  return (p < 0 || p > INT32_MAX) ? -1 : static_cast<int32_t>(p);
}

obstream& obstream::seekp(int32_t pos) { return seekp(pos, std::ios_base::beg); }

// A refused seek sets failbit, which makes later writes do nothing instead of landing at the wrong
// place.
obstream& obstream::seekp(int32_t off, std::ios_base::seekdir dir) {
  ZV_CHECK(dir == std::ios_base::beg || dir == std::ios_base::cur || dir == std::ios_base::end);
  if (!_stream) return *this;
  if (dir == std::ios_base::beg && off < 0) {
    _stream->setstate(std::ios_base::failbit);
    return *this;
  }
  if (_stream->rdbuf()->pubseekoff(off, dir, std::ios_base::out) == std::streampos(std::streamoff(-1)))
    _stream->setstate(std::ios_base::failbit);
  return *this;
}

// ---- ibstream -----------------------------------------------------------------

ibstream::ibstream(const ZVString& name, int, int) : _owns(true) {
  _handle = ZVFileSystem::Instance()->Open(name, 0);
  if (_handle < 0) {
    _handle = -1;
    return;
  }
  _fileBuf = new ZVFileBuf(_handle, false);
  _stream = new std::istream(_fileBuf);
}

ibstream::ibstream(std::istream& borrowed) : _stream(&borrowed) {}

ibstream::~ibstream() {
  if (!_owns) return;
  delete _stream;
  delete _fileBuf;
  if (_handle >= 0) ZVFileSystem::Instance()->Close(_handle);
}

// A read that runs out of data sets eofbit and failbit together. Testing eofbit first reports it
// as the end of the file and not as a read error.
int32_t ibstream::GetError() const {
  if (!_stream) return kBStreamErrRead;
  std::ios_base::iostate st = _stream->rdstate();
  if (st & std::ios_base::eofbit) return kBStreamErrEOF;
  if (st & (std::ios_base::failbit | std::ios_base::badbit)) return kBStreamErrRead;
  return _error;
}

// Needs a stream, so callers test GetError() first. A partial read counts as failure, although its
// bytes are consumed.
bool ibstream::ReadRaw(uint8_t* bytes, int32_t count) {
  _stream->read(reinterpret_cast<char*>(bytes), count);
  return _stream->gcount() == count && !_stream->fail();
}

int32_t ibstream::ReadZVID(uint32_t* id) { return ReadDWORD(id); }

// On failure *v keeps its old value. With 3 bytes left, the read gets 3 of 4, *v is not touched
// and the end-of-file error is returned.
int32_t ibstream::ReadDWORD(uint32_t* v) {
  if (int32_t e = GetError()) return e;
  uint8_t b[4];
  if (ReadRaw(b, 4)) *v = ZVGetLE32(b);
  return GetError();
}

int32_t ibstream::ReadLONG(int32_t* v) {
  // Left unset on purpose of the check below: u is used only when ReadDWORD() returned 0 and so
  // filled it.
  uint32_t u;
  int32_t e = ReadDWORD(&u);
  if (e == 0) *v = static_cast<int32_t>(u);
  return e;
}

int32_t ibstream::ReadWORD(uint16_t* v) {
  if (int32_t e = GetError()) return e;
  uint8_t b[2];
  if (ReadRaw(b, 2)) *v = ZVGetLE16(b);
  return GetError();
}

int32_t ibstream::ReadSHORT(int16_t* v) {
  uint16_t u = 0;
  int32_t e = ReadWORD(&u);
  if (e == 0) *v = static_cast<int16_t>(u);
  return e;
}

int32_t ibstream::ReadFLOAT(float* v) {
  uint32_t u = 0;
  int32_t e = ReadDWORD(&u);
  if (e == 0) *v = std::bit_cast<float>(u);
  return e;
}

int32_t ibstream::ReadNetFP(zvFixed* v) {
  int32_t raw = 0;
  int32_t e = ReadLONG(&raw);
  if (e == 0) v->v = raw;
  return e;
}

int32_t ibstream::ReadBYTE(uint8_t* v) {
  if (int32_t e = GetError()) return e;
  uint8_t b = 0;
  if (ReadRaw(&b, 1)) *v = b;
  return GetError();
}

int32_t ibstream::ReadBYTE(char* v) {
  uint8_t b = 0;
  int32_t e = ReadBYTE(&b);
  if (e == 0) *v = static_cast<char>(b);
  return e;
}

int32_t ibstream::ReadBOOL(bool* v) {
  uint8_t b = 0;
  int32_t e = ReadBYTE(&b);
  if (e == 0) *v = b != 0;
  return e;
}

// Unlike the fixed-size readers, a short read leaves the bytes that did arrive in the buffer,
// along with the error.
int32_t ibstream::Read(void* buffer, int32_t count) {
  if (!_stream) return GetError();
  if (count < 0 || (count > 0 && !buffer)) {
    _stream->setstate(std::ios_base::failbit);
    return GetError();
  }
  if (count > 0) _stream->read(static_cast<char*>(buffer), count);
  return GetError();
}

// Collects the text first because its length is unknown until the zero byte. The result comes from
// AllocMPPtr and is the caller's to release; an empty string gives a one-byte block, not null.
char* ibstream::ReadGLTStr() {
  if (!_stream || GetError()) return nullptr;
  std::string text;
  for (;;) {
    int c = _stream->get();
    if (c == EOF) return nullptr;  // the stream now reports its error
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  char* s = static_cast<char*>(AllocMPPtr(text.size() + 1));
  if (!s) return nullptr;
  std::memcpy(s, text.c_str(), text.size() + 1);
  return s;
}

// Gives the position in the underlying stream, whatever window is set.
int64_t ibstream::RawTell() {
  if (!_stream) return -1;
  std::streamoff p = _stream->rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  return p;
}

// Moves the buffer directly, so flags already set on the stream, such as end of file, stay set
// after a successful seek.
bool ibstream::RawSeek(int64_t pos) {
  if (!_stream) return false;
  if (pos < 0 || pos > INT32_MAX ||
      _stream->rdbuf()->pubseekpos(pos, std::ios_base::in) == std::streampos(std::streamoff(-1))) {
    _stream->setstate(std::ios_base::failbit);
    return false;
  }
  return true;
}

// Positions are counted from the window's start: with a window at 100 and the stream at 130, the
// result is 30.
int32_t ibstream::tellg() {
  int64_t p = RawTell();
  if (p < 0) return -1;
  if (_window) p -= _windowStart;
  return (p < INT32_MIN || p > INT32_MAX) ? -1 : static_cast<int32_t>(p);
}

ibstream& ibstream::seekg(int32_t pos) { return seekg(pos, std::ios_base::beg); }

// Turns a position within the window into one of the stream. With a window from 100 to 150, -10
// from the end gives 140. The sum is made in 64 bits, so it cannot wrap before RawSeek() tests its
// range.
ibstream& ibstream::seekg(int32_t off, std::ios_base::seekdir dir) {
  int64_t base;
  if (dir == std::ios_base::beg) {
    base = _window ? _windowStart : 0;
  } else if (dir == std::ios_base::cur) {
    base = RawTell();
    if (base < 0) {
      if (_stream) _stream->setstate(std::ios_base::failbit);
      return *this;
    }
  } else {
    ZV_CHECK(dir == std::ios_base::end);
    if (_window) {
      base = _windowEnd;
    } else {
      base = size();
      if (base < 0) {
        if (_stream) _stream->setstate(std::ios_base::failbit);
        return *this;
      }
    }
  }
  RawSeek(base + off);
  return *this;
}

// Without a window, the size is found by seeking to the end and back, then kept. A failed attempt
// leaves -1, so the next call tries again.
int32_t ibstream::size() {
  if (_window) return static_cast<int32_t>(static_cast<uint32_t>(_windowEnd) - static_cast<uint32_t>(_windowStart));
  if (_cachedSize == -1 && _stream) {
    std::streambuf* sb = _stream->rdbuf();
    std::streamoff cur = sb->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    std::streamoff end = sb->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (cur >= 0) sb->pubseekpos(cur, std::ios_base::in);
    if (end >= 0 && end <= INT32_MAX) _cachedSize = static_cast<int32_t>(end);
  }
  return _cachedSize;
}

ibstream& ibstream::ignore(int32_t count, int delimiter) {
  if (_stream && count > 0) _stream->ignore(count, delimiter);
  return *this;
}

// Looks into the buffer itself, so meeting the end returns EOF without setting the stream's
// end-of-file flag.
int ibstream::peek() {
  if (!_stream || GetError()) return EOF;
  return _stream->rdbuf()->sgetc();
}

// Does not move the stream or limit reads; it changes what tellg(), seekg() and size() count from.
// With relative set and the stream at 40, start 10 and end 30 give a window from 50 to 70.
void ibstream::SetSubStream(uint32_t start, uint32_t end, bool relative) {
  uint32_t base = 0;
  if (relative) {
    int64_t p = RawTell();
    base = p > 0 ? static_cast<uint32_t>(p) : 0;
  }
  _windowStart = static_cast<int32_t>(start + base);
  _windowEnd = static_cast<int32_t>(end + base);
  _window = true;
}

int32_t ibstream::CheckWideLeader(ZVCHAR_TYPE* type) {
  *type = ZVCHAR_8BIT;
  if (int32_t e = GetError()) return e;
  int64_t start = RawTell();
  uint8_t b;
  if (!ReadRaw(&b, 1)) return GetError();
  // FF FE is the byte order mark of little-endian UTF-16. It stays consumed when found, so reading
  // goes on with the text itself.
  if (b == 0xFF) {
    if (!ReadRaw(&b, 1)) return GetError();
    if (b == 0xFE) {
      *type = ZVCHAR_16BIT;
      return GetError();
    }
  }
  // The bytes were not a mark but part of the text, so they are given back.
  RawSeek(start);
  return GetError();
}
