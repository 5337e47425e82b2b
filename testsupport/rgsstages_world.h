#pragma once
// A fixed world for the map generator's later stages (terrain, surface,
// landscape, map objects, fractal heights), shared by their fuzz target,
// its seed writer and the checksum tests:
//   - a mission template with four regions and a region pattern naming
//     three of them (the fourth stands for a force sector's region);
//   - a region chart filled by hand in bands, with a sector square;
//   - a constant set whose patterns those regions name;
//   - a footprint service answering a one-cell footprint for types that
//     start with 'T' or 'R' and no image for any other;
//   - the isometric camera the height smoothing needs.
// RGSStagesRun builds the five stages in generation order from the
// current constant set and stream.

#include <cstdint>
#include <memory>

#include "footprintrectmanager.h"
#include "ge_level.h"
#include "isocamera.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsfractalchart.h"
#include "rgsfractalsettings.h"
#include "rgslandscapechart.h"
#include "rgsmissiontemplate.h"
#include "rgsmobjectchart.h"
#include "rgspatternvalues.h"
#include "rgsregion.h"
#include "rgsregionchart.h"
#include "rgssetofdistpatterns.h"
#include "rgssetoffractalsettings.h"
#include "rgssurfacechart.h"
#include "rgsterrainchart.h"
#include "zvfourcc.h"

namespace rgsstages {

// Four-character texts given at run time.
inline uint32_t Id(const char* s) { return ZVMakeID(s[0], s[1], s[2], s[3]); }

inline constexpr uint32_t kRegionPattern = ZVMakeID("RPat");
inline constexpr uint32_t kRegionA = ZVMakeID("RgnA");
inline constexpr uint32_t kRegionB = ZVMakeID("RgnB");
inline constexpr uint32_t kRegionC = ZVMakeID("RgnC");
inline constexpr uint32_t kRegionSector = ZVMakeID("RgnS");

// One cell (32 world units) around the object for types starting with 'T'
// or 'R'; no image for the others.
class Footprints : public FootprintRectManager {
 public:
  bool RectFromIMAGID(uint32_t type, ZVLRect* rect, uint32_t, int32_t) override {
    const char first = static_cast<char>(type & 0xFF);
    if (first != 'T' && first != 'R') return false;
    *rect = ZVLRect{-16, -16, 16, 16};
    return true;
  }
};

// The region chart's cells set by hand.
class HandRegionChart : public RGSRegionChart {
 public:
  HandRegionChart(int32_t side, const RGSDistributionPattern& pattern) : RGSRegionChart(0, {side, side}, pattern) {
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        uint32_t type = x < side * 3 / 8 ? kRegionA : x < side * 3 / 4 ? kRegionB : kRegionC;
        if (x >= side / 8 && x < side / 4 && y >= side / 2 && y < side * 5 / 8) type = kRegionSector;
        SetCellRegion({x, y}, type);
      }
  }
};

inline void AddRegion(RGSMissionTemplate& mission, uint32_t type, const char* terrain, const char* landscape,
                      const char* fractal) {
  RGSRegion r(type, "region", 0, 0, Id(terrain), Id(landscape), Id(fractal));
  mission.AddRegion(type, r);
}

inline void FillTemplate(RGSMissionTemplate& mission) {
  AddRegion(mission, kRegionA, "TerA", "LndA", "FrcA");
  AddRegion(mission, kRegionB, "TerB", "LndB", "FrcB");
  AddRegion(mission, kRegionC, "TerA", "NONE", "FrcA");
  AddRegion(mission, kRegionSector, "TerB", "LndA", "FrcC");
  RGSDistributionPattern regions;
  regions.SetID(kRegionPattern);
  for (uint32_t t : {kRegionA, kRegionB, kRegionC}) regions.AddNode(RGSDistNode(t, 1, 0, 10, false));
  mission.AddRegionPattern(kRegionPattern, regions);
  mission.SetRegionPatternID(kRegionPattern);
}

struct Node {
  const char* type;
  int32_t frequency, fragmentation, distribution;
  bool overlay;
};

inline void AddPattern(RGSSetOfDistPatterns& set, const char* id, std::initializer_list<Node> nodes) {
  RGSDistributionPattern p;
  p.SetID(Id(id));
  for (const Node& n : nodes)
    p.AddNode(RGSDistNode(Id(n.type), n.frequency, n.fragmentation, n.distribution, n.overlay));
  set.AddPattern(p);
}

// A fractal setting: the maximum offset in whole units, the Hurst exponent
// in 16.16.
inline void AddFractal(RGSSetOfFractalSettings& set, const char* id, int32_t offset, int32_t exponent) {
  RGSFractalSettings f;
  f.SetID(Id(id));
  f.SetHurstExponent(zvFixed::FromRaw(exponent));
  f.SetMaxOffset(zvFixed::FromRaw(offset << 16));
  set.AddFractalSettings(f);
}

