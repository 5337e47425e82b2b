/*
 * Defines the process-wide play settings with their starting values; the two object pointers start
 * out null.
 */
#include "ge_playdata.h"

ZVOffport* gPlayOffport = nullptr;
int32_t gPlayWidth = 640;
int32_t gPlayHeight = 480;
int32_t gPlayDepth = 16;
int32_t gPlayOffAllocType = 2;
int32_t gPlayDisplayIntro = 1;
int32_t gPlayDebug_ExternalLogging = 0;
int32_t gScrollSpeedLow = 32;
int32_t gScrollSpeedHigh = 64;
ZVImage* gpMainArrowCursorImg = nullptr;
