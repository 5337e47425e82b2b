#pragma once
// What the game objects ask of the game shell beyond the game controller.
// Game thread only.

#include <cstdint>

// Not 0 while the building being placed may not be placed where it is:
// sgConstructBlockedReason is not 0.
int32_t GetConstructUnitBlocked();
// The refusal code of the last site test of a placement (0: accepted);
// kept between placements.
extern int32_t sgConstructBlockedReason;
