// Vector, matrix and geometry helpers.

#include "math3d.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "bstream.h"
#include "gm/gmMat3.h"
#include "gm/gmMat4.h"
#include "gm/gmVec4.h"
#include "zvendian.h"
#include "zverror.h"

// ---------------------------------------------------------------- netVec3

netVec3::netVec3(const gmVector3& v)
    : x(zvFixed::FromRaw(IEEE854_Float2Fixed(v[0]))),
      y(zvFixed::FromRaw(IEEE854_Float2Fixed(v[1]))),
      z(zvFixed::FromRaw(IEEE854_Float2Fixed(v[2]))) {}

netVec3::operator gmVector3() const {
  // One unit is 65536 in 16.16, so a raw 98304 becomes 1.5. A float holds 24 significant bits, so
  // larger raw words are rounded.
  constexpr float k = 1.0f / 65536.0f;
  return gmVector3(static_cast<float>(x.v) * k, static_cast<float>(y.v) * k, static_cast<float>(z.v) * k);
}

netVec3 netVec3::operator+(const netVec3& o) const {
  netVec3 r;
  r.x = x + o.x;
  r.y = y + o.y;
  r.z = z + o.z;
  return r;
}

netVec3 netVec3::operator-(const netVec3& o) const {
  netVec3 r;
  r.x = x - o.x;
  r.y = y - o.y;
  r.z = z - o.z;
  return r;
}

bool netVec3::Serialize(obstream& out) const {
  out.WriteNetFP(x);
  out.WriteNetFP(y);
  out.WriteNetFP(z);
  return out.GetError() == 0;
}

bool netVec3::Unserialize(ibstream& in) {
  // Read into locals first, so a failed read leaves the vector as it was.
  zvFixed a, b, c;
  in.ReadNetFP(&a);
  in.ReadNetFP(&b);
  in.ReadNetFP(&c);
  if (in.GetError()) return false;
  x = a;
  y = b;
  z = c;
  return true;
}

bool gmVector3::Serialize(obstream& out) const {
  out.WriteFLOAT(v_[0]);
  out.WriteFLOAT(v_[1]);
  return out.WriteFLOAT(v_[2]) == 0;
}

bool gmVector3::Unserialize(ibstream& in) {
  // The members are assigned together, and only after the last read reports success.
  float a = 0, b = 0, c = 0;
  in.ReadFLOAT(&a);
  in.ReadFLOAT(&b);
  if (in.ReadFLOAT(&c) != 0) return false;
  assign(a, b, c);
  return true;
}

bool gmVector4::Serialize(obstream& out) const {
  uint8_t bytes[16];
  // The bit pattern of each float is stored low byte first whatever the host order, and the 16
  // bytes go out in one write.
  for (int i = 0; i < 4; ++i) ZVPutLE32(bytes + 4 * i, std::bit_cast<uint32_t>(v_[i]));
  return out.Write(bytes, 16) == 0;
}

bool gmVector4::Unserialize(ibstream& in) {
  uint8_t bytes[16];
  if (in.Read(bytes, 16) != 0) return false;
  for (int i = 0; i < 4; ++i) v_[i] = std::bit_cast<float>(ZVGetLE32(bytes + 4 * i));
  return true;
}

// m_[i][j] is row i, so storage order is row order: row 0's three floats
// are the first 12 bytes.
bool gmMatrix3::Serialize(obstream& out) const {
  for (const auto& row : m_)
    for (float f : row)
      if (out.WriteFLOAT(f) != 0) return false;
  return true;
}

bool gmMatrix3::Unserialize(ibstream& in) {
  // Read into a copy: a short stream must not leave half a matrix behind.
  float r[3][3];
  for (auto& row : r)
    for (float& f : row)
      if (in.ReadFLOAT(&f) != 0) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m_[i][j] = r[i][j];
  return true;
}

bool gmMatrix4::Serialize(obstream& out) const {
  for (int i = 0; i < 4; ++i)
    if (!GetRow(i).Serialize(out)) return out.GetError() == 0;
  return true;
}

bool gmMatrix4::Unserialize(ibstream& in) {
  // All four rows are read before SetRow touches the matrix, so a short stream cannot leave a mix
  // of old and new rows.
  gmVector4 rows[4];
  for (gmVector4& row : rows)
    if (!row.Unserialize(in)) return in.GetError() == 0;
  for (int i = 0; i < 4; ++i) SetRow(i, rows[i]);
  return true;
}

