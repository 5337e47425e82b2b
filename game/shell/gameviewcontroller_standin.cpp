/*
 * Answers the view controller's calls from two views held as members instead of the runtime data's
 * list. Tracking state is copied out of the view's members, while SetTrack and ObjectChanged write
 * their numbers to the seam log as text.
 */
#include <string>

#include "ge_unit.h"
#include "gameviewcontroller.h"
#include "gs_seamlog.h"

// gameviewcontroller.cpp defines both globals too, so one program can link only one of the two
// files.
bool gfZoomMessageFlags = false;
GameviewController* gGameviewControllerInstance = nullptr;

void GSGameView::SerializeTracking(uint32_t& trackID, uint32_t& trackType, int32_t& trackOffset, bool& tracking,
                                   uint32_t& value5, uint32_t& value6, uint32_t& value7, uint32_t& id8,
                                   uint32_t& id9, uint32_t& id10, uint32_t& id11) {
  trackID = mTrackID;
  trackType = mTrackType;
  trackOffset = mTrackOffset;
  tracking = mTracking;
  value5 = mTrackValues[0];
  value6 = mTrackValues[1];
  value7 = mTrackValues[2];
  id8 = mTrackIDs[0];
  id9 = mTrackIDs[1];
  id10 = mTrackIDs[2];
  id11 = mTrackIDs[3];
}

GSGameView* GameviewController::FindID(int32_t id) {
  if (id == GAMEVIEW_MAIN) return &mMainView;
  return id == 0 ? &mSecondView : nullptr;
}

void GameviewController::SetTrack(GenUnit* unit, GAMEVIEW_CHOICE which) {
  // A null unit is accepted and becomes 0, which clears the main view's tracked ID; other choices
  // are only logged.
  uint32_t id = unit != nullptr ? unit->GetID() : 0;
  if (which == GAMEVIEW_MAIN) mMainView.mTrackID = id;
  GS_LogSeamCall("SetTrack " + std::to_string(id));
}

void GSGameView::ObjectChanged(uint32_t id, int32_t, uint32_t code, uint32_t value) {
  // Tracking 7, a change of object 12 with code 3 and value 1 logs "GameView 7 ObjectChanged 12 3
  // 1"; the type is left out.
  GS_LogSeamCall("GameView " + std::to_string(mTrackID) + " ObjectChanged " + std::to_string(id) + " " +
                 std::to_string(code) + " " + std::to_string(value));
}
