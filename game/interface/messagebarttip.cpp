#include "messagebarttip.h"

#include "dialogview.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "ge_playdata.h"
#include "ge_unit.h"
#include "gltextbox.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvstring.h"
#include "zvttipmanager.h"

uint32_t sgLastTTipUnit = 0;

namespace {

// The pick of a unit under the mouse: units only, with their pixels tested;
// a hit on a visible pixel carries kPickOnPixel.
constexpr uint32_t kPickMask = 48;
constexpr int32_t kPickOnPixel = 0x20;
// A text on one line sits this much higher in the bar than a wrapped one.
constexpr int32_t kOneLineRaise = 3;
// The tooltip shows as soon as the mouse rests (1 ms), not after the
// toolkit's default delay.
constexpr int32_t kShowDelay = 1;

// The message bar's rectangle on the display; false without a main frame or
// its bar.
bool MessageBarRect(ZVLRect* rect) {
  return gMainFrameDialogView != nullptr && gMainFrameDialogView->GetItemGlobalRect(kMessageBarItem, rect);
}

// What both procedures answer to the messages other than hit test and show.
int32_t OtherMessage(int32_t message) {
  return message == TTIP_DELAY || message == TTIP_PRESS ? kShowDelay : 0;
}

}  // namespace

bool InvalidateUnitMessageBar(GenUnit* unit) {
  if (unit == nullptr || sgLastTTipUnit == 0 || unit->GetID() != sgLastTTipUnit) return false;
  sgLastTTipUnit = 0;
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Clear();
  return true;
}

ZVDialog* CreateMessageBarTTip(const ZVString* text, int32_t x, int32_t y, ZVOffport* offport, int32_t style,
                               int32_t width) {
  if (text == nullptr) return nullptr;
  ZVTTipManager* tips = ZVTTipManager::Instance();
  GLTextBox box(text);
  box.SetFont(tips->GetFont().GetFont());
  int32_t w = 0;
  int32_t unbounded = 0;
  int32_t wrapped = 0;
  box.GetPixelDimensions(&w, &unbounded, -1);
  box.GetPixelDimensions(&w, &wrapped, width);
  if (unbounded == wrapped) y -= kOneLineRaise;
  ZVDialog* dialog = tips->CreateSimpleZVDialog(text, x, y, offport, style, width);
  if (dialog == nullptr) return nullptr;
  dialog->SetFrameStyle(FRAME_NONE);
  tips->SetDialog(dialog);
  return dialog;
}

int32_t GameViewMessageBarTTipProc(ZVTTipProcEntry* entry, int32_t x, int32_t y, int32_t message, intptr_t val1,
                                   intptr_t val2, intptr_t val3) {
  auto* view = entry != nullptr ? reinterpret_cast<GSGameView*>(entry->a) : nullptr;
  switch (message) {
    case TTIP_HIT_TEST: {
      if (view == nullptr || view->GetGameView() == nullptr) return 0;
      int vx = x;
      int vy = y;
      if (!view->ContainsPoint(vx, vy)) return 0;
      GenUnit* unit = nullptr;
      const int32_t hit = view->GetGameView()->FindUnitAtViewPt(vx, vy, &unit, kPickMask, 0);
      if ((hit & kPickOnPixel) == 0 || unit == nullptr) {
        sgLastTTipUnit = 0;
        return 0;
      }
      *reinterpret_cast<intptr_t*>(val1) = reinterpret_cast<intptr_t>(view);
      *reinterpret_cast<intptr_t*>(val2) = reinterpret_cast<intptr_t>(unit);
      *reinterpret_cast<intptr_t*>(val3) = 0;
      return 1;
    }
    case TTIP_SHOW: {
      // The hit values of this same poll: the unit still exists.
      auto* unit = reinterpret_cast<GenUnit*>(val2);
      ZVLRect bar{};
      ZVString text;
      if (unit == nullptr || !MessageBarRect(&bar) || GameController::Instance()->GetTooltip(unit, text) == 0)
        return 0;
      sgLastTTipUnit = unit->GetID();
      CreateMessageBarTTip(&text, bar.left, bar.top, gPlayOffport, 0, bar.right - bar.left);
      return 1;
    }
    default:
      return OtherMessage(message);
  }
}
