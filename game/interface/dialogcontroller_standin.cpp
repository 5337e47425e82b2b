// Stand-in until the main frame lands: its controller logs what it is asked
// (GS_SeamCallLog).
#include "dialogcontroller.h"

#include <string>

#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "gs_seamlog.h"

void MainFrameController::Init() { gMainFrameDialogView = GetView(); }

void MainFrameController::RefreshTitleBar() { GS_LogSeamCall("MainFrameController::RefreshTitleBar"); }

void MainFrameController::InitGameViewControls() {
  GS_LogSeamCall("MainFrameController::InitGameViewControls");
  delete gGameviewControllerInstance;
  gGameviewControllerInstance = nullptr;
  gGameviewControllerInstance = new GameviewController(gpRuntimeData);
}

void MainFrameController::RefreshPlayTime() { GS_LogSeamCall("MainFrameController::RefreshPlayTime"); }

