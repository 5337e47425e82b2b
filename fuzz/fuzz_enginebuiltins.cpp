// Scripts hand the engine's built-ins whatever values they hold: every
// built-in, called with any cells (types 0 to 8, 0 to 6 arguments) on a
// level with units, must do its work or raise a script error, never reach
// undefined behaviour; the level's ticks then run the orders and threads
// the calls left. Input form: enginebuiltins_fuzz_common.h.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "enginebuiltins_fuzz_common.h"

using namespace builtinsfuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Script errors and debug output go to standard output; libFuzzer reports
  // on standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Reader in{data, size};
  World world;
  const std::vector<ZVString> names = EngineNames();
  if (static_cast<int32_t>(names.size()) != kEngineCount) __builtin_trap();
  RunCalls(in, names, *world.level, world.Agents(), kTexts, kTextCount);
  return 0;
}
