#include "zvcrc32.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "bstream.h"
#include "math3d.h"
#include "zvfilesystem.h"
#include "zvstring.h"

namespace {

// Slicing by 16: table[0] is the standard byte table; table[k][i] is the
// register after byte i is followed by k zero bytes. Sixteen lookups per
// 16 bytes keep the loop free of the one-byte dependency chain.
using CRCTables = std::array<std::array<uint32_t, 256>, 16>;

constexpr CRCTables MakeTables() {
  CRCTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t k = 1; k < 16; ++k) t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
  return t;
}

constexpr CRCTables kTables = MakeTables();
static_assert(kTables[0][1] == 0x77073096u);

inline uint32_t Load32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t DoBufferCRC(int32_t length, uint32_t crc, const void* bytes) {
  if (length <= 0 || bytes == nullptr) return crc;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  size_t n = static_cast<size_t>(length);
  const auto& t = kTables;
  while (n >= 16) {
    const uint32_t a = Load32LE(p) ^ crc;
    const uint32_t b = Load32LE(p + 4);
    const uint32_t c = Load32LE(p + 8);
    const uint32_t d = Load32LE(p + 12);
    crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
          t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
          t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
          t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    p += 16;
    n -= 16;
  }
  while (n--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t CalculateBufferCRC(const void* bytes, int32_t length) {
  return DoBufferCRC(length, 0xFFFFFFFFu, bytes) ^ 0xFFFFFFFFu;
}

uint32_t ZVCRC32::Add(int32_t length, const void* bytes) {
  if (length <= 0 || bytes == nullptr) return mCRC;
  mCRC = DoBufferCRC(length, mCRC, bytes);
  mCount += static_cast<uint32_t>(length);
  if (mLogOn) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    mLog.insert(mLog.end(), p, p + length);
  }
  return mCRC;
}

uint32_t ZVCRC32::AddDWORD(uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return Add(4, b);
}

uint32_t ZVCRC32::AddWORD(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return Add(2, b);
}

uint32_t ZVCRC32::AddBYTE(uint8_t value) { return Add(1, &value); }

uint32_t ZVCRC32::AddNetFP(const zvFixed& value) { return AddDWORD(static_cast<uint32_t>(value.v)); }

uint32_t ZVCRC32::AddNetVec3(const netVec3& value) {
  AddNetFP(value.x);
  AddNetFP(value.y);
  return AddNetFP(value.z);
}

namespace {

constexpr int32_t kChunk = 512;  // files and streams go through this much

// What AddStream reports: the end of the data is a clean finish.
int32_t StreamResult(ibstream& stream) {
  const int32_t code = stream.GetError();
  return code == kBStreamErrEOF ? 0 : code;
}

}  // namespace

uint32_t ZVCRC32::AddStream(ibstream& stream, int32_t* error) {
  return AddStream(stream, INT32_MAX, error);
}

uint32_t ZVCRC32::AddStream(ibstream& stream, int32_t length, int32_t* error) {
  uint8_t buffer[kChunk];
  // A read that fails part-way does not say how much arrived, so the chunks
  // are sized from what the stream still holds; when it cannot tell, bytes
  // go one at a time.
  int32_t wanted = length < 0 ? 0 : length;
  int32_t left = -1;
  if (stream.GetError() == 0) {
    const int32_t size = stream.size();
    const int32_t at = stream.tellg();
    if (size >= 0 && at >= 0) left = size > at ? size - at : 0;
  }
  while (wanted > 0 && stream.GetError() == 0) {
    if (left >= 0) {
      const int32_t n = std::min({kChunk, wanted, left});
      if (n == 0) break;
      if (stream.Read(buffer, n) != 0) break;
      Add(n, buffer);
      wanted -= n;
      left -= n;
    } else {
      uint8_t b = 0;
      if (stream.ReadBYTE(&b) != 0) break;
      Add(1, &b);
      --wanted;
    }
  }
  if (error) *error = StreamResult(stream);
  return mCRC;
}

uint32_t ZVCRC32::AddFile(const ZVString& name, int32_t* error) {
  ibstream stream(name);
  if (!stream.is_open()) {
    if (error) *error = 2;  // "File not found"
    return mCRC;
  }
  return AddStream(stream, error);
}

uint32_t CalculateFileCRC_Stdlib(const ZVString& name, int32_t* error) {
  ZVString native;
  ZVFileSystem::Instance()->PCToNativeFilename(name, &native);
  FILE* file = native.isWide() ? nullptr : std::fopen(native.data(), "rb");
  if (!file) {
    if (error) *error = 1;
    return 0;
  }
  uint8_t buffer[kChunk];
  uint32_t crc = 0xFFFFFFFFu;
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    crc = DoBufferCRC(static_cast<int32_t>(got), crc, buffer);
  std::fclose(file);
  if (error) *error = 0;
  return crc ^ 0xFFFFFFFFu;
}

uint32_t CalculateFileCRC_GL(const ZVString& name, int32_t* error) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Open(name, 0);
  if (handle < 0) {
    if (error) *error = 1;
    return 0;
  }
  uint8_t buffer[kChunk];
  uint32_t crc = 0xFFFFFFFFu;
  int32_t got;
  while ((got = fs->Read(handle, buffer, kChunk)) > 0) crc = DoBufferCRC(got, crc, buffer);
  fs->Close(handle);
  if (error) *error = 0;
  return crc ^ 0xFFFFFFFFu;
}
