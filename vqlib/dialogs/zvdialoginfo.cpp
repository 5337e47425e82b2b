// The typewriter message pane: queue, typing, glow, cursor and idle scroll.

#include "zvdialoginfo.h"

#include <cstring>

#include "dclip.h"
#include "zvclock.h"
#include "zvcolor.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogstream.h"
#include "zverror.h"
#include "zvfont.h"
#include "zvfontstate.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvstring.h"

namespace {

// Sets how many cells a row has, not how wide characters are drawn. A pane 200 wide gets 50 cells
// per row, while lines are also broken by the real character widths.
constexpr int32_t kCellWidth = 4;
constexpr uint32_t kGreen = 0x8000FF00u;
constexpr uint32_t kCursorColour = 15;

// Either code is followed in the queue by two operands, a foreground and a background index, so a
// group takes three entries.
bool IsColourCode(uint16_t e) {
  return e == ZVDialogInfoBoxItem::kColorFore || e == ZVDialogInfoBoxItem::kColorSecond;
}

}  // namespace

ZVDialogInfoBoxItem::ZVDialogInfoBoxItem() { _Init(); }

ZVDialogInfoBoxItem::ZVDialogInfoBoxItem(ZVDialogStream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  _Init();
}

ZVDialogInfoBoxItem::ZVDialogInfoBoxItem(ibstream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  _Init();
}

ZVDialogInfoBoxItem::~ZVDialogInfoBoxItem() = default;

ZVDialogItem* ZVDialogInfoBoxItem::Make(ZVDialogStream* stream, ZVStrTbl* table) {
  return stream ? new ZVDialogInfoBoxItem(*stream, table) : new ZVDialogInfoBoxItem;
}

void ZVDialogInfoBoxItem::_Init() {
  SetType(DLGITEM_INFOBOX);
  mCurrent = ZVInfoBoxCell();
  mCurrent.fore = FindBaseFontColorIndex(kGreen);
  mCurrent.back = 0xFF;
  // Must exist before TakeFont, which reads the current font from it.
  mFontState = std::make_unique<ZVFontState>(nullptr, 0);
  TakeFont();
}

// The pane measures itself by the font it resolves to; until it has one
// (an item made before it joins a dialog) it has no grid.
void ZVDialogInfoBoxItem::TakeFont() {
  ZVFont* font = GetFontPtr();
  // AdvanceAnimation comes through here on each call, so an unchanged font has to stop here: going
  // on would reach _SetRect, which throws away the text and the queue.
  if (!font || font == mFontState->GetFont()) return;
  mFontState->SetFont(font);
  FFontInfoRec info;
  if (mFontState->GetFontInfo(&info)) {
    mAscent = info.ascent, mDescent = info.descent, mWidest = info.maxWidth;
    mLineHeight = mAscent + mDescent;
  }
  ZVLRect r;
  _GetLocalRect(&r);
  _SetRect(&r);
}

void ZVDialogInfoBoxItem::SetParentDialog(ZVDialog* dialog) {
  ZVDialogItem::SetParentDialog(dialog);
  // The font state exists only once _Init has run.
  if (mFontState) TakeFont();
}

uint32_t ZVDialogInfoBoxItem::Now() const { return mTimeSource ? *mTimeSource : ZVMilliTick(); }

// The low four bits of an index act as its brightness within a run of 16, and the glow level
// replaces them unless it is lower. Index 0x23 at level 10 gives 0x2A, and at level 2 stays 0x23,
// so a fading cell settles on its own colour.
uint8_t ZVDialogInfoBoxItem::GlowIndex(uint8_t index, uint8_t level) {
  if (level < (index & 0xF)) return index;
  return static_cast<uint8_t>((index & 0xF0) | (level & 0xF));
}

// ---- geometry

