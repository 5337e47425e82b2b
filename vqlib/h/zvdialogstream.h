#pragma once
// ZVDialogStream: a cursor over the words of a binary dialog template
// ("SMNU": records of a type word, parts and -1, ended by -1; words are
// 32-bit little-endian). The stream owns a copy of the words, so every
// read is checked against their count.
//
// Two sources, two ways of failing:
//  - stored templates (FromBytes) are outside data: a structural fault
//    logs its message once, marks the stream failed and from then on every
//    read answers -1, so the readers unwind; callers check Failed();
//  - templates the program builds in memory (the word constructor) are the
//    program's own: a fault stops the program (fatal).
// PTEXT and PZVSTRTEXT operands of in-memory templates are indices into
// the stream's text table (AddText), never addresses; in stored templates
// they are faults.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zvstring.h"

class ZVDialogStream {
 public:
  // An in-memory template built by the program (faults are fatal).
  explicit ZVDialogStream(std::vector<int32_t> words);
  // A stored template read from a resource (faults are logged).
  static ZVDialogStream FromBytes(const void* bytes, size_t size);

  void Reset() { mPos = 0; }
  // The word at the current position; -1 past the end (a fault) or once
  // the stream failed.
  int32_t Peek();
  // Peek, then step past the word.
  int32_t Next();
  // Skips the part at the current position; recordType is the type of the
  // record it belongs to.
  void SkipPart(int32_t recordType);
  // Skips the record at the current position.
  void SkipItem();
  // The item records (type not 1000) from here to the template's end; the
  // position is left where it was.
  int32_t GetItemCount();

  // A fault of the template (see above). Stops the program for in-memory
  // templates; else logs message once and fails the stream.
  void Fail(const char* message);
  bool Failed() const { return !mError.empty(); }
  const std::string& Error() const { return mError; }
  bool IsStored() const { return !mStrict; }
  size_t Position() const { return mPos; }

  // In-memory text table: answers the index to put in a PTEXT or
  // PZVSTRTEXT operand.
  int32_t AddText(const char* text);
  int32_t AddText(const ZVString& text);
  // The text of an operand, or none (a fault) for a stored template or an
  // index out of range.
  const ZVString* Text(int32_t index);

 private:
  ZVDialogStream() = default;

  std::vector<int32_t> mWords;
  size_t mPos = 0;
  bool mStrict = true;
  std::string mError;
  std::vector<ZVString> mTexts;
};

// Record types and part codes used by the readers and the template writer.
enum : int32_t {
  SMNU_END = -1,
  SMNU_DIALOG = 1000,
  SMNU_PTEXT = 1,
  SMNU_RECT = 2,
  SMNU_FLAG = 3,
  SMNU_SUBTYPE = 4,
  SMNU_KEY = 5,
  SMNU_ID = 6,
  SMNU_TEXT = 7,
  SMNU_STYLE = 10,
  SMNU_PALETTE = 11,
  SMNU_ART_ID = 12,
  SMNU_PART = 13,
  SMNU_DELAY = 14,
  SMNU_ANIMATE = 15,
  SMNU_USERDATA = 17,
  SMNU_FONT = 18,
  SMNU_VALUE = 19,
  SMNU_OPTION = 20,
  SMNU_FORE_COLOR = 21,
  SMNU_BACK_COLOR = 22,
  SMNU_ENTRY_START = 23,
  SMNU_ENTRY_END = 24,
  SMNU_SUB_PART_1 = 25,
  SMNU_SUB_PART_2 = 26,
  SMNU_SUB_WIDTH = 27,
  SMNU_SUB_HEIGHT = 28,
  SMNU_ICON_WIDTH = 29,
  SMNU_ICON_HEIGHT = 30,
  SMNU_RANGE_LOW = 31,
  SMNU_RANGE_HIGH = 32,
  SMNU_HELPTEXT = 33,
  SMNU_IFORE_COLOR = 34,
  SMNU_IBACK_COLOR = 35,
  SMNU_FFORE_COLOR = 36,
  SMNU_FBACK_COLOR = 37,
  SMNU_BUTTONMASK = 38,
  SMNU_SND_HIGHLIGHT = 39,
  SMNU_SND_UNHIGHLIGHT = 40,
  SMNU_TEXTRECT = 42,
  SMNU_ART_POS = 43,
  SMNU_INSET = 44,
  SMNU_TABSTOP = 45,
  SMNU_SND_PART_HIGHLIGHT = 46,
  SMNU_SND_PART_UNHIGHLIGHT = 47,
  SMNU_HOTKEY_HIGHLIGHT = 48,
  SMNU_FFORE_HIGHLIGHT_COLOR = 49,
  SMNU_FBACK_HIGHLIGHT_COLOR = 50,
  SMNU_FFORE_SELECTION_COLOR = 51,
  SMNU_FBACK_SELECTION_COLOR = 52,
  SMNU_PZVSTRTEXT = 53,
  SMNU_KEY_USA = 256,
  SMNU_KEY_LAST = 268,
};

class ZVDialogItem;
class ZVStrTbl;

// The item factory shared by the template readers and the manager's
// CreateItem: one maker per item type 0-12. With a stream the maker reads
// one item record through the kind's stream constructor; without one it
// uses the default constructor. Buttons, check and radio boxes are built
// in; other kinds install theirs at start-up; a type without a maker makes
// a plain item of that type.
using ZVDialogItemMaker = ZVDialogItem* (*)(ZVDialogStream* stream, ZVStrTbl* table);
constexpr int32_t kZVDialogItemTypeCount = 13;
// Installs the maker of a type (null restores the built-in one); types
// outside 0-12 are ignored.
void ZVDialog_SetItemMaker(int32_t type, ZVDialogItemMaker maker);
// Makes an item of the type (0-12; null otherwise), reading its record
// from the stream when one is given.
ZVDialogItem* ZVDialog_MakeItem(int32_t type, ZVDialogStream* stream, ZVStrTbl* table);
