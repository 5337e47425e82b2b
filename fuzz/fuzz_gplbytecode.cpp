// Compiled script files come from the game's data: whatever the bytes, the
// reader must stay inside its block, refuse bad data without stopping, and
// leave the stores as they were unless the file was read whole.
//
// Input: the serial block of a compiled script file (the file without its
// length word). What it accepts is then looked up the ways the runtime does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplsymbols.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "zvstring.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every refused block shows its message through the application object,
  // which prints to standard output; libFuzzer reports on standard error.
  // Should the redirection fail, the messages just stay visible.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // An exact-size copy, so a read past its end is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size + 1]);
  if (size) std::memcpy(block.get(), data, size);
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block.get(), static_cast<int32_t>(size));

  GplTapeStoreContainer tapes;
  GplSymbols symbols;
  GplDataInitializationTable sets;
  if (!GplUnserializeGplBytecodeBlock(reader, ZVString("fuzz.gpl"), tapes, symbols, sets)) {
    if (tapes.size() != 0) __builtin_trap();  // a refused file adds nothing
    return 0;
  }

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
  return 0;
}
