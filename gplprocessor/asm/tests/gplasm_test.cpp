// The script assembler: tape layouts, refusals, and files that read back.
#include "gplasm.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gplfile_fixture.h"
#include "memserialblock.h"
#include "zvmempool.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the layout tests. Source text goes through the assembler, out to a file and back in
// through the loader, so the frames checked are those the reader rebuilt, and a fault on either
// side shows.
class GplAsmTest : public GplFileTest {
 protected:
  // Assembles a source and reads the file back into the stores.
  void AssembleAndLoad(const std::string& source, const std::string& file = "layout.gpla") {
    Put("out.gpl", Assemble(source, file));
    // A failed ASSERT leaves only this helper; the calling test goes on with whatever the stores
    // then hold.
    ASSERT_TRUE(Load("out.gpl")) << Log();
  }

  // Finds a tape by name. A missing tape counts as a failure but does not stop the test: the
  // caller gets an empty tape, and the size check of ExpectFrames then ends the comparison.
  GplTapeStore& TapeOf(const char* name) {
    GplTapeStore* tape = tapes->FindTape(name);
    EXPECT_NE(tape, nullptr) << name;
    // Static, because the returned reference must outlive the call.
    static GplTapeStore empty;
    return tape ? *tape : empty;
  }
};

// What one frame's op cell should hold. For a jump such as opAdvance, opIf or opRewind the int
// operand is the index of the target frame; for opLocalize it is the parameter's number, counted
// from 1.
struct FrameShape {
  OperationKind op;
  int32_t intOperand;
  const char* text;
  int32_t line;
};

// Compares the op cells of a whole tape, one shape per frame. Operand cells are left to
// ExpectCell.
void ExpectFrames(GplTapeStore& tape, const std::vector<FrameShape>& shapes) {
  // Has to be fatal: the loop indexes the tape by the number of shapes.
  ASSERT_EQ(tape.size(), static_cast<int32_t>(shapes.size()));
  for (size_t i = 0; i < shapes.size(); ++i) {
    const GTS_OperatorNode& op = tape.at(i).GetOpCell();
    EXPECT_EQ(op.GetOp(), shapes[i].op) << "frame " << i;
    EXPECT_EQ(op.GetInt(), shapes[i].intOperand) << "frame " << i;
    EXPECT_EQ(Utf8(op.GetStr()), shapes[i].text) << "frame " << i;
    EXPECT_EQ(op.GetLine(), shapes[i].line) << "frame " << i;
  }
}

// Checks one operand cell. The offset means what the type makes of it: a frame index for a
// reference, the value itself for an integer, 1 for true. The row inside the cell is compared for
// references alone, so refRow has no effect with other types.
void ExpectCell(const GTS_Frame& frame, OperandRowIdentifier row, ExpressionType type, int32_t offset = 0,
                OperandRowIdentifier refRow = ROW_LEFT) {
  const GTS_OperandNode& cell = frame.GetCell(row);
  EXPECT_EQ(cell.GetType(), type) << "row " << row;
  EXPECT_EQ(cell.GetOffset(), offset) << "row " << row;
  if (type == EXPR_REFERENCE) {
    EXPECT_EQ(cell.GetRow(), refRow) << "row " << row;
  }
}

