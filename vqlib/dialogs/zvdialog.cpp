/*
 * Keeps a dialog as a rectangle on a surface plus an ordered list of items it owns, and routes
 * messages, sounds, focus and repaint requests between them. Messages enter through SendMessage,
 * which gives them to the installed procedure or else to ProcessMessage. Repaints are not done
 * here: the Invalidate family adds surface rectangles to the dialog manager's update list. Init is
 * the step that places the dialog, prepares its items and picks its palette. Sound, font,
 * highlighting and palette settings missing on the dialog fall back to the manager's.
 */
#include "zvdialog.h"

#include <algorithm>

#include "urectlist.h"
#include "zvdialog_internal.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvoffport.h"
#include "zvttipmanager.h"

// Height comes before width here, while SetPos takes width first.
ZVDialog::ZVDialog(int32_t x, int32_t y, int32_t height, int32_t width, int32_t posCode, int32_t frameStyle,
                   uint32_t flags, ZVStrTbl* table)
    : mX(x), mY(y), mHeight(height), mWidth(width), mPosCode(posCode), mFlags(flags) {
  mTextTable.Load(table);
  SetFrameStyle(frameStyle);
}

// The rectangle is invalidated first, while position and visibility still hold. Items go next,
// since each needs its parent list to detach from; the managers forget the dialog last.
ZVDialog::~ZVDialog() {
  Invalidate();
  ZVDialogManager* manager = ZVDialogManager::InstanceIfAny();
  if (mDarkenAmount != 0 && manager) manager->GetUpdateRectList()->Add(nullptr, 0);
  while (!mItems.empty()) RemoveItem(0, kFindIndexed);
  mTextTable.Unload();
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) {
    tips->NoteDeleted(this);
    // Zero means no registration, as the keys handed out skip zero. An entry for the default
    // tooltip procedure carries this dialog's address, so it must not outlive the dialog.
    if (mToolTipKey != 0) tips->Unregister(mToolTipKey);
  }
  if (manager) {
    manager->Remove(this);
    manager->NoteDeleted(this);
  }
  delete mSounds;
}

// Inserts in front of before. A null before, or one not in this dialog, puts the item at the end.
// The dialog owns the item from then on and its destructor deletes it.
int32_t ZVDialog::AddItem(ZVDialogItem* item, ZVDialogItem* before) {
  if (!item) return 0;
  item->SetParentDialog(this);
  auto at = std::find(mItems.begin(), mItems.end(), before);
  if (!before) at = mItems.end();
  mItems.insert(at, item);
  return 1;
}

// Unlists the item without deleting it, so ownership leaves the dialog.
void ZVDialog::DetachItem(ZVDialogItem* item) {
  if (!item) return;
  mItems.erase(std::remove(mItems.begin(), mItems.end(), item), mItems.end());
  item->SetParentDialog(nullptr);
}

// By ID, every match is deleted: with IDs 5, 7, 5, removing 5 leaves only 7. The result is still
// 1, not a count.
int32_t ZVDialog::RemoveItem(intptr_t key, int32_t mode) {
  int32_t removed = 0;
  while (ZVDialogItem* item = Find(key, mode)) {
    // Mode 2 names an item: only a listed one is ours to delete.
    if (std::find(mItems.begin(), mItems.end(), item) == mItems.end()) break;
    item->SendMessage(DLGMSG_DEALLOC_DATA, 0, 0);
    delete item;  // detaches itself
    removed = 1;
    // By index, another pass would delete the neighbour that slid into the slot; by pointer, it
    // would look up an item already deleted.
    if (mode != kFindID) break;
  }
  return removed;
}

// The pointer mode returns the key as it came, with no check that the item is listed here. Callers
// that need that must test it, as RemoveItem does.
ZVDialogItem* ZVDialog::Find(intptr_t key, int32_t mode) const {
  switch (mode) {
    case kFindIndexed: return FindIndexed(static_cast<int32_t>(key));
    case kFindID: return FindID(static_cast<int32_t>(key));
    case kFindPointer: return reinterpret_cast<ZVDialogItem*>(key);
    default: return nullptr;
  }
}

