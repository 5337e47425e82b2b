// Isometric 3D objects: buffers, rotation, shading, projection, drawing
// through the triangle shaders, hit tests and the tool helpers.
#include "zviso3dobj.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "math3d.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvshader.h"

namespace {

constexpr float kMaxShade = 2.0f;
constexpr float kTwoPi = 6.28318530717958647692f;

template <class T>
std::unique_ptr<T[]> NewBuffer(int64_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(n)]);
}

// A view-plane coordinate cut toward zero, kept well inside int32_t (a
// value that is not a number counts as 0).
int32_t Truncate(float v) {
  constexpr float kLimit = 1 << 30;
  if (!(v > -kLimit)) return v < 0.0f ? -(1 << 30) : 0;
  if (!(v < kLimit)) return 1 << 30;
  return static_cast<int32_t>(v);
}

gmVector3 ToGm(const point3d& p) { return gmVector3(p.x, p.y, p.z); }

// The flat shading level of d = n · L: 255 from 1 on, d × 256 truncated,
// 0 for d ≤ 0 (written so that a degenerate polygon's normal, not a
// number, gives 0).
uint8_t ShadeOf(float d) {
  if (!(d > 0.0f)) return 0;
  if (d >= 1.0f) return 255;
  return static_cast<uint8_t>(d * 256.0f);
}


// 1 / |v| with the arithmetic of GMNormalFrom3Pts: a float square root
// rounded once is the same whether taken in float or in double, so the
// four-wide square root below gives these bits too.
float InverseLength(float lengthSquared) {
  return 1.0f / static_cast<float>(std::sqrt(static_cast<double>(lengthSquared)));
}

// The passes below walk the point buffers as runs of floats.
static_assert(sizeof(gmVector3) == 3 * sizeof(float));

#if defined(__SSE2__)
// Four points as rows of x, y and z. Each point is read with one 16-byte
// load, so the float after it must be readable (the next point, the rest
// of a vertex record or a buffer's padding); it is not used.
struct Rows {
  __m128 x, y, z;
};

[[gnu::always_inline]] inline Rows LoadRows(const float* a, const float* b, const float* c, const float* d) {
  const __m128 pa = _mm_loadu_ps(a), pb = _mm_loadu_ps(b), pc = _mm_loadu_ps(c), pd = _mm_loadu_ps(d);
  const __m128 ab01 = _mm_unpacklo_ps(pa, pb), cd01 = _mm_unpacklo_ps(pc, pd);
  const __m128 ab23 = _mm_unpackhi_ps(pa, pb), cd23 = _mm_unpackhi_ps(pc, pd);
  return {_mm_movelh_ps(ab01, cd01), _mm_movehl_ps(cd01, ab01), _mm_movelh_ps(ab23, cd23)};
}

// Rows back into four consecutive points. Each store writes 16 bytes, the
// last float of each being overwritten by the next point, and of the
// fourth by the point after the four (or the buffer's padding).
[[gnu::always_inline]] inline void StoreRows(float* out, const Rows& r) {
  const __m128 xy01 = _mm_unpacklo_ps(r.x, r.y), xy23 = _mm_unpackhi_ps(r.x, r.y);
  _mm_storeu_ps(out, _mm_movelh_ps(xy01, r.z));
  _mm_storeu_ps(out + 3, _mm_shuffle_ps(xy01, r.z, _MM_SHUFFLE(1, 1, 3, 2)));
  _mm_storeu_ps(out + 6, _mm_shuffle_ps(xy23, r.z, _MM_SHUFFLE(2, 2, 1, 0)));
  _mm_storeu_ps(out + 9, _mm_shuffle_ps(xy23, r.z, _MM_SHUFFLE(3, 3, 3, 2)));
}

// (p1 - p0) × (p2 - p0) of one polygon's points (16-byte loads), with its
// components turned to (z, x, y): a × b = (a · b.yzx - a.yzx · b).yzx, and
// the last turn is left to the transposition that follows.
[[gnu::always_inline]] inline __m128 TurnedCross(const float* p0, const float* p1, const float* p2) {
  const __m128 o = _mm_loadu_ps(p0);
  const __m128 a = _mm_sub_ps(_mm_loadu_ps(p1), o), b = _mm_sub_ps(_mm_loadu_ps(p2), o);
  const __m128 aYzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 bYzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
  return _mm_sub_ps(_mm_mul_ps(a, bYzx), _mm_mul_ps(aYzx, b));
}

// The unit normals of four polygons from the points at their corners
// (three float offsets per polygon): the cross products lane by lane the scalar
// arithmetic (no fused operations: the baseline has none), then as rows
// the length, its square root and inverse, and the products.
[[gnu::always_inline]] inline Rows CornerNormals(const float* v, const int64_t* c) {
  const __m128 c0 = TurnedCross(v + c[0], v + c[1], v + c[2]);
  const __m128 c1 = TurnedCross(v + c[3], v + c[4], v + c[5]);
  const __m128 c2 = TurnedCross(v + c[6], v + c[7], v + c[8]);
  const __m128 c3 = TurnedCross(v + c[9], v + c[10], v + c[11]);
  const __m128 t01 = _mm_unpacklo_ps(c0, c1), t23 = _mm_unpacklo_ps(c2, c3);
  const __m128 u01 = _mm_unpackhi_ps(c0, c1), u23 = _mm_unpackhi_ps(c2, c3);
  const __m128 z = _mm_movelh_ps(t01, t23), x = _mm_movehl_ps(t23, t01), y = _mm_movelh_ps(u01, u23);
  const __m128 lengthSquared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
  const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(lengthSquared));
  return {_mm_mul_ps(x, inverse), _mm_mul_ps(y, inverse), _mm_mul_ps(z, inverse)};
}

