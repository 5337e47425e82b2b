#pragma once
// What the upgrade check asks of the interface: the price of an upgrade.
// Game logic thread only.

#include <cstdint>

class GenUnit;

// The gold an upgrade of the building costs. A stand-in until the
// interface lands: it logs its call and answers gUpgradeCostStandin.
void GetUpgradeCost(GenUnit* building, int32_t* cost);
extern int32_t gUpgradeCostStandin;
