#pragma once
// GameviewController: owns the three game views of the main frame (0 the
// main isometric view, 1 the mini view, 2 the mini-map) and is the one
// place through which the game reaches them: find a view, centre or track,
// scroll, poll the views once per interface pass, set the cursor mode of
// the isometric views. The main frame's controller makes it when the main
// frame opens; the interface controller deletes it. Game thread only.

#include <cstdint>

#include "gs_gameview.h"
#include "zvpoint.h"

class GE_RuntimeData;
class GenUnit;
class GameView;
class GameViewMasterList;
class IsoGameView;
class URectList;
class ZVOffport;

// When set, a new message flag draws the mini view to itself, and a view
// whose unit is deleted goes to the nearest message flag.
extern bool gfZoomMessageFlags;

class GameviewController {
 public:
  enum GAMEVIEW_CHOICE : int32_t { GAMEVIEW_MAIN = 0, GAMEVIEW_MINI = 1 };

  explicit GameviewController(GE_RuntimeData* runtimeData);
  // Deletes every view; an engine view takes its wrapper with it.
  virtual ~GameviewController();
  GameviewController(const GameviewController&) = delete;
  GameviewController& operator=(const GameviewController&) = delete;

  void Attach(GSGameView* view);
  GSGameView* GetActive();
  GSGameView* First();
  GSGameView* Next(GSGameView* view);
  GSGameView* FindID(uint32_t viewID);

  void Center(ZVPoint point, GAMEVIEW_CHOICE which);
  void Center(GenUnit* unit, GAMEVIEW_CHOICE which);
  void SetTrack(GenUnit* unit, GAMEVIEW_CHOICE which);
  void SetScrollAmount(int32_t dx, int32_t dy, GAMEVIEW_CHOICE which);
  // Nonzero while a view's cursor mode holds the mouse.
  int32_t Poll();
  // The mode of views 0 and 1 and the cursor's cost. Entering any mode but
  // "Drag" or "Move" cancels a placement under way; those two keep the
  // ghost a placement start made for them.
  void SetRegularViewsCursorType(uint32_t cursorType, int32_t cost);
  void Update(ZVOffport* port, URectList* list);

 private:
  // The runtime data's view list while that runtime data is the current
  // one; null once it is gone.
  GameViewMasterList* Views() const;
  GameView* FindEngineView(GAMEVIEW_CHOICE which) const;

  GE_RuntimeData* mpRuntimeData;
  GameViewMasterList* mpViewList;
};

// The listener radius of the main view, from its width and scale.
void SetMainGameViewSoundRadius(IsoGameView* view);

// Null while no game views exist.
extern GameviewController* gGameviewControllerInstance;
