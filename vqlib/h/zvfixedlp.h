#pragma once
// Fixed-point numbers of the game world: zvFixed (signed 16.16) and
// zvFixedLP (signed 22.10), each one 32-bit word. Every machine must compute
// the same results (lock-step play and its checksums), so floats are turned
// into fixed point by bit manipulation, never by the FPU's rounding.
// Plain values without constructors of their own; made by assignment.

#include <bit>
#include <compare>
#include <cstdint>

class ZVString;

// A 32-bit IEEE float handed over as its bit pattern.
struct floatint {
  uint32_t bits;
  floatint() = default;
  floatint(float f) : bits(std::bit_cast<uint32_t>(f)) {}
  static floatint FromBits(uint32_t b) {
    floatint x;
    x.bits = b;
    return x;
  }
};

// Arithmetic on raw words. Multiplication cuts toward minus infinity and
// wraps; division truncates toward zero, and a zero divisor or a quotient
// beyond 32 bits saturates (INT32_MAX / INT32_MIN) instead of trapping.
int32_t FixedMul(int32_t a, int32_t b);
int32_t FixedDiv(int32_t a, int32_t b);
// Inline: the script interpreter multiplies integers through it per frame.
inline int32_t FixedLPMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> 10));
}
int32_t FixedLPDiv(int32_t a, int32_t b);
// Integer part, rounded toward minus infinity (-0.5 gives -1).
inline int32_t Fixed2Int(int32_t v) { return v >> 16; }
// Integer square root of value * 2^f, truncated; f = 16 for 16.16 values.
int32_t FixedSqrt(uint32_t value, int32_t f);

// Text to fixed point: optional sign, digits, one point, digits. Any other
// character is logged and gives 0, with *ok false when ok is given.
int32_t Str2Fixed(const ZVString& s, bool* ok = nullptr);
int32_t Str2FixedLP(const ZVString& s, bool* ok = nullptr);

// Float to fixed point by exponent shifting: the fraction is cut toward
// zero, magnitudes too small give 0, too large ones wrap.
int32_t IEEE854_Float2Fixed(floatint x);
int32_t IEEE854_Float2FixedLP(floatint x);
// The float truncated toward zero.
float IEEE854_FloatFloor(floatint x);
// The float rounded to the nearest integer (ties to even); 22 bits kept.
int32_t IEEE854_FloatToIntRough(floatint x);

struct zvFixedLP;

// Signed 16.16 fixed point; v is the raw word (value * 65536).
struct zvFixed {
  int32_t v;

  zvFixed& operator=(int i) {
    v = static_cast<int32_t>(static_cast<uint32_t>(i) << 16);
    return *this;
  }
  zvFixed& operator=(long i) {
    v = static_cast<int32_t>(static_cast<uint32_t>(i) << 16);
    return *this;
  }
  zvFixed& operator=(float f) {
    v = IEEE854_Float2Fixed(f);
    return *this;
  }
  // Through float, so 1.5 and 1.5f give the same word.
  zvFixed& operator=(double d) { return *this = static_cast<float>(d); }
  zvFixed& operator=(const ZVString& s) {
    v = Str2Fixed(s);
    return *this;
  }
  zvFixed& operator=(const zvFixedLP& lp);

  static zvFixed FromRaw(int32_t raw) {
    zvFixed f;
    f.v = raw;
    return f;
  }

  zvFixed operator+(zvFixed o) const {
    return FromRaw(static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(o.v)));
  }
  zvFixed operator-(zvFixed o) const {
    return FromRaw(static_cast<int32_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(o.v)));
  }
  zvFixed operator-() const { return FromRaw(static_cast<int32_t>(0u - static_cast<uint32_t>(v))); }
  zvFixed operator*(zvFixed o) const { return FromRaw(FixedMul(v, o.v)); }
  zvFixed operator/(zvFixed o) const { return FromRaw(FixedDiv(v, o.v)); }
  zvFixed& operator+=(zvFixed o) { return *this = *this + o; }
  zvFixed& operator-=(zvFixed o) { return *this = *this - o; }
  zvFixed& operator*=(zvFixed o) { return *this = *this * o; }
  zvFixed& operator/=(zvFixed o) { return *this = *this / o; }

  bool operator==(const zvFixed&) const = default;
  auto operator<=>(const zvFixed& o) const { return v <=> o.v; }

  explicit operator float() const { return static_cast<float>(v / 65536.0); }
};

// Signed 22.10 fixed point; v is the raw word (value * 1024).
struct zvFixedLP {
  int32_t v;

  zvFixedLP& operator=(int i) {
    v = static_cast<int32_t>(static_cast<uint32_t>(i) << 10);
    return *this;
  }
  zvFixedLP& operator=(float f) {
    v = IEEE854_Float2FixedLP(f);
    return *this;
  }
  zvFixedLP& operator=(double d) { return *this = static_cast<float>(d); }
  zvFixedLP& operator=(const ZVString& s) {
    v = Str2FixedLP(s);
    return *this;
  }
  // The 6 lowest fraction bits are cut toward minus infinity.
  zvFixedLP& operator=(const zvFixed& f) {
    v = f.v >> 6;
    return *this;
  }

  static zvFixedLP FromRaw(int32_t raw) {
    zvFixedLP f;
    f.v = raw;
    return f;
  }

  zvFixedLP operator+(zvFixedLP o) const {
    return FromRaw(static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(o.v)));
  }
  zvFixedLP operator-(zvFixedLP o) const {
    return FromRaw(static_cast<int32_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(o.v)));
  }
  zvFixedLP operator-() const { return FromRaw(static_cast<int32_t>(0u - static_cast<uint32_t>(v))); }
  zvFixedLP operator*(zvFixedLP o) const { return FromRaw(FixedLPMul(v, o.v)); }
  // Dividing by zero is a programming error: fatal stop.
  zvFixedLP operator/(zvFixedLP o) const;
  zvFixedLP& operator+=(zvFixedLP o) { return *this = *this + o; }
  zvFixedLP& operator-=(zvFixedLP o) { return *this = *this - o; }
  zvFixedLP& operator*=(zvFixedLP o) { return *this = *this * o; }
  zvFixedLP& operator/=(zvFixedLP o) { return *this = *this / o; }

  bool operator==(const zvFixedLP&) const = default;
  auto operator<=>(const zvFixedLP& o) const { return v <=> o.v; }

  explicit operator float() const { return static_cast<float>(v / 1024.0); }
};

inline zvFixed& zvFixed::operator=(const zvFixedLP& lp) {
  v = static_cast<int32_t>(static_cast<uint32_t>(lp.v) << 6);
  return *this;
}
