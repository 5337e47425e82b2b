// Script assembly text is outside input (the kit's sources): any text must
// assemble or be refused with a file, a line and a reason, never undefined
// behaviour. What assembles must be a whole file, and when it holds only
// checked forms (no raw tape, symbol or data) the runtime's reader must
// take it.
//
// Input: the top source "s/top.gpla", then, after each zero byte, one more
// file. An include of any name inside the folder reads one of those files,
// picked by the name's bytes, so that nested includes, files read twice and
// cycles all come up. Each input is assembled twice: as the gplasm program
// does (every name passes) and as kitc does (built-in names reserved and
// known).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gplasm.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplsymbols.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "zvstring.h"

namespace {

std::vector<std::string> Split(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  return parts;
}

// A line that begins with a raw form's keyword.
bool HasRawForm(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t i = start;
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    for (const char* word : {"tape", "symbol", "data"}) {
      const std::string w = word;
      if (text.compare(i, w.size(), w) == 0) return true;
    }
    start = end + 1;
  }
  return false;
}

void Assemble(const std::vector<std::string>& parts, bool asKit) {
  GplAssembler assembler;
  if (asKit) {
    const std::vector<std::string> builtins = {"Move", "RandomCoord", "NewThread", "MakeCoord"};
    assembler.SetReservedNames(builtins);
    assembler.SetKnownFunctions(builtins);
  }
  bool raw = HasRawForm(parts[0]);
  assembler.SetIncludeReader([&parts, &raw](const std::string& name, std::string& text) {
    if (parts.size() < 2) return false;
    size_t pick = 0;
    for (unsigned char c : name) pick = pick * 31 + c;
    text = parts[1 + pick % (parts.size() - 1)];
    raw = raw || HasRawForm(text);
    return true;
  });
  if (!assembler.Assemble(parts[0], "s/top.gpla")) {
    const GplAsmError& e = assembler.Error();
    if (e.file.empty() || e.line < 1 || e.message.empty()) __builtin_trap();
    if (!assembler.Record().empty()) __builtin_trap();
    return;
  }
  std::vector<uint8_t> record = assembler.Record();
  if (record.size() < 4) __builtin_trap();
  const uint32_t length = record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24;
  if (length != record.size() - 4) __builtin_trap();
  GplTapeStoreContainer tapes;
  GplSymbols symbols;
  GplDataInitializationTable data;
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(record.data() + 4, static_cast<int32_t>(record.size() - 4));
  const bool read = GplUnserializeGplBytecodeBlock(reader, ZVString("top.gpl"), tapes, symbols, data);
  if (!read && !raw) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::vector<std::string> parts = Split(data, size);
  Assemble(parts, false);
  Assemble(parts, true);
  return 0;
}
