#include "gs_interfaceservices.h"
#include "gs_seamlog.h"

int32_t gRewardDelta = 1;

void InvalidateUnitMessageBar(GenUnit*) { GS_LogSeamCall("InvalidateUnitMessageBar"); }
