// Saving and loading a game's scripts beside copying their block, in one
// run: SaveGameState and RestoreGameState of 2,000 agents of 10 attributes
// each (four integers, four strings, a list of five elements and a started
// thread with one argument), every agent named; beside them memcpy of a
// block of the same size. Bytes per second count the block. The goal is
// each operation within one 50 ms frame (Time below 50,000 us). The ratio
// rows give how many copies of the block one save or one restore costs.
//
// Before timing, a restore of the saved block must save to the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gplagent.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplasm.h"
#include "gplbytecode.h"
#include "gplcatalog.h"
#include "gpldatainitializationtable.h"
#include "gplfunction_type.h"
#include "gplfunctionset.h"
#include "gpllist.h"
#include "gplsymbols.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "gpltypecache.h"
#include "memserialblock.h"
#include "ratio.h"
#include "zvmempool.h"

namespace {

constexpr int32_t kAgents = 2000;

const char* const kSource =
    "prototype Worker\n"
    "  attr Gold integer\n"
    "  attr Wood integer\n"
    "  attr Stone integer\n"
    "  attr Health integer\n"
    "  attr Title string\n"
    "  attr Role string\n"
    "  attr Home string\n"
    "  attr Orders string\n"
    "  attr Path list\n"
    "  attr Think function\n"
    "end\n"
    "dataset Peasant : Worker\n"
    "  Gold = \"40\"\n"
    "  Wood = \"12\"\n"
    "  Stone = \"3\"\n"
    "  Health = \"100\"\n"
    "  Title = \"Peasant\"\n"
    "  Role = \"gatherer\"\n"
    "  Home = \"town hall\"\n"
    "  Orders = \"gather wood near the river\"\n"
    "  Path = \"north east south west home\"\n"
    "  Think = \"Think\"\n"
    "end\n"
    "script Think(n: integer)\n"
    "  m = opPlus n, 1\n"
    "end\n";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_gplstate: %s\n", what);
  std::exit(1);
}

// The engine with the scripts built and kAgents agents, once.
GplAI::Implementation& Engine() {
  static GplAI::Implementation* engine = nullptr;
  if (engine) return *engine;
  engine = GetGplAI_Imp();
  GplAsmError error;
  std::vector<uint8_t> record = GplAssemble(kSource, "bench.gpla", &error);
  if (record.size() < 4) Fail(error.Format().c_str());
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(record.data() + 4, static_cast<int32_t>(record.size() - 4));
  if (!GplUnserializeGplBytecodeBlock(reader, ZVString("bench.gpl"), *engine->AccessGTSContainer(),
                                      *engine->AccessSymbolTable(), *engine->AccessPrototypeInitTable()))
    Fail("the scripts did not load");
  GplAI::classState |= GplAI::AI_LOADING;
  engine->AccessGTMContainer()->BuildFromGTSContainer(*engine->AccessGTSContainer());
  engine->ResetGameState();
  for (int32_t i = 0; i < kAgents; ++i) {
    const std::string name = "peasant" + std::to_string(i);
    GplAgent* agent = engine->MakeAgent(ZVString("Peasant"), ZVString(name.c_str()));
    agent->GetAttributePtr(ZVString("Gold"))->asINT() = i;
    GplFunction& think = agent->GetAttributePtr(ZVString("Think"))->asGplFunction();
    think.AccessParameters().QueueArgument_i(i);
    GplTimer& timer = think.AccessTimer();
    timer.interval = 100;
    timer.lastRunTick = static_cast<uint32_t>(i % 100);
    timer.runMode = 2;
  }
  return *engine;
}

struct Saved {
  void* block = nullptr;
  int32_t size = 0;
};

// The game's block as first saved, checked to come back whole.
const Saved& Block() {
  static Saved saved;
  if (saved.block) return saved;
  GplAI::Implementation& engine = Engine();
  engine.SaveGameState(saved.block, saved.size);
  if (saved.block == nullptr || saved.size <= 0) Fail("nothing was saved");
  if (!engine.RestoreGameState(saved.block, saved.size)) Fail("the saved block was refused");
  Saved again;
  engine.SaveGameState(again.block, again.size);
  if (again.size != saved.size || std::memcmp(again.block, saved.block, static_cast<size_t>(saved.size)) != 0)
    Fail("the restored game saves to other bytes");
  DeallocMPPtr(again.block);
  return saved;
}

void Count(benchmark::State& state, int32_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["bytes"] = size;
}

void BM_SaveGameState(benchmark::State& state) {
  GplAI::Implementation& engine = Engine();
  const int32_t size = Block().size;
  for (auto _ : state) {
    void* block = nullptr;
    int32_t written = 0;
    engine.SaveGameState(block, written);
    benchmark::DoNotOptimize(block);
    DeallocMPPtr(block);
  }
  Count(state, size);
}

void BM_RestoreGameState(benchmark::State& state) {
  GplAI::Implementation& engine = Engine();
  const Saved& saved = Block();
  for (auto _ : state) {
    if (!engine.RestoreGameState(saved.block, saved.size)) {
      state.SkipWithError("the block was refused");
      return;
    }
  }
  Count(state, saved.size);
}

void BM_Memcpy(benchmark::State& state) {
  const Saved& saved = Block();
  std::vector<uint8_t> copy(static_cast<size_t>(saved.size));
  for (auto _ : state) {
    std::memcpy(copy.data(), saved.block, copy.size());
    benchmark::ClobberMemory();
  }
  Count(state, saved.size);
}

BENCHMARK(BM_SaveGameState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreGameState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    // Reversed (ours the copy), so the row is the copies per operation.
    {"script state: SaveGameState / memcpy", "BM_Memcpy", "BM_SaveGameState", 0},
    {"script state: RestoreGameState / memcpy", "BM_Memcpy", "BM_RestoreGameState", 0},
};

}  // namespace
