// kitc <kit folder> <output folder> [<kit file>]: compiles the data kit
// (the kit file, kit.txt by default, in the kit folder). Faults are
// printed "<file>:<line>: <what>" and end the run with status 1, leaving
// the output folder as it was.

#include <csignal>
#include <cstdio>

#include "kitdriver.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: kitc <kit folder> <output folder> [<kit file>]\n");
    return 2;
  }
  // A file-size limit must fail the write, not end the process half way.
  std::signal(SIGXFSZ, SIG_IGN);
  KitHeadless();
  KitDiag diag;
  if (!KitBuild(argv[1], argv[2], diag, argc == 4 ? argv[3] : "kit.txt")) {
    std::fprintf(stderr, "%s\n", diag.Text().c_str());
    return 1;
  }
  return 0;
}
