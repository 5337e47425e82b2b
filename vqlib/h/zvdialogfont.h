#pragma once
// ZVDialogFont: the font reference a dialog or an item embeds: the font
// resource identifier (0 at first, -1 after Unload) and the font, loaded
// from all libraries with one reference (FLoadFontRef), given back when it
// is replaced, unloaded or the holder goes. A failed load is logged once per
// identifier and leaves no font; drawing code accepts a null font. Game
// thread only.

#include <cstdint>

class ZVFont;
class obstream;

class ZVDialogFont {
 public:
  ZVDialogFont() = default;
  ~ZVDialogFont() { Unload(); }
  ZVDialogFont(const ZVDialogFont&) = delete;
  ZVDialogFont& operator=(const ZVDialogFont&) = delete;

  // 0 and -1 release the font (identifier kept) and answer 1. The stored
  // identifier answers without loading: 1 with a font, 0 when its load
  // failed. Otherwise the new font replaces the old one: 1, or 0 with the
  // error log line (the identifier is stored, so it is logged once).
  int32_t Load(uint32_t id);
  void Unload();      // releases the font; identifier -1
  void UnloadData();  // releases the font only
  int32_t Copy(const ZVDialogFont& other) { return Load(other.mID); }
  // Text form: a FONT line unless there is no identifier (0 or -1).
  int32_t SerializeToText(obstream& out) const;

  ZVFont* GetFont() const { return mFont; }
  uint32_t GetID() const { return mID; }

 private:
  ZVFont* mFont = nullptr;
  uint32_t mID = 0;
};