TEST_F(GplAsmTest, ScriptLayout) {
  AssembleAndLoad(
      "script add(a: integer, b: integer) : integer\n"
      "  s = opPlus a, b\n"
      "  opReturnValue s\n"
      "end\n");
  GplTapeStore& add = TapeOf("add");
  // Frame 0 jumps over the four header frames to frame 4, and frame 3 holds 11, the frame count,
  // one past the closing opNop. The opReference at 6 is there because the script declares a return
  // type; Walk below has none and no such frame. The opEndOfLocals takes the line of the first
  // thing after the locals, here 2.
  ExpectFrames(add, {
                        {opAdvance, 4, "layout.gpla", 1},
                        {opNop, 0, "add", 1},
                        {opNop, 0, "", 1},
                        {opAdvance, 11, "", 1},
                        {opLocalize, 1, "a", 1},
                        {opLocalize, 2, "b", 1},
                        {opReference, 0, "", 1},
                        {opEndOfLocals, 0, "", 2},
                        {opPlus, 0, "", 2},
                        {opReturnValue, 0, "", 3},
                        {opNop, 0, "", 4},
                    });
  ExpectCell(add.at(0), ROW_LEFT, EXPR_NONE);
  ExpectCell(add.at(4), ROW_RESULT, EXPR_INTEGER);
  ExpectCell(add.at(6), ROW_LEFT, EXPR_INTEGER);
  ExpectCell(add.at(6), ROW_RESULT, EXPR_NONE);
  // A named operand becomes a reference to the result cell of the frame that made it: a is the
  // opLocalize at 4, b the one at 5.
  ExpectCell(add.at(8), ROW_LEFT, EXPR_REFERENCE, 4, ROW_RESULT);
  ExpectCell(add.at(8), ROW_RIGHT, EXPR_REFERENCE, 5, ROW_RESULT);
  ExpectCell(add.at(8), ROW_RESULT, EXPR_NONE);
  ExpectCell(add.at(9), ROW_LEFT, EXPR_NONE);
  // s is the opPlus at frame 8. The single operand of opReturnValue sits in the right cell and the
  // left one stays empty.
  ExpectCell(add.at(9), ROW_RIGHT, EXPR_REFERENCE, 8, ROW_RESULT);
  ASSERT_TRUE(symbols->SymbolExists("add"));
  // The symbol's type is the script's return type; a script without one gets EXPR_NULL, as Walk
  // does below.
  EXPECT_EQ(symbols->AccessSymbol("add").GetType(), EXPR_INTEGER);
  EXPECT_EQ(symbols->AccessSymbol("add").GetCategory(), SymbolEntry::CATEGORY_0);
}

TEST_F(GplAsmTest, ConstantsPrototypesAndDataSets) {
  AssembleAndLoad(
      "const #X = 3000000\n"
      "prototype Worker\n"
      "  attr Gold integer\n"
      "  attr Name STRING\n"
      "end\n"
      "dataset Peasant : Worker\n"
      "  Gold = \"40\"\n"
      "end\n");
  GplTapeStore& x = TapeOf("#X");
  // A constant is a tape of its own, named with the # sign, and has two frames: the file name,
  // then the assignment.
  ExpectFrames(x, {{opNop, 0, "layout.gpla", 1}, {opAssignEqual, 0, "#X", 1}});
  ExpectCell(x.at(1), ROW_LEFT, EXPR_INTEGER, 0);
  ExpectCell(x.at(1), ROW_RIGHT, EXPR_INTEGER, 3000000);
  // The value stands in both the right and the result cell.
  ExpectCell(x.at(1), ROW_RESULT, EXPR_INTEGER, 3000000);
  EXPECT_EQ(symbols->AccessSymbol("#X").GetType(), EXPR_INTEGER);

  // The source says Worker and Peasant, the lookups say worker and peasant: finding a tape or a
  // data set must not depend on case.
  GplTapeStore& worker = TapeOf("worker");
  // A prototype has the file frame and one opDeclare per attribute, with no closing opNop. The
  // type words ignore case too, as STRING shows.
  ExpectFrames(worker, {{opNop, 0, "layout.gpla", 2}, {opDeclare, 0, "Gold", 3}, {opDeclare, 0, "Name", 4}});
  ExpectCell(worker.at(1), ROW_LEFT, EXPR_INTEGER);
  ExpectCell(worker.at(2), ROW_LEFT, EXPR_STRING);
  EXPECT_FALSE(symbols->SymbolExists("Worker"));  // prototypes have no symbol

  GplDataSet* set = data->AccessDataSet("peasant");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(Utf8(set->GetPrototypeName()), "Worker");
  // Data set values stay text, even where the prototype declares the attribute an integer.
  EXPECT_EQ(Utf8(set->Find("gold")), "40");
}

