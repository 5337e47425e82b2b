// Agents: making them from their data sets and for units, references to
// them and their texts, attributes by name, suspending and resuming.
#include "gplagent.h"

#include <gtest/gtest.h>

#include <string>

#include "gplagent_fixture.h"
#include "gplagentref.h"
#include "gplcatalog.h"
#include "gplscript.h"
#include "memserialblock.h"
#include "zvmempool.h"

namespace {

using GplAgentMakeTest = GplAgentTest;

// The agents map, as identifiers, and both run lists.
struct CatalogView {
  std::vector<int32_t> pending, done;
  // Agents already deleted but not yet purged; a half-made agent dropped by way of deletion would
  // show here.
  size_t deleted;
  // The lists are compared element by element, so a changed order counts as a difference too.
  bool operator==(const CatalogView& o) const { return pending == o.pending && done == o.done && deleted == o.deleted; }
};
// Returns copies of the identifiers, so a view taken earlier keeps its contents while the catalog
// changes.
CatalogView View() {
  const GplAgentCatalog& c = GplAgentTest::Catalog();
  return {GplAgentTest::Ids(c.PendingList()), GplAgentTest::Ids(c.DoneList()), c.DeletedCount()};
}

// Follows one agent from its data set to its attributes, its thread list and its catalog entries.
// The data set is asked for as "walker" here and as "Walker" elsewhere, so its name is matched
// without regard to case.
TEST_F(GplAgentMakeTest, MakeAgentFillsTheAttributesFromTheDataSet) {
  GplAgent& walker = Make("walker");
  EXPECT_EQ(Text(walker.GetAttributePtr(ZVString("Gold"))), "5");
  // The attribute exists with its declared type even though its text is empty; an empty text is
  // not the same as a missing attribute.
  EXPECT_EQ(walker.GetAttributePtr(ZVString("Name"))->isA(), STRING);
  EXPECT_EQ(Text(walker.GetAttributePtr(ZVString("Name"))), "");
  GplFunction& think = walker.GetAttributePtr(ZVString("Think"))->asGplFunction();
  EXPECT_EQ(Utf8(think.GetScriptName()), "WalkerThink");
  ASSERT_EQ(walker.ThreadValues().size(), 1u);
  // The thread list points at the attribute value itself, not at a copy, so a change made to the
  // timer through the attribute is the one the scheduler sees.
  EXPECT_EQ(walker.ThreadValues()[0], &think);
  EXPECT_EQ(Utf8(walker.ThreadNames()[0]), "Think");
  EXPECT_TRUE(walker.Name().isEmpty());
  EXPECT_EQ(Catalog().RetrieveAgent(walker.GetID()), &walker);
  // An agent without a name is not entered under the empty name, or this look-up would find the
  // walker.
  EXPECT_EQ(Catalog().RetrieveAgent(ZVString("")), nullptr);
  // A name is entered in the catalog.
  GplAgent& named = Make("Walker", "Scout");
  EXPECT_EQ(Catalog().RetrieveAgent(ZVString("SCOUT")), &named);
}

TEST_F(GplAgentMakeTest, AnAgentThatCannotBeFilledLeavesTheCatalogAsItWas) {
  // A prototype whose attribute has no value type (code 11).
  const std::string raw =
      "tape Weird\n"
      "  frame opNop 0 1 \"w.gpla\" () [0 0 0 \"\" 0] [0 0 0 \"\" 0] [0 0 0 \"\" 0]\n"
      "  frame opDeclare 0 2 \"Odd\" () [0 0 0 \"\" 0] [11 0 0 \"\" 0] [0 0 0 \"\" 0]\n"
      "end\n"
      "dataset Strange : Weird\n"
      "  Odd = \"1\"\n"
      "end\n";
  Rebuild(raw);
  // One good agent is made first so that the view has contents that a failed attempt could
  // disturb.
  Make("Walker");
  const CatalogView before = View();
  const struct {
    const char* dataSet;
    const char* message;
  } cases[] = {{"Nowhere", "couldn't find initialization data"},
               {"Orphan", "couldn't find prototype data"},
               {"Strange", "couldn't find the value type of a prototype attribute"}};
  for (const auto& c : cases) {
    try {
      // The attempts carry a name, so the check after the catch can tell whether a failure left
      // that name behind in the catalog.
      Engine().MakeAgent(ZVString(c.dataSet), ZVString("Named"));
      // Reached only when no exception was thrown.
      ADD_FAILURE() << c.dataSet;
    } catch (const GplException& error) {
      EXPECT_EQ(Utf8(error.GetMessage()), c.message);
    }
    // The failed agent may be neither in a run list nor waiting among the deleted ones.
    EXPECT_TRUE(View() == before) << c.dataSet;
    EXPECT_EQ(Catalog().RetrieveAgent(ZVString("Named")), nullptr);
  }
  // No "UnitDelete" ran for them.
  EXPECT_TRUE(sProbes.empty());
}

TEST_F(GplAgentMakeTest, NewAgentForUnits) {
  // The rows come in pairs that differ in one input. Subtype 5 of kind 1 gets an agent with engine
  // flags 0 but none with 0x10000, while subtype 3 of kind 0 gets one with that bit set. Subtype 1
  // gets none as kind 1 but gets one as kind 4.
  const struct {
    int32_t subtype;
    int32_t kind;
    uint32_t engineFlags;
    bool getsAgent;
  } cases[] = {{2, 1, 0, true},        {3, 0, 0x10000, true}, {5, 1, 0, true}, {5, 1, 0x10000, false},
               {1, 1, 0, false},       {1, 4, 0, true},       {7, 4, 0, true}, {0, 0, 0, false}};
  int n = 10;
  for (const auto& c : cases) {
    // The number is raised before use, so the units are 11, 12 and so on, and n still names the
    // current unit when the agent's GameObjectID is checked.
    GenUnit* unit = host->AddUnit(++n, "Walker", c.subtype, c.kind, c.engineFlags);
    GetGplAI()->NewAgent(unit, 0);
    const int32_t id = host->GetAgentID(unit);
    EXPECT_EQ(id != 0, c.getsAgent) << c.subtype << " " << c.kind;
    // Identifier 0 on the unit means it has no agent, so there is nothing more to look up.
    if (id == 0) continue;
    GplAgent* agent = Catalog().RetrieveAgent(id);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GameObjectID(), n);
    EXPECT_EQ(agent->GetUnitPtr(), unit);
    EXPECT_EQ(Text(agent->GetAttributePtr(ZVString("Gold"))), "5");
    EXPECT_EQ(agent->GetGameObjectTypeID(), 0x54534554u);
  }

