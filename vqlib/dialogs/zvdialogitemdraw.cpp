// The item base's geometry, text and drawing helpers.

#include <algorithm>
#include <cstdio>

#include "dclip.h"
#include "gltextbox.h"
#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvraster.h"

// ---- geometry

void ZVDialogItem::_GetLocalRect(ZVLRect* rect) const {
  // The right and bottom edges come from position plus size, so mX 10 and mWidth 30 give 10 to 40.
  // The position is relative to the parent item or dialog.
  if (rect) *rect = ZVLRect{mX, mY, ZVDialogEdge(mX, mWidth), ZVDialogEdge(mY, mHeight)};
}

int32_t ZVDialogItem::_SetRect(const ZVLRect* rect) {
  if (!rect) return 0;
  const ZVLRect r = *rect;  // the caller's rectangle may change while we invalidate
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  // A side with zero or negative length keeps its old size, so a caller can move an item by
  // passing an empty rectangle.
  if (ZVDialogSpan(r.top, r.bottom) > 0) mHeight = ZVDialogSpan(r.top, r.bottom);
  if (ZVDialogSpan(r.left, r.right) > 0) mWidth = ZVDialogSpan(r.left, r.right);
  MovePosition(r.left, r.top, true);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  return 1;
}

// Relative moves add to the present position. Nothing is invalidated here; _SetRect does that
// around its call.
int32_t ZVDialogItem::MovePosition(int32_t x, int32_t y, bool absolute) {
  if (absolute) {
    mX = x, mY = y;
  } else {
    mX = ZVDialogEdge(mX, x), mY = ZVDialogEdge(mY, y);
  }
  return 1;
}

void ZVDialogItem::GetGlobalRect(ZVLRect* rect) const {
  if (!rect) return;
  _GetLocalRect(rect);
  ZVLRect outer;
  // The parent's rectangle is itself global, so the recursion adds up the whole chain. An item at
  // 5 in a parent at 20 in a dialog at 100 ends up at 125. With neither parent nor dialog the
  // local rectangle is returned unchanged.
  if (mParentItem)
    mParentItem->GetGlobalRect(&outer);
  else if (ZVDialog* dialog = GetParentDialog())
    dialog->GetRect(&outer);
  else
    return;
  rect->left = ZVDialogEdge(rect->left, outer.left), rect->right = ZVDialogEdge(rect->right, outer.left);
  rect->top = ZVDialogEdge(rect->top, outer.top), rect->bottom = ZVDialogEdge(rect->bottom, outer.top);
}

void ZVDialogItem::GetGlobalDataRect(ZVLRect* rect) const {
  if (!rect) return;
  // The area left for content: the global rectangle, less the border, less mInset on each side.
  // With no border, an inset of 4 turns 100 to 200 into 104 to 196.
  GetGlobalRect(rect);
  ZVDialogManager::Instance()->GetBorderStyleInsetRect(mStyle.GetStyle(), rect);
  // INSET comes from templates: summed wide so no value overflows.
  const int32_t in = mInset, out = ZVDialogSpan(mInset, 0);
  rect->left = ZVDialogEdge(rect->left, in), rect->top = ZVDialogEdge(rect->top, in);
  rect->right = ZVDialogEdge(rect->right, out), rect->bottom = ZVDialogEdge(rect->bottom, out);
}

void ZVDialogItem::GetDisplayRect(ZVLRect* rect) {
  if (!rect) return;
  GetGlobalRect(rect);
  // An image set may reach beyond the item, so its rectangle is added to the area to redraw. A
  // tiled, unloaded or other kind of image leaves the item's own rectangle.
  if (mImage.GetType() != ZVDialogImage::kImageSet || mStyle.HasStyle(STYLE_TILED) || !mImage.IsLoaded()) return;
  ZVLRect image;
  if (!mImage.GetRect(_GetImageState(), &image)) return;
  // The image's rectangle is relative to the item's corner and has to be moved to global
  // coordinates before the two are joined.
  image.left += rect->left, image.right += rect->left;
  image.top += rect->top, image.bottom += rect->top;
  ZVRect_Add(&image, rect);
}

// Expects a rectangle relative to this item's own corner, since the item's position is added as
// well. A rectangle from GetGlobalRect would be shifted twice.
void ZVDialogItem::GlobalizeRect(ZVLRect* rect) const {
  if (!rect) return;
  int32_t dx = 0, dy = 0;
  for (const ZVDialogItem* item = this; item; item = item->mParentItem) dx += item->mX, dy += item->mY;
  rect->left += dx, rect->right += dx, rect->top += dy, rect->bottom += dy;
  if (ZVDialog* dialog = GetParentDialog()) dialog->GlobalizeRect(rect);
}