TEST_F(GplAsmTest, LocalsCallsJumpsAndOperands) {
  AssembleAndLoad(
      "script Walk(list1: list)\n"          // 1
      "  local n: integer\n"                 // 2
      "  local f: float\n"                   // 3
      "top:\n"                               // 4
      "  opIf true, done\n"                  // 5
      "  r = call $Step(n, 5, \"far\", list1)\n"  // 6
      "  opAssignEqual f, -1.5\n"            // 7
      "  opNop $Walk2, #Range\n"             // 8
      "  opNop COORD, agentref\n"            // 9
      "  opRewind top\n"                     // 10
      "done: opReturn\n"                     // 11
      "end\n");                              // 12
  GplTapeStore& walk = TapeOf("Walk");
  // 0-3 header, 4 localize, 5-6 declares, 7 end of locals, then the body.
  ASSERT_EQ(walk.size(), 18);
  ExpectFrames(walk, {
                         {opAdvance, 4, "layout.gpla", 1},
                         {opNop, 0, "Walk", 1},
                         {opNop, 0, "", 1},
                         {opAdvance, 18, "", 1},
                         {opLocalize, 1, "list1", 1},
                         {opDeclare, 0, "n", 2},
                         {opDeclare, 0, "f", 3},
                         {opEndOfLocals, 0, "", 4},
                         {opIf, 16, "", 5},  // top: binds here, done: to the opReturn
                         {opNop, 0, "", 6},
                         {opNop, 0, "", 6},
                         {opLParen, 0, "", 6},
                         {opAssignEqual, 0, "", 7},
                         {opNop, 0, "", 8},
                         {opNop, 0, "", 9},
                         {opRewind, 8, "", 10},
                         {opReturn, 0, "", 11},
                         {opNop, 0, "", 12},
                     });
  EXPECT_EQ(symbols->AccessSymbol("Walk").GetType(), EXPR_NULL);
  ExpectCell(walk.at(4), ROW_RESULT, EXPR_LIST);
  ExpectCell(walk.at(5), ROW_LEFT, EXPR_INTEGER);
  // The type of a local is in the left cell; its result cell is a reference with offset -1, which
  // is no frame index.
  ExpectCell(walk.at(5), ROW_RESULT, EXPR_REFERENCE, -1, ROW_LEFT);
  ExpectCell(walk.at(8), ROW_LEFT, EXPR_BOOLEAN, 1);
  // Literal arguments sit in opNop frames before the call.
  ExpectCell(walk.at(9), ROW_RESULT, EXPR_INTEGER, 5);
  ExpectCell(walk.at(10), ROW_RESULT, EXPR_STRING);
  EXPECT_EQ(Utf8(walk.at(10).GetCell(ROW_RESULT).GetStr()), "far");
  const GTS_Frame& call = walk.at(11);
  ExpectCell(call, ROW_LEFT, EXPR_FUNCTION);
  EXPECT_EQ(Utf8(call.GetCell(ROW_LEFT).GetStr()), "Step");
  const std::vector<int32_t> offsets(call.GetOpCell().GetArgOffsets().begin(), call.GetOpCell().GetArgOffsets().end());
  // The first entry is the call's own frame, 11. The arguments follow in source order: n at 5, the
  // literal 5 at 9, "far" at 10 and list1 at 4.
  EXPECT_EQ(offsets, (std::vector<int32_t>{11, 5, 9, 10, 4}));
  // f is the second local, declared in frame 6.
  ExpectCell(walk.at(12), ROW_LEFT, EXPR_REFERENCE, 6, ROW_RESULT);
  ExpectCell(walk.at(12), ROW_RIGHT, EXPR_FLOAT);
  // Floats are kept in fixed point with 1024 to the unit: -1.5 * 1024 = -1536.
  EXPECT_EQ(walk.at(12).GetCell(ROW_RIGHT).GetFloat().v, -1536);
  ExpectCell(walk.at(13), ROW_LEFT, EXPR_FUNCTION);
  // Neither $Walk2 nor #Range is defined in this source, and it still assembles: both go into the
  // tape by name, the constant as an unresolved cell.
  ExpectCell(walk.at(13), ROW_RIGHT, EXPR_UNRESOLVED);
  EXPECT_EQ(Utf8(walk.at(13).GetCell(ROW_RIGHT).GetStr()), "#Range");
  // A bare type word as an operand gives a cell that has that type and no value.
  ExpectCell(walk.at(14), ROW_LEFT, EXPR_COORD);
  ExpectCell(walk.at(14), ROW_RIGHT, EXPR_AGENT);
}