// ShadeOf of four dot products, as bytes in the low 32 bits.
[[gnu::always_inline]] inline uint32_t ShadesOf(const Rows& n, const gmVector3& light) {
  const __m128 d = _mm_add_ps(
      _mm_add_ps(_mm_mul_ps(n.x, _mm_set1_ps(light[0])), _mm_mul_ps(n.y, _mm_set1_ps(light[1]))),
      _mm_mul_ps(n.z, _mm_set1_ps(light[2])));
  const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(d, _mm_setzero_ps()));  // false for NaN
  const __m128i full = _mm_castps_si128(_mm_cmpge_ps(d, _mm_set1_ps(1.0f)));
  const __m128i part = _mm_cvttps_epi32(_mm_mul_ps(d, _mm_set1_ps(256.0f)));
  const __m128i shade = _mm_or_si128(_mm_and_si128(full, _mm_set1_epi32(255)),
                                     _mm_andnot_si128(full, _mm_and_si128(positive, part)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(shade, shade), shade)));
}

// One normal's x, y, z (lanes 0-2) without touching the float after them.
[[gnu::always_inline]] inline void Store3(float* out, __m128 v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
  _mm_store_ss(out + 2, _mm_movehl_ps(v, v));
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Eight lanes with AVX, chosen at run time. The target has no fused
// multiply-add, so every product is rounded before its sum as in the
// scalar code and the results keep their bits. The short loops over
// registers are unrolled by hand: left rolled, their arrays live in memory.
#define ZV_ISO_AVX 1
#define ZV_AVX __attribute__((target("avx")))
#define ZV_AVX_INLINE __attribute__((target("avx"), always_inline)) inline

bool HasAVX() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}

struct Rows8 {
  __m256 x, y, z;
};

// The 16 bytes at lo in the low half, at hi in the high half.
ZV_AVX_INLINE __m256 Pair(const float* lo, const float* hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

// LoadRows of a, b, c, d in the low halves and of e, f, g, h in the high.
ZV_AVX_INLINE Rows8 LoadRows8(const float* a, const float* b, const float* c, const float* d,
                                                     const float* e, const float* f, const float* g, const float* h) {
  const __m256 pa = Pair(a, e), pb = Pair(b, f), pc = Pair(c, g), pd = Pair(d, h);
  const __m256 ab01 = _mm256_unpacklo_ps(pa, pb), cd01 = _mm256_unpacklo_ps(pc, pd);
  const __m256 ab23 = _mm256_unpackhi_ps(pa, pb), cd23 = _mm256_unpackhi_ps(pc, pd);
  return {_mm256_shuffle_ps(ab01, cd01, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(ab01, cd01, _MM_SHUFFLE(3, 2, 3, 2)),
          _mm256_shuffle_ps(ab23, cd23, _MM_SHUFFLE(1, 0, 1, 0))};
}

// StoreRows of eight consecutive points, the low halves first.
ZV_AVX_INLINE void StoreRows8(float* out, const Rows8& r) {
  const __m256 xy01 = _mm256_unpacklo_ps(r.x, r.y), xy23 = _mm256_unpackhi_ps(r.x, r.y);
  const __m256 s[4] = {_mm256_shuffle_ps(xy01, r.z, _MM_SHUFFLE(1, 0, 1, 0)),
                       _mm256_shuffle_ps(xy01, r.z, _MM_SHUFFLE(1, 1, 3, 2)),
                       _mm256_shuffle_ps(xy23, r.z, _MM_SHUFFLE(2, 2, 1, 0)),
                       _mm256_shuffle_ps(xy23, r.z, _MM_SHUFFLE(3, 3, 3, 2))};
  #pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) _mm_storeu_ps(out + 3 * k, _mm256_castps256_ps128(s[k]));
  #pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) _mm_storeu_ps(out + 12 + 3 * k, _mm256_extractf128_ps(s[k], 1));
}

// TurnedCross of one polygon's points in the low half and another's in
// the high half.
ZV_AVX_INLINE __m256 TurnedCross8(const float* a0, const float* a1, const float* a2,
                                                         const float* b0, const float* b1, const float* b2) {
  const __m256 o = Pair(a0, b0);
  const __m256 a = _mm256_sub_ps(Pair(a1, b1), o), b = _mm256_sub_ps(Pair(a2, b2), o);
  const __m256 aYzx = _mm256_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
  const __m256 bYzx = _mm256_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
  return _mm256_sub_ps(_mm256_mul_ps(a, bYzx), _mm256_mul_ps(aYzx, b));
}

// The unit normals of eight polygons from the turned cross products of
// polygons k and k + 4 (k = 0-3): polygons 0-3 in the low halves, 4-7 in
// the high.
ZV_AVX_INLINE Rows8 Normalise8(__m256 c0, __m256 c1, __m256 c2, __m256 c3) {
  const __m256 t01 = _mm256_unpacklo_ps(c0, c1), t23 = _mm256_unpacklo_ps(c2, c3);
  const __m256 u01 = _mm256_unpackhi_ps(c0, c1), u23 = _mm256_unpackhi_ps(c2, c3);
  const __m256 z = _mm256_shuffle_ps(t01, t23, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 x = _mm256_shuffle_ps(t01, t23, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 y = _mm256_shuffle_ps(u01, u23, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 lengthSquared =
      _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)), _mm256_mul_ps(z, z));
  const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_sqrt_ps(lengthSquared));
  return {_mm256_mul_ps(x, inverse), _mm256_mul_ps(y, inverse), _mm256_mul_ps(z, inverse)};
}

// CornerNormals of eight polygons from the world and the view points at
// once, each polygon's corners read once for both.
ZV_AVX_INLINE void CornerNormals8(const float* world, const float* view, const int64_t* c, Rows8& w, Rows8& v) {
  __m256 cw[4], cv[4];
  #pragma GCC unroll 4
  for (int32_t k = 0; k < 4; ++k) {
    const int64_t* a = c + 3 * k;
    const int64_t* b = c + 3 * k + 12;
    cw[k] = TurnedCross8(world + a[0], world + a[1], world + a[2], world + b[0], world + b[1], world + b[2]);
    cv[k] = TurnedCross8(view + a[0], view + a[1], view + a[2], view + b[0], view + b[1], view + b[2]);
  }
  w = Normalise8(cw[0], cw[1], cw[2], cw[3]);
  v = Normalise8(cv[0], cv[1], cv[2], cv[3]);
}

// ShadeOf of eight dot products, as bytes.
ZV_AVX_INLINE uint64_t ShadesOf8(const Rows8& n, const gmVector3& light) {
  const __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(n.x, _mm256_set1_ps(light[0])),
                                               _mm256_mul_ps(n.y, _mm256_set1_ps(light[1]))),
                                 _mm256_mul_ps(n.z, _mm256_set1_ps(light[2])));
  const __m256 positive = _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_GT_OQ);  // false for NaN
  const __m256 full = _mm256_cmp_ps(d, _mm256_set1_ps(1.0f), _CMP_GE_OQ);
  const __m256 part = _mm256_castsi256_ps(_mm256_cvttps_epi32(_mm256_mul_ps(d, _mm256_set1_ps(256.0f))));
  const __m256i shade = _mm256_castps_si256(_mm256_or_ps(_mm256_and_ps(full, _mm256_castsi256_ps(_mm256_set1_epi32(255))),
                                                         _mm256_andnot_ps(full, _mm256_and_ps(positive, part))));
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(shade), _mm256_extractf128_si256(shade, 1));
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(words, words)));
}
#endif