// ---------------------------------------------------------------- trig tables

float cosLook[257];
// These have 257 entries so that index 256, a full turn, can be used without wrapping. They hold
// zeros until BuildTrigTables has run.
float sinLook[257];

// Entry k is sin (cos) of k/256 of a turn in 16.16, truncated toward zero.
// Literal rather than computed so that every build, whatever its libm,
// gives the engine's fixed-point geometry the same words.
constexpr int32_t sinTable[256] = {
    0, 1608, 3215, 4821, 6423, 8022, 9616, 11204,
    12785, 14359, 15923, 17479, 19024, 20557, 22078, 23586,
    25079, 26557, 28020, 29465, 30893, 32302, 33692, 35061,
    36409, 37736, 39039, 40319, 41575, 42806, 44011, 45189,
    46340, 47464, 48558, 49624, 50660, 51665, 52639, 53581,
    54491, 55368, 56212, 57022, 57797, 58538, 59243, 59913,
    60547, 61144, 61705, 62228, 62714, 63162, 63571, 63943,
    64276, 64571, 64826, 65043, 65220, 65358, 65457, 65516,
    65536, 65516, 65457, 65358, 65220, 65043, 64826, 64571,
    64276, 63943, 63571, 63162, 62714, 62228, 61705, 61144,
    60547, 59913, 59243, 58538, 57797, 57022, 56212, 55368,
    54491, 53581, 52639, 51665, 50660, 49624, 48558, 47464,
    46340, 45189, 44011, 42806, 41575, 40319, 39039, 37736,
    36409, 35061, 33692, 32302, 30893, 29465, 28020, 26557,
    25079, 23586, 22078, 20557, 19024, 17479, 15923, 14359,
    12785, 11204, 9616, 8022, 6423, 4821, 3215, 1608,
    0, -1608, -3215, -4821, -6423, -8022, -9616, -11204,
    -12785, -14359, -15923, -17479, -19024, -20557, -22078, -23586,
    -25079, -26557, -28020, -29465, -30893, -32302, -33692, -35061,
    -36409, -37736, -39039, -40319, -41575, -42806, -44011, -45189,
    -46340, -47464, -48558, -49624, -50660, -51665, -52639, -53581,
    -54491, -55368, -56212, -57022, -57797, -58538, -59243, -59913,
    -60547, -61144, -61705, -62228, -62714, -63162, -63571, -63943,
    -64276, -64571, -64826, -65043, -65220, -65358, -65457, -65516,
    -65536, -65516, -65457, -65358, -65220, -65043, -64826, -64571,
    -64276, -63943, -63571, -63162, -62714, -62228, -61705, -61144,
    -60547, -59913, -59243, -58538, -57797, -57022, -56212, -55368,
    -54491, -53581, -52639, -51665, -50660, -49624, -48558, -47464,
    -46340, -45189, -44011, -42806, -41575, -40319, -39039, -37736,
    -36409, -35061, -33692, -32302, -30893, -29465, -28020, -26557,
    -25079, -23586, -22078, -20557, -19024, -17479, -15923, -14359,
    -12785, -11204, -9616, -8022, -6423, -4821, -3215, -1608,
};
// The same wave a quarter turn ahead: cosTable[k] equals sinTable[(k + 64) % 256]. A change to one
// table needs the matching change in the other.
constexpr int32_t cosTable[256] = {
    65536, 65516, 65457, 65358, 65220, 65043, 64826, 64571,
    64276, 63943, 63571, 63162, 62714, 62228, 61705, 61144,
    60547, 59913, 59243, 58538, 57797, 57022, 56212, 55368,
    54491, 53581, 52639, 51665, 50660, 49624, 48558, 47464,
    46340, 45189, 44011, 42806, 41575, 40319, 39039, 37736,
    36409, 35061, 33692, 32302, 30893, 29465, 28020, 26557,
    25079, 23586, 22078, 20557, 19024, 17479, 15923, 14359,
    12785, 11204, 9616, 8022, 6423, 4821, 3215, 1608,
    0, -1608, -3215, -4821, -6423, -8022, -9616, -11204,
    -12785, -14359, -15923, -17479, -19024, -20557, -22078, -23586,
    -25079, -26557, -28020, -29465, -30893, -32302, -33692, -35061,
    -36409, -37736, -39039, -40319, -41575, -42806, -44011, -45189,
    -46340, -47464, -48558, -49624, -50660, -51665, -52639, -53581,
    -54491, -55368, -56212, -57022, -57797, -58538, -59243, -59913,
    -60547, -61144, -61705, -62228, -62714, -63162, -63571, -63943,
    -64276, -64571, -64826, -65043, -65220, -65358, -65457, -65516,
    -65536, -65516, -65457, -65358, -65220, -65043, -64826, -64571,
    -64276, -63943, -63571, -63162, -62714, -62228, -61705, -61144,
    -60547, -59913, -59243, -58538, -57797, -57022, -56212, -55368,
    -54491, -53581, -52639, -51665, -50660, -49624, -48558, -47464,
    -46340, -45189, -44011, -42806, -41575, -40319, -39039, -37736,
    -36409, -35061, -33692, -32302, -30893, -29465, -28020, -26557,
    -25079, -23586, -22078, -20557, -19024, -17479, -15923, -14359,
    -12785, -11204, -9616, -8022, -6423, -4821, -3215, -1608,
    0, 1608, 3215, 4821, 6423, 8022, 9616, 11204,
    12785, 14359, 15923, 17479, 19024, 20557, 22078, 23586,
    25079, 26557, 28020, 29465, 30893, 32302, 33692, 35061,
    36409, 37736, 39039, 40319, 41575, 42806, 44011, 45189,
    46340, 47464, 48558, 49624, 50660, 51665, 52639, 53581,
    54491, 55368, 56212, 57022, 57797, 58538, 59243, 59913,
    60547, 61144, 61705, 62228, 62714, 63162, 63571, 63943,
    64276, 64571, 64826, 65043, 65220, 65358, 65457, 65516,
};
// An initializer with too few values would be filled up with zeros without an error, and a lost
// entry would move the peaks. These checks pin entries at the quarter, half and three-quarter
// turns.
static_assert(sinTable[39] == 53581 && sinTable[64] == 65536 && cosTable[0] == 65536);
static_assert(sinTable[192] == -65536 && cosTable[128] == -65536 && cosTable[64] == 0);

