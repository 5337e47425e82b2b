// Fixed-point arithmetic and conversions.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "zvfixedlp.h"
#include "zvstring.h"

namespace {

// Holds raw words, so the rows compare bit for bit and no conversion back to float can hide a
// difference of one unit.
struct WordCase {
  const char* what;
  int32_t got;
  int32_t want;
};

TEST(ZvFixed, ArithmeticAndConversions) {
  // In 16.16 a product is shifted down by 16, so -1 times 1 stays -1, while division truncates:
  // 65536 * 65536 / 196608 is 21845.33 and gives 21845. Text is cut as well, 0.1 * 65536 = 6553.6
  // becoming 6553. A float that is too large keeps its low 32 bits: 32768 becomes 2^31, read as
  // INT_MIN, and 65536 becomes 2^32, which leaves 0.
  const WordCase cases[] = {
      {"1.5 * 1.5", FixedMul(0x18000, 0x18000), 0x24000},
      {"mul cuts toward minus infinity", FixedMul(-1, 1), -1},
      {"1 / 3", FixedDiv(0x10000, 0x30000), 21845},
      {"-1 / 3 truncates toward zero", FixedDiv(-0x10000, 0x30000), -21845},
      {"sqrt 4", FixedSqrt(0x40000, 16), 0x20000},
      {"sqrt 2 truncated", FixedSqrt(0x20000, 16), 92681},
      {"sqrt 0", FixedSqrt(0, 16), 0},
      {"sqrt 4 in 22.10", FixedSqrt(4 << 10, 10), 2 << 10},
      {"-12.5", Str2Fixed("-12.5"), -819200},
      {"+3", Str2Fixed("+3"), 196608},
      {"0.1", Str2Fixed("0.1"), 6553},
      {"0.5", Str2Fixed("0.5"), 32768},
      {"5.", Str2Fixed("5."), 5 << 16},
      {"empty", Str2Fixed(""), 0},
      {"sign alone", Str2Fixed("-"), 0},
      {"22.10 text", Str2FixedLP("2.5"), 2560},
      {"float 1.5", IEEE854_Float2Fixed(1.5f), 98304},
      {"float -1.5", IEEE854_Float2Fixed(-1.5f), -98304},
      {"float 32768 wraps", IEEE854_Float2Fixed(32768.0f), INT_MIN},
      {"float 65536 is lost", IEEE854_Float2Fixed(65536.0f), 0},
      {"float 1e-6 below resolution", IEEE854_Float2Fixed(1e-6f), 0},
      {"float 2^-16", IEEE854_Float2Fixed(1.0f / 65536.0f), 1},
      {"float to 22.10", IEEE854_Float2FixedLP(1.5f), 1536},
      {"Fixed2Int -0.5", Fixed2Int(-0x8000), -1},
      {"Fixed2Int 1.5", Fixed2Int(0x18000), 1},
      {"round 2.5 to even", IEEE854_FloatToIntRough(2.5f), 2},
      {"round 3.5 to even", IEEE854_FloatToIntRough(3.5f), 4},
      {"round -2.5", IEEE854_FloatToIntRough(-2.5f), -2},
  };
  for (const WordCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ZvFixed, FloorTruncatesTowardZero) {
  const float cases[][2] = {{-1.5f, -1.0f}, {-0.5f, 0.0f}, {2.75f, 2.0f}, {1e9f, 1e9f}, {7.0f, 7.0f}};
  for (const auto& c : cases) EXPECT_EQ(IEEE854_FloatFloor(c[0]), c[1]) << c[0];
  // The table compares with ==, where -0 equals 0, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(IEEE854_FloatFloor(-0.5f)));
}

TEST(ZvFixed, DivisionSaturatesInsteadOfTrapping) {
  // The sign of the dividend picks the limit, and 0 / 0 gives 0. INT_MIN / -1 has a quotient too
  // large for the word and takes the upper limit.
  const WordCase cases[] = {
      {"positive / 0", FixedDiv(5, 0), INT_MAX},
      {"negative / 0", FixedDiv(-5, 0), INT_MIN},
      {"0 / 0", FixedDiv(0, 0), 0},
      {"INT_MIN / -1", FixedDiv(INT_MIN, -1), INT_MAX},
      {"22.10 by 0", FixedLPDiv(-7, 0), INT_MIN},
      {"22.10 INT_MIN / -1", FixedLPDiv(INT_MIN, -1), INT_MAX},
  };
  for (const WordCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ZvFixed, IllegalCharacterGivesZeroAndFlag) {
  for (const char* text : {"1.2.3", "12a", "1.x5", " 1"}) {
    // The flag is set to true before both calls, so reading false proves that the parser wrote it.
    // A leading blank is illegal too.
    bool ok = true;
    EXPECT_EQ(Str2Fixed(text, &ok), 0) << text;
    EXPECT_FALSE(ok) << text;
    ok = true;
    EXPECT_EQ(Str2FixedLP(text, &ok), 0) << text;
    EXPECT_FALSE(ok) << text;
  }
  bool ok = false;
  EXPECT_EQ(Str2Fixed("1.25", &ok), 0x14000);
  EXPECT_TRUE(ok);
}

TEST(ZvFixed, TypesConvertBetweenFormats) {
  zvFixed f;
  f = zvFixed::FromRaw(0x10000);
  zvFixedLP lp;
  // Going from 16 to 10 fraction bits shifts right by 6: 65536 becomes 1024. The shift rounds
  // down, so raw -1 stays -1 and does not turn into 0.
  lp = f;
  EXPECT_EQ(lp.v, 1024);
  lp = zvFixed::FromRaw(-1);
  EXPECT_EQ(lp.v, -1);
  f = zvFixedLP::FromRaw(1024);
  EXPECT_EQ(f.v, 0x10000);
  f = 3;
  EXPECT_EQ((f * zvFixed::FromRaw(0x8000)).v, 0x18000);
  EXPECT_EQ(static_cast<float>(f / zvFixed::FromRaw(0x20000)), 1.5f);
  f = ZVString("-0.25");
  EXPECT_EQ(f.v, -16384);
  f = 1.5;
  EXPECT_EQ(f.v, 98304);
  lp = 1.5f;
  EXPECT_EQ(lp.v, 1536);
}

TEST(ZvFixedDeathTest, LowPrecisionDivisionByZeroStops) {
  zvFixedLP a, zero;
  a = 1;
  zero = 0;
  // The operator stops the program, whereas FixedLPDiv called directly saturates on a zero
  // divisor.
  EXPECT_DEATH({ zvFixedLP r = a / zero; (void)r; }, "debug_chk");
}

}  // namespace