// The widest form processing may take (see ZvIso3DObj::SetLaneLimit).
int32_t sLaneLimit = 8;

// One pass of polygon normals (see ZvIso3DObj::PolygonNormals).
struct NormalPass {
  Obj3dPoly* polys;
  const int64_t* corners;  // three float offsets per polygon, -1 for missing vertices
  const float* world;      // rotated points
  const float* view;       // projected points
  bool doWorld, doView;
  const gmVector3* light;  // shades the world normals when set
};

void ScalarNormals(const NormalPass& j, int32_t from, int32_t to) {
  auto unitNormal = [](const float* p0, const float* p1, const float* p2, gmVector3& out) {
    const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
    const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
    const float x = ay * bz - az * by, y = az * bx - ax * bz, z = ax * by - ay * bx;
    const float inverse = InverseLength(x * x + y * y + z * z);
    out.assign(x * inverse, y * inverse, z * inverse);
  };
  for (int32_t i = from; i < to; ++i) {
    Obj3dPoly& p = j.polys[i];
    const int64_t* c = &j.corners[3 * i];
    if (j.doWorld) {
      if (c[0] < 0) p.worldNormal.assign(0, 0, 0);
      else unitNormal(j.world + c[0], j.world + c[1], j.world + c[2], p.worldNormal);
      if (j.light) p.shade = ShadeOf(dot(p.worldNormal, *j.light));
    }
    if (j.doView) {
      if (c[0] < 0) p.viewNormal.assign(0, 0, 0);
      else unitNormal(j.view + c[0], j.view + c[1], j.view + c[2], p.viewNormal);
    }
  }
}

#if defined(__SSE2__)
// Polygons i to i + 3; a group naming a missing vertex goes one by one.
[[gnu::always_inline]] inline void Normals4(const NormalPass& j, int32_t i) {
  const int64_t* c = j.corners + 3 * i;
  if ((c[0] | c[3] | c[6] | c[9]) < 0) {
    ScalarNormals(j, i, i + 4);
    return;
  }
  Obj3dPoly* p = j.polys + i;
  if (j.doWorld && j.doView) {
    // Each world normal goes out with its view normal's x in one 16-byte
    // store (the fields follow each other), the view's y and z in one
    // 8-byte store.
    const Rows w = CornerNormals(j.world, c), v = CornerNormals(j.view, c);
    const __m128 wxy01 = _mm_unpacklo_ps(w.x, w.y), wxy23 = _mm_unpackhi_ps(w.x, w.y);
    const __m128 wzvx01 = _mm_unpacklo_ps(w.z, v.x), wzvx23 = _mm_unpackhi_ps(w.z, v.x);
    const __m128 vyz01 = _mm_unpacklo_ps(v.y, v.z), vyz23 = _mm_unpackhi_ps(v.y, v.z);
    static_assert(offsetof(Obj3dPoly, viewNormal) == offsetof(Obj3dPoly, worldNormal) + 3 * sizeof(float));
    _mm_storeu_ps(&p[0].worldNormal[0], _mm_movelh_ps(wxy01, wzvx01));
    _mm_storeu_ps(&p[1].worldNormal[0], _mm_movehl_ps(wzvx01, wxy01));
    _mm_storeu_ps(&p[2].worldNormal[0], _mm_movelh_ps(wxy23, wzvx23));
    _mm_storeu_ps(&p[3].worldNormal[0], _mm_movehl_ps(wzvx23, wxy23));
    _mm_storel_pi(reinterpret_cast<__m64*>(&p[0].viewNormal[1]), vyz01);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&p[1].viewNormal[1]), vyz01);
    _mm_storel_pi(reinterpret_cast<__m64*>(&p[2].viewNormal[1]), vyz23);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&p[3].viewNormal[1]), vyz23);
    if (j.light) {
      const uint32_t shades = ShadesOf(w, *j.light);
      #pragma GCC unroll 4
      for (int32_t k = 0; k < 4; ++k) p[k].shade = static_cast<uint8_t>(shades >> (8 * k));
    }
    return;
  }
  const Rows w = CornerNormals(j.doWorld ? j.world : j.view, c);
  const __m128 xy01 = _mm_unpacklo_ps(w.x, w.y), xy23 = _mm_unpackhi_ps(w.x, w.y);
  const __m128 out[4] = {_mm_movelh_ps(xy01, w.z), _mm_shuffle_ps(xy01, w.z, _MM_SHUFFLE(1, 1, 3, 2)),
                         _mm_shuffle_ps(xy23, w.z, _MM_SHUFFLE(2, 2, 1, 0)),
                         _mm_shuffle_ps(xy23, w.z, _MM_SHUFFLE(3, 3, 3, 2))};
  #pragma GCC unroll 4
  for (int32_t k = 0; k < 4; ++k) Store3(j.doWorld ? &p[k].worldNormal[0] : &p[k].viewNormal[0], out[k]);
  if (j.doWorld && j.light) {
    const uint32_t shades = ShadesOf(w, *j.light);
    #pragma GCC unroll 4
    for (int32_t k = 0; k < 4; ++k) p[k].shade = static_cast<uint8_t>(shades >> (8 * k));
  }
}
#endif

