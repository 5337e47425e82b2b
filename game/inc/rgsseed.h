#pragma once
// One growing seed of the region chart: a centre cell, the region type it
// grows, and the ring of cells around the centre that it is walking. Each
// claim takes the next unassigned cell of the current ring; a finished ring
// makes the next, one cell wider. A value owned by its region chart. Game
// thread only.
//
// The rings, the order of their cells and the cells they repeat decide
// which cell every later claim takes, so every generated map depends on
// them exactly as written in the source.

#include <cstdint>

#include "rw/tvordvec.h"
#include "zvfourcc.h"
#include "zvpoint.h"

class RGSRegionChart;

enum ShapeType : int32_t {
  RGS_SHAPE_SQUARE = 0,
  RGS_SHAPE_CIRCLE = 1,
};

class RGSSeed {
 public:
  RGSSeed() = default;
  RGSSeed(LongPoint location, uint32_t regionID, ShapeType shape, LongPoint chartSize, bool override);
  RGSSeed(const RGSSeed&) = default;
  RGSSeed& operator=(const RGSSeed&) = default;
  ~RGSSeed() = default;

  uint32_t GetRegionID() const { return regionID; }
  LongPoint GetLocation() const { return location; }
  bool GetOverride() const { return override; }
  int32_t GetRadius() const { return radius; }
  ShapeType GetShape() const { return shape; }
  // The cells of the current ring in walking order.
  const RWTValOrderedVector<LongPoint>& GetTrack() const { return track; }

  // Ignored unless r is below the chart width / 2.
  void SetRadius(int32_t r);
  // Moves the seed to location and starts its rings again.
  void ResetSeed(LongPoint location);

  // The next cell the seed claims, or (-1, -1) when it can grow no further.
  LongPoint AdvanceSeed(RGSRegionChart& chart);
  // Searches the rest of the current ring; *done stays true only when every
  // cell it visited belongs to another region.
  LongPoint ProcessTrack(bool* done, RGSRegionChart& chart);
  // Builds the ring of the current radius; true when there is none (the
  // radius passed a third of the chart width, or no cell lies inside).
  bool ConstructTrack();
  // Gives the unassigned cells of the previous ring to the seed's region.
  // The chart's growth does not use it.
  void Cleanup(RGSRegionChart& chart);

 private:
  bool ConstructSquare();
  bool ConstructCircle();
  bool AppendInside(int32_t x, int32_t y);

  LongPoint location;
  uint32_t regionID = ZVMakeID("NONE");
  ShapeType shape = RGS_SHAPE_SQUARE;
  RWTValOrderedVector<LongPoint> track;
  RWTValOrderedVector<LongPoint> previousTrack;
  int32_t trackIndex = 0;
  int32_t radius = 0;
  LongPoint chartSize;
  bool override = false;  // a force sector's seed: never moved
};
