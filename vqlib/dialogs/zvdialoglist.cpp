/*
 * Keeps a list of owned rows, each with optional text and help text, an icon, a user value and
 * state bits, and handles their editing, selection, scrolling, keys, drawing and loading from
 * templates. Much of the work goes through messages the list sends to itself, so a user procedure
 * can change sizes, refuse a selection or draw a row. The view index is the first row shown;
 * drawing, hit tests and row rectangles start from it. Inserting, removing or setting a row ends
 * with a redraw request and a link update, which passes the row count and view position to a
 * linked scroll bar.
 */
#include "zvdialoglist.h"

#include <algorithm>
#include <vector>

#include "dclip.h"
#include "glt.h"
#include "zvdialog_internal.h"
#include "zvdialogdefs.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"
#include "zvdialogstream.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfont.h"
#include "zvoffport.h"
#include "zvraster.h"
#include "zvstrtbl.h"

namespace {

template <class T>
T* Ptr(uintptr_t p) {
  return reinterpret_cast<T*>(p);
}
// The reverse of Ptr. Only the address travels, so the object must live until the message returns.
template <class T>
uintptr_t P(T* p) {
  return reinterpret_cast<uintptr_t>(p);
}

// Copies a text into an 8-bit form for the caller.
void CopyOut(const ZVString* s, ZVString* out) {
  if (!out) return;
  // A missing text is written as an empty string, so the caller's old content does not survive.
  if (s)
    *out = *s;
  else
    *out = ZVString("");
}

// The upper-case form of a code for the letter search: 8-bit codes through
// the project's mapping (a-z only), every other code as it is.
int32_t SearchKey(int32_t code) {
  if (code < 0 || code > 255) return code;
  // Goes through uint8_t because char may be signed: code 233 would otherwise come back as -23 and
  // match nothing.
  return static_cast<uint8_t>(GLT_ToUpper(static_cast<char>(code)));
}

}  // namespace

// ---- rows

ZVDialogListSubItem::ZVDialogListSubItem(const char* s) {
  // A null text leaves the row without a text box, and _DrawSubItem then stops after the icon.
  if (s) SetText(s);
}

// Text and help text are cloned, so two rows do not share them and each can be freed alone.
void ZVDialogListSubItem::Copy(const ZVDialogListSubItem& other) {
  if (&other == this) return;
  userValue = other.userValue;
  state = other.state;
  text = other.text ? std::make_unique<GLTextBox>(*other.text) : nullptr;
  helpText = other.helpText ? std::make_unique<ZVString>(*other.helpText) : nullptr;
  icon.Copy(other.icon);
  // Loaded straight after the copy, because _DrawSubItem skips an icon that does not report itself
  // loaded.
  icon.Load();
}

// The box is made on first use, so a row without text carries none. A null text still makes the
// box and is handed on to it.
void ZVDialogListSubItem::SetText(const char* s) {
  if (!text) text = std::make_unique<GLTextBox>();
  text->SetText(s);
}
void ZVDialogListSubItem::SetText(const ZVString* s) {
  if (!text) text = std::make_unique<GLTextBox>();
  text->SetText(s);
}
// Works on a row without text too: the box is made first and the text added to it.
void ZVDialogListSubItem::AppendText(const char* s) {
  if (!text) text = std::make_unique<GLTextBox>();
  text->AppendText(s);
}
void ZVDialogListSubItem::AppendText(const ZVString* s) {
  if (!text) text = std::make_unique<GLTextBox>();
  text->AppendText(s);
}
// Null removes the help text, unlike SetText, which keeps a box. A length query on the row then
// answers 0.
void ZVDialogListSubItem::SetHelpText(const char* s) {
  helpText = s ? std::make_unique<ZVString>(s) : nullptr;
}
void ZVDialogListSubItem::SetHelpText(const ZVString* s) {
  helpText = s ? std::make_unique<ZVString>(*s) : nullptr;
}

// ---- the list

ZVDialogListboxItem::ZVDialogListboxItem() { SetType(DLGITEM_LIST); }

// The base constructor would read the record without our entries: read it
// here, once the list's own parts are in place.
ZVDialogListboxItem::ZVDialogListboxItem(ZVDialogStream& stream, ZVStrTbl* table) {
  // The type is set after the read, so it is the list type whatever the record left there.
  Unserialize(stream, table);
  SetType(DLGITEM_LIST);
}

ZVDialogListboxItem::ZVDialogListboxItem(ibstream& stream, ZVStrTbl* table) {
  SetType(DLGITEM_LIST);
  UnserializeFromText(stream, table);
}

