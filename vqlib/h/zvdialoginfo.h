#pragma once
// ZVDialogInfoBoxItem: the typewriter message pane (item type INFOBOX,
// 12). Text is fed into a circular queue of 16-bit entries and typed into
// a grid of character cells, one character per display-speed interval,
// by the item's animation step (every poll of its dialog). Text wraps by
// word, colour changes ride inside the text, new characters glow and fade
// within their colour's ramp of 16, a cursor may blink and idle text may
// scroll away.
//
// Queue entries: 1 and 2 start a colour group (the next two entries are
// the operands: 1 sets the fore and back index, 2 the second pair); 13 a
// new line; 10 is ignored; 17 sends the cursor to the top-left cell
// without clearing; anything else is a character.
//
// The queue holds at most 4095 pending entries. A feed that does not fit
// is cut at the last whole entry (never inside a colour group) and the
// loss logged; a colour group waits until both operands are queued.
// A pane without a font or too small for one cell has no grid: it queues
// nothing and types nothing. Game thread only.

#include <cstdint>
#include <memory>

#include "zvdialogitem.h"

class ZVDialogStream;
class ibstream;
class ZVFontState;
class ZVStrTbl;
class ZVString;

// One character cell of the pane.
struct ZVInfoBoxCell {
  uint16_t ch = 0;  // 0: empty
  uint8_t fore = 0;
  uint8_t back = 0;
  uint8_t fore2 = 0;  // second pair, stored by colour code 2
  uint8_t back2 = 0;
  uint8_t level = 0;  // glow, 0 to 15
  uint8_t flags = 0;  // kChanged
  enum : uint8_t { kChanged = 1 };
};

class ZVDialogInfoBoxItem : public ZVDialogItem {
 public:
  enum : uint32_t { kCursorBlink = 1, kIdleScroll = 2, kHighlight = 4 };
  enum : uint16_t { kColorFore = 1, kColorSecond = 2, kNewLine = 13, kIgnored = 10, kHome = 17 };
  static constexpr int32_t kQueueSize = 4096;

  ZVDialogInfoBoxItem();
  ZVDialogInfoBoxItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one text block (zvdialogtext.h) after its type keyword.
  ZVDialogInfoBoxItem(ibstream& stream, ZVStrTbl* table);
  ~ZVDialogInfoBoxItem() override;

  // The item maker of type INFOBOX: reads a record when given a stream.
  static ZVDialogItem* Make(ZVDialogStream* stream, ZVStrTbl* table);
  // The index a cell's colour index is drawn with at a glow level: the
  // level replaces the shade within the ramp of 16 when it is brighter.
  static uint8_t GlowIndex(uint8_t index, uint8_t level);

  // Sizes grid and queue (columns of 4 pixels, rows of the line height);
  // the text typed and queued so far is lost. 0 for null.
  int32_t _SetRect(const ZVLRect* rect) override;
  void _DrawItem(int32_t layer) override;
  void AdvanceAnimation() override;
  // Taking the font of a new dialog sizes the grid.
  void SetParentDialog(ZVDialog* dialog) override;

  // ---- feeding (null does nothing; nothing is drawn here)
  void Feed(const unsigned char* text);
  void Feed(const unsigned short* text);
  void Feed(const ZVString* text);
  // Queues a colour group: colours with bit 31 are matched against the
  // item's palette (index 0 without one).
  void FeedColorChange(int32_t code, uint32_t fore, uint32_t back);
  void SetTimer();
  // Empties the grid and puts the cursor on the last row; the queue stays.
  void ClearText();
  bool IsQueueEmpty() const { return mRead == mWrite; }
  void ResetAutoScroll() { mIdleScrollCount = 0; }

