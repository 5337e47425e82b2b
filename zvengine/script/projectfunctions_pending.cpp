// Stand-ins for the engine built-ins not yet built, so every branch links:
// each raises a line -1 script error naming itself. A built-in's line goes
// when its real definition lands.
#include "projectfunctions.h"

#define GE_PENDING_BUILTIN(name)                                                     \
  void name(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {                 \
    GE_RaiseLine1("%s() is not available", #name);                                  \
  }

// effectors, missiles, actions, sound, music, fades, debugging
GE_PENDING_BUILTIN(CreateEffector)
GE_PENDING_BUILTIN(DeleteEffector)
GE_PENDING_BUILTIN(CheckEffector)
GE_PENDING_BUILTIN(SetEffectorDirection)
GE_PENDING_BUILTIN(DeleteAllEffectors)
GE_PENDING_BUILTIN(CreateMissile)
GE_PENDING_BUILTIN(PerformAction)
GE_PENDING_BUILTIN(PlaySound)
GE_PENDING_BUILTIN(PlayMusic)
GE_PENDING_BUILTIN(LastMusicTrack)
GE_PENDING_BUILTIN(SetMusicStoppedCallback)
GE_PENDING_BUILTIN(ShowMinimap)
GE_PENDING_BUILTIN(FadeIn)
GE_PENDING_BUILTIN(FadeOut)
GE_PENDING_BUILTIN(DebugOut)
GE_PENDING_BUILTIN(LogOn)
GE_PENDING_BUILTIN(LogOff)
GE_PENDING_BUILTIN(NoDebugMessages)
