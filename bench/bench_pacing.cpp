// The end of a game frame while the game waits for the frame's time to be
// up: GSMessageManager::EndFrame, which serves the interface a pass every
// 10 ms and sleeps between, beside the same wait spun as a loop of passes
// until the time is up (the peer). The frame lasts 20 ms; an interface
// pass does the work of a quiet pass, a copy of a 64 KiB dirty strip. Both
// are timed on CPU time, so the ratio row is the spinning loop's CPU over
// the paced one's, goal at least 5 (the game's loop under a fifth of the
// core it burnt).
//
// Before anything is timed, both ways are seen to end the frame no sooner
// than its time and to serve the interface at least once every 10 ms.
//
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// for the medians.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "benchhome.h"
#include "gamecontroller.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"
#include "messagemanager.h"
#include "ratio.h"
#include "zvclock.h"

namespace {

constexpr uint32_t kFrameMs = 20;
constexpr size_t kStripBytes = 64 << 10;

// The game's controller with a quiet interface pass, and the message
// manager ready for a single-player game.
struct World {
  World() : home("bench_pacing"), from(kStripBytes, 0x5A), to(kStripBytes) {
    GameController::SetInstance(new GameController);
    GameController::Instance()->SetInterfacePass([this] {
      std::memcpy(to.data(), from.data(), kStripBytes);
      benchmark::DoNotOptimize(to.data());
      ++passes;
    });
    GSNetworkData::ResetInstance();
    manager = GSMessageManager::Instance();
    InitMessageManagerInstance(manager);
    manager->InitMessageManager();
    manager->SetTimePerFrame(kFrameMs);
  }
  BenchHome home;
  std::vector<uint8_t> from, to;
  GSMessageManager* manager = nullptr;
  int64_t passes = 0;
};

World& TheWorld() {
  static World world;
  return world;
}

void PacedFrame(World& w) { w.manager->EndFrame(true, 0); }

// The wait as a loop of passes until the time is up.
void SpinningFrame(World&) {
  const uint32_t start = ZVMilliTick();
  GameController* controller = GameController::Instance();
  while (ZVMilliTick() - start < kFrameMs) controller->ProcessInterface();
}

// A frame lasts its time and serves the interface at least every 10 ms.
bool ServesTheFrame(void (*frame)(World&)) {
  World& w = TheWorld();
  const int64_t passesBefore = w.passes;
  const uint32_t start = ZVMilliTick();
  frame(w);
  const uint32_t lasted = ZVMilliTick() - start;
  return lasted >= kFrameMs && w.passes - passesBefore >= kFrameMs / kZVPaceEveryMs;
}

void Run(benchmark::State& state, void (*frame)(World&)) {
  if (!ServesTheFrame(&PacedFrame) || !ServesTheFrame(&SpinningFrame)) {
    state.SkipWithError("a frame ended early or left the interface unserved");
    return;
  }
  World& w = TheWorld();
  const int64_t passesBefore = w.passes;
  for (auto _ : state) frame(w);
  state.counters["passes/frame"] =
      static_cast<double>(w.passes - passesBefore) / static_cast<double>(state.iterations());
}

void BM_PacedFrameWait(benchmark::State& state) { Run(state, &PacedFrame); }
void BM_SpinningFrameWait(benchmark::State& state) { Run(state, &SpinningFrame); }

// A frame takes its 20 ms of wall time whatever its CPU: a fixed count of
// frames (a second's worth) rather than one found from the CPU time.
BENCHMARK(BM_PacedFrameWait)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SpinningFrameWait)->Unit(benchmark::kMillisecond)->Iterations(50);

const BenchRatio kRows[] = {
    {"20 ms frame wait: spinning CPU / paced CPU", "BM_PacedFrameWait", "BM_SpinningFrameWait", 5},
};

}  // namespace
