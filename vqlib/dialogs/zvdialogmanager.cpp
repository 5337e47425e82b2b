/*
 * Keeps the stack of open dialogs and the state they share: the hovered item, sounds, key names,
 * and the update and overlay rectangle lists. The back of mDialogs is the top of the stack, so Add
 * and BringToTop push there. The stack operations change the hover through SetHoverItem, so that
 * the item losing it is redrawn. Border drawing and text buffers are helpers that touch none of
 * that state.
 */
#include "zvdialogmanager.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "glt.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvraster.h"
#include "zvstrtbl.h"

int32_t gZVDialogCurrentLanguage = 0;

namespace {
ZVDialogManager* gInstance = nullptr;

// DEffectRect kinds.
constexpr int32_t kDarken = 1;
constexpr int32_t kLighten = 2;
}  // namespace

ZVDialogManager* ZVDialogManager::Instance() {
  if (!gInstance) gInstance = new ZVDialogManager(0, gpPrimaryOffport);
  return gInstance;
}

ZVDialogManager* ZVDialogManager::InstanceIfAny() { return gInstance; }

void ZVDialogManager::SetInstance(ZVDialogManager* manager) {
  if (gInstance == manager) return;
  // The old manager stays installed while it deletes its dialogs, which
  // take themselves off its stack as they go.
  delete gInstance;
  gInstance = manager;
}

ZVDialogManager::ZVDialogManager(uint32_t options, ZVOffport* offport) : mOffport(offport), mOptions(options) {
  SetUpdateRectList(nullptr);
  SetOverlayRectList(nullptr);
  ZVDialogSndStatus s;
  // Mask 3 takes just soundOn and value2 from s; the fields left unset are not read.
  s.mask = 3;
  s.soundOn = 1;
  s.value2 = 7;
  SetSoundStatus(&s);
}

ZVDialogManager::~ZVDialogManager() {
  std::vector<ZVDialog*> dialogs;
  // The stack is emptied before the deletions, so a dialog calling Remove as it goes finds nothing
  // to erase and this loop's vector stays intact.
  dialogs.swap(mDialogs);
  for (ZVDialog* d : dialogs) delete d;
  if (mOwnsUpdateList) delete mUpdateList;
  if (mOwnsOverlayList) delete mOverlayList;
  delete mSounds;
  if (mKeyNames) mKeyNames->Release();
}

void ZVDialogManager::Add(ZVDialog* dialog) {
  if (!dialog) return;
  mDialogs.push_back(dialog);
  if (dialog->AcceptsInput()) SetHoverItem(nullptr);
}

void ZVDialogManager::Remove(ZVDialog* dialog) {
  if (!dialog) return;
  // Done while the hovered item still exists, because SetHoverItem sends it messages.
  if (mHoverItem && mHoverItem->GetParentDialog() == dialog) SetHoverItem(nullptr);
  for (auto it = mDialogs.begin(); it != mDialogs.end(); ++it)
    if (*it == dialog) {
      mDialogs.erase(it);
      return;
    }
}

void ZVDialogManager::DeallocAll() {
  while (!mDialogs.empty()) {
    ZVDialog* d = mDialogs.front();
    Remove(d);
    delete d;
  }
}

namespace {
URectList* NewAreaList() {
  ZVLRect max{0, 0, 640, 480};
  if (gpPrimaryOffport) max = ZVLRect{0, 0, gpPrimaryOffport->GetWidth(), gpPrimaryOffport->GetHeight()};
  return new URectList(max);
}
}  // namespace

void ZVDialogManager::SetUpdateRectList(URectList* list) {
  if (mOwnsUpdateList) delete mUpdateList;
  // Records whether the list was built here, so the next call or the destructor knows whether to
  // delete it. A list passed in stays the caller's and must live as long as it is installed.
  mOwnsUpdateList = list ? 0 : 1;
  mUpdateList = list ? list : NewAreaList();
}

