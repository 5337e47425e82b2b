#pragma once
// Chunk headers of block streams. Every block starts with a tag and the
// length of the data behind the header (8 bytes); the extended form adds a
// version and the count of blocks nested directly in the data (16 bytes).
// A writer puts the header first with a provisional length, writes the
// data, then rewrites the header in place; a reader reads the header,
// chooses by tag and version, and skips what it does not know.
//
// Reading refuses a negative length and a length beyond the data left in
// the stream (beyond the sub-stream window when one is set, so a reader
// that sets the window to the enclosing block gets that block's bound).
//
// Headers live on the stack of the code that writes or reads one block and
// own neither stream.

#include <cstdint>

#include "bstream.h"

class BReadStream;

class BLKHeader {
 public:
  BLKHeader(uint32_t id, int32_t dataSize);
  BLKHeader(obstream& out, uint32_t id, int32_t dataSize);
  BLKHeader(ibstream& in, uint32_t id, int32_t dataSize);
  virtual ~BLKHeader() = default;

  // Each returns the stream's error code (0 for success).
  // Puts the header at the current output position, which becomes the
  // start position.
  virtual int32_t Write();
  // Writes the header again at the start position and comes back.
  virtual int32_t ReWrite();
  // Takes the data size from what was written since Write, then ReWrite.
  virtual int32_t CalcLengthAndReWrite();
  // Reads the header; the input then stands on the first data byte.
  virtual int32_t Read();

  // The data in new pool memory (DeallocMPPtr), or null; error 14 in the
  // input stream when memory cannot be had (or the size is 0).
  void* GetBlock();
  // Passes over the data of a header just read.
  int32_t Skip();
  // Data bytes written since Write.
  int32_t GetWriteSize();

  obstream* Out() const { return _out; }
  void Out(obstream* out) { _out = out; }
  ibstream* In() const { return _in; }
  void In(ibstream* in) { _in = in; }
  void SetID(uint32_t id) { _id = id; }
  uint32_t GetID() const { return _id; }
  void SetDataSize(int32_t size) { _dataSize = size; }
  int32_t GetDataSize() const { return _dataSize; }
  void SetHeaderSize(int32_t size) { _headerSize = size; }
  int32_t GetHeaderSize() const { return _headerSize; }
  int32_t GetStartPos() const { return _startPos; }

 protected:
  void sharedConstructor(uint32_t id, int32_t dataSize);
  // Refuses a data size read from the stream that cannot be right.
  int32_t CheckDataSize();

  uint32_t _id = 0;
  int32_t _dataSize = 0;
  int32_t _headerSize = 8;
  int32_t _startPos = 0;  // set only by Write
  obstream* _out = nullptr;
  ibstream* _in = nullptr;
};

class BLKHeaderEx : public BLKHeader {
 public:
  BLKHeaderEx(uint32_t id, int32_t dataSize, int32_t version, int32_t subBlockCount);
  BLKHeaderEx(obstream& out, uint32_t id, int32_t dataSize, int32_t version, int32_t subBlockCount);
  BLKHeaderEx(ibstream& in, uint32_t id, int32_t dataSize, int32_t version, int32_t subBlockCount);

  int32_t Write() override;
  int32_t ReWrite() override;
  int32_t CalcLengthAndReWrite() override;
  int32_t Read() override;

  void SetVersion(int32_t v) { _version = v; }
  int32_t GetVersion() const { return _version; }
  void SetSubBlockCount(int32_t n) { _subBlockCount = n; }
  int32_t GetSubBlockCount() const { return _subBlockCount; }
  void AddToSubBlockCount(int32_t n) {
    _subBlockCount = static_cast<int32_t>(static_cast<uint32_t>(_subBlockCount) + static_cast<uint32_t>(n));
  }
  void IncSubBlockCount() { AddToSubBlockCount(1); }
  void DecSubBlockCount() { AddToSubBlockCount(-1); }

 protected:
  void sharedConstructor(int32_t version, int32_t subBlockCount);

  int32_t _version = 0;
  int32_t _subBlockCount = 0;
};

// Bytes between the read position and the end of the data (of the window
// when one is set); -1 when the stream cannot tell.
int32_t BLBytesLeft(ibstream& in);

// ---- plain header records and their stream forms -----------------------------

struct BLHeader {
  uint32_t id;
  int32_t length;
};

struct BLHeaderEx {
  uint32_t id;
  int32_t length;
  int32_t version;
  int32_t subBlockCount;
};

// 256 bytes stored: area1 as it is, the five words little-endian, area2 as
// it is. Nothing in the game fills or reads the contents.
struct BLVersion {
  uint8_t area1[128];
  int32_t words[5];
  uint8_t area2[108];
};

// Each returns the stream's error code. With outPos the output position
// before the header is stored there first.
int32_t BLHeader_Serialize(const BLHeader* h, obstream& out, int32_t* outPos = nullptr);
int32_t BLHeader_Unserialize(BLHeader* h, ibstream& in);
int32_t BLHeaderEx_Serialize(const BLHeaderEx* h, obstream& out, int32_t* outPos = nullptr);
int32_t BLHeaderEx_Unserialize(BLHeaderEx* h, ibstream& in);
// 1 ("General error") and nothing written for a missing record.
int32_t BLVersion_Serialize(const BLVersion* v, obstream& out);
int32_t BLVersion_Unserialize(BLVersion* v, ibstream& in);

// ---- headers written straight to a file handle of the file system ------------

// Writes the header at the current position; returns that position, or a
// negative result when the write failed.
int32_t BLWriteHeader(int32_t handle, const BLHeader* h);
// Sets h->length to the bytes written since the header at headerPos,
// rewrites the header there and comes back; returns the length, or a
// negative result.
int32_t BLSetHeaderLength(int32_t handle, BLHeader* h, int32_t headerPos);
// Writes bytes at the current position; returns that position or a
// negative result.
int32_t BLWrite(int32_t handle, const void* bytes, int32_t count);
// Current position - (start + header size), or a negative seek result.
int32_t BLGetWriteSize(int32_t handle, int32_t start, int32_t headerSize);
// Writes bytes at position and comes back; returns count or a negative
// result.
int32_t BLReWrite(int32_t handle, const void* bytes, int32_t count, int32_t position);
// Reads a header from a buffered read stream: the bytes delivered (8 for a
// whole header), a negative error, or -1 for a length that cannot be right
// (the record is then left alone).
int32_t BLReadHeader(BReadStream* stream, BLHeader* h);