int32_t ZVDialogInfoBoxItem::_SetRect(const ZVLRect* rect) {
  if (!rect) return 0;
  ZVDialogItem::_SetRect(rect);
  ZVLRect local;
  _GetLocalRect(&local);
  mColumns = (local.right - local.left) / kCellWidth;
  // Without a font there is no line height and so no row.
  mRows = mLineHeight > 0 ? (local.bottom - local.top) / mLineHeight : 0;
  if (mColumns < 0) mColumns = 0;
  if (mRows < 0) mRows = 0;
  // Typing starts on the bottom row, and older lines move up from there.
  mCursorRow = mRows > 0 ? mRows - 1 : 0;
  mCursorColumn = 0, mLineWidth = 0;
  mGrid.reset();
  mQueue.reset();
  mRead = mWrite = 0;
  mOperandsOwed = 0;
  // With no cells there is no queue either, and the feeding methods then ignore what they are
  // given.
  if (static_cast<int64_t>(mRows) * mColumns == 0) {
    mColumns = mRows = 0;
    return 1;
  }
  mGrid = std::make_unique<ZVInfoBoxCell[]>(static_cast<size_t>(mRows) * mColumns);
  mQueue = std::make_unique<uint16_t[]>(kQueueSize);
  return 1;
}

const ZVInfoBoxCell* ZVDialogInfoBoxItem::GetCell(int32_t column, int32_t row) const {
  if (!mGrid || column < 0 || row < 0 || column >= mColumns || row >= mRows) return nullptr;
  return &mGrid[static_cast<size_t>(row) * mColumns + column];
}

bool ZVDialogInfoBoxItem::GetCharBounds(int32_t column, int32_t row, ZVLRect* out) const {
  if (!out || !mGrid || !mFontState->GetFont() || row < 0 || row >= mRows || column < 0 || column >= mColumns)
    return false;
  ZVLRect r;
  GetGlobalRect(&r);
  const int32_t space = mFontState->CharWidth(' ');
  auto width = [&](int32_t c) {
    const uint16_t ch = mGrid[static_cast<size_t>(row) * mColumns + c].ch;
    // The blinking cursor is drawn as a space over its cell, so it must be measured as one too.
    // This has to agree with the widths _DrawItem uses.
    const bool cursor = mBlinkOn && c == mCursorColumn && row == mCursorRow;
    return (ch == 0 || cursor) ? space : mFontState->CharWidth(ch);
  };
  out->top = r.top + row * mLineHeight;
  out->bottom = out->top + mLineHeight;
  out->left = r.left;
  for (int32_t c = 0; c < column; ++c) out->left += width(c);
  out->right = out->left + width(column);
  return true;
}

void ZVDialogInfoBoxItem::InvalidateChar(int32_t column, int32_t row) {
  ZVLRect r;
  if (GetCharBounds(column, row, &r)) _Invalidate(&r);
}

// ---- feeding

bool ZVDialogInfoBoxItem::Push(uint16_t entry) {
  mQueue[mWrite] = entry;
  mWrite = NextQueuePos(mWrite);
  return true;
}

// The count of owed operands outlives the call, so a colour group may be split over two feeds. A
// zero unit ends the text, so a zero operand has to come through FeedColorChange.
template <class Unit>
void ZVDialogInfoBoxItem::FeedUnits(const Unit* text) {
  if (!text || !mQueue) return;
  SetTimer();
  for (const Unit* p = text; *p; ++p) {
    const uint16_t e = static_cast<uint16_t>(*p);
    if (mOperandsOwed > 0) {  // room for these was kept with their group
      Push(e);
      --mOperandsOwed;
      continue;
    }
    const int32_t need = IsColourCode(e) ? 3 : 1;
    // One slot stays unused so that a full queue differs from an empty one. A colour code is
    // accepted only if its operands fit as well, so no group is cut in half.
    if (kQueueSize - 1 - Pending() < need) {
      int32_t lost = 0;
      while (p[lost]) ++lost;
      WriteErrLog("Info box %d: queue full, %d entries not queued\r\n", GetID(), lost);
      return;
    }
    Push(e);
    if (need == 3) mOperandsOwed = 2;
  }
}

void ZVDialogInfoBoxItem::Feed(const unsigned char* text) { FeedUnits(text); }
void ZVDialogInfoBoxItem::Feed(const unsigned short* text) { FeedUnits(text); }

void ZVDialogInfoBoxItem::Feed(const ZVString* text) {
  if (!text) return;
  if (text->isWide())
    FeedUnits(reinterpret_cast<const unsigned short*>(text->data()));
  else
    FeedUnits(reinterpret_cast<const unsigned char*>(text->data()));
}

