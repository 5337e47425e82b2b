// Scripts hand the game's built-ins whatever values they hold: every game
// built-in, called with any cells (types 0 to 8, 0 to 6 arguments; points
// off the map and at the integer extremes included) on a game level with
// players, buildings, heroes and a flag, must do its work or raise a script
// error, never reach undefined behaviour; the level's ticks then run what
// the calls left. Input form: gamebuiltins_fuzz_common.h.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_home.h"
#include "gamebuiltins_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Script errors and debug output go to standard output; libFuzzer reports
  // on standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  FuzzMakeHome("fuzz_gamebuiltins");
  builtinsfuzz::Reader in{data, size};
  gamebuiltinsfuzz::World world;
  if (static_cast<int32_t>(world.names.size()) != gamebuiltinsfuzz::kGameCount) __builtin_trap();
  builtinsfuzz::RunCalls(in, world.names, *world.world.level, world.agents, gamebuiltinsfuzz::kTexts,
                         gamebuiltinsfuzz::kTextCount);
  return 0;
}
