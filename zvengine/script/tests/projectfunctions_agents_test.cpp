// The agent, unit and thread built-ins on the fixture level: threads are
// started, suspended and stopped by assembled scripts on the peasant's
// Think attribute and run by the level's script pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builtins_fixture.h"
#include "gplagent.h"
#include "gplfunction_type.h"
#include "gpllist.h"
#include "obj_container.h"

namespace {

struct ThreadRun {
  uint32_t tick;
  int32_t a;
  int32_t b;
  bool operator==(const ThreadRun& o) const { return tick == o.tick && a == o.a && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const ThreadRun& r) {
  return out << "{" << r.tick << ": " << r.a << ", " << r.b << "}";
}

// A script "Do<Op>(me)" calling the built-in on the Think thread of me,
// with the further arguments given.
std::string ThreadOp(const char* op, const char* more = "") {
  return std::string("script Do") + op + "(me: agentref)\n" + "  t = opApostrophe_s me, \"Think\"\n" + "  call $" +
         op + "(t" + more + ")\n" + "end\n";
}

class AgentBuiltinTest : public BuiltinsTest {
 protected:
  void SetUp() override {
    sRuns.clear();
    BuiltinsTest::SetUp();
  }
  std::string Source() const override {
    return std::string(
               "script Rec(a: integer, b: integer)\n"
               "  call $Note(a, b)\n"
               "end\n"
               "script Remove(x: agentref) : boolean\n"
               "  call $DeleteGamePiece(x)\n"
               "  v = call $IsValidGamePiece(x)\n"
               "  opReturnValue v\n"
               "end\n"
               "script Bind(me: agentref)\n"
               "  t = opApostrophe_s me, \"Think\"\n"
               "  opAssignEqual t, $Rec\n"
               "end\n"
               // Starts its own thread again with other arguments, then
               // notes the ones it runs with.
               "script Again(me: agentref, a: integer)\n"
               "  t = opApostrophe_s me, \"Think\"\n"
               "  call $RunThreadOnce(t, 30, me, 99)\n"
               "  call $Note(a, a)\n"
               "end\n"
               "script BindAgain(me: agentref)\n"
               "  t = opApostrophe_s me, \"Think\"\n"
               "  opAssignEqual t, $Again\n"
               "end\n") +
           ThreadOp("NewThread", ", 100, 7, 8") + ThreadOp("RunThread", ", 100, 3, 4") +
           ThreadOp("RunThreadOnce", ", 30, 1, 2") + ThreadOp("SuspendThread") + ThreadOp("ResumeThread") +
           ThreadOp("KillThread");
  }
  void RegisterMore() override { Functions().RegisterFunction(ZVString("Note"), Note, NULLTYPE, nullptr, nullptr); }
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sRuns.push_back({gGameSyncTick, (*cells.std()[1])->asINT(), (*cells.std()[2])->asINT()});
  }

  // Runs the script on the peasant's agent.
  void Do(const char* script) {
    auto p = Args();
    p->QueueArgument_u(peasant);
    Script(script).Run(*p);
  }
  GplFunction& Think() {
    GplAgent* agent = GetGplAI_Imp()->LookupAgent(peasant->GetAgentID());
    return agent->GetAttributePtr(ZVString("Think"))->asGplFunction();
  }
  // Ticks in steps of 10 up to the tick.
  void TickTo(uint32_t tick) {
    while (gGameSyncTick < tick) Tick(1, 10);
  }

