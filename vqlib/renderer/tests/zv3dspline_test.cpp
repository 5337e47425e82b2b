// Cubic splines: segment maths against the Bernstein form, the mapping of
// the spline parameter onto segments, the node transforms, resizing and
// types, lengths, and the "Z3SP" record in all its versions and when broken.

#include "zv3dspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gm/gmMat3.h"
#include "log_capture.h"
#include "z3sp_writer.h"
#include "zverror.h"

namespace {

// The tolerance is absolute and applied to each component alone. Checks on velocities or on points
// with larger coordinates pass 1e-4 instead, because float rounding grows with the size of the
// values.
void ExpectNear(const gmVector3& a, const gmVector3& b, float eps = 1e-5f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

// The Bezier curve written plainly.
gmVector3 Bernstein(const gmVector3 p[4], float t) {
  // The four weights sum to 1 for each t. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125, the
  // numbers the cache test below uses.
  const float s = 1.0f - t;
  return p[0] * (s * s * s) + p[1] * (3 * s * s * t) + p[2] * (3 * s * t * t) + p[3] * (t * t * t);
}
gmVector3 BernsteinVelocity(const gmVector3 p[4], float t) {
  const float s = 1.0f - t;
  // The derivative of the cubic: differences of neighbouring points under quadratic weights. At t
  // = 0 it is 3 * (p1 - p0) and at t = 1 it is 3 * (p3 - p2).
  return (p[1] - p[0]) * (3 * s * s) + (p[2] - p[1]) * (6 * s * t) + (p[3] - p[2]) * (3 * t * t);
}

// n segments whose points bend in all three axes, so neighbouring segments
// meet with different velocities.
void MakeBent(ZV3D_Spline& s, int32_t n) {
  // n segments hold 3n + 1 points, since neighbours share an end. A failed ASSERT returns from
  // this helper only; the calling test runs on.
  ASSERT_TRUE(s.SetNumSegments(n));
  // Point 2, for example, is (2, 2, 0.4): 14 % 5 = 4, halved, and 4 * 0.1. The quadratic z alone
  // makes the steps on the two sides of a joint differ.
  for (int32_t i = 0; i < s.GetControlPointCount(); ++i)
    s.SetControlPoint(i, gmVector3(static_cast<float>(i), static_cast<float>((i * 7) % 5) * 0.5f,
                                   static_cast<float>(i * i) * 0.1f));
}

std::string Bytes(const ZV3D_Spline& s) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_EQ(s.Serialize(out), 0);
  return os.str();
}

// Reads a record from memory; the result of Unserialize, with the position
// where reading stopped.
struct ReadResult {
  int32_t result;
  int32_t position;
};
// Also used on records that stop early, so a failed read must not hide how far it got.
ReadResult ReadInto(ZV3D_Spline& s, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream stream(&buffer);
  ibstream in(stream);
  // The result is taken first; then both the wrapper's error and the stream's state are cleared,
  // because a standard stream in a failed state reports -1 as its position.
  const int32_t result = s.Unserialize(in);
  in.SetError(0);
  stream.clear();
  return {result, in.tellg()};
}

}  // namespace

TEST(ZV3DSpline, SegmentMathsAgainstTheBernsteinForm) {
  ZV3D_Spline s;
  ASSERT_TRUE(s.SetNumSegments(1));
  // Evenly spaced points on a line make the cubic linear: x = 3t. Hence 1.5 at the middle, a
  // constant velocity of 3 and a length of 3.
  for (int i = 0; i < 4; ++i) s.SetControlPoint(i, gmVector3(static_cast<float>(i), 0, 0));
  ExpectNear(s.GetInterpolatedSegmentPoint(0, 0.5f), gmVector3(1.5f, 0, 0));
  ExpectNear(s.GetInterpolatedSegmentVelocity(0, 0.5f), gmVector3(3, 0, 0));
  EXPECT_NEAR(s.GetArcLength(0, 1), 3.0f, 1e-5f);

  // A curved segment: points, velocities and length against the plain forms.
  const gmVector3 p[4] = {gmVector3(0, 0, 0), gmVector3(1, 2, 0), gmVector3(3, -1, 1), gmVector3(4, 0, 2)};
  for (int i = 0; i < 4; ++i) s.SetControlPoint(i, p[i]);
  // Both ends are included: there the curve must land on p[0] and p[3].
  for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
    ExpectNear(s.GetInterpolatedSegmentPoint(0, t), Bernstein(p, t));
    ExpectNear(s.GetInterpolatedSegmentVelocity(0, t), BernsteinVelocity(p, t), 1e-4f);
  }
  // A reference length that uses none of the spline's own code: 20000 short chords, summed in
  // double so that the many small additions do not lose digits.
  double chord = 0;
  for (int i = 0; i < 20000; ++i) chord += (Bernstein(p, (i + 1) / 20000.0f) - Bernstein(p, i / 20000.0f)).length();
  EXPECT_NEAR(s.GetArcLength(0, 1), chord, 1e-3);
  // Lengths of adjoining ranges must add up, which also exercises limits other than 0 and 1.
  EXPECT_NEAR(s.GetArcLength(0, 0.5f) + s.GetArcLength(0.5f, 1), s.GetArcLength(0, 1), 1e-4);
}

