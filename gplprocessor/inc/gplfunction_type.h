#pragma once
// GplFunction: a script function value (type 8): the script it calls, the
// script waiting to replace it, an interval timer and a run mode. Held in an
// agent's attribute it is one of the agent's threads.
//
// What lives here is the value itself: its fields, its call parameters
// (cell 0 the return cell, an integer 0 when new, then the arguments),
// reset, the copying and comparison of its script, and binding a script by
// name. Running, the timer's rules and the text and stored forms join with
// the interpreter and the threads.
//
// No script is the null script (GplScript::gpNullScript); a null pointer
// is taken as the same.
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gplparameters.h"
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
  // The null script; parameters of only the integer 0 return cell.
  GplFunction();
  // A fresh value (timer, mode and parameters as new) calling the other
  // value's script.
  GplFunction(const GplFunction& other);
  GplFunction& operator=(const GplFunction& other) { return operator=(static_cast<const GplType&>(other)); }

  // No script: the null script or a null pointer.
  bool IsNull() const;
  // The run mode without the suspended bit is not 0, or a run is under way.
  bool IsRunning() const;
  GplScript* GetScript() const { return mScript; }
  GplTimer& AccessTimer() { return mTimer; }
  GplParameters& AccessParameters() { return mParameters; }

  // Binds the script of that name. While AI_LOADING is set the value only
  // waits on the tape-machine build's list (GplTapeMachineContainer) and is
  // bound when the build ends. Otherwise, when the function set knows the
  // name, it becomes the script (and no script is pending); when not,
  // AI_BINDING_ERRORS is set, "Error: Function $<name>() not found" goes
  // to the load-error output and the script stays.
  void SetScriptName(const ZVString& name);

  // = (as operator=), == and != (as operator==); every other operator
  // raises "Unsupported operation attempted on FUNCTION type".
  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;  // "function"
  // The null script, no pending script, parameters of only the integer 0
  // return cell, run mode 0, not running; the interval, last run tick and
  // remaining ticks stay.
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
  GplScript* mScript;                   // not owned
  GplTimer mTimer;
  GplScript* mPendingScript = nullptr;  // replaces mScript when a run ends
  int32_t mRunning = 0;                 // 1 while the scheduler runs it
  GplParameters mParameters;
};
