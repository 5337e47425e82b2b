#pragma once
// MemSerialBlock turns a sequence of typed values, grouped in nested
// versioned headers, into one contiguous memory block, or reads such a block
// back. One object works in one direction, fixed when it is built, so a
// class needs one SerUnserialize(MemSerialBlock&) that walks its fields with
// one value call per field and works both ways.
//
// Block layout: the values' encodings in call order, little-endian, without
// tags. A header opens with its size (every byte from the opening mark to
// the end of the closing mark) and its version, and closes with 00 00 00 00
// FF FF FF FF. A file record is a 32-bit little-endian length and the block.
//
// Misuse by the writing program (a value outside any header, closing what
// is not open, asking sizes with nothing written) is a fatal check. Faults in
// data being read (a version or header size that does not match, a block cut
// short) are logged, put the reader in a sticky error state (GetError), and
// from then on every value call yields zero and reads nothing; the reader
// never reads outside its block.
//
// Memory: a block from CommitToMemoryBlock or ReadFile belongs to the caller
// (free it with DeallocMPPtr); the object never frees it. One thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math3d.h"
#include "zvfixedlp.h"

class ZVString;

// 0 replaces the file; any other value appends a record to it.
enum MemSerialBlockFileMode { MSB_FILE_REPLACE = 0, MSB_FILE_APPEND = 1 };

class MemSerialBlock {
 public:
  enum SerialMode { SERIALIZER = 0, UNSERIALIZER = 1 };
  // Kinds of the serializer's nodes.
  enum NodeType { NODE_OPEN_HEADER = 0, NODE_CLOSE_HEADER = 1, NODE_VALUE = 2 };
  // Codes of GetError.
  static constexpr int32_t kErrorFormat = 1;         // "General error"
  static constexpr int32_t kErrorOutOfMemory = 14;   // "Out of memory"
  static constexpr int32_t kErrorEOF = 0x2000000A;   // "Unexpected EOF"

  class Implementation;

  // Any mode but the two above is a fatal check.
  explicit MemSerialBlock(SerialMode mode);
  virtual ~MemSerialBlock();
  MemSerialBlock(const MemSerialBlock&) = delete;
  MemSerialBlock& operator=(const MemSerialBlock&) = delete;

  // ---- values: appended when serializing, read into the variable otherwise
  void Process_int(int32_t& v);
  void Process_short(int16_t& v);
  void Process_long(int32_t& v);
  void Process_float(float& v);
  void Process_double(double& v);
  void Process_char(char& v);
  void Process_bool(bool& v);  // 4 bytes; any nonzero value reads as true
  void Process_uint(uint32_t& v);
  void Process_ushort(uint16_t& v);
  void Process_ulong(uint32_t& v);
  void Process_uchar(uint8_t& v);
  // An 8-bit text and its NUL. bufferSize bounds both sides: the writer
  // stores at most bufferSize - 1 bytes, the reader copies at most that many
  // (cutting a longer stored text) and always terminates.
  void Process_c_str(char* text, int32_t bufferSize);
  void Process_word(uint16_t& v);
  void Process_dword(uint32_t& v);
  void Process_stl_string(ZVString& v);  // UTF-8 bytes and a NUL
  void Process_netFP(zvFixed& v);
  void Process_netVec3(netVec3& v);  // x, y, z as netFP words

  // ---- headers
  void Open_header(int32_t version);
  void Close_header();
  // Writer: the innermost open header's running size and version. Reader:
  // the innermost header's stored size; the version of the header at the
  // read position, 0 when there is none.
  int32_t Get_current_header_size();
  int32_t Get_current_header_version();
  int32_t Get_serial_mode();
  // 0, or the sticky fault of a reader.
  int32_t GetError();
  // Marks the block as failed with a code of the caller's (a reader that
  // found bad data itself: a count below 0, a code out of range), so one
  // GetError check serves both. Sticky like the block's own faults: only the
  // first code is kept, and a reader then yields 0 for every value. 0 does
  // nothing.
  void SetError(int32_t code);

