#pragma once
// Host calls into scripts: the engine and the game run a script by name
// (GplDispatcherHandle) or read a named constant (GplExpressionHandle) at
// any point of the tick, also in the middle of the scheduler. Their
// instruction frames never count against the scheduler's budget: a call
// puts g_accumulatedFramesOfExecution back as it found it.
//
// A handle binds its script once, by name (without case), when it is made;
// an unknown name leaves it unbound, and it then runs nothing and answers
// 0. It must not outlive the function set it looked in (GplAI::
// ClearBytecodes deletes the scripts).
//
// Script errors never reach the caller: a script error in Run is logged
// (the error reports itself when raised), the frame counter is put back and
// the return cell holds an integer 0; GetIntegerResult answers 0 with a log
// line for an unbound handle, a script that is no expression, an
// expression giving no value or one raising an error.
//
// The game's logic thread only.

#include <cstdint>

#include "gplparameters.h"
#include "rw/tvordvec.h"
#include "zvfixedlp.h"
#include "zvstring.h"

class GenUnit;
class GplAgent;
class GplScript;

class GplDispatcherHandle {
 public:
  // Bound to the function set's script of that name, or unbound; the
  // parameters hold only the integer 0 return cell.
  explicit GplDispatcherHandle(const ZVString& name);
  GplDispatcherHandle();
  // The same script; fresh copies of the other handle's values.
  GplDispatcherHandle(const GplDispatcherHandle& other);
  GplDispatcherHandle& operator=(const GplDispatcherHandle&) = delete;
  // Gives the values back to the value cache.
  virtual ~GplDispatcherHandle() = default;

  bool IsValid() const { return mScript != nullptr; }
  // The bound script's name; empty when unbound.
  ZVString GetName() const;

  // Each appends one argument (GplParameters): an agent reference to the
  // unit's agent, to the agent, an integer, a 22.10 float, a boolean, a
  // coordinate.
  void QueueArgument_u(const GenUnit* unit) { mParameters.QueueArgument_u(unit); }
  void QueueArgument_a(const GplAgent* agent) { mParameters.QueueArgument_a(agent); }
  void QueueArgument_i(int32_t value) { mParameters.QueueArgument_i(value); }
  void QueueArgument_f(zvFixedLP value) { mParameters.QueueArgument_f(value); }
  void QueueArgument_b(bool value) { mParameters.QueueArgument_b(value); }
  void QueueArgument_c(int32_t x, int32_t y) { mParameters.QueueArgument_c(x, y); }
  // One list argument: a reference to each unit's agent in order (0 for a
  // unit without one).
  void QueueArgument_lu(const RWTValOrderedVector<GenUnit*>& units);
  // Removes the last argument (an integer 0 return cell stays).
  void PopBackArgument() { mParameters.PopBackArgument(); }
  // Drops every argument and the return cell; a new integer 0 return cell.
  void ClearArguments();

  // Runs the bound script on the cells (nothing when unbound); see above
  // for the frame counter and errors.
  void Run();
  // The integer in the return cell; 0, with a log line, when it holds no
  // integer.
  int32_t GetReturnValue() const;

 private:
  GplScript* mScript;  // not owned; null when unbound
  GplParameters mParameters;
};

class GplExpressionHandle {
 public:
  // Bound to the function set's script of that name ("#Name"), or unbound.
  explicit GplExpressionHandle(const ZVString& name);
  GplExpressionHandle() = default;
  virtual ~GplExpressionHandle() = default;

  bool IsValid() const { return mScript != nullptr; }
  // The constant's value as an integer; 0 with a log line when it has none
  // (see above).
  int32_t GetIntegerResult() const;

 private:
  GplScript* mScript = nullptr;  // not owned
  ZVString mName;                // as asked, for the log
};