// Empties the list through SubItemRemove and not Clear, so the redraw and link messages still go
// out and a linked scroll bar sees the count fall. A user procedure that is still set gets these
// messages during destruction.
ZVDialogListboxItem::~ZVDialogListboxItem() {
  while (!mRows.isEmpty()) SubItemRemove(0);
}

ZVDialogItem* ZVDialogListboxItem::Make(ZVDialogStream* stream, ZVStrTbl* table) {
  return stream ? new ZVDialogListboxItem(*stream, table) : new ZVDialogListboxItem;
}

// Frees the rows without sending a message. A caller that needs a redraw or a scroll bar update
// has to ask for it.
void ZVDialogListboxItem::Clear() {
  while (!mRows.isEmpty()) delete mRows.removeFirst();
}

ZVDialogItem* ZVDialogListboxItem::Copy() {
  auto* copy = new ZVDialogListboxItem;
  copy->Copy(*this);
  return copy;
}

// The copy owns copies of the rows, so each list frees only its own.
void ZVDialogListboxItem::Copy(ZVDialogItem& source) {
  // Needed because Clear below would delete the very rows that are to be copied.
  if (&source == this) return;
  ZVDialogItem::Copy(source);
  // A source of another type gives only its base part, and this list keeps its rows.
  auto* list = dynamic_cast<ZVDialogListboxItem*>(&source);
  if (!list) return;
  Clear();
  for (const ZVDialogListSubItem* row : list->mRows) mRows.append(new ZVDialogListSubItem(*row));
}

// Inserts before the given row and returns where the new one landed; an index outside the list
// appends. With 3 rows, index 1 gives 1, while -1 and 3 both append and give 3.
int32_t ZVDialogListboxItem::InsertListSubItem(int32_t index, const char* text) {
  auto* row = new ZVDialogListSubItem(text);
  if (index < 0 || index >= _GetSubItemCount()) {
    mRows.append(row);
    return _GetSubItemCount() - 1;
  }
  mRows.insertAt(static_cast<size_t>(index), row);
  return index;
}

// The index must not be negative. One past the end removes nothing, and the answer is still 1.
int32_t ZVDialogListboxItem::RemoveListSubItem(int32_t index) {
  if (index < 0) debugfail(__LINE__, __FILE__);
  if (index < _GetSubItemCount()) delete mRows.removeAt(static_cast<size_t>(index));
  return 1;
}

// The range check that the row methods rely on: a bad index gives null, which they turn into an
// answer of 0, or 2 for the state query.
ZVDialogListSubItem* ZVDialogListboxItem::FindSubItemByIndex(int32_t index) {
  if (index < 0 || index >= _GetSubItemCount()) return nullptr;
  return mRows[static_cast<size_t>(index)];
}

int32_t ZVDialogListboxItem::GetSubItemIndex(const ZVDialogListSubItem* row) const {
  const size_t i = mRows.index(const_cast<ZVDialogListSubItem*>(row));
  return i == RW_NPOS ? -1 : static_cast<int32_t>(i);
}

// A text of 0 makes a row without text, to be filled by later messages. The redraw and link
// messages come after the insert, so their handlers see the new count.
int32_t ZVDialogListboxItem::SubItemInsert(int32_t index, uintptr_t text) {
  const int32_t at = InsertListSubItem(index, Ptr<const char>(text));
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  return at;
}

int32_t ZVDialogListboxItem::SubItemRemove(int32_t index) {
  RemoveListSubItem(index);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  return 1;
}

// The kind decides how the value is read: as a pointer, or as a plain number for user data. A
// result of 0 means only that there is no such row; an unknown kind changes nothing and returns 1.
int32_t ZVDialogListboxItem::SetListEntryValue(int32_t index, int32_t kind, uintptr_t value) {
  ZVDialogListSubItem* row = FindSubItemByIndex(index);
  if (!row) return 0;
  switch (kind) {
    case SUBVALUE_TEXT: row->SetText(Ptr<const char>(value)); break;
    case SUBVALUE_IMAGE:
      // A null image keeps the present icon, whereas a null help text clears the old one.
      if (value) {
        row->icon.Copy(*Ptr<const ZVDialogImage>(value));
        row->icon.Load();
      }
      break;
    // Keeps only the low 32 bits of the value.
    case SUBVALUE_USERDATA: row->userValue = static_cast<uint32_t>(value); break;
    case SUBVALUE_HELP_TEXT: row->SetHelpText(Ptr<const char>(value)); break;
    case SUBVALUE_TEXT_STRING: row->SetText(Ptr<const ZVString>(value)); break;
    case SUBVALUE_HELP_TEXT_STRING: row->SetHelpText(Ptr<const ZVString>(value)); break;
    default: break;
  }
  return 1;
}

