#pragma once
// GenUnit: the engine's unit, the base of everything that stands on a
// level (buildings, creatures, trees, flags, missiles, attached effects).
// It keeps the unit's attributes, its description, identifier and player,
// its place in the world (the embedded GenObject record), its parent and
// children (its containers), its image, its three order stacks and its
// script agent, and declares the 121 virtual operations through which the
// level, the orders, the views, the script built-ins and the game reach a
// unit. The engine never makes a bare GenUnit: the isometric unit supplies
// the pure operations and the game derives its unit kinds from that.
//
// Ownership: a unit belongs to its level, which allocates it through its
// factory and deletes it (DisposeObject) at the end of Dealloc; the unit
// owns its image, its containers and its order stacks. A unit is never
// deleted while its removed flag is clear or while it still has an agent
// (fatal checks naming "unitalloc"). The game's logic thread only.

#include <cstdint>
#include <vector>

#include "gedraweffect.h"
#include "math3d.h"
#include "obj_container.h"
#include "zvattriblist.h"
#include "zvpoint.h"
#include "zvrect.h"

class ActionDesc;
class FlagBitmap;
class GameDescData;
class GameView;
class GE_Level;
class ibstream;
class obstream;
class OrderEntry;
class OrderStack;
class UnitIMG;
class ZVCRC32;
class ZVImagePointArray;
class MovementDesc_Linear_Engine;
struct CommonUnitDesc_Engine;

// A pair of image hot spots in world units.
struct IMGHotSpots {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
};

// Yes, no, or what the description says (the agent choice of effectors).
enum YNDEFAULT : int32_t { YND_NO = 0, YND_YES = 1, YND_DEFAULT = 2 };

// The unit's flag bits (GenObject::mFlags).
enum : uint32_t {
  GEUNIT_SELECTED = 0x1,
  GEUNIT_HIDDEN = 0x2,
  GEUNIT_REMOVED = 0x4,
  GEUNIT_MARKED = 0x8,
  GEUNIT_DEAD = 0x10,
  GEUNIT_OFF_GRID = 0x20,
  GEUNIT_NO_AI = 0x40,
  GEUNIT_DETACHED = 0x80,
  GEUNIT_LOCAL_ID = 0x100,
  GEUNIT_GLOBAL_ID = 0x200,
  GEUNIT_HIDDEN_OVERHEAD = 0x400,
  GEUNIT_EFFECTOR_CLEANED = 0x800,
};

// The unit kinds the engine tests (GenObject::mType).
enum : int32_t {
  GEUNIT_KIND_BUILDING = 0,
  GEUNIT_KIND_VEHICLE = 1,
  GEUNIT_KIND_TERRAIN_FEATURE = 2,
};

// The attribute that holds the unit's script agent identifier ("AE\0\0").
constexpr uint32_t kAgentAttribute = 0x00004541u;
// Identifiers above this one are local-only (never an agent).
constexpr uint32_t kLastGlobalUnitID = 0x7FFFFFFEu;

// The position record every unit embeds; all zero after construction.
struct GenObject {
  netVec3 mPos;              // map position, cell units (offset from the parent when attached)
  int32_t mGridX = 0;        // path-grid cell
  int32_t mGridY = 0;
  int32_t mType = 0;         // the kind, fixed at construction
  uint32_t mUniqueID = 0;    // 0 until the level attaches the unit
  uint32_t mFlags = 0;
  uint32_t mDescID = 0;      // four-character description identifier
  int32_t mPlayer = 0;       // 0 to 7; negative: no player
  uint32_t mParentID = 0;    // 0: none
  uint32_t mMovementType = 0;
  GameDescData* mpDesc = nullptr;
  GE_Level* mpLevel = nullptr;
};

// What a unit blocked by another waits for: set by the path-following
// order, read by the wait analysis of the path grid.
struct MoveWaitRecord {
  int32_t waiting = 0;
  ZVPoint wantedCell;  // the cell the unit wants to step into
};

class GenUnit {
 public:
  // Takes the level (stored, the unit is not attached yet) and the kind.
  GenUnit(GE_Level* level, int32_t kind);
  GenUnit(const GenUnit&) = delete;
  GenUnit& operator=(const GenUnit&) = delete;

