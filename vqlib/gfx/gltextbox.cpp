// Text boxes: text with inline colour codes, line layout, the layout
// queries, editing and drawing.
#include "gltextbox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "zverror.h"
#include "zvfont.h"
#include "zvfontstate.h"
#include "zvoffport.h"
#include "zvtext_internal.h"

// Keeps a text, either as an own string or as a borrowed pointer, and lays it out, measures, edits
// and draws it inside a frame. Text that is copied in goes through Parse, which takes out the
// colour codes, and Insert, which rebuilds the string and turns the codes into colour runs placed
// by character index. GetView hides which storage is in use. LineInfo decides where a line ends,
// and SkipAfter where the next one starts; line counts, position queries and Draw all step with
// these two, so they agree on the breaks. Lines are not stored, so queries lay the text out again.
// Edits must keep string and runs in step, and layout needs a font set first.
bool GLTextBoxManager::useWideChars = false;

namespace {

// The layout treats anything above kSpace as visible and anything up to it as whitespace. LineInfo
// counts control characters other than tab and the breaks, but gives them no width.
constexpr ZVChar kCR = 13, kLF = 10, kTab = 9, kSpace = 32;

bool IsBreak(ZVChar c) { return c == kCR || c == kLF; }
// CR LF and LF CR are one line break.
int32_t BreakLength(ZVChar c, ZVChar next) { return (c == kCR && next == kLF) || (c == kLF && next == kCR) ? 2 : 1; }

int32_t HexDigit(ZVChar c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text's visible characters, and its colour codes with the visible
// position each applies from.
struct Parsed {
  // `at` counts visible characters only, so a code after "ab" has `at` 2 however many codes came
  // before it. A code at the very end gets the number of characters, one past the last.
  struct Code {
    bool fore;
    uint32_t colour;
    int32_t at;
  };
  std::vector<ZVChar> chars;
  std::vector<Code> codes;
};

template <class Char>
ZVChar CharOf(Char c) {
  // Going through the unsigned type keeps bytes above 127 positive where char is signed: 0xE9
  // becomes 233 instead of a sign-extended value.
  return static_cast<ZVChar>(static_cast<std::make_unsigned_t<Char>>(c));
}

// Reads up to `length` characters (or to a zero one).
template <class Char>
Parsed Parse(const Char* text, int32_t length) {
  Parsed p;
  bool bad = false;
  for (int32_t i = 0; i < length && text[i];) {
    const ZVChar c = CharOf(text[i]);
    if (c == GLTextBox::kForeCode || c == GLTextBox::kBackCode) {
      uint32_t value = 0;
      int32_t j = 1;
      bool ok = true;
      // Up to six hex digits follow the code character. A code cut short by the end of the text
      // still counts, with the digits read so far.
      for (; j <= 6 && i + j < length && text[i + j]; ++j) {
        const int32_t d = HexDigit(CharOf(text[i + j]));
        if (d < 0) {
          ok = false;
          break;
        }
        value = value << 4 | static_cast<uint32_t>(d);
      }
      if (ok) {
        // The top byte is set to 0x80 and the digits fill the lower 24 bits: "FF8000" gives
        // 0x80FF8000.
        p.codes.push_back({c == GLTextBox::kForeCode, 0x80000000u | value, static_cast<int32_t>(p.chars.size())});
        // After six digits j is 7, the code character plus its digits, so scanning goes on right
        // behind the code.
        i += j;
        continue;
      }
      // Only the code character goes: what follows it stays text.
      bad = true;
      ++i;
      continue;
    }
    p.chars.push_back(c);
    ++i;
  }
  if (bad && (GLErrLogLevel & GLERRLOG_WARNINGS)) {
    std::string shown;
    // The log takes a narrow string, so wide characters are cut to their low byte here; the parsed
    // text is not affected.
    for (int32_t i = 0; i < length && text[i]; ++i) shown.push_back(static_cast<char>(CharOf(text[i]) & 0xFF));
    WriteErrLog("WARNING:Bad color code in string :%s\r\n", shown.c_str());
  }
  return p;
}

}  // namespace

// A non-owning look at the current text, narrow or wide. Its pointers lead into mText or the
// borrowed buffer, so it must be fetched again after the text changes.
struct GLTextBox::View {
  const uint8_t* narrow = nullptr;
  const uint16_t* wide = nullptr;
  int32_t length = 0;
  ZVChar At(int32_t i) const {
    // Zero outside the text lets the scans look one character ahead and stop at the end without
    // length checks of their own.
    if (i < 0 || i >= length) return 0;
    return wide ? wide[i] : narrow[i];
  }
};

// ---- construction --------------------------------------------------------------------------

GLTextBox::GLTextBox() { mDefault.foreColor = 0x80FFFFFFu; }

GLTextBox::GLTextBox(const char* text) : GLTextBox() { SetText(text); }

GLTextBox::GLTextBox(const ZVString* text) : GLTextBox() { SetText(text); }

// The bool only selects this overload; its value is not read. The text goes to SetTextPtr, so
// unless useWideChars is set the caller's buffer has to outlive the box.
GLTextBox::GLTextBox(const char* text, bool) : GLTextBox() { SetTextPtr(text); }

GLTextBox::GLTextBox(const GLTextBox& other)
    : mFrame(other.mFrame),
      mFlags(other.mFlags),
      mSelAnchor(other.mSelAnchor),
      mSelEnd(other.mSelEnd),
      mDefault(other.mDefault),
      mRuns(other.mRuns),
      mThreadSlot(other.mThreadSlot),
      mSelectionForeColor(other.mSelectionForeColor),
      mSelectionBackColor(other.mSelectionBackColor) {
  // The stops are copied, not shared, so changing them in one box leaves the other alone.
  if (other.mTabStops) mTabStops = std::make_unique<ZVTabStopList>(*other.mTabStops);
  if (other.mText) {
    mText = std::make_unique<ZVString>(*other.mText);
    mOwnText = other.mOwnText;
  } else if (other.mBorrowed) {
    // A borrowed text becomes an own copy, as it stands.
    if (other.mBorrowedWide) {
      mText = std::make_unique<ZVString>(static_cast<const unsigned short*>(other.mBorrowed));
    } else {
      mText = std::make_unique<ZVString>(static_cast<const char*>(other.mBorrowed));
    }
    mOwnText = true;
  }
}

GLTextBox::~GLTextBox() {
  if (mFont) mFont->Release();
}

GLTextBox::View GLTextBox::GetView() const {
  View v;
  // The own string wins over a borrowed one. With neither, the view has length 0 and reads as an
  // empty text.
  if (mText) {
    if (mText->isWide()) {
      v.wide = mText->wideData();
    } else {
      v.narrow = reinterpret_cast<const uint8_t*>(mText->data());
    }
    v.length = mText->length();
  } else if (mBorrowed) {
    if (mBorrowedWide) {
      v.wide = static_cast<const uint16_t*>(mBorrowed);
      // A borrowed text is measured on every call, so loops should hold on to one view rather than
      // ask GetChar for each character.
      v.length = ZVString::length(v.wide);
    } else {
      v.narrow = static_cast<const uint8_t*>(mBorrowed);
      v.length = ZVString::length(static_cast<const char*>(mBorrowed));
    }
  }
  return v;
}

// ---- text -------------------------------------------------------------------------------------

void GLTextBox::Discard() {
  mText.reset();
  mBorrowed = nullptr;
  mBorrowedWide = 0;
  // The runs are positions in the old text and mean nothing in the next one.
  mRuns.Clear();
}

// Null leaves the box without any text, while an empty string leaves an own, empty one. The
// argument must not point into the box's own string, which Discard frees before Insert reads it.
void GLTextBox::SetText(const char* text) {
  Discard();
  if (text) Insert(text, ZVString::length(text), 0, 0, false);
}

void GLTextBox::SetText(const ZVString* text) {
  Discard();
  if (!text) return;
  if (text->isWide()) {
    Insert(text->wideData(), text->length(), 0, 0, true);
  } else {
    Insert(text->data(), text->length(), 0, 0, false);
  }
}

// Borrowing skips Parse, so colour codes in the buffer stay ordinary characters. With useWideChars
// set, the text is copied and parsed instead.
void GLTextBox::SetTextPtr(const char* text) {
  if (GLTextBoxManager::useWideChars) {
    SetText(text);
    return;
  }
  Discard();
  mBorrowed = text;
  mOwnText = false;
}

void GLTextBox::SetTextPtr(const uint16_t* text) {
  if (GLTextBoxManager::useWideChars) {
    Discard();
    if (text) Insert(text, ZVString::length(text), 0, 0, true);
    return;
  }
  Discard();
  mBorrowed = text;
  mBorrowedWide = 1;
  mOwnText = false;
}

void GLTextBox::InsertText(const char* text, int32_t pos, int32_t extraCapacity) {
  if (text) Insert(text, ZVString::length(text), pos, extraCapacity, false);
}

void GLTextBox::InsertText(const ZVString* text, int32_t pos, int32_t extraCapacity) {
  if (!text) return;
  if (text->isWide()) {
    Insert(text->wideData(), text->length(), pos, extraCapacity, true);
  } else {
    Insert(text->data(), text->length(), pos, extraCapacity, false);
  }
}

// Joins three pieces into a new string: the old text before `pos`, the visible new characters, and
// the rest. "XY" put into "abcd" at 2 gives "abXYcd". The order after that matters: the string is
// replaced first, then the existing runs are shifted, and the codes are applied last, because
// their positions and ColourRange's idea of the end refer to the finished text.
template <class Char>
void GLTextBox::Insert(const Char* text, int32_t length, int32_t pos, int32_t extra, bool wide) {
  // An own text that is not editable stays as it is.
  if (mText && !mOwnText) return;
  const Parsed p = Parse(text, length);
  const int32_t n = static_cast<int32_t>(p.chars.size());
  extra = std::max(extra, 0);
  if (!mText) {
    mText = std::make_unique<ZVString>("");
    // With no own string the insertion starts from an empty one: a borrowed text is dropped, not
    // merged, and the requested position is ignored.
    mBorrowed = nullptr;
    pos = 0;
  }
  const View v = GetView();
  const int32_t len = v.length;
  // A position outside the text means append.
  if (pos < 0 || pos > len) pos = len;
  // Added in 64 bits, so the sum cannot overflow before it is compared. A text that would grow too
  // long is refused as a whole, not cut.
  if (static_cast<int64_t>(len) + n > ZVString::kMaxCapacity) return;

  std::vector<uint16_t> all;
  all.reserve(static_cast<size_t>(len) + static_cast<size_t>(n) + 1);
  for (int32_t i = 0; i < pos; ++i) all.push_back(v.At(i));
  all.insert(all.end(), p.chars.begin(), p.chars.end());
  for (int32_t i = pos; i < len; ++i) all.push_back(v.At(i));
  // The copies below take a terminated string. Parse stops at a zero character, so none can sit in
  // the middle.
  all.push_back(0);
  // One wide side makes the result wide. Only when both are narrow does each character fit in a
  // byte.
  if (wide || mText->isWide()) {
    mText->copyFrom(reinterpret_cast<const unsigned short*>(all.data()));
  } else {
    std::string narrow(all.size(), '\0');
    for (size_t i = 0; i < all.size(); ++i) narrow[i] = static_cast<char>(all[i]);
    mText->copyFrom(narrow.c_str());
  }
  // Leaves room for `extra` more characters beyond the text, up to the string's limit.
  mText->capacity(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(len) + n + extra, ZVString::kMaxCapacity)));
  if (pos < len) mRuns.PushPos(pos, n);
  mOwnText = true;
  for (const Parsed::Code& code : p.codes) {
    // A code names one colour; the other stays the one in force there, so
    // text after a background code keeps its foreground and the reverse.
    const int32_t at = pos + code.at;
    const int32_t before = mRuns.GetCount();
    // The run found can start after `at` when all runs do; then the default colours are the ones
    // in force, hence the test on its position.
    const ZVTextStreamAttrib* run = before > 0 ? mRuns.Get(mRuns.FindPosIterator(at)) : nullptr;
    const ZVTextStreamAttrib& inForce = run && run->pos <= at ? *run : mDefault;
    // Taken by value before ColourRange, since adding a run may move the one inForce refers to.
    const uint32_t other = code.fore ? inForce.backColor : inForce.foreColor;
    ColourRange(code.fore, code.colour, at, -1);
    // A higher count means ColourRange had no run starting exactly at `at` and made one, whose
    // other colour still holds a filler value. An existing run keeps its own other colour and
    // needs no repair.
    if (mRuns.GetCount() > before) {
      ZVTextStreamAttrib* made = mRuns.Get(mRuns.FindPosIterator(at));
      (code.fore ? made->backColor : made->foreColor) = other;
    }
  }
}

