// Taking a script value from the value cache and giving it back, beside the
// heap (malloc and free of a block of the value's size) and a std::vector
// used as a stack of pointers (push_back and pop_back), in one run: 10^7
// pairs of each. The goal is at least malloc's speed for every kind.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "gplagentref.h"
#include "gplboolean.h"
#include "gplcoord.h"
#include "gplfloat.h"
#include "gplfunction_type.h"
#include "gplinteger.h"
#include "gpllist.h"
#include "gplstring.h"
#include "gpltypecache.h"

namespace {

constexpr int64_t kPairs = 10'000'000;

size_t SizeOf(GplTypeID type) {
  switch (type) {
    case INTEGER: return sizeof(GplInteger);
    case FLOAT: return sizeof(GplFloat);
    case STRING: return sizeof(GplString);
    case LIST: return sizeof(GplList);
    case AGENTREF: return sizeof(GplAgentRef);
    case BOOLEAN: return sizeof(GplBoolean);
    case COORD: return sizeof(GplCoord);
    case FUNCTION: return sizeof(GplFunction);
    default: return sizeof(GplNull);
  }
}

void BM_GplTypeCache(benchmark::State& state) {
  const auto type = static_cast<GplTypeID>(state.range(0));
  GplTypeCache cache;
  cache.DeleteGplType(cache.NewGplType(type));  // the store's first array, outside the timing
  for (auto _ : state) {
    GplType* value = cache.NewGplType(type);
    benchmark::DoNotOptimize(value);
    cache.DeleteGplType(value);
  }
  state.SetLabel(std::to_string(SizeOf(type)) + " bytes");
}

void BM_malloc_free(benchmark::State& state) {
  const size_t size = SizeOf(static_cast<GplTypeID>(state.range(0)));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  state.SetLabel(std::to_string(size) + " bytes");
}

void BM_vector_push_pop(benchmark::State& state) {
  std::vector<void*> stack;
  stack.reserve(16);
  int dummy = 0;
  for (auto _ : state) {
    stack.push_back(&dummy);
    benchmark::DoNotOptimize(stack.data());
    stack.pop_back();
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_GplTypeCache)->DenseRange(INTEGER, FUNCTION)->Iterations(kPairs);
BENCHMARK(BM_malloc_free)->DenseRange(INTEGER, FUNCTION)->Iterations(kPairs);
BENCHMARK(BM_vector_push_pop)->Iterations(kPairs);

}  // namespace
