#include "zvdialogfont.h"

#include "zverror.h"
#include "zvfont.h"

int32_t ZVDialogFont::Load(uint32_t id) {
  if (id == 0 || id == 0xFFFFFFFFu) {
    UnloadData();
    return 1;
  }
  // A failed identifier stays stored with no font: asked again it answers
  // what it has (no font, 0) instead of claiming success.
  if (id == mID) return mFont ? 1 : 0;
  ZVFont* font = FLoadFontRef(nullptr, id);
  FDisposeFontRef(mFont);
  mFont = font;
  mID = id;
  if (font) return 1;
  WriteErrLog("Unable to load ZVDialog item font, %c%c%c%c\n", static_cast<char>(id & 0xFF),
              static_cast<char>((id >> 8) & 0xFF), static_cast<char>((id >> 16) & 0xFF),
              static_cast<char>((id >> 24) & 0xFF));
  return 0;
}

void ZVDialogFont::Unload() {
  UnloadData();
  mID = 0xFFFFFFFFu;
}

void ZVDialogFont::UnloadData() {
  FDisposeFontRef(mFont);
  mFont = nullptr;
}
