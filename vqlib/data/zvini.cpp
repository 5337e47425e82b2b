// INI text scanning. A line feed on its own ends a line as a carriage return
// does, so files saved with Unix line ends read the same as DOS ones.

#include "zvini.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// Folds ASCII letters only, so matching does not depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The characters that separate words besides the blanks: "=" in the basic
// forms, "=" and one more character, or a caller's set in place of "=".
struct Seps {
  bool equals = false;
  char extra = 0;
  const char* set = nullptr;

  bool Has(char c) const {
    // strchr also finds the terminator of its set, so without this test the end of the text would
    // count as a separator and the skipping loops would run past it.
    if (c == 0) return false;
    if (set) return std::strchr(set, c) != nullptr;
    return (equals && c == '=') || (extra != 0 && c == extra);
  }
};

const Seps kEquals{true, 0, nullptr};
const Seps kNone{false, 0, nullptr};
// Only the pointer is kept, so the caller's set must outlive the scan.
Seps SepSet(const char* set) { return Seps{false, 0, set ? set : ""}; }

// Writes a terminated word into a caller's buffer, cutting it to fit.
class BoundedOut {
 public:
  // A null destination is treated as size 0, which makes Put and Finish do nothing while the scan
  // itself goes on.
  BoundedOut(char* dest, size_t size) : dest_(dest), size_(dest ? size : 0) {
    if (size_ > 0) dest_[0] = 0;
  }
  void Put(char c) {
    // One byte stays reserved for the terminator: a buffer of 4 takes three characters and the
    // rest of the word is dropped.
    if (used_ + 1 < size_) dest_[used_++] = c;
  }
  void Finish() {
    if (size_ > 0) dest_[used_] = 0;
  }

 private:
  char* dest_;
  size_t size_;
  size_t used_ = 0;
};

const char* SkipLineEnd(const char* p) {
  // A carriage return with its line feed counts as one line end.
  if (*p == '\r') {
    ++p;
    if (*p == '\n') ++p;
  } else if (*p == '\n') {
    ++p;
  }
  return p;
}

const char* SkipBlanks(const char* p, const Seps& seps) {
  while (IsBlank(*p) || seps.Has(*p)) ++p;
  return p;
}

bool EndsWord(char c, const Seps& seps) { return c == 0 || IsBlank(c) || IsLineEnd(c) || seps.Has(c); }

// Leaves the current line, passes over blank and comment lines, and gives the start of the next
// line with its leading blanks still in place, or null at the end of the text.
const char* NextLine(const char* p, const Seps& seps) {
  if (!p) return nullptr;
  for (;;) {
    while (*p && !IsLineEnd(*p)) ++p;
    if (!*p) return nullptr;
    p = SkipLineEnd(p);
    while (IsLineEnd(*p)) p = SkipLineEnd(p);
    if (!*p) return nullptr;
    const char* q = SkipBlanks(p, seps);
    if (IsLineEnd(*q) || *q == '#') {
      // q still stands on the skipped line, so the scan at the top of the loop runs to the end of
      // that same line and not past the next one.
      p = q;
      continue;
    }
    return p;
  }
}

const char* NextWord(const char* p, const Seps& seps) {
  if (!p) return nullptr;
  // A position already on a blank or separator skips only the gap, otherwise the rest of the word
  // goes first. From the "k" of "key = 5" the result is the "5".
  if (!IsBlank(*p) && !seps.Has(*p)) {
    while (!EndsWord(*p, seps)) ++p;
  }
  p = SkipBlanks(p, seps);
  // A "#" opens a comment only where a word would start; inside a word, as in "a#b", it is an
  // ordinary character.
  if (*p == 0 || *p == '#' || IsLineEnd(*p)) return nullptr;
  return p;
}

// The separators skipped before the word and those that end it are given apart, because the public
// forms differ in them. The result is the start of the word, not its end, so a caller can pass it
// on to a next-word call.
const char* CopyPlain(const char* p, char* dest, size_t size, const Seps& lead, const Seps& end) {
  BoundedOut out(dest, size);
  if (!p) {
    out.Finish();
    return nullptr;
  }
  p = SkipBlanks(p, lead);
  const char* start = p;
  for (; !EndsWord(*p, end); ++p) out.Put(*p);
  out.Finish();
  return start;
}

// The first word at a position, in place: the lookups compare and convert
// words without copying them, so no word is too long for them.
struct Word {
  const char* start = nullptr;
  size_t length = 0;
};

Word FirstWord(const char* p) {
  Word w;
  // A null start marks a null position; a position with no word on it gives a start with length 0.
  if (!p) return w;
  p = SkipBlanks(p, kEquals);
  w.start = p;
  while (!EndsWord(p[w.length], kEquals)) ++w.length;
  return w;
}