  // None while no script file is loaded.
  GplAI::classState &= ~GplAI::AI_BYTECODE_LOADED;
  // This unit names a data set that worked above, which leaves the cleared state bit as the only
  // reason for getting no agent.
  GenUnit* unloaded = host->AddUnit(50, "Walker");
  GetGplAI()->NewAgent(unloaded, 0);
  EXPECT_EQ(host->GetAgentID(unloaded), 0);

  // A unit whose data set or short name is missing stays without one; the
  // game goes on.
  GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
  // Taken after the successful units, so that the three failures below are measured against a
  // filled catalog.
  const CatalogView before = View();
  for (const char* shortName : {"Nobody", "Orphan", ""}) {
    GenUnit* unit = host->AddUnit(++n, shortName);
    // Cleared for each name, so the message found below must come from this attempt.
    ClearLog();
    GetGplAI()->NewAgent(unit, 0);
    EXPECT_EQ(host->GetAgentID(unit), 0) << shortName;
    EXPECT_NE(Log().find("gets no agent"), std::string::npos) << Log();
  }
  EXPECT_TRUE(View() == before);
}

using GplAgentRefTest = GplAgentTest;

TEST_F(GplAgentRefTest, Texts) {
  GplAgent& loose = Make("Walker");
  GplAgent& named = Make("Walker", "Scout");
  GplAgent& unit = Make("Walker");
  // The agent is tied to unit number 7 before that unit exists. The text checked below still shows
  // the unit's short name, because the unit is looked up when the text is asked for.
  unit.GameObjectID(7);
  host->AddUnit(7, "Peasant");
  // Kept as text because it is compared again after the agent has been deleted.
  const std::string id = std::to_string(loose.GetID());
  const struct {
    GplAgentRef ref;
    std::string text;
  } cases[] = {{GplAgentRef(), "nullagent"},
               {GplAgentRef(5000), "??#5000"},
               {GplAgentRef(loose.GetID()), "agent(free)#" + id},
               {GplAgentRef(named.GetID()), "Scout#" + std::to_string(named.GetID())},
               {GplAgentRef(unit.GetID()), "Peasant#" + std::to_string(unit.GetID())}};
  for (const auto& c : cases) EXPECT_EQ(Utf8(c.ref.FormattedValue()), c.text);

  // A reference to a deleted agent is no longer valid and says so.
  GplAgentRef ref(loose.GetID());
  EXPECT_TRUE(ref.hasValidAgent());
  EXPECT_FALSE(ref.hasValidUnit());
  // Deletion alone is enough to make the reference invalid; the agent has not been purged yet.
  Catalog().DeleteAgent(loose.GetID());
  EXPECT_FALSE(ref.hasValidAgent());
  EXPECT_EQ(ref.GetAgent(), nullptr);
  EXPECT_EQ(Utf8(ref.FormattedValue()), "??#" + id);
  // Reading the name of a lost agent gives a placeholder, while asking for its game object or
  // setting its name throws.
  EXPECT_EQ(Utf8(ref.Name()), "??");
  EXPECT_THROW(ref.GetGameObjectID(), GplException);
  EXPECT_THROW(ref.Name(ZVString("x")), GplException);
}

