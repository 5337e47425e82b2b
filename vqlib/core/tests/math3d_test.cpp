// Vector, matrix and geometry helpers.

#include "math3d.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "gm/gmMat3.h"
#include "gm/gmMat4.h"
#include "gm/gmVec4.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The braces zero the count, which then serves as the index of the next free plane. Nothing checks
// the capacity, so the list must fit in the planes array.
frustrum Frustum(std::initializer_list<plane3d> planes) {
  frustrum f{};
  for (const plane3d& p : planes) f.planes[f.count++] = p;
  return f;
}

TEST(Math3d, NetVec3ConversionAndStoredForm) {
  netVec3 n(gmVector3(1.5f, -0.25f, 40000.0f));
  // The stored word is the value times 65536: 1.5 gives 98304 and -0.25 gives -16384. 40000 is
  // beyond the signed 16.16 range, so its word wraps to a negative number; the shift is done
  // unsigned to write that down without signed overflow.
  EXPECT_EQ(n.x.v, 98304);
  EXPECT_EQ(n.y.v, -16384);
  EXPECT_EQ(n.z.v, static_cast<int32_t>(40000u << 16));
  gmVector3 back = n;
  EXPECT_EQ(back[0], 1.5f);
  EXPECT_EQ(back[1], -0.25f);

  std::ostringstream os;
  obstream out(os);
  EXPECT_TRUE(netVec3(gmVector3(1.0f, 0.0f, 0.0f)).Serialize(out));
  EXPECT_TRUE(gmVector3(1.0f, -2.0f, 0.5f).Serialize(out));
  std::string s = os.str();
  Bytes b(s.begin(), s.end());
  ASSERT_EQ(b.size(), 24u);
  // 1.0 is the word 0x10000, which is stored low byte first as 0, 0, 1, 0. The other 12 bytes of
  // the stream are the three floats of the gmVector3.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), (Bytes{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // The two extra bytes leave a third read with too little data. It must report failure and keep
  // the old vector, not a half-filled one.
  std::istringstream is(s + std::string("\x01\x02", 2));
  ibstream in(is);
  netVec3 n2;
  gmVector3 g2;
  EXPECT_TRUE(n2.Unserialize(in));
  EXPECT_TRUE(g2.Unserialize(in));
  EXPECT_EQ(n2.x.v, 0x10000);
  EXPECT_EQ(g2, gmVector3(1.0f, -2.0f, 0.5f));
  EXPECT_FALSE(g2.Unserialize(in));  // only two bytes left
  EXPECT_EQ(g2, gmVector3(1.0f, -2.0f, 0.5f));
}

TEST(Math3d, TrigTables) {
  // A full turn is 256 steps, so index 64 is a quarter turn. Index 256 repeats index 0, which
  // means the tables need at least 257 entries.
  BuildTrigTables();
  EXPECT_EQ(cosLook[0], 1.0f);
  EXPECT_NEAR(cosLook[64], 0.0f, 1e-6);
  EXPECT_NEAR(sinLook[64], 1.0f, 1e-6);
  EXPECT_NEAR(cosLook[256], 1.0f, 1e-6);
}

TEST(Math3d, FixedTrigTables) {
  // The definition in long double: truncated toward zero, so the negative
  // half mirrors the positive one.
  for (int k = 0; k < 256; ++k) {
    const long double a = 2.0L * 3.14159265358979323846264338327950288L * k / 256.0L;
    EXPECT_EQ(sinTable[k], static_cast<int32_t>(std::sin(a) * 65536.0L)) << k;
    EXPECT_EQ(cosTable[k], static_cast<int32_t>(std::cos(a) * 65536.0L)) << k;
    // This exact mirror holds because of the cut toward zero; rounding toward minus infinity would
    // leave the negative half one lower wherever a fraction was dropped.
    EXPECT_EQ(sinTable[(k + 128) % 256], -sinTable[k]) << k;
  }
  EXPECT_EQ(sinTable[39], 53581);
  EXPECT_EQ(sinTable[64], 65536);
  // The computed cosine of 270 degrees is a tiny non-zero number, and truncation must bring it to
  // exactly 0.
  EXPECT_EQ(cosTable[192], 0);
}