  // ---- the virtual interface, in slot order
  virtual ~GenUnit();                                              // 1
  virtual int32_t SetupIMAG(uint32_t imageID);                     // 2
  virtual bool SetupData(bool fromFile);                           // 3
  virtual bool SetupAttributes();                                  // 4
  virtual bool SetupAI(bool force);                                // 5
  virtual bool DeleteAI();                                         // 6
  virtual bool _DoAllocationBirthScript();                         // 7
  virtual int32_t GetPlayer();                                     // 8
  virtual void SetPlayer(int32_t player);                          // 9
  virtual int32_t GetTeam();                                       // 10
  virtual void SetTeam(int32_t team);                              // 11
  virtual void NameUnitByNumber();                                 // 12
  virtual void Dealloc();                                          // 13
  virtual GenUnit* CreateDefaultAssociatedUnit();                  // 14
  virtual bool UpdateState();                                      // 15
  virtual GameDescData* GetMovementDesc(uint32_t type);            // 16
  virtual GameDescData* GetMovementDescIndexed(int32_t index, uint32_t* type);  // 17
  virtual int32_t HasMovementType(uint32_t type);                  // 18
  virtual bool SetMovementType(uint32_t type);                     // 19
  virtual GameDescData* GetWeaponDesc(uint32_t value, int32_t mode);  // 20
  virtual bool GetDrawEffectOverride(GEDrawEffect* effect);        // 21
  virtual void SetDrawEffectOverride(GEDrawEffect& effect);        // 22
  virtual void ClearDrawEffectOverride();                          // 23
  virtual void Select(bool select, bool redraw);                   // 24
  virtual void ToggleSelection();                                  // 25
  virtual int32_t Mark(int32_t mark);                              // 26
  virtual void Show(int32_t show);                                 // 27
  virtual int32_t GetVisibilityPercentage(int32_t player);         // 28
  virtual void Remove(bool deferred);                              // 29
  virtual void MarkForRemoval();                                   // 30
  virtual bool IsDead();                                           // 31
  virtual bool IsBuilding(bool any);                               // 32
  virtual bool IsVehicle();                                        // 33
  virtual bool IsTerrainFeature();                                 // 34
  virtual bool IsHostile(GenUnit* other);                          // 35
  virtual bool CanMove();                                          // 36
  virtual int32_t GetHealthState();                                // 37
  virtual void AddToGrid();                                        // 38
  virtual void RemoveFromGrid();                                   // 39
  virtual void SetGridPos(const ZVPoint& cell);                    // 40
  virtual void RemoveFromList(uint32_t listID);                    // 41
  virtual void AddToList(uint32_t listID);                         // 42
  virtual void DrawIMAG(GameView* view, int32_t how);              // 43
  virtual void DrawOverlay(GameView* view, int32_t how);           // 44
  virtual void DrawUnderlay(GameView* view, int32_t how);          // 45
  virtual void Draw(GameView* view, int32_t how);                  // 46
  virtual void Invalidate() = 0;                                   // 47
  virtual bool InvalidateChildren();                               // 48
  virtual const FlagBitmap* GetFootprintPolyBitmap(int32_t ignored);  // 49
  virtual void RecalcRects(bool redo) = 0;                         // 50
  virtual void RefreshDisplayRect();                               // 51
  virtual bool GetUnderlayEnclosingRect(ZVLRect* rect);            // 52
  virtual bool GetOverlayEnclosingRect(ZVLRect* rect);             // 53
  virtual netVec3 IMG_Zscale_Hotspot(int32_t set, int32_t rectKind, int32_t corner) = 0;  // 54
  virtual bool IMG_GetHotSpots(int32_t partID, IMGHotSpots* spots, uint32_t set) = 0;  // 55
  virtual bool IMG_GetHotSpot(int32_t which, ZVPoint* point) = 0;  // 56
  virtual bool IMG_GetHotSpot(int32_t which, netVec3* point) = 0;  // 57
  virtual bool GetUnitEntryPoint(ZVPoint* point);                  // 58
  virtual bool GetUnitExitPoint(ZVPoint* point);                   // 59
  // Commands (slots 60 to 62, 69 to 72): the first argument is the script
  // agent woken when the order ends, `info` the order's flags.
  virtual void EnterBuilding(uint32_t agentID, GenUnit* building, int32_t info);  // 60
  virtual void ExitBuilding(uint32_t agentID, int32_t info);      // 61
  virtual void Action(uint32_t agentID, int32_t actionID, GenUnit* target, ZVPoint point, int32_t info);  // 62
  virtual void ActionComplete(OrderEntry* order);                  // 63
  virtual bool SetupActionIMAG(ActionDesc* action, uint32_t part);  // 64
  virtual bool GetActionIMAGID(ActionDesc* action, uint32_t* setID);  // 65
  virtual int32_t GetActionPartOrderStackID(ActionDesc* action, uint32_t part);  // 66
  virtual int32_t GetActionPartOrderStackID(uint32_t actionID, uint32_t part);  // 67
  virtual int32_t GetActionRate(ActionDesc* action);               // 68
  virtual void Halt(uint32_t agentID, int32_t info);               // 69
  virtual void FollowPath(uint32_t agentID, ZVPoint point, int32_t minDistance, int32_t info);  // 70
  virtual void FollowUnit(uint32_t agentID, GenUnit* target, int32_t minDistance, int32_t maxDistance,
                          int32_t info);                           // 71
  virtual void FollowUnitWithAction(uint32_t agentID, GenUnit* target, int32_t actionID, int32_t info,
                                    int32_t partBits);             // 72
  virtual void AlterAttribute(uint32_t id, int32_t value);         // 73
  virtual void AlterAttribute(ZVAttribList attributes);            // 74
  virtual void SetOverlayPos(uint32_t hotSpot, netVec3* relative);  // 75
  virtual GenUnit* AddEffector(uint32_t descID, int32_t time, int32_t flags, uint32_t hotSpot, YNDEFAULT agent,
                               netVec3* relative);                 // 76
  virtual GenUnit* AddEffectorWithNumber(uint32_t descID, int32_t time, int32_t flags, uint32_t hotSpot,
                                         int32_t number, YNDEFAULT agent, netVec3* relative);  // 77
  virtual void RemoveEffector(uint32_t descID);                    // 78
  virtual bool HasEffector(uint32_t descID);                       // 79
  virtual void CleanupEffector();                                  // 80
  virtual GenUnit* FindEffector(uint32_t descID);                  // 81
  virtual GenUnit* FireMissile(uint32_t descID, GenUnit* target, ZVPoint point);  // 82
  virtual netVec3 GetIncomingMissileOffset(GameDescData* missile);  // 83
  virtual bool GetIncomingMissileTarget(GameDescData* missile, netVec3* target);  // 84
  virtual bool GetOutgingMissileOrigin(netVec3* origin, uint32_t displaySet);  // 85
  virtual int32_t GetAnimationRate(int32_t part, uint32_t unused);  // 86
  virtual int32_t GetMoveRate();                                   // 87
  virtual int32_t GetTurnRate();                                   // 88
  // Order operations (slots 89 to 109, 116, 117). Stack 0 is the body's
  // movement and 2 the action part (only their top order runs); every order
  // of stack 1 runs. A unit with orders is on its level's "ORDR" list.
  virtual OrderStack* CreateOrderStack(int32_t index);             // 89
  virtual void RemoveOrderStack(int32_t index);                    // 90
  virtual bool IsOrderStackEmpty(int32_t index);                   // 91
  virtual OrderStack* GetNonEmptyOrderStack(int32_t index);        // 92
  virtual void ClearAllOrderStacks();                              // 93
  virtual void ClearOrderStack(int32_t index);                     // 94
  virtual void ClearAnimationOrders(uint32_t a, uint32_t b);       // 95
  virtual void ClearAnimationOrders(uint32_t a, uint32_t b, uint32_t c);  // 96
  virtual OrderEntry* FindOrderType(int32_t index, uint32_t type);  // 97
  virtual void ClearOrderType(int32_t index, uint32_t type);       // 98
  virtual OrderEntry* CreateOrder(uint32_t type);                  // 99
  // Puts the order on the stack (made when missing); a run-at-once order
  // takes its first step inside this call. The order given, or null when
  // that step already finished and deleted it (or for a null order).
  virtual OrderEntry* AddOrder(int32_t index, OrderEntry* order);  // 100
  virtual bool HasOrders();                                        // 101
  virtual bool HasOrders(int32_t index);                           // 102
  virtual int32_t ProcessOrderStack(int32_t index);                // 103
  virtual int32_t ProcessAllOrderStacks();                         // 104
  virtual OrderEntry* FindOrder(int32_t index, bool (*match)(OrderEntry*, int32_t, int32_t), int32_t a,
                                int32_t b);                        // 105
  virtual void ClearEventBodyOrders();                             // 106
  virtual void ClearActionPartOrder(int32_t part);                 // 107
  virtual int32_t ReadOrderStacks(ibstream& in);                   // 108
  virtual int32_t WriteOrderStacks(obstream& out);                 // 109
  virtual int32_t _RestoreCalculatedData();                        // 110
  virtual int32_t _RestoreCalculatedViewData();                    // 111
  virtual bool PlaySnd(uint32_t phase, uint32_t soundID, float range);  // 112
  virtual bool PlayAmbientSnd(uint32_t phase);                     // 113
  virtual void ClearAmbientSnds();                                 // 114
  virtual bool IsSndPhasePlaying(uint32_t phase, uint32_t mask);   // 115
  virtual void ChecksumOrderStacks(ZVCRC32* crc);                  // 116
  virtual void DumpDataOrderStacks(uint32_t how);                  // 117
  virtual GenUnit* Copy() = 0;                                     // 118
  virtual bool CopyDataTo(GenUnit* copy);                          // 119
  virtual void DeallocUnitContainers();                            // 120
  virtual void DeallocData();                                      // 121

