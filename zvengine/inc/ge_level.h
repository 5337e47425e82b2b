#pragma once
// GE_Level: one running game world as the unit code sees it: up to eight
// players, the units under their 32-bit identifiers (global ones 1, 2,
// 3 ..., local-only ones from 0x80000000), the object lists through which
// units are found, the terrain map, the path grid, the light, the draw
// list, the remove list whose units are deallocated at the end of the tick
// and the resource data the level keeps for its lifetime. The level
// allocates its units through its factory (AllocEmptyUnit), which the game
// (and tests) override to make their unit classes.
//
// Lists made here: 3 all units (InitCommon), "ORDR" the units with orders
// and "LOCL" the local-only units (InitObjectLists, which the game's level
// calls after construction and extends with its own lists). The empty
// level (for Copy) has none.
//
// Ownership: the level owns its players, its units (deleted through
// DisposeObject), its lists, draw list, map and path grid; the held data
// entries are references it gives back to the resource manager. The
// game's logic thread only.

#include <cstdint>

#include "ge_timer.h"
#include "map_support.h"
#include "zv3dview.h"
#include "math3d.h"
#include "obj_list.h"
#include "rw/tvordvec.h"
#include "zvattriblist.h"
#include "zvfourcc.h"
#include "zvpoint.h"
#include "zvstring.h"

class GE_Player;
class GenUnit;
class Map;
class ObjDrawList;
class PathGrid;

// The light the level uses when given none.
extern GLLight gPlayDefaultLighting;

class GE_Level {
 public:
  // Any value other than GLOBAL_ID takes a local identifier.
  enum UNIT_ID_TYPE : int32_t { GLOBAL_ID = 1, LOCAL_ID = 2 };
  // COPY_ALL copies light, map, path grid size and units; the engine
  // copies nothing for any other value.
  enum COPY_TYPE : int32_t { COPY_ALL = 0 };
  // A player type as GE_Player keeps it; kAllPlayerTypes stands for all.
  using PlayerType = int32_t;
  static constexpr PlayerType kAllPlayerTypes = -1;
  static constexpr int32_t kMaxPlayers = 8;
  static constexpr uint32_t kAllUnitsListID = 3;

  // An empty level (for Copy): no lists, draw list, map or path grid.
  GE_Level();
  // A level of a world size (world units): InitCommon, the light, the map
  // of ceil(w / 32) by ceil(h / 32) cells and the path grid of
  // ceil(w / 16) by ceil(h / 16).
  GE_Level(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light);
  // Players first, then (with agents stopped) the drag unit, the units,
  // the lists, the held data, and last the map, grid and draw list.
  virtual ~GE_Level();
  GE_Level(const GE_Level&) = delete;
  GE_Level& operator=(const GE_Level&) = delete;

  // The draw list, an empty list of lists holding list 3, the seeds, the
  // default light, no players; non-zero on success.
  int32_t InitCommon();
  // Adds "ORDR" and "LOCL"; the game's level adds its own lists too.
  virtual void InitObjectLists();
  // Nothing in the engine.
  virtual void CallStartupScripts() {}

  // ---- players
  // A new player in the slot (an old one is deleted); null outside 0..7.
  virtual GE_Player* CreatePlayer(int32_t index);
  // Null outside 0..7 or for an empty slot.
  virtual GE_Player* GetPlayer(int32_t index);
  // The players of a type (kAllPlayerTypes: every player).
  virtual int32_t GetNumberOfPlayers(PlayerType type) const;
  virtual int32_t GetLocalPlayerID() { return mLocalPlayerID; }
  virtual void SetLocalPlayerID(int32_t player) { mLocalPlayerID = player; }
  // Null when the local index lies outside 0..7.
  virtual GE_Player* GetLocalPlayer() { return GetPlayer(mLocalPlayerID); }
  // An empty name in the engine; the game's level keeps one.
  virtual const ZVString& GetGameName() const;
  virtual void SetGameName(const ZVString&) {}

