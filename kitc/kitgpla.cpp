// Script assembly (".gpla"): a compiled script file, made by the project's
// script assembler. The names of the engine's and the game's built-ins are
// reserved: a built-in wins over a script of its name, so such a script
// would never run. A refusal keeps the assembler's own line.
//
// The written file is read back with the script runtime's reader into
// fresh stores, and the stores must write the same bytes again.

#include <cstring>
#include <string>
#include <vector>

#include "gplai_imp.h"
#include "gplasm.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplsymbols.h"
#include "gpltapestorecontainer.h"
#include "gs_builtins.h"
#include "kitdriver.h"
#include "memserialblock.h"
#include "projectfunctions.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

// Gathered once, by registering both sets into a function set of our own
// that stands in the runtime's slot only while they register.
const std::vector<std::string>& BuiltinNames() {
  static const std::vector<std::string> names = [] {
    GplFunctionSet*& slot = GetGplAI_Imp()->AccessProjectFunctionSet();
    GplFunctionSet* const runtimeSet = slot;
    GplFunctionSet own;
    slot = &own;
    RegisterEngineFunctions();
    RegisterGSFunctions();
    slot = runtimeSet;
    std::vector<std::string> all;
    for (const auto& entry : own)
      if (!entry.first.isEmpty()) all.emplace_back(entry.first.data());
    return all;
  }();
  return names;
}

bool CompileFile(const KitSource& src, std::string& out, KitDiag& diag) {
  GplAssembler assembler;
  assembler.SetReservedNames(BuiltinNames());
  if (!assembler.Assemble(src.text, src.path)) {
    const GplAsmError& e = assembler.Error();
    diag = {e.file.empty() ? src.path : e.file, e.line, e.message};
    return false;
  }
  const std::vector<uint8_t> record = assembler.Record();
  out.assign(record.begin(), record.end());
  return true;
}

bool VerifyFile(const std::string& path, const std::string& bytes, KitDiag& diag) {
  GplTapeStoreContainer tapes;
  GplSymbols symbols;
  GplDataInitializationTable data;
  if (!GplUnserializeGplBytecode(ZVString(path.c_str()), tapes, symbols, data)) {
    diag.what = "the script reader refuses the written file";
    return false;
  }
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  GplSerializeGplBytecodeBlock(writer, tapes, symbols, data);
  void* block = writer.CommitToMemoryBlock();
  const int32_t size = writer.GetMemoryBlockSize();
  const bool same = block && size >= 0 && bytes.size() == static_cast<size_t>(size) + 4 &&
                    std::memcmp(bytes.data() + 4, block, static_cast<size_t>(size)) == 0;
  if (block) DeallocMPPtr(block);
  if (!same) diag.what = "the script file reads back into stores that write other bytes";
  return same;
}

}  // namespace

extern const KitForm kKitFormGpla = {".gpla", nullptr, nullptr, CompileFile, nullptr, VerifyFile};
