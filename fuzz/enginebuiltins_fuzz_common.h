#pragma once
// Shared by fuzz_enginebuiltins and its seed writer: the world the engine's
// built-ins are called in (the unit level of the tests: a 640 by 640 level
// with the engine's script host, a peasant and a knight with agents, the
// engine set registered and a few scripts built), and the input's form.
//
// Input: up to kMaxCalls records, each
//   byte  built-in (index into the engine set's names, sorted; mod 68)
//   byte  argument count (mod 7)
//   per argument: byte type identifier (mod 9), int32 a, int32 b (little-endian)
//   byte  ticks to run after the call (mod 4)
// An argument's value by type: integer a; float a as its 22.10 word; string
// a keyword of kTexts by a (b odd: the keyword in lower case; b & 2: held
// as 16-bit, as a script's text with a character above 255 is); list of
// (a mod 3) elements, integers and references; agent reference by a mod 6
// (peasant, knight, null, gone, without unit, identifier b); boolean a odd;
// coordinate (a, b); function by a mod 3 (null, "Counter", "Pair").

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bareunit.h"
#include "builtins_world.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_gplhost.h"
#include "ge_level.h"
#include "genattribute.h"
#include "gplagent.h"
#include "gplagentref.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplasm.h"
#include "gplload.h"
#include "gplbytecode.h"
#include "gplcatalog.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gpldatainitializationtable.h"
#include "gplfunction_type.h"
#include "gplfunctionset.h"
#include "gplinterpreterutility.h"
#include "gplparameters.h"
#include "gplscript.h"
#include "gplsymbols.h"
#include "gpltypecache.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "projectfunctions.h"
#include "unitdesc_builder.h"
#include "unitlists_fixture.h"
#include "zvfourcc.h"

namespace builtinsfuzz {

constexpr int32_t kEngineCount = 68;
constexpr int32_t kMaxCalls = 32;
constexpr int32_t kMaxArguments = 6;

// Texts the built-ins read as keywords and descriptions, and a few others.
inline const char* const kTexts[] = {
    "LOOP", "AVOID_EVERYTHING", "ADD_WAYPOINT", "CHECK_ENEMY_UNITS", "CHECK_ALL_UNITS", "INFINITE", "after",
    "before", "Counter", "Pair", "Peasant", "Knight", "", "loop ", "x", "NullFunction",
};
constexpr int32_t kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);

// The tests' scripts, and two more for function values to name.
inline std::string Source() {
  return std::string(kBuiltinsSource) +
         "script Counter\n"
         "end\n"
         "script Pair(a: integer, b: integer) : integer\n"
         "  s = opPlus a, b\n"
         "  opReturnValue s\n"
         "end\n";
}

class Level : public GE_Level {
 public:
  Level() : GE_Level(640, 640, 0, nullptr) { InitObjectLists(); }
  void InitObjectLists() override {
    GE_Level::InitObjectLists();
    AddKindAndSeenByLists(*this);
  }
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new BareUnit(this, kind); }
};

// The engine set's names in a fixed order (the registry's).
inline std::vector<ZVString> EngineNames() {
  std::vector<ZVString> names;
  for (const auto& entry : *GetGplAI_Imp()->AccessProjectFunctionSet())
    if (entry.second.first->IsCppCoded()) names.push_back(entry.first);
  return names;
}

// The script engine's state as a new game starts it: scripts active, tick
// 0, the default instruction budget.
inline void ResetScriptState() {
  GplAI::classState = GplAI::AI_ACTIVE;
  gGameSyncTick = 0;
  g_CurrentGplInstructionsPerFrame = 1000;
}

// One world per input: the script engine, the level and its two units.
struct World {
  World() {
    ResetScriptState();
    GplAI::Implementation& engine = *GetGplAI_Imp();
    RegisterEngineFunctions();
    static const std::vector<uint8_t> record = GplAssemble(Source(), "builtins.gpla");
    if (!GplLoadAssembled(record, "builtins.gpl")) std::abort();
    GE_GplHost_Install();
    level = std::make_unique<Level>();
    GE_GplHost::SetServerLevel(level.get());
    AddTestUnitDesc(kBuiltinPeasant, "Peasant");
    AddTestUnitDesc(kBuiltinKnight, "Knight");
    GenUnit* peasant = level->AllocUnit(GEUNIT_KIND_VEHICLE, kBuiltinPeasant, 0, 0, {48, 48}, 0, 0);
    GenUnit* knight = level->AllocUnit(GEUNIT_KIND_VEHICLE, kBuiltinKnight, 0, 0, {304, 304}, 1, 0);
    GenUnit* doomed = level->AllocUnit(GEUNIT_KIND_VEHICLE, kBuiltinPeasant, 0, 0, {80, 80}, 0, 0);
    if (!peasant || !knight || !doomed) std::abort();
    peasantAgent = peasant->GetAgentID();
    knightAgent = knight->GetAgentID();
    goneAgent = doomed->GetAgentID();
    GetGplAI()->DeleteAgent(goneAgent);
    engine.AccessAgentCatalog()->PurgeDeletedAgents();
    GplAgent* free = engine.MakeAgent(ZVString("Knight"), ZVString(""));
    unitlessAgent = free ? free->GetID() : -1;
  }
  ~World() {
    level.reset();
    GE_GplHost::SetServerLevel(nullptr);
    GE_DescManagers_Release();
    GplAI::DeleteInstance();
    DeleteGplAI_Imp();
    GplHost::SetInstance(nullptr);
    GenAttribute::DeleteInstance();
    gGameSyncTick = 0;
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The agents an agent-reference argument picks from, the last slot
  // taking the argument's own identifier.
  std::vector<int32_t> Agents() const { return {peasantAgent, knightAgent, -1, goneAgent, unitlessAgent}; }

  std::unique_ptr<Level> level;
  int32_t peasantAgent = 0, knightAgent = 0, goneAgent = 0, unitlessAgent = 0;
};

// Reading an input; past its end every byte reads 0.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint32_t Byte() { return at < size ? data[at++] : 0; }
  int32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= Byte() << (8 * i);
    return static_cast<int32_t>(v);
  }
};

