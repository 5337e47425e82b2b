/*
 * Places the message pane over the lower part of the play area and hands it lines of text and
 * colour changes. The free functions reach the pane through gMessageDisplayController, which the
 * constructor sets and the destructor clears, so whatever is fed while no controller exists is
 * dropped. Text meant for one player is filtered in GS_FeedText; the controller's own FeedText
 * takes what it is given.
 */
#include "gs_messagefeed.h"

#include "dialogview.h"
#include "gameviewcontroller.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gpldispatcherhandle.h"
#include "gs_gameview.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialoginfo.h"

MessageDisplayController* gMessageDisplayController = nullptr;

namespace {

constexpr int32_t kPaneItem = 1;
constexpr int32_t kFrameViewItem = 2003;  // the main frame's play area
constexpr int32_t kMargin = 10;
constexpr int32_t kHeight = 60;
constexpr int32_t kAboveBottom = 70;

// The cast also gives null when the item is not an info box, so callers need to test only this one
// result.
ZVDialogInfoBoxItem* Pane(DialogView* view) {
  return view != nullptr ? dynamic_cast<ZVDialogInfoBoxItem*>(view->FindID(kPaneItem)) : nullptr;
}

// The main view's area, or the main frame's play area before the game
// views exist.
bool BaseRect(ZVLRect* rect) {
  if (gGameviewControllerInstance != nullptr) {
    if (GSGameView* main = gGameviewControllerInstance->FindID(GameviewController::GAMEVIEW_MAIN)) {
      if (GameView* view = main->GetGameView()) {
        *rect = view->ViewArea();
        return true;
      }
    }
  }
  return gMainFrameDialogView != nullptr &&
         gMainFrameDialogView->SendItemMessage(kFrameViewItem, DLGMSG_GET_LOCAL_RECT, 0,
                                               reinterpret_cast<uintptr_t>(rect)) != 0;
}

}  // namespace

MessageDisplayController::MessageDisplayController(DialogView* view, GenUnit* unit, uint32_t extra)
    : DialogController(view, unit, extra) {
  gMessageDisplayController = this;
}

MessageDisplayController::~MessageDisplayController() {
  // A newer controller may already have taken the pointer over; clearing it then would cut that
  // one off from the feed.
  if (gMessageDisplayController == this) gMessageDisplayController = nullptr;
}

void MessageDisplayController::Init() {
  DialogView* view = GetView();
  if (view == nullptr) return;
  ZVLRect base{};
  // Without a base rectangle the dialog keeps its position, but the pane below is still set up.
  if (BaseRect(&base)) {
    const int32_t left = base.left + kMargin;
    const int32_t width = (base.right - kMargin) - left;
    // For a base from 0 to 800 across with its bottom at 600, left is 10, width 780 and the top
    // 530, so the pane ends at 590, 10 above the bottom.
    view->ZVDialog_Linux()->SetPos(left, base.bottom - kAboveBottom, width, kHeight, 0);
    ZVLRect pane{0, 0, width, kHeight};
    view->SendItemMessage(kPaneItem, DLGMSG_SET_RECT, 0, reinterpret_cast<uintptr_t>(&pane));
  }
  if (ZVDialogInfoBoxItem* pane = Pane(view)) {
    pane->ClearExtendedStyleFlags(ZVDialogInfoBoxItem::kHighlight);
    pane->SetExtendedStyleFlags(ZVDialogInfoBoxItem::kIdleScroll);
    pane->SetFontOptions(1);
    GplExpressionHandle speed(ZVString("#MessageBoxScrollSpeed"));
    pane->SetScrollSpeed(static_cast<uint32_t>(speed.GetIntegerResult()));
  }
  // Clicks go through to the game view below.
  view->ZVDialog_Linux()->AcceptsInput(false);
}

void MessageDisplayController::FeedText(const ZVString* text) {
  if (ZVDialogInfoBoxItem* pane = Pane(GetView())) pane->Feed(text);
}

void MessageDisplayController::FeedText(const char* text) {
  if (text == nullptr) return;
  const ZVString line(text);
  FeedText(&line);
}

void MessageDisplayController::FeedColorChange(int32_t code, uint32_t fore, uint32_t back) {
  // Only the low byte of the code reaches the pane: 0x141 arrives as 0x41.
  if (ZVDialogInfoBoxItem* pane = Pane(GetView())) pane->FeedColorChange(code & 0xFF, fore, back);
}

void GS_FeedText(const ZVString* text, int32_t player, bool newline) {
  if (gMessageDisplayController == nullptr || text == nullptr) return;
  // Player -1 addresses everyone; any other number is shown only on the machine where that player
  // is the local one.
  if (player != -1 && player != GameController::Instance()->GetLocalPlayerNum()) return;
  if (!newline) {
    gMessageDisplayController->FeedText(text);
    return;
  }
  // The caller's text is const, so the carriage return goes onto a copy.
  ZVString line(*text);
  line.append('\r');
  gMessageDisplayController->FeedText(&line);
}

void GS_FeedText(const char* text, int32_t player, bool newline) {
  if (text == nullptr) return;
  const ZVString line(text);
  GS_FeedText(&line, player, newline);
}

void GS_FeedColorChange(int32_t code, uint32_t fore, uint32_t back) {
  if (gMessageDisplayController != nullptr) gMessageDisplayController->FeedColorChange(code, fore, back);
}
