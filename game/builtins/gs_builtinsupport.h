#pragma once
// Reading helpers the game built-ins share, on top of the engine's reading
// layer (projectfunctions.h). Script values are outside data: a value the
// game cannot use raises a line -1 script error, never a stop.

#include <cstdint>

#include "projectfunctions.h"

// The player number in cell index; outside 0-7 raises
// "<builtin>() was given player number <n>, outside 0-7".
int32_t GS_ArgPlayer(GTMArgumentReference& cells, int32_t index, const char* builtin);
// The same check for a number that came from elsewhere (a unit's player,
// a team), named by what it is ("player", "team").
int32_t GS_CheckPlayerRange(int32_t value, const char* what, const char* builtin);

class GSUnit;
class GS_Level;
// The game unit of the agent in cell index; a reference without one raises
// "<builtin>() was given an agent without a unit" (line -1).
GSUnit* GS_ArgGSUnit(GTMArgumentReference& cells, int32_t index, const char* builtin);
// The level being played (GS_ServerLevel) as a game level; without one raises
// "<builtin>() found no game level" (line -1).
GS_Level* GS_ScriptGameLevel(const char* builtin);
