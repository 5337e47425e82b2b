#pragma once
// Stand-in for the graphics-math kit's three-component float vector. The
// little-endian stored form (Serialize/Unserialize) is the game library's
// addition and is defined there, beside the binary streams.

#include <cmath>

class obstream;
class ibstream;

class gmVector3 {
 public:
  float v_[3];

  gmVector3() : v_{0.0f, 0.0f, 0.0f} {}
  gmVector3(float x, float y, float z) : v_{x, y, z} {}

  float& operator[](int i) { return v_[i]; }
  const float& operator[](int i) const { return v_[i]; }

  gmVector3& assign(float x, float y, float z) {
    v_[0] = x;
    v_[1] = y;
    v_[2] = z;
    return *this;
  }

  gmVector3& operator+=(const gmVector3& o) {
    for (int i = 0; i < 3; ++i) v_[i] += o.v_[i];
    return *this;
  }
  gmVector3& operator-=(const gmVector3& o) {
    for (int i = 0; i < 3; ++i) v_[i] -= o.v_[i];
    return *this;
  }
  gmVector3& operator*=(float s) {
    for (float& c : v_) c *= s;
    return *this;
  }
  gmVector3& operator/=(float s) { return *this *= 1.0f / s; }

  gmVector3 operator+(const gmVector3& o) const { return gmVector3(*this) += o; }
  gmVector3 operator-(const gmVector3& o) const { return gmVector3(*this) -= o; }
  gmVector3 operator-() const { return gmVector3(-v_[0], -v_[1], -v_[2]); }
  gmVector3 operator*(float s) const { return gmVector3(*this) *= s; }
  gmVector3 operator/(float s) const { return gmVector3(*this) /= s; }
  friend gmVector3 operator*(float s, const gmVector3& v) { return v * s; }

  bool operator==(const gmVector3& o) const {
    return v_[0] == o.v_[0] && v_[1] == o.v_[1] && v_[2] == o.v_[2];
  }
  bool operator!=(const gmVector3& o) const { return !(*this == o); }

  float lengthSquared() const { return v_[0] * v_[0] + v_[1] * v_[1] + v_[2] * v_[2]; }
  float length() const { return static_cast<float>(std::sqrt(static_cast<double>(lengthSquared()))); }
  // A zero vector stays zero.
  gmVector3& normalize() {
    float l = length();
    if (l != 0.0f) *this /= l;
    return *this;
  }

  // 12 bytes: x, y, z as little-endian float bit patterns. Serialize answers
  // true when the write left no error; Unserialize leaves the vector alone
  // and answers false when the read fails.
  bool Serialize(obstream& out) const;
  bool Unserialize(ibstream& in);
};

inline float dot(const gmVector3& a, const gmVector3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline gmVector3 cross(const gmVector3& a, const gmVector3& b) {
  return gmVector3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}
inline float distance(const gmVector3& a, const gmVector3& b) { return (a - b).length(); }
inline float distanceSquared(const gmVector3& a, const gmVector3& b) { return (a - b).lengthSquared(); }
