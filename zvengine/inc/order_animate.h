#pragma once
// Orders that change a unit over time without moving it:
// - OrderAnimate (types 5 and 8) steps one image part through the frames
//   or directions of its set, once or in a loop, calling a marker
//   procedure (reason 3) at marked frames and at the end frame;
//   OrderAnimateExtended (type 13) carries two parameters for the game.
// - OrderCounter (12) counts through a range, calling its procedure with
//   reason 0 at every step.
// - OrderWait (9) completes after its _rate ticks.
// - OrderFade (14) moves the unit's transparency one level per step.
// - OrderPhysics: the base of orders moved by position, velocity and
//   acceleration (16.16 fixed point).
// A negative _frame makes an animation inert: it never steps, completes
// or wakes a script. Cleared counters and fades do not wake theirs; a
// cleared wait does (a script waiting on it would sleep for ever).

#include <cstdint>

#include "ge_orders.h"

class OrderAnimate : public OrderEntry {
 public:
  // Animation bits of _what.
  enum : uint32_t {
    kSetDisplaySet = 0x02,
    kRotate = 0x04,
    kSetDir = 0x08,
    kStepFrames = 0x10,
    kSetFrame = 0x20,
    kLoop = 0x40,
    kCountedLoop = 0x100,
  };

  OrderAnimate() = default;
  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  // For FindOrder and ClearOrderType: an order of type 5 or 13 animating
  // part `part`; the third argument is not used.
  static bool MatchProc_Part(OrderEntry* order, int32_t part, int32_t unused);

  uint32_t GetWhat() const { return _what; }
  void SetWhat(uint32_t v) { _what = v; }
  int32_t GetPartIndex() const { return _part; }
  void SetPartIndex(int32_t v) { _part = v; }
  void SetImgType(uint32_t set) { _set = set; }
  void SetDir(int32_t v) { _dir = v; }
  void SetFrame(int32_t v) { _frame = v; }
  void SetMarkerCallback(uint32_t number) { _markerCallback.cProcID = number; }
  void SetCounter(int32_t v) { _counter = v; }

  uint32_t _what = 0;
  int32_t _part = 0;
  uint32_t _set = 0;
  int32_t _dir = 0;
  int32_t _frame = 0;
  ScriptCallEntry _markerCallback;
  int32_t _counter = 0;
};

class OrderAnimateExtended : public OrderAnimate {
 public:
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;
  void SetParam1(int32_t v) { _lparam1 = v; }
  void SetParam2(int32_t v) { _lparam2 = v; }
  int32_t GetParam1() const { return _lparam1; }
  int32_t GetParam2() const { return _lparam2; }

  int32_t _lparam1 = 0;
  int32_t _lparam2 = 0;
};

class OrderCounter : public OrderEntry {
 public:
  enum : uint32_t { kPingPong = 0x1, kEndless = 0x2 };

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  uint32_t GetWhat() const { return _what; }
  void SetWhat(uint32_t v) { _what = v; }
  void SetStart(int32_t v) { _start = v; }
  void SetEnd(int32_t v) { _end = v; }
  int32_t GetCounter() const { return _counter; }
  void SetCounter(int32_t v) { _counter = v; }
  void SetLoopCounter(int32_t v) { _loopCounter = v; }

  uint32_t _what = 0;
  int32_t _start = 0;
  int32_t _end = 0;
  int32_t _counter = 0;
  int32_t _loopCounter = 0;
};

// Its duration is its _rate.
class OrderWait : public OrderEntry {
 public:
  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;
};

class OrderFade : public OrderEntry {
 public:
  // Draw-effect kind of the transparency override.
  static constexpr uint32_t kTransparencyEffect = 5;

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  void SetTransparency(int32_t v) { _transparency = v; }
  void SetFlags(uint32_t v) { _info = v; }

  int32_t _transparency = 0;  // the target level, 0 opaque
  // The giver's flags, kept for the stored form (not the header's _info).
  uint32_t _info = 0;
};

// Abstract: the kinds derived from it do the steps.
class OrderPhysics : public OrderEntry {
 public:
  // The position moves by the velocity of the previous step.
  virtual void UpdatePhysicalData();
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  void SetPos(const netVec3& v) { _pos = v; }
  void SetVel(const netVec3& v) { _vel = v; }
  void SetAcc(const netVec3& v) { _acc = v; }

  netVec3 _pos;
  netVec3 _vel;
  netVec3 _acc;
};

// An animation (stack 1) for every image part whose family bits agree with
// familyBits under familyMask; true when any part got one.
int32_t GiveAnimatePartOrder(GenUnit* unit, uint32_t familyBits, uint32_t familyMask, bool allowSingleFrame,
                             int32_t completionProc, int32_t markerProc, bool extended, int32_t param1,
                             int32_t param2, uint32_t subtype, int32_t startFrame);
// Clears the unit's animations, shows the display set (0: the current one)
// and animates every part of the base family; 0 when the set cannot be
// shown or no part got an order.
int32_t GiveAnimateOrder(GenUnit* unit, uint32_t displaySet, int32_t completionProc, int32_t markerProc,
                         uint32_t subtype, int32_t startFrame);
// The same; the bool and the two values are not used.
int32_t GiveAnimateOrder(GenUnit* unit, uint32_t displaySet, int32_t completionProc, int32_t markerProc, bool,
                         int32_t, int32_t, int32_t startFrame);

// Action orders build on the animation order.
#include "order_action.h"
