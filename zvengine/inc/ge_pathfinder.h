#pragma once
// GE_PathFinder: A* over the level's path grid, eight neighbours, for one
// unit from its cell to a goal cell. A step costs dx² + dy² (1 straight, 2
// diagonal) and the estimate is the squared distance to the goal, all in
// grid cells. Before the search the goal moves to the nearest cell where
// the unit fits (GE_PosFinder); a search expands at most horizon nodes and,
// when the goal stays out of reach, ends at the first popped node nearest
// to it. An optional turn limit keeps vehicles from spinning on the spot
// and optional buffer zones keep paths off vehicles or buildings near the
// start. The game logic runs in lock-step, so every tie is broken by the
// fixed heap moves of pathheap.h and the fixed successor order.
//
// The finder owns its node store (8 x horizon nodes, allocated once: a
// search cannot expand more than horizon nodes, and each expansion but the
// first makes at most seven new ones) and its two lists. A search's nodes
// stay in the store and in the grid's search grid until the next search.
//
// One process-wide instance, made on first use (Instance), replaced by
// SetInstance and deleted by Release. Game thread only, one search at a
// time: the position finder shares the search grid.

#include <cstdint>
#include <memory>
#include <vector>

#include "pathgrid.h"
#include "zvpoint.h"

class FlagBitmap;
class GE_Level;
class GenUnit;

class GE_PathFinder {
 public:
  static constexpr int32_t kDefaultPathHorizon = 1024;
  static constexpr int32_t kDefaultPathLength = 10;
  // Below 2 the store can run out in the first expansion; the top keeps
  // the store (8 x horizon nodes) bounded whatever the INI says.
  static constexpr int32_t kMinPathHorizon = 2;
  static constexpr int32_t kMaxPathHorizon = 65536;
  // The most waypoints the INI may ask a move-path order to plan at a time
  // (every order gets a buffer of that many). The order doubles its plan
  // itself while it falls short, up to the horizon; a first plan longer
  // than the default horizon's reach would only cost memory.
  static constexpr int32_t kMaxPathLength = 1024;

  // An open list entry: the node's total cost rides along, so the heap's
  // moves compare without reading nodes (a node's total cost does not
  // change while it is open).
  struct OpenEntry {
    int32_t totalCost;
    PathNode* node;
    bool operator==(const OpenEntry& o) const { return node == o.node; }
  };

  static GE_PathFinder* Instance();
  // Deletes the current instance (if another) and installs this one.
  static void SetInstance(GE_PathFinder* finder);
  // Deletes the instance and leaves none.
  static void Release();

  GE_PathFinder();
  ~GE_PathFinder();
  GE_PathFinder(const GE_PathFinder&) = delete;
  GE_PathFinder& operator=(const GE_PathFinder&) = delete;

  // ---- settings
  // Clamped to kMinPathHorizon..kMaxPathHorizon (logged when it is);
  // replaces the node store, so never during a search.
  void SetPathHorizon(int32_t horizon);
  int32_t GetPathHorizon() const { return mPathHorizon; }
  // The waypoints the path-following order plans at a time; kept as given.
  void SetPathLength(int32_t length) { mPathLength = length; }
  int32_t GetPathLength() const { return mPathLength; }

  // ---- searches
  // Writes the path's first max points (grid cells, path[0] the start) and
  // answers their number; 1 means no step. A search with a buffer radius
  // (world units) or a turn depth that finds no step is run once more
  // without either. The target unit may be null.
  int32_t FindPath(ZVPoint* path, int32_t maxPoints, GE_Level* level, GenUnit* unit, ZVPoint start, GenUnit* target,
                   ZVPoint goal, int32_t bufferRadius, int32_t turnDepth, uint32_t flags);
  // The length (1 per straight, 2 per diagonal step) of the path between
  // two world points; reached tells whether it ends in the goal's cell.
  int32_t PathLength(bool* reached, GE_Level* level, GenUnit* unit, ZVPoint start, ZVPoint goal, uint32_t flags);
  // One search between AllocLocalData and DeallocLocalData: the node the
  // path ends in (the start node when no cell fits the unit), null when
  // the level has no path grid.
  PathNode* RunAStar(GE_Level* level, GenUnit* unit, ZVPoint start, GenUnit* target, ZVPoint goal,
                     int32_t bufferRadius, int32_t turnDepth, uint32_t flags);

