// Building tape machines from compiled script files: the kinds of tapes,
// the wiring of cells and calls, binding by name, faulty tapes, expression
// evaluation and the debug listings.
#include "gpltapemachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gplbadtapes.h"
#include "gplinterpreterutility.h"
#include "gplmachine_fixture.h"
#include "gpltapemachinecontainer.h"

namespace {

using GplTapeMachineTest = GplMachineTest;

// Loads script sources, builds machines from their tapes and checks what this leaves in the
// function table, the frames' cells, the pool and the log. Most tests call LoadSource and then
// Build; the natives, attributes and unit types that a source names are registered before that,
// since the build binds names to them. Sources mix script text with tapes written frame by frame
// through RawFrame, where the test needs exact cells and offsets. The last two tests do without
// the container: they fill a tape in code and call BuildFromGTS on a machine that works on a local
// array of frames.
const std::string kNone = "[12 0 0 \"\" 0]";

// A raw frame line: op, operand, text, offsets, then the result, left and
// right cells.
std::string RawFrame(const std::string& op, int operand, const std::string& text, const std::string& offsets = "",
                     const std::string& result = kNone, const std::string& left = kNone,
                     const std::string& right = kNone) {
  // The text goes between the quotes as it is, without escaping, so it must not contain a quote
  // itself. The offsets are one string, such as "8, 4, 7".
  return "  frame " + op + " " + std::to_string(operand) + " 1 \"" + text + "\" (" + offsets + ") " + result + " " +
         left + " " + right + "\n";
}

// The first frame of the kind at or after from.
GTM_Frame* FindFrame(GplTapeMachine& machine, OperationKind kind, int32_t from = 0) {
  // The index found is not returned, so a search for a second frame of the same kind needs its own
  // starting point. Null means that no frame from there to the end has the kind.
  for (int32_t i = from; i < machine.size(); ++i)
    if (machine.at(i)->GetOperationKind() == kind) return machine.at(i);
  return nullptr;
}

// Does nothing. It is registered so that a name such as Count or Known has a script to bind to.
void Builtin(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {}

TEST_F(GplTapeMachineTest, KindsOfTapes) {
  ASSERT_TRUE(LoadSource(
      // A function although frame 1's text begins with "#".
      "tape Sneaky\n" + RawFrame("opAdvance", 2, "t.gpla") + RawFrame("opNop", 0, "#Sneaky") + "end\n" +
      "symbol Sneaky 0 6\n" +
      // Registered under the tape's name, whatever frame 1 says.
      "tape Named\n" + RawFrame("opAdvance", 2, "t.gpla") + RawFrame("opNop", 0, "Other") + "end\n" +
      "symbol Named 0 3\n"
      "const #Limit = 40\n"
      "tape Worker\n" +
      RawFrame("opNop", 0, "t.gpla") + RawFrame("opDeclare", 0, "Gold", "", kNone, "[1 0 0 \"\" 0]") +
      RawFrame("opPlus", 0, "Skipped", "", kNone, "[3 0 0 \"\" 0]") +
      RawFrame("opDeclare", 0, "Name", "", kNone, "[3 0 0 \"\" 0]") +
      RawFrame("opDeclare", 0, "GOLD", "", kNone, "[2 0 0 \"\" 0]") + "end\n"));
  // The last number of a symbol line decides the return type checked below: 6 makes Sneaky a
  // boolean function and 3 makes Named a string function. Worker has no symbol line and ends up as
  // a prototype.
  Build();
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS)) << Log();

  const struct {
    const char* name;
    GplNativeFunction native;
    GplTypeID result;
  } scripts[] = {
      {"Sneaky", GplInterpreterUtility::function, BOOLEAN},
      {"Named", GplInterpreterUtility::function, STRING},
      {"#Limit", nullptr, INTEGER},
  };
  for (const auto& s : scripts) {
    const GplScript* script = Functions().GetScript(ZVString(s.name));
    ASSERT_NE(script, nullptr) << s.name;
    EXPECT_EQ(Utf8(script->GetName()), s.name);
    // Script functions share one native entry, while a constant has none and is reached through
    // its machine and tape.
    EXPECT_EQ(script->GetNativeFunction(), s.native) << s.name;
    EXPECT_EQ(Functions().GetScriptReturnType(ZVString(s.name)), s.result) << s.name;
    EXPECT_EQ(script->GetMachine(), &Machine(s.name)) << s.name;
    EXPECT_EQ(script->GetTapeStore(), Engine().AccessGTSContainer()->FindTape(ZVString(s.name))) << s.name;
  }
  EXPECT_FALSE(Functions().IsValidScriptName(ZVString("Other")));