TEST(ZV3DSpline, CacheIsKeptOnItsSegmentAndReplacedOnAnother) {
  ZV3D_Spline s;
  MakeBent(s, 2);
  s.GetInterpolatedSegmentPoint(0, 0.25f);
  ASSERT_EQ(s.GetCachedSegment(), 0);
  // A record whose cached geometry disagrees with its control points shows
  // whether the geometry is rebuilt: the cache answers until another
  // segment replaces it.
  const gmVector3 before = s.GetInterpolatedSegmentPoint(0, 0.5f);
  // Taken while segment 0 is cached, so the record carries that segment's geometry beside the
  // control points.
  std::string bytes = Bytes(s);
  // The sum is 92, the x of point 1; its y lies 4 bytes further, at 96. Patching only the point
  // leaves the stored geometry as it was.
  const size_t point1 = 4 + 4 + 4 + 64 + 4 + 12;  // tag, version, flags, basis, count, point 0
  const float y = 50.0f;
  std::memcpy(&bytes[point1 + 4], &y, 4);  // little-endian host
  ZV3D_Spline r;
  ASSERT_EQ(ReadInto(r, bytes).result, 0);
  ASSERT_EQ(r.GetCachedSegment(), 0);
  // Still the old curve: reading restores the cache as written and does not rebuild it from the
  // points.
  ExpectNear(r.GetInterpolatedSegmentPoint(0, 0.5f), before);
  // Evaluating segment 1 pushes segment 0 out, so the next evaluation of segment 0 has to rebuild
  // from the patched points.
  r.GetInterpolatedSegmentPoint(1, 0.5f);
  EXPECT_EQ(r.GetCachedSegment(), 1);
  // Segment k starts at point 3k, so the first geometry row of segment 1 is point 3.
  EXPECT_EQ(r.GetGeometry().GetRow(0), r.GetControlPoint4(3));
  const gmVector3 after = r.GetInterpolatedSegmentPoint(0, 0.5f);
  // Point 1 weighs 0.375 at t = 0.5. Its y went from 1 to 50, so the curve rises by 49 * 0.375 =
  // 18.375.
  EXPECT_NEAR(after[1] - before[1], (y - (*s.GetControlPoint(1))[1]) * 0.375f, 1e-4f);

  // Changing a control point drops the cache: no stale curve afterwards.
  r.SetControlPoint(2, gmVector3(9, 9, 9));
  EXPECT_EQ(r.GetCachedSegment(), -1);
  // At t = 1 only the segment's last point counts, so the new point 2 must not show here. This
  // call also fills the cache again, from the changed points.
  EXPECT_NEAR(r.GetInterpolatedSegmentPoint(0, 1.0f)[0], (*r.GetControlPoint(3))[0], 1e-5f);
  // Point 0 has z = 0 and drops out of the sum: 0.375 * (0.1 + 9) + 0.125 * 0.9 = 3.525.
  EXPECT_NEAR(r.GetInterpolatedSegmentPoint(0, 0.5f)[2], 0.375f * ((*r.GetControlPoint(1))[2] + 9) +
                                                             0.125f * (*r.GetControlPoint(3))[2], 1e-4f);
}

