// The engine's frame update (GE_ZVDialogManager::Update): 5 dialogs of 40
// buttons each, 20 dirty rectangles and the software cursor on 640 × 480
// 5-6-5 memory surfaces (play and screen), in time per update, beside
// memcpy of a whole 640 × 480 × 2 frame. The copy step alone
// (GEInterface_CopyToPrimary over the rectangles the update list holds)
// runs beside memcpy of the same rows of the same rectangles.
//
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// so the pairs interleave.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "benchframecopy.h"
#include "benchhome.h"
#include "ge_cursor.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "ratio.h"
#include "tile_writer.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvclock.h"
#include "zvcursor.h"
#include "zvdialog.h"
#include "zvdialogbutton.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfilesystem.h"
#include "zvfontstate.h"
#include "zvimage.h"
#include "zvimagebuilder.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvoffport.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kDialogs = 5, kItems = 40, kRects = 20;

std::string CursorTile() { return ZVTestTileBytes(ZVTestSolid565(16, 16, 0x3C3C)); }

// The engine as the game sets it up, once for the program.
struct Scene {
  Scene() : play(kWidth, kHeight, 3), screen(kWidth, kHeight, 3) {
    if (chdir(folder.Path().c_str()) != 0) std::abort();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVFontState::InitManager(16, 16, 1);
    using B = ZVImageBuilder;
    B image;
    image.Set(ZVCursor::kDefaultImageSet).Subset().Frame({B::Sprite(1)});
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("TILE"), 1, "arrow", CursorTile());
    lib.AddEntry(ZVMakeID("IMAG"), ZVMakeID("CUR1"), "arrow", image.ToBytes());
    if (lib.WriteFile("cursor.vrk") != 0 || !ZVLibManager::Instance()->AddLibrary("cursor.vrk")) std::abort();
    gpMainArrowCursorImg = ZVImage::Load(nullptr, ZVMakeID("CUR1"));
    if (!gpMainArrowCursorImg) std::abort();

    gPlayOffport = &play, gPlayWidth = kWidth, gPlayHeight = kHeight;
    gpPrimaryOffport = &screen;
    ZVMilliTick_SetTestTime(1000);
    input.x = 300, input.y = 200;
    ZVInput_SetTestState(&input);
    GE_Cursor::Instance();
    iface = new GE_Interface;
    GE_Cursor::Instance()->SetGameCursor();

    // Dialogs of 8 × 5 buttons, 24 × 16 each, overlapping a little.
    ZVDialogManager* m = ZVDialogManager::Instance();
    for (int32_t d = 0; d < kDialogs; ++d) {
      const int32_t x0 = 20 + d * 110, y0 = 30 + d * 80;
      auto* dialog = new ZVDialog(x0, y0, 5 * 20 + 8, 8 * 28 + 8, 0, FRAME_PLAIN, 0, nullptr);
      for (int32_t i = 0; i < kItems; ++i) {
        auto* item = new ZVDialogButtonItem;
        const ZVLRect r{4 + (i % 8) * 28, 4 + (i / 8) * 20, 4 + (i % 8) * 28 + 24, 4 + (i / 8) * 20 + 16};
        item->_SetRect(&r);
        dialog->AddItem(item, nullptr);
      }
      m->Add(dialog);
    }
    std::mt19937 rng(20);
    for (int32_t i = 0; i < kRects; ++i) {
      const int32_t x = static_cast<int32_t>(rng() % 600), y = static_cast<int32_t>(rng() % 440);
      rects.push_back({x, y, x + 16 + static_cast<int32_t>(rng() % 48), y + 16 + static_cast<int32_t>(rng() % 48)});
    }
    // The rectangles as the update list keeps them (merged and clipped),
    // for the copy benchmarks.
    URectList* list = m->GetUpdateRectList();
    list->ClearAll();
    for (const ZVLRect& r : rects) list->Add(&r, 0);
    for (int32_t i = 0; i < list->GetCount(0); ++i) stored.push_back(*list->GetRect(i, 0));
    list->ClearAll();
    frame.assign(static_cast<size_t>(kWidth) * kHeight * 2, 0);
    frameCopy.assign(frame.size(), 0);
  }
  ZVOffport play, screen;
  BenchHome folder{"bench_interface"};
  ZVInputTestState input;
  GE_Interface* iface = nullptr;
  std::vector<ZVLRect> rects, stored;
  std::vector<uint8_t> frame, frameCopy;
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept to the end: the engine's globals point into it
  return *scene;
}

void BM_GEUpdate_5Dialogs40Items_20Rects(benchmark::State& state) {
  Scene& s = TheScene();
  ZVDialogManager* m = ZVDialogManager::Instance();
  int32_t step = 0;
  for (auto _ : state) {
    for (const ZVLRect& r : s.rects) s.iface->Invalidate(&r, 0);
    // The mouse moves every frame, as it does while the player plays.
    s.input.x = 300 + (step & 15), s.input.y = 200 + (step & 7);
    ++step;
    m->Update();
  }
  benchmark::DoNotOptimize(s.screen.GetSurfacePtr());
}

void BM_CopyToPrimary_20Rects(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state)
    for (const ZVLRect& r : s.stored) GEInterface_CopyToPrimary(&s.play, &r, &r, 0, &r);
  benchmark::DoNotOptimize(s.screen.GetSurfacePtr());
}

void BM_Peer_memcpy_20Rects(benchmark::State& state) {
  Scene& s = TheScene();
  const size_t pitch = static_cast<size_t>(kWidth) * 2;
  for (auto _ : state) {
    for (const ZVLRect& r : s.stored) {
      const size_t bytes = static_cast<size_t>(r.right - r.left) * 2;
      for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * pitch + static_cast<size_t>(r.left) * 2;
        std::memcpy(s.frameCopy.data() + at, s.frame.data() + at, bytes);
      }
    }
    benchmark::ClobberMemory();
  }
}

void BM_Peer_memcpy_Frame(benchmark::State& state) {
  Scene& s = TheScene();
  BenchCopyFrame(state, s.frame, s.frameCopy);
}

}  // namespace

BENCHMARK(BM_GEUpdate_5Dialogs40Items_20Rects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_memcpy_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyToPrimary_20Rects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memcpy_20Rects)->Unit(benchmark::kMicrosecond);

namespace {
// The copy at least 80 % of memcpy's speed over the same bytes; the whole
// update has an absolute goal (under 0.5 ms), shown beside a frame copy.
const BenchRatio kRows[] = {
    {"copy of the changed rectangles vs memcpy of them", "BM_CopyToPrimary_20Rects", "BM_Peer_memcpy_20Rects", 0.8},
    {"whole update vs memcpy of a frame", "BM_GEUpdate_5Dialogs40Items_20Rects", "BM_Peer_memcpy_Frame", 0},
};
}  // namespace
