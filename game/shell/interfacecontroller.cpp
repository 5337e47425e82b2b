#include "interfacecontroller.h"

#include "zvfourcc.h"

InterfaceController::InterfaceController() : mCurrentMenu(ZVMakeID("KQ29")) {}

InterfaceController::~InterfaceController() = default;

void InterfaceController::RunASetupMenu(uint32_t menu) {
  if (menu != 0) mCurrentMenu = menu;
}

void InterfaceController::StartGame() {}

void InterfaceController::ShutdownGame() {}

void InterfaceController::ProcessCycle() {}
