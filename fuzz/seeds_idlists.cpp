// Writes seeds for fuzz_idlists: four size bytes for the bitmap part, then
// a ZVAttribList and a ZVIDList in their stored form, made by their writers.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvattriblist.h"
#include "zvfourcc.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  for (int n = 0; n < 3; ++n) {
    ZVAttribList attribs;
    ZVIDList ids;
    for (int i = 0; i < n * 3; ++i) {
      attribs.Insert(ZVMakeID('A', 'T', 'R', static_cast<char>('A' + i)), i * 1000 - 5);
      ids.Insert(ZVMakeID('I', 'D', static_cast<char>('0' + n), static_cast<char>('a' + i)));
    }
    std::ostringstream os;
    {
      obstream out(os);
      attribs.Write(out);
      ids.Write(out);
    }
    std::ofstream file(folder + "/lists" + std::to_string(n) + ".bin", std::ios::binary);
    const char head[4] = {static_cast<char>(9 + n * 7), static_cast<char>(4 + n), 3, static_cast<char>(-2)};
    file.write(head, 4);
    file << os.str();
  }
  return 0;
}
