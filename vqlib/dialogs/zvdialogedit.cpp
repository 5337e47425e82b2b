// Text and edit boxes: the block of text, the cursor, selection, keys and
// the link to a scroll bar.

#include "zvdialogedit.h"

#include <algorithm>

#include "dclip.h"
#include "gltextbox.h"
#include "zvclock.h"
#include "zvdialog_internal.h"
#include "zvdialogdefs.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"
#include "zvdialogstream.h"
#include "zvevents.h"
#include "zvfont.h"
#include "zvraster.h"

namespace {

constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyDelete = 0xE00A;
constexpr int32_t kKeyKill = 11;   // Control-K: delete to the end
constexpr int32_t kKeyClear = 21;  // Control-U: delete everything
constexpr uint32_t kCursorColour = 0x80FFFFFFu;
constexpr uint32_t kShowSelection = 0x10;

// Saturates instead of wrapping, so a line count or position worked out in 64 bits keeps its sign
// when it is handed on as 32 bits.
int32_t Clamp64(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A box that does not exist yet counts as empty, so callers may pass mBox.get() without a test of
// their own.
bool HasText(const GLTextBox* box) { return box && box->GetTextCharCount() > 0; }

}  // namespace

ZVDialogTextboxItem::ZVDialogTextboxItem() {
  SetType(DLGITEM_TEXTBOX);
  FinishConstruction();
}

ZVDialogTextboxItem::ZVDialogTextboxItem(ZVDialogStream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  SetType(DLGITEM_TEXTBOX);
  TakeTemplateText();
}

ZVDialogTextboxItem::ZVDialogTextboxItem(ibstream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  SetType(DLGITEM_TEXTBOX);
  TakeTemplateText();
}

// Runs at the end of both stream constructors. FinishConstruction comes last because its
// select-all finds nothing to select while the block is still empty.
void ZVDialogTextboxItem::TakeTemplateText() {
  // The record's text moves into the block; the base keeps none.
  if (const ZVString* own = ZVDialogItem::_GetTextPtr()) {
    // The pointer refers to the base's own text, so a copy is made before the next line clears
    // that text.
    const ZVString text(*own);
    ZVDialogItem::_SetText(static_cast<const ZVString*>(nullptr));
    SendMessage(DLGMSG_SET_TEXT_STRING, 0, P(&text));
  }
  FinishConstruction();
}

ZVDialogTextboxItem::~ZVDialogTextboxItem() = default;

ZVDialogItem* ZVDialogTextboxItem::Make(ZVDialogStream* stream, ZVStrTbl* table) {
  if (stream) return new ZVDialogTextboxItem(*stream, table);
  return new ZVDialogTextboxItem;
}

// Editability must be known by now, since only text that cannot be edited is made unselectable by
// the manager's option. Mode 4 then selects the whole text; TextboxSelect ignores it for boxes
// that are empty or not editable.
void ZVDialogTextboxItem::FinishConstruction() {
  if (ZVDialogManager::Instance()->TestOptions(MGR_OPT_STATIC_TEXT_UNSELECTABLE) && !IsEditable())
    SetFlags(FLAG_UNSELECTABLE);
  if (!IsUnselectable()) SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, 4, 0);
}

bool ZVDialogTextboxItem::IsEditable() { return Style().HasStyle(STYLE_EDITABLE); }

// ---- copies

ZVDialogItem* ZVDialogTextboxItem::Copy() {
  auto* copy = new ZVDialogTextboxItem;
  copy->Copy(*this);
  return copy;
}

// The blink state and time are carried over and the block is duplicated, so the two items never
// share one. A source without a block leaves this item without one too, dropping any it had.
void ZVDialogTextboxItem::Copy(ZVDialogTextboxItem& source) {
  ZVDialogItem::Copy(source);
  mCursorState = source.mCursorState;
  mNextBlink = source.mNextBlink;
  mBox = source.mBox ? std::make_unique<GLTextBox>(*source.mBox) : nullptr;
}

// ---- the block

GLTextBox* ZVDialogTextboxItem::GetTextBoxData() {
  // Creates the block on first use and refreshes its rectangle and flags on every call, so a moved
  // item or a change of activation reaches the block before it is measured, hit-tested or drawn.
  // The flags are replaced as a whole, not added to.
  if (!mBox) mBox = std::make_unique<GLTextBox>();
  ZVLRect frame;
  GetGlobalDataRect(&frame);
  mBox->SetRect(frame);
  mBox->SetFlags(GetOptions() | (IsActivated() ? kShowSelection : 0));
  return mBox.get();
}

