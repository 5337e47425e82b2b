#pragma once
// The terrain of a level: W x H square cells whose corners are the
// (W + 1) x (H + 1) vertices. Vertex (x, y) is the top-left corner of cell
// (x, y). Three coordinate systems meet here:
//   - cell and vertex indices (LongPoint);
//   - world positions (netVec3, 16.16 in cell units, z the height in the same
//     unit);
//   - 2D world coordinates (integers, 32 per cell side; a 16.16 cell
//     coordinate shifted right by 11).
// Every cell is split into two triangles along a diagonal that alternates
// like a chessboard: top-left to bottom-right when x + y of the cell is even,
// top-right to bottom-left when odd. Heights, normals and light use that split.
//
// Vertices carry the height, the lighting normal and light byte and the fog
// of war: bit n of the visibility word is "player n has seen this vertex"
// (players 0 to 7), bit 30 marks vertices queued by SmoothMap, bit 31 those
// in the changed-vertex list. Every vertex whose word changes enters that
// list once; the isometric view redraws the listed vertices and the
// interface empties the list after each update.
//
// Ownership: the map allocates both arrays from the memory pool and frees
// them; the level owns the map (created as an IsoMap). Game thread only.
// The per-cell and per-vertex accessors do not check their coordinates (they
// are the hot path): callers holding outside coordinates check them first
// (PointInMap, VertexInMap).

#include <cstdint>
#include <vector>

#include "gm/gmVec3.h"
#include "maptexturetable.h"
#include "math3d.h"
#include "zverror.h"
#include "zvpoint.h"
#include "zvrect.h"

struct GLLight;
class FlagBitmap;
class GE_Level;
class MapDebugData;

// The texture bytes of a cell, in stored order.
struct MapCellTexture {
  uint8_t variation;   // frame of the subset
  uint8_t textureSet;  // high nibble texture type A, low nibble type B
  uint8_t part;        // 0 full texture, 1 to 8 transitions, 17 the height piece
  uint8_t subIndex;    // position inside a texture spanning several cells
};

struct MapVertexData {
  zvFixed height;       // 16.16, cell units
  uint32_t visibility;  // player bits 0 to 7, bit 30 smoothing, bit 31 changed
  gmVector3 normal;     // average of the touching triangles' normals
  uint8_t light;        // 0 dark to 255 full
};

struct MapCellData {
  // When its low 8 bits are not 0, the cell's own base light in place of the
  // level's ambient light. Nothing here sets it.
  uint32_t baseLight;
  MapCellTexture texture;
};

class Map {
 public:
  static constexpr uint32_t kVisibilityDirty = 0x1;  // flag bit 0
  static constexpr uint32_t kSmoothMark = 0x40000000u;
  static constexpr uint32_t kChangedMark = 0x80000000u;

  // ---- construction --------------------------------------------------------

  // All heights, texture bytes and visibility words 0, flag bit 0 set. A map
  // needs at least one cell; fewer, or more than memory holds, is the fatal
  // check of a failed allocation (the level reader refuses such sizes first).
  Map(int32_t width, int32_t height, const ZVExID* textureSet);
  // Same size and texture identifier; copies every vertex's height,
  // visibility word, normal and light and every cell's texture bytes. The
  // changed-vertex list starts empty.
  explicit Map(const Map* other);
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;
  virtual ~Map();

  virtual void AllocCellArray();
  virtual void AllocVertexArray();
  // Does nothing here; the isometric map moves vertices by screen pixels.
  virtual void AdjustVertexHeight(const LongPoint& vertex, zvFixed amount);
  // Vertex normals and light bytes of an inclusive vertex rectangle (none:
  // the whole map) from the light's derived direction.
  virtual void CalculateIntensities(const GLLight* light, const ZVLRect* vertices);
  // Every full cell, rows outer, two times in ten gets SetCellTexture of its
  // own type A with a random variation of the allowed types.
  virtual void RandomizeMap(int32_t typeMask);
  // Limits the height difference between neighbouring vertices to maxDiff,
  // spreading out from start; grows *grow by the inclusive vertex rectangle
  // it touched. With propagateAll every connected vertex is visited once,
  // otherwise the pass stops where no height had to change.
  virtual void SmoothMap(const LongPoint& start, zvFixed maxDiff, ZVLRect* grow, bool propagateAll);
  // The same with the maximum difference the view allows.
  virtual void SmoothMap(const LongPoint& start, ZVLRect* grow, bool propagateAll) = 0;

