// The item message protocol: SendMessage, the base handling of messages 1
// to 99 and the base answers of the sub-item operations.

#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"

namespace {
// Message parameters are plain integers, so an address travels in p2 and is turned back here.
// Nothing checks the type: sender and case must agree on what p2 points to.
template <class T>
T* Ptr(uintptr_t p2) {
  return reinterpret_cast<T*>(p2);
}
}  // namespace

// A user procedure, once set, gets the message in place of ProcessMessage, and its result goes
// straight back to the sender. Default handling then runs only if the procedure calls for it. Code
// that wants the procedure to have a say must therefore send a message rather than call the
// method.
int32_t ZVDialogItem::SendMessage(int32_t message, int32_t p1, uintptr_t p2) {
  return mUserProc ? mUserProc(this, message, p1, p2) : ProcessMessage(message, p1, p2);
}

// Unpacks p1 and p2 and passes them to one method per message. Cases that act mostly return 1 and
// queries return their value, but a 0 does not prove that nothing happened: DLGMSG_SET_RECT and
// DLGMSG_FORCE_ACTIVATE act and still return 0.
int32_t ZVDialogItem::ProcessMessage(int32_t message, int32_t p1, uintptr_t p2) {
  switch (message) {
    case DLGMSG_GET_LOCAL_RECT:
      if (!p2) return 0;
      _GetLocalRect(Ptr<ZVLRect>(p2));
      return 1;
    case DLGMSG_DEALLOC_DATA: _DeallocData(); return 1;
    case DLGMSG_DRAW: _DrawItem(p1); return 1;
    case DLGMSG_ADVANCE_ANIMATION: AdvanceAnimation(); return 1;
    case DLGMSG_SET_USER_PROC: _SetUserMessageProc(reinterpret_cast<ZVDialogItemMessageProc>(p2)); return 1;
    case DLGMSG_INVALIDATE: _Invalidate(); return 1;
    // The parameters change places here: p2 becomes the first argument and p1 the second.
    case DLGMSG_HIGHLIGHT: _Highlight(static_cast<int32_t>(p2), p1); return 1;
    case DLGMSG_DISABLE: _Disable(p1 != 0); return 1;
    case DLGMSG_SET_CHECK: _SetCheck(p1); return 1;
    case DLGMSG_GET_CHECK: return _GetCheck();
    case DLGMSG_SET_RECT: _SetRect(Ptr<const ZVLRect>(p2)); return 0;
    case DLGMSG_GET_TEXT: return _GetText(Ptr<char>(p2), p1);
    case DLGMSG_SET_TEXT: _SetText(Ptr<const char>(p2)); return 1;
    // Ids are unsigned but results are signed, so a large id comes back negative. The sender has
    // to cast it to uint32_t to get the id again.
    case DLGMSG_GET_FONT_ID: return static_cast<int32_t>(_GetFontID());
    case DLGMSG_SET_FONT_ID: return _SetFontID(static_cast<uint32_t>(p2));
    case DLGMSG_GET_OPTIONS: return static_cast<int32_t>(mOptions);
    // Replaces the whole mask. To change one bit, read the mask with DLGMSG_GET_OPTIONS first and
    // send it back with that bit changed.
    case DLGMSG_SET_OPTIONS: mOptions = static_cast<uint32_t>(p1); return 1;
    case DLGMSG_GET_SUBITEM_HEIGHT: return _GetSubItemHeight();
    case DLGMSG_GET_SUBITEM_COUNT: return _GetSubItemCount();
    case DLGMSG_DRAW_SUBITEM: return _DrawSubItem(p1, Ptr<ZVLRect>(p2));
    case DLGMSG_GET_SUBITEM_WIDTH: return _GetSubItemWidth();
    // The number goes along because p1 means different things: the row for a single selection, the
    // mode for a range.
    case DLGMSG_SELECT_SUBITEM:
    case DLGMSG_SELECT_SUBITEM_RANGE: return _SubItemSelect(message, p1, p2);
    case DLGMSG_GET_SUBITEM_RECT: return _GetSubItemRect(p1, Ptr<ZVLRect>(p2));
    case DLGMSG_GET_SUBITEM_COLUMN_COUNT: return _GetSubItemColumnCount();
    case DLGMSG_GET_SUBITEM_STATE: return _GetSubItemState(p1);
    // Swapped as well: p1 is the row and p2 the mode, so a message with p1 = 5 and p2 = 0 calls
    // _ViewSubItem(0, 5).
    case DLGMSG_VIEW_SUBITEM: return _ViewSubItem(static_cast<int32_t>(p2), p1);
    case DLGMSG_GET_NEXT_SELECTED: return _GetSubItemNextSelected(p1);
    case DLGMSG_SET_SUBITEM_TEXT: return _SetSubItemValue(p1, SUBVALUE_TEXT, p2);
    case DLGMSG_SET_SUBITEM_IMAGE: return _SetSubItemValue(p1, SUBVALUE_IMAGE, p2);
    case DLGMSG_SET_SUBITEM_USERDATA: return _SetSubItemValue(p1, SUBVALUE_USERDATA, p2);
    case DLGMSG_INSERT_SUBITEM: return SubItemInsert(p1, p2);
    case DLGMSG_REMOVE_SUBITEM: return SubItemRemove(p1);
    case DLGMSG_KEY: return KeyAccept(DLGMSG_KEY, p1, p2);
    case DLGMSG_LINK_TO_ID: {
      // A 32-bit p1 cannot carry an item pointer, so the pointer mode of
      // Find is refused and the link stays as it was.
      ZVDialog* dialog = GetParentDialog();
      const auto mode = static_cast<int32_t>(p2);
      if (mode == ZVDialog::kFindPointer) return 0;
      // Without a parent dialog, the link is cleared and the answer is still 1.
      SetLink(dialog ? dialog->Find(p1, mode) : nullptr);
      return 1;
    }
    case DLGMSG_UPDATE_LINKS: return _UpdateLinks(p1);
    case DLGMSG_GET_VIEW_SIZE: return _GetViewSize(p1);
    case DLGMSG_FORCE_ACTIVATE: _ForceActivate(p1 != 0); return 0;
    case DLGMSG_GET_SUBITEM_TEXT: return _GetSubItemValue(p1, SUBVALUE_TEXT, p2);
    case DLGMSG_GET_SUBITEM_IMAGE: return _GetSubItemValue(p1, SUBVALUE_IMAGE, p2);
    case DLGMSG_GET_SUBITEM_USERDATA: return _GetSubItemValue(p1, SUBVALUE_USERDATA, p2);
    case DLGMSG_GET_HELP_TEXT: return _GetHelpText(Ptr<char>(p2), p1);
    case DLGMSG_SET_HELP_TEXT: _SetHelpText(Ptr<const char>(p2)); return 1;
    // The default answer of 1 lets a selection change go ahead. A user procedure that returns 0 to
    // DLGMSG_SUBITEM_SELECTING keeps the row as it is.
    case DLGMSG_SUBITEM_SELECTING:
    case DLGMSG_SUBITEM_SELECTED: return 1;
    case DLGMSG_SHOW_HIDE: return _ShowHide(p1 != 0, p2 != 0);
    case DLGMSG_PLAY_SOUND:
    case DLGMSG_STOP_SOUND:
    case DLGMSG_SOUND_DONE: return HandleSoundMessages(message, p1, p2);
    case DLGMSG_SET_SOUND: SetSound(p1, static_cast<int32_t>(p2), 0); return 1;
    // The three getters write 32-bit values.
    case DLGMSG_GET_IMAGE_ID:
      if (!p2) return 0;
      *Ptr<uint32_t>(p2) = mImage.GetID();
      return 1;
    case DLGMSG_SET_IMAGE_ID: _SetImageID(static_cast<uint32_t>(p1), static_cast<int32_t>(p2)); return 1;
    case DLGMSG_GET_IMAGE_PART:
      if (!p2) return 0;
      *Ptr<int32_t>(p2) = mImage.GetPart();
      return 1;
    case DLGMSG_SET_IMAGE_PART: _SetImagePart(static_cast<int32_t>(p2)); return 1;
    case DLGMSG_GET_STYLE:
      if (!p2) return 0;
      *Ptr<uint32_t>(p2) = mStyle.GetStyle();
      return 1;
    case DLGMSG_SET_STYLE:
      // Sent on both sides of the change: once while the old style still holds and once under the
      // new one.
      SendMessage(DLGMSG_INVALIDATE, 0, 0);
      TranslateStyleChange(static_cast<uint32_t>(p1));
      SendMessage(DLGMSG_INVALIDATE, 0, 0);
      return 1;
    case DLGMSG_SET_TEXT_TO_INT: _SetTextToInt(p1, static_cast<uint32_t>(p2)); return 1;
    case DLGMSG_IGNORE_KEYS:
      if (p1)
        mFlags |= FLAG_IGNORE_KEYS;
      else
        mFlags &= ~FLAG_IGNORE_KEYS;
      return 1;
    case DLGMSG_SET_VALUE: _SetValue(static_cast<int32_t>(p2)); return 1;
    // Clears only the finished bit of the image animation; the other animation flags stay.
    case DLGMSG_MOUSE_ENTER:
    case DLGMSG_MOUSE_LEAVE: mImage.Animation().flags &= ~ZVDialogAnimation::kFinished; return 1;
    case DLGMSG_GET_SUBITEM_HELP_TEXT: return _GetSubItemValue(p1, SUBVALUE_HELP_TEXT, p2);
    case DLGMSG_SET_SUBITEM_HELP_TEXT: return _SetSubItemValue(p1, SUBVALUE_HELP_TEXT, p2);
    case DLGMSG_EXTEND_SUBITEM_TEXT: return _AppendSubItemText(p1, Ptr<const char>(p2));
    case DLGMSG_DRAW_SUBITEM_BACKGROUND: return _DrawSubItemBackground(p1, Ptr<ZVLRect>(p2));
    case DLGMSG_GET_IMAGE_STATE: return _GetImageState();
    case DLGMSG_SET_CURSOR:
      // Needs a selectable, visible item and at least one of the two low bits of mButtonMask; a
      // mask of 4 alone gives 0.
      if (!IsUnselectable() && IsVisible() > 0 && (mButtonMask & 0x3)) return _SetCursor();
      return 0;
    case DLGMSG_GET_TEXT_STRING: return _GetText(Ptr<ZVString>(p2));
    case DLGMSG_SET_TEXT_STRING: _SetText(Ptr<const ZVString>(p2)); return 1;
    case DLGMSG_GET_HELP_TEXT_STRING: return _GetHelpText(Ptr<ZVString>(p2));
    case DLGMSG_SET_HELP_TEXT_STRING: _SetHelpText(Ptr<const ZVString>(p2)); return 1;
    case DLGMSG_GET_SUBITEM_TEXT_STRING: return _GetSubItemValue(p1, SUBVALUE_TEXT_STRING, p2);
    case DLGMSG_SET_SUBITEM_TEXT_STRING: return _SetSubItemValue(p1, SUBVALUE_TEXT_STRING, p2);
    case DLGMSG_GET_SUBITEM_HELP_TEXT_STRING: return _GetSubItemValue(p1, SUBVALUE_HELP_TEXT_STRING, p2);
    case DLGMSG_SET_SUBITEM_HELP_TEXT_STRING: return _SetSubItemValue(p1, SUBVALUE_HELP_TEXT_STRING, p2);
    case DLGMSG_EXTEND_SUBITEM_TEXT_STRING: return _AppendSubItemText(p1, Ptr<const ZVString>(p2));
    default: return 0;  // notices (47, 69, 79, 80 ...) and unknown numbers
  }
}

