/*
 * Implements the script value that refers to a script, holds its arguments and can run it at once
 * or by a timer. RunScript runs it directly and RunIfReady runs it when the timer is due for the
 * given tick; both mark the value as running and go through RunScriptWith. A script assigned while
 * the value is scheduled or running waits as pending, and TakePending moves it in around the runs.
 * The owner is woken when the timer is handed out or the schedule may have changed. Scripts are
 * stored by name and looked up again on reading.
 */
#include "gplfunction_type.h"

#include <cinttypes>
#include <cstdio>

#include "gplagent.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplboolean.h"
#include "gplfunctionset.h"
#include "gpllist.h"
#include "gplscript.h"
#include "gpltapemachinecontainer.h"
#include "gplvalueops.h"
#include "memserialblock.h"

// Lateness of timed runs: the largest single one and the sum of all, both kept by RunIfReady.
int32_t g_MaximumScriptTimerDeficit = 0;
int32_t g_TotalScriptTimerDeficit = 0;

namespace {

// The script the function set has under the name, or null.
GplScript* FindScript(const ZVString& name) {
  const GplFunctionSet* functions = GetGplAI_Imp()->AccessProjectFunctionSet();
  return functions ? functions->GetScript(name) : nullptr;
}

}  // namespace

void GplTimer::SerUnserialize(MemSerialBlock& block) {
  block.Process_ulong(interval);
  block.Process_ulong(lastRunTick);
  block.Process_int(runMode);
  block.Process_int(remaining);
}

// The queued 0 is the first cell, which receives the script's answer, so every way of making or
// clearing the value has to provide it.
GplFunction::GplFunction() : GplType(FUNCTION), mScript(GplScript::gpNullScript) { mParameters.QueueArgument_i(0); }

GplFunction::GplFunction(const ZVString& name) : GplType(FUNCTION), mScript(FindScript(name)) {
  mParameters.QueueArgument_i(0);
}

// Copies the script only: the new value has no arguments beyond the answer cell, and neither the
// timer nor a pending script comes along.
GplFunction::GplFunction(const GplFunction& other) : GplType(FUNCTION), mScript(other.mScript) {
  mParameters.QueueArgument_i(0);
}

GplFunction::GplFunction(const GplFunction& other, const GTMArgumentReference& cells)
    : GplType(FUNCTION), mScript(other.mScript), mParameters(cells, true) {}

GplTimer& GplFunction::AccessTimer() {
  // The caller gets a timer it can change, so the owner is woken on each access.
  TellOwner();
  return mTimer;
}

void GplFunction::TellOwner() {
  if (mOwner != nullptr) mOwner->Wake();
}

ZVString GplFunction::GetScriptName() const { return mScript ? mScript->GetName() : ZVString(); }

void GplFunction::TakePending() {
  if (mPendingScript == nullptr) return;
  mScript = mPendingScript;
  mPendingScript = nullptr;
}

void GplFunction::RunScriptWith(GplScript* script, GTMArgumentReference& cells) {
  // The script can be null when its name was not found, in the constructor or on reading. Both
  // ways of running pass through here, so the test covers them both, and the cells stay untouched.
  if (script == nullptr) {
    std::printf("%s [%s:%d]: ", "RunScript", "gplfunction_type", 302);
    std::printf("Guarding against NULL script\n");
    std::fflush(stdout);
    return;
  }
  script->Run(cells);
}

void GplFunction::RunScript() {
  TakePending();
  {
    // Marked running as a scheduled run is, so that what guards a running
    // value holds here too: a script assigned meanwhile waits as pending,
    // and starting the thread keeps the parameters this run works on. The
    // mark goes back to what it was however the run ends.
    struct Running {
      explicit Running(int32_t& flag) : flag(flag), before(flag) { flag = 1; }
      ~Running() { flag = before; }
      int32_t& flag;
      const int32_t before;
    } running(mRunning);
    RunScriptWith(mScript, mParameters.AccessArgumentCells());
  }
  // A script assigned during the run takes over here, once the mark is restored.
  TakePending();
}

