/*
 * Shows at most one small text window for whatever lies under the mouse. Owners register
 * callbacks, and Poll, which must be called regularly, asks them in turn for a hit, waits until
 * the mouse has rested, and then tells the callback to show its tip. The callback builds a dialog
 * through CreateSimple, which SetDialog stores in mDialog. mHit and mHitKey describe the latest
 * hit, mShown and mShownKey the tip last shown; when they differ, the old tip is closed. The
 * default callback for dialogs stands at the end.
 */
#include "zvttipmanager.h"

#include <algorithm>

#include "gltextbox.h"
#include "zvclock.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvoffport.h"
#include "zvraster.h"
#include "zvstring.h"

namespace {
ZVTTipManager* gTTipManager = nullptr;
}  // namespace

ZVTTipManager* ZVTTipManager::Instance() {
  if (!gTTipManager) gTTipManager = new ZVTTipManager(ZVMakeID("TTIP"));
  return gTTipManager;
}

// Does not create the manager, so callers must expect null.
ZVTTipManager* ZVTTipManager::InstanceIfAny() { return gTTipManager; }

void ZVTTipManager::SetInstance(ZVTTipManager* manager) {
  // Setting the current manager again must do nothing, or the delete below would destroy the one
  // just installed.
  if (gTTipManager == manager) return;
  ZVTTipManager* old = gTTipManager;
  gTTipManager = manager;
  delete old;
}

// An existing manager only loads the new font, so its registered callbacks stay.
void ZVTTipManager::SetInstance(uint32_t fontID) {
  if (gTTipManager)
    gTTipManager->mFont.Load(fontID);
  else
    gTTipManager = new ZVTTipManager(fontID);
}

ZVTTipManager::ZVTTipManager(uint32_t fontID) {
  mFont.Load(fontID);
  if (ZVFont* font = mFont.GetFont()) font->GetInfo(&mFontInfo);
}

ZVTTipManager::~ZVTTipManager() {
  mFont.Unload();
  for (ZVTTipProcEntry* entry : mProcs) delete entry;
  mProcs.clear();
  mActive = 0;
  mDialog = nullptr;
}

void ZVTTipManager::Draw() {
  if (mDialog) mDialog->Draw();
}

void ZVTTipManager::Close() {
  if (!mDialog) return;
  // The members are cleared before the delete, so a Close or NoteDeleted that runs during it finds
  // nothing left to do.
  ZVDialog* dialog = mDialog;
  mDialog = nullptr;
  mShownKey = 0;
  delete dialog;
}

// For a tip dialog destroyed by someone else: the pointer is forgotten, not deleted again.
void ZVTTipManager::NoteDeleted(const ZVDialog* dialog) {
  if (dialog && dialog == mDialog) {
    mDialog = nullptr;
    mShownKey = 0;
  }
}

void ZVTTipManager::Clear() {
  Close();
  mLastActivity = ZVMilliTick();
}

uint32_t ZVTTipManager::CheckAt(int32_t x, int32_t y) {
  // Walks by index because a callback may change mProcs while it runs, which would break an
  // iterator. The first callback that reports a hit wins, so the order of registration decides.
  for (size_t i = 0; i < mProcs.size(); ++i) {
    ZVTTipProcEntry* entry = mProcs[i];
    if (entry->key == 0 || !entry->proc) continue;
    // The procedure may unregister itself.
    const uint32_t key = entry->key;
    // The callback fills local values, so one that reports no hit cannot disturb mHit.
    intptr_t v[3] = {0, 0, 0};
    if (entry->proc(entry, x, y, TTIP_HIT_TEST, reinterpret_cast<intptr_t>(&v[0]), reinterpret_cast<intptr_t>(&v[1]),
                    reinterpret_cast<intptr_t>(&v[2])) != 0) {
      std::copy(v, v + 3, mHit);
      mHitKey = key;
      return key;
    }
  }
  return 0;
}