bool WordEquals(const Word& w, const char* text) {
  if (!w.start || !text) return false;
  size_t i = 0;
  for (; i < w.length; ++i) {
    // Testing for the end of text here stops the comparison from reading beyond a name shorter
    // than the word.
    if (text[i] == 0 || Lower(text[i]) != Lower(w.start[i])) return false;
  }
  // Refuses a mere prefix: "key" against "keys" agrees on three characters, but text[3] is "s".
  return text[i] == 0;
}

bool IsHeadingWord(const Word& w) {
  // The length test keeps a lone "[" or "]" from passing as both brackets at once.
  return w.length >= 2 && w.start[0] == '[' && w.start[w.length - 1] == ']';
}

const char* FirstEntry(const char* text, const char* name) {
  // Without a name the entries are those from the start of the text to the first heading; with one
  // they begin on the line after it. A heading that is not found passes through as null.
  if (!name) return INIStartWord(text);
  return ININextLine(INIFindHeader(text, name));
}

// A line starting with "[" is the next heading and closes the entries.
bool EndOfEntries(const char* p) { return !p || *p == 0 || *p == '['; }

}  // namespace

const char* ININextLine(const char* pos) { return NextLine(pos, kEquals); }

const char* ININextLineSS(const char* pos, const char* seps) { return NextLine(pos, SepSet(seps)); }

const char* INIStartWord(const char* pos) {
  if (!pos) return nullptr;
  pos = SkipBlanks(pos, kEquals);
  if (*pos == '#' || IsLineEnd(*pos)) return ININextLine(pos);
  return pos;
}

const char* ININextWord(const char* pos) { return NextWord(pos, kEquals); }

// The "=" goes on separating words beside the caller's character.
const char* ININextWordS(const char* pos, char sep) { return NextWord(pos, Seps{true, sep, nullptr}); }

const char* ININextWordSS(const char* pos, const char* seps) { return NextWord(pos, SepSet(seps)); }

const char* ININextWordSSL(const char* pos, const char* seps) {
  const Seps set = SepSet(seps);
  // Each step moves strictly forward or gives null, so the loop ends.
  do {
    const char* next = NextWord(pos, set);
    // A new line may begin with blanks or separators; the loop then goes round again to reach its
    // first word.
    pos = next ? next : NextLine(pos, set);
  } while (pos && (IsBlank(*pos) || set.Has(*pos)));
  if (pos && *pos == 0) return nullptr;
  return pos;
}

const char* INIStartWordSSL(const char* pos, const char* seps) {
  if (!pos || *pos == 0) return nullptr;
  const Seps set = SepSet(seps);
  // A position already on a word is given back unchanged, so the call can be repeated without
  // losing one.
  if (!IsBlank(*pos) && !IsLineEnd(*pos) && !set.Has(*pos)) return pos;
  return ININextWordSSL(pos, seps);
}

const char* INICopyWord(const char* pos, char* dest, size_t destSize) {
  return CopyPlain(pos, dest, destSize, kEquals, kEquals);
}

const char* INICopyWordS(const char* pos, char* dest, size_t destSize, char sep) {
  return CopyPlain(pos, dest, destSize, kEquals, Seps{true, sep, nullptr});
}

const char* INICopyWordSS(const char* pos, char* dest, size_t destSize, const char* seps) {
  // Only blanks are skipped in front, so a position on a separator yields an empty word: "," as
  // the set makes ",b" start with an empty field.
  return CopyPlain(pos, dest, destSize, kNone, SepSet(seps));
}

// Copies a word that may be quoted or continued over lines. Unlike the plain copies it returns the
// place where copying stopped, or null at the end of the text.
const char* INICopyWordExSS(const char* pos, char* dest, size_t destSize, const char* seps) {
  BoundedOut out(dest, destSize);
  if (!pos) {
    out.Finish();
    return nullptr;
  }
  const Seps set = SepSet(seps);
  while (IsBlank(*pos)) ++pos;
  bool quoted = false;
  for (;;) {
    const char c = *pos;
    // Tested before the quotes, so quoted text may hold blanks but still ends at a line end or at
    // a separator from the set.
    if (c == 0 || IsLineEnd(c) || set.Has(c)) break;
    if (!quoted && IsBlank(c)) break;
    if (c == '"') {
      // Quote marks are not copied, and an opening one may stand inside a word: ab"c d" comes out
      // as abc d.
      ++pos;
      if (quoted) break;
      quoted = true;
      continue;
    }
    if (c == '\\' && IsLineEnd(pos[1])) {
      // A backslash at the end of a line joins the next line that is neither blank nor a comment.
      // Blanks leading that line are copied inside quotes and end the word outside them.
      pos = ININextLine(pos);
      if (!pos) {
        out.Finish();
        return nullptr;
      }
      continue;
    }
    out.Put(c);
    ++pos;
  }
  out.Finish();
  return *pos ? pos : nullptr;
}