int32_t GLTextBox::GetTextCharCount() const { return GetView().length; }

ZVChar GLTextBox::GetChar(int32_t index) const { return GetView().At(index); }

// ---- font ----------------------------------------------------------------------------------------

void GLTextBox::SetFont(uint32_t fontID) {
  // The new font is loaded before the old one is released, so setting the font already in use does
  // not drop its last reference in between. The destructor releases the reference kept here.
  ZVFont* font = FLoadFontRef(nullptr, fontID);
  if (mFont) mFont->Release();
  mFont = font;
  mDefault.fontID = fontID;
}

void GLTextBox::SetFont(ZVFont* font) {
  // Referenced before the old font is released, because both may be the same object. Null just
  // takes the font away, after which layout queries give their empty results and Draw does
  // nothing.
  if (font) font->Reference();
  if (mFont) mFont->Release();
  mFont = font;
  mDefault.fontID = 0;
}

// ---- colours -------------------------------------------------------------------------------------

void GLTextBox::SetForeColor(uint32_t colour) {
  mDefault.foreColor = colour;
  mRuns.SetFontForeColor(colour);
}

void GLTextBox::SetBackColor(uint32_t colour) {
  mDefault.backColor = colour;
  mRuns.SetFontBackColor(colour);
}

void GLTextBox::SetForeColor(uint32_t colour, int32_t from, int32_t to) { ColourRange(true, colour, from, to); }

