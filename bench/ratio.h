#pragma once
// Ratio rows for the benchmark programs: each row pairs one of our
// benchmarks with its peer doing the same work, and after the run prints
// peer time / our time (higher is better) beside the goal. Each side's time
// is the median of its repetitions, so with --benchmark_repetitions and
// --benchmark_enable_random_interleaving=true the pairs interleave and a
// noisy neighbour moves both sides alike.
//
// A program registers its rows at start-up (BenchRatio) and uses the main
// of ratio.cpp in place of Google Benchmark's own.

#include <string>

enum class BenchClock {
  kCpu,   // the work runs in this process
  kWall,  // the peer is a child process: CPU time would not count it
  // Ours on CPU time, the peer a fixed budget it gives as manual time (a
  // frame's 50 ms): the budget would cost no CPU at all.
  kCpuAgainstBudget,
};

// The error a benchmark stops with when the processor lacks the blitter
// form it times: its rows print SKIPPED and do not fail the program, since
// no code of ours could have run there.
extern const char kBenchLacksForm[];

struct BenchRatio {
  // ours and peer are benchmark names with their arguments ("BM_Ours/64"),
  // without the suffixes Google Benchmark adds. A goal of 0 prints none.
  BenchRatio(const std::string& row, const std::string& ours, const std::string& peer, double goal,
             BenchClock clock = BenchClock::kCpu);
};
