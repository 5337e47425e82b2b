// Writes seeds for fuzz_enginebuiltins: for every engine built-in one call
// with the arguments its scripts give it (a live unit's reference, points
// on the map, keywords, numbers), followed by ticks; and one input calling
// them all in turn.
#include <cstdio>
#include <fstream>
#include <string>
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

void Save(const std::string& path, const Writer& w) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  const auto shapes = Shapes();
  Writer all;
  for (int32_t builtin = 0; builtin < kEngineCount; ++builtin) {
    Writer one;
    for (const auto& shape : shapes) one.Call(builtin, shape, 1);
    Save(folder + "/builtin" + std::to_string(builtin) + ".bin", one);
    all.Call(builtin, shapes[static_cast<size_t>(builtin) % shapes.size()], 1);
  }
  Save(folder + "/all.bin", all);
  return 0;
}
