#pragma once
// What the fuzz targets of compiled script files share: reading the block
// into the engine's stores and building the tape machines as the engine
// does, beside two built-ins a script may call.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "genattribute.h"
#include "gplhost_fake.h"

#include "gplai_imp.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplsymbols.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "zvstring.h"

namespace gplfuzz {

// Named constants run their frames once during the build, and an operator
// such as s += s doubles a value every frame it runs. That is the script's
// own cost, as a loop's is, not the reader's; expressions longer than this
// are read but not built, so no input runs long.
constexpr int32_t kMaxExpressionFrames = 9;

inline bool HasLongExpression(GplTapeStoreContainer& tapes) {
  for (auto& entry : tapes) {
    const GplTapeStore& tape = *entry.second;
    if (tape.size() <= kMaxExpressionFrames || tape.at(0).GetOpCell().GetOp() == opAdvance) continue;
    const ZVString text = tape.at(1).GetOpCell().GetStr();
    if (text.length() > 0 && text.charAt(0) == '#') return true;
  }
  return false;
}

// Once per fuzz program: every refused block and script error shows its
// message through the application object, which prints to standard output;
// libFuzzer reports on standard error (should the redirection fail, the
// messages just stay visible). Names for named constants to find: an
// attribute and a unit type of a fake host.
inline void Initialize() {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return;
  GenAttribute::FindOrInsert(ZVString("Gold"), 'G', 'o', 'l', 'd');
  auto* host = new FakeGplHost;
  host->unitTypes = {{"Warrior", 0x52524157}};
  GplHost::SetInstance(host);
}

inline void Builtin(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {}

// An exact-size copy of the input, so a read past its end is caught.
struct Input {
  Input(const uint8_t* data, size_t size) : bytes(new uint8_t[size + 1]), reader(MemSerialBlock::UNSERIALIZER) {
    if (size) std::memcpy(bytes.get(), data, size);
    reader.SetMemoryBlock(bytes.get(), static_cast<int32_t>(size));
  }
  std::unique_ptr<uint8_t[]> bytes;
  MemSerialBlock reader;
};

// Reads the block into the engine's stores; true when it was read whole.
inline bool Load(MemSerialBlock& reader, GplAI::Implementation& engine) {
  return GplUnserializeGplBytecodeBlock(reader, ZVString("fuzz.gpl"), *engine.AccessGTSContainer(),
                                        *engine.AccessSymbolTable(), *engine.AccessPrototypeInitTable());
}

// Registers the built-ins Print (no result) and Count (an integer), then
// builds the machines with AI_LOADING set, as the engine builds them.
inline void Build(GplAI::Implementation& engine) {
  GplFunctionSet& functions = *engine.AccessProjectFunctionSet();
  functions.RegisterFunction(ZVString("Print"), Builtin, NULLTYPE, nullptr, nullptr);
  functions.RegisterFunction(ZVString("Count"), Builtin, INTEGER, nullptr, nullptr);
  GplAI::classState |= GplAI::AI_LOADING;
  engine.AccessGTMContainer()->BuildFromGTSContainer(*engine.AccessGTSContainer());
}

}  // namespace gplfuzz
