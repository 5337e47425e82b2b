// The dialog view manager: the handle, and SMenuManager doing the work.
#include "dialogviewmanager.h"

#include <algorithm>
#include <memory>

#include "dclip.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "ge_cursor.h"
#include "dialogcontroller.h"
#include "messagebarttip.h"
#include "interfacefactory.h"
#include "keyboard.h"
#include "keyboardcontroller.h"
#include "zvdialog.h"
#include "zvdialogmanager.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvraster.h"
#include "zvttipmanager.h"

DialogView* gGenericMessageDialogView = nullptr;

namespace {

DialogViewManager* sViewManager = nullptr;

// The keys every panel answers: Home centres the main view on the panel's
// unit, End makes the mini view follow it, Page Up (also the wheel turned
// up) is the panel's own action.
constexpr int32_t kKeyHome = 0xE007, kKeyEnd = 0xE005, kKeyPageUp = 0xE001;
constexpr int32_t kItemCentre = 8000, kItemTrack = 8001, kItemOwnAction = 8004;

// The rectangle effect's darken kind, and the level the modal view's
// background gets.
constexpr int32_t kEffectDarken = 1;
constexpr uint32_t kModalDarkness = 2;

constexpr int32_t kTracking = 1;

bool IsEmpty(const ZVLRect& r) { return r.left >= r.right || r.top >= r.bottom; }

void InvalidateWholeInterface() {
  if (GE_Interface* gi = GE_GetInterface()) gi->Invalidate(nullptr, gDrawPage);
}

// The mouse tracking state lives in the engine cursor; without one no view
// holds the mouse.
int32_t TrackingState() {
  GE_Cursor* cursor = GE_Cursor::InstanceIfAny();
  return cursor != nullptr ? cursor->GetTrackingState() : 0;
}
void SetTrackingState(int32_t state) {
  if (GE_Cursor* cursor = GE_Cursor::InstanceIfAny()) cursor->SetTrackingState(state);
}

}  // namespace

// ---- the handle

DialogViewManager* DialogViewManager::Instance() {
  if (sViewManager == nullptr) sViewManager = new DialogViewManager(InterfaceFactory::Instance()->MakeDialogViewManager());
  return sViewManager;
}

void DialogViewManager::DeleteInstance() {
  delete sViewManager;
  sViewManager = nullptr;
}

DialogViewManager::~DialogViewManager() { delete mpImp; }

DialogView* DialogViewManager::CreateView(uint32_t dialogID, CREATE_VIEW_TYPE type) {
  return mpImp->CreateView(dialogID, type);
}
void DialogViewManager::DestroyView(DialogView* view) { mpImp->DestroyView(view); }
void DialogViewManager::DestroyAllViews() { mpImp->DestroyAllViews(); }
int32_t DialogViewManager::PollViews() { return mpImp->PollViews(); }
void DialogViewManager::DrawViews() { mpImp->DrawViews(); }
void DialogViewManager::DrawModalViews(const ZVLRect& rect) { mpImp->DrawModalViews(rect); }
int32_t DialogViewManager::IsModalPresent(DialogView* view) { return mpImp->IsModalPresent(view); }
int32_t DialogViewManager::GetViewCount() const { return mpImp->GetViewCount(); }

// ---- SMenuManager

SMenuManager::SMenuManager() : mKeyboard(Keyboard::Instance()) {
  KeyboardController* keys = KeyboardController::Instance();
  keys->AddHotkey(kKeyHome, kItemCentre);
  keys->AddHotkey(kKeyEnd, kItemTrack);
  keys->AddHotkey(kKeyPageUp, kItemOwnAction);
}

SMenuManager::~SMenuManager() {
  // The cursor may be gone already at shut-down: the views only go.
  for (DialogView* view : mViews) {
    if (view == gGenericMessageDialogView) gGenericMessageDialogView = nullptr;
    if (view == gMainFrameDialogView) gMainFrameDialogView = nullptr;
    delete view;
  }
}

DialogView* SMenuManager::CreateView(uint32_t dialogID, DialogViewManager::CREATE_VIEW_TYPE type) {
  auto view = std::make_unique<DialogView>(dialogID);
  ZVDialog* dialog = view->ZVDialog_Linux();
  // The views read the pass's key from the keyboard object; a key no item
  // of the dialog takes stays there for the in-game keys.
  dialog->SetUserMessageProc(&Keyboard::ZVDialogKeyProc);
  dialog->SetFlags(FLAG_DLG_KEEP_KEYS);
  view->SetToolTipProc(&MessageBarTTipProc);
  view->Init();
  DialogView* made = view.release();
  mViews.push_back(made);
  if (type != DialogViewManager::CREATE_VIEW_NORMAL) SetModalDialog(made, type);
  if (type == DialogViewManager::CREATE_VIEW_MODAL) InvalidateWholeInterface();
  return made;
}

void SMenuManager::SetModalDialog(DialogView* view, DialogViewManager::CREATE_VIEW_TYPE kind) {
  ZV_CHECK(view != nullptr);
  mModalView = view;
  mModalKind = kind;
  SetTrackingState(0);
}

