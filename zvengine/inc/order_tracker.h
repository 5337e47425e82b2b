#pragma once
// OrderTracker (type 16) moves a unit with the 3D motion tracker: following
// a location, another unit or a spline path (on stack 1), or turning the
// unit to look at one (on stack 0). Every frame it places the unit where
// the tracker says, never under the terrain, turns body part 0 along the
// tracker's look-at direction and completes when the tracker stops.
//
// This is the one order kind that computes in floating point: its checksum
// is a constant, so the lock-step check never sees its values. Its results
// come back into the unit's 16.16 position only through the unit.
//
// Kinds: the parameter block numbers them 1 follow and 2 look at; the
// tracker numbers them the other way round (kFollow 2, kLookAt 1), so the
// order translates by meaning.
//
// Stored form: LONG version 3, the base record, then the tracker's own
// record. A record that starts with 1 or 2 is the tracker's record alone
// (an older layout): it is read, and its order keeps an empty header.
//
// Ownership: the order owns its tracker, the tracker its splines. The
// game's logic thread only.

#include <cstdint>

#include "ge_orders.h"
#include "zv3dmotiontracker.h"

class OrderTracker : public OrderEntry {
 public:
  // Tracking kinds of the parameter block (bits 0 and 1 of its flags).
  static constexpr uint32_t kFollow = 1;
  static constexpr uint32_t kLookAt = 2;
  static constexpr uint32_t kKindMask = 3;
  // Target kinds (bits 2 to 4), as the tracker numbers them.
  static constexpr uint32_t kTargetLocation = ZV3D_MotionTracker::kTargetLocation;
  static constexpr uint32_t kTargetUnit = ZV3D_MotionTracker::kTargetUnit;
  static constexpr uint32_t kTargetSpline = ZV3D_MotionTracker::kTargetSpline;
  static constexpr int32_t kRecordVersion = 3;

  // The giver's arguments, in their stored order.
  struct ParamBlock_t {
    uint32_t reserved = 0;           // not read
    GenUnit* unit = nullptr;         // the unit to move or turn
    GenUnit* targetUnit = nullptr;   // unit target kind
    netVec3 location;                // location target kind, cell units
    uint32_t splineID = 0;           // spline target kind: a "Z3SP" resource
    int32_t duration = 0;            // ms; 0 keeps the spline's own
    uint32_t flags = 0;              // tracking kind | target kind
  };

  OrderTracker() = default;
  OrderTracker(const OrderTracker&) = delete;
  OrderTracker& operator=(const OrderTracker&) = delete;

  // 1 when an order was given: kinds 1 and 2 only, and a unit to give it to.
  static int32_t GiveOrder(const ParamBlock_t& block);
  // The tracker kind of a parameter-block kind; 0 for any other kind.
  static uint32_t TrackerKind(uint32_t kind);

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  ZV3D_MotionTracker& GetTracker() { return mTracker; }

 private:
  ZV3D_MotionTracker mTracker;
};

// The tracker order's completion procedure: does nothing, answers 0.
constexpr uint32_t kCProcOrderTracker = 0x1010;
int32_t Order_Callback_OrderTracker(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                                    int32_t reason);
