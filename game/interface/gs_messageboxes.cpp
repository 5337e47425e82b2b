/*
 * Shows the game's message boxes, which share the template "KQ11". Most go through RunMessageBox,
 * which blocks until the box is answered and returns the item that ended it; the callers turn that
 * into yes or no. The pause box is instead opened through GameController and stays up while the
 * caller carries on. Two dialog controllers follow, of which QuitMenuController turns the
 * confirmed quit dialogs into a restart or a pause command.
 */
#include "messageboxes.h"

#include <initializer_list>

#include "dialogview.h"
#include "gamecontroller.h"
#include "gs_messagemanager.h"
#include "gs_pausemessage.h"
#include "gs_stringformat.h"
#include "gsnetworkdata.h"
#include "zvcursor.h"
#include "zvdialogdefs.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

enum : int32_t { kTitle = 8005, kText = 5000, kYes = 5501, kNo = 5502, kAcknowledge = 5503 };
// The buttons that RunMessageBox chooses from; the pause box hides them all.
constexpr int32_t kAnswerButtons[] = {kYes, kNo, kAcknowledge};

const ZVString& InGameString(int32_t number) { return GameController::Instance()->GetInGameString(number); }

// How a modal box darkens the play area behind it: by the cursor rule
// (the darkening stays only while the cursor draws itself), the same after a
// first darkening, or once and for good.
enum class Darkening { kByCursor, kFirstThenByCursor, kAlways };

// Runs "KQ11" modally with the title, the text and only the given buttons
// shown: the item that ended it, 0 when the template is missing.
int32_t RunMessageBox(const ZVString& title, const ZVString& text, std::initializer_list<int32_t> shown,
                      Darkening darkening = Darkening::kByCursor) {
  try {
    // A missing template throws here. The handler below logs it and returns 0, which matches no
    // button, so a question that could not be shown counts as not confirmed.
    SimpleMenu box(ZVMakeID("KQ11"));
    box.SetItemText(kTitle, title);
    box.SetItemText(kText, text);
    // Works by hiding what was not asked for: with {kYes, kNo} shown, only 5503 is hidden.
    for (int32_t button : kAnswerButtons) {
      bool show = false;
      for (int32_t s : shown) show = show || s == button;
      if (!show) box.ShowControl(button, 0);
    }
    const bool threaded = ZVCursorDraw::IsThreaded() != 0;
    if (darkening == Darkening::kAlways) {
      box.Darken(2);
      return box.Run();
    }
    // With a threaded cursor this mode calls Darken with 2 and 2 before the run; otherwise with 2
    // and 0, and 0 once more after it.
    if (darkening == Darkening::kFirstThenByCursor) box.Darken(2);
    box.Darken(threaded ? 2 : 0);
    const int32_t result = box.Run();
    if (!threaded) box.Darken(0);
    return result;
  } catch (const DialogViewException& failed) {
    WriteErrLog("Message box: %s\r\n", failed.what());
    return 0;
  }
}

// The question about a stalled player, answered yes or no.
bool AskAboutPlayer(int32_t title, int32_t text, const ZVString& playerName, uint32_t milliseconds) {
  // Whole seconds are shown, rounded down: 12999 milliseconds read as 12.
  const ZVString message =
      GS_FormatString(InGameString(text), {playerName, static_cast<int32_t>(milliseconds / 1000)});
  return RunMessageBox(InGameString(title), message, {kYes, kNo}) == kYes;
}

}  // namespace

void KQGenMessageGamePaused() {
  // Created rather than run, so this function returns at once. The pointer is kept for whoever has
  // to close the box.
  gGenericMessageDialogView = GameController::Instance()->CreateDialogView(ZVMakeID("KQ11"), nullptr,
                                                                           DialogViewManager::CREATE_VIEW_MODAL, 0);
  // With no view there is nothing to fill in, and the pointer stays null.
  if (gGenericMessageDialogView == nullptr) return;
  DialogView* box = gGenericMessageDialogView;
  box->SetItemText(kTitle, InGameString(292));
  box->SetItemText(kText, InGameString(293));
  // The player gets no button here, as the box lasts as long as the pause and is not dismissed by
  // an answer.
  for (int32_t button : kAnswerButtons) box->ShowControl(button, 0);
}