  // ---- identity
  uint32_t GetID() const { return mObject.mUniqueID; }
  int32_t GetType() const { return mObject.mType; }
  GE_Level* GetLevel() const { return mObject.mpLevel; }
  bool IsLocalOnly() const { return mObject.mUniqueID > kLastGlobalUnitID; }
  bool CanHaveAI() const { return (mObject.mFlags & GEUNIT_NO_AI) == 0 && !IsLocalOnly(); }
  GenObject& Object() { return mObject; }
  const GenObject& Object() const { return mObject; }

  // ---- description
  // Looks the identifier up in the unit description list; false (nothing
  // changed) when the list lacks it.
  bool AttachDesc(uint32_t descID);
  uint32_t GetDescID() const { return mObject.mDescID; }
  GameDescData* GetDescPtr() const { return mObject.mpDesc; }
  CommonUnitDesc_Engine* GetEngineDescPtr() const;
  void* GetUserDescPtr() const;
  // The footprint, answered by the description's engine part.
  ZVLRect GetFootprintRect() const;
  ZVLRect GetBaseAreaRect() const { return GetFootprintRect(); }
  ZVLRect GetFootprintPathGridRect() const;
  // The footprint outline; empty without a unit description.
  const ZVImagePointArray& GetFootprintPoly() const;