TEST(Math3d, CubeAgainstFrustum) {
  // Two planes: x > 0 and x < 10.
  frustrum f = Frustum({{{0, 0, 0}, {1, 0, 0}}, {{10, 0, 0}, {-1, 0, 0}}});
  struct Case {
    AlignedFloatCube box;
    int want;
  };
  // The box lists min and max axis by axis. The results are 0 for outside, 1 for wholly inside and
  // 2 for cut by a plane: x from 5 to 12 crosses the plane at 10, so it gives 2.
  const Case cases[] = {
      {{-5, -1, 0, 1, 0, 1}, 0},  // behind the first plane
      {{1, 2, 0, 1, 0, 1}, 1},    // inside
      {{-1, 1, 0, 1, 0, 1}, 2},   // straddling
      {{5, 12, 0, 1, 0, 1}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareCubeToFrustrum(&c.box, &f), c.want);
    EXPECT_EQ(CubeInFrustrum(&c.box, &f), c.want != 0);
    gmFrustrum g{};
    g.count = 2;
    g.planes[0] = {gmVector3(0, 0, 0), gmVector3(1, 0, 0)};
    g.planes[1] = {gmVector3(10, 0, 0), gmVector3(-1, 0, 0)};
    // gmAlignedCube takes the three minima first and then the three maxima, unlike
    // AlignedFloatCube, so the fields are passed by name here.
    gmAlignedCube gc{c.box.xmin, c.box.ymin, c.box.zmin, c.box.xmax, c.box.ymax, c.box.zmax};
    EXPECT_EQ(GMAlignedCubeInFrustrum(&gc, &g), c.want != 0);
  }
  // With no planes nothing can reject or cut the box, so it counts as wholly inside.
  frustrum none{};
  AlignedFloatCube any{0, 1, 0, 1, 0, 1};
  EXPECT_EQ(CompareCubeToFrustrum(&any, &none), 1);
}

TEST(Math3d, PointInTriangleBothWindings) {
  // Swapping the last two corners reverses the winding, and the answer must stay the same. Corners
  // and edges count as outside, which the checks on a, b and the point (2, 0) pin down.
  gmVector2 a(0, 0), b(4, 0), e(0, 4), centroid(4.0f / 3, 4.0f / 3), outside(5, 5);
  EXPECT_TRUE(GMPointInTriangle(&centroid, &a, &b, &e));
  EXPECT_TRUE(GMPointInTriangle(&centroid, &a, &e, &b));
  EXPECT_FALSE(GMPointInTriangle(&a, &a, &b, &e));
  EXPECT_FALSE(GMPointInTriangle(&b, &a, &e, &b));
  EXPECT_FALSE(GMPointInTriangle(&outside, &a, &b, &e));
  point2d pa{0, 0}, pb{4, 0}, pe{0, 4}, edge{2, 0}, pc{1, 1};
  EXPECT_FALSE(PointInTriangle(&edge, &pa, &pb, &pe));
  EXPECT_TRUE(PointInTriangle(&pc, &pa, &pe, &pb));
}

