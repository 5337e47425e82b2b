#pragma once
// The order machinery: everything a unit does over time is an order, an
// object stepped on the synchronised game tick (gGameSyncTick, never the
// wall clock) until it completes or is cleared.
//
// - OrderHeader: an order's schedule (_when, _delta, _rate), kind (_type),
//   info bits (1 suspended, 2 run at once, 4 complete), giver's tag
//   (_subType), user value and completion callback (cProcID: a completion
//   procedure of the processor's registry; scriptID: the script agent the
//   order keeps suspended).
// - OrderEntry: the base of every order kind; holds its header as a member.
// - OrderStack: one of a unit's three stacks, newest on top. Stacks 0 and 2
//   run only their top order, stack 1 all of them.
// - GE_OrderProcessor: creates orders by type number, gives ready-made
//   orders (GiveOrder_, 26 slots), keeps the completion procedures.
//
// Completion protocol: a finished order calls NormalComplete (procedure
// with reason 2, then ClearOrder); a cleared one ClearOrder only
// (procedure with reason 1, Process with reason 1, deletion). A non-zero
// answer of the procedure keeps the order where it is.
//
// Stored form: every record is written and read field by field,
// little-endian; a kind's record starts with its own version word and then
// its base class's record. Checksums feed the same values, most
// significant byte first.
//
// Ownership: a stack owns its orders (RemoveOrder and the clearing
// operations delete them); a unit owns its stacks; the processor singleton
// owns itself (SetInstance deletes the one it replaces). The game's logic
// thread only: the process list of ProcessAllOrders is one buffer for the
// program, so no pass may start another from inside an order's step.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "math3d.h"
#include "rw/tvordvec.h"
#include "scriptcallentry.h"
#include "zvpoint.h"

class GenUnit;
class GE_Level;
class ibstream;
class obstream;
class OrderStack;
class ZVCRC32;
class BLKHeaderEx;
class GameSerializeInfo;
class GameUnserializeInfo;

// The engine's order type numbers.
constexpr uint32_t kOrderTurn = 1;
constexpr uint32_t kOrderMove = 2;
constexpr uint32_t kOrderMoveMissile = 3;
constexpr uint32_t kOrderMovePath = 4;
constexpr uint32_t kOrderAnimate = 5;
constexpr uint32_t kOrderFollowUnit = 6;
constexpr uint32_t kOrderFollowPath = 7;
constexpr uint32_t kOrderDie = 8;
constexpr uint32_t kOrderWait = 9;
constexpr uint32_t kOrderAction = 10;
constexpr uint32_t kOrderInitAction = 11;
constexpr uint32_t kOrderCounter = 12;
constexpr uint32_t kOrderAnimateExtended = 13;  // carries two parameters
constexpr uint32_t kOrderFade = 14;
constexpr uint32_t kOrderPhysicsMissile = 15;
constexpr uint32_t kOrderTracker = 16;
constexpr uint32_t kLastEngineOrderType = 16;

// Info bits of OrderHeader::_info.
enum : uint32_t {
  kOrderSuspended = 0x1,
  kOrderRunAtOnce = 0x2,
  kOrderComplete = 0x4,
};

// Reasons passed to Process and to completion procedures.
enum : int32_t {
  kOrderReasonStep = 0,
  kOrderReasonClear = 1,
  kOrderReasonComplete = 2,
  kOrderReasonMarker = 3,
};

class OrderEntry;

// A completion procedure: 0 lets the stack go on, non-zero keeps the order.
using OrderCProc = int32_t (*)(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                               int32_t reason);
// A match procedure for FindOrder and ClearOrderType.
using OrderMatchProc = bool (*)(OrderEntry* order, int32_t a, int32_t b);

// One registry record; a table ends with a record whose number is 0.
struct OrderCProcEntry {
  uint32_t number = 0;
  OrderCProc proc = nullptr;
};

