// Dialog input: the poll, the hit-testing searches, key routing with TAB
// between tab stops, and the dialog manager's modal loop over them.

#include <SDL.h>
#include <sched.h>

#include <algorithm>

#include "urectlist.h"
#include "zvcdaudio.h"
#include "zvclock.h"
#include "zvcursor.h"
#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvoffportmanager.h"
#include "zvsndmanager.h"

int32_t gZVDialogNoTABToItems = 1;

namespace {

constexpr int32_t kTAB = 9;
constexpr uint32_t kReturn = 13;
constexpr int32_t kDoublePress = 0x10;
constexpr int32_t kHotKeyButtons = 8;
// Scroll bar parts that track the thumb of a thermometer anywhere.
constexpr int32_t kThermometerParts[] = {5, 6};

// The buttons of the oldest queued press, left queued: 1 or 2, else those
// of a double press plus 0x10, else 0 (and the pointer's position).
int32_t PeekPressButtons(int32_t* x, int32_t* y, int32_t* modifiers) {
  int32_t mods = 0;
  int32_t buttons = MSPeekPress(3, x, y, &mods);
  if (!buttons) {
    buttons = MSPeekDblPress(3, x, y, &mods);
    if (buttons) buttons |= kDoublePress;
  }
  if (modifiers) *modifiers = buttons ? mods : 0;
  return buttons;
}

bool OnThermometerThumb(ZVDialogItem* item, int32_t pressPart) {
  if (item->GetType() != DLGITEM_SCROLLBAR || !item->Style().HasStyle(STYLE_THERMOMETER)) return false;
  for (int32_t p : kThermometerParts)
    if (p == pressPart) return true;
  return false;
}

}  // namespace

// ---- hit-testing

ZVDialogItem* ZVDialog::FindItemByPos(int32_t x, int32_t y, ZVDialogItem* start) const {
  return FindItemByPos(
      x, y, start, [](ZVDialogItem*, void*) { return true; }, nullptr);
}

ZVDialogItem* ZVDialog::FindItemByPos(int32_t x, int32_t y, ZVDialogItem* start, bool (*filter)(ZVDialogItem*, void*),
                                      void* data) const {
  if (!filter || mItems.empty()) return nullptr;
  auto from = mItems.rbegin();
  if (start) {
    auto at = std::find(mItems.begin(), mItems.end(), start);
    if (at == mItems.end()) return nullptr;
    from = std::make_reverse_iterator(at + 1);
  }
  for (auto it = from; it != mItems.rend(); ++it) {
    ZVLRect r;
    (*it)->GetGlobalRect(&r);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom && filter(*it, data)) return *it;
  }
  return nullptr;
}

bool ZVDialogHitSearch::Take(ZVDialogItem* item) {
  int32_t p = item->GetPartCode(x, y);
  if (p == -1) return false;
  const int32_t layer = item->GetPartLayer(p);
  // A lower item wins only with a higher layer; ties keep the upper one.
  if (found && layer <= foundLayer) return false;
  if (item->HasSubParts()) {
    const int32_t sub = item->FindSubItemByPos(x, y, dx, dy);
    if (sub == -1 || item->SendMessage(DLGMSG_GET_SUBITEM_STATE, sub, 0) == 2) return false;
    p = 0;
  }
  found = item;
  foundLayer = layer;
  if (part) *part = p;
  ZVLRect r;
  item->GetPartRect(p, &r);
  if (dx) *dx = x - r.left;
  if (dy) *dy = y - r.top;
  return true;
}

ZVDialogItem* ZVDialog::FindItemByPos(int32_t x, int32_t y, int32_t* part, int32_t* dx, int32_t* dy) const {
  if (dx) *dx = 0;
  if (dy) *dy = 0;
  ZVDialogHitSearch search{x, y, part, dx, dy};
  // By index: a message procedure may change the list under the walk.
  for (size_t i = mItems.size(); i-- > 0;) {
    if (i >= mItems.size()) continue;
    ZVDialogItem* item = mItems[i];
    if (item->IsUnselectable() || item->IsVisible() <= 0) continue;
    search.Take(item);
  }
  return search.found;
}

// ---- keys

ZVDialogItem* ZVDialog::FindHotKeyItem(uint32_t key) {
  if (key == 0) return nullptr;
  for (ZVDialogItem* item : mItems) {
    if (item->IsVisible() <= 0 || item->IsDisabled()) continue;
    if (item->HotKey().IsMatch(key) || (key == kReturn && item->IsDefault())) return item;
  }
  return nullptr;
}