#if defined(ZV_ISO_AVX)
// Both normals (and the shades) of polygons in groups of eight from the
// first; a group naming a missing vertex goes as two groups of four.
// Answers where it stopped.
ZV_AVX int32_t Normals8(const NormalPass& j, int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const int64_t* c = j.corners + 3 * i;
    if ((c[0] | c[3] | c[6] | c[9] | c[12] | c[15] | c[18] | c[21]) < 0) {
      Normals4(j, i);
      Normals4(j, i + 4);
      continue;
    }
    Obj3dPoly* p = j.polys + i;
    // As in Normals4, polygons 0-3 from the low halves, 4-7 from the high.
    Rows8 w, v;
    CornerNormals8(j.world, j.view, c, w, v);
    const __m256 wxy01 = _mm256_unpacklo_ps(w.x, w.y), wxy23 = _mm256_unpackhi_ps(w.x, w.y);
    const __m256 wzvx01 = _mm256_unpacklo_ps(w.z, v.x), wzvx23 = _mm256_unpackhi_ps(w.z, v.x);
    const __m256 vyz01 = _mm256_unpacklo_ps(v.y, v.z), vyz23 = _mm256_unpackhi_ps(v.y, v.z);
    const __m256 s[4] = {_mm256_shuffle_ps(wxy01, wzvx01, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm256_shuffle_ps(wxy01, wzvx01, _MM_SHUFFLE(3, 2, 3, 2)),
                         _mm256_shuffle_ps(wxy23, wzvx23, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm256_shuffle_ps(wxy23, wzvx23, _MM_SHUFFLE(3, 2, 3, 2))};
    #pragma GCC unroll 4
    for (int32_t k = 0; k < 4; ++k) {
      _mm_storeu_ps(&p[k].worldNormal[0], _mm256_castps256_ps128(s[k]));
      _mm_storeu_ps(&p[k + 4].worldNormal[0], _mm256_extractf128_ps(s[k], 1));
    }
    const __m128 vyz[4] = {_mm256_castps256_ps128(vyz01), _mm256_castps256_ps128(vyz23),
                           _mm256_extractf128_ps(vyz01, 1), _mm256_extractf128_ps(vyz23, 1)};
    #pragma GCC unroll 4
    for (int32_t k = 0; k < 4; ++k) {
      _mm_storel_pi(reinterpret_cast<__m64*>(&p[2 * k].viewNormal[1]), vyz[k]);
      _mm_storeh_pi(reinterpret_cast<__m64*>(&p[2 * k + 1].viewNormal[1]), vyz[k]);
    }
    if (j.light) {
      const uint64_t shades = ShadesOf8(w, *j.light);
      #pragma GCC unroll 8
      for (int32_t k = 0; k < 8; ++k) p[k].shade = static_cast<uint8_t>(shades >> (8 * k));
    }
  }
  return i;
}

// A vertex pass's points and constants (see ZvIso3DObj::VertexPass).
struct VertexJob {
  const float* in;   // positions (with rotated) or rotated points
  int64_t stride;    // floats from one input point to the next
  float* rotated;    // null: no rotation
  float* projected;  // null: no projection
  float m[3][3], offset[3], location[3], k[3], v[3];
};

// Vertices in groups of eight from the first; answers where it stopped.
ZV_AVX int32_t Vertices8(const VertexJob& j, int32_t n) {
  const __m256 m00 = _mm256_set1_ps(j.m[0][0]), m01 = _mm256_set1_ps(j.m[0][1]), m02 = _mm256_set1_ps(j.m[0][2]);
  const __m256 m10 = _mm256_set1_ps(j.m[1][0]), m11 = _mm256_set1_ps(j.m[1][1]), m12 = _mm256_set1_ps(j.m[1][2]);
  const __m256 m20 = _mm256_set1_ps(j.m[2][0]), m21 = _mm256_set1_ps(j.m[2][1]), m22 = _mm256_set1_ps(j.m[2][2]);
  const __m256 ox = _mm256_set1_ps(j.offset[0]), oy = _mm256_set1_ps(j.offset[1]), oz = _mm256_set1_ps(j.offset[2]);
  const __m256 lx = _mm256_set1_ps(j.location[0]), ly = _mm256_set1_ps(j.location[1]);
  const __m256 lz = _mm256_set1_ps(j.location[2]);
  const __m256 k1 = _mm256_set1_ps(j.k[0]), k2 = _mm256_set1_ps(j.k[1]), k3 = _mm256_set1_ps(j.k[2]);
  const __m256 vx = _mm256_set1_ps(j.v[0]), vy = _mm256_set1_ps(j.v[1]), vz = _mm256_set1_ps(j.v[2]);
  const __m256 far = _mm256_set1_ps(16535.0f);
  const int64_t s = j.stride;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const float* a = j.in + i * s;
    Rows8 r = LoadRows8(a, a + s, a + 2 * s, a + 3 * s, a + 4 * s, a + 5 * s, a + 6 * s, a + 7 * s);
    if (j.rotated) {
      r = {_mm256_add_ps(
               _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m00, r.x), _mm256_mul_ps(m01, r.y)), _mm256_mul_ps(m02, r.z)),
               ox),
           _mm256_add_ps(
               _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m10, r.x), _mm256_mul_ps(m11, r.y)), _mm256_mul_ps(m12, r.z)),
               oy),
           _mm256_add_ps(
               _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m20, r.x), _mm256_mul_ps(m21, r.y)), _mm256_mul_ps(m22, r.z)),
               oz)};
      StoreRows8(j.rotated + 3 * i, r);
    }
    if (j.projected) {
      const __m256 x = _mm256_add_ps(r.x, lx), y = _mm256_add_ps(r.y, ly), z = _mm256_add_ps(r.z, lz);
      const __m256 depth =
          _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(vx, x), _mm256_mul_ps(vy, y)), _mm256_mul_ps(vz, z));
      StoreRows8(j.projected + 3 * i, {_mm256_mul_ps(x, k1), _mm256_sub_ps(_mm256_mul_ps(y, k2), _mm256_mul_ps(z, k3)),
                                       _mm256_sub_ps(far, depth)});
    }
  }
  return i;
}
#endif
}  // namespace

