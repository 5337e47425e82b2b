#pragma once
// What recruiting costs, as the game's commands reckon it. Game logic
// thread only.

#include <cstdint>

// The recruit cost of a mobile type (its vehicle description's cost, 0 for
// a description of another kind) into *cost; false, with *cost 0, for a
// type the unit-type list lacks.
bool FigureCost(uint32_t type, int32_t* cost);
