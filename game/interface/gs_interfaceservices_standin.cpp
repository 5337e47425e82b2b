#include "gs_interfaceservices.h"
#include "gs_seamlog.h"

int32_t gRewardDelta = 100;

void InvalidateUnitMessageBar(GenUnit*) { GS_LogSeamCall("InvalidateUnitMessageBar"); }