void BuildTrigTables() {
  cosLook[0] = 1.0f;
  sinLook[0] = 0.0f;
  // Entry k stands for k/256 of a turn, since 2 * 0.012271847 is about 2 pi / 256. Entry 256 is
  // computed and not copied from entry 0, so sinLook[256] is a tiny non-zero number.
  for (int k = 1; k <= 256; ++k) {
    // Single-precision angle, as the renderer has always computed it.
    float a = static_cast<float>(2 * k) * 0.012271847f;
    cosLook[k] = static_cast<float>(std::cos(static_cast<double>(a)));
    sinLook[k] = static_cast<float>(std::sin(static_cast<double>(a)));
  }
}

// ---------------------------------------------------------------- points

point3d* SetVectorFromFloats(point3d* v, float x, float y, float z) {
  *v = {x, y, z};
  return v;
}

point3d* SetVectorFromMat3Row(point3d* v, const matrix3* m, int i) {
  // The row index is checked before it is used to address the matrix.
  ZV_CHECK(i >= 0 && i < 3);
  *v = {m->m[i][0], m->m[i][1], m->m[i][2]};
  return v;
}

point3d* SetVector(point3d* v, const point3d* a) {
  *v = *a;
  return v;
}

point3d* ZeroVector(point3d* v) {
  *v = {0.0f, 0.0f, 0.0f};
  return v;
}

point3d* AddVectors(point3d* v, const point3d* a, const point3d* b) {
  *v = {a->x + b->x, a->y + b->y, a->z + b->z};
  return v;
}

// Works in place because AddVectors builds the whole result before it assigns to v.
point3d* AddVectorSelf(point3d* v, const point3d* a) { return AddVectors(v, v, a); }

point3d* SubtractVectors(point3d* v, const point3d* a, const point3d* b) {
  *v = {a->x - b->x, a->y - b->y, a->z - b->z};
  return v;
}

point3d* NegateVector(point3d* v, const point3d* a) {
  *v = {-a->x, -a->y, -a->z};
  return v;
}

point3d* ScaleVectorMul(point3d* v, const point3d* a, float s) {
  *v = {a->x * s, a->y * s, a->z * s};
  return v;
}

point3d* ScaleVectorMulSelf(point3d* v, float s) { return ScaleVectorMul(v, v, s); }

