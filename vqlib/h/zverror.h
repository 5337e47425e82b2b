#pragma once
// Error codes, the error log and the fatal stop.

#include <cstdint>

// Never returns: writes the crash report and ends the process.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Target of every failed internal check.
[[noreturn]] void debugfail(int line, const char* file);

#define ZV_CHECK(cond) \
  do {                 \
    if (!(cond)) debugfail(__LINE__, __FILE__); \
  } while (0)