  static inline std::vector<ThreadRun> sRuns;
};

TEST_F(AgentBuiltinTest, NewThreadRunsWithItsArgumentsOnceTheIntervalIsPastThenEveryInterval) {
  Do("Bind");
  Tick(1, 5);
  Do("DoNewThread");
  TickTo(395);
  const std::vector<ThreadRun> expected = {{105, 7, 8}, {205, 7, 8}, {305, 7, 8}};
  EXPECT_EQ(sRuns, expected);
  EXPECT_TRUE(Think().IsRunning());
}

TEST_F(AgentBuiltinTest, SuspendAndResumeKeepTheTicksLeft) {
  Do("Bind");
  Do("DoNewThread");
  TickTo(40);
  Do("DoSuspendThread");
  EXPECT_EQ(Think().GetTimer().remaining, 60);
  TickTo(1040);
  EXPECT_TRUE(sRuns.empty());
  Do("DoResumeThread");
  EXPECT_EQ(Think().GetTimer().remaining, 0);
  TickTo(1200);
  const std::vector<ThreadRun> expected = {{1100, 7, 8}, {1200, 7, 8}};
  EXPECT_EQ(sRuns, expected);
}

TEST_F(AgentBuiltinTest, KillStopsASuspendedThreadAndSuspendingAnIdleOneLeavesItIdle) {
  Do("Bind");
  Do("DoSuspendThread");
  EXPECT_FALSE(Think().IsRunning());
  Do("DoNewThread");
  EXPECT_EQ(Think().GetTimer().runMode, 2 | GplTimer::kSuspended);
  Do("DoKillThread");
  EXPECT_EQ(Think().GetTimer().runMode, 0);
  EXPECT_FALSE(Think().IsRunning());
  TickTo(300);
  EXPECT_TRUE(sRuns.empty());
}

TEST_F(AgentBuiltinTest, RunThreadOnceOnARunningThreadOnlyRestartsItsTimer) {
  Do("Bind");
  Do("DoNewThread");
  TickTo(50);
  Do("DoRunThreadOnce");  // interval 30 from now, mode and arguments kept
  TickTo(150);
  const std::vector<ThreadRun> kept = {{80, 7, 8}, {110, 7, 8}, {140, 7, 8}};
  EXPECT_EQ(sRuns, kept);
  EXPECT_EQ(Think().GetTimer().runMode, 2);

  // Idle: it takes the new arguments and runs once.
  Do("DoKillThread");
  sRuns.clear();
  Do("DoRunThreadOnce");
  TickTo(400);
  const std::vector<ThreadRun> once = {{180, 1, 2}};
  EXPECT_EQ(sRuns, once);
  EXPECT_FALSE(Think().IsRunning());
}

TEST_F(AgentBuiltinTest, RunThreadOnARunningThreadMakesItOneShotWithItsOldArguments) {
  Do("Bind");
  Do("DoNewThread");
  TickTo(50);
  Do("DoRunThread");
  TickTo(400);
  const std::vector<ThreadRun> expected = {{150, 7, 8}};
  EXPECT_EQ(sRuns, expected);
}

// The host runs a thread now (GplAgent::Run); the thread starts itself
// again meanwhile. Running, it keeps the arguments it runs with (their cells
// are the ones the run reads), and no second run is scheduled.
TEST_F(AgentBuiltinTest, ThreadRunByTheHostKeepsItsArgumentsWhenItStartsItself) {
  Do("BindAgain");
  GplParameters& parameters = Think().AccessParameters();
  parameters.QueueArgument_u(peasant);
  parameters.QueueArgument_i(5);
  Tick(1, 10);
  GetGplAI_Imp()->LookupAgent(peasant->GetAgentID())->Run(ZVString("Think"));
  EXPECT_FALSE(Think().IsRunning());
  TickTo(200);
  const std::vector<ThreadRun> expected = {{10, 5, 5}};
  EXPECT_EQ(sRuns, expected);
}

TEST_F(AgentBuiltinTest, CreateAgentAnswersTheNullReferenceEvenWhenItMakesOne) {
  auto named = CallBuiltin("CreateAgent", {Str("Knight"), Str("Sir")});
  ASSERT_FALSE(named->raised) << named->error;
  EXPECT_EQ(named->Result()->asGplAgentRef().GetID(), GplAgentRef::kNullAgentID);
  auto found = CallBuiltin("RetrieveAgent", {Str("SIR")});
  ASSERT_NE(found->Result()->asGplAgentRef().GetAgent(), nullptr);
  EXPECT_TRUE(found->Result()->asGplAgentRef().GetAgent()->HasAttribute(ZVString("Gold")));
  EXPECT_EQ(CallBuiltin("RetrieveAgent", {Str("Lady")})->Result()->asGplAgentRef().GetID(),
            GplAgentRef::kNullAgentID);

  // No name: the null value or no cell at all.
  for (bool absent : {false, true}) {
    auto unnamed = absent ? CallBuiltin("CreateAgent", {Str("Knight")})
                          : CallBuiltin("CreateAgent", {Str("Knight"), Cache().NewGplType(NULLTYPE)});
    EXPECT_FALSE(unnamed->raised) << unnamed->error;
  }

  auto failed = CallBuiltin("CreateAgent", {Str("Dragon")});
  EXPECT_TRUE(failed->raised);
  EXPECT_NE(Log().find("couldn't find initialization data"), std::string::npos) << Log();
}

TEST_F(AgentBuiltinTest, DeleteGamePieceClearsTheVariableAndRemovesTheUnitAtTheTicksEnd) {
  const uint32_t unitID = peasant->GetID();
  const int32_t agentID = peasant->GetAgentID();
  auto call = CallBuiltin("DeleteGamePiece", {Ref(peasant)});
  ASSERT_FALSE(call->raised) << call->error;
  EXPECT_EQ(call->values[1]->asGplAgentRef().GetID(), GplAgentRef::kNullAgentID);
  EXPECT_TRUE(CallBuiltin("IsValidGamePiece", {Ref(knight)})->Result()->asBOOL());
  // In a script: the variable tested after the deletion.
  const uint32_t knightID = knight->GetID();
  GplParameters p;
  p.QueueArgument_b(true);
  p.QueueArgument_u(knight);
  Script("Remove").Run(p);
  EXPECT_FALSE(ReturnCell(p)->asBOOL());
  Tick(1);
  std::vector<uint32_t> destroyed = TestUnit::sDestroyed;
  std::sort(destroyed.begin(), destroyed.end());
  EXPECT_EQ(destroyed, (std::vector<uint32_t>{unitID, knightID}));
  EXPECT_FALSE(CallBuiltin("IsValidGamePiece", {RefID(agentID)})->Result()->asBOOL());

  // Without a unit: the current-line error, the variable kept.
  GplType* unitless = UnitlessRef();
  const int32_t unitlessID = unitless->asGplAgentRef().GetID();
  auto refused = CallBuiltin("DeleteGamePiece", {unitless});
  EXPECT_EQ(refused->error, "DeleteGamePiece() could not delete agent#" + std::to_string(unitlessID) +
                                ": no associated unit");
  EXPECT_NE(refused->line, -1);
  EXPECT_EQ(refused->values[1]->asGplAgentRef().GetID(), unitlessID);
}

TEST_F(AgentBuiltinTest, DeleteAgentCutsTheUnitsLinkToItsAgent) {
  const int32_t agentID = peasant->GetAgentID();
  auto call = CallBuiltin("DeleteAgent", {Ref(peasant)});
  ASSERT_FALSE(call->raised) << call->error;
  EXPECT_EQ(peasant->GetAgentID(), 0);
  EXPECT_FALSE(CallBuiltin("AgentNumber", {Int(agentID)})->Result()->asGplAgentRef().hasValidAgent());
  EXPECT_TRUE(CallBuiltin("AgentNumber", {Int(knight->GetAgentID())})->Result()->asGplAgentRef().hasValidUnit());
}

// Parent links (container 101), the building a unit is in (its parent
// identifier) and a building's occupants (container 2).
TEST_F(AgentBuiltinTest, ParentContainerAndContentsFollowTheUnitsLinks) {
  auto agentOf = [](const char* name, GenUnit* unit) {
    return CallBuiltin(name, {Ref(unit)})->Result()->asGplAgentRef().GetID();
  };
  EXPECT_EQ(agentOf("Parent", knight), GplAgentRef::kNullAgentID);
  EXPECT_EQ(agentOf("GetContainerAgent", knight), GplAgentRef::kNullAgentID);
  EXPECT_EQ(CallBuiltin("GetBuildingContents", {Ref(peasant)})->Result()->asLIST().entries(), 0u);

  // A parent without agent gives the reference 0.
  const uint32_t rockDesc = ZVMakeID("BROC");
  DescBuilder::Unit(rockDesc, "Rock");
  TestUnit* rock = world.Alloc(rockDesc, GEUNIT_KIND_VEHICLE, 0, {400, 400}, 0, 0);
  ASSERT_EQ(rock->GetAgentID(), 0);
  rock->UnitContainers().Add(knight, rock, 100);
  peasant->UnitContainers().Add(knight, peasant, 100);
  EXPECT_EQ(agentOf("Parent", knight), 0);

  TestUnit* hut = world.Alloc(kBuiltinKnight, GEUNIT_KIND_VEHICLE, 0, {200, 200}, 0, 0);
  hut->UnitContainers().Add(peasant, hut, 2);
  hut->UnitContainers().Add(knight, hut, 2);
  EXPECT_EQ(agentOf("GetContainerAgent", peasant), hut->GetAgentID());
  auto contents = CallBuiltin("GetBuildingContents", {Ref(hut)});
  std::vector<int32_t> ids;
  for (const GplType* v : contents->Result()->asLIST()) ids.push_back(const_cast<GplType*>(v)->asGplAgentRef().GetID());
  EXPECT_EQ(ids, (std::vector<int32_t>{peasant->GetAgentID(), knight->GetAgentID()}));
}

TEST_F(AgentBuiltinTest, AttributesAndFunctionsAreFoundByNameWithoutCase) {
  EXPECT_TRUE(CallBuiltin("HasAttribute", {Str("gOLD"), Ref(peasant)})->Result()->asBOOL());
  EXPECT_FALSE(CallBuiltin("HasAttribute", {Str("Silver"), Ref(peasant)})->Result()->asBOOL());
  EXPECT_TRUE(CallBuiltin("HasAttribute", {Str("Gold"), UnitlessRef()})->Result()->asBOOL());
  auto gone = CallBuiltin("HasAttribute", {Str("Gold"), GoneRef()});
  EXPECT_EQ(gone->error, "HasAttribute() tried to test an attribute of a non-existent agent");
  EXPECT_EQ(gone->line, -1);

  auto rec = CallBuiltin("LookupFunction", {Str("rec")});
  EXPECT_EQ(Utf8(rec->Result()->asGplFunction().GetScriptName()), "Rec");
  auto valid = CallBuiltin("ValidFunction", {Cache().NewGplType(FUNCTION)});
  EXPECT_FALSE(valid->Result()->asBOOL());
  // Bound by name to the null script's function (the empty name is what a
  // data set's left-out function attribute gets): no more valid; bound to
  // a script, valid.
  for (const char* name : {"NullFunction", "", "Rec"}) {
    GplType* bound = Cache().NewGplType(FUNCTION);
    bound->asGplFunction().InitFromString(ZVString(name));
    EXPECT_EQ(CallBuiltin("ValidFunction", {bound})->Result()->asBOOL(), *name == 'R') << "\"" << name << "\"";
  }
  auto missing = CallBuiltin("LookupFunction", {Str("NoSuchScript")});
  EXPECT_TRUE(missing->Result()->asGplFunction().IsNull());
}

// Each built-in that needs the unit raises its own line -1 error when the
// reference has none.
TEST_F(AgentBuiltinTest, ReferencesWithoutUnitRaiseTheBuiltinsError) {
  const std::vector<std::string> names = {"DeleteAgent", "Parent", "GetContainerAgent", "GetBuildingContents"};
  for (const std::string& name : names) {
    for (GplType* ref : {GoneRef(), UnitlessRef(), RefID(GplAgentRef::kNullAgentID)}) {
      auto call = CallBuiltin(name.c_str(), {ref});
      SCOPED_TRACE(name + " " + Text(call->values[1]));
      EXPECT_TRUE(call->raised);
      EXPECT_EQ(call->line, -1);
      EXPECT_EQ(call->error.rfind(name + "() tried to ", 0), 0u) << call->error;
      EXPECT_NE(call->error.find("non-existent game-object"), std::string::npos) << call->error;
    }
  }
}

}  // namespace
