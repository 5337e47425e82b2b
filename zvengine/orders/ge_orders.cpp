/*
 * Gives four mutable program-wide integers their starting values; nothing else.
 */
#include "ge_orders.h"

int32_t gCollisionDelay = 1000;
int32_t gExpandCount = 4;
int32_t gParabolaGravity = 8;
int32_t gParabolaAngle = 60;