// A fresh value of the type from (a, b), as the opening block says: an
// agent reference picks agents[a mod (n + 1)], slot n being b itself.
inline GplType* Value(GplTypeCache& cache, const std::vector<int32_t>& agents, const char* const* texts,
                      int32_t textCount, GplTypeID type, int32_t a, int32_t b) {
  GplType* v = cache.NewGplType(type);
  switch (type) {
    case INTEGER: v->asINT() = a; break;
    case FLOAT: v->asFLOAT() = zvFixedLP::FromRaw(a); break;
    case STRING: {
      ZVString text(texts[static_cast<uint32_t>(a) % static_cast<uint32_t>(textCount)]);
      if (b & 1) text.toLower();
      if (b & 2) text.setType(ZVCHAR_16BIT);
      v->asSTRING() = text;
      break;
    }
    case LIST:
      for (uint32_t i = 0; i < static_cast<uint32_t>(a) % 3; ++i)
        v->asLIST().append(i == 0 ? Value(cache, agents, texts, textCount, INTEGER, b, 0)
                                  : Value(cache, agents, texts, textCount, AGENTREF, b, b));
      break;
    case AGENTREF: {
      const uint32_t pick = static_cast<uint32_t>(a) % static_cast<uint32_t>(agents.size() + 1);
      *v = GplAgentRef(pick < agents.size() ? agents[pick] : b);
      break;
    }
    case BOOLEAN: v->asBOOL() = (a & 1) != 0; break;
    case COORD: v->asCOORD() = GplCoordPair{a, b}; break;
    case FUNCTION: {
      static const char* const kScripts[] = {"", "Counter", "Pair"};
      const char* name = kScripts[static_cast<uint32_t>(a) % 3];
      if (*name) v->asGplFunction().SetScriptName(ZVString(name));
      break;
    }
    default: break;
  }
  return v;
}

// Writing an input.
struct Writer {
  std::vector<uint8_t> bytes;
  void Byte(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void Word(int32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint32_t>(v) >> (8 * i));
  }
  // A call of the built-in at that index with (type, a, b) arguments.
  struct Arg {
    GplTypeID type;
    int32_t a, b;
  };
  void Call(int32_t builtin, const std::vector<Arg>& args, int32_t ticks = 0) {
    Byte(static_cast<uint32_t>(builtin));
    Byte(static_cast<uint32_t>(args.size()));
    for (const Arg& arg : args) {
      Byte(static_cast<uint32_t>(arg.type));
      Word(arg.a);
      Word(arg.b);
    }
    Byte(static_cast<uint32_t>(ticks));
  }
};

// Runs the input's calls, each of names[byte mod size] with the cells the
// input gives, then its ticks of the level. A script error ends a call and
// nothing else; a call that leaves the interpreter nested traps.
inline void RunCalls(Reader& in, const std::vector<ZVString>& names, GE_Level& level,
                     const std::vector<int32_t>& agents, const char* const* texts, int32_t textCount) {
  GplAI::Implementation& engine = *GetGplAI_Imp();
  GplTypeCache& cache = *engine.AccessGplTypeCache();
  GplFunctionSet& functions = *engine.AccessProjectFunctionSet();
  for (int32_t call = 0; call < kMaxCalls && in.More(); ++call) {
    const ZVString& name = names[in.Byte() % names.size()];
    const uint32_t count = in.Byte() % (kMaxArguments + 1);
    GTMArgumentVector values;
    values.append(cache.NewGplType(functions.GetScriptReturnType(name)));
    for (uint32_t i = 0; i < count; ++i) {
      const auto type = static_cast<GplTypeID>(in.Byte() % 9);
      const int32_t a = in.Word();
      const int32_t b = in.Word();
      values.append(Value(cache, agents, texts, textCount, type, a, b));
    }
    GTMArgumentReference cells;
    cells.Assign(values);
    try {
      functions.GetScript(name)->Run(cells);
    } catch (const GplException&) {
      // A script error: the call ends, nothing else.
    }
    if (GplInterpreterUtility::GetCallDepth() != 0) __builtin_trap();
    const uint32_t ticks = in.Byte() % 4;
    GplAI::classState |= GplAI::AI_ACTIVE;  // Halt's doing
    for (uint32_t t = 0; t < ticks; ++t) {
      gGameSyncTick += 5;
      level.Process();
    }
  }
}

// The seed writers' main: for each of the built-ins one input calling it
// with every shape (a tick after each), and one input calling them all in
// turn, into the folder of argv[1].
inline int WriteSeeds(int argc, char** argv, int32_t builtins, const std::vector<std::vector<Writer::Arg>>& shapes) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  auto save = [](const std::string& path, const Writer& w) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
  };
  Writer all;
  for (int32_t builtin = 0; builtin < builtins; ++builtin) {
    Writer one;
    for (const auto& shape : shapes) one.Call(builtin, shape, 1);
    save(folder + "/builtin" + std::to_string(builtin) + ".bin", one);
    all.Call(builtin, shapes[static_cast<size_t>(builtin) % shapes.size()], 1);
  }
  save(folder + "/all.bin", all);
  return 0;
}

}  // namespace builtinsfuzz
