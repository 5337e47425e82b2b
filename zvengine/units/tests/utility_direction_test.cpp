// Direction indices and angles.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "unit_fixture.h"
#include "utility_direction.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

TEST(Direction, OfAVector) {
  // Directions count clockwise in 32nds of a turn from 0 at up (negative y): 8 is right, 16 down,
  // 24 left. The expected values move off the nearest axis by one step for each full 25 percent of
  // the shorter side over the longer: (10, -9) has 90 percent, 90 / 25 = 3, so 8 - 3 = 5. The zero
  // vector counts as down, 16.
  struct Case {
    ZVPoint v;
    int32_t dir;
  } cases[] = {
      {{0, -5}, 0},    {{7, 0}, 8},     {{0, 3}, 16},   {{-2, 0}, 24},  {{0, 0}, 16},
      {{10, -10}, 4},  {{10, -9}, 5},   {{1, -10}, 0},  {{-1, -10}, 0}, {{10, 10}, 12},
      {{-10, 10}, 20}, {{-10, -10}, 28}, {{10, 3}, 9},  {{3, 10}, 15},  {{-10, 3}, 23},
      {{-3, 10}, 17},  {{-10, -3}, 25}, {{-3, -10}, 31}, {{3, -10}, 1},
      {{INT32_MIN, INT32_MAX}, 21},  // no overflow in the ratios: 24 - 99 / 25
  };
  for (const Case& c : cases) EXPECT_EQ(GetDirectionAngle(c.v), c.dir) << c.v.x << "," << c.v.y;
}

// The wrap as a plain loop.
int64_t LoopJustify(int64_t n) {
  while (n > 32) n -= 32;
  while (n < 0) n += 32;
  // Both ends of the range can come out: 64 stops at 32, while -32 stops at 0.
  return n;
}

TEST(Direction, WrapAddSubtract) {
  for (int32_t n = -200; n <= 200; ++n) ASSERT_EQ(JustifyDirection(n), LoopJustify(n)) << n;
  // The last two rows would overflow 32 bits if summed directly, so the expected value is worked
  // out in 64 bits: 2^31 wraps to 32, and -2^31 - 1 wraps to 31.
  struct Add {
    int32_t a, b, sum;
  } adds[] = {
      {30, 2, 32}, {31, 3, 2}, {0, -1, 31}, {0, 0, 0}, {32, 32, 32}, {-32, 0, 0},
      {INT32_MAX, 1, static_cast<int32_t>(LoopJustify(int64_t{INT32_MAX} + 1))},
      {INT32_MIN, -1, static_cast<int32_t>(LoopJustify(int64_t{INT32_MIN} - 1))},
  };
  for (const Add& c : adds) EXPECT_EQ(AddDirection(c.a, c.b), c.sum) << c.a << "+" << c.b;

  struct Sub {
    // The distance is the shorter way round, 0 to 16, and the sense is 1 when that way runs
    // clockwise from b to a: from 30 to 2 is 4 steps through 32. Equal directions give -1, and at
    // exactly half a turn the sign of a - b decides.
    int32_t a, b, distance, sense;
  } subs[] = {
      {2, 30, 4, 1}, {30, 2, 4, -1}, {5, 5, 0, -1}, {20, 4, 16, 1}, {4, 20, 16, -1}, {7, 3, 4, 1}, {3, 7, 4, -1},
  };
  for (const Sub& c : subs) {
    // No case expects -99, so a result left unwritten fails, even where the distance is 0.
    int32_t distance = -99;
    EXPECT_EQ(SubtractDirection(&distance, c.a, c.b), c.sense) << c.a << "-" << c.b;
    EXPECT_EQ(distance, c.distance) << c.a << "-" << c.b;
  }
}

using DirectionUnitTest = UnitLevelTest;

TEST_F(DirectionUnitTest, BetweenUnits) {
  DescBuilder::Unit(ZVMakeID("MAN_"), "Man");
  GenUnit* a = Alloc(ZVMakeID("MAN_"), GEUNIT_KIND_VEHICLE, 0, {100, 100});
  GenUnit* b = Alloc(ZVMakeID("MAN_"), GEUNIT_KIND_VEHICLE, 0, {200, 10});
  // The vector is the target less the unit's position, here (0, -60), which points straight up.
  EXPECT_EQ(GetDirectionAngleFromUnitToLoc(a, {100, 40}), 0);
  EXPECT_EQ(GetDirectionAngleFromUnitToLoc(a, {40, 100}), 24);
  EXPECT_EQ(GetDirectionAngleFromUnitToUnit(a, b), 5);   // (100, -90)
  EXPECT_EQ(GetDirectionAngleFromUnitToUnit(b, a), 21);  // (-100, 90)
}

