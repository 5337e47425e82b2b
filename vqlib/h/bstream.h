#pragma once
// Binary streams: obstream writes and ibstream reads every multi-byte value
// little-endian, whatever the host. Each normally owns one file that it opens
// through the file system; either can also be laid over a standard stream
// that someone else owns (a memory block, a string, an open library file).
//
// Errors stick: once a read or write failed, every later typed operation
// transfers nothing and returns the same code, so readers and writers chain
// calls and test once. Codes: 0 (or what SetError stored) while no condition
// bit is set, 0x2000000a "Unexpected EOF" at the end of the data, otherwise
// 29 "Write error" (obstream) or 30 "Read error" (ibstream).
//
// A stream belongs to the thread that uses it.

#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>

#include "zvfixedlp.h"
#include "zvstring.h"

// Error codes the streams report (texts in the error table).
constexpr int32_t kBStreamErrEOF = 0x2000000a;
constexpr int32_t kBStreamErrWrite = 29;
constexpr int32_t kBStreamErrRead = 30;
constexpr int32_t kBStreamErrOutOfMemory = 14;

// A read-only stream buffer over a block of memory that the caller keeps
// alive; seekable within the block. Lay an std::istream and an ibstream on
// it to read a resource image in place.
class ZVMemReadBuf : public std::streambuf {
 public:
  ZVMemReadBuf(const void* data, size_t size);

 protected:
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
};

class ZVFileBuf;

class obstream {
 public:
  // Creates (or truncates) the named file in the home folder. The mode and
  // protection of the caller do not change anything: always binary, write.
  explicit obstream(const ZVString& name, int mode = 0, int prot = 0);
  // Writes into a stream that someone else owns and keeps open.
  explicit obstream(std::ostream& borrowed);
  // Flushes and closes an own file.
  ~obstream();
  obstream(const obstream&) = delete;
  obstream& operator=(const obstream&) = delete;

  bool is_open() const { return _stream != nullptr; }
  int32_t GetError() const;
  // Parks a code that GetError reports while no condition bit is set.
  void SetError(int32_t code) { _error = code; }

  // ---- typed writes, little-endian
  int32_t WriteZVID(uint32_t id);
  int32_t WriteDWORD(uint32_t v);
  int32_t WriteLONG(int32_t v);
  int32_t WriteWORD(uint16_t v);
  int32_t WriteSHORT(int16_t v);
  int32_t WriteFLOAT(float v);
  int32_t WriteNetFP(zvFixed v);
  int32_t WriteBYTE(uint8_t v);
  int32_t WriteBOOL(bool v);  // 1 or 0

  // ---- raw bytes and 8-bit text
  int32_t Write(const void* bytes, int32_t count);
  int32_t WriteStr(const char* s);         // no terminator; null writes nothing
  int32_t WriteStrAndNULL(const char* s);  // text and NUL; null writes one 00
  // The whole content of a relocatable memory handle; null writes nothing.
  int32_t WriteHandle(char** handle);

  // ---- text helpers of the keyword text writers
  int32_t WriteValueStr(int32_t v);  // decimal
  int32_t WriteZVIDStr(uint32_t id);
  int32_t WriteSPACE();
  int32_t WriteRETURN();  // "\r\n"
  int32_t WriteCOMMASPACE();
  int32_t WriteTAB();
  // Between double quotes, with tab, line feed, carriage return, double
  // quote and backslash escaped by a backslash, so the tokenizer reads the
  // same text back.
  int32_t WriteQuotedStr(const char* s);

  // ---- positions (-1 when the stream cannot tell)
  int32_t tellp();
  obstream& seekp(int32_t pos);
  obstream& seekp(int32_t off, std::ios_base::seekdir dir);

 private:
  int32_t WriteRaw(const uint8_t* bytes, int32_t count);

  std::ostream* _stream = nullptr;
  ZVFileBuf* _fileBuf = nullptr;
  int32_t _error = 0;
  bool _owns = false;
  int32_t _handle = -1;
};

class ibstream {
 public:
  // Opens the named file for reading (home, data, then current folder).
  explicit ibstream(const ZVString& name, int mode = 0, int prot = 0);
  // Reads from a stream that someone else owns; destroying this leaves it
  // open and positioned where reading stopped.
  explicit ibstream(std::istream& borrowed);
  ~ibstream();
  ibstream(const ibstream&) = delete;
  ibstream& operator=(const ibstream&) = delete;

  bool is_open() const { return _stream != nullptr && (!_owns || _handle != -1); }
  int32_t GetError() const;
  void SetError(int32_t code) { _error = code; }

  // ---- typed reads, little-endian; the destination is left alone unless
  // the whole value was read.
  int32_t ReadZVID(uint32_t* id);
  int32_t ReadDWORD(uint32_t* v);
  int32_t ReadLONG(int32_t* v);
  int32_t ReadWORD(uint16_t* v);
  int32_t ReadSHORT(int16_t* v);
  int32_t ReadFLOAT(float* v);
  int32_t ReadNetFP(zvFixed* v);
  int32_t ReadBYTE(uint8_t* v);
  int32_t ReadBYTE(char* v);
  int32_t ReadBOOL(bool* v);  // any nonzero byte is true

  // ---- raw bytes
  int32_t Read(void* buffer, int32_t count);
  // A NUL-terminated string in new pool memory (DeallocMPPtr), or null.
  char* ReadGLTStr();

  // ---- positions; inside a sub-stream window they count from its start
  int32_t tellg();
  ibstream& seekg(int32_t pos);
  ibstream& seekg(int32_t off, std::ios_base::seekdir dir);
  int32_t size();
  // Skips up to count bytes, stopping after the delimiter.
  ibstream& ignore(int32_t count = 1, int delimiter = EOF);
  // The next byte without consuming it, or EOF.
  int peek();

  // ---- sub-stream window over [start, end) of the file, relative to the
  // current position when relative is true. The read position stays.
  void SetSubStream(uint32_t start, uint32_t end, bool relative);
  void StopSubStream() { _window = false; }

  // Sets *type to ZVCHAR_16BIT and consumes FF FE when the data starts with
  // them; otherwise ZVCHAR_8BIT and the position stays.
  int32_t CheckWideLeader(ZVCHAR_TYPE* type);

 private:
  bool ReadRaw(uint8_t* bytes, int32_t count);
  int64_t RawTell();
  bool RawSeek(int64_t pos);

  std::istream* _stream = nullptr;
  ZVFileBuf* _fileBuf = nullptr;
  int32_t _error = 0;
  bool _owns = false;
  bool _window = false;
  int32_t _windowStart = 0;
  int32_t _windowEnd = 0;
  int32_t _handle = -1;
  int32_t _cachedSize = -1;
};