// With duplicate IDs the first in list order wins.
ZVDialogItem* ZVDialog::FindID(int32_t id) const {
  for (ZVDialogItem* item : mItems)
    if (item->GetID() == id) return item;
  return nullptr;
}

ZVDialogItem* ZVDialog::FindIndexed(int32_t index) const {
  if (index < 0 || index >= CountItems()) return nullptr;
  return mItems[static_cast<size_t>(index)];
}

// Does not wrap: the last item, like an unlisted one, gives null. GetNextTabStop is the walk that
// wraps.
ZVDialogItem* ZVDialog::NextItem(const ZVDialogItem* item) const {
  auto it = std::find(mItems.begin(), mItems.end(), item);
  if (it == mItems.end() || ++it == mItems.end()) return nullptr;
  return *it;
}

ZVDialogItem* ZVDialog::PrevItem(const ZVDialogItem* item) const {
  auto it = std::find(mItems.begin(), mItems.end(), item);
  if (it == mItems.end() || it == mItems.begin()) return nullptr;
  return *(it - 1);
}

void ZVDialog::InitItems() {
  for (size_t i = 0; i < mItems.size(); ++i) mItems[i]->InitFromParent();
}


void ZVDialog::GetRect(ZVLRect* rect) const {
  if (rect) *rect = ZVLRect{mX, mY, ZVDialogEdge(mX, mWidth), ZVDialogEdge(mY, mHeight)};
}

// Stores the geometry only. Callers that move a dialog already on screen invalidate both before
// and after, as SetPos does.
void ZVDialog::SetRect(const ZVLRect* rect) {
  if (!rect) return;
  mX = rect->left, mY = rect->top;
  mHeight = ZVDialogSpan(rect->top, rect->bottom), mWidth = ZVDialogSpan(rect->left, rect->right);
}

// Item rectangles are relative to the dialog's corner. For a dialog at (100, 100), a local (10,
// 10)-(40, 30) becomes (110, 110)-(140, 130).
void ZVDialog::GlobalizeRect(ZVLRect* rect) const {
  if (!rect) return;
  rect->left += mX, rect->right += mX, rect->top += mY, rect->bottom += mY;
}

void ZVDialog::Invalidate() {
  if (!IsVisible()) return;
  ZVLRect r;
  GetRect(&r);
  Invalidate(&r);
}

// Takes surface coordinates and ignores visibility; only the form without arguments skips hidden
// dialogs. Without a manager nothing is recorded.
void ZVDialog::Invalidate(const ZVLRect* rect) {
  if (ZVDialogManager* m = ZVDialogManager::InstanceIfAny()) m->GetUpdateRectList()->Add(rect, 0);
}

void ZVDialog::InvalidateLocal(const ZVLRect* rect) {
  if (!rect) return;
  ZVLRect r = *rect;
  GlobalizeRect(&r);
  Invalidate(&r);
}

int32_t ZVDialog::GetHotkeyHighlighting() const {
  return mHotkeyHighlighting ? mHotkeyHighlighting : ZVDialogManager::Instance()->GetHotkeyHighlighting();
}

void ZVDialog::SetSound(uint32_t key, int32_t sound) {
  ZVDialogSoundSet(mSounds, key, sound);
}

void ZVDialog::SetSound(int32_t type, int32_t event, int32_t sound, int32_t part) {
  SetSound(ZVDialogSoundKey(type, event, part), sound);
}

// Files the sound under the dialog's own type, the entry GetGlobalSound tries last.
void ZVDialog::SetSoundForAllItemTypes(int32_t event, int32_t sound) {
  SetSound(ZVDialogSoundKey(DLGITEM_DIALOG, event, 0), sound);
}

bool ZVDialog::GetSound(uint32_t key, int32_t* out) const { return mSounds && mSounds->Find(key, out); }

// The dialog's entry for the exact key wins, even when it holds 0, which silences the manager's
// sound. Next comes a nonzero manager sound, then the dialog's entry for all item types.
int32_t ZVDialog::GetGlobalSound(uint32_t key) const {
  int32_t sound = 0;
  if (GetSound(key, &sound)) return sound;
  if (const int32_t s = ZVDialogManager::Instance()->GetSound(key)) return s;
  sound = 0;
  // Only bits 8 to 15 of the key survive under the dialog type: 0x00030201 keeps 0x0200, dropping
  // the item type and the low byte.
  GetSound((static_cast<uint32_t>(DLGITEM_DIALOG) << 16) | (key & 0xFF00), &sound);
  return sound;
}