void GLTextBox::SetBackColor(uint32_t colour, int32_t from, int32_t to) { ColourRange(false, colour, from, to); }

// Puts a colour on the characters from `from` to `to`, where -1 stands for the end of the text. A
// run holds from its position until the next run starts, so a range is made by starting a run at
// `from` and, where needed, another behind `to`. Characters before the first run have the default
// colours.
void GLTextBox::ColourRange(bool fore, uint32_t colour, int32_t from, int32_t to) {
  const int32_t count = GetTextCharCount();
  if (from == -1) from = count;
  if (to == -1) to = count;
  ZVTextStreamAttrib run;  // foreground 0, background 255, font 0
  (fore ? run.foreColor : run.backColor) = colour;
  run.pos = from;
  if (mRuns.GetCount() > 0) {
    int32_t r = mRuns.FindPosIterator(from);
    ZVTextStreamAttrib* at = mRuns.Get(r);
    // A run that already starts here changes one colour and keeps the other; a second run at the
    // same position would hide it.
    if (at->pos == from) {
      (fore ? at->foreColor : at->backColor) = colour;
    } else {
      // After the run covering `from`; before the first run when every run
      // starts later, so the runs stay in order.
      int32_t where = at->pos < from ? r + 1 : r;
      mRuns.InsertAt(where, run);
    }
    mRuns.ResetRange(from, to);
  } else {
    mRuns.Append(run);
    // `to` itself is coloured: in ten characters, 2 to 4 gives a run at 2 and a closing one at 5
    // that goes back to the defaults. A range reaching the end needs no closing run.
    if (to < count) {
      ZVTextStreamAttrib closing = mDefault;
      closing.pos = ZVSat32(static_cast<int64_t>(to) + 1);
      mRuns.Append(closing);
    }
  }
}

