#pragma once
// GplTapeMachineContainer: the runnable code of every loaded script, built
// once from the stored tapes after all compiled files are read, as a map
// from script name (without case) to its tape machine.
//
// The build (BuildFromGTSContainer) sorts the stored tapes into three kinds:
//   function     its first frame is opAdvance
//   expression   otherwise, when frame 1's text begins with "#" (a named
//                constant)
//   prototype    every other tape: its opDeclare frames declare the
//                attributes of an agent prototype (CreatePrototypes)
// Functions and expressions get a machine each, all inside one frame pool
// sized by a first counting pass, and are registered in the function set
// under the tape's name with the result type of the symbol of that name;
// prototypes go into the initial data table. Then what the files left
// open by name is bound (BackpatchBytecode): the scripts that function
// values call, and the named constants.
//
// A faulty tape (no frames, one frame only when it is not a function, no
// symbol, or a fault of its frames: gpltapemachine.h) is left out: nothing
// of it is registered, the error is logged, AI_BINDING_ERRORS is set and
// the other tapes build; a call of a left-out script binds as a call of a
// missing one. AI_BINDING_ERRORS is cleared when a build starts, so it
// tells of this build only; when set at the end, "There were errors
// loading GPL" goes to the load-error output.
//
// Named constants ("#name"): the value of the expression script of that
// name; else the identifier of the attribute (GenAttribute) or, while the
// host has them, the unit type called by the name without its "#"; else an
// integer 0 and "expression <name> error: not found". An expression that
// raises a script error or gives no value also gives an integer 0 and a
// log line.
//
// Ownership: the container owns its machines and the frame pool; the
// script engine's implementation owns the container (AccessGTMContainer).
// The backpatch lists are process-wide and empty outside a build; the
// inline table lives for the whole process. The game's logic thread only.

#include <cstdint>
#include <map>
#include <utility>

#include "gploperationkind.h"
#include "gpltapestore.h"
#include "rw/tvordvec.h"
#include "zvstring.h"

class GplFunction;
class GplTapeMachine;
class GplTapeStoreContainer;
class GTM_Frame;

class GplTapeMachineContainer : public RWTValMap<ZVString, GplTapeMachine*, string_less_ci> {
 public:
  using FunctionEntry = std::pair<ZVString, GplFunction*>;
  using ExpressionEntry = std::pair<ZVString, std::pair<GTM_Frame*, OperandRowIdentifier>>;

  GplTapeMachineContainer() = default;
  // Deletes the machines, then the pool's frames (which give their values
  // and argument lists back).
  virtual ~GplTapeMachineContainer();
  GplTapeMachineContainer(const GplTapeMachineContainer&) = delete;
  GplTapeMachineContainer& operator=(const GplTapeMachineContainer&) = delete;

  // Builds and registers everything (see above) with the function set,
  // symbol table and initial data table of the script engine's
  // implementation. The caller sets AI_LOADING first, so function values
  // wait for the end of the build. One build per container: a second is a
  // fatal internal check (the engine replaces the container instead).
  void BuildFromGTSContainer(GplTapeStoreContainer& tapes);
  // Clears AI_LOADING and binds the waiting function values (the last
  // first; a missing script sets AI_BINDING_ERRORS, logs "Error: Function
  // $<name>() not found" and the value keeps the null script), then the
  // named constants (the last first).
  void BackpatchBytecode();

  // An operand row waiting for the value of a named constant.
  static void PushUnresolvedExpression(const ZVString& name, GTM_Frame* frame, OperandRowIdentifier row);
  // Calls of the script name are built with the kind instead of opLParen.
  // Nothing of the game enters a name.
  static void SetFunctionToInline(const ZVString& name, OperationKind kind);
  // The kind entered for the name; opLParen when there is none.
  static OperationKind GetFunctionInlineOpcode(const ZVString& name);

  // The machine of the script, or null.
  GplTapeMachine* FindMachine(const ZVString& name) const;
  int32_t GetPoolSize() const { return mPoolSize; }
  int32_t GetPoolUse() const { return mPoolUse; }

  // While AI_DEBUG_OUTPUT is set: every machine's listing in name order,
  // each after a line of 46 asterisks.
  void Format() const;

  static RWTValOrderedVector<FunctionEntry> functionBackpatchList;
  static RWTValOrderedVector<ExpressionEntry> expressionBackpatchList;
  static std::map<ZVString, OperationKind, string_less_ci> itsInlinedScripts;

 private:
  GTM_Frame* mPool = nullptr;  // every machine's frames
  int32_t mPoolSize = 0;
  int32_t mPoolUse = 0;  // frames handed to machines
};

// Turns a prototype tape into the prototype of that name in the initial
// data table (added when missing): one attribute per opDeclare frame, in
// frame order, named by the frame's text, of its left operand's type, with
// an empty default text. An attribute already there keeps its first type.
void CreatePrototypes(const ZVString& name, GplTapeStore* tape);