// The scheduling and completion fields of an order; all 0 at first.
class OrderHeader {
 public:
  OrderHeader() = default;
  OrderHeader(const OrderHeader&) = default;
  OrderHeader& operator=(const OrderHeader&) = default;
  virtual ~OrderHeader() = default;
  // Version 2 is written; version 1 (no _when) reads _when as 0, any
  // other version reads as 2.
  virtual int32_t Read(ibstream& in);
  virtual int32_t Write(obstream& out);
  virtual void DebugOut(std::ofstream& out);
  virtual void Checksum(ZVCRC32* crc);
  virtual void DumpData(uint32_t log);

  uint32_t GetType() const { return _type; }
  void SetType(uint32_t v) { _type = v; }
  uint32_t GetSubType() const { return _subType; }
  void SetSubType(uint32_t v) { _subType = v; }
  uint32_t GetRate() const { return _rate; }
  void SetRate(uint32_t v) { _rate = v; }
  uint32_t GetWhen() const { return _when; }
  void SetWhen(uint32_t v) { _when = v; }
  uint32_t GetDelta() const { return _delta; }
  void SetDelta(uint32_t v) { _delta = v; }
  int32_t GetUserData() const { return _userData; }
  void SetUserData(int32_t v) { _userData = v; }
  uint32_t GetInfoBits() const { return _info; }
  void SetInfoBits(uint32_t v) { _info = v; }

  uint32_t _when = 0;      // the tick the order was last scheduled at
  uint32_t _delta = 0;     // ticks after _when before it is due again
  uint32_t _type = 0;      // order kind; 0 is never processed
  uint32_t _rate = 0;      // step interval, copied into _delta on rescheduling
  uint32_t _info = 0;      // info bits
  uint32_t _subType = 0;   // the giver's tag
  int32_t _userData = 0;
  ScriptCallEntry _callback;
};

class OrderEntry {
 public:
  OrderEntry() = default;
  OrderEntry(const OrderEntry&) = default;
  OrderEntry& operator=(const OrderEntry&) = default;

  // ---- the virtual interface, in slot order
  virtual ~OrderEntry() = default;                                     // 1
  // Version word 1, then the header.
  virtual int32_t Read(ibstream& in);                                  // 2
  virtual int32_t Write(obstream& out);                                // 3
  virtual void DebugOut(std::ofstream& out);                           // 4
  virtual void Checksum(ZVCRC32* crc);                                 // 5
  virtual void DumpData(uint32_t log);                                 // 6
  // Reason 1 wakes the suspended script agent; answers 1.
  virtual int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason);  // 7

  // ---- header fields
  uint32_t GetType() const { return _header._type; }
  void SetType(uint32_t v) { _header._type = v; }
  uint32_t GetSubType() const { return _header._subType; }
  void SetSubType(uint32_t v) { _header._subType = v; }
  uint32_t GetRate() const { return _header._rate; }
  void SetRate(uint32_t v) { _header._rate = v; }
  uint32_t GetWhen() const { return _header._when; }
  uint32_t GetDelta() const { return _header._delta; }
  int32_t GetUserData() const { return _header._userData; }
  void SetUserData(int32_t v) { _header._userData = v; }
  uint32_t GetInfoBits() const { return _header._info; }
  void SetInfoBits(uint32_t v) { _header._info = v; }
  void AddInfoBits(uint32_t bits) { _header._info |= bits; }
  void ClearInfoBits(uint32_t bits) { _header._info &= ~bits; }
  void SetCompleteFlag() { AddInfoBits(kOrderComplete); }
  void ClearCompleteFlag() { ClearInfoBits(kOrderComplete); }
  bool IsComplete() const { return (_header._info & kOrderComplete) != 0; }
  void Suspend(bool on) { on ? AddInfoBits(kOrderSuspended) : ClearInfoBits(kOrderSuspended); }

  // ---- callback and script agent
  ScriptCallEntry* GetCallback() { return &_header._callback; }
  uint32_t GetCallbackCProc() const { return _header._callback.cProcID; }
  void SetCallbackCProc(uint32_t number) { _header._callback.cProcID = number; }
  // A copy of the entry; null clears the callback. Answers 1.
  int32_t SetCallback(const ScriptCallEntry* entry);
  uint32_t GetGPLScriptID() const { return _header._callback.scriptID; }
  void SetGPLScriptID(uint32_t id) { _header._callback.scriptID = id; }
  // The agent identifier, now the caller's to wake.
  uint32_t PassGPLScriptResponsibility();
  // Keeps the agent (not 0) and suspends it.
  void SuspendGPL(uint32_t agentID);
  // Resumes the kept agent, if any; it stays noted.
  void ResumeGPL();

  // ---- timing (gGameSyncTick)
  void SetupTimer();                  // due again after _rate
  void DelayTimer(uint32_t ticks);    // due again after ticks
  void ExtendTimer(uint32_t ticks);   // later by ticks; clears the complete flag
  void ReduceTimer(uint32_t ticks);   // earlier by ticks, at least 0
  bool IsReady() const;

  OrderHeader _header;
};

