#pragma once
// Reproducible pseudo-random numbers. The lock-step game logic and the map
// generator keep their own GLRandom instances so that every machine draws the
// same sequence; GLRnd() is the process-wide one, seeded from the clock and
// used only where results may differ between runs (sound and texture
// variations). Nothing here is synchronised: game thread only.

#include <cstdint>

// Two words, seed then state. No constructor: call Seed before drawing.
struct GLRandom {
  uint32_t mSeed;   // the value last given to Seed
  uint32_t mState;  // the running value

  // 0 takes a seed from the time of day.
  void Seed(uint32_t seed);
  // A value in 0..n-1 (the sign bit of n is ignored); 0 when that bound is 1
  // or less. Always advances the state.
  int32_t RandomN(int32_t n);
  // A value in 0..n inclusive; for n = 0xFFFFFFFF the whole new state.
  uint32_t RandomKnuthN(uint32_t n);
};

// The process-wide generator; the first call seeds it from the clock.
GLRandom& GLRnd();

// A seed from the time of day: seconds * 1000 + microseconds / 1000, wrapping.
int32_t _RSeed();

// The simple global sequence: RInit seeds it from the clock, RandomN answers
// a value in 0..n-1 (0 without advancing when n is 1 or less).
void RInit();
int32_t RandomN(int32_t n);