// With no buffer the answer is the length; otherwise it is 1 for copied and 0 for no text or too
// little room. The length must be below the size: 5 characters need a size of at least 6, and
// nothing is copied in part.
int32_t ZVDialogTextboxItem::_GetText(char* buffer, int32_t size) const {
  const ZVString* text = mBox ? mBox->GetText() : nullptr;
  if (!text) return 0;
  if (!buffer) return text->length();
  if (text->length() >= size) return 0;
  text->copyTo(buffer, size);
  return 1;
}

int32_t ZVDialogTextboxItem::_GetText(ZVString* out) const {
  const ZVString* text = mBox ? mBox->GetText() : nullptr;
  if (!text) return 0;
  if (!out) return text->length();
  out->copyFrom(*text);
  return 1;
}

// Shared by both text setters. The new text comes first because the later steps depend on it: mode
// 3 puts the cursor behind its last character, and the linked scroll bar needs the new line count.
template <class Text>
void ZVDialogTextboxItem::SetBlockText(const Text* text) {
  if (GLTextBox* box = GetTextBoxData()) box->SetText(text);
  SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, 3, 0);
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

void ZVDialogTextboxItem::_SetText(const char* text) { SetBlockText(text); }
void ZVDialogTextboxItem::_SetText(const ZVString* text) { SetBlockText(text); }

// Acts on an existing block only; unlike setting text, this does not create one.
void ZVDialogTextboxItem::SetTextForeColor(uint32_t colour) {
  if (mBox) mBox->SetForeColor(colour);
}

void ZVDialogTextboxItem::SetTextBackColor(uint32_t colour) {
  if (mBox) mBox->SetBackColor(colour);
}

// ---- selection and cursor

int32_t ZVDialogTextboxItem::_SubItemSelect(int32_t message, int32_t p1, uintptr_t p2) {
  if (message != DLGMSG_SELECT_SUBITEM_RANGE) return 0;
  const auto range = static_cast<uint32_t>(p2);
  return TextboxSelect(static_cast<int32_t>(range & 0xFFFF), static_cast<int32_t>(range >> 16), p1);
}

// Modes 0 and 5 select the given range cut to the text, so 4 to 20 in a text of 10 becomes 4 to
// 10. Mode 3 puts the cursor at the end and mode 4 selects everything. An unknown mode returns 1
// and changes nothing; 0 means done, but also that the box is empty or not editable.
int32_t ZVDialogTextboxItem::TextboxSelect(int32_t first, int32_t last, int32_t mode) {
  if (!IsEditable() || !HasText(mBox.get())) return 0;
  const int32_t len = mBox->GetTextCharCount();
  switch (mode) {
    case 0:
    case 5: mBox->SetSelection(std::clamp(first, 0, len), std::clamp(last, 0, len)); break;
    case 3: mBox->SetSelection(len, len); break;
    case 4: mBox->SetSelection(0, len); break;
    default: return 1;
  }
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  return 0;
}

// Mode 0 switches the cursor off, mode 1 lights it at once and mode 2 is the periodic blink step.
// Modes 0 and 1 ask for a redraw only when the cursor's visibility changes, so the state must be
// tested before it is overwritten.
void ZVDialogTextboxItem::SetTextCursor(int32_t mode) {
  const uint32_t now = ZVMilliTick();
  switch (mode) {
    case 0:
      if (!(mCursorState & (kCursorOff | kCursorDark))) SendMessage(DLGMSG_INVALIDATE, 0, 0);
      mCursorState = kCursorOff;
      mNextBlink = now + 500;
      break;
    case 1:
      if (mCursorState & (kCursorOff | kCursorDark)) SendMessage(DLGMSG_INVALIDATE, 0, 0);
      mCursorState &= ~(kCursorOff | kCursorDark);
      mNextBlink = now + 1000;
      break;
    case 2:
      // Signed difference: the blink time may lie across the clock's wrap.
      if (static_cast<int32_t>(now - mNextBlink) <= 0) break;
      mCursorState ^= kCursorDark;
      SendMessage(DLGMSG_INVALIDATE, 0, 0);
      // The state has just been flipped, so this picks the length of the phase now starting: 500
      // ms dark or 1000 ms lit.
      mNextBlink = now + ((mCursorState & kCursorDark) ? 500 : 1000);
      break;
    default: break;
  }
}

// The cursor follows activation, lit for a nonzero p1 and off for zero. The message still goes on
// to the base, which does the rest of the handling.
int32_t ZVDialogTextboxItem::ProcessMessage(int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_FORCE_ACTIVATE) SetTextCursor(p1 != 0 ? 1 : 0);
  return ZVDialogItem::ProcessMessage(message, p1, p2);
}

