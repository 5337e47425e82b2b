// The item base: construction, state, family, links, activation, sounds,
// presses, hit-testing, tab stops, colour and font inheritance, copies.

#include "zvdialogitem.h"

#include <algorithm>

#include "zvclock.h"
#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogmanager.h"
#include "zverror.h"
#include "zvsndbuffer.h"
#include "zvsndmanager.h"
#include "zvtextattrib.h"

// Gives dialog items their shared behaviour: a tree of parents and children, paired links, state
// flags, sounds, presses, hit-testing and copies. Most changes of look travel through SendMessage,
// usually with an invalidate message on both sides of the change. Colours, fonts, sounds and
// hot-key highlighting are looked up in the item, then its parent item, then the dialog. A press
// enters through SendHitMessage, which sends the hit, then lets the pointer's place decide sound,
// highlight and repeats. A parent item owns its children, while links and dialog pointers are
// plain references that the destructor has to untangle.
ZVDialogItem::ZVDialogItem() { ZVDialogItem::_InitData(); }

// Takes the item out of everything that may still point at it: the manager's hover note, its
// children, its link partner, its parent item and the dialog's polling notes.
ZVDialogItem::~ZVDialogItem() {
  if (ZVDialogManager* m = ZVDialogManager::InstanceIfAny())
    if (m->GetHoverItem() == this) m->SetHoverItem(nullptr);
  if (mChildren) {
    // The list is moved out first and each child's parent pointer cleared, so a child's own
    // destructor does not call DetachChildItem and erase from the vector this loop is walking.
    std::unique_ptr<std::vector<ZVDialogItem*>> children(std::move(mChildren));
    for (ZVDialogItem* child : *children) {
      child->mParentItem = nullptr;
      delete child;
    }
  }
  mText.reset();
  mHelpText.reset();
  mIDName.reset();
  // Called directly on the base class, since the derived part of the object is already gone here.
  // It hands a sound that is still held to the sound manager for freeing.
  ZVDialogItem::HandleSoundMessages(DLGMSG_SOUND_DONE, 0, 0);
  Unlink();
  if (mParentItem) mParentItem->DetachChildItem(this);
  if (mParentDialog) {
    // The poll's notes must not outlive the item they name.
    ZVDialogPollingData& pd = mParentDialog->PollingData();
    for (ZVDialogItem** p : {&pd.trackedItem, &pd.hotKeyItem, &pd.hotKeyHitItem, &pd.pressedItem,
                             &pd.releasedItem, &pd.hoverItem})
      if (*p == this) *p = nullptr;
    mParentDialog->DetachItem(this);
  }
}

void ZVDialogItem::_InitData() {
  // An item counts as visible while this is above zero, so a new item starts out shown.
  mShowCount = 1;
  mParentDialog = nullptr;
  mParentItem = nullptr;
  mChildren.reset();
  mFlags = 0;
  mID = 0;
  mX = mY = mHeight = mWidth = 0;
  mType = mSubType = 0;
  mText.reset();
  mUserProc = nullptr;
  mOptions = 0;
  mValue = 0;
  mKindWords[0] = mKindWords[1] = 0;
  mUserData = 0;
  mSubHeight = mSubWidth = mIconWidth = mIconHeight = 0;
  mViewIndex = 0;
  mRangeLow = mRangeHigh = 0;
  mHighlightedPart = 0;
  mPosCode = 0;
  mTextRect = ZVDialogTextRect();
  mInset = 0;
  mHelpText.reset();
  mLink = nullptr;
  mSounds.reset();
  mPlayingSound = nullptr;
  mTabStops.reset();
  mHotkeyHighlighting = 0;
  mNextRepeat = mRepeatDelay = mRepeatStartupDelay = 0;
  mIDName.reset();
  mExplicitID = false;
  mButtonMask = 9;
  _InitColors();
}

