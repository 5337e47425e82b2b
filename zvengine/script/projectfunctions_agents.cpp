// The engine built-ins on script agents, the units behind them and the
// script threads (function values): finding, making and deleting agents,
// walking a unit's parent and content links, starting, timing, suspending
// and stopping threads, and halting every script.
//
// Every argument is read through the reading layer (projectfunctions.h),
// which raises the line -1 error naming the built-in for a missing cell or
// a reference without unit. The game's logic thread only.
#include <cstdint>

#include "gamesynctick.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "gplagent.h"
#include "gplagentref.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplexception.h"
#include "gplfunction_type.h"
#include "gplparameters.h"
#include "gplscript.h"
#include "gpltype.h"
#include "obj_container.h"
#include "projectfunctions.h"

namespace {

// Unit containers read here: the units inside a building, and the mutual
// link to a unit's parents.
constexpr uint32_t kContentsContainer = 2;
constexpr uint32_t kParentsContainer = 101;

// The three ways of starting a thread differ only in the mode they set and
// in what a running thread keeps.
enum class ThreadStart { kRepeat, kOnce, kOnceUnlessRunning };

void StartThread(GTMArgumentReference& cells, const char* name, ThreadStart how) {
  GplFunction& thread = GE_ArgFunction(cells, 1, name);
  const int32_t interval = GE_ArgIntOnly(cells, 2, name);
  const bool running = thread.IsRunning();
  if (!running) {
    // The thread runs with a copy of the call's result cell and of the
    // further arguments: copy every cell, then drop the function value and
    // the interval.
    GplParameters& parameters = thread.AccessParameters();
    parameters.AccessArgumentValues().Assign(cells);
    parameters.AccessArgumentCells().Assign(parameters.AccessArgumentValues());
    parameters.EraseArgument(1);
    parameters.EraseArgument(1);
  }
  GplTimer& timer = thread.AccessTimer();
  timer.interval = static_cast<uint32_t>(interval);
  timer.lastRunTick = gGameSyncTick;
  if (how == ThreadStart::kOnceUnlessRunning && running) return;
  // The suspended bit stays as it was.
  const int32_t mode = how == ThreadStart::kRepeat ? 2 : 1;
  timer.runMode = (timer.runMode & GplTimer::kSuspended) | mode;
}

}  // namespace

// ---- agents and units

void RetrieveAgent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString name = GE_ArgString(cells, 1, "RetrieveAgent");
  const GplAgent* agent = GetGplAI_Imp()->LookupAgent(name);
  GE_SetResultAgent(cells, agent ? agent->GetID() : GplAgentRef::kNullAgentID);
}

void CreateAgent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString dataSet = GE_ArgString(cells, 1, "CreateAgent");
  // No name: the null value, or no cell at all.
  const GplType* nameValue = GE_ArgOrNull(cells, 2);
  const ZVString agentName =
      nameValue == nullptr || nameValue->isA() == NULLTYPE ? ZVString() : nameValue->asSTRINGVAL();
  // The result stays the null reference even when an agent is made:
  // compiled scripts rely on it.
  if (GetGplAI_Imp()->MakeAgent(dataSet, agentName) == nullptr)
    GE_RaiseLine1("CreateAgent() was not able to create agent of type %s", GplUtf8(dataSet).c_str());
}

void DeleteAgent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const GplAgentRef& ref = GE_ArgAgent(cells, 1, "DeleteAgent");
  GenUnit* unit = GE_ArgUnit(cells, 1, "DeleteAgent", "DeleteAgent() tried to delete the agent of a non-existent game-object");
  const int32_t agentID = ref.GetID();
  GetGplAI()->DeleteAgent(agentID);
  // A unit whose agent attribute names another agent keeps that link.
  if (unit->GetAgentID() == agentID) unit->AlterAttribute(kAgentAttribute, 0);
}

void NullAgent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultAgent(cells, GplAgentRef::kNullAgentID);
}

void AgentNumber(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultAgent(cells, GE_ArgIntOnly(cells, 1, "AgentNumber"));
}

void Parent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnit(cells, 1, "Parent", "Parent() tried to find the parent of a non-existent game-object");
  // Agent references built from a unit use its agent attribute, 0 when it
  // has none.
  const UnitContainer* parents = unit->UnitContainers().FindListPtr(kParentsContainer);
  const GenUnit* first = parents && parents->Count() > 0 ? parents->GetEntries().first().GetUnit() : nullptr;
  GE_SetResultAgent(cells, first ? first->GetAgentID() : GplAgentRef::kNullAgentID);
}

