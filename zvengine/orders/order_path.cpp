// The move-path order: planning a short path, walking it step by step,
// waiting for, planning around or pushing the units in the way.

#include "order_path.h"

#include <cstdint>

#include "actiondesc.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "ge_pathfinder.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "pathgrid.h"
#include "unitimg.h"
#include "utility_direction.h"
#include "zverror.h"

// Moves a unit cell by cell along short planned paths. GiveOrder_MovePath builds the order; each
// Process call then either plans, when the path in _path is used up or dropped, or hands out one
// step and moves _index on by one. Setting _length to 0 is how the code asks for a new plan on the
// next call. A blocked step leads through a fixed sequence: wait a few times, plan around the
// living units, and if that finds no way, plan through them and push. The flags in _info carry
// that sequence from one call to the next.
int32_t gWaitLimit = 4;

namespace {

constexpr uint32_t kWalkSet = 1;
constexpr uint32_t kStandSet = 8;
constexpr uint32_t kStartWalkSet = 176;
constexpr uint32_t kStopWalkSet = 177;
// Movement flags.
constexpr uint32_t kMoveOwnWalkAnimation = 0x1;
// Copied into the order as kIgnoreTerrainFeatures, which Process passes on to its blocking tests.
constexpr uint32_t kMoveThroughTerrainFeatures = 0x10;
constexpr uint32_t kMoveSmoothZigzags = 0x20;
// The subtype of the walking animation a move-path order gives.
constexpr uint32_t kWalkAnimation = 2;


UnitIMGPartEntry* BodyPart(GenUnit* unit) {
  UnitIMG* image = unit->GetIMG();
  return image ? image->PartEntry(0, 0) : nullptr;
}

int32_t BodyFrame(GenUnit* unit) {
  UnitIMGPartEntry* part = BodyPart(unit);
  return part ? part->GetFrame() : 0;
}

// Clears the flag alone; wantedCell keeps its last value, so it means something only while waiting
// is 1.
void StopWaiting(GenUnit* unit) { unit->GetMoveWaitRecord()->waiting = 0; }

}  // namespace

// Assigning resets the cells to a default point, so a plan held in _path is lost. _index and
// _length are not touched: the caller has to set them before the path is walked again.
void OrderMovePath::SetMaxPathLength(int32_t n) {
  _maxPathLength = n;
  _path.assign(static_cast<size_t>(n > 0 ? n : 0), ZVPoint{});
}

// Returns 0, with no order given, for a unit without a movement description, for a non-vehicle and
// when no order could be created.
int32_t GE_OrderProcessor::GiveOrder_MovePath(GenUnit* unit, ZVPoint destination, int32_t minDistance,
                                              GenUnit* target, uint32_t, uint32_t flags) {
  MovementDesc_Linear_Engine* move = GE_UnitMovement(unit);
  if (move == nullptr) return 0;
  if (!unit->IsVehicle()) {
    // Scripts can name any unit.
    WriteErrLog("GiveOrder_MovePath: unit %u is not a vehicle\r\n", unit->GetID());
    return 0;
  }
  auto* order = static_cast<OrderMovePath*>(unit->CreateOrder(kOrderMovePath));
  if (order == nullptr) return 0;
  order->SetType(kOrderMovePath);
  // With rate 0, OrderStack::AddOrder sets a delta of 0, so the order is due on each pass; the
  // orders it gives set the pace.
  order->SetRate(0);
  order->SetMaxPathLength(GE_PathFinder::Instance()->GetPathLength());
  // The id is kept, not the pointer. When FindUnitID later returns null, Process heads for _dst
  // instead.
  if (target) order->_targetID = target->GetID();
  order->_dst = destination;
  // Integer division drops the rest: a distance of 40 is stored as 2.
  order->_minDistance = minDistance / 16;
  order->_info = flags | OrderMovePath::kFirstStep;
  if (move->mFlags & kMoveThroughTerrainFeatures) order->_info |= OrderMovePath::kIgnoreTerrainFeatures;
  if (move->mFlags & kMoveOwnWalkAnimation) order->_info |= OrderMovePath::kNoWalkFrames;
  unit->AddOrder(0, order);
  if (move->mFlags & kMoveOwnWalkAnimation) GiveAnimateOrder(unit, kWalkSet, 0, 0, kWalkAnimation, BodyFrame(unit));
  return 1;
}

