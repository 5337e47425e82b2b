#pragma once
// The engine's pseudo-orthographic camera: it looks down at the terrain at
// a fixed view angle, without perspective, at a view scale, and turns the
// angle and scale into the factors of the isometric projection.
//
// A world position (x, y, z) in cell units projects to the view point
// (x sx, y sy - z sz), in float; callers truncate toward zero where they
// need integers. World 2D coordinates have 32 units per cell.
//
// The camera owns nothing. The engine's one camera, gpIsoCamera, belongs to
// the engine's global data, which creates it when the data view becomes
// isometric and deletes it with itself. Game thread only.

#include <cmath>
#include <cstdint>

#include "math3d.h"
#include "zv3dview.h"
#include "zvfixedlp.h"
#include "zvpoint.h"

class ZVImagePointArray;

// The isometric projection record. The camera and the isometric view each
// keep one and fill it through the same two functions below.
struct IsoProjection {
  float sx = 0.0f;  // view pixels per cell along x: 32 × scale
  float sy = 0.0f;  // per cell along y: sx × sin(angle)
  float sz = 0.0f;  // per unit of height: sx × cos(angle)
  // The same from the trigonometric tables; the x factor stays 32.0 at
  // every scale.
  zvFixed fixedX = zvFixed::FromRaw(0);
  zvFixed fixedY = zvFixed::FromRaw(0);
  zvFixed fixedZ = zvFixed::FromRaw(0);
  point3d direction{0.0f, 0.0f, 0.0f};  // (0, cos(angle), sin(angle))
};

// The index into sinTable / cosTable of an angle in degrees, reached in
// 16.16 steps whose truncations lose the last step (55 gives 39, 90 gives
// 63), wrapped into 0 to 255.
int32_t IsoAngleTableIndex(int32_t degrees);
// The view direction for the angle.
void IsoProjection_SetAngle(IsoProjection* p, int32_t degrees);
// The float and fixed factors for the angle and the scale.
void IsoProjection_SetScale(IsoProjection* p, int32_t degrees, float scale);

// A float truncated toward zero into 32 bits; beyond the range it saturates
// and NaN gives 0, where a plain conversion would be undefined. Inline: a
// unit draw places every sprite through it.
inline int32_t IsoTruncate(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

// The view point of a map position: (x × sx, y × sy − z × sz) in float,
// each truncated.
ZVPoint IsoProjectToView(const IsoProjection& p, const netVec3& pos);

class IsoCamera {
 public:
  // View angle and maximum slope in degrees.
  IsoCamera(int32_t viewAngle, int32_t maxSlope, float viewScale);

  // Stores the angle and the view direction; the factors follow it unless
  // the scale is still 0.0.
  void SetViewAngle(int32_t degrees);
  void SetViewScale(float scale);
  // The tangent of the steepest slope the terrain may have.
  void SetMaxSlope(int32_t degrees);

  // View points to world 2D in place: x stays (footprint outlines need no
  // x conversion at scale 1), y becomes y × 32 / sy truncated.
  void ViewToWorld2D(ZVImagePointArray* points) const;

  // Read directly by the drawing, footprint and smoothing code.
  Obj3dView view3d{};  // what 3D objects are projected through
  IsoProjection projection;
  int32_t viewAngle = 0;  // degrees
  float viewScale = 0.0f;
  zvFixed maxSlopeTangent = zvFixed::FromRaw(0);
};

extern IsoCamera* gpIsoCamera;
