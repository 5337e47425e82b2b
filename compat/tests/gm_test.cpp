// The graphics-math stand-in: vector and matrix arithmetic.

#include <gtest/gtest.h>

#include "gm/gmMat3.h"
#include "gm/gmMat4.h"
#include "gm/gmUtils.h"
#include "gm/gmVec2.h"
#include "gm/gmVec3.h"
#include "gm/gmVec4.h"

namespace {

TEST(GmVectors, Arithmetic) {
  gmVector3 a(1, 2, 3), b(4, 5, 6);
  EXPECT_EQ(a + b, gmVector3(5, 7, 9));
  EXPECT_EQ(b - a, gmVector3(3, 3, 3));
  EXPECT_EQ(a * 2.0f, gmVector3(2, 4, 6));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  EXPECT_EQ(-a, gmVector3(-1, -2, -3));
  // 1*4 + 2*5 + 3*6 = 32, small whole numbers that floats hold exactly, so plain equality is
  // enough.
  EXPECT_EQ(dot(a, b), 32.0f);
  EXPECT_EQ(cross(gmVector3(1, 0, 0), gmVector3(0, 1, 0)), gmVector3(0, 0, 1));
  EXPECT_EQ(gmVector3(3, 4, 0).length(), 5.0f);
  gmVector3 zero;
  // A zero vector has no direction; it must come back as zero, not as the NaNs a division by its
  // length would give.
  EXPECT_EQ(zero.normalize(), gmVector3());
  EXPECT_EQ(gmVector2(3, 4).length(), 5.0f);
  EXPECT_EQ(dot(gmVector4(1, 2, 3, 4), gmVector4(1, 1, 1, 1)), 10.0f);
  // Pi has no exact float, so the round trip is compared with a tolerance.
  EXPECT_TRUE(gmFuzEQ(gmDegrees(gmRadians(90.0f)), 90.0f));
}

TEST(GmMatrices, ProductsInverseAndBasis) {
  gmMatrix3 rot(0, -1, 0, 1, 0, 0, 0, 0, 1);  // a quarter turn about z
  EXPECT_EQ(rot * gmVector3(1, 0, 0), gmVector3(0, 1, 0));
  EXPECT_EQ(rot * rot.transpose(), gmMatrix3::identity());
  // The determinant is 2*4*1 = 8, so an inverse exists, and the 1 off the diagonal exercises more
  // than plain scaling.
  gmMatrix3 m(2, 0, 0, 0, 4, 0, 1, 0, 1);
  gmMatrix3 p = m * m.inverse();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(p[i][j], i == j ? 1.0f : 0.0f, 1e-6);
  EXPECT_EQ(gmMatrix3().inverse(), gmMatrix3());  // singular: zero

  gmMatrix4 id = gmMatrix4::identity();
  gmMatrix4 bez = gmMatrix4::bezierBasis();
  EXPECT_EQ(id * bez, bez);
  EXPECT_EQ(bez.transpose().transpose(), bez);
  // The basis rows weigh the control points: at t = 1 only the last counts.
  gmVector4 t1(1, 1, 1, 1);
  gmVector4 w;
  // With all four weights 1, w[j] is the sum of column j of the basis.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) w[j] += t1[i] * bez[i][j];
  EXPECT_EQ(w, gmVector4(0, 0, 0, 1));
  EXPECT_EQ(id * gmVector4(1, 2, 3, 4), gmVector4(1, 2, 3, 4));
  gmMatrix4 move = id;
  // The last column holds the translation, so x becomes 1 + 5 = 6 while y and z stay.
  move[0][3] = 5;
  EXPECT_EQ(move.transform(gmVector3(1, 1, 1)), gmVector3(6, 1, 1));
}

}  // namespace
