#pragma once
// What the game objects ask of the game interface. Stand-ins for now that
// log their calls to the seam log. Game thread only.

#include <cstdint>

class GenUnit;

// The gold a reward panel adds to or takes off a flag's reward at a time;
// 1 until the game's scripts set it.
extern int32_t gRewardDelta;

// Marks the unit's line in the message bar for redrawing.
void InvalidateUnitMessageBar(GenUnit* unit);
