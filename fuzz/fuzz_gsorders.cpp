// The game's unit orders: whatever the bytes, reading a stack of them gives
// a result code, and what was read can be checksummed, dumped and written;
// the written bytes read back whole, and settle after one more pass.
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

// The stack read from bytes (it must read without error, with count
// orders), written again.
std::string ReadBack(const std::string& bytes, int32_t count) {
  std::istringstream data(bytes);
  ibstream in(data);
  GSOrderStack copy(nullptr);
  if (copy.Read(in) != 0 || copy.Count() != count) __builtin_trap();
  return WriteStack(copy);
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

  // What was written reads back whole; a field the readers normalise may
  // change the bytes once, after that they stay.
  const std::string again = ReadBack(written, stack.Count());
  if (ReadBack(again, stack.Count()) != again) __builtin_trap();
  return 0;
}
