#pragma once
// Vector, matrix and geometry helpers in single-precision floats: the
// fixed-point vector netVec3 that messages, checksums and files carry, the
// sine and cosine tables of the software renderer, and free functions on
// small records for intersection and visibility tests and the two view
// projections. Functions that produce a record take it as their first
// argument and return it.

#include <cstdint>
#include <cstdio>

#include "gm/gmVec2.h"
#include "gm/gmVec3.h"
#include "zvfixedlp.h"

class obstream;
class ibstream;

// Three 16.16 words; stored as 12 bytes, x, y, z little-endian.
struct netVec3 {
  zvFixed x, y, z;

  netVec3() : x(zvFixed::FromRaw(0)), y(zvFixed::FromRaw(0)), z(zvFixed::FromRaw(0)) {}
  // Each component cut toward zero; 32768 or more wraps.
  explicit netVec3(const gmVector3& v);
  operator gmVector3() const;

  // Components add and subtract as plain 32-bit words.
  netVec3 operator+(const netVec3& o) const;
  netVec3 operator-(const netVec3& o) const;
  bool operator==(const netVec3&) const = default;

  // True when the stream has no error afterwards. Unserialize sets the
  // words only when all 12 bytes were read.
  bool Serialize(obstream& out) const;
  bool Unserialize(ibstream& in);
};

// Entry k is the cosine (sine) of k/256 of a turn, k = 0..256.
extern float cosLook[257];
extern float sinLook[257];
void BuildTrigTables();
// Entry k is the sine (cosine) of k/256 of a turn as a 16.16 word, truncated
// toward zero: sinTable[64] is 65536. The engine's fixed-point view factors
// and slopes read them.
extern const int32_t sinTable[256];
extern const int32_t cosTable[256];

// ---- records -------------------------------------------------------------------

struct point3d {
  float x, y, z;
};
struct point2d {
  float x, y;
};
// Row-major: m[row][column].
struct matrix3 {
  float m[3][3];
};
struct matrix34 {
  matrix3 r;
  point3d t;
};
// The caller keeps r2 = r * r.
struct sphere3d {
  point3d c;
  float r;
  float r2;
};
struct gmSphere {
  gmVector3 c;
  float r;
};
// A point on the plane, then the normal; the positive half-space is the
// side the normal points to.
struct plane3d {
  point3d p;
  point3d n;
};
struct gmPlane {
  gmVector3 p;
  gmVector3 n;
};
struct line3d {
  point3d p;
  point3d d;
};
struct ray3d {
  point3d o;
  point3d d;  // unit length
};
struct lineseg3d {
  point3d p0;
  point3d p1;
};
// A point is inside when it is in every plane's positive half-space. Only
// the first count planes (at most kMaxPlanes) take part.
struct frustrum {
  static constexpr int32_t kMaxPlanes = 8;
  int32_t count;
  plane3d planes[kMaxPlanes];
};
struct gmFrustrum {
  static constexpr int32_t kMaxPlanes = 8;
  int32_t count;
  gmPlane planes[kMaxPlanes];
};
struct AlignedFloatCube {
  float xmin, xmax, ymin, ymax, zmin, zmax;
};
struct gmAlignedCube {
  float xmin, ymin, zmin, xmax, ymax, zmax;
};
struct pseudoAxoData {
  float c[5];
};
struct pseudoOrthoData {
  float c[3];
};

// ---- points ------------------------------------------------------------------

point3d* SetVectorFromFloats(point3d* v, float x, float y, float z);
point3d* SetVectorFromMat3Row(point3d* v, const matrix3* m, int i);
point3d* SetVector(point3d* v, const point3d* a);
point3d* ZeroVector(point3d* v);
point3d* AddVectors(point3d* v, const point3d* a, const point3d* b);
point3d* AddVectorSelf(point3d* v, const point3d* a);
point3d* SubtractVectors(point3d* v, const point3d* a, const point3d* b);
// Sign bits flipped (0 becomes -0).
point3d* NegateVector(point3d* v, const point3d* a);
point3d* ScaleVectorMul(point3d* v, const point3d* a, float s);
point3d* ScaleVectorMulSelf(point3d* v, float s);
// s = 0 is a programming error: fatal stop.
point3d* ScaleVectorDiv(point3d* v, const point3d* a, float s);
point3d* ScaleVectorDivSelf(point3d* v, float s);
bool EqualVectors(const point3d* a, const point3d* b);
float LengthVector(const point3d* a);
float LengthVectorSquared(const point3d* a);
float DotProduct(const point3d* a, const point3d* b);
point3d* CrossProduct(point3d* v, const point3d* a, const point3d* b);
// The unit vector (zero for a zero input); returns the length.
float NormalizeVector(point3d* v, const point3d* a);
float NormalizeVectorSelf(point3d* v);
float NormalFrom3Pts(point3d* v, const point3d* p0, const point3d* p1, const point3d* p2);
point2d* SubtractVectors2D(point2d* v, const point2d* a, const point2d* b);
float LengthVector2D(const point2d* a);
float DistancePoints2D(const point2d* a, const point2d* b);