int32_t ZVDialogListboxItem::GetListEntryValue(int32_t index, int32_t kind, uintptr_t out) {
  ZVDialogListSubItem* row = FindSubItemByIndex(index);
  if (!row) return 0;
  const ZVString* text = row->GetText();
  const ZVString* help = row->helpText.get();
  // Without a target this is a query: the text kinds answer with their length, other kinds with 1.
  // A length of 0 can mean an empty text, no text or no such row.
  if (!out) {
    switch (kind) {
      case SUBVALUE_TEXT:
      case SUBVALUE_TEXT_STRING: return text ? text->length() : 0;
      case SUBVALUE_HELP_TEXT:
      case SUBVALUE_HELP_TEXT_STRING: return help ? help->length() : 0;
      default: return 1;
    }
  }
  switch (kind) {
    case SUBVALUE_TEXT:
    case SUBVALUE_HELP_TEXT: {
      // The caller's buffer has no known size: refuse rather than overrun
      // it. The length query and the string forms stay.
      static bool logged = false;
      // One flag serves both text kinds and every list, so the log gets this line once per run.
      if (!logged) {
        logged = true;
        WriteErrLog("ZVDialogListboxItem: row text into a buffer of unknown size refused\n");
      }
      return 0;
    }
    case SUBVALUE_IMAGE: Ptr<ZVDialogImage>(out)->Copy(row->icon); break;
    // Writes exactly 32 bits, so the target must be a uint32_t and not a pointer-sized variable.
    case SUBVALUE_USERDATA: *Ptr<uint32_t>(out) = row->userValue; break;
    case SUBVALUE_TEXT_STRING: CopyOut(text, Ptr<ZVString>(out)); break;
    case SUBVALUE_HELP_TEXT_STRING: CopyOut(help, Ptr<ZVString>(out)); break;
    default: break;
  }
  return 1;
}

// The result is kept aside because both messages go out afterwards, even when the row was not
// found.
int32_t ZVDialogListboxItem::_SetSubItemValue(int32_t index, int32_t kind, uintptr_t value) {
  const int32_t result = SetListEntryValue(index, kind, value);
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  return result;
}

int32_t ZVDialogListboxItem::_GetSubItemValue(int32_t index, int32_t kind, uintptr_t out) {
  return GetListEntryValue(index, kind, out);
}

// No message follows the append, so asking for a redraw is left to the sender.
int32_t ZVDialogListboxItem::_AppendSubItemText(int32_t index, const char* text) {
  ZVDialogListSubItem* row = FindSubItemByIndex(index);
  if (!row) return 0;
  row->AppendText(text);
  return 1;
}

int32_t ZVDialogListboxItem::_AppendSubItemText(int32_t index, const ZVString* text) {
  ZVDialogListSubItem* row = FindSubItemByIndex(index);
  if (!row) return 0;
  row->AppendText(text);
  return 1;
}

// ---- selection

int32_t ZVDialogListboxItem::Select(int32_t first, int32_t last, int32_t mode) {
  // An end of -1 leaves the selection as it is, in every mode; it does not clear it.
  if (first == -1 || last == -1) return 1;
  // The rows to try are found first: the messages may change the list.
  std::vector<int32_t> attempts;
  int32_t i = 0;
  for (const ZVDialogListSubItem* row : mRows) {
    const bool inRange = i >= first && i <= last;
    const bool selected = (row->state & ZVDialogListSubItem::kSelected) != 0;
    bool want = selected;
    // Works out the state each row should have. Modes 0, 1 and 2 add, remove and toggle the range,
    // 3 clears and 4 selects every row, and 5 selects the range alone. With row 1 selected and the
    // range 2 to 3, mode 0 ends with 1, 2 and 3 selected, and mode 5 with 2 and 3.
    switch (mode) {
      case 0: want = inRange || selected; break;
      case 1: want = selected && !inRange; break;
      case 2: want = inRange ? !selected : selected; break;
      case 3: want = false; break;
      case 4: want = true; break;
      case 5: want = inRange; break;
      default: break;
    }
    // Rows already in the wanted state are left out and get no messages. Selecting the only
    // selected row again in mode 5 therefore does nothing.
    if (mode == 2 ? inRange : want != selected) attempts.push_back(i);
    ++i;
  }
  for (const int32_t at : attempts) {
    // An answer of 0 refuses the change for this row only. The row is looked up after the message,
    // because the handler may have removed it.
    if (SendMessage(DLGMSG_SUBITEM_SELECTING, at, 0) != 0) {
      if (ZVDialogListSubItem* row = FindSubItemByIndex(at)) {
        // Flipping is enough, since only rows whose state has to change were collected.
        row->state ^= ZVDialogListSubItem::kSelected;
        // p2 carries the new state: the selected bit if the row is now selected, 0 if it no longer
        // is.
        SendMessage(DLGMSG_SUBITEM_SELECTED, at, row->state & ZVDialogListSubItem::kSelected);
      }
    }
    InvalidateSubItem(at);
  }
  return 1;
}