  // The prototype: one attribute per opDeclare frame, the first
  // declaration of a name winning, default texts empty.
  EXPECT_FALSE(Functions().IsValidScriptName(ZVString("Worker")));
  EXPECT_EQ(Machines().FindMachine(ZVString("Worker")), nullptr);
  // Asked for in lower case on purpose: prototype names are found without regard to case.
  const GplPrototypeData* worker = Engine().AccessPrototypeInitTable()->AccessPrototype(ZVString("worker"));
  ASSERT_NE(worker, nullptr);
  std::vector<std::string> attributes;
  for (const auto& entry : *worker) {
    attributes.push_back(Utf8(entry.first) + ":" + std::to_string(entry.second.first));
    EXPECT_TRUE(entry.second.second.isEmpty());
  }
  EXPECT_EQ(attributes, (std::vector<std::string>{"Gold:1", "Name:3"}));

  // One pool holds the frames of the two functions and the constant.
  EXPECT_EQ(Machines().GetPoolSize(), 2 + 2 + 2);
  // Worker's five frames take no slots, because a prototype gets no machine. The pool is sized to
  // the 6 frames that need one and is full after the build.
  EXPECT_EQ(Machines().GetPoolUse(), Machines().GetPoolSize());
}

TEST_F(GplTapeMachineTest, CellsAndCalls) {
  Functions().RegisterFunction(ZVString("Count"), Builtin, INTEGER, nullptr, nullptr);
  GplTapeMachineContainer::SetFunctionToInline(ZVString("Inline"), opInlineAttributeRead);
  // Frames 3 to 7 get this integer result cell. The call in frame 8 uses those of 4 and 7, so an
  // offset that is wrong by one would reach the cell of a neighbour and fail the comparisons
  // below.
  const std::string result = "[1 0 0 \"\" 0]";
  ASSERT_TRUE(LoadSource(
      "script Keep() : integer\n"
      "  local n: integer\n"
      "  r = opPlus n, 1\n"
      "  opReturnValue r\n"
      "end\n"
      "tape Caller\n" +
      RawFrame("opAdvance", 9, "t.gpla") + RawFrame("opNop", 0, "Caller") + RawFrame("opNop", 0, "") +
      RawFrame("opNop", 0, "", "", result) + RawFrame("opNop", 0, "", "", result) +
      RawFrame("opNop", 0, "", "", result) + RawFrame("opNop", 0, "", "", result) +
      RawFrame("opNop", 0, "", "", result) + RawFrame("opLParen", 0, "", "8, 4, 7", kNone, "[8 0 0 \"Count\" 0]") +
      RawFrame("opLParen", 0, "", "9", kNone, "[8 0 0 \"Inline\" 0]") + "end\n" +
      "symbol Caller 0 0\n"
      "script Inline()\nend\n"));
  Build();
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS)) << Log();

  // opDeclare's result is its own left cell (offset -1, row 0), so the
  // frame reading the local reaches the declared value.
  GplTapeMachine& keep = Machine("Keep");
  GTM_Frame* declare = FindFrame(keep, opDeclare);
  GTM_Frame* plus = FindFrame(keep, opPlus);
  ASSERT_TRUE(declare && plus);
  EXPECT_EQ(declare->GetCellReference(ROW_RESULT), declare->GetCellReference(ROW_LEFT));
  ASSERT_NE(declare->GetCellValue(ROW_LEFT), nullptr);
  EXPECT_EQ(plus->GetCellValue(ROW_LEFT), declare->GetCellValue(ROW_LEFT));
  // Both cells lead to one stored value, not to two equal ones, so a write through the declaring
  // frame shows up in the frame that reads the local.
  declare->GetCellValue(ROW_LEFT)->asINT() = 41;
  EXPECT_EQ(plus->GetCellValue(ROW_LEFT)->asINTVAL(), 41);
  // The result row of opReturnValue's operand is the opPlus frame's result.
  GTM_Frame* ret = FindFrame(keep, opReturnValue);
  ASSERT_NE(ret, nullptr);
  EXPECT_EQ(ret->GetCellReference(ROW_RIGHT), plus->GetCellReference(ROW_RESULT));

  // A call's cells: its own result, then the results of frames 4 and 7.
  GplTapeMachine& caller = Machine("Caller");
  GTM_Frame* call = caller.at(8);
  ASSERT_EQ(call->GetOperationKind(), opLParen);
  const GTMArgumentReference* cells = call->GetArgumentList();
  ASSERT_NE(cells, nullptr);
  ASSERT_EQ(cells->entries(), 3u);
  EXPECT_EQ((*cells)[0], call->GetCellReference(ROW_RESULT));
  EXPECT_EQ((*cells)[1], caller.at(4)->GetCellReference(ROW_RESULT));
  EXPECT_EQ((*cells)[2], caller.at(7)->GetCellReference(ROW_RESULT));
  // The source holds just the text "Count"; the build turned it into a function value that points
  // at the registered script.
  EXPECT_EQ(call->GetCellValue(ROW_LEFT)->asGplFunction().GetScript(), Functions().GetScript(ZVString("Count")));
  // A name entered in the inline table gives its kind instead.
  EXPECT_EQ(caller.at(9)->GetOperationKind(), opInlineAttributeRead);
  // The inlined call still has a cell list. Its offsets name frame 9 alone, so the list holds the
  // frame's own result and no arguments.
  EXPECT_EQ(caller.at(9)->GetArgumentList()->entries(), 1u);
  EXPECT_EQ(GplTapeMachineContainer::GetFunctionInlineOpcode(ZVString("Count")), opLParen);
}

