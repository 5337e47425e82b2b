// The tape interpreter: control kinds, counting, result values, loops over
// lists, calls, and the guards against tapes that would crash or hang.
#include "gplinterpreterutility.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "gplagent.h"
#include "gplcatalog.h"
#include "gploperationkind.h"
#include "gplrun_fixture.h"
#include "gplscripts.h"
#include "gpltapemachinecontainer.h"

namespace {

using GplInterpreterTest = GplRunTest;

void Builtin(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {}

GTM_Frame* FindFrame(GplTapeMachine& machine, OperationKind kind) {
  for (int32_t i = 0; i < machine.size(); ++i)
    if (machine.at(i)->GetOperationKind() == kind) return machine.at(i);
  return nullptr;
}

// Straight has 17 body statements: with frame 0, the end of the locals
// and the last frame, 20 frames run.
std::string Straight() {
  std::string s = "script Straight\n";
  for (int i = 0; i < 17; ++i) s += "  opNop\n";
  return s + "end\n";
}

TEST_F(GplInterpreterTest, ControlKindsAndCounting) {
  Functions().RegisterFunction(ZVString("Native"), Builtin, INTEGER, nullptr, nullptr);
  Prepare(
      "script add(a: integer, b: integer) : integer\n"
      "  s = opPlus a, b\n"
      "  opReturnValue s\n"
      "end\n"
      "script keep() : integer\n"
      "  local x: integer\n"
      "  opAssignEqual x, 7\n"
      "  opReturnValue x\n"
      "  opAssignEqual x, 8\n"  // never reached: the return leaves
      "end\n"
      "script pickIf(c: boolean) : integer\n"
      "  opIf c, no\n"
      "  opReturnValue 1\n"
      "no:\n"
      "  opReturnValue 2\n"
      "end\n"
      "script pickWhile(c: boolean) : integer\n"
      "  opWhile c, no\n"
      "  opReturnValue 1\n"
      "no:\n"
      "  opReturnValue 2\n"
      "end\n"
      "script skip() : integer\n"
      "  local r: integer\n"
      "  opContinue here\n"
      "here:\n"
      "  opAssignEqual r, 1\n"  // frame k: skipped, k + 1 runs
      "  opPlusEqual r, 10\n"
      "  opReturnValue r\n"
      "end\n"
      "script half() : float\n"
      "  opReturnValue 2.75\n"
      "end\n"
      "script upTo3\n"
      "  local i: integer\n"
      "loop:\n"
      "  c = opLessThan i, 3\n"
      "  opWhile c, done\n"
      "  opPlusEqual i, 1\n"
      "  opRewind loop\n"
      "done:\n"
      "end\n" +
      Straight() +
      "script Outer\n"
      "  call $Straight()\n"
      "end\n"
      "script OuterNative\n"
      "  call $Native()\n"
      "end\n");

  auto p = Args();
  p->QueueArgument_i(2);
  p->QueueArgument_i(3);
  EXPECT_EQ(Call("add", *p), "5");

  // A return continues at frame 3, whose jump to the frame count ends the
  // run; the declared local is reset at the end.
  GplTapeMachine& keep = Machine("keep");
  ASSERT_EQ(keep.at(3)->GetOperationKind(), opAdvance);
  EXPECT_EQ(keep.at(3)->GetIntegerOperand(), keep.size());
  p = Args();
  EXPECT_EQ(Call("keep", *p), "7");
  EXPECT_EQ(Text(FindFrame(keep, opDeclare)->GetCellValue(ROW_LEFT)), "0");

  for (const char* script : {"pickIf", "pickWhile"}) {
    for (const bool condition : {true, false}) {
      p = Args();
      p->QueueArgument_b(condition);
      EXPECT_EQ(Call(script, *p), condition ? "1" : "2") << script << " " << condition;
    }
  }

  p = Args();
  EXPECT_EQ(Call("skip", *p), "10");

  // Returned into the integer the caller's cell holds.
  p = Args();
  EXPECT_EQ(Call("half", *p), "2");

  const struct {
    const char* script;
    int32_t frames;
  } counts[] = {{"Straight", 20}, {"Outer", 4 + 20}, {"OuterNative", 4}, {"upTo3", 3 + 3 * 4 + 2 + 1}};
  for (const auto& c : counts) {
    g_accumulatedFramesOfExecution = 0;
    p = Args();
    Script(c.script).Run(*p);
    EXPECT_EQ(g_accumulatedFramesOfExecution, c.frames) << c.script;
  }
}

TEST_F(GplInterpreterTest, OperatorResultMadeOnceAndReused) {
  Prepare(
      "script add(a: integer, b: integer) : integer\n"
      "  s = opPlus a, b\n"
      "  opReturnValue s\n"
      "end\n");
  GTM_Frame* plus = FindFrame(Machine("add"), opPlus);
  ASSERT_EQ(plus->GetCellValue(ROW_RESULT), nullptr);
  auto p = Args();
  p->QueueArgument_i(1);
  p->QueueArgument_i(1);
  Call("add", *p);
  const GplType* first = plus->GetCellValue(ROW_RESULT);
  ASSERT_NE(first, nullptr);
  Cell(*p, 1)->asINT() = 20;
  EXPECT_EQ(Call("add", *p), "21");
  EXPECT_EQ(plus->GetCellValue(ROW_RESULT), first);
}

TEST_F(GplInterpreterTest, IntegerOperatorsAsTheValuesDoThem) {
  // The interpreter runs integer operators itself; every answer, and every
  // error (a division by 0, or by a number that is 0 in 22.10), must be the
  // one the values' own operation gives. One script per kind, so an error
  // in one leaves the others to answer.
  const OperationKind kinds[] = {opAssignEqual, opTimesEqual, opDivideEqual, opModEqual, opPlusEqual,
                                 opMinusEqual,  opEqual,      opNotEqual,    opLessThan, opGreaterThan,
                                 opLessThanOrEqualTo, opGreaterThanOrEqualTo, opPlus,  opMinus,
                                 opStar,        opDivide,     opMod,         opInc,      opDec,
                                 opNegate};
  auto modifiesLeft = [](OperationKind kind) { return kind <= opMinusEqual || kind == opInc || kind == opDec; };
  std::string source;
  for (const OperationKind kind : kinds) {
    const std::string name = Utf8(FormatOperationKind(kind, 0));
    const std::string b = (kind == opInc || kind == opDec || kind == opNegate) ? "" : ", b";
    source += "script k" + std::to_string(kind) + "(a: integer, b: integer) : list\n  local x: integer\n  local out: list\n";
    if (modifiesLeft(kind)) {
      source += "  opAssignEqual x, a\n  " + name + " x" + b + "\n  opInserter out, x\n";
    } else {
      source += "  r = " + name + " a" + b + "\n  opInserter out, r\n";
    }
    source += "  opReturnValue out\nend\n";
  }
  Prepare(source);
  const int32_t values[] = {0,       1,          -1,          5,         -7,        1 << 21, -(1 << 21) - 1,
                            1 << 22, -(1 << 22), 3000000,     INT32_MAX, INT32_MIN, 46341,   -65536};
  for (const int32_t a : values) {
    for (const int32_t b : values) {
      for (const OperationKind kind : kinds) {
        std::string expected;
        try {
          Frame frame(kind, Int(a), kind == opInc || kind == opDec || kind == opNegate ? nullptr : Int(b));
          frame.Run();
          expected = "{ " + Text(modifiesLeft(kind) ? frame.Left() : frame.Result()) + " }";
        } catch (const GplException& e) {
          expected = "error " + Utf8(e.GetMessage());
        }
        std::string got;
        try {
          auto p = ListArgs();
          p->QueueArgument_i(a);
          p->QueueArgument_i(b);
          const std::string name = "k" + std::to_string(kind);
          got = Call(name.c_str(), *p);
        } catch (const GplException& e) {
          got = "error " + Utf8(e.GetMessage());
        }
        EXPECT_EQ(got, expected) << Utf8(FormatOperationKind(kind, 0)) << " " << a << ", " << b;
      }
    }
  }
}

TEST_F(GplInterpreterTest, FormatOperationKind) {
  EXPECT_EQ(Utf8(FormatOperationKind(opLParen, 0)), "opLParen");
  EXPECT_EQ(Utf8(FormatOperationKind(opLParen, 1)), "call");
  EXPECT_EQ(Utf8(FormatOperationKind(static_cast<OperationKind>(43), 0)), "illegal op");
  EXPECT_EQ(Utf8(FormatOperationKind(static_cast<OperationKind>(43), 1)), "illegal op");
}

// ---- loops over lists

TEST_F(GplInterpreterTest, Loops) {
  Prepare(gplscripts::kLoops);
  const struct {
    const char* script;
    std::initializer_list<int32_t> items;
    const char* seen;
  } cases[] = {
      {"walk", {}, "{ -1 }"},  // the way out runs, the variable stays
      {"walk", {1, 2, 3}, "{ 1, 2, 3, 3 }"},
      {"dropVisited", {1, 2, 3}, "{ 1, 2, 3, { } }"},
      {"dropNext", {1, 2, 3, 4}, "{ 1, 3, { 1, 3 } }"},
  };
  for (const auto& c : cases) {
    auto p = ListArgs();
    p->QueueArgument_l(NewList(c.items));
    g_accumulatedFramesOfExecution = 0;
    EXPECT_EQ(Call(c.script, *p), c.seen) << c.script;
    // The declared list starts empty again: a second run sees the same.
    p = ListArgs();
    p->QueueArgument_l(NewList(c.items));
    EXPECT_EQ(Call(c.script, *p), c.seen) << c.script << ", second run";
  }

  // walk over three: frame 0 and the five frames of the header, the
  // assignment, four runs of opForeach, three times the body (inserter and
  // jump), the way out and the two frames after it, then frame 3.
  auto p = ListArgs();
  p->QueueArgument_l(NewList({1, 2, 3}));
  g_accumulatedFramesOfExecution = 0;
  Call("walk", *p);
  EXPECT_EQ(g_accumulatedFramesOfExecution, 6 + 1 + 4 + 3 * 2 + 1 + 2 + 1);

  // Left by opBreak: nothing the next time, everything the time after.
  for (const char* expected : {"{ 1 }", "{ }", "{ 1 }"}) {
    p = ListArgs();
    p->QueueArgument_l(NewList({1, 2, 3}));
    EXPECT_EQ(Call("firstOnly", *p), expected);
  }
}

// A loop left by a return keeps its place; the next run, over a list made
// anew, starts at the first element rather than at the old count.
TEST_F(GplInterpreterTest, ALoopLeftByAReturnStartsOverOnARefilledList) {
  Prepare(
      "script upToTwo(items: list) : list\n"
      "  local item: integer\n"
      "  local seen: list\n"
      "  local mine: list\n"
      "  opAssignEqual mine, items\n"
      "loop:\n"
      "  opForeach item, mine\n"
      "  opAdvance done\n"
      "  opInserter seen, item\n"
      "  two = opEqual item, 2\n"
      "  opIf two, next\n"
      "  opReturnValue seen\n"
      "next:\n"
      "  opRewind loop\n"
      "done:\n"
      "  opReturnValue seen\n"
      "end\n");
  // Left in the middle of the list, and at its last element.
  for (const auto& items : {std::initializer_list<int32_t>{1, 2, 3}, std::initializer_list<int32_t>{1, 2}}) {
    for (int run = 0; run < 3; ++run) {
      auto p = ListArgs();
      p->QueueArgument_l(NewList(items));
      EXPECT_EQ(Call("upToTwo", *p), "{ 1, 2 }") << items.size() << " elements, run " << run;
    }
  }
}

// ---- calls and guards

TEST_F(GplInterpreterTest, SelfCallsShareCellsAndNestAtMost200Deep) {
  Prepare(gplscripts::SelfCaller());
  GplTapeMachine& machine = Machine("Rec");
  auto p = Args();
  p->QueueArgument_i(3);
  Call("Rec", *p);
  // The innermost run left n at 0 for the outer ones.
  EXPECT_EQ(Text(machine.at(4)->GetCellValue(ROW_RESULT)), "0");
  EXPECT_EQ(GplInterpreterUtility::GetCallDepth(), 0);

  // 200 activations run; 201 are a script error, and the depth is back.
  for (int round = 0; round < 2; ++round) {
    Cell(*p, 1)->asINT() = 199;
    EXPECT_NO_THROW(Script("Rec").Run(*p)) << round;
    Cell(*p, 1)->asINT() = 200;
    ClearLog();
    EXPECT_THROW(Script("Rec").Run(*p), GplException) << round;
    EXPECT_NE(Log().find("nested deeper than 200"), std::string::npos) << Log();
    EXPECT_EQ(GplInterpreterUtility::GetCallDepth(), 0);
  }
}

TEST_F(GplInterpreterTest, GuardsRaiseScriptErrors) {
  Prepare(
      "script add(a: integer, b: integer) : integer\n"
      "  s = opPlus a, b\n"
      "  opReturnValue s\n"
      "end\n"
      "script spin\n"
      "loop:\n"
      "  opNop\n"
      "  opRewind loop\n"
      "end\n"
      "script callSpin\n"
      "  call $spin()\n"
      "end\n"
      "script upTo9\n"
      "  local i: integer\n"
      "loop:\n"
      "  c = opLessThan i, 9\n"
      "  opWhile c, done\n"
      "  opPlusEqual i, 1\n"
      "  opRewind loop\n"
      "done:\n"
      "end\n"
      "script unknownKind\n"
      "  opNop\n"
      "  opNop\n"
      "end\n");
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* message;
    int32_t frames;  // counted before the error
  };
  const Case cases[] = {
      {"a loop without an exit",
       [] {
         GplInterpreterUtility::SetRunFrameLimit(1000);
         auto p = Args();
         Script("spin").Run(*p);
       },
       "stopped after 1000 frames", 1000},
      {"the budget spent in a call",
       [] {
         GplInterpreterUtility::SetRunFrameLimit(1000);
         auto p = Args();
         Script("callSpin").Run(*p);
       },
       "stopped after 1000 frames", 1000},
      // Frame 0, the declaration and the end of the locals come first; a
      // comparison and the condition on it are two frames of the budget.
      {"the budget spent at a comparison",
       [] {
         GplInterpreterUtility::SetRunFrameLimit(4);
         auto p = Args();
         Script("upTo9").Run(*p);
       },
       "stopped after 4 frames", 4},
      {"the budget spent at the condition after it",
       [] {
         GplInterpreterUtility::SetRunFrameLimit(5);
         auto p = Args();
         Script("upTo9").Run(*p);
       },
       "stopped after 5 frames", 5},
      {"opLocalize past the cells",
       [] {
         auto p = Args();
         p->QueueArgument_i(1);  // b is missing
         Script("add").Run(*p);
       },
       "Argument 2 of the call is missing", 3},
      {"a kind above 42",
       [] {
         Machine("unknownKind").at(5)->SetOperationKind(static_cast<OperationKind>(43));
         auto p = Args();
         Script("unknownKind").Run(*p);
       },
       "Unknown operation attempted in interpreter", 3},
  };
  for (const Case& c : cases) {
    g_accumulatedFramesOfExecution = 0;
    ClearLog();
    EXPECT_THROW(c.run(), GplException) << c.name;
    EXPECT_NE(Log().find(c.message), std::string::npos) << c.name << ": " << Log();
    EXPECT_EQ(g_accumulatedFramesOfExecution, c.frames) << c.name;
    EXPECT_EQ(GplInterpreterUtility::GetCallDepth(), 0) << c.name;
    GplInterpreterUtility::SetRunFrameLimit(GplInterpreterUtility::kDefaultRunFrameLimit);
  }
}

// A jump aimed at the frame count or past it ends the run there, as the
// return's jump to the count does; one below frame 0 is a script error once
// the jump is counted. Every kind of jump, and opIf and opWhile run with the
// comparison before them, takes its target its own way.
TEST_F(GplInterpreterTest, JumpsOutsideTheScript) {
  Prepare(
      "script rewind\n"
      "back:\n"
      "  opNop\n"
      "  opRewind back\n"
      "  opNop\n"
      "end\n"
      "script ifFalse(c: boolean)\n"
      "  opIf c, no\n"
      "  opNop\n"
      "no:\n"
      "  opNop\n"
      "end\n"
      "script whileAfterComparison\n"
      "  local i: integer\n"
      "  c = opLessThan i, 0\n"
      "  opWhile c, no\n"
      "  opNop\n"
      "no:\n"
      "  opNop\n"
      "end\n"
      "script ifAfterComparison\n"
      "  local i: integer\n"
      "  c = opGreaterThan i, 0\n"
      "  opIf c, no\n"
      "  opNop\n"
      "no:\n"
      "  opNop\n"
      "end\n"
      "script skip\n"
      "  opContinue here\n"
      "here:\n"
      "  opNop\n"
      "  opNop\n"
      "end\n");
  const struct {
    const char* script;
    OperationKind kind;
  } jumps[] = {
      {"rewind", opRewind},
      {"ifFalse", opIf},
      {"whileAfterComparison", opWhile},
      {"ifAfterComparison", opIf},
      {"skip", opContinue},
  };
  for (const auto& j : jumps) {
    GTM_Frame* jump = FindFrame(Machine(j.script), j.kind);
    ASSERT_NE(jump, nullptr) << j.script;
    const auto run = [&](int32_t target) {
      jump->SetIntegerOperand(target);
      g_accumulatedFramesOfExecution = 0;
      auto p = Args();
      p->QueueArgument_b(false);  // ifFalse's condition; the others read no argument
      Script(j.script).Run(*p);
    };
    // opContinue goes on at the frame after its target.
    const int32_t size = Machine(j.script).size();
    const int32_t end = j.kind == opContinue ? size - 1 : size;
    run(end);
    const int32_t frames = g_accumulatedFramesOfExecution;
    for (const int32_t target : {end + 1, size + 7, INT32_MAX}) {
      run(target);
      EXPECT_EQ(g_accumulatedFramesOfExecution, frames) << j.script << " to " << target;
    }
    for (const int32_t target : {-1, INT32_MIN}) {
      ClearLog();
      EXPECT_THROW(run(target), GplException) << j.script << " to " << target;
      EXPECT_NE(Log().find("Jump to frame " + std::to_string(target)), std::string::npos) << j.script << ": " << Log();
      EXPECT_EQ(g_accumulatedFramesOfExecution, frames) << j.script << " to " << target;
      EXPECT_EQ(GplInterpreterUtility::GetCallDepth(), 0) << j.script;
    }
  }
}

TEST_F(GplInterpreterTest, EmptyOperandIsAScriptError) {
  // Function tapes whose frame 5 reads an operand row that holds nothing.
  const std::string n = "[12 0 0 \"\" 0]";
  const std::string one = "[1 1 0 \"\" 0]";
  const struct {
    const char* op;
    std::string left, right;
    const char* message;
  } cases[] = {
      {"opPlus", n, one, "Missing left operand"},
      {"opIf", n, n, "Missing left operand"},
      {"opForeach", one, n, "Missing right operand"},
      {"opReturnValue", n, n, "Missing right operand"},
  };
  std::string source;
  for (const auto& c : cases) {
    auto frame = [&](const std::string& op, int operand, const std::string& left, const std::string& right) {
      return "  frame " + op + " " + std::to_string(operand) + " 1 \"\" () " + n + " " + left + " " + right + "\n";
    };
    source += std::string("tape ") + c.op + "\n" + frame("opAdvance", 4, n, n) + frame("opNop", 0, n, n) +
              frame("opNop", 0, n, n) + frame("opAdvance", 6, n, n) + frame("39", 0, n, n) +
              frame(c.op, 6, c.left, c.right) + "end\nsymbol " + c.op + " 0 0\n";
  }
  Prepare(source);
  for (const auto& c : cases) {
    auto p = Args();
    ClearLog();
    EXPECT_THROW(Script(c.op).Run(*p), GplException) << c.op;
    EXPECT_NE(Log().find(c.message), std::string::npos) << c.op << ": " << Log();
  }
}

TEST_F(GplInterpreterTest, UnboundFunctionRunsTheNullScript) {
  ASSERT_TRUE(LoadSource(
      "script caller() : integer\n"
      "  r = call $Nowhere(5)\n"
      "  opReturnValue 9\n"
      "end\n"));
  Build();
  ASSERT_TRUE(GplAI::GetState(GplAI::AI_BINDING_ERRORS));
  GTM_Frame* call = FindFrame(Machine("caller"), opLParen);
  ASSERT_TRUE(call->GetCellValue(ROW_LEFT)->asGplFunction().IsNull());
  auto p = Args();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Call("caller", *p), "9");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Nothing was written into the call's return cell.
  const GplType* result = call->GetCellValue(ROW_RESULT);
  EXPECT_TRUE(result == nullptr || Text(result) == "0") << Text(result);
}