int32_t ZVDialogListboxItem::_SubItemSelect(int32_t message, int32_t p1, uintptr_t p2) {
  // A range of one row in mode 5, so the other rows lose their selection.
  if (message == DLGMSG_SELECT_SUBITEM) return Select(p1, p1, 5);
  if (message == DLGMSG_SELECT_SUBITEM_RANGE) {
    // The low 16 bits hold the first row and the high 16 bits the last: 0x00050002 means rows 2 to
    // 5. Rows above 65535 cannot be named this way.
    const auto bits = static_cast<uint32_t>(p2);
    return Select(static_cast<int32_t>(bits & 0xFFFF), static_cast<int32_t>(bits >> 16), p1);
  }
  return 0;
}

// The start row itself counts, so a caller walks the selection by passing the last result plus 1
// until it gets -1. The start must not be negative.
int32_t ZVDialogListboxItem::_GetSubItemNextSelected(int32_t start) {
  if (start < 0) debugfail(__LINE__, __FILE__);
  int32_t i = 0;
  for (const ZVDialogListSubItem* row : mRows) {
    if (i >= start && (row->state & ZVDialogListSubItem::kSelected)) return i;
    ++i;
  }
  return -1;
}

// 2 stands for disabled and wins over selected (1) and normal (0). A missing row and any row of a
// disabled list also give 2.
int32_t ZVDialogListboxItem::_GetSubItemState(int32_t index) {
  ZVDialogListSubItem* row = FindSubItemByIndex(index);
  if (IsDisabled() || !row || (row->state & ZVDialogListSubItem::kDisabledBits)) return 2;
  return (row->state & ZVDialogListSubItem::kSelected) ? 1 : 0;
}

// ---- geometry

int32_t ZVDialogListboxItem::_GetSubItemHeight() {
  // A fixed height wins over the font. Otherwise an ascent of 12 and a descent of 3 give 12 + 3 +
  // 4 = 19. With neither, the height is 0 and no rows are drawn.
  if (GetSubItemFixedHeight() != 0) return GetSubItemFixedHeight();
  if (ZVFont* font = GetFontPtr()) {
    FFontInfoRec info;
    font->GetInfo(&info);
    return info.ascent + info.descent + 4;
  }
  return 0;
}

int32_t ZVDialogListboxItem::_GetSubItemWidth() {
  return GetSubItemFixedWidth() != 0 ? GetSubItemFixedWidth() : GetWidth();
}

// Counts the lines, or for a nonzero argument the full sets of columns, that fit the data area.
int32_t ZVDialogListboxItem::_GetViewSize(int32_t horizontal) {
  ZVLRect data;
  GetGlobalDataRect(&data);
  int64_t extent = 0, cell = 0;
  if (horizontal == 0) {
    extent = ZVDialogSpan(data.top, data.bottom);
    cell = SendMessage(DLGMSG_GET_SUBITEM_HEIGHT, 0, 0);
  } else {
    extent = ZVDialogSpan(data.left, data.right);
    cell = static_cast<int64_t>(SendMessage(DLGMSG_GET_SUBITEM_WIDTH, 0, 0)) *
           SendMessage(DLGMSG_GET_SUBITEM_COLUMN_COUNT, 0, 0);
  }
  if (cell <= 0 || extent <= 0) return 0;
  // Rounds up, so a partly visible line counts: an extent of 100 and a cell of 30 give 129 / 30 =
  // 4.
  return static_cast<int32_t>((extent + cell - 1) / cell);
}

