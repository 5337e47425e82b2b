// Stand-in until the dialog views' message-bar tooltip lands: no tooltip.
#include "messagebarttip.h"

int32_t MessageBarTTipProc(ZVTTipProcEntry*, int32_t, int32_t, int32_t, intptr_t, intptr_t, intptr_t) { return 0; }