// The constant set the template's regions name, with something for every
// stage: parent and child textures, map objects in clumps with and without
// overlay, "CLER" and "Empt" nodes, a type without an image and three
// fractal settings.
inline RGSConstantSupport ConstantSet(int32_t maxObjects = 300) {
  RGSConstantSupport set;
  set.SetRelease(ZVMakeID('R', 'e', 'l', '\1'));
  set.SetMaxObjects(maxObjects);
  RGSPatternValues clumps;
  clumps.SetClumpRange(2, 20);
  set.SetPatternValueByType(2, clumps);

  RGSSetOfDistPatterns terrains, surfaces, landscapes, mobjects;
  AddPattern(terrains, "TerA", {{"GRAS", 1, 0, 70, false}, {"SAND", 1, 0, 30, false}});
  AddPattern(terrains, "TerB", {{"DIRT", 1, 0, 100, false}});
  AddPattern(surfaces, "GRAS", {{"Tgr1", 1, 10, 50, false}, {"Tgr2", 1, 3, 50, false}});
  AddPattern(surfaces, "SAND", {{"Tsnd", 1, 0, 100, false}});
  AddPattern(surfaces, "DIRT", {{"Tdrt", 1, 20, 50, false}, {"Tgr1", 1, 5, 50, false}});
  AddPattern(landscapes, "LndA", {{"MobA", 1, 0, 60, false}, {"Empt", 1, 0, 40, false}});
  AddPattern(landscapes, "LndB", {{"MobB", 1, 0, 100, false}});
  AddPattern(mobjects, "MobA", {{"Tre1", 1, 6, 70, false}, {"CLER", 1, 0, 30, false}});
  AddPattern(mobjects, "MobB", {{"Roc1", 1, 3, 60, true}, {"Unk1", 1, 2, 40, false}});
  set.SetTerrainPatterns(terrains);
  set.SetSurfacePatterns(surfaces);
  set.SetLandscapePatterns(landscapes);
  set.SetMobjectPatterns(mobjects);

  RGSSetOfFractalSettings fractals;
  const struct {
    const char* id;
    int32_t offset;
    int32_t exponent;  // 16.16
  } settings[] = {{"FrcA", 10, 0x8000}, {"FrcB", 20, 0xE666}, {"FrcC", 5, 0x2000}};
  for (const auto& s : settings) AddFractal(fractals, s.id, s.offset, s.exponent);
  set.SetSetOfFractals(fractals);
  return set;
}

// The camera and footprint service the stages need, installed for the
// object's lifetime.
class Services {
 public:
  Services() : camera(55, 45, 1.0f), savedFootprints(gpFootprintRectManager) {
    gpIsoCamera = &camera;
    gpFootprintRectManager = &footprints;
  }
  ~Services() {
    gpIsoCamera = nullptr;
    gpFootprintRectManager = savedFootprints;
  }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

 private:
  IsoCamera camera;
  Footprints footprints;
  FootprintRectManager* savedFootprints;
};

// The five stages over a side x side world, from the current constant set
// and the stream as it stands.
struct Run {
  RGSMissionTemplate mission;
  std::unique_ptr<HandRegionChart> regions;
  std::unique_ptr<RGSTerrainChart> terrain;
  std::unique_ptr<RGSSurfaceChart> surface;
  std::unique_ptr<RGSLandscapeChart> landscape;
  std::unique_ptr<RGSMobjectChart> mobjects;
  std::unique_ptr<GE_Level> level;
  std::unique_ptr<RGSFractalChart> fractal;

  explicit Run(int32_t side, int32_t seed = 0) {
    const LongPoint size{side, side};
    FillTemplate(mission);
    regions = std::make_unique<HandRegionChart>(side, mission.GetRegionPattern(kRegionPattern));
    terrain = std::make_unique<RGSTerrainChart>(regions.get(), size, seed, mission);
    surface = std::make_unique<RGSSurfaceChart>(terrain.get(), size, seed);
    landscape = std::make_unique<RGSLandscapeChart>(regions.get(), size, seed, mission);
    mobjects = std::make_unique<RGSMobjectChart>(mission, landscape.get(), regions.get(), size, seed,
                                                 RGSConstant().GetMaxObjects());
    level = std::make_unique<GE_Level>(side * 32, side * 32, 0, nullptr);
    fractal = std::make_unique<RGSFractalChart>(*regions, kRegionPattern, level.get(), size, seed, zvFixed{}, mission);
  }
};

}  // namespace rgsstages
