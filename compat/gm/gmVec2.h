/*
 * A two-float value type whose arithmetic rests on the compound assignments: each binary operator
 * copies its left operand and applies the matching compound form to the copy. Length, normalize
 * and distance all derive from lengthSquared. Indices must be 0 or 1.
 */
#pragma once
// Stand-in for the graphics-math kit's two-component float vector.

#include <cmath>

class gmVector2 {
 public:
  float v_[2];

  gmVector2() : v_{0.0f, 0.0f} {}
  gmVector2(float x, float y) : v_{x, y} {}

  float& operator[](int i) { return v_[i]; }
  const float& operator[](int i) const { return v_[i]; }

  gmVector2& assign(float x, float y) {
    v_[0] = x;
    v_[1] = y;
    return *this;
  }

  gmVector2& operator+=(const gmVector2& o) { v_[0] += o.v_[0]; v_[1] += o.v_[1]; return *this; }
  gmVector2& operator-=(const gmVector2& o) { v_[0] -= o.v_[0]; v_[1] -= o.v_[1]; return *this; }
  gmVector2& operator*=(float s) { v_[0] *= s; v_[1] *= s; return *this; }
  // Multiplies by one reciprocal, so a result can differ in its last bit from dividing each
  // component; a zero s yields infinities or NaNs.
  gmVector2& operator/=(float s) { return *this *= 1.0f / s; }

  gmVector2 operator+(const gmVector2& o) const { return gmVector2(*this) += o; }
  gmVector2 operator-(const gmVector2& o) const { return gmVector2(*this) -= o; }
  gmVector2 operator-() const { return gmVector2(-v_[0], -v_[1]); }
  gmVector2 operator*(float s) const { return gmVector2(*this) *= s; }
  gmVector2 operator/(float s) const { return gmVector2(*this) /= s; }
  friend gmVector2 operator*(float s, const gmVector2& v) { return v * s; }

  // Exact comparison with no tolerance: 0 equals -0, and a NaN component makes a vector unequal
  // even to itself.
  bool operator==(const gmVector2& o) const { return v_[0] == o.v_[0] && v_[1] == o.v_[1]; }
  bool operator!=(const gmVector2& o) const { return !(*this == o); }

  float lengthSquared() const { return v_[0] * v_[0] + v_[1] * v_[1]; }
  float length() const { return static_cast<float>(std::sqrt(static_cast<double>(lengthSquared()))); }
  // A zero vector stays zero.
  gmVector2& normalize() {
    float l = length();
    // (3, 4) has length 5 and becomes about (0.6, 0.8).
    if (l != 0.0f) *this /= l;
    return *this;
  }
};

inline float dot(const gmVector2& a, const gmVector2& b) { return a[0] * b[0] + a[1] * b[1]; }
inline float distance(const gmVector2& a, const gmVector2& b) { return (a - b).length(); }
