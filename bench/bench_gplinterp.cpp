// The tape interpreter beside Lua 5.4 on the same four programs with the
// same input, in one run, results checked equal before timing:
//   sum     while i < n { i += 1; s += i }
//   calls   while i < n { i = inc(i) }, inc(x) returning x + 1
//   fib     n times t = addmod(a, b); a = b; b = t, addmod(x, y) returning
//           (x + y) % 1000000
//   nested  for i < 300 { for j < 300 { s += i * j % 1009 } }, Lua with its
//           numeric for
// with n = 60,000 (nested: 90,000 inner passes). Lua runs the first three
// twice: with while loops shaped as the scripts' loops, and with the
// numeric for a Lua programmer writes (BM_LuaFor). The scripts are
// assembled by the project's assembler and built as the engine builds
// them; each timed iteration is one whole run. The per_loop counter is the
// time of one pass of the (inner) loop. The goal is each within 2x of
// Lua's time, the for loops included for the sum and the nested loops.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "gplai.h"
#include "gplai_imp.h"
#include "gplasm.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplparameters.h"
#include "gplscript.h"
#include "gplsymbols.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "gpltype.h"
#include "memserialblock.h"
#include "ratio.h"

namespace {

constexpr int32_t kN = 60000;

const char* const kScripts =
    "script sum(n: integer) : integer\n"
    "  local i: integer\n"
    "  local s: integer\n"
    "loop:\n"
    "  c = opLessThan i, n\n"
    "  opWhile c, done\n"
    "  opPlusEqual i, 1\n"
    "  opPlusEqual s, i\n"
    "  opRewind loop\n"
    "done:\n"
    "  opReturnValue s\n"
    "end\n"
    "script inc(x: integer) : integer\n"
    "  y = opPlus x, 1\n"
    "  opReturnValue y\n"
    "end\n"
    "script calls(n: integer) : integer\n"
    "  local i: integer\n"
    "loop:\n"
    "  c = opLessThan i, n\n"
    "  opWhile c, done\n"
    "  r = call $inc(i)\n"
    "  opAssignEqual i, r\n"
    "  opRewind loop\n"
    "done:\n"
    "  opReturnValue i\n"
    "end\n"
    "script addmod(x: integer, y: integer) : integer\n"
    "  s = opPlus x, y\n"
    "  m = opMod s, 1000000\n"
    "  opReturnValue m\n"
    "end\n"
    "script fib(n: integer) : integer\n"
    "  local a: integer\n"
    "  local b: integer\n"
    "  local t: integer\n"
    "  local k: integer\n"
    "  opAssignEqual b, 1\n"
    "loop:\n"
    "  c = opLessThan k, n\n"
    "  opWhile c, done\n"
    "  r = call $addmod(a, b)\n"
    "  opAssignEqual t, r\n"
    "  opAssignEqual a, b\n"
    "  opAssignEqual b, t\n"
    "  opPlusEqual k, 1\n"
    "  opRewind loop\n"
    "done:\n"
    "  opReturnValue a\n"
    "end\n"
    "script nested(n: integer) : integer\n"
    "  local i: integer\n"
    "  local j: integer\n"
    "  local s: integer\n"
    "outer:\n"
    "  c = opLessThan i, 300\n"
    "  opWhile c, done\n"
    "  opAssignEqual j, 0\n"
    "inner:\n"
    "  d = opLessThan j, 300\n"
    "  opWhile d, next\n"
    "  p = opStar i, j\n"
    "  r = opMod p, 1009\n"
    "  opPlusEqual s, r\n"
    "  opPlusEqual j, 1\n"
    "  opRewind inner\n"
    "next:\n"
    "  opPlusEqual i, 1\n"
    "  opRewind outer\n"
    "done:\n"
    "  opReturnValue s\n"
    "end\n";

const char* const kLua =
    "function sum(n) local i, s = 0, 0 while i < n do i = i + 1; s = s + i end return s end\n"
    "local function inc(x) return x + 1 end\n"
    "function calls(n) local i = 0 while i < n do i = inc(i) end return i end\n"
    "local function addmod(x, y) return (x + y) % 1000000 end\n"
    "function fib(n) local a, b, k = 0, 1, 0\n"
    "  while k < n do local t = addmod(a, b); a = b; b = t; k = k + 1 end\n"
    "  return a end\n"
    "function sumfor(n) local s = 0 for i = 1, n do s = s + i end return s end\n"
    "function callsfor(n) local i = 0 for _ = 1, n do i = inc(i) end return i end\n"
    "function fibfor(n) local a, b = 0, 1\n"
    "  for _ = 1, n do a, b = b, addmod(a, b) end\n"
    "  return a end\n"
    "function nested(n) local s = 0\n"
    "  for i = 0, 299 do for j = 0, 299 do s = s + i * j % 1009 end end\n"
    "  return s end\n";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_gplinterp: %s\n", what);
  std::exit(1);
}