// Each refusal must name the file, the right line and the reason, and leave no bytes behind; the
// largest accepted sizes are tried after the table.
TEST(GplAssemblerTest, Refusals) {
  const std::string many(32767, '\n');
  std::string longScript = "script Long()\n";
  for (int i = 0; i < 32764; ++i) longScript += "  opNop\n";  // the last one is frame 32768
  std::string manyArgs = "script Many()\n  call $F(";
  for (int i = 0; i < 255; ++i) manyArgs += i ? ", 1" : "1";
  manyArgs += ")\nend\n";
  // The message is a part to be found in the error text, not the whole of it. The reserved names
  // are handed to the assembler before it runs.
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> reserved;
    int32_t line;
    const char* message;
  };
  const Case cases[] = {
      {"unknown mnemonic", "script A()\n  opFrobnicate 1, 2\nend\n", {}, 2, "unknown mnemonic 'opFrobnicate'"},
      {"unknown operand", "script A(a: integer)\n  opPlus a, zz\nend\n", {}, 2, "unknown operand 'zz'"},
      {"unknown label", "script A()\n  opAdvance nowhere\nend\n", {}, 2, "unknown label 'nowhere'"},
      {"a later frame", "script A(a: integer)\n  opPlus a, later\n  later = opPlus a, a\nend\n", {}, 2,
       "'later' names a frame that does not come before"},
      {"its own frame", "script A()\n  x = opPlus x, 1\nend\n", {}, 2, "'x' names a frame that does not come before"},
      {"a prototype without attributes", "prototype P\nend\n", {}, 1, "prototype 'P' has no attributes"},
      {"a frame index above 32767", longScript + "end\n", {}, 32765, "frame index 32768 is above 32767"},
      {"a line above 32767", many + "const #C = 1\n", {}, 32768, "line 32768 is above 32767"},
      {"over 254 arguments", manyArgs, {}, 2, "at most 254 arguments"},
      {"a script twice", "script A()\nend\nscript a()\nend\n", {}, 3, "'a' is defined twice"},
      {"a script and a prototype", "script P()\nend\nprototype p\n  attr x integer\nend\n", {}, 3, "'p' is defined twice"},
      {"a tape name twice", "const #K = 1\nconst #k = 2\n", {}, 2, "'#k' is defined twice"},
      {"a data set twice", "dataset D : P\nend\ndataset d : P\nend\n", {}, 3, "'d' is defined twice"},
      {"a key twice", "dataset D : P\n  Health = \"40\"\n  health = \"50\"\nend\n", {}, 3, "'health' is defined twice"},
      {"an attribute twice", "prototype P\n  attr Gold integer\n  attr GOLD string\nend\n", {}, 3,
       "'GOLD' is defined twice"},
      {"a parameter and a local", "script A(x: integer)\n  local X: float\nend\n", {}, 2, "'X' is defined twice"},
      {"a label twice", "script A()\nl:\nL: opNop\nend\n", {}, 3, "label 'L' is defined twice"},
      {"a reserved script name", "script random()\nend\n", {"Random"}, 1, "built-in function"},
      {"a script calling itself", "script A()\n  call $a()\nend\n", {}, 2, "script 'A' calls itself (A -> A)"},
      {"scripts calling each other",
       "script A()\n  call $B()\nend\nscript B()\n  call $C()\nend\nscript C()\n  call $A()\nend\n", {}, 8,
       "(A -> B -> C -> A)"},
      {"a script without end", "script A()\n  opNop\n", {}, 1, "script 'A' has no end"},
      {"a local after a statement", "script A()\n  opNop\n  local n: integer\nend\n", {}, 3, "locals come before"},
      {"a reserved word as a name", "script A()\n  local list: integer\nend\n", {}, 2, "'list' is a reserved word"},
      {"an unknown type", "script A(x: number)\nend\n", {}, 1, "unknown type 'number'"},
      {"a text without its quote", "dataset D : P\n  k = \"open\nend\n", {}, 2, "closing quote"},
      {"an unknown statement", "\nscrip A()\n", {}, 2, "unknown statement 'scrip'"},
      {"a number too large", "const #B = 4294967296\n", {}, 1, "too large number"},
      {"a raw field too wide", "tape T\n  frame 256 0 1 \"\" () [0 0 0 \"\" 0] [0 0 0 \"\" 0] [0 0 0 \"\" 0]\nend\n",
       {}, 2, "an op 256 does not fit its field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new assembler for each case, so that reserved names set for one do not reach the next.
    GplAssembler assembler;
    assembler.SetReservedNames(c.reserved);
    EXPECT_FALSE(assembler.Assemble(c.source, "bad.gpla"));
    EXPECT_EQ(assembler.Error().file, "bad.gpla");
    EXPECT_EQ(assembler.Error().line, c.line);
    EXPECT_NE(assembler.Error().message.find(c.message), std::string::npos) << assembler.Error().Format();
    EXPECT_TRUE(assembler.Record().empty());
  }
  // The limits themselves are accepted.
  std::string maxArgs = "script Max(x: integer)\n  call $F(";
  // One argument fewer than the refused case. Each is the parameter x, which has its frame
  // already, so no literal frames are added.
  for (int i = 0; i < 254; ++i) maxArgs += i ? ", x" : "x";
  GplAssembler assembler;
  EXPECT_TRUE(assembler.Assemble(maxArgs + ")\nend\n", "max.gpla")) << assembler.Error().Format();
  std::string maxFrames = "script Max()\n";
  // The last of these is frame 4 + 32762 = 32766, which leaves 32767 for the closing one.
  for (int i = 0; i < 32762; ++i) maxFrames += "  opNop\n";  // the closing opNop is frame 32767
  // The same assembler takes a second source that also defines Max, so a run must start without
  // the names of the run before.
  EXPECT_TRUE(assembler.Assemble(maxFrames + "end\n", "max.gpla")) << assembler.Error().Format();
}

