// Texts with inline colour codes through a text box. The input's first six
// bytes choose the box: flags, frame width and height, selection anchor
// and end, and a mode (bit 0: the text is 16-bit, little-endian pairs;
// bit 1: borrow it instead of copying; bit 2: the second font, smaller
// and with a character extra; bits 3-7: the first visible line). The rest is the
// text. It is set, drawn onto a 5-6-5 offport, laid out and queried at
// every line, edited (insertions with codes, deletions, colour ranges) and
// drawn again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "font_writer.h"
#include "gltextbox.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfontstate.h"
#include "zvlibmanager.h"
#include "zvoffport.h"

namespace {

struct World {
  World() {
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVFontState::InitManager(32, 32, 1);
    plain = ZVTestMakeFont(ZVTestPatternFontLayout(5, 6, 2));
    spaced = ZVTestMakeFont(ZVTestPatternFontLayout(3, 4, 3, 2));
    surface = new ZVOffport(96, 64, 3);
  }
  ZVFontPixelmap* plain = nullptr;
  ZVFontPixelmap* spaced = nullptr;
  ZVOffport* surface = nullptr;
};

World& TheWorld() {
  static World* w = [] {
    auto* world = new World;
    std::atexit([] {
      World& w = TheWorld();
      delete w.surface;
      w.plain->Release();
      w.spaced->Release();
      ZVFontState::ShutdownManager();
      ZVLibManager::SetInstance(nullptr);
      ZVBlitter_Shutdown();
    });
    return world;
  }();
  return *w;
}

void Query(GLTextBox& box) {
  const int32_t lines = box.GetLineCount();
  int32_t w = 0, h = 0;
  box.GetPixelDimensions(&w, &h);
  const ZVLRect& f = box.GetRect();
  for (int32_t line = 0; line <= lines; ++line) {
    const int32_t start = box.PointToLine(line);
    int32_t count = 0, width = 0, next = 0;
    box.CalcLineInfo(start, -1, 1, &count, &width, &next);
    int32_t x = 0, y = 0;
    box.FindCharPos(start + count, &x, &y);
    int32_t index = 0;
    box.FindCharAtXY(f.left + x, f.top + y, &index);
    if (index < 0 || index > box.GetTextCharCount()) __builtin_trap();
    box.SkipWS(start + count);
  }
  int32_t index = 0;
  box.FindChar('e', &index, false, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > (1u << 13)) return 0;
  World& world = TheWorld();
  const uint8_t mode = data[5];
  const bool wide = mode & 1, borrow = mode & 2;
  std::string narrow;
  std::vector<uint16_t> units;
  for (size_t i = 6; i < size; ++i) narrow.push_back(static_cast<char>(data[i]));
  for (size_t i = 6; i + 1 < size; i += 2) units.push_back(static_cast<uint16_t>(data[i] | data[i + 1] << 8));
  units.push_back(0);

  GLTextBox box;
  box.SetFont(mode & 4 ? static_cast<ZVFont*>(world.spaced) : world.plain);
  box.SetFlags(data[0] & 0x7F);
  box.SetRect(ZVLRect{3, 2, 3 + data[1], 2 + data[2] / 2});
  box.SetSelection(data[3], data[4]);
  box.SetViewStartLine(mode >> 3);
  ZVString wideText(units.data());
  if (wide) {
    if (borrow) {
      box.SetTextPtr(units.data());
    } else {
      box.SetText(&wideText);
    }
  } else if (borrow) {
    box.SetTextPtr(narrow.c_str());
  } else {
    box.SetText(narrow.c_str());
  }
  const int32_t drawn = box.Draw(0, 0, world.surface);
  if (drawn < 0 || drawn > box.GetTextCharCount()) __builtin_trap();
  Query(box);

  GLTextBox copy(box);
  copy.SetFont(world.plain);
  copy.InsertText("x\x01" "00ff00y\x02" "zz", data[3], 4);
  copy.SetForeColor(0x80123456u, data[4] % 7, data[3] % 11);
  copy.SetBackColor(0x80654321u, -1, -1);
  copy.SetSelection(data[4], data[3]);
  copy.DeleteTextAtSelection(data[0] & 1);
  copy.DeleteTextAtSelection(!(data[0] & 1));
  copy.SetFlags(copy.GetFlags() ^ GLTextBox::kShowSelection);
  copy.Draw(-5, 7, world.surface);
  Query(copy);
  return 0;
}
