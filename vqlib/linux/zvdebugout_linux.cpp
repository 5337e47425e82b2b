#include "zvdebugout.h"

#include <cstdio>

void GLSendStrToDebugOut(const char* text) {
  if (!text) return;
  std::fputs(text, stdout);
  // Listings are read while the game runs; a buffered tail would be lost in
  // a crash.
  std::fflush(stdout);
}