void ZVTTipManager::Poll() {
  if (!mActive) return;
  int32_t x = 0;
  int32_t y = 0;
  MSPos(&x, &y);
  const int32_t buttons = MSDown();
  const uint32_t now = ZVMilliTick();
  // Any movement or pressed button restarts the rest time.
  if (buttons != 0 || x != mLastX || y != mLastY) mLastActivity = now;
  mLastX = x;
  mLastY = y;

  if (buttons != 0) {
    if (mDialog) {
      // The callback of the shown tip may keep it open during a press by returning non-zero. No
      // new tip appears while a button is down.
      ZVTTipProcEntry* entry = Find(mShownKey);
      if (!entry || !entry->proc || entry->proc(entry, x, y, TTIP_PRESS, 0, 0, 0) == 0) Close();
    }
    return;
  }
  if (CheckAt(x, y) == 0) {
    Close();
    return;
  }
  // Remembers that a tip was open for another target. The new one then appears at once, without a
  // second wait.
  bool replaced = false;
  if (mHitKey != mShownKey || !std::equal(mHit, mHit + 3, mShown)) {
    replaced = mDialog != nullptr;
    Close();
  }
  // Looked up again by key, since the entry may have been removed during the hit test.
  ZVTTipProcEntry* entry = Find(mHitKey);
  if (!entry || !entry->proc) return;
  uint32_t delay = static_cast<uint32_t>(entry->proc(entry, 0, 0, TTIP_DELAY, 0, 0, 0));
  // A callback that returns 0 accepts the manager's general delay.
  if (delay == 0) delay = mPopupTime;
  const bool rested = now - mLastActivity >= delay && !mDialog;
  if (!rested && !replaced) return;
  // Stored before the callback runs. No tip is open at this point, so the Close calls inside
  // CreateSimple return early and leave mShownKey as set here.
  mShownKey = mHitKey;
  std::copy(mHit, mHit + 3, mShown);
  entry->proc(entry, x, y, TTIP_SHOW, mShown[0], mShown[1], mShown[2]);
}

uint32_t ZVTTipManager::Register(ZVTTipProc proc, intptr_t a, int32_t b) {
  ZVTTipProcEntry* entry = new ZVTTipProcEntry;
  entry->key = mNextKey;
  entry->a = a;
  entry->b = b;
  entry->proc = proc;
  mProcs.push_back(entry);
  // Skips 0 on wrapping, since CheckAt treats key 0 as an unused entry: 0xFFFFFFFF is followed by
  // 1.
  mNextKey = mNextKey == 0xFFFFFFFFu ? 1 : mNextKey + 1;
  return entry->key;
}

// Deletes the entry, so pointers to it are dead afterwards. An unknown key is ignored.
void ZVTTipManager::Unregister(uint32_t key) {
  for (auto it = mProcs.begin(); it != mProcs.end(); ++it) {
    if ((*it)->key == key) {
      delete *it;
      mProcs.erase(it);
      return;
    }
  }
}

ZVTTipProcEntry* ZVTTipManager::Find(uint32_t key) {
  for (ZVTTipProcEntry* entry : mProcs)
    if (entry->key == key) return entry;
  return nullptr;
}

// On 1 the manager owns the dialog and Close will delete it; on 0 it stays with the caller. The
// dialog passed must not be the one already held, because that one is deleted first.
int32_t ZVTTipManager::SetDialog(ZVDialog* dialog) {
  Close();
  if (!mActive) return 0;
  mDialog = dialog;
  return 1;
}

void ZVTTipManager::Active(bool on) {
  const int32_t value = on ? 1 : 0;
  if (value == mActive) return;
  if (!on) Close();
  mActive = value;
}

bool ZVTTipManager::CreateSimple(const char* text, int32_t x, int32_t y, ZVOffport* surface, int32_t flags,
                                 int32_t maxWidth) {
  Close();
  // Checks mActive before building, so no dialog is made that SetDialog would turn down.
  if (mActive && text) SetDialog(CreateSimpleZVDialog(text, x, y, surface, flags, maxWidth));
  return mDialog != nullptr;
}