point3d* ScaleVectorDiv(point3d* v, const point3d* a, float s) {
  if (s == 0.0f) debugfail(__LINE__, "math3d");
  // Multiplies by one reciprocal, so the last bit can differ from dividing each component.
  return ScaleVectorMul(v, a, 1.0f / s);
}

point3d* ScaleVectorDivSelf(point3d* v, float s) { return ScaleVectorDiv(v, v, s); }

// Exact comparison with no tolerance: 0 and -0 are equal, and a vector holding a NaN is not equal
// even to itself.
bool EqualVectors(const point3d* a, const point3d* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }

// Saves the square root where only a comparison is needed, as in the sphere tests below.
float LengthVectorSquared(const point3d* a) { return a->x * a->x + a->y * a->y + a->z * a->z; }

float LengthVector(const point3d* a) {
  return static_cast<float>(std::sqrt(static_cast<double>(LengthVectorSquared(a))));
}

float DotProduct(const point3d* a, const point3d* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// Right-handed order: x cross y gives z, and swapping a and b flips the sign. v may be a or b,
// since the result is complete before it is stored.
point3d* CrossProduct(point3d* v, const point3d* a, const point3d* b) {
  *v = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  return v;
}

// Returns the length from before scaling: (3, 0, 4) becomes (0.6, 0, 0.8) and gives 5. A zero
// vector gives a zero v and 0, so callers can detect it from the result.
float NormalizeVector(point3d* v, const point3d* a) {
  float len = LengthVector(a);
  if (len == 0.0f) {
    ZeroVector(v);
    return len;
  }
  ScaleVectorMul(v, a, 1.0f / len);
  return len;
}

float NormalizeVectorSelf(point3d* v) { return NormalizeVector(v, v); }

// The normal is (p1 - p0) cross (p2 - p0), so swapping p1 and p2 turns it round. The return value
// is twice the area of the triangle; points on one line give a zero normal and 0.
float NormalFrom3Pts(point3d* v, const point3d* p0, const point3d* p1, const point3d* p2) {
  point3d a, b, c;
  SubtractVectors(&a, p1, p0);
  SubtractVectors(&b, p2, p0);
  CrossProduct(&c, &a, &b);
  return NormalizeVector(v, &c);
}

point2d* SubtractVectors2D(point2d* v, const point2d* a, const point2d* b) {
  *v = {a->x - b->x, a->y - b->y};
  return v;
}

float LengthVector2D(const point2d* a) {
  return static_cast<float>(std::sqrt(static_cast<double>(a->x * a->x + a->y * a->y)));
}

float DistancePoints2D(const point2d* a, const point2d* b) {
  point2d d;
  return LengthVector2D(SubtractVectors2D(&d, a, b));
}

// ---------------------------------------------------------------- matrices

matrix3* SetMat3(matrix3* m, const matrix3* a) {
  *m = *a;
  return m;
}

matrix3* Mat3FromRowVectors(matrix3* m, const point3d* r0, const point3d* r1, const point3d* r2) {
  const point3d* rows[3] = {r0, r1, r2};
  for (int i = 0; i < 3; ++i) {
    m->m[i][0] = rows[i]->x;
    m->m[i][1] = rows[i]->y;
    m->m[i][2] = rows[i]->z;
  }
  return m;
}

// Column j is where MultiplyMat3Vect3 sends axis j, so this builds the matrix that maps the axes
// onto c0, c1 and c2.
matrix3* Mat3FromColumnVectors(matrix3* m, const point3d* c0, const point3d* c1, const point3d* c2) {
  const point3d* cols[3] = {c0, c1, c2};
  for (int j = 0; j < 3; ++j) {
    m->m[0][j] = cols[j]->x;
    m->m[1][j] = cols[j]->y;
    m->m[2][j] = cols[j]->z;
  }
  return m;
}

matrix3* MultiplyMat3(matrix3* m, const matrix3* a, const matrix3* b) {
  matrix3 r;  // m may be a or b
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j];
  *m = r;
  return m;
}

// Treats a as a column to the right of the matrix. The local result allows v to be a, whose
// components are needed for all three rows.
point3d* MultiplyMat3Vect3(point3d* v, const matrix3* m, const point3d* a) {
  point3d r;
  r.x = m->m[0][0] * a->x + m->m[0][1] * a->y + m->m[0][2] * a->z;
  r.y = m->m[1][0] * a->x + m->m[1][1] * a->y + m->m[1][2] * a->z;
  r.z = m->m[2][0] * a->x + m->m[2][1] * a->y + m->m[2][2] * a->z;
  *v = r;
  return v;
}

