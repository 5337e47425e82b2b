// Random generators. The arithmetic is fixed to 32-bit unsigned words so
// every host produces the same sequences as the original one.

#include "glrandom.h"

#include <sys/time.h>

namespace {

bool sgbGLRndSeeded = false;
GLRandom sgGLRnd;
uint32_t sgRandomState = 0;  // the simple sequence

}  // namespace

void GLRandom::Seed(uint32_t seed) {
  if (seed == 0) seed = static_cast<uint32_t>(_RSeed());
  mSeed = seed;
  mState = seed;
}

int32_t GLRandom::RandomN(int32_t n) {
  uint32_t t = (mState + 1013904223u) * 1664525u;
  // The fold-in uses an arithmetic shift of the word taken as signed.
  t += static_cast<uint32_t>(static_cast<int32_t>(t) >> 16);
  t = (t ^ 0x6D25u) & 0x7FFFFFFFu;
  mState = t;
  uint32_t bound = static_cast<uint32_t>(n) & 0x7FFFFFFFu;
  return bound > 1 ? static_cast<int32_t>(t % bound) : 0;
}

uint32_t GLRandom::RandomKnuthN(uint32_t n) {
  mState = mState * 1664525u + 1013904223u;
  uint32_t range = n + 1;
  return range == 0 ? mState : mState % range;
}

GLRandom& GLRnd() {
  if (!sgbGLRndSeeded) {
    sgGLRnd.Seed(0);
    sgbGLRndSeeded = true;
  }
  return sgGLRnd;
}

int32_t _RSeed() {
  timeval now{};
  gettimeofday(&now, nullptr);
  uint32_t seed = static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec / 1000);
  return static_cast<int32_t>(seed);
}

void RInit() { sgRandomState = static_cast<uint32_t>(_RSeed()); }

int32_t RandomN(int32_t n) {
  if (n <= 1) return 0;
  // Bucket size 2^30 / n rounded up; computed wide so large bounds cannot
  // overflow (n is expected to be at most 2^30).
  uint32_t bucket = static_cast<uint32_t>((int64_t{n} + 0x3FFFFFFF) / n);
  sgRandomState = sgRandomState * 27941u + 1u;
  return static_cast<int32_t>((sgRandomState & 0x3FFFFFFFu) / bucket);
}