void ZVDialogTextboxItem::AdvanceAnimation() {
  if (IsEditable()) SetTextCursor(2);
}

// Pulls the cursor back when the text has become shorter than its position: with 3 characters
// left, a cursor at 8 collapses to 3. A position still within the text keeps its selection.
void ZVDialogTextboxItem::FixEditCursorPos() {
  if (!mBox) return;
  const int32_t len = mBox->GetTextCharCount();
  const int32_t end = mBox->GetSelectionEnd();
  if (len == 0)
    mBox->SetSelection(0, 0);
  else if (end < 0 || end > len)
    mBox->SetSelection(len, len);
}

// ---- lines and view

int32_t ZVDialogTextboxItem::_GetSubItemHeight() {
  // Without a font the height is 1, so that it can serve as a divisor. A font's own metrics may
  // still add up to zero, which the callers test for.
  ZVFont* font = GetFontPtr();
  if (!font) return 1;
  FFontInfoRec info;
  font->GetInfo(&info);
  return info.ascent + info.descent + info.leading;
}

int32_t ZVDialogTextboxItem::_GetSubItemWidth() {
  if (!mBox) return 0;
  const ZVLRect& r = mBox->GetRect();
  return ZVDialogSpan(r.left, r.right);
}

// The count depends on the frame and the font, so both are brought up to date before the lines are
// counted.
int32_t ZVDialogTextboxItem::_GetSubItemCount() {
  ZVFont* font = GetFontPtr();
  if (!mBox || !font) return 0;
  GLTextBox* box = GetTextBoxData();
  box->SetFont(font);
  return box->GetLineCount();
}

// Zero asks for whole lines, anything else for whole columns. An area 50 high with lines of 12
// shows 4; the cut-off fifth does not count.
int32_t ZVDialogTextboxItem::_GetViewSize(int32_t horizontal) {
  ZVLRect r;
  GetGlobalDataRect(&r);
  // A line or column of no size (a font without height, no block) shows
  // no whole one.
  if (horizontal == 0) {
    const int32_t h = _GetSubItemHeight();
    return h > 0 ? Clamp64(static_cast<int64_t>(ZVDialogSpan(r.top, r.bottom)) / h) : 0;
  }
  const int64_t column = static_cast<int64_t>(_GetSubItemWidth()) * _GetSubItemColumnCount();
  return column > 0 ? Clamp64(ZVDialogSpan(r.left, r.right) / column) : 0;
}

// Works out the new first line from the mode and n, and returns the one the block then holds. The
// linked bar is updated even when the view stays put or there is no block, since its range may be
// out of date.
int32_t ZVDialogTextboxItem::_ViewSubItem(int32_t mode, int32_t n) {
  if (!mBox) {
    SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
    return 0;
  }
  int32_t h = _GetSubItemHeight();
  if (h <= 0) h = 1;
  const int64_t count = _GetSubItemCount();
  ZVLRect r;
  GetGlobalDataRect(&r);
  const int64_t lines = ZVDialogSpan(r.top, r.bottom) / h;
  const int64_t top = mBox->GetViewStartLine();
  const int64_t first = ZVDialogViewStart(top, lines, count, mode, n);
  if (first != top) {
    mBox->SetViewStartLine(Clamp64(first));
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
  }
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  return mBox->GetViewStartLine();
}

// Returns 1 when a linked scroll bar was updated and 0 when there is none. The first time, the
// page size is the view size; later the bar's present values are fetched and only the position and
// limits are replaced.
int32_t ZVDialogTextboxItem::_UpdateLinks(int32_t init) {
  ZVDialogItem* bar = GetLink();
  if (!bar || bar->GetType() != DLGITEM_SCROLLBAR) return 0;
  // The bar's own update would call back while it is linked.
  bar->_ForceLink(nullptr);
  const int32_t view = SendMessage(DLGMSG_GET_VIEW_SIZE, 0, 0);
  const int32_t count = _GetSubItemCount();
  SMScrollBarInfo info;
  if (init) {
    info.page = view;
  } else {
    bar->SendMessage(DLGMSG_GET_SCROLL_INFO, 0, P(&info));
    info.position = mBox ? mBox->GetViewStartLine() : 0;
  }
  info.mask = SMScrollBarInfo::kPosition | SMScrollBarInfo::kMinimum | SMScrollBarInfo::kMaximum | SMScrollBarInfo::kPage;
  info.minimum = 0;
  // The highest first line that still fills the view: 20 lines with 6 visible give 14. Text
  // shorter than the view gives 0, not a negative limit.
  info.maximum = Clamp64(std::max<int64_t>(static_cast<int64_t>(count) - view, 0));
  bar->SendMessage(DLGMSG_SET_SCROLL_INFO, 0, P(&info));
  // Restores the link cut above, unless the bar was given another one while it handled the
  // messages.
  if (!bar->GetLink()) bar->_ForceLink(this);
  return 1;
}

