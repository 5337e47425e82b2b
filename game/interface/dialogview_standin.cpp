// Stand-in until the interface lands: views record what they are told and
// every call is logged (GS_SeamCallLog) with the dialog identifier's text.
#include "dialogview.h"

#include <algorithm>
#include <string>
#include <utility>

#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "gs_interfaceservices.h"
#include "gs_seamlog.h"
#include "zvfourcc.h"

// Set by MainFrameController::Init and cleared in DestroyView, so it does not outlast a view the
// manager deletes.
DialogView* gMainFrameDialogView = nullptr;
DialogView* gGenericMessageDialogView = nullptr;

namespace {
// Reads the identifier from its lowest byte up: 0x64636261 becomes "abcd".
std::string IDText(uint32_t id) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((id >> shift) & 0xFF);
  return text;
}
}  // namespace

// Paints nothing; the count shows how often the view was asked to draw.
void DialogView::Draw() { ++mDrawCount; }

// A null text removes the entry, which keeps "no text" distinct from an empty string.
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
  // The record keeps arg2 as a raw number, which may be a pointer valid only during the call. The
  // log line leaves it out.
  mItemMessages.push_back({item, message, arg1, arg2});
  GS_LogSeamCall("DialogView::SendItemMessage " + std::to_string(item) + " " + std::to_string(message) + " " +
                 std::to_string(arg1));
}

DialogItem* DialogView::FindID(int32_t item) {
  auto it = mItems.find(item);
  return it == mItems.end() ? nullptr : &it->second;
}

// Adding an existing identifier resets that item to its defaults, animation state included, before
// the new rectangle is set.
DialogItem* DialogView::AddItem(int32_t item, const ZVLRect& rect) {
  DialogItem& added = mItems[item];
  added = DialogItem{};
  added.mRect = rect;
  return &added;
}

// Item rectangles are relative to the view's origin: a left of 10 with an origin of 100 gives 110.
// On failure the caller's rectangle is left untouched.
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

// The base part is still alive in this body, so the dialog identifier can be read for the log.
SimpleMenu::~SimpleMenu() { GS_LogSeamCall("~SimpleMenu " + IDText(GetDialogID())); }

int32_t SimpleMenu::Run() {
  GS_LogSeamCall("SimpleMenu::Run " + IDText(GetDialogID()));
  return 0;
}

// Answers that there is no tooltip and leaves the caller's text as it was.
int32_t DialogController::GetTooltip(int32_t, int32_t, ZVString&) { return 0; }

int32_t DialogController::ButtonPressed(int32_t item) {
  GS_LogSeamCall("DialogController::ButtonPressed " + std::to_string(item));
  return 0;
}

void DialogController::ObjectChanged(uint32_t, int32_t, uint32_t, uint32_t) {}

void MainFrameController::Init() { gMainFrameDialogView = GetView(); }

void MainFrameController::RefreshTitleBar() { GS_LogSeamCall("MainFrameController::RefreshTitleBar"); }

void MainFrameController::InitGameViewControls() {
  GS_LogSeamCall("MainFrameController::InitGameViewControls");
  // The old controller goes first and the pointer is cleared before the new one is built, so code
  // run by that constructor finds null instead of a deleted object.
  delete gGameviewControllerInstance;
  gGameviewControllerInstance = nullptr;
  gGameviewControllerInstance = new GameviewController(gpRuntimeData);
}

void MainFrameController::RefreshPlayTime() { GS_LogSeamCall("MainFrameController::RefreshPlayTime"); }

namespace {
DialogViewManager* sViewManager = nullptr;
}

DialogViewManager* DialogViewManager::Instance() {
  if (sViewManager == nullptr) sViewManager = new DialogViewManager();
  return sViewManager;
}

// A later Instance call builds a fresh manager with no views.
void DialogViewManager::DeleteInstance() {
  delete sViewManager;
  sViewManager = nullptr;
}

// Goes through DestroyView for each view, so the globals that name one are cleared too.
DialogViewManager::~DialogViewManager() { DestroyAllViews(); }

DialogView* DialogViewManager::CreateView(uint32_t dialogID, CREATE_VIEW_TYPE type) {
  GS_LogSeamCall("DialogViewManager::CreateView " + IDText(dialogID) + " " + std::to_string(type));
  // A preset view is handed out once and then forgotten. It does not enter mViews, so this manager
  // neither draws nor deletes it, and DestroyView ignores it.
  if (mNextView != nullptr) return std::exchange(mNextView, nullptr);
  DialogView* view = new DialogView(dialogID);
  mViews.push_back({view, type});
  return view;
}

void DialogViewManager::DestroyView(DialogView* view) {
  auto it = std::find_if(mViews.begin(), mViews.end(), [view](const OpenView& v) { return v.view == view; });
  // A pointer that is not in the list, null included, is dropped before anything reads through it.
  if (it == mViews.end()) return;
  GS_LogSeamCall("DialogViewManager::DestroyView " + IDText(view->GetDialogID()));
  if (view == gGenericMessageDialogView) gGenericMessageDialogView = nullptr;
  if (view == gMainFrameDialogView) gMainFrameDialogView = nullptr;
  // The entry goes before the view is deleted, so the list holds no dangling pointer while the
  // destructor runs.
  mViews.erase(it);
  delete view;
}

// Takes the newest view first. DestroyView shortens the list each time, which ends the loop.
void DialogViewManager::DestroyAllViews() {
  while (!mViews.empty()) DestroyView(mViews.back().view);
}

// Polls no view: it counts the call and returns the answer set beforehand.
int32_t DialogViewManager::PollViews() {
  ++mPollCount;
  return mPollAnswer;
}

// Modal views are left to DrawModalViews, so a pass that calls both draws each listed view once.
void DialogViewManager::DrawViews() {
  ++mDrawViewsCount;
  for (const OpenView& v : mViews) {
    if (v.type != CREATE_VIEW_MODAL) v.view->Draw();
  }
}

void DialogViewManager::DrawModalViews(const ZVLRect&) {
  ++mDrawModalViewsCount;
  for (const OpenView& v : mViews) {
    if (v.type == CREATE_VIEW_MODAL) v.view->Draw();
  }
}

// The given view is left out of the search, so a modal view can ask whether another one is open;
// null asks about all of them.
int32_t DialogViewManager::IsModalPresent(DialogView* view) {
  for (const OpenView& v : mViews) {
    if (v.type == CREATE_VIEW_MODAL && v.view != view) return 1;
  }
  return 0;
}

void KQGenMessageGamePaused() {
  GS_LogSeamCall("KQGenMessageGamePaused");
  // Opened through the controller's registry: whoever ends the pause closes
  // it with GameController::DeleteDialog. The box's template comes with the
  // interface; the stand-in names it "Paus".
  gGenericMessageDialogView =
      GameController::Instance()->CreateDialogView(ZVMakeID("Paus"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
}

void KQGenMessagePlayerQuit(uint32_t playerID) { GS_LogSeamCall("KQGenMessagePlayerQuit " + std::to_string(playerID)); }