bool GLTextBox::IgnoreColorAttributes(bool ignore) {
  const bool was = (mFlags & kIgnoreColors) != 0;
  mFlags = ignore ? (mFlags | kIgnoreColors) : (mFlags & ~kIgnoreColors);
  // The former setting lets a caller switch the colours off for a while and then restore them.
  return was;
}

// ---- tab stops -----------------------------------------------------------------------------------

void GLTextBox::SetTabStop(int32_t pos) {
  if (!mTabStops) {
    mTabStops = std::make_unique<ZVTabStopList>(pos);
  } else {
    mTabStops->Add(pos);
  }
}

void GLTextBox::SetTabStops(const ZVTabStopList& stops) { mTabStops = std::make_unique<ZVTabStopList>(stops); }

void GLTextBox::RemoveTabStop(int32_t pos) {
  if (mTabStops) mTabStops->Remove(pos);
}

// Without a list of its own the box goes back to the global tab stops.
void GLTextBox::RemoveAllTabStops() { mTabStops.reset(); }

int32_t GLTextBox::NextTabStop(int32_t x) const {
  // An own list replaces the global stops entirely; the two are not combined. `x` is measured from
  // the line's start, not from the frame.
  return mTabStops ? mTabStops->NextTabStop(x) : ZVTabStopList::GetNextGlobalTabStop(x);
}

void GLTextBox::SetDefaultTabStop(int32_t interval) {
  if (!mTabStops) mTabStops = std::make_unique<ZVTabStopList>();
  mTabStops->SetInterval(interval);
}

int32_t GLTextBox::GetDefaultTabStop() const {
  return mTabStops ? mTabStops->GetInterval() : ZVTabStopList::GetGlobalTabStop();
}

// ---- layout ----------------------------------------------------------------------------------------

int32_t GLTextBox::SkipWS(int32_t index) const {
  const View v = GetView();
  int32_t i = std::max(index, 0);
  // Passes whitespace up to and including one line break. In "a", two spaces, CR LF, "b", starting
  // at 1 gives 5, the index of "b". Without a break it stops at the next visible character or at
  // the end.
  for (ZVChar c; (c = v.At(i)) != 0; ++i) {
    if (IsBreak(c)) return i + BreakLength(c, v.At(i + 1));
    if (c > kSpace) break;
  }
  return i;
}