// One of a unit's three stacks of orders; the first of the list is the top.
class OrderStack {
 public:
  explicit OrderStack(GenUnit* owner = nullptr) : mpUnit(owner) {}
  OrderStack(const OrderStack&) = delete;
  OrderStack& operator=(const OrderStack&) = delete;

  // ---- the virtual interface, in slot order
  virtual ~OrderStack();                                                    // 1 deletes the orders
  // Version, count, then the orders from the top, each as 1, its type
  // and its record. Reading appends at the bottom, keeping the stored
  // schedules; an entry whose type the processor cannot make ends the
  // reading with an error (its record has no length to skip it by).
  virtual int32_t Read(ibstream& in);                                       // 2
  virtual int32_t Write(obstream& out);                                     // 3
  virtual void DebugOut(std::ofstream& out);                                // 4
  virtual void Checksum(ZVCRC32* crc);                                      // 5
  virtual void DumpData(uint32_t log);                                      // 6
  virtual void ProcessFirstOrder();                                         // 7
  virtual void ProcessAllOrders();                                          // 8
  // Schedules the order (now for run-at-once, else after _rate) and puts
  // it on top. The stack owns it from now on.
  virtual void AddOrder(OrderEntry* order);                                 // 9
  virtual OrderEntry* GetFirstOrder();                                      // 10
  virtual OrderEntry* FindOrderType(uint32_t type);                         // 11
  virtual OrderEntry* FindOrderType(uint32_t type, uint32_t subType);       // 12
  virtual OrderEntry* FindOrderSubType(uint32_t subType);                   // 13
  virtual OrderEntry* FindOrder(OrderMatchProc match, int32_t a, int32_t b);  // 14
  // Each order of the moment is tried once, top first; one a procedure
  // keeps on reason 1 stays.
  virtual void ClearAllOrders();                                            // 15
  // Type 5 also clears type 13, so one request stops every animation.
  virtual void ClearOrderType(uint32_t type);                               // 16
  virtual void ClearOrderType(OrderMatchProc match, int32_t a, int32_t b);  // 17
  // The callback's procedure with the unit's level; 0 without one.
  virtual int32_t DoOrderCallback(OrderEntry* order, ScriptCallEntry* callback, int32_t reason);  // 18
  virtual void ClearOrder(OrderEntry* order);                               // 19
  virtual void NormalComplete(OrderEntry* order);                           // 20
  // Processes the order when it is due (tick - _when >= _delta, unsigned,
  // so a wrapped tick works), has a type and is not suspended.
  virtual void CheckProcessOrder(OrderEntry* order);                        // 21
  virtual bool IsEmpty();                                                   // 22
  // Every occurrence leaves the list; the order is deleted.
  virtual void RemoveOrder(OrderEntry* order);                              // 23

  // Whether the order is in this stack's list.
  bool CheckOrder(OrderEntry* order) const;
  GenUnit* GetUnit() const { return mpUnit; }
  int32_t Count() const { return static_cast<int32_t>(mOrders.entries()); }

 protected:
  GenUnit* mpUnit;
  RWTValOrderedVector<OrderEntry*> mOrders;  // [0] is the top