  // ---- size and access -----------------------------------------------------

  int32_t CellXCount() const { return mCellsX; }
  int32_t CellColumnCount() const { return mCellsX; }
  int32_t CellYCount() const { return mCellsY; }
  int32_t CellRowCount() const { return mCellsY; }
  int32_t TotalCells() const { return mCellsX * mCellsY; }
  void CellSize(LongPoint* out) const { *out = {mCellsX, mCellsY}; }
  int32_t VertexXCount() const { return mVertsX; }
  int32_t VertexColumnCount() const { return mVertsX; }
  int32_t VertexYCount() const { return mVertsY; }
  int32_t VertexRowCount() const { return mVertsY; }
  int32_t TotalVertices() const { return mVertsX * mVertsY; }

  MapCellData* Cell(int32_t x, int32_t y) const { return &mCells[Index(x, y, mCellsX)]; }
  MapCellData* Cell(const LongPoint& c) const { return Cell(c.x, c.y); }
  MapCellData* Cell(const LongPoint* c) const { return Cell(c->x, c->y); }
  MapVertexData* Vertex(int32_t x, int32_t y) const { return &mVertices[Index(x, y, mVertsX)]; }
  MapVertexData* Vertex(const LongPoint& v) const { return Vertex(v.x, v.y); }
  MapVertexData* Vertex(const LongPoint* v) const { return Vertex(v->x, v->y); }
  // The cell's corners: top-left, top-right, bottom-left, bottom-right.
  void GetCellVertexPointers(const LongPoint* cell, MapVertexData* corners[4]) const;
  // A cell rectangle (right and bottom exclusive; none: the whole map)
  // clipped to the map.
  void GetCellArea(const ZVLRect* cells, ZVLRect* out) const;

  MapTextureTable* GetTextureTable() { return &mTextureTable; }
  MapTextureTable& TextureTable() { return mTextureTable; }
  MapDebugData* GetDebugData() const { return mDebugData; }
  // The changed-vertex list: entries x << 16 | y.
  const std::vector<uint32_t>& VisibilityChanged() const { return mChangedVertices; }
  bool IsVisibilityDirty() const { return (mFlags & kVisibilityDirty) != 0; }
  void SetVisibilityDirty() { mFlags |= kVisibilityDirty; }
  void ClearVisibilityDirty() { mFlags &= ~kVisibilityDirty; }

  // ---- coordinates ---------------------------------------------------------