// ---- buffers and frames -------------------------------------------------------------------

ZvIso3DObj::ZvIso3DObj(int32_t maxVertices, int32_t maxPolygons) { SetDataBuffers(maxVertices, maxPolygons); }

ZvIso3DObj::~ZvIso3DObj() = default;

bool ZvIso3DObj::SetDataBuffers(int32_t vertices, int32_t polygons) {
  if (mVertexCapacity < vertices) {
    mRotated = NewBuffer<gmVector3>(int64_t{vertices} + 1);
    mProjected = NewBuffer<gmVector3>(int64_t{vertices} + 1);
    mTransformed = NewBuffer<gmVector3>(vertices);
    mTransformedVertexNormals = NewBuffer<gmVector3>(vertices);
    if (!mRotated || !mProjected || !mTransformed || !mTransformedVertexNormals) {
      mRotated.reset(), mProjected.reset(), mTransformed.reset(), mTransformedVertexNormals.reset();
      mVertexCapacity = 0;
      return false;
    }
    mVertexCapacity = vertices;
  }
  if (mPolygonCapacity < polygons) {
    mPolygonValues = NewBuffer<uint32_t>(polygons);
    mPolys = NewBuffer<Obj3dPoly>(polygons);
    mTransformedPolyNormals = NewBuffer<gmVector3>(polygons);
    mCorners = NewBuffer<int64_t>(3 * static_cast<int64_t>(polygons));
    if (!mPolygonValues || !mPolys || !mTransformedPolyNormals || !mCorners) {
      mPolygonValues.reset(), mPolys.reset(), mTransformedPolyNormals.reset(), mCorners.reset();
      mPolygonCapacity = 0;
      return false;
    }
    mPolygonCapacity = polygons;
  }
  return true;
}

bool ZvIso3DObj::SetFrame(Zv3DObjDesc* desc, ZVImage* image, float scale) {
  if (!desc) return false;
  Zv3DObj::SetFrame(desc, image, scale);
  if ((mVertexCapacity < mVertexCount || mPolygonCapacity < mPolygonCount) &&
      !SetDataBuffers(mVertexCount, mPolygonCount))
    return false;
  ZvPolygonDesc* polygons = desc->GetPolygonList();
  for (int32_t i = 0; i < mPolygonCount; ++i) {
    // The corners the normals are taken from, -1 for a polygon that names
    // missing vertices (a description is never edited while shown).
    const bool wellFormed = polygons[i].IsWellFormed(mVertexCount);
    for (int32_t k = 0; k < 3; ++k) mCorners[3 * i + k] = wellFormed ? 3 * int64_t{polygons[i].vertexIndex[k]} : -1;
    mPolys[i].polygon = &polygons[i];
    mPolys[i].colour = Obj3dPoly::kColourUnset;
    mPolys[i].visible = 1;
  }
  ComputeRadius();
  return true;
}

bool ZvIso3DObj::Ready() const {
  return mVertexCount <= mVertexCapacity && mPolygonCount <= mPolygonCapacity && (mVertexList || mVertexCount == 0);
}

// ---- processing ---------------------------------------------------------------------------

int32_t ZvIso3DObj::SetLaneLimit(int32_t lanes) {
  const int32_t previous = sLaneLimit;
  sLaneLimit = lanes;
  return previous;
}

int32_t ZvIso3DObj::GetLanes() {
#if defined(ZV_ISO_AVX)
  if (sLaneLimit >= 8 && HasAVX()) return 8;
#endif
#if defined(__SSE2__)
  if (sLaneLimit >= 4) return 4;
#endif
  return 1;
}

void ZvIso3DObj::ProcessForDrawing(const GLLight* light, const Obj3dView* view) {
  if (TestFlags(kFlagProcessed) || !view || !Ready()) return;
  // RotateToWorld and ProjectToView in one pass over the vertices, then
  // CalculateNormals, CalculateShading and CalculateViewNormals in one pass
  // over the polygons; the shading reads only the world normals.
  SetRotationMatrixFromAngles();
  VertexPass(true, view);
  const gmVector3 lightVector = ToGm(light ? light->scaledVector : view->light.scaledVector);
  PolygonNormals(true, true, &lightVector);
  SetFlags(kFlagProcessed);
}

void ZvIso3DObj::RotateToWorld() {
  if (!Ready()) return;
  SetRotationMatrixFromAngles();
  VertexPass(true, nullptr);
}

void ZvIso3DObj::ProjectToView(const Obj3dView* view) {
  if (Ready() && view) VertexPass(false, view);
}

