#pragma once
// The peer of the screen-update benchmarks: memcpy of one whole frame
// between two buffers of the same size, the least any update of a fully
// changed screen must do.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void BenchCopyFrame(benchmark::State& state, const std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}
