#pragma once
// GplFunction: a script function value (type 8): the script it calls, the
// script waiting to replace it, an interval timer and a run mode. Held in an
// agent's attribute it is one of the agent's threads.
//
// What lives here is the value itself: its fields, reset, and the copying
// and comparison of its script. Scripts, call parameters, running, binding
// by name and the text and stored forms join with the call machinery.
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gpltype.h"

class GplScript;

// A thread's timer. Ticks are game ticks (a frame is 50).
struct GplTimer {
  // Bit of runMode marking a suspended thread; the mode without it selects
  // the behaviour: 0 stopped, 1 one-shot, any other value repeating.
  static constexpr int32_t kSuspended = 0x80;

  uint32_t interval = 0;
  uint32_t lastRunTick = 0;
  int32_t remaining = 0;  // ticks left when suspended, 0 otherwise
  int32_t runMode = 0;

  // interval, last run tick (Process_ulong), run mode, remaining
  // (Process_int): 16 bytes.
  void SerUnserialize(MemSerialBlock& block);
};

class GplFunction : public GplType {
 public:
  GplFunction() : GplType(FUNCTION) {}
  // A fresh value (timer, mode as new) calling the other value's script.
  GplFunction(const GplFunction& other);
  GplFunction& operator=(const GplFunction& other) { return operator=(static_cast<const GplType&>(other)); }

  // No script (a null pointer stands for the null script).
  bool IsNull() const;
  // The run mode without the suspended bit is not 0, or a run is under way.
  bool IsRunning() const;
  GplScript* GetScript() const { return mScript; }
  GplTimer& AccessTimer() { return mTimer; }

  // = (as operator=), == and != (as operator==); every other operator
  // raises "Unsupported operation attempted on FUNCTION type".
  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;  // "function"
  // No script, no pending script, run mode 0, not running; the interval,
  // last run tick and remaining ticks stay.
  void Zap() override;
  // Compares the other value's script with the script this value runs
  // while running, otherwise with the pending script when there is one,
  // else with the script.
  bool operator==(const GplType& other) const override;
  // The other value's script becomes the pending script while this value
  // IsRunning, else the script; nothing else is copied.
  GplFunction& operator=(const GplType& other) override;

  GplFunction& asGplFunction() override { return *this; }

 private:
  GplScript* mScript = nullptr;         // not owned
  GplTimer mTimer;
  GplScript* mPendingScript = nullptr;  // replaces mScript when a run ends
  int32_t mRunning = 0;                 // 1 while the scheduler runs it
};
