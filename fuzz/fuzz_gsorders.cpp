// The game's unit orders: whatever the bytes, reading a stack of them gives
// a result code, and what was read can be checksummed, dumped and written;
// what was written reads back without fault.
//
// Input: one order stack's stored form (gsorders_fuzz_common.h).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "fuzz_home.h"
#include "gsorders_fuzz_common.h"
#include "zvcrc32.h"

namespace {

std::string WriteStack(GSOrderStack& stack) {
  std::ostringstream bytes;
  {
    obstream out(bytes);  // flushed when it goes
    if (stack.Write(out) != 0) __builtin_trap();
  }
  return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMakeHome("fuzz_gsorders");
  GSFuzzInstallProcessor();
  std::istringstream bytes(std::string(reinterpret_cast<const char*>(data), size));
  ibstream in(bytes);
  GSOrderStack stack(nullptr);
  stack.Read(in);
  ZVCRC32 crc;
  stack.Checksum(&crc);
  static std::ofstream sink("/dev/null");
  stack.DebugOut(sink);
  const std::string written = WriteStack(stack);

  // Written bytes read back without fault; they need not read whole: a
  // header may carry a type number no order is made of, which the stack
  // writes as the entry's type.
  std::istringstream writtenBytes(written);
  ibstream again(writtenBytes);
  GSOrderStack copy(nullptr);
  copy.Read(again);
  return 0;
}