// The engine with the scripts built, once for the program.
void BuildScripts() {
  static bool built = false;
  if (built) return;
  built = true;
  GplAsmError error;
  std::vector<uint8_t> record = GplAssemble(kScripts, "bench.gpla", &error);
  if (record.size() < 4) Fail(error.Format().c_str());
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(record.data() + 4, static_cast<int32_t>(record.size() - 4));
  GplAI::Implementation& engine = *GetGplAI_Imp();
  if (!GplUnserializeGplBytecodeBlock(reader, ZVString("bench.gpl"), *engine.AccessGTSContainer(),
                                      *engine.AccessSymbolTable(), *engine.AccessPrototypeInitTable()))
    Fail("the scripts did not load");
  GplAI::classState |= GplAI::AI_LOADING;
  engine.AccessGTMContainer()->BuildFromGTSContainer(*engine.AccessGTSContainer());
  if (GplAI::GetState(GplAI::AI_BINDING_ERRORS)) Fail("the scripts did not bind");
}

// One run of the script on n, as a host call runs it.
struct GplProgram {
  explicit GplProgram(const char* name) {
    BuildScripts();
    script = GetGplAI_Imp()->AccessProjectFunctionSet()->GetScript(ZVString(name));
    if (script == nullptr) Fail(name);
    parameters.QueueArgument_i(0);
    parameters.QueueArgument_i(kN);
  }
  int64_t Run() {
    script->Run(parameters);
    return (*parameters.AccessArgumentCells().std()[0])->asINTVAL();
  }
  GplScript* script;
  GplParameters parameters;
};

struct LuaProgram {
  explicit LuaProgram(const char* name) : state(luaL_newstate()), function(name) {
    luaL_openlibs(state);
    if (luaL_dostring(state, kLua) != LUA_OK) Fail(lua_tostring(state, -1));
  }
  ~LuaProgram() { lua_close(state); }
  int64_t Run() {
    lua_getglobal(state, function);
    lua_pushinteger(state, kN);
    lua_call(state, 1, 1);
    const int64_t result = lua_tointeger(state, -1);
    lua_pop(state, 1);
    return result;
  }
  lua_State* state;
  const char* function;
};

const char* const kNames[] = {"sum", "calls", "fib", "nested"};
// Lua's functions with the numeric for, by the same index (nested has only
// the for form).
const char* const kForNames[] = {"sumfor", "callsfor", "fibfor", "nested"};
// Passes of the (inner) loop in one run.
const int64_t kPasses[] = {kN, kN, kN, 300 * 300};

template <class Program>
void Measure(benchmark::State& state, const char* const* names = kNames) {
  const char* name = kNames[state.range(0)];
  Program program(names[state.range(0)]);
  // The same answer from the script, Lua's while form and the program
  // timed, before any timing.
  LuaProgram reference(name);
  GplProgram ours(name);
  const int64_t expected = reference.Run();
  if (ours.Run() != expected || program.Run() != expected) {
    state.SkipWithError("the results differ");
    return;
  }
  int64_t result = 0;
  for (auto _ : state) {
    result = program.Run();
    benchmark::DoNotOptimize(result);
  }
  if (result != expected) state.SkipWithError("the result changed");
  state.SetLabel(name);
  state.counters["per_loop"] =
      benchmark::Counter(static_cast<double>(kPasses[state.range(0)]), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GplInterp(benchmark::State& state) { Measure<GplProgram>(state); }
void BM_Lua(benchmark::State& state) { Measure<LuaProgram>(state); }
void BM_LuaFor(benchmark::State& state) { Measure<LuaProgram>(state, kForNames); }

BENCHMARK(BM_GplInterp)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lua)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaFor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"sum loop: Lua / interpreter", "BM_GplInterp/0", "BM_Lua/0", 0.5},
    {"call loop: Lua / interpreter", "BM_GplInterp/1", "BM_Lua/1", 0.5},
    {"fibonacci with a call: Lua / interpreter", "BM_GplInterp/2", "BM_Lua/2", 0.5},
    {"nested integer loop: Lua for / interpreter", "BM_GplInterp/3", "BM_Lua/3", 0.5},
    {"sum loop: Lua for / interpreter", "BM_GplInterp/0", "BM_LuaFor/0", 0.5},
    {"call loop: Lua for / interpreter", "BM_GplInterp/1", "BM_LuaFor/1", 0},
    {"fibonacci with a call: Lua for / interpreter", "BM_GplInterp/2", "BM_LuaFor/2", 0},
};

}  // namespace