  // ---- the steps of a search
  void AllocLocalData();
  void DeallocLocalData();
  void AllocFreeList();
  void DeallocFreeList();
  PathNode* GetNewPathNode(PathGrid* grid, ZVPoint cell);
  PathNode* CheckOpen(PathGrid* grid, ZVPoint cell) const;
  PathNode* CheckClosed(PathGrid* grid, ZVPoint cell) const;
  void PushOpen(PathNode* node);
  void RemoveOpen(PathNode* node);
  void PushClosed(PathNode* node);
  void RemoveClosed(PathNode* node);
  // Pops the open node of smallest total cost onto the closed list; null
  // when the open list is empty.
  PathNode* ReturnBestNode(PathGrid* grid);
  void GenerateSuccessors(GE_Level* level, GenUnit* unit, PathNode* node, ZVPoint goal, int32_t turnDepth,
                          uint32_t flags);
  void GenerateSucc(PathGrid* grid, GenUnit* unit, PathNode* parent, ZVPoint cell, ZVPoint goal, int32_t stepCost);
  bool LegalSuccessor(GE_Level* level, GenUnit* unit, PathNode* node, ZVPoint cell, uint32_t flags,
                      int32_t turnDepth);
  // 0 to 16 (a reversal), in 32nds of a turn, at the node towards next.
  static int32_t PathTurnSize(GenUnit* unit, const PathNode* node, ZVPoint next);
  // Writes the nodes from the start to the node into path, at most max of
  // them; answers how many it wrote.
  static int32_t CopyPath(ZVPoint* path, int32_t maxPoints, PathGrid* grid, const PathNode* node);

  // ---- queries for tests and the benchmark
  const std::vector<OpenEntry>* GetOpenList() const { return mpOpenList.get(); }
  const std::vector<PathNode*>* GetClosedList() const { return mpClosedList.get(); }
  int32_t GetStoreCapacity() const { return mStoreCapacity; }
  int32_t GetNodesUsed() const { return mNodesUsed; }

 private:
  // The searching unit's side of the blocking test, taken once per
  // search: nothing moves during a search, so its footprint stays put.
  struct Mover {
    PathGrid* grid;
    GenUnit* unit;
    uint32_t flags;
    const FlagBitmap* bitmap;  // the polygon footprint; none: the rectangle
    ZVLRect rect;              // empty for no unit
    bool avoidMarks;           // buffer marks block under these flags
    // The grid's marks, asked once rather than per cell.
    const PathNode* bufferMark;
    const PathNode* visitedMark;
    // The footprint is the cell itself (a one-cell rectangle at the
    // unit's cell): the blocking test is that cell's alone.
    bool oneCell;
  };
  // Starts a new verdict stamp: the occupants' verdicts of the last
  // search no longer count.
  Mover MakeMover(PathGrid* grid, GenUnit* unit, uint32_t flags);
  // PathGrid::UnitBlocked (unit, cell, flags, 0, default procedure).
  bool Blocked(const Mover& m, ZVPoint cell);
  // PathGrid::PointBlocked for a cell inside the grid; each cell's
  // occupants go through the collide rule once per stamp.
  bool CellBlocked(const Mover& m, int32_t x, int32_t y);
  // A hint only: starts loading the unit lists of the occupied cells
  // around a cell whose verdicts this search has not yet, all at once, so
  // that their cache misses overlap instead of following one another.
  void WarmOccupants(const Mover& m, int32_t x, int32_t y);
  // CellBlocked's occupant part for a listed cell.
  bool OccupantVerdict(const Mover& m, int32_t x, int32_t y);
  // The collide rule over a cell's list (PointBlocked's steps 2 to 4).
  static bool OccupantsBlock(const Mover& m, GenUnit* const* list);
  // LegalSuccessor, known being the cell's node of this search (none for
  // an empty cell or a mark).
  bool Legal(const Mover& m, const PathNode* node, ZVPoint cell, const PathNode* known, int32_t turnDepth);
  // LegalSuccessor's turn limit (steps 2 and 3).
  static bool TurnsAllowed(GenUnit* unit, const PathNode* node, ZVPoint cell, int32_t turnDepth);
  void Expand(const Mover& m, PathNode* node, ZVPoint goal, int32_t turnDepth);
  // Expand for a one-cell mover at a node whose eight neighbours and
  // their footprints lie inside the grid: the same tests in the same
  // order, without the bounds tests and the footprint loop.
  void ExpandInside(const Mover& m, PathNode* node, ZVPoint goal, int32_t turnDepth);
  // GenerateSucc, known as for Legal.
  void Relax(PathGrid* grid, PathNode* parent, ZVPoint cell, PathNode* known, ZVPoint goal, int32_t stepCost);

  std::unique_ptr<std::vector<OpenEntry>> mpOpenList;    // heap on total cost
  std::unique_ptr<std::vector<PathNode*>> mpClosedList;  // in closing order
  std::unique_ptr<PathNode[]> mpNodeStore;
  int32_t mStoreCapacity = 0;
  int32_t mNodesUsed = 0;
  int32_t mPathHorizon = kDefaultPathHorizon;
  int32_t mPathLength = kDefaultPathLength;
  // Per grid cell, whether its occupants block the mover: stamp (1 to
  // 127) << 1 | blocked. Stamps spare clearing the array for every search.
  std::vector<uint8_t> mOccupantVerdicts;
  uint32_t mStamp = 0;
};

// The singleton's searches.
int32_t FindPath(ZVPoint* path, int32_t maxPoints, GE_Level* level, GenUnit* unit, ZVPoint start, GenUnit* target,
                 ZVPoint goal, int32_t bufferRadius, int32_t turnDepth, uint32_t flags);
int32_t PathLength(bool* reached, GE_Level* level, GenUnit* unit, ZVPoint start, ZVPoint goal, uint32_t flags);
