// Calling engine built-ins as scripts call them: through the record the
// registry holds for the name (GplScript::Run on the call's cells), beside
// calling the same functions directly through a std::function table, in
// one run: 10^6 calls of RandomNumber (100) and of GetX ((7, 9)) each. The
// goal is the registry's path within twice the direct one (ratio row at
// least 0.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gplai.h"
#include "gplai_imp.h"
#include "gplcoord.h"
#include "gplfunctionset.h"
#include "gplparameters.h"
#include "gpltypecache.h"
#include "projectfunctions.h"
#include "ratio.h"

namespace {

constexpr int64_t kCalls = 1'000'000;

using DirectFunction = std::function<void(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*)>;

// The cells of one call: a cleared result of the registered type, then
// the argument.
struct Cells {
  GTMArgumentVector values;
  GTMArgumentReference cells;

  Cells(GplTypeID result, GplType* argument) {
    GplTypeCache& cache = *GetGplAI_Imp()->AccessGplTypeCache();
    values.append(cache.NewGplType(result));
    values.append(argument);
    cells.Assign(values);
  }
};

GplType* IntegerValue(int32_t value) {
  GplType* v = GetGplAI_Imp()->AccessGplTypeCache()->NewGplType(INTEGER);
  v->asINT() = value;
  return v;
}

GplType* CoordValue(int32_t x, int32_t y) {
  GplType* v = GetGplAI_Imp()->AccessGplTypeCache()->NewGplType(COORD);
  v->asCOORD() = GplCoordPair{x, y};
  return v;
}

GplScript* Registered(const char* name) {
  static const bool registered = [] {
    RegisterEngineFunctions();
    return true;
  }();
  (void)registered;
  GplScript* script = GetGplAI_Imp()->AccessProjectFunctionSet()->GetScript(ZVString(name));
  if (script == nullptr) {
    std::fprintf(stderr, "no built-in %s\n", name);
    std::abort();
  }
  return script;
}

// The direct side: the same functions, by index.
const std::vector<DirectFunction>& DirectTable() {
  static const std::vector<DirectFunction> table = {RandomNumber, GetX};
  return table;
}

Cells& RandomCells() {
  static Cells cells(INTEGER, IntegerValue(100));
  return cells;
}

Cells& GetXCells() {
  static Cells cells(INTEGER, CoordValue(7, 9));
  return cells;
}

// Both sides must give the same answers before anything is timed.
void CheckAgree() {
  static const bool agreed = [] {
    GplAI::Implementation& engine = *GetGplAI_Imp();
    engine.SeedRandomNumber(12345);
    std::vector<int32_t> viaRegistry;
    for (int i = 0; i < 100; ++i) {
      Registered("RandomNumber")->Run(RandomCells().cells);
      viaRegistry.push_back((*RandomCells().cells.std()[0])->asINT());
    }
    engine.SeedRandomNumber(12345);
    for (int i = 0; i < 100; ++i) {
      DirectTable()[0](RandomCells().cells, nullptr, nullptr);
      if ((*RandomCells().cells.std()[0])->asINT() != viaRegistry[i]) {
        std::fprintf(stderr, "RandomNumber disagrees at call %d\n", i);
        std::abort();
      }
    }
    Registered("GetX")->Run(GetXCells().cells);
    const int32_t a = (*GetXCells().cells.std()[0])->asINT();
    DirectTable()[1](GetXCells().cells, nullptr, nullptr);
    if (a != 7 || (*GetXCells().cells.std()[0])->asINT() != 7) {
      std::fprintf(stderr, "GetX disagrees\n");
      std::abort();
    }
    return true;
  }();
  (void)agreed;
}

// The registry's side: the record's Run, as a bound script call does.
void RunRegistered(benchmark::State& state, const char* name, Cells& cells) {
  CheckAgree();
  GplScript* script = Registered(name);
  for (auto _ : state) {
    script->Run(cells.cells);
    benchmark::DoNotOptimize((*cells.cells.std()[0])->asINT());
  }
}

// The direct side: the table's function on the same cells.
void RunDirect(benchmark::State& state, size_t index, Cells& cells) {
  CheckAgree();
  const DirectFunction& f = DirectTable()[index];
  for (auto _ : state) {
    f(cells.cells, nullptr, nullptr);
    benchmark::DoNotOptimize((*cells.cells.std()[0])->asINT());
  }
}

void BM_RegistryRandomNumber(benchmark::State& state) { RunRegistered(state, "RandomNumber", RandomCells()); }
void BM_DirectRandomNumber(benchmark::State& state) { RunDirect(state, 0, RandomCells()); }
void BM_RegistryGetX(benchmark::State& state) { RunRegistered(state, "GetX", GetXCells()); }
void BM_DirectGetX(benchmark::State& state) { RunDirect(state, 1, GetXCells()); }

BENCHMARK(BM_RegistryRandomNumber)->Iterations(kCalls);
BENCHMARK(BM_DirectRandomNumber)->Iterations(kCalls);
BENCHMARK(BM_RegistryGetX)->Iterations(kCalls);
BENCHMARK(BM_DirectGetX)->Iterations(kCalls);

const BenchRatio kRandomRow("RandomNumber: direct/registry", "BM_RegistryRandomNumber", "BM_DirectRandomNumber", 0.5);
const BenchRatio kGetXRow("GetX: direct/registry", "BM_RegistryGetX", "BM_DirectGetX", 0.5);

}  // namespace