void KQGenMessagePlayerQuit(uint32_t playerID) {
  GSNetworkData* network = GSNetworkData::Instance();
  // Names are stored by player number, so the network id is translated first.
  const ZVString name = network->GetPlayerName(network->GetPlayerNum(playerID));
  RunMessageBox(InGameString(299), GS_FormatString(InGameString(298), {name}), {kAcknowledge});
}

bool KQGenMessageDropPlayer(const ZVString& playerName, uint32_t milliseconds) {
  return AskAboutPlayer(288, 289, playerName, milliseconds);
}

bool KQGenMessageStopWaiting(const ZVString& playerName, uint32_t milliseconds) {
  return AskAboutPlayer(290, 291, playerName, milliseconds);
}

bool KQGenMessageCSFailure() {
  ZVString text;
  text.printTo("Frame %d: Checksum failure!  Dump Data before exiting?", GSMessageManager::Instance()->GetFrameNum());
  // True only for a yes; a no and a box that failed to open both give false.
  return RunMessageBox(ZVString("CheckSum Failure!"), text, {kYes, kNo}) == kYes;
}

void KQGenMessageMPInfo(int32_t stringNumber) { KQGenMessageMPInfo(&InGameString(stringNumber)); }

void KQGenMessageMPInfo(const ZVString* text) {
  // A null text still shows the box, with an empty message.
  RunMessageBox(InGameString(299), text != nullptr ? *text : ZVString(), {kAcknowledge});
}

bool KQGenMessageNameInUse() {
  const int32_t answer = RunMessageBox(InGameString(299), InGameString(300), {kYes, kNo}, Darkening::kAlways);
  // Accepts kAcknowledge as well as kYes, though only yes and no are shown; kNo and the 0 of a
  // failed box are a refusal.
  return answer == kYes || answer == kAcknowledge;
}

void KQGenMessageVictory() {
  RunMessageBox(InGameString(310), InGameString(309), {kAcknowledge}, Darkening::kFirstThenByCursor);
}

void GenericMessageController::Init() { ZVDialog_Linux()->ClearFlags(FLAG_DLG_KEEP_KEYS); }

// Returns 0 for each button, leaving the press unhandled.
int32_t GenericMessageController::ButtonPressed(int32_t) { return 0; }

QuitMenuController::QuitMenuController(DialogView* view, GenUnit* unit) : DialogController(view, unit) {
  ZVDialog_Linux()->ClearFlags(FLAG_DLG_KEEP_KEYS);
}

int32_t QuitMenuController::ButtonPressed(int32_t item) {
  GameController* game = GameController::Instance();
  if (item == 5001) {
    // Opens a further modal dialog and leaves the decision about quitting open.
    game->CreateDialogView(ZVMakeID("KQ36"), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
    return 1;
  }
  if (item != kYes) return 0;
  // One controller serves several dialogs, so the meaning of yes depends on the dialog's
  // identifier. "KQd3" restarts at once, while "KQ04" and "KQc8" send a pause command with the
  // local player's id. Yes in another dialog does nothing but counts as handled.
  const uint32_t dialog = GetView()->GetDialogID();
  if (dialog == ZVMakeID("KQd3")) {
    game->RestartScenario();
  } else if (dialog == ZVMakeID("KQ04") || dialog == ZVMakeID("KQc8")) {
    const PAUSEGAME_ACTION action = dialog == ZVMakeID("KQ04") ? PAUSEGAME_END_AND_LEAVE : PAUSEGAME_END_AND_RETURN;
    SendPauseGame(GetLevel(), action, GSMessageManager::Instance()->GetLocalID(), ZVString(), 0);
  }
  return 1;
}
