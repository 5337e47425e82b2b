// The draw pass of the game's dialog views: DrawViews then DrawModalViews
// for each of 10 dirty rectangles on a 640 × 480 5-6-5 play surface, with a
// panel and a modal view open (everything behind the modal view darkened),
// beside memcpy of the same rows of the same rectangles. Before timing, the
// drawing is checked to touch exactly the rectangles' pixels.
//
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// so the pairs interleave.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "benchhome.h"
#include "dclip.h"
#include "dialogview.h"
#include "dialogviewmanager.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "ratio.h"
#include "smnu_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdialog.h"
#include "zvdialogmanager.h"
#include "zvfontstate.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kRects = 10;
constexpr uint16_t kGround = 0x7BEF;

constexpr uint32_t kPanel = ZVMakeID("KQb1"), kModal = ZVMakeID("KQb2");

// A dialog of 6 × 4 leave buttons, 40 × 20 each.
std::string Template(int32_t x, int32_t y) {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(x, y, 6 * 48 + 8, 4 * 28 + 8).Part(SMNU_STYLE, {0});
  for (int32_t i = 0; i < 24; ++i)
    w.Record(0).Rect(4 + (i % 6) * 48, 4 + (i / 6) * 28, 40, 20).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {5000 + i});
  return w.ToBytes();
}

struct Scene {
  Scene() : play(kWidth, kHeight, 3) {
    if (chdir(folder.Path().c_str()) != 0) std::abort();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVFontState::InitManager(16, 16, 1);
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("SMNU"), kPanel, "panel", Template(40, 40));
    lib.AddEntry(ZVMakeID("SMNU"), kModal, "modal", Template(200, 180));
    if (lib.WriteFile("views.vrk") != 0 || !ZVLibManager::Instance()->AddLibrary("views.vrk")) std::abort();
    gPlayOffport = &play, gPlayWidth = kWidth, gPlayHeight = kHeight;
    iface = new GE_Interface;
    if (!ZVOffportManager::Push(&play)) std::abort();

    DialogViewManager* views = DialogViewManager::Instance();
    views->CreateView(kPanel, DialogViewManager::CREATE_VIEW_NORMAL);
    // The modal view's face in a colour of its own: its pixels must differ
    // from the ground to show up in the check.
    views->CreateView(kModal, DialogViewManager::CREATE_VIEW_MODAL)->ZVDialog_Linux()->ColorList().Add(0, 0, 0xF81F);
    std::mt19937 rng(105);
    for (int32_t i = 0; i < kRects; ++i) {
      const int32_t x = static_cast<int32_t>(rng() % 560), y = static_cast<int32_t>(rng() % 400);
      rects.push_back({x, y, x + 20 + static_cast<int32_t>(rng() % 60), y + 20 + static_cast<int32_t>(rng() % 60)});
    }
    CheckDrawing();
  }

  void Fill() {
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) std::memcpy(play.GetSurfacePtr(x, y), &kGround, 2);
  }
  void DrawPass() {
    DialogViewManager* views = DialogViewManager::Instance();
    PushDClip();
    for (const ZVLRect& r : rects) {
      SetDClip(&r);
      views->DrawViews();
      views->DrawModalViews(r);
    }
    PopDClip();
  }
  // The drawing must touch exactly the rectangles' pixels (all of them:
  // what is not the modal view is darkened), as the copy does.
  void CheckDrawing() {
    Fill();
    DrawPass();
    auto inside = [this](int32_t x, int32_t y) {
      for (const ZVLRect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
      return false;
    };
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        uint16_t pixel = 0;
        std::memcpy(&pixel, play.GetSurfacePtr(x, y), 2);
        if ((pixel != kGround) != inside(x, y)) std::abort();
      }
    from.assign(static_cast<size_t>(kWidth) * kHeight * 2, 1);
    to.assign(from.size(), 0);
  }
  void CopyRects() {
    for (const ZVLRect& r : rects) {
      const size_t row = static_cast<size_t>(r.right - r.left) * 2;
      for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = (static_cast<size_t>(y) * kWidth + r.left) * 2;
        std::memcpy(to.data() + at, from.data() + at, row);
      }
    }
  }

  BenchHome folder{"bench_gameinterface"};
  ZVOffport play;
  GE_Interface* iface = nullptr;
  std::vector<ZVLRect> rects;
  std::vector<uint8_t> from, to;
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept to the end: the engine's globals point into it
  return *scene;
}

void BM_DrawViews_10Rects(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) s.DrawPass();
  benchmark::DoNotOptimize(s.play.GetSurfacePtr(0, 0));
}

void BM_Peer_memcpy_10Rects(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.CopyRects();
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_DrawViews_10Rects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memcpy_10Rects)->Unit(benchmark::kMicrosecond);

namespace {
const BenchRatio kRows[] = {
    {"dialog views drawn into 10 rectangles vs memcpy of their rows", "BM_DrawViews_10Rects",
     "BM_Peer_memcpy_10Rects", 0.2},
};
}  // namespace