bool ZVTTipManager::CreateSimple(const ZVString* text, int32_t x, int32_t y, ZVOffport* surface, int32_t flags,
                                 int32_t maxWidth) {
  Close();
  if (mActive && text) SetDialog(CreateSimpleZVDialog(text, x, y, surface, flags, maxWidth));
  return mDialog != nullptr;
}

ZVDialogStream ZVTTipManager::CreateSimpleZVDialogTemplate(const ZVString& text, int32_t maxWidth) {
  GLTextBox box(&text);
  box.SetFont(mFont.GetFont());
  int32_t w = 0;
  int32_t h = 0;
  box.GetPixelDimensions(&w, &h, maxWidth);
  // The text operand is an index into the stream's text table: the stream
  // keeps its own copy of the text.
  const int32_t kTextIndex = 0;
  // Keywords followed by their operands. The text sits at 4, 4 in a dialog 8 larger each way,
  // which leaves a margin of 4 all round: a text of 100 by 20 gives a dialog of 108 by 28.
  std::vector<int32_t> words = {
      SMNU_DIALOG,
      SMNU_RECT, 0, 0, w + 8, h + 8,
      SMNU_FONT, static_cast<int32_t>(mFont.GetID()),
      SMNU_PALETTE, static_cast<int32_t>(ZVMakeID("TTIP")),
      SMNU_END,
      DLGITEM_TEXTBOX,
      SMNU_STYLE, static_cast<int32_t>(STYLE_TRANSPARENT),
      SMNU_STYLE, static_cast<int32_t>(STYLE_NO_BACKGROUND),
      SMNU_FLAG, static_cast<int32_t>(FLAG_UNSELECTABLE),
      SMNU_PZVSTRTEXT, kTextIndex,
      SMNU_RECT, 4, 4, w, h,
      SMNU_ID, 128,
      SMNU_END,
      SMNU_END,
  };
  ZVDialogStream stream(std::move(words));
  // Must be the first text added, because the item refers to it by index 0.
  stream.AddText(text);
  return stream;
}

ZVDialog* ZVTTipManager::CreateSimpleZVDialog(const char* text, int32_t x, int32_t y, ZVOffport* surface,
                                              int32_t flags, int32_t maxWidth) {
  if (!text) return nullptr;
  return MakeDialog(ZVString(text), x, y, surface, flags, maxWidth);
}

ZVDialog* ZVTTipManager::CreateSimpleZVDialog(const ZVString* text, int32_t x, int32_t y, ZVOffport* surface,
                                              int32_t flags, int32_t maxWidth) {
  if (!text) return nullptr;
  return MakeDialog(*text, x, y, surface, flags, maxWidth);
}

ZVDialog* ZVTTipManager::MakeDialog(const ZVString& text, int32_t x, int32_t y, ZVOffport* surface, int32_t flags,
                                    int32_t maxWidth) {
  ZVDialogStream stream = CreateSimpleZVDialogTemplate(text, maxWidth);
  ZVDialog* dialog = ZVDialogManager::Instance()->CreateFromTemplate(stream, nullptr, static_cast<uint32_t>(-1),
                                                                     false, false);
  if (!dialog) return nullptr;
  const int32_t w = dialog->GetWidth();
  const int32_t h = dialog->GetHeight();
  // Without the BELOW flag, y is the bottom edge of the tip: y 100 and height 28 put its top at
  // 72.
  if (!(flags & TTIP_FLAG_BELOW)) y -= h;
  if (flags & TTIP_FLAG_LEFT) x -= w;
  // Pushes the tip back onto the surface: on a width of 800, x 780 with a tip 100 wide becomes
  // 700.
  if (surface) {
    if (x < 0)
      x = 0;
    else if (x + w > surface->GetWidth())
      x = surface->GetWidth() - w;
    if (y < 0)
      y = 0;
    else if (y + h > surface->GetHeight())
      y = surface->GetHeight() - h;
  }
  dialog->SetPos(x, y, 0, 0, 2);
  dialog->SetFrameStyle(FRAME_PLAIN);
  dialog->SetUserMessageProc(ZVTTipFrameProc);
  dialog->SetOffport(surface);
  dialog->Init();
  dialog->Hide(false);
  return dialog;
}