TEST(ZV3DSpline, ParameterMapsOntoSegments) {
  ZV3D_Spline s;
  MakeBent(s, 4);
  // With four segments the parameter is scaled by 4: 0.375 gives 1.5, segment 1 at 0.5. A joint
  // belongs to the later segment, so 0.5 gives segment 2 at 0. The exception is t = 1, which stays
  // on the last segment at its end. Values outside 0 to 1 are clamped, and NaN goes to the start.
  const struct {
    float t;
    int32_t segment;
    float local;
  } cases[] = {
      {1.0f, 3, 1.0f},    {0.5f, 2, 0.0f},  {-3.0f, 0, 0.0f}, {0.375f, 1, 0.5f},
      {0.0f, 0, 0.0f},    {7.0f, 3, 1.0f},  {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectNear(s.GetInterpolatedPoint(c.t), s.GetInterpolatedSegmentPoint(c.segment, c.local));
    // Neighbouring segments share points but not velocities.
    ExpectNear(s.GetInterpolatedVelocity(c.t), s.GetInterpolatedSegmentVelocity(c.segment, c.local));
  }
  ExpectNear(s.GetInterpolatedPoint(1.0f), *s.GetControlPoint(12));
  // Guards the velocity check above: if the two sides of the joint had equal velocities, a
  // parameter of 0.5 put on the wrong segment would pass unnoticed.
  EXPECT_NE(s.GetInterpolatedSegmentVelocity(2, 0), s.GetInterpolatedSegmentVelocity(1, 1));

  ZV3D_Spline empty;
  // Without segments there is no valid index to map onto, so each parameter, inside the range or
  // not, must give zero.
  for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) {
    EXPECT_EQ(empty.GetInterpolatedPoint(t), gmVector3());
    EXPECT_EQ(empty.GetInterpolatedVelocity(t), gmVector3());
  }
}

TEST(ZV3DSpline, NodeTransformsMovePointsNotVelocities) {
  ZV3D_Spline s;
  MakeBent(s, 2);
  // Both values are taken while the transforms are still at their defaults, to serve as the
  // untransformed reference.
  const gmVector3 p = s.GetInterpolatedPoint(0.3f);
  const gmVector3 v = s.GetInterpolatedVelocity(0.3f);
  const gmMatrix3 quarter(0, -1, 0, 1, 0, 0, 0, 0, 1);  // a quarter turn about z
  s.SetFirstMatrix(quarter);
  s.SetTranslation(gmVector3(-1, -2, -3));
  s.SetBasePosition(gmVector3(10, 20, 30));
  // The order is first matrix, translation, second matrix, base position. The second matrix is
  // still the identity here, so only a later check can show its place.
  ExpectNear(s.GetInterpolatedPoint(0.3f), quarter * p + gmVector3(-1, -2, -3) + gmVector3(10, 20, 30), 1e-4f);
  EXPECT_EQ(s.GetInterpolatedVelocity(0.3f), v);
  s.SetSecondMatrix(gmMatrix3::identity() * 2.0f);
  // The doubling reaches the translation but not the base position: (-1, -2, -3) now counts as
  // (-2, -4, -6), while (10, 20, 30) is added unscaled.
  ExpectNear(s.GetInterpolatedPoint(0.3f), (quarter * p + gmVector3(-1, -2, -3)) * 2.0f + gmVector3(10, 20, 30), 1e-4f);
}

