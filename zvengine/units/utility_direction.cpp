// Direction indices and angles: converting, wrapping, adding, subtracting.

#include "utility_direction.h"

#include <cmath>

#include "ge_unit.h"
#include "zverror.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDirsPerRadian = 5.092958178940651;  // 16 / pi
constexpr double kRadiansPerDir = 0.19634954084936207;  // pi / 16
// Beyond this many turns an angle is reduced with fmod before the
// subtraction loop, which then runs at most once; closer in, the loop
// alone gives the results callers have always had.
constexpr double kLoopLimit = 64 * kTwoPi;

// In 64 bits, so neither a difference of two far points nor 100 times a
// component can overflow.
int32_t DirectionOf(int64_t x, int64_t y) {
  if (x == 0) return y < 0 ? 0 : 16;
  if (y == 0) return x < 0 ? 24 : 8;
  const int64_t ax = x < 0 ? -x : x;
  const int64_t ay = y < 0 ? -y : y;
  // Quarter ratios (0 to 4) in whole percent, each truncated.
  const bool wide = ax > ay;
  const int64_t q = wide ? (100 * ay / ax) / 25 : (100 * ax / ay) / 25;
  int64_t dir;
  if (x > 0 && y < 0) dir = wide ? 8 - q : q;
  else if (x > 0) dir = wide ? 8 + q : 16 - q;
  else if (y > 0) dir = wide ? 24 - q : 16 + q;
  else dir = wide ? 24 + q : 32 - q;
  return dir == 32 ? 0 : static_cast<int32_t>(dir);
}

// The same as subtracting (adding) 32 while above 32 (below 0), without
// the loop.
int64_t Justify(int64_t n) {
  if (n > 32) return (n - 1) % 32 + 1;
  if (n < 0) return (n % 32 + 32) % 32;
  return n;
}

}  // namespace

int32_t GetDirectionAngle(ZVPoint v) { return DirectionOf(v.x, v.y); }

int32_t GetDirectionAngleFromUnitToLoc(GenUnit* unit, ZVPoint target) {
  const ZVPoint from = unit->GetPos2D();
  return DirectionOf(int64_t{target.x} - from.x, int64_t{target.y} - from.y);
}

int32_t GetDirectionAngleFromUnitToUnit(GenUnit* from, GenUnit* to) {
  return GetDirectionAngleFromUnitToLoc(from, to->GetPos2D());
}

int32_t JustifyDirection(int32_t dir) { return static_cast<int32_t>(Justify(dir)); }

int32_t AddDirection(int32_t a, int32_t b) { return static_cast<int32_t>(Justify(int64_t{a} + b)); }

int32_t SubtractDirection(int32_t* out, int32_t a, int32_t b) {
  const int64_t d = a > b ? int64_t{a} - b : int64_t{b} - a;
  if (d <= 16) {
    *out = static_cast<int32_t>(d);
    return a > b ? 1 : -1;
  }
  *out = static_cast<int32_t>(32 - d);
  return a > b ? -1 : 1;
}

uint32_t AngleToDir(double angle) {
  if (!std::isfinite(angle)) return 0;
  if (angle < 0) debugfail(__LINE__, "utility_direction");
  double dir = angle * kDirsPerRadian;
  // Past the range of the result the angle is wrapped first.
  if (dir >= 4294967296.0) dir = JustifyAngle(angle) * kDirsPerRadian;
  return static_cast<uint32_t>(dir);
}

double DirToAngle(uint32_t dir) { return dir * kRadiansPerDir; }

// The quotients are single precision, the arctangents and sums double.
double VectorToAngle(const gmVector3& v) {
  const float x = v[0];
  const float y = v[1];
  if (x == 0) return y <= 0 ? 0 : kPi;
  if (y == 0) return x <= 0 ? kThreeHalfPi : kHalfPi;
  if (x > 0 && y < 0) return std::atan(static_cast<double>(-x / y));
  if (x > 0 && y > 0) return kHalfPi + std::atan(static_cast<double>(y / x));
  if (x < 0 && y > 0) return kPi + std::atan(static_cast<double>(-x / y));
  if (x < 0 && y < 0) return kThreeHalfPi + std::atan(static_cast<double>(y / x));
  return 0;  // a component that is not a number
}

gmVector3 AngleToVector(double angle, double length) {
  return gmVector3(static_cast<float>(length * std::sin(angle)), static_cast<float>(-length * std::cos(angle)), 0.0f);
}

double JustifyAngle(double angle) {
  if (!std::isfinite(angle)) return 0;
  if (angle > kLoopLimit || angle < -kLoopLimit) angle = std::fmod(angle, kTwoPi);
  while (angle > kTwoPi) angle -= kTwoPi;
  while (angle < 0) angle += kTwoPi;
  return angle;
}

double AddAngles(double a, double b) { return JustifyAngle(a + b); }

double SubtractAngles(double* out, double a, double b) {
  const double d = std::fabs(a - b);
  if (d <= kPi) {
    *out = d;
    return a <= b ? -1.0 : 1.0;
  }
  *out = kTwoPi - d;
  return a <= b ? 1.0 : -1.0;
}
