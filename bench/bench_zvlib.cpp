// Resource lookups in one type of 1,000 to 1,000,000 entries: by name and
// from loaded data to its entry, each beside lookup by ID (the yardstick),
// plus the cost of building the ID and name indexes on first use. The
// library is written by ZVLibBuilder into a temporary home folder and
// opened through the manager, as the game opens its libraries.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchhome.h"
#include "ratio.h"
#include "zvfilesystem.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"

namespace {

const uint32_t kTILE = ZVMakeID("TILE");
constexpr int64_t kCounts[] = {1000, 10000, 100000, 1000000};
constexpr uint32_t kQueries = 1000;

uint32_t IDAt(int64_t pos) { return static_cast<uint32_t>(pos * 7 + 1); }
std::string NameAt(int64_t pos) { return "Tile" + std::to_string(pos); }

// The libraries go before their folder.
struct Home : BenchHome {
  Home() : BenchHome("bench_zvlib") {}
  ~Home() { ZVLibManager::SetInstance(nullptr); }
};

// One open library of n entries, with the data of the queried entries loaded.
struct Library {
  explicit Library(int64_t n) {
    static Home home;
    ZVLibBuilder b;
    for (int64_t i = 0; i < n; ++i) b.AddEntry(kTILE, IDAt(i), NameAt(i).c_str(), "d", 1);
    const std::string file = "lib" + std::to_string(n) + ".vrk";
    if (b.WriteFile(file.c_str()) != 0) return;
    ZVLibManager* m = ZVLibManager::Instance();
    header = m->AddLibrary(file.c_str());
    if (!header) return;
    type = header->FindType(kTILE);
    for (uint32_t k = 0; k < kQueries; ++k) {
      const int64_t pos = (static_cast<int64_t>(k) * 7919) % n;
      ids.push_back(IDAt(pos));
      names.push_back(NameAt(pos));
      data.push_back(m->GetDataHandle(header, kTILE, IDAt(pos), ZVLIB_BY_ID, 0, nullptr));
    }
  }
  ZVLibHeader* header = nullptr;
  ZVLibTypeEntry* type = nullptr;
  std::vector<uint32_t> ids;
  std::vector<std::string> names;
  std::vector<void*> data;
};

Library& LibraryOf(int64_t n) {
  static std::map<int64_t, std::unique_ptr<Library>> libraries;
  auto& l = libraries[n];
  if (!l) l = std::make_unique<Library>(n);
  return *l;
}

// All three lookups must find the same entry for every key before timing.
bool Ready(benchmark::State& state, Library& l) {
  bool ok = l.type != nullptr;
  for (uint32_t k = 0; ok && k < kQueries; ++k) {
    ZVLibDataEntry* e = l.type->FindDataEntryID(l.ids[k]);
    uint32_t id = 0;
    ok = e && e == l.type->FindDataEntryByName(l.names[k].c_str()) && e->GetData() == l.data[k] &&
         ZVLibManager::Instance()->FindDataHandleID(l.data[k], nullptr, &id) && id == l.ids[k];
  }
  if (!ok) state.SkipWithError("lookups disagree or the library did not open");
  return ok;
}

void BM_FindByID(benchmark::State& state) {
  Library& l = LibraryOf(state.range(0));
  if (!Ready(state, l)) return;
  for (auto _ : state)
    for (uint32_t k = 0; k < kQueries; ++k) benchmark::DoNotOptimize(l.type->FindDataEntryID(l.ids[k]));
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_FindByName(benchmark::State& state) {
  Library& l = LibraryOf(state.range(0));
  if (!Ready(state, l)) return;
  for (auto _ : state)
    for (uint32_t k = 0; k < kQueries; ++k)
      benchmark::DoNotOptimize(l.type->FindDataEntryByName(l.names[k].c_str()));
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_DataToEntry(benchmark::State& state) {
  Library& l = LibraryOf(state.range(0));
  if (!Ready(state, l)) return;
  ZVLibManager* m = ZVLibManager::Instance();
  for (auto _ : state) {
    for (uint32_t k = 0; k < kQueries; ++k) {
      uint32_t type = 0, id = 0;
      benchmark::DoNotOptimize(m->FindDataHandleID(l.data[k], &type, &id));
    }
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

// One index build per iteration: dropped, then rebuilt by a lookup.
void BuildIndex(benchmark::State& state, bool byName) {
  Library& l = LibraryOf(state.range(0));
  if (!Ready(state, l)) return;
  for (auto _ : state) {
    l.type->InvalidateIndex();
    if (byName)
      benchmark::DoNotOptimize(l.type->FindDataEntryByName(l.names[0].c_str()));
    else
      benchmark::DoNotOptimize(l.type->FindDataEntryID(l.ids[0]));
  }
}
void BM_BuildIDIndex(benchmark::State& state) { BuildIndex(state, false); }
void BM_BuildNameIndex(benchmark::State& state) { BuildIndex(state, true); }

void Counts(benchmark::internal::Benchmark* b) {
  for (int64_t n : kCounts) b->Arg(n);
}

BENCHMARK(BM_FindByID)->Apply(Counts);
BENCHMARK(BM_FindByName)->Apply(Counts);
BENCHMARK(BM_DataToEntry)->Apply(Counts);
BENCHMARK(BM_BuildIDIndex)->Apply(Counts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildNameIndex)->Apply(Counts)->Unit(benchmark::kMicrosecond);

// Within 3x of lookup by ID: ID time / our time of at least 1/3.
const BenchRatio kRows[] = {
    {"by name vs by ID, 1,000 entries", "BM_FindByName/1000", "BM_FindByID/1000", 1.0 / 3},
    {"by name vs by ID, 10,000 entries", "BM_FindByName/10000", "BM_FindByID/10000", 1.0 / 3},
    {"by name vs by ID, 100,000 entries", "BM_FindByName/100000", "BM_FindByID/100000", 1.0 / 3},
    {"by name vs by ID, 1,000,000 entries", "BM_FindByName/1000000", "BM_FindByID/1000000", 1.0 / 3},
    {"data to entry vs by ID, 1,000 entries", "BM_DataToEntry/1000", "BM_FindByID/1000", 1.0 / 3},
    {"data to entry vs by ID, 10,000 entries", "BM_DataToEntry/10000", "BM_FindByID/10000", 1.0 / 3},
    {"data to entry vs by ID, 100,000 entries", "BM_DataToEntry/100000", "BM_FindByID/100000", 1.0 / 3},
    {"data to entry vs by ID, 1,000,000 entries", "BM_DataToEntry/1000000", "BM_FindByID/1000000", 1.0 / 3},
};

}  // namespace