  // ---- units
  // The unit with that identifier; null for 0 or one the level lacks.
  virtual GenUnit* FindUnitID(uint32_t id);
  // The factory: an empty unit of the kind, null when the level makes none.
  virtual GenUnit* AllocEmptyUnit(int32_t kind, uint32_t descID);
  // Null when no unit is made, its description is missing or its given
  // identifier is held already (the half-made unit is deallocated).
  virtual GenUnit* AllocUnit(int32_t kind, uint32_t descID, uint32_t unitID, uint32_t imageID, netVec3 pos,
                             int32_t player, int32_t flags);
  virtual GenUnit* AllocUnit(int32_t kind, uint32_t descID, uint32_t unitID, uint32_t imageID, ZVPoint point,
                             int32_t player, int32_t flags);
  // Gives the unit its identifier and this level and offers it to every
  // list. False, and nothing changes, for a null unit or a non-zero
  // identifier another unit of the level holds: a list keeps the first
  // object under an identifier, so the newcomer would be in none.
  virtual bool AttachUnit(GenUnit* unit, UNIT_ID_TYPE type, uint32_t id);
  // Calls proc with each unit of list 3 until it answers non-zero: 1 then,
  // else 0 (also without list 3).
  virtual int32_t EnumerateUnits(GEUnitListProc proc, uint32_t a, uint32_t b);
  // ---- the tick
  // One game tick: the orders of the units on "ORDR", the clean-up, the
  // particle systems (when a manager exists), the due script agents
  // (DoGpls) and every unit's state update, in that order.
  virtual void Process();
  // The units of "ORDR" (nothing without the list), or of the given list:
  // each unit of a snapshot runs its three stacks, so a unit given its
  // first order in the pass runs from the next tick.
  virtual void ProcessUnitOrders();
  virtual void ProcessUnitOrders(GEUnitList* list);
  // The remove list, then units without orders leave "ORDR" (and lose
  // their has-orders mark).
  virtual void CleanupUnitLists();
  // Every unit of list 3; nothing without the list.
  virtual void DeallocAllUnits();
  // Built-in unit script `script` for every unit of the list, in order.
  virtual void CallUnitListScript(ObjList* list, int32_t script, int32_t reason);
  // Every unit's calculated view data, once after an invalidation; 1.
  virtual int32_t RestoreCalculatedViewData();
  virtual void InvalidateCalculatedViewData() { mCalculatedViewDataValid = 0; }

  // Sets the removed flag and queues the unit, unless already removed.
  virtual void AddToRemoveList(GenUnit* unit);
  // Deallocates the units of the remove list, last queued first, until it
  // stays empty. A queued unit without its removed flag, or with the
  // identifier of a deleted unit, is fatal ("ge_level_orders").
  void DeallocRemoveList();
  // Takes the unit out of every list and deletes it.
  void DisposeObject(GenUnit* unit);
  void RemoveObjectFromAllLists(GenUnit* unit);
  virtual void SetupUnitAI(bool force);
  virtual void UpdateState();
  GenUnit* GetUnitIndexed(int32_t index);
  // Paints the terrain part under a unit whose description asks for it
  // (ModifyTerrainTextureOnPlacement) and queues the changed vertices for
  // a visibility update.
  virtual void SetMapTextureUnderUnit(GenUnit* unit, uint32_t partID);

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
  // Replaces (deletes) a list of the same identifier; false without a
  // list of lists.
  bool AddObjList(ObjList* list);
  void RemoveObjList(ObjList* list);
  void RemoveObjList(uint32_t id);
  // Deletes every list and the list of lists.
  void RemoveAllObjLists();

  // ---- copying
  // Into the target through its virtual operations; 1.
  virtual int32_t CopyDataTo(GE_Level* target, COPY_TYPE type);
  // A new level (the caller owns it) given this level's data.
  virtual GE_Level* Copy(COPY_TYPE type);
  // A copy of the map, textured from its own texture table; 0 for none.
  virtual int32_t CopyMapFrom(Map* map, uint32_t textureSetID);
  // An empty grid of the other's size: units re-enter it as they are set
  // up. 0 for none.
  virtual int32_t CopyPathGridFrom(PathGrid* grid);
  // Copies of the units of the lists' list 3, in its order and under the
  // same identifiers, in this level.
  virtual int32_t CopyObjListsFrom(ObjListList* lists);