// A file made from checked forms reads into the stores, and the stores
// write it back byte for byte.
TEST(GplAssemblerTest, StoresWriteBackTheSameBytes) {
  // Scripts and data sets are out of alphabetical order and in mixed case, and the keys of soldier
  // are not in the order of the attributes. The bytes can only match if the assembler puts things
  // in the order in which the stores write them. The constant is the lowest 32-bit integer.
  const Bytes record = GplAssemble(
      "const #Big = -2147483648\n"
      "script zeta() : coord\n  opReturnValue COORD\nend\n"
      "script Alpha(a: agentref, s: string) : boolean\n  local l: list\n"
      "  t = opApostrophe_s a, s\n  b = opEqual s, \"x\"\n  call $zeta()\n  opReturnValue b\nend\n"
      "prototype Beta\n  attr Gold integer\n  attr home agentref\nend\n"
      "dataset soldier : Beta\n  home = \"\"\n  Gold = \"7\"\nend\n"
      "dataset Archer : Beta\n  Gold = \"9\"\nend\n",
      "round.gpla");
  // The block handed to the reader starts after the first four bytes, so the record has to be
  // longer than that before begin() + 4 is taken.
  ASSERT_GT(record.size(), 4u);
  Bytes block(record.begin() + 4, record.end());
  GplTapeStoreContainer tapes;
  GplSymbols symbols;
  GplDataInitializationTable data;
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
  ASSERT_TRUE(GplUnserializeGplBytecodeBlock(reader, ZVString("round.gpl"), tapes, symbols, data));

  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  GplSerializeGplBytecodeBlock(writer, tapes, symbols, data);
  auto* bytes = static_cast<uint8_t*>(writer.CommitToMemoryBlock());
  ASSERT_NE(bytes, nullptr);
  // Copied out first, since the writer's memory is freed on the next line.
  const Bytes again(bytes, bytes + writer.GetMemoryBlockSize());
  DeallocMPPtr(bytes);
  EXPECT_EQ(again, block);
}

