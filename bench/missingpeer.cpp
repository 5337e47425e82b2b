// Stands in for a benchmark program whose peer library was not found when
// the project was configured: running it fails with the reason, so a
// missing peer never passes for a run with fewer rows.
#include <cstdio>

int main(int, char** argv) {
  std::fprintf(stderr, "%s: built without its peer, %s: no rows to report\n", argv[0], WKP_MISSING_PEER);
  return 1;
}