// Measures one line from `start`, remembering the last place it could break. With characters 10
// wide and maxWidth 35, "ab cd" overflows at "c" (40), so the line is "ab": count 2, width 20,
// next at the space. Whitespace after the line is not part of it. Returns the x of the character
// `target` places after `start`, or -1 if that lies beyond the line's width or was not reached.
int32_t GLTextBox::LineInfo(const View& v, const ZVFontState& s, int32_t start, int32_t maxWidth, int32_t target,
                            int32_t* outCount, int32_t* outWidth, int32_t* outNext) const {
  int64_t x = 0, lastX = 0, targetX = -1, breakX = 0;
  int32_t count = 0, breakCount = 0, i = start;
  bool reached = false, done = false, overflow = false, haveBreak = false;
  // Starting as if after a space keeps leading spaces from being a break opportunity, which would
  // give an empty line.
  ZVChar prev = kSpace;
  for (ZVChar c; !done && (c = v.At(i)) != 0; prev = c) {
    if (count == target) {
      targetX = x;
      reached = true;
    }
    if (IsBreak(c)) {
      i += BreakLength(c, v.At(i + 1));
      done = true;
      // After trailing whitespace the earlier break point stays, so those spaces do not widen the
      // line and shift it when centred.
      if (prev > kSpace) breakCount = count, breakX = x, haveBreak = true;
      continue;
    }
    ++count;
    lastX = x;
    if (c == kSpace) {
      // A break opportunity before a space that follows a visible
      // character; tabs and hyphens are none.
      if (prev > kSpace) breakCount = count - 1, breakX = x, haveBreak = true;
      x += s.CharDisp(c);
    } else if (c == kTab) {
      x = NextTabStop(ZVSat32(x));
    } else if (c > kSpace) {
      x += s.CharDisp(c);
    }
    ++i;
    // A width of 0 or less means no wrapping. A line exactly as wide as maxWidth still fits; the
    // character that goes over is already counted.
    if (maxWidth > 0 && x > maxWidth) done = overflow = true;
  }
  // The text ended inside the line: with a visible last character everything scanned belongs to
  // it, otherwise the last break point holds.
  if (!done && prev > kSpace) breakCount = count, breakX = x, haveBreak = true;
  if (!haveBreak) {
    // The line takes all scanned characters but the last, and at least
    // one when the first alone is wider than the line.
    breakCount = std::max(count - 1, 0);
    breakX = count > 0 ? lastX : 0;
    // With maxWidth 10 and a first character 12 wide, the line is that character with width 12, so
    // wrapping still moves forward.
    if (overflow && breakCount == 0 && count > 0) breakCount = count, breakX = x;
  }
  if (outCount) *outCount = breakCount;
  if (outWidth) *outWidth = ZVSat32(breakX);
  // This is the end of the line, not the start of the next; SkipAfter or SkipWS steps over the
  // whitespace between.
  if (outNext) *outNext = start + breakCount;
  return reached && targetX <= breakX ? ZVSat32(targetX) : -1;
}

int32_t GLTextBox::NextLine(const View& v, const ZVFontState& s, int32_t start, int32_t maxWidth, int32_t* count,
                            int32_t* width) const {
  int32_t next = start;
  LineInfo(v, s, start, maxWidth, -1, count, width, &next);
  return SkipAfter(v, start, next);
}

int32_t GLTextBox::SkipAfter(const View& v, int32_t start, int32_t next) {
  int32_t i = next;
  for (ZVChar c; (c = v.At(i)) != 0; ++i) {
    // Just one break is taken, so blank lines survive: "a", LF, LF, "b" makes three lines.
    if (IsBreak(c)) {
      i += BreakLength(c, v.At(i + 1));
      break;
    }
    if (c > kSpace) break;
  }
  // Every line moves on, whatever the text holds.
  return i > start || v.At(start) == 0 ? i : start + 1;
}

int32_t GLTextBox::Lines(const View& v, const ZVFontState& s, int32_t maxWidth) const {
  int32_t lines = 0, count = 0, width = 0;
  // An empty text has no lines, and a break at the very end does not open another.
  for (int32_t i = 0; v.At(i) != 0; ++lines) i = NextLine(v, s, i, maxWidth, &count, &width);
  return lines;
}

// Lays out all the lines before `line`, so the cost grows with it. A line past the last gives the
// end of the text.
int32_t GLTextBox::LineStart(const View& v, const ZVFontState& s, int32_t line, int32_t maxWidth) const {
  int32_t i = 0, count = 0, width = 0;
  for (int32_t l = 0; l < line && v.At(i) != 0; ++l) i = NextLine(v, s, i, maxWidth, &count, &width);
  return i;
}

int32_t GLTextBox::Width(int32_t maxWidth) const {
  return maxWidth == -1 ? ZVSat32(static_cast<int64_t>(mFrame.right) - mFrame.left) : maxWidth;
}

int32_t GLTextBox::AlignOffset(int32_t lineWidth) const {
  const int64_t room = static_cast<int64_t>(mFrame.right) - mFrame.left - lineWidth;
  // For a line wider than the frame the room is negative, and a centred line sticks out on both
  // sides. Centring wins if both flags are set.
  if (mFlags & kCenter) return ZVSat32(room >> 1);
  if (mFlags & kRight) return ZVSat32(room);
  return 0;
}

// maxWidth goes to LineInfo as it is: -1 means no wrapping here, not the frame's width as in
// GetLineCount and PointToLine. Without a font the outputs are left untouched.
int32_t GLTextBox::CalcLineInfo(int32_t lineStart, int32_t maxWidth, int32_t target, int32_t* count, int32_t* width,
                                int32_t* nextStart) const {
  if (!mFont) return -1;
  const ZVFontState s(mFont, mThreadSlot);
  return LineInfo(GetView(), s, lineStart, maxWidth, target, count, width, nextStart);
}