void ZVDialogItem::_InitColors() {
  // Every value defers (COLOR_DEFAULT) so that a parent item's or the
  // dialog's colour wins; given as normal, disabled, highlighted.
  mColors.Add(3, ZVDialogColorState(0xC0000000u, 0xC0FFFFFFu, 0xC03F3F3Fu));
  mColors.Add(5, ZVDialogColorState(0xC0FFFFFFu, 0xC0FFFFFFu, 0xC07F7F7Fu));
  mColors.Add(8, ZVDialogColorState(0xC0FFFFFFu, 0xC0FFFFFFu, 0xC03F3F3Fu));
  mColors.Add(9, ZVDialogColorState(0x40FFFFFFu, 0x40FFFFFFu, 0xC07F7F7Fu));
  mColors.Add(14, ZVDialogColorState(0xC0000000u, 0xC000FF00u, 0xC03F3F3Fu));
  mColors.Add(15, ZVDialogColorState(0xC0FFFFFFu, 0xC0FFFFFFu, 0xC07F7F7Fu));
}

// Null removes the name. Otherwise the text is copied, into the existing string if there is one,
// so the caller keeps ownership of its argument.
void ZVDialogItem::SetIDName(const ZVString* name) {
  if (!name)
    mIDName.reset();
  else if (mIDName)
    mIDName->copyFrom(*name);
  else
    mIDName = std::make_unique<ZVString>(*name);
}

// ---- family

ZVDialog* ZVDialogItem::GetParentDialog() const {
  // The item's own dialog pointer wins; without one the question climbs the parent items. Null
  // means that no item up to the root belongs to a dialog.
  if (mParentDialog) return mParentDialog;
  return mParentItem ? mParentItem->GetParentDialog() : nullptr;
}

ZVDialogItem* ZVDialogItem::GetTopParentItem() {
  ZVDialogItem* item = this;
  while (item->mParentItem) item = item->mParentItem;
  return item;
}

// Takes ownership: the destructor deletes the children, so the child must come from new. The child
// goes in front of `before`, or at the end when `before` is null or is not in the list. The insert
// position is found before the two parent setters run, so those must not alter this list.
int32_t ZVDialogItem::AddChildItem(ZVDialogItem* child, ZVDialogItem* before) {
  if (!child || child == this) return 0;
  if (!mChildren) mChildren = std::make_unique<std::vector<ZVDialogItem*>>();
  auto at = before ? std::find(mChildren->begin(), mChildren->end(), before) : mChildren->end();
  child->SetParentDialog(GetParentDialog());
  child->SetParentItem(this);
  mChildren->insert(at, child);
  return 1;
}

// Takes the child out without deleting it, so ownership passes back to the caller.
void ZVDialogItem::DetachChildItem(ZVDialogItem* child) {
  if (!mChildren || !child) return;
  mChildren->erase(std::remove(mChildren->begin(), mChildren->end(), child), mChildren->end());
  child->SetParentDialog(nullptr);
  child->SetParentItem(nullptr);
}

// Looks at direct children, not at grandchildren; if several share an ID, the first in list order
// is returned.
ZVDialogItem* ZVDialogItem::GetChildItem(int32_t id) const {
  if (mChildren)
    for (ZVDialogItem* c : *mChildren)
      if (c->GetID() == id) return c;
  return nullptr;
}

// The range check also guards the dereference, which depends on CountChildItems giving 0 while
// there is no list.
ZVDialogItem* ZVDialogItem::GetChildItemIndexed(int32_t n) const {
  if (n < 0 || n >= CountChildItems()) return nullptr;
  return (*mChildren)[static_cast<size_t>(n)];
}

// ---- links

void ZVDialogItem::Unlink() {
  // The partner is cleared only if it still points back here, so a partner that has since been
  // paired with another item keeps its new link.
  if (mLink && mLink != this && mLink->mLink == this) mLink->mLink = nullptr;
  mLink = nullptr;
}

// Links are kept in pairs. If A is linked to B and C to D, A.SetLink(C) frees B and D and leaves A
// and C pointing at each other. Null just unlinks and sends no update message.
void ZVDialogItem::SetLink(ZVDialogItem* item) {
  Unlink();
  // The new partner's old partner is let go too, so no link is left
  // pointing one way (it would dangle once its item is deleted).
  if (item && item != this) item->Unlink();
  mLink = item;
  if (item) {
    item->mLink = this;
    SendMessage(DLGMSG_UPDATE_LINKS, 1, 0);
  }
}