// The result is relative to the item's own top left corner and cut to the data area, so a partly
// visible row gives only its visible part. The answer is 1 if something is left. Rows before the
// view index give an empty rectangle and 0.
int32_t ZVDialogListboxItem::_GetSubItemRect(int32_t index, ZVLRect* rect) {
  if (!rect) return 0;
  *rect = ZVLRect{};
  if (index < GetViewIndex() || index >= _GetSubItemCount()) return 0;
  const int32_t columns = std::max(1, SendMessage(DLGMSG_GET_SUBITEM_COLUMN_COUNT, 0, 0));
  const int32_t width = SendMessage(DLGMSG_GET_SUBITEM_WIDTH, 0, 0);
  const int32_t height = SendMessage(DLGMSG_GET_SUBITEM_HEIGHT, 0, 0);
  const int64_t d = static_cast<int64_t>(index) - GetViewIndex();
  const int64_t row = d / columns, column = d % columns;
  ZVLRect item, data;
  GetGlobalRect(&item);
  GetGlobalDataRect(&data);
  const int64_t ox = static_cast<int64_t>(data.left) - item.left, oy = static_cast<int64_t>(data.top) - item.top;
  // Positions are worked out in 64 bits, as a far row times its height can leave the 32-bit range,
  // and are limited only at the end.
  auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  ZVLRect cell{c(column * width + ox), c(row * height + oy), c(column * width + width + ox),
               c(row * height + height + oy)};
  const ZVLRect clip{c(ox), c(oy), c(ox + ZVDialogSpan(data.left, data.right)),
                     c(oy + ZVDialogSpan(data.top, data.bottom))};
  const int32_t left = ZVRect_Clip(&cell, &clip);
  *rect = cell;
  return left ? 1 : 0;
}

// Steps down from the view index until a row covers the point; right and bottom edges lie outside.
// With data.top 100, height 20 and view index 5, y = 130 falls in row 6 with dy = 10. Both offsets
// are optional and stay untouched when nothing is hit.
int32_t ZVDialogListboxItem::FindSubItemByPos(int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
  ZVLRect data;
  GetGlobalDataRect(&data);
  const int32_t height = SendMessage(DLGMSG_GET_SUBITEM_HEIGHT, 0, 0);
  if (height <= 0) return -1;
  int64_t top = data.top;
  for (int32_t i = std::max(0, GetViewIndex()); i < _GetSubItemCount() && top < data.bottom; ++i, top += height) {
    if (x >= data.left && x < data.right && y >= top && y < top + height) {
      if (dx) *dx = x - data.left;
      if (dy) *dy = static_cast<int32_t>(y - top);
      return i;
    }
  }
  return -1;
}

// ---- view

int32_t ZVDialogListboxItem::_ViewSubItem(int32_t mode, int32_t n) {
  const int64_t h = SendMessage(DLGMSG_GET_SUBITEM_HEIGHT, 0, 0);
  const int64_t c = std::max(1, SendMessage(DLGMSG_GET_SUBITEM_COLUMN_COUNT, 0, 0));
  const int64_t count = _GetSubItemCount();
  const int64_t top = GetViewIndex();
  ZVLRect data;
  GetGlobalDataRect(&data);
  const int64_t extent = ZVDialogSpan(data.top, data.bottom);
  // Rounded up as in _GetViewSize. An extent of 100 with height 30 and 2 columns gives 4 lines and
  // a page of 8 rows.
  const int64_t rows = h > 0 && extent > 0 ? (extent + h - 1) / h : 0;
  const int64_t page = rows * c;
  const int64_t view = ZVDialogViewStart(top, page, count, mode, n);
  // A redraw is asked for only if the view moved, but the links are updated either way, so the
  // scroll bar is set to the position really in use.
  if (view != top) {
    _StoreViewIndex(static_cast<int32_t>(view));
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
  }
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  return GetViewIndex();
}

// Returns the view index after the move, which need not be the one asked for.
int32_t ZVDialogListboxItem::SetViewIndex(int32_t index) { return SendMessage(DLGMSG_VIEW_SUBITEM, index, 1); }

int32_t ZVDialogListboxItem::_UpdateLinks(int32_t init) {
  ZVDialogItem* bar = GetLink();
  if (!bar || bar->GetType() != DLGITEM_SCROLLBAR) return 0;
  // The bar's link back to the list is cut while it is being set, so a position change it reports
  // cannot come back here and start another round.
  bar->_ForceLink(nullptr);
  const int32_t view = SendMessage(DLGMSG_GET_VIEW_SIZE, 0, 0);
  const int32_t count = _GetSubItemCount();
  SMScrollBarInfo info;
  // A plain update reads the present values first, so the page set earlier is kept. At init there
  // is nothing to keep, and position and page get starting values.
  if (!init) bar->SendMessage(DLGMSG_GET_SCROLL_INFO, 0, P(&info));
  info.mask = 15;
  info.position = init ? 0 : GetViewIndex();
  info.minimum = 0;
  // The last useful first row: 10 rows with 4 in view give 6, while 3 rows with 4 in view would
  // give -1 and are held at 0.
  info.maximum = std::max(count - view, 0);
  if (init) info.page = 2;
  bar->SendMessage(DLGMSG_SET_SCROLL_INFO, 0, P(&info));
  // The link is put back only if the list still points to this bar and the bar got no other link
  // during the messages.
  if (GetLink() == bar && !bar->GetLink()) bar->_ForceLink(this);
  return 1;
}