TEST(ZV3DSpline, ShapeTypeAndClosedEnds) {
  ZV3D_Spline s;
  // The type bits are 0x1E. Clearing them in -2 gives -32, and setting 4 for Bezier gives -28.
  EXPECT_EQ(s.GetFlags(), -28);  // -2 with the type bits holding Bezier
  EXPECT_EQ(s.GetBasis(), gmMatrix4::bezierBasis());

  ASSERT_TRUE(s.SetNumSegments(2));
  // Two segments need 3 * 2 + 1 = 7 points and one knot at each segment end, 3 in all.
  EXPECT_EQ(s.GetControlPointCount(), 7);
  EXPECT_EQ(s.GetKnotCount(), 3);
  EXPECT_EQ(s.GetSegmentCount(), 2);
  EXPECT_EQ(s.GetSegmentCountF(), 2.0f);
  EXPECT_EQ(s.GetKnotRecord(2)->controlPoint, -1);
  EXPECT_EQ(s.GetKnot(2), nullptr);  // the new knot stands on no point
  ASSERT_TRUE(s.SetNumKnots(5));
  EXPECT_EQ(s.GetControlPointCount(), 16);
  EXPECT_EQ(s.GetSegmentCount(), 2);  // unchanged count: old contents kept
  ASSERT_TRUE(s.SetNumControlPoints(7));
  EXPECT_EQ(s.GetKnotCount(), 3);
  EXPECT_EQ(s.GetSegmentCount(), 2);
  // A refused resize returns false and must leave the spline as it was, which the point count
  // after these two calls confirms.
  EXPECT_FALSE(s.SetNumSegments(-1));
  EXPECT_FALSE(s.SetNumKnots(2));
  EXPECT_EQ(s.GetControlPointCount(), 7);

  const gmVector3 a(1, 2, 3), b(4, 5, 6);
  EXPECT_TRUE(s.SetControlPoint(0, a));
  EXPECT_EQ(*s.GetControlPoint(6), gmVector3());  // open: the other end stays
  // From here a write to either end point is copied to the other, which keeps the loop shut.
  // Indices outside 0 to 6 are still refused.
  s.SetClosed(true);
  EXPECT_TRUE(s.SetControlPoint(0, a));
  EXPECT_EQ(*s.GetControlPoint(6), a);
  EXPECT_TRUE(s.SetControlPoint(6, b));
  EXPECT_EQ(*s.GetControlPoint(0), b);
  EXPECT_FALSE(s.SetControlPoint(7, a));
  EXPECT_FALSE(s.SetControlPoint(-1, a));
  EXPECT_EQ(s.GetControlPoint(7), nullptr);

  // 3 is not one of the accepted type values; the basis in force must survive the refusal.
  EXPECT_FALSE(s.SetSplineType(3));
  EXPECT_EQ(s.GetBasis(), gmMatrix4::bezierBasis());
  const struct {
    int32_t type;
    gmMatrix4 basis;
  } types[] = {{2, gmMatrix4::identity()},
               {8, gmMatrix4::bsplineBasis()},
               {16, gmMatrix4::hermiteBasis()},
               {4, gmMatrix4::bezierBasis()}};
  for (const auto& c : types) {
    ASSERT_TRUE(s.SetSplineType(c.type));
    EXPECT_EQ(s.GetBasis(), c.basis);
    // The type replaces the bits under 0x1E and the lowest bit stays set from SetClosed. Type 2
    // gives -32 | 2 | 1 = -29.
    EXPECT_EQ(s.GetFlags(), (-28 & ~0x1E) | c.type | 1);
    // Only the Bezier type forms geometry.
    EXPECT_EQ(s.GetInterpolatedPoint(0.25f) == gmVector3(), c.type != 4) << c.type;
  }
}