TEST(Math3d, SpheresAndSegments) {
  sphere3d s1{{0, 0, 0}, 1, 1}, s2{{1.5f, 0, 0}, 1, 1}, s3{{2.5f, 0, 0}, 1, 1};
  EXPECT_TRUE(IntersectSpheres(&s1, &s2));  // 1.5 apart, radii sum 2
  EXPECT_FALSE(IntersectSpheres(&s1, &s3));
  // This point lies exactly on the surface, and the surface belongs to the sphere.
  point3d on{1, 0, 0};
  EXPECT_TRUE(PointInSphere(&on, &s1));

  lineseg3d through{{-5, 0, 0}, {5, 0, 0}};
  point3d hit{};
  EXPECT_TRUE(IntersectSphereLineSegment(&s1, &through, &hit));
  EXPECT_NEAR(hit.x, -1.0f, 1e-5);
  lineseg3d miss{{-5, 2, 0}, {5, 2, 0}};
  EXPECT_FALSE(IntersectSphereLineSegment(&s1, &miss, &hit));
  // Starting inside counts as no hit, although the segment leaves through the surface at x = 1.
  // The null argument shows that the hit point is optional.
  lineseg3d fromInside{{0, 0, 0}, {5, 0, 0}};
  EXPECT_FALSE(IntersectSphereLineSegment(&s1, &fromInside, nullptr));
  // A segment that grazes the sphere: whatever rounding says, no stop.
  lineseg3d graze{{-5, 1, 0}, {5, 1, 0}};
  // The result is left unchecked on purpose: at distance 1 from the centre, the last bit of a
  // float may decide between touch and miss.
  IntersectSphereLineSegment(&s1, &graze, &hit);
  // A segment of no length far outside meets nothing, with or without a point.
  lineseg3d still{{9, 9, 9}, {9, 9, 9}};
  EXPECT_FALSE(IntersectSphereLineSegmentTest(&s1, &still));
  EXPECT_FALSE(IntersectSphereLineSegment(&s1, &still, nullptr));
  EXPECT_FALSE(IntersectSphereLineSegment(&s1, &still, &hit));

  ray3d ray{{-5, 0, 0}, {1, 0, 0}};
  EXPECT_TRUE(IntersectSphereRayGetLocation(&s1, &ray, &hit));
  EXPECT_NEAR(hit.x, -1.0f, 1e-5);

  plane3d floor{{0, 0, 0}, {0, 0, 1}};
  // The first line falls straight onto the plane; the second runs parallel to it, where solving
  // for the crossing would divide by zero, so false is wanted.
  line3d down{{1, 2, 5}, {0, 0, -1}}, flat{{0, 0, 1}, {1, 0, 0}};
  EXPECT_TRUE(IntersectLinePlane(&hit, &floor, &down));
  EXPECT_EQ(hit.z, 0.0f);
  EXPECT_FALSE(IntersectLinePlane(&hit, &floor, &flat));
  // A point on the plane is not in its half-space: the test is strict.
  point3d onPlane{3, 3, 0};
  EXPECT_FALSE(PointInPlaneHalfspace(&onPlane, &floor));
}

TEST(Math3d, InverseOfRigidTransform) {
  matrix34 m{};
  SetZRotationMat3(&m.r, 1.0f, 0.0f);  // a quarter turn
  m.t = {1, 2, 3};
  matrix34 inv, both;
  // The inverse has to undo the rotation on the translation too, not just negate it. Multiplying
  // it with the original and sending a point through shows both parts at once, within float
  // rounding. The pure translation further down has no rotation, so exact values can be compared.
  InverseMat34(&inv, &m);
  MultiplyMat34(&both, &inv, &m);
  point3d p{4, -5, 6}, q;
  MultiplyMat34Vect3(&q, &both, &p);
  EXPECT_NEAR(q.x, 4, 1e-5);
  EXPECT_NEAR(q.y, -5, 1e-5);
  EXPECT_NEAR(q.z, 6, 1e-5);

  matrix34 t;
  IdentityMat34(&t);
  t.t = {1, 2, 3};
  InverseMat34(&inv, &t);
  EXPECT_EQ(inv.t.x, -1.0f);
  EXPECT_EQ(inv.t.z, -3.0f);
}

TEST(Math3d, VectorHelpers) {
  point3d a{3, 0, 4}, n, zero{0, 0, 0};
  // The return value is the length before scaling: 3, 0, 4 has length 5, so x becomes 3 / 5. A
  // zero vector returns 0 and yields a zero vector instead of dividing by zero.
  EXPECT_EQ(NormalizeVector(&n, &a), 5.0f);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_EQ(NormalizeVector(&n, &zero), 0.0f);
  EXPECT_TRUE(EqualVectors(&n, &zero));
  point3d x{1, 0, 0}, y{0, 1, 0}, c;
  CrossProduct(&c, &x, &y);
  EXPECT_EQ(c.z, 1.0f);
  point3d neg;
  NegateVector(&neg, &zero);
  // Negating 0 must give -0, which an equality check cannot tell from 0; subtracting from 0 would
  // give +0 and fail here.
  EXPECT_TRUE(std::signbit(neg.x));
  pseudoOrthoData o{{2, 4, 1}};
  point3d w{3, 5, 7};
  point2d q;
  WorldToViewplanePseudoOrtho(&q, &w, &o);
  point3d floorPt;
  ViewplaneToWorldFloorPseudoOrtho(&floorPt, &q, &o);
  EXPECT_EQ(floorPt.x, 3.0f);
  EXPECT_EQ(q.y, 13.0f);
}

// The statement runs in a child process, which must end with "debug_chk" in its error output.
// Returning normally fails the test.
TEST(Math3dDeathTest, ScaleByZeroStops) {
  point3d v{1, 1, 1};
  EXPECT_DEATH(ScaleVectorDivSelf(&v, 0.0f), "debug_chk");
}

}  // namespace

