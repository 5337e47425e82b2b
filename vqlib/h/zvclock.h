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

// ---- Paced loops ----
// A loop that serves the interface until a deadline (the end of a game
// frame, a menu's next pass) sleeps between its passes instead of spinning.

// The interval of a paced loop's passes: 100 a second keep the pointer and
// the drawing smooth at a small share of a core.
constexpr uint32_t kZVPaceEveryMs = 10;

// How long to sleep after a pass: until the next pass is due (`passEvery`
// after the pass began, `passUsed` ago) or until the loop's `budget` is
// used (`used` so far), whichever comes first; 0 when either is here.
uint32_t ZVPaceWait(uint32_t used, uint32_t budget, uint32_t passUsed, uint32_t passEvery);
// Sleeps that long. While a test holds the clock, moves it on instead, so
// the loop comes to its deadline at once.
void ZVPaceSleep(uint32_t ms);

// ---- Test seams ----
void ZVMilliTick_SetTestTime(uint32_t ms);
void ZVMilliTick_AdvanceTestTime(uint32_t ms);
void ZVMilliTick_UseRealTime();
// Whether the millisecond clock is held by a test (waiting would not move it).
bool ZVMilliTick_IsTestTime();
// Every ZVPaceSleep on the held clock wakes this many ms late, as sleeps
// do on a busy machine (0 to stop).
void ZVPaceSleep_SetTestLateness(uint32_t ms);
void ZVTime_SetTestNow(int64_t secondsSinceEpoch);
void ZVTime_UseRealTime();
