#pragma once
// What the frame loop (GameController::TacticalLoop) keeps besides the game
// controller's own fields: the frame-rate figures the main frame shows and
// the autosave rule. Game thread only.

#include <cstdint>

// Frames and milliseconds of the current measuring interval; once the
// interval passes a second, gFPSDisplay becomes its frame rate and both
// start again at 0. gTotalTime (all frames' ms) sits with the message
// manager's statistics.
extern uint32_t gFPSFrameCount;
extern uint32_t gFPSIntervalTime;
extern float gFPSDisplay;

// Whether the frame with this frame counter autosaves when autosaving every
// framesPerAutosave frames: frames 1, 1 + n, 1 + 2n and so on; frame 0 never
// (the game has not run yet), and never when n is 0 or below.
bool GS_IsAutosaveFrame(int32_t frame, int32_t framesPerAutosave);
