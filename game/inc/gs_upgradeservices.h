#pragma once
// What the upgrade check asks of the interface: the price of an upgrade.
// Game logic thread only.

#include <cstdint>

class GenUnit;

// The gold an upgrade of the building costs the local player: the price
// of the type it becomes, without the repeat charge. A building whose
// description names no next stage is a fatal internal check (the upgrade
// check asks only after finding one). The building panels define it.
void GetUpgradeCost(GenUnit* building, int32_t* cost);
