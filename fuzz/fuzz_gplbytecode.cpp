// Compiled script files come from the game's data: whatever the bytes, the
// reader must stay inside its block, refuse bad data without stopping, and
// leave the stores as they were unless the file was read whole; the
// tape-machine build must then build or leave out every tape it was given
// without stopping, and everything it built must go again cleanly.
//
// Input: the serial block of a compiled script file (the file without its
// length word). What it accepts is looked up the ways the runtime does and
// built into tape machines, as the engine builds them.
#include <cstddef>
#include <cstdint>

#include "gpl_fuzz_common.h"
#include "gplai_imp.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplparameters.h"
#include "gplsymbols.h"
#include "gpltapemachine.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "zvstring.h"

namespace {

void Look(GplTapeStoreContainer& tapes, GplSymbols& symbols, GplDataInitializationTable& sets) {
  // The lookups the runtime and its debugger make.
  for (int32_t i = 0; i <= tapes.size(); ++i) {
    tapes.GetSourceFileName(i);
    tapes.GetScriptName(i);
  }
  for (auto& tape : tapes) {
    if (tapes.GetScriptIndex(tape.first) < 0) __builtin_trap();
    tapes.GetScriptFirstLine(tape.first);
    tapes.GetScriptLastLine(tape.first);
    tapes.GetSourceFileName(tape.first);
    if (symbols.SymbolExists(tape.first)) symbols.AccessSymbol(tape.first).NumberOfDeclarations();
  }
  for (auto& set : sets) {
    for (const auto& pair : set.second) set.second.Find(pair.first);
    sets.AccessPrototype(set.second.GetPrototypeName());
  }
}

void BuildMachines(GplAI::Implementation& engine) {
  GplFunctionSet& functions = *engine.AccessProjectFunctionSet();
  GplTapeMachineContainer& machines = *engine.AccessGTMContainer();
  gplfuzz::Build(engine);
  if (GplAI::GetState(GplAI::AI_LOADING)) __builtin_trap();
  if (machines.GetPoolUse() > machines.GetPoolSize()) __builtin_trap();
  if (!GplTapeMachineContainer::functionBackpatchList.isEmpty()) __builtin_trap();

  // Every cell of every frame leads to a value or to none.
  for (const auto& entry : machines) {
    const GplTapeMachine& machine = *entry.second;
    for (int32_t i = 0; i < machine.size(); ++i) {
      GTM_Frame& frame = *machine.at(i);
      frame.Format();
      if (const GTMArgumentReference* cells = frame.GetArgumentList()) cells->FormattedValue();
    }
    const GplScript* script = functions.GetScript(entry.first);
    if (script == nullptr) __builtin_trap();
  }
  functions.ClearStoredTapes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gplfuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  gplfuzz::Input input(data, size);
  GplAI::classState = GplAI::AI_ACTIVE;
  GplAI::Implementation& engine = *GetGplAI_Imp();
  GplTapeStoreContainer& tapes = *engine.AccessGTSContainer();
  if (gplfuzz::Load(input.reader, engine)) {
    Look(tapes, *engine.AccessSymbolTable(), *engine.AccessPrototypeInitTable());
    if (!gplfuzz::HasLongExpression(tapes)) BuildMachines(engine);
  } else if (tapes.size() != 0) {
    __builtin_trap();  // a refused file adds nothing
  }
  // Everything goes, the machines' values back into a living cache.
  DeleteGplAI_Imp();
  return 0;
}