// Treats a as a row to the left of the matrix, which equals multiplying by the transpose. For a
// pure rotation this undoes MultiplyMat3Vect3.
point3d* MultiplyVect3Mat3(point3d* v, const point3d* a, const matrix3* m) {
  point3d r;
  r.x = a->x * m->m[0][0] + a->y * m->m[1][0] + a->z * m->m[2][0];
  r.y = a->x * m->m[0][1] + a->y * m->m[1][1] + a->z * m->m[2][1];
  r.z = a->x * m->m[0][2] + a->y * m->m[1][2] + a->z * m->m[2][2];
  *v = r;
  return v;
}

matrix3* TransposeMat3(matrix3* m, const matrix3* a) {
  // Built aside so that a matrix can be transposed in place.
  matrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a->m[j][i];
  *m = r;
  return m;
}

matrix3* ZeroMat3(matrix3* m) {
  *m = {};
  return m;
}

matrix3* IdentityMat3(matrix3* m) {
  ZeroMat3(m);
  m->m[0][0] = m->m[1][1] = m->m[2][2] = 1.0f;
  return m;
}

// s is the sine and k the cosine of the angle; the caller must pass a matching pair, as nothing
// here checks it. With column vectors, (0, 1, 0) goes to (0, k, s), so a positive angle turns y
// towards z.
matrix3* SetXRotationMat3(matrix3* m, float s, float k) {
  IdentityMat3(m);
  m->m[1][1] = k;
  m->m[1][2] = -s;
  m->m[2][1] = s;
  m->m[2][2] = k;
  return m;
}

// The signs sit the other way round from the X and Z versions because a positive angle turns z
// towards x: (0, 0, 1) goes to (s, 0, k).
matrix3* SetYRotationMat3(matrix3* m, float s, float k) {
  IdentityMat3(m);
  m->m[0][0] = k;
  m->m[0][2] = s;
  m->m[2][0] = -s;
  m->m[2][2] = k;
  return m;
}

// A positive angle turns x towards y: (1, 0, 0) goes to (k, s, 0).
matrix3* SetZRotationMat3(matrix3* m, float s, float k) {
  IdentityMat3(m);
  m->m[0][0] = k;
  m->m[0][1] = -s;
  m->m[1][0] = s;
  m->m[1][1] = k;
  return m;
}

void DumpMat3(const matrix3* m, FILE* file) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) std::fprintf(file, "%+8.8f ", static_cast<double>(m->m[i][j]));
    std::fprintf(file, "\n");
  }
  // Flushed so that the dump reaches the file even if the program stops soon after.
  std::fflush(file);
}

matrix34* SetMat34(matrix34* m, const matrix34* a) {
  *m = *a;
  return m;
}

// The result applies b first and then a: a.r * (b.r * p + b.t) + a.t. That is why the translation
// of b is turned by a before that of a is added. The local copy lets m be a or b.
matrix34* MultiplyMat34(matrix34* m, const matrix34* a, const matrix34* b) {
  matrix34 r;
  MultiplyMat3(&r.r, &a->r, &b->r);
  MultiplyMat3Vect3(&r.t, &a->r, &b->t);
  AddVectorSelf(&r.t, &a->t);
  *m = r;
  return m;
}

// Rotates first and translates after; the other order would turn the translation as well. v may be
// a.
point3d* MultiplyMat34Vect3(point3d* v, const matrix34* m, const point3d* a) {
  MultiplyMat3Vect3(v, &m->r, a);
  return AddVectorSelf(v, &m->t);
}

// Uses the transpose as the inverse rotation, which holds only for an orthonormal 3x3 part: a
// matrix with scale or shear is not inverted by this. With no rotation, a translation of (1, 2, 3)
// becomes (-1, -2, -3).
matrix34* InverseMat34(matrix34* m, const matrix34* a) {
  matrix34 r;
  TransposeMat3(&r.r, &a->r);
  // The translation moves back through the inverted rotation too; negating
  // it alone inverts only pure translations and pure rotations.
  point3d t;
  MultiplyMat3Vect3(&t, &r.r, &a->t);
  NegateVector(&r.t, &t);
  *m = r;
  return m;
}

matrix34* ZeroMat34(matrix34* m) {
  *m = {};
  return m;
}

