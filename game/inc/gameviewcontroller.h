#pragma once
// The game views as the game objects see them: which unit the main view
// follows, and the switch that lets message flags take the main view. For
// now a stand-in: one main view whose tracked unit tests read, and calls
// logged to the seam log (gs_seamlog.h). Game thread only.

#include <cstdint>

class GenUnit;

enum GAMEVIEW_CHOICE : int32_t {
  GAMEVIEW_MAIN = 1,
};

// When set, a new message flag draws the main view to itself.
extern bool gfZoomMessageFlags;

class GSGameView {
 public:
  // The followed unit's identifier; 0 or "none" when it follows nothing.
  uint32_t mTrackID = 0;
};

class GameviewController {
 public:
  // The view with the identifier, or null.
  GSGameView* FindID(int32_t id);
  // Makes the chosen view follow the unit. Logs "SetTrack <id>".
  void SetTrack(GenUnit* unit, GAMEVIEW_CHOICE which);

  // ---- stand-in state
  GSGameView mMainView;
};

// Null while no game views exist.
extern GameviewController* gGameviewControllerInstance;