int32_t ZVDialog::ActiveItemKeyHandler(uint32_t key) {
  ZVDialogItem* item = FindActivatedItem();
  if (!item || (mFlags & FLAG_IGNORE_KEYS)) return 0;
  return item->KeyHandler(static_cast<int32_t>(key));
}

int32_t ZVDialog::TabKeyDown(uint32_t key) {
  if ((key & 0xFFFF) != kTAB) return 0;
  if (FindHotKeyItem(key)) return 0;  // an item's own TAB hot key wins
  if (gZVDialogNoTABToItems) return 0;
  ZVDialogItem* next = GetNextTabStop(FindActivatedItem(), (key & ZVHOTKEY_SHIFT) != 0);
  // Without any tab stop the key is left for whoever wants it.
  if (!next) return 0;
  next->Activate();
  if (next->GetType() == DLGITEM_TEXTBOX) next->SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, 4, 0);
  SendMessage(DLGMSG_KEY_TAKEN, 0, 0);
  return 1;
}

// ---- the poll

int32_t ZVDialog::Poll(int32_t* result) {
  int32_t x = 0, y = 0, modifiers = 0;
  const int32_t buttons = PeekPressButtons(&x, &y, &modifiers);
  return Poll(result, buttons, x, y, modifiers);
}

int32_t ZVDialog::Poll(int32_t* result, int32_t buttons, int32_t x, int32_t y, int32_t modifiers) {
  ZVDialogManager* manager = ZVDialogManager::Instance();
  if (gpZVSndManager) gpZVSndManager->DeallocFreeStopped();
  ZVCursor::Update();
  if (manager->TestOptions(MGR_OPT_POLL_CD_AUDIO)) ZVCDAudio::Instance()->Poll();
  ZVDialogPollingData& pd = mPolling;
  pd.leaveNow = 0;
  if (mFlags & (FLAG_DLG_HIDDEN | FLAG_DLG_DISABLED)) return 0;

  const bool pushed = mOffport && ZVOffportManager::Push(mOffport);
  if (!pd.initialised) {
    pd.Clear();
    if (!FindActivatedItem() && FirstItem()) FirstItem()->Activate();
    pd.initialised = 1;
  }
  UpdateAnimations();

  if (!(mFlags & FLAG_DLG_NO_INPUT)) {
    // Hover.
    int32_t mx = 0, my = 0;
    MSPos(&mx, &my);
    ZVDialogItem* candidate = nullptr;
    if (ZVDialogItem* tracked = pd.trackedItem) {
      if (tracked->IsXYOverPart(mx, my, pd.pressPart)) candidate = tracked;
      if (FindItemByPos(mx, my, &pd.partUnderMouse, nullptr, nullptr) != tracked) pd.partUnderMouse = -1;
    } else {
      candidate = FindItemByPos(mx, my, &pd.partUnderMouse, nullptr, nullptr);
    }
    if (candidate) {
      candidate->SendMessage(DLGMSG_SET_CURSOR, 0, 0);
    } else if (ZVDialogItem* under = FindItemByPos(mx, my, nullptr)) {
      under->SendMessage(DLGMSG_SET_CURSOR, 0, 0);
    } else if (PtInDialog(mx, my)) {
      manager->SetCursor();
    }
    if (candidate != pd.hoverItem) {
      ZVDialogItem* left = pd.hoverItem;
      if (left) left->SendMessage(DLGMSG_MOUSE_LEAVE, 0, 0);
      pd.hoverItem = candidate;
      if (candidate)
        manager->SetHoverItem(candidate->SendMessage(DLGMSG_MOUSE_ENTER, 0, 0) ? candidate : nullptr);
      else if (left && manager->GetHoverItem() == left)
        // Off every item: the manager's hover follows, or the item left
        // would keep its hover look. Another dialog's hover stays.
        manager->SetHoverItem(nullptr);
    }
    if (result) *result = pd.hoverItem ? pd.hoverItem->GetID() : 0;

    // Press and release.
    if (pd.pressedItem) {
      int32_t rx = 0, ry = 0, rmods = 0;
      if (MSRelease(pd.pressButtons & 3, &rx, &ry, &rmods)) {
        x = rx, y = ry, modifiers = rmods;
        ZVDialogItem* pressed = pd.pressedItem;
        int32_t part = -1;
        if (FindItemByPos(rx, ry, &part, nullptr, nullptr) == pressed &&
            (part == pd.pressPart || OnThermometerThumb(pressed, pd.pressPart))) {
          pd.releasedItem = pressed;
          if (pressed->TestFlags(FLAG_LEAVE)) pd.resultID = pressed->GetID();
        }
        pressed->SendReleaseMessage(rx, ry, pd.pressPart, pd.pressX, pd.pressY, pd.pressButtons);
        // The item is gone when a user procedure deleted it on the release.
        if (pd.pressedItem) pd.pressedItem->SendMessage(DLGMSG_HIGHLIGHT, 0, static_cast<uint32_t>(pd.pressPart));
        pd.pressedItem = nullptr;
      }
    } else if (buttons) {
      if ((buttons & 3) == 3) buttons &= ~2;  // left and right together count as left
      ZVDialogItem* item = FindItemByPos(mx, my, &pd.pressPart, &pd.pressX, &pd.pressY);
      if (item && item->IsDisabled()) {
        item = nullptr;  // the press is still taken
      } else if (item && !(item->GetButtonMask() & static_cast<uint32_t>(buttons) & 3)) {
        // Masks 0 and 8 take no button at all: the press stays queued for
        // whatever polls next.
        const uint32_t mask = item->GetButtonMask();
        item = nullptr;
        if (mask == 0 || mask == 8) buttons = 0;
      }
      if (!item && buttons) {
        ZVLRect r;
        GetRect(&r);
        const bool inside = mx >= r.left && mx < r.right && my >= r.top && my < r.bottom;
        buttons = inside ? SendMessage(DLGMSG_HIT, buttons, 0) : 0;
      }
      if (buttons) {
        if (item) item->FindItemByPos(mx, my, &pd.childPart, &pd.childX, &pd.childY);
        if (buttons & kDoublePress)
          MSDblPress(buttons & 3, &x, &y, &modifiers);
        else
          MSPress(buttons & 3, &x, &y, &modifiers);
      }
      pd.pressedItem = item;
      pd.pressButtons = buttons;
    }

    // Hot keys: an item found for a key is clicked in the next poll.
    if (pd.hotKeyItem) {
      pd.hotKeyHitItem = pd.hotKeyItem;
      if (pd.hotKeyItem->TestFlags(FLAG_LEAVE)) pd.resultID = pd.hotKeyItem->GetID();
      pd.hotKeyItem = nullptr;
    } else {
      const auto key = static_cast<uint32_t>(SendMessage(DLGMSG_GET_KEY, 0, 0));
      if (key != 0 && SendMessage(DLGMSG_KEY_DOWN, static_cast<int32_t>(key), 0) == 0) {
        if (ActiveItemKeyHandler(key)) {
          SendMessage(DLGMSG_KEY_DONE, 0, 0);
        } else if ((pd.hotKeyItem = FindHotKeyItem(key)) != nullptr) {
          buttons = kHotKeyButtons;
          SendMessage(DLGMSG_KEY_TAKEN, 0, 0);
        } else if (!(mFlags & FLAG_DLG_KEEP_KEYS)) {
          SendMessage(DLGMSG_KEY_DONE, 0, 0);
        }
      }
    }

    // Tracking.
    auto pressInfo = [&](int32_t b) {
      ZVDialogPressInfo info;
      info.x = x, info.y = y;
      info.pressPart = pd.pressPart, info.pressX = pd.pressX, info.pressY = pd.pressY;
      info.buttons = b;
      info.partUnderMouse = pd.partUnderMouse;
      info.hoverItem = pd.hoverItem;
      info.childPart = pd.childPart, info.childX = pd.childX, info.childY = pd.childY;
      return info;
    };
    if (buttons) {
      ZVDialogItem* target = pd.pressedItem ? pd.pressedItem : pd.hotKeyItem;
      if (pd.trackedItem && pd.trackedItem != target) {
        pd.trackedItem->SendMessage(DLGMSG_HIGHLIGHT, 0, 0);
        if (pd.trackedItem)
          pd.trackedItem->SendMessage(DLGMSG_PLAY_SOUND, DLGSND_UNHIGHLIGHT, static_cast<uint32_t>(pd.pressPart));
      }
      pd.trackedItem = target;
      if (target) {
        pd.valueAtPress = target->GetValue();
        ZVDialogPressInfo info = pressInfo(buttons);
        if (target->TestFlags(FLAG_LEAVE) && target->TestFlags(FLAG_IMMEDIATE)) {
          pd.resultID = target->GetID();
          pd.leaveNow = 1;
        }
        target->SendHitMessage(&info);
      }
    } else if (ZVDialogItem* tracked = pd.trackedItem) {
      if (pd.pressedItem) {
        ZVDialogPressInfo info = pressInfo(pd.pressButtons | ZVDialogPressInfo::kHeld);
        tracked->SendHitMessage(&info);
        pd.pressPart = info.pressPart;
      } else {
        if (pd.releasedItem || pd.hotKeyHitItem) {
          const bool clicked = tracked == pd.releasedItem || tracked == pd.hotKeyHitItem;
          tracked->SendMessage(DLGMSG_HIGHLIGHT, 0, static_cast<uint32_t>(pd.pressPart));
          if (pd.trackedItem)
            tracked->SendMessage(DLGMSG_PLAY_SOUND, DLGSND_UNHIGHLIGHT, static_cast<uint32_t>(pd.pressPart));
          if (clicked && pd.trackedItem && tracked->ClickOn(modifiers) && pd.trackedItem &&
              !tracked->TestFlags(FLAG_IMMEDIATE))
            pd.leaveNow = 1;
        }
        if (pd.resultID) {
          if (result) *result = pd.resultID;
          pd.initialised = 0;
        } else {
          pd.releasedItem = nullptr;
          // A hot key's click is done: left set, a later press released
          // elsewhere would click the item again.
          pd.hotKeyHitItem = nullptr;
        }
        pd.trackedItem = nullptr;
      }
    }
  }

  if (pushed) ZVOffportManager::Pop();
  return pd.pressedItem ? 1 : 0;
}

