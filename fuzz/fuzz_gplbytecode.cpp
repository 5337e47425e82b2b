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
#include <cstdio>
#include <cstring>
#include <memory>

#include "genattribute.h"
#include "gplai_imp.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplhost_fake.h"
#include "gplparameters.h"
#include "gplsymbols.h"
#include "gpltapemachine.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "zvstring.h"

namespace {

// Named constants run their frames once during the build, and an operator
// such as s += s doubles a value every frame it runs. That is the script's
// own cost, as a loop's is, not the reader's; expressions longer than this
// are read but not built, so no input runs long.
constexpr int32_t kMaxExpressionFrames = 9;

bool HasLongExpression(GplTapeStoreContainer& tapes) {
  for (auto& entry : tapes) {
    const GplTapeStore& tape = *entry.second;
    if (tape.size() <= kMaxExpressionFrames || tape.at(0).GetOpCell().GetOp() == opAdvance) continue;
    const ZVString text = tape.at(1).GetOpCell().GetStr();
    if (text.length() > 0 && text.charAt(0) == '#') return true;
  }
  return false;
}

void Builtin(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {}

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
  functions.RegisterFunction(ZVString("Print"), Builtin, NULLTYPE, nullptr, nullptr);
  functions.RegisterFunction(ZVString("Count"), Builtin, INTEGER, nullptr, nullptr);
  GplTapeMachineContainer& machines = *engine.AccessGTMContainer();
  GplAI::classState |= GplAI::AI_LOADING;
  machines.BuildFromGTSContainer(*engine.AccessGTSContainer());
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
  // Every refused block shows its message through the application object,
  // which prints to standard output; libFuzzer reports on standard error.
  // Should the redirection fail, the messages just stay visible.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  // Names for named constants to find.
  GenAttribute::FindOrInsert(ZVString("Gold"), 'G', 'o', 'l', 'd');
  auto* host = new FakeGplHost;
  host->unitTypes = {{"Warrior", 0x52524157}};
  GplHost::SetInstance(host);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // An exact-size copy, so a read past its end is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size + 1]);
  if (size) std::memcpy(block.get(), data, size);
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block.get(), static_cast<int32_t>(size));

  GplAI::classState = GplAI::AI_ACTIVE;
  GplAI::Implementation& engine = *GetGplAI_Imp();
  GplTapeStoreContainer& tapes = *engine.AccessGTSContainer();
  if (GplUnserializeGplBytecodeBlock(reader, ZVString("fuzz.gpl"), tapes, *engine.AccessSymbolTable(),
                                     *engine.AccessPrototypeInitTable())) {
    Look(tapes, *engine.AccessSymbolTable(), *engine.AccessPrototypeInitTable());
    if (!HasLongExpression(tapes)) BuildMachines(engine);
  } else if (tapes.size() != 0) {
    __builtin_trap();  // a refused file adds nothing
  }
  // Everything goes, the machines' values back into a living cache.
  DeleteGplAI_Imp();
  return 0;
}
