#pragma once
// The order machinery as the engine unit sees it until it is built: an
// order's type and the action it carries, order stacks (which stay empty
// here), and the order processor whose GiveOrder_ calls the unit's commands
// make. GE_OrderProcessor::Instance() answers a processor that does
// nothing; tests install one (SetInstance) that records each call.
//
// The animate and effector order functions the unit calls are recording
// stand-ins here: each appends one GEOrderCall (its name, the unit and its
// arguments) to a process-wide log that tests read (GE_OrderCallLog) and
// clear (GE_ClearOrderCallLog); they give no order.
//
// Ownership: a unit owns its order stacks; the processor singleton owns
// itself (SetInstance deletes the one it replaces). The game's logic
// thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "zvpoint.h"

class GenUnit;

class OrderEntry {
 public:
  OrderEntry() = default;
  OrderEntry(uint32_t type, uint32_t actionID) : mType(type), mActionID(actionID) {}
  virtual ~OrderEntry() = default;
  uint32_t mType = 0;      // 11: the order that starts an action
  uint32_t mActionID = 0;  // the action an order of type 11 carries
};

// The order type that starts an action (its action identifier is mActionID).
constexpr uint32_t kOrderInitAction = 11;
constexpr uint32_t kOrderAnimate = 5;
constexpr uint32_t kOrderAnimateExtended = 13;  // carries two parameters

// An order that animates one part of the unit's image.
class OrderAnimate : public OrderEntry {
 public:
  OrderAnimate(uint32_t type, int32_t part, int32_t param1 = 0, int32_t param2 = 0)
      : OrderEntry(type, 0), mPart(part), mParam1(param1), mParam2(param2) {}
  // For GenUnit::FindOrder: an animate order (type 5 or 13) of part `part`.
  static bool MatchProc_Part(OrderEntry* order, int32_t part, int32_t unused);
  bool IsExtended() const { return mType == kOrderAnimateExtended; }

  int32_t mPart = 0;
  int32_t mParam1 = 0;  // extended orders only
  int32_t mParam2 = 0;
};
// The wait order that times an effector (on stack 1).
constexpr uint32_t kOrderWait = 9;

class OrderStack {
 public:
  virtual ~OrderStack() = default;
  // Completes the order as if it had run to its end. The stand-in runs no
  // completion procedure: it records the call ("NormalComplete", the
  // order's type and action in the arguments).
  virtual void NormalComplete(OrderEntry* order);
};

// The one object through which orders come into existence. Every GiveOrder_
// answers 1 when it gave an order, 0 when it refused; the stand-in gives
// none and answers 0.
class GE_OrderProcessor {
 public:
  GE_OrderProcessor() = default;
  GE_OrderProcessor(const GE_OrderProcessor&) = delete;
  GE_OrderProcessor& operator=(const GE_OrderProcessor&) = delete;
  virtual ~GE_OrderProcessor() = default;

  // The singleton, made on first use.
  static GE_OrderProcessor* Instance();
  // Installs the processor (owned from now on), deleting the one it
  // replaces; null leaves none (the next Instance makes a plain one).
  static void SetInstance(GE_OrderProcessor* processor);
  // Deletes the singleton.
  static void DeleteInstance();

  // An action: the action part, the action, its target unit or point, the
  // script agent to wake at the end, the flags.
  virtual int32_t GiveOrder_Action(GenUnit* unit, uint32_t part, uint32_t actionID, GenUnit* target, ZVPoint point,
                                   uint32_t agentID, uint32_t flags);
  virtual int32_t GiveOrder_EnterBuilding(GenUnit* unit, GenUnit* building, uint32_t ignored, uint32_t followFlags);
  virtual int32_t GiveOrder_ExitBuilding(GenUnit* unit, uint32_t ignored1, uint32_t ignored2);
  // A path to the point (world units); minDistance in world units.
  virtual int32_t GiveOrder_FollowPath(GenUnit* unit, ZVPoint point, int32_t minDistance, uint32_t agentID,
                                       uint32_t followFlags);
  virtual int32_t GiveOrder_FollowUnit(GenUnit* unit, GenUnit* target, int32_t minDistance, int32_t maxDistance,
                                       uint32_t agentID, uint32_t followFlags);
  // Follows the target to act on it: the action part's family bits, the action.
  virtual int32_t GiveOrder_FollowUnitWithAction(GenUnit* unit, uint32_t partBits, uint32_t actionID,
                                                 GenUnit* target, uint32_t agentID, uint32_t followFlags);
  // A missile flying from the actor to the target unit, or to a world point.
  virtual int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, GenUnit* target, uint32_t reserved,
                                        uint32_t flags);
  virtual int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, ZVPoint point, uint32_t reserved,
                                        uint32_t flags);
};

// ---- animate and effector orders (recording stand-ins; each answers 1)

// Clears the unit's animate orders and animates the display set on its
// matching image parts.
int32_t GiveAnimateOrder(GenUnit* unit, uint32_t displaySet, int32_t completionProc, int32_t markerProc,
                         uint32_t subtype, int32_t startFrame);
// An animate order for every image part whose display-set bits match.
int32_t GiveAnimatePartOrder(GenUnit* unit, uint32_t familyBits, uint32_t familyMask, bool allowSingleFrame,
                             int32_t completionProc, int32_t markerProc, bool extended, int32_t param1,
                             int32_t param2, uint32_t subtype, int32_t startFrame);
int32_t GiveEffectorAnimationOrder(GenUnit* effector);
// The timed wait (type 9 on stack 1) that ends the effector when it runs out.
int32_t GiveTimeoutEffectorOrder(GenUnit* effector, int32_t duration, int32_t flags);
// Restarts that wait with a new time from the current tick.
void ExtendEffectorOrder(GenUnit* effector, int32_t duration, int32_t ignored);
// Finishes an effector: its end animation or particle release, and its
// detachment from the parent.
void EndEffectorChoice(GenUnit* effector, int32_t infoBits, bool ranOut);

// One call of the functions above (or of OrderStack::NormalComplete).
struct GEOrderCall {
  std::string function;
  GenUnit* unit = nullptr;
  std::vector<int64_t> args;  // every argument after the unit, in order (bools as 0/1)
};
const std::vector<GEOrderCall>& GE_OrderCallLog();
void GE_ClearOrderCallLog();

// ---- tuning read by path following and missile flight
extern int32_t gCollisionDelay;   // 1000
extern int32_t gExpandCount;      // 4
extern int32_t gParabolaGravity;  // 8
extern int32_t gParabolaAngle;    // 60
