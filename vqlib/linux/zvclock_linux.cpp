// The millisecond clock over SDL's tick count, and the wall clock.
#include "zvclock.h"

#include <SDL.h>

#include <ctime>

namespace {
bool sFakeTicks = false;
uint32_t sTicks = 0;
bool sFakeNow = false;
int64_t sNow = 0;
uint32_t sClockStart = 0;
}  // namespace

uint32_t ZVMilliTick() { return sFakeTicks ? sTicks : SDL_GetTicks(); }
void ZVMilliTick_SetResolution(int32_t) {}
void ZVMilliTick_ReleaseResolution(int32_t) {}

void InitGLClock() { sClockStart = ZVMilliTick(); }
void ShutdownGLClock() {}
uint32_t CFineTime() { return ZVMilliTick() - sClockStart; }

int64_t ZVTime_Now() { return sFakeNow ? sNow : static_cast<int64_t>(std::time(nullptr)); }

void ZVMilliTick_SetTestTime(uint32_t ms) {
  sFakeTicks = true;
  sTicks = ms;
}

void ZVMilliTick_AdvanceTestTime(uint32_t ms) { sTicks += ms; }
void ZVMilliTick_UseRealTime() { sFakeTicks = false; }
bool ZVMilliTick_IsTestTime() { return sFakeTicks; }

void ZVTime_SetTestNow(int64_t secondsSinceEpoch) {
  sFakeNow = true;
  sNow = secondsSinceEpoch;
}

void ZVTime_UseRealTime() { sFakeNow = false; }