void SMenuManager::ClearModalDialog() {
  mModalView = nullptr;
  mModalKind = DialogViewManager::CREATE_VIEW_NORMAL;
}

void SMenuManager::DestroyView(DialogView* view) {
  auto it = std::find(mViews.begin(), mViews.end(), view);
  if (it == mViews.end()) return;
  mViews.erase(it);
  // Globals naming the view must not outlive it.
  if (view == gGenericMessageDialogView) gGenericMessageDialogView = nullptr;
  if (view == gMainFrameDialogView) gMainFrameDialogView = nullptr;
  delete view;
  mCapturedView = nullptr;
  SetTrackingState(0);
  if (view == mModalView) {
    ClearModalDialog();
    InvalidateWholeInterface();
  }
}

void SMenuManager::DestroyAllViews() {
  while (!mViews.empty()) DestroyView(*mViews.begin());
  mCapturedView = nullptr;
  SetTrackingState(0);
  ClearModalDialog();
}

int32_t SMenuManager::IsModalPresent(DialogView* view) {
  return mModalView != nullptr && mModalView != view ? 1 : 0;
}

bool SMenuManager::IsCoverUnderMouse(int32_t x, int32_t y) const {
  return gpTheCoverDialog != nullptr && gpTheCoverDialog->IsXYContained(x, y);
}

bool SMenuManager::PollOne(DialogView* view, int32_t hotKeyItem, int32_t buttons, int32_t x, int32_t y, int32_t key,
                           int32_t* result) {
  ZVDialogManager::Instance()->SetCursorID(ZVMakeID("Dial"));
  const bool eligible =
      mModalView == nullptr || mModalKind != DialogViewManager::CREATE_VIEW_MODAL || view == mModalView;
  if (!eligible || IsCoverUnderMouse(x, y)) return false;
  const int32_t answer = view->Poll(result, hotKeyItem, buttons, x, y, key);
  if (answer == 0 && !view->PollActivated()) return false;
  mCapturedView = view;
  SetTrackingState(kTracking);
  return true;
}

int32_t SMenuManager::PollViews() {
  const int32_t tracking = TrackingState();
  bool took = false;
  if (tracking == kTracking) {
    ZV_CHECK(mCapturedView != nullptr);
    int32_t x = 0, y = 0, modifiers = 0;
    const int32_t buttons = ZVDialogManager::Instance()->PeekButtons(&x, &y, &modifiers);
    int32_t result = 0;
    if (mCapturedView->Poll(&result, 0, buttons, x, y, modifiers) == 0) {
      SetTrackingState(0);
      if (mCapturedView->PollActivated()) GameController::Instance()->ButtonPressed(mCapturedView, result);
      mCapturedView = nullptr;
      took = true;
    }
  } else if (tracking == 0) {
    const int32_t hotKeyItem = KeyboardController::Instance()->MapHotkey(mKeyboard->GetKey());
    int32_t x = 0, y = 0, modifiers = 0;
    const int32_t buttons = ZVDialogManager::Instance()->PeekButtons(&x, &y, &modifiers);
    int32_t result = 0;
    // The chat line hears the key first; the walk then visits it again in
    // its place among the others.
    if (mModalView != nullptr && mModalKind == DialogViewManager::CREATE_VIEW_POLL_FIRST)
      took = PollOne(mModalView, hotKeyItem, buttons, x, y, modifiers, &result);
    for (auto it = mViews.begin(); !took && it != mViews.end(); ++it)
      took = PollOne(*it, hotKeyItem, buttons, x, y, modifiers, &result);
    if (result != 0 && mCapturedView != nullptr && mCapturedView->PollActivated())
      GameController::Instance()->ButtonPressed(mCapturedView, result);
  }
  ZVTTipManager::Instance()->Poll();
  return took ? 1 : 0;
}

void SMenuManager::DrawViews() {
  if (IsEmpty(GLDClipRect)) return;
  ZVDialogManager* dialogs = ZVDialogManager::Instance();
  for (ZVDialog* dialog = dialogs->_First(); dialog != nullptr; dialog = dialogs->_Next(dialog)) {
    DialogView* view = DialogView::FromDialog(dialog);
    // The main frame draws by its own path, before the views.
    if (view == nullptr || view == gMainFrameDialogView) continue;
    if (view == mModalView && mModalKind != DialogViewManager::CREATE_VIEW_POLL_FIRST) continue;
    view->Draw();
  }
  ZVTTipManager::Instance()->Draw();
}

void SMenuManager::DrawModalViews(const ZVLRect& rect) {
  if (mModalView == nullptr || IsEmpty(rect) || mModalKind == DialogViewManager::CREATE_VIEW_POLL_FIRST) return;
  PushDClip();
  SetDClip(&rect);
  DEffectRect(rect.left, rect.top, rect.right, rect.bottom, kModalDarkness, 0, kEffectDarken);
  mModalView->Draw();
  PopDClip();
}
