/*
 * Describes a region by its type, name, distribution and the ids of its landscape, terrain and
 * fractal settings. The stream operators carry the fields in one fixed order without a version
 * tag, so both must change together.
 */
#include "rgsregion.h"

#include "bstream.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvidstr.h"

RGSRegion::RGSRegion()
    : mRegionType(ZVMakeID("NONE")),
      mName("none"),
      mLandscapePattern(ZVMakeID("NONE")),
      mTerrainPattern(ZVMakeID("NONE")),
      mFractalSettings(ZVMakeID("NONE")),
      mRegionDist(0),
      mReserved(0) {}

// Terrain comes before landscape here, while the members and the stream have landscape first. All
// the ids are uint32_t, so swapped arguments would compile unnoticed.
RGSRegion::RGSRegion(uint32_t regionType, const ZVString& name, int32_t regionDist, int32_t reserved,
                     uint32_t terrainPattern, uint32_t landscapePattern, uint32_t fractalSettings)
    : mRegionType(regionType),
      mName(name),
      mLandscapePattern(landscapePattern),
      mTerrainPattern(terrainPattern),
      mFractalSettings(fractalSettings),
      mRegionDist(regionDist),
      mReserved(reserved) {}

bool RGSRegion::SetName(const ZVString& name) {
  mName = name;
  return true;
}

void RGSRegion::LogIt() {
  // Each id needs its own buffer, because all four conversions finish before the line is
  // formatted; a shared one would hold only a single id by then.
  char type[16], fractal[16], landscape[16], terrain[16];
  WriteErrLog("\nRegion Id = %s name: %s fractal: %s landscape: %s terrain: %s ", ZVIDToStr(mRegionType, type),
              mName._trueDataPtr(), ZVIDToStr(mFractalSettings, fractal), ZVIDToStr(mLandscapePattern, landscape),
              ZVIDToStr(mTerrainPattern, terrain));
}

obstream& operator<<(obstream& out, const RGSRegion& region) {
  out.WriteZVID(region.mRegionType);
  region.mName.serialize(out);
  out.WriteZVID(region.mLandscapePattern);
  out.WriteZVID(region.mTerrainPattern);
  out.WriteZVID(region.mFractalSettings);
  out.WriteLONG(region.mRegionDist);
  out.WriteLONG(region.mReserved);
  return out;
}

// Read results are not examined, so a caller learns of a short stream only from the stream itself.
ibstream& operator>>(ibstream& in, RGSRegion& region) {
  in.ReadZVID(&region.mRegionType);
  region.mName.unserialize(in);
  in.ReadZVID(&region.mLandscapePattern);
  in.ReadZVID(&region.mTerrainPattern);
  in.ReadZVID(&region.mFractalSettings);
  in.ReadLONG(&region.mRegionDist);
  in.ReadLONG(&region.mReserved);
  return in;
}