// Needs _index + 1 to be a valid cell. Keeps the facing through a single sideways step: a unit
// facing along (1,0) on cells (5,5), (6,6), (7,6) has a first step of (1,1), but the second is
// (1,0) again, so it does not turn for the diagonal.
int32_t OrderMovePath::GetPathDir(GenUnit* unit) {
  const ZVPoint a = _path[static_cast<size_t>(_index)], b = _path[static_cast<size_t>(_index) + 1];
  UnitIMGPartEntry* body = BodyPart(unit);
  const int32_t facing = body ? body->GetFacingDir() : 0;
  const int32_t d1 = GetDirectionAngle({b.x - a.x, b.y - a.y});
  MovementDesc_Linear_Engine* move = GE_UnitMovement(unit);
  if (facing != d1 && _index + 2 < _length && move && (move->mFlags & kMoveSmoothZigzags)) {
    const ZVPoint q = _path[static_cast<size_t>(_index) + 2];
    const int32_t d2 = GetDirectionAngle({q.x - b.x, q.y - b.y});
    if (d2 != d1 && d2 == facing) return facing;
  }
  return d1;
}

int32_t OrderMovePath::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason == kOrderReasonClear) {
    // Matches the subtype given in GiveOrder_MovePath, so the walking animation ends together with
    // the walk.
    if (unit) unit->ClearAnimationOrders(0, 0xFFFFFFFFu, kWalkAnimation);
    return 1;
  }
  if (reason != kOrderReasonStep || unit == nullptr || stack == nullptr) return 1;
  // Holds the walk back until the orders of the last step are done.
  if (!unit->IsOrderStackEmpty(2)) return 1;
  MovementDesc_Linear_Engine* move = GE_UnitMovement(unit);
  if (move == nullptr) debugfail(__LINE__, "order_path");
  GE_Level* level = unit->GetLevel();
  PathGrid* grid = level ? level->GetPathGrid() : nullptr;
  if (grid == nullptr) return 1;
  const int32_t depth = move->mPathValue / 16;

  ZVPoint start = unit->GetGridPos();
  grid->ForceToGrid(level, unit, &start, _info | COLLIDE_NON_VEHICLES);
  GenUnit* target = _targetID != 0 ? level->FindUnitID(_targetID) : nullptr;
  ZVPoint goal;
  if (target) {
    // Worked out anew on each call, but used only when a plan is made, so a target that moves is
    // picked up at the next plan.
    goal = GE_PosFinder::Instance()->FindAdjPos(unit, target, COLLIDE_LIVING);
  } else {
    goal = WorldToGridCoords(_dst);
    grid->ForceToGrid(level, unit, &goal, COLLIDE_NON_VEHICLES);
  }

  // A step needs the current cell and the one after it. A plan of 5 cells gives steps at _index 0
  // to 3; at 4 the test 5 >= 5 asks for a new plan, as does a _length of 0.
  if (_index + 1 >= _length) {
    GE_PathFinder* finder = GE_PathFinder::Instance();
    // Saturates: at the horizon the count goes on with every plan.
    const int32_t n = _numPathPlans;
    _numPathPlans = n == INT32_MAX ? n : n + 1;
    // Many plans without arriving call for a longer look ahead. If gExpandCount were 3, the plans
    // with n from 0 to 3 would keep the length and the fifth, with n at 4, would double it and
    // restart the count.
    if (n > gExpandCount && _maxPathLength < finder->GetPathHorizon()) {
      SetMaxPathLength(_maxPathLength * 2);
      _numPathPlans = 0;
    }
    _length = FindPath(_path.data(), _maxPathLength, level, unit, start, target, goal, _minDistance, depth,
                       _info | COLLIDE_NON_VEHICLES);
    if (_length > 1) {
      _info &= ~kPlanAroundLiving;
      _index = 0;
    } else if ((_info & kPlanAroundLiving) && (goal.x != start.x || goal.y != start.y)) {
      // Around the living units there was no way: wait, then plan through
      // them again and push.
      _info = (_info | kPush) & ~kPlanAroundLiving;
      _index = 0;
      GE_OrderProcessor::Instance()->GiveOrder_Wait(unit, gCollisionDelay, 0, 0, 0, 0);
      return 1;
    } else {
      // The walk is over; what follows is given after the order has gone.
      const ZVPoint dst = _dst;
      const uint32_t info = _info;
      // This can delete the order, so from here on only locals are used, never members.
      stack->NormalComplete(this);
      if (grid->PointInGrid(WorldToGridCoords(dst))) {
        UnitIMG* image = unit->GetIMG();
        if (image && image->SetDisplaySet(kStopWalkSet, 0)) {
          GiveWalkToStandOrder(level, unit);
        } else {
          GiveAnimateOrder(unit, kStandSet, 0, 0, 0, (info & kNoWalkFrames) ? BodyFrame(unit) : 0);
          unit->RefreshDisplayRect();
        }
      } else {
        // Off the grid: straight on to the destination.
        GE_OrderProcessor::Instance()->GiveOrder_Move(unit, dst, 0, info);
      }
      StopWaiting(unit);
      return 1;
    }
  }

  // Walk the plan.
  if (_path[static_cast<size_t>(_index)].x != start.x || _path[static_cast<size_t>(_index)].y != start.y) {
    // The unit is not on the cell the plan expects, so the plan is dropped and made anew from
    // where it stands.
    _length = 0;
    return 1;
  }
  const ZVPoint next = _path[static_cast<size_t>(_index) + 1];
  const uint32_t terrain = _info & kIgnoreTerrainFeatures;
  if (!grid->UnitBlocked(unit, next, terrain | COLLIDE_LIVING, 0)) {
    UnitIMG* image = unit->GetIMG();
    if (image && image->GetDisplaySet(0) == kStandSet && image->SetDisplaySet(kStartWalkSet, 0)) {
      // Turn and start walking first; this step is tried again after.
      return GiveTurnWithStandToWalkOrder(level, unit, GridToWorldCoords(next), static_cast<int32_t>(_info));
    }
    StopWaiting(unit);
    const int32_t direction = GetPathDir(unit);
    GiveTurnWithMoveOrder(level, unit, direction, GridToWorldCoords(next),
                          static_cast<int32_t>(_info | kPathStep));
    // The grid position goes ahead to the next cell together with _index. The check at the top of
    // the walk compares the two, so changing one without the other would throw the plan away.
    unit->SetGridPos(next);
    _info &= ~kFirstStep;
    ++_index;
    return 1;
  }
  // Without the living units in the test the cell is still blocked, so waiting would not help and
  // a new plan is needed.
  if (grid->UnitBlocked(unit, next, terrain | COLLIDE_NON_VEHICLES, 0)) {
    _length = 0;
    return 1;
  }
  // A unit that can move stands in the way.
  MoveWaitRecord* wait = unit->GetMoveWaitRecord();
  wait->waiting = 1;
  wait->wantedCell = next;
  if (grid->PathWillClear(unit)) {
    // At most gWaitLimit waits in a row. A successful step does not reset the count; it goes back
    // to 0 when waiting is given up.
    if (_waitCount < gWaitLimit) {
      ++_waitCount;
      GE_OrderProcessor::Instance()->GiveOrder_Wait(unit, gCollisionDelay, 0, 0, 0, 0);
      if (UnitIMG* image = unit->GetIMG()) image->SetDisplaySet(kStandSet, 0);
      unit->RefreshDisplayRect();
      return 1;
    }
  }
  _waitCount = 0;
  // kPush is set only after a plan around the living units has failed, so pushing comes last.
  // Otherwise the next plan is told to go around them.
  if (_info & kPush) {
    _info &= ~kPush;
    PushFirstFriendly(level, unit, _path.data(), _index, _length, _dst);
  } else {
    _info |= kPlanAroundLiving;
  }
  _length = 0;
  return 1;
}