namespace {

std::string Stored(const std::function<bool(obstream&)>& write) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_TRUE(write(out));
  return os.str();
}

// Puts the float together from its bytes, lowest first, so the result does not depend on the byte
// order of the host. The inner cast to uint8_t stops a byte such as 0x80 from being sign-extended
// over the higher bits. Four bytes must exist from the offset on, which is why callers assert the
// size first.
float FloatAt(const std::string& s, size_t offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<uint8_t>(s[offset + i])) << (8 * i);
  return std::bit_cast<float>(bits);
}

}  // namespace

TEST(Math3d, MatrixAndVector4StoredForms) {
  const gmMatrix3 m3(1, 2, 3, 4, 5, 6, 7, 8, -9.5f);
  const std::string s3 = Stored([&](obstream& o) { return m3.Serialize(o); });
  ASSERT_EQ(s3.size(), 36u);
  // Row order: row 0 in the first 12 bytes, little-endian.
  EXPECT_EQ(FloatAt(s3, 0), 1.0f);
  EXPECT_EQ(FloatAt(s3, 4), 2.0f);
  EXPECT_EQ(FloatAt(s3, 8), 3.0f);
  EXPECT_EQ(FloatAt(s3, 12), 4.0f);
  EXPECT_EQ(s3.substr(0, 4), std::string("\x00\x00\x80\x3f", 4));

  const gmMatrix4 m4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -16.25f);
  const std::string s4 = Stored([&](obstream& o) { return m4.Serialize(o); });
  ASSERT_EQ(s4.size(), 64u);
  EXPECT_EQ(FloatAt(s4, 16), 5.0f);  // row 1 starts at byte 16
  const std::string sv = Stored([](obstream& o) { return gmVector4(0.5f, -1, 2, 3).Serialize(o); });
  ASSERT_EQ(sv.size(), 16u);
  EXPECT_EQ(FloatAt(sv, 12), 3.0f);

  // Read back whole, then from streams cut short: nothing changes.
  const struct {
    size_t keep;
    bool whole;
  } cuts[] = {{64, true}, {32, false}, {63, false}, {0, false}};
  // 32 bytes end exactly after two rows and 63 lack a single byte. Both must leave the identity
  // untouched, so a reader may not store rows into the matrix as they arrive.
  for (const auto& c : cuts) {
    std::istringstream is(s4.substr(0, c.keep));
    ibstream in(is);
    gmMatrix4 back = gmMatrix4::identity();
    EXPECT_EQ(back.Unserialize(in), c.whole) << c.keep;
    EXPECT_EQ(back, c.whole ? m4 : gmMatrix4::identity()) << c.keep;
  }
  // 12 bytes are exactly one full row, the case where storing row by row would show.
  for (size_t keep : {size_t{36}, size_t{35}, size_t{12}}) {
    std::istringstream is(s3.substr(0, keep));
    ibstream in(is);
    gmMatrix3 back = gmMatrix3::identity();
    EXPECT_EQ(back.Unserialize(in), keep == 36) << keep;
    EXPECT_EQ(back, keep == 36 ? m3 : gmMatrix3::identity()) << keep;
  }
  for (size_t keep : {size_t{16}, size_t{15}}) {
    std::istringstream is(sv.substr(0, keep));
    ibstream in(is);
    gmVector4 back(9, 9, 9, 9);
    EXPECT_EQ(back.Unserialize(in), keep == 16);
    EXPECT_EQ(back, keep == 16 ? gmVector4(0.5f, -1, 2, 3) : gmVector4(9, 9, 9, 9));
  }
}

TEST(Math3d, Matrix4Rows) {
  gmMatrix4 m = gmMatrix4::identity();
  EXPECT_EQ(m.GetRow(2), gmVector4(0, 0, 1, 0));
  // A row outside 0 to 3 reads as zeros, and setting one changes nothing, so a bad index never
  // reaches memory beyond the matrix.
  for (int bad : {4, -1, 100}) EXPECT_EQ(m.GetRow(bad), gmVector4(0, 0, 0, 0)) << bad;
  m.SetRow(3, gmVector4(1, 2, 3, 4));
  EXPECT_EQ(m[3][2], 3.0f);
  const gmMatrix4 before = m;
  m.SetRow(4, gmVector4(7, 7, 7, 7));
  m.SetRow(-1, gmVector4(7, 7, 7, 7));
  EXPECT_EQ(m, before);
}
