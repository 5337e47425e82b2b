#pragma once
// What recruiting costs, as the game's commands reckon it. The building
// price rule is FigureCost(player, type, ...) of gs_commands.h. Game logic
// thread only.

#include <cstdint>

#include "zvfixedlp.h"

// The discount rate of a finished blacksmith ["0.05"] and the share of a
// building's price given back when it is torn down ["0.125"]; the INI keys
// "GameValue1" and "GameValue2" set them.
extern zvFixed blacksmithBonus;
extern zvFixed buildingRefund;

// The recruit cost of a mobile type (the cost of a subtype 3 description's
// game part, 0 for any other subtype) into *cost; false, with *cost 0, for
// a type the unit-type list lacks.
bool FigureCost(uint32_t type, int32_t* cost);

// The repeat multipliers of levels whose goal is 3 are read from the script
// constants once per run; this forgets them, so the next price reads them
// again (tests, a new set of compiled scripts).
void GS_ResetBuildingCostMultipliers();
