#pragma once
// The game-wide switch that a game command sets: every building type may
// be built and upgraded. Game thread only.

extern bool sgAllBuildingsBuildable;
