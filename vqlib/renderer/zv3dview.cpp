// The 3D view record, its light, the rotation builders and the z-buffer.

#include "zv3dview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

#include "zvblitters.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Rotation matrices from the tables; a is already in 0..255.
gmMatrix3 RotationX(int32_t a) {
  const float c = cosLook[a], s = sinLook[a];
  return gmMatrix3(1, 0, 0, 0, c, -s, 0, s, c);
}
// The positive sine sits in the top row here, unlike in X and Z, so a positive angle carries z
// towards x.
gmMatrix3 RotationY(int32_t a) {
  const float c = cosLook[a], s = sinLook[a];
  return gmMatrix3(c, 0, s, 0, 1, 0, -s, 0, c);
}
gmMatrix3 RotationZ(int32_t a) {
  const float c = cosLook[a], s = sinLook[a];
  return gmMatrix3(c, -s, 0, s, c, 0, 0, 0, 1);
}

// An angle in radians as 256ths of a turn: made positive, then scaled to
// 512ths, truncated and halved.
int32_t TurnFraction(float angle) {
  // Converting infinity or NaN to an integer is undefined, so such angles count as 0.
  if (!std::isfinite(angle)) return 0;
  if (angle < 0.0f) angle += 2.0f * kPi;
  // A quarter turn gives 128 of 512, halved to 64. A tiny negative angle can round up to a full
  // turn and give 256, which the mask in MakeFullRotationMatrix takes back to 0.
  return static_cast<int32_t>(angle * 512.0f / (2.0f * kPi)) >> 1;
}

float Atan2OrZero(float y, float x) {
  // With signed zeros atan2 can answer plus or minus pi for a zero vector; this pins the result to
  // 0.
  if (y == 0.0f && x == 0.0f) return 0.0f;
  return std::atan2(y, x);
}

}  // namespace

// ---------------------------------------------------------------- light

void GLLight_SetVector(GLLight* light, const point3d* vector) {
  light->vector = *vector;
  // The vector is kept as passed, while scaledVector holds its unit direction times the contrast.
  // The contrast must therefore be stored before this call.
  NormalizeVector(&light->scaledVector, vector);
  ScaleVectorMulSelf(&light->scaledVector, light->contrast);
}

// Starts again from the unscaled vector, so repeated contrast changes don't compound.
void GLLight_SetContrast(GLLight* light, float contrast) {
  light->contrast = contrast;
  const point3d v = light->vector;
  GLLight_SetVector(light, &v);
}

void GLLight_SetAmbient(GLLight* light, float ambient) { light->ambient = ambient; }

void GLLight_Init(GLLight* light, const point3d* vector, float contrast, float ambient) {
  light->contrast = contrast;
  light->ambient = ambient;
  GLLight_SetVector(light, vector);
}

// ---------------------------------------------------------------- view

Obj3dView* Create3DView(float scale, size_t extraBytes) {
  // Keeps the sum below from wrapping round to a block smaller than the view.
  if (extraBytes > SIZE_MAX - sizeof(Obj3dView)) return nullptr;
  const size_t size = sizeof(Obj3dView) + extraBytes;
  void* memory = AllocMPPtr(size);
  if (!memory) return nullptr;
  // Also clears the extra bytes behind the view, which the constructor doesn't reach.
  std::memset(memory, 0, size);
  Obj3dView* view = new (memory) Obj3dView();
  view->clipRect = ZVLRect{0, 0, 640, 480};
  view->viewRect = ZVLRect{0, 0, 640, 480};
  const float angle = 55.0f * kPi / 180.0f;
  const gmVector3 viewVector(0.0f, std::cos(angle), std::sin(angle));
  Set3DViewProjection(view, scale, &viewVector);
  GLLight light{};
  const point3d white{1.0f, 1.0f, 1.0f};
  GLLight_Init(&light, &white, 1.0f, 0.4f);
  Set3DViewLight(view, &light);
  return view;
}

// A null viewVector keeps the stored direction and changes only the scale. The projection is
// derived from both, so it is rebuilt on each call.
void Set3DViewProjection(Obj3dView* view, float scale, const gmVector3* viewVector) {
  view->scale = scale;
  if (viewVector) view->viewVector = *viewVector;
  view->projection.c[0] = scale;
  view->projection.c[1] = scale * view->viewVector[2];
  view->projection.c[2] = scale * view->viewVector[1];
}

// The caller's scaledVector is ignored and derived afresh from its vector and contrast.
void Set3DViewLight(Obj3dView* view, const GLLight* light) {
  view->light.ambient = light->ambient;
  view->light.contrast = light->contrast;
  GLLight_SetVector(&view->light, &light->vector);
}

// Depth falls as a point moves along the view vector; the origin gets 16535. With the default
// direction (0, 0.574, 0.819) and scale 1, the point (10, 20, 5) lands near (10, 13.5, 16519.4).
// ZvIso3DObj::VertexPass writes out the same arithmetic, so the two must change together.
gmVector3* WorldToViewplane3PseudoOrtho(gmVector3* out, const gmVector3* p, const pseudoOrthoData* d,
                                        const gmVector3* v) {
  const gmVector3 q = *p;  // out may be p
  (*out)[0] = q[0] * d->c[0];
  (*out)[1] = q[1] * d->c[1] - q[2] * d->c[2];
  (*out)[2] = 16535.0f - ((*v)[0] * q[0] + (*v)[1] * q[1] + (*v)[2] * q[2]);
  return out;
}

