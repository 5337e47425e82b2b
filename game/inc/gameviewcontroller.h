#pragma once
// The game views as the game objects see them: which unit the main view
// follows, the switch that lets message flags take the main view, and what
// a saved game keeps of the two views. For now a stand-in: views 0 and 1
// (1 the main view) whose tracked unit, engine view and tracking state
// tests set and read, and SetTrack logged to the seam log (gs_seamlog.h).
// The stand-in owns neither engine view. Game thread only.

#include <cstdint>

class GenUnit;
class IsoGameView;

enum GAMEVIEW_CHOICE : int32_t {
  GAMEVIEW_MAIN = 1,
};

// When set, a new message flag draws the main view to itself.
extern bool gfZoomMessageFlags;

class GSGameView {
 public:
  // Fills the eleven references with the view's tracking state, in the
  // order a saved game stores them.
  void SerializeTracking(uint32_t& trackID, uint32_t& trackType, int32_t& trackOffset, bool& tracking,
                         uint32_t& value5, uint32_t& value6, uint32_t& value7, uint32_t& id8, uint32_t& id9,
                         uint32_t& id10, uint32_t& id11);

  // The followed unit's identifier; 0 or "none" when it follows nothing.
  uint32_t mTrackID = 0;
  // The engine view it shows; null while it has none.
  IsoGameView* mpEngineView = nullptr;

  // An object-change notice (see GameController::ObjectChanged). The
  // stand-in logs "GameView <mTrackID> ObjectChanged <id> <code> <value>".
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value);

  // ---- stand-in state: what SerializeTracking gives after mTrackID.
  uint32_t mTrackType = 0;
  int32_t mTrackOffset = 0;
  bool mTracking = false;
  uint32_t mTrackValues[3] = {};
  uint32_t mTrackIDs[4] = {};
};

class GameviewController {
 public:
  // View 0 or 1 (the main view); null for any other identifier.
  GSGameView* FindID(int32_t id);
  // Makes the chosen view follow the unit. Logs "SetTrack <id>".
  void SetTrack(GenUnit* unit, GAMEVIEW_CHOICE which);
  // The views from the first to the last; the stand-in has view 0, then the
  // main view.
  int32_t GetViewCount() const { return 2; }
  GSGameView* GetView(int32_t index) { return index == 0 ? &mSecondView : index == 1 ? &mMainView : nullptr; }

  // ---- stand-in state
  GSGameView mMainView;
  GSGameView mSecondView;  // view 0
};

// Null while no game views exist.
extern GameviewController* gGameviewControllerInstance;
