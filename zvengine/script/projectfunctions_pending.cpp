// Stand-ins for the engine built-ins not yet built, so every branch links:
// each raises a line -1 script error naming itself. A built-in's line goes
// when its real definition lands.
#include "projectfunctions.h"

#define GE_PENDING_BUILTIN(name)                                                     \
  void name(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {                 \
    GE_RaiseLine1("%s() is not available", #name);                                  \
  }

// movement, paths, random numbers, coordinates, board
GE_PENDING_BUILTIN(Move)
GE_PENDING_BUILTIN(StopMoving)
GE_PENDING_BUILTIN(IsMoving)
GE_PENDING_BUILTIN(IsAdjacent)
GE_PENDING_BUILTIN(PathCost)
GE_PENDING_BUILTIN(GetNextWayPoint)
GE_PENDING_BUILTIN(HasWayPoints)
GE_PENDING_BUILTIN(IsEnteringBuilding)
GE_PENDING_BUILTIN(RandomNumber)
GE_PENDING_BUILTIN(RandomCoord)
GE_PENDING_BUILTIN(MakeCoord)
GE_PENDING_BUILTIN(LocationOf)
GE_PENDING_BUILTIN(DistanceBetweenAgents)
GE_PENDING_BUILTIN(DistanceBetweenCoords)
GE_PENDING_BUILTIN(Sqrt)
GE_PENDING_BUILTIN(GetNearestHiddenCoord)
GE_PENDING_BUILTIN(GetBoardExtents)
GE_PENDING_BUILTIN(GetX)
GE_PENDING_BUILTIN(GetY)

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
