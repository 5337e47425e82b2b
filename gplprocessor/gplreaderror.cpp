#include "gplreaderror.h"

#include <cstdarg>
#include <cstdio>

#include "gplai.h"
#include "memserialblock.h"

void GplRefuseData(MemSerialBlock& block, const char* format, ...) {
  if (block.GetError() != 0) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  GplAI::ModalOutput("Gpl Bytecode: %s\n", text);
  block.SetError(MemSerialBlock::kErrorFormat);
}

void GplProcessCount(MemSerialBlock& block, int32_t& count, const char* what) {
  block.Process_int(count);
  if (GplReading(block) && count < 0) {
    GplRefuseData(block, "%s count %d is below 0", what, count);
    count = 0;
  }
}

bool GplReading(MemSerialBlock& block) { return block.Get_serial_mode() == MemSerialBlock::UNSERIALIZER; }