void GetContainerAgent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const GenUnit* unit = GE_ArgUnit(cells, 1, "GetContainerAgent",
                                   "GetContainerAgent() tried to find the container of a non-existent game-object");
  const GenUnit* container = unit->GetParentID_Deref();
  GE_SetResultAgent(cells, container ? container->GetAgentID() : GplAgentRef::kNullAgentID);
}

void IsValidGamePiece(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_Result(cells).asBOOL() = GE_ArgAgent(cells, 1, "IsValidGamePiece").hasValidUnit();
}

void DeleteGamePiece(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplAgentRef& ref = GE_ArgAgent(cells, 1, "DeleteGamePiece");
  GenUnit* unit = ref.GetUnitPtr();
  if (unit == nullptr)
    throw GplException("DeleteGamePiece() could not delete agent#%d: no associated unit", ref.GetID());
  unit->MarkForRemoval();
  RemoveAllEffectors(unit);
  // The script's variable no longer points at the unit.
  ref = GplAgentRef(GplAgentRef::kNullAgentID);
}

void HasAttribute(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString name = GE_ArgString(cells, 1, "HasAttribute");
  const GplAgent* agent = GE_ArgAgent(cells, 2, "HasAttribute").GetAgent();
  if (agent == nullptr) GE_RaiseLine1("HasAttribute() tried to test an attribute of a non-existent agent");
  GE_Result(cells).asBOOL() = agent->HasAttribute(name);
}

void GetBuildingContents(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* building = GE_ArgUnit(cells, 1, "GetBuildingContents",
                                 "GetBuildingContents() tried to list the contents of a non-existent game-object");
  UnitContainer* contents = building->UnitContainers().FindListPtr(kContentsContainer);
  if (contents == nullptr) return;
  GplValueList& result = GE_Result(cells).asLIST();
  for (const UnitContainerEntry& entry : contents->GetEntries()) {
    if (entry.GetUnit() == nullptr) continue;
    GE_AppendCopy(result, GplAgentRef(entry.GetUnit()->GetAgentID()));
  }
}

// ---- function values

void LookupFunction(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString name = GE_ArgString(cells, 1, "LookupFunction");
  GE_Result(cells).asGplFunction().InitFromString(name);
}

// A value bound by name to "NullFunction", or to the empty name (what a
// data set's function attribute gets when the data set leaves it out),
// calls the null script's nothing through a script of its own: it is no
// more valid than the null script itself, or every unit would start the
// threads its data set never named.
void ValidFunction(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const GplFunction& function = GE_ArgFunction(cells, 1, "ValidFunction");
  GE_Result(cells).asBOOL() = !function.IsNull() && function.GetScript()->GetNativeFunction() != &NullFunction;
}

void NewThread(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  StartThread(cells, "NewThread", ThreadStart::kRepeat);
}

void RunThread(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  StartThread(cells, "RunThread", ThreadStart::kOnce);
}

void RunThreadOnce(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  StartThread(cells, "RunThreadOnce", ThreadStart::kOnceUnlessRunning);
}

void SetThreadInterval(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplFunction& thread = GE_ArgFunction(cells, 1, "SetThreadInterval");
  thread.AccessTimer().interval = static_cast<uint32_t>(GE_ArgIntOnly(cells, 2, "SetThreadInterval"));
}

// Tick arithmetic wraps (unsigned), as the scheduler's does.
void SuspendThread(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplTimer& timer = GE_ArgFunction(cells, 1, "SuspendThread").AccessTimer();
  timer.runMode |= GplTimer::kSuspended;
  timer.remaining = static_cast<int32_t>(timer.interval + timer.lastRunTick - gGameSyncTick);
}

void ResumeThread(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplTimer& timer = GE_ArgFunction(cells, 1, "ResumeThread").AccessTimer();
  timer.runMode &= ~GplTimer::kSuspended;
  timer.lastRunTick = gGameSyncTick + static_cast<uint32_t>(timer.remaining) - timer.interval;
  timer.remaining = 0;
}

void KillThread(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_ArgFunction(cells, 1, "KillThread").AccessTimer().runMode = 0;
}

void IsRunning(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_Result(cells).asBOOL() = GE_ArgFunction(cells, 1, "IsRunning").IsRunning();
}

void Halt(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { GplAI::classState &= ~GplAI::AI_ACTIVE; }
