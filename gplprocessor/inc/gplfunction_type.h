#pragma once
// GplFunction: a script function value (type 8): the script it calls, the
// script waiting to replace it, an interval timer, a run mode and the
// parameters of its calls (cell 0 the return cell, an integer 0 when new,
// then the arguments). As a value it names a script that scripts call,
// compare, assign and pass around; held in an agent's attribute it is one
// of the agent's threads, which the scheduler asks once per tick whether it
// is due (RunScriptIfTimerReady).
//
// Run modes (GplTimer::runMode, without the suspended bit 0x80): 0 stopped,
// 1 one-shot (stopped before its run), any other value repeating. A
// suspended thread is never due. A thread is due when its ticks since the
// last run (unsigned, wrapping) reach its interval.
//
// A new script assigned while the value IsRunning waits as the pending
// script and takes over when the run ends; otherwise it takes over at once.
//
// A script error on the tick stops only the thread that raised it:
// RunScriptIfTimerReady catches the GplException (already in the error
// log), stops the thread (run mode 0) and returns, so the scheduler goes on
// with its next thread. RunScript, a run inside a script or the host,
// catches nothing.
//
// No script is the null script (GplScript::gpNullScript); a null pointer
// is taken as the same, except that running one prints a guard line and
// runs nothing.
//
// The agent holding the value as a thread is its owner (SetOwner): every
// change that can make the thread due sooner (AccessTimer, a pending script,
// a run) tells it, so the scheduler can pass over agents whose threads are
// known not to be due (QuietTicks).
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gplparameters.h"
#include "gpltype.h"

class GplAgent;
class GplScript;

// The lateness of the threads run since the scheduler last reset them
// (ticks past the due tick; negative when a thread ran early): the largest
// and the sum. The scheduler's to reset; sums wrap instead of overflowing.
extern int32_t g_MaximumScriptTimerDeficit;
extern int32_t g_TotalScriptTimerDeficit;

// A thread's timer. Ticks are game ticks (a frame is 50).
struct GplTimer {
  // Bit of runMode marking a suspended thread; the mode without it selects
  // the behaviour: 0 stopped, 1 one-shot, any other value repeating.
  static constexpr int32_t kSuspended = 0x80;

  uint32_t interval = 0;
  uint32_t lastRunTick = 0;
  int32_t remaining = 0;  // ticks left when suspended, 0 otherwise
  int32_t runMode = 0;

  // Started, not suspended, and the ticks since the last run (unsigned,
  // wrapping) reach the interval.
  bool IsDue(uint32_t tick) const {
    return (runMode & ~kSuspended) != 0 && (runMode & kSuspended) == 0 && tick - lastRunTick >= interval;
  }

  // interval, last run tick (Process_ulong), run mode, remaining
  // (Process_int): 16 bytes.
  void SerUnserialize(MemSerialBlock& block);
};

class GplFunction : public GplType {
 public:
  // The null script; parameters of only the integer 0 return cell.
  GplFunction();
  // As new, calling the script of that name in the function set; a null
  // script pointer when the set has no such name.
  explicit GplFunction(const ZVString& name);
  // A fresh value (timer, mode and parameters as new) calling the other
  // value's script.
  GplFunction(const GplFunction& other);
  // The same with parameters made by reference over the given cells (they
  // stay the caller's): a call of the other value on those cells.
  GplFunction(const GplFunction& other, const GTMArgumentReference& cells);
  GplFunction& operator=(const GplFunction& other) { return operator=(static_cast<const GplType&>(other)); }

  // No script: the null script or a null pointer.
  bool IsNull() const;
  // The run mode without the suspended bit is not 0, or a run is under way.
  bool IsRunning() const;
  GplScript* GetScript() const { return mScript; }
  // The script's name; empty for a null script pointer.
  ZVString GetScriptName() const;
  // The timer to change: tells the owner first.
  GplTimer& AccessTimer();
  const GplTimer& GetTimer() const { return mTimer; }
  GplParameters& AccessParameters() { return mParameters; }
  // The agent told of changes; null for a value outside any agent. Neither
  // copied nor reset by Zap: the agent sets it and clears it before it
  // gives the value back.
  void SetOwner(GplAgent* owner) { mOwner = owner; }
  GplAgent* GetOwner() const { return mOwner; }

