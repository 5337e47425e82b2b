#pragma once
// Standard CRC-32 (reflected polynomial 0xEDB88320) over buffers and files,
// and ZVCRC32, the running game-state checksum that lock-step peers and the
// recorder compare frame by frame.

#include <cstdint>
#include <vector>

class ZVString;
class ibstream;
struct zvFixed;
struct netVec3;

// Continues a CRC over length bytes: no preset, no final inversion. A length
// of 0 or less returns the register unchanged.
uint32_t DoBufferCRC(int32_t length, uint32_t crc, const void* bytes);
// DoBufferCRC folds long buffers with carry-less multiplies when the CPU has
// them (checked once at start-up) and goes through tables otherwise; both
// give the same register for the same bytes. UseTables(true) forces the
// tables, false goes back to what the CPU offers; returns whether the
// tables were in use before. For tests and benchmarks that compare the two.
bool ZVCRC32CarrylessAvailable();
bool ZVCRC32UseTables(bool on);
// The complete CRC-32 of a buffer (preset 0xFFFFFFFF, result inverted).
uint32_t CalculateBufferCRC(const void* bytes, int32_t length);
// The complete CRC-32 of a file; error 1 (and result 0) when it cannot be
// opened, else 0. The first reads the native name through the C library,
// the second goes through the file system's folder lookup.
uint32_t CalculateFileCRC_Stdlib(const ZVString& name, int32_t* error);
uint32_t CalculateFileCRC_GL(const ZVString& name, int32_t* error);

// A running CRC-32 register with a count of the bytes fed. The register is
// never inverted: its raw value is what peers compare. Typed values go in
// most significant byte first, so every machine feeds the same bytes.
// One object per thread; it owns only its byte log.
class ZVCRC32 {
 public:
  ZVCRC32() = default;
  ~ZVCRC32() = default;

  uint32_t GetCRC() const { return mCRC; }
  uint32_t GetCount() const { return mCount; }

  // Each feed returns the register afterwards.
  uint32_t AddDWORD(uint32_t value);
  uint32_t AddWORD(uint16_t value);
  uint32_t AddBYTE(uint8_t value);
  uint32_t AddNetFP(const zvFixed& value);  // its raw word
  uint32_t AddNetVec3(const netVec3& value);  // x, y, z
  uint32_t Add(int32_t length, const void* bytes);
  // The rest of the stream; error 0 when it ended cleanly, else the
  // stream's code (the bytes fed before a fault stay fed).
  uint32_t AddStream(ibstream& stream, int32_t* error = nullptr);
  // At most length further bytes of the stream.
  uint32_t AddStream(ibstream& stream, int32_t length, int32_t* error = nullptr);
  // A whole file; error 2 ("File not found") when it cannot be opened.
  uint32_t AddFile(const ZVString& name, int32_t* error = nullptr);

 private:
  uint32_t mCRC = 0xFFFFFFFFu;
  uint32_t mCount = 0;
  // Debugging aid: with the switch on, every byte fed is kept in order.
  bool mLogOn = false;
  std::vector<uint8_t> mLog;
};