// ---- state

int32_t ZVDialogItem::GetState() const {
  // Disabled outranks highlighted. The results are 0 for normal, 1 for highlighted and 2 for
  // disabled, the same numbers SetState takes.
  if (mFlags & FLAG_DISABLED) return 2;
  return (mFlags & FLAG_HIGHLIGHTED) ? 1 : 0;
}

// Asking for the current state succeeds at once and leaves a running animation alone. An unknown
// state gives 0 and leaves the flags as they were.
int32_t ZVDialogItem::SetState(int32_t state) {
  if (GetState() == state) return 1;
  int32_t result = 1;
  switch (state) {
    case 0: mFlags &= ~(FLAG_HIGHLIGHTED | FLAG_DISABLED); break;
    case 1: mFlags = (mFlags | FLAG_HIGHLIGHTED) & ~FLAG_DISABLED; break;
    case 2: mFlags = (mFlags | FLAG_DISABLED) & ~FLAG_HIGHLIGHTED; break;
    default: result = 0; break;
  }
  // Must follow the flag change, because _GetImageState reads the new flags to pick the animation.
  mImage.UpdateAnimationType(_GetImageState());
  if (mImage.Animation().mode == ANIMATE_NONE) mImage.SetFrame(0);
  // AdvanceAnimation skips an image marked as finished, so the mark is cleared to let the new
  // state's animation run.
  mImage.Animation().flags &= ~ZVDialogAnimation::kFinished;
  return result;
}

// Packs three facts into one number from 0 to 11: the state (0 to 2), plus 3 for a checked check
// box or radio button, plus 6 under the pointer. A checked, disabled check box with the pointer
// over it gives 2 + 3 + 6 = 11.
int32_t ZVDialogItem::_GetImageState() {
  int32_t s = GetState();
  if ((mType == DLGITEM_CHECK || mType == DLGITEM_RADIO) && GetCheck()) s += 3;
  if (ZVDialogManager::Instance()->GetHoverItem() == this) s += 6;
  return s;
}

int32_t ZVDialogItem::GetVisualImageState() { return mImage.GetVisualState(_GetImageState()); }

// Invalidates before and after, because GetDisplayRect depends on the image state and the old and
// new looks may cover different areas. The part is stored only when the highlight switches on or
// off; a disabled item ignores the call.
void ZVDialogItem::_Highlight(int32_t part, int32_t on) {
  if (IsDisabled()) return;
  if ((on != 0) == IsHighlighted()) return;
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  SetState(on ? 1 : 0);
  mHighlightedPart = part;
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
}

// Either direction also drops a highlight, because SetState(0) and SetState(2) both clear that
// flag.
void ZVDialogItem::_Disable(bool on) {
  if (IsDisabled() == on) return;
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  SetState(on ? 2 : 0);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
}

void ZVDialogItem::_SetCheck(int32_t value) {
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  if (value)
    mFlags |= FLAG_CHECKED;
  else
    mFlags &= ~FLAG_CHECKED;
}

