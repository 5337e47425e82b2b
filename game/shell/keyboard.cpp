/*
 * Answers the dialogs' key messages from one shared key: a request returns it, in upper case when
 * mUpperCase is set, and the taken and done messages clear it so that it is not delivered twice.
 */
#include "keyboard.h"

#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvevents.h"

Keyboard* Keyboard::Instance() {
  static Keyboard keyboard;
  return &keyboard;
}

int32_t Keyboard::ZVDialogKeyProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2) {
  return Instance()->_ZVDialogKeyProc(dialog, message, p1, p2);
}

int32_t Keyboard::_ZVDialogKeyProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2) {
  switch (message) {
    case DLGMSG_GET_KEY:
      return mUpperCase != 0 ? static_cast<int32_t>(ZVKey_ToUpper(static_cast<uint32_t>(mKey))) : mKey;
    case DLGMSG_KEY_TAKEN:
    case DLGMSG_KEY_DONE:
      ClearKey();
      return 1;
    default:
      return dialog->ProcessMessage(message, p1, p2);
  }
}
