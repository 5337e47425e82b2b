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

// The level scripts act on as the game's level; without one raises
// "<builtin>() found no game level".
class GS_Level;
GS_Level* GS_ScriptGameLevel(const char* builtin);
