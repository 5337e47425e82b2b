#include "gs_shellservices.h"

// Asked by the draw pass every frame: not logged.
int32_t gConstructUnitBlocked = 0;
int32_t GetConstructUnitBlocked() { return gConstructUnitBlocked; }
