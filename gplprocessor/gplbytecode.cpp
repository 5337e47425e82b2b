#include "gplbytecode.h"

#include "gplai.h"
#include "gpldatainitializationtable.h"
#include "gplsymbols.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "zvfilesystem.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

// The path as 8-bit text for messages.
ZVString MessageText(const ZVString& path) {
  ZVString text(path);
  text.toUTF8();
  return text;
}

void ReportDamaged(const ZVString& path) {
  GplAI::ModalOutput("Error: the Gpl Bytecode \"%s\" is damaged and was not loaded;\n",
                     MessageText(path)._trueDataPtr());
}

}  // namespace

bool GplUnserializeGplBytecodeBlock(MemSerialBlock& block, const ZVString& path, GplTapeStoreContainer& tapes,
                                    GplSymbols& symbols, GplDataInitializationTable& data) {
  GplTapeStoreContainer newTapes;
  GplSymbols newSymbols;
  GplDataInitializationTable newData;

  block.Open_header(kGplBytecodeVersion);
  int32_t compileErrors = 0;
  block.Process_int(compileErrors);
  if (block.GetError() == 0 && compileErrors != 0)
    GplAI::ModalOutput("Warning: the Gpl Bytecode \"%s\" has compilation errors;", MessageText(path)._trueDataPtr());
  // Each section is checked as soon as it is read, so a damaged section is
  // never followed by reads of what comes after it.
  if (block.GetError() == 0) newTapes.SerUnserialize(block);
  if (block.GetError() == 0) newSymbols.SerUnserialize(block);
  if (block.GetError() == 0) newData.SerUnserialize(block);
  block.Close_header();
  if (block.GetError() != 0) {
    ReportDamaged(path);
    return false;
  }
  tapes.Merge(newTapes);
  symbols.Merge(newSymbols);
  data.Merge(newData);
  return true;
}

void GplSerializeGplBytecodeBlock(MemSerialBlock& block, GplTapeStoreContainer& tapes, GplSymbols& symbols,
                                  GplDataInitializationTable& data) {
  int32_t compileErrors = 0;
  block.Open_header(kGplBytecodeVersion);
  block.Process_int(compileErrors);
  tapes.SerUnserialize(block);
  symbols.SerUnserialize(block);
  data.SerUnserialize(block);
  block.Close_header();
}

bool GplUnserializeGplBytecode(const ZVString& path, GplTapeStoreContainer& tapes, GplSymbols& symbols,
                               GplDataInitializationTable& data) {
  MemSerialBlock block(MemSerialBlock::UNSERIALIZER);
  const int32_t handle = block.ReadFile(path, -1);
  if (handle == -1) return false;  // not there: nothing to report
  if (handle == 0) {
    // Cut short: the serial block has closed the file and kept no block.
    ReportDamaged(path);
    return false;
  }
  ZVFileSystem::Instance()->Close(handle);
  const bool read = GplUnserializeGplBytecodeBlock(block, path, tapes, symbols, data);
  DeallocMPPtr(block.GetMemoryBlock());
  return read;
}