void INISkipChar(const char** pos) {
  if (!pos || !*pos) return;
  if (**pos != 0) ++*pos;
  // Reaching the end turns the position into null, so the caller is not left on the terminator.
  if (**pos == 0) *pos = nullptr;
}

const char* ININextChar(const char* pos) {
  if (!pos || *pos == 0) return nullptr;
  ++pos;
  if (*pos == 0 || *pos == '#' || IsLineEnd(*pos)) return nullptr;
  return pos;
}

const char* INIFindHeader(const char* text, const char* name) {
  const char* p = INIStartWord(text);
  if (!name) return p;
  const bool anyHeading = std::strcmp(name, "[]") == 0;
  // The line at the given position is tested too, so a repeated search must first step on with
  // ININextLine or it finds the same heading again. A name is compared with the whole first word,
  // brackets included and letter case ignored.
  for (; p; p = ININextLine(p)) {
    const Word w = FirstWord(p);
    if (anyHeading ? IsHeadingWord(w) : WordEquals(w, name)) return p;
  }
  return nullptr;
}

const char* INIFindHeaderIndex(const char* text, int32_t index) {
  if (index < 0) return nullptr;
  const char* p = INIFindHeader(text, "[]");
  for (; p && index > 0; --index) p = INIFindHeader(ININextLine(p), "[]");
  return p;
}

int32_t INIGetHeadingCount(const char* text) {
  int32_t count = 0;
  for (const char* p = INIFindHeader(text, "[]"); p; p = INIFindHeader(ININextLine(p), "[]")) ++count;
  return count;
}

const char* INIFindHeaderEntryIndex(const char* text, const char* name, int32_t index) {
  if (!text || index < 0) return nullptr;
  const char* p = FirstEntry(text, name);
  // Stops at the next heading, so a large index gives null and not an entry of the following
  // group.
  for (; index > 0 && !EndOfEntries(p); --index) p = ININextLine(p);
  return EndOfEntries(p) ? nullptr : p;
}

int32_t INIGetHeaderEntryCount(const char* text, const char* name) {
  if (!text) return 0;
  int32_t count = 0;
  for (const char* p = FirstEntry(text, name); !EndOfEntries(p); p = ININextLine(p)) ++count;
  return count;
}

// Reads digits up to the first other character, so "12abc" gives 12 and a word without digits
// gives 0.
int32_t INIGetEntryNumVal(const char* pos) {
  const Word w = FirstWord(pos);
  if (!w.start) return 0;
  if (WordEquals(w, "true")) return 1;
  if (WordEquals(w, "false")) return 0;
  size_t i = 0;
  bool negative = false;
  if (i < w.length && (w.start[i] == '+' || w.start[i] == '-')) negative = w.start[i++] == '-';
  // Saturates instead of overflowing on absurdly long digit runs.
  int64_t value = 0;
  for (; i < w.length && w.start[i] >= '0' && w.start[i] <= '9'; ++i) {
    value = value * 10 + (w.start[i] - '0');
    // The cap is one above INT32_MAX so that the lowest negative number stays reachable:
    // "-9999999999" gives -2147483648, and "9999999999" is cut to 2147483647 below.
    if (value > INT64_C(0x80000000)) value = INT64_C(0x80000000);
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

bool INICompareEntryStr(const char* pos, const char* text) { return WordEquals(FirstWord(pos), text); }

const char* INIFindHeaderStrDesc(const char* text, const char* name, int32_t value) {
  if (!text) return nullptr;
  for (const char* p = FirstEntry(text, name); !EndOfEntries(p); p = ININextLine(p)) {
    // Starting from the first word matters on an indented line: from its leading blanks
    // ININextWord would stop at the first word and not the second.
    const char* second = ININextWord(FirstWord(p).start);
    if (second && INIGetEntryNumVal(second) == value) return p;
  }
  return nullptr;
}

bool INIFindHeaderNumVal(const char* text, const char* name, const char* key, int32_t* value) {
  if (!text || !key || !value) return false;
  for (const char* p = FirstEntry(text, name); !EndOfEntries(p); p = ININextLine(p)) {
    const Word w = FirstWord(p);
    if (!WordEquals(w, key)) continue;
    const char* second = ININextWord(w.start);
    // The first line with the key decides; if it has no value, later lines are not searched and
    // *value stays untouched.
    if (!second) return false;
    *value = INIGetEntryNumVal(second);
    return true;
  }
  return false;
}