TEST_F(GplTapeMachineTest, DestroyingTheContainerGivesBackOnlyWhatFramesOwn) {
  // Stores grown first, so counting them shows what moves.
  for (int t = FUNCTION; t >= INTEGER; --t) Cache().IncreaseFreeStore(static_cast<GplTypeID>(t), 200);
  // Counts start at INTEGER, so the count of type t is at position t - INTEGER.
  auto freeCounts = [] {
    std::vector<int32_t> counts;
    for (int t = INTEGER; t <= FUNCTION; ++t) counts.push_back(Cache().GetFreeStoreSize(static_cast<GplTypeID>(t)));
    return counts;
  };
  const std::vector<int32_t> before = freeCounts();
  ASSERT_TRUE(
      LoadSource("const #Base = 3\n"
                 "script Gold(who: agentref, key: string) : integer\n"
                 "  local items: list\n"
                 "  g = opApostrophe_s who, key\n"
                 "  s = opPlus \"text\", 1.5\n"
                 "  call $Gold2(g, #Base, true, COORD)\n"
                 "  opReturnValue g\n"
                 "end\n"
                 "script Gold2(a: integer, b: integer, c: boolean, d: coord)\nend\n"));
  Build();
  ASSERT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS)) << Log();
  // The build must have taken values out of the stores, or the comparison at the end would prove
  // nothing.
  EXPECT_NE(freeCounts(), before);

  // What the interpreter and "'s" put there belongs elsewhere: the return
  // value of a caller and an agent's attribute.
  GplType* returnValue = Int(1);
  GplType* attribute = Int(2);
  GplTapeMachine& gold = Machine("Gold");
  // These cells now point at values the frames do not own. Destroying the frames must leave both
  // values alone, or they would be given back twice: once here and once by the test.
  FindFrame(gold, opReference)->SetCellToValue(ROW_RESULT, returnValue);
  FindFrame(gold, opApostrophe_s)->SetCellToValue(ROW_RESULT, attribute);

  // AccessGTMContainer returns the engine's own pointer by reference, so the next line can replace
  // the deleted container. The reference gold must not be used from here on.
  delete Engine().AccessGTMContainer();
  Engine().AccessGTMContainer() = new GplTapeMachineContainer;
  std::vector<int32_t> expected = before;
  // returnValue and attribute were made after the first count and are still in use, so two
  // integers are missing. Any further difference would be a value that the frames kept or gave
  // back wrongly.
  expected[INTEGER - 1] -= 2;
  EXPECT_EQ(freeCounts(), expected);
  EXPECT_EQ(returnValue->asINTVAL(), 1);
  EXPECT_EQ(attribute->asINTVAL(), 2);
  Cache().DeleteGplType(returnValue);
  Cache().DeleteGplType(attribute);
}

