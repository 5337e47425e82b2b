#pragma once
// The game's unit drawing. Game thread only.

#include <cstdint>

class GenUnit;

// Chooses and shows a building's display set; force redoes an unchanged
// one. Answers 0. Does nothing yet but log its call to the seam log.
int32_t Bldg_UpdateImage(GenUnit* unit, bool force);
