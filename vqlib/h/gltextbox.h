#pragma once
// GLTextBox: lays out and draws a block of text inside a frame rectangle.
// Lines wrap at spaces that follow a visible character and at explicit
// line breaks (CR, LF, CR LF or LF CR); a word wider than the frame is cut
// before the character that overflows, and a line holds at least one
// character. Lines align left, centred or right and the block top or
// centred; tabs move to the box's tab stops (zvtextattrib.h). Colour runs
// come from inline colour codes in the text, an optional shadow and a
// selection are drawn, and the box answers layout queries (line count,
// pixel size, where a character is, which character is under a point).
// Dialog items, tooltips, the cursor's caption and the game's panels all
// draw their text through it, with a font drawing state (zvfontstate.h)
// made for each pass.
//
// Inline colour codes (in texts given to SetText, InsertText and
// AppendText): character 1 (foreground) or 2 (background) followed by six
// hexadecimal digits RRGGBB (fewer only where the text ends) colour the
// text from there on with 0x80RRGGBB. Codes take no character positions. A
// malformed code (a character that is no hexadecimal digit within the six)
// loses its code character, keeps what follows as text, and is logged as
// a warning.
//
// Text: the box's own text (a ZVString of 8- or 16-bit characters), or a
// borrowed zero-terminated text that someone else keeps alive (SetTextPtr;
// read as it is, codes included). Character 0 ends the text for layout.
// Editing (InsertText, DeleteTextAtSelection) needs an own text.
//
// Ownership: the box owns its own text, its runs and its tab stops, and
// holds one reference on its font. Game thread (or the box's font slot).

#include <cstdint>
#include <memory>

#include "zvrect.h"
#include "zvstring.h"
#include "zvtextattrib.h"

class ZVFont;
class ZVFontState;
class ZVOffport;

class GLTextBox {
 public:
  // Flag bits.
  enum : uint32_t {
    kCenter = 0x01,           // centre each line horizontally
    kFillBackground = 0x02,   // fill the frame with the default background
    kShadow = 0x04,           // a shadow under the text
    kCenterVertical = 0x08,   // centre the block vertically
    kShowSelection = 0x10,    // draw the selection
    kRight = 0x20,            // align lines right (kCenter wins)
    kIgnoreColors = 0x40,     // draw without the colour runs
  };
  // Inline colour code characters.
  static constexpr uint16_t kForeCode = 1;
  static constexpr uint16_t kBackCode = 2;

  // ---- construction
  // Empty: no text, no font, foreground 0x80FFFFFF, background 255.
  GLTextBox();
  explicit GLTextBox(const char* text);
  explicit GLTextBox(const ZVString* text);
  // Borrows the text (SetTextPtr); the flag has no effect.
  GLTextBox(const char* text, bool borrow);
  // Frame, flags, selection, default attributes, thread slot and selection
  // colours; the text (a borrowed one becomes an own copy), runs and tab
  // stops are copied; first visible line 0; no font.
  GLTextBox(const GLTextBox& other);
  GLTextBox& operator=(const GLTextBox&) = delete;
  ~GLTextBox();

  // ---- text
  // Replaces the text and all runs by an own copy of the visible characters
  // (16-bit when the source is), the colour codes becoming runs. Null
  // leaves no text.
  void SetText(const char* text);
  void SetText(const ZVString* text);
  // Drops the text and runs and borrows the text as it is (no codes are
  // read); with GLTextBoxManager::useWideChars set it copies as SetText
  // does instead.
  void SetTextPtr(const char* text);
  // Borrows a 16-bit text (the font state's DrawTextBox uses it).
  void SetTextPtr(const uint16_t* text);
  // Inserts the visible characters at pos (-1, a negative or a too large
  // pos: the end), the runs after pos moving up; the codes become runs. A
  // borrowed text is dropped first (insertion starts an own text at 0).
  // extraCapacity reserves room for later insertions.
  void InsertText(const char* text, int32_t pos, int32_t extraCapacity);
  void InsertText(const ZVString* text, int32_t pos, int32_t extraCapacity);
  void AppendText(const char* text) { InsertText(text, -1, 0); }
  void AppendText(const ZVString* text) { InsertText(text, -1, 0); }
  // Does nothing.
  void TextChanged() {}
  // The own text (null when borrowed or absent).
  const ZVString* GetText() const { return mText.get(); }
  // Characters of the own text, else of the borrowed text, else 0.
  int32_t GetTextCharCount() const;
  // The character at index (0 at or beyond the end).
  ZVChar GetChar(int32_t index) const;
  bool IsOwnText() const { return mOwnText; }

