#pragma once
// Loads script source into the script engine the way a compiled script file
// is loaded: assembled with gplasm, its bytecode block read into the
// engine's tapes, symbols and data sets, the runtime code built. For the
// benchmarks and fuzz targets, which run without a test framework.

#include <cstdint>
#include <string>
#include <vector>

#include "gplai.h"
#include "gplai_imp.h"
#include "gplasm.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplsymbols.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"

// An assembled record (GplAssemble); false when its block does not read.
inline bool GplLoadAssembled(const std::vector<uint8_t>& record, const char* name) {
  GplAI::Implementation& engine = *GetGplAI_Imp();
  if (record.size() < 4) return false;
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  std::vector<uint8_t> block(record.begin() + 4, record.end());
  reader.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
  if (!GplUnserializeGplBytecodeBlock(reader, ZVString(name), *engine.AccessGTSContainer(), *engine.AccessSymbolTable(),
                                      *engine.AccessPrototypeInitTable()))
    return false;
  GplAI::classState |= GplAI::AI_LOADING;
  engine.AccessGTMContainer()->BuildFromGTSContainer(*engine.AccessGTSContainer());
  GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
  return true;
}
