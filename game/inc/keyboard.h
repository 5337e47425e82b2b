#pragma once
// Keyboard: the one key the current interface pass works on. The game
// controller's pass takes one key event from the key queue and stores it
// here; the dialogs read it through the dialog key procedure, and whoever
// uses the key clears it, so later readers in the same pass see no key.
//
// A single object made on first use that lives for the whole program (the
// game start clears its key). Game thread only.

#include <cstdint>

class ZVDialog;

class Keyboard {
 public:
  // Modifier bits of a key event (bits 16 and up of the queue's word).
  enum : int32_t { kShift = 0x4, kControl = 0x8, kAlt = 0x4000, kModifierMask = 0x400c };

  static Keyboard* Instance();

  int32_t GetKey() const { return mKey; }
  int32_t GetModifiers() const { return mModifiers; }
  void SetKey(int32_t key, int32_t modifiers) {
    mKey = key;
    mModifiers = modifiers;
  }
  // Takes a key event as the queue gives it: the key in the low 16 bits,
  // the modifiers above.
  void SetKeyEvent(uint32_t event) { SetKey(static_cast<int32_t>(event & 0xFFFF), (event >> 16) & kModifierMask); }
  void ClearKey() { SetKey(0, 0); }

  // Text-entry dialogs turn upper-casing off while they are open.
  int32_t GetUpperCase() const { return mUpperCase; }
  void SetUpperCase(int32_t on) { mUpperCase = on; }
  // Set and cleared by the text-entry dialogs; no key processing reads it.
  int32_t GetFilterNumberKeys() const { return mFilterNumberKeys; }
  void SetFilterNumberKeys() { mFilterNumberKeys = 1; }
  void ClearFilterNumberKeys() { mFilterNumberKeys = 0; }

  // The dialog key procedure (a ZVDialogMessageProc): forwards to the
  // keyboard object's _ZVDialogKeyProc.
  static int32_t ZVDialogKeyProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2);
  // 72 (a dialog asks for the key): the key, upper-cased while upper case
  // is on. 73 and 74 (the key was taken): clears the key, 1. Anything
  // else: the dialog's own ProcessMessage.
  int32_t _ZVDialogKeyProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2);

 private:
  Keyboard() = default;

  int32_t mKey = 0;
  int32_t mModifiers = 0;
  int32_t mUpperCase = 1;
  int32_t mFilterNumberKeys = 1;
};
