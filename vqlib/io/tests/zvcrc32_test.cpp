/*
 * Compares the CRC-32 routines with known values and with a slow bitwise reference. The functions
 * that take a whole buffer or file return the finished checksum, while DoBufferCRC and ZVCRC32
 * work on the raw register, which starts at all ones and lacks the final inversion, so expected
 * values differ by that XOR. The remaining tests feed typed values, streams and files into the
 * class and check its register, byte count and error codes.
 */
#include "zvcrc32.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "math3d.h"
#include "tempfolder_fixture.h"
#include "zvstring.h"

namespace {

// The checksum straight from its definition, one bit at a time.
uint32_t BitwiseCRC(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The term 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

TEST(CRC32, KnownBuffers) {
  EXPECT_EQ(CalculateBufferCRC("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(CalculateBufferCRC("", 0), 0u);
  EXPECT_EQ(CalculateBufferCRC(nullptr, 0), 0u);
  // With no bytes to feed, the register comes back as it was passed in, even for a negative
  // length.
  EXPECT_EQ(DoBufferCRC(0, 0x12345678u, "x"), 0x12345678u);
  EXPECT_EQ(DoBufferCRC(-5, 0x12345678u, "x"), 0x12345678u);
}

// Every way through DoBufferCRC against the definition: each length from 0
// to 300 at offsets 0 to 15, then long buffers at random offsets, each also
// fed in two pieces split at a random point; with the tables forced and with
// the CPU's own choice (the folding where it has carry-less multiplies).
TEST(CRC32, EveryPathMatchesTheDefinition) {
  std::vector<uint8_t> data(20000);
  uint32_t seed = 1;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (auto& b : data) b = static_cast<uint8_t>(next());

  struct Case {
    size_t offset, length, split;
    uint32_t expected;
  };
  std::vector<Case> cases;
  for (size_t offset = 0; offset < 16; ++offset)
    for (size_t n = 0; n <= 300; ++n) cases.push_back({offset, n, n / 3, 0});
  for (int i = 0; i < 60; ++i) {
    // Lengths stay below 10000 in 20000 bytes of data, so the modulus for the offset is never 0
    // and offset + n stays inside the data. The split needs its own guard because n can be 0.
    const size_t n = next() % 10000;
    cases.push_back({next() % (data.size() - n), n, n ? next() % n : 0, 0});
  }
  for (Case& c : cases) c.expected = BitwiseCRC(data.data() + c.offset, c.length);

  // The choice is one process-wide flag, so false comes last and leaves the CPU's own choice in
  // force for later tests.
  for (const bool tables : {true, false}) {
    ZVCRC32UseTables(tables);
    for (const Case& c : cases) {
      const uint8_t* p = data.data() + c.offset;
      const int32_t n = static_cast<int32_t>(c.length), split = static_cast<int32_t>(c.split);
      ASSERT_EQ(CalculateBufferCRC(p, n), c.expected)
          << (tables ? "tables" : "cpu") << " offset " << c.offset << " length " << n;
      // The register from the first piece seeds the second. For n = 300 the pieces are 100 and 200
      // bytes, one below and one above the 128-byte minimum for folding.
      ASSERT_EQ(DoBufferCRC(n - split, DoBufferCRC(split, 0xFFFFFFFFu, p), p + split) ^ 0xFFFFFFFFu, c.expected)
          << (tables ? "tables" : "cpu") << " offset " << c.offset << " length " << n << " split " << split;
    }
  }
}

TEST(ZVCRC32Test, TypedFeedsGoMostSignificantByteFirst) {
  ZVCRC32 zero;
  EXPECT_EQ(zero.GetCRC(), 0xFFFFFFFFu);
  EXPECT_EQ(zero.AddDWORD(0), 0xDEBB20E3u);
  EXPECT_EQ(zero.GetCount(), 4u);

  ZVCRC32 dword, bytes, words;
  const uint8_t b[4] = {1, 2, 3, 4};
  EXPECT_EQ(dword.AddDWORD(0x01020304u), 0x49C30432u);
  EXPECT_EQ(bytes.Add(4, b), 0x49C30432u);
  words.AddWORD(0x0102);
  words.AddBYTE(3);
  words.AddBYTE(4);
  EXPECT_EQ(words.GetCRC(), 0x49C30432u);
  EXPECT_EQ(words.GetCount(), 4u);

  ZVCRC32 vec, words3;
  netVec3 v;
  // The y component is left unset and is expected to feed as 0, so the count is 4 + 3 * 4 = 16
  // bytes.
  v.x = zvFixed::FromRaw(1);
  v.z = zvFixed::FromRaw(-1);
  vec.AddDWORD(7);
  vec.AddNetVec3(v);
  EXPECT_EQ(vec.GetCount(), 16u);
  words3.AddDWORD(7);
  words3.AddDWORD(1);
  words3.AddDWORD(0);
  EXPECT_EQ(words3.AddDWORD(0xFFFFFFFFu), vec.GetCRC());

  ZVCRC32 fp, raw;
  EXPECT_EQ(fp.AddNetFP(zvFixed::FromRaw(0x00018000)), raw.AddDWORD(0x00018000u));
}

TEST(ZVCRC32Test, StreamFeedsStopAtTheEndOrTheLength) {
  std::string data;
  for (int i = 0; i < 1300; ++i) data.push_back(static_cast<char>(i * 7));
  const uint32_t tail10 = DoBufferCRC(10, 0xFFFFFFFFu, data.data() + 1290);

  std::istringstream s1(data);
  ibstream in1(s1);
  in1.seekg(1290);
  ZVCRC32 c1;
  int32_t err = -1;
  EXPECT_EQ(c1.AddStream(in1, &err), tail10);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(c1.GetCount(), 10u);

  std::istringstream s2(data);
  ibstream in2(s2);
  ZVCRC32 c2;
  c2.AddStream(in2, 1000, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(c2.GetCount(), 1000u);
  EXPECT_EQ(c2.GetCRC(), DoBufferCRC(1000, 0xFFFFFFFFu, data.data()));
  // Asking for more than is left feeds what is left.
  c2.AddStream(in2, 5000, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(c2.GetCount(), 1300u);
}

class CRC32Files : public TempHomeTest {};

TEST_F(CRC32Files, FilesAndMissingFiles) {
  WriteBytes("digits.txt", {'1', '2', '3', '4', '5', '6', '7', '8', '9'});
  WriteBytes("empty.bin", {});
  int32_t err = -1;
  EXPECT_EQ(CalculateFileCRC_GL("digits.txt", &err), 0xCBF43926u);
  EXPECT_EQ(err, 0);
  // An empty file yields 0 just as a missing one does, so only the error code tells them apart.
  EXPECT_EQ(CalculateFileCRC_GL("empty.bin", &err), 0u);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(CalculateFileCRC_GL("missing.bin", &err), 0u);
  EXPECT_EQ(err, 1);
  // The C library form opens the native (lower-cased) name as it stands,
  // relative to the current folder.
  const auto cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process. Using EXPECT rather than ASSERT below lets
  // a failed check still reach the line that restores it.
  std::filesystem::current_path(mHome);
  EXPECT_EQ(CalculateFileCRC_Stdlib("DIGITS.TXT", &err), 0xCBF43926u);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(CalculateFileCRC_Stdlib("missing.bin", &err), 0u);
  EXPECT_EQ(err, 1);
  std::filesystem::current_path(cwd);

  ZVCRC32 file;
  EXPECT_EQ(file.AddFile("digits.txt", &err), 0xCBF43926u ^ 0xFFFFFFFFu);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(file.GetCount(), 9u);

  ZVCRC32 missing;
  err = -1;
  // A missing file leaves the register and count untouched, and the code is 2 where the whole-file
  // functions give 1.
  EXPECT_EQ(missing.AddFile("missing.bin", &err), 0xFFFFFFFFu);
  EXPECT_EQ(missing.GetCount(), 0u);
  EXPECT_EQ(err, 2);
}

}  // namespace
