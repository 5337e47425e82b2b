#pragma once
// PathGrid: the level's occupancy grid. Cells are 16 world units square (a
// map cell is 2 x 2 grid cells); each cell keeps the short list of units
// whose footprint covers it, and the grid answers which units stand where,
// which unit a unit would collide with, and whether a unit placed at a grid
// point is blocked under a set of collide flags. It also holds the search
// grid, one search cell per grid cell, where the path finder and the
// position finder keep their nodes and marks.
//
// A cell's list is an array of eight unit references from a pool, filled
// from the front; a cell without units has none. Coordinates outside the
// grid read as empty, writes there are ignored, and footprints are clipped.
//
// Ownership: the level owns its grid; the grid never owns units or nodes.
// The game's logic thread only; searches share the search grid, so they run
// one at a time and each starts by clearing it.

#include <cstdint>
#include <vector>

#include "arraypool.h"
#include "zvfixedlp.h"
#include "zvpoint.h"
#include "zvrect.h"

struct CommonUnitDesc_Engine;
class FlagBitmap;
class GE_Level;
class GenUnit;
class GEUnitList;
class ibstream;
class obstream;
class ZVCRC32;

// Collide flags; the same word goes down to the collide procedure.
constexpr uint32_t PATH_AVOID_VEHICLES = 0x4;
constexpr uint32_t PATH_AVOID_BUILDINGS = 0x8;
constexpr uint32_t COLLIDE_BUILDINGS = 0x100;
constexpr uint32_t COLLIDE_NON_VEHICLES = 0x200;
constexpr uint32_t COLLIDE_LIVING = 0x400;
constexpr uint32_t COLLIDE_ALL = 0x800;
constexpr uint32_t COLLIDE_IGNORE_TERRAIN_FEATURES = 0x1000;

// A search node of the path finder and the position finder.
struct PathNode {
  int32_t totalCost;  // cost so far plus estimate
  int32_t costSoFar;  // the position finder's secondary key
  int32_t estimate;   // squared distance to the goal; the position finder's primary key
  int32_t x;
  int32_t y;
  PathNode* parent;   // none for the first node
  int32_t listState;  // 0 new, 1 open, 2 closed

  // The open list's order: with the heap operations the smallest total
  // cost comes first.
  static bool CompareNodes(const PathNode* a, const PathNode* b) { return a->totalCost > b->totalCost; }
};

// True when other blocks mover under the flags.
using UnitCollideProc = bool (*)(GenUnit* mover, GenUnit* other, uint32_t flags);
bool DefaultUnitCollideProc(GenUnit* mover, GenUnit* other, uint32_t flags);

