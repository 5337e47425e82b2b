#pragma once
// GplInterpreterUtility: the tape interpreter, static operations and
// process-wide state only.
//
// function is the native function of every compiled script function: its
// address is what marks a script as interpreted (GplScript::IsCppCoded).
// expression evaluates a named constant's machine. classLineNumber is the
// current script line, which errors raised without a line of their own
// record (GplException); nothing sets it while scripts run, so such errors
// carry line 0.
//
// The game's logic thread only.

#include <cstdint>

class GplTapeMachine;
class GplTapeStore;
class GplType;
class GTM_Frame;
class GTMArgumentReference;

class GplInterpreterUtility {
 public:
  static int32_t classLineNumber;  // 0 at start

  static int32_t GetCurrentLineNumber() { return classLineNumber; }
  static void SetCurrentLineNumber(int32_t line) { classLineNumber = line; }

  // Runs a compiled script function on the call's cells.
  static void function(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);

  // Evaluates a named constant: every frame from 1 on that is not opNop
  // runs as an operator frame, in order, without jumps and uncounted
  // (frame 0 never runs). The destination's old value is given back; then
  // it receives a fresh copy of the result of the last frame run (frame 0
  // when none ran), or stays empty when that frame has no result. Script
  // errors pass through.
  static void expression(GplType** destination, GplTapeMachine* machine, GplTapeStore* tape);

  // One operator frame: when its result cell holds no value, a fresh value
  // of the type the typing table gives becomes its own result; then the
  // left value's BinaryOp. A frame without a left value raises a script
  // error ("Missing left operand") before anything changes.
  static void RunOperatorFrame(GTM_Frame& frame);
};
