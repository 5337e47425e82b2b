#include "zvcrc32.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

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

uint32_t TableCRC(const uint8_t* p, size_t n, uint32_t crc) {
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

#if defined(__x86_64__)
#define ZV_CRC_CLMUL 1

// Carry-less multiply folding (the published PCLMULQDQ method for the
// reflected polynomial): four 128-bit lanes are each multiplied forward by
// 512 bits and the next 64 bytes added in, then the lanes are folded into
// one, reduced to 64 bits and Barrett-reduced to the 32-bit register. The
// constants are x^k mod P for the fold distances, and P and floor(x^64 / P)
// for the reduction, all bit-reflected. Takes a multiple of 16 bytes, at
// least 64; the caller feeds any tail through the tables.
constexpr uint64_t kFold4[2] = {0x0154442bd4u, 0x01c6e41596u};  // 512 and 576 bits
constexpr uint64_t kFold1[2] = {0x01751997d0u, 0x00ccaa009eu};  // 128 and 192 bits
constexpr uint64_t kFold64 = 0x0163cd6124u;                     // 64 bits
constexpr uint64_t kBarrett[2] = {0x01db710641u, 0x01f7011641u};  // P and its reciprocal

#define ZV_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

ZV_CLMUL_TARGET inline __m128i Load128(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// lane * x^k (both halves of k, one per half of the lane) + data.
ZV_CLMUL_TARGET inline __m128i Fold(__m128i lane, __m128i k, __m128i data) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)),
                       data);
}

ZV_CLMUL_TARGET uint32_t ClmulCRC(const uint8_t* p, size_t n, uint32_t crc) {
  __m128i x1 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load128(p + 16);
  __m128i x3 = Load128(p + 32);
  __m128i x4 = Load128(p + 48);
  p += 64;
  n -= 64;

  __m128i k = _mm_set_epi64x(static_cast<long long>(kFold4[1]), static_cast<long long>(kFold4[0]));
  while (n >= 64) {
    x1 = Fold(x1, k, Load128(p));
    x2 = Fold(x2, k, Load128(p + 16));
    x3 = Fold(x3, k, Load128(p + 32));
    x4 = Fold(x4, k, Load128(p + 48));
    p += 64;
    n -= 64;
  }

  k = _mm_set_epi64x(static_cast<long long>(kFold1[1]), static_cast<long long>(kFold1[0]));
  x1 = Fold(x1, k, x2);
  x1 = Fold(x1, k, x3);
  x1 = Fold(x1, k, x4);
  while (n >= 16) {
    x1 = Fold(x1, k, Load128(p));
    p += 16;
    n -= 16;
  }

  // 128 bits to 64: the low half moves up by 64 bits, then 96 to 64.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
  const __m128i k64 = _mm_cvtsi64_si128(static_cast<long long>(kFold64));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k64, 0x00), _mm_srli_si128(x1, 4));

  // Barrett: q = floor(x / P) from the reciprocal, then x - q * P.
  const __m128i poly = _mm_set_epi64x(static_cast<long long>(kBarrett[1]), static_cast<long long>(kBarrett[0]));
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), poly, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, q), 1));
}

bool CPUHasClmul() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (c & bit_PCLMUL) && (c & bit_SSE4_1);
}

// Below this the set-up of the folding costs more than the tables.
constexpr size_t kClmulMinimum = 128;
#endif

// Which way DoBufferCRC goes; decided once from the CPU, forced to the
// tables by tests and benchmarks that compare the two.
std::atomic<bool> gUseClmul{
#ifdef ZV_CRC_CLMUL
    CPUHasClmul()
#else
    false
#endif
};

}  // namespace

bool ZVCRC32CarrylessAvailable() {
#ifdef ZV_CRC_CLMUL
  return CPUHasClmul();
#else
  return false;
#endif
}

bool ZVCRC32UseTables(bool on) {
  const bool was = !gUseClmul.load(std::memory_order_relaxed);
  gUseClmul.store(!on && ZVCRC32CarrylessAvailable(), std::memory_order_relaxed);
  return was;
}

uint32_t DoBufferCRC(int32_t length, uint32_t crc, const void* bytes) {
  if (length <= 0 || bytes == nullptr) return crc;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  size_t n = static_cast<size_t>(length);
#ifdef ZV_CRC_CLMUL
  if (n >= kClmulMinimum && gUseClmul.load(std::memory_order_relaxed)) {
    const size_t folded = n & ~size_t{15};
    crc = ClmulCRC(p, folded, crc);
    p += folded;
    n -= folded;
  }
#endif
  return TableCRC(p, n, crc);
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
