// The debugger and profiler data of the interpreter, the declared
// variables of a script and the Breakpoint built-in.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gplai.h"
#include "gplbreakpoint.h"
#include "gplinterpreterutility.h"
#include "gplmachine_fixture.h"
#include "gplparameters.h"
#include "zvxml.h"

namespace {

using GIU = GplInterpreterUtility;

// The class-wide data lives for the process: every test starts and ends
// with it as at start-up.
class GplDebuggerTest : public GplMachineTest {
 protected:
  // The base set-up runs first and the clear after it, so nothing it may leave in the class-wide
  // data reaches the test body.
  void SetUp() override {
    GplMachineTest::SetUp();
    Forget();
  }
  // The data and the GplAI instance go while the base fixture is still up. The clear also drops
  // raw pointers: the CallStack test ends with its local function first still pushed, and that
  // address is dead once the test body returns.
  void TearDown() override {
    Forget();
    GplAI::DeleteInstance();
    GplMachineTest::TearDown();
  }
  static void Forget() {
    GIU::classState = static_cast<GIU::InterpreterState>(0);
    GIU::itsBreakpoints.clear();
    GIU::classCallStack.clear();
    GIU::lineEvalTime.clear();
    GIU::lineHitCount.clear();
    GIU::hierTime_script.clear();
    GIU::selfTime_script.clear();
    GIU::totalHitCount = 0;
    // The total has to go to 0 along with the self times above, since GetTotalProfileTime ends the
    // process when it differs from their sum.
    GIU::totalProfileTime = 0;
    g_breakpointCountdown = 0;
    g_breakpointCountdownSet = false;
  }

