#pragma once
// The shared pieces of the software 3D renderer: the directional light
// GLLight, the view record Obj3dView through which 3D objects are projected
// and drawn, the rotation builders working in 256ths of a turn (cosLook and
// sinLook of math3d.h, built by BuildTrigTables), the pseudo-orthographic
// projection of the isometric view, and the z-buffer surface.
//
// Rotations are applied to column vectors:
//   Rx(x) = [[1, 0, 0], [0, cos x, -sin x], [0, sin x, cos x]]
//   Ry(y) = [[cos y, 0, sin y], [0, 1, 0], [-sin y, 0, cos y]]
//   Rz(z) = [[cos z, -sin z, 0], [sin z, cos z, 0], [0, 0, 1]]
//
// Ownership: Create3DView's record (and the caller's extra bytes after it)
// belongs to its creator, who frees it with DeallocMPPtr. A z-buffer from
// AllocateZBuffer stays locked until DisposeZBuffer. Drawing thread only.

#include <cstddef>
#include <cstdint>

#include "gm/gmMat3.h"
#include "gm/gmVec3.h"
#include "math3d.h"
#include "zvrect.h"

class ZVOffport;

struct GLLight {
  point3d vector;        // direction towards the light, as given
  float contrast;        // strength of the directional part
  float ambient;         // light added everywhere
  point3d scaledVector;  // vector normalised, times the contrast
  float reserved;        // carried with the level's stored light; never read here
};

void GLLight_Init(GLLight* light, const point3d* vector, float contrast, float ambient);
// vector = v; scaledVector = v normalised (zero stays zero) × contrast.
void GLLight_SetVector(GLLight* light, const point3d* vector);
// contrast = k, then scaledVector recomputed from the stored vector.
void GLLight_SetContrast(GLLight* light, float contrast);
void GLLight_SetAmbient(GLLight* light, float ambient);

struct Obj3dView {
  ZVOffport* surface;          // the 16-bit surface drawn into
  ZVLRect clipRect;            // triangles are clipped to it (surface coordinates)
  ZVLRect viewRect;            // its left and top are subtracted from projected points
  pseudoOrthoData projection;  // scale, scale × view z, scale × view y
  gmVector3 viewVector;        // the direction of view
  ZVOffport* zBuffer;          // its pixels go to the shaders
  GLLight light;               // the view's own light
  float scale;                 // view-plane units per world unit
};

// A zeroed record from the memory pool followed by extraBytes zeroed bytes
// for the caller; rectangles (0, 0, 640, 480), view vector (0, cos 55°,
// sin 55°) with the given scale, light (1, 1, 1), contrast 1.0, ambient
// 0.4. Null when the pool refuses.
Obj3dView* Create3DView(float scale, size_t extraBytes);
// scale = s; a given vector becomes the view vector; then the projection
// factors from both.
void Set3DViewProjection(Obj3dView* view, float scale, const gmVector3* viewVector);
// The view light takes the light's ambient and contrast, then its vector.
void Set3DViewLight(Obj3dView* view, const GLLight* light);

// out.x = p.x k1; out.y = p.y k2 - p.z k3; out.z = 16535 - v·p (smaller is
// nearer). Answers out.
gmVector3* WorldToViewplane3PseudoOrtho(gmVector3* out, const gmVector3* p, const pseudoOrthoData* d,
                                        const gmVector3* v);

// out = (Rx(x) Ry(y)) Rz(z), each angle taken modulo 256.
void MakeFullRotationMatrix(gmMatrix3* out, int32_t x, int32_t y, int32_t z);
// The rotation about the horizontal axis (-n.y, n.x, 0) / s that carries
// the z axis onto the unit normal n (columns c0, n × c0, n); the identity
// when n.x and n.y are both 0.
void GetXYRotationFromNormal(gmMatrix3* out, const gmVector3* normal);
// x = -atan2(up.y, up.z), y = atan2(up.x, up.z), each made positive and
// turned into 256ths of a turn (truncated); 0 for an angle of two zero
// (or non-finite) components.
void UpVectorToRotationXY(int32_t* x, int32_t* y, const gmVector3* up);

// A memory offport of type 4 in the format for the depth (the engine asks
// for 32 bits), locked at once; null when it cannot be had.
ZVOffport* AllocateZBuffer(int32_t width, int32_t height, int32_t depth);
// Unlocks and releases it; null does nothing.
void DisposeZBuffer(ZVOffport* zbuffer);
// Sets the rectangle (null: the whole surface) cut to the surface to the
// far depth 0x7FFFFFFF (depths 16 and 32; other depths 0), row by row
// through the surface's row bytes. Nothing for an empty or outside
// rectangle or a surface that cannot be locked.
void ClearZBufferRect(ZVOffport* zbuffer, const ZVLRect* rect);