void ZVDialog::SoundStop() {
  for (size_t i = 0; i < mItems.size(); ++i) mItems[i]->SendMessage(DLGMSG_STOP_SOUND, 0, 0);
}

void ZVDialog::SetStyle(uint32_t style) {
  mImage.TranslateStyle(style);
  mStyle.SetStyleFlag(style);
}

// The two image frames keep the base bits of the style and replace the rest, while FRAME_NONE
// overwrites it whole. An unlisted frame changes the substyle alone. The image type is set before
// Load.
void ZVDialog::SetFrameStyle(int32_t frame) {
  mStyle.SetSubStyle(static_cast<uint32_t>(frame));
  switch (frame) {
    case FRAME_IMAG:
      mImage.SetType(ZVDialogImage::kImageSet);
      mStyle.SetStyle((mStyle.GetStyle() & STYLE_BASE_MASK) | STYLE_IMAG_BUTTON);
      mImage.Load();
      break;
    case FRAME_PICT:
      mImage.SetType(ZVDialogImage::kPicture);
      mStyle.SetStyle((mStyle.GetStyle() & STYLE_BASE_MASK) | STYLE_PICT_BUTTON);
      mImage.Load();
      break;
    case FRAME_NONE:
      mImage.SetType(ZVDialogImage::kNone);
      mStyle.SetStyle(STYLE_NO_BACKGROUND);
      break;
    default:
      break;
  }
}

bool ZVDialog::IsVisible() const { return !(mFlags & FLAG_DLG_HIDDEN); }

bool ZVDialog::IsDisabled() const { return (mFlags & FLAG_DLG_DISABLED) != 0; }

bool ZVDialog::AcceptsInput() const { return !(mFlags & FLAG_DLG_NO_INPUT); }

void ZVDialog::AcceptsInput(bool on) {
  if (on)
    mFlags &= ~FLAG_DLG_NO_INPUT;
  else
    mFlags |= FLAG_DLG_NO_INPUT;
}

// An installed procedure replaces ProcessMessage entirely and must call it for the default
// handling. That includes DLGMSG_SET_USER_PROC: a procedure that does not forward it cannot be
// exchanged by message.
int32_t ZVDialog::SendMessage(int32_t message, int32_t p1, uintptr_t p2) {
  return mUserProc ? mUserProc(this, message, p1, p2) : ProcessMessage(message, p1, p2);
}

int32_t ZVDialog::ProcessMessage(int32_t message, int32_t p1, uintptr_t p2) {
  const bool modal = (mFlags & FLAG_DLG_IN_MODAL_LOOP) != 0;
  switch (message) {
    case DLGMSG_DRAW: _DrawBackground(); return 0;
    case DLGMSG_SET_USER_PROC: mUserProc = reinterpret_cast<ZVDialogMessageProc>(p2); return 1;
    // The inline Disable sends this; it does what its name says.
    case DLGMSG_DISABLE: _Disable(p1 != 0); return 1;
    case DLGMSG_HIT: DeactivateAllItems(); return p1;
    // Inside a modal loop the current key is held in mLastKey; elsewhere it is still in the input
    // queue. Taking a key must therefore clear the one or remove from the other.
    case DLGMSG_GET_KEY: return static_cast<int32_t>(modal ? static_cast<uint32_t>(mLastKey) : KPeekEx());
    case DLGMSG_KEY_TAKEN:
    case DLGMSG_KEY_DONE:
      if (modal) {
        mLastKey = 0;
        return 0;
      }
      return static_cast<int32_t>(KRemoveEx());
    case DLGMSG_KEY_DOWN: return TabKeyDown(static_cast<uint32_t>(p1));
    default: return 0;
  }
}