  // value1 plays no part in where a breakpoint sits; the tests use it to tell apart two
  // breakpoints set at the same script and line.
  static GIU::BreakPoint Point(const char* script, int32_t line, int32_t value1 = 0) {
    GIU::BreakPoint b;
    b.script = script;
    b.line = line;
    b.value1 = value1;
    return b;
  }
};

TEST_F(GplDebuggerTest, BreakpointsCompareScriptNamesWithoutCase) {
  GIU::SetBreakPoint(Point("a", 5, 1));
  GIU::SetBreakPoint(Point("A", 5, 2));
  EXPECT_TRUE(GIU::GetState(GIU::IS_BREAKPOINTS_SET));
  GIU::BreakPoint found;
  ASSERT_TRUE(GIU::GetBreakPoint(ZVString("a"), 5, found));
  EXPECT_EQ(found.value1, 2);  // the second replaced the first
  // The look-up by index shows that one entry is stored: index 0 is there and index 1 is not, so
  // the second set did not add a breakpoint beside the first.
  EXPECT_TRUE(GIU::GetBreakPoint(0, found));
  EXPECT_FALSE(GIU::GetBreakPoint(1, found));
  EXPECT_FALSE(GIU::GetBreakPoint(ZVString("a"), 6, found));
  EXPECT_TRUE(GIU::ScriptHasBreakPoints(ZVString("A")));

  GIU::RemoveBreakPoint(ZVString("a"), 6);  // not there: nothing changes
  EXPECT_TRUE(GIU::GetState(GIU::IS_BREAKPOINTS_SET));
  // Removing the last breakpoint also drops the script's own entry from the map and clears the
  // flag. An empty entry left behind would fail the last check.
  GIU::RemoveBreakPoint(ZVString("A"), 5);
  EXPECT_FALSE(GIU::ScriptHasBreakPoints(ZVString("a")));
  EXPECT_FALSE(GIU::GetState(GIU::IS_BREAKPOINTS_SET));
  EXPECT_TRUE(GIU::itsBreakpoints.empty());
}

// The breakpoints go in unsorted, so the order found is the container's own. Script names sort
// without case: C comes after b here, while by character code C (67) would come before a (97).
TEST_F(GplDebuggerTest, BreakpointsByIndexGoByScriptThenLine) {
  for (const GIU::BreakPoint& b : {Point("b", 1), Point("a", 9), Point("a", 2), Point("C", 0)})
    GIU::SetBreakPoint(b);
  const struct {
    int32_t index;
    const char* script;  // null: none
    int32_t line;
  } cases[] = {{0, "a", 2}, {1, "a", 9}, {2, "b", 1}, {3, "C", 0}, {4, nullptr, 0}, {-1, nullptr, 0}};
  for (const auto& c : cases) {
    GIU::BreakPoint found;
    ASSERT_EQ(GIU::GetBreakPoint(c.index, found), c.script != nullptr) << c.index;
    if (c.script == nullptr) continue;
    EXPECT_EQ(Utf8(found.script), c.script) << c.index;
    EXPECT_EQ(found.line, c.line) << c.index;
  }

  // The flag stays while any script keeps a breakpoint.
  GIU::RemoveBreakPoint(ZVString("a"), 2);
  GIU::RemoveBreakPoint(ZVString("a"), 9);
  GIU::RemoveBreakPoint(ZVString("b"), 1);
  EXPECT_TRUE(GIU::GetState(GIU::IS_BREAKPOINTS_SET));
  GIU::RemoveBreakPoint(ZVString("c"), 0);
  EXPECT_FALSE(GIU::GetState(GIU::IS_BREAKPOINTS_SET));
}

TEST_F(GplDebuggerTest, StateBits) {
  // Several bits can be set in one call. Clearing IS_BREAKPOINTS_SET afterwards must leave the
  // other bit alone, which gives 0x2. The mask 0x12 is 0x10 and 0x2 together, and GetState answers
  // true though 0x10 is not set.
  GIU::SetState(static_cast<GIU::InterpreterState>(GIU::IS_BREAK_REQUESTED | GIU::IS_BREAKPOINTS_SET), true);
  GIU::SetState(GIU::IS_BREAKPOINTS_SET, false);
  EXPECT_EQ(static_cast<uint32_t>(GIU::classState), 0x2u);
  EXPECT_TRUE(GIU::GetState(static_cast<GIU::InterpreterState>(0x12)));  // any bit of the mask
  EXPECT_FALSE(GIU::GetState(GIU::IS_BREAKPOINTS_SET));
}

TEST_F(GplDebuggerTest, CallStack) {
  EXPECT_EQ(GIU::CallStackTop(), nullptr);
  // Pop answers the depth from before the call: 0 on an empty stack, which is allowed and changes
  // nothing, and 2 further down, where two functions are pushed and one remains.
  EXPECT_EQ(GIU::CallStackPop(), 0);
  EXPECT_EQ(GIU::CallStackSize(), 0);
  EXPECT_EQ(GIU::CallStackBegin(), GIU::CallStackEnd());

  GplFunction first, second, absent;
  GIU::CallStackPush(&first);
  GIU::CallStackPush(&second);
  EXPECT_EQ(GIU::CallStackTop(), &second);
  EXPECT_TRUE(GIU::CallStackContains(&first));
  EXPECT_FALSE(GIU::CallStackContains(&absent));
  // The iterators run from the oldest call to the newest, so the top of the stack is the last
  // element.
  EXPECT_EQ(std::vector<GplFunction*>(GIU::CallStackBegin(), GIU::CallStackEnd()),
            (std::vector<GplFunction*>{&first, &second}));
  EXPECT_EQ(GIU::CallStackPop(), 2);
  EXPECT_EQ(GIU::CallStackTop(), &first);
}

TEST_F(GplDebuggerTest, ProfileTimes) {
  EXPECT_EQ(GIU::GetTotalProfileTime(), 0u);
  // The entry points record nothing.
  GIU::AddLineProfileTime(ZVString("walk"), 3, 40);
  GIU::AddScriptProfileTime(ZVString("walk"), 40);
  EXPECT_TRUE(GIU::lineEvalTime.empty());
  EXPECT_TRUE(GIU::selfTime_script.empty());

  // Asking makes an entry of 0 (one per name without case).
  EXPECT_EQ(GIU::GetScriptProfileTime_self(ZVString("Walk")), 0u);
  EXPECT_EQ(GIU::GetScriptProfileTime_self(ZVString("WALK")), 0u);
  EXPECT_EQ(GIU::selfTime_script.size(), 1u);
  EXPECT_EQ(GIU::GetScriptProfileTime_hier(ZVString("run")), 0u);
  // Looking with count adds no entry, so the 1 found here was made by the getter in the line
  // before, under the spelling run.
  EXPECT_EQ(GIU::hierTime_script.count(ZVString("RUN")), 1u);

  // Filled by a caller, the total is the sum of the self times.
  GIU::selfTime_script[ZVString("walk")] = 30;
  GIU::selfTime_script[ZVString("run")] = 12;
  // The total is kept apart from the self times and does not follow them, so it is set by hand to
  // 30 + 12 = 42. Another value would end the process in GetTotalProfileTime.
  GIU::totalProfileTime = 42;
  EXPECT_EQ(GIU::GetScriptProfileTime_self(ZVString("WALK")), 30u);
  EXPECT_EQ(GIU::GetTotalProfileTime(), 42u);
  GIU::lineHitCount[ZVString("walk")][3] = 7;
  GIU::totalHitCount = 7;

  GIU::ClearProfileTimes();  // the host without an engine has no tree
  EXPECT_TRUE(GIU::selfTime_script.empty());
  EXPECT_TRUE(GIU::hierTime_script.empty());
  EXPECT_TRUE(GIU::lineHitCount.empty());
  EXPECT_EQ(GIU::totalHitCount, 0u);
  EXPECT_EQ(GIU::GetTotalProfileTime(), 0u);
}

TEST_F(GplDebuggerTest, ClearProfileTimesRemovesTheTreesProfilingData) {
  ZvXml::ElementTag root(ZVString("Root"));
  root.Add(new ZvXml::ElementTag(ZVString("Units")));
  host->gameDataTree = &root;
  GIU::ClearProfileTimes();  // a tree without the child
  root.Add(new ZvXml::ElementTag(ZVString("ProfilingData")));
  GIU::ClearProfileTimes();
  // A child that is not there comes back as an element whose IsNull is true, not as a null
  // pointer, which is why the result can be used directly.
  EXPECT_TRUE(root.GetChild("ProfilingData", 0)->IsNull());
  EXPECT_FALSE(root.GetChild("Units", 0)->IsNull());
  ASSERT_NE(root.GetChildren(), nullptr);
  // One child remains, so ProfilingData was taken out of the tree itself and Units was left in
  // place.
  EXPECT_EQ(root.GetChildren()->entries(), 1u);
}

using GplDebuggerDeathTest = GplDebuggerTest;

// The self times add up to 30 while the total says 29. EXPECT_DEATH runs the call in a child
// process, so the test program goes on; the empty pattern accepts whatever the child prints.
TEST_F(GplDebuggerDeathTest, TheTotalMustMatchTheSelfTimes) {
  GIU::selfTime_script[ZVString("walk")] = 30;
  GIU::totalProfileTime = 29;
  EXPECT_DEATH(GIU::GetTotalProfileTime(), "");
}

TEST_F(GplDebuggerDeathTest, CriticalChainNamesAreNarrow) {
  ZvXml::ElementTag root(ZVString("Root"));
  // The lock mode is shared by all trees, so the value found here is kept and put back below. That
  // happens before the ASSERT, which leaves the test on failure and would otherwise leave the mode
  // changed.
  const ZvXml::LockMode locked = ZvXml::GetLockMode();
  ZvXml::SetLockMode(1);
  EXPECT_TRUE(AddToCriticalChain(root, ZVString("Chain"))->IsNull());  // a locked tree grows nothing
  ZvXml::SetLockMode(0);
  ZvXml::Element* made = AddToCriticalChain(root, ZVString("Chain"));
  ZvXml::SetLockMode(locked);
  ASSERT_FALSE(made->IsNull());
  // A second call with the same name finds the child made before and returns that very element, so
  // the root still has one child.
  EXPECT_EQ(AddToCriticalChain(root, ZVString("Chain")), made);
  EXPECT_EQ(root.GetChildren()->entries(), 1u);

  ZVString wide("Chain");
  // The code 0x3A9 does not fit in 8 bits, so appending it turns the whole string wide, and a wide
  // name ends the process.
  wide.append(static_cast<ZVChar>(0x3A9));
  ASSERT_TRUE(wide.isWide());
  EXPECT_DEATH(AddToCriticalChain(root, wide), "");
}

// ---- the declared variables of a script

const char* const kDeclaring =
    "script Walk(steps: integer, label: string) : integer\n"
    "  local speed: float\n"
    "  s = opPlus steps, 1\n"
    "  opReturnValue s\n"
    "end\n";

// A function tape whose declarations go on after an operator frame.
std::string LateDeclaration() {
  const std::string none = "[12 0 0 \"\" 0]";
  const std::string integer = "[1 0 0 \"\" 0]";
  // Writes one frame line of a tape. Callers choose the operator, operand, text, result and left
  // cell; the last cell is none in each frame.
  auto frame = [&](const std::string& op, int operand, const std::string& text, const std::string& result,
                   const std::string& left) {
    return "  frame " + op + " " + std::to_string(operand) + " 1 \"" + text + "\" () " + result + " " + left + " " +
           none + "\n";
  };
  // Two opDeclare frames with opNegate between them. The declarations are read only up to that
  // operator, so early is found at index 0 and index 1 of Late gives nothing.
  return "tape Late\n" + frame("opAdvance", 4, "t.gpla", none, none) + frame("opNop", 0, "Late", none, none) +
         frame("opNop", 0, "", none, none) + frame("opAdvance", 8, "", none, none) +
         frame("opDeclare", 0, "early", "[10 -1 0 \"\" 0]", integer) + frame("opNegate", 0, "", integer, integer) +
         frame("opDeclare", 0, "late", "[10 -1 0 \"\" 0]", integer) + frame("opNop", 0, "", none, none) +
         "end\nsymbol Late 0 0\n";
}

TEST_F(GplDebuggerTest, FunctionVariablesNameTheDeclarationsInOrder) {
  ASSERT_TRUE(LoadSource(kDeclaring + LateDeclaration()));
  Build();
  ASSERT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS)) << Log();

  // Run Walk(7, "far") so the argument cells hold the call's values.
  GplType* result = Int(0);
  GplType* steps = Int(7);
  GplType* label = Str("far");
  GTMArgumentReference cells;
  // The return cell goes first and the arguments follow in declared order. The cells hold
  // addresses of the pointers, so result, steps and label are reached through these variables.
  for (GplType** cell : {&result, &steps, &label}) cells.append(cell);
  GIU::function(cells, &Machine("Walk"), Engine().AccessGTSContainer()->FindTape(ZVString("Walk")));
  EXPECT_EQ(result->asINT(), 8);

  // Indexes follow the declarations of Walk: steps 0, label 1, the return value 2, speed 3. Index
  // 2 is left out of the table and checked on its own after the loop.
  const struct {
    const char* script;
    int32_t index;
    const char* name;  // null: no variable
    const char* value;
  } cases[] = {
      {"Walk", 0, "steps", "7"},   {"WALK", 1, "label", "far"}, {"walk", 3, "speed", "0.000000"},
      {"Walk", 4, nullptr, ""},    {"Walk", -1, nullptr, ""},   {"Late", 0, "early", "0"},
      {"Late", 1, nullptr, ""},  // after the operator frame
      {"Absent", 0, nullptr, ""},
  };
  for (const auto& c : cases) {
    // The starting text shows that a failed look-up leaves the caller's name as it was, besides
    // returning null.
    ZVString name("untouched");
    GplType* value = GIU::GetFunctionVariable(ZVString(c.script), c.index, name);
    if (c.name == nullptr) {
      EXPECT_EQ(value, nullptr) << c.script << " " << c.index;
      EXPECT_EQ(Utf8(name), "untouched") << c.script << " " << c.index;
      continue;
    }
    ASSERT_NE(value, nullptr) << c.script << " " << c.index;
    EXPECT_EQ(Utf8(name), c.name) << c.script << " " << c.index;
    EXPECT_EQ(Text(value), c.value) << c.script << " " << c.index;
  }
  // The return value's declaration counts too.
  ZVString name;
  EXPECT_NE(GIU::GetFunctionVariable(ZVString("Walk"), 2, name), nullptr);

  for (GplType* v : {result, steps, label}) Cache().DeleteGplType(v);
}

