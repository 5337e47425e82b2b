// Writes seeds for fuzz_gamebuiltins: for every game built-in one call with
// each of the argument shapes its scripts give (a live unit's reference,
// names, keywords, numbers, points on and off the map), followed by ticks;
// and one input calling them all in turn.
#include <cstdint>
#include <vector>

#include "gamebuiltins_fuzz_common.h"

namespace {

using A = builtinsfuzz::Writer::Arg;

// Agent reference a: 0 building 0, 1 hero 0, 2 building 1, 3 hero 1,
// 4 the flag. Strings index gamebuiltins_fuzz_common.h's kTexts.
std::vector<std::vector<A>> Shapes() {
  return {
      {},
      {{AGENTREF, 1, 0}},
      {{AGENTREF, 1, 0}, {STRING, 0, 0}},
      {{AGENTREF, 1, 0}, {STRING, 8, 0}, {INTEGER, 100, 0}, {LIST, 0, 0}, {INTEGER, 0, 0}, {INTEGER, 9, 0}},
      {{AGENTREF, 1, 0}, {STRING, 7, 0}, {INTEGER, -1, 0}, {LIST, 0, 0}, {INTEGER, 6, 0}, {COORD, 320, 320}},
      {{AGENTREF, 1, 0}, {AGENTREF, 3, 0}, {INTEGER, 100, 0}, {INTEGER, 16, 0}},
      {{AGENTREF, 1, 0}, {COORD, 320, 320}, {INTEGER, 64, 0}},
      {{COORD, -1002, 5}, {STRING, 11, 0}},
      {{COORD, 2147483647, -2147483647 - 1}, {INTEGER, 64, 0}},
      {{INTEGER, 0, 0}, {INTEGER, 3, 0}},
      {{INTEGER, 1, 0}, {STRING, 0, 0}, {INTEGER, 500, 0}},
      {{AGENTREF, 0, 0}, {INTEGER, static_cast<int32_t>(ATTRIB_TotalGold), 0}, {INTEGER, 5, 0}},
      {{AGENTREF, 3, 0}, {STRING, 12, 0}, {INTEGER, 3, 0}},
      {{AGENTREF, 5, 0}, {AGENTREF, 6, 0}, {STRING, 6, 1}},
  };
}

}  // namespace

int main(int argc, char** argv) { return builtinsfuzz::WriteSeeds(argc, argv, gamebuiltinsfuzz::kGameCount, Shapes()); }