int32_t GLTextBox::GetLineCount(int32_t maxWidth) const {
  if (!mFont) return 0;
  const ZVFontState s(mFont, mThreadSlot);
  return Lines(GetView(), s, Width(maxWidth));
}

int32_t GLTextBox::PointToLine(int32_t line, int32_t maxWidth) const {
  if (!mFont) return 0;
  const ZVFontState s(mFont, mThreadSlot);
  return LineStart(GetView(), s, line, Width(maxWidth));
}

void GLTextBox::GetPixelDimensions(int32_t* width, int32_t* height, int32_t maxWidth) const {
  int64_t widest = 0, h = 0;
  if (mFont) {
    const ZVFontState s(mFont, mThreadSlot);
    const View v = GetView();
    const int32_t w = Width(maxWidth);
    int32_t lines = 0, count = 0, lineWidth = 0;
    for (int32_t i = 0; v.At(i) != 0; ++lines) {
      i = NextLine(v, s, i, w, &count, &lineWidth);
      widest = std::max<int64_t>(widest, lineWidth);
    }
    FFontInfoRec info;
    mFont->GetInfo(&info);
    // Leading counts only between lines: three lines with ascent 10, descent 3 and leading 2 are 3
    // * 13 + 2 * 2 = 43 high.
    if (lines > 0) h = static_cast<int64_t>(lines) * (info.ascent + info.descent) + static_cast<int64_t>(info.leading) * (lines - 1);
    if (mFlags & kShadow) ++h;
  }
  if (width) *width = ZVSat32(widest);
  if (height) *height = ZVSat32(h);
}

// Finds the point of a character relative to the frame's corner, with y at the top of its line. It
// walks the lines from mFirstLine while `rem` holds how many characters are left to the index; an
// index before the first shown line counts as that line's start.
void GLTextBox::FindCharPos(int32_t index, int32_t* outX, int32_t* outY) const {
  int64_t x = 0, y = 0;
  if (mFont) {
    const ZVFontState s(mFont, mThreadSlot);
    FFontInfoRec info;
    mFont->GetInfo(&info);
    const int64_t lineHeight = static_cast<int64_t>(info.ascent) + info.descent + info.leading;
    const View v = GetView();
    const int32_t w = Width(-1);
    int32_t start = LineStart(v, s, mFirstLine, w);
    int64_t rem = std::max<int64_t>(static_cast<int64_t>(index) - start, 0);
    int64_t lineY = 0, lastLineY = 0;
    int32_t lineWidth = 0;
    bool found = false;
    while (!found && v.At(start) != 0) {
      int32_t count = 0, next = 0;
      const int32_t target = static_cast<int32_t>(std::min<int64_t>(rem, INT32_MAX));
      const int32_t tx = LineInfo(v, s, start, w, target, &count, &lineWidth, &next);
      x = lineWidth;
      lastLineY = lineY;
      if (tx >= 0) {
        x = tx;
        found = true;
        break;
      }
      // Past the line: walk the whitespace after it, which belongs to it.
      rem -= count;
      int64_t wx = lineWidth;
      int32_t j = next;
      // LineInfo does not place characters in the whitespace behind a line, so they are placed
      // here, on the same line and after its text. If `rem` outlasts the whitespace, the search
      // goes on with the next line.
      for (;;) {
        const ZVChar c = v.At(j);
        // The next line's first character, or the end of the text.
        if (c == 0 || c > kSpace) {
          // The index just past the last character is a valid caret position.
          found = c == 0 && rem == 0;
          break;
        }
        if (rem == 0) {
          found = true;
          break;
        }
        if (IsBreak(c)) {
          const int32_t k = BreakLength(c, v.At(j + 1));
          // The second half of a two-character break has no place of its own and gets that of the
          // break.
          if (rem < k) {
            found = true;
            break;
          }
          rem -= k;
          j += k;
          break;
        }
        if (c == kSpace) wx += s.CharDisp(c);
        --rem;
        ++j;
      }
      if (found) {
        x = wx;
        break;
      }
      start = j > start ? j : start + 1;
      lineY += lineHeight;
    }
    if (v.length == 0) lineWidth = 0;
    x += AlignOffset(lineWidth);
    // An index beyond the text ends up behind the last line rather than on a line below it.
    y = found ? lineY : lastLineY;
    if (mFlags & kCenterVertical) {
      // An empty text is centred as if it had one line, so a caret appears where the first typed
      // line will be.
      const int64_t lines = std::max(Lines(v, s, w), 1);
      y += std::max<int64_t>(0, (static_cast<int64_t>(mFrame.bottom) - mFrame.top - lines * lineHeight) / 2);
    }
  }
  if (outX) *outX = ZVSat32(x);
  if (outY) *outY = ZVSat32(y);
}