void GplFunction::RunIfReady(uint32_t tick) {
  if (IsNull()) return;
  // The mode without the suspended bit: 0 is stopped, 1 runs once and other values repeat.
  const int32_t mode = mTimer.runMode & ~GplTimer::kSuspended;
  if (mode == 0) return;
  // Done before the due test, so a pending script moves in at the next tick even if the thread
  // does not run yet.
  TakePending();
  if (!mTimer.IsDue(tick)) return;
  // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 gives 16.
  const uint32_t since = tick - mTimer.lastRunTick;  // wraps

  // The running flag is cleared however the run ends.
  struct Running {
    explicit Running(int32_t& flag) : flag(flag) { flag = 1; }
    ~Running() { flag = 0; }
    int32_t& flag;
  } running(mRunning);
  // Cleared before the run and not after it, so that a timer the script starts again from inside
  // is kept.
  if (mode == 1) mTimer.runMode = 0;  // a one-shot thread is stopped during its run
  // With an interval of 100 and 130 ticks since the last run, the lateness is 30.
  const int32_t lateness = static_cast<int32_t>(since - mTimer.interval);
  if (lateness > g_MaximumScriptTimerDeficit) g_MaximumScriptTimerDeficit = lateness;
  g_TotalScriptTimerDeficit = GplWrapAdd(g_TotalScriptTimerDeficit, lateness);
  try {
    RunScriptWith(mScript, mParameters.AccessArgumentCells());
  } catch (const GplException&) {
    // The error has reported itself; only this thread stops, the game goes on.
    mTimer.runMode = 0;
    if (!GplAI::GetState(GplAI::AI_SILENT_ERRORS))
      GplAI::LoggedOutput("\nGpl: the thread $%s stopped after an error", GplUtf8(GetScriptName()).c_str());
  }
  // The next interval counts from this tick and not from when the run was due, so lateness is not
  // made up: a run due at 200 but done at 230 with interval 100 is next due at 330.
  mTimer.lastRunTick = tick;
  TellOwner();
  // The guard clears the flag only on return, so it is cleared by hand before a pending script
  // moves in.
  mRunning = 0;
  TakePending();
}

// There are two forms of no script: a null pointer from a failed lookup and the shared null
// script.
bool GplFunction::IsNull() const { return mScript == nullptr || mScript == GplScript::gpNullScript; }

void GplFunction::SetScriptName(const ZVString& name) {
  // During loading the name is only noted, to be bound later. The entry gets the address of this
  // value, which must therefore stay valid until the list is worked off.
  if (GplAI::GetState(GplAI::AI_LOADING)) {
    GplTapeMachineContainer::functionBackpatchList.append(GplTapeMachineContainer::FunctionEntry(name, this));
    return;
  }
  const GplFunctionSet* functions = GetGplAI_Imp()->AccessProjectFunctionSet();
  GplScript* script = functions ? functions->GetScript(name) : nullptr;
  if (script) {
    // Unlike an assignment, this replaces the script at once even while it runs, and drops a
    // pending one. A name that is not found keeps the old script and sets the binding error state.
    mPendingScript = nullptr;
    mScript = script;
    return;
  }
  GplAI::classState |= GplAI::AI_BINDING_ERRORS;
  GplAI::ModalOutput("Error: Function $%s() not found", GplUtf8(name).c_str());
}

// Counts as running while a timer mode is set, even a suspended one, and also during a run without
// a timer.
bool GplFunction::IsRunning() const { return (mTimer.runMode & ~GplTimer::kSuspended) != 0 || mRunning != 0; }

void GplFunction::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual:
      *this = GplRightOperand(frame);
      return;
    case opEqual:
    case opNotEqual: {
      const bool equal = operator==(GplRightOperand(frame));
      GplResultValue(frame).asBOOL() = op == opEqual ? equal : !equal;
      return;
    }
    default:
      // The function kind reports at the interpreter's line.
      throw GplException("Unsupported operation attempted on FUNCTION type");
  }
}

ZVString GplFunction::FormattedType() const { return ZVString("function"); }

// A value at rest shows its arguments, a scheduled one its timer as well: a repeating thread with
// interval 500 reads like "$Name(...), run @500ms", with "once" before the sign for mode 1, "(s)"
// when suspended and "(r=$Other)" for a pending script.
ZVString GplFunction::FormattedValue() const {
  const ZVString name = IsNull() ? ZVString("NullFunction") : mScript->GetName();
  ZVString text("$");
  text.append(name);
  if (!IsRunning()) {
    text.append("( ");
    text.append(mParameters.FormatArguments());
    text.append(" )");
    return text;
  }
  const int32_t mode = mTimer.runMode & ~GplTimer::kSuspended;
  if (mode == 0) {
    text.append("()");  // a one-shot thread during its run
    return text;
  }
  char interval[32];
  std::snprintf(interval, sizeof interval, "%" PRIu32 "ms ", mTimer.interval);
  text.append("(");
  text.append(mParameters.FormatArguments());
  text.append("), run ");
  text.append(mode == 1 ? "once @" : "@");
  text.append(interval);
  text.append((mTimer.runMode & GplTimer::kSuspended) ? "(s) " : " ");
  if (mPendingScript) {
    text.append("(r=$");
    text.append(mPendingScript->GetName());
    text.append(")");
  }
  return text;
}