  // ---- settings
  uint32_t GetDisplaySpeed() const { return mDisplaySpeed; }
  // At least 1 ms.
  void SetDisplaySpeed(uint32_t ms) { mDisplaySpeed = ms ? ms : 1; }
  uint32_t GetHighlightDecaySpeed() const { return mDecaySpeed; }
  void SetHighlightDecaySpeed(uint32_t ms) { mDecaySpeed = ms; }
  uint32_t GetScrollSpeed() const { return mScrollSpeed; }
  void SetScrollSpeed(uint32_t ms) { mScrollSpeed = ms; }
  uint32_t GetCursorBlinkSpeed() const { return mBlinkSpeed; }
  void SetCursorBlinkSpeed(uint32_t ms) { mBlinkSpeed = ms; }
  int32_t GetStartHighlightLevel() const { return mStartLevel; }
  void SetStartHighlightLevel(int32_t level) { mStartLevel = level < 0 ? 0 : level > 15 ? 15 : level; }
  uint32_t GetFontOptions() const { return mFontOptions; }
  void SetFontOptions(uint32_t options) { mFontOptions = options; }
  uint32_t GetExtendedStyleFlags() const { return mExtFlags; }
  void SetExtendedStyleFlags(uint32_t bits) { mExtFlags |= bits; }
  void ClearExtendedStyleFlags(uint32_t bits) { mExtFlags &= ~bits; }
  bool TestExtendedStyleFlags(uint32_t bits) const { return (mExtFlags & bits) != 0; }
  // Read instead of the millisecond clock when set (not owned).
  void SetTimeSource(const uint32_t* now) { mTimeSource = now; }

  // ---- the grid
  int32_t GetColumns() const { return mColumns; }
  int32_t GetRows() const { return mRows; }
  int32_t GetCursorColumn() const { return mCursorColumn; }
  int32_t GetCursorRow() const { return mCursorRow; }
  // The cell, or null outside the grid.
  const ZVInfoBoxCell* GetCell(int32_t column, int32_t row) const;
  bool GetCharBounds(int32_t column, int32_t row, ZVLRect* out) const;
  void InvalidateChar(int32_t column, int32_t row);

  // ---- the typing steps
  // One character (with the entries before it); 0 without a font.
  int32_t OutputText();
  bool CheckLineBreak() const;
  void AdvanceCursor(uint16_t ch);
  void ReturnCursor();
  void ScrollText();
  // Lowers every glow by one; false when none glowed.
  bool DecHighlight();
  int32_t NextQueuePos(int32_t pos) const { return pos + 1 >= kQueueSize ? 0 : pos + 1; }
  int32_t GetNextQueuePos() const { return NextQueuePos(mWrite); }
  uint8_t FindBaseFontColorIndex(uint32_t colour);
  uint8_t FindFontColorIndex(uint32_t colour);

 private:
  void _Init();
  void TakeFont();
  uint32_t Now() const;
  int32_t Pending() const { return (mWrite - mRead + kQueueSize) % kQueueSize; }
  uint16_t At(int32_t offset) const { return mQueue[(mRead + offset) % kQueueSize]; }
  void Consume(int32_t n) { mRead = (mRead + n) % kQueueSize; }
  template <class Unit>
  void FeedUnits(const Unit* text);
  bool Push(uint16_t entry);
  uint8_t ColorIndex(uint32_t colour);
  uint8_t Nearest(uint32_t colour, bool baseOnly) const;
  ZVInfoBoxCell& Cell(int32_t column, int32_t row) { return mGrid[static_cast<size_t>(row) * mColumns + column]; }

  uint32_t mExtFlags = kHighlight;
  int32_t mColumns = 0;
  int32_t mRows = 0;
  std::unique_ptr<uint16_t[]> mQueue;
  int32_t mRead = 0;
  int32_t mWrite = 0;
  int32_t mOperandsOwed = 0;  // operands of a queued group still to come
  std::unique_ptr<ZVInfoBoxCell[]> mGrid;
  ZVInfoBoxCell mCurrent;
  int32_t mCursorColumn = 0;
  int32_t mCursorRow = 0;
  int32_t mLineWidth = 0;
  uint32_t mFontOptions = 0;
  int32_t mLineHeight = 0;
  int32_t mAscent = 0;
  int32_t mDescent = 0;
  int32_t mWidest = 0;
  bool mHighlightActive = false;
  uint32_t mDisplaySpeed = 10;
  uint32_t mLastOutput = 0;
  uint32_t mDecaySpeed = 100;
  int32_t mStartLevel = 15;
  uint32_t mNextDecay = 0;
  bool mBlinkOn = false;
  uint32_t mNextBlink = 0;
  uint32_t mBlinkSpeed = 250;
  uint32_t mScrollSpeed = 1000;
  uint32_t mLastScroll = 0;
  int32_t mIdleScrollCount = 0;
  const uint32_t* mTimeSource = nullptr;
  std::unique_ptr<ZVFontState> mFontState;
};