// Scales between world units and grid cells; toward zero.
inline int32_t GridToWorldScale(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) * 16u); }
inline int32_t GridSqrToWorldSqrScale(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) * 256u); }
inline int32_t WorldToGridScale(int32_t n) { return n / 16; }
inline int32_t WorldSqrToGridSqrScale(int32_t n) { return n / 256; }
inline ZVPoint GridToWorldCoords(const ZVPoint& p) { return {GridToWorldScale(p.x), GridToWorldScale(p.y)}; }
inline void GridToWorldCoords(ZVPoint* p) { *p = GridToWorldCoords(*p); }
inline ZVPoint WorldToGridCoords(const ZVPoint& p) { return {WorldToGridScale(p.x), WorldToGridScale(p.y)}; }
inline void WorldToGridCoords(ZVPoint* p) { *p = WorldToGridCoords(*p); }
inline ZVLRect GridToWorldRect(const ZVLRect& r) {
  return {GridToWorldScale(r.left), GridToWorldScale(r.top), GridToWorldScale(r.right), GridToWorldScale(r.bottom)};
}
inline void GridToWorldRect(ZVLRect* r) { *r = GridToWorldRect(*r); }
inline ZVLRect WorldToGridRect(const ZVLRect& r) {
  return {WorldToGridScale(r.left), WorldToGridScale(r.top), WorldToGridScale(r.right), WorldToGridScale(r.bottom)};
}
inline void WorldToGridRect(ZVLRect* r) { *r = WorldToGridRect(*r); }
// Squared distance in cells, in 64 bits; points too far apart for that
// give the largest value rather than a wrapped one.
inline int64_t DistanceEstimate(const ZVPoint& a, const ZVPoint& b) {
  const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  const uint64_t ux = static_cast<uint64_t>(dx < 0 ? -dx : dx), uy = static_cast<uint64_t>(dy < 0 ? -dy : dy);
  const uint64_t x2 = ux * ux, y2 = uy * uy;  // each below 2^64
  const uint64_t sum = x2 > UINT64_MAX - y2 ? UINT64_MAX : x2 + y2;
  return sum > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(sum);
}
// The same as a search node's 32-bit key: saturates at INT32_MAX.
inline int32_t DistanceEstimate32(const ZVPoint& a, const ZVPoint& b) {
  const int64_t d = DistanceEstimate(a, b);
  return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

class PathGrid {
 public:
  static constexpr int32_t kCellSize = 16;       // world units
  static constexpr int32_t kUnitsPerCell = 8;    // entries of a cell list
  static constexpr int32_t kListsPerBlock = 4096;

  // A negative size counts as 0.
  explicit PathGrid(const ZVPoint& size);
  PathGrid(int32_t width, int32_t height);
  virtual ~PathGrid();
  // Adds width, height and, row by row, each listed cell's unit count and
  // identifiers in list order to the running checksum.
  virtual void Checksum(GE_Level* level, ZVCRC32& crc);
  // The listed cells and their identifiers into the numbered error log.
  virtual void DumpData(int32_t logNumber);
  PathGrid(const PathGrid&) = delete;
  PathGrid& operator=(const PathGrid&) = delete;

  // ---- stored form (io_pathgrid.cpp); each returns the stream's error
  // The occupancy bitmap (rows of (width + 7) / 8 bytes), then per listed
  // cell its unit count (16-bit) and identifiers.
  int32_t Write(GE_Level* level, obstream& out);
  // Reads that form into this grid, finding the units in the level; an
  // identifier of no unit is skipped, a ninth unit of a cell dropped.
  int32_t Read_Ver2(GE_Level* level, ibstream& in);
  // The first form is not read: logged, and a general error.
  int32_t Read_Ver1(GE_Level* level, ibstream& in);

  // ---- size and cells
  ZVPoint GetSize() const { return {mWidth, mHeight}; }
  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  bool PointInGrid(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
  bool PointInGrid(const ZVPoint& p) const { return PointInGrid(p.x, p.y); }
  void ClipRectToGrid(ZVLRect* rect) const;

  // The cell's list of eight, null for an empty cell or outside the grid.
  GenUnit** GetGridList(int32_t x, int32_t y) const { return PointInGrid(x, y) ? GetGridList_NoBounds(x, y) : nullptr; }
  GenUnit** GetGridList(const ZVPoint& p) const { return GetGridList(p.x, p.y); }
  GenUnit** GetGridList_NoBounds(int32_t x, int32_t y) const { return mpCells[Index(x, y)]; }
  GenUnit** GetGridList_NoBounds(const ZVPoint& p) const { return GetGridList_NoBounds(p.x, p.y); }
  // Whether the cell has a list, from one bit per cell: a search over
  // mostly empty ground reads an array that stays in the cache instead of
  // the list references. No bounds test.
  bool HasGridList_NoBounds(int32_t x, int32_t y) const {
    const size_t i = Index(x, y);
    return (mpListed[i >> 6] >> (i & 63) & 1) != 0;
  }
  // As above, taking a list from the pool for an empty cell; null outside
  // or when the pool gives none.
  GenUnit** GetOrCreateGridList(int32_t x, int32_t y);
  GenUnit** GetOrCreateGridList_NoBounds(int32_t x, int32_t y);
  GenUnit* GetGridUnit(int32_t x, int32_t y) const;

  // Neither tests bounds. A unit is in a list at most once; a ninth is not
  // recorded. A list left empty goes back to the pool.
  void AddUnitListGrid(int32_t x, int32_t y, GenUnit* unit);
  void RemoveUnitListGrid(int32_t x, int32_t y, GenUnit* unit);

  // The footprint rectangle placed at the point (the description's is
  // recomputed first when stale). The description form leaves the output
  // as it is for no description.
  void TransformUnitBase(int32_t x, int32_t y, GenUnit* unit, ZVLRect* out) const;
  void TransformUnitBase(const ZVPoint& p, GenUnit* unit, ZVLRect* out) const { TransformUnitBase(p.x, p.y, unit, out); }
  void TransformUnitBase(const ZVPoint& p, CommonUnitDesc_Engine* desc, ZVLRect* out) const;

  // Records or erases the unit in every cell of its footprint at the point.
  void PutUnitOnGrid(const ZVPoint& p, GenUnit* unit);
  void RemoveUnitFromGrid(const ZVPoint& p, GenUnit* unit);

  // ---- search grid
  // The marks are the addresses of two objects of this file's own, so no
  // node from a pool or a store can ever have either address.
  static PathNode* BufferMark();
  static PathNode* VisitedMark();

  void alloc_search_grid();
  void dealloc_search_grid();
  // Empties the search cells of the search area, then the area itself.
  void clear_search_grid();
  PathNode* GetGridNode(int32_t x, int32_t y) const { return PointInGrid(x, y) ? mpSearch[Index(x, y)] : nullptr; }
  PathNode** GetGridSearchPtr(int32_t x, int32_t y) { return &mpSearch[Index(x, y)]; }
  // Inline: the path finder calls it for every node it makes.
  void SetGridNode(int32_t x, int32_t y, PathNode* content) {
    if (mpSearch == nullptr || !PointInGrid(x, y)) return;
    mpSearch[Index(x, y)] = content;
    ZVLRect& a = mSearchArea;
    if (!PointInGrid(a.left, a.top)) {
      a = {x, y, x + 1, y + 1};
      return;
    }
    if (x < a.left) a.left = x;
    if (y < a.top) a.top = y;
    if (x + 1 > a.right) a.right = x + 1;
    if (y + 1 > a.bottom) a.bottom = y + 1;
  }
  const ZVLRect& GetSearchArea() const { return mSearchArea; }
  // Buffer marks on the square of radius r around the cell.
  void BufferZone(int32_t x, int32_t y, int32_t r);
  // Buffer zones (radius in world units) around the vehicles or buildings
  // within 20 cells of the point that the unit collides with.
  void ExpandUnits(GenUnit* unit, const ZVPoint& p, int32_t radius, uint32_t flags);

  // ---- blocking tests: true for blocked
  // The point must lie inside the grid.
  bool PointBlocked(UnitCollideProc proc, GenUnit* unit, int32_t x, int32_t y, uint32_t flags) const;
  bool UnitRectBlocked(UnitCollideProc proc, GenUnit* unit, const ZVPoint& p, uint32_t flags, int32_t expansion) const;
  bool UnitPolyBlocked(UnitCollideProc proc, GenUnit* unit, const ZVPoint& p, uint32_t flags,
                       const FlagBitmap* bitmap) const;
  // The test every caller uses; no procedure means DefaultUnitCollideProc.
  bool UnitBlocked(GenUnit* unit, const ZVPoint& p, uint32_t flags, int32_t expansion,
                   UnitCollideProc proc = nullptr) const;

  // ---- placing and waiting
  // Clamps the point into 0..width by 0..height (the far ends included)
  // and moves it to the nearest free cell for the unit, (-1, -1) when there
  // is none; answers it too.
  ZVPoint ForceToGrid(GE_Level* level, GenUnit* unit, ZVPoint* p, uint32_t flags);
  // False when the unit waits, through a chain of units each waiting for
  // the next one's cell, on a unit already in the list (or on itself):
  // the waits form a ring. The list is as it was afterwards.
  bool PathCheck(GenUnit* unit, std::vector<GenUnit*>* list);
  // Whether waiting is worth it: no ring, and the unit in the wanted cell
  // (if any) has move orders and is at least as fast.
  bool PathWillClear(GenUnit* unit);

  // ---- queries
  // The first unit the unit would collide with (COLLIDE_LIVING) at the
  // point, by its rectangle footprint; null when none.
  GenUnit* GetCollision(GenUnit* unit, const ZVPoint& p) const;
  // Appends the cell's units not yet in the list; the point must be inside.
  void GetUnitsAtGridPoint(const ZVPoint& p, GEUnitList* list) const;
  // Clips the rectangle (in place) and appends each unit once, column by
  // column.
  void GetUnitsInGridRect(ZVLRect* rect, GEUnitList* list) const;
  // Appends the other units nearer than the radius (in map cells) in 3D.
  void GetNearbyUnits(GenUnit* unit, zvFixed radius, GEUnitList* list) const;

  // ---- diagnostics
  void DumpStats() const;
  bool DebugPoint(int32_t x, int32_t y, GenUnit* unit) const;
  // Logs every cell that lists the unit, takes it off them, and stops the
  // program when there was any.
  void DebugGrid(GenUnit* unit);
  // DebugGrid over the current level's list with the identifier.
  void DebugGridList(uint32_t listID);
  bool debug_search_grid() const;

  const PathGridArrayPool& GetPool() const { return mPool; }

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
  }
  size_t CellCount() const { return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight); }
  // Calls visit(x, y) for each grid cell of the unit's footprint at p:
  // the polygon bitmap's set cells if it has one, else the clipped
  // rectangle row by row.
  template <typename Visit>
  void ForEachFootprintCell(const ZVPoint& p, GenUnit* unit, Visit visit);
  // The rectangle clipped to the grid in 64 bits; false when empty.
  bool ClipToGrid(int64_t left, int64_t top, int64_t right, int64_t bottom, ZVLRect* out) const;

  ZVLRect mSearchArea;
  PathNode** mpSearch = nullptr;
  GenUnit*** mpCells = nullptr;
  uint64_t* mpListed = nullptr;  // bit i: mpCells[i] is a list
  PathGridArrayPool mPool;
  int32_t mWidth;
  int32_t mHeight;
};
