// Stand-ins for the engine built-ins not yet built, so every branch links:
// each raises a line -1 script error naming itself. A built-in's line goes
// when its real definition lands.
#include "projectfunctions.h"

#define GE_PENDING_BUILTIN(name)                                                     \
  void name(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {                 \
    GE_RaiseLine1("%s() is not available", #name);                                  \
  }

// agents, threads, lists
GE_PENDING_BUILTIN(RetrieveAgent)
GE_PENDING_BUILTIN(CreateAgent)
GE_PENDING_BUILTIN(DeleteAgent)
GE_PENDING_BUILTIN(NullAgent)
GE_PENDING_BUILTIN(AgentNumber)
GE_PENDING_BUILTIN(Parent)
GE_PENDING_BUILTIN(GetContainerAgent)
GE_PENDING_BUILTIN(IsValidGamePiece)
GE_PENDING_BUILTIN(DeleteGamePiece)
GE_PENDING_BUILTIN(HasAttribute)
GE_PENDING_BUILTIN(ValidFunction)
GE_PENDING_BUILTIN(LookupFunction)
GE_PENDING_BUILTIN(NewThread)
GE_PENDING_BUILTIN(RunThread)
GE_PENDING_BUILTIN(RunThreadOnce)
GE_PENDING_BUILTIN(SetThreadInterval)
GE_PENDING_BUILTIN(SuspendThread)
GE_PENDING_BUILTIN(ResumeThread)
GE_PENDING_BUILTIN(KillThread)
GE_PENDING_BUILTIN(IsRunning)
GE_PENDING_BUILTIN(Halt)
GE_PENDING_BUILTIN(ListMember)
GE_PENDING_BUILTIN(RemoveListMember)
GE_PENDING_BUILTIN(ListSize)
GE_PENDING_BUILTIN(ClearList)
GE_PENDING_BUILTIN(AddLists)
GE_PENDING_BUILTIN(Concatenate)
GE_PENDING_BUILTIN(GetBuildingContents)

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