bool GLTextBox::FindCharAtXY(int32_t x, int32_t y, int32_t* index) const {
  if (!mFont) return false;
  // The right and bottom edges are outside the frame. On failure `index` is not written.
  if (x < mFrame.left || x >= mFrame.right || y < mFrame.top || y >= mFrame.bottom) return false;
  const ZVFontState s(mFont, mThreadSlot);
  const View v = GetView();
  if (v.length == 0) {
    if (index) *index = 0;
    return true;
  }
  FFontInfoRec info;
  mFont->GetInfo(&info);
  const int64_t lineHeight = static_cast<int64_t>(info.ascent) + info.descent + info.leading;
  const int64_t band = static_cast<int64_t>(info.ascent) + info.descent;
  const int32_t w = Width(-1);
  int64_t top = 0;
  if (mFlags & kCenterVertical)
    top = std::max<int64_t>(0, (static_cast<int64_t>(mFrame.bottom) - mFrame.top - Lines(v, s, w) * lineHeight) / 2);
  const int64_t py = static_cast<int64_t>(y) - mFrame.top, px = static_cast<int64_t>(x) - mFrame.left;

  // The first line whose band ends below the point (a point between bands
  // belongs to the line below it).
  int32_t start = LineStart(v, s, mFirstLine, w), count = 0, lineWidth = 0;
  for (int64_t lineTop = top;; lineTop += lineHeight) {
    // A point below the last line still succeeds and gives the end of the text.
    if (v.At(start) == 0) {
      if (index) *index = v.length;
      return true;
    }
    int32_t next = 0;
    LineInfo(v, s, start, w, -1, &count, &lineWidth, &next);
    if (py < lineTop + band) break;
    start = SkipAfter(v, start, next);
  }
  // Tab stops count from the line's start, where the layout measured them.
  const int64_t lineLeft = AlignOffset(lineWidth);
  int64_t cx = lineLeft;
  int32_t k = 0;
  // If no character covers the point, k ends at `count` and the result is the index just behind
  // the line.
  for (; k < count; ++k) {
    const ZVChar c = v.At(start + k);
    const int64_t right = c == kTab ? lineLeft + NextTabStop(ZVSat32(cx - lineLeft)) : cx + s.CharDisp(c);
    if (px >= cx && px < right) break;
    cx = right;
  }
  if (index) *index = start + k;
  return true;
}

