#pragma once
// BReadStream: the sequential binary reader behind the picture and sound
// file readers. One interface over a file named by path, a file handle that
// is already open, or a block of memory; file kinds read through one 8 KB
// buffer; fixed-width readers take either byte order.
//
// Made with Open (or the constructor) and ended with Close. Kind 1 streams
// own their file; kind 2 streams close the caller's handle only when asked;
// memory streams own nothing but themselves. One thread at a time.

#include <cstdint>

#include "zvfixedlp.h"

// Source kinds.
enum : int32_t {
  kBRSNotOpen = 0,
  kBRSFileName = 1,    // source: a NUL-terminated path
  kBRSFileHandle = 2,  // source: points at the int32_t handle
  kBRSMemory = 3,      // source: the memory block
  kBRSDescriptor = 4,  // source: points at a BReadStreamSource
};

// Descriptor of a source with a known length (kind 4).
struct BReadStreamSource {
  int32_t kind;        // 1, 2 or 3, with the source as for that kind
  const void* source;
  int32_t length;      // bytes; reads and seeks of a memory block stay inside it
};

class BReadStream {
 public:
  static constexpr int32_t kUnknownLength = 0x7FFFFFFF;
  static constexpr int32_t kBufferSize = 8192;

  BReadStream(const void* source, int32_t kind);
  virtual ~BReadStream();
  BReadStream(const BReadStream&) = delete;
  BReadStream& operator=(const BReadStream&) = delete;

  // A new stream, or null (nothing left behind) when it cannot be opened.
  static BReadStream* Open(const void* source, int32_t kind);
  // Closes a file handle it should close, then deletes the stream. A kind 2
  // handle is closed when closeHandle is true or the stream owns it.
  void Close(bool closeHandle);

  virtual bool IsOpen() const { return _kind != kBRSNotOpen; }

  // Bytes delivered (fewer at the end of the data), or a negative platform
  // error, which is also stored.
  int32_t Read(void* destination, int32_t count);
  // Memory streams of known length: the next count bytes in place, read
  // past; null (nothing read) for other streams or fewer bytes left, so
  // the caller reads them with Read instead.
  const uint8_t* ReadInPlace(int32_t count);
  // File kinds: the absolute file position; memory: from the block's start.
  int32_t GetPos();
  // whence 0 from the stream's start, 1 from here, 2 from its end.
  int32_t SetPos(int32_t offset, int32_t whence);
  int32_t SetLength(int32_t length) {
    _length = length;
    return 1;
  }
  int32_t RemainingSize();

  int32_t GetError() const { return _error; }
  void SetError(int32_t code) { _error = code; }

  // Fixed-width readers. The Get readers report nothing and answer 0 when
  // the data ends first; the Read readers store the value (0 when the data
  // ended first) and answer the error field.
  uint8_t GetBYTE();
  int16_t GetLWORD();
  int16_t GetBWORD();
  uint32_t GetLDWORD();
  uint32_t GetBDWORD();
  int32_t ReadBYTE(char* v);
  int32_t ReadLWORD(uint16_t* v);
  int32_t ReadBWORD(uint16_t* v);
  int32_t ReadLSHORT(int16_t* v);
  int32_t ReadBSHORT(int16_t* v);
  int32_t ReadLDWORD(uint32_t* v);
  int32_t ReadBDWORD(uint32_t* v);
  int32_t ReadLLONG(int32_t* v);
  int32_t ReadBLONG(int32_t* v);
  int32_t ReadZVID(uint32_t* v);
  int32_t ReadLFLOAT(float* v);
  int32_t ReadBFLOAT(float* v);
  int32_t ReadLNetFP(zvFixed* v);
  int32_t ReadBNetFP(zvFixed* v);

  int32_t GetKind() const { return _kind; }

 private:
  void OpenSource(const void* source, int32_t kind);
  bool ReadExact(uint8_t* bytes, int32_t count);
  void CloseHandle();
  int32_t ReadMemory(void* destination, int32_t count);

  int32_t _handle = -1;              // file kinds
  const uint8_t* _memory = nullptr;  // memory kind
  int32_t _error = 0;
  int32_t _kind = kBRSNotOpen;
  int32_t _position = 0;  // memory: read position; files: bytes still buffered
  int32_t _length = kUnknownLength;
  int32_t _base = 0;  // files: the file position the stream starts at
  uint8_t* _buffer = nullptr;
  uint8_t* _bufferRead = nullptr;
  bool _ownsHandle = false;
};

// Reads a whole source (size 0: all of a file source) into a new memory
// handle, after a 16-bit word holding 1 when prefix is nonzero. Null when
// the source cannot be opened, the size is unknown or 0, memory is short,
// or fewer than size bytes could be read.
char** BReadToHandle(const void* source, int32_t kind, int32_t size, int32_t prefix);

// Picture types by extension: 1 TGA, 2 LBM, 3 IFF, 4 FLC, 5 PCX, 6 SMK,
// 7 BIK, 8 BMP; 0 for anything else. Case does not matter.
int32_t GetPictureTypeFromExt(const char* name);
// Writes the three letters of a picture type 1 to 8 and a NUL; 0 otherwise.
int32_t GetPictureExtFromType(int32_t type, char* out);
// Palette types: 1 PAL, 2 ACT, 3 RAW, 4 LBM, 5 PCX; 0 for anything else.
int32_t GetPaletteTypeFromExt(const char* name);