// ---- keys

int32_t ZVDialogListboxItem::KeyHandler(int32_t key) {
  if (IsDisabled()) return 0;
  // The message may replace the key or swallow it: its answer is the key used from here on, and 0
  // ends the handling.
  const int32_t k = SendMessage(DLGMSG_KEY, key, 0);
  if (k == 0) return 0;
  const int32_t count = _GetSubItemCount();
  const int32_t sel = SendMessage(DLGMSG_GET_NEXT_SELECTED, 0, 0);
  const int32_t ch = (k & 0xFF00) == 0 ? SearchKey(k) : k;
  // Compares the first character only; a row without text does not match.
  auto matches = [&](const ZVDialogListSubItem* row) {
    const ZVString* text = row->GetText();
    if (!text || text->isEmpty()) return false;
    const int32_t first = static_cast<int32_t>(text->charAt(0));
    return (first < 256 ? SearchKey(first) : first) == ch;
  };
  auto choose = [&](int32_t i, int32_t viewMode) {
    SendMessage(DLGMSG_SELECT_SUBITEM, i, 0);
    SendMessage(DLGMSG_VIEW_SUBITEM, i, static_cast<uint32_t>(viewMode));
  };
  // From the row after the selection to the end, then from the start.
  int32_t found = -1, i = 0;
  // With row 3 selected and matches at 1 and 5, the break takes 5. With row 5 selected, no later
  // match exists and the remembered 1 is used. Without a selection sel is -1, so the first match
  // wins.
  for (const ZVDialogListSubItem* row : mRows) {
    if (matches(row)) {
      if (i > sel) {
        found = i;
        break;
      }
      if (found == -1) found = i;
    }
    ++i;
  }
  if (found != -1) {
    choose(found, 0);
    return 1;
  }
  switch (k) {
    case kZVKeyUp:
      // At row 0 or without a selection nothing moves, yet the key counts as handled.
      if (sel >= 1) choose(sel - 1, 0);
      return 1;
    case kZVKeyDown:
      // Without a selection sel is -1, so this picks row 0; in an empty list the test fails.
      if (sel < count - 1) choose(sel + 1, 0);
      return 1;
    case kZVKeyPageUp:
      // The view has to move first, because the row to select is read from the new view index.
      SendMessage(DLGMSG_VIEW_SUBITEM, -1, 3);
      SendMessage(DLGMSG_SELECT_SUBITEM, GetViewIndex(), 0);
      return 1;
    case kZVKeyPageDown: {
      SendMessage(DLGMSG_VIEW_SUBITEM, 1, 3);
      const int32_t view = SendMessage(DLGMSG_GET_VIEW_SIZE, 0, 0);
      // Selects the last row in view: view index 10 and view size 4 give 13, held at 11 if there
      // are 12 rows. The lower limit of 0 covers an empty list.
      const int64_t last = std::min<int64_t>(static_cast<int64_t>(GetViewIndex()) + view - 1, count - 1);
      SendMessage(DLGMSG_SELECT_SUBITEM, static_cast<int32_t>(std::max<int64_t>(last, 0)), 0);
      return 1;
    }
    // Home and End move only the view; the selection stays where it was.
    case kZVKeyHome: SendMessage(DLGMSG_VIEW_SUBITEM, 0, 0); return 1;
    case kZVKeyEnd: SendMessage(DLGMSG_VIEW_SUBITEM, 0x7FFF, 0); return 1;
    default: return 0;
  }
}

// ---- drawing