void ZVDialog::Init() {
  // The dialog's own surface comes first, then the active one, then the manager's. With none of
  // them the position stays as given.
  ZVOffport* surface = mOffport ? mOffport : gpActiveOffport;
  ZVDialogManager* manager = ZVDialogManager::InstanceIfAny();
  if (!surface && manager) surface = manager->GetOffport();
  if (surface) {
    const ZVLRect outer{0, 0, surface->GetWidth(), surface->GetHeight()};
    ZVLRect r{};
    GetRect(&r);
    PosRectInRect(&outer, &r, mPosCode);
    SetRect(&r);
  }
  mImage.Load();
  InitItems();
  Invalidate();
  // A template that names no palette would leave the colour list empty:
  // face, edges and texts all black.
  const bool own = mPalette.GetData() != nullptr || !manager;
  // The manager is dereferenced only when own is false, which implies that it exists.
  SetColorsFromPalette(own ? mPalette : manager->GetDefaultPalette());
}

// May return null when the dialog has no font and there is no manager.
ZVFont* ZVDialog::GetFontPtr() const {
  if (ZVFont* font = mFont.GetFont()) return font;
  const ZVDialogManager* manager = ZVDialogManager::InstanceIfAny();
  return manager ? manager->GetDefaultFontPtr() : nullptr;
}

// ---- radio families, default and activated items, tab stops
// Walks go by index: a message may change the list under them.

ZVDialogItem* ZVDialog::GetSelectedRadio(int32_t group) {
  for (ZVDialogItem* item : mItems)
    if (item->GetType() == DLGITEM_RADIO && item->GetSubType() == group && item->IsChecked()) return item;
  return nullptr;
}

// Clears the whole group before checking the new item, so at most one radio stays checked. A null
// item leaves the group with none.
void ZVDialog::SetRadio(int32_t group, ZVDialogItem* item) {
  // The base form: a radio button's own _SetCheck always checks.
  for (size_t i = 0; i < mItems.size(); ++i) {
    ZVDialogItem* r = mItems[i];
    if (r->GetType() == DLGITEM_RADIO && r->GetSubType() == group && r->IsChecked()) r->ZVDialogItem::_SetCheck(0);
  }
  if (item) item->ZVDialogItem::_SetCheck(1);
}

void ZVDialog::DeactivateAllItems() {
  for (size_t i = 0; i < mItems.size(); ++i)
    if (mItems[i]->IsActivated()) mItems[i]->SendMessage(DLGMSG_FORCE_ACTIVATE, 0, 0);
}

ZVDialogItem* ZVDialog::FindActivatedItem() {
  for (ZVDialogItem* item : mItems)
    if (item->IsActivated()) return item;
  return nullptr;
}

void ZVDialog::ClearDefaultItem() {
  for (size_t i = 0; i < mItems.size(); ++i)
    if (mItems[i]->IsDefault()) mItems[i]->_ForceDefault(false);
}

void ZVDialog::SetDefaultItem(int32_t id) {
  if (ZVDialogItem* item = FindID(id)) item->SetDefault();
}

ZVDialogItem* ZVDialog::FindDefaultItem() {
  for (ZVDialogItem* item : mItems)
    if (item->IsDefault()) return item;
  return nullptr;
}

// Wraps around the list and tests the starting item last, so a lone tab stop finds itself. With no
// starting item, the start is chosen so that the first step lands on the first item, or on the
// last one going backwards.
ZVDialogItem* ZVDialog::GetNextTabStop(ZVDialogItem* from, bool backwards) {
  const size_t n = mItems.size();
  if (n == 0) return nullptr;
  auto at = std::find(mItems.begin(), mItems.end(), from);
  // An item of another dialog counts as none.
  size_t start = at != mItems.end() ? static_cast<size_t>(at - mItems.begin()) : (backwards ? 0 : n - 1);
  size_t i = start;
  do {
    // n is added before subtracting because size_t is unsigned: with four items, going back from 0
    // gives (0 + 4 - 1) % 4 = 3.
    i = backwards ? (i + n - 1) % n : (i + 1) % n;
    if (mItems[i]->TestFlags(FLAG_TAB_STOP)) return mItems[i];
  } while (i != start);
  return nullptr;
}

// ---- geometry and state