void ZVDialogItem::_Invalidate(const ZVLRect* rect) {
  if (ZVDialog* dialog = GetParentDialog()) dialog->Invalidate(rect);
}

void ZVDialogItem::_Invalidate() {
  // A hidden item has nothing on the screen to redraw, and without a dialog there is nobody to
  // tell.
  if (IsVisible() <= 0 || !GetParentDialog()) return;
  ZVLRect r;
  GetDisplayRect(&r);
  _Invalidate(&r);
}

int32_t ZVDialogItem::InitFromParent() {
  // Settles the size first, then the position, because placing the item in its frame needs its
  // final size. Without a parent item or dialog there is no frame, and the call fails.
  ZVDialog* dialog = GetParentDialog();
  if (!dialog && !mParentItem) return 0;
  if (mFlags & FLAG_SIZE_TO_IMAGE) {
    // Loaded before it is measured: the template readers leave it unloaded.
    mImage.Load();
    int32_t w = 0, h = 0;
    // An image that cannot be measured counts as 10 by 10, so the item does not end up without a
    // size.
    if (!mImage.GetDimensions(0, &w, &h)) w = h = 10;
    if (mFlags & FLAG_SIZE_TO_HEIGHT_TO_IMAGE) mHeight = h;
    if (mFlags & FLAG_SIZE_TO_WIDTH_TO_IMAGE) mWidth = w;
  }
  ZVLRect frame;
  if (mParentItem) {
    mParentItem->_GetLocalRect(&frame);
  } else {
    dialog->GetRect(&frame);
    // Item positions count from the dialog's corner, so the frame is moved to zero: a dialog from
    // 100 to 400 gives 0 to 300.
    frame = ZVLRect{0, 0, frame.right - frame.left, frame.bottom - frame.top};
  }
  ZVLRect r;
  _GetLocalRect(&r);
  PosRectInRect(&frame, &r, POS_DEFAULT);
  MovePosition(r.left, r.top, true);
  mImage.Load();
  // Sent last, so that a handler finds size, position and image already settled.
  SendMessage(DLGMSG_INIT_DONE, 0, 0);
  return 1;
}

