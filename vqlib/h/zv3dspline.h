#pragma once
// ZV3D_Spline: a piecewise cubic 3D curve whose segments share their end
// control points (segment i uses points 3i to 3i+3), evaluated in power form
// as point = [t^3, t^2, t, 1] x (basis x geometry). Only the Bezier type
// forms geometry; the other types load their basis but evaluate to zero.
// The spline carries arc lengths per segment, found by Simpson's rule over
// the squared speed of the segment it last prepared (the cached segment).
// The node transforms (zv3dnode.h) place interpolated points in the world.
//
// The "Z3SP" resource holds one record, all values little-endian:
//   "Spln", LONG version, then for version 9 (the one written):
//   LONG flags, basis (4x4 floats), control point list (LONG count, 12-byte
//   points), knot list (LONG count, 20-byte knots), segment list (LONG count,
//   16-byte segments, FLOAT segment count), FLOAT total length, FLOAT
//   duration, LONG cached segment, geometry, coefficients (4x4 floats each),
//   FLOAT k4..k0. Versions 5 to 8 are read as well (see Unserialize).
//
// Reading never trusts the record: a list count below 0 or larger than the
// bytes left could hold is refused before anything is allocated (logged,
// the stream's error set to kErrorBadRecord); a stored float segment count
// other than the segment count is logged and replaced by the count. A spline
// whose control points cannot cover its segments (fewer than 3n + 1)
// evaluates to zero vectors, as an empty one does; nothing reads outside its
// arrays, whatever was read.
//
// Ownership: the spline owns its three arrays. One thread.

#include <cstdint>
#include <vector>

#include "gm/gmMat4.h"
#include "gm/gmVec3.h"
#include "gm/gmVec4.h"
#include "zv3dnode.h"
#include "zvfourcc.h"

class ibstream;
class obstream;

// Resource type of splines.
constexpr uint32_t kZ3SPType = ZVMakeID("Z3SP");

struct ZV3D_Spline_Knot {
  float value = 0.0f;          // stored unchanged
  int32_t firstIndex = -1;     // stored unchanged
  int32_t controlPoint = -1;   // the control point the knot stands on
  int32_t lastIndex = -1;      // stored unchanged

  // LONG 1, FLOAT value, LONG first, LONG control point, LONG last (20
  // bytes); the stream's error code. Reading stops after a version word
  // other than 1 and keeps the old values.
  int32_t Serialize(obstream& out) const;
  int32_t Unserialize(ibstream& in);
};

struct ZV3D_Spline_Segment {
  float length = 0.0f;
  float cumulativeLength = 0.0f;    // segments 0 to this one
  float cumulativeFraction = 0.0f;  // cumulative length / total length

  // LONG 1 and the three floats (16 bytes); as the knot's.
  int32_t Serialize(obstream& out) const;
  int32_t Unserialize(ibstream& in);
};

class ZV3D_Spline : public ZV3D_Node {
 public:
  // Bit 0 closes the spline (first and last control point kept equal); bits
  // 1 to 4 hold the type.
  enum Spline_Flags_e : int32_t {
    SPLINE_CLOSED = 0x1,
    SPLINE_TYPE_IDENTITY = 0x2,
    SPLINE_TYPE_BEZIER = 0x4,
    SPLINE_TYPE_BSPLINE = 0x8,
    SPLINE_TYPE_HERMITE = 0x10,
    SPLINE_TYPE_MASK = 0x1E,
  };
  static constexpr int32_t kRecordTag = ZVMakeID("Spln");  // 0x6E6C7053
  static constexpr int32_t kRecordVersion = 9;
  // The error Unserialize reports (and leaves on the stream) for a list
  // count the record cannot hold.
  static constexpr int32_t kErrorBadRecord = 1;

  // ---- construction
  // Bezier, open, no points, knots or segments; node transforms identity.
  ZV3D_Spline();
  ZV3D_Spline(const ZV3D_Spline&) = delete;
  // Copies everything but the node transforms.
  ZV3D_Spline& operator=(const ZV3D_Spline& other);
  ~ZV3D_Spline() = default;

  // The class-wide arc-length tolerance (0.0001 at start); SetTolerance
  // answers true.
  static float GetTolerance();
  static bool SetTolerance(float tolerance);

  // ---- queries
  int32_t GetFlags() const { return mFlags; }
  bool IsClosed() const { return (mFlags & SPLINE_CLOSED) != 0; }
  const gmMatrix4& GetBasis() const { return mBasis; }
  int32_t GetControlPointCount() const { return static_cast<int32_t>(mControlPoints.size()); }
  int32_t GetKnotCount() const { return static_cast<int32_t>(mKnots.size()); }
  int32_t GetSegmentCount() const { return static_cast<int32_t>(mSegments.size()); }
  float GetSegmentCountF() const { return mSegmentCountF; }
  float GetTotalLength() const { return mTotalLength; }
  float GetDuration() const { return mDuration; }  // seconds, parameter 0 to 1
  float GetArcTolerance() const { return mTolerance; }  // from version 5 records
  int32_t GetCachedSegment() const { return mCachedSegment; }  // -1 none
  const gmMatrix4& GetGeometry() const { return mGeometry; }
  const gmMatrix4& GetCoefficients() const { return mCoefficients; }
  // k4, k3, k2, k1, k0 of the cached segment's squared speed.
  const float* GetIntegrand() const { return mK; }
  // Null for an index outside the array.
  const ZV3D_Spline_Knot* GetKnotRecord(int32_t i) const;
  const ZV3D_Spline_Segment* GetSegment(int32_t i) const;

