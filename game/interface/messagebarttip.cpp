#include "messagebarttip.h"

#include "dialogview.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "ge_playdata.h"
#include "ge_unit.h"
#include "gltextbox.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "interfacefactory.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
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

// The tooltip manager asks the procedures in the order they were
// registered and takes the first that answers: the main frame's and the
// game views' come before those of the panels opened later. A procedure
// therefore answers only where nothing lies over its own surface, or an
// item of the main frame under a side panel (or a unit under a panel over
// the view) would take the tooltip of the panel's item the player points
// at. A dialog counts when it is shown and takes input (tooltip dialogs and
// the message pane take none).
bool DialogHolds(const ZVDialog* dialog, int32_t x, int32_t y) {
  return dialog->IsVisible() && dialog->PtInDialog(x, y);
}

// True when a dialog above this one on the dialog stack holds the point.
bool CoveredAt(const ZVDialog* dialog, int32_t x, int32_t y) {
  const ZVDialogManager* dialogs = ZVDialogManager::InstanceIfAny();
  if (dialogs == nullptr) return false;
  for (const ZVDialog* above = dialogs->Prev(dialog); above != nullptr; above = dialogs->Prev(above))
    if (DialogHolds(above, x, y)) return true;
  return false;
}

// True when a dialog other than the main frame (which frames the views and
// lies under them only in the stack) holds the point.
bool PanelAt(int32_t x, int32_t y) {
  const ZVDialogManager* dialogs = ZVDialogManager::InstanceIfAny();
  if (dialogs == nullptr) return false;
  const ZVDialog* frame = gMainFrameDialogView != nullptr ? gMainFrameDialogView->ZVDialog_Linux() : nullptr;
  for (const ZVDialog* d = dialogs->GetTop(); d != nullptr; d = dialogs->Next(d))
    if (d != frame && DialogHolds(d, x, y)) return true;
  return false;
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
      if (PanelAt(x, y)) {
        sgLastTTipUnit = 0;
        return 0;
      }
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
      ZVString text;
      if (unit == nullptr || GameController::Instance()->GetTooltip(unit, text) == 0) return 0;
      sgLastTTipUnit = unit->GetID();
      ZVLRect bar{};
      if (MessageBarRect(&bar)) CreateMessageBarTTip(&text, bar.left, bar.top, gPlayOffport, 0, bar.right - bar.left);
      return 1;
    }
    default:
      return OtherMessage(message);
  }
}

namespace {

// A dialog that shows no tooltips: hidden or disabled.
bool ShowsNoTooltips(const ZVDialog* dialog) { return !dialog->IsVisible() || dialog->IsDisabled(); }

// The topmost visible item with a tooltip under the point, or null.
ZVDialogItem* TooltipItemAt(ZVDialog* dialog, int32_t x, int32_t y) {
  for (ZVDialogItem* item = dialog->FindItemByPos(x, y, nullptr); item != nullptr;) {
    if ((item->GetFlags() & FLAG_HAS_TOOLTIP) != 0 && item->IsVisible()) return item;
    ZVDialogItem* below = dialog->PrevItem(item);
    item = below != nullptr ? dialog->FindItemByPos(x, y, below) : nullptr;
  }
  return nullptr;
}

// The line under the point when it has a tooltip of its own, else -1.
constexpr int32_t kLineWithoutTooltip = 2;
int32_t TooltipLineAt(ZVDialog* dialog, ZVDialogItem* item, int32_t x, int32_t y) {
  if (item->_GetSubItemCount() <= 0) return -1;
  const int32_t line = item->FindSubItemByPos(x, y, nullptr, nullptr);
  if (line < 0 || dialog->SendItemMessage(item, DLGMSG_GET_SUBITEM_STATE, line, 0) == kLineWithoutTooltip) return -1;
  return line;
}

}  // namespace

int32_t MessageBarTTipProc(ZVTTipProcEntry* entry, int32_t x, int32_t y, int32_t message, intptr_t val1,
                           intptr_t val2, intptr_t val3) {
  auto* view = entry != nullptr ? reinterpret_cast<DialogView*>(entry->a) : nullptr;
  ZVDialog* dialog = view != nullptr ? view->ZVDialog_Linux() : nullptr;
  switch (message) {
    case TTIP_HIT_TEST: {
      if (dialog == nullptr || ShowsNoTooltips(dialog)) return 0;
      // The cover hides the tooltips of the dialogs under it, not its own.
      if (gpTheCoverDialog != nullptr && gpTheCoverDialog != view &&
          gpTheCoverDialog->ZVDialog_Linux()->PtInDialog(x, y))
        return 0;
      if (CoveredAt(dialog, x, y)) return 0;
      ZVDialogItem* item = TooltipItemAt(dialog, x, y);
      if (item == nullptr) return 0;
      *reinterpret_cast<intptr_t*>(val1) = reinterpret_cast<intptr_t>(dialog);
      *reinterpret_cast<intptr_t*>(val2) = reinterpret_cast<intptr_t>(item);
      *reinterpret_cast<intptr_t*>(val3) = TooltipLineAt(dialog, item, x, y);
      return 1;
    }
    case TTIP_SHOW: {
      auto* item = reinterpret_cast<ZVDialogItem*>(val2);
      ZVLRect bar{};
      ZVString text;
      if (dialog == nullptr || ShowsNoTooltips(dialog) || item == nullptr || !MessageBarRect(&bar)) return 0;
      if (GameController::Instance()->GetTooltip(view, static_cast<int32_t>(item->GetID()), static_cast<int32_t>(val3),
                                                 text) == 0)
        return 0;
      // The item's tooltip placement bits (11 to 14 of its flags) are the
      // tooltip's style.
      const int32_t style = static_cast<int32_t>((item->GetFlags() >> 11) & 0xF);
      CreateMessageBarTTip(&text, bar.left, bar.top, dialog->GetOffport(), style, bar.right - bar.left);
      return 1;
    }
    default:
      return OtherMessage(message);
  }
}