 private:
  // The snapshot of the clearing walks: the orders of the moment, each
  // cleared only if it is still on the stack when its turn comes.
  template <class Pred>
  void ClearMatching(Pred pred);
};

// Frees the process list that every ProcessAllOrders pass shares (the
// processor's destructor calls it); the next pass makes a new one.
void OrderStack_ReleaseProcessList();

// The one object through which orders come into existence. Every GiveOrder_
// answers 1 when it gave an order, 0 when it refused.
class GE_OrderProcessor {
 public:
  // Registers the engine's completion procedures.
  GE_OrderProcessor();
  GE_OrderProcessor(const GE_OrderProcessor&) = delete;
  GE_OrderProcessor& operator=(const GE_OrderProcessor&) = delete;

  // The singleton, made on first use.
  static GE_OrderProcessor* Instance();
  // Installs the processor (owned from now on), deleting the one it
  // replaces; null leaves none (the next Instance makes a plain one).
  static void SetInstance(GE_OrderProcessor* processor);
  // Deletes the singleton.
  static void DeleteInstance();

  // ---- the virtual interface, in slot order
  // Also releases the shared process list of OrderStack::ProcessAllOrders.
  virtual ~GE_OrderProcessor();                                            // 1
  virtual OrderCProc FindCProc(uint32_t number);                           // 2
  // A table ending with number 0; a number registered already is replaced.
  virtual int32_t AddCProc(const OrderCProcEntry* table);                  // 3
  // An empty order of the type's class (_type still 0); null with a
  // message on standard output for a type it cannot make.
  virtual OrderEntry* CreateOrder(uint32_t type);                          // 4
  virtual int32_t GiveOrder_InitAction(GenUnit* unit, uint32_t part, uint32_t actionID, GenUnit* target,
                                       ZVPoint point, uint32_t agentID, uint32_t flags);  // 5
  // An action: the action part, the action, its target unit or point, the
  // script agent to wake at the end, the flags.
  virtual int32_t GiveOrder_Action(GenUnit* unit, uint32_t part, uint32_t actionID, GenUnit* target, ZVPoint point,
                                   uint32_t agentID, uint32_t flags);     // 6
  // An animation of one image part; see GiveAnimatePartOrder.
  virtual int32_t GiveOrder_Animate(GenUnit* unit, int32_t partIndex, uint32_t stack, uint32_t completionProc,
                                    uint32_t markerProc, bool allowSingleFrame, bool extended, int32_t param1,
                                    int32_t param2, uint32_t subType, int32_t startFrame,
                                    uint32_t extraBits);                  // 7
  virtual int32_t GiveOrder_EnterBuilding(GenUnit* unit, GenUnit* building, uint32_t ignored,
                                          uint32_t followFlags);          // 8
  virtual int32_t GiveOrder_ExitBuilding(GenUnit* unit, uint32_t ignored1, uint32_t ignored2);  // 9
  virtual int32_t GiveOrder_Counter(GenUnit* unit, int32_t start, int32_t end, int32_t counterBits,
                                    int32_t loopCount, int32_t rate, int32_t completionProc,
                                    int32_t stack);                       // 10
  virtual int32_t GiveOrder_Die(GenUnit* unit, uint32_t displaySet, uint32_t agentID);  // 11
  virtual int32_t GiveOrder_Fade(GenUnit* unit, int32_t transparency, int32_t rate, uint32_t completionProc,
                                 uint32_t fadeFlags);                     // 12
  // A path to the point (world units); minDistance in world units.
  virtual int32_t GiveOrder_FollowPath(GenUnit* unit, ZVPoint point, int32_t minDistance, uint32_t agentID,
                                       uint32_t followFlags);             // 13
  virtual int32_t GiveOrder_FollowUnit(GenUnit* unit, GenUnit* target, int32_t minDistance, int32_t maxDistance,
                                       uint32_t agentID, uint32_t followFlags);  // 14
  // Follows the target to act on it: the action part's family bits, the action.
  virtual int32_t GiveOrder_FollowUnitWithAction(GenUnit* unit, uint32_t partBits, uint32_t actionID,
                                                 GenUnit* target, uint32_t agentID, uint32_t followFlags);  // 15
  virtual int32_t GiveOrder_Move(GenUnit* unit, netVec3 destination, uint32_t reserved, uint32_t flags);  // 16
  virtual int32_t GiveOrder_Move(GenUnit* unit, ZVPoint destination, uint32_t reserved, uint32_t flags);  // 17
  // A missile flying from the actor to the target unit, or to a point.
  virtual int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, GenUnit* target, uint32_t reserved,
                                        uint32_t flags);                  // 18
  virtual int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, netVec3 point, uint32_t reserved,
                                        uint32_t flags);                  // 19
  virtual int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, ZVPoint point, uint32_t reserved,
                                        uint32_t flags);                  // 20
  virtual int32_t GiveOrder_MovePath(GenUnit* unit, ZVPoint destination, int32_t minDistance, GenUnit* target,
                                     uint32_t reserved, uint32_t flags);  // 21
  virtual int32_t GiveOrder_PhysicsMissile(GenUnit* missile, GenUnit* actor, netVec3 point, uint32_t reserved,
                                           uint32_t flags);               // 22
  virtual int32_t GiveOrder_PhysicsMissile(GenUnit* missile, GenUnit* actor, ZVPoint point, uint32_t reserved,
                                           uint32_t flags);               // 23
  virtual int32_t GiveOrder_PhysicsMissile(GenUnit* missile, GenUnit* actor, GenUnit* target, uint32_t reserved,
                                           uint32_t flags);               // 24
  virtual int32_t GiveOrder_Turn(GenUnit* unit, int32_t direction, netVec3 point, uint32_t completionProc,
                                 uint32_t stack, uint32_t partBits, uint32_t actionID, GenUnit* target,
                                 uint32_t subType, uint32_t reserved, uint32_t flags);  // 25
  // Duration 0 runs at once: the wait completes inside this call.
  virtual int32_t GiveOrder_Wait(GenUnit* unit, int32_t duration, uint32_t completionProc, uint32_t stack,
                                 uint32_t agentID, uint32_t infoBits);    // 26

  // ---- built-in unit scripts (entries 0 and 1; only 1 names a procedure)
  // Entry 1 for index 1; null otherwise.
  static ScriptCallEntry* GetBuiltInUnitScript(int32_t index);
  // 0 for a null entry, else 1 (after running the entry's procedure, when
  // the table has one).
  static int32_t CallUnitScript(GE_Level* level, GenUnit* unit, ScriptCallEntry* entry, int32_t reason);

 private:
  RWTValOrderedVector<OrderCProcEntry> mCProcs;
};