// The row goes to the end whatever the first argument is. It is inserted without text, and the
// string then follows in a message of its own, sent to the index the insert returned. An answer of
// -1 means there is no row to fill.
int32_t ZVDialogItem::InsertSubItem(int32_t, const ZVString* text) {
  const int32_t index = SendMessage(DLGMSG_INSERT_SUBITEM, -1, 0);
  if (index != -1) SendMessage(DLGMSG_SET_SUBITEM_TEXT_STRING, index, P(text));
  return index;
}

// Base answers for an item without rows: they change nothing and return 0. A type with rows
// replaces them.
int32_t ZVDialogItem::_SubItemSelect(int32_t, int32_t, uintptr_t) { return 0; }
int32_t ZVDialogItem::SubItemInsert(int32_t, uintptr_t) { return 0; }
int32_t ZVDialogItem::SubItemRemove(int32_t) { return 0; }
int32_t ZVDialogItem::_SetSubItemValue(int32_t, int32_t, uintptr_t) { return 0; }
int32_t ZVDialogItem::_GetSubItemValue(int32_t, int32_t, uintptr_t) { return 0; }

int32_t ZVDialogItem::_GetSubItemRect(int32_t, ZVLRect* rect) {
  // The rectangle is reset even though the answer is 0, so the caller does not go on with old
  // coordinates.
  if (rect) *rect = ZVLRect{};
  return 0;
}
