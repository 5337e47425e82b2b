// The script assembler across sources: includes (where they may lead, cycles,
// a shared file read once, the names and lines an included script keeps),
// the checks made once every source is read, and a loop written with labels
// that the script engine runs as many times as an included constant says.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gplasm.h"
#include "gplfile_fixture.h"
#include "gplrun_fixture.h"

namespace {

using Files = std::map<std::string, std::string>;

// An assembler whose includes come from the given files, by name.
struct Sources {
  // The reader captures `this`, so it is valid only while this object stays where it was built.
  // GplAssembler can't be copied, and a Sources can't be either, so the pointer can't go stale
  // that way.
  explicit Sources(Files files) : files(std::move(files)) {
    assembler.SetIncludeReader([this](const std::string& name, std::string& text) {
      // Recorded before the lookup, so a name that isn't in the map is listed too.
      read.push_back(name);
      const auto it = this->files.find(name);
      if (it == this->files.end()) return false;
      text = it->second;
      return true;
    });
  }
  // The top text is handed over directly and so never appears in `read`. Its map key is also the
  // file name, whose folder part is where include paths start. A key that isn't in the map makes
  // at() throw.
  bool Assemble(const std::string& top) { return assembler.Assemble(files.at(top), top); }

  // Keyed by the joined name the reader is asked for: `include "deep/b.gpla"` inside s/a.gpla
  // looks up "s/deep/b.gpla".
  Files files;
  GplAssembler assembler;
  std::vector<std::string> read;  // every name asked for, in order
};

// Each case gets its own assembler. File and line must match exactly, the message only in part.
TEST(GplAsmIncludeTest, RefusalsNameTheFileTheLineAndTheWord) {
  const std::vector<std::string> builtins = {"Move", "RandomCoord"};
  struct Case {
    const char* what;
    Files files;  // the top file is "s/top.gpla"
    // The file the refusal must name, which is the included one when the fault lies there.
    const char* file;
    int32_t line;
    const char* message;
  };
  // Paths are resolved as text, without asking whether folders exist: "d/../top.gpla" beside
  // s/a.gpla becomes s/top.gpla and closes the cycle, though there is no d. In the cases that
  // climb out, the target is in the map, so the refusal must come from the path and not from a
  // failed read. From s/d/a.gpla, "../../x.gpla" goes up to s and then out of it.
  const Case cases[] = {
      {"a fault in an included file",
       {{"s/top.gpla", "; top\ninclude \"a.gpla\"\n"}, {"s/a.gpla", "script A()\n  opPlux 1, 2\nend\n"}},
       "s/a.gpla", 2, "unknown mnemonic 'opPlux'"},
      {"a fault two includes down",
       {{"s/top.gpla", "include \"a.gpla\"\n"}, {"s/a.gpla", "\ninclude \"deep/b.gpla\"\n"},
        {"s/deep/b.gpla", "const #B = x\n"}},
       "s/deep/b.gpla", 1, "a constant takes an integer or a #constant, found 'x'"},
      {"a missing file", {{"s/top.gpla", "\n\ninclude \"gone.gpla\"\n"}}, "s/top.gpla", 3,
       "cannot read include 'gone.gpla' (s/gone.gpla)"},
      {"an absolute path", {{"s/top.gpla", "include \"/etc/passwd\"\n"}}, "s/top.gpla", 1,
       "'/etc/passwd' is an absolute path"},
      {"out of the folder", {{"s/top.gpla", "include \"../kit.txt\"\n"}, {"kit.txt", "const #A = 1\n"}},
       "s/top.gpla", 1, "'../kit.txt' leads out of the scripts' folder"},
      {"out of the folder from below",
       {{"s/top.gpla", "include \"d/a.gpla\"\n"}, {"s/d/a.gpla", "include \"../../x.gpla\"\n"}, {"x.gpla", ""}},
       "s/d/a.gpla", 1, "'../../x.gpla' leads out of the scripts' folder"},
      {"an empty part", {{"s/top.gpla", "include \"d//a.gpla\"\n"}}, "s/top.gpla", 1, "has an empty part"},
      {"a folder", {{"s/top.gpla", "include \"d/..\"\n"}}, "s/top.gpla", 1, "names a folder"},
      {"no path", {{"s/top.gpla", "include common\n"}}, "s/top.gpla", 1, "include takes a \"path\", found 'common'"},
      {"itself", {{"s/top.gpla", "include \"./top.gpla\"\n"}}, "s/top.gpla", 1,
       "closes a cycle (s/top.gpla -> s/top.gpla)"},
      {"a cycle", {{"s/top.gpla", "include \"a.gpla\"\n"}, {"s/a.gpla", "; a\ninclude \"d/../top.gpla\"\n"}},
       "s/a.gpla", 2, "closes a cycle (s/top.gpla -> s/a.gpla -> s/top.gpla)"},
      {"inside a script", {{"s/top.gpla", "script A()\n  include \"a.gpla\"\nend\n"}}, "s/top.gpla", 2,
       "include stands between scripts"},
      {"a call with too few arguments",
       {{"s/top.gpla", "include \"a.gpla\"\nscript B()\n  call $Walk(1)\nend\n"},
        {"s/a.gpla", "script Walk(a: integer, b: integer)\nend\n"}},
       "s/top.gpla", 3, "the call of '$Walk' gives 1 argument; the script takes 2"},
      {"a call with too many arguments",
       {{"s/top.gpla", "include \"a.gpla\"\n"},
        {"s/a.gpla", "script B()\n  call $walk(1, 2)\nend\nscript Walk\nend\n"}},
       "s/a.gpla", 2, "the call of '$walk' gives 2 arguments; the script takes 0"},
      {"a call of nothing", {{"s/top.gpla", "script B()\n  call $Mvoe(1)\nend\n"}}, "s/top.gpla", 2,
       "'$Mvoe' names no script and no built-in function"},
      {"a function value of nothing", {{"s/top.gpla", "script B()\n  call $Move($Wandr)\nend\n"}}, "s/top.gpla", 2,
       "'$Wandr' names no script and no built-in function"},
      {"a data set's function of nothing",
       {{"s/top.gpla", "prototype Unit\n  attr Wander function\n  attr Name string\nend\n"
                       "dataset wolf : Unit\n  Name = \"Wandr\"\n  Wander = \"Wandr\"\nend\n"}},
       "s/top.gpla", 7, "Wander = 'Wandr' names no script and no built-in function"},
      {"a constant of nothing",
       {{"s/top.gpla", "script B()\n  call $Move(#Later, #HP)\n  call $Move(#Lator)\nend\nconst #Later = 1\n"}},
       "s/top.gpla", 3, "'#Lator' names no constant and no attribute"},
      {"a constant from a later one", {{"s/top.gpla", "const #A = #B\nconst #B = 1\n"}}, "s/top.gpla", 1,
       "'#B' is no constant defined above"},
      {"a type missing", {{"s/top.gpla", "script A(x: )\nend\n"}}, "s/top.gpla", 1,
       "expected a type, found ')'"},
      {"a parenthesis missing", {{"s/top.gpla", "script A()\n  call $Move(1, 2\nend\n"}}, "s/top.gpla", 2,
       "expected ')' after the arguments, found the end of the line"},
      {"a prototype's line", {{"s/top.gpla", "prototype P\n  attr x integer\n  atr y integer\nend\n"}},
       "s/top.gpla", 3, "expected attr or end, found 'atr'"},
      {"a wrong operand count", {{"s/top.gpla", "script A()\n  opPlus 1\nend\n"}}, "s/top.gpla", 2,
       "opPlus takes two operands, not 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sources sources(c.files);
    sources.assembler.SetKnownFunctions(builtins);
    sources.assembler.SetKnownConstants({"#hp"});
    EXPECT_FALSE(sources.Assemble("s/top.gpla"));
    const GplAsmError& e = sources.assembler.Error();
    EXPECT_EQ(e.file, c.file) << e.Format();
    EXPECT_EQ(e.line, c.line) << e.Format();
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.Format();
    // A refused source must leave no record behind, whichever stage refused it.
    EXPECT_TRUE(sources.assembler.Record().empty());
  }
}

// A folder that links to itself gives every include a new path: nesting
// and the number of files read are bounded, and the refusal says where.
TEST(GplAsmIncludeTest, AFolderThatHoldsItselfIsRefused) {
  const struct {
    const char* what;
    const char* text;  // every file's
    // Compared with the number of slashes in a name, where the top file "s/top.gpla" has one.
    int32_t depth;     // nesting where a file stops including; 0 none
    int32_t line;
    const char* message;
  } cases[] = {
      {"deep", "include \"d/a.gpla\"\n", 0, 1, "nests deeper than 32 files"},
      {"wide", "include \"d/a.gpla\"\ninclude \"e/a.gpla\"\n", 12, 2, "reads more than 1000 files"},
  };
  // The deep case never stops including, so it runs into the nesting limit. The wide case stops at
  // 12 levels below the top, well short of 32, but doubles the files at each level: 2 + 4 + ... +
  // 4096 = 8190 names, all different, which passes 1000.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GplAssembler assembler;
    assembler.SetIncludeReader([&c](const std::string& name, std::string& text) {
      const auto parts = std::count(name.begin(), name.end(), '/');
      // Past the chosen depth a file is empty and so ends its branch. A depth of 0 switches this
      // off.
      text = c.depth && parts > c.depth ? "" : c.text;
      return true;
    });
    EXPECT_FALSE(assembler.Assemble(c.text, "s/top.gpla"));
    // A prefix test: rfind from position 0 matches only at the start. Includes are followed depth
    // first, and the s/d/d branch of the wide case alone holds 2047 files, so the limit is reached
    // inside it.
    EXPECT_EQ(assembler.Error().file.rfind("s/d/d/", 0), 0u) << assembler.Error().Format();
    EXPECT_EQ(assembler.Error().line, c.line) << assembler.Error().Format();
    EXPECT_NE(assembler.Error().message.find(c.message), std::string::npos) << assembler.Error().Format();
  }
}

// Without a list of known functions or constants, a name outside the
// source passes: the runtime binds names only when it loads every file.
TEST(GplAsmIncludeTest, UnknownNamesPassUnlessTheKnownOnesAreGiven) {
  const std::string source = "script B()\n  call $Elsewhere(1)\nend\n";
  GplAssembler assembler;
  EXPECT_TRUE(assembler.Assemble(source, "b.gpla")) << assembler.Error().Format();
  // The list stays set for the calls below, and "elsewhere" must match $Elsewhere without regard
  // to case.
  assembler.SetKnownFunctions({"elsewhere"});
  EXPECT_TRUE(assembler.Assemble(source, "b.gpla")) << assembler.Error().Format();
  const std::string constant = "script C()\n  call $Elsewhere(#Somewhere)\nend\n";
  EXPECT_TRUE(assembler.Assemble(constant, "c.gpla")) << assembler.Error().Format();
  assembler.SetKnownConstants({"#somewhere"});
  EXPECT_TRUE(assembler.Assemble(constant, "c.gpla")) << assembler.Error().Format();
  // An empty list is not the same as no list: the check stays on and now only the source's own
  // constants pass.
  assembler.SetKnownConstants({});
  EXPECT_FALSE(assembler.Assemble(constant, "c.gpla"));
  // The argument count is checked against scripts of the source even when no known names were
  // given. A takes none and gets 1, so the record comes back empty.
  EXPECT_FALSE(GplAssemble("script A()\nend\nscript B()\n  call $A(1)\nend\n").size());
}

// A suite of its own, because gtest doesn't allow TEST and TEST_F to share a suite name.
class GplAsmSourcesTest : public GplFileTest {};

// Nested includes, a constants file two sources share (read once), and
// what an included script keeps: its own file name and lines.
TEST_F(GplAsmSourcesTest, NestedAndSharedIncludes) {
  Sources sources({
      {"scripts/kit.gpla",
       "; the kit\n"
       "include \"common/limits.gpla\"\n"
       "include \"heroes.gpla\"\n"
       "include \"./common/limits.gpla\"\n"  // again: passed over
       "script Top() : integer\n"
       "  r = call $Hero(#Most)\n"
       "  opReturnValue r\n"
       "end\n"},
      {"scripts/common/limits.gpla", "const #Most = 12\nconst #Also = #Most\n"},
      {"scripts/heroes.gpla",
       "include \"common/limits.gpla\"\n"
       "\n"
       "script Hero(n: integer) : integer\n"
       "  opReturnValue n\n"
       "end\n"},
  });
  ASSERT_TRUE(sources.Assemble("scripts/kit.gpla")) << sources.assembler.Error().Format();
  // Three includes lead to the limits file, yet the reader is asked for it once:
  // "./common/limits.gpla" counts as the same file, and a repeat is passed over before any read.
  EXPECT_EQ(sources.read, (std::vector<std::string>{"scripts/common/limits.gpla", "scripts/heroes.gpla"}));

  Put("kit.gpl", sources.assembler.Record());
  ASSERT_TRUE(Load("kit.gpl")) << Log();
  GplTapeStore* hero = tapes->FindTape("Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(Utf8(hero->GetSourceFileName()), "scripts/heroes.gpla");
  // Lines count from the top of heroes.gpla, not of the joined text: the first row carries the
  // `script` line, 3, and the last one the `end` line, 5.
  EXPECT_EQ(hero->at(0).GetOpCell().GetLine(), 3);
  EXPECT_EQ(hero->back().GetOpCell().GetLine(), 5);
  GplTapeStore* top = tapes->FindTape("Top");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(Utf8(top->GetSourceFileName()), "scripts/kit.gpla");
  EXPECT_EQ(top->at(0).GetOpCell().GetLine(), 5);
  // A constant is stored as a tape too, under its name with the "#". Its value sits in the result
  // cell of row 1, here 12, taken over from #Most.
  GplTapeStore* also = tapes->FindTape("#Also");
  ASSERT_NE(also, nullptr);
  EXPECT_EQ(Utf8(also->GetSourceFileName()), "scripts/common/limits.gpla");
  EXPECT_EQ(also->at(1).GetCell(ROW_RESULT).GetInt(), 12);
  EXPECT_EQ(also->at(1).GetOpCell().GetLine(), 2);
}

// A constant's constant is written as the number itself: the same bytes.
TEST(GplAsmIncludeTest, AConstantFromAConstantIsItsNumber) {
  // Stored lines and file names are part of the bytes, so both texts keep each constant on the
  // same line of the same file. `#a` finds #A without regard to case.
  EXPECT_EQ(GplAssemble("const #A = -7\nconst #B = #a\n", "c.gpla"),
            GplAssemble("const #A = -7\nconst #B = -7\n", "c.gpla"));
  // A data set field takes its value from a constant or from quoted text, and both must store the
  // same 3.
  EXPECT_EQ(GplAssemble("prototype P\n  attr n integer\nend\nconst #A = 3\ndataset d : P\n  n = #A\nend\n", "c.gpla"),
            GplAssemble("prototype P\n  attr n integer\nend\nconst #A = 3\ndataset d : P\n  n = \"3\"\nend\n", "c.gpla"));
}

// Counts the calls of the built-in Tick.
int32_t gTicks = 0;
void Tick(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { ++gTicks; }

// Kept apart from the suites above because it needs the fixture that runs scripts in the engine.
class GplAsmLoopTest : public GplRunTest {};

// A loop of labels and jumps, bounded by an included constant: the engine
// runs its body that many times, and again as many on the next run.
TEST_F(GplAsmLoopTest, ALabelLoopRunsTheIncludedNumberOfTimes) {
  // opWhile leaves for `done` once `more` is false. The body runs for i = 0 to 6, and at i = 7 the
  // test fails, so sum ends at 7 * 3 = 21.
  Sources sources({
      {"loop.gpla",
       "include \"counts.gpla\"\n"
       "script Rounds() : integer\n"
       "  local i: integer\n"
       "  local sum: integer\n"
       "again:\n"
       "  more = opLessThan i, #Times\n"
       "  opWhile more, done\n"
       "  call $Tick()\n"
       "  opPlusEqual sum, 3\n"
       "  opInc i\n"
       "  opRewind again\n"
       "done:\n"
       "  opReturnValue sum\n"
       "end\n"},
      {"counts.gpla", "const #Times = 7\n"},
  });
  sources.assembler.SetKnownFunctions({"Tick"});
  ASSERT_TRUE(sources.Assemble("loop.gpla")) << sources.assembler.Error().Format();
  // Registered before the load and Build, so that $Tick has a function to bind to. The assembler's
  // own list above only lets the name pass.
  Functions().RegisterFunction(ZVString("Tick"), Tick, INTEGER, nullptr, nullptr);
  Put("loop.gpl", sources.assembler.Record());
  GplAI::Implementation& engine = Engine();
  ASSERT_TRUE(GplUnserializeGplBytecode(ZVString("loop.gpl"), *engine.AccessGTSContainer(),
                                        *engine.AccessSymbolTable(), *engine.AccessPrototypeInitTable()));
  Build();
  // Names are bound by now, and a failed binding would make the results below meaningless, so the
  // test stops here.
  ASSERT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS)) << Log();

  gTicks = 0;
  auto first = Args();
  EXPECT_EQ(Call("Rounds", *first), "21");
  EXPECT_EQ(gTicks, 7);
  auto second = Args();
  // Still 21 and not 42, so the locals start afresh on each run. gTicks is not reset in between
  // and therefore reaches 7 + 7 = 14.
  EXPECT_EQ(Call("Rounds", *second), "21");
  EXPECT_EQ(gTicks, 14);
}

}  // namespace