TEST_F(GplInterpreterTest, InlineAttributeKinds) {
  GplTapeMachineContainer::itsInlinedScripts[ZVString("GetAttr")] = opInlineAttributeRead;
  GplTapeMachineContainer::itsInlinedScripts[ZVString("SetAttr")] = opInlineAttributeSet;
  GplTapeMachineContainer::itsInlinedScripts[ZVString("AddAttr")] = opInlineAttributeAdd;
  for (const char* name : {"GetAttr", "SetAttr", "AddAttr"})
    Functions().RegisterFunction(ZVString(name), Builtin, INTEGER, nullptr, nullptr);
  Prepare(
      "script touch(who: agentref) : integer\n"
      "  before = call $GetAttr(who, 0x47)\n"
      "  call $SetAttr(who, 0x47, 5)\n"
      "  call $AddAttr(who, 0x47, 3)\n"
      "  after = call $GetAttr(who, 0x47)\n"
      "  s = opStar before, 100\n"
      "  t = opPlus s, after\n"
      "  opReturnValue t\n"
      "end\n");
  // The agent finds its unit in the level by its game-object identifier.
  GenUnit* unit = host->AddUnit(1, "Walker");
  GplAgent* agent = Engine().AccessAgentCatalog()->CreateAgent();
  agent->GameObjectID(1);
  host->attributes[{unit, 0x47}] = 2;
  auto p = Args();
  p->QueueArgument_a(agent);
  EXPECT_EQ(Call("touch", *p), "208");
  EXPECT_EQ((host->attributes[{unit, 0x47}]), 8);

  // A reference without a unit reads 0 and changes nothing.
  host->attributes.clear();
  for (GplAgent* without : {static_cast<GplAgent*>(nullptr), Engine().AccessAgentCatalog()->CreateAgent()}) {
    p = Args();
    p->QueueArgument_a(without);
    EXPECT_EQ(Call("touch", *p), "0");
  }
  EXPECT_TRUE(host->attributes.empty());
}

}  // namespace
