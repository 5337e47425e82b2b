#pragma once
// Colours of dialogs and their items. A colour word is an RGB colour
// (0x80RRGGBB) or a palette index; COLOR_DEFAULT defers to the levels
// above (parent item, then dialog) and COLOR_INVALID means no colour. A
// value may carry COLOR_DEFAULT together with an RGB colour: it is then
// what resolution answers when no level above has a usable colour.
//
// ZVDialogColorState holds one value per visual state (0 normal,
// 1 highlighted, 2 disabled); ZVDialogColorList maps a colour type (0-15)
// to a state it owns. Every item and every dialog embeds a list. Game
// thread only.

#include <cstdint>

#include "zvattriblist.h"

class obstream;

enum : uint32_t {
  COLOR_RGB = 0x80000000u,
  COLOR_DEFAULT = 0x40000000u,
  COLOR_INVALID = 0x20000000u,
  COLOR_DEFAULT_BLACK = 0xC0000000u,
  RGB_BLACK = 0x80000000u,
  RGB_WHITE = 0x80FFFFFFu,
  RGB_LIGHT_GRAY = 0x805F5F5Fu,
  RGB_GRAY = 0x803F3F3Fu,
  RGB_DARK_GRAY = 0x801F1F1Fu,
};

// Usable: neither COLOR_DEFAULT nor COLOR_INVALID.
inline bool ZVDialogColorUsable(uint32_t c) { return (c & (COLOR_DEFAULT | COLOR_INVALID)) == 0; }

class ZVDialogColorState {
 public:
  static constexpr int32_t kCount = 3;

  // Index 0 gets the value, 1 and 2 COLOR_DEFAULT_BLACK.
  explicit ZVDialogColorState(uint32_t normal = COLOR_DEFAULT_BLACK);
  // Stored in argument order at 0, 2, 1: normal, disabled, highlighted.
  ZVDialogColorState(uint32_t normal, uint32_t disabled, uint32_t highlighted);
  explicit ZVDialogColorState(const uint32_t values[3]);
  // All three COLOR_DEFAULT_BLACK, then the one index (0-2; any other
  // index sets nothing).
  ZVDialogColorState(int32_t index, uint32_t value);

  uint32_t Get(int32_t index) const { return (index >= 0 && index < kCount) ? mValues[index] : COLOR_INVALID; }
  // false (nothing set) outside 0-2.
  bool Set(int32_t index, uint32_t value);
  // Text form: the part line of the keyword with the three values (names
  // where they have one), unless all three carry COLOR_DEFAULT.
  int32_t SerializeToText(obstream& out, int32_t partCode) const;

 private:
  uint32_t mValues[kCount];
};

class ZVDialogColorList {
 public:
  enum COLOR_TYPE : int32_t { kTypeCount = 16 };

  ZVDialogColorList() = default;
  ~ZVDialogColorList();
  ZVDialogColorList(const ZVDialogColorList&) = delete;
  ZVDialogColorList& operator=(const ZVDialogColorList&) = delete;

  // Copies the three values into the type's state, made when absent.
  void Add(int32_t type, const ZVDialogColorState& state);
  // One value of the type's state; a new state gets COLOR_DEFAULT_BLACK in
  // the other two. An index outside 0-2 changes nothing (false): the
  // template readers pass indexes taken from data.
  bool Add(int32_t type, int32_t index, uint32_t value);
  void Remove(int32_t type);
  ZVDialogColorState* Find(int32_t type) const;
  // COLOR_INVALID when the type has no state (or the index is outside 0-2).
  uint32_t Find(int32_t type, int32_t index) const;
  // Adds copies of every state of other; types other lacks stay.
  void Copy(const ZVDialogColorList& other);
  int32_t Count() const { return mStates.Count(); }
  // Text form: the lines of the types with a keyword, in type order.
  int32_t SerializeToText(obstream& out) const;

 private:
  ZVDataList mStates;  // type -> ZVDialogColorState*, owned here
};