// ---- keys

int32_t ZVDialogTextboxItem::KeyAccept(int32_t, int32_t key, uintptr_t) {
  switch (key) {
    case 1: return kZVKeyHome;
    case 5: return kZVKeyEnd;
    case 2: return kZVKeyLeft;
    case 6: return kZVKeyRight;
    case 4: return kKeyDelete;
    case kKeyKill:
    case kKeyClear:
    case kKeyDelete:
    case kZVKeyLeft:
    case kZVKeyRight:
    case kKeyBackspace:
    case kZVKeyHome:
    case kZVKeyEnd: return key;
    default: break;
  }
  // Characters only: nothing a 16-bit text cannot hold.
  if (key > 31 && (key < 0xE000 || key > 0xEFFF) && key <= 0xFFFF) return key;
  return 0;
}

int32_t ZVDialogTextboxItem::KeyHandler(int32_t key) {
  if (!IsEditable() || !IsActivated() || IsDisabled()) return 0;
  GLTextBox* box = GetTextBoxData();
  if (!box) return 0;
  // The key goes out as a message first, so the answer may be a different key from the one
  // pressed; from here on only k counts.
  const int32_t k = SendMessage(DLGMSG_KEY, key, 0);
  if (k == 0) return 0;
  const bool text = HasText(box);
  const int32_t len = box->GetTextCharCount();
  const int32_t anchor = box->GetSelectionAnchor();
  const int32_t cursor = box->GetSelectionEnd();
  bool changed = true;
  // With Shift the anchor stays and the selection grows or shrinks; otherwise it collapses. From
  // anchor 2 and cursor 5, Left gives 2 to 4 with Shift and 4 to 4 without.
  auto moveTo = [&](int32_t to) { box->SetSelection(KShift() ? anchor : to, to); };
  switch (k) {
    case kZVKeyLeft:
      // The assignment is also the test: at the edge of the text nothing moves and no redraw is
      // asked for, but the key still counts as handled.
      if ((changed = text && cursor > 0)) moveTo(cursor - 1);
      break;
    case kZVKeyRight:
      if ((changed = text && cursor < len)) moveTo(cursor + 1);
      break;
    case kZVKeyUp:
    case kZVKeyDown: changed = false; break;
    case kZVKeyHome:
      if ((changed = text)) moveTo(0);
      break;
    case kZVKeyEnd:
      if ((changed = text)) moveTo(len);
      break;
    case kKeyBackspace:
    case kKeyDelete:
      if ((changed = text)) box->DeleteTextAtSelection(k == kKeyDelete);
      break;
    case kKeyKill:
      if ((changed = text && cursor != len)) {
        // The cut starts at the anchor. With nothing selected and the cursor at 2 in "abcdef", 2
        // to 6 goes and "ab" remains.
        box->SetSelection(anchor, len);
        box->DeleteTextAtSelection(true);
        // The length read before the deletion no longer holds, so it is asked for again.
        const int32_t end = box->GetTextCharCount();
        box->SetSelection(end, end);
      }
      break;
    case kKeyClear:
      if ((changed = text)) {
        box->SetSelection(0, len);
        box->DeleteTextAtSelection(true);
        box->SetSelection(0, 0);
      }
      break;
    default: {
      // Typing replaces the selection. Deleting first frees room for the limit test: with a limit
      // of 10, a full box with 3 characters selected drops to 7 and takes the new one.
      if (anchor != cursor) box->DeleteTextAtSelection(true);
      if (SendMessage(DLGMSG_GET_TEXT, 0, 0) < GetRangeHigh()) {
        // Read again because the deletion may have moved the cursor.
        const int32_t at = box->GetSelectionEnd();
        if (k < 256) {
          const char one[2] = {static_cast<char>(k), 0};
          box->InsertText(one, at, 0);
        } else {
          const uint16_t one[2] = {static_cast<uint16_t>(k), 0};
          const ZVString wide(one);
          box->InsertText(&wide, at, 0);
        }
        box->SetSelection(at + 1, at + 1);
      }
      break;
    }
  }
  if (changed) SendMessage(DLGMSG_INVALIDATE, 0, 0);
  return 1;
}

// ---- mouse