  // ---- the whole block
  // Writer: the finished block in new pool memory, and its size.
  void* CommitToMemoryBlock();
  int32_t GetMemoryBlockSize();
  // Reader: the block to read and its size in bytes; it stays the caller's.
  void SetMemoryBlock(void* block, int32_t size);
  void* GetMemoryBlock();
  // Reader: one record from the named file (handle -1) or from an open
  // handle. Returns the handle, positioned after the record (the caller
  // closes it); -1 when the file cannot be opened; 0 when the record is cut
  // short or its length does not fit in the file (a handle opened here is
  // then closed, one passed in is left open).
  int32_t ReadFile(const ZVString& name, int32_t handle);
  // Writer: one record. Replacing writes a temporary file and renames it
  // over the old one, so a failed write keeps the old records. True when the
  // whole record was written.
  bool WriteFile(const ZVString& name, MemSerialBlockFileMode mode);
  // Writer: how many nodes (values or header marks) the block grows by at
  // least (50 at first); it also grows by at least its own size.
  void SetAllocationBlockSize(int32_t nodes);

 private:
  Implementation* mImp;
};

// The interface behind the facade; one implementation per direction.
class MemSerialBlock::Implementation {
 public:
  virtual ~Implementation() = default;
  virtual void Process_int(int32_t& v) = 0;
  virtual void Process_short(int16_t& v) = 0;
  virtual void Process_long(int32_t& v) = 0;
  virtual void Process_float(float& v) = 0;
  virtual void Process_double(double& v) = 0;
  virtual void Process_char(char& v) = 0;
  virtual void Process_bool(bool& v) = 0;
  virtual void Process_uint(uint32_t& v) = 0;
  virtual void Process_ushort(uint16_t& v) = 0;
  virtual void Process_ulong(uint32_t& v) = 0;
  virtual void Process_uchar(uint8_t& v) = 0;
  virtual void Process_c_str(char* text, int32_t bufferSize) = 0;
  virtual void Process_word(uint16_t& v) = 0;
  virtual void Process_dword(uint32_t& v) = 0;
  virtual void Process_stl_string(ZVString& v) = 0;
  virtual void Process_netFP(zvFixed& v) = 0;
  virtual void Process_netVec3(netVec3& v) = 0;
  virtual void Open_header(int32_t version) = 0;
  virtual void Close_header() = 0;
  virtual int32_t Get_current_header_size() = 0;
  virtual int32_t Get_current_header_version() = 0;
  virtual int32_t Get_serial_mode() = 0;
  // Meaningful in neither mode: reports and returns 2.
  virtual int32_t Peek_next_block_type() = 0;
  virtual void* CommitToMemoryBlock() = 0;
  virtual int32_t GetMemoryBlockSize() = 0;
  virtual void SetMemoryBlock(void* block, int32_t size) = 0;
  virtual void* GetMemoryBlock() = 0;
  virtual int32_t ReadFile(const ZVString& name, int32_t handle) = 0;
  virtual bool WriteFile(const ZVString& name, MemSerialBlockFileMode mode) = 0;
  virtual void SetAllocationBlockSize(int32_t nodes) = 0;
  virtual int32_t GetError() = 0;
  virtual void SetError(int32_t code) = 0;
};

class MemSerialBlock_serialize_Imp : public MemSerialBlock::Implementation {
 public:
  MemSerialBlock_serialize_Imp();
  ~MemSerialBlock_serialize_Imp() override = default;

