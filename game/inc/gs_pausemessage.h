#pragma once
// The pause protocol's sender. A pause begins on the same frame on every
// machine: the begin-pause command is lock-stepped. Every other action is
// sent frameless; while the game is paused the manager takes the pausing
// player's frameless bundle out of its queue and runs it at once
// (GSMessageManager::PollForEndPause), which is how a pause ends.
// Game thread only.

#include <cstdint>

#include "pausegamemessage.h"
#include "zvstring.h"

class GE_Level;

// The game speed an end-pause command carries, in milliseconds per frame.
extern int32_t gGameSpeedNew;

// Sends the pause command of the player (the manager's GetLocalID) with the
// current game speed and autosave interval.
void SendPauseGame(GE_Level* level, PAUSEGAME_ACTION action, uint32_t player, ZVString text, uint32_t flags);