bool GLTextBox::FindChar(ZVChar ch, int32_t* index, bool exact, int32_t start) const {
  const View v = GetView();
  // An inexact search compares upper-case forms, so the wanted character is converted once and
  // each candidate as it comes.
  const ZVChar want = exact ? ch : ZVString::towupper(ch);
  for (int32_t i = std::max(start, 0); i < v.length; ++i) {
    const ZVChar c = v.At(i);
    if ((exact ? c : ZVString::towupper(c)) == want) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

// ---- editing ---------------------------------------------------------------------------------------

void GLTextBox::DeleteTextAtSelection(bool forward) {
  // Only an own, editable string can change; a borrowed buffer belongs to the caller.
  if (!mText || !mOwnText) return;
  const int32_t len = mText->length();
  // Anchor and end may come in either order and may lie past a text that has since become shorter.
  int32_t a = std::clamp(std::min(mSelAnchor, mSelEnd), 0, len);
  int32_t b = std::clamp(std::max(mSelAnchor, mSelEnd), 0, len);
  // With nothing selected one character goes. At 3, forward removes character 3 and the caret
  // stays; backward removes character 2 and the caret moves to 2.
  if (a == b) {
    if (forward) {
      if (a >= len) return;
      b = a + 1;
    } else {
      if (a <= 0) return;
      a = a - 1;
    }
  }
  mText->remove(a, b - a);
  // The runs must lose the same range as the string, or the colours behind it would no longer
  // match their characters.
  mRuns.PopPos(a, b - a);
  mSelAnchor = mSelEnd = a;
}

// ---- drawing ---------------------------------------------------------------------------------------

int32_t GLTextBox::Draw(int32_t dx, int32_t dy, ZVOffport* offport) {
  if (!mFont || (!mText && !mBorrowed)) return 0;
  if (!offport) offport = gpActiveOffport;
  if (!offport) return 0;
  ZVFontState s(mFont, mThreadSlot);
  if (mFlags & kShadow) {
    s.SetDrawEffect(1);
    s.SetShadowColor(247);
    s.SetShadow(true);
  }
  s.SetSelectionForeColor(mSelectionForeColor);
  s.SetSelectionBackColor(mSelectionBackColor);
  const ZVLRect f{ZVSat32(static_cast<int64_t>(mFrame.left) + dx), ZVSat32(static_cast<int64_t>(mFrame.top) + dy),
                  ZVSat32(static_cast<int64_t>(mFrame.right) + dx), ZVSat32(static_cast<int64_t>(mFrame.bottom) + dy)};
  int32_t selFrom = 0, selTo = 0;
  // Without the flag both ends stay 0, and the empty range selects nothing.
  if (mFlags & kShowSelection) selFrom = std::min(mSelAnchor, mSelEnd), selTo = std::max(mSelAnchor, mSelEnd);
  if (mFlags & kFillBackground) offport->FillRect(f.left, f.top, f.right, f.bottom, mDefault.backColor);
  s.SetForeColor(mDefault.foreColor);
  s.SetBackColor(mDefault.backColor);

  FFontInfoRec info;
  mFont->GetInfo(&info);
  const int64_t ascent = info.ascent, descent = info.descent, lineHeight = ascent + descent + info.leading;
  const View v = GetView();
  const int32_t w = Width(-1);
  int32_t i = LineStart(v, s, mFirstLine, w);
  // y is the baseline of the current line, so the first one lies an ascent below the frame's top.
  int64_t y = static_cast<int64_t>(f.top) + ascent;
  if (mFlags & kCenterVertical) {
    const int64_t block = Lines(v, s, w) * lineHeight;
    // A block taller than the frame starts at its top edge instead of above it, so the first lines
    // stay visible.
    y = std::max<int64_t>(f.top + (static_cast<int64_t>(f.bottom) - f.top - block) / 2, f.top) + ascent;
  }

  const bool colours = !(mFlags & kIgnoreColors);
  auto apply = [&s, colours](const ZVTextStreamAttrib* run) {
    // With colours ignored the default colours set above stay in force for the whole text.
    if (!colours) return;
    s.SetForeColor(run->foreColor);
    s.SetBackColor(run->backColor);
  };
  const int32_t runs = mRuns.GetCount();
  int32_t nextRun = 0;
  // Drawing may start in the middle of the text, so the run already covering the first character
  // is applied first. If every run starts later, nextRun stays on the first of them and the
  // defaults hold until then.
  if (runs > 0) {
    const int32_t r = mRuns.FindPosIterator(i);
    nextRun = r;
    if (mRuns.Get(r)->pos <= i) apply(mRuns.Get(nextRun++));
  }

  // The baseline decides whether a line is drawn, so the last one may reach below the frame with
  // its descent.
  while (v.At(i) != 0 && y < f.bottom) {
    int32_t count = 0, lineWidth = 0, next = 0;
    LineInfo(v, s, i, w, -1, &count, &lineWidth, &next);
    // Tab stops count from the line's start, as the layout measured the
    // line: from the frame's left edge they would move the tabbed text of
    // a centred or right-aligned line away from where the layout and the
    // position queries put it, and past the frame.
    const int64_t lineLeft = static_cast<int64_t>(f.left) + AlignOffset(lineWidth);
    int64_t pen = lineLeft;
    int64_t bandRight = 0;
    bool bandOpen = false;  // a selected character drawn before on this line
    const int32_t baseline = ZVSat32(y);
    for (int32_t k = 0; k < count; ++k) {
      const int32_t at = i + k;
      const ZVChar c = v.At(at);
      while (nextRun < runs && mRuns.Get(nextRun)->pos <= at) apply(mRuns.Get(nextRun++));
      const int64_t tabStop = c == kTab ? lineLeft + NextTabStop(ZVSat32(pen - lineLeft)) : 0;
      // selTo itself is not selected.
      const bool selected = at >= selFrom && at < selTo;
      uint32_t fore = 0, back = 0;
      if (selected) {
        ZVLRect b{};
        if (c != kTab) s.CharBounds(c, &b);
        const int64_t right = c == kTab ? tabStop : pen + b.right;
        // Each piece of the band starts where the previous one ended, which leaves no gaps between
        // selected characters. It is filled before the character is drawn, or it would cover it.
        const int64_t left = bandOpen ? bandRight : (c == kTab ? pen : pen + b.left);
        offport->FillRect(ZVSat32(left), ZVSat32(y - ascent - 1), ZVSat32(right), ZVSat32(y + descent + 1),
                          mSelectionBackColor);
        bandRight = right;
        bandOpen = true;
        // Colour runs that start here are already applied, so the colours saved are the ones to
        // continue with after the selection.
        fore = s.GetForeColor(), back = s.GetBackColor();
        s.SetForeColor(mSelectionForeColor);
        s.SetBackColor(mSelectionBackColor);
      }
      if (c == kTab) {
        pen = tabStop;
      } else {
        s.SetPen(ZVSat32(pen), baseline);
        pen += s.DrawChar(c, offport);
      }
      if (selected) {
        s.SetForeColor(fore);
        s.SetBackColor(back);
      }
    }
    i = SkipAfter(v, i, next);
    y += lineHeight;
  }
  // The index of the first character not drawn, or the end of the text if everything fitted, so a
  // caller can tell where to go on.
  return i;
}
