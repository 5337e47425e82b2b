// Writes seeds for fuzz_gmforms: a gmMatrix4, gmMatrix3, gmVector4 and
// gmVector3 in their stored forms, whole and cut short.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gm/gmMat3.h"
#include "gm/gmMat4.h"
#include "gm/gmVec3.h"
#include "gm/gmVec4.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  std::ostringstream os;
  obstream out(os);
  gmMatrix4::bsplineBasis().Serialize(out);
  gmMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9).Serialize(out);
  gmVector4(0.5f, -1, 2, 3).Serialize(out);
  gmVector3(1, -2, 0.5f).Serialize(out);
  const std::string whole = os.str();
  int n = 0;
  for (size_t keep : {whole.size(), size_t{32}, size_t{70}, size_t{110}})
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << whole.substr(0, keep);
  return 0;
}
