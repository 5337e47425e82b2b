// The message clock: milliseconds since construction or the last reset,
// and its count across a wrap of the millisecond tick.

#include "networkclock.h"

#include <gtest/gtest.h>

#include "zvclock.h"

namespace {

class NetworkClockTest : public testing::Test {
 protected:
  void TearDown() override { ZVMilliTick_UseRealTime(); }
};

TEST_F(NetworkClockTest, CountsFromConstructionAndReset) {
  ZVMilliTick_SetTestTime(5000);
  NetworkClock clock;
  EXPECT_EQ(clock.GetTime(), 0u);
  ZVMilliTick_AdvanceTestTime(1234);
  EXPECT_EQ(clock.GetTime(), 1234u);
  clock.ResetTime();
  EXPECT_EQ(clock.GetTime(), 0u);
  ZVMilliTick_AdvanceTestTime(7);
  EXPECT_EQ(clock.GetTime(), 7u);
  // Two clocks keep their own bases.
  NetworkClock later;
  ZVMilliTick_AdvanceTestTime(3);
  EXPECT_EQ(clock.GetTime(), 10u);
  EXPECT_EQ(later.GetTime(), 3u);
}

TEST_F(NetworkClockTest, AfterTheTickWrapsItCountsOneLess) {
  struct Case {
    uint32_t base;
    uint32_t now;
    uint32_t expected;
  };
  const Case cases[] = {
      {0xFFFFFFF0u, 0xFFFFFFFFu, 0x0Fu},  // just before the wrap
      {0xFFFFFFF0u, 0x00000000u, 0x0Fu},  // plain wrapped difference 0x10, one less
      {0xFFFFFFF0u, 0x00000010u, 0x1Fu},
      {0x00000001u, 0x00000000u, 0xFFFFFFFEu},  // a full turn short
      {0u, 0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    ZVMilliTick_SetTestTime(c.base);
    NetworkClock clock;
    ZVMilliTick_SetTestTime(c.now);
    EXPECT_EQ(clock.GetTime(), c.expected) << std::hex << c.base << " -> " << c.now;
  }
}

}  // namespace