int32_t ZVTTipFrameProc(ZVDialog* dialog, int32_t message, int32_t, uintptr_t) {
  if (message != DLGMSG_DRAW) return 0;
  if (dialog->GetFrameStyle() == FRAME_PLAIN) {
    ZVLRect r{};
    dialog->GetRect(&r);
    DRect(r.left, r.top, r.right, r.bottom, 0);
    DFrameRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, 0xFFFFFFFFu);
  }
  return 1;
}

// The entry's a value must be the dialog's pointer, given when the callback was registered.
int32_t ZVDialog::DefaultTTipProc(ZVTTipProcEntry* entry, int32_t x, int32_t y, int32_t message, intptr_t val1,
                                  intptr_t val2, intptr_t val3) {
  ZVDialog* dialog = entry ? reinterpret_cast<ZVDialog*>(entry->a) : nullptr;
  switch (message) {
    case TTIP_HIT_TEST: {
      if (!dialog || !dialog->IsVisible() || dialog->IsDisabled()) return 0;
      ZVDialogItem* item = dialog->FindItemByPos(x, y, nullptr);
      while (item) {
        if ((item->GetFlags() & FLAG_HAS_TOOLTIP) && item->IsVisible()) {
          *reinterpret_cast<intptr_t*>(val1) = reinterpret_cast<intptr_t>(dialog);
          *reinterpret_cast<intptr_t*>(val2) = reinterpret_cast<intptr_t>(item);
          *reinterpret_cast<intptr_t*>(val3) = 0;
          return 1;
        }
        // An item without a tip does not block the ones beneath it: the search goes on below it at
        // the same point.
        ZVDialogItem* below = dialog->PrevItem(item);
        item = below ? dialog->FindItemByPos(x, y, below) : nullptr;
      }
      return 0;
    }
    case TTIP_SHOW: {
      ZVDialog* shown = reinterpret_cast<ZVDialog*>(val1);
      ZVDialogItem* item = reinterpret_cast<ZVDialogItem*>(val2);
      if (!shown || !shown->IsVisible() || shown->IsDisabled() || !item) return 0;
      // The item's rectangle is relative to its dialog, so the dialog's position is added. Without
      // a side flag the mouse position is kept on that axis.
      ZVLRect local{};
      item->_GetLocalRect(&local);
      const uint32_t flags = item->GetFlags();
      if (flags & FLAG_TOOLTIP_ABOVE)
        y = shown->GetY() + local.top;
      else if (flags & FLAG_TOOLTIP_BELOW)
        y = shown->GetY() + local.bottom;
      if (flags & FLAG_TOOLTIP_LEFT)
        x = shown->GetX() + local.left;
      else if (flags & FLAG_TOOLTIP_RIGHT)
        x = shown->GetX() + local.right;
      const ZVString* text = item->_GetHelpTextPtr();
      // An item without help text shows its own text instead.
      if (!text || text->isEmpty()) text = item->_GetTextPtr();
      // Bits 11 to 14 of the item's flags become bits 0 to 3 of the tip's flags: 0x1000 arrives as
      // 2.
      ZVTTipManager::Instance()->CreateSimple(text, x, y, shown->GetOffport(),
                                              static_cast<int32_t>((flags >> 11) & 0xF), 0);
      return 1;
    }
    // TTIP_DELAY and TTIP_PRESS end here: the 0 makes Poll use its general delay and close the tip
    // on a press.
    default:
      return 0;
  }
}
