/*
 * Defines four shared globals that start out null or zero.
 */
#include "ge_playdata.h"

ZVOffport* gPlayOffport = nullptr;
int32_t gPlayWidth = 0;
int32_t gPlayHeight = 0;
ZVImage* gpMainArrowCursorImg = nullptr;