// With rotate, each rotated vertex is the matrix times the position plus
// the parent's attach vertex; with a view, each projected vertex is
// WorldToViewplane3PseudoOrtho of rotated + location written out (the same
// arithmetic). Eight or four vertices at a time where the machine allows,
// lane by lane the scalar arithmetic, so every way gives the same bits.
void ZvIso3DObj::VertexPass(bool rotate, const Obj3dView* view) {
  gmVector3 offset;
  if (rotate && AttachVertexInParent()) {
    // The parent, processed first, carries the attach vertex where it is
    // this frame.
    const auto* parent = dynamic_cast<const ZvIso3DObj*>(mParent);
    if (parent && parent->Ready() && mAttachVertexID < parent->mVertexCapacity) offset = parent->mRotated[mAttachVertexID];
  }
  const gmMatrix3 m = mRotation;
  const gmVector3 location = mLocation;
  float k1 = 0, k2 = 0, k3 = 0, vx = 0, vy = 0, vz = 0;
  if (view) {
    k1 = view->projection.c[0], k2 = view->projection.c[1], k3 = view->projection.c[2];
    vx = view->viewVector[0], vy = view->viewVector[1], vz = view->viewVector[2];
  }
  const int32_t n = mVertexCount;
  [[maybe_unused]] const int32_t lanes = GetLanes();
  int32_t i = 0;
#if defined(ZV_ISO_AVX)
  if (lanes == 8 && n >= 8) {
    VertexJob j{};
    j.in = rotate ? &mVertexList[0].position[0] : &mRotated[0][0];
    static_assert(sizeof(Zv3DVertex) % sizeof(float) == 0);
    j.stride = rotate ? int64_t{sizeof(Zv3DVertex) / sizeof(float)} : 3;
    j.rotated = rotate ? &mRotated[0][0] : nullptr;
    j.projected = view ? &mProjected[0][0] : nullptr;
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 3; ++c) j.m[r][c] = m.m_[r][c];
    for (int32_t c = 0; c < 3; ++c) j.offset[c] = offset[c], j.location[c] = location[c];
    j.k[0] = k1, j.k[1] = k2, j.k[2] = k3, j.v[0] = vx, j.v[1] = vy, j.v[2] = vz;
    i = Vertices8(j, n);
  }
#endif
#if defined(__SSE2__)
  const __m128 m00 = _mm_set1_ps(m.m_[0][0]), m01 = _mm_set1_ps(m.m_[0][1]), m02 = _mm_set1_ps(m.m_[0][2]);
  const __m128 m10 = _mm_set1_ps(m.m_[1][0]), m11 = _mm_set1_ps(m.m_[1][1]), m12 = _mm_set1_ps(m.m_[1][2]);
  const __m128 m20 = _mm_set1_ps(m.m_[2][0]), m21 = _mm_set1_ps(m.m_[2][1]), m22 = _mm_set1_ps(m.m_[2][2]);
  const __m128 ox = _mm_set1_ps(offset[0]), oy = _mm_set1_ps(offset[1]), oz = _mm_set1_ps(offset[2]);
  const __m128 lx = _mm_set1_ps(location[0]), ly = _mm_set1_ps(location[1]), lz = _mm_set1_ps(location[2]);
  const __m128 k1s = _mm_set1_ps(k1), k2s = _mm_set1_ps(k2), k3s = _mm_set1_ps(k3);
  const __m128 vxs = _mm_set1_ps(vx), vys = _mm_set1_ps(vy), vzs = _mm_set1_ps(vz), far = _mm_set1_ps(16535.0f);
  auto project = [&](const Rows& r, float* out) {
    const __m128 x = _mm_add_ps(r.x, lx), y = _mm_add_ps(r.y, ly), z = _mm_add_ps(r.z, lz);
    const __m128 depth = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vxs, x), _mm_mul_ps(vys, y)), _mm_mul_ps(vzs, z));
    StoreRows(out, {_mm_mul_ps(x, k1s), _mm_sub_ps(_mm_mul_ps(y, k2s), _mm_mul_ps(z, k3s)), _mm_sub_ps(far, depth)});
  };
  if (lanes >= 4 && rotate) {
    for (; i + 4 <= n; i += 4) {
      const Rows p = LoadRows(&mVertexList[i].position[0], &mVertexList[i + 1].position[0],
                              &mVertexList[i + 2].position[0], &mVertexList[i + 3].position[0]);
      const Rows r = {
          _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m00, p.x), _mm_mul_ps(m01, p.y)), _mm_mul_ps(m02, p.z)), ox),
          _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m10, p.x), _mm_mul_ps(m11, p.y)), _mm_mul_ps(m12, p.z)), oy),
          _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m20, p.x), _mm_mul_ps(m21, p.y)), _mm_mul_ps(m22, p.z)), oz)};
      StoreRows(&mRotated[i][0], r);
      if (view) project(r, &mProjected[i][0]);
    }
  } else if (lanes >= 4 && view) {
    for (; i + 4 <= n; i += 4)
      project(LoadRows(&mRotated[i][0], &mRotated[i + 1][0], &mRotated[i + 2][0], &mRotated[i + 3][0]),
              &mProjected[i][0]);
  }
#endif
  for (; i < n; ++i) {
    if (rotate) mRotated[i] = m * mVertexList[i].position + offset;
    if (!view) continue;
    const gmVector3 p = mRotated[i] + location;
    mProjected[i].assign(p[0] * k1, p[1] * k2 - p[2] * k3, 16535.0f - (vx * p[0] + vy * p[1] + vz * p[2]));
  }
}

void ZvIso3DObj::CalculateNormals() {
  if (Ready()) PolygonNormals(true, false, nullptr);
}

void ZvIso3DObj::CalculateViewNormals() {
  if (Ready()) PolygonNormals(false, true, nullptr);
}

