/*
 * Wraps a toolkit dialog as a view, created from a template and reachable again through the
 * dialog's owner pointer. The text, list and visibility calls become item messages that pass
 * through ItemMessage, where a hook can watch them. Poll turns mouse and hot key input into an
 * activated item and carries state from one call to the next, so a press can span several polls.
 * SimpleMenu adds a run step that initialises the dialog once and then waits for an item or polls
 * a single time.
 */
#include "dialogview.h"

#include <utility>

#include "dclip.h"
#include "gameviewcontroller.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "gs_cursor.h"
#include "urectlist.h"
#include "zvdialogdefs.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"

namespace {
// The hook lives in a function static, so it is built on first use and can be set before this
// file's other statics exist.
DialogView::ItemMessageHook& Hook() {
  static DialogView::ItemMessageHook hook;
  return hook;
}

template <class T>
uintptr_t P(T* p) {
  return reinterpret_cast<uintptr_t>(p);
}

// The dialog message that consumes the current key.
constexpr int32_t kDialogMsgConsumeKey = DLGMSG_KEY_DONE;
// The mouse mask of the right button.
constexpr int32_t kRightButton = 2;
// Items whose mouse mask is 0 or exactly this take no click.
constexpr uint32_t kNoClickMask = 8;
constexpr int32_t kDarkenEffect = 1;
}  // namespace

const char* GameException::what() const noexcept { return mMessage.data(); }

DialogView::DialogView(uint32_t dialogID) : mDialogID(dialogID) {
  // A failed load throws from the constructor, so the destructor does not run and no half-built
  // view remains.
  mDialog = ZVDialogManager::Instance()->CreateFromTemplate(nullptr, dialogID, true, true);
  if (mDialog == nullptr) {
    ZVString message("Couldn't load ZVDialog ");
    message.appendZVID(dialogID);
    throw DialogViewException(message);
  }
  // FromDialog depends on this owner pointer to get from a dialog back to its view.
  mDialog->SetOwner(this);
}

DialogView::~DialogView() {
  // The manager deletes the dialogs on its stack when it goes: a view that
  // outlived its manager has nothing left to delete.
  ZVDialogManager* manager = ZVDialogManager::InstanceIfAny();
  if (manager != nullptr && manager->Contains(mDialog)) delete mDialog;
}

// The cast is unchecked: a non-null owner must be a DialogView. A dialog without an owner gives
// null.
DialogView* DialogView::FromDialog(const ZVDialog* dialog) {
  return dialog != nullptr ? static_cast<DialogView*>(dialog->GetOwner()) : nullptr;
}

void DialogView::SetItemMessageHook(ItemMessageHook hook) { Hook() = std::move(hook); }

// The hook runs before the item handles the message, so for a query the caller's buffer is not
// filled yet when the hook sees it.
int32_t DialogView::ItemMessage(int32_t item, int32_t message, int32_t arg1, uintptr_t arg2) {
  if (Hook()) Hook()(*this, GSItemMessage{item, message, arg1, arg2});
  return mDialog->SendItemMessage(item, message, arg1, arg2);
}

int32_t DialogView::Init() {
  mDialog->Init();
  return 1;
}

void DialogView::Draw() { mDialog->Draw(); }

void DialogView::Invalidate() { mDialog->Invalidate(); }

bool DialogView::GetItemGlobalRect(int32_t item, ZVLRect* rect) const {
  const DialogItem* found = FindID(item);
  if (found == nullptr || rect == nullptr) return false;
  found->GetGlobalRect(rect);
  return true;
}

// A point inside the dialog but over no item counts as contained. Over items, the walk goes
// through the overlapping ones until one takes clicks; if none does, the answer is false and the
// click can go to what lies beneath.
bool DialogView::IsXYContained(int32_t x, int32_t y) {
  if (!mDialog->PtInDialog(x, y)) return false;
  DialogItem* item = mDialog->FindItemByPos(x, y, nullptr);
  if (item == nullptr) return true;
  for (; item != nullptr; item = mDialog->FindItemByPos(x, y, mDialog->PrevItem(item))) {
    const uint32_t mask = item->GetButtonMask();
    if (mask != 0 && mask != kNoClickMask) return true;
    // A null start is also what the first search passes, so going on from here would restart the
    // walk and loop forever.
    if (mDialog->PrevItem(item) == nullptr) break;
  }
  return false;
}