TEST(Angle, ToAndFromDirections) {
  // One direction spans 2 pi / 32, about 0.196, and the fraction is dropped: 0.19 is 0.97 of a
  // step and gives 0, 0.2 is 1.02 steps and gives 1.
  struct Case {
    double angle;
    uint32_t dir;
  } cases[] = {
      {kTwoPi, 32}, {0.19, 0}, {0.2, 1}, {0, 0}, {kPi, 16}, {4 * kPi, 64},  // no wrap
      {kInf, 0},    {kNaN, 0}, {-kInf, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AngleToDir(c.angle), c.dir) << c.angle;
  // Past the range of the result the angle is wrapped, not converted.
  EXPECT_LE(AngleToDir(1e300), 32u);
  EXPECT_DOUBLE_EQ(DirToAngle(8), kPi / 2);
  EXPECT_DOUBLE_EQ(DirToAngle(32), kTwoPi);
}

TEST(AngleDeathTest, ANegativeAngleHasNoDirection) {
  // Only finite negative angles end the process; negative infinity gives 0 in the test above.
  EXPECT_DEATH(AngleToDir(-0.1), "utility_direction");
}

TEST(Angle, OfAVectorAndBack) {
  struct Case {
    float x, y;
    double angle;
  } cases[] = {
      {0, 0, 0},           {0, -1, 0},           {1, 0, kPi / 2},      {0, 1, kPi},
      {-1, 0, 3 * kPi / 2}, {1, -1, kPi / 4},    {1, 1, 3 * kPi / 4},  {-1, 1, 5 * kPi / 4},
      {-1, -1, 7 * kPi / 4}, {1, -3, std::atan(1.0 / 3)}, {3, 1, kPi / 2 + std::atan(static_cast<double>(1.0f / 3))},
      {std::nanf(""), 1, 0},
  };
  // The z of 7 must not affect the angle. The zero vector gives 0 here, whereas GetDirectionAngle
  // gives 16 for it.
  for (const Case& c : cases)
    EXPECT_NEAR(VectorToAngle(gmVector3(c.x, c.y, 7)), c.angle, 1e-7) << c.x << "," << c.y;
  EXPECT_EQ(AngleToVector(0, 5), gmVector3(0, -5, 0));
  const gmVector3 right = AngleToVector(kPi / 2, 2);
  EXPECT_FLOAT_EQ(right[0], 2);
  // The cosine of a rounded pi / 2 is not exactly 0, hence the tolerance.
  EXPECT_NEAR(right[1], 0, 1e-6);
  EXPECT_EQ(right[2], 0);
}

// The wrap as a plain loop.
double LoopJustify(double x) {
  while (x > kTwoPi) x -= kTwoPi;
  while (x < 0) x += kTwoPi;
  return x;
}

TEST(Angle, WrapAddSubtract) {
  // Within a few dozen turns the results are the loop's, bit for bit.
  for (double x = -60 * kTwoPi; x <= 60 * kTwoPi; x += 0.37)
    ASSERT_EQ(JustifyAngle(x), LoopJustify(x)) << x;
  // Exact turns, which the 0.37 steps can miss: 2 pi stays, 4 pi becomes 2 pi, and -2 pi becomes
  // 0.
  for (double x : {0.0, kTwoPi, 2 * kTwoPi, -kTwoPi, kPi}) EXPECT_EQ(JustifyAngle(x), LoopJustify(x)) << x;
  // Not a number, or too far for the loop: at once.
  EXPECT_EQ(JustifyAngle(kInf), 0);
  EXPECT_EQ(JustifyAngle(-kInf), 0);
  EXPECT_EQ(JustifyAngle(kNaN), 0);
  // The sum of opposite infinities is not a number, so it takes the same path to 0.
  EXPECT_EQ(AddAngles(kInf, -kInf), 0);
  for (double x : {1e300, -1e300, 1e15, -3e9}) {
    const double j = JustifyAngle(x);
    EXPECT_TRUE(j >= 0 && j <= kTwoPi) << x;
    // At 1e300 subtracting 2 pi changes nothing and the loop would never end, so fmod first brings
    // the value within one turn of 0.
    EXPECT_NEAR(j, LoopJustify(std::fmod(x, kTwoPi)), 1e-9) << x;
  }
  EXPECT_DOUBLE_EQ(AddAngles(6, 1), 7 - kTwoPi);
  EXPECT_DOUBLE_EQ(AddAngles(0.5, -1), kTwoPi - 0.5);

  struct Sub {
    double a, b, distance, sense;
  } subs[] = {
      {0.1, 6.2, kTwoPi - 6.1, 1}, {6.2, 0.1, kTwoPi - 6.1, -1}, {1, 1, 0, -1}, {2, 1, 1, 1},
      {1, 2, 1, -1},               {0, kPi, kPi, -1},
  };
  for (const Sub& c : subs) {
    double distance = -99;
    EXPECT_EQ(SubtractAngles(&distance, c.a, c.b), c.sense) << c.a << "-" << c.b;
    EXPECT_NEAR(distance, c.distance, 1e-12) << c.a << "-" << c.b;
  }
}

}  // namespace
