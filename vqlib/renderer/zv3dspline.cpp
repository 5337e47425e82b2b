// Cubic splines and their stored form.

#include "zv3dspline.h"

#include <cmath>

#include "bstream.h"
#include "gm/gmMat3.h"
#include "zverror.h"

namespace {

// Holds a curve made of cubic segments and answers points, velocities and lengths on it;
// neighbouring segments share an end point. A query maps the whole-curve parameter to a segment
// and a local parameter, and PrepareSegment turns that segment's points into polynomial
// coefficients, which stay cached for the next query. Changes to points, counts or type therefore
// drop the cache. Stored lengths do not follow a moved point until CalculateSplineLength runs. The
// curve can also be written to a stream and read back from several stored versions.
constexpr int32_t kListRecordVersion = 1;
constexpr int32_t kPointBytes = 12;
// The stored sizes include the record's own version word: 4 + 4 * 4 for a knot, and 4 + 3 * 4 for
// a segment below.
constexpr int32_t kKnotBytes = 20;
constexpr int32_t kSegmentBytes = 16;

float gTolerance = 0.0001f;  // the float 0x38D1B717

// Bytes between the read position and the end of the stream (or of its
// sub-stream window); -1 when the stream cannot tell.
int64_t BytesLeft(ibstream& in) {
  const int32_t size = in.size();
  const int32_t pos = in.tellg();
  if (size < 0 || pos < 0) return -1;
  return pos > size ? 0 : int64_t{size} - pos;
}

// A stored list count is taken only when the rest of the stream could hold
// that many records: a broken count must not allocate gigabytes.
bool ReadListCount(ibstream& in, int32_t recordBytes, const char* what, int32_t* count) {
  int32_t n = 0;
  if (in.ReadLONG(&n) != 0) return false;
  const int64_t left = BytesLeft(in);
  // The product is taken in 64 bits, as a large count would overflow 32. For example, 100 knots
  // need 2000 bytes and are refused with 500 left.
  if (n < 0 || left < 0 || int64_t{n} * recordBytes > left) {
    if (GLErrLogLevel & GLERRLOG_WARNINGS)
      WriteErrLog("WARNING: spline record refused: %s count %d with %lld bytes left\r\n", what, n,
                  static_cast<long long>(left));
    in.SetError(ZV3D_Spline::kErrorBadRecord);
    return false;
  }
  *count = n;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- list records

int32_t ZV3D_Spline_Knot::Serialize(obstream& out) const {
  out.WriteLONG(kListRecordVersion);
  out.WriteFLOAT(value);
  out.WriteLONG(firstIndex);
  out.WriteLONG(controlPoint);
  return out.WriteLONG(lastIndex);
}

int32_t ZV3D_Spline_Knot::Unserialize(ibstream& in) {
  int32_t version = 0;
  if (in.ReadLONG(&version) != 0 || version != kListRecordVersion) return in.GetError();
  in.ReadFLOAT(&value);
  in.ReadLONG(&firstIndex);
  in.ReadLONG(&controlPoint);
  return in.ReadLONG(&lastIndex);
}

int32_t ZV3D_Spline_Segment::Serialize(obstream& out) const {
  out.WriteLONG(kListRecordVersion);
  out.WriteFLOAT(length);
  out.WriteFLOAT(cumulativeLength);
  return out.WriteFLOAT(cumulativeFraction);
}

int32_t ZV3D_Spline_Segment::Unserialize(ibstream& in) {
  int32_t version = 0;
  if (in.ReadLONG(&version) != 0 || version != kListRecordVersion) return in.GetError();
  in.ReadFLOAT(&length);
  in.ReadFLOAT(&cumulativeLength);
  return in.ReadFLOAT(&cumulativeFraction);
}

// ---------------------------------------------------------------- construction

ZV3D_Spline::ZV3D_Spline()
    : mFlags((-2 & ~SPLINE_TYPE_MASK) | SPLINE_TYPE_BEZIER), mBasis(gmMatrix4::bezierBasis()), mTolerance(gTolerance) {}

ZV3D_Spline& ZV3D_Spline::operator=(const ZV3D_Spline& other) {
  if (this == &other) return *this;
  mControlPoints = other.mControlPoints;
  mKnots = other.mKnots;
  mSegments = other.mSegments;
  mFlags = other.mFlags;
  mBasis = other.mBasis;
  mSegmentCountF = other.mSegmentCountF;
  mTolerance = other.mTolerance;
  mTotalLength = other.mTotalLength;
  mDuration = other.mDuration;
  // The cached index has to travel with its matrices and mK, because PrepareSegment builds nothing
  // when the index already matches.
  mCachedSegment = other.mCachedSegment;
  mGeometry = other.mGeometry;
  mCoefficients = other.mCoefficients;
  for (int i = 0; i < 5; ++i) mK[i] = other.mK[i];
  return *this;
}

float ZV3D_Spline::GetTolerance() { return gTolerance; }

// Sets the value that splines take over when they are constructed; those already made keep theirs.
bool ZV3D_Spline::SetTolerance(float tolerance) {
  gTolerance = tolerance;
  return true;
}

// ---------------------------------------------------------------- queries

const ZV3D_Spline_Knot* ZV3D_Spline::GetKnotRecord(int32_t i) const {
  return i >= 0 && i < GetKnotCount() ? &mKnots[i] : nullptr;
}

const ZV3D_Spline_Segment* ZV3D_Spline::GetSegment(int32_t i) const {
  return i >= 0 && i < GetSegmentCount() ? &mSegments[i] : nullptr;
}

const gmVector3* ZV3D_Spline::GetControlPoint(int32_t i) const {
  return i >= 0 && i < GetControlPointCount() ? &mControlPoints[i] : nullptr;
}

gmVector4 ZV3D_Spline::GetControlPoint4(int32_t i) const {
  const gmVector3* p = GetControlPoint(i);
  // The fourth component is 0, so it adds nothing to the dot products in PrepareSegment.
  return p ? gmVector4((*p)[0], (*p)[1], (*p)[2], 0.0f) : gmVector4();
}

const gmVector3* ZV3D_Spline::GetKnot(int32_t i) const {
  const ZV3D_Spline_Knot* k = GetKnotRecord(i);
  // A knot holds no position, only the index of a control point, and either lookup can answer
  // null.
  return k ? GetControlPoint(k->controlPoint) : nullptr;
}

gmMatrix4 ZV3D_Spline::GetGeometryMatrix(int32_t first) const {
  gmMatrix4 g;
  if ((mFlags & SPLINE_TYPE_MASK) != SPLINE_TYPE_BEZIER) return g;
  if (first < 0 || int64_t{first} + 3 >= GetControlPointCount()) return g;
  for (int i = 0; i < 4; ++i) g.SetRow(i, GetControlPoint4(first + i));
  return g;
}

bool ZV3D_Spline::SegmentUsable(int32_t segment) const {
  // Segment 2 uses points 6 to 9, so it needs at least ten of them.
  return segment >= 0 && segment < GetSegmentCount() && 3 * int64_t{segment} + 3 < GetControlPointCount();
}

// Makes this segment the current one for mCoefficients and mK. Callers check SegmentUsable first.
// Whatever changes points or basis has to call DropCache, since a matching index returns at once
// with the old values.
void ZV3D_Spline::PrepareSegment(int32_t segment) {
  if (segment == mCachedSegment) return;
  mCachedSegment = segment;
  mGeometry = GetGeometryMatrix(3 * segment);
  mCoefficients = mBasis * mGeometry;
  // Rows 0 to 3 hold the factors of t^3, t^2, t and 1. The last is not needed here, as the
  // derivative loses the constant.
  const gmVector4 q3 = mCoefficients.GetRow(0);
  const gmVector4 q2 = mCoefficients.GetRow(1);
  const gmVector4 q1 = mCoefficients.GetRow(2);
  // |3 q3 t^2 + 2 q2 t + q1|^2 as a quartic in t.
  mK[0] = 9.0f * dot(q3, q3);
  mK[1] = 12.0f * dot(q3, q2);
  // In one dimension q3 = 1, q2 = 2 and q1 = 3 give the derivative 3t^2 + 4t + 3. Its square has
  // the factors 9, 24, 34, 24 and 9, and the 34 is the 16 + 18 of this line.
  mK[2] = 4.0f * dot(q2, q2) + 6.0f * dot(q3, q1);
  mK[3] = 4.0f * dot(q2, q1);
  mK[4] = dot(q1, q1);
}

gmVector3 ZV3D_Spline::GetInterpolatedSegmentPoint(int32_t segment, float t) {
  if (!SegmentUsable(segment)) return gmVector3();
  PrepareSegment(segment);
  const float w[4] = {t * t * t, t * t, t, 1.0f};
  gmVector3 p;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) p[j] += w[i] * mCoefficients[i][j];
  return p;
}

gmVector3 ZV3D_Spline::GetInterpolatedSegmentVelocity(int32_t segment, float t) {
  if (!SegmentUsable(segment)) return gmVector3();
  PrepareSegment(segment);
  // These weights are the derivatives of t^3, t^2 and t. The result is per unit of the local
  // parameter; per unit of the whole-curve parameter it would be larger by the number of segments.
  const float w[3] = {3.0f * t * t, 2.0f * t, 1.0f};
  gmVector3 v;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[j] += w[i] * mCoefficients[i][j];
  return v;
}

bool ZV3D_Spline::MapParameter(float t, int32_t* segment, float* local) const {
  const int32_t count = GetSegmentCount();
  if (count == 0 || int64_t{GetControlPointCount()} < 3 * int64_t{count} + 1) return false;
  if (!(t >= 0.0f)) t = 0.0f;  // also NaN
  if (t > 1.0f) t = 1.0f;
  // The float count equals the count (Resize and the reader see to it), so q
  // lies in 0 .. count; the clamp only keeps the conversion defined whatever
  // happens.
  const float w = 1.0f / mSegmentCountF;
  // With four segments w is 0.25, and t = 0.6 gives q = 2.4, thus segment 2 and a local value of
  // (0.6 - 0.5) / 0.25 = 0.4.
  const float q = t / w;
  int32_t s = q >= static_cast<float>(count) ? count : (q > 0.0f ? static_cast<int32_t>(q) : 0);
  // At t = 1 q equals the count. That is the end of the last segment, with a local value of 1.
  if (s >= count) s = count - 1;
  *segment = s;
  *local = (t - static_cast<float>(s) * w) / w;
  return true;
}

gmVector3 ZV3D_Spline::GetInterpolatedPoint(float t) {
  int32_t s = 0;
  float u = 0.0f;
  if (!MapParameter(t, &s, &u)) return gmVector3();
  return NodeTransform(GetInterpolatedSegmentPoint(s, u));
}

gmVector3 ZV3D_Spline::GetInterpolatedVelocity(float t) {
  int32_t s = 0;
  float u = 0.0f;
  if (!MapParameter(t, &s, &u)) return gmVector3();
  return GetInterpolatedSegmentVelocity(s, u);
}

float ZV3D_Spline::ArcIntegrand(float x) const {
  const float x2 = x * x;
  // This is the speed at x on the segment for which PrepareSegment last built mK. On a straight
  // line run at even speed only mK[4] is not zero.
  return std::sqrt(mK[0] * x2 * x2 + mK[1] * x2 * x + mK[2] * x2 + mK[3] * x + mK[4]);
}

// Integrates the speed by Simpson's rule, with the weights 1, 4, 2, 4 and so on to 1, times h / 3.
// PrepareSegment has to come first, because the segment is not a parameter. A constant speed of 5
// over 0 to 1 sums to 5 + 5 + 640 + 310 = 960, and 960 / 192 is 5 again.
float ZV3D_Spline::GetArcLength(float a, float b) const {
  constexpr int kSteps = 64;  // even, as Simpson's rule needs
  const float h = (b - a) / static_cast<float>(kSteps);
  float odd = 0.0f, even = 0.0f;
  for (int i = 1; i < kSteps; ++i) {
    const float f = ArcIntegrand(a + static_cast<float>(i) * h);
    if (i & 1)
      odd += f;
    else
      even += f;
  }
  return h * 0.33333334f * (ArcIntegrand(a) + ArcIntegrand(b) + 4.0f * odd + 2.0f * even);
}

// ---------------------------------------------------------------- changes

bool ZV3D_Spline::Resize(int32_t controlPoints, int32_t knots, int32_t segments) {
  if (controlPoints < 0 || knots < 0 || segments < 0) return false;
  bool changed = false;
  // A list whose count changes starts over with default entries, while one whose count stays keeps
  // its contents. The readers rely on this to size one list without losing the others.
  if (controlPoints != GetControlPointCount()) {
    mControlPoints.assign(static_cast<size_t>(controlPoints), gmVector3());
    changed = true;
  }
  if (knots != GetKnotCount()) {
    mKnots.assign(static_cast<size_t>(knots), ZV3D_Spline_Knot());
    changed = true;
  }
  if (segments != GetSegmentCount()) {
    mSegments.assign(static_cast<size_t>(segments), ZV3D_Spline_Segment());
    // Also on 0: a float count left from before would map the parameter
    // onto segments that are gone.
    mSegmentCountF = static_cast<float>(segments);
    changed = true;
  }
  if (changed) DropCache();
  return true;
}

bool ZV3D_Spline::SetNumControlPoints(int32_t n) {
  if (n < 0) return false;
  // Seven points make 2 segments and 3 knots. Points left over, as with 8 or 9, belong to no
  // segment, and for n = 0 the division rounds to 0.
  const int32_t segments = (n - 1) / 3;
  return Resize(n, segments + 1, segments);
}

bool ZV3D_Spline::SetNumSegments(int32_t n) {
  // The upper limit keeps 3 * n + 1 within int32_t.
  if (n < 0 || n > (INT32_MAX - 1) / 3) return false;
  return Resize(3 * n + 1, n + 1, n);
}

bool ZV3D_Spline::SetNumKnots(int32_t n) {
  if (n == GetKnotCount()) return true;
  if (n < 3 || n > (INT32_MAX - 1) / 3) return false;
  return Resize(3 * n + 1, n, n - 3);
}

bool ZV3D_Spline::SetSplineType(int32_t type) {
  // The basis is chosen into a local first, so an unknown type leaves flags and basis as they
  // were.
  gmMatrix4 basis;
  switch (type) {
    case SPLINE_TYPE_IDENTITY: basis = gmMatrix4::identity(); break;
    case SPLINE_TYPE_BEZIER: basis = gmMatrix4::bezierBasis(); break;
    case SPLINE_TYPE_BSPLINE: basis = gmMatrix4::bsplineBasis(); break;
    case SPLINE_TYPE_HERMITE: basis = gmMatrix4::hermiteBasis(); break;
    default: return false;
  }
  mFlags = (mFlags & ~SPLINE_TYPE_MASK) | type;
  mBasis = basis;
  DropCache();
  return true;
}

// Sets the flag alone; the end points are made equal when SetControlPoint next writes one of them.
void ZV3D_Spline::SetClosed(bool closed) {
  if (closed)
    mFlags |= SPLINE_CLOSED;
  else
    mFlags &= ~SPLINE_CLOSED;
}

bool ZV3D_Spline::SetControlPoint(int32_t i, const gmVector3& point) {
  const int32_t last = GetControlPointCount() - 1;
  if (i < 0 || i > last) return false;
  mControlPoints[i] = point;
  if (IsClosed()) {
    // With seven points, writing point 0 also writes point 6, and the other way round.
    if (i == 0) mControlPoints[last] = point;
    if (i == last) mControlPoints[0] = point;
  }
  // A cached segment built from the old point would answer the old curve.
  DropCache();
  return true;
}

bool ZV3D_Spline::SetKnot(int32_t i, const gmVector3& point) {
  const ZV3D_Spline_Knot* k = GetKnotRecord(i);
  if (k && GetControlPoint(k->controlPoint)) {
    mControlPoints[k->controlPoint] = point;
    DropCache();
  }
  return true;
}

void ZV3D_Spline::CalculateSplineLength() {
  for (int32_t s = 0; s < GetSegmentCount(); ++s) {
    float length = 0.0f;
    // The integrand must belong to this segment before GetArcLength runs. A segment that lacks
    // points gets length 0.
    if (SegmentUsable(s)) {
      PrepareSegment(s);
      length = GetArcLength(0.0f, 1.0f);
    }
    _SetSegmentLength(s, length);
  }
  _CalculateSplineLength();
}

void ZV3D_Spline::_CalculateSplineLength() {
  mTotalLength = 0.0f;
  for (ZV3D_Spline_Segment& s : mSegments) {
    // Lengths of 2, 3 and 5 give running sums of 2, 5 and 10 and fractions of 0.2, 0.5 and 1.
    mTotalLength += s.length;
    s.cumulativeLength = mTotalLength;
  }
  // A spline of no length has no fractions to speak of: 0, not 0 / 0.
  for (ZV3D_Spline_Segment& s : mSegments)
    s.cumulativeFraction = mTotalLength != 0.0f ? s.cumulativeLength / mTotalLength : 0.0f;
}

void ZV3D_Spline::_SetSegmentLength(int32_t segment, float length) {
  if (segment >= 0 && segment < GetSegmentCount()) mSegments[segment].length = length;
}

// ---------------------------------------------------------------- stored form

int32_t ZV3D_Spline::SerializeControlPoints(obstream& out) const {
  if (int32_t e = out.WriteLONG(GetControlPointCount())) return e;
  for (const gmVector3& p : mControlPoints)
    if (!p.Serialize(out)) return out.GetError();
  return 0;
}

int32_t ZV3D_Spline::SerializeKnots(obstream& out) const {
  if (int32_t e = out.WriteLONG(GetKnotCount())) return e;
  for (const ZV3D_Spline_Knot& k : mKnots)
    if (int32_t e = k.Serialize(out)) return e;
  return 0;
}

int32_t ZV3D_Spline::SerializeSegments(obstream& out) const {
  if (int32_t e = out.WriteLONG(GetSegmentCount())) return e;
  for (const ZV3D_Spline_Segment& s : mSegments)
    if (int32_t e = s.Serialize(out)) return e;
  return out.WriteFLOAT(mSegmentCountF);
}

// The first failing write ends the record and its error is answered. Unserialize depends on this
// field order, so a change to it needs a new version.
int32_t ZV3D_Spline::Serialize(obstream& out) const {
  if (int32_t e = out.WriteLONG(kRecordTag)) return e;
  if (int32_t e = out.WriteLONG(kRecordVersion)) return e;
  if (int32_t e = out.WriteLONG(mFlags)) return e;
  if (!mBasis.Serialize(out)) return out.GetError();
  if (int32_t e = SerializeControlPoints(out)) return e;
  if (int32_t e = SerializeKnots(out)) return e;
  if (int32_t e = SerializeSegments(out)) return e;
  if (int32_t e = out.WriteFLOAT(mTotalLength)) return e;
  if (int32_t e = out.WriteFLOAT(mDuration)) return e;
  if (int32_t e = out.WriteLONG(mCachedSegment)) return e;
  if (!mGeometry.Serialize(out) || !mCoefficients.Serialize(out)) return out.GetError();
  for (float k : mK)
    if (int32_t e = out.WriteFLOAT(k)) return e;
  return 0;
}

int32_t ZV3D_Spline::UnserializeControlPoints(ibstream& in) {
  int32_t count = 0;
  if (!ReadListCount(in, kPointBytes, "control point", &count)) return in.GetError();
  Resize(count, GetKnotCount(), GetSegmentCount());
  for (gmVector3& p : mControlPoints) p.Unserialize(in);
  return in.GetError();
}

int32_t ZV3D_Spline::UnserializeKnots(ibstream& in) {
  int32_t count = 0;
  if (!ReadListCount(in, kKnotBytes, "knot", &count)) return in.GetError();
  Resize(GetControlPointCount(), count, GetSegmentCount());
  for (ZV3D_Spline_Knot& k : mKnots) k.Unserialize(in);
  return in.GetError();
}

int32_t ZV3D_Spline::UnserializeSegments(ibstream& in) {
  int32_t count = 0;
  if (!ReadListCount(in, kSegmentBytes, "segment", &count)) return in.GetError();
  Resize(GetControlPointCount(), GetKnotCount(), count);
  for (ZV3D_Spline_Segment& s : mSegments) s.Unserialize(in);
  float stored = 0.0f;
  const bool read = in.ReadFLOAT(&stored) == 0;
  // The parameter is mapped onto segments by the float count: any other
  // value than the count would pick segments that do not exist.
  const float actual = static_cast<float>(count);
  if (read && stored != actual && (GLErrLogLevel & GLERRLOG_WARNINGS))
    WriteErrLog("WARNING: spline record has %d segments but a segment count of %g; using %d\r\n", count,
                static_cast<double>(stored), count);
  mSegmentCountF = actual;
  return in.GetError();
}

int32_t ZV3D_Spline::Unserialize(ibstream& in) {
  int32_t tag = 0, version = 0;
  if (in.ReadLONG(&tag) != 0 || tag != kRecordTag || in.ReadLONG(&version) != 0) return in.GetError();
  if (version < 5 || version > 9) return 0;

  // Fields up to the cached segment; the first failing read ends the record
  // (the stream's errors stick, so later reads fail as well).
  const auto readHead = [&]() -> bool {
    if (in.ReadLONG(&mFlags) != 0 || !mBasis.Unserialize(in) || UnserializeControlPoints(in) != 0 ||
        UnserializeKnots(in) != 0 || UnserializeSegments(in) != 0)
      return false;
    float ignored = 0.0f;
    // Two versions have a float of their own here: version 6 one that is skipped, version 5 the
    // tolerance, which replaces the value taken at construction.
    if (version == 6 && in.ReadFLOAT(&ignored) != 0) return false;
    if (version == 5 && in.ReadFLOAT(&mTolerance) != 0) return false;
    return in.ReadFLOAT(&mTotalLength) == 0 && in.ReadFLOAT(&mDuration) == 0 && in.ReadLONG(&mCachedSegment) == 0;
  };
  const auto readIntegrand = [&]() -> bool {
    for (float& k : mK)
      if (in.ReadFLOAT(&k) != 0) return false;
    return true;
  };
  const auto readCache = [&]() -> bool { return mGeometry.Unserialize(in) && mCoefficients.Unserialize(in); };

  bool ok = readHead();
  // The versions differ in what follows the head: 5 has no integrand factors, 7 and 8 put the
  // offsets before the cache, and 6 has one after the factors.
  switch (version) {
    case 9:
      if (ok && readCache() && readIntegrand()) {
        // Two transforms that the writer leaves out: consumed, not applied.
        gmMatrix3 m;
        gmVector3 v;
        m.Unserialize(in);
        v.Unserialize(in);
        m.Unserialize(in);
        v.Unserialize(in);
      }
      break;
    case 8:
      if (ok) ok = mOffset1.Unserialize(in);
      if (ok) ok = mOffset2.Unserialize(in);
      if (ok && readCache()) readIntegrand();
      break;
    case 7:
      if (ok) ok = mOffset2.Unserialize(in);
      if (ok && readCache()) readIntegrand();
      break;
    case 6:
      if (ok && readCache()) {
        gmVector3 ignored;
        // Three vectors have to be consumed although they are not used, since the integrand
        // factors come after them.
        if (ignored.Unserialize(in) && ignored.Unserialize(in) && ignored.Unserialize(in) && readIntegrand())
          mOffset2.Unserialize(in);
      }
      break;
    case 5:
      if (ok && readCache()) mOffset2.Unserialize(in);
      break;
  }
  // Only a refused list count is answered as an error at this point; another stream error stays in
  // the stream, where the caller can ask for it.
  return in.GetError() == kErrorBadRecord ? kErrorBadRecord : 0;
}
