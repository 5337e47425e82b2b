#pragma once
// Tests of agents, the catalog and its scheduler, and host calls: everything
// GplRunTest gives, with the scripts of kAgentSource built, the bytecode
// marked loaded, the tick at 0, the budget at its start value and three
// built-ins:
//   Probe(n)      records the calling agent's identifier (0 outside a run),
//                 n, the frame counter at the call and whether the agent of
//                 identifier n is whole (in the catalog, not deleted)
//   Burn(n)       adds n to the frame counter, as n instruction frames would
//   DeleteSelf()  deletes the calling agent through the facade, recording
//                 the frame counter before and after
//   IdOf(a)       the identifier of an agent reference
//   Hurry(n)      makes the Think thread of agent n due at every call
//                 (interval 0), as a built-in changing another agent's
//                 timer would
// Helpers make agents from the data sets and start their threads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamesynctick.h"
#include "gplagent.h"
#include "gplai.h"
#include "gplcatalog.h"
#include "gplinterpreterutility.h"
#include "gplrun_fixture.h"

// Prototype Mobile (Gold integer, Name string, Think function); data set
// Walker (Gold "5", Think "WalkerThink") and Burner (Think "Burn");
// Quitter of prototype Worker, whose first thread deletes its agent and
// whose second probes; Orphan names no prototype. UnitDelete probes its
// argument and burns 500 frames; Boom divides 10 by its argument.
inline const char* const kAgentSource =
    "const #X = 3000000\n"
    "prototype Mobile\n"
    "  attr Gold integer\n"
    "  attr Name string\n"
    "  attr Think function\n"
    "end\n"
    "dataset Walker : Mobile\n"
    "  Gold = \"5\"\n"
    "  Think = \"WalkerThink\"\n"
    "end\n"
    "dataset Burner : Mobile\n"
    "  Think = \"Burn\"\n"
    "end\n"
    "prototype Worker\n"
    "  attr First function\n"
    "  attr Second function\n"
    "end\n"
    "dataset Quitter : Worker\n"
    "  First = \"DeleteSelf\"\n"
    "  Second = \"WalkerThink\"\n"
    "end\n"
    "dataset Orphan : Nobody\n"
    "  Gold = \"1\"\n"
    "end\n"
    "script WalkerThink\n"
    "  call $Probe(1)\n"
    "end\n"
    "script UnitDelete(id: integer)\n"
    "  call $Probe(id)\n"
    "  call $Burn(500)\n"
    "end\n"
    "script Boom(d: integer) : integer\n"
    "  q = opDivide 10, d\n"
    "  opReturnValue q\n"
    "end\n";

struct GplProbeCall {
  int32_t agent;      // the calling agent's identifier, 0 outside a run
  int32_t argument;
  int32_t frames;     // g_accumulatedFramesOfExecution at the call
  bool whole;         // the agent of identifier argument is in the catalog, not deleted
};

class GplAgentTest : public GplRunTest {
 protected:
  void SetUp() override {
    GplRunTest::SetUp();
    sProbes.clear();
    sDeleteFrames.clear();
    gGameSyncTick = 0;
    g_CurrentGplInstructionsPerFrame = 1000;
    RegisterBuiltins();
    Prepare(kAgentSource);
    GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
  }
  void TearDown() override {
    GplAI::DeleteInstance();
    gGameSyncTick = 0;
    g_CurrentGplInstructionsPerFrame = 1000;
    GplRunTest::TearDown();
  }

 public:
  // A fresh engine (no agents) with kAgentSource and more scripts built.
  void Rebuild(const std::string& more) {
    DeleteGplAI_Imp();
    RegisterBuiltins();
    Prepare(std::string(kAgentSource) + more);
  }

  static GplAgentCatalog& Catalog() { return *Engine().AccessAgentCatalog(); }

  // An agent of the data set, which must make one.
  static GplAgent& Make(const char* dataSet, const char* name = "") {
    return *Engine().MakeAgent(ZVString(dataSet), ZVString(name));
  }
  // Starts the agent's thread: repeating (mode 2) unless given, last run at
  // the tick.
  static GplFunction& Start(GplAgent& agent, const char* thread, uint32_t interval, uint32_t lastRun = 0,
                            int32_t mode = 2) {
    GplFunction& f = agent.GetAttributePtr(ZVString(thread))->asGplFunction();
    GplTimer& timer = f.AccessTimer();
    timer.interval = interval;
    timer.lastRunTick = lastRun;
    timer.runMode = mode;
    return f;
  }
  // The agents of the probes, in call order.
  static std::vector<int32_t> ProbedAgents() {
    std::vector<int32_t> ids;
    for (const GplProbeCall& p : sProbes) ids.push_back(p.agent);
    return ids;
  }
  static std::vector<int32_t> Ids(const GplAgentCatalog::RunList& list) {
    std::vector<int32_t> ids;
    for (const GplAgent* a : list) ids.push_back(a->GetID());
    return ids;
  }

  static inline std::vector<GplProbeCall> sProbes;
  // The frame counter before and after each DeleteSelf's deletion.
  static inline std::vector<std::pair<int32_t, int32_t>> sDeleteFrames;

 private:
  static void RegisterBuiltins() {
    Functions().RegisterFunction(ZVString("Probe"), Probe, NULLTYPE, nullptr, nullptr);
    Functions().RegisterFunction(ZVString("Burn"), Burn, NULLTYPE, nullptr, nullptr);
    Functions().RegisterFunction(ZVString("DeleteSelf"), DeleteSelf, NULLTYPE, nullptr, nullptr);
    Functions().RegisterFunction(ZVString("IdOf"), IdOf, INTEGER, nullptr, nullptr);
    Functions().RegisterFunction(ZVString("Hurry"), Hurry, NULLTYPE, nullptr, nullptr);
  }
  static int32_t CallingID() {
    const GplAgent* agent = GplInterpreterUtility::GetCallingAgent();
    return agent ? agent->GetID() : 0;
  }
  static int32_t Argument(GTMArgumentReference& cells) {
    return cells.std().size() > 1 ? (*cells.std()[1])->asINTVAL() : 0;
  }
  static void Probe(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    const int32_t argument = Argument(cells);
    const GplAgent* named = Catalog().RetrieveAgent(argument);
    sProbes.push_back({CallingID(), argument, g_accumulatedFramesOfExecution, named && !named->IsDeleted()});
  }
  static void Burn(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    g_accumulatedFramesOfExecution += Argument(cells);
  }
  static void IdOf(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    (*cells.std()[0])->asINT() = cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : 0;
  }
  static void Hurry(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    if (GplAgent* agent = Catalog().RetrieveAgent(Argument(cells)))
      agent->GetAttributePtr(ZVString("Think"))->asGplFunction().AccessTimer().interval = 0;
  }
  static void DeleteSelf(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {
    const int32_t before = g_accumulatedFramesOfExecution;
    GetGplAI()->DeleteAgent(CallingID());
    sDeleteFrames.emplace_back(before, g_accumulatedFramesOfExecution);
  }
};
