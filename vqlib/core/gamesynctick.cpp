/*
 * Defines the shared global tick counter, which starts at zero.
 */
#include "gamesynctick.h"

uint32_t gGameSyncTick = 0;
