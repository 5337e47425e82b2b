#pragma once
// Keyword lines of the kit's record sources (descriptions, quests, constant
// sets): each line a key and its values. A value is refused at its line
// unless it is exactly what its field takes:
//   integer     digits, or 0x and hex digits; it begins with a digit, so
//               no sign, and it lies within the field's range
//   boolean     "true", "false", "1", "0" or nothing (false)
//   identifier  a kit identifier word (KitParseId)
//   factor      digits, optionally a point and at most six digits after
//               it (1, 1.25, 0.5), within the field's range
// A reader stops at its first fault with the diagnostic filled in.

#include <cstdint>
#include <sstream>
#include <string>

#include "kitform.h"
#include "kitlines.h"

class KitAttrs {
 public:
  KitAttrs(const std::string& path, KitDiag& diag) : path_(path), diag_(diag) {}

  // Always false, for `return attrs.Fail(...)`.
  bool Fail(int32_t line, const std::string& what);
  // The line has exactly n words, the key included.
  bool Words(const KitLine& l, size_t n);
  bool Int(const KitLine& l, size_t index, int64_t low, int64_t high, int32_t& value);
  bool Id(const KitLine& l, size_t index, uint32_t& id);
  bool Factor(const KitLine& l, size_t index, int64_t high, float& value);
  // The line's one value as a boolean (key alone: false).
  bool Bool(const KitLine& l, bool& value);

 private:
  std::string path_;
  KitDiag& diag_;
};

// Reads written bytes back through the game's stream reader of T; `check`
// may refuse what was read (and says why); what was read must write the
// same bytes again.
template <class T, class Check>
bool KitStreamReadsBack(const std::string& bytes, const char* kind, KitDiag& diag, Check check) {
  std::istringstream is(bytes);
  T value;
  is >> value;
  if (!is) {
    diag.what = std::string("the ") + kind + " reader refuses the written file";
    return false;
  }
  if (!check(value)) return false;
  std::ostringstream os;
  os << value;
  if (os.str() != bytes) {
    diag.what = std::string("the ") + kind + " reads back into one that writes other bytes";
    return false;
  }
  return true;
}