TEST_F(GplTapeMachineTest, FunctionValuesBindLastFirst) {
  // A registered name between missing ones shows that a good call is bound without a message while
  // its neighbours are reported.
  Functions().RegisterFunction(ZVString("Known"), Builtin, INTEGER, nullptr, nullptr);
  ASSERT_TRUE(
      LoadSource("script Main()\n"
                 "  call $First()\n"
                 "  k = call $Known()\n"
                 "  call $Second()\n"
                 "  call $Third()\n"
                 "end\n"));
  Build();
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_BINDING_ERRORS));
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_LOADING));
  // The calls stand in the order First, Second, Third, and the messages come in reverse, since the
  // waiting function values are worked off from the last one.
  EXPECT_EQ(Log(),
            "Error: Function $Third() not found\n"
            "Error: Function $Second() not found\n"
            "Error: Function $First() not found\n"
            "There were errors loading GPL\n");
  GplTapeMachine& main = Machine("Main");
  std::vector<std::string> bound;
  // Collects the bound names in tape order, unlike the log. A missing function is bound to a
  // script named NullFunction, so GetScript can be followed here without a null check.
  for (int32_t i = 0; i < main.size(); ++i) {
    if (main.at(i)->GetOperationKind() == opLParen)
      bound.push_back(Utf8(main.at(i)->GetCellValue(ROW_LEFT)->asGplFunction().GetScript()->GetName()));
  }
  EXPECT_EQ(bound, (std::vector<std::string>{"NullFunction", "Known", "NullFunction", "NullFunction"}));
  // Both lists are static and outlive a single build, so entries left here would be worked on
  // again by the next one.
  EXPECT_TRUE(GplTapeMachineContainer::functionBackpatchList.isEmpty());
  EXPECT_TRUE(GplTapeMachineContainer::expressionBackpatchList.isEmpty());

  // A clean build afterwards (as after ClearBytecodes) reports nothing.
  DeleteGplAI_Imp();
  ClearLog();
  ASSERT_TRUE(LoadSource("script Main()\nend\n", "clean.gpl"));
  Build();
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS));
  EXPECT_EQ(Log(), "");
}

