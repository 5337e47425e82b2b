#pragma once
// NetworkClock: a millisecond clock on ZVMilliTick, counted from a base
// set at construction and by ResetTime. The lock-step messages carry its
// time. The game's logic thread only.

#include <cstdint>

class NetworkClock {
 public:
  NetworkClock();
  void ResetTime();
  // Milliseconds since the base, wrapping modulo 2^32; after the tick
  // counter has wrapped past the base the result is one less than the
  // plain wrapped difference, as the message clock has always counted.
  uint32_t GetTime() const;

 private:
  uint32_t mBase = 0;
};
