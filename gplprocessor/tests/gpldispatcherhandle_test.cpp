// Host calls into scripts: binding by name, arguments, the return cell, the
// frame counter around a call, script errors, and named constants.
#include "gpldispatcherhandle.h"

#include <gtest/gtest.h>

#include <string>

#include "gplagent_fixture.h"

namespace {

// Binds script functions by name, passes them host values and reads the integer they return. The
// scripts loaded here give results easy to check: Twice doubles a number and Count adds up the
// agent ids in a list. A call goes through ClearArguments, the queueing of arguments, Run and
// GetReturnValue, where the clear makes the return cell that the arguments follow. Named constants
// are read through GplExpressionHandle instead.
class GplHostCallTest : public GplAgentTest {
 protected:
  void SetUp() override {
    GplAgentTest::SetUp();
    Rebuild(
        "script Twice(n: integer) : integer\n"
        "  t = opStar n, 2\n"
        "  opReturnValue t\n"
        "end\n"
        "script Count(units: list) : integer\n"
        "  local u: agentref\n"
        "  local n: integer\n"
        "loop:\n"
        "  opForeach u, units\n"
        "  opAdvance done\n"
        "  i = call $IdOf(u)\n"
        "  opPlusEqual n, i\n"
        "  opRewind loop\n"
        "done:\n"
        "  opReturnValue n\n"
        "end\n");
  }
};

TEST_F(GplHostCallTest, RunsByNameAndGivesTheIntegerResult) {
  for (const char* name : {"Twice", "TWICE", "twice"}) {
    GplDispatcherHandle twice{ZVString(name)};
    ASSERT_TRUE(twice.IsValid()) << name;
    // The handle gives the name as the script spells it, whichever spelling the host bound it
    // with.
    EXPECT_EQ(Utf8(twice.GetName()), "Twice");
    twice.ClearArguments();
    twice.QueueArgument_i(21);
    g_accumulatedFramesOfExecution = 123;
    twice.Run();
    EXPECT_EQ(g_accumulatedFramesOfExecution, 123);  // not charged to the budget
    EXPECT_EQ(twice.GetReturnValue(), 42);
    // Cleared: one integer 0 cell.
    twice.ClearArguments();
    EXPECT_EQ(twice.GetReturnValue(), 0);
    GplDispatcherHandle copy(twice);
    // The copy brings the binding and the cleared cells with it, so it can queue and run without a
    // clear of its own.
    copy.QueueArgument_i(5);
    copy.Run();
    EXPECT_EQ(copy.GetReturnValue(), 10);
  }

  // Unbound: runs nothing, answers 0.
  for (GplDispatcherHandle unbound : {GplDispatcherHandle(), GplDispatcherHandle(ZVString("Absent"))}) {
    EXPECT_FALSE(unbound.IsValid());
    unbound.QueueArgument_i(3);
    unbound.Run();
    EXPECT_EQ(unbound.GetReturnValue(), 0);
  }
}

TEST_F(GplHostCallTest, UnitListsQueueReferencesToTheirAgents) {
  GenUnit* withAgent = host->AddUnit(1, "Walker");
  GetGplAI()->NewAgent(withAgent, 0);
  const int32_t id = host->GetAgentID(withAgent);
  // An id of 0 would make the agent look the same as the references to 0, and the sum would prove
  // nothing.
  ASSERT_GT(id, 0);
  RWTValOrderedVector<GenUnit*> units;
  units.append(host->AddUnit(2, "Rock", 1));  // no agent
  units.append(withAgent);
  units.append(nullptr);
  units.append(host->AddUnit(3, "Rock", 1));
  GplDispatcherHandle count{ZVString("Count")};
  count.ClearArguments();
  count.QueueArgument_lu(units);
  count.Run();
  // Only the one agent counts: the others are references to 0.
  EXPECT_EQ(count.GetReturnValue(), id);
  count.ClearArguments();
  count.QueueArgument_u(withAgent);
  // Takes the single unit off again but keeps the return cell, so the empty list becomes the first
  // argument and the loop in Count ends at once.
  count.PopBackArgument();
  count.QueueArgument_lu(RWTValOrderedVector<GenUnit*>());
  count.Run();
  EXPECT_EQ(count.GetReturnValue(), 0);
}

TEST_F(GplHostCallTest, ScriptErrorsGiveZeroAndKeepTheCounter) {
  GplDispatcherHandle boom{ZVString("Boom")};
  boom.ClearArguments();
  boom.QueueArgument_i(2);
  boom.Run();
  EXPECT_EQ(boom.GetReturnValue(), 5);
  // Only the argument is swapped. The return cell still holds 5 from the good run, so the 0 read
  // later shows that a failed run resets it.
  boom.PopBackArgument();
  boom.QueueArgument_i(0);
  ClearLog();
  g_accumulatedFramesOfExecution = 77;
  EXPECT_NO_THROW(boom.Run());
  EXPECT_EQ(g_accumulatedFramesOfExecution, 77);
  EXPECT_EQ(boom.GetReturnValue(), 0);
  EXPECT_NE(Log().find("GplError"), std::string::npos) << Log();
  EXPECT_NE(Log().find("$Boom"), std::string::npos) << Log();
  // The error left the script midway, yet the call depth is back at 0.
  EXPECT_EQ(GplInterpreterUtility::GetCallDepth(), 0);
}

TEST_F(GplHostCallTest, NamedConstants) {
  EXPECT_EQ(GplExpressionHandle(ZVString("#x")).GetIntegerResult(), 3000000);
  // Not defined, or no constant: 0 with a log line.
  for (const char* name : {"#Nope", "Twice", ""}) {
    // Cleared for each name, so the line found below belongs to this look-up.
    ClearLog();
    EXPECT_EQ(GplExpressionHandle(ZVString(name)).GetIntegerResult(), 0) << name;
    EXPECT_NE(Log().find("0 is used"), std::string::npos) << name << Log();
  }
  ClearLog();
  EXPECT_EQ(GplExpressionHandle().GetIntegerResult(), 0);
  EXPECT_NE(Log().find("0 is used"), std::string::npos);
}

}  // namespace
