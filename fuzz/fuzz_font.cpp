// "FONT" resources come from library files. The input is one "FONT"
// resource (ID 1, either form) in a library; what the translator loads is
// measured and every glyph it holds (its ranges, the undefined glyph and
// the space) drawn onto 5-6-5 and 8-bit offports, with and without a
// shadow, background and a few pens at the edges. A font that loads is
// written in form 1, and reading that back must write the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <sstream>
#include <string>

#include "fuzz_home.h"
#include "bstream.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfilesystem.h"
#include "zvfont.h"
#include "zvfontstate.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvoffport.h"

namespace {

const uint32_t kFONT = ZVMakeID("FONT");

ZVOffport*& Surface16() {
  static ZVOffport* s = nullptr;
  return s;
}

ZVOffport*& Surface8() {
  static ZVOffport* s = nullptr;
  return s;
}

void TearDown() {
  ZVFontState::ShutdownManager();
  ZVLibManager::SetInstance(nullptr);
  delete Surface16();
  delete Surface8();
  ZVBlitter_Shutdown();
}

void SetUpOnce() {
  if (!FuzzMakeHome("fuzz_font")) return;
  glUsePixFormat = 3;
  glUsePixDepth = 16;
  ZVBlitter_Init(0, 0);
  ZVLibManager_InitCommonProcessing();
  ZVFontState::InitManager(128, 128, 1);
  Surface16() = new ZVOffport(64, 48, 3);
  Surface8() = new ZVOffport(40, 30, 1);
  std::atexit(TearDown);
}

std::string Written(const ZVFontPixelmap& font) {
  std::ostringstream text;
  obstream out(text);
  if (font.Serialize(out) != 0) __builtin_trap();
  return text.str();
}

void DrawAll(ZVFontState& state, ZVFontPixelmap& font, ZVOffport* surface) {
  const int32_t pens[][2] = {{4, 20}, {-3, 2}, {surface->GetWidth() - 2, surface->GetHeight() + 1}};
  for (const auto& pen : pens) {
    state.SetPen(pen[0], pen[1]);
    state.DrawChar(' ', surface);
    state.DrawChar(0xFFFF, surface);  // a code no range holds: the undefined glyph
    for (int32_t i = 0; i < font.GetRangeCount(); ++i) {
      const ZVFontRange* r = font.GetRange(i);
      for (uint32_t c = r->first; c <= r->last; ++c) {
        state.DrawChar(static_cast<uint16_t>(c), surface);
        ZVLRect bounds;
        state.CharBounds(static_cast<uint16_t>(c), &bounds);
        state.CharWidth(static_cast<uint16_t>(c));
        if (state.GetPenX() > surface->GetWidth()) state.SetPen(pen[0], pen[1]);
      }
    }
  }
}

void Exercise(ZVFontPixelmap& font) {
  ZVFontState state(&font, 0);
  const struct {
    bool shadow;
    int32_t dx, dy;
    uint32_t fore, back;
    int32_t effect;
  } passes[] = {{false, 1, 1, 0x80FFFFFFu, 255, -1},
                {true, 2, 1, 0x80FFFFFFu, 255, 1},
                {true, -2, -5, 7, 0x80102030u, 0},
                {false, 0, 0, 0x80FF0000u, 3, 9}};
  for (const auto& p : passes) {
    state.SetShadow(p.shadow);
    state.SetShadowDelta(p.dx, p.dy);
    state.SetForeColor(p.fore);
    state.SetBackColor(p.back);
    state.SetDrawEffect(p.effect);
    DrawAll(state, font, Surface16());
  }
  DrawAll(state, font, Surface8());
  ZVLRect bounds;
  state.StringBounds("Ag q", &bounds);
  state.StringWidth("Ag q");

  // Written in form 1 and read back: the same bytes again. (The name is
  // left out: an 8-bit name starting with FF FE reads back as 16-bit text,
  // which is the string form's rule, not the font's.)
  font.SetName("");
  const std::string first = Written(font);
  ZVMemReadBuf buffer(first.data(), first.size());
  std::istream is(&buffer);
  ibstream in(is);
  ZVFontPixelmap back;
  if (back.Unserialize(in) != 0 || Written(back) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  SetUpOnce();
  ZVLibBuilder b;
  b.AddEntry(kFONT, 1, "fuzz", data, size);
  if (b.WriteFile("font.vrk") != 0) return 0;
  ZVLibManager* m = ZVLibManager::Instance();
  ZVLibHeader* lib = m->AddLibrary("font.vrk");
  if (!lib) return 0;
  if (ZVFont* font = FLoadFontRef(lib, 1)) {
    if (font->GetKind() != ZVFont::kPixelmap) __builtin_trap();
    Exercise(*static_cast<ZVFontPixelmap*>(font));
    FDisposeFontRef(font);
  }
  m->RemoveLibrary(lib);
  return 0;
}
