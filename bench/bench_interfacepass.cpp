// The interface pass's screen composition (InterfaceController::ProcessCycle
// while playing) with the whole 640 × 480 5-6-5 screen dirty every pass:
// the main frame and the dialogs over it all, then the play picture copied
// to the screen. Beside memcpy of the same 614,400 bytes; both leave the
// screen equal to the play picture, checked before timing.
//
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// so the pairs interleave.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchframecopy.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "interfacecontroller.h"
#include "ratio.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdialogmanager.h"
#include "zvoffport.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 2;

// The play picture as the pass finds it: a pattern the copy must carry.
void PaintPattern(ZVOffport* port) {
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint16_t c = static_cast<uint16_t>(x * 31 + y * 17);
      std::memcpy(port->GetSurfacePtr(x, y), &c, 2);
    }
}

// The engine and a game controller in the playing state, once for the
// program.
struct Scene {
  Scene() {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    play = new ZVOffport(kWidth, kHeight, 3);
    screen = new ZVOffport(kWidth, kHeight, 3);
    gPlayOffport = play, gPlayWidth = kWidth, gPlayHeight = kHeight;
    gpPrimaryOffport = screen;
    iface = new GE_Interface;
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    GameController* game = GameController::Instance();
    for (auto request :
         {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING, GameController::STATE_PLAYING}) {
      game->SetGameState(request);
      game->EnterPendingState();
    }
    game->GetInterfaceController()->StartGame();
    PaintPattern(play);
    frame.assign(kFrameBytes, 0);
    for (int32_t y = 0; y < kHeight; ++y)
      std::memcpy(frame.data() + static_cast<size_t>(y) * kWidth * 2, play->GetSurfacePtr(0, y),
                  static_cast<size_t>(kWidth) * 2);
    frameCopy.assign(kFrameBytes, 0);
    // Both sides must leave the play picture on their target before either
    // is timed.
    Pass();
    std::memcpy(frameCopy.data(), frame.data(), frame.size());
    for (int32_t y = 0; y < kHeight; ++y) {
      const uint8_t* row = frameCopy.data() + static_cast<size_t>(y) * kWidth * 2;
      if (std::memcmp(screen->GetSurfacePtr(0, y), row, static_cast<size_t>(kWidth) * 2) != 0) std::abort();
    }
  }
  void Pass() {
    iface->Invalidate(nullptr, 0);
    GameController::Instance()->GetInterfaceController()->ProcessCycle();
  }
  ZVOffport* play = nullptr;
  ZVOffport* screen = nullptr;
  GE_Interface* iface = nullptr;
  std::vector<uint8_t> frame, frameCopy;
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept to the end: the engine's globals point into it
  return *scene;
}

void BM_InterfacePass_FullScreen(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) s.Pass();
  benchmark::DoNotOptimize(s.screen->GetSurfacePtr(0, 0));
}

void BM_Peer_memcpy_Frame(benchmark::State& state) {
  Scene& s = TheScene();
  BenchCopyFrame(state, s.frame, s.frameCopy);
}

}  // namespace

BENCHMARK(BM_InterfacePass_FullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memcpy_Frame)->Unit(benchmark::kMicrosecond);

namespace {
// Composing a fully dirty screen within twice the time of copying it.
const BenchRatio kRows[] = {
    {"full-screen interface pass vs memcpy of a frame", "BM_InterfacePass_FullScreen", "BM_Peer_memcpy_Frame", 0.5},
};
}  // namespace