TEST_F(GplAgentRefTest, EqualByIdentifierAndResolvedAtEveryUse) {
  // Made before its agent: it has looked up nothing.
  const int32_t next = GetGplAI_Imp()->UniqueID() + 1;
  GplAgentRef early(next);
  GplAgent& agent = Make("Walker");
  // The rest of the test relies on this guess of the next identifier, so a wrong guess stops it
  // here.
  ASSERT_EQ(agent.GetID(), next);
  GplAgentRef late(next);
  // Compared as values (GplType references), as scripts compare them.
  const GplType& earlyValue = early;
  const GplType& lateValue = late;
  // Compared in both directions, since the operator is chosen by the left-hand value.
  EXPECT_TRUE(earlyValue == lateValue);
  EXPECT_TRUE(lateValue == earlyValue);
  EXPECT_EQ(early.GetAgent(), &agent);
  Catalog().DeleteAgent(next);
  // After the purge no agent stands behind either reference, so the equality below can rest on the
  // identifiers alone.
  Catalog().PurgeDeletedAgents();
  EXPECT_TRUE(earlyValue == lateValue);
  const GplAgentRef none;
  EXPECT_FALSE(earlyValue == static_cast<const GplType&>(none));

  // A saved reference whose agent is not there when it is read is invalid;
  // one whose agent is there resolves.
  GplAgent& kept = Make("Walker");
  GplAgentRef savedGone(next);
  GplAgentRef savedKept(kept.GetID());
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(0);
  // The references are stored without names, so the reader below has to take them in this same
  // order and open its header with the same version number.
  savedGone.SerUnserialize(writer);
  savedKept.SerUnserialize(writer);
  writer.Close_header();
  // The block belongs to the test from here on. The reader works on it, so it is freed only after
  // the last read.
  void* block = writer.CommitToMemoryBlock();
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block, writer.GetMemoryBlockSize());
  GplAgentRef readGone, readKept;
  reader.Open_header(0);
  readGone.SerUnserialize(reader);
  readKept.SerUnserialize(reader);
  reader.Close_header();
  // A reference to an agent that is gone is not a read error; it keeps its identifier and just
  // resolves to nothing.
  EXPECT_EQ(reader.GetError(), 0);
  EXPECT_EQ(readGone.GetID(), next);
  EXPECT_FALSE(readGone.hasValidAgent());
  EXPECT_EQ(readKept.GetAgent(), &kept);
  DeallocMPPtr(block);
}

TEST_F(GplAgentRefTest, AttributesByNameAndTheApostropheOperator) {
  GplAgent& agent = Make("Walker");
  GplType* gold = Int(1);
  // On success the agent holds this very value, as the next check shows, so the test must not give
  // it back itself.
  EXPECT_TRUE(agent.AttachAttribute(ZVString("HOARD"), gold));
  EXPECT_EQ(agent.GetAttributePtr(ZVString("hoard")), gold);
  GplType* twin = Int(2);
  // The name is already taken in another case, so the value is refused. It stays with the caller,
  // which is why it is given back on the next line.
  EXPECT_FALSE(agent.AttachAttribute(ZVString("hoard"), twin));
  Cache().DeleteGplType(twin);
  EXPECT_TRUE(agent.HasAttribute(ZVString("Hoard")));

  // Both scripts fetch the attribute by a name known only at run time. The agent made above is not
  // used after this; the calls below work on a new one.
  Rebuild("script Get(who: agentref, key: string) : integer\n"
          "  g = opApostrophe_s who, key\n"
          "  opReturnValue g\n"
          "end\n"
          "script Put(who: agentref, key: string, v: integer)\n"
          "  g = opApostrophe_s who, key\n"
          "  opAssignEqual g, v\n"
          "end\n");
  GplAgent& walker = Make("Walker");
  // Arguments are queued in the order of the script's parameters. "Get" declares only two, so its
  // calls carry a surplus third argument and must still return the attribute's value.
  auto call = [&](const char* script, GplAgent* who, const char* key, int32_t value = 0) {
    auto p = Args();
    p->QueueArgument_a(who);
    p->QueueArgument_s(ZVString(key));
    p->QueueArgument_i(value);
    return Call(script, *p);
  };
  // The result is the attribute itself: assigning to it changes the agent.
  call("Put", &walker, "gold", 42);
  EXPECT_EQ(Text(walker.GetAttributePtr(ZVString("Gold"))), "42");
  EXPECT_EQ(call("Get", &walker, "GOLD"), "42");

  // A missing attribute and a reference without an agent raise script
  // errors that name the attribute.
  for (GplAgent* who : {&walker, static_cast<GplAgent*>(nullptr)}) {
    // The null agent makes a reference without an agent; the error has to name the attribute in
    // that case too.
    try {
      call("Get", who, "Nope");
      ADD_FAILURE();
    } catch (const GplException& error) {
      EXPECT_NE(Utf8(error.GetMessage()).find("\"Nope\""), std::string::npos) << Utf8(error.GetMessage());
    }
  }
  // So do Run, Suspend and Resume of a missing thread.
  EXPECT_THROW(walker.Run(ZVString("Nope")), GplException);
  EXPECT_THROW(walker.Suspend(ZVString("Nope"), 0), GplException);
  EXPECT_THROW(walker.Resume(ZVString("Gold"), 0, 0), GplException);  // no function
}