// Changes this item alone. Activate is what takes the flag away from the other items in the
// dialog.
void ZVDialogItem::_ForceActivate(bool on) {
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  if (on)
    mFlags |= FLAG_ACTIVE;
  else
    mFlags &= ~FLAG_ACTIVE;
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

void ZVDialogItem::_ForceDefault(bool on) {
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  if (on)
    mFlags |= FLAG_DEFAULT;
  else
    mFlags &= ~FLAG_DEFAULT;
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

// Moves the active flag to one item of the dialog. A child passes the activation to its direct
// parent item, so pressing a part of a compound item activates the whole. Messages go just to
// items whose flag has to change, which avoids needless redraws.
void ZVDialogItem::Activate() {
  ZVDialog* dialog = GetParentDialog();
  if (!dialog) return;
  ZVDialogItem* target = mParentItem ? mParentItem : this;
  for (int32_t i = 0; ZVDialogItem* item = dialog->FindIndexed(i); ++i) {
    if (item == target) {
      if (!item->IsActivated()) item->SendMessage(DLGMSG_FORCE_ACTIVATE, 1, 0);
    } else if (item->IsActivated()) {
      item->SendMessage(DLGMSG_FORCE_ACTIVATE, 0, 0);
    }
  }
}

// Works like Activate but for the default flag, and marks this item itself instead of its parent.
void ZVDialogItem::SetDefault() {
  ZVDialog* dialog = GetParentDialog();
  if (!dialog) return;
  for (int32_t i = 0; ZVDialogItem* item = dialog->FindIndexed(i); ++i) {
    if (item == this) {
      if (!IsDefault()) _ForceDefault(true);
    } else if (item->IsDefault()) {
      item->_ForceDefault(false);
    }
  }
}

// Without `clamped`, calls nest: two hides take a count of 1 to 0 and then -1, so two shows are
// needed before the item is visible again. The new count is returned.
int32_t ZVDialogItem::_ShowHide(bool show, bool clamped) {
  const int32_t old = mShowCount;
  int32_t count;
  if (!clamped)
    count = show ? old + 1 : old - 1;
  else if (show)
    count = old != 0 ? old - 1 : 0;
  else
    count = old == 0 ? 1 : old;
  // Redrawn only when the visibility changes, while the item still counts
  // as visible: a count going up to 1 is stored first, one going down to 0
  // after.
  if (old <= 0 && count > 0) {
    mShowCount = count;
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
  } else if (old > 0 && count <= 0) {
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
    mShowCount = count;
  } else {
    mShowCount = count;
  }
  return mShowCount;
}

// The VALUE_CHANGING handler gets a pointer to the proposed value and may alter it. With mValue 5
// and a request for 12, a handler that writes 10 makes mValue 10, and VALUE_CHANGED then carries
// the previous 5. Writing back 5 cancels the change. The pointer is to a local variable, so it
// must not be kept.
void ZVDialogItem::_SetValue(int32_t value) {
  if (value == mValue) return;
  int32_t proposed = value;
  SendMessage(DLGMSG_VALUE_CHANGING, 0, P(&proposed));
  if (proposed == mValue) return;
  const int32_t previous = mValue;
  mValue = proposed;
  SendMessage(DLGMSG_VALUE_CHANGED, 0, static_cast<uint32_t>(previous));
}

int32_t ZVDialogItem::ClickOn(int32_t) {
  // Neither a disabled nor a hidden item delivers its result, not even a
  // pending hot key.
  if (IsDisabled() || mShowCount <= 0) return 0;
  // FLAG_LEAVE decides whether a click on an enabled, visible item yields a result.
  return (mFlags & FLAG_LEAVE) ? 1 : 0;
}

// ---- colours, fonts, hot-key highlighting

uint32_t ZVDialogItem::GetColor(int32_t type, int32_t index) const {
  // Asks the item, then its parent, then the dialog, and returns the first usable colour. If none
  // is usable, the first answer found stays as the fallback, and is replaced by a later one only
  // while it carries COLOR_INVALID.
  uint32_t col = RGB_BLACK;
  if (mColors.Find(type)) {
    col = mColors.Find(type, index);
    if (ZVDialogColorUsable(col)) return col;
  }
  if (mParentItem) {
    const uint32_t pc = mParentItem->GetColor(type, index);
    if (ZVDialogColorUsable(pc)) return pc;
    if (col & COLOR_INVALID) col = pc;
  }
  if (ZVDialog* dialog = GetParentDialog()) {
    const uint32_t dc = dialog->GetColor(type, index);
    if (ZVDialogColorUsable(dc)) return dc;
    if (col & COLOR_INVALID) col = dc;
  }
  return col;
}

ZVDialogColorState* ZVDialogItem::FindColorState(int32_t type) const {
  // Unlike GetColor, this stops at the first entry for the type even if its colours defer. The
  // result may belong to a parent item or the dialog, so writing through it can affect other items
  // as well.
  if (ZVDialogColorState* s = mColors.Find(type)) return s;
  if (mParentItem) return mParentItem->FindColorState(type);
  if (ZVDialog* dialog = GetParentDialog()) return dialog->ColorList().Find(type);
  return nullptr;
}

ZVFont* ZVDialogItem::GetFontPtr() const {
  // The nearest font wins. Null is possible when neither the item, its parents nor the dialog has
  // one, and DrawText then draws nothing.
  if (ZVFont* f = mFont.GetFont()) return f;
  if (mParentItem) return mParentItem->GetFontPtr();
  if (ZVDialog* dialog = GetParentDialog()) return dialog->GetFontPtr();
  return nullptr;
}

// Does not use its argument and sets nothing; it reports whether GetFontPtr can find a font for
// the item.
int32_t ZVDialogItem::ActivateFont(ZVFont*) {
  if (GetFontPtr()) return 1;
  WriteErrLog("Could not set font for item ID %d\r\n", static_cast<int32_t>(mFont.GetID()));
  return 0;
}

int32_t ZVDialogItem::GetHotkeyHighlighting() const {
  // Zero means "not set here", so the question passes to the parent item, the dialog and finally
  // the manager.
  if (mHotkeyHighlighting) return mHotkeyHighlighting;
  if (mParentItem) return mParentItem->GetHotkeyHighlighting();
  if (ZVDialog* dialog = GetParentDialog()) return dialog->GetHotkeyHighlighting();
  return ZVDialogManager::Instance()->GetHotkeyHighlighting();
}

// ---- sounds

namespace {
// The event goes in bits 8 to 15 and the part in bits 0 to 7, so event 2 with part 1 gives 0x0201.
// Both are cut to eight bits: part 256 shares its key with part 0.
uint32_t ItemSoundKey(int32_t event, int32_t part) {
  return ((static_cast<uint32_t>(event) & 0xFF) << 8) | (static_cast<uint32_t>(part) & 0xFF);
}
}  // namespace

void ZVDialogItem::SetSound(int32_t event, int32_t sound, int32_t part) {
  // GetGlobalSound uses -1 for "no sound", so it cannot be stored as a sound and serves here to
  // remove the entry.
  if (sound == -1) {
    ZVDialogSoundRemove(mSounds.get(), ItemSoundKey(event, part));
    return;
  }
  if (!mSounds) mSounds = std::make_unique<ZVAttribList>();
  mSounds->Insert(ItemSoundKey(event, part), sound);
}

int32_t ZVDialogItem::GetSound(int32_t event, int32_t* out, int32_t part) const {
  return (mSounds && mSounds->Find(ItemSoundKey(event, part), out)) ? 1 : 0;
}

int32_t ZVDialogItem::GetGlobalSound(int32_t event, int32_t part) const {
  // The dialog's key also carries the item's type, so a dialog can hold one sound for a whole kind
  // of item. The result is -1 when nobody has a sound for the event.
  int32_t sound = -1;
  if (GetSound(event, &sound, 0)) return sound;
  if (mParentItem) return mParentItem->GetGlobalSound(event, 0);
  if (ZVDialog* dialog = GetParentDialog()) return dialog->GetGlobalSound(ZVDialogSoundKey(mType, event, part));
  return -1;
}

int32_t ZVDialogItem::HandleSoundMessages(int32_t message, int32_t p1, uintptr_t) {
  switch (message) {
    case DLGMSG_PLAY_SOUND: {
      const int32_t sound = GetGlobalSound(p1, 0);
      if (sound == -1) break;
      // Lets go of the earlier buffer before the pointer is overwritten; otherwise it would never
      // be flagged for freeing. An event without a sound has already left, so it does not cut off
      // the one playing.
      if (mPlayingSound) SendMessage(DLGMSG_SOUND_DONE, 0, 0);
      if (ZVDialogManager::Instance()->IsSoundOn() && gpZVSndManager) {
        mPlayingSound = gpZVSndManager->GetZvLibWAVE(nullptr, static_cast<uint32_t>(sound));
        if (mPlayingSound) {
          mPlayingSound->SetCategory(1);
          mPlayingSound->Play(false);
        }
      }
      break;
    }
    case DLGMSG_STOP_SOUND:
      // The pointer is kept after the stop, because SOUND_DONE still needs it to request the free.
      if (mPlayingSound) mPlayingSound->Stop();
      break;
    case DLGMSG_SOUND_DONE:
      // The sound manager frees the buffer once it has stopped.
      if (mPlayingSound) mPlayingSound->SetFlags(kZVSndFreeRequested);
      // Once the free is requested the buffer may vanish at any time, so the item forgets it at
      // once.
      mPlayingSound = nullptr;
      break;
    default:
      break;
  }
  return 1;
}

void ZVDialogItem::DoTrackingSound() {
  ZVDialog* dialog = GetParentDialog();
  if (!dialog) return;
  const ZVDialogPollingData& pd = dialog->PollingData();
  ZVDialogItem* pressed = pd.pressedItem;
  if (!pressed) return;
  // The pointer has to be on the pressed item and also on the part where the press began; sliding
  // to another part of the same item counts as leaving it.
  const bool over = pressed == pd.hoverItem && pd.pressPart == pd.partUnderMouse;
  if (over && GetState() != 1)
    pressed->SendMessage(DLGMSG_PLAY_SOUND, DLGSND_HIGHLIGHT, static_cast<uint32_t>(pd.pressPart));
  else if (!over && GetState() == 1)
    pressed->SendMessage(DLGMSG_PLAY_SOUND, DLGSND_UNHIGHLIGHT, static_cast<uint32_t>(pd.pressPart));
}

// ---- animation

void ZVDialogItem::AdvanceAnimation() {
  if (!mImage.IsLoaded()) return;
  if (mImage.GetType() == ZVDialogImage::kImageSet) {
    ZVDialogAnimation& a = mImage.Animation();
    // The timer is asked last, so it is left alone for an image that has no animation or has
    // finished.
    if (a.mode <= ANIMATE_NONE || (a.flags & ZVDialogAnimation::kFinished) || !a.CheckTimer()) return;
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
    // A zero result means the animation has ended. The mark stops further steps until SetState
    // clears it.
    if (!mImage.AdvanceAnimation(SendMessage(DLGMSG_GET_IMAGE_STATE, 0, 0))) a.flags |= ZVDialogAnimation::kFinished;
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
  } else if (mImage.GetType() == ZVDialogImage::kPicture) {
    mImage.AdvanceAnimation(SendMessage(DLGMSG_GET_IMAGE_STATE, 0, 0));
  }
}

// ---- presses

void ZVDialogItem::SendHitMessage(ZVDialogPressInfo* info) {
  // Handles the first press and the polls while the button stays down. The item is used again
  // after each HIT message, so a HIT handler must not delete it.
  if (!info) return;
  ZVDialogManager* m = ZVDialogManager::Instance();
  const bool held = (info->buttons & ZVDialogPressInfo::kHeld) != 0;
  if (!held) {
    // Set on the first press so that repeats start only after the longer wait. A delay of zero in
    // the item means the manager's value is used.
    mNextRepeat = ZVMilliTick() + (mRepeatStartupDelay ? mRepeatStartupDelay : m->GetRepeatStartupDelay());
    SendMessage(DLGMSG_HIT, 0, P(info));
    Activate();
  }
  // Has to come before the highlight message: DoTrackingSound compares the item's present state
  // with the pointer's place to notice a change, and after the message there would be none.
  DoTrackingSound();
  const bool over = info->hoverItem == this && info->partUnderMouse == info->pressPart;
  SendMessage(DLGMSG_HIGHLIGHT, over ? 1 : 0, static_cast<uint32_t>(info->pressPart));
  if (info->hoverItem == this) HighlightSubItem(FindSubItemByPos(info->x, info->y, nullptr, nullptr));
  // Unsigned difference: the repeat time may lie across the clock's wrap.
  const uint32_t now = ZVMilliTick();
  // With mNextRepeat at 0xFFFFFFFB and the clock wrapped to 5, the difference is 10, so the repeat
  // is due. A plain comparison would see 5 as the earlier time.
  if (held && AcceptRepeatingButtons() && static_cast<int32_t>(now - mNextRepeat) >= 0) {
    // Counted from now instead of from the missed time, so a late poll gives one repeat and no
    // burst to catch up.
    mNextRepeat = now + (mRepeatDelay ? mRepeatDelay : m->GetRepeatDelay());
    SendMessage(DLGMSG_HIT, 0, P(info));
  }
}

void ZVDialogItem::SendReleaseMessage(int32_t, int32_t, int32_t part, int32_t, int32_t, int32_t buttons) {
  SendMessage(DLGMSG_RELEASE, part, static_cast<uint32_t>(buttons));
}

// ---- hit-testing

int32_t ZVDialogItem::GetPartCode(int32_t x, int32_t y) {
  // The right and bottom edges are outside: an item from 10 to 20 is hit at 10 and at 19 but not
  // at 20. The base item has a single part, 0, and -1 means a miss.
  ZVLRect r;
  GetGlobalRect(&r);
  return (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ? 0 : -1;
}

int32_t ZVDialogItem::GetPartRect(int32_t, ZVLRect* rect) {
  GetGlobalRect(rect);
  return 1;
}

int32_t ZVDialogItem::GetPartLayer(int32_t) { return mStyle.HasStyle(STYLE_FLOATING) ? 1 : 0; }

int32_t ZVDialogItem::IsXYOverPart(int32_t x, int32_t y, int32_t part) {
  // A disabled item is refused here, whereas FindItemByPos does not test for that and can still
  // return one.
  if (IsDisabled() || IsUnselectable() || IsVisible() <= 0) return 0;
  return GetPartCode(x, y) == part ? 1 : 0;
}

ZVDialogItem* ZVDialogItem::FindItemByPos(int32_t x, int32_t y, int32_t* part, int32_t* dx, int32_t* dy) {
  if (dx) *dx = 0;
  if (dy) *dy = 0;
  // An unselectable or hidden item also shuts out its children, since they are not searched.
  if (IsUnselectable() || mShowCount <= 0) return nullptr;
  ZVDialogHitSearch search{x, y, part, dx, dy};
  if (mChildren)
    for (auto it = mChildren->rbegin(); it != mChildren->rend(); ++it) {
      // Children are offered from the last to the first, and the loop goes on after a hit, so the
      // search object settles which of several overlapping children is taken.
      ZVDialogItem* child = *it;
      if (child->IsUnselectable() || child->IsVisible() <= 0) continue;
      search.Take(child);
    }
  // The item itself is tried only when no child took the point; otherwise a parent would cover its
  // own children.
  if (!search.found) search.Take(this);
  return search.found;
}

// The base item has no sub-items, so it answers -1; SendHitMessage passes that on to
// HighlightSubItem.
int32_t ZVDialogItem::FindSubItemByPos(int32_t, int32_t, int32_t*, int32_t*) { return -1; }

void ZVDialogItem::HighlightSubItem(int32_t index) {
  // A range message carries both ends in one word, here the same index twice: 3 becomes 0x00030003
  // and -1 becomes 0xFFFFFFFF. Only the low 16 bits of an index survive.
  if (mStyle.HasStyle(STYLE_RANGE_SELECT))
    SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, 0,
                (static_cast<uint32_t>(index) & 0xFFFF) | (static_cast<uint32_t>(index) << 16));
  else
    SendMessage(DLGMSG_SELECT_SUBITEM, index, 0);
  SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
}

void ZVDialogItem::InvalidateSubItem(int32_t index) {
  if (IsVisible() <= 0) return;
  ZVLRect r;
  SendMessage(DLGMSG_GET_SUBITEM_RECT, index, P(&r));
  // The message answers in coordinates relative to the item, while _Invalidate passes its
  // rectangle on to the dialog, so it is converted first.
  GlobalizeRect(&r);
  _Invalidate(&r);
}

// ---- tab stops

void ZVDialogItem::SetTabStop(int32_t x) {
  if (mTabStops)
    mTabStops->Add(x);
  else
    mTabStops = std::make_unique<ZVTabStopList>(x);
}

int32_t ZVDialogItem::RemoveTabStop(int32_t x) {
  // The result tells whether the item has a list, not whether x was in it.
  if (!mTabStops) return 0;
  mTabStops->Remove(x);
  return 1;
}

int32_t ZVDialogItem::NextTabStop(int32_t x) {
  // The global tab stops apply only while the item has no list of its own.
  return mTabStops ? mTabStops->NextTabStop(x) : ZVTabStopList::GetNextGlobalTabStop(x);
}

void ZVDialogItem::SetDefaultTabStop(int32_t x) {
  // Creating the list also switches NextTabStop from the global stops to this item's list.
  if (!mTabStops) mTabStops = std::make_unique<ZVTabStopList>();
  mTabStops->SetInterval(x);
}

int32_t ZVDialogItem::GetDefaultTabStop() {
  return mTabStops ? mTabStops->GetInterval() : ZVTabStopList::GetGlobalTabStop();
}

// ---- style and image

void ZVDialogItem::TranslateStyleChange(uint32_t bits) {
  // The item and its image each keep style flags, so a change is given to both to keep them in
  // step.
  mImage.TranslateStyle(bits);
  mStyle.SetStyleFlag(bits);
}

void ZVDialogItem::ClearStyleFlags() {
  mImage.Style().SetStyle(0);
  mStyle.SetStyle(0);
}

void ZVDialogItem::_SetImageID(uint32_t id, int32_t type) {
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  // The old image is let go while its ID is still set, and the new one is loaded after both ID and
  // type are known. Type 0 keeps the present type.
  mImage.Unload();
  mImage.SetID(id);
  if (type != 0) mImage.SetType(type);
  mImage.Load();
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

void ZVDialogItem::_SetImagePart(int32_t part) {
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  mImage.SetPart(part);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

int32_t ZVDialogItem::_SetCursor() { return ZVDialogManager::Instance()->SetCursor(); }

// ---- copies

ZVDialogItem* ZVDialogItem::Copy() {
  // The caller owns the returned item, which has no parent, dialog or children yet.
  auto* item = new ZVDialogItem;
  item->Copy(*this);
  return item;
}

// Parents, children, the link and the playing sound are not copied, since they belong to one item:
// with a shared child list, two destructors would delete the same children.
void ZVDialogItem::Copy(ZVDialogItem& s) {
  if (&s == this) return;
  mX = s.mX, mY = s.mY, mHeight = s.mHeight, mWidth = s.mWidth;
  mFlags = s.mFlags;
  mID = s.mID;
  mExplicitID = s.mExplicitID;
  mOptions = s.mOptions;
  mValue = s.mValue;
  mKindWords[0] = s.mKindWords[0], mKindWords[1] = s.mKindWords[1];
  mFont.Copy(s.mFont);
  mPalette.Copy(s.mPalette);
  mImage.Copy(s.mImage);
  mStyle.Copy(s.mStyle);
  mUserData = s.mUserData;
  mSubHeight = s.mSubHeight, mSubWidth = s.mSubWidth;
  mIconWidth = s.mIconWidth, mIconHeight = s.mIconHeight;
  mViewIndex = s.mViewIndex;
  mColors.Copy(s.mColors);
  mRangeLow = s.mRangeLow, mRangeHigh = s.mRangeHigh;
  mHighlightedPart = s.mHighlightedPart;
  mShowCount = s.mShowCount;
  mButtonMask = s.mButtonMask;
  // A deep copy, so that a later SetSound on either item leaves the other alone.
  mSounds = s.mSounds ? std::make_unique<ZVAttribList>(*s.mSounds) : nullptr;
  mPosCode = s.mPosCode;
  mTextRect = s.mTextRect;
  mInset = s.mInset;
  _SetText(s.mText.get());
  _SetHelpText(s.mHelpText.get());
  SetIDName(s.mIDName.get());
  mNextRepeat = s.mNextRepeat;
  mRepeatDelay = s.mRepeatDelay;
  mRepeatStartupDelay = s.mRepeatStartupDelay;
  mImage.Load();
}
