#include "gs_buildswitch.h"

bool sgAllBuildingsBuildable = false;
