#pragma once
// Stand-in for the graphics-math kit's 4x4 float matrix, row-major like
// gmMatrix3, with the standard cubic spline basis matrices.

#include "gmVec3.h"
#include "gmVec4.h"

class obstream;
class ibstream;

class gmMatrix4 {
 public:
  float m_[4][4];

  // The zero matrix.
  gmMatrix4() : m_{} {}
  gmMatrix4(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
            float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33)
      : m_{{a00, a01, a02, a03}, {a10, a11, a12, a13}, {a20, a21, a22, a23}, {a30, a31, a32, a33}} {}

  float* operator[](int i) { return m_[i]; }
  const float* operator[](int i) const { return m_[i]; }

  // Row i (0 to 3); any other index answers (0, 0, 0, 0).
  gmVector4 GetRow(int i) const {
    if (i < 0 || i > 3) return gmVector4();
    return gmVector4(m_[i][0], m_[i][1], m_[i][2], m_[i][3]);
  }
  // Sets row i (0 to 3); any other index changes nothing.
  void SetRow(int i, const gmVector4& v) {
    if (i < 0 || i > 3) return;
    for (int j = 0; j < 4; ++j) m_[i][j] = v[j];
  }

  static gmMatrix4 identity() { return gmMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }
  static gmMatrix4 bezierBasis() {
    return gmMatrix4(-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0);
  }
  static gmMatrix4 bsplineBasis() {
    gmMatrix4 b(-1, 3, -3, 1, 3, -6, 3, 0, -3, 0, 3, 0, 1, 4, 1, 0);
    return b *= 1.0f / 6.0f;
  }
  static gmMatrix4 hermiteBasis() {
    return gmMatrix4(2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0);
  }

  gmMatrix4& operator+=(const gmMatrix4& o) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m_[i][j] += o.m_[i][j];
    return *this;
  }
  gmMatrix4& operator-=(const gmMatrix4& o) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m_[i][j] -= o.m_[i][j];
    return *this;
  }
  gmMatrix4& operator*=(float s) {
    for (auto& row : m_)
      for (float& c : row) c *= s;
    return *this;
  }

  gmMatrix4 operator+(const gmMatrix4& o) const { return gmMatrix4(*this) += o; }
  gmMatrix4 operator-(const gmMatrix4& o) const { return gmMatrix4(*this) -= o; }
  gmMatrix4 operator*(float s) const { return gmMatrix4(*this) *= s; }
  gmMatrix4 operator*(const gmMatrix4& o) const {
    gmMatrix4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += m_[i][k] * o.m_[k][j];
        r.m_[i][j] = s;
      }
    return r;
  }
  gmMatrix4& operator*=(const gmMatrix4& o) { return *this = *this * o; }
  gmVector4 operator*(const gmVector4& v) const {
    gmVector4 r;
    for (int i = 0; i < 4; ++i)
      r[i] = m_[i][0] * v[0] + m_[i][1] * v[1] + m_[i][2] * v[2] + m_[i][3] * v[3];
    return r;
  }

  bool operator==(const gmMatrix4& o) const {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (m_[i][j] != o.m_[i][j]) return false;
    return true;
  }
  bool operator!=(const gmMatrix4& o) const { return !(*this == o); }

  gmMatrix4 transpose() const {
    gmMatrix4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r.m_[i][j] = m_[j][i];
    return r;
  }

  // The point p (w = 1) transformed: rotation and translation, no divide.
  gmVector3 transform(const gmVector3& p) const {
    gmVector3 r;
    for (int i = 0; i < 3; ++i) r[i] = m_[i][0] * p[0] + m_[i][1] * p[1] + m_[i][2] * p[2] + m_[i][3];
    return r;
  }

  // 64 bytes: rows 0 to 3, each in gmVector4's stored form. Serialize
  // answers true when all four rows were written, else whether the stream
  // reports no error. Unserialize reads all four rows before it sets any,
  // so a short read leaves the matrix unchanged; it then answers whether the
  // stream reports no error. Defined by the game library beside the binary
  // streams.
  bool Serialize(obstream& out) const;
  bool Unserialize(ibstream& in);
};
