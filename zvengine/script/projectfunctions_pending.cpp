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
