#pragma once
// GplScript: something a script or the host can call by name, as the
// function set registers it: a name, a native function, and for compiled
// scripts their tape machine and stored tape. Three kinds, told apart by
// the native function:
//   built-in     the built-in itself; no machine, no stored tape
//   function     GplInterpreterUtility::function, which runs the machine
//   expression   none (null); a named constant, evaluated into a value
//
// Every call goes through Run: the native function gets the call's cells
// (cell 0 the return cell, then the arguments), the machine and the stored
// tape. Nothing reads the stored tape while scripts run; the engine frees
// the stored tapes after the build and then clears every script's pointer
// (GplFunctionSet::ClearStoredTapes), so none is left dangling.
//
// GplScript::gpNullScript ("NullFunction", native function NullFunction)
// stands in where a function value refers to no script. It is made before
// main runs and never deleted.
//
// Ownership: the function set owns the scripts it registers (the null
// script is nobody's); machine and stored tape are not owned. The game's
// logic thread only.

#include <cstdint>

#include "zvstring.h"

class GplParameters;
class GplTapeMachine;
class GplTapeStore;
class GplType;
class GTMArgumentReference;

// The form of every native function: the call's cells, the script's tape
// machine and stored tape (both null for a built-in, which must not use
// them). No result: the return value goes into the value of cell 0, and a
// failure is raised as a GplException.
using GplNativeFunction = void (*)(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);

// The built-in that does nothing; the null script's native function.
void NullFunction(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);

class GplScript {
 public:
  static GplScript* const gpNullScript;

  // Note the order: stored tape before machine. A script run by the
  // interpreter without its machine or stored tape is a fatal internal
  // check.
  GplScript(const ZVString& name, GplNativeFunction native, GplTapeStore* tape, GplTapeMachine* machine);
  GplScript(const GplScript&) = delete;
  GplScript& operator=(const GplScript&) = delete;

  // Calls the native function with the parameters' cells, the machine and
  // the stored tape. An expression (no native function) is not called: it
  // is logged and nothing happens.
  void Run(GplParameters& parameters) const;
  // The same with the cells themselves (a call from a script hands the
  // callee the caller's cells).
  void Run(GTMArgumentReference& cells) const;
  // Evaluates an expression into a fresh value for the caller in the
  // destination (a value there before is given back). Left empty when the
  // expression gives no value; its script errors pass through. The script
  // must be an expression with a machine (a fatal internal check
  // otherwise).
  void EvaluateExpression(GplType** destination) const;
  // True unless the native function is the interpreter: built-ins,
  // expressions and the null script.
  bool IsCppCoded() const;
  // No native function and a machine: a named constant.
  bool IsExpression() const { return mNative == nullptr && mMachine != nullptr; }

  const ZVString& GetName() const { return mName; }
  GplTapeMachine* GetMachine() const { return mMachine; }
  GplTapeStore* GetTapeStore() const { return mTape; }
  GplNativeFunction GetNativeFunction() const { return mNative; }
  // Forgets the stored tape once it is freed.
  void ClearTapeStore() { mTape = nullptr; }
  // How often Run called it: shows which built-ins the loaded scripts use.
  uint64_t GetRunCount() const { return mRuns; }

 private:
  ZVString mName;
  GplTapeMachine* mMachine;  // not owned
  GplTapeStore* mTape;       // not owned; passed on, never read
  GplNativeFunction mNative;
  mutable uint64_t mRuns = 0;
};