// The float count maps the parameter onto segments: it follows the count
// through every resize and read, to 0 and back, and a spline left with no
// segments evaluates to the zero vector.
TEST(ZV3DSpline, FloatSegmentCountFollowsTheCount) {
  auto expectEqualCounts = [](const ZV3D_Spline& s, int32_t segments) {
    EXPECT_EQ(s.GetSegmentCount(), segments);
    EXPECT_EQ(s.GetSegmentCountF(), static_cast<float>(segments));
  };
  auto expectZero = [](ZV3D_Spline& s) {
    // NaN is among the parameters because no comparison with it is true, so a range check alone
    // may let it through.
    for (float t : {0.0f, 0.5f, 1.0f, std::numeric_limits<float>::quiet_NaN()}) {
      EXPECT_EQ(s.GetInterpolatedPoint(t), gmVector3()) << t;
      EXPECT_EQ(s.GetInterpolatedVelocity(t), gmVector3()) << t;
    }
  };
  ZV3D_Spline s;
  MakeBent(s, 3);
  expectEqualCounts(s, 3);
  // Only the segments go; the 10 points and 4 knots stay. A zero result therefore comes from the
  // count and not from missing points.
  ASSERT_TRUE(s.Resize(s.GetControlPointCount(), s.GetKnotCount(), 0));
  expectEqualCounts(s, 0);
  expectZero(s);
  // The record carries the float count after the (empty) segment list.
  const std::string bytes = Bytes(s);
  // The terms follow the record: tag, version, flags, basis, point count, 10 points of 12 bytes,
  // knot count, 4 knots of 20 bytes, segment count. With no segment entries the float count lies
  // at 288.
  const size_t floatCountAt = 4 + 4 + 4 + 64 + 4 + 12 * 10 + 4 + 20 * 4 + 4;
  ASSERT_GT(bytes.size(), floatCountAt + 4);
  // Starts at a value the record must not hold, so the comparison with 0 cannot pass by accident.
  float written = -1.0f;
  std::memcpy(&written, bytes.data() + floatCountAt, 4);
  EXPECT_EQ(written, 0.0f);
  MakeBent(s, 2);
  expectEqualCounts(s, 2);
  // Growing again from 0 must bring evaluation back: at t = 1 the curve ends on point 6, whose x
  // is 6.
  EXPECT_NE(s.GetInterpolatedPoint(1.0f), gmVector3());
  ASSERT_TRUE(s.SetNumControlPoints(0));
  expectEqualCounts(s, 0);

  // A record of no segments read over a spline that had some.
  ZV3D_Spline empty, read;
  // The target starts with two segments, so a count left over from before the read would show.
  MakeBent(read, 2);
  EXPECT_EQ(ReadInto(read, Bytes(empty)).result, 0);
  expectEqualCounts(read, 0);
  expectZero(read);
}

TEST(ZV3DSpline, LengthsAndFractions) {
  ZV3D_Spline s;
  ASSERT_TRUE(s.SetNumSegments(3));
  // Straight segments of lengths 3, 6 and 3 along x.
  const float xs[] = {0, 1, 2, 3, 5, 7, 9, 10, 11, 12};
  for (int i = 0; i < 10; ++i) s.SetControlPoint(i, gmVector3(xs[i], 0, 0));
  s.CalculateSplineLength();
  EXPECT_NEAR(s.GetTotalLength(), 12.0f, 1e-4f);
  // Running sums over the total: 3 / 12, 9 / 12 and 12 / 12.
  const float fractions[] = {0.25f, 0.75f, 1.0f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.GetSegment(i)->cumulativeFraction, fractions[i], 1e-5f) << i;
  // The last fraction is compared exactly, unlike the others: it must be 1 and not a rounded
  // neighbour.
  EXPECT_EQ(s.GetSegment(2)->cumulativeFraction, 1.0f);
  EXPECT_NEAR(s.GetSegment(1)->cumulativeLength, 9.0f, 1e-4f);

  ZV3D_Spline flat;  // all points equal: no length, no 0 / 0
  ASSERT_TRUE(flat.SetNumSegments(2));
  flat.CalculateSplineLength();
  EXPECT_EQ(flat.GetTotalLength(), 0.0f);
  EXPECT_EQ(flat.GetSegment(1)->cumulativeFraction, 0.0f);
}

TEST(ZV3DSpline, VersionNineRecordReadsBackEqual) {
  ZV3D_Spline s;
  MakeBent(s, 1);
  s.SetDuration(1.5f);
  s.CalculateSplineLength();
  // Fills the cache before writing, so that the geometry in the record is real data and its round
  // trip is tested.
  s.GetInterpolatedPoint(0.5f);
  const std::string bytes = Bytes(s);
  EXPECT_EQ(bytes.size(), 356u);
  EXPECT_EQ(bytes.substr(0, 4), "Spln");

  ZV3D_Spline r;
  const ReadResult read = ReadInto(r, bytes);  // without the trailing transforms
  EXPECT_EQ(read.result, 0);
  // Writing the copy again and comparing bytes covers each field the record stores, including
  // those without an accessor used here.
  EXPECT_EQ(Bytes(r), bytes);
  for (float t : {0.0f, 0.4f, 1.0f}) EXPECT_EQ(r.GetInterpolatedPoint(t), s.GetInterpolatedPoint(t));

  // With the two trailing transforms: consumed, never applied.
  ZVTestSplineExtras extras;
  extras.trailingTransforms = true;
  ZV3D_Spline t;
  const ReadResult full = ReadInto(t, ZVTestSplineRecord(s, 9, extras));
  // The position proves that the 96 bytes after the 356 of the record were consumed; the checks
  // below prove that they changed nothing.
  EXPECT_EQ(full.position, 356 + 96);
  EXPECT_EQ(t.GetTranslation(), gmVector3());
  EXPECT_EQ(t.GetFirstMatrix(), gmMatrix3::identity());
  EXPECT_EQ(t.GetInterpolatedPoint(0.4f), s.GetInterpolatedPoint(0.4f));
}

