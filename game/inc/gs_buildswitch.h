#pragma once
// The game-wide building switches, cleared at every game start. Game thread
// only.

// Set by a game command: every building type may be built and upgraded.
extern bool sgAllBuildingsBuildable;
// Read by the building rules as if every building existed; nothing in the
// game sets it.
extern bool sgFakeAllBuildingsExistance;
