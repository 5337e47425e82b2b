#pragma once
// ZVDialogHotKey: the keys that activate a dialog item, per keyboard
// language (0 "KEY_USA" ... 12 "KEY_PORTUGUESE"). A key value has the key
// code in its low 16 bits (characters upper-cased, special keys 0xE000 to
// 0xE01E as the input queue gives them, zvevents.h) and the input queue's
// modifier bits shifted into the high 16 bits. Keys are normalised as they
// are added; matching takes the first key of the current language
// (gZVDialogCurrentLanguage, zvdialogmanager.h). The key list of a
// language exists once a key was added for it, holds each value once, in
// the order added. The object owns its map and lists. Game thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ZVString;
class ibstream;
class obstream;

// Modifiers as stored in a key value.
enum : uint32_t {
  ZVHOTKEY_MLEFT = 0x10000u,
  ZVHOTKEY_MRIGHT = 0x20000u,
  ZVHOTKEY_SHIFT = 0x40000u,
  ZVHOTKEY_CONTROL = 0x80000u,
  ZVHOTKEY_MCENTER = 0x100000u,
  ZVHOTKEY_ALT = 0x40000000u,
};

// The old code of a function or cursor key (0x8000-0x801E) for its new code
// (first pair of the table wins); any other value unchanged.
uint32_t ZVDialogHotKey_TranslateFuctionKeysToOld(uint32_t key);

class ZVDialogHotKey {
 public:
  ZVDialogHotKey() { _CreateHotKeyMap(); }
  ~ZVDialogHotKey() = default;
  ZVDialogHotKey(const ZVDialogHotKey&) = delete;
  ZVDialogHotKey& operator=(const ZVDialogHotKey&) = delete;

  // Normalises and stores one key: an old code becomes its new code (not
  // for the Asian languages 6-9), a code below 256 is upper-cased. Always 1.
  int32_t Add(uint32_t key, uint32_t language);
  // The first key of the current language, or of the given one; 0 when it
  // has none.
  uint32_t GetKey() const;
  uint32_t GetKey(uint32_t language) const;
  void GetKeyAsChar(uint16_t* out) const { *out = static_cast<uint16_t>(GetKey() & 0xFFFF); }
  // Whether the pressed key value is this item's key. A character key
  // without SHIFT matches with or without SHIFT; other modifiers agree.
  bool IsMatch(uint32_t pressed) const;
  // The key as the user reads it: the manager's key strings for "CTRL",
  // "SHFT", "ALT " and the key code, joined by its "MSEP" string. Empty
  // when nothing applies.
  void GetDisplayString(ZVString* out) const;

  // Text form. Reading takes the rest of the current line: one key, then
  // modifier names up to the line end; 1 when a key was added. Writing
  // gives one KEY (or KEY_<language>) line per key.
  int32_t UnserializeFromText(ibstream& in, uint32_t language);
  int32_t SerializeToText(obstream& out) const;

  const std::vector<uint32_t>* _GetKeyList(uint32_t language) const;
  std::vector<uint32_t>* _GetOrCreateKeyList(uint32_t language);

 private:
  void _CreateHotKeyMap();

  std::unique_ptr<std::map<uint32_t, std::vector<uint32_t>>> mMap;
};
