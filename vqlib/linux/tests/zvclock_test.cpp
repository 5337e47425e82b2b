#include "zvclock.h"

#include <gtest/gtest.h>

namespace {

// The sleep of a paced loop after a pass: until the next pass is due or the
// loop's budget is used, whichever is first; never a sleep past either.
TEST(ZVPaceTest, WaitsForTheNextPassOrTheBudgetWhicheverIsFirst) {
  struct Case {
    uint32_t used, budget, passUsed, passEvery, wait;
  } cases[] = {
      {1, 50, 1, 10, 9},     // a quick pass early in the frame: the next pass is due first
      {45, 50, 1, 10, 5},    // near the frame's end: only until the end
      {49, 50, 0, 10, 1},    //
      {50, 50, 0, 10, 0},    // the frame is over
      {70, 50, 0, 10, 0},    // a frame that overran sleeps not at all
      {20, 50, 10, 10, 0},   // a pass as long as the interval: the next one at once
      {20, 50, 25, 10, 0},   // a slow pass neither
      {0, 0, 0, 10, 0},      // no budget
      {3, 10, 3, 10, 7},     // a loop whose budget is one interval
      {0, 0xFFFFFFFFu, 0, 10, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZVPaceWait(c.used, c.budget, c.passUsed, c.passEvery), c.wait)
        << c.used << " of " << c.budget << ", pass " << c.passUsed << " of " << c.passEvery;
}

// Held by a test, the clock is moved on by the sleep, so a paced loop
// under test reaches its deadline without waiting; free, it sleeps.
TEST(ZVPaceTest, SleepMovesAHeldClockAndSleepsOtherwise) {
  ZVMilliTick_SetTestTime(1000);
  ZVPaceSleep(7);
  EXPECT_EQ(ZVMilliTick(), 1007u);
  ZVPaceSleep(0);
  EXPECT_EQ(ZVMilliTick(), 1007u);
  ZVMilliTick_UseRealTime();

  const uint32_t before = ZVMilliTick();
  ZVPaceSleep(20);
  EXPECT_GE(ZVMilliTick() - before, 20u);
}

}  // namespace
