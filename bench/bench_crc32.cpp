// CalculateBufferCRC beside zlib's crc32() over the same 64 MiB buffer, in
// one run. The goal is at least half of zlib's throughput.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zvcrc32.h"

namespace {

constexpr size_t kBytes = size_t{64} << 20;

const std::vector<uint8_t>& Buffer() {
  static const std::vector<uint8_t> buffer = [] {
    std::vector<uint8_t> b(kBytes);
    uint32_t x = 12345;
    for (auto& byte : b) byte = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    return b;
  }();
  return buffer;
}

void BM_CalculateBufferCRC(benchmark::State& state) {
  const auto& b = Buffer();
  for (auto _ : state)
    benchmark::DoNotOptimize(CalculateBufferCRC(b.data(), static_cast<int32_t>(b.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}

void BM_zlib_crc32(benchmark::State& state) {
  const auto& b = Buffer();
  const uint32_t ours = CalculateBufferCRC(b.data(), static_cast<int32_t>(b.size()));
  if (crc32(0L, b.data(), static_cast<uInt>(b.size())) != ours) {
    state.SkipWithError("checksums differ");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, b.data(), static_cast<uInt>(b.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}

BENCHMARK(BM_CalculateBufferCRC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_crc32)->Unit(benchmark::kMillisecond);

}  // namespace