// Visibility is counted, not a plain flag, so one message may leave the count beyond the wanted
// state. The reply gives the new count and the loops undo the excess: a reply of 3 to a show sends
// two hides and ends at 1, a reply of -2 to a hide sends two shows and ends at 0.
void DialogView::ShowControl(int32_t item, int32_t show) {
  if (show < 0 || show > 1) debugfail(223, "dialogview");
  int32_t count = ItemMessage(item, DLGMSG_SHOW_HIDE, show, 0);
  if (show == 1) {
    for (; count > 1; --count) ItemMessage(item, DLGMSG_SHOW_HIDE, 0, 0);
  } else {
    for (; count < 0; ++count) ItemMessage(item, DLGMSG_SHOW_HIDE, 1, 0);
  }
}

void DialogView::AttachScrollBar(int32_t scrollItem, int32_t listItem, bool fitHide, bool scrollToEnd) {
  if (listItem == 0) return;
  DialogItem* bar = FindID(scrollItem);
  if (bar == nullptr) return;
  const int32_t visibleLines = ItemMessage(listItem, DLGMSG_GET_VIEW_SIZE, 0, 0);
  const int32_t entries = ItemMessage(listItem, DLGMSG_GET_SUBITEM_COUNT, 0, 0);
  // With 10 visible lines and 8 entries the list fits, so the bar is hidden and not linked. At 10
  // and 10 it still fits; 11 entries bring the bar up.
  if (fitHide && visibleLines >= entries) {
    // Hiding only a visible bar keeps repeated calls from pushing its show count further down.
    if (bar->IsVisible() > 0) ItemMessage(scrollItem, DLGMSG_SHOW_HIDE, 0, 0);
    return;
  }
  ItemMessage(scrollItem, DLGMSG_LINK_TO_ID, listItem, 1);
  if (scrollToEnd) {
    SMScrollBarInfo info;
    // The maximum has to be read from the bar first, after linking, since it becomes the new
    // position.
    ItemMessage(scrollItem, DLGMSG_GET_SCROLL_INFO, 0, P(&info));
    info.mask = SMScrollBarInfo::kPosition;
    info.position = info.maximum;
    ItemMessage(scrollItem, DLGMSG_SET_SCROLL_INFO, 0, P(&info));
  }
  if (bar->IsVisible() <= 0) ItemMessage(scrollItem, DLGMSG_SHOW_HIDE, 1, 0);
}

int32_t DialogView::InsertSubItem(int32_t item, int32_t index, const char* text) {
  return ItemMessage(item, DLGMSG_INSERT_SUBITEM, index, P(text));
}

int32_t DialogView::InsertSubItem(int32_t item, int32_t index, const ZVString* text) {
  // As the toolkit's own: a line without text, then its text.
  const int32_t at = ItemMessage(item, DLGMSG_INSERT_SUBITEM, index, 0);
  // The text goes to the index the insert reported, which need not be the one asked for; -1 means
  // no line was added.
  if (at != -1) ItemMessage(item, DLGMSG_SET_SUBITEM_TEXT_STRING, at, P(text));
  return at;
}

int32_t DialogView::InsertSubItem(int32_t item, int32_t index, const ZVString& text) {
  return InsertSubItem(item, index, &text);
}

int32_t DialogView::SetSubItemText(int32_t item, int32_t index, const char* text) {
  return ItemMessage(item, DLGMSG_SET_SUBITEM_TEXT, index, P(text));
}

int32_t DialogView::SetSubItemText(int32_t item, int32_t index, const ZVString* text) {
  return ItemMessage(item, DLGMSG_SET_SUBITEM_TEXT_STRING, index, P(text));
}

int32_t DialogView::SetSubItemText(int32_t item, int32_t index, const ZVString& text) {
  return SetSubItemText(item, index, &text);
}

