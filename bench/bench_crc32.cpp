// CalculateBufferCRC beside zlib's crc32() over the same buffers, 64 B to
// 64 MiB, with the table path forced as a third row for reference. Each
// size checks that all three agree before anything is timed.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "ratio.h"
#include "zvcrc32.h"

namespace {

// Measures checksum speed at four sizes, each a prefix of one shared buffer. The three benchmarks
// go through Run, which checks the size with Agree, selects the path, times it and puts the table
// setting back.
constexpr int64_t kSizes[] = {64, 1 << 10, 64 << 10, 64 << 20};

const std::vector<uint8_t>& Buffer() {
  static const std::vector<uint8_t> buffer = [] {
    std::vector<uint8_t> b(static_cast<size_t>(kSizes[3]));
    uint32_t x = 12345;
    // Takes the top byte of each 32-bit state, since the low bits of such a generator repeat
    // quickly; the first byte is 5.
    for (auto& byte : b) byte = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    return b;
  }();
  return buffer;
}

// All three ways must give the same checksum for this size.
bool Agree(size_t n) {
  const uint8_t* p = Buffer().data();
  const uint32_t zlib = static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(n)));
  // The call returns the previous setting, restored before the last checksum so that one runs on
  // the path that was in force.
  const bool tables = ZVCRC32UseTables(true);
  const uint32_t slow = CalculateBufferCRC(p, static_cast<int32_t>(n));
  ZVCRC32UseTables(tables);
  return zlib == slow && zlib == CalculateBufferCRC(p, static_cast<int32_t>(n));
}

void Run(benchmark::State& state, int way) {
  const size_t n = static_cast<size_t>(state.range(0));
  const uint8_t* p = Buffer().data();
  if (!Agree(n)) {
    state.SkipWithError("checksums differ");
    return;
  }
  // Way 0 turns the forced tables off, 1 turns them on, and 2 times zlib, which the setting does
  // not touch.
  const bool tables = ZVCRC32UseTables(way == 1);
  for (auto _ : state) {
    if (way == 2)
      benchmark::DoNotOptimize(crc32(0L, p, static_cast<uInt>(n)));
    else
      benchmark::DoNotOptimize(CalculateBufferCRC(p, static_cast<int32_t>(n)));
  }
  ZVCRC32UseTables(tables);
  // Widened first: 32 iterations of 64 MiB already exceed an int32_t.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_CalculateBufferCRC(benchmark::State& state) { Run(state, 0); }
void BM_CalculateBufferCRC_Tables(benchmark::State& state) { Run(state, 1); }
void BM_zlib_crc32(benchmark::State& state) { Run(state, 2); }

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : kSizes) b->Arg(n);
}

BENCHMARK(BM_CalculateBufferCRC)->Apply(Sizes);
BENCHMARK(BM_CalculateBufferCRC_Tables)->Apply(Sizes);
BENCHMARK(BM_zlib_crc32)->Apply(Sizes);

// Names end in the size passed to Arg, so these rows must follow kSizes.
const BenchRatio kRows[] = {
    {"CRC-32 64 B vs zlib crc32", "BM_CalculateBufferCRC/64", "BM_zlib_crc32/64", 1.0},
    {"CRC-32 1 KiB vs zlib crc32", "BM_CalculateBufferCRC/1024", "BM_zlib_crc32/1024", 1.0},
    {"CRC-32 64 KiB vs zlib crc32", "BM_CalculateBufferCRC/65536", "BM_zlib_crc32/65536", 1.5},
    {"CRC-32 64 MiB vs zlib crc32", "BM_CalculateBufferCRC/67108864", "BM_zlib_crc32/67108864", 1.5},
    {"CRC-32 tables only, 64 KiB vs zlib crc32", "BM_CalculateBufferCRC_Tables/65536", "BM_zlib_crc32/65536", 0},
};

}  // namespace
