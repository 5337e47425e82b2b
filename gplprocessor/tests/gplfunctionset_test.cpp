// Scripts, the null script, the function set and binding function values
// by name.
#include "gplfunctionset.h"

#include <gtest/gtest.h>

#include <vector>

#include "gplinterpreterutility.h"
#include "gplmachine_fixture.h"
#include "gplparameters.h"

namespace {

using GplFunctionSetTest = GplMachineTest;

// What the recording built-in saw.
struct Call {
  // The addresses of the values, not copies, so a test can check that the built-in was handed the
  // caller's own cells.
  std::vector<GplType*> cells;
  GplTapeMachine* machine;
  GplTapeStore* tape;
};
// Global because a built-in is a plain function pointer and has no other way to hand its record
// back to a test. It outlives a test, so clear it before counting calls.
std::vector<Call> gCalls;

// A built-in that records its call and returns the number of arguments.
void Record(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape) {
  // Cell 0 is the return slot and the arguments follow it, hence the minus one below: three cells
  // store 2. At least that one integer cell must be queued, since it is written without a check.
  Call call{{}, machine, tape};
  for (GplType** cell : cells) call.cells.push_back(*cell);
  gCalls.push_back(call);
  (*cells[0])->asINT() = static_cast<int32_t>(cells.entries()) - 1;
}

TEST_F(GplFunctionSetTest, TheNullScript) {
  const GplScript& null = *GplScript::gpNullScript;
  EXPECT_EQ(Utf8(null.GetName()), "NullFunction");
  EXPECT_EQ(null.GetNativeFunction(), &NullFunction);
  EXPECT_EQ(null.GetMachine(), nullptr);
  EXPECT_EQ(null.GetTapeStore(), nullptr);
  EXPECT_TRUE(null.IsCppCoded());

  // The 5 stands in the return slot. An unchanged pointer and an unchanged text together show that
  // the null script neither replaces the cell nor writes to it.
  GplParameters parameters;
  parameters.QueueArgument_i(5);
  parameters.QueueArgument_s(ZVString("x"));
  GplType* first = parameters.AccessArgumentValues()[0];
  null.Run(parameters);
  EXPECT_EQ(parameters.AccessArgumentValues()[0], first);
  EXPECT_EQ(Utf8(parameters.FormatArguments()), "5, x");

  // A new function value, and one reset, call it.
  GplType* function = Cache().NewGplType(FUNCTION);
  EXPECT_EQ(function->asGplFunction().GetScript(), &null);
  EXPECT_TRUE(function->asGplFunction().IsNull());
  // A null function value still carries parameters: a lone 0.
  EXPECT_EQ(Utf8(function->asGplFunction().AccessParameters().FormatArguments()), "0");
  Cache().DeleteGplType(function);
}

TEST_F(GplFunctionSetTest, KindsAndRunning) {
  GTM_Frame frames[1];
  GplTapeMachine machine(frames, 1);
  GplTapeStore tape;
  GplFunctionSet& set = Functions();
  set.RegisterFunction(ZVString("Count"), Record, INTEGER, nullptr, nullptr);
  set.RegisterFunction(ZVString("Walk"), GplInterpreterUtility::function, NULLTYPE, &machine, &tape);
  // Without a native function the entry counts as an expression, and also as C++ coded, even
  // though it is given a machine and a tape.
  set.RegisterFunction(ZVString("#Limit"), nullptr, INTEGER, &machine, &tape);

  const struct {
    const char* name;
    bool cppCoded;
    bool expression;
  } cases[] = {{"Count", true, false}, {"Walk", false, false}, {"#Limit", true, true}};
  for (const auto& c : cases) {
    const GplScript* script = set.GetScript(ZVString(c.name));
    ASSERT_NE(script, nullptr) << c.name;
    EXPECT_EQ(script->IsCppCoded(), c.cppCoded) << c.name;
    EXPECT_EQ(script->IsExpression(), c.expression) << c.name;
  }

  // Run hands the native function the cells, the machine and the stored
  // tape.
  gCalls.clear();
  // The first integer queued is the return slot, so only "a" and 2 count as arguments and Record
  // stores 3 - 1 = 2 over the 0.
  GplParameters parameters;
  parameters.QueueArgument_i(0);
  parameters.QueueArgument_s(ZVString("a"));
  parameters.QueueArgument_i(2);
  set.GetScript(ZVString("count"))->Run(parameters);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].cells,
            std::vector<GplType*>(parameters.AccessArgumentValues().begin(), parameters.AccessArgumentValues().end()));
  EXPECT_EQ(gCalls[0].machine, nullptr);
  EXPECT_EQ(gCalls[0].tape, nullptr);
  EXPECT_EQ(parameters.AccessArgumentValues()[0]->asINTVAL(), 2);

  // An expression is not run: a log line, nothing else.
  ClearLog();
  // The look-up uses lower case, but the log line shows the name as it was registered.
  set.GetScript(ZVString("#limit"))->Run(parameters);
  EXPECT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(Log(), "Gpl: \"#Limit\" is an expression and cannot be run\n");

  // Once the stored tapes are freed, no script points at one.
  set.ClearStoredTapes();
  for (const auto& entry : set) EXPECT_EQ(entry.second.first->GetTapeStore(), nullptr);
  // Only the tape pointer is dropped; the script keeps its machine.
  EXPECT_EQ(set.GetScript(ZVString("Walk"))->GetMachine(), &machine);
}

