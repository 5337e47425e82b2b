// Stand-in until the interface lands: views record what they are told and
// every call is logged (GS_SeamCallLog) with the dialog identifier's text.
#include "dialogview.h"

#include <algorithm>
#include <string>
#include <utility>

#include "gs_seamlog.h"

namespace {
std::string IDText(uint32_t id) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((id >> shift) & 0xFF);
  return text;
}
}  // namespace

void DialogView::Draw() { ++mDrawCount; }

void DialogView::SetItemText(int32_t item, const ZVString* text) {
  if (text == nullptr)
    mItemTexts.erase(item);
  else
    mItemTexts[item] = *text;
}

void DialogView::ShowControl(int32_t item, bool show) { mShown[item] = show; }

void DialogView::SendItemMessage(int32_t item, int32_t message, int32_t arg1, uintptr_t arg2) {
  if (message == kDialogItemMsgGetRect) {
    // A question asked on every scroll: answered, not logged. An unknown
    // item leaves the rectangle as the caller cleared it.
    auto* out = reinterpret_cast<ZVLRect*>(arg2);
    if (DialogItem* found = FindID(item); found != nullptr && out != nullptr) *out = found->mRect;
    return;
  }
  mItemMessages.push_back({item, message, arg1, arg2});
  GS_LogSeamCall("DialogView::SendItemMessage " + std::to_string(item) + " " + std::to_string(message) + " " +
                 std::to_string(arg1));
}

DialogItem* DialogView::FindID(int32_t item) {
  auto it = mItems.find(item);
  return it == mItems.end() ? nullptr : &it->second;
}

DialogItem* DialogView::AddItem(int32_t item, const ZVLRect& rect) {
  DialogItem& added = mItems[item];
  added = DialogItem{};
  added.mRect = rect;
  return &added;
}

bool DialogView::GetItemGlobalRect(int32_t item, ZVLRect* rect) {
  const DialogItem* found = FindID(item);
  if (found == nullptr || rect == nullptr) return false;
  *rect = {found->mRect.left + mOriginLeft, found->mRect.top + mOriginTop, found->mRect.right + mOriginLeft,
           found->mRect.bottom + mOriginTop};
  return true;
}

void DialogItem::SetAnimation(int32_t mode, bool flag, int32_t rate) {
  mAnimationMode = mode;
  mAnimationFlag = flag;
  mAnimationRate = rate;
  GS_LogSeamCall("DialogItem::SetAnimation " + std::to_string(mode) + " " + std::to_string(flag ? 1 : 0) + " " +
                 std::to_string(rate));
}

SimpleMenu::SimpleMenu(uint32_t dialogID) : DialogView(dialogID) {
  GS_LogSeamCall("SimpleMenu " + IDText(dialogID));
}

SimpleMenu::~SimpleMenu() { GS_LogSeamCall("~SimpleMenu " + IDText(GetDialogID())); }

int32_t SimpleMenu::Run() {
  GS_LogSeamCall("SimpleMenu::Run " + IDText(GetDialogID()));
  return 0;
}