void GplFunction::InitFromString(const ZVString& text) {
  GplScript* script = FindScript(text);
  // An unknown name gives the null script here, not a null pointer as in the constructor that
  // takes a name.
  mScript = script ? script : GplScript::gpNullScript;
}

// Stops the timer by its mode alone; the interval and the last tick keep their values.
void GplFunction::Zap() {
  mScript = GplScript::gpNullScript;
  mPendingScript = nullptr;
  mParameters.AccessArgumentValues().Clear();
  mParameters.QueueArgument_i(0);
  mTimer.runMode = 0;
  mRunning = 0;
}

bool GplFunction::operator==(const GplType& other) const {
  const GplScript* theirs = const_cast<GplType&>(other).asGplFunction().mScript;
  // During a run the script being run is what counts; between runs a pending one already stands
  // for the value. A thread on script A with B pending equals A while running and B afterwards.
  if (mRunning) return theirs == mScript;
  return theirs == (mPendingScript ? mPendingScript : mScript);
}

// Takes over only the script; arguments and timer stay. While the value is running or scheduled
// the new script waits, and the owner is woken.
GplFunction& GplFunction::operator=(const GplType& other) {
  GplScript* script = const_cast<GplType&>(other).asGplFunction().mScript;
  if (IsRunning()) {
    mPendingScript = script;
    TellOwner();
  } else {
    mScript = script;
  }
  return *this;
}

void GplFunction::SerUnserialize(MemSerialBlock& block) {
  // The order written here must match the reading half below: parameters, timer, running flag,
  // then a flag and a name for each script that is present.
  if (block.Get_serial_mode() != MemSerialBlock::UNSERIALIZER) {
    mParameters.SerUnserialize(block);
    mTimer.SerUnserialize(block);
    bool running = mRunning != 0;
    block.Process_bool(running);
    // The null script is stored as none: bound by name it could meet a
    // built-in of the same name and stop being null.
    bool hasScript = !IsNull();
    block.Process_bool(hasScript);
    if (hasScript) {
      ZVString name = mScript->GetName();
      block.Process_stl_string(name);
    }
    bool hasPending = mPendingScript != nullptr;
    block.Process_bool(hasPending);
    if (hasPending) {
      ZVString name = mPendingScript->GetName();
      block.Process_stl_string(name);
    }
    return;
  }
  mScript = GplScript::gpNullScript;
  mPendingScript = nullptr;
  // Stored parameters can hold further functions and lists, so reading recurses; the limit shared
  // with GplList bounds that depth. The message appears only if no earlier error was set, and a
  // refused value is left with the null script.
  if (gGplReadDepth >= GplList::kMaxStoredDepth) {
    if (block.GetError() == 0)
      GplAI::ModalOutput("Gpl values: stored function nested deeper than %d refused\n", GplList::kMaxStoredDepth);
    block.SetError(MemSerialBlock::kErrorFormat);
    return;
  }
  // Has to live until the function returns, so that the nested reads of the parameters are
  // counted.
  const GplReadDepthGuard depth;
  mParameters.SerUnserialize(block);
  mTimer.SerUnserialize(block);
  bool running = false;
  block.Process_bool(running);
  mRunning = running ? 1 : 0;
  bool hasScript = false;
  block.Process_bool(hasScript);
  if (hasScript) {
    ZVString name;
    block.Process_stl_string(name);
    mScript = FindScript(name);  // null when the set no longer has it
  }
  bool hasPending = false;
  block.Process_bool(hasPending);
  if (hasPending) {
    ZVString name;
    block.Process_stl_string(name);
    // If the name is no longer found this is null, which means that no replacement is waiting.
    mPendingScript = FindScript(name);
  }
  // The timer just read may be active, so the owner has to look at it again.
  TellOwner();
}