  // The control point at i; null outside 0 .. count - 1.
  const gmVector3* GetControlPoint(int32_t i) const;
  // That point with w = 0; zero outside the array.
  gmVector4 GetControlPoint4(int32_t i) const;
  // The control point knot i stands on; null when the knot or its point
  // does not exist.
  const gmVector3* GetKnot(int32_t i) const;
  // The Bezier type's four control points from index first as rows (w 0);
  // the zero matrix for other types or when the four points do not exist.
  gmMatrix4 GetGeometryMatrix(int32_t first) const;

  // In the spline's own space; zero for a segment that does not exist or
  // whose control points do not.
  gmVector3 GetInterpolatedSegmentPoint(int32_t segment, float t);
  gmVector3 GetInterpolatedSegmentVelocity(int32_t segment, float t);
  // t from 0 to 1 over all segments (clamped; NaN counts as 0), through the
  // node transforms.
  gmVector3 GetInterpolatedPoint(float t);
  // The derivative by the segment's own parameter, in the spline's space.
  gmVector3 GetInterpolatedVelocity(float t);
  // The speed of the cached segment at x, and its arc length from a to b.
  float ArcIntegrand(float x) const;
  float GetArcLength(float a, float b) const;

  // ---- changes
  // Each array whose count changes is replaced by a new one of defaults
  // (points 0, knots 0, -1, -1, -1, segments 0); a new segment count, 0
  // included, also becomes the float segment count. False (nothing
  // changed) for a negative count.
  bool Resize(int32_t controlPoints, int32_t knots, int32_t segments);
  // n points, (n - 1) / 3 segments and one knot more.
  bool SetNumControlPoints(int32_t n);
  // 3n + 1 points, n + 1 knots, n segments.
  bool SetNumSegments(int32_t n);
  // When n differs from the knot count: 3n + 1 points, n knots, n - 3
  // segments. False for n below 3 or too large.
  bool SetNumKnots(int32_t n);
  // 2, 4, 8 or 16: sets the type and loads its basis; false for any other.
  bool SetSplineType(int32_t type);
  void SetClosed(bool closed);
  void SetDuration(float seconds) { mDuration = seconds; }
  // Stores the point (at both ends of a closed spline for the first or
  // last index); false without such a point.
  bool SetControlPoint(int32_t i, const gmVector3& point);
  // Stores the point into the control point of knot i; true.
  bool SetKnot(int32_t i, const gmVector3& point);
  // Every segment's arc length, then the totals.
  void CalculateSplineLength();
  // Total, cumulative lengths and fractions from the segment lengths.
  void _CalculateSplineLength();
  void _SetSegmentLength(int32_t segment, float length);

  // ---- stored form
  // The version 9 record; the stream's error code (stops at the first
  // failing write).
  int32_t Serialize(obstream& out) const;
  int32_t SerializeControlPoints(obstream& out) const;
  int32_t SerializeKnots(obstream& out) const;
  int32_t SerializeSegments(obstream& out) const;  // and the float count
  // Reads a record of version 5 to 9; the spline keeps what was read before
  // a failing read. 0 also for short records and other versions (read no
  // further than the version); the stream's error code when the tag or the
  // version cannot be read; kErrorBadRecord for a refused list count.
  int32_t Unserialize(ibstream& in);
  int32_t UnserializeControlPoints(ibstream& in);
  int32_t UnserializeKnots(ibstream& in);
  int32_t UnserializeSegments(ibstream& in);

 private:
  // The segment's control points all exist.
  bool SegmentUsable(int32_t segment) const;
  // Loads geometry, coefficients and integrand unless s is cached.
  void PrepareSegment(int32_t segment);
  // Segment and local parameter of spline parameter t; false when the
  // spline has no usable segments.
  bool MapParameter(float t, int32_t* segment, float* local) const;
  void DropCache() { mCachedSegment = -1; }

  std::vector<gmVector3> mControlPoints;
  std::vector<ZV3D_Spline_Knot> mKnots;
  std::vector<ZV3D_Spline_Segment> mSegments;
  int32_t mFlags;
  gmMatrix4 mBasis;
  float mSegmentCountF = 0.0f;  // maps the parameter onto segments
  float mTolerance;             // per spline, from version 5 records
  float mTotalLength = 0.0f;
  float mDuration = 0.0f;
  int32_t mCachedSegment = -1;
  gmMatrix4 mGeometry;
  gmMatrix4 mCoefficients;  // basis x geometry
  float mK[5] = {};         // k4 .. k0 of the cached segment's squared speed
};