  // ---- font
  // FLoadFontRef of the identifier (no library) in place of the current
  // font; the identifier goes into the default attributes.
  void SetFont(uint32_t fontID);
  // References the font in place of the current one; default font
  // identifier 0.
  void SetFont(ZVFont* font);
  ZVFont* GetFontPtr() const { return mFont; }

  // ---- colours
  void SetDefaultForeColor(uint32_t colour) { mDefault.foreColor = colour; }
  void SetDefaultBackColor(uint32_t colour) { mDefault.backColor = colour; }
  // The default colour and that colour in every run.
  void SetForeColor(uint32_t colour);
  void SetBackColor(uint32_t colour);
  // Colour characters from..to (-1: the character count). With runs: the
  // run at `from` takes the colour, or a new run (foreground 0, background
  // 255, font 0 but for the colour) starts there; then the runs up to `to`
  // are reset (ZVTextStreamAttribList::ResetRange). Without runs: a run at
  // `from`, and, when `to` is below the count, the default attributes from
  // to + 1.
  void SetForeColor(uint32_t colour, int32_t from, int32_t to);
  void SetBackColor(uint32_t colour, int32_t from, int32_t to);
  void SetSelectionForeColor(uint32_t colour) { mSelectionForeColor = colour; }
  void SetSelectionBackColor(uint32_t colour) { mSelectionBackColor = colour; }
  // Sets or clears kIgnoreColors; answers the previous setting.
  bool IgnoreColorAttributes(bool ignore);
  const ZVTextStreamAttrib& GetDefaultAttributes() const { return mDefault; }
  const ZVTextStreamAttribList& GetAttribList() const { return mRuns; }

  // ---- tab stops
  // Without a list: a list whose interval is pos; otherwise pos becomes an
  // explicit stop.
  void SetTabStop(int32_t pos);
  void SetTabStops(const ZVTabStopList& stops);
  void RemoveTabStop(int32_t pos);
  void RemoveAllTabStops();
  int32_t NextTabStop(int32_t x) const;
  // The list's interval (the list is made when missing); without a list
  // the global default is read.
  void SetDefaultTabStop(int32_t interval);
  int32_t GetDefaultTabStop() const;
  const ZVTabStopList* GetTabStops() const { return mTabStops.get(); }

  // ---- frame, flags, selection
  void SetRect(const ZVLRect& frame) { mFrame = frame; }
  const ZVLRect& GetRect() const { return mFrame; }
  ZVLRect* GetRectPtr() { return &mFrame; }
  void SetFlags(uint32_t flags) { mFlags = flags; }
  uint32_t GetFlags() const { return mFlags; }
  void SetSelection(int32_t anchor, int32_t end) {
    mSelAnchor = anchor;
    mSelEnd = end;
  }
  int32_t GetSelectionAnchor() const { return mSelAnchor; }
  int32_t GetSelectionEnd() const { return mSelEnd; }
  // The font-state slot of layout and drawing (1 only for a threaded
  // cursor's caption).
  void SetThreadSlot(int32_t slot) { mThreadSlot = slot; }
  int32_t GetThreadSlot() const { return mThreadSlot; }
  void SetViewStartLine(int32_t line) { mFirstLine = line; }
  int32_t GetViewStartLine() const { return mFirstLine; }

