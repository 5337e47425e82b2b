#pragma once
// Stand-in for the graphics-math kit's 3x3 float matrix, row-major:
// m[i][j] is row i, column j, and a matrix times a vector treats the vector
// as a column.

#include "gmVec3.h"

class obstream;
class ibstream;

class gmMatrix3 {
 public:
  float m_[3][3];

  // The zero matrix.
  gmMatrix3() : m_{} {}
  gmMatrix3(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
            float a22)
      : m_{{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}} {}

  float* operator[](int i) { return m_[i]; }
  const float* operator[](int i) const { return m_[i]; }

  static gmMatrix3 identity() { return gmMatrix3(1, 0, 0, 0, 1, 0, 0, 0, 1); }

  gmMatrix3& operator+=(const gmMatrix3& o) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m_[i][j] += o.m_[i][j];
    return *this;
  }
  gmMatrix3& operator-=(const gmMatrix3& o) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m_[i][j] -= o.m_[i][j];
    return *this;
  }
  gmMatrix3& operator*=(float s) {
    for (auto& row : m_)
      for (float& c : row) c *= s;
    return *this;
  }

  gmMatrix3 operator+(const gmMatrix3& o) const { return gmMatrix3(*this) += o; }
  gmMatrix3 operator-(const gmMatrix3& o) const { return gmMatrix3(*this) -= o; }
  gmMatrix3 operator*(float s) const { return gmMatrix3(*this) *= s; }
  gmMatrix3 operator*(const gmMatrix3& o) const {
    gmMatrix3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.m_[i][j] = m_[i][0] * o.m_[0][j] + m_[i][1] * o.m_[1][j] + m_[i][2] * o.m_[2][j];
    return r;
  }
  gmMatrix3& operator*=(const gmMatrix3& o) { return *this = *this * o; }
  gmVector3 operator*(const gmVector3& v) const {
    return gmVector3(m_[0][0] * v[0] + m_[0][1] * v[1] + m_[0][2] * v[2],
                     m_[1][0] * v[0] + m_[1][1] * v[1] + m_[1][2] * v[2],
                     m_[2][0] * v[0] + m_[2][1] * v[1] + m_[2][2] * v[2]);
  }

  bool operator==(const gmMatrix3& o) const {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (m_[i][j] != o.m_[i][j]) return false;
    return true;
  }
  bool operator!=(const gmMatrix3& o) const { return !(*this == o); }

  gmMatrix3 transpose() const {
    gmMatrix3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m_[i][j] = m_[j][i];
    return r;
  }
  float determinant() const {
    return m_[0][0] * (m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1]) -
           m_[0][1] * (m_[1][0] * m_[2][2] - m_[1][2] * m_[2][0]) +
           m_[0][2] * (m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0]);
  }
  // A singular matrix has no inverse: the zero matrix is answered.
  gmMatrix3 inverse() const {
    float d = determinant();
    if (d == 0.0f) return gmMatrix3();
    gmMatrix3 r(m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1], m_[0][2] * m_[2][1] - m_[0][1] * m_[2][2],
                m_[0][1] * m_[1][2] - m_[0][2] * m_[1][1], m_[1][2] * m_[2][0] - m_[1][0] * m_[2][2],
                m_[0][0] * m_[2][2] - m_[0][2] * m_[2][0], m_[0][2] * m_[1][0] - m_[0][0] * m_[1][2],
                m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0], m_[0][1] * m_[2][0] - m_[0][0] * m_[2][1],
                m_[0][0] * m_[1][1] - m_[0][1] * m_[1][0]);
    return r *= 1.0f / d;
  }

  // 36 bytes: the nine floats in storage order, which is row order (row 0
  // first), each a little-endian float bit pattern. Both stop at the first
  // float that fails and answer false; Unserialize then leaves the matrix
  // as it was. Defined by the game library beside the binary streams.
  bool Serialize(obstream& out) const;
  bool Unserialize(ibstream& in);
};