  // Binds the script of that name. While AI_LOADING is set the value only
  // waits on the tape-machine build's list (GplTapeMachineContainer) and is
  // bound when the build ends. Otherwise, when the function set knows the
  // name, it becomes the script (and no script is pending); when not,
  // AI_BINDING_ERRORS is set, "Error: Function $<name>() not found" goes
  // to the load-error output and the script stays.
  void SetScriptName(const ZVString& name);

  // Runs the script once now with the parameters, the pending script
  // taking over before and after; the running flag is set for the run and
  // then back as it was, the timer untouched. Script errors pass through.
  void RunScript();
  // Runs the script when the thread is due at the tick (see above): the
  // pending script takes over first; the running flag is set for the run,
  // a one-shot thread stopped before it, the lateness added to the
  // deficits; then the last run tick becomes the tick and a script assigned
  // during the run takes over. A script error stops the thread (see above).
  // Inline: the scheduler asks every thread at every tick, and most are
  // neither due nor waiting for a pending script.
  void RunScriptIfTimerReady(uint32_t tick) {
    if (mPendingScript == nullptr && !mTimer.IsDue(tick)) return;
    RunIfReady(tick);
  }
  // How many ticks from the tick on RunScriptIfTimerReady is sure to do
  // nothing, as long as the value does not change: 0 while a script is
  // pending or the thread is due, UINT32_MAX for a stopped or suspended
  // thread, else the ticks until it is due.
  uint32_t QuietTicks(uint32_t tick) const {
    if (mPendingScript != nullptr) return 0;
    if ((mTimer.runMode & ~GplTimer::kSuspended) == 0 || (mTimer.runMode & GplTimer::kSuspended) != 0)
      return UINT32_MAX;
    const uint32_t since = tick - mTimer.lastRunTick;  // wraps
    return since >= mTimer.interval ? 0 : mTimer.interval - since;
  }
  // Runs the script on the cells: a null script pointer prints
  // "RunScript [gplfunction_type:302]: Guarding against NULL script" on
  // standard output and runs nothing.
  static void RunScriptWith(GplScript* script, GTMArgumentReference& cells);

  // = (as operator=), == and != (as operator==); every other operator
  // raises "Unsupported operation attempted on FUNCTION type".
  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;  // "function"
  // Not running: "$name( arguments )"; a started thread: "$name(arguments),
  // run [once ]@<interval>ms <(s) when suspended> <(r=$pending)>"; a
  // one-shot thread during its run: "$name()". The name of no script is
  // "NullFunction".
  ZVString FormattedValue() const override;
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
  // The script of that name; the null script when the set has none.
  void InitFromString(const ZVString& text) override;
  // The parameters, the timer, the running flag, then each of the script
  // and the pending script as a bool (present) and its name. Scripts are
  // stored by name and bound again on reading through the function set: an
  // unknown name leaves a null script pointer (a null thread, never due) or
  // no pending script, without a message. A value nested deeper than
  // GplList::kMaxStoredDepth is refused (the block marked failed).
  void SerUnserialize(MemSerialBlock& block) override;

  GplFunction& asGplFunction() override { return *this; }

 private:
  // The pending script, when there is one, becomes the script.
  void TakePending();
  // RunScriptIfTimerReady past its quick test.
  void RunIfReady(uint32_t tick);
  // Tells the owner, if any, that the thread may be due sooner.
  void TellOwner();

  GplScript* mScript;                   // not owned
  GplTimer mTimer;                      // every change that may bring it due calls TellOwner
  GplScript* mPendingScript = nullptr;  // replaces mScript when a run ends
  int32_t mRunning = 0;                 // 1 while the scheduler runs it
  GplParameters mParameters;
  GplAgent* mOwner = nullptr;           // not owned
};
