// The agent catalog: the scheduler's order and budget, deleting agents
// (also from their own threads), names, agents of identifier -6, and
// script errors on the tick.
#include "gplcatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gplagent_fixture.h"

namespace {

class GplSchedulerTest : public GplAgentTest {
 protected:
  // Agents whose Think thread probes at every call (interval 0), made in
  // the order given: the last made is at the front of the done list.
  GplAgent& Prober() {
    GplAgent& agent = Make("Walker");
    Start(agent, "Think", 0);
    return agent;
  }
  // An agent whose Think thread executes the frames at every call.
  GplAgent& Burner(int32_t frames) {
    GplAgent& agent = Make("Burner");
    Start(agent, "Think", 0).AccessParameters().QueueArgument_i(frames);
    return agent;
  }
};

TEST_F(GplSchedulerTest, ServesFromTheBackOfPendingAndTradesTheLists) {
  GplAgent& z = Prober();
  GplAgent& y = Prober();
  GplAgent& x = Prober();
  // A new agent enters the front of the done list.
  EXPECT_EQ(Ids(Catalog().DoneList()), (std::vector<int32_t>{x.GetID(), y.GetID(), z.GetID()}));
  EXPECT_TRUE(Catalog().PendingList().empty());

  g_CurrentGplInstructionsPerFrame = 1000000;
  Catalog().DoCallbacks(0);
  // Z, Y, X, then the lists trade roles and Z comes once more.
  EXPECT_EQ(ProbedAgents(), (std::vector<int32_t>{z.GetID(), y.GetID(), x.GetID(), z.GetID()}));
  EXPECT_EQ(Ids(Catalog().PendingList()), (std::vector<int32_t>{x.GetID(), y.GetID()}));
  EXPECT_EQ(Ids(Catalog().DoneList()), (std::vector<int32_t>{z.GetID()}));

  // The next call serves the agents left pending first.
  sProbes.clear();
  Catalog().DoCallbacks(0);
  EXPECT_EQ(ProbedAgents(), (std::vector<int32_t>{y.GetID(), x.GetID(), z.GetID(), y.GetID()}));

  // A budget of 0 or less runs nothing.
  for (int32_t budget : {0, -5}) {
    sProbes.clear();
    g_CurrentGplInstructionsPerFrame = budget;
    Catalog().DoCallbacks(0);
    EXPECT_TRUE(sProbes.empty());
  }
}

TEST_F(GplSchedulerTest, BudgetIsTestedBetweenAgentsAndOvershootIsReported) {
  GplAI::classState |= GplAI::AI_DEBUG_OUTPUT;
  const struct {
    int32_t frames;
    std::string report;
  } cases[] = {{2500,
                "\nActual frame count=2500, target frame count=1000, max deficit=0, total deficit=0, agents checked=1"},
               {1900, ""}};
  for (const auto& c : cases) {
    Rebuild("");
    Burner(c.frames);  // made first, so served first
    Prober();
    testing::internal::CaptureStdout();
    Catalog().DoCallbacks(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.report);
    EXPECT_EQ(g_accumulatedFramesOfExecution, c.frames);
    EXPECT_TRUE(sProbes.empty()) << c.frames;  // the prober waits for the next call
  }
}

TEST_F(GplSchedulerTest, InactiveScriptsRunNothingAndKeepTheCounters) {
  Prober();
  GplAI::classState &= ~GplAI::AI_ACTIVE;
  g_accumulatedFramesOfExecution = 11;
  g_MaximumScriptTimerDeficit = 12;
  g_TotalScriptTimerDeficit = 13;
  Catalog().DoCallbacks(100);
  EXPECT_TRUE(sProbes.empty());
  EXPECT_EQ(g_accumulatedFramesOfExecution, 11);
  EXPECT_EQ(g_MaximumScriptTimerDeficit, 12);
  EXPECT_EQ(g_TotalScriptTimerDeficit, 13);
}

// An agent whose thread is not due for long is passed over until something
// changes; every change, by the host between calls or by another agent's
// thread, is seen by its next turn.
TEST_F(GplSchedulerTest, ChangesAreSeenByTheNextTurn) {
  using Change = void (*)(GplAgent&);
  const struct {
    const char* what;
    Change before;  // before the quiet calls
    Change after;   // between them and the checked call
  } cases[] = {
      {"timer set by the host", nullptr, [](GplAgent& a) { Start(a, "Think", 50, 100); }},
      {"thread resumed",
       [](GplAgent& a) {
         Start(a, "Think", 100, 0);
         gGameSyncTick = 90;
         GetGplAI()->SuspendScript(a.GetID(), ZVString("Think"));
       },
       [](GplAgent& a) {
         gGameSyncTick = 150;  // 10 ticks were left: due from 160
         GetGplAI()->ResumeScript(a.GetID(), ZVString("Think"), 0);
       }},
      {"agent resumed",
       [](GplAgent& a) {
         Start(a, "Think", 100, 0);
         GetGplAI()->SuspendAIActivity(a.GetID());
       },
       [](GplAgent& a) { GetGplAI()->ResumeAIActivity(a.GetID()); }},
      {"thread attached", nullptr,
       [](GplAgent& a) {
         GplFunction& extra = Cache().NewGplType(FUNCTION)->asGplFunction();
         extra.InitFromString(ZVString("WalkerThink"));
         GplTimer& timer = extra.AccessTimer();
         timer.interval = 10;  // last run at 0: due at once
         timer.runMode = 2;
         ASSERT_TRUE(a.AttachAttribute(ZVString("Extra"), &extra));
       }},
  };
  for (const auto& c : cases) {
    Rebuild("");
    sProbes.clear();
    GplAgent& agent = Make("Walker");
    Start(agent, "Think", 1000, 0);
    if (c.before) c.before(agent);
    for (uint32_t tick : {100u, 150u}) Catalog().DoCallbacks(tick);
    EXPECT_TRUE(sProbes.empty()) << c.what;
    c.after(agent);
    Catalog().DoCallbacks(200);
    EXPECT_EQ(ProbedAgents(), std::vector<int32_t>{agent.GetID()}) << c.what;
  }
}

TEST_F(GplSchedulerTest, AThreadChangingAnotherAgentsTimerIsSeen) {
  // Service order r, q, h, then r again: q, quiet, has had its turn when
  // h's one-shot thread makes it due at every call.
  Make("Walker");  // r, its thread stopped
  GplAgent& q = Make("Walker");
  Start(q, "Think", 1000, 0);
  GplAgent& h = Make("Walker");
  h.GetAttributePtr(ZVString("Think"))->asGplFunction().SetScriptName(ZVString("Hurry"));
  Start(h, "Think", 0, 0, 1).AccessParameters().QueueArgument_i(q.GetID());
  g_CurrentGplInstructionsPerFrame = 1000000;
  Catalog().DoCallbacks(100);
  EXPECT_TRUE(sProbes.empty());
  // Now q, h, r, q: both of q's turns run it.
  Catalog().DoCallbacks(150);
  EXPECT_EQ(ProbedAgents(), (std::vector<int32_t>{q.GetID(), q.GetID()}));
}

// Host changes at random between calls, ticks wrapping past 2^32: every
// call runs exactly the agents whose thread is due, in service order (the
// pending list from the back, then the done list from the back).
TEST_F(GplSchedulerTest, RunsExactlyTheDueAgentsUnderRandomChanges) {
  g_CurrentGplInstructionsPerFrame = 1000000;
  uint32_t seed = 20261214;
  auto random = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  uint32_t tick = 0xFFFFFF00u;
  auto start = [&](GplAgent& a) { Start(a, "Think", 1 + random(60), tick + 30 - random(90)); };
  std::vector<GplAgent*> agents;
  for (int i = 0; i < 12; ++i) {
    agents.push_back(&Make("Walker"));
    start(*agents.back());
  }
  for (int call = 0; call < 300; ++call, tick += 1 + random(4)) {
    gGameSyncTick = tick;
    GplAgent*& a = agents[random(static_cast<uint32_t>(agents.size()))];
    const int32_t id = a->GetID();
    switch (random(7)) {
      case 0: start(*a); break;
      case 1: GetGplAI()->SuspendAIActivity(id); break;
      case 2: GetGplAI()->ResumeAIActivity(id); break;
      case 3: GetGplAI()->SuspendScript(id, ZVString("Think")); break;
      case 4: GetGplAI()->ResumeScript(id, ZVString("Think"), 0); break;
      case 5:
        Catalog().DeleteAgent(id);
        Catalog().PurgeDeletedAgents();
        a = &Make("Walker");  // may get the slot and thread value of the one gone
        start(*a);
        break;
      default: break;  // no change
    }
    std::vector<int32_t> expected;
    for (const GplAgentCatalog::RunList* list : {&Catalog().PendingList(), &Catalog().DoneList()}) {
      std::vector<GplAgent*> order(list->begin(), list->end());
      for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (!(*it)->IsSuspended() && (*it)->ThreadValues()[0]->GetTimer().IsDue(tick)) expected.push_back((*it)->GetID());
    }
    sProbes.clear();
    Catalog().DoCallbacks(tick);
    ASSERT_EQ(ProbedAgents(), expected) << "call " << call;
  }
}

using GplDeleteTest = GplSchedulerTest;

TEST_F(GplDeleteTest, UnitDeleteRunsWhileTheAgentIsWhole) {
  GplAgent& agent = Prober();
  const int32_t id = agent.GetID();
  Catalog().DeleteAgent(id);
  ASSERT_EQ(sProbes.size(), 1u);
  EXPECT_EQ(sProbes[0].argument, id);
  EXPECT_TRUE(sProbes[0].whole);
  EXPECT_EQ(Catalog().RetrieveAgent(id), nullptr);
  EXPECT_EQ(Catalog().DeletedCount(), 1u);
  EXPECT_TRUE(Catalog().DoneList().empty());
  Catalog().PurgeDeletedAgents();
  EXPECT_EQ(Catalog().DeletedCount(), 0u);
  // Its thread value, handed out again, no longer reaches the agent.
  GplType* reused = Cache().NewGplType(FUNCTION);
  EXPECT_EQ(reused->asGplFunction().GetOwner(), nullptr);
  Cache().DeleteGplType(reused);

  // An unknown identifier: the message, nothing else.
  Prober();
  const std::vector<int32_t> done = Ids(Catalog().DoneList());
  sProbes.clear();
  GplAI::classState |= GplAI::AI_DEBUG_OUTPUT;
  testing::internal::CaptureStdout();
  Catalog().DeleteAgent(id);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error trying to delete agent#" + std::to_string(id) +
                                                        ": the agent does not exist");
  EXPECT_TRUE(sProbes.empty());
  EXPECT_EQ(Ids(Catalog().DoneList()), done);
  EXPECT_EQ(Catalog().DeletedCount(), 0u);
}