// ---- matrices ----------------------------------------------------------------

matrix3* SetMat3(matrix3* m, const matrix3* a);
matrix3* Mat3FromRowVectors(matrix3* m, const point3d* r0, const point3d* r1, const point3d* r2);
matrix3* Mat3FromColumnVectors(matrix3* m, const point3d* c0, const point3d* c1, const point3d* c2);
matrix3* MultiplyMat3(matrix3* m, const matrix3* a, const matrix3* b);
point3d* MultiplyMat3Vect3(point3d* v, const matrix3* m, const point3d* a);
point3d* MultiplyVect3Mat3(point3d* v, const point3d* a, const matrix3* m);
matrix3* TransposeMat3(matrix3* m, const matrix3* a);
matrix3* ZeroMat3(matrix3* m);
matrix3* IdentityMat3(matrix3* m);
// s and k are the sine and cosine of the angle.
matrix3* SetXRotationMat3(matrix3* m, float s, float k);
matrix3* SetYRotationMat3(matrix3* m, float s, float k);
matrix3* SetZRotationMat3(matrix3* m, float s, float k);
void DumpMat3(const matrix3* m, FILE* file);
matrix34* SetMat34(matrix34* m, const matrix34* a);
// b applied first, then a.
matrix34* MultiplyMat34(matrix34* m, const matrix34* a, const matrix34* b);
point3d* MultiplyMat34Vect3(point3d* v, const matrix34* m, const point3d* a);
// The inverse of a rigid transform: rotation transposed, translation
// -(R^T t).
matrix34* InverseMat34(matrix34* m, const matrix34* a);
matrix34* ZeroMat34(matrix34* m);
matrix34* IdentityMat34(matrix34* m);

// ---- tests -------------------------------------------------------------------

// Strictly inside: a point on the plane is outside.
bool PointInPlaneHalfspace(const point3d* p, const plane3d* plane);
// The sphere reaches into the positive side (unit normals).
bool SphereInPlaneHalfspace(const sphere3d* s, const plane3d* plane);
bool GMSphereInPlaneHalfspace(const gmSphere* s, const gmPlane* plane);
bool SphereInFrustrum(const sphere3d* s, const frustrum* f);
bool GMSphereInFrustrum(const gmSphere* s, const gmFrustrum* f);
// Normalizes every normal; returns the length of the last one.
float NormalizeFrustrumSelf(frustrum* f);
// False when one plane has all eight corners outside.
bool CubeInFrustrum(const AlignedFloatCube* c, const frustrum* f);
bool GMAlignedCubeInFrustrum(const gmAlignedCube* c, const gmFrustrum* f);
// 0 behind a plane, 1 wholly inside, 2 crossing.
int CompareCubeToFrustrum(const AlignedFloatCube* c, const frustrum* f);
bool PointInSphere(const point3d* p, const sphere3d* s);
// The centres are at most r1 + r2 apart.
bool IntersectSpheres(const sphere3d* s1, const sphere3d* s2);
// The near intersection (possibly behind the origin); false on a miss.
bool IntersectSphereRayGetLocation(const sphere3d* s, const ray3d* ray, point3d* out);
bool IntersectSphereLineSegmentTest(const sphere3d* s, const lineseg3d* seg);
// False when p0 is inside or the segment misses; the entry point goes to
// out when given (false too where rounding loses it).
bool IntersectSphereLineSegment(const sphere3d* s, const lineseg3d* seg, point3d* out);
bool IntersectLinePlane(point3d* out, const plane3d* plane, const line3d* line);
// Points on an edge or a vertex are outside; either winding.
bool PointInTriangle(const point2d* p, const point2d* a, const point2d* b, const point2d* e);
bool GMPointInTriangle(const gmVector2* p, const gmVector2* a, const gmVector2* b, const gmVector2* e);
// No zero check; returns the length.
float GMNormalFrom3Pts(gmVector3* out, const gmVector3* p0, const gmVector3* p1, const gmVector3* p2);

// ---- view projections ----------------------------------------------------------

point2d* WorldToViewplanePseudoAxo(point2d* q, const point3d* p, const pseudoAxoData* c);
point2d* WorldToViewplanePseudoOrtho(point2d* q, const point3d* p, const pseudoOrthoData* c);
// The floor point (z = 0) under a view-plane point.
point3d* ViewplaneToWorldFloorPseudoOrtho(point3d* p, const point2d* q, const pseudoOrthoData* c);
