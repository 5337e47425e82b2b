#include <string>

#include "ge_unit.h"
#include "gameviewcontroller.h"
#include "gs_seamlog.h"

bool gfZoomMessageFlags = false;
GameviewController* gGameviewControllerInstance = nullptr;

GSGameView* GameviewController::FindID(int32_t id) { return id == GAMEVIEW_MAIN ? &mMainView : nullptr; }

void GameviewController::SetTrack(GenUnit* unit, GAMEVIEW_CHOICE which) {
  uint32_t id = unit != nullptr ? unit->GetID() : 0;
  if (which == GAMEVIEW_MAIN) mMainView.mTrackID = id;
  GS_LogSeamCall("SetTrack " + std::to_string(id));
}