void ZVDialogListboxItem::_DrawItem(int32_t layer) {
  // A floating list is drawn in layer 1 and others in layer 0, so calls for any other layer end
  // here.
  if (layer != (Style().HasStyle(STYLE_FLOATING) ? 1 : 0)) return;
  ZVLRect rect;
  GetGlobalRect(&rect);
  const ZVLRect& clip = GLDClipRect;
  if (rect.left >= clip.right || rect.right <= clip.left || rect.top >= clip.bottom || rect.bottom <= clip.top) return;
  const int32_t b = IsDisabled() ? 2 : 0;
  const uint32_t base = Style().GetBaseStyle();
  if (base == 0) {
    ZVDialogDrawBevel(rect, GetColor(0, b), GetColor(2, b), GetColor(1, b));
  } else if (base == STYLE_IMAG_BUTTON || base == STYLE_TRANSPARENT) {
    if (!Style().HasStyle(STYLE_NO_BACKGROUND)) {
      if (Image().IsLoaded())
        Image().Draw(&rect, b);
      else
        DRect(rect.left, rect.top, rect.right, rect.bottom, GetColor(0, b));
    }
  } else {
    // Any other base style draws nothing, not even the rows.
    return;
  }
  ZVDialogManager::Instance()->DrawBorderStyle(Style().GetStyle(), &rect);
  ZVLRect data;
  GetGlobalDataRect(&data);
  // From here to the end the clip is narrowed to the data area, both in the clip stack and in the
  // active offport. A return in between would leave it narrowed for whatever is drawn next.
  PushDClip();
  SetSubDClip(&data);
  ZVOffport* port = gpActiveOffport;
  ZVLRect oldClip{};
  if (port) port->SetClipRect(&GLDClipRect, &oldClip);
  const int32_t height = SendMessage(DLGMSG_GET_SUBITEM_HEIGHT, 0, 0);
  const int32_t columns = std::max(1, SendMessage(DLGMSG_GET_SUBITEM_COLUMN_COUNT, 0, 0));
  const int32_t width = SendMessage(DLGMSG_GET_SUBITEM_WIDTH, 0, 0);
  // With a height of 0 the top would never move, and the remaining rows would be drawn on top of
  // each other.
  if (height > 0) {
    int32_t index = std::max(0, GetViewIndex());
    for (int64_t top = data.top; index < _GetSubItemCount() && top < data.bottom; top += height) {
      for (int32_t c = 0; c < columns && index < _GetSubItemCount(); ++c, ++index) {
        const int64_t left = static_cast<int64_t>(data.left) + static_cast<int64_t>(c) * width;
        // A single column reaches to the right edge of the data area and ignores the sub-item
        // width; with several, each cell is one width wide.
        ZVLRect cell{static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX)), static_cast<int32_t>(top),
                     columns == 1 ? data.right : static_cast<int32_t>(std::min<int64_t>(left + width, INT32_MAX)),
                     static_cast<int32_t>(std::min<int64_t>(top + height, INT32_MAX))};
        SendMessage(DLGMSG_DRAW_SUBITEM, index, P(&cell));
      }
    }
  }
  if (port) port->SetClipRect(&oldClip);
  PopDClip();
}

// Paints only behind a selected row of an enabled list. The result tells whether something was
// painted.
int32_t ZVDialogListboxItem::_DrawSubItemBackground(int32_t index, ZVLRect* cell) {
  ZVDialogListSubItem* row = FindSubItemByIndex(index);
  if (!row || !cell || IsDisabled() || !(row->state & ZVDialogListSubItem::kSelected)) return 0;
  const ZVLRect& r = *cell;
  if (Style().GetBaseStyle() == 0) {
    const uint32_t c = GetColor(15, 1);
    // If the selection colour is marked as default, the background colour for state 1 is used.
    DRect(r.left, r.top, r.right, r.bottom, (c & COLOR_DEFAULT) ? GetColor(0, 1) : c);
    return 1;
  }
  // Looks in the item's own colour list, so that a missing colour leads to the manager's highlight
  // below.
  const uint32_t own = ColorList().Find(15, 1);
  ZVDialogManager* manager = ZVDialogManager::Instance();
  if (ZVDialogColorUsable(own)) {
    // Two values are not colours but choose an effect: 0xFFFFFE passes 2 and 0xFFFFFD passes 1 as
    // the last argument. The top byte is ignored in the test.
    if ((own & 0xFFFFFF) == 0xFFFFFE)
      DEffectRect(r.left, r.top, r.right, r.bottom, 1, 0, 2);
    else if ((own & 0xFFFFFF) == 0xFFFFFD)
      DEffectRect(r.left, r.top, r.right, r.bottom, 1, 0, 1);
    else
      DRect(r.left, r.top, r.right, r.bottom, own);
  } else {
    const auto amount = static_cast<uint32_t>(manager->GetListHighlightModifier());
    DEffectRect(r.left, r.top, r.right, r.bottom, amount, 0,
                manager->TestOptions(MGR_OPT_LIST_HIGHLIGHT) ? 2 : 1);
  }
  return 1;
}