matrix34* IdentityMat34(matrix34* m) {
  IdentityMat3(&m->r);
  ZeroVector(&m->t);
  return m;
}

// ---------------------------------------------------------------- tests

namespace {

// Keeps a stored count within the plane array. A negative count becomes 0, and with no planes
// every volume test below passes.
int32_t PlaneCount(int32_t count, int32_t max) { return std::clamp(count, 0, max); }

// The normal points to the inner side. A point exactly on the plane gives 0 and counts as outside.
bool GMPointInHalfspace(const gmVector3& p, const gmPlane& plane) { return dot(p - plane.p, plane.n) > 0.0f; }

// Counts the box corners outside one plane's half-space.
template <typename InSide>
int CornersOutside(float x0, float x1, float y0, float y1, float z0, float z1, InSide inside) {
  int out = 0;
  // The three bits of i choose low or high on each axis, so 0..7 visits each corner once: i = 5
  // takes x1, y0, z1.
  for (int i = 0; i < 8; ++i) {
    float x = (i & 1) ? x1 : x0;
    float y = (i & 2) ? y1 : y0;
    float z = (i & 4) ? z1 : z0;
    if (!inside(x, y, z)) ++out;
  }
  return out;
}

}  // namespace

// A plane is a point and a normal, so the sign of the dot product tells the side. Only the sign
// counts here, and the normal need not have unit length.
bool PointInPlaneHalfspace(const point3d* p, const plane3d* plane) {
  point3d d;
  return DotProduct(SubtractVectors(&d, p, &plane->p), &plane->n) > 0.0f;
}

// Moves the centre by the radius along the normal, to the point of the sphere furthest inside, and
// tests that. It needs a unit normal. A centre 2 behind the plane with radius 3 reaches 1 in front
// and passes; with radius 2 it only touches and fails.
bool SphereInPlaneHalfspace(const sphere3d* s, const plane3d* plane) {
  point3d reach;
  ScaleVectorMul(&reach, &plane->n, s->r);
  AddVectorSelf(&reach, &s->c);
  return PointInPlaneHalfspace(&reach, plane);
}

bool GMSphereInPlaneHalfspace(const gmSphere* s, const gmPlane* plane) {
  return GMPointInHalfspace(s->c + plane->n * s->r, *plane);
}

// Each plane is tested alone, so a false result is certain, but a sphere just outside an edge or
// corner, behind no single plane, still passes.
bool SphereInFrustrum(const sphere3d* s, const frustrum* f) {
  int32_t n = PlaneCount(f->count, frustrum::kMaxPlanes);
  for (int32_t i = 0; i < n; ++i)
    if (!SphereInPlaneHalfspace(s, &f->planes[i])) return false;
  return true;
}

bool GMSphereInFrustrum(const gmSphere* s, const gmFrustrum* f) {
  int32_t n = PlaneCount(f->count, gmFrustrum::kMaxPlanes);
  for (int32_t i = 0; i < n; ++i)
    if (!GMSphereInPlaneHalfspace(s, &f->planes[i])) return false;
  return true;
}

// Scales only the normals; the plane points stay valid, as they do not depend on the normal's
// length. The sphere tests need this done first. The result is the old length of the last normal,
// or 0 with no planes.
float NormalizeFrustrumSelf(frustrum* f) {
  float len = 0.0f;
  int32_t n = PlaneCount(f->count, frustrum::kMaxPlanes);
  for (int32_t i = 0; i < n; ++i) len = NormalizeVectorSelf(&f->planes[i].n);
  return len;
}

// Returns 0 for outside, 1 for wholly inside and 2 for undecided or crossing.
int CompareCubeToFrustrum(const AlignedFloatCube* c, const frustrum* f) {
  bool crossing = false;
  int32_t n = PlaneCount(f->count, frustrum::kMaxPlanes);
  for (int32_t i = 0; i < n; ++i) {
    const plane3d* plane = &f->planes[i];
    int out = CornersOutside(c->xmin, c->xmax, c->ymin, c->ymax, c->zmin, c->zmax, [plane](float x, float y, float z) {
      point3d p{x, y, z};
      return PointInPlaneHalfspace(&p, plane);
    });
    // One plane with all eight corners behind it proves the box is outside, so the remaining
    // planes need no test. Corners split among several planes prove nothing, so a box near an edge
    // may give 2 without touching the volume.
    if (out == 8) return 0;
    if (out > 0) crossing = true;
  }
  return crossing ? 2 : 1;
}