void ZVDialogManager::SetOverlayRectList(URectList* list) {
  if (mOwnsOverlayList) delete mOverlayList;
  mOwnsOverlayList = list ? 0 : 1;
  mOverlayList = list ? list : NewAreaList();
}

// Draws two one-pixel rings inside rect. Beveled wins if both styles are set: top and left are
// lightened at level 3, the far sides darkened at 0, then 3. Sunken darkens top and left at 0,
// then 2, and lightens the far sides at 3.
int32_t ZVDialogManager::DrawBorderStyle(uint32_t style, const ZVLRect* rect) {
  if (!rect) return 0;
  const int32_t l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  const bool beveled = (style & STYLE_BEVELED) != 0;
  if (!beveled && !(style & STYLE_SUNKEN)) return 0;
  for (int32_t i = 0; i < 2; ++i) {
    // Top row and left column, then right column and bottom row.
    const uint32_t nearLevel = beveled ? 3 : static_cast<uint32_t>(2 * i);
    const uint32_t farLevel = beveled ? static_cast<uint32_t>(3 * i) : 3;
    const int32_t nearKind = beveled ? kLighten : kDarken, farKind = beveled ? kDarken : kLighten;
    // The strips of a ring meet without overlapping, so no corner gets the effect twice: the top
    // row owns both upper corners, the right column the lower right one, the bottom row the lower
    // left one.
    DEffectRect(l + i, t + i, r - i, t + i + 1, nearLevel, 0, nearKind);
    DEffectRect(r - i - 1, t + i + 1, r - i, b - i, farLevel, 0, farKind);
    DEffectRect(l + i, t + i + 1, l + i + 1, b - i - 1, nearLevel, 0, nearKind);
    DEffectRect(l + i, b - i - 1, r - i - 1, b - i, farLevel, 0, farKind);
  }
  return 1;
}

int32_t ZVDialogManager::GetBorderStyleInsetRect(uint32_t style, ZVLRect* rect) {
  if (!rect || !(style & (STYLE_BEVELED | STYLE_SUNKEN))) return 0;
  rect->left += 2, rect->top += 2, rect->right -= 2, rect->bottom -= 2;
  return 1;
}

namespace {
// The item's image takes the animation of its new visual state and the
// item is redrawn when that state changed.
void Refresh(ZVDialogItem* item, int32_t before) {
  if (item->GetVisualImageState() == before) return;
  ZVDialogImage& image = item->Image();
  image.UpdateAnimationType(item->SendMessage(DLGMSG_GET_IMAGE_STATE, 0, 0));
  image.Animation().flags &= ~ZVDialogAnimation::kFinished;
  item->SendMessage(DLGMSG_INVALIDATE, 0, 0);
}
}  // namespace

// The old item is refreshed while mHoverItem is null and the new one once it is set, so each is
// compared after its own change. Setting the same item again sends nothing.
void ZVDialogManager::SetHoverItem(ZVDialogItem* item) {
  if (mHoverItem && mHoverItem != item) {
    ZVDialogItem* old = mHoverItem;
    const int32_t before = old->GetVisualImageState();
    mHoverItem = nullptr;
    Refresh(old, before);
  }
  if (item && mHoverItem != item) {
    const int32_t before = item->GetVisualImageState();
    mHoverItem = item;
    Refresh(item, before);
  }
  mHoverItem = item;
}

void ZVDialogManager::SetKeyStringTable(uint32_t id) {
  if (mKeyNames) mKeyNames->Release();
  mKeyNames = ZVStrManager::LoadTable(nullptr, id);
}

const ZVString* ZVDialogManager::GetKeyString(uint32_t id) { return mKeyNames ? mKeyNames->FindID(id) : nullptr; }

int32_t ZVDialogManager::GetSound(uint32_t key) {
  int32_t sound = 0;
  if (mSounds && mSounds->Find(key, &sound)) return sound;
  return 0;
}

void ZVDialogManager::SetSound(uint32_t key, int32_t sound) {
  ZVDialogSoundSet(mSounds, key, sound);
}

