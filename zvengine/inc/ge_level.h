#pragma once
// GE_Level: one running game world as the unit code sees it: the units
// under their 32-bit identifiers (global ones 1, 2, 3 ..., local-only ones
// from 0x80000000), the object lists through which units are found, the
// terrain map, the path grid, the light and the remove list whose units
// are deallocated at the end of the tick. The level allocates its units
// through its factory (AllocEmptyUnit), which the game (and tests)
// override to make their unit classes.
//
// Lists made here: 0 buildings, 1 vehicles, 2 terrain features (by kind),
// 3 all units, and 8 + p for p = 0 to 7 (the units player p sees: a
// visibility percentage above 0).
//
// Ownership: the level owns its units (deleted through DisposeObject), its
// lists, draw list, map and path grid. The game's logic thread only.

#include <cstdint>

#include "ge_timer.h"
#include "map_support.h"
#include "zv3dview.h"
#include "math3d.h"
#include "obj_list.h"
#include "rw/tvordvec.h"
#include "zvpoint.h"

class GenUnit;
class Map;
class ObjDrawList;
class PathGrid;

// The light the level uses when given none.
extern GLLight gPlayDefaultLighting;

class GE_Level {
 public:
  enum UNIT_ID_TYPE : int32_t { GLOBAL_ID = 1, LOCAL_ID = 2 };

  // An empty level: lists 0 to 3 and 8 to 15, an empty depth-sorted draw
  // list (IsoDrawList), no map, no path grid.
  GE_Level();
  // A level of a world size (world units): the map of ceil(w / 32) by
  // ceil(h / 32) cells and the path grid of ceil(w / 16) by ceil(h / 16).
  GE_Level(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light);
  virtual ~GE_Level();
  GE_Level(const GE_Level&) = delete;
  GE_Level& operator=(const GE_Level&) = delete;

  // ---- units
  // The unit with that identifier; null for 0 or one the level lacks.
  virtual GenUnit* FindUnitID(uint32_t id);
  // The factory: an empty unit of the kind, null when the level makes none.
  virtual GenUnit* AllocEmptyUnit(int32_t kind, uint32_t descID);
  virtual GenUnit* AllocUnit(int32_t kind, uint32_t descID, uint32_t unitID, uint32_t imageID, netVec3 pos,
                             int32_t player, int32_t flags);
  virtual GenUnit* AllocUnit(int32_t kind, uint32_t descID, uint32_t unitID, uint32_t imageID, ZVPoint point,
                             int32_t player, int32_t flags);
  virtual void AttachUnit(GenUnit* unit, UNIT_ID_TYPE type, uint32_t id);
  // Sets the removed flag and queues the unit, unless already removed.
  virtual void AddToRemoveList(GenUnit* unit);
  // Deallocates the units of the remove list (the end of a tick).
  void DeallocRemoveList();
  // Takes the unit out of every list and deletes it.
  void DisposeObject(GenUnit* unit);
  void RemoveObjectFromAllLists(GenUnit* unit);
  virtual void SetupUnitAI(bool force);
  virtual void UpdateState();
  GenUnit* GetUnitIndexed(int32_t index);

  // ---- identifiers
  virtual uint32_t GetGlobalUnitUniqueID();
  virtual uint32_t GetLocalUnitUniqueID();
  uint32_t GetGlobalUnitUniqueIDCurrentSeed() const { return mGlobalSeed; }
  void SetGlobalUnitUniqueID(uint32_t seed) { mGlobalSeed = seed; }
  uint32_t GetLocalUnitUniqueIDCurrentSeed() const { return mLocalSeed; }
  void SetLocalUnitUniqueID(uint32_t seed) { mLocalSeed = seed; }

  // ---- lists
  ObjListList* ObjLists() { return mpObjLists; }
  // List 3, or the first list with that identifier; null when none.
  GEUnitList* UnitList();
  GEUnitList* UnitList(uint32_t id);
  bool AddObjList(ObjList* list);

  // ---- world
  Map* GetMap() { return mpMap; }
  void SetMap(Map* map);  // owned; replaces (deletes) the current one
  PathGrid* GetPathGrid() { return mpPathGrid; }
  void SetPathGrid(PathGrid* grid);  // owned; replaces the current one
  uint32_t GetTerrainID() const { return mTerrainID; }
  // Switches to the terrain description's texture image (loaded into the
  // map's texture table) and remembers the identifier; false, and nothing
  // changes, when the terrain list has no such description.
  bool ChangeTerrain(uint32_t terrainID);
  // The list the unit parts are drawn in order from; null for none.
  ObjDrawList* GetDrawList() { return mpDrawList; }
  // Owned; replaces (deletes) the current one.
  void SetDrawList(ObjDrawList* list);
  GenUnit* GetDragUnit() { return mpDragUnit; }
  const GLLight& GetLight() const { return mLight; }
  virtual void SetupLighting(const GLLight* light);
  // The level's game clock, advanced by the game shell.
  GE_Timer& GetTimer() { return mTimer; }
  virtual int32_t GetLocalPlayerID() { return mLocalPlayerID; }
  virtual void SetLocalPlayerID(int32_t player) { mLocalPlayerID = player; }

 protected:
  int32_t mLocalPlayerID = 0;
  uint32_t mGlobalSeed = 0;
  uint32_t mLocalSeed = 0x7FFFFFFFu;
  RWTValOrderedVector<GenUnit*> mRemoveList;
  uint32_t mTerrainID = 0;
  GLLight mLight;
  GE_Timer mTimer;
  Map* mpMap = nullptr;
  ObjListList* mpObjLists = nullptr;
  PathGrid* mpPathGrid = nullptr;
  GenUnit* mpDragUnit = nullptr;
  ObjDrawList* mpDrawList = nullptr;
};