TEST_F(GplTapeMachineTest, NamedConstants) {
  GenAttribute::FindOrInsert(ZVString("Gold"), 'G', 'o', 'l', 'd');
  GenAttribute::FindOrInsert(ZVString("Both"), 'B', 'o', 't', 'h');
  // "both" is also an attribute, with other case and another value, so the result tells which of
  // the two sources is asked first.
  host->unitTypes = {{"Warrior", 0x52524157}, {"both", 0x12345678}};
  // #Div has 5 as its left cell and 0 as its right, so evaluating it raises the division error.
  // #Empty assigns 2 to its left cell but has no result cell, so there is no value to take.
  ASSERT_TRUE(
      LoadSource("const #X = 3000000\n"
                 // An expression that raises a script error, one that gives no value.
                 "tape \"#Div\"\n" +
                 RawFrame("opNop", 0, "t.gpla") +
                 RawFrame("opDivide", 0, "#Div", "", kNone, "[1 5 0 \"\" 0]", "[1 0 0 \"\" 0]") + "end\n" +
                 "symbol \"#Div\" 0 1\n"
                 "tape \"#Empty\"\n" +
                 RawFrame("opNop", 0, "t.gpla") +
                 RawFrame("opAssignEqual", 0, "#Empty", "", kNone, "[1 1 0 \"\" 0]", "[1 2 0 \"\" 0]") + "end\n" +
                 "symbol \"#Empty\" 0 1\n"
                 "script Use()\n"
                 "  opNop #X, #Gold\n"
                 "  opNop #Both, #Warrior\n"
                 "  opNop #Nothing, #Div\n"
                 "  opNop #Empty, #x\n"
                 "end\n"));
  Build();
  // Only a missing script counts as a binding error.
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS));

  const int32_t gold = static_cast<int32_t>(GenAttribute::MakeZVID('G', 'o', 'l', 'd'));
  const int32_t both = static_cast<int32_t>(GenAttribute::MakeZVID('B', 'o', 't', 'h'));
  const struct {
    int32_t frame;
    OperandRowIdentifier row;
    int32_t value;
  } cases[] = {
      {0, ROW_LEFT, 3000000},      // the expression #X
      {0, ROW_RIGHT, gold},        // an attribute
      {1, ROW_LEFT, both},         // an attribute wins over a unit type
      {1, ROW_RIGHT, 0x52524157},  // a unit type
      {2, ROW_LEFT, 0},            // nothing of that name
      {2, ROW_RIGHT, 0},           // a script error
      {3, ROW_LEFT, 0},            // no value
      {3, ROW_RIGHT, 3000000},     // names compare without case
  };
  GplTapeMachine& use = Machine("Use");
  // The frames of a machine lie next to each other, so body[1] is the first opNop and body[4] the
  // last. This relies on each opNop line of the script becoming one frame.
  GTM_Frame* body = FindFrame(use, opEndOfLocals);
  ASSERT_NE(body, nullptr);
  for (const auto& c : cases) {
    const GplType* value = body[1 + c.frame].GetCellValue(c.row);
    ASSERT_NE(value, nullptr) << c.frame << "/" << c.row;
    // Names that fail to resolve still get an integer, with the value 0, so the cell is never left
    // empty.
    EXPECT_EQ(value->isA(), INTEGER);
    EXPECT_EQ(value->asINTVAL(), c.value) << c.frame << "/" << c.row;
  }
  const std::string log = Log();
  for (const char* line : {"expression Nothing error: not found\n", "expression Div error: Divide by zero error.\n",
                           "expression Empty error: no value\n", "GplError: Divide by zero error., line#-1\n"}) {
    // Searches for each line by itself, so the order of the messages does not matter here.
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
  }

  // Expressions evaluate without their stored tapes (freed after a build).
  Functions().ClearStoredTapes();
  // EvaluateExpression sets the pointer to a value that belongs to the caller, who gives it back
  // to the cache below.
  GplType* value = nullptr;
  Functions().GetScript(ZVString("#X"))->EvaluateExpression(&value);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->asINTVAL(), 3000000);
  Cache().DeleteGplType(value);
}

TEST_F(GplTapeMachineTest, FaultyTapesAreLeftOut) {
  for (const GplBadTape& bad : GplBadTapes()) {
    SCOPED_TRACE(bad.rule);
    // Starts every faulty tape with a fresh engine and an empty log; otherwise scripts, pool slots
    // and messages of the previous one would count here too.
    DeleteGplAI_Imp();
    ClearLog();
    ASSERT_TRUE(LoadSource(bad.source));
    Build();
    EXPECT_FALSE(Functions().IsValidScriptName(ZVString("Bad")));
    EXPECT_EQ(Machines().FindMachine(ZVString("Bad")), nullptr);
    EXPECT_EQ(Engine().AccessPrototypeInitTable()->AccessPrototype(ZVString("Bad")), nullptr);
    EXPECT_TRUE(GplAI::GetState(GplAI::AI_BINDING_ERRORS));
    const std::string log = Log();
    // Position 0 means the log begins with this message: the tape is rejected before calls are
    // bound and the missing $Bad is reported.
    EXPECT_EQ(log.find("Error: the script \"Bad\" was left out: " + std::string(bad.reason) + "\n"), 0u) << log;
    // The other script builds; its call of Bad binds as a missing one.
    ASSERT_TRUE(Functions().IsValidScriptName(ZVString("Good")));
    GTM_Frame* call = FindFrame(Machine("Good"), opLParen);
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->GetCellValue(ROW_LEFT)->asGplFunction().IsNull());
    EXPECT_NE(log.find("Error: Function $Bad() not found"), std::string::npos) << log;
    // The pool slots of the left-out tape are free again.
    EXPECT_EQ(Machines().GetPoolUse(), Machine("Good").size());
  }
}

