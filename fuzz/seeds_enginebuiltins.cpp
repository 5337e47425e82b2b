// Writes seeds for fuzz_enginebuiltins: for every engine built-in one call
// with the arguments its scripts give it (a live unit's reference, points
// on the map, keywords, numbers), followed by ticks; and one input calling
// them all in turn.
#include <vector>

#include "enginebuiltins_fuzz_common.h"

namespace {

using namespace builtinsfuzz;
using A = Writer::Arg;

// The usual arguments: a live unit, a point, a keyword, a number, another
// unit. Agent reference a: 0 the peasant, 1 the knight.
std::vector<std::vector<A>> Shapes() {
  return {
      {},
      {{AGENTREF, 0, 0}},
      {{AGENTREF, 0, 0}, {COORD, 400, 400}, {STRING, 0, 0}, {INTEGER, 40, 0}},
      {{AGENTREF, 0, 0}, {AGENTREF, 1, 0}},
      {{INTEGER, 100, 0}},
      {{COORD, 320, 320}, {INTEGER, 64, 0}},
      {{COORD, 0, 0}, {COORD, 3, 4}},
      {{FUNCTION, 1, 0}, {INTEGER, 100, 0}, {INTEGER, 1, 0}, {INTEGER, 2, 0}},
      {{LIST, 2, 5}, {INTEGER, 1, 0}},
      {{AGENTREF, 0, 0}, {STRING, 8, 0}, {INTEGER, 200, 0}, {INTEGER, 3, 0}, {STRING, 6, 0}},
      {{COORD, 32, 32}, {COORD, 96, 96}, {STRING, 4, 0}, {BOOLEAN, 0, 0}},
      {{FLOAT, 2048, 0}},
  };
}

}  // namespace

int main(int argc, char** argv) { return builtinsfuzz::WriteSeeds(argc, argv, kEngineCount, Shapes()); }
