#pragma once
// Names by number for the unit kinds whose description asks for them
// (mobile units and buildings): in-game string 184 filled with a long name
// and how many of the unit's count type its player has made or received.
// Game logic thread only.

#include "zvstring.h"

class GSUnit;

// Sets the unit's override name. The number is at least 1: free spawns
// (monsters, the generator's map objects) are never counted, yet the first
// of them is number 1. A unit whose player has no player object has no
// statistics to count from and keeps its name as it is.
void GS_NameUnitByNumber(GSUnit* unit, const ZVString& longName);
