#pragma once
// GE_Timer: the game clock every level keeps. It counts clock values (in
// the caller's unit) since a base, plus time banked by pauses:
// current = value - base + banked. To stop time, Pause at the stop and
// Reset at the restart; the interval between is not counted. Arithmetic is
// modulo 2^32, so a clock that wraps still gives the elapsed time.

#include <cstdint>

class GE_Timer {
 public:
  GE_Timer() = default;
  explicit GE_Timer(uint32_t value) : mBase(value) {}

  void Update(uint32_t value) { mCurrent = value - mBase + mBanked; }
  void Pause(uint32_t value) {
    mBanked += value - mBase;
    mBase = value;
  }
  void Reset(uint32_t value) { mBase = value; }
  uint32_t GetTime() const { return mCurrent; }

 private:
  uint32_t mCurrent = 0;
  uint32_t mBase = 0;
  uint32_t mBanked = 0;
};