// Keeps the documentation true: the first gpla block of the readme must assemble as printed. A
// readme that cannot be opened reads as empty text and fails at the search for the fence.
TEST(GplAssemblerTest, TheReadmeExampleAssembles) {
  std::ifstream in(GPLASM_README);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t start = readme.find("```gpla\n");
  ASSERT_NE(start, std::string::npos);
  const size_t end = readme.find("```\n", start + 8);
  ASSERT_NE(end, std::string::npos);
  GplAsmError error;
  // The opening fence with its line end is 8 characters long, so the source starts at start + 8
  // and runs up to the closing fence.
  EXPECT_FALSE(GplAssemble(readme.substr(start + 8, end - start - 8), "peasant.gpla", &error).empty())
      << error.Format();
}

// Runs the assembler as a program and checks its exit code, its error text and the file it leaves.
TEST(GplAssemblerProgramTest, WritesOrRefuses) {
  namespace fs = std::filesystem;
  const char* base = getenv("WKP_TEST_TMP");
  // An unset or empty variable falls back to the system's temporary directory.
  fs::path root = base && *base ? base : fs::temp_directory_path();
  std::string pattern = (root / "gplasm-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern holds the real directory name only after this
  // call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  auto run = [&](const std::string& source, const std::string& out) {
    // The temporary stream closes at the end of the statement, so the source is on disk before the
    // program starts.
    std::ofstream(dir / "in.gpla") << source;
    // Quotes keep a path with spaces one argument. The error text goes to err.txt, which each run
    // overwrites.
    const std::string command = std::string(GPLASM_PROGRAM) + " '" + (dir / "in.gpla").string() + "' '" +
                                (dir / out).string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    // A program ended by a signal gives -1, which matches neither expected exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto read = [&](const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };

  const std::string good = "script Main() : integer\n  opReturnValue 1\nend\n";
  EXPECT_EQ(run(good, "main.gpl"), 0) << read("err.txt");
  // Assembled here under the bare name in.gpla although the program was given a full path. The
  // first frame holds the file name, so equal bytes mean the program dropped the directory.
  const Bytes expected = GplAssemble(good, "in.gpla");
  EXPECT_EQ(read("main.gpl"), std::string(expected.begin(), expected.end()));

  EXPECT_EQ(run("script Main()\n  opBogus\nend\n", "bad.gpl"), 1);
  EXPECT_EQ(read("err.txt"), "in.gpla:2: unknown mnemonic 'opBogus'\n");
  // A refused source must not leave an output file.
  EXPECT_FALSE(fs::exists(dir / "bad.gpl"));

  std::error_code ec;
  // With an error code the removal does not throw, so a failed cleanup does not fail the test.
  fs::remove_all(dir, ec);
}

}  // namespace
