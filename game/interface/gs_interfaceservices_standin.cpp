#include "gs_interfaceservices.h"
#include "gs_seamlog.h"

int32_t gRewardDelta = 1;
int32_t gAttackReward = 0;
int32_t gExploreReward = 0;

void InvalidateUnitMessageBar(GenUnit*) { GS_LogSeamCall("InvalidateUnitMessageBar"); }

// Asked every frame by the draw pass: not logged.
int32_t gMainFrameDisplayFlags = 0;
int32_t MainFrame_GetDisplayFlags() { return gMainFrameDisplayFlags; }