int32_t DialogView::SubItemSelect(int32_t item, int32_t index, int32_t flags) {
  // Going through uint32_t stops sign extension where pointers have 64 bits: flags of -1 arrive as
  // 0xFFFFFFFF, not as 64 set bits.
  return ItemMessage(item, DLGMSG_SELECT_SUBITEM, index, static_cast<uintptr_t>(static_cast<uint32_t>(flags)));
}

int32_t DialogView::SubItemSelectRange(int32_t item, int32_t first, int32_t last, int32_t flags) {
  // Packs both ends into one argument, first in the low 16 bits and last in the high 16: 3 and 7
  // give 0x00070003. Indices above 65535 lose their upper bits.
  const uint32_t range = (static_cast<uint32_t>(first) & 0xFFFF) | (static_cast<uint32_t>(last) << 16);
  return ItemMessage(item, DLGMSG_SELECT_SUBITEM_RANGE, flags, range);
}

int32_t DialogView::GetSubItemSelected(int32_t item, int32_t after) {
  return ItemMessage(item, DLGMSG_GET_NEXT_SELECTED, after, 0);
}

int32_t DialogView::SetItemText(int32_t item, const char* text) {
  return ItemMessage(item, DLGMSG_SET_TEXT, 0, P(text));
}

int32_t DialogView::SetItemText(int32_t item, const ZVString* text) {
  return ItemMessage(item, DLGMSG_SET_TEXT_STRING, 0, P(text));
}

int32_t DialogView::SetItemText(int32_t item, const ZVString& text) { return SetItemText(item, &text); }

int32_t DialogView::SetItemTextToInt(int32_t item, int32_t value, uint32_t flags) {
  return ItemMessage(item, DLGMSG_SET_TEXT_TO_INT, value, flags);
}

int32_t DialogView::GetItemText(int32_t item, int32_t size, char* buffer) {
  return ItemMessage(item, DLGMSG_GET_TEXT, size, P(buffer));
}

int32_t DialogView::GetItemText(int32_t item, ZVString* text) {
  return ItemMessage(item, DLGMSG_GET_TEXT_STRING, 0, P(text));
}

int32_t DialogView::SendItemMessage(int32_t item, int32_t message, int32_t arg1, uintptr_t arg2) {
  return ItemMessage(item, message, arg1, arg2);
}

// A subItem of -1 asks about the item itself, whose help text wins over its own text. For a real
// sub-item the answer is true whatever the item replies, so the text may come back as the caller
// left it.
bool DialogView::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const DialogItem* found = FindID(item);
  if (found == nullptr) return false;
  if (subItem != -1) {
    ItemMessage(item, DLGMSG_GET_SUBITEM_TEXT_STRING, subItem, P(&text));
    return true;
  }
  const ZVString* own = found->_GetHelpTextPtr();
  if (own == nullptr) own = found->_GetTextPtr();
  if (own == nullptr) return false;
  text = *own;
  return true;
}

void DialogView::SetToolTipProc(ZVTTipProc proc) {
  mDialog->SetToolTipID(ZVTTipManager::Instance()->Register(proc, reinterpret_cast<intptr_t>(this), 0));
}

