// Fixed-point arithmetic and conversions.

#include "zvfixedlp.h"

#include <climits>
#include <cstring>

#include "zverror.h"
#include "zvstring.h"

namespace {

int32_t Wrap(int64_t x) { return static_cast<int32_t>(static_cast<uint64_t>(x)); }

// Quotient of two 64-bit values truncated toward zero, saturated to 32 bits.
// A zero divisor answers the saturated value of the dividend's sign: the
// game keeps running where a trap would end it.
int32_t SaturatedDiv(int64_t num, int32_t den) {
  if (den == 0) {
    if (num > 0) return INT32_MAX;
    if (num < 0) return INT32_MIN;
    return 0;
  }
  int64_t q = num / den;  // |num| < 2^48, so this cannot overflow
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(q);
}

int32_t FloatToFixedShift(uint32_t x, uint32_t smallExponent, uint32_t pivot) {
  uint32_t e = (x >> 23) & 0xFF;
  uint32_t mant = x & 0x7FFFFF;
  if (e < smallExponent) return 0;           // below the resolution
  if (e == 0xFF && mant != 0) return 0;      // not a number
  uint32_t m = mant | 0x800000;
  uint32_t r;
  if (e < pivot) {
    uint32_t shift = pivot - e;
    r = shift >= 32 ? 0 : m >> shift;
  } else {
    uint32_t shift = (e - pivot) % 64;
    r = shift >= 32 ? 0 : m << shift;
  }
  if (x & 0x80000000u) r = 0u - r;
  return static_cast<int32_t>(r);
}

}  // namespace

int32_t FixedMul(int32_t a, int32_t b) { return Wrap((static_cast<int64_t>(a) * b) >> 16); }

int32_t FixedDiv(int32_t a, int32_t b) { return SaturatedDiv(static_cast<int64_t>(a) * 65536, b); }

int32_t FixedLPDiv(int32_t a, int32_t b) { return SaturatedDiv(static_cast<int64_t>(a) * 1024, b); }

int32_t FixedSqrt(uint32_t value, int32_t f) {
  int32_t rounds = (f >> 1) + 16;
  uint64_t root = 0;
  uint64_t rem = 0;
  uint32_t bits = value;
  for (int32_t i = 0; i < rounds; ++i) {
    // Bring down the next two bits; zeros once the value is used up.
    rem = (rem << 2) | (bits >> 30);
    bits <<= 2;
    root <<= 1;
    uint64_t trial = (root << 1) | 1;
    if (rem >= trial) {
      rem -= trial;
      root |= 1;
    }
  }
  return static_cast<int32_t>(static_cast<uint32_t>(root));
}

int32_t IEEE854_Float2Fixed(floatint x) {
  // 2^-16 has the exponent 127 - 16 = 111; the value's units sit at 134.
  return FloatToFixedShift(x.bits, 111, 134);
}

int32_t IEEE854_Float2FixedLP(floatint x) {
  // 2^-10 has the exponent 117; the units sit at 140.
  return FloatToFixedShift(x.bits, 117, 140);
}

float IEEE854_FloatFloor(floatint x) {
  int32_t e = static_cast<int32_t>((x.bits >> 23) & 0xFF) - 127;
  if (e < 0) return 0.0f;
  if (e > 22) return std::bit_cast<float>(x.bits);
  uint32_t mask = static_cast<uint32_t>(static_cast<int32_t>(0xFF800000u) >> e);
  return std::bit_cast<float>(x.bits & mask);
}

int32_t IEEE854_FloatToIntRough(floatint x) {
  float f = std::bit_cast<float>(x.bits);
  if (x.bits & 0x80000000u) {
    volatile float s = f - 8388608.0f;
    uint32_t low = std::bit_cast<uint32_t>(static_cast<float>(s)) & 0x3FFFFF;
    return -static_cast<int32_t>(low);
  }
  volatile float s = f + 8388608.0f;
  return static_cast<int32_t>(std::bit_cast<uint32_t>(static_cast<float>(s)) & 0x3FFFFF);
}

zvFixedLP zvFixedLP::operator/(zvFixedLP o) const {
  if (o.v == 0) debugfail(__LINE__, "vqlib/h/zvfixedlp");
  return FromRaw(FixedLPDiv(v, o.v));
}

namespace {

// Shared by both text forms: Shift is 16 for zvFixed, 10 for zvFixedLP.
template <int32_t (*Mul)(int32_t, int32_t), int32_t (*Div)(int32_t, int32_t), int Shift>
int32_t ParseFixed(const ZVString& s, bool* ok, const char* message) {
  auto fail = [&]() {
    WriteErrLog("%s", message);
    if (ok) *ok = false;
    return 0;
  };
  const uint32_t ten = 10u << Shift;
  int32_t len = s.length();
  int32_t j = 0;
  bool negative = false;
  if (len > 0 && s.charAt(0) == '+') {
    j = 1;
  } else if (len > 0 && s.charAt(0) == '-') {
    j = 1;
    negative = true;
  }
  uint32_t i = 0;
  bool point = false;
  for (; j < len; ++j) {
    ZVChar c = s.charAt(j);
    if (c == '.') {
      point = true;
      break;
    }
    if (c < '0' || c > '9') return fail();
    i = static_cast<uint32_t>(Mul(static_cast<int32_t>(i), static_cast<int32_t>(ten))) +
        (static_cast<uint32_t>(c - '0') << Shift);
  }
  uint32_t r = 0;
  if (point) {
    // Digits after the point, last one first, each step dividing by ten.
    for (int32_t k = len - 1; k > j; --k) {
      ZVChar c = s.charAt(k);
      if (c < '0' || c > '9') return fail();
      r = static_cast<uint32_t>(Div(static_cast<int32_t>(r + (static_cast<uint32_t>(c - '0') << Shift)),
                                    static_cast<int32_t>(ten)));
    }
  }
  uint32_t result = i + r;
  if (negative) result = 0u - result;
  if (ok) *ok = true;
  return static_cast<int32_t>(result);
}

}  // namespace

int32_t Str2Fixed(const ZVString& s, bool* ok) {
  return ParseFixed<FixedMul, FixedDiv, 16>(s, ok, "Illegal Character in Str2Fixed\r\n");
}

int32_t Str2FixedLP(const ZVString& s, bool* ok) {
  return ParseFixed<FixedLPMul, FixedLPDiv, 10>(s, ok, "Illegal Character in Str2FixedLP\r\n");
}