  // ---- world
  // Makes the map for a world size on a level without one; 0 for a size
  // of no cell.
  virtual int32_t CreateMap(int32_t width, int32_t height, uint32_t textureSetID);
  // Textures the map (from the terrain description of that identifier, or
  // from its own table for 0 and 0xFFFFFFFF) and lights it.
  virtual int32_t InitMap(uint32_t textureSetID);
  // Replaces the grid by an empty one of that many cells.
  virtual int32_t CreatePathGrid(int32_t columns, int32_t rows);
  Map* GetMap() { return mpMap; }
  void SetMap(Map* map);  // owned; replaces (deletes) the current one
  PathGrid* GetPathGrid() { return mpPathGrid; }
  void SetPathGrid(PathGrid* grid);  // owned; replaces the current one
  uint32_t GetTerrainID() const { return mTerrainID; }
  // Switches to the terrain description's texture image (loaded into the
  // map's texture table) and remembers the identifier; false, and nothing
  // changes, when the terrain list has no such description.
  virtual bool ChangeTerrain(uint32_t terrainID);
  // The list the unit parts are drawn in order from; null for none.
  ObjDrawList* GetDrawList() { return mpDrawList; }
  // Owned; replaces (deletes) the current one.
  virtual void SetDrawList(ObjDrawList* list);
  GenUnit* GetDragUnit() { return mpDragUnit; }
  const GLLight& GetLight() const { return mLight; }
  virtual void SetupLighting(const GLLight* light);
  // The level's game clock, advanced by the game shell.
  GE_Timer& GetTimer() { return mTimer; }
  // Resource data handles the game keeps for the level's lifetime, each
  // with a reference taken (the cache's sweeps free unreferenced data
  // however long it is kept); each is given back to the resource manager
  // when the level goes.
  ZVDataList& HeldData() { return mHeldData; }

 protected:
  GE_Player* mpPlayers[kMaxPlayers] = {};
  int32_t mLocalPlayerID = 0;
  uint32_t mGlobalSeed = 0;
  uint32_t mLocalSeed = 0x7FFFFFFFu;
  ObjDrawList* mpDrawList = nullptr;
  int32_t mCalculatedViewDataValid = 1;  // the tick's view data need no restore
  RWTValOrderedVector<GenUnit*> mRemoveList;
  GE_Timer mTimer;
  uint32_t mTerrainID = 0;
  GLLight mLight;
  Map* mpMap = nullptr;
  ObjListList* mpObjLists = nullptr;
  PathGrid* mpPathGrid = nullptr;
  GenUnit* mpDragUnit = nullptr;  // the game's building site while placing
  ZVDataList mHeldData;
};

// The list of every unit (3): keeps whatever it is offered.
class GE_AllUnitsList : public GEUnitList {
 public:
  GE_AllUnitsList() : GEUnitList(GE_Level::kAllUnitsListID, 1, nullptr) {}
};

// "ORDR": the units with orders, fed from list 3. Accepting a unit sets
// its has-orders mark (list-mark bit 0), which the tick's clean-up clears.
class HasOrdersList : public GEUnitList {
 public:
  static constexpr uint32_t kID = ZVMakeID("ORDR");
  static constexpr uint32_t kMark = 0x1;
  explicit HasOrdersList(ObjList* source) : GEUnitList(kID, 1, source) {}
  bool Filter(uint32_t id, void* object) override;
};

// "LOCL": the units with local-only identifiers, fed from list 3.
class LocalOnlyList : public GEUnitList {
 public:
  static constexpr uint32_t kID = ZVMakeID("LOCL");
  explicit LocalOnlyList(ObjList* source) : GEUnitList(kID, 1, source) {}
  bool Filter(uint32_t id, void* object) override;
};

// The script agents due at this tick: calls the installed procedure, if
// any. The game installs its own at start-up; the engine's tests install
// theirs to count calls.
void DoGpls();
using GE_DoGplsProc = void (*)();
// Installs the procedure (null: none); answers the previous one.
GE_DoGplsProc GE_SetDoGplsProc(GE_DoGplsProc proc);

// Both add their list (fed from list 3) and answer AddObjList's result;
// false without list 3.
bool InitHasOrdersList(GE_Level* level);
bool InitLocalOnlyList(GE_Level* level);
// Deselects every selected unit of list 3; with invalidate each is redrawn.
void Level_Unit_Deselect(GE_Level* level, int32_t invalidate);
// EnumerateUnits of the level.
int32_t Level_Unit_Enumerate(GE_Level* level, GEUnitListProc proc, uint32_t a, uint32_t b);
