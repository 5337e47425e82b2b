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
// a keyword of kTexts by a (b odd: the keyword in lower case); list of
// (a mod 3) elements, integers and references; agent reference by a mod 6
// (peasant, knight, null, gone, without unit, identifier b); boolean a odd;
// coordinate (a, b); function by a mod 3 (null, "Counter", "Pair").

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bareunit.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_gplhost.h"
#include "ge_level.h"
#include "genattribute.h"
#include "gplagent.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplasm.h"
#include "gplbytecode.h"
#include "gplcatalog.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplsymbols.h"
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

inline const char* const kSource =
    "prototype Mobile\n"
    "  attr Gold integer\n"
    "  attr Think function\n"
    "end\n"
    "dataset Peasant : Mobile\n"
    "  Gold = \"1\"\n"
    "  Think = \"Counter\"\n"
    "end\n"
    "dataset Knight : Mobile\n"
    "  Gold = \"2\"\n"
    "end\n"
    "script NewUnitInit(u: agentref)\n"
    "end\n"
    "script UnitDelete(id: integer)\n"
    "end\n"
    "script Counter\n"
    "end\n"
    "script Pair(a: integer, b: integer) : integer\n"
    "  s = opPlus a, b\n"
    "  opReturnValue s\n"
    "end\n";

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

// One world per input: the script engine, the level and its two units.
struct World {
  World() {
    GplAI::classState = GplAI::AI_ACTIVE;
    gGameSyncTick = 0;
    g_CurrentGplInstructionsPerFrame = 1000;
    GplAI::Implementation& engine = *GetGplAI_Imp();
    RegisterEngineFunctions();
    static const std::vector<uint8_t> record = GplAssemble(kSource, "builtins.gpla");
    if (record.size() < 4) std::abort();
    MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
    std::vector<uint8_t> block(record.begin() + 4, record.end());
    reader.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
    if (!GplUnserializeGplBytecodeBlock(reader, ZVString("builtins.gpl"), *engine.AccessGTSContainer(),
                                        *engine.AccessSymbolTable(), *engine.AccessPrototypeInitTable()))
      std::abort();
    GplAI::classState |= GplAI::AI_LOADING;
    engine.AccessGTMContainer()->BuildFromGTSContainer(*engine.AccessGTSContainer());
    GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
    GE_GplHost_Install();
    level = std::make_unique<Level>();
    GE_GplHost::SetServerLevel(level.get());
    AddTestUnitDesc(ZVMakeID("BPEA"), "Peasant");
    AddTestUnitDesc(ZVMakeID("BKNI"), "Knight");
    GenUnit* peasant = level->AllocUnit(GEUNIT_KIND_VEHICLE, ZVMakeID("BPEA"), 0, 0, {48, 48}, 0, 0);
    GenUnit* knight = level->AllocUnit(GEUNIT_KIND_VEHICLE, ZVMakeID("BKNI"), 0, 0, {304, 304}, 1, 0);
    GenUnit* doomed = level->AllocUnit(GEUNIT_KIND_VEHICLE, ZVMakeID("BPEA"), 0, 0, {80, 80}, 0, 0);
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

  std::unique_ptr<Level> level;
  int32_t peasantAgent = 0, knightAgent = 0, goneAgent = 0, unitlessAgent = 0;
};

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

}  // namespace builtinsfuzz
