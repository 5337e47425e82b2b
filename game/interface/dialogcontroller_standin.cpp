// Stand-in until the interface lands: controllers log what they are asked
// (GS_SeamCallLog).
#include "dialogcontroller.h"

#include <string>

#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "gs_seamlog.h"

DialogView* gMainFrameDialogView = nullptr;

int32_t DialogController::GetTooltip(int32_t, int32_t, ZVString&) { return 0; }

int32_t DialogController::ButtonPressed(int32_t item) {
  GS_LogSeamCall("DialogController::ButtonPressed " + std::to_string(item));
  return 0;
}

void DialogController::ObjectChanged(uint32_t, int32_t, uint32_t, uint32_t) {}

void MainFrameController::Init() { gMainFrameDialogView = GetView(); }

void MainFrameController::RefreshTitleBar() { GS_LogSeamCall("MainFrameController::RefreshTitleBar"); }

void MainFrameController::InitGameViewControls() {
  GS_LogSeamCall("MainFrameController::InitGameViewControls");
  delete gGameviewControllerInstance;
  gGameviewControllerInstance = nullptr;
  gGameviewControllerInstance = new GameviewController(gpRuntimeData);
}

void MainFrameController::RefreshPlayTime() { GS_LogSeamCall("MainFrameController::RefreshPlayTime"); }

