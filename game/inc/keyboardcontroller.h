#pragma once
// KeyboardController: a handle to KeyboardControllerIMP, which the
// interface factory makes. It keeps the hot-key map (key code to dialog
// item, so the dialog views press items by key) and runs the in-game keys
// once per interface pass, handing every key it does not know to the
// hot-key manager. Game thread only.

#include <cstdint>
#include <map>

class GE_RuntimeData;

class KeyboardControllerIMP {
 public:
  virtual ~KeyboardControllerIMP();

  // A later value for a key replaces the earlier one.
  void AddHotkey(int key, int value);
  void RemoveHotkey(int key);
  // The key's value, 0 when it has none.
  int MapHotkey(int key) const;
  // The in-game keys of this pass's key (none: nothing).
  void ProcessTacticalKeys(GE_RuntimeData* data);

 private:
  std::map<int32_t, int32_t> mHotkeys;
};

class KeyboardController {
 public:
  // The handle, made on first use through the interface factory; deleted
  // with its implementation at program exit.
  static KeyboardController* Instance();

  virtual ~KeyboardController();

  void AddHotkey(int key, int value) { mpImp->AddHotkey(key, value); }
  void RemoveHotkey(int key) { mpImp->RemoveHotkey(key); }
  int MapHotkey(int key) { return mpImp->MapHotkey(key); }
  void ProcessTacticalKeys(GE_RuntimeData* data) { mpImp->ProcessTacticalKeys(data); }

 private:
  explicit KeyboardController(KeyboardControllerIMP* imp) : mpImp(imp) {}
  KeyboardControllerIMP* mpImp;
};
