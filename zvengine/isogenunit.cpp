// The isometric unit: its image, rectangles in view space, hot spots and
// where incoming missiles strike.

#include "isogenunit.h"

// (stand-in bodies until the isometric unit code lands)

IsoGenUnit::IsoGenUnit(GE_Level* level, int32_t kind) : GenUnit(level, kind) {
  delete mpUnitIMG;
  mpUnitIMG = new IsoUnitIMG(this);
}
IsoGenUnit::~IsoGenUnit() {
  delete mpUnitIMG;
  mpUnitIMG = nullptr;
}
GenUnit* IsoGenUnit::Copy() {
  auto* copy = new IsoGenUnit(nullptr, GetType());
  CopyDataTo(copy);
  return copy;
}
void IsoGenUnit::Invalidate() {}
void IsoGenUnit::RecalcRects(bool) {}
netVec3 IsoGenUnit::IMG_Zscale_Hotspot(int32_t, int32_t, int32_t) { return GetPos(); }
bool IsoGenUnit::IMG_GetHotSpots(int32_t, IMGHotSpots*, uint32_t) { return false; }
bool IsoGenUnit::IMG_GetHotSpot(int32_t, ZVPoint*) { return false; }
bool IsoGenUnit::IMG_GetHotSpot(int32_t, netVec3*) { return false; }
netVec3 IsoGenUnit::GetIncomingMissileOffset(GameDescData* missile) { return GenUnit::GetIncomingMissileOffset(missile); }
bool IsoGenUnit::GetIncomingMissileTarget(GameDescData*, netVec3*) { return true; }
bool IsoGenUnit::RecalcSelectionRect() { return false; }
const ZVLRect& IsoGenUnit::GetSelectionRect() { return mSelectionRect; }