TEST_F(GplDeleteTest, AgentDeletedFromItsOwnThread) {
  GplAgent& prober = Prober();
  GplAgent& quitter = Make("Quitter");
  Start(quitter, "First", 0);
  Start(quitter, "Second", 0);
  const int32_t p = prober.GetID();
  const int32_t q = quitter.GetID();
  g_CurrentGplInstructionsPerFrame = 1000000;
  Catalog().DoCallbacks(0);
  // "UnitDelete" (probing q, whole), then the quitter's second thread, then
  // the prober's second turn; the quitter is gone right after its run.
  ASSERT_EQ(sProbes.size(), 4u);
  EXPECT_EQ(ProbedAgents(), (std::vector<int32_t>{p, q, q, p}));
  EXPECT_EQ(sProbes[1].argument, q);
  EXPECT_TRUE(sProbes[1].whole);
  EXPECT_EQ(sProbes[2].argument, 1);
  EXPECT_EQ(Catalog().RetrieveAgent(q), nullptr);
  EXPECT_EQ(Catalog().DeletedCount(), 0u);
  // The host call's frames (500 burnt and its own) did not count.
  ASSERT_EQ(sDeleteFrames.size(), 1u);
  EXPECT_EQ(sDeleteFrames[0].first, sDeleteFrames[0].second);
  EXPECT_LT(g_accumulatedFramesOfExecution, 500);

  sProbes.clear();
  Catalog().DoCallbacks(50);
  EXPECT_EQ(ProbedAgents(), (std::vector<int32_t>{p, p}));
}