TEST(ZV3DSpline, OlderVersionsApplyTheirNodeOffsets) {
  ZV3D_Spline source;
  MakeBent(source, 2);
  source.SetDuration(2.5f);
  source.CalculateSplineLength();
  // With two segments 0.25 lies on segment 0. The value is taken without offsets, so those of each
  // version can be added to it below.
  const gmVector3 expected = source.GetInterpolatedPoint(0.25f);
  // The cache is moved on purpose before the records are made, so a non-zero cached segment has to
  // survive the read.
  source.GetInterpolatedPoint(0.75f);  // segment 1 cached
  ZVTestSplineExtras extras;
  extras.firstOffset = gmVector3(1, 2, 3);
  extras.secondOffset = gmVector3(-4, 5, 0.5f);
  extras.tolerance = 0.25f;

  // The second offset becomes the base position in all four versions, the first becomes the
  // translation in version 8 only. Version 5 brings its own tolerance; the others end with the
  // class-wide one.
  const struct {
    int32_t version;
    gmVector3 translation;
    float tolerance;
  } cases[] = {
      {8, extras.firstOffset, ZV3D_Spline::GetTolerance()},
      {7, gmVector3(), ZV3D_Spline::GetTolerance()},
      {6, gmVector3(), ZV3D_Spline::GetTolerance()},
      {5, gmVector3(), 0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string bytes = ZVTestSplineRecord(source, c.version, extras);
    ZV3D_Spline r;
    const ReadResult read = ReadInto(r, bytes);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.position, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(r.GetTranslation(), c.translation);
    EXPECT_EQ(r.GetBasePosition(), extras.secondOffset);
    EXPECT_EQ(r.GetArcTolerance(), c.tolerance);
    EXPECT_EQ(r.GetDuration(), 2.5f);
    EXPECT_EQ(r.GetTotalLength(), source.GetTotalLength());
    EXPECT_EQ(r.GetCachedSegment(), 1);
    EXPECT_EQ(r.GetGeometry(), source.GetGeometry());
    // After a version 5 read the integrand is all zero; the later versions restore the source's
    // values.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.GetIntegrand()[i], c.version == 5 ? 0.0f : source.GetIntegrand()[i]);
    // Must stay last, since evaluating segment 0 replaces the cached segment 1 checked above. For
    // version 8 the shift is (1, 2, 3) + (-4, 5, 0.5) = (-3, 7, 3.5).
    ExpectNear(r.GetInterpolatedPoint(0.25f), expected + c.translation + extras.secondOffset);
  }
}

TEST(ZV3DSpline, UnknownVersionsAndTagsReadNothingMore) {
  ZV3D_Spline s;
  MakeBent(s, 1);
  std::string bytes = Bytes(s);
  // Reading stops after the first field it does not accept: position 4 after a foreign tag, 8
  // after an unknown version.
  const struct {
    const char* name;
    size_t offset;
    uint8_t value;
    int32_t stopsAt;
  } cases[] = {
      {"version 10", 4, 10, 8},
      {"version 4", 4, 4, 8},
      {"another tag", 0, 'X', 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string changed = bytes;
    // One byte is enough for the version too, as it is stored with its low byte first, at offset
    // 4.
    changed[c.offset] = static_cast<char>(c.value);
    ZV3D_Spline r;
    const ReadResult read = ReadInto(r, changed);
    // An unknown record is not reported as an error: the result is 0 and the spline keeps its
    // defaults.
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.position, c.stopsAt);
    EXPECT_EQ(r.GetControlPointCount(), 0);
    EXPECT_EQ(r.GetFlags(), -28);
  }
}