void ZVDialogManager::SetSound(int32_t type, int32_t event, int32_t sound, int32_t part) {
  SetSound(ZVDialogSoundKey(type, event, part), sound);
}

void ZVDialogManager::SetSoundForAllItemTypes(int32_t event, int32_t sound) {
  // Relies on the type codes between these two being consecutive.
  for (int32_t t = DLGITEM_BUTTON; t <= DLGITEM_INFOBOX; ++t) SetSound(ZVDialogSoundKey(t, event, 0), sound);
}

int32_t ZVDialogManager::SetSoundStatus(const ZVDialogSndStatus* s) {
  if (!s) return 0;
  // Fields outside the mask keep their values: mask 0x2 changes value2 and leaves soundOn alone.
  // The mask is stored too, so GetSoundStatus reports the one from the last call.
  mSound.mask = s->mask;
  if (s->mask & 0x1) mSound.soundOn = s->soundOn;
  if (s->mask & 0x2) mSound.value2 = s->value2;
  if (s->mask & 0x4) mSound.value3 = s->value3;
  if (s->mask & 0x8) mSound.value4 = s->value4;
  if (s->mask & 0x10) mSound.value5 = s->value5;
  // Tests the merged state, so while sound is off, a call that changes another field stops sounds
  // as well.
  if (!mSound.soundOn) SoundStop();
  return 1;
}

int32_t ZVDialogManager::GetSoundStatus(ZVDialogSndStatus* out) const {
  if (out) *out = mSound;
  return mSound.soundOn;
}

void ZVDialogManager::SoundStop() {
  for (ZVDialog* d : mDialogs) d->SoundStop();
}

int32_t ZVDialogManager::BringToTop(ZVDialog* dialog) {
  if (!dialog) return 0;
  auto it = std::find(mDialogs.begin(), mDialogs.end(), dialog);
  if (it != mDialogs.end()) {
    mDialogs.erase(it);
    mDialogs.push_back(dialog);
  }
  // Also reached for a dialog that is not on the stack, which is redrawn but not added.
  dialog->Invalidate();
  if (!dialog->TestFlags(FLAG_DLG_NO_INPUT)) SetHoverItem(nullptr);
  return 1;
}

ZVDialog* ZVDialogManager::Next(const ZVDialog* dialog) const {
  auto it = std::find(mDialogs.begin(), mDialogs.end(), dialog);
  if (!dialog || it == mDialogs.end() || it == mDialogs.begin()) return nullptr;
  // With the stack [A, B, C], C on top, Next(B) is A and Prev(B) is C.
  return *(it - 1);
}

ZVDialog* ZVDialogManager::Prev(const ZVDialog* dialog) const {
  auto it = std::find(mDialogs.begin(), mDialogs.end(), dialog);
  if (!dialog || it == mDialogs.end() || it + 1 == mDialogs.end()) return nullptr;
  return *(it + 1);
}

// Size 0 means the text's length plus its terminator, so "abc" gets 4 bytes; null text with a size
// gives a zeroed buffer. Release the result with DeallocTextBuffer.
char* ZVDialogManager::AllocTextBuffer(const char* text, long size) {
  if (!text && size == 0) return nullptr;
  if (size == 0) size = static_cast<long>(std::strlen(text)) + 1;
  // The copy below takes its limit as an int, so larger sizes are refused before allocating.
  if (size < 0 || static_cast<unsigned long>(size) > INT32_MAX) return nullptr;
  auto* buffer = static_cast<char*>(AllocMPPtr(static_cast<size_t>(size)));
  if (!buffer) return nullptr;
  std::memset(buffer, 0, static_cast<size_t>(size));
  // The copy stops at the buffer's end; collapsing codes only shortens.
  if (text) GLT_StrCpy_CollapseCodes(buffer, text, static_cast<int>(size));
  return buffer;
}

void ZVDialogManager::DeallocTextBuffer(char** buffer) {
  if (!buffer || !*buffer) return;
  DeallocMPPtr(*buffer);
  *buffer = nullptr;
}