TEST_F(GplTapeMachineTest, ExpressionOfOneFrameCopiesItsResult) {
  // Declared before the machine that works on it, so the array is destroyed after the machine.
  GTM_Frame frames[1];
  GplTapeMachine machine(frames, 1);
  GplTapeStore tape;
  // Frame 0 would change its left value if it ran.
  tape.push_back(GTS_Frame(GTS_OperatorNode(opAssignEqual, 0), GTS_OperandNode(EXPR_INTEGER, ROW_RESULT, 7),
                           GTS_OperandNode(EXPR_INTEGER, ROW_LEFT, 1), GTS_OperandNode(EXPR_INTEGER, ROW_RIGHT, 2)));
  ASSERT_EQ(machine.BuildFromGTS(tape), 0);
  // Made directly from the tape and machine, with no native function and no entry in the function
  // table.
  const GplScript script(ZVString("#One"), nullptr, &tape, &machine);
  // Starts as a string, so an integer found afterwards must come from the evaluation.
  GplType* value = Str("replaced");
  script.EvaluateExpression(&value);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->isA(), INTEGER);
  EXPECT_EQ(value->asINTVAL(), 7);
  // A different object from the cell's value: the caller can change it or give it back without
  // touching the frame.
  EXPECT_NE(value, frames[0].GetCellValue(ROW_RESULT));
  // Running the frame would have assigned 2 to this cell. It still holds 1, so the result was
  // taken without running it.
  EXPECT_EQ(frames[0].GetCellValue(ROW_LEFT)->asINTVAL(), 1);
  Cache().DeleteGplType(value);
}

TEST_F(GplTapeMachineTest, Listings) {
  GTM_Frame frames[3];
  GplTapeMachine machine(frames, 3);
  GplTapeStore tape;
  tape.push_back(GTS_Frame(GTS_OperatorNode(opNop, 0), GTS_OperandNode(EXPR_INTEGER, ROW_RESULT, 9),
                           GTS_OperandNode(EXPR_NONE), GTS_OperandNode(EXPR_NONE)));
  tape.push_back(GTS_Frame(GTS_OperatorNode(opPlus, 0), GTS_OperandNode(EXPR_NONE),
                           GTS_OperandNode(EXPR_INTEGER, ROW_LEFT, 1), GTS_OperandNode(EXPR_INTEGER, ROW_RIGHT, 2)));
  // Longer than a frame's text may be. "op: =, lhs: " takes 12 of the 4999 characters, which
  // leaves room for 4987 of the 6000; the parts that would follow are lost as well.
  const std::string longText(6000, 'x');
  tape.push_back(GTS_Frame(GTS_OperatorNode(opAssignEqual, 0), GTS_OperandNode(EXPR_NONE),
                           GTS_OperandNode(EXPR_STRING, ZVString(longText.c_str())), GTS_OperandNode(EXPR_NONE)));
  ASSERT_EQ(machine.BuildFromGTS(tape), 0);

  EXPECT_EQ(Utf8(frames[1].Format()), "op: +, lhs: 1, rhs: 2, result: ");
  // Cut to 4999 characters.
  EXPECT_EQ(Utf8(frames[2].Format()), "op: =, lhs: " + longText.substr(0, 4999 - 12));

  testing::internal::CaptureStdout();
  machine.Format();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Format prints under this flag alone: the same call just before wrote nothing.
  GplAI::classState |= GplAI::AI_DEBUG_OUTPUT;
  testing::internal::CaptureStdout();
  machine.Format();
  const std::string listing = testing::internal::GetCapturedStdout();
  // A frame of kind opNop lists as its number without any text, even though this one has the
  // result 9.
  const std::string lines = "   0. \n   1. op: +, lhs: 1, rhs: 2, result: \n";
  const std::string last = "   2. op: =, lhs: xxx";
  // The limit includes the number in front: "   2. " takes 6 characters, so 4993 of the frame's
  // text remain and the line break is cut off.
  EXPECT_EQ(listing.substr(0, lines.size() + last.size()), lines + last);
  // The output buffer holds the last line's first 4999 characters.
  EXPECT_EQ(listing.size(), lines.size() + 4999);
}

}  // namespace
