// The millisecond clock over SDL's tick count, and the wall clock.
#include "zvclock.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>

namespace {
// Ticks and wall time are faked independently. While ticks are fake, only the test functions and
// ZVPaceSleep move them.
bool sFakeTicks = false;
uint32_t sTicks = 0;
bool sFakeNow = false;
int64_t sNow = 0;
uint32_t sClockStart = 0;
uint32_t sTestLateness = 0;
}  // namespace

uint32_t ZVMilliTick() { return sFakeTicks ? sTicks : SDL_GetTicks(); }
void ZVMilliTick_SetResolution(int32_t) {}
void ZVMilliTick_ReleaseResolution(int32_t) {}

void InitGLClock() { sClockStart = ZVMilliTick(); }
void ShutdownGLClock() {}
// Unsigned subtraction stays correct when the tick counter wraps once.
uint32_t CFineTime() { return ZVMilliTick() - sClockStart; }

// Waits for whichever comes first, the end of the budget or the next pass. With 4 of 10 used and 3
// of 5 in the pass, the result is min(6, 2) = 2; an overrun gives 0.
uint32_t ZVPaceWait(uint32_t used, uint32_t budget, uint32_t passUsed, uint32_t passEvery) {
  const uint32_t left = used < budget ? budget - used : 0;
  const uint32_t passLeft = passUsed < passEvery ? passEvery - passUsed : 0;
  return std::min(left, passLeft);
}

void ZVPaceSleep(uint32_t ms) {
  if (ms == 0) return;
  // Test sleeps return at once and advance the fake clock, plus any set lateness.
  if (sFakeTicks)
    sTicks += ms + sTestLateness;
  else
    SDL_Delay(ms);
}

int64_t ZVTime_Now() { return sFakeNow ? sNow : static_cast<int64_t>(std::time(nullptr)); }

void ZVMilliTick_SetTestTime(uint32_t ms) {
  sFakeTicks = true;
  sTicks = ms;
}

void ZVMilliTick_AdvanceTestTime(uint32_t ms) { sTicks += ms; }
void ZVMilliTick_UseRealTime() { sFakeTicks = false; }
bool ZVMilliTick_IsTestTime() { return sFakeTicks; }
void ZVPaceSleep_SetTestLateness(uint32_t ms) { sTestLateness = ms; }

void ZVTime_SetTestNow(int64_t secondsSinceEpoch) {
  sFakeNow = true;
  sNow = secondsSinceEpoch;
}

void ZVTime_UseRealTime() { sFakeNow = false; }
