#pragma once
// GE_PosFinder: the nearest grid cell where a unit, placed with its
// footprint, is not blocked. The search floods outward from the wanted cell
// in order of distance (a second distance breaks ties), through occupied
// ground too, and answers the first free cell; every queued cell gets the
// search grid's visited mark, so a cell is queued once per search. Beside
// it, the helpers of the path-following order when its unit is blocked by
// another unit.
//
// One process-wide instance, made on first use, deleted by Release. It owns
// its node pool and candidate list. Game thread only, one search at a time:
// it shares the path grid's search grid with the A* path finder.

#include <cstdint>
#include <vector>

#include "arraypool.h"
#include "pathgrid.h"
#include "zvpoint.h"

class GE_Level;
class GenUnit;

class GE_PosFinder {
 public:
  static GE_PosFinder* Instance();
  // Deletes the current finder (if another) and installs this one.
  static void SetInstance(GE_PosFinder* finder);
  static void Release();

  GE_PosFinder();
  ~GE_PosFinder();
  GE_PosFinder(const GE_PosFinder&) = delete;
  GE_PosFinder& operator=(const GE_PosFinder&) = delete;

  // The free cell nearest the wanted point (grid points), or (-1, -1).
  // With a target unit the distance is to its footprint. Expansion, flags
  // and procedure (none: the default) go to PathGrid::UnitBlocked.
  ZVPoint FindPos(GE_Level* level, GenUnit* unit, ZVPoint reference, ZVPoint wanted, GenUnit* target,
                  int32_t expansion, uint32_t flags, UnitCollideProc proc);
  // A free cell whose footprint touches the other unit's; the other unit's
  // grid position when there is none.
  ZVPoint FindAdjPos(GenUnit* unit, GenUnit* other, uint32_t flags);

  // A node with its cell set, the cell marked visited; null when the pool
  // cannot grow.
  PathNode* AllocNodeFromPool(PathGrid* grid, ZVPoint cell);
  void PushList(PathNode* node);
  // Pops the first candidate, gives its node back and answers its cell;
  // (-1, -1) when there is none.
  ZVPoint ReturnBestPos(PathGrid* grid);
  // Queues the unvisited neighbours of the cell inside the grid. False
  // when the pool could not give a node (the search then ends).
  bool GenerateChildren(PathGrid* grid, GenUnit* unit, ZVPoint cell, ZVPoint reference, ZVPoint wanted,
                        GenUnit* target);
  bool GenerateChild(PathGrid* grid, GenUnit* unit, ZVPoint cell, ZVPoint reference, ZVPoint wanted,
                     GenUnit* target);
  // Gives every queued node back and empties the list.
  void DeallocLocalDataList();

  const PathNodeArrayPool& GetPool() const { return mPool; }

 private:
  // Clears the search grid and queues the first cell.
  void StartSearch(PathGrid* grid, ZVPoint first, ZVPoint reference);

  std::vector<PathNode*> mCandidates;
  PathNodeArrayPool mPool;
};

// The world position (cell x 16) of the free cell nearest the world point;
// dead units block too. found is false when there is none, or when the
// point is off the map (it is then answered unchanged).
ZVPoint FindBestPos(bool* found, GE_Level* level, GenUnit* unit, ZVPoint worldPoint, int32_t expansion,
                    uint32_t flags, UnitCollideProc proc);
// Whether a's rectangle, grown by a cell, touches b's footprint (b's
// polygon when it has one).
bool UnitsAdjacent(GenUnit* a, ZVPoint pa, GenUnit* b, ZVPoint pb);
bool UnitsAdjacent(GenUnit* a, GenUnit* b);
// The first unit (first in its cell's list) under the unit's footprint at
// p that can move and is not hostile to it.
GenUnit* FindFriend(PathGrid* grid, GenUnit* unit, ZVPoint p);
// True when a friend stands on one of the path points first .. end - 1
// (below 5); it is told to follow a path to the destination when the unit's
// key (its identifier when it has move orders, else 0; signed) is greater.
bool PushFirstFriendly(GE_Level* level, GenUnit* unit, const ZVPoint* path, int32_t first, int32_t end,
                       ZVPoint destination);
bool PointInPath(ZVPoint p, const ZVPoint* path, int32_t count);
