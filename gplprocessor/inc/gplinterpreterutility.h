#pragma once
// GplInterpreterUtility: the tape interpreter's process-wide state. Here the
// current script line, which errors raised without a line of their own
// record (GplException). Nothing sets it while scripts run, so such errors
// carry line 0.
//
// The game's logic thread only.

#include <cstdint>

class GplInterpreterUtility {
 public:
  static int32_t classLineNumber;  // 0 at start

  static int32_t GetCurrentLineNumber() { return classLineNumber; }
  static void SetCurrentLineNumber(int32_t line) { classLineNumber = line; }
};