TEST_F(GplFunctionSetTest, FirstRegistrationWinsWithoutCase) {
  GTM_Frame frames[1];
  GplTapeMachine machine(frames, 1);
  GplTapeStore tape;
  GplFunctionSet& set = Functions();
  set.RegisterFunction(ZVString("FOO"), Record, STRING, nullptr, nullptr);
  const GplScript* builtIn = set.GetScript(ZVString("FOO"));
  // The second registration differs in function, return type, machine and tape, so a partial
  // overwrite would show in one of the checks below.
  set.RegisterFunction(ZVString("foo"), GplInterpreterUtility::function, INTEGER, &machine, &tape);
  for (const char* name : {"foo", "FOO", "Foo"}) {
    EXPECT_EQ(set.GetScript(ZVString(name)), builtIn) << name;
    EXPECT_EQ(set.GetScriptReturnType(ZVString(name)), STRING) << name;
    EXPECT_TRUE(set.IsValidScriptName(ZVString(name))) << name;
  }
  EXPECT_EQ(builtIn->GetNativeFunction(), &Record);
  // Both spellings share one entry, rather than the second being stored and merely hidden by the
  // first.
  EXPECT_EQ(std::distance(set.begin(), set.end()), 1);

  EXPECT_EQ(set.GetScript(ZVString("Bar")), nullptr);
  // An unregistered name answers with UNKNOWTYPE, which keeps it distinct from a script registered
  // with NULLTYPE.
  EXPECT_EQ(set.GetScriptReturnType(ZVString("Bar")), UNKNOWTYPE);
  EXPECT_FALSE(set.IsValidScriptName(ZVString("Bar")));
}

TEST_F(GplFunctionSetTest, BindingFunctionValuesByName) {
  Functions().RegisterFunction(ZVString("Patrol"), Record, INTEGER, nullptr, nullptr);
  GplType* value = Cache().NewGplType(FUNCTION);
  GplFunction& function = value->asGplFunction();

  // Outside loading: bound at once, without case.
  function.SetScriptName(ZVString("PATROL"));
  EXPECT_EQ(function.GetScript(), Functions().GetScript(ZVString("Patrol")));
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS));
  // An unknown name keeps the script and reports.
  function.SetScriptName(ZVString("Missing"));
  // The binding to Patrol from the step before is still there, so a failed bind does not fall back
  // to the null script; the state bit and the log are the only signs of it.
  EXPECT_EQ(function.GetScript(), Functions().GetScript(ZVString("Patrol")));
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_BINDING_ERRORS));
  EXPECT_EQ(Log(), "Error: Function $Missing() not found\n");

  // While loading: it waits for the build.
  GplAI::classState = GplAI::AI_LOADING;
  // Zap puts the value back on the null script. Without it the earlier binding to Patrol would
  // remain, and IsNull below could not show that binding was put off.
  function.Zap();
  function.SetScriptName(ZVString("Patrol"));
  EXPECT_TRUE(function.IsNull());
  ASSERT_EQ(GplTapeMachineContainer::functionBackpatchList.entries(), 1u);
  // The list holds the bare address of the function inside value, so the entry is cleared before
  // value is deleted; otherwise it would point at freed memory.
  EXPECT_EQ(GplTapeMachineContainer::functionBackpatchList[0].second, &function);
  GplTapeMachineContainer::functionBackpatchList.clear();
  Cache().DeleteGplType(value);
}

using GplFunctionSetDeathTest = GplFunctionSetTest;

// GoogleTest runs suites whose names end in DeathTest before the others. Each EXPECT_DEATH
// statement runs in a child process, so neither attempt leaves a "Walk" in this process's set to
// block the registration at the end.
TEST_F(GplFunctionSetDeathTest, TheInterpreterNeedsAMachineAndATape) {
  GTM_Frame frames[1];
  GplTapeMachine machine(frames, 1);
  GplTapeStore tape;
  EXPECT_DEATH(
      Functions().RegisterFunction(ZVString("Walk"), GplInterpreterUtility::function, NULLTYPE, nullptr, &tape), "");
  EXPECT_DEATH(
      Functions().RegisterFunction(ZVString("Walk"), GplInterpreterUtility::function, NULLTYPE, &machine, nullptr), "");
  // A built-in needs neither.
  Functions().RegisterFunction(ZVString("Walk"), Record, NULLTYPE, nullptr, nullptr);
  EXPECT_TRUE(Functions().IsValidScriptName(ZVString("Walk")));
}

}  // namespace