// ---- the manager's side

bool ZVDialogManager::Contains(const ZVDialog* dialog) const {
  return dialog && std::find(mDialogs.begin(), mDialogs.end(), dialog) != mDialogs.end();
}

void ZVDialogManager::NoteDeleted(const ZVDialog* dialog) {
  for (ModalRun* run = mModalRuns; run; run = run->outer)
    if (run->dialog == dialog) run->deleted = true;
}

int32_t ZVDialogManager::PeekButtons(int32_t* x, int32_t* y, int32_t* modifiers) {
  return PeekPressButtons(x, y, modifiers);
}

int32_t ZVDialogManager::Process(ZVDialog* dialog) {
  if (!dialog) dialog = GetTop();
  if (!dialog) return 0;
  ModalRun run{dialog, false, mModalRuns};
  mModalRuns = &run;
  const uint32_t flags = dialog->GetFlags();
  dialog->SetFlags(FLAG_DLG_IN_MODAL_LOOP);
  int32_t result = 0;
  for (;;) {
    // A dialog that can no longer answer ends the loop: it would never
    // deliver a result. A quit request ends it as if the dialog were left,
    // so the program can go down.
    if (run.deleted || !Contains(dialog) || !dialog->IsVisible() || dialog->IsDisabled() || ZVQuitRequested()) {
      result = 0;
      break;
    }
    const uint32_t passStart = ZVMilliTick();
    const uint32_t key = KPeekEx();
    dialog->SetLastKey(static_cast<int32_t>(key));
    if (key) KRemoveEx();
    result = 0;
    const int32_t held = dialog->Poll(&result);
    Update();
    mUpdateList->SetCount(0, 0);
    // Every poll writes the hovered item's identifier; only a delivered
    // result leaves the polling data uninitialised.
    if (!run.deleted && !held && result != 0 && !dialog->PollingData().initialised) break;
    // Waiting would not move a test's clock. Otherwise the next pass comes
    // when it is due: a pass a millisecond kept a menu at a tenth of a core.
    if (ZVMilliTick_IsTestTime()) {
      sched_yield();
    } else {
      const uint32_t passUsed = ZVMilliTick() - passStart;
      SDL_Delay(std::max<uint32_t>(1, ZVPaceWait(passUsed, kZVPaceEveryMs, passUsed, kZVPaceEveryMs)));
    }
  }
  mModalRuns = run.outer;
  if (!run.deleted) {
    dialog->ClearFlags(FLAG_DLG_IN_MODAL_LOOP);
    dialog->SetFlags(flags);
  }
  return result;
}
