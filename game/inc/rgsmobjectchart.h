#pragma once
// The map-object chart, seventh stage of map generation: which map objects
// stand on the map. Cells are visited in random order; a free cell whose
// landscape node names a map-object pattern draws an object, and when its
// footprint fits, the object and further members of its clump (up to the
// node's fragmentation, each within 4 cells of the centre) are placed, each
// with a margin of "FOOT" cells 4 wide where nothing else may stand. A
// cell holds a map-object type, "FOOT" or "NONE".
//
// A clump is gathered in a 41 x 41 footprint array around its centre first
// (entry (i, j) is cell (centre x + i - 20, centre y + j - 20)) and then
// copied into the chart. The budget keeps 200 objects in reserve.
//
// Footprints come from gpFootprintRectManager (RectFromIMAGID with the
// object's type, set 8, direction 0) in world units, 32 per cell; a type
// the service finds no image for does not fit.
//
// Belongs to the mission template for one generation; the landscape and
// region charts are borrowed and read only while it is built; the chart
// owns its footprint array. Game thread only.

#include <cstdint>

#include "array2d.h"
#include "rgscellchart.h"
#include "zvpoint.h"
#include "zvrect.h"

class RGSDistributionPattern;
class RGSLandscapeChart;
class RGSMissionTemplate;
class RGSRegionChart;

class RGSMobjectChart : public RGSCellChart {
 public:
  static constexpr int32_t kFootprintSide = 41;
  static constexpr int32_t kFootprintCentre = 20;
  // Objects of the budget kept for the level's own placements.
  static constexpr int32_t kObjectReserve = 200;
  // What GetTileFootprint answers for a type without an image: no chart
  // cell has a negative index, so it never fits.
  static constexpr ZVLRect kNoFootprint{-1, -1, -1, -1};

  RGSMobjectChart(RGSMissionTemplate& mission, RGSLandscapeChart* landscapeChart, RGSRegionChart* regionChart,
                  LongPoint size, int32_t seed, int32_t maxObjects);
  RGSMobjectChart(const RGSMobjectChart&) = default;
  RGSMobjectChart& operator=(const RGSMobjectChart&) = default;
  ~RGSMobjectChart() override;

  int32_t DisplayChart() const override { return 1; }

  // ---- construction steps
  // Places one clump at a free centre; count grows by the objects placed.
  void ProcessClump(RGSMissionTemplate& mission, const LongPoint& centre, int32_t& count, int32_t maxObjects);
  // "NONE" without a draw for a pattern "NONE" or without nodes; else one
  // draw: "CLER" gives "NONE" (overlay kept), any other node its type and
  // its overlay flag.
  uint32_t GenerateMapObject(const LongPoint& cell, RGSDistributionPattern& pattern, bool& overlay);
  // A point 1..4 cells from the centre in a direction 1..8 (0: the centre),
  // clamped into the chart; always two draws.
  LongPoint ModifyPoint(int32_t direction, const LongPoint& centre);
  // The type's footprint in cells around the cell, right and bottom
  // inclusive; kNoFootprint when the footprint service finds no image.
  ZVLRect GetTileFootprint(const LongPoint& cell, uint32_t type);
  // Inside the chart and every cell of it "NONE".
  bool FootprintFits(const ZVLRect& rect) const;
  void ClearFootprint();
  // Marks an object at cell and its 4-cell margin, into the footprint array
  // (overlay) or straight into the chart (no overlay). rect is widened.
  void AddFootprint(const LongPoint& centre, const LongPoint& cell, uint32_t type, ZVLRect& rect, bool overlay,
                    RGSMissionTemplate& mission);
  // Copies the footprint array's entries into the chart's free cells.
  void ProcessFootprint(const LongPoint& centre, RGSMissionTemplate& mission);

  // ---- cells (outside the chart: "NONE" read, nothing set, 0)
  uint32_t GetCellMobject(const LongPoint& p) const;
  int32_t SetCellMobject(const LongPoint& p, uint32_t type);
  int32_t PlaceMobject(const LongPoint& p, uint32_t type) { return SetCellMobject(p, type); }
  // A "FOOT" band of 5 cells on the low sides and 4 on the high sides.
  // Construction does not call it.
  void PrepareMapBorder();

  int32_t Regenerate(int32_t /*seed*/) { return 1; }

  // Objects construction placed, members included: the count the budget
  // is measured by (two members on one cell count twice).
  int32_t GetPlacedCount() const { return mPlacedCount; }
  // The footprint array entry (i, j), both 0..40.
  uint32_t GetFootprintEntry(int32_t i, int32_t j) const { return mFootprint.At(i, j); }

 private:
  uint32_t RegionTypeAt(RGSMissionTemplate& mission, const LongPoint& p) const;

  Array2D<uint32_t> mFootprint;
  RGSLandscapeChart* mLandscapeChart;
  RGSRegionChart* mRegionChart;
  int32_t mPlacedCount = 0;
};
