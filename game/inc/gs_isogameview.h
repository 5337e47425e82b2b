#pragma once
// GSIsoGameView: the game's isometric view (the main view 0 and the mini
// view 1). It adds to the engine view the game's bookkeeping when the
// followed unit changes, the rules that keep a followed unit in sight, the
// sound listener that moves with the main view and a redraw of the message
// text after scrolling. Made and owned by its GSGameView wrapper. Game
// thread only.

#include <cstdint>

#include "isogameview.h"

class GSIsoGameView : public IsoGameView {
 public:
  GSIsoGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug);
  // Deletes the wrapper too, when it still exists.
  ~GSIsoGameView() override;

  ZVLRect Get2DWorldRect() override;
  using IsoGameView::ForceViewPos;
  void ForceViewPos(int32_t x, int32_t y) override;
  void UpdateTrack() override;
  void SetTrack(uint32_t unitID) override;
  void ScrollNotify() override;
};

// The INI's "SoundViewRadius": the listener radius per 32 view pixels.
extern float gfSoundViewRadius;
// The listener radius of a main view of that width in pixels and scale:
// (width / 32) times gfSoundViewRadius, plus 1.0 on the latter at scale 0.5.
float GSMainViewSoundRadius(int32_t width, float scale);
