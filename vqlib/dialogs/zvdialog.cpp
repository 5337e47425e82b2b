#include "zvdialog.h"

#include <algorithm>

#include "urectlist.h"
#include "zvdialog_internal.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvoffport.h"

ZVDialog::ZVDialog(int32_t x, int32_t y, int32_t height, int32_t width, int32_t posCode, int32_t frameStyle,
                   uint32_t flags, ZVStrTbl* table)
    : mX(x), mY(y), mHeight(height), mWidth(width), mPosCode(posCode), mFlags(flags) {
  mTextTable.Load(table);
  SetFrameStyle(frameStyle);
}

ZVDialog::~ZVDialog() {
  Invalidate();
  ZVDialogManager* manager = ZVDialogManager::InstanceIfAny();
  if (mDarkenAmount != 0 && manager) manager->GetUpdateRectList()->Add(nullptr, 0);
  while (!mItems.empty()) RemoveItem(0, kFindIndexed);
  mTextTable.Unload();
  if (manager) manager->Remove(this);
  delete mSounds;
}

int32_t ZVDialog::AddItem(ZVDialogItem* item, ZVDialogItem* before) {
  if (!item) return 0;
  item->SetParentDialog(this);
  auto at = std::find(mItems.begin(), mItems.end(), before);
  if (!before) at = mItems.end();
  mItems.insert(at, item);
  return 1;
}

void ZVDialog::DetachItem(ZVDialogItem* item) {
  if (!item) return;
  mItems.erase(std::remove(mItems.begin(), mItems.end(), item), mItems.end());
  item->SetParentDialog(nullptr);
}

int32_t ZVDialog::RemoveItem(intptr_t key, int32_t mode) {
  int32_t removed = 0;
  while (ZVDialogItem* item = Find(key, mode)) {
    // Mode 2 names an item: only a listed one is ours to delete.
    if (std::find(mItems.begin(), mItems.end(), item) == mItems.end()) break;
    item->SendMessage(DLGMSG_DEALLOC_DATA, 0, 0);
    delete item;  // detaches itself
    removed = 1;
    if (mode != kFindID) break;
  }
  return removed;
}

ZVDialogItem* ZVDialog::Find(intptr_t key, int32_t mode) const {
  switch (mode) {
    case kFindIndexed: return FindIndexed(static_cast<int32_t>(key));
    case kFindID: return FindID(static_cast<int32_t>(key));
    case kFindPointer: return reinterpret_cast<ZVDialogItem*>(key);
    default: return nullptr;
  }
}

ZVDialogItem* ZVDialog::FindID(int32_t id) const {
  for (ZVDialogItem* item : mItems)
    if (item->GetID() == id) return item;
  return nullptr;
}

ZVDialogItem* ZVDialog::FindIndexed(int32_t index) const {
  if (index < 0 || index >= CountItems()) return nullptr;
  return mItems[static_cast<size_t>(index)];
}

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

namespace {
// Template rectangles come from files: edges are summed wide and brought
// back into range.
int32_t Edge(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}
int32_t Span(int32_t from, int32_t to) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(to) - from, INT32_MIN, INT32_MAX));
}
}  // namespace

void ZVDialog::GetRect(ZVLRect* rect) const {
  if (rect) *rect = ZVLRect{mX, mY, Edge(mX, mWidth), Edge(mY, mHeight)};
}

void ZVDialog::SetRect(const ZVLRect* rect) {
  if (!rect) return;
  mX = rect->left, mY = rect->top;
  mHeight = Span(rect->top, rect->bottom), mWidth = Span(rect->left, rect->right);
}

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

void ZVDialog::SetSoundForAllItemTypes(int32_t event, int32_t sound) {
  SetSound(ZVDialogSoundKey(DLGITEM_DIALOG, event, 0), sound);
}

bool ZVDialog::GetSound(uint32_t key, int32_t* out) const { return mSounds && mSounds->Find(key, out); }

int32_t ZVDialog::GetGlobalSound(uint32_t key) const {
  int32_t sound = 0;
  if (GetSound(key, &sound)) return sound;
  if (const int32_t s = ZVDialogManager::Instance()->GetSound(key)) return s;
  sound = 0;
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

int32_t ZVDialog::SendMessage(int32_t message, int32_t p1, uintptr_t p2) {
  return mUserProc ? mUserProc(this, message, p1, p2) : ProcessMessage(message, p1, p2);
}

int32_t ZVDialog::ProcessMessage(int32_t message, int32_t, uintptr_t p2) {
  if (message == DLGMSG_DRAW) {
    _DrawBackground();
    return 0;
  }
  if (message == DLGMSG_SET_USER_PROC) {
    mUserProc = reinterpret_cast<ZVDialogMessageProc>(p2);
    return 1;
  }
  return 0;
}

void ZVDialog::Init() {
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
  SetColorsFromPalette(mPalette);
}
