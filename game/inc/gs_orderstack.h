#pragma once
// The game's order machinery on top of the engine's (ge_orders.h):
// - GSOrderStack: the stack every game unit makes for each of its three
//   stacks; the engine's stack with the game's class identity.
// - GS_OrderProcessor: replaces the engine's processor singleton (one
//   pointer for both Instance calls), makes the game's order kinds by type
//   number, gives them (the nine game GiveOrder_ operations, each 1 when an
//   order was given, 0 otherwise, 0 for a null unit) and registers the
//   game's completion procedures 0x2000 to 0x200b beside the engine's.
// - GS_OrderMove / GS_OrderMoveMissile: the game's move orders; the missile
//   drops out of flight once its source is too far from its target to see
//   it.
// - GS_ExplodeMissileCallbackProc: the game's missile explosion rule, which
//   lets a magic mirror throw a spell back at its caster.
// The order classes themselves live in gs_delayedorders.h (the timed
// building orders), gs_clonesignal.h (follow-clone and combat signal) and
// the procedures in gs_orderprocs.h. Game logic thread only.

#include <cstdint>

#include "ge_orders.h"
#include "order_missile.h"

// The game's order type numbers (the engine's use 1 to 16).
constexpr uint32_t kOrderFollowClone = 0x4000;
constexpr uint32_t kOrderCombatSignal = 0x4001;
constexpr uint32_t kOrderDelayedRecruit = 0x4002;
constexpr uint32_t kOrderRubbleRemoval = 0x4003;
constexpr uint32_t kOrderMarketDay = 0x4004;
constexpr uint32_t kOrderResearch = 0x4005;
constexpr uint32_t kOrderWizTowerEnchant = 0x4006;
constexpr uint32_t kOrderGamble = 0x4007;

// The game's completion procedure numbers (the engine's use 0x1000 to
// 0x1010, so the two never meet).
constexpr uint32_t kCProcGSBeginDie = 0x2000;
constexpr uint32_t kCProcMinimapAnimatorStartup = 0x2001;
constexpr uint32_t kCProcMinimapAnimatorProcess = 0x2002;
constexpr uint32_t kCProcBeginSpell = 0x2003;
constexpr uint32_t kCProcEndSpell = 0x2004;
constexpr uint32_t kCProcEndCombatSignal = 0x2005;
constexpr uint32_t kCProcEndDelayedRecruit = 0x2006;
constexpr uint32_t kCProcEndRubbleRemoval = 0x2007;
constexpr uint32_t kCProcEndMarketDay = 0x2008;
constexpr uint32_t kCProcEndResearch = 0x2009;
constexpr uint32_t kCProcEndWizTowerEnchant = 0x200a;
constexpr uint32_t kCProcEndGamble = 0x200b;

class GSOrderStack : public OrderStack {
 public:
  explicit GSOrderStack(GenUnit* owner) : OrderStack(owner) {}
};

// The engine's move with the game's class; stored and stepped alike.
class GS_OrderMove : public OrderMove {
 public:
  GS_OrderMove() { SetType(kOrderMove); }
};

// A homing missile that its source can no longer see its target from is
// dropped: removed when 2 x the source's ATTRIB_SightRange < 16 x the grid
// distance between source and target, unless the missile is of type "NPh4"
// or either unit is gone or dying. Stored like the engine's missile.
class GS_OrderMoveMissile : public OrderMoveMissile {
 public:
  GS_OrderMoveMissile() { SetType(kOrderMoveMissile); }
  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
};

class GS_OrderProcessor : public GE_OrderProcessor {
 public:
  // Registers the engine's procedures (base) and then the game's.
  GS_OrderProcessor();
  ~GS_OrderProcessor() override = default;

  // The installed processor, the engine's pointer: a GS_OrderProcessor is
  // made when there is none. Made before InstallInstance ran with the
  // engine's plain one installed, that one is replaced.
  static GS_OrderProcessor* Instance();
  // Deletes the current processor and installs the given one (owned).
  static void SetInstance(GS_OrderProcessor* processor);
  // Deletes the current processor; the pointer is left empty.
  static void DeleteInstance();
  // Replaces whatever processor is installed by a new GS_OrderProcessor.
  static void InstallInstance();

  // The game's kinds (types 2, 3 and 0x4000 to 0x4007), else the base's.
  OrderEntry* CreateOrder(uint32_t type) override;

  // ---- the game's give operations
  // The clone copies the target's position and looks, rate ticks a step.
  virtual int32_t GiveOrder_FollowClone(GenUnit* clone, GenUnit* leader, int32_t speed, int32_t flags);
  // Counts from start to end, one step every rate ticks, then procedure
  // cProc; what is the signal kind.
  virtual int32_t GiveOrder_CombatSignal(GenUnit* unit, int32_t start, int32_t end, int32_t rate, uint32_t cProc,
                                         uint32_t stack, uint32_t what);
  // A delayed order of the type that ends with procedure cProc after delay.
  virtual int32_t GiveOrder_Delayed(GenUnit* unit, int32_t delay, uint32_t cProc, uint32_t type, uint32_t stack);
  // Starts the guild's recruit timer, which ends in the recruit's arrival.
  virtual int32_t GiveOrder_DelayedRecruit(GenUnit* guild);
  virtual int32_t GiveOrder_Gamble(GenUnit* unit);
  virtual int32_t GiveOrder_MarketDay(GenUnit* unit);
  virtual int32_t GiveOrder_Research(GenUnit* unit, uint32_t researchItem);
  virtual int32_t GiveOrder_RubbleRemoval(GenUnit* unit);
  virtual int32_t GiveOrder_WizTowerEnchant(GenUnit* unit, uint32_t flags);
};

// The game's missile explosion handler (installed by the game's start-up
// with SetExplodeMissileCallback). source and target may be null.
void GS_ExplodeMissileCallbackProc(GenUnit* missile, GenUnit* source, GenUnit* target, ZVPoint point);

// Starts (on) or stops the unit's blinking on the mini-map; 1 when given.
int32_t GiveMinimapAnimateOrder(GenUnit* unit, bool on);