int32_t ZVDialogListboxItem::_DrawSubItem(int32_t index, ZVLRect* cell) {
  ZVDialogListSubItem* row = FindSubItemByIndex(index);
  ZVFont* font = GetFontPtr();
  if (!row || !cell || !font) return 0;
  const int32_t s = IsDisabled() ? 2 : static_cast<int32_t>(row->state & ZVDialogListSubItem::kSelected);
  // Sent as a message so a user procedure can paint its own background. It must come before the
  // icon and text, which go on top.
  SendMessage(DLGMSG_DRAW_SUBITEM_BACKGROUND, index, P(cell));
  const int32_t iconWidth = GetSubItemIconAreaWidth();
  ZVLRect iconRect{cell->left, cell->top, ZVDialogEdge(cell->left, iconWidth), cell->bottom};
  if (row->icon.IsLoaded()) row->icon.Draw(&iconRect, row->icon.GetSubPart());
  if (!row->text) return 1;
  GLTextBox& text = *row->text;
  // Text starts after the icon area, or 4 in from the left without one, and ends 4 before the
  // right edge. A cell from 10 to 110 gives 14 to 106 without an icon area and 30 to 106 with one
  // of 20.
  text.SetRect(ZVLRect{iconWidth == 0 ? ZVDialogEdge(cell->left, 4) : ZVDialogEdge(cell->left, iconWidth), cell->top,
                       ZVDialogEdge(cell->right, -4), cell->bottom});
  text.SetFlags(GetOptions() | GLTextBox::kCenterVertical);
  text.SetFont(font);
  // The box belongs to the row and outlives this call, so its default colours are saved here and
  // put back after drawing.
  const ZVTextStreamAttrib saved = text.GetDefaultAttributes();
  const bool ownColours = ZVDialogManager::Instance()->TestOptions(MGR_OPT_LIST_OWN_COLORS);
  // The list's colour replaces the text's own when the row is selected or the list disabled, or
  // when the text has no attributes. The manager option turns this off.
  if ((s != 0 || text.GetAttribList().GetCount() == 0) && !ownColours) {
    text.SetDefaultBackColor(0xFF);
    text.SetDefaultForeColor(GetColor(3, s));
    text.IgnoreColorAttributes(true);
  }
  text.Draw(0, 0);
  text.SetDefaultForeColor(saved.foreColor);
  text.SetDefaultBackColor(saved.backColor);
  // This flag is not among the saved values; it is set again from the item's options.
  text.IgnoreColorAttributes((GetOptions() & 0x40) != 0);
  return 1;
}

// ---- templates

int32_t ZVDialogListboxItem::UnserializePart(ZVDialogStream& stream, ZVStrTbl* table) {
  // Peek leaves the code in the stream, so the base class can still read it. Only an entry start
  // is taken out here.
  if (stream.Peek() != SMNU_ENTRY_START) return ZVDialogItem::UnserializePart(stream, table);
  stream.Next();
  return ReadEntry(stream, table);
}

// Gathers the fields in locals and makes the row only after the end code, so a record that breaks
// off adds no row.
int32_t ZVDialogListboxItem::ReadEntry(ZVDialogStream& stream, ZVStrTbl* table) {
  const ZVString* text = nullptr;
  const ZVString* help = nullptr;
  uint32_t user = 0;
  ZVDialogImage icon;
  while (!stream.Failed()) {
    const int32_t code = stream.Next();
    if (stream.Failed()) return 0;
    if (code == SMNU_ENTRY_END) break;
    // A code that carries an operand needs its own case that reads it; otherwise the operand would
    // be taken for the next code. If a field comes twice, the last one wins.
    switch (code) {
      case SMNU_PTEXT: text = stream.Text(stream.Next()); break;
      case SMNU_TEXT: {
        // The number is read even without a table, to keep the stream in step.
        const int32_t n = stream.Next();
        if (table) text = GetZVStrPtr(table, 0, n);
        break;
      }
      case SMNU_HELPTEXT: {
        const int32_t n = stream.Next();
        if (table) help = GetZVStrPtr(table, 0, n);
        break;
      }
      case SMNU_ART_ID: icon.SetID(static_cast<uint32_t>(stream.Next())); break;
      case SMNU_PART: icon.SetPart(stream.Next()); break;
      case SMNU_USERDATA: user = static_cast<uint32_t>(stream.Next()); break;
      case SMNU_SUB_PART_1: icon.SetSubPart(stream.Next()); break;
      case SMNU_SUB_PART_2: icon.SetFrame(stream.Next()); break;
      default: break;  // no operand
    }
  }
  if (stream.Failed()) return 0;
  icon.SetType(ZVDialogImage::kImageSet);
  icon.SetPos(POS_CENTER);
  // The row is made empty and then filled by messages that all use the returned index. The icon is
  // a local, which works because the row takes its copy while the message runs.
  const int32_t index = SendMessage(DLGMSG_INSERT_SUBITEM, -1, 0);
  SendMessage(DLGMSG_SET_SUBITEM_TEXT_STRING, index, P(text));
  SendMessage(DLGMSG_SET_SUBITEM_HELP_TEXT_STRING, index, P(help));
  SendMessage(DLGMSG_SET_SUBITEM_IMAGE, index, P(&icon));
  SendMessage(DLGMSG_SET_SUBITEM_USERDATA, index, user);
  return 1;
}
