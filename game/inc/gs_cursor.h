#pragma once
// GS_Cursor: the game's mouse cursor, installed as the engine cursor. It
// keeps the current cursor mode (a template), shows the mode's art and, for
// modes that cost gold, the price as the cursor's text; remembers the game
// view that polled it last, the unit under the pointer and a target unit;
// and works out how far the views scroll at a screen edge or while the
// middle button drags. Game thread only.

#include <cstdint>

#include "ge_cursor.h"
#include "zvrect.h"

class GE_Level;
class GameView;
class GenUnit;
class GSGameView;
class ZVOffport;

// One cursor mode; the show-cost flag is the engine template's switch
// value. Procedures take the engine cursor and cast it to GS_Cursor.
struct GS_CursorTemplate : GE_CursorTemplate {
  GS_CursorTemplate(uint32_t id, int32_t art, bool showCost, GE_CursorStateProc state, GE_CursorActionProc action,
                    GE_CursorCleanupProc cleanup, GE_CursorSetupProc setup);
  bool ShowsCost() const { return switchValue; }
};

// Registers the game's cursor modes, in table order.
void AddGSCursorTemplates();

// The edge scroll's pace: one step (gScrollSpeedCurrent pixels) for every
// 50 ms at an edge, the game's default frame time, whatever the rate of the
// interface passes that ask. A longer gap between two asks (a pass a
// dialog took, a slow frame, a pause) counts as kGSEdgeScrollLongestGapMs,
// so the view never jumps.
constexpr uint32_t kGSEdgeScrollStepMs = 50;
constexpr uint32_t kGSEdgeScrollLongestGapMs = 100;

// Pixels the main views scroll at a screen edge for every
// kGSEdgeScrollStepMs the pointer stays there (the options menu picks the
// engine's low or high speed).
extern int32_t gScrollSpeedCurrent;
// Nonzero ("-edgescroll"): the pointer scrolls however far outside the
// screen it is, unless Shift is held.
extern int32_t gSpecialWindowScrolling;

class GS_Cursor : public GE_Cursor {
 public:
  // The game cursor: made on first use, installed as the engine cursor,
  // its templates added and "Sele" entered.
  static GS_Cursor* Instance();

  GS_Cursor();
  ~GS_Cursor() override;

  void SetArrow() override;
  void SetArt(int32_t art, int32_t state) override;
  // Enters the mode keeping the cost its caller set. A template whose own
  // id is "NONE" is an internal error; an id never registered is logged and
  // changes nothing, as in the engine cursor.
  void SetToTemplate(uint32_t id, bool force) override;

  // The view becomes the cursor's game view (when given); the state check
  // and the action run; the action's answer.
  bool Poll(GSGameView* view);

  int32_t GetCost() const { return mCost; }
  void SetCost(int32_t cost);
  bool GetShowText() const { return mShowCost; }
  void SetShowText(bool show);
  GSGameView* GetGameView() const { return mpGameView; }
  GenUnit* GetOverUnit() const { return mpOverUnit; }
  void SetOverUnit(GenUnit* unit) { mpOverUnit = unit; }
  int32_t GetTargetUnitID() const { return mTargetUnitID; }
  void SetTargetUnitID(int32_t id) { mTargetUnitID = id; }

  static bool IsSpellCursor(uint32_t id);
  bool IsSpellCursor() { return IsSpellCursor(GetCurrentTemplateID()); }

  void ForcedCancelCurrent(GE_Level* level);
  void ClearCleanup();

  // How far the main views scroll in this pass: the edge step scaled by
  // the time since the previous ask, or the middle button's drag.
  void GetGameViewScrollAmount(int32_t& dx, int32_t& dy);
  // The bare edge step for a rectangle, not scaled by time.
  void GetRectScrollAmount(const ZVLRect& rect, int32_t& dx, int32_t& dy);

 private:
  int32_t mCost = 0;
  GSGameView* mpGameView = nullptr;
  int32_t mTargetUnitID = 0;
  bool mShowCost = false;
  GenUnit* mpOverUnit = nullptr;
};

// Building placement: cancel any placement or camp move on the level (true
// when the cursor was in "Drag" or "Move"), and draw the placement ghost
// into a view (the master list's user draw function).
bool CancelConstructDrag(GE_Level* level);
void DrawConstructUnit(GE_Level* level, GameView* view, ZVOffport* port);