void ZvIso3DObj::CalculateShading(const gmVector3* lightVector) {
  if (!Ready() || !lightVector) return;
  for (int32_t i = 0; i < mPolygonCount; ++i) mPolys[i].shade = ShadeOf(dot(mPolys[i].worldNormal, *lightVector));
}

// The unit normals of every polygon's first three rotated (world) and
// projected (view) points, (p1 - p0) × (p2 - p0) normalised with the
// arithmetic of GMNormalFrom3Pts, over the corner table SetFrame made; with
// a light vector the world normals are shaded in the same pass. A polygon
// that is not well formed gets 0. Eight (both normals) or four polygons at
// a time where the machine allows, lane by lane the scalar arithmetic.
void ZvIso3DObj::PolygonNormals(bool world, bool view, const gmVector3* light) {
  // The point buffers are null without vertices (every corner is then -1).
  const NormalPass j{mPolys.get(),
                     mCorners.get(),
                     reinterpret_cast<const float*>(mRotated.get()),
                     reinterpret_cast<const float*>(mProjected.get()),
                     world,
                     view,
                     light};
  const int32_t n = mPolygonCount;
  [[maybe_unused]] const int32_t lanes = GetLanes();
  int32_t i = 0;
#if defined(ZV_ISO_AVX)
  if (lanes == 8 && world && view) i = Normals8(j, n);
#endif
#if defined(__SSE2__)
  if (lanes >= 4)
    for (; i + 4 <= n; i += 4) Normals4(j, i);
#endif
  ScalarNormals(j, i, n);
}

// ---- drawing ------------------------------------------------------------------------------

void ZvIso3DObj::Draw(const GLLight* light, const Obj3dView* view) {
  if (!view || !Ready()) return;
  if (!light) light = &view->light;
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(view->zBuffer);
  for (int32_t i = 0; i < mPolygonCount; ++i) {
    Obj3dPoly* p = &mPolys[i];
    if (!p->visible || !p->polygon) continue;
    DrawPolygon(p, light, view, z, p->polygon->IsSmooth());
  }
}

void ZvIso3DObj::Poly_Draw_GT(Obj3dPoly* poly, const GLLight* light, const Obj3dView* view) {
  if (view) DrawPolygon(poly, light, view, ZVShaderZBuffer::FromOffport(view->zBuffer), true);
}

void ZvIso3DObj::Poly_Draw_FT(Obj3dPoly* poly, const GLLight* light, const Obj3dView* view) {
  if (view) DrawPolygon(poly, light, view, ZVShaderZBuffer::FromOffport(view->zBuffer), false);
}

void ZvIso3DObj::DrawPolygon(Obj3dPoly* poly, const GLLight* light, const Obj3dView* view, const ZVShaderZBuffer& z,
                             bool gouraud) {
  if (!poly || !poly->polygon || !light || !view || !view->surface || !gpSoftwareShader || !Ready()) return;
  ZvPolygonDesc& d = *poly->polygon;
  if (!d.IsWellFormed(mVertexCount)) return;

  const float ox = static_cast<float>(view->viewRect.left), oy = static_cast<float>(view->viewRect.top);
  const gmVector3 shading = ToGm(light->vector) * light->contrast;
  const float flatShade = std::min(kMaxShade, poly->shade * (1.0f / 255.0f) + light->ambient);
  ShaderVertex sv[4];
  for (int32_t i = 0; i < d.vertexCount; ++i) {
    const int32_t k = d.vertexIndex[i];
    float shade = flatShade;
    if (gouraud) {
      // The direction from the object's origin to the vertex; a vertex at
      // the origin has none and gets the ambient alone.
      const gmVector3& r = mRotated[k];
      const float length = r.length();
      float lit = length > 0.0f ? dot(r, shading) / length : 0.0f;
      if (!(lit > 0.0f)) lit = 0.0f;
      shade = std::min(kMaxShade, lit + light->ambient);
    }
    sv[i] = ShaderVertex{mProjected[k][0] - ox, mProjected[k][1] - oy, mProjected[k][2], 0.0f, d.u[i], d.v[i], shade};
  }

  ZVOffport* texture = d.textureSurface;
  if (!texture && mTextureImage) {
    texture = ZVOffportManager::Instance()->AllocateTexture(mTextureImage, d.textureSetID, d.textureSubset);
    d.HoldTexture(texture);
  }
  ShaderTriangle t;
  t.flags = kShaderZBuffered;
  if (gouraud) t.flags |= kShaderGouraud;
  if (texture) t.flags |= kShaderTextured;
  t.texture = texture;
  if (!texture) {
    if (poly->colour == Obj3dPoly::kColourUnset) poly->colour = RGBToPixel(view->surface, d.GetRGB());
    t.colour = poly->colour;
  }
  // DrawTriangle sorts the pointers in place: they are set for each draw.
  t.vertex[0] = &sv[0], t.vertex[1] = &sv[1], t.vertex[2] = &sv[2];
  gpSoftwareShader->DrawTriangle(&t, &view->clipRect, view->surface, &z);
  if (d.vertexCount == 4) {
    t.vertex[0] = &sv[0], t.vertex[1] = &sv[2], t.vertex[2] = &sv[3];
    gpSoftwareShader->DrawTriangle(&t, &view->clipRect, view->surface, &z);
  }
}

// ---- hit tests ----------------------------------------------------------------------------

void ZvIso3DObj::GetBoundingRect(ZVLRect* rect) const {
  *rect = ZVLRect{};
  if (!Ready() || mVertexCount <= 0) return;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float left = kInf, top = kInf, right = -kInf, bottom = -kInf;
  for (int32_t i = 0; i < mVertexCount; ++i) {
    const gmVector3& p = mProjected[i];
    if (p[0] < left) left = p[0];
    if (p[0] > right) right = p[0];
    if (p[1] < top) top = p[1];
    if (p[1] > bottom) bottom = p[1];
  }
  if (left > right || top > bottom) return;  // nothing but values that are not numbers
  *rect = ZVLRect{Truncate(left), Truncate(top), Truncate(right) + 1, Truncate(bottom) + 1};
}

