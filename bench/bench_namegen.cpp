// Building the seventeen name generators beside shuffling as many codes
// with the standard library.
//
// The game data's 68 syllable tables, 20 strings each, sit in one library
// opened through the resource manager, so each of the 17 generators makes
// 20^4 = 160,000 codes and shuffles them with its own stream. One
// iteration of ours drops the manager and builds it again (table loads,
// every code made and shuffled). The peer keeps 17 vectors of as many
// int32_t codes, refills each (std::iota) and std::shuffle's it with
// std::mt19937: the same count of swaps with no table and no allocation.
// Goal: at least half the peer's speed. The "heap_bytes" counter is what
// the built manager holds on the heap.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "benchhome.h"
#include "gsnetworkdata.h"
#include "namegeneratorimp.h"
#include "ratio.h"
#include "strtbl_writer.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

constexpr int kGenerators = 17, kStrings = 20, kCodes = kStrings * kStrings * kStrings * kStrings;

void Fail(const char* what) {
  std::fprintf(stderr, "bench_namegen: %s\n", what);
  std::abort();
}

uint32_t TableID(char a, char b, int n) {
  return ZVMakeID(a, b, static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10));
}

// The home folder with the tables' library, open for the whole run.
void OpenTables() {
  static BenchHome* home = nullptr;
  if (home != nullptr) return;
  home = new BenchHome("namegen");
  std::vector<std::string> strings;
  for (int i = 0; i < kStrings; ++i) strings.push_back("syl" + std::to_string(i));
  const std::string bytes = ZVTestStrTblBytes(strings);
  ZVLibBuilder b;
  for (int n = 1; n <= 64; ++n) b.AddEntry(ZVMakeID("STRT"), TableID('H', 'N', n), "names", bytes);
  for (int n = 1; n <= 4; ++n) b.AddEntry(ZVMakeID("STRT"), TableID('B', 'N', n), "names", bytes);
  if (b.WriteFile("names.vrk") != 0) Fail("the library was not written");
  ZVLibManager_InitCommonProcessing();
  if (ZVLibManager::Instance()->AddLibrary("names.vrk") == nullptr) Fail("the library did not open");
  GSNetworkData::Instance()->SetRandomSeed(20260101);
}

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_NameGeneratorManager(benchmark::State& state) {
  OpenTables();
  NameGeneratorManager::DeleteInstance();
  const size_t before = HeapInUse();
  NameGeneratorManager* m = NameGeneratorManager::Instance();
  const size_t held = HeapInUse() - before;
  for (int k = 1; k <= kGenerators; ++k) {
    NameGenerator* g = m->Find(TableID('N', 'M', k));
    if (g == nullptr || g->GetIMP()->GetNameCount() != kCodes) Fail("a generator lacks its codes");
  }
  for (auto _ : state) {
    NameGeneratorManager::DeleteInstance();
    benchmark::DoNotOptimize(NameGeneratorManager::Instance());
  }
  NameGeneratorManager::DeleteInstance();
  state.counters["heap_bytes"] = static_cast<double>(held);
  state.counters["codes"] = static_cast<double>(kGenerators) * kCodes;
}

void BM_StdShuffle(benchmark::State& state) {
  std::vector<std::vector<int32_t>> lists(kGenerators, std::vector<int32_t>(kCodes));
  std::mt19937 engine(20260101);
  for (auto _ : state) {
    for (std::vector<int32_t>& v : lists) {
      std::iota(v.begin(), v.end(), 0);
      std::shuffle(v.begin(), v.end(), engine);
    }
    benchmark::DoNotOptimize(lists.data());
  }
  state.counters["heap_bytes"] = static_cast<double>(kGenerators) * kCodes * sizeof(int32_t);
  state.counters["codes"] = static_cast<double>(kGenerators) * kCodes;
}

BENCHMARK(BM_NameGeneratorManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdShuffle)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"17 name generators of 160,000 codes vs std::shuffle", "BM_NameGeneratorManager", "BM_StdShuffle", 0.5},
};

}  // namespace