TEST_F(GplDeleteTest, NamesKeepTheirFirstAgent) {
  GplAgent& first = Make("Walker", "Scout");
  GplAgent& second = Make("Walker", "SCOUT");
  EXPECT_EQ(Catalog().RetrieveAgent(ZVString("scout")), &first);
  EXPECT_EQ(Utf8(second.Name()), "SCOUT");
  Catalog().DeleteAgent(first.GetID());
  EXPECT_EQ(Catalog().RetrieveAgent(ZVString("Scout")), nullptr);
  EXPECT_EQ(Engine().LookupAgent(ZVString("Scout")), nullptr);
}

TEST_F(GplDeleteTest, DragAgentsNeverRunAndBelongToTheCatalog) {
  GplAI::classState |= GplAI::AI_DRAG_UNIT;
  GplAgent& first = Make("Walker");
  GplAgent& second = Make("Walker");
  GplAgent& third = Make("Walker");
  GplAI::classState &= ~GplAI::AI_DRAG_UNIT;
  for (GplAgent* a : {&first, &second, &third}) {
    EXPECT_EQ(a->GetID(), -6);
    Start(*a, "Think", 0);
  }
  EXPECT_EQ(Catalog().RetrieveAgent(-6), &first);
  EXPECT_TRUE(Catalog().DoneList().empty());
  Prober();
  for (uint32_t tick : {0u, 50u}) Catalog().DoCallbacks(tick);
  for (const GplProbeCall& call : sProbes) EXPECT_NE(call.agent, -6);
  // Deleting -6 takes the first; the others are destroyed with the
  // catalog (the sanitizer build finds any left behind).
  Catalog().DeleteAgent(-6);
  Catalog().PurgeDeletedAgents();
  EXPECT_EQ(Catalog().RetrieveAgent(-6), nullptr);
  EXPECT_EQ(Utf8(second.GetAttributePtr(ZVString("Gold"))->FormattedValue()), "5");
}

