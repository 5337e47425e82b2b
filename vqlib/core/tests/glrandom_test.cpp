#include "glrandom.h"

#include <gtest/gtest.h>

// These sequences keep lock-step games identical on every machine: a change
// here desynchronises games, so the expected values are fixed numbers.
TEST(GLRandom, RandomNGoldenSequence) {
  GLRandom rnd;
  rnd.Seed(12345);
  EXPECT_EQ(rnd.mSeed, 12345u);
  const struct {
    int32_t answer;
    uint32_t state;
  } expected[] = {{74, 1403739974u}, {4, 1616952804u}, {15, 112710715u}};
  for (const auto& e : expected) {
    EXPECT_EQ(rnd.RandomN(100), e.answer);
    EXPECT_EQ(rnd.mState, e.state);
  }
  EXPECT_EQ(rnd.mSeed, 12345u);
}

TEST(GLRandom, RandomKnuthNGolden) {
  GLRandom rnd;
  rnd.Seed(12345);
  EXPECT_EQ(rnd.RandomKnuthN(99), 68u);
  EXPECT_EQ(rnd.mState, 87628868u);

  rnd.Seed(12345);
  EXPECT_EQ(rnd.RandomKnuthN(0xFFFFFFFFu), 87628868u);  // the whole state
  rnd.Seed(12345);
  EXPECT_EQ(rnd.RandomKnuthN(0), 0u);
  EXPECT_EQ(rnd.mState, 87628868u);
}

// Degenerate and negative bounds: the state always advances as for any draw,
// and a negative bound loses only its sign bit.
TEST(GLRandom, RandomNBounds) {
  const struct {
    int32_t n;
    int32_t same;
  } cases[] = {{1, 1}, {0, 1}, {-100, 0x7FFFFF9C}, {INT32_MIN, 0}, {INT32_MIN + 1, 1}};
  for (const auto& c : cases) {
    GLRandom a, b;
    a.Seed(12345);
    b.Seed(12345);
    for (int i = 0; i < 20; ++i) {
      int32_t got = a.RandomN(c.n);
      ASSERT_EQ(got, b.RandomN(c.same)) << "n=" << c.n;
      ASSERT_GE(got, 0);
      ASSERT_EQ(a.mState, b.mState);
    }
  }
  GLRandom rnd;
  rnd.Seed(12345);
  EXPECT_EQ(rnd.RandomN(1), 0);
  EXPECT_EQ(rnd.mState, 1403739974u);
}

TEST(GLRandom, SeedZeroTakesTheClockAndGLRndSeedsOnce) {
  GLRandom rnd;
  rnd.Seed(0);
  EXPECT_EQ(rnd.mSeed, rnd.mState);

  GLRandom& shared = GLRnd();
  EXPECT_EQ(&shared, &GLRnd());
  shared.Seed(777);
  GLRnd();
  EXPECT_EQ(GLRnd().mSeed, 777u);
}

TEST(SimpleRandom, AnswersStayBelowTheBound) {
  RInit();
  for (int32_t n : {2, 3, 100, 1 << 30, INT32_MAX}) {
    for (int i = 0; i < 200; ++i) {
      int32_t v = RandomN(n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
    }
  }
  for (int32_t n : {1, 0, -5, INT32_MIN}) EXPECT_EQ(RandomN(n), 0);
}
