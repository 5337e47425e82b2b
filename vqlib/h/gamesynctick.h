#pragma once
// gGameSyncTick: the synchronised game tick, in milliseconds. The game
// controller advances it by 50 per game frame while the game plays, so it is
// the same on every machine of a lock-step game and stands still while the
// game is paused. Everything that must move in step on every machine (the
// motion tracker, unit particles, script agents) reads this clock, never the
// millisecond clock.
//
// Unsigned and wrapping after 2^32 ms: readers take differences unsigned.
// 0 when the program starts. Tests set it directly. Game thread only.

#include <cstdint>

extern uint32_t gGameSyncTick;