  static int32_t World2DToMapScale(int32_t v) { return v / 32; }
  static int32_t MapToWorld2DScale(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 5); }
  static void World2DToMapRect(ZVLRect* r);
  static void MapToWorld2DRect(ZVLRect* r);
  static LongPoint World2DToMap(const ZVPoint& p) { return {p.x / 32, p.y / 32}; }
  // v / 32 in 16.16: v shifted left by 11.
  static zvFixed World2DToWorld_Static(int32_t v) {
    return zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(v) << 11));
  }
  zvFixed World2DToWorld(int32_t v) const { return World2DToWorld_Static(v); }
  // z is the terrain height there, 0 outside the map.
  netVec3 World2DToWorld(const ZVPoint& p) const;
  static int32_t WorldToWorld2D(zvFixed v) { return v.v >> 11; }
  static ZVPoint WorldToWorld2D(const netVec3& p) { return {p.x.v >> 11, p.y.v >> 11}; }
  static void WorldToWorld2D(const netVec3& p, ZVPoint* out) { *out = WorldToWorld2D(p); }
  static LongPoint WorldToMap(const netVec3* p) { return {Fixed2Int(p->x.v), Fixed2Int(p->y.v)}; }
  static LongPoint WorldToMap(const gmVector3* p);
  // (x, y, vertex height); a vertex outside the map is a fatal check.
  void MapToWorld(netVec3* out, const LongPoint* v) const { MapToWorld(out, v->x, v->y); }
  void MapToWorld(netVec3* out, int32_t x, int32_t y) const;
  // The same as floats, without a check.
  void MapToWorld(gmVector3* out, const LongPoint* v) const { MapToWorld(out, v->x, v->y); }
  void MapToWorld(gmVector3* out, int32_t x, int32_t y) const;
  bool PointInMap(const netVec3* p) const { return CellInMap(WorldToMap(p)); }
  bool PointInMap(const ZVPoint& p) const { return CellInMap(World2DToMap(p)); }
  bool VertexInMap(const LongPoint& v) const { return v.x >= 0 && v.x <= mCellsX && v.y >= 0 && v.y <= mCellsY; }
  // An inclusive vertex rectangle clipped to the vertex grid.
  void ClipVertexRectToMap(ZVLRect* r) const;
  ZVPoint GetWorld2DSize() const { return {mWorld2DWidth, mWorld2DHeight}; }
  ZVLRect GetWorld2DArea() const { return {0, 0, mWorld2DWidth, mWorld2DHeight}; }
  void ClipToWorld2D(ZVPoint* p) const;
  void ClipToWorld2D(ZVLRect* r) const;

  // ---- heights -------------------------------------------------------------

  void ZeroAllHeight() { SetAllHeight(0); }
  // Every height becomes the whole number h.
  void SetAllHeight(int32_t h);
  zvFixed GetVertexHeight(const LongPoint& v) const { return Vertex(v)->height; }
  void SetVertexHeight(const LongPoint& v, zvFixed h) { Vertex(v)->height = h; }
  // The height of the terrain surface at a world position; 0 outside the map.
  zvFixed GetWorldHeightInterpolated(zvFixed x, zvFixed y) const;
  // Kept for the level reader, which calls it after loading; nothing to do.
  void CalculateAllAverageHeights() {}
  // Clears bit 30 on an inclusive vertex rectangle.
  void ResetSmoothMap(const ZVLRect* vertices);

  // ---- light ---------------------------------------------------------------

  // The unit normals of a cell's first and second triangle.
  void CalculateCellNormals(gmVector3* first, gmVector3* second, const LongPoint* cell) const;
  // The vertex normals interpolated on the surface, scaled to unit length;
  // (0, 0, 1) outside the map.
  void GetNormalInterpolated(gmVector3* out, float x, float y) const;
  // light / 255 + addend.
  static float GetVertexIntensityFloat(const MapVertexData* v, float addend) {
    return static_cast<float>(v->light) * 0.003921569f + addend;
  }

  // ---- textures ------------------------------------------------------------
  // Variation arguments: 0 or more a frame index; -1 a random ordinary
  // variation (type 0); -3 a random variation of the types the type mask
  // allows (bit t for type t, -1 all); -2 (SetCellTextureToVariation only)
  // type 1 one time in six, else type 0. Cells outside the map are left
  // alone everywhere below.

  void SetCellTextureToVariation(int32_t x, int32_t y, int32_t variation);
  void SetCellTextureToVariation(const LongPoint& c, int32_t variation) { SetCellTextureToVariation(c.x, c.y, variation); }
  // Type A where the corners are low, B where they are high (above 1.0).
  void SetCellTextureByHeight(int32_t x, int32_t y, int32_t setByte, int32_t variation);
  void SetCellTextureByHeight(const LongPoint& c, int32_t setByte, int32_t variation) {
    SetCellTextureByHeight(c.x, c.y, setByte, variation);
  }
  bool GetCellTextureTypesInUse(int32_t x, int32_t y, int32_t* a, int32_t* b) const;
  bool GetCellTextureTypesInUse(const LongPoint& c, int32_t* a, int32_t* b) const {
    return GetCellTextureTypesInUse(c.x, c.y, a, b);
  }
  void SetAllTexturesToSetID(uint32_t setNumber);
  void SetAllTexturesToPart(int32_t part);
  void SetAllTexturesToVariation(int32_t variation);
  void SetAllTexturesByHeight(uint32_t setNumber, int32_t variation);
  // Part 0 frames of the set laid out in order; the frame count (0: nothing
  // changed).
  int32_t SetAllTexturesToOrderedSolid(uint32_t setNumber);
  static int32_t HeightTransitionIndex(int32_t a, int32_t kind, int32_t b1, int32_t b2, int32_t b3);

  // ---- painting --------------------------------------------------------------
  // The dirty rectangle (cells, right and bottom exclusive), when given,
  // grows by every cell that changes.

  void SetCellTexture(int32_t x, int32_t y, int32_t type, int32_t variation, int32_t typeMask, ZVLRect* dirty);
  void SetCellTexture(const LongPoint& c, int32_t type, int32_t variation, int32_t typeMask, ZVLRect* dirty) {
    SetCellTexture(c.x, c.y, type, variation, typeMask, dirty);
  }
  void ForceCellTexture(int32_t x, int32_t y, int32_t type, int32_t variation, int32_t typeMask, ZVLRect* dirty);
  void ForceCellTexture(const LongPoint& c, int32_t type, int32_t variation, int32_t typeMask, ZVLRect* dirty) {
    ForceCellTexture(c.x, c.y, type, variation, typeMask, dirty);
  }
  void PropagateCellTexture(int32_t x, int32_t y, int32_t type, int32_t part, int32_t variation, int32_t subIndex,
                            int32_t typeMask, ZVLRect* dirty);
  // True when the cell's set or part changed.
  bool SetCellTextureEx(int32_t x, int32_t y, int32_t type, int32_t part, int32_t variation, int32_t subIndex,
                        int32_t typeMask, ZVLRect* dirty);
  void MergeCellNeighbors(int32_t x, int32_t y, int32_t type, int32_t typeMask, ZVLRect* dirty);
  // The set for painting type onto the cell and the side (0: the type is A,
  // 1: B); answers whether the cell's current part is 0.
  bool GetCellSubPart(int32_t x, int32_t y, int32_t type, int32_t* setByte, int32_t part, int32_t* side) const;
  // Dissolves the multi-cell texture the cell belongs to.
  void EraseTexture(int32_t x, int32_t y, ZVLRect* dirty);
  int32_t GetCellTextureVariationMax(int32_t x, int32_t y, int32_t direction, int32_t* typeMask) const;
  // Position in half-cell units; the dirty rectangle is reset first.
  void SetAreaToTexture(int32_t px, int32_t py, const FlagBitmap* area, int32_t type, ZVLRect* dirty);
  // Half-cell rectangle, right and bottom inclusive; the dirty rectangle is
  // reset first.
  void SetAreaToTexture(const ZVLRect* halfCells, int32_t type, ZVLRect* dirty);

  // ---- debug overlay ---------------------------------------------------------

  // Creates the overlay for the level unless there is one.
  void Debug_Enable(GE_Level* level);
  // Deletes the overlay; nothing without one. The destructor calls it.
  void Debug_Disable();

  // ---- fog of war ----------------------------------------------------------

  // Player masks are bits 0 to 7. These four do not check their coordinates.
  void SetVisibilityFlags(int32_t x, int32_t y, uint32_t mask);
  void ClearVisibilityFlags(int32_t x, int32_t y, uint32_t mask);
  // Queues the vertex without touching flag bit 0.
  void VisibilityChanged(int32_t x, int32_t y) { QueueVertex(x, y, Vertex(x, y)); }
  void ClearVisibilityChanged();
  // The cell's four corners, top-left, top-right, bottom-left, bottom-right.
  void SetCellVisibility(const LongPoint* cell, uint32_t mask, bool set);
  // Every cell of a rectangle (none: the whole map), clipped to the map.
  void RevealRectCells(const ZVLRect* cells, uint32_t mask, bool set);
  // On every vertex of the rectangle (right and bottom exclusive; none: the
  // whole map) whose word has any bit of a: adds b (set) or removes it, and
  // queues the vertex.
  void ShareRevealRect(const ZVLRect* vertices, uint32_t a, uint32_t b, bool set);
  // Reveals the disc of the given radius in cells around the cell's centre.
  void RevealCells(const LongPoint* cell, uint32_t mask, int32_t radius);
  bool IsCellRevealed(const LongPoint* cell, uint32_t mask) const;
  bool IsVertexRevealed(const LongPoint* v, int32_t player) const;
  // Percent (0 to 100) of the disc's vertices that have any bit of the mask.
  int32_t GetCellVisibilityPercentage(const LongPoint* cell, uint32_t mask, int32_t radius) const;
  // The same per player of the mask into percent[8]; true when a stored
  // value changed. Radius 1 counts the cell's four corners.
  bool GetCellVisibilityPercentageArray(const LongPoint* cell, uint32_t mask, int32_t radius, int32_t* percent) const;
  bool GetCellVisibilityPercentageArray(const LongPoint* cell, uint32_t mask, int32_t* percent) const {
    return GetCellVisibilityPercentageArray(cell, mask, 1, percent);
  }
  // The best of five sample cells of the rectangle (its corners and centre).
  bool GetCellVisibilityPercentageArray_FivePoint(const ZVLRect* cells, uint32_t mask, int32_t* percent) const;
  // The nearest cell, in growing rings around from, with a corner the player
  // has not seen; direction picks the side each ring starts on. False when
  // the player has seen everything or is not 0 to 7.
  bool GetNearestUnrevealedCell(LongPoint* out, const LongPoint* from, int32_t player, int32_t direction,
                                bool unused) const;

 protected:
  static size_t Index(int32_t x, int32_t y, int32_t columns) {
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(columns);
  }
  bool CellInMap(const LongPoint& c) const { return c.x >= 0 && c.x < mCellsX && c.y >= 0 && c.y < mCellsY; }
  // Appends the vertex to the changed-vertex list unless bit 31 says it is in.
  void QueueVertex(int32_t x, int32_t y, MapVertexData* v) {
    if ((v->visibility & kChangedMark) == 0) {
      v->visibility |= kChangedMark;
      mChangedVertices.push_back(static_cast<uint32_t>(x) << 16 | (static_cast<uint32_t>(y) & 0xFFFFu));
    }
  }

 private:
  // One pending painting step, kept on a stack of its own (map_paint.cpp).
  struct PaintStep;
  void RunPaintSteps(std::vector<PaintStep>* steps, ZVLRect* dirty);
  // SetCellTextureEx for the cell alone: the other cells of its texture are
  // appended to cells, in order, for the caller to paint.
  bool PaintCell(int32_t x, int32_t y, int32_t type, int32_t part, int32_t variation, int32_t subIndex,
                 int32_t typeMask, std::vector<PaintStep>* cells, ZVLRect* dirty);
  // MergeCellNeighbors' neighbour steps, in order.
  void NeighborSteps(int32_t x, int32_t y, int32_t type, int32_t typeMask, std::vector<PaintStep>* steps) const;
  struct DiscBounds;
  void InitSizes(int32_t width, int32_t height);
  DiscBounds Disc(const LongPoint* cell, int32_t radius) const;
  void FreeLightBuffers();

  MapTextureTable mTextureTable;
  std::vector<uint32_t> mChangedVertices;
  MapDebugData* mDebugData = nullptr;
  int32_t mCellsX = 0;
  int32_t mCellsY = 0;
  int32_t mVertsX = 0;
  int32_t mVertsY = 0;
  int32_t mWorld2DWidth = 0;
  int32_t mWorld2DHeight = 0;
  MapCellData* mCells = nullptr;
  MapVertexData* mVertices = nullptr;
  uint32_t mFlags = kVisibilityDirty;

  // SmoothMap's first-in first-out queue, kept between calls.
  std::vector<LongPoint> mSmoothQueue;
  // CalculateIntensities' row buffers, allocated on first use for the
  // map's width and kept until the map goes.
  float* mLightBuffers = nullptr;
};