// Null is the answer at two stages: after loading, when there are no machines, and again once
// CreateRuntimeGplCode has run.
TEST_F(GplDebuggerTest, FunctionVariablesAreGoneOnceTheRuntimeCodeIsBuilt) {
  Put("walk.gpl", Assemble(kDeclaring));
  GplAI& ai = *GetGplAI();
  ASSERT_TRUE(ai.LoadBytecode(ZVString("walk.gpl")));
  ZVString name;
  EXPECT_EQ(GIU::GetFunctionVariable(ZVString("Walk"), 0, name), nullptr);  // no machines yet
  ai.CreateRuntimeGplCode();
  // The machine exists by now, so the null that follows comes from its declarations being gone and
  // not from an unknown script name.
  ASSERT_NE(Machines().FindMachine(ZVString("Walk")), nullptr);
  EXPECT_EQ(GIU::GetFunctionVariable(ZVString("Walk"), 0, name), nullptr);
}

// ---- the Breakpoint built-in

TEST_F(GplDebuggerTest, BreakpointBuiltinCountsDownAndRequestsABreak) {
  enum Arg { kInt, kTrue, kFalse, kText, kFloat };
  struct Call {
    Arg arg;
    int32_t value;  // of an integer
    bool requested;  // the bit afterwards
  };
  // The first call's integer sets the countdown and integer calls use it up. With 3, the third
  // call requests the break; with 2 and then 50, the second does, as the 50 is ignored. After the
  // first call a true requests a break at once, even with 9 counted in, while false, text and
  // floats request nothing.
  const struct {
    const char* what;
    std::vector<Call> calls;
  } cases[] = {
      {"three calls of 3", {{kInt, 3, false}, {kInt, 3, false}, {kInt, 3, true}}},
      {"the countdown is the first call's", {{kInt, 2, false}, {kInt, 50, true}}},
      {"0 or less breaks at once", {{kInt, 0, true}}},
      {"the lowest integer wraps", {{kInt, INT32_MIN, true}}},
      {"booleans after the first call", {{kInt, 9, false}, {kFalse, 0, false}, {kText, 0, false}, {kFloat, 0, false},
                                         {kTrue, 0, true}}},
  };
  for (const auto& c : cases) {
    // Each case needs a first call of its own. Without the clear, the countdown and the requested
    // bit of the case before would carry over.
    Forget();
    for (const Call& call : c.calls) {
      // The result cell points at the shared null value, which the test does not own; only the
      // argument is deleted after the call.
      GplType* result = GplTypeCache::gpGplNull;
      GplType* argument = nullptr;
      switch (call.arg) {
        case kInt: argument = Int(call.value); break;
        case kTrue: argument = Bool(true); break;
        case kFalse: argument = Bool(false); break;
        case kText: argument = Str("3"); break;
        case kFloat: argument = Float(0.5); break;
      }
      GTMArgumentReference cells;
      cells.append(&result);
      cells.append(&argument);
      Breakpoint(cells, nullptr, nullptr);
      EXPECT_EQ(GIU::GetState(GIU::IS_BREAK_REQUESTED), call.requested) << c.what;
      Cache().DeleteGplType(argument);
    }
  }
}

TEST_F(GplDebuggerTest, BreakpointBuiltinFaultsAreScriptErrors) {
  GplType* result = GplTypeCache::gpGplNull;
  GplType* flag = Bool(true);
  GTMArgumentReference cells;
  cells.append(&result);
  EXPECT_THROW(Breakpoint(cells, nullptr, nullptr), GplException);  // no argument
  cells.append(&flag);
  // The first call reads an integer.
  EXPECT_THROW(Breakpoint(cells, nullptr, nullptr), GplException);
  EXPECT_NE(Log().find("bad conversion to int"), std::string::npos) << Log();
  // The failed conversion leaves the countdown unset, so the next call still counts as the first.
  // The same true would have requested a break on a later call.
  EXPECT_FALSE(g_breakpointCountdownSet);
  EXPECT_FALSE(GIU::GetState(GIU::IS_BREAK_REQUESTED));
  Cache().DeleteGplType(flag);
}

}  // namespace
