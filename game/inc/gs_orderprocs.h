#pragma once
// The game's completion procedures for dying, spell casting and the
// mini-map animation, the routines that give the orders they complete,
// and the direct-control click routines.
//
// Procedures (registered by GS_OrderProcessor under the numbers of
// gs_orderstack.h): each takes the level, the unit, the order stack, the
// order and the reason (0 step, 1 cleared, 2 ended) and answers non-zero
// to keep the order. Their numbers can come from game data and scripts, so
// each one checks the kind of the order it is handed before it touches the
// kind's fields.
//
// Mini-map animation: a counter order (stack 1) steps through the frames
// of the unit's image set 300 and writes the frame into the unit's
// mini-map frame, which the mini-map draws; a non-looping animation
// removes its unit after the last frame.
//
// Game logic thread only.

#include <cstdint>

class GameView;
class GE_Level;
class GenUnit;
class OrderEntry;
class OrderStack;

// Display sets and the frame time the procedures use by number.
constexpr uint32_t kSetSpellLoop = 64;      // the caster's casting loop
constexpr uint32_t kSetSpellStart = 80;     // the caster's wind-up, ends in GS_BeginSpell
constexpr uint32_t kSetSpellEnd = 96;       // a spell unit's end, also the explosion set
constexpr uint32_t kSetMiniMap = 300;       // the mini-map icon
constexpr int32_t kMiniMapDefaultRate = 100;  // ticks a frame without a frame time

// ---- procedures
// Reason 2: the engine's BeginDie; a building is also deselected, set back
// to stage 0 and given its rubble removal; every unit sends the gravestone
// notice. Answers BeginDie's result.
int32_t GS_BeginDie(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2 of a counter: the unit's "ARE1" effector starts a looping
// mini-map animation. Answers 0.
int32_t GS_UnitMinimapAnimatorStartup(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                                      int32_t reason);
// Reason 0: the counter's value becomes the mini-map frame (answers 1).
// Reason 2: the animation did not loop; the unit goes. Otherwise 0.
int32_t GS_UnitMinimapAnimatorProcess(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                                      int32_t reason);
// Reason 2 of the wind-up animation: the same order goes on looping the
// casting set without a procedure. Answers 1 then, so it is kept.
int32_t GS_BeginSpell(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2 of a spell unit's wait: a particle system dies out, any other
// unit plays its end (set 96, else its current set) and goes. Answers 0.
int32_t GS_EndSpell(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);

// ---- giving
// The casting sound, then the wind-up (set 80, ending in GS_BeginSpell) or,
// without one, the casting loop at once.
void GiveBeginSpellOrder(GenUnit* unit);
// A wait of time ticks on stack 1 that ends in GS_EndSpell; the wait's
// give result.
int32_t GiveEndSpellOrder(GenUnit* unit, int32_t time);
// GiveMinimapAnimateOrder is declared in gs_orderstack.h.

// ---- direct control: a click in a game view moves units
// A click on a unit sends nothing; on the ground every mobile unit of the
// level moves there (or leaves its building).
void ProcessUserInputKey2(GE_Level* level, GameView* view, int32_t x, int32_t y);
// Buildings stay; a unit inside a building is sent out; any other unit is
// sent along a path to the view point.
void SendUserUnitMoveOrder(GE_Level* level, GenUnit* unit, GameView* view, int32_t x, int32_t y);
// Interaction with a clicked unit is not part of direct control: nothing.
void SendUserUnitInteractionOrder(GE_Level* level, GenUnit* unit, GenUnit* target);
