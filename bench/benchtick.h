#pragma once
// The timing loop of the tick benchmarks: nothing is timed unless both
// sides were found to agree; each iteration is one tick of units items.

#include <benchmark/benchmark.h>

#include <cstdint>

template <class Tick>
void BenchTicks(benchmark::State& state, bool agree, const char* disagreement, int64_t units, Tick tick) {
  if (!agree) {
    state.SkipWithError(disagreement);
    return;
  }
  for (auto _ : state) {
    tick();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * units);
}