  void Process_int(int32_t& v) override;
  void Process_short(int16_t& v) override;
  void Process_long(int32_t& v) override;
  void Process_float(float& v) override;
  void Process_double(double& v) override;
  void Process_char(char& v) override;
  void Process_bool(bool& v) override;
  void Process_uint(uint32_t& v) override;
  void Process_ushort(uint16_t& v) override;
  void Process_ulong(uint32_t& v) override;
  void Process_uchar(uint8_t& v) override;
  void Process_c_str(char* text, int32_t bufferSize) override;
  void Process_word(uint16_t& v) override;
  void Process_dword(uint32_t& v) override;
  void Process_stl_string(ZVString& v) override;
  void Process_netFP(zvFixed& v) override;
  void Process_netVec3(netVec3& v) override;
  void Open_header(int32_t version) override;
  void Close_header() override;
  int32_t Get_current_header_size() override;
  int32_t Get_current_header_version() override;
  int32_t Get_serial_mode() override { return MemSerialBlock::SERIALIZER; }
  int32_t Peek_next_block_type() override;
  void* CommitToMemoryBlock() override;
  int32_t GetMemoryBlockSize() override;
  void SetMemoryBlock(void* block, int32_t size) override;
  void* GetMemoryBlock() override;
  int32_t ReadFile(const ZVString& name, int32_t handle) override;
  bool WriteFile(const ZVString& name, MemSerialBlockFileMode mode) override;
  void SetAllocationBlockSize(int32_t nodes) override;
  int32_t GetError() override { return mError; }
  void SetError(int32_t code) override {
    if (mError == 0) mError = code;
  }

 private:
  // An open header: where its opening mark sits in the block, and its
  // version.
  struct OpenHeader {
    size_t offset;
    int32_t version;
  };
  // A growth step counts nodes (values and marks) of this many bytes.
  static constexpr size_t kStepBytes = 8;

  // Room for size more bytes; false (and the block failed) when there is
  // none or the block would pass 2 GiB.
  bool Grow(size_t size);
  void AppendValue(const uint8_t* bytes, int32_t size);

  std::vector<uint8_t> mBytes;  // the block as written so far; open headers' sizes are 0
  std::vector<OpenHeader> mOpen;  // innermost last
  int32_t mAllocationBlockSize = 50;
  int32_t mError = 0;           // out of memory, or a block beyond 2 GiB
};

class MemSerialBlock_unserialize_Imp : public MemSerialBlock::Implementation {
 public:
  MemSerialBlock_unserialize_Imp() = default;
  ~MemSerialBlock_unserialize_Imp() override = default;

  void Process_int(int32_t& v) override;
  void Process_short(int16_t& v) override;
  void Process_long(int32_t& v) override;
  void Process_float(float& v) override;
  void Process_double(double& v) override;
  void Process_char(char& v) override;
  void Process_bool(bool& v) override;
  void Process_uint(uint32_t& v) override;
  void Process_ushort(uint16_t& v) override;
  void Process_ulong(uint32_t& v) override;
  void Process_uchar(uint8_t& v) override;
  void Process_c_str(char* text, int32_t bufferSize) override;
  void Process_word(uint16_t& v) override;
  void Process_dword(uint32_t& v) override;
  void Process_stl_string(ZVString& v) override;
  void Process_netFP(zvFixed& v) override;
  void Process_netVec3(netVec3& v) override;
  void Open_header(int32_t version) override;
  void Close_header() override;
  int32_t Get_current_header_size() override;
  int32_t Get_current_header_version() override;
  int32_t Get_serial_mode() override { return MemSerialBlock::UNSERIALIZER; }
  int32_t Peek_next_block_type() override;
  void* CommitToMemoryBlock() override;
  int32_t GetMemoryBlockSize() override;
  void SetMemoryBlock(void* block, int32_t size) override;
  void* GetMemoryBlock() override { return mBlock; }
  int32_t ReadFile(const ZVString& name, int32_t handle) override;
  bool WriteFile(const ZVString& name, MemSerialBlockFileMode mode) override;
  void SetAllocationBlockSize(int32_t) override {}
  int32_t GetError() override { return mError; }
  void SetError(int32_t code) override {
    if (mError == 0) mError = code;
  }

 private:
  // The next n bytes of a value, counted in the innermost header; null
  // (and the reader in error) when they are not all in the block.
  const uint8_t* Take(int32_t n);
  void Fail(int32_t code);
  // Bytes before the NUL of the text at the read position; -1 (and the
  // reader in error) when the block holds no NUL there.
  int32_t StoredTextLength();

  uint8_t* mBlock = nullptr;  // not owned
  int32_t mSize = 0;
  int32_t mPos = 0;
  std::vector<int32_t> mStoredSizes;  // of the open headers, innermost last
  std::vector<int64_t> mConsumed;     // bytes read inside each of them
  int32_t mError = 0;
};
