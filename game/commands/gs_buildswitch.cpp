/*
 * Defines two global flags, which are both false at program start.
 */
#include "gs_buildswitch.h"

bool sgAllBuildingsBuildable = false;
bool sgFakeAllBuildingsExistance = false;
