#pragma once
// What the upgrade check asks of its neighbours: the game-wide switch
// that a game command sets, and the interface's price of an upgrade.
// Game logic thread only.

#include <cstdint>

class GenUnit;

// Every building type may be built and upgraded, whatever the level
// disables. Off until a game command sets it.
extern bool sgAllBuildingsBuildable;

// The gold an upgrade of the building costs. A stand-in until the
// interface lands: it logs its call and answers gUpgradeCostStandin.
void GetUpgradeCost(GenUnit* building, int32_t* cost);
extern int32_t gUpgradeCostStandin;
