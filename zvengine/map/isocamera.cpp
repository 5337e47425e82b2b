/*
 * Holds the isometric projection and converts points with it. An angle sets the view direction;
 * angle and scale together set the float factors sx, sy and sz and their 16.16 counterparts, which
 * come from the sine tables. IsoCamera keeps both inputs, renews the factors when either changes
 * and passes sx on to the 3D view.
 */
#include "isocamera.h"

#include <cmath>

#include "zvimageset.h"

IsoCamera* gpIsoCamera = nullptr;

namespace {

constexpr int32_t kFixedPi = 0x3243F;          // π in 16.16
constexpr int32_t kFixedTableTurn = 0x28BE60;  // 256 / 2π in 16.16
constexpr int32_t kFixed32 = 32 << 16;

double Radians(int32_t degrees) { return static_cast<double>(static_cast<float>(degrees)) * 0.017453292519943295; }

// Shifted as unsigned, because shifting a negative number left was undefined before C++20.
int32_t ToFixed(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

}  // namespace

// Turns degrees into radians and then into table steps, 256 to a full turn, all in 16.16. 55
// degrees is about 39.1 steps and gives entry 39.
int32_t IsoAngleTableIndex(int32_t degrees) {
  int32_t t = FixedMul(ToFixed(degrees), kFixedPi);
  t = FixedDiv(t, ToFixed(180));
  t = FixedMul(t, kFixedTableTurn);
  // Fixed2Int rounds down, so -10 degrees lands on 248 like 350 does.
  return Fixed2Int(t) & 255;
}

void IsoProjection_SetAngle(IsoProjection* p, int32_t degrees) {
  const double r = Radians(degrees);
  p->direction = point3d{0.0f, static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
}

void IsoProjection_SetScale(IsoProjection* p, int32_t degrees, float scale) {
  const double r = Radians(degrees);
  p->sx = 32.0f * scale;
  p->sy = static_cast<float>(p->sx * std::sin(r));
  p->sz = static_cast<float>(p->sx * std::cos(r));
  const int32_t k = IsoAngleTableIndex(degrees);
  const int32_t base = FixedMul(kFixed32, IEEE854_Float2Fixed(scale));
  p->fixedX = zvFixed::FromRaw(kFixed32);
  p->fixedY = zvFixed::FromRaw(FixedMul(base, sinTable[k]));
  p->fixedZ = zvFixed::FromRaw(FixedMul(base, cosTable[k]));
}

// Height lifts a point up the screen, so it is subtracted. At 30 degrees and scale 1, position 2,
// 3, 1 gives x 64 and y 48 - 27.7 = 20.3 before IsoTruncate.
ZVPoint IsoProjectToView(const IsoProjection& p, const netVec3& pos) {
  return ZVPoint{IsoTruncate(static_cast<float>(pos.x) * p.sx),
                 IsoTruncate(static_cast<float>(pos.y) * p.sy - static_cast<float>(pos.z) * p.sz)};
}

IsoCamera::IsoCamera(int32_t viewAngle, int32_t maxSlope, float viewScale) {
  SetViewAngle(viewAngle);
  SetViewScale(viewScale);
  SetMaxSlope(maxSlope);
}

void IsoCamera::SetViewAngle(int32_t degrees) {
  viewAngle = degrees;
  IsoProjection_SetAngle(&projection, degrees);
  const gmVector3 direction(projection.direction.x, projection.direction.y, projection.direction.z);
  Set3DViewProjection(&view3d, projection.sx, &direction);
  if (viewScale != 0.0f) SetViewScale(viewScale);
}

void IsoCamera::SetViewScale(float scale) {
  viewScale = scale;
  IsoProjection_SetScale(&projection, viewAngle, scale);
  // 3D objects take the same three factors: sx, sx sin(angle), sx cos(angle).
  Set3DViewProjection(&view3d, projection.sx, nullptr);
}

// The limit is a tangent, the height allowed per cell, which IsoMap reads as its step. It follows
// the table's coarse angles: 30 degrees uses entry 21, about 29.5 degrees, so roughly 0.57.
void IsoCamera::SetMaxSlope(int32_t degrees) {
  const int32_t k = IsoAngleTableIndex(degrees);
  maxSlopeTangent = zvFixed::FromRaw(FixedDiv(sinTable[k], cosTable[k]));
}

// Only y changes, undoing the foreshortening: with sy 16, a y of 40 becomes 80. sy must not be
// zero.
void IsoCamera::ViewToWorld2D(ZVImagePointArray* points) const {
  // The array hands out its points read-only, so a converted copy replaces it.
  ZVImagePointArray converted;
  for (int32_t i = 0; i < points->GetCount(); ++i) {
    ZVImagePoint p = *points->Get(i);
    // Through float: y × 32 in integers could overflow for outside data.
    p.y = IsoTruncate(static_cast<float>(p.y) * 32.0f / projection.sy);
    converted.Append(p);
  }
  *points = converted;
}