void ZVDialogInfoBoxItem::FeedColorChange(int32_t code, uint32_t fore, uint32_t back) {
  if (!mQueue) return;
  SetTimer();
  // Another group now would be read as the operands still owed.
  if (mOperandsOwed > 0 || kQueueSize - 1 - Pending() < 3) {
    WriteErrLog("Info box %d: colour change not queued\r\n", GetID());
    return;
  }
  Push(static_cast<uint16_t>(code));
  Push(ColorIndex(fore));
  Push(ColorIndex(back));
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

// Call before pushing. Starting the clock when the queue was empty keeps idle time from being paid
// out as a burst of characters, and leaving it alone otherwise keeps steady feeding from holding
// up the typing.
void ZVDialogInfoBoxItem::SetTimer() {
  if (IsQueueEmpty() || mLastOutput == 0) mLastOutput = Now();
}

// Only the grid is emptied; queued entries and the current colours stay, and the queue goes on
// typing from the bottom row.
void ZVDialogInfoBoxItem::ClearText() {
  mCursorColumn = 0;
  mCursorRow = mRows > 0 ? mRows - 1 : 0;
  mLineWidth = 0;
  if (mGrid) std::memset(static_cast<void*>(mGrid.get()), 0, sizeof(ZVInfoBoxCell) * mRows * mColumns);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

// ---- colours

uint8_t ZVDialogInfoBoxItem::Nearest(uint32_t colour, bool baseOnly) const {
  const auto* palette = static_cast<const ZVPalette*>(const_cast<ZVDialogInfoBoxItem*>(this)->Palette().GetData());
  if (!palette) return 0;
  // Matched here rather than through the palette's exclude bits: the
  // palette is shared and its other users must not see them change.
  const int32_t last = baseOnly ? 144 : 246;
  // Base colours are the ten indices 0, 16, up to 144. Their low four bits are zero, which lets
  // GlowIndex show the full range of levels on them. On equal distance the lowest index wins.
  const int32_t step = baseOnly ? 16 : 1;
  int32_t best = 0, bestDistance = -1;
  for (int32_t i = 0; i <= last && i < palette->GetCount(); i += step) {
    const int32_t d = RGBDistance(colour & 0xFFFFFF, palette->IndexToRGB(i) & 0xFFFFFF);
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return static_cast<uint8_t>(best);
}

uint8_t ZVDialogInfoBoxItem::FindBaseFontColorIndex(uint32_t colour) { return Nearest(colour, true); }
uint8_t ZVDialogInfoBoxItem::FindFontColorIndex(uint32_t colour) { return Nearest(colour, false); }

uint8_t ZVDialogInfoBoxItem::ColorIndex(uint32_t colour) {
  // Without the RGB flag the value is already a palette index.
  if (!(colour & COLOR_RGB)) return static_cast<uint8_t>(colour & 0xFF);
  return TestExtendedStyleFlags(kHighlight) ? FindBaseFontColorIndex(colour) : FindFontColorIndex(colour);
}

// ---- typing

bool ZVDialogInfoBoxItem::CheckLineBreak() const {
  ZVLRect local;
  _GetLocalRect(&local);
  const int32_t localWidth = local.right - local.left;
  int32_t width = mLineWidth, column = mCursorColumn;
  const int32_t pending = Pending();
  for (int32_t i = 0; i < pending;) {
    const uint16_t e = At(i);
    if (IsColourCode(e)) {
      i += 3;
      continue;
    }
    if (e == ' ' || e == kNewLine || e == kIgnored || e == kHome) return false;
    width += mFontState->CharWidth(e);
    ++column;
    if (width > localWidth || column > mColumns) return true;
    ++i;
  }
  return false;
}

// Types at most one character per call, first working off the control entries ahead of it. The
// result tells whether the queue moved, which AdvanceAnimation needs to end its catching up.
int32_t ZVDialogInfoBoxItem::OutputText() {
  if (!mFontState->GetFont()) return 0;
  const int32_t before = mRead;
  while (!IsQueueEmpty()) {
    const uint16_t e = At(0);
    if (IsColourCode(e)) {
      if (Pending() < 3) break;  // its operands are still to come
      const auto a = static_cast<uint8_t>(At(1) & 0xFF), b = static_cast<uint8_t>(At(2) & 0xFF);
      if (e == kColorFore)
        mCurrent.fore = a, mCurrent.back = b;
      else
        mCurrent.fore2 = a, mCurrent.back2 = b;
      Consume(3);
      continue;
    }
    if (e == kNewLine) {
      ReturnCursor();
      Consume(1);
      continue;
    }
    if (e == kIgnored) {
      Consume(1);
      continue;
    }
    if (e == kHome) {
      // Goes to the top row, unlike ClearText, which returns to the bottom one.
      mCursorColumn = mCursorRow = mLineWidth = 0;
      Consume(1);
      continue;
    }
    if (!mGrid) break;
    // Has to run before the character is consumed, as the look-ahead starts with it.
    if (CheckLineBreak()) ReturnCursor();
    // A space at the start of a line is swallowed, so a wrapped word is not indented; it still
    // uses up the step.
    if (!(e == ' ' && mCursorColumn == 0)) {
      ZVInfoBoxCell& cell = Cell(mCursorColumn, mCursorRow);
      // Takes over the current colours; the character, level and changed flag are filled in after.
      cell = mCurrent;
      cell.ch = e;
      cell.level = TestExtendedStyleFlags(kHighlight) ? static_cast<uint8_t>(mStartLevel) : 0;
      cell.flags |= ZVInfoBoxCell::kChanged;
      AdvanceCursor(e);
      mHighlightActive = true;
      // New text gives the idle scroll its full count of rows again.
      mIdleScrollCount = 0;
    }
    Consume(1);
    break;
  }
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  return mRead != before ? 1 : 0;
}

void ZVDialogInfoBoxItem::AdvanceCursor(uint16_t ch) {
  ZVLRect local;
  _GetLocalRect(&local);
  const int32_t localWidth = local.right - local.left;
  ++mCursorColumn;
  mLineWidth += mFontState->CharWidth(ch);
  // Wraps as soon as the widest character might not fit. With 200 pixels and a widest character of
  // 12, a line at 188 goes on and one at 189 wraps.
  if ((mCursorColumn < mColumns && localWidth < mLineWidth + mWidest) || mCursorColumn >= mColumns) ReturnCursor();
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

void ZVDialogInfoBoxItem::ReturnCursor() {
  mLineWidth = 0;
  mCursorColumn = 0;
  // Scrolls only from the bottom row; after a home code the cursor first walks down the pane.
  if (++mCursorRow >= mRows) {
    ScrollText();
    mCursorRow = mRows > 0 ? mRows - 1 : 0;
  }
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

void ZVDialogInfoBoxItem::ScrollText() {
  if (mGrid && mRows > 0) {
    const size_t row = static_cast<size_t>(mColumns);
    // The ranges overlap, hence memmove. With a single row nothing is moved and the row is just
    // cleared.
    std::memmove(static_cast<void*>(mGrid.get()), mGrid.get() + row, sizeof(ZVInfoBoxCell) * row * (mRows - 1));
    std::memset(static_cast<void*>(mGrid.get() + row * (mRows - 1)), 0, sizeof(ZVInfoBoxCell) * row);
  }
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

// Returns false only when no cell was still glowing, so the caller learns that the fade is over
// one pass after the last cell reached zero.
bool ZVDialogInfoBoxItem::DecHighlight() {
  bool any = false;
  const size_t n = static_cast<size_t>(mRows) * mColumns;
  for (size_t i = 0; mGrid && i < n; ++i) {
    if (mGrid[i].level == 0) continue;
    --mGrid[i].level;
    mGrid[i].flags |= ZVInfoBoxCell::kChanged;
    any = true;
  }
  return any;
}

void ZVDialogInfoBoxItem::AdvanceAnimation() {
  TakeFont();
  const uint32_t now = Now();
  if (TestExtendedStyleFlags(kHighlight)) {
    while (mHighlightActive && now >= mNextDecay) {
      if (!DecHighlight()) {
        mHighlightActive = false;
        // Zero marks that no fade is scheduled, so the next glowing text takes its first step at
        // once.
        mNextDecay = 0;
        break;
      }
      SendMessage(DLGMSG_INVALIDATE, 0, 0);
      if (mNextDecay == 0) {
        mNextDecay = now + mDecaySpeed;
      } else {
        mNextDecay += mDecaySpeed;
        // Limits the catching up after a long gap. At 1000 with a step due at 900 and a speed of
        // 20, one pass moves the due time to 1000, a second to 1020, and the loop ends.
        if (mNextDecay < now) mNextDecay = now;
      }
    }
  }
  if (!IsQueueEmpty() && now - mLastOutput >= mDisplaySpeed) {
    // After 95 ms at a speed of 20, four steps are typed. The remaining 15 ms are dropped, because
    // mLastOutput is then set to now.
    const uint32_t steps = (now - mLastOutput) / mDisplaySpeed;
    // A step that moves nothing (no font, a colour group still waiting
    // for its operands) ends the catching up.
    for (uint32_t i = 0; i < steps && !IsQueueEmpty(); ++i)
      if (!OutputText()) break;
    mLastOutput = now;
  }
  if (TestExtendedStyleFlags(kCursorBlink) && now >= mNextBlink) {
    mBlinkOn = !mBlinkOn;
    mNextBlink += mBlinkSpeed;
    if (mNextBlink < now) mNextBlink = now;
    InvalidateChar(mCursorColumn, mCursorRow);
  }
  if (TestExtendedStyleFlags(kIdleScroll) && now - mLastScroll >= mScrollSpeed) {
    // Blank lines are fed only while nothing waits to be typed, and at most one per row, which is
    // enough to push all text off the top.
    if (mIdleScrollCount < mRows && IsQueueEmpty()) {
      ReturnCursor();
      ++mIdleScrollCount;
    }
    mLastScroll = now;
  }
}

// ---- drawing

void ZVDialogInfoBoxItem::_DrawItem(int32_t layer) {
  // The item is offered to more than one layer and draws in just one: 1 when floating, else 0.
  if (layer != (Style().HasStyle(STYLE_FLOATING) ? 1 : 0)) return;
  ZVLRect rect;
  GetGlobalRect(&rect);
  PushDClip();
  ZVDialog* dialog = GetParentDialog();
  ZVOffport* target = (dialog && dialog->GetOffport()) ? dialog->GetOffport() : gpActiveOffport;
  if (!SetSubDClip(&rect) || !mGrid || !target || !mFontState->GetFont()) {
    PopDClip();
    return;
  }
  ZVLRect savedClip;
  target->SetClipRect(&GLDClipRect, &savedClip);
  const bool shadow = mFontState->GetShadow();
  mFontState->SetShadow((mFontOptions & 1) != 0);
  const auto* palette = static_cast<const ZVPalette*>(Palette().GetData());
  const int32_t space = mFontState->CharWidth(' ');
  for (int32_t row = 0; row < mRows; ++row) {
    // The pen sits on the baseline, so the ascent is added to the top of the row.
    mFontState->SetPen(rect.left, rect.top + mAscent + row * mLineHeight);
    for (int32_t column = 0; column < mColumns; ++column) {
      ZVInfoBoxCell& cell = Cell(column, row);
      cell.flags &= static_cast<uint8_t>(~ZVInfoBoxCell::kChanged);
      if (mBlinkOn && column == mCursorColumn && row == mCursorRow) {
        mFontState->SetForeColor(kCursorColour);
        mFontState->SetBackColor(kCursorColour);
        mFontState->DrawChar(' ', target);
        continue;
      }
      if (cell.ch == 0) {
        // An empty cell still moves the pen by a space, so that text further along the row keeps
        // its place.
        mFontState->SetPen(mFontState->GetPenX() + space, mFontState->GetPenY());
        continue;
      }
      const uint8_t fore = GlowIndex(cell.fore, cell.level);
      // Index 0 is kept out of the glow; at level 10 it would otherwise turn into index 10.
      const uint8_t back = cell.back == 0 ? 0 : GlowIndex(cell.back, cell.level);
      mFontState->SetForeColor(palette ? palette->IndexToRGB(fore) : fore);
      mFontState->SetBackColor(back);
      mFontState->DrawChar(cell.ch, target);
    }
  }
  // The shadow setting and the target's clip go back to what they were before the drawing.
  mFontState->SetShadow(shadow);
  target->SetClipRect(&savedClip);
  PopDClip();
}
