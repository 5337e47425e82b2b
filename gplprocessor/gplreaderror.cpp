/*
 * Reports bad stored data as a log line and a failed block. The public functions differ only in
 * the line's prefix; both count readers share one helper, which receives the matching refusal
 * function as a pointer.
 */
#include "gplreaderror.h"

#include <cstdarg>
#include <cstdio>

#include "gplai.h"
#include "memserialblock.h"

namespace {

void Refuse(MemSerialBlock& block, const char* prefix, const char* format, va_list args) {
  if (block.GetError() != 0) return;
  // vsnprintf cuts a longer message to 511 characters and the terminator.
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  GplAI::ModalOutput("%s: %s\n", prefix, text);
  block.SetError(MemSerialBlock::kErrorFormat);
}

void ProcessCount(MemSerialBlock& block, int32_t& count, const char* what,
                  void (*refuse)(MemSerialBlock&, const char*, ...)) {
  block.Process_int(count);
  // Only a count just read is checked: -1 is refused and becomes 0, while a count being written
  // passes unchanged.
  if (GplReading(block) && count < 0) {
    refuse(block, "%s count %d is below 0", what, count);
    count = 0;
  }
}

}  // namespace

void GplRefuseData(MemSerialBlock& block, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Refuse(block, "Gpl Bytecode", format, args);
  va_end(args);
}

void GplRefuseState(MemSerialBlock& block, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Refuse(block, "Gpl state", format, args);
  va_end(args);
}

void GplProcessCount(MemSerialBlock& block, int32_t& count, const char* what) {
  ProcessCount(block, count, what, GplRefuseData);
}

void GplProcessStateCount(MemSerialBlock& block, int32_t& count, const char* what) {
  ProcessCount(block, count, what, GplRefuseState);
}

bool GplReading(MemSerialBlock& block) { return block.Get_serial_mode() == MemSerialBlock::UNSERIALIZER; }