  // ---- attributes and agent
  ZVAttribList& Attributes() { return mAttributes; }
  const ZVAttribList& Attributes() const { return mAttributes; }
  int32_t GetAttribDef(uint32_t id, int32_t defaultValue) const;
  void SetAgentID(int32_t agentID) { mAttributes.Insert(kAgentAttribute, agentID); }
  int32_t GetAgentID() const { return GetAttribDef(kAgentAttribute, 0); }

  // ---- parent
  uint32_t GetParentID() const { return mObject.mParentID; }
  // A non-zero parent equal to the unit's own identifier is fatal ("ge_unit").
  void SetParentID(uint32_t parentID);
  GenUnit* GetParentID_Deref() const;
  void DetachFromParent();

  // ---- positions
  // An attached unit (a parent, no flag 0x80) stands where its parent
  // does, plus its own stored offset for an overlay or particle system.
  netVec3 GetPos() const;
  void GetPos(netVec3* pos) const { *pos = GetPos(); }
  netVec3 GetRelativePos() const { return mObject.mPos; }
  // World units: the map position shifted right by 11 (32 per cell).
  ZVPoint GetPos2D() const;
  void GetPos2D(ZVPoint* pos) const { *pos = GetPos2D(); }
  ZVPoint GetGridPos() const;
  // Only for a unit that owns its position (no parent, or flag 0x80):
  // moves it on the path grid, reveals the map around it, marks its
  // visibility for recomputing and redraws it and its attached units.
  void SetPos(const netVec3& pos);
  // A world point; z is the terrain height (0 off the map), raised for
  // movement type 4.
  void SetPos(const ZVPoint& pos);
  // Only for an attached unit: the offset from the parent.
  void SetRelativePos(const netVec3& pos);
  void SetRelativePos_NoUpdate(const netVec3& pos);
  // Only for a unit without a parent; the grid cell stays.
  void SetDetachedPos(const netVec3& pos);
  void SetDetachedPos(const ZVPoint& pos);
  void SetDetachedPos_NoUpdate(const netVec3& pos);
  void UpdatePosition();
  void ForcePos(const netVec3& pos) { mObject.mPos = pos; }
  void ForceGridPos(const ZVPoint& cell) { mObject.mGridX = cell.x, mObject.mGridY = cell.y; }
  // Raises z for movement type 4 (fatal "ge_unit" without a movement description).
  void ResetZPos(netVec3* pos);
  // Path cells strictly between the two footprints, squared per axis and
  // summed, given this unit's grid point, the other unit (null: the single
  // cell q) and its grid point. Saturates at INT32_MAX.
  int32_t Get2DSqrDistanceToUnit(const ZVPoint& p, GenUnit* other, const ZVPoint& q) const;
  // With both units' grid cells; a null unit is at no distance.
  int32_t Get2DSqrDistanceToUnit(GenUnit* other) const;
  // The square roots of those, rounded down.
  int32_t Get2DDistanceToUnit(GenUnit* other) const;
  int32_t Get2DDistanceToUnit(const ZVPoint& p, GenUnit* other, const ZVPoint& q) const;

