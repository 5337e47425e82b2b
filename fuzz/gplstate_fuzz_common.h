#pragma once
// What the script state fuzz target and its seed writer share: one compiled
// script file whose names saved threads bind to, and the built-ins its
// scripts call. Prepare loads and builds it into the engine once; the
// agents come and go with every saved game.

#include <cstdint>
#include <vector>

#include "gpl_fuzz_common.h"
#include "gplagent.h"
#include "gplagentref.h"
#include "gplasm.h"
#include "gplinterpreterutility.h"
#include "gplparameters.h"

namespace gplstatefuzz {

// Prototype Unit holds a value of every kind and four threads: Think (no
// arguments), Patrol (sums a list), Visit (looks at another agent) and
// Leave (the agent deletes itself); UnitDelete runs while an agent goes.
inline const char* const kSource =
    "prototype Unit\n"
    "  attr Gold integer\n"
    "  attr Speed float\n"
    "  attr Label string\n"
    "  attr Items list\n"
    "  attr Target agentref\n"
    "  attr Alive boolean\n"
    "  attr Spot coord\n"
    "  attr Think function\n"
    "  attr Patrol function\n"
    "  attr Visit function\n"
    "  attr Leave function\n"
    "end\n"
    "dataset Soldier : Unit\n"
    "  Gold = \"5\"\n"
    "  Speed = \"1.5\"\n"
    "  Label = \"soldier\"\n"
    "  Items = \"1 2 3\"\n"
    "  Alive = \"true\"\n"
    "  Spot = \"12, 34\"\n"
    "  Think = \"Think\"\n"
    "  Patrol = \"Patrol\"\n"
    "  Visit = \"Visit\"\n"
    "  Leave = \"Leave\"\n"
    "end\n"
    "script Think\n"
    "  local n: integer\n"
    "  opAssignEqual n, 3\n"
    "  m = opStar n, 7\n"
    "  call $Print(m)\n"
    "end\n"
    "script Patrol(items: list) : integer\n"
    "  local item: integer\n"
    "  local sum: integer\n"
    "loop:\n"
    "  opForeach item, items\n"
    "  opAdvance done\n"
    "  opPlusEqual sum, item\n"
    "  opRewind loop\n"
    "done:\n"
    "  opReturnValue sum\n"
    "end\n"
    "script Visit(who: agentref)\n"
    "  call $Look(who)\n"
    "end\n"
    "script Leave\n"
    "  call $Quit()\n"
    "end\n"
    "script UnitDelete(id: integer)\n"
    "  call $Print(id)\n"
    "end\n";

// Quit: the calling agent deletes itself, as a unit that dies does.
inline void Quit(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {
  if (const GplAgent* agent = GplInterpreterUtility::GetCallingAgent()) GetGplAI_Imp()->DeleteAgent(agent->GetID());
}

// Look(a): a valid reference must lead to the live agent of its identifier
// in the catalog, never to one that is gone.
inline void Look(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  if (cells.std().size() < 2) return;
  GplType* value = *cells.std()[1];
  if (value == nullptr || value->isA() != AGENTREF) return;
  GplAgentRef& ref = value->asGplAgentRef();
  if (!ref.hasValidAgent()) return;
  GplAgent* agent = ref.GetAgent();
  if (agent == nullptr || agent->GetID() != ref.GetID() || agent->IsDeleted() ||
      GetGplAI_Imp()->LookupAgent(ref.GetID()) != agent)
    __builtin_trap();
  agent->OutputAttributes();
}

// Registers the built-ins, then loads and builds kSource into the engine;
// false when it does not assemble or load.
inline bool Prepare(GplAI::Implementation& engine) {
  GplFunctionSet& functions = *engine.AccessProjectFunctionSet();
  functions.RegisterFunction(ZVString("Quit"), Quit, NULLTYPE, nullptr, nullptr);
  functions.RegisterFunction(ZVString("Look"), Look, NULLTYPE, nullptr, nullptr);
  GplAsmError error;
  std::vector<uint8_t> record = GplAssemble(kSource, "state.gpla", &error);
  if (record.size() < 4) {
    std::fprintf(stderr, "%s\n", error.Format().c_str());
    return false;
  }
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(record.data() + 4, static_cast<int32_t>(record.size() - 4));
  if (!gplfuzz::Load(reader, engine)) return false;
  gplfuzz::Build(engine);
  return !GplAI::GetState(GplAI::AI_BINDING_ERRORS);
}

}  // namespace gplstatefuzz
