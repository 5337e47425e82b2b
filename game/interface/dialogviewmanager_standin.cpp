// Stand-in until the interface lands: the manager makes and destroys views
// and logs every call (GS_SeamCallLog) with the dialog identifier's text.
#include "dialogviewmanager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dialogview.h"
#include "gamecontroller.h"
#include "gs_interfaceservices.h"
#include "gs_seamlog.h"
#include "zvfourcc.h"

// Set by KQGenMessageGamePaused and cleared in DestroyView, so that it does not outlive the box it
// points to.
DialogView* gGenericMessageDialogView = nullptr;

namespace {
std::string IDText(uint32_t id) {
  std::string text;
  // The lowest byte comes first in the text: 0x44434241 reads "ABCD".
  for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((id >> shift) & 0xFF);
  return text;
}
}  // namespace

namespace {
DialogViewManager* sViewManager = nullptr;
}

DialogViewManager* DialogViewManager::Instance() {
  if (sViewManager == nullptr) sViewManager = new DialogViewManager();
  return sViewManager;
}

void DialogViewManager::DeleteInstance() {
  // The destructor runs DestroyAllViews, so the open views go with their manager; a later
  // Instance() call makes a new one.
  delete sViewManager;
  sViewManager = nullptr;
}

DialogViewManager::~DialogViewManager() { DestroyAllViews(); }

DialogView* DialogViewManager::CreateView(uint32_t dialogID, CREATE_VIEW_TYPE type) {
  GS_LogSeamCall("DialogViewManager::CreateView " + IDText(dialogID) + " " + std::to_string(type));
  // A view waiting in mNextView is handed out once. It is not entered in mViews, so drawing,
  // IsModalPresent and DestroyView pass over it.
  if (mNextView != nullptr) return std::exchange(mNextView, nullptr);
  DialogView* view = new DialogView(dialogID);
  mViews.push_back({view, type});
  return view;
}

void DialogViewManager::DestroyView(DialogView* view) {
  // The pointer is looked up before it is used: null, or a view that is not in the list, returns
  // here without a log entry.
  auto it = std::find_if(mViews.begin(), mViews.end(), [view](const OpenView& v) { return v.view == view; });
  if (it == mViews.end()) return;
  GS_LogSeamCall("DialogViewManager::DestroyView " + IDText(view->GetDialogID()));
  if (view == gGenericMessageDialogView) gGenericMessageDialogView = nullptr;
  if (view == gMainFrameDialogView) gMainFrameDialogView = nullptr;
  // The entry leaves the list before the delete, so nothing that runs during the view's
  // destruction can find it there.
  mViews.erase(it);
  delete view;
}

// Goes from the newest view to the oldest and asks the list again each time, because DestroyView
// erases from it.
void DialogViewManager::DestroyAllViews() {
  while (!mViews.empty()) DestroyView(mViews.back().view);
}

int32_t DialogViewManager::PollViews() {
  ++mPollCount;
  return mPollAnswer;
}

void DialogViewManager::DrawViews() {
  ++mDrawViewsCount;
  // Drawn in order of creation, so a later view lies over an earlier one.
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

int32_t DialogViewManager::IsModalPresent(DialogView* view) {
  // The view passed in does not count, so a modal box can ask about others; with null, each modal
  // view counts.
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
