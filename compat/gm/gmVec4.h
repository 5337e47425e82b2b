#pragma once
// Stand-in for the graphics-math kit's four-component float vector.

#include <cmath>

class obstream;
class ibstream;

class gmVector4 {
 public:
  float v_[4];

  gmVector4() : v_{0.0f, 0.0f, 0.0f, 0.0f} {}
  gmVector4(float x, float y, float z, float w) : v_{x, y, z, w} {}

  float& operator[](int i) { return v_[i]; }
  const float& operator[](int i) const { return v_[i]; }

  gmVector4& assign(float x, float y, float z, float w) {
    v_[0] = x;
    v_[1] = y;
    v_[2] = z;
    v_[3] = w;
    return *this;
  }

  gmVector4& operator+=(const gmVector4& o) {
    for (int i = 0; i < 4; ++i) v_[i] += o.v_[i];
    return *this;
  }
  gmVector4& operator-=(const gmVector4& o) {
    for (int i = 0; i < 4; ++i) v_[i] -= o.v_[i];
    return *this;
  }
  gmVector4& operator*=(float s) {
    for (float& c : v_) c *= s;
    return *this;
  }
  gmVector4& operator/=(float s) { return *this *= 1.0f / s; }

  gmVector4 operator+(const gmVector4& o) const { return gmVector4(*this) += o; }
  gmVector4 operator-(const gmVector4& o) const { return gmVector4(*this) -= o; }
  gmVector4 operator-() const { return gmVector4(-v_[0], -v_[1], -v_[2], -v_[3]); }
  gmVector4 operator*(float s) const { return gmVector4(*this) *= s; }
  gmVector4 operator/(float s) const { return gmVector4(*this) /= s; }
  friend gmVector4 operator*(float s, const gmVector4& v) { return v * s; }

  bool operator==(const gmVector4& o) const {
    return v_[0] == o.v_[0] && v_[1] == o.v_[1] && v_[2] == o.v_[2] && v_[3] == o.v_[3];
  }
  bool operator!=(const gmVector4& o) const { return !(*this == o); }

  float lengthSquared() const {
    return v_[0] * v_[0] + v_[1] * v_[1] + v_[2] * v_[2] + v_[3] * v_[3];
  }
  float length() const { return static_cast<float>(std::sqrt(static_cast<double>(lengthSquared()))); }

  // 16 bytes: x, y, z, w as little-endian float bit patterns, moved in one
  // piece. Serialize answers true when the write left no error; Unserialize
  // leaves the vector alone and answers false when the 16 bytes cannot be
  // read. Defined by the game library beside the binary streams.
  bool Serialize(obstream& out) const;
  bool Unserialize(ibstream& in);
};

inline float dot(const gmVector4& a, const gmVector4& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}
