// Stand-in until the built-in library lands: no built-in exists yet, so
// there is nothing to register; the call is logged (GS_SeamCallLog) so the
// release switch's order can be checked.
#include "gs_gplsetup.h"

#include "gs_seamlog.h"

void SetupGpl() { GS_LogSeamCall("SetupGpl"); }
