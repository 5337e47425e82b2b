#pragma once
// The terrain map as the isometric view sees it: which view point belongs
// to which cell, triangle and vertex, which cell rows can show inside a
// view rectangle, and the height operations that depend on the camera
// (smoothing to its steepest slope, limits near the top and bottom edges,
// moving a vertex by view pixels). It adds no data to Map.
//
// Vertex (x, y) with height h appears at P(x, y) = (x sx, y sy - h sz) of
// the given projection: rows go down the view and height lifts a vertex up
// it. View points and rectangles are in projection pixels before any
// scrolling.
//
// The level owns its map; game thread only. Smoothing and the rectangle
// form of LimitHeight need gpIsoCamera: without it they are a fatal check.

#include <cstdint>

#include "isocamera.h"
#include "map_support.h"
#include "zvrect.h"

class IsoMap : public Map {
 public:
  IsoMap(int32_t width, int32_t height, const ZVExID* textureSet);
  explicit IsoMap(const Map* other);
  ~IsoMap() override;

  // ---- camera-dependent height operations
  using Map::SmoothMap;
  // Map::SmoothMap with the camera's steepest slope as the largest height
  // step between neighbours.
  void SmoothMap(const LongPoint& start, ZVLRect* grow, bool propagateAll) override;
  using Map::AdjustVertexHeight;
  // Moves the vertex pixels down the view (up when negative).
  virtual void AdjustVertexHeight(const LongPoint& vertex, int32_t pixels, const IsoProjection* projection);
  // The height limited for the vertex rows: what the camera's slope can
  // reach from the top edge and from the bottom edge.
  virtual zvFixed LimitHeight(const ZVLRect* rows, zvFixed height);
  // What a slope of step per row can reach from an edge rows away:
  // step × (rows - 1) once height / step reaches that, else height.
  virtual zvFixed LimitHeight(int32_t rows, zvFixed height, zvFixed step);

  // ---- geometry
  // The cells under a view rectangle on a flat map, clipped to the map.
  void ApproximateBoundsRect(ZVLRect* cells, const ZVLRect* view, const IsoProjection* projection) const;
  // Corrects the rows of an approximate rectangle for raised and lowered
  // terrain.
  void FixBoundsRect(ZVLRect* cells, const ZVLRect* view, const IsoProjection* projection) const;
  // Bit 1: a vertex of row y, columns first to last (inside the map), lies
  // above the rectangle; bit 4: one lies below it; bit 2: one is inside.
  uint32_t RowSegmentVisibility(const ZVLRect* view, int32_t y, int32_t first, int32_t last,
                                const IsoProjection* projection) const;
  // True with the triangle (1 upper, 0 lower) when the point lies in one of
  // the cell's two triangles, its edges included: a point on the diagonal
  // is in the upper one, on an edge between cells in the first cell tried.
  bool PointInCell(int32_t* triangle, const LongPoint* point, const LongPoint* cell,
                   const IsoProjection* projection) const;
  bool SelectTriangle(LongPoint* cell, int32_t* triangle, const LongPoint* point,
                      const IsoProjection* projection) const;
  // The corner of the picked cell nearest to the point: 0 when no cell is
  // picked, else 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
  // Mode 0 takes any corner, mode 1 the bottom ones, any other the top ones.
  int32_t SelectVertex(LongPoint* vertex, const LongPoint* point, int32_t mode,
                       const IsoProjection* projection) const;
  ZVLRect GetViewBounds(const IsoProjection* projection) const;
  // Lowers vertices so that down each vertex column every vertex lies at
  // least gap + 1 pixels below the one above it.
  void FixMap(int32_t gap, const IsoProjection* projection);
};
