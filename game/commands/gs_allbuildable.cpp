/*
 * Defines one global flag, which is false at program start.
 */
#include "gs_upgradeservices.h"

bool sgAllBuildingsBuildable = false;
