// Isometric 3D objects: buffers, rotation, shading, projection, drawing
// through the triangle shaders, hit tests and the tool helpers.
#include "zviso3dobj.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// 1 / sqrt(v) in place, four at a time where the machine allows. Each
// result has the bits of 1.0f / (float)sqrt((double)v), as
// GMNormalFrom3Pts divides: a float square root rounded once is the same
// either way.
void InverseLengths(float* v, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 one = _mm_set1_ps(1.0f);
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(v + i, _mm_div_ps(one, _mm_sqrt_ps(_mm_loadu_ps(v + i))));
#endif
  for (; i < n; ++i) v[i] = 1.0f / static_cast<float>(std::sqrt(static_cast<double>(v[i])));
}

// The flat shading level of d = n · L: 255 from 1 on, d × 256 truncated,
// 0 for d ≤ 0 (written so that a degenerate polygon's normal, not a
// number, gives 0).
uint8_t ShadeOf(float d) {
  if (!(d > 0.0f)) return 0;
  if (d >= 1.0f) return 255;
  return static_cast<uint8_t>(d * 256.0f);
}

}  // namespace

// ---- buffers and frames -------------------------------------------------------------------

ZvIso3DObj::ZvIso3DObj(int32_t maxVertices, int32_t maxPolygons) { SetDataBuffers(maxVertices, maxPolygons); }

ZvIso3DObj::~ZvIso3DObj() = default;

bool ZvIso3DObj::SetDataBuffers(int32_t vertices, int32_t polygons) {
  if (mVertexCapacity < vertices) {
    mRotated = NewBuffer<gmVector3>(vertices);
    mProjected = NewBuffer<gmVector3>(vertices);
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
    mCorners = NewBuffer<int32_t>(3 * static_cast<int64_t>(polygons));
    mLengths = NewBuffer<float>(2 * static_cast<int64_t>(polygons));
    if (!mPolygonValues || !mPolys || !mTransformedPolyNormals || !mCorners || !mLengths) {
      mPolygonValues.reset(), mPolys.reset(), mTransformedPolyNormals.reset(), mCorners.reset(), mLengths.reset();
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
    for (int32_t k = 0; k < 3; ++k) mCorners[3 * i + k] = wellFormed ? polygons[i].vertexIndex[k] : -1;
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

void ZvIso3DObj::ProcessForDrawing(const GLLight* light, const Obj3dView* view) {
  if (TestFlags(kFlagProcessed) || !view || !Ready()) return;
  RotateToWorld();
  ProjectToView(view);
  // CalculateNormals, CalculateShading and CalculateViewNormals in one
  // pass over the polygons; the shading reads only the world normals.
  const gmVector3 lightVector = ToGm(light ? light->scaledVector : view->light.scaledVector);
  PolygonNormals(true, true, &lightVector);
  SetFlags(kFlagProcessed);
}

void ZvIso3DObj::RotateToWorld() {
  if (!Ready()) return;
  SetRotationMatrixFromAngles();
  gmVector3 offset;
  if (AttachVertexInParent()) {
    // The parent, processed first, carries the attach vertex where it is
    // this frame.
    const auto* parent = dynamic_cast<const ZvIso3DObj*>(mParent);
    if (parent && parent->Ready() && mAttachVertexID < parent->mVertexCapacity) offset = parent->mRotated[mAttachVertexID];
  }
  const gmMatrix3 m = mRotation;
  for (int32_t i = 0; i < mVertexCount; ++i) mRotated[i] = m * mVertexList[i].position + offset;
}

void ZvIso3DObj::CalculateNormals() {
  if (Ready()) PolygonNormals(true, false, nullptr);
}

// The unit normals of every polygon's first three rotated (world) and
// projected (view) points, (p1 - p0) × (p2 - p0) normalised with the
// arithmetic of GMNormalFrom3Pts: the cross products first (over the
// corner table SetFrame made), then the square roots and divisions in one
// run, which the processor overlaps (one at a time they waited on each
// other). With a light vector the world normals are shaded in the same
// pass. A polygon that is not well formed gets 0.
void ZvIso3DObj::PolygonNormals(bool world, bool view, const gmVector3* light) {
  const int32_t n = mPolygonCount;
  const int32_t* corners = mCorners.get();
  float* lw = mLengths.get();          // world lengths squared, then 1 / length
  float* lv = lw + mPolygonCapacity;   // view the same
  Obj3dPoly* polys = mPolys.get();
  const gmVector3* r = mRotated.get();
  const gmVector3* q = mProjected.get();
  auto cross = [](const gmVector3& p0, const gmVector3& p1, const gmVector3& p2, gmVector3& out, float& length) {
    const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
    const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
    const float x = ay * bz - az * by, y = az * bx - ax * bz, z = ax * by - ay * bx;
    out.assign(x, y, z);
    length = x * x + y * y + z * z;
  };
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k0 = corners[3 * i], k1 = corners[3 * i + 1], k2 = corners[3 * i + 2];
    if (k0 < 0) {
      if (world) polys[i].worldNormal.assign(0, 0, 0), lw[i] = 1.0f;
      if (view) polys[i].viewNormal.assign(0, 0, 0), lv[i] = 1.0f;
      continue;
    }
    if (world) cross(r[k0], r[k1], r[k2], polys[i].worldNormal, lw[i]);
    if (view) cross(q[k0], q[k1], q[k2], polys[i].viewNormal, lv[i]);
  }
  if (world) InverseLengths(lw, n);
  if (view) InverseLengths(lv, n);
  for (int32_t i = 0; i < n; ++i) {
    Obj3dPoly& p = polys[i];
    if (world) {
      p.worldNormal.assign(p.worldNormal[0] * lw[i], p.worldNormal[1] * lw[i], p.worldNormal[2] * lw[i]);
      if (light) p.shade = ShadeOf(dot(p.worldNormal, *light));
    }
    if (view) p.viewNormal.assign(p.viewNormal[0] * lv[i], p.viewNormal[1] * lv[i], p.viewNormal[2] * lv[i]);
  }
}

void ZvIso3DObj::CalculateShading(const gmVector3* lightVector) {
  if (!Ready() || !lightVector) return;
  for (int32_t i = 0; i < mPolygonCount; ++i) mPolys[i].shade = ShadeOf(dot(mPolys[i].worldNormal, *lightVector));
}

void ZvIso3DObj::ProjectToView(const Obj3dView* view) {
  if (!Ready() || !view) return;
  // WorldToViewplane3PseudoOrtho written out (the same arithmetic), so the
  // loop keeps its factors in registers.
  const float k1 = view->projection.c[0], k2 = view->projection.c[1], k3 = view->projection.c[2];
  const float vx = view->viewVector[0], vy = view->viewVector[1], vz = view->viewVector[2];
  for (int32_t i = 0; i < mVertexCount; ++i) {
    const gmVector3 p = mRotated[i] + mLocation;
    mProjected[i].assign(p[0] * k1, p[1] * k2 - p[2] * k3, 16535.0f - (vx * p[0] + vy * p[1] + vz * p[2]));
  }
}

void ZvIso3DObj::CalculateViewNormals() {
  if (Ready()) PolygonNormals(false, true, nullptr);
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