bool ZvIso3DObj::PtInPoly(const Obj3dPoly* poly, const gmVector2* point) const {
  if (!poly || !poly->polygon || !point || !Ready() || !poly->polygon->IsWellFormed(mVertexCount)) return false;
  const int32_t* k = poly->polygon->vertexIndex;
  const gmVector2 a(mProjected[k[0]][0], mProjected[k[0]][1]);
  const gmVector2 b(mProjected[k[1]][0], mProjected[k[1]][1]);
  const gmVector2 c(mProjected[k[2]][0], mProjected[k[2]][1]);
  return GMPointInTriangle(point, &a, &b, &c);
}

int32_t ZvIso3DObj::PtInObj(const Obj3dView*, const gmVector2* point) const {
  int32_t best = -1;
  float bestDepth = 0.0f;
  for (int32_t i = 0; Ready() && i < mPolygonCount; ++i) {
    const Obj3dPoly& p = mPolys[i];
    if (!PtInPoly(&p, point)) continue;
    const int32_t* k = p.polygon->vertexIndex;
    const float depth = std::max({mProjected[k[0]][2], mProjected[k[1]][2], mProjected[k[2]][2]});
    if (best < 0 || depth > bestDepth) {
      best = i;
      bestDepth = depth;
    }
  }
  return best;
}

// ---- tool helpers -------------------------------------------------------------------------

void ZvIso3DObj::TransformToView(const gmMatrix4* matrix) {
  if (!matrix || !Ready()) return;
  for (int32_t i = 0; i < mVertexCount; ++i) {
    const Zv3DVertex& v = mVertexList[i];
    mTransformed[i] = matrix->transform(v.position);
    if (v.flags & Zv3DVertex::kFlagSmooth) mTransformedVertexNormals[i] = matrix->transform(v.normal);
  }
  for (int32_t i = 0; i < mPolygonCount; ++i)
    if (mPolys[i].polygon) mTransformedPolyNormals[i] = matrix->transform(mPolys[i].polygon->normal);
}

void ZvIso3DObj::WrapCylindricalAroundZ() {
  if (!mDesc) return;
  const int32_t vertices = mDesc->GetVertexCount();
  for (int32_t i = 0; i < mDesc->GetPolygonCount(); ++i) {
    ZvPolygonDesc& p = *mDesc->GetPolygon(i);
    if (!p.IsWellFormed(vertices)) continue;
    for (int32_t k = 0; k < p.vertexCount; ++k) {
      const gmVector3& v = mDesc->GetVertex(p.vertexIndex[k])->position;
      p.v[k] = mRadius > 0.0f ? v[2] / (2.0f * mRadius) + 0.5f : 0.5f;
      p.u[k] = 0.5f - (v[0] == 0.0f && v[1] == 0.0f ? 0.0f : std::atan2(v[0], v[1])) / kTwoPi;
    }
  }
}

void ZvIso3DObj::DumpInfo(FILE* file) const {
  if (!file) return;
  std::fprintf(file, "Object info:\n-----------------------------------------\n");
  std::fprintf(file, "Name: %s\n", mDesc ? mDesc->GetNamePtr() : "");
  std::fprintf(file, "ID: %d\n", static_cast<int>(mUniqueID));
  std::fprintf(file, "Vertices: %d\nPolygons: %d\n", static_cast<int>(mVertexCount), static_cast<int>(mPolygonCount));
  std::fprintf(file, "Radius: %f\n", static_cast<double>(mRadius));
  std::fprintf(file, "Location: %f, %f, %f\n", static_cast<double>(mLocation[0]), static_cast<double>(mLocation[1]),
               static_cast<double>(mLocation[2]));
  std::fprintf(file, "Rotation (/256): %d, %d, %d\n", static_cast<int>(mXRot), static_cast<int>(mYRot),
               static_cast<int>(mZRot));
  if (!Ready()) return;
  std::fprintf(file, "\nVertex list:\n");
  for (int32_t i = 0; i < mVertexCount; ++i) {
    const gmVector3& l = mVertexList[i].position;
    const gmVector3& r = mRotated[i];
    std::fprintf(file, "%4d: local %f, %f, %f  rotated %f, %f, %f\n", static_cast<int>(i), static_cast<double>(l[0]),
                 static_cast<double>(l[1]), static_cast<double>(l[2]), static_cast<double>(r[0]),
                 static_cast<double>(r[1]), static_cast<double>(r[2]));
  }
  std::fprintf(file, "\nPolygon list:\n");
  for (int32_t i = 0; i < mPolygonCount; ++i) {
    const Obj3dPoly& p = mPolys[i];
    if (!p.polygon) continue;
    const ZvPolygonDesc& d = *p.polygon;
    const int32_t n = std::clamp(d.vertexCount, 0, 4);
    std::fprintf(file, "%4d: type %u, vertices %d:", static_cast<int>(i), d.type, static_cast<int>(d.vertexCount));
    for (int32_t k = 0; k < n; ++k) std::fprintf(file, " %d", static_cast<int>(d.vertexIndex[k]));
    std::fprintf(file, "\n      U:");
    for (int32_t k = 0; k < n; ++k) std::fprintf(file, " %f", static_cast<double>(d.u[k]));
    std::fprintf(file, "\n      V:");
    for (int32_t k = 0; k < n; ++k) std::fprintf(file, " %f", static_cast<double>(d.v[k]));
    std::fprintf(file, "\n      Color: 0x%06X  Normal: %f, %f, %f  Intensity: %u\n", d.colour,
                 static_cast<double>(p.worldNormal[0]), static_cast<double>(p.worldNormal[1]),
                 static_cast<double>(p.worldNormal[2]), static_cast<unsigned>(p.shade));
  }
}
