#include "keyboardcontroller.h"

#include <cstdlib>

#include "interfacefactory.h"

KeyboardControllerIMP::~KeyboardControllerIMP() = default;

void KeyboardControllerIMP::AddHotkey(int key, int value) { mHotkeys[key] = value; }

void KeyboardControllerIMP::RemoveHotkey(int key) { mHotkeys.erase(key); }

int KeyboardControllerIMP::MapHotkey(int key) const {
  auto it = mHotkeys.find(key);
  return it == mHotkeys.end() ? 0 : it->second;
}

void KeyboardControllerIMP::ProcessTacticalKeys(GE_RuntimeData*) {}

namespace {
KeyboardController* sController = nullptr;
void DeleteController() {
  delete sController;
  sController = nullptr;
}
}  // namespace

KeyboardController* KeyboardController::Instance() {
  if (!sController) {
    sController = new KeyboardController(InterfaceFactory::Instance()->MakeKeyboardController());
    std::atexit(DeleteController);
  }
  return sController;
}

KeyboardController::~KeyboardController() { delete mpImp; }