bool CubeInFrustrum(const AlignedFloatCube* c, const frustrum* f) { return CompareCubeToFrustrum(c, f) != 0; }

bool GMAlignedCubeInFrustrum(const gmAlignedCube* c, const gmFrustrum* f) {
  // The same corner test as CompareCubeToFrustrum, but crossing and inside both count as true, so
  // no crossing flag is kept.
  int32_t n = PlaneCount(f->count, gmFrustrum::kMaxPlanes);
  for (int32_t i = 0; i < n; ++i) {
    const gmPlane& plane = f->planes[i];
    int out = CornersOutside(c->xmin, c->xmax, c->ymin, c->ymax, c->zmin, c->zmax,
                             [&plane](float x, float y, float z) { return GMPointInHalfspace(gmVector3(x, y, z), plane); });
    if (out == 8) return false;
  }
  return true;
}

// Uses the stored square r2, which must be kept equal to r * r when a radius changes. A point on
// the surface counts as inside.
bool PointInSphere(const point3d* p, const sphere3d* s) {
  point3d d;
  return LengthVectorSquared(SubtractVectors(&d, p, &s->c)) <= s->r2;
}

bool IntersectSpheres(const sphere3d* s1, const sphere3d* s2) {
  point3d d;
  // Uses r, not r2, because the square of a sum is not the sum of the squares. Radii 1 and 2 at
  // distance 3 compare 9 with 9, so touching spheres intersect.
  float reach = s1->r + s2->r;
  return LengthVectorSquared(SubtractVectors(&d, &s1->c, &s2->c)) <= reach * reach;
}

bool IntersectSphereRayGetLocation(const sphere3d* s, const ray3d* ray, point3d* out) {
  point3d l;
  SubtractVectors(&l, &s->c, &ray->o);
  // With a unit direction, t is the distance along the ray to the point nearest the centre.
  float t = DotProduct(&l, &ray->d);
  // h is the square of half the chord: r2 less the squared distance from the centre to the ray's
  // line. Below zero the line misses, and out is left alone.
  float h = s->r2 - (DotProduct(&l, &l) - t * t);
  if (h < 0.0f) return false;
  point3d step;
  // Going back from the nearest point by half the chord gives the first crossing. From the origin
  // along x, with the centre at (5, 0, 0) and r2 = 9, t is 5, h is 9 and the hit is (2, 0, 0).
  ScaleVectorMul(&step, &ray->d, t - static_cast<float>(std::sqrt(static_cast<double>(h))));
  AddVectors(out, &ray->o, &step);
  return true;
}

bool IntersectSphereLineSegmentTest(const sphere3d* s, const lineseg3d* seg) {
  if (PointInSphere(&seg->p1, s)) return true;
  point3d d, toEnd, toStart, x;
  SubtractVectors(&d, &seg->p1, &seg->p0);
  SubtractVectors(&toEnd, &s->c, &seg->p1);
  SubtractVectors(&toStart, &s->c, &seg->p0);
  // A segment of no length outside the sphere meets nothing; every product
  // below would be 0 and pass.
  if (LengthVectorSquared(&d) == 0.0f) return false;
  // The squared cross product is the squared length of d times the squared distance of the centre
  // from the line, so this compares that distance with the radius without dividing.
  if (LengthVectorSquared(CrossProduct(&x, &d, &toEnd)) > LengthVectorSquared(&d) * s->r2) return false;
  // a and b place the centre along d, measured from the end and from the start. With a below 0 and
  // b at least 0, the nearest point of the line lies between the ends. For p0 (0, 0, 0), p1 (10,
  // 0, 0) and centre (4, 1, 0), a is -60 and b is 40.
  float a = DotProduct(&toEnd, &d);
  float b = DotProduct(&toStart, &d);
  return (a < 0.0f && b >= 0.0f) || (a >= 0.0f && b <= 0.0f) || a == 0.0f;
}

