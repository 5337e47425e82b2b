#pragma once
// The engine's script built-ins (68 names) and the one reading layer every
// built-in, engine or game, reads its cells through.
//
// Calling convention: cell 0 is the result, holding a cleared value of the
// name's registered type; cells 1 and up are the script's arguments. The
// machine and tape pointers are null for every built-in and never used.
//
// Misuse policy, kept here once: a cell the script did not pass reads as
// null through GE_ArgOrNull where "absent" has a meaning; every other read
// of a missing cell, a reference without unit where a unit is needed, and
// a description not found raise a line -1 script error naming the
// built-in. Script coordinates are outside data: a built-in tests them with
// GE_CoordOnMap before any per-cell map access.
//
// The game's logic thread only.

#include <cstdint>

#include "gplscript.h"
#include "gpltype.h"
#include "zvfixedlp.h"
#include "zvstring.h"

class GE_Level;
class GenUnit;
class GplAgentRef;
class GplFunction;
struct GplCoordPair;

// ---- registration

// Enters the 68 engine names, in order, into the runtime's registry.
void RegisterEngineFunctions();

// ---- the reading layer

// Number of script arguments (cells minus the result cell).
int32_t GE_ArgCount(const GTMArgumentReference& cells);
// The value of cell index (1 and up), or null when the script did not
// pass it (or the cell holds no value).
GplType* GE_ArgOrNull(GTMArgumentReference& cells, int32_t index);
// The value of cell index; a missing one raises "<builtin>() was called
// with too few arguments" (line -1).
GplType& GE_Arg(GTMArgumentReference& cells, int32_t index, const char* builtin);

// Typed reads of a required cell, through the value's accessors, so a
// value of the wrong kind raises the runtime's conversion error.
int32_t GE_ArgInt(GTMArgumentReference& cells, int32_t index, const char* builtin);  // integer or float
int32_t GE_ArgIntOnly(GTMArgumentReference& cells, int32_t index, const char* builtin);
zvFixedLP GE_ArgFloat(GTMArgumentReference& cells, int32_t index, const char* builtin);  // float or integer
bool GE_ArgBool(GTMArgumentReference& cells, int32_t index, const char* builtin);
ZVString GE_ArgString(GTMArgumentReference& cells, int32_t index, const char* builtin);
GplCoordPair& GE_ArgCoord(GTMArgumentReference& cells, int32_t index, const char* builtin);
GplValueList& GE_ArgList(GTMArgumentReference& cells, int32_t index, const char* builtin);
GplFunction& GE_ArgFunction(GTMArgumentReference& cells, int32_t index, const char* builtin);
GplAgentRef& GE_ArgAgent(GTMArgumentReference& cells, int32_t index, const char* builtin);

// The unit of the agent in cell index, or null (reference not valid,
// agent without unit).
GenUnit* GE_ArgUnitOrNull(GTMArgumentReference& cells, int32_t index, const char* builtin);
// The unit of the agent in cell index; without one raises the line -1
// error with the given message, which names the built-in (e.g.
// "StopMoving() tried to stop a non-existent game-object").
GenUnit* GE_ArgUnit(GTMArgumentReference& cells, int32_t index, const char* builtin, const char* message);

// Raises a line -1 script error, empty source.
[[noreturn]] void GE_RaiseLine1(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whole-text keyword match without regard to case (a-z as A-Z only).
bool GE_KeywordIs(const ZVString& text, const char* keyword);

// ---- results

GplType& GE_Result(GTMArgumentReference& cells);
void GE_SetResultInt(GTMArgumentReference& cells, int32_t value);
void GE_SetResultFloat(GTMArgumentReference& cells, zvFixedLP value);
void GE_SetResultBool(GTMArgumentReference& cells, bool value);
void GE_SetResultCoord(GTMArgumentReference& cells, int32_t x, int32_t y);
void GE_SetResultAgent(GTMArgumentReference& cells, int32_t agentID);
// Gives cell 0's value back to the free store and puts a fresh one of the
// type there (a result of another type than the registered one).
GplType& GE_ReplaceResult(GTMArgumentReference& cells, GplTypeID type);
// Appends a fresh copy of the source to the list (later changes of the
// source do not show).
void GE_AppendCopy(GplValueList& list, const GplType& source);

// ---- places

// The level scripts act on: the run-time data's server level, or the one
// given to GE_GplHost::SetServerLevel. Null when none.
GE_Level* GE_ScriptLevel();
// True when the world coordinate lies on the script level's map (false
// without a level or map).
bool GE_CoordOnMap(int32_t x, int32_t y);
// The script level's map size in world units, (0, 0) without a map.
struct ZVPoint;
ZVPoint ComputeBoardExtents();

// ---- the engine built-ins, in registration order

void Move(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void StopMoving(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IsMoving(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IsAdjacent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RandomNumber(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RandomCoord(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RetrieveAgent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DebugOut(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void LocationOf(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void MakeCoord(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DistanceBetweenAgents(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DistanceBetweenCoords(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ListMember(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RemoveListMember(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ListSize(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CreateAgent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void NewThread(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RunThread(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RunThreadOnce(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetThreadInterval(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SuspendThread(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ResumeThread(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void KillThread(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ClearList(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ValidFunction(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DeleteGamePiece(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DeleteAgent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void NullAgent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IsValidGamePiece(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void LogOn(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void LogOff(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void PathCost(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetNearestHiddenCoord(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IsRunning(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void Halt(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void PerformAction(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void FadeIn(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void FadeOut(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetBoardExtents(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetX(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetY(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
// "Breakpoint": the runtime's Breakpoint (gplbreakpoint.h).
void HasAttribute(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void AgentNumber(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void Parent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
// "NullFunction" and the empty name: the runtime's NullFunction (gplscript.h).
void NoDebugMessages(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CreateEffector(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DeleteEffector(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CheckEffector(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetContainerAgent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CreateMissile(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IsEnteringBuilding(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void AddLists(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetNextWayPoint(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void HasWayPoints(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ShowMinimap(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void PlaySound(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void PlayMusic(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void LastMusicTrack(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetMusicStoppedCallback(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void Concatenate(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void Sqrt(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void LookupFunction(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetEffectorDirection(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DeleteAllEffectors(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetBuildingContents(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);

// PerformAction's worker, shared with the spell built-ins: the actor's unit
// takes the named action toward the target agent's unit, or toward the
// point when one is given; the actor agent waits until the action ends.
class GplAgent;
struct ZVPoint;
void DoPerformAction(GplAgent* actor, const ZVString& name, GplAgent* target, const ZVPoint* point);