  // ---- flags, lists and image
  uint32_t GetFlags() const { return mObject.mFlags; }
  bool IsSelected() const { return (mObject.mFlags & GEUNIT_SELECTED) != 0; }
  bool IsVisible() const { return (mObject.mFlags & GEUNIT_HIDDEN) == 0; }
  bool IsRemoved() const { return (mObject.mFlags & GEUNIT_REMOVED) != 0; }
  bool IsMarked() const { return (mObject.mFlags & GEUNIT_MARKED) != 0; }
  void MarkAsDead() { mObject.mFlags |= GEUNIT_DEAD; }
  void _ForceRemovedFlag() { mObject.mFlags |= GEUNIT_REMOVED; }
  void ShowOverhead(bool show) {
    if (show) mObject.mFlags &= ~GEUNIT_HIDDEN_OVERHEAD;
    else mObject.mFlags |= GEUNIT_HIDDEN_OVERHEAD;
  }
  bool IsVisibleOverhead() const { return (mObject.mFlags & GEUNIT_HIDDEN_OVERHEAD) == 0; }
  bool IsOnQuickList(uint32_t mask) const { return (mQuickListBits & mask) != 0; }
  void SetOnQuickList(uint32_t mask) { mQuickListBits |= mask; }
  void ClearOnQuickList(uint32_t mask) { mQuickListBits &= ~mask; }
  UnitIMG* GetIMG() const { return mpUnitIMG; }
  OrderStack* GetOrderStack(int32_t index) const { return mpOrderStacks[index]; }
  UnitContainerList& UnitContainers() { return mContainers; }
  GameDescData* GetMovementDesc() const { return mpMovementDesc; }
  uint32_t GetMovementType() const { return mObject.mMovementType; }
  uint32_t GetDirtyBits() const { return mDirtyBits; }
  // Made on first use, with the flag clear.
  MoveWaitRecord* GetMoveWaitRecord();

  // ---- visibility (computed once per tick through UpdateState)
  // Recomputes the eight percentages when dirty bit 0 is set; true when
  // the map gave other values (the unit is then re-offered to lists 8-15).
  bool UpdateVisibilityPercentage();
  // The largest percentage of the mask's players (bit p: player p) at the
  // top-level ancestor; player 0's value (even -1) when bit 0 is set, else
  // at least 0.
  int32_t GetMaxVisibilityPercentage(uint32_t mask);

 protected:
  ZVAttribList mAttributes;
  GEDrawEffect mDrawEffectOverride;
 public:
  UnitIMG* mpUnitIMG = nullptr;  // owned; the isometric unit makes it
 protected:
  uint32_t mDirtyBits = 1;       // bit 0: compute the visibility percentages again
  int32_t mVisibility[8];        // per player, -1 until computed, else 0 to 100
  uint32_t mQuickListBits = 0;   // one bit per fast membership list of the level
  GameDescData* mpMovementDesc = nullptr;
  GenObject mObject;
  OrderStack* mpOrderStacks[3] = {nullptr, nullptr, nullptr};
  UnitContainerList mContainers;
  MoveWaitRecord* mpMoveWait = nullptr;  // owned; none until first asked for

 private:
  // The stack of that index when it exists and holds orders, else null.
  OrderStack* NonEmptyStack(int32_t index) const;
};

// Whether the unit's movement stack holds orders; the level is not used.
bool HasMoveOrders(GE_Level* level, GenUnit* unit);

// The engine part of the unit's current movement description; null for no
// unit, no description or a part of another kind.
MovementDesc_Linear_Engine* GE_UnitMovement(GenUnit* unit);

// The map position of a world point: x and y divided by 32, z the terrain
// height where the cell lies on the level's map, else 0.
netVec3 GE_WorldPointToMap(GE_Level* level, const ZVPoint& point);

// The procedure that uncovers the fog of war around a unit, called each
// time a unit that owns its grid cell is put on a cell. One for the
// process; the game installs its own at start-up.
using Unit_RevealMapProc = void (*)(GenUnit*);
// Reveals radius 5 around the unit's map cell for its player (none for a
// player outside 0 to 7).
void Unit_DefaultRevealMap(GenUnit* unit);
// Installs the procedure (null: the default); answers the previous one.
Unit_RevealMapProc Unit_SetRevealMapCallback(Unit_RevealMapProc proc);