bool IntersectSphereLineSegment(const sphere3d* s, const lineseg3d* seg, point3d* out) {
  // Reports only entry from outside: a segment that starts in the sphere gives false. out may be
  // null when only the answer is wanted.
  if (PointInSphere(&seg->p0, s) || !IntersectSphereLineSegmentTest(s, seg)) return false;
  if (!out) return true;
  ray3d ray;
  ray.o = seg->p0;
  point3d d;
  // The ray step measures distances along ray.d, so it needs unit length. The two ends differ
  // here, because the segment test has refused one of no length that starts outside.
  NormalizeVector(&ray.d, SubtractVectors(&d, &seg->p1, &seg->p0));
  // The segment test and the ray step round differently; a grazing segment
  // can pass the one and miss the other.
  return IntersectSphereRayGetLocation(s, &ray, out);
}

bool IntersectLinePlane(point3d* out, const plane3d* plane, const line3d* line) {
  float x = DotProduct(&line->d, &plane->n);
  // A line parallel to the plane gives false and leaves out alone, even when it lies in the plane.
  if (x == 0.0f) return false;
  point3d d;
  SubtractVectors(&d, &plane->p, &line->p);
  point3d step;
  // The quotient is the parameter along line->d, so neither d nor the normal needs unit length.
  // For the plane z = 2 with normal (0, 0, 1) and a line from the origin along (0, 0, 4), it is 2
  // / 4 = 0.5 and the hit has z = 2.
  ScaleVectorMul(&step, &line->d, DotProduct(&d, &plane->n) / x);
  AddVectors(out, &line->p, &step);
  return true;
}

namespace {

bool InTriangle(float px, float py, float ax, float ay, float bx, float by, float ex, float ey) {
  // Each value tells on which side of one edge the point lies, so three equal signs mean inside,
  // for either winding. For (0, 0), (4, 0), (0, 4) and the point (1, 1) they are 4, 8 and 4.
  float c0 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  float c1 = (ex - bx) * (py - by) - (ey - by) * (px - bx);
  float c2 = (ax - ex) * (py - ey) - (ay - ey) * (px - ex);
  // A point on the line of any edge is refused, so a point on an edge shared by two triangles
  // belongs to neither.
  if (c0 == 0.0f || c1 == 0.0f || c2 == 0.0f) return false;
  return (c0 > 0.0f && c1 > 0.0f && c2 > 0.0f) || (c0 < 0.0f && c1 < 0.0f && c2 < 0.0f);
}

}  // namespace

bool PointInTriangle(const point2d* p, const point2d* a, const point2d* b, const point2d* e) {
  return InTriangle(p->x, p->y, a->x, a->y, b->x, b->y, e->x, e->y);
}

bool GMPointInTriangle(const gmVector2* p, const gmVector2* a, const gmVector2* b, const gmVector2* e) {
  return InTriangle((*p)[0], (*p)[1], (*a)[0], (*a)[1], (*b)[0], (*b)[1], (*e)[0], (*e)[1]);
}

float GMNormalFrom3Pts(gmVector3* out, const gmVector3* p0, const gmVector3* p1, const gmVector3* p2) {
  // The normal is held in a local until all three points have been read, so out may be one of
  // them.
  gmVector3 n = cross(*p1 - *p0, *p2 - *p0);
  float len = n.length();
  *out = n / len;
  return len;
}

// ---------------------------------------------------------------- projections

point2d* WorldToViewplanePseudoAxo(point2d* q, const point3d* p, const pseudoAxoData* c) {
  // c[1] and c[3] scale the two floor axes, and both add to the view x. In y they pull opposite
  // ways through c[0] and c[2], while height lowers y by c[4] per unit. With c = {0.5, 1, 0.5, 1,
  // 1}, the point (2, 4, 1) gives x = 6 and y = 2 - 1 - 1 = 0.
  float u = p->x * c->c[1];
  float w = p->y * c->c[3];
  q->x = u + w;
  q->y = w * c->c[2] - u * c->c[0] - p->z * c->c[4];
  return q;
}

point2d* WorldToViewplanePseudoOrtho(point2d* q, const point3d* p, const pseudoOrthoData* c) {
  q->x = p->x * c->c[0];
  // Depth and height both end up in y, so different world points can share one view point.
  q->y = p->y * c->c[1] - p->z * c->c[2];
  return q;
}

point3d* ViewplaneToWorldFloorPseudoOrtho(point3d* p, const point2d* q, const pseudoOrthoData* c) {
  // Undoes WorldToViewplanePseudoOrtho for points at height 0; c[0] and c[1] must not be zero. A
  // view point made from a raised world point comes back as the floor point that is drawn at the
  // same place.
  p->x = q->x / c->c[0];
  p->y = q->y / c->c[1];
  p->z = 0.0f;
  return p;
}