// A return of 1 means the view still holds the input and must be polled again; 0 means it is done.
// The result counts only if mActivated is set. A hot key takes two polls: for item 8000 the first
// stores it and returns 1, the second delivers 8000 and returns 0. State left by the previous poll
// is handled first, before the dialog sees new input.
int32_t DialogView::Poll(int32_t* result, int32_t hotKeyItem, int32_t buttons, int32_t x, int32_t y,
                         int32_t modifiers) {
  mActivated = false;
  if ((mPollFlags & 1) != 0) {
    // The right press swallowed at the last poll: back to selection.
    mPollFlags &= ~1u;
    *result = 0;
    if (gGameviewControllerInstance != nullptr) {
      gGameviewControllerInstance->SetRegularViewsCursorType(ZVMakeID("Sele"), 0);
      if (GS_Cursor* cursor = GS_Cursor::Instance()) cursor->SetToTemplate(ZVMakeID("Sele"), false);
    }
    return 0;
  }
  if (mPendingItem != 0) {
    *result = std::exchange(mPendingItem, 0);
    mActivated = true;
    return 0;
  }
  const int32_t answer = mDialog->Poll(result, buttons, x, y, modifiers) != 0 ? 1 : 0;
  ZVDialogPollingData& polling = mDialog->PollingData();
  if (polling.leaveNow != 0) {
    // A leaving item delivers its identifier; any other clicked item is
    // the one the poll reported under the mouse.
    if (polling.resultID != 0) *result = polling.resultID;
    mActivated = true;
    return answer;
  }
  if (hotKeyItem != 0) {
    const DialogItem* item = FindID(hotKeyItem);
    // A hidden or disabled item ignores its hot key, and the key is then not consumed.
    if (item != nullptr && item->IsVisible() > 0 && !item->IsDisabled()) {
      mDialog->SendMessage(kDialogMsgConsumeKey, 0, 0);
      mPendingItem = hotKeyItem;
      return 1;
    }
  }
  // Reached only if the dialog itself did not take the press. The flag makes the next poll reset
  // the cursor and report no item.
  if (answer == 0 && buttons == kRightButton && IsXYContained(x, y)) {
    mPollFlags |= 1;
    int32_t px = 0, py = 0, modifiers = 0;
    MSPress(kRightButton, &px, &py, &modifiers);
    return 1;
  }
  return answer;
}

int32_t DialogView::GetItem() { return ZVDialogManager::Instance()->Process(mDialog); }

// Makes a single pass without a hot key. Zero means that no item was activated, which includes a
// press still in progress.
int32_t DialogView::GetItemNoBlock() {
  ZVDialogManager* manager = ZVDialogManager::Instance();
  manager->Update();
  int32_t x = 0, y = 0, modifiers = 0;
  const int32_t buttons = manager->PeekButtons(&x, &y, &modifiers);
  int32_t result = 0;
  Poll(&result, 0, buttons, x, y, modifiers);
  return mActivated ? result : 0;
}

void GS_DarkenPlayArea(uint32_t level) {
  if (level == 0 || gPlayOffport == nullptr) return;
  ZVLRect rect{0, 0, gPlayWidth, gPlayHeight};
  PushDClip();
  ZVOffportManager::Push(gPlayOffport);
  ZVLRect saved;
  // PopDClip brings back the clip pushed before the play offport became current, so the offport's
  // own clip is saved apart and restored by hand while it is still pushed.
  gPlayOffport->GetClipRect(&saved);
  SetDClip(&rect);
  DEffectRect(rect.left, rect.top, rect.right, rect.bottom, level, 0, kDarkenEffect);
  PopDClip();
  gPlayOffport->SetClipRect(&saved);
  ZVOffportManager::Pop();
}

// Level 0 paints nothing but still invalidates the play area and resets the dialog's background,
// which is how darkening is taken off.
void DialogView::Darken(uint32_t level) {
  ZVLRect rect{0, 0, gPlayWidth, gPlayHeight};
  GS_DarkenPlayArea(level);
  if (GE_Interface* layer = GE_GetInterface()) layer->Invalidate(&rect, gDrawPage);
  mDialog->SetBackgroundDarkenAmount(static_cast<int32_t>(level));
}

namespace {
SimpleMenu::RunHook& MenuRunHook() {
  static SimpleMenu::RunHook hook;
  return hook;
}
}  // namespace

void SimpleMenu::SetRunHook(RunHook hook) { MenuRunHook() = std::move(hook); }

// The first-run flag is shared with RunNoBlocking, so Init happens once whichever is called first.
// A run hook replaces the wait for an item, but finds the dialog already initialised.
int32_t SimpleMenu::Run() {
  if (mFirstRun != 0) {
    Init();
    mFirstRun = 0;
  }
  if (MenuRunHook()) return MenuRunHook()(*this);
  return GetItem();
}

int32_t SimpleMenu::RunNoBlocking() {
  if (mFirstRun != 0) {
    Init();
    mFirstRun = 0;
  }
  return GetItemNoBlock();
}