using GplAgentSuspendTest = GplAgentTest;

TEST_F(GplAgentSuspendTest, SuspendedThreadKeepsItsRemainingTicks) {
  GplAgent& agent = Make("Walker");
  // Interval 100 and last run at 1000, so the thread is due at 1100. Suspended at 1030, it has
  // 1100 - 1030 = 70 ticks left.
  GplFunction& think = Start(agent, "Think", 100, 1000);
  gGameSyncTick = 1030;
  GetGplAI()->SuspendScript(agent.GetID(), ZVString("think"));
  EXPECT_EQ(think.AccessTimer().remaining, 70);
  // The suspended mark is added to the run mode as a bit, so the mode 2 beneath it survives until
  // the thread is resumed.
  EXPECT_EQ(think.AccessTimer().runMode, 2 | GplTimer::kSuspended);
  // A running thread would be long overdue at 5000, so the mark alone holds it back.
  think.RunScriptIfTimerReady(5000);
  EXPECT_TRUE(sProbes.empty());

  gGameSyncTick = 5000;
  GetGplAI()->ResumeScript(agent.GetID(), ZVString("Think"), 0);
  // The last run is moved so that 70 of the 100 ticks are still to come: 5000 + 70 - 100 = 4970,
  // which makes the thread due at 5070.
  EXPECT_EQ(think.AccessTimer().lastRunTick, 4970u);
  EXPECT_EQ(think.AccessTimer().remaining, 0);
  EXPECT_EQ(think.AccessTimer().runMode, 2);
  // At 5069 only 99 ticks have passed since 4970; the hundredth comes at 5070, and the thread runs
  // exactly then.
  think.RunScriptIfTimerReady(5069);
  EXPECT_TRUE(sProbes.empty());
  think.RunScriptIfTimerReady(5070);
  EXPECT_EQ(sProbes.size(), 1u);

  // An unknown agent: nothing happens.
  GetGplAI()->SuspendScript(9999, ZVString("Think"));
}

TEST_F(GplAgentSuspendTest, SuspendedAgentRunsNothingAndResumesOnItsTimers) {
  GplAgent& agent = Make("Walker");
  GplFunction& think = Start(agent, "Think", 100, 1000);
  GplAgent& slow = Make("Walker");
  Start(slow, "Think", 1000, 1000);
  GetGplAI()->SuspendAIActivity(agent.GetID());
  GetGplAI()->SuspendAIActivity(slow.GetID());
  // The first agent's thread would be due at each of these ticks, the second's not before 2000.
  for (uint32_t tick : {1100u, 1150u, 1200u}) Catalog().DoCallbacks(tick);
  EXPECT_TRUE(sProbes.empty());
  // Suspending a whole agent leaves its timers alone, unlike suspending one thread, which records
  // the remaining ticks.
  EXPECT_EQ(think.AccessTimer().lastRunTick, 1000u);

  GetGplAI()->ResumeAIActivity(agent.GetID());
  GetGplAI()->ResumeAIActivity(slow.GetID());
  Catalog().DoCallbacks(1250);
  // Due by its own timer; the slow one is not due yet.
  EXPECT_EQ(ProbedAgents(), std::vector<int32_t>{agent.GetID()});
  // The thread was due at 1000 + 100 = 1100 and ran at 1250, so it was 150 ticks late. The time
  // spent suspended counts as lateness.
  EXPECT_EQ(g_MaximumScriptTimerDeficit, 150);
}

}  // namespace