using GplTickErrorTest = GplSchedulerTest;

TEST_F(GplTickErrorTest, AFailingThreadStopsAloneAndTheOthersRun) {
  Rebuild(
      "script Fail\n"
      "  call $Probe(-1)\n"
      "  q = opDivide 10, 0\n"
      "end\n");
  GplAgent& a = Prober();
  GplAgent& failing = Make("Walker");
  failing.GetAttributePtr(ZVString("Think"))->asGplFunction().SetScriptName(ZVString("Fail"));
  GplFunction& thread = Start(failing, "Think", 0);
  GplAgent& b = Prober();
  g_CurrentGplInstructionsPerFrame = 1000000;
  Catalog().DoCallbacks(0);
  // Every agent ran (and the first served got its second turn).
  EXPECT_EQ(ProbedAgents(), (std::vector<int32_t>{a.GetID(), failing.GetID(), b.GetID(), a.GetID()}));
  EXPECT_EQ(thread.AccessTimer().runMode, 0);
  EXPECT_NE(Log().find("GplError"), std::string::npos) << Log();
  EXPECT_EQ(GplInterpreterUtility::GetCallDepth(), 0);
  EXPECT_EQ(GplInterpreterUtility::GetCallingAgent(), nullptr);
  EXPECT_GT(g_accumulatedFramesOfExecution, 0);

  sProbes.clear();
  Catalog().DoCallbacks(50);
  EXPECT_EQ(ProbedAgents(), (std::vector<int32_t>{b.GetID(), a.GetID()}));
  EXPECT_EQ(Catalog().PendingList().size() + Catalog().DoneList().size(), 3u);
}

TEST_F(GplTickErrorTest, DeleteWhileInactiveCutsTheAgentOffItsUnit) {
  const uint32_t states[] = {GplAI::AI_ACTIVE, GplAI::AI_BYTECODE_LOADED};
  int n = 0;
  for (uint32_t cleared : states) {
    GenUnit* unit = host->AddUnit(++n, "Walker");
    GetGplAI()->NewAgent(unit, 0);
    const int32_t id = host->GetAgentID(unit);
    ASSERT_NE(id, 0);
    GplAI::classState &= ~cleared;
    GetGplAI()->DeleteAgent(id);
    GplAI::classState |= cleared;
    GplAgent* agent = Catalog().RetrieveAgent(id);
    ASSERT_NE(agent, nullptr);  // no deletion: the agent stays
    EXPECT_EQ(agent->GetUnitPtr(), nullptr);
    EXPECT_EQ(agent->GameObjectID(), 0);
    EXPECT_FALSE(GplAgentRef(id).hasValidUnit());
  }
  EXPECT_TRUE(sProbes.empty());  // "UnitDelete" never ran
}

}  // namespace