void ZVDialog::SetPos(int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags) {
  Invalidate();
  ZVLRect r;
  GetRect(&r);
  // Bit 1 keeps the position and bit 2 keeps the size. The move comes first because the new size
  // is measured from the final corner.
  if (!(flags & 1)) r = ZVLRect{x, y, ZVDialogEdge(x, mWidth), ZVDialogEdge(y, mHeight)};
  if (!(flags & 2)) r.right = ZVDialogEdge(r.left, width), r.bottom = ZVDialogEdge(r.top, height);
  SetRect(&r);
  Invalidate();
}

bool ZVDialog::PtInDialog(int32_t px, int32_t py) const {
  if (mFlags & FLAG_DLG_NO_INPUT) return false;
  ZVLRect r;
  GetRect(&r);
  // Right and bottom are exclusive: x 100 with width 200 covers 100 to 299.
  return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

// Shrinks or grows the dialog to the box around its items. At (100, 100) with 30 by 20 items at
// (10, 10) and (50, 10), the items move to (0, 0) and (40, 0) and the dialog becomes (110,
// 110)-(180, 130).
void ZVDialog::ReadjustRect() {
  if (mItems.empty()) return;
  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (ZVDialogItem* item : mItems) {
    left = std::min<int64_t>(left, item->GetX());
    top = std::min<int64_t>(top, item->GetY());
    // Summed in 64 bits, so a position plus a size beyond the 32-bit range cannot overflow; the
    // result is capped at INT32_MAX below.
    right = std::max<int64_t>(right, static_cast<int64_t>(item->GetX()) + item->GetWidth());
    bottom = std::max<int64_t>(bottom, static_cast<int64_t>(item->GetY()) + item->GetHeight());
  }
  // The box's corner alone moves the items, so they stay where they were
  // on the surface whatever the dialog's origin.
  const auto dx = static_cast<int32_t>(left), dy = static_cast<int32_t>(top);
  for (ZVDialogItem* item : mItems) item->MovePosition(-dx, -dy, false);
  const int32_t x = ZVDialogEdge(mX, dx), y = ZVDialogEdge(mY, dy);
  const ZVLRect r{x, y, ZVDialogEdge(x, ZVDialogSpan(dx, static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX)))),
                  ZVDialogEdge(y, ZVDialogSpan(dy, static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX))))};
  Invalidate();
  SetRect(&r);
  Invalidate();
}

void ZVDialog::Hide(bool hide) {
  if (hide)
    mFlags |= FLAG_DLG_HIDDEN;
  else
    mFlags &= ~FLAG_DLG_HIDDEN;
  Invalidate();  // adds nothing once hidden
}

void ZVDialog::_Disable(bool disable) {
  const bool was = IsDisabled();
  if (disable)
    mFlags |= FLAG_DLG_DISABLED;
  else
    mFlags &= ~FLAG_DLG_DISABLED;
  // Repaints only on a real change, so repeated calls cost nothing.
  if (was != disable) Invalidate();
}

void ZVDialog::ClearStyleFlags() {
  mStyle.SetStyle(0);
  // The image carries a style of its own, so both are cleared.
  mImage.Style().SetStyle(0);
}

void ZVDialog::SetDefaultImageID(uint32_t id) {
  mDefaultImageID = id;
  mImage.SetID(id);
  mImage.Load();
}

// ---- messages to items

int32_t ZVDialog::SendItemMessage(int32_t id, int32_t message, int32_t p1, uintptr_t p2) {
  // An unknown ID answers 0, the same as an item that returns 0.
  ZVDialogItem* item = FindID(id);
  return item ? item->SendMessage(message, p1, p2) : 0;
}

int32_t ZVDialog::SendItemMessage(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  return item ? item->SendMessage(message, p1, p2) : 0;
}

int32_t ZVDialog::InsertSubItem(int32_t id, int32_t index, const ZVString* text) {
  // The item decides where the entry lands, so the text goes to the index it returns, not to the
  // one asked for. An answer of -1 means nothing was inserted, and no text is sent.
  const int32_t at = SendItemMessage(id, DLGMSG_INSERT_SUBITEM, index, 0);
  if (at != -1) SendItemMessage(id, DLGMSG_SET_SUBITEM_TEXT_STRING, at, P(text));
  return at;
}
