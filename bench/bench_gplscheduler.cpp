// The per-tick scheduler beside a plain loop, in one run: DoCallbacks over
// 5,000 agents of 3 threads each, every thread repeating with an interval
// of 100 ticks and the starts spread so that 1% of the threads are due at
// every tick; beside it a loop over a vector of the same 15,000 timers
// doing the same due test and bookkeeping (lateness, last run tick, a call
// of the same no-op for a due one). Each timed iteration is one tick; the
// per_agent counter is the time per agent. The threads run a built-in that
// does nothing, so the rows measure the scheduling, not a script. The goal
// is the scheduler within 2x of the plain loop.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
#include "gplsymbols.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "ratio.h"

namespace {

constexpr int32_t kAgents = 5000;
constexpr int32_t kThreadsPerAgent = 3;
constexpr uint32_t kInterval = 100;  // so 1% of the threads are due per tick

const char* const kSource =
    "prototype Soldier\n"
    "  attr Walk function\n"
    "  attr Look function\n"
    "  attr Fight function\n"
    "end\n"
    "dataset Guard : Soldier\n"
    "  Walk = \"Act\"\n"
    "  Look = \"Act\"\n"
    "  Fight = \"Act\"\n"
    "end\n";

int64_t gActs = 0;

void Act(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { ++gActs; }

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_gplscheduler: %s\n", what);
  std::exit(1);
}

// The start tick of thread k: spread over one interval.
uint32_t StartOf(int32_t k) { return static_cast<uint32_t>(k * 37) % kInterval; }

// The engine with kAgents agents of three started threads, once.
GplAgentCatalog& Agents() {
  static GplAgentCatalog* catalog = nullptr;
  if (catalog) return *catalog;
  GplAI::Implementation& engine = *GetGplAI_Imp();
  engine.AccessProjectFunctionSet()->RegisterFunction(ZVString("Act"), Act, NULLTYPE, nullptr, nullptr);
  GplAsmError error;
  std::vector<uint8_t> record = GplAssemble(kSource, "bench.gpla", &error);
  if (record.size() < 4) Fail(error.Format().c_str());
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(record.data() + 4, static_cast<int32_t>(record.size() - 4));
  if (!GplUnserializeGplBytecodeBlock(reader, ZVString("bench.gpl"), *engine.AccessGTSContainer(),
                                      *engine.AccessSymbolTable(), *engine.AccessPrototypeInitTable()))
    Fail("the scripts did not load");
  GplAI::classState |= GplAI::AI_LOADING;
  engine.AccessGTMContainer()->BuildFromGTSContainer(*engine.AccessGTSContainer());
  int32_t k = 0;
  for (int32_t i = 0; i < kAgents; ++i) {
    GplAgent* agent = engine.MakeAgent(ZVString("Guard"), ZVString());
    for (GplFunction* thread : agent->ThreadValues()) {
      GplTimer& timer = thread->AccessTimer();
      timer.interval = kInterval;
      timer.lastRunTick = StartOf(k++);
      timer.runMode = 2;
    }
  }
  if (k != kAgents * kThreadsPerAgent) Fail("the agents have not three threads each");
  g_CurrentGplInstructionsPerFrame = INT_MAX;  // the built-in executes no frames
  catalog = engine.AccessAgentCatalog();
  return *catalog;
}

// The peer: the same timers in one vector.
struct PlainTimers {
  PlainTimers() : timers(kAgents * kThreadsPerAgent) {
    for (size_t k = 0; k < timers.size(); ++k) {
      timers[k].interval = kInterval;
      timers[k].lastRunTick = StartOf(static_cast<int32_t>(k));
      timers[k].runMode = 2;
    }
  }
  void Tick(uint32_t tick) {
    int32_t maximum = 0, total = 0;
    for (GplTimer& t : timers) {
      if ((t.runMode & ~GplTimer::kSuspended) == 0 || (t.runMode & GplTimer::kSuspended) != 0) continue;
      const uint32_t since = tick - t.lastRunTick;
      if (since < t.interval) continue;
      const int32_t lateness = static_cast<int32_t>(since - t.interval);
      if (lateness > maximum) maximum = lateness;
      total += lateness;
      action(cells, nullptr, nullptr);
      t.lastRunTick = tick;
    }
    benchmark::DoNotOptimize(maximum);
    benchmark::DoNotOptimize(total);
  }
  std::vector<GplTimer> timers;
  GplNativeFunction volatile action = Act;
  GTMArgumentReference cells;
};

// One tick per iteration, each side on its own clock, which goes on from
// run to run (the agents' timers outlive a run).
template <class Ticker>
void Measure(benchmark::State& state, uint32_t& now, Ticker tick) {
  // Warm up one whole interval: every thread runs exactly once.
  gActs = 0;
  for (uint32_t i = 0; i < kInterval; ++i) tick(now++);
  if (gActs != kAgents * kThreadsPerAgent) {
    state.SkipWithError("not every thread ran once per interval");
    return;
  }
  for (auto _ : state) tick(now++);
  state.counters["per_agent"] =
      benchmark::Counter(kAgents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DoCallbacks(benchmark::State& state) {
  static uint32_t now = 1000;
  GplAgentCatalog& catalog = Agents();
  Measure(state, now, [&](uint32_t tick) { catalog.DoCallbacks(tick); });
}

void BM_PlainTimerLoop(benchmark::State& state) {
  static uint32_t now = 1000;
  static PlainTimers plain;
  Measure(state, now, [&](uint32_t tick) { plain.Tick(tick); });
}

BENCHMARK(BM_DoCallbacks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTimerLoop)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"scheduler tick: plain timer loop / DoCallbacks", "BM_DoCallbacks", "BM_PlainTimerLoop", 0.5},
};

}  // namespace
