#pragma once
// The last chart of a generation: gives the level's terrain map its heights
// by diamond-square midpoint displacement, each region shaped by its own
// fractal settings (scale and maximum offset). The whole map is generated
// once per distinct setting of the template's region pattern; after each
// pass the cells of regions with later settings are cleared to -1.0 (the
// mark of a vertex not generated yet), so the next pass fills only them
// while the heights around them shape their borders. Every pass restarts
// the shared stream RGSRnd from one saved state. Then the top and bottom
// vertex rows are lowered to 0 and smoothed, the light is computed and the
// cells are textured by height.
//
// The chart holds no cells: construction does the whole work on the level's
// map. A map that is not square with a power-of-two side is refused before
// anything is written or drawn; GetError then answers
// kRGSFractalBadMapSize and the generation must not go on with the level.
//
// The template and region chart are referenced, not owned. Smoothing needs
// the isometric camera (gpIsoCamera). Game thread only.

#include <cstdint>

#include "rgschart.h"
#include "zvfixedlp.h"
#include "zvpoint.h"
#include "zvrect.h"

class GE_Level;
class Map;
class RGSMissionTemplate;
class RGSRegionChart;

// The map is not square with a power-of-two side.
inline constexpr int32_t kRGSFractalBadMapSize = 1;

// Below 0 becomes 0, above 1000.0 becomes 1000.0.
void ClipHeight(zvFixed& height);

class RGSFractalChart : public RGSChart {
 public:
  // Does the whole work on level's map; the fractal value is not used.
  RGSFractalChart(RGSRegionChart& regionChart, uint32_t regionPatternID, GE_Level* level, LongPoint size,
                  int32_t seed, zvFixed fractal, RGSMissionTemplate& mission);
  RGSFractalChart(const RGSFractalChart&) = default;
  RGSFractalChart& operator=(const RGSFractalChart&) = delete;
  ~RGSFractalChart() override;

  int32_t DisplayChart() const override { return 1; }
  // 0, or kRGSFractalBadMapSize when the map was refused.
  int32_t GetError() const { return error; }

  // ---- the steps, public for the generation's tests and benchmarks

  // The height passes and the edge smoothing; false (nothing touched) for a
  // map that is not square with a power-of-two side.
  bool GenerateFractalMap(Map* map, zvFixed unused);
  // The passes alone: every vertex -1.0, then one pass per distinct setting.
  bool GenerateFractalPasses(Map* map);
  // One level of diamond-square over area with steps sx, sy, recursing to
  // the next; false when the steps differ or are odd above 1.
  static bool RecursiveFractalSquare(Map* map, const ZVLRect* area, int32_t sx, int32_t sy, zvFixed scale,
                                     zvFixed offset);
  // The four diagonal neighbours at distance half; -1.0 ones add nothing,
  // yet the sum is divided by 4.
  static zvFixed AvgHeightDiagonals(const Map* map, int32_t x, int32_t y, int32_t half);
  // The neighbours in line at distance half that lie inside the map,
  // -1.0 ones added like any other height.
  static zvFixed AvgHeightAdjacents(const Map* map, int32_t x, int32_t y, int32_t half);
  // The top-left vertex of every cell whose region has these settings
  // becomes -1.0; the last column and row are never cleared.
  void ClearUngeneratedFractalRegion(Map* map, uint32_t fractalSettingsID);
  // Whether the map is square with a power-of-two side.
  static bool FractalSizeFits(const Map* map);

 private:
  // Calls clear (x, y) for the top-left vertex of every cell of width x
  // height whose region has these settings.
  template <class Clear>
  void ForCellsOfSettings(uint32_t fractalSettingsID, int32_t width, int32_t height, Clear clear);

  RGSMissionTemplate& mission;
  RGSRegionChart& regionChart;
  uint32_t regionPatternID;
  int32_t error = 0;
};
