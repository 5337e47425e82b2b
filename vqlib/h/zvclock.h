#pragma once
// The millisecond clock and the wall clock of the platform layer.
//
// Test seam: both clocks can be set by tests so that double clicks, timers
// and dates are reproducible. ZVMilliTick_SetTestTime freezes the
// millisecond clock at a value (move it with ZVMilliTick_AdvanceTestTime);
// ZVTime_SetTestNow fixes the wall clock. ...UseRealTime goes back.

#include <cstdint>

// Milliseconds since SDL started; wraps after 2^32 ms, so callers take
// differences unsigned.
uint32_t ZVMilliTick();
void ZVMilliTick_SetResolution(int32_t ms);
void ZVMilliTick_ReleaseResolution(int32_t ms);

// Records the clock's start; CFineTime gives milliseconds since then.
void InitGLClock();
void ShutdownGLClock();
uint32_t CFineTime();

// Seconds since the epoch, as time() gives them.
int64_t ZVTime_Now();

// ---- Test seams ----
void ZVMilliTick_SetTestTime(uint32_t ms);
void ZVMilliTick_AdvanceTestTime(uint32_t ms);
void ZVMilliTick_UseRealTime();
// Whether the millisecond clock is held by a test (waiting would not move it).
bool ZVMilliTick_IsTestTime();
void ZVTime_SetTestNow(int64_t secondsSinceEpoch);
void ZVTime_UseRealTime();
