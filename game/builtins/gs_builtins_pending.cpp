// Stand-ins for the game built-ins not yet built: each raises a line -1
// script error naming itself, so scripts calling one stop cleanly. A
// built-in's line goes when its real definition lands.
#include "gs_builtins.h"
#include "projectfunctions.h"

#define GS_PENDING_BUILTIN(name)                                     \
  void name(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { \
    GE_RaiseLine1("%s() is not available", #name);                  \
  }

GS_PENDING_BUILTIN(DisableUnitType)
GS_PENDING_BUILTIN(EnableUnitType)