void ZVDialogItem::SetTextRect(const ZVLRect& r) {
  mTextRect = ZVDialogTextRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int32_t ZVDialogItem::GetTextRect(ZVLRect* r) const {
  // The rectangle is filled in even when the result is 0. A width or height of -1, which DrawText
  // reads as "the full extent", also gives 0.
  if (r) *r = ZVLRect{mTextRect.x, mTextRect.y, mTextRect.x + mTextRect.width, mTextRect.y + mTextRect.height};
  return (mTextRect.width > 0 && mTextRect.height > 0) ? 1 : 0;
}

// ---- text

namespace {
void Store(std::unique_ptr<ZVString>& slot, const ZVString* text) {
  // Null empties the slot. Passing the slot's own string back is left alone, so a string is never
  // copied onto itself.
  if (!text) {
    slot.reset();
  } else if (text != slot.get()) {
    if (slot)
      slot->copyFrom(*text);
    else
      slot = std::make_unique<ZVString>(*text);
  }
}

void Store(std::unique_ptr<ZVString>& slot, const char* text) {
  if (!text) {
    // The pointer is compared with the stored characters for the same reason: copying them over
    // themselves would read a buffer that is being rewritten.
    slot.reset();
  } else if (!slot || text != slot->data()) {
    if (slot)
      slot->copyFrom(text);
    else
      slot = std::make_unique<ZVString>(text);
  }
}

int32_t CopyOut(const std::unique_ptr<ZVString>& text, char* buffer, int32_t size) {
  // With a null buffer the result is the length, so a caller can ask first and then allocate one
  // byte more for the terminator: five characters need a size of at least 6. With a buffer the
  // result is 1 for copied and 0 for not copied.
  if (!text) return 0;
  if (!buffer) return text->length();
  // A text that needs size bytes or more is not copied at all.
  if (text->length() >= size) return 0;
  text->copyTo(buffer, size);
  return 1;
}

int32_t CopyOut(const std::unique_ptr<ZVString>& text, ZVString* out) {
  if (!text) return 0;
  if (!out) return text->length();
  if (out != text.get()) out->copyFrom(*text);
  return 1;
}
}  // namespace

void ZVDialogItem::_SetText(const char* text) {
  // Stored before the messages go out, so their handlers already see the new text.
  Store(mText, text);
  SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, 3, 0);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

void ZVDialogItem::_SetText(const ZVString* text) {
  Store(mText, text);
  SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, 3, 0);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

void ZVDialogItem::_SetHelpText(const char* text) {
  Store(mHelpText, text);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

void ZVDialogItem::_SetHelpText(const ZVString* text) {
  Store(mHelpText, text);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

int32_t ZVDialogItem::_GetText(char* buffer, int32_t size) const { return CopyOut(mText, buffer, size); }
int32_t ZVDialogItem::_GetText(ZVString* out) const { return CopyOut(mText, out); }
int32_t ZVDialogItem::_GetHelpText(char* buffer, int32_t size) const { return CopyOut(mHelpText, buffer, size); }
int32_t ZVDialogItem::_GetHelpText(ZVString* out) const { return CopyOut(mHelpText, out); }

void ZVDialogItem::_SetTextToInt(int32_t value, uint32_t bits) {
  // Sixteen bytes are enough: the longest value, -2147483648, takes eleven characters and a
  // terminator.
  char text[16];
  // With 0x4 a positive value gets a plus sign, and zero gets one only if 0x1 or 0x2 is set too: 7
  // gives "+7", and 0 gives "0" for bits 4 but "+0" for bits 5. Without 0x4, bit 0x1 puts a plus
  // before zero and positive values.
  if (bits & 0x4) {
    // A negative value keeps its own sign.
    if (value > 0)
      snprintf(text, sizeof text, "+%d", value);
    else if (value < 0)
      snprintf(text, sizeof text, "%d", value);
    else
      snprintf(text, sizeof text, (bits & 0x3) ? "+0" : "0");
  } else if ((bits & 0x1) && value >= 0) {
    snprintf(text, sizeof text, "+%d", value);
  } else {
    snprintf(text, sizeof text, "%d", value);
  }
  // The text is in a local buffer, so a handler has to copy it before it returns.
  SendMessage(DLGMSG_SET_TEXT, 0, P(text));
}

// ---- drawing

void ZVDialogItem::Draw(int32_t arg) {
  if (IsVisible() <= 0) return;
  // The clip is saved around the message, so a draw handler may narrow it without affecting the
  // items drawn next.
  PushDClip();
  SendMessage(DLGMSG_DRAW, arg, 0);
  PopDClip();
}

void ZVDialogItem::DrawText(const ZVLRect* rect) {
  if (!rect || !mText) return;
  const ZVLRect& clip = GLDClipRect;
  // Text wholly outside the draw clip is dropped before any font or layout work.
  if (rect->left >= clip.right || rect->right <= clip.left || rect->top >= clip.bottom || rect->bottom <= clip.top)
    return;
  ZVFont* font = GetFontPtr();
  if (!font) return;
  const int32_t s = SendMessage(DLGMSG_GET_IMAGE_STATE, 0, 0);
  ZVLRect r = *rect;
  uint32_t extra = 0;
  const ZVDialogTextRect& t = mTextRect;
  // A text rectangle with zero width or height counts as not set. A disabled item can also be told
  // to ignore it and fall back to the placement below.
  if (t.width != 0 && t.height != 0 && !(GetState() == 2 && (mFlags & FLAG_IGNORE_TEXTRECT_WHEN_DISABLED))) {
    const int32_t w = t.width == -1 ? r.right - r.left : t.width;
    const int32_t h = t.height == -1 ? r.bottom - r.top : t.height;
    // The offsets are applied first and the result is then cut to the item. In a rectangle from
    // 100 to 200, x 10 with width -1 gives 110 to 210, cut to 110 to 200.
    const ZVLRect inner{r.left + t.x, r.top + t.y, r.left + t.x + w, r.top + t.y + h};
    ZVRect_Clip(&r, &inner);
  } else if (!mImage.Style().HasStyle(STYLE_TILED)) {
    int32_t iw = 0, ih = 0;
    mImage.GetDimensions(s, &iw, &ih);
    // Leaves a gap of four pixels between image and text: an image 16 wide at POS_CENTER_LEFT
    // moves the text's left edge by 20.
    iw += 4, ih += 4;
    switch (mPosCode) {
      case POS_DEFAULT:
      case POS_CENTER: extra = TEXTBOX_H_CENTERED; break;
      case POS_TOP_CENTER: extra = TEXTBOX_H_CENTERED, r.top += ih; break;
      case POS_TOP_LEFT:
      case POS_TOP_RIGHT: r.top += ih; break;
      case POS_CENTER_RIGHT: r.right -= iw; break;
      case POS_BOTTOM_CENTER: extra = TEXTBOX_H_CENTERED, r.bottom -= ih; break;
      case POS_BOTTOM_RIGHT:
      case POS_BOTTOM_LEFT: r.bottom -= ih; break;
      case POS_CENTER_LEFT: r.left += iw; break;
      default: break;
    }
  } else {
    // A tiled image lies behind the text, so no room is set aside for it and the position code
    // just picks the justification.
    switch (mPosCode) {
      case POS_DEFAULT:
      case POS_TOP_LEFT:
      case POS_TOP_CENTER:
      case POS_BOTTOM_CENTER:
      case POS_CENTER: extra = TEXTBOX_H_CENTERED; break;
      case POS_TOP_RIGHT:
      case POS_CENTER_RIGHT:
      case POS_BOTTOM_RIGHT: extra = TEXTBOX_RIGHT_JUSTIFY; break;
      default: break;
    }
  }
  // The image state can run up to 11, while a colour entry holds just three states, so it is
  // reduced before the colour lookups.
  const int32_t k = ZVDialogManager::Instance()->GetBaseState(s);
  if (ZVRect_IsEmpty(r)) return;
  GLTextBox box(mText.get());
  box.SetFlags(mOptions | extra | TEXTBOX_V_CENTERED);
  box.SetRect(r);
  box.SetDefaultBackColor(0xFF);
  box.SetDefaultForeColor(GetColor(3, k));
  box.SetFont(font);
  if (const uint32_t key = mHotKey.GetKey()) {
    const int32_t hh = GetHotkeyHighlighting();
    int32_t at = 0;
    ZVString shown;
    // Marking the key's letter inside the text comes first. The key is appended only if that is
    // switched off or the letter does not occur.
    if ((hh & HOTKEY_HIGHLIGHT_MATCH_TEXT) && box.FindChar(static_cast<ZVChar>(key & 0xFFFF), &at, false, 0)) {
      box.SetForeColor(GetColor(4, k), at, at);
    } else if (hh & HOTKEY_HIGHLIGHT_APPEND_TEXT) {
      mHotKey.GetDisplayString(&shown);
      if (!shown.isEmpty()) {
        // Works on a copy, so the stored text stays as it is: "Save" with a key shown as F2 is
        // drawn as "Save (F2)".
        ZVString text(*mText);
        text.append(" (");
        text.append(shown);
        text.append(")");
        box.SetText(&text);
      }
    }
  }
  box.Draw(0, 0);
}

void ZVDialogItem::DrawPlainButtonFace(int32_t state, const ZVLRect* rect) {
  if (!rect) return;
  const uint32_t base = mStyle.GetBaseStyle();
  // Base style 0 gets a bevel and a tiled image button gets its image; for other styles nothing is
  // drawn here.
  if (base == 0) {
    ZVDialogDrawBevel(*rect, GetColor(0, state), GetColor(1, state), GetColor(2, state));
  } else if (base == STYLE_IMAG_BUTTON && mStyle.HasStyle(STYLE_TILED)) {
    mImage.Draw(rect, state);
  }
}

void ZVDialogItem::DrawPlainArrow(int32_t direction, int32_t state, const ZVLRect* rect) {
  if (!rect) return;
  const uint32_t colour = GetColor(13, state);
  // A template's rectangle may be huge: sizes are taken wide and only the
  // rows or columns inside the draw clip are visited.
  const int64_t w = static_cast<int64_t>(rect->right) - rect->left, h = static_cast<int64_t>(rect->bottom) - rect->top;
  // Brings wide coordinates back into the 32-bit range that DRect takes by clamping, since a plain
  // cast could wrap to the opposite side.
  auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (direction == 0 || direction == 2) {
    // The arrow takes the middle third of the height: a height of 30 gives ten rows starting 10
    // below the top. A rectangle less than 3 high draws nothing.
    const int64_t n = h / 3;
    if (n <= 0) return;
    const int64_t y0 = rect->top + (h - n) / 2, xc = rect->left + w / 2;
    // Skips straight to the rows inside the clip: with y0 at 1000 and the clip starting at 1004,
    // the loop begins at row 4.
    const int64_t first = std::max<int64_t>(0, GLDClipRect.top - y0);
    const int64_t last = std::min<int64_t>(n, GLDClipRect.bottom - y0);
    for (int64_t i = first; i < last; ++i) {
      // The half width grows by one per row, from 1 pixel to 19 over ten rows. Direction 0 widens
      // downwards and so points up; direction 2 runs the widths backwards and points down.
      const int64_t a = direction == 0 ? i : n - 1 - i;
      DRect(edge(xc - a), edge(y0 + i), edge(xc + a + 1), edge(y0 + i + 1), colour);
    }
  } else if (direction == 1 || direction == 3) {
    const int64_t n = w / 3;
    if (n <= 0) return;
    const int64_t x0 = rect->left + (w - n) / 2, yc = rect->top + h / 2;
    const int64_t first = std::max<int64_t>(0, GLDClipRect.left - x0);
    const int64_t last = std::min<int64_t>(n, GLDClipRect.right - x0);
    for (int64_t i = first; i < last; ++i) {
      // The same shape built from columns: direction 1 grows to the right and so points left, and
      // direction 3 points right.
      const int64_t a = direction == 1 ? i : n - 1 - i;
      DRect(edge(x0 + i), edge(yc - a), edge(x0 + i + 1), edge(yc + a), colour);
    }
  }
}
