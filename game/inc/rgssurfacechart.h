#pragma once
// The surface chart, fifth stage of map generation: the ground texture of
// every cell. Each cell's surface type (from the terrain chart) names a
// surface pattern in the current constant set; its first node is the
// parent texture, and a second node, when the pattern has exactly two, a
// child texture laid in clumps within the parent. Construction paints the
// parents, grows clumps from a coarse random grid of thirds and then turns
// isolated cells over (see the source for the exact draws).
//
// The maximum clump (high bound of the clump range of pattern values type
// 2) counts as at least 4, and a clump's k (parent fragmentation / (maximum
// clump / 4)) is held within 0..8, so data cannot divide by zero or make a
// clump loop for ever.
//
// Belongs to the mission template for one generation; the terrain chart is
// borrowed and read only while the chart is built. Game thread only.

#include <cstdint>

#include "rgscellchart.h"
#include "zvpoint.h"

class RGSDistributionPattern;
class RGSTerrainChart;

class RGSSurfaceChart : public RGSCellChart {
 public:
  RGSSurfaceChart(RGSTerrainChart* terrainChart, LongPoint size, int32_t seed);
  RGSSurfaceChart(const RGSSurfaceChart&) = default;
  RGSSurfaceChart& operator=(const RGSSurfaceChart&) = default;
  ~RGSSurfaceChart() override;

  int32_t DisplayChart() const override { return 1; }

  // The first node's type of the cell's surface pattern ("NONE" for an
  // empty pattern), and the second node's when there are exactly two.
  uint32_t GetParentTexture(LongPoint p) const;
  uint32_t GetChildTexture(LongPoint p) const;

  // A cell's texture. Outside the chart: "NONE" read, nothing set (0).
  int32_t SetCellTexture(LongPoint p, uint32_t texture);
  uint32_t GetCellTexture(LongPoint p) const;

  // Grows one clump of the child around p (a draw for its size and one per
  // neighbour visited, when the centre may take the child at all).
  void GrowClump(LongPoint p, uint32_t child, int32_t maxClump);
  // True when each of p's neighbours inside the chart holds child or parent.
  bool CheckChildEnclosed(uint32_t child, uint32_t parent, LongPoint p) const;
  // True when an edge neighbour inside the chart holds the texture.
  bool CheckNonDiagionals(LongPoint p, uint32_t texture) const;
  // AdjustDist of the pattern with each neighbour inside the chart, in the
  // order E, NE, SE, W, NW, SW, S, N. Construction does not call it.
  void AdjustForNeighbors(RGSDistributionPattern& pattern, LongPoint p) const;

  int32_t Regenerate(int32_t /*seed*/) { return 1; }

  // The maximum clump the constant set gives, at least 4.
  static int32_t MaxClump();

 private:
  RGSTerrainChart* mTerrainChart;
};
