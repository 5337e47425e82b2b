// Text drawing beside blitting the same glyph cells directly.
//
// 2 KB of words (lower-case words of 1 to 9 letters, single spaces, a few
// commas and full stops) in a text box whose frame is 300 pixels wide and
// tall enough for all of it, drawn onto a 640 × 480 5-6-5 offport with a
// pixel-map font of 10-row cells 6 pixels apart (the pattern font of the
// test fixtures: 5 image columns, glyphs of many set pixels) in an RGB
// foreground over no background. One pass lays the text out (line
// breaking, widths through the font state) and draws every glyph: each is
// rendered from the font's 1-bit strike into the glyph buffer and blitted
// with the 8-to-16-bit transparent blitter.
//
// The peer blits the same glyph cells, rendered into 8-bit cells once
// beforehand, at the same places with the same blitter (BTCopy816) and the
// same colours: the layout and the rendering are what the text box adds.
// Goal: within 2×.
//
// Also reported: GetLineCount of 64 KB of the same kind of text in the same
// frame (layout alone).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "font_writer.h"
#include "ratio.h"
#include "gltextbox.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvblitters.h"
#include "zvfontstate.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvpalette.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrameWidth = 300;
constexpr int kGlyphColumns = 5, kAscent = 8, kDescent = 2, kAdvance = kGlyphColumns + 1;
constexpr uint32_t kForeground = 0x80F0E0D0u;

std::string Words(size_t bytes, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < bytes) {
    const int letters = 1 + static_cast<int>(rng() % 9);
    for (int i = 0; i < letters; ++i) text.push_back(static_cast<char>('a' + rng() % 26));
    const uint32_t mark = rng() % 12;
    if (mark == 0) text.push_back(',');
    if (mark == 1) text.push_back('.');
    text.push_back(' ');
  }
  text.resize(bytes);
  return text;
}

struct Cell {
  const uint8_t* pixels;
  int32_t x, y;
};

struct Scene {
  Scene() : screen(kWidth, kHeight, 3) {
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVFontState::InitManager(32, 32, 1);
    const ZVTestFontLayout layout = ZVTestPatternFontLayout(kGlyphColumns, kAscent, kDescent);
    font = ZVTestMakeFont(layout);
    text = Words(2048, 7);
    box.SetFont(font);
    box.SetText(text.c_str());
    box.SetRect(ZVLRect{20, 10, 20 + kFrameWidth, kHeight - 10});
    box.SetDefaultForeColor(kForeground);
    if (box.Draw(0, 0, &screen) != static_cast<int32_t>(text.size())) std::abort();  // all of it fits
    big.SetFont(font);
    const std::string long64 = Words(64 * 1024, 8);
    big.SetText(long64.c_str());
    big.SetRect(box.GetRect());

    // The peer's cells: each glyph rendered once, index 0 for set pixels
    // and 255 (transparent) for the others, as the glyph buffer holds them.
    for (const ZVTestGlyph& g : layout.glyphs) {
      std::vector<uint8_t>& cell = cells[g.code];
      cell.assign(static_cast<size_t>(kAdvance * (kAscent + kDescent)), 255);
      for (size_t y = 0; y < g.rows.size(); ++y)
        for (size_t x = 0; x < g.rows[y].size(); ++x)
          if (g.rows[y][x] == '#') cell[y * kAdvance + x] = 0;
    }
    palette.SetRGB(0, 0xF0, 0xE0, 0xD0);
    palette.CollapseToPixFormat(3);
    // The places the text box drew them: its own layout, line by line.
    const ZVLRect& f = box.GetRect();
    int32_t start = 0, baseline = f.top + kAscent;
    while (box.GetChar(start) != 0) {
      int32_t count = 0, width = 0, next = 0;
      box.CalcLineInfo(start, kFrameWidth, -1, &count, &width, &next);
      int32_t pen = f.left;
      for (int32_t k = 0; k < count; ++k) {
        const uint16_t c = box.GetChar(start + k);
        places.push_back({cells[c].data(), pen, baseline - kAscent});
        pen += c == ' ' ? kAdvance - 1 : kAdvance;
      }
      start = box.SkipWS(next);
      baseline += kAscent + kDescent;
    }
  }
  ~Scene() {
    font->Release();
    ZVFontState::ShutdownManager();
    ZVLibManager::SetInstance(nullptr);
    ZVBlitter_Shutdown();
  }

  ZVOffport screen;
  ZVFontPixelmap* font = nullptr;
  std::string text;
  GLTextBox box;
  GLTextBox big;
  std::vector<uint8_t> cells[128];
  ZVPalette palette;
  std::vector<Cell> places;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_TextBox_Draw_2KB(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.box.Draw(0, 0, &s.screen));
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(s.places.size()) + " glyphs");
}

void BM_Peer_BTCopy816_SameCells(benchmark::State& state) {
  Scene& s = TheScene();
  const uint16_t* colours = s.palette.GetColorArray();
  const int32_t rowBytes = s.screen.GetRowbytes();
  for (auto _ : state) {
    for (const Cell& c : s.places)
      BTCopy816(c.pixels, kAscent + kDescent, kAdvance, 0, colours, s.screen.GetSurfacePtr(c.x, c.y), rowBytes);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(s.places.size()) + " glyphs");
}

void BM_TextBox_GetLineCount_64KB(benchmark::State& state) {
  Scene& s = TheScene();
  int32_t lines = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lines = s.big.GetLineCount());
  state.SetLabel(std::to_string(lines) + " lines");
}

}  // namespace

BENCHMARK(BM_TextBox_Draw_2KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_BTCopy816_SameCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextBox_GetLineCount_64KB)->Unit(benchmark::kMicrosecond);

namespace {
// Within 2×: the peer's time over ours at least 0.5.
const BenchRatio kRows[] = {
    {"text box 2 KB vs its glyph cells blitted", "BM_TextBox_Draw_2KB", "BM_Peer_BTCopy816_SameCells", 0.5},
};
}  // namespace
