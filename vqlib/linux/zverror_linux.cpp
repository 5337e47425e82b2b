// Interim fatal stop: prints and aborts. The crash report comes with the
// platform layer.
#include "zverror.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void fatal(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::fputs("fatal: ", stderr);
  std::vfprintf(stderr, format, ap);
  std::fputc('\n', stderr);
  va_end(ap);
  std::abort();
}

void debugfail(int line, const char* file) { fatal("debug_chk, line %d, file %s", line, file); }
