// The path finder's singleton.

#include "ge_pathfinder.h"

#include "ge_singleton.h"

namespace {
GE_PathFinder* sgPathFinder = nullptr;
}

GE_PathFinder* GE_PathFinder::Instance() { return MadeOnFirstUse(sgPathFinder); }

void GE_PathFinder::SetInstance(GE_PathFinder* finder) { Replace(sgPathFinder, finder); }
