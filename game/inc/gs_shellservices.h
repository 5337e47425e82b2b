#pragma once
// What the game objects ask of the game shell beyond the game controller.
// Stand-ins for now. Game thread only.

#include <cstdint>

// Not 0 while the building being placed may not be placed where it is.
// The stand-in answers gConstructUnitBlocked.
int32_t GetConstructUnitBlocked();
extern int32_t gConstructUnitBlocked;