  // ---- layout (maximum width -1: the frame's width; 0 or less: no
  // wrapping). Every query answers 0 (false) without a font or text.
  // From index: past spaces and control characters other than line
  // breaks, and past one line break (CR LF and LF CR count as one).
  int32_t SkipWS(int32_t index) const;
  // The line starting at lineStart: its character count (trailing spaces
  // and the break not counted), its width and where the next scan starts;
  // answers the x of character `target` of the line (counted from its
  // start) when that lies on the line, else -1.
  int32_t CalcLineInfo(int32_t lineStart, int32_t maxWidth, int32_t target, int32_t* count, int32_t* width,
                       int32_t* nextStart) const;
  int32_t GetLineCount(int32_t maxWidth = -1) const;
  // Where line `line` starts.
  int32_t PointToLine(int32_t line, int32_t maxWidth = -1) const;
  // The widest line, and lines × (ascent + descent) + leading × (lines -
  // 1), plus 1 with kShadow.
  void GetPixelDimensions(int32_t* width, int32_t* height, int32_t maxWidth = -1) const;
  // Position of a character relative to the frame's top-left (alignment
  // included); beyond the text: the end of the last line.
  void FindCharPos(int32_t index, int32_t* x, int32_t* y) const;
  // The character under a point (frame coordinates of the caller); false
  // without a font or outside the frame.
  bool FindCharAtXY(int32_t x, int32_t y, int32_t* index) const;
  // Searches from start for the character (exact, or ignoring the case of
  // A-Z and a-z).
  bool FindChar(ZVChar ch, int32_t* index, bool exact, int32_t start) const;

  // ---- editing (own text only)
  // Deletes the selection, or without one the character after it
  // (forward) or before it; the runs follow and the selection collapses to
  // the deleted range's start.
  void DeleteTextAtSelection(bool forward);

  // ---- drawing
  // Draws the visible lines with the frame moved by (dx, dy) into offport
  // (null: the active offport); answers the index of the first character
  // not drawn (0 without text or font).
  int32_t Draw(int32_t dx, int32_t dy, ZVOffport* offport = nullptr);

 private:
  struct View;
  View GetView() const;
  void Discard();
  void ColourRange(bool fore, uint32_t colour, int32_t from, int32_t to);
  // The visible characters of a text with its codes as runs, placed at
  // pos of the own text.
  template <class Char>
  void Insert(const Char* text, int32_t length, int32_t pos, int32_t extra, bool wide);
  int32_t LineInfo(const View& v, const ZVFontState& s, int32_t start, int32_t maxWidth, int32_t target,
                   int32_t* count, int32_t* width, int32_t* next) const;
  int32_t NextLine(const View& v, const ZVFontState& s, int32_t start, int32_t maxWidth, int32_t* count,
                   int32_t* width) const;
  // Past the whitespace and the one line break after a line's characters
  // (which end at next); always beyond start.
  static int32_t SkipAfter(const View& v, int32_t start, int32_t next);
  int32_t Lines(const View& v, const ZVFontState& s, int32_t maxWidth) const;
  int32_t LineStart(const View& v, const ZVFontState& s, int32_t line, int32_t maxWidth) const;
  // Frames come from dialog templates: the width is made wide and brought
  // back into range.
  int32_t Width(int32_t maxWidth) const;
  int32_t AlignOffset(int32_t lineWidth) const;

  std::unique_ptr<ZVString> mText;
  const void* mBorrowed = nullptr;
  int32_t mBorrowedWide = 0;  // 1: the borrowed text has 16-bit characters
  ZVLRect mFrame;
  uint32_t mFlags = 0;
  int32_t mSelAnchor = 0;
  int32_t mSelEnd = 0;
  ZVFont* mFont = nullptr;
  std::unique_ptr<ZVTabStopList> mTabStops;
  ZVTextStreamAttrib mDefault;
  ZVTextStreamAttribList mRuns;
  int32_t mFirstLine = 0;
  bool mOwnText = false;
  int32_t mThreadSlot = 0;
  uint32_t mSelectionForeColor = 0;
  uint32_t mSelectionBackColor = 0x80FFFFFFu;
};

struct GLTextBoxManager {
  // SetTextPtr copies instead of borrowing (false at start).
  static bool useWideChars;
};