// Built-in script 1: display set 0x40 and a looping animation on stack 1
// for each animated part of the base family.
int32_t BuiltInScript_AnimateParts(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                                   int32_t reason);

// Drops the unit's move-path orders (stack 0).
void StopUnit(GenUnit* unit);

// ---- the engine's completion procedures (numbers 0x1000 to 0x1010)
constexpr uint32_t kCProcCreateActionEffect = 0x1000;
constexpr uint32_t kCProcCompleteAction = 0x1001;
constexpr uint32_t kCProcFollowUnitAction = 0x1002;
constexpr uint32_t kCProcEnterBuildingReached = 0x1003;
constexpr uint32_t kCProcBeginDie = 0x1004;
constexpr uint32_t kCProcFinishDie = 0x1005;
constexpr uint32_t kCProcStartEffectorIdle = 0x100C;
constexpr uint32_t kCProcEffectorTimer = 0x100D;
constexpr uint32_t kCProcKillEffector = 0x100E;

// Marker of an init-action: the action's effect, once.
int32_t CreateActionEffect(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2: the unit's ActionComplete with the order. Answers 0.
int32_t CompleteAction(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// The game's die sequence calls it first: dead flag, effectors gone, the
// body on a free cell and on the ground, set 0xE0. Answers 0.
int32_t BeginDie(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2: the unit is marked for removal. Answers 0.
int32_t FinishDie(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
int32_t GE_OrderCallback_StartEffectorIdleAnimation(GE_Level* level, GenUnit* unit, OrderStack* stack,
                                                    OrderEntry* order, int32_t reason);
int32_t GE_OrderCallback_EffectorTimerCompletion(GE_Level* level, GenUnit* unit, OrderStack* stack,
                                                 OrderEntry* order, int32_t reason);
int32_t GE_OrderCallback_KillEffector(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                                      int32_t reason);
// Reason 2 of a walked enter-building path: enters when close enough.
int32_t EnterBuildingReachedCallback(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                                     int32_t reason);

// ---- effectors

// Start animation (0x50, then idle 0x40), else the idle loop, else what
// the image shows; nothing for a particle system. 1 when one was given.
int32_t GiveEffectorAnimationOrder(GenUnit* effector);
// The timed wait (type 9 on stack 1) that ends the effector when it runs out.
int32_t GiveTimeoutEffectorOrder(GenUnit* effector, int32_t duration, int32_t flags);
// Restarts that wait with a new time from the current tick.
void ExtendEffectorOrder(GenUnit* effector, int32_t duration, int32_t ignored);
// Finishes an effector: its end animation or particle release, and its
// detachment from the parent. Info bit 8: the effector goes when the end
// animation is cleared rather than when it finishes.
void EndEffectorChoice(GenUnit* effector, int32_t infoBits, bool ranOut);
// Marks every effector of the unit for removal and cleans it up.
void RemoveAllEffectors(GenUnit* unit);

// ---- buildings

// (building, unit, event): 1 the unit entered, 2 it left.
using EnterBuildingProc = void (*)(GenUnit* building, GenUnit* unit, int32_t event);
void DefaultEnterBuildingCallback(GenUnit* building, GenUnit* unit, int32_t event);
// Installs the procedure (null: the default); answers the previous one.
EnterBuildingProc SetEnterBuildingCallback(EnterBuildingProc proc);
// The largest squared path-grid distance at which a unit enters: 4.
extern int32_t gEnterSqrGridDist;
// The building takes the unit in: occupant, hidden, the building's action
// ends, the callback hears event 1.
void EnterBuilding(GenUnit* unit, GenUnit* building);
// Whether the unit's first follow-path order on stack 1 enters a building.
bool HasEnterBuildingOrder(GenUnit* unit);

// Feeds one value of an order's checksum, most significant byte first.
// Every kind's Checksum feeds its values through this, never straight into
// the register: inside a unit's ChecksumOrderStacks they are gathered and
// go to the register in one piece, and a value fed around it would land
// out of order.
void OrderChecksumDWORD(ZVCRC32* crc, uint32_t value);

// ---- unit order blocks of block streams (no level table registers them)
// The engine part of a unit's "ORDR" block: a "PRIM" sub-block, version 2.
int32_t Unit_Orders_Engine_Serialize(BLKHeaderEx* enclosing, void* unit);
// Reads it (object: the level, extra: the unit) and offers the unit to
// the level's "ORDR" list, so that the orders read run.
int32_t Unit_Orders_Engine_Unserialize(BLKHeaderEx* header, void* level, void* unit, uint32_t tag);
// The block of the orders of every unit of the level (object) that has any.
int32_t Order_Stacks_Serialize(GameSerializeInfo* info, void* level);
// Reads a version-1 block into the context's level; 0x30000001 for a unit
// the level lacks.
int32_t Order_Stacks_Unserialize(GameUnserializeInfo* info);
constexpr int32_t kOrderBlockUnknownUnit = 0x30000001;

// ---- tuning read by path following and missile flight
extern int32_t gCollisionDelay;   // 1000
extern int32_t gExpandCount;      // 4
extern int32_t gParabolaGravity;  // 8
extern int32_t gParabolaAngle;    // 60

// The kinds of this engine's animation, counter, wait, fade, physics and
// action orders; included here so every user of this header sees them.
#include "order_animate.h"
// Move and turn orders.
#include "order_move.h"
// The path-following kinds.
#include "order_path.h"
// The tracker order, moved by the 3D motion tracker.
#include "order_tracker.h"