// ---------------------------------------------------------------- rotations

void MakeFullRotationMatrix(gmMatrix3* out, int32_t x, int32_t y, int32_t z) {
  // & 255 is the modulo for negative angles too.
  *out = (RotationX(x & 255) * RotationY(y & 255)) * RotationZ(z & 255);
}

void GetXYRotationFromNormal(gmMatrix3* out, const gmVector3* normal) {
  const gmVector3 n = *normal;
  // Here s would be 0 and the divisions below would have no valid result.
  if (n[0] == 0.0f && n[1] == 0.0f) {
    *out = gmMatrix3::identity();
    return;
  }
  const float s = std::sqrt(n[0] * n[0] + n[1] * n[1]);
  const float kx = -n[1] / s;
  const float ky = n[0] / s;
  // Expects a unit normal. This is the x axis turned about the horizontal axis (kx, ky, 0) that
  // tilts z onto n, with n[2] as the cosine and s as the sine. The columns become c0, c1 and n:
  // for n = (1, 0, 0) they are (0, 0, -1), (0, 1, 0) and (1, 0, 0).
  const gmVector3 c0(kx * kx + n[2] * ky * ky, kx * ky * (1.0f - n[2]), -ky * s);
  const gmVector3 c1 = cross(n, c0);
  *out = gmMatrix3(c0[0], c1[0], n[0], c0[1], c1[1], n[1], c0[2], c1[2], n[2]);
}

// Each angle is measured in its own plane, ignoring the other: up = (1, 0, 0) gives x = 0 and y =
// 64.
void UpVectorToRotationXY(int32_t* x, int32_t* y, const gmVector3* up) {
  *x = TurnFraction(-Atan2OrZero((*up)[1], (*up)[2]));
  *y = TurnFraction(Atan2OrZero((*up)[0], (*up)[2]));
}

// ---------------------------------------------------------------- z-buffer

ZVOffport* AllocateZBuffer(int32_t width, int32_t height, int32_t depth) {
  ZVOffport* z = ZVOffportManager::Instance()->AllocateOffport(
      width, height, ZVOffportManager::GetPixFormatFromDepth(depth), ZVOffportManager::TYPE_MEMORY_4);
  if (!z) return nullptr;
  if (!z->GetBasePtr()) {
    z->Release();
    return nullptr;
  }
  // The lock is held for the buffer's whole life and given back in DisposeZBuffer.
  z->Lock();
  return z;
}

void DisposeZBuffer(ZVOffport* zbuffer) {
  if (!zbuffer) return;
  zbuffer->Unlock();
  zbuffer->Release();
}

void ClearZBufferRect(ZVOffport* zbuffer, const ZVLRect* rect) {
  if (!zbuffer) return;
  const int32_t width = zbuffer->GetWidth(), height = zbuffer->GetHeight();
  ZVLRect r{0, 0, width, height};
  if (rect) {
    r = *rect;
    // Right and bottom are exclusive, so a rectangle ending at 0 covers nothing.
    if (r.left >= width || r.right < 1 || r.top >= height || r.bottom < 1) return;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
  }
  if (ZVRect_IsEmpty(r)) return;
  const int32_t depth = zbuffer->GetDepth();
  const uint32_t fill = (depth == 16 || depth == 32) ? 0x7FFFFFFFu : 0u;
  if (!zbuffer->Lock()) return;
  if (zbuffer->GetBasePtr()) {
    const int32_t bytesPer = (depth + 7) / 8;
    const int32_t rowBytes = zbuffer->GetRowbytes();
    uint8_t* first = zbuffer->GetSurfacePtr(r.left, r.top);
    if (depth == 32) {
      // Whole 32-bit words from a word boundary: the C library's wide fill
      // is the fastest word fill at hand (wchar_t is 32 bits here).
      static_assert(sizeof(wchar_t) == 4);
      // Without padding between rows the area is one run: 640 by 480 becomes a single fill of
      // 307200 words. Otherwise each row is filled separately, leaving pixels outside the
      // rectangle alone.
      const bool wholeRows = r.left == 0 && r.right == width && rowBytes == width * 4;
      const int32_t rows = wholeRows ? 1 : r.bottom - r.top;
      const size_t words = wholeRows ? static_cast<size_t>(width) * (r.bottom - r.top)
                                     : static_cast<size_t>(r.right - r.left);
      for (int32_t y = 0; y < rows; ++y)
        std::wmemset(reinterpret_cast<wchar_t*>(first + static_cast<ptrdiff_t>(y) * rowBytes),
                     static_cast<wchar_t>(fill), words);
    } else {
      BVFill(r.bottom - r.top, (r.right - r.left) * bytesPer, fill, first, rowBytes);
    }
  }
  // Reached with a null base pointer too, so the lock taken above is balanced.
  zbuffer->Unlock();
}