void ZVDialogTextboxItem::SendHitMessage(ZVDialogPressInfo* info) {
  if (!info) return;
  const bool held = (info->buttons & ZVDialogPressInfo::kHeld) != 0;
  // Activating first lets the press that activates the box also place
  // its cursor.
  if (!held) Activate();
  ZVFont* font = GetFontPtr();
  if (!IsEditable() || !IsActivated() || !font) return;
  GLTextBox* box = GetTextBoxData();
  if (!box) return;
  // Character positions depend on the font, so it is set before the point is looked up.
  box->SetFont(font);
  int32_t index = 0;
  if (!box->FindCharAtXY(info->x, info->y, &index)) return;
  const int32_t anchor = box->GetSelectionAnchor(), end = box->GetSelectionEnd();
  // A press puts the cursor there with nothing selected; dragging moves
  // the cursor end of the selection.
  if (!held)
    box->SetSelection(index, index);
  else
    box->SetSelection(anchor, index);
  if (box->GetSelectionAnchor() != anchor || box->GetSelectionEnd() != end) SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

// ---- drawing

void ZVDialogTextboxItem::_DrawItem(int32_t layer) {
  // The dialog draws its items once per layer; this test makes the box appear in one of them,
  // floating boxes in the second.
  if (layer != (Style().HasStyle(STYLE_FLOATING) ? 1 : 0)) return;
  ZVLRect rect;
  GetGlobalRect(&rect);
  // The clipped copy only tells whether anything is visible; the drawing uses the full rectangle.
  ZVLRect clipped = rect;
  if (!ClipToDClip(&clipped)) return;
  const uint32_t base = Style().GetBaseStyle();
  if (base != 0 && base != STYLE_IMAG_BUTTON && base != STYLE_TRANSPARENT) return;
  const int32_t state = GetState();
  if (!Style().HasStyle(STYLE_NO_BACKGROUND)) {
    if (Image().IsLoaded())
      Image().Draw(&rect, state);
    else
      DRect(rect.left, rect.top, rect.right, rect.bottom, GetColor(0, state));
  }
  ZVDialogManager* manager = ZVDialogManager::Instance();
  const uint32_t style = Style().GetStyle();
  manager->DrawBorderStyle(style, &rect);
  manager->GetBorderStyleInsetRect(style, &rect);

  const bool editable = IsEditable();
  ZVFont* font = GetFontPtr();
  // Plain text stops here when empty. An editable box goes on, because its cursor must show even
  // without text.
  if (!font || !(editable || HasText(mBox.get()))) return;
  const int32_t s = editable ? (IsDisabled() ? 2 : 0) : state;
  GLTextBox* box = GetTextBoxData();
  if (!box) return;
  box->SetFont(font);
  // The colours set below hold for this one draw. They are saved here and put back at the end, so
  // a return added in between must restore them too.
  const ZVTextStreamAttrib saved = box->GetDefaultAttributes();
  const bool ignoring = (box->GetFlags() & GLTextBox::kIgnoreColors) != 0;
  // In the normal state, text with attributes of its own keeps its colours. In other states, or
  // without attributes, the item's colours for that state take over.
  if (s != 0 || box->GetAttribList().GetCount() == 0) {
    box->SetDefaultBackColor(0xFF);
    box->SetDefaultForeColor(GetColor(3, s));
    box->IgnoreColorAttributes(true);
  }
  box->SetSelectionForeColor(GetColor(8, s));
  box->SetSelectionBackColor(GetColor(9, s));
  box->Draw(0, 0, nullptr);

  if (editable) {
    FixEditCursorPos();
    const bool shows = !(mCursorState & (kCursorOff | kCursorDark));
    if (shows && box->GetSelectionAnchor() == box->GetSelectionEnd() && IsActivated() && !IsDisabled()) {
      int32_t x = 0, y = 0;
      box->FindCharPos(box->GetSelectionEnd(), &x, &y);
      FFontInfoRec info;
      font->GetInfo(&info);
      const ZVLRect& frame = box->GetRect();
      // The character position is relative to the block's frame, so the frame's corner is added.
      // The cursor is one unit wide and as high as ascent plus descent.
      const int32_t left = ZVDialogEdge(frame.left, x), top = ZVDialogEdge(frame.top, y);
      DRect(left, top, ZVDialogEdge(left, 1), ZVDialogEdge(top, info.ascent + info.descent), kCursorColour);
    }
  }
  box->SetDefaultForeColor(saved.foreColor);
  box->SetDefaultBackColor(saved.backColor);
  box->IgnoreColorAttributes(ignoring);
}
