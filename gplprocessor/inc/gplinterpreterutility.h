#pragma once
// GplInterpreterUtility: the tape interpreter, static operations and
// process-wide state only.
//
// function is the native function of every compiled script function: its
// address is what marks a script as interpreted (GplScript::IsCppCoded). It
// runs the machine's frames from frame 0, following the jumps, until the
// position passes the last frame; the return value is then in cell 0 of the
// call's cells. Every frame it runs adds one to
// g_accumulatedFramesOfExecution, the scheduler's budget unit. A run that
// ends normally resets the declared locals (opDeclare frames between frame 3
// and the end-of-locals marker); one ended by a script error does not.
//
// Every activation of a script works on the one set of cells of its
// machine's frames: a script that calls itself overwrites its own locals.
//
// Guards (script errors, GplException, instead of a crash or a hang):
//   - calls nest at most kMaxCallDepth activations deep;
//   - an outermost run (one started while no run is under way) executes at
//     most GetRunFrameLimit() frames, nested runs included;
//   - an operand an operation reads whose cell holds no value, an argument
//     index at or past the call's cells, a jump target below 0, an opBreak
//     aimed at a frame that is no opForeach loop, an inline attribute call
//     without its cells, and a kind above 42 ("Unknown operation attempted
//     in interpreter", after the frame was counted).
// The depth and the run's frame count are restored when an error passes
// through. Nothing here catches a GplException: it leaves every activation
// and reaches whoever started the outermost run.
//
// Loops over lists: an opForeach frame keeps its place (GTM_ForeachPosition)
// as the next element and the one visited last, compared by address and
// issue number (GplType::IssueNumber) and never followed. When the list changed since the last step the loop continues at
// the next element where it now stands; when that element is gone, after
// the element visited last; when both are gone, at the same count; it ends
// when nothing is left. A list object other than the one the loop walked
// starts the loop over at its first element.
//
// Integer operators on two integers, conditions and integer copies are done
// here without virtual calls, exactly as the values do them; an opIf or
// opWhile that reads the answer of the comparison just before it runs with
// that comparison, still counted as a frame of its own. The frames of an
// activation are counted locally and reach g_accumulatedFramesOfExecution
// and the run's budget before a call, a value's BinaryOp or a host call
// runs (anything that may run frames of its own) and when the activation
// ends, however it ends.
//
// classCallingAgent is the agent whose threads GplAgent::RunScripts is
// running (null outside such a run); the built-ins find "the running
// agent" there.
//
// classLineNumber is the current script line, which errors raised without a
// line of their own record (GplException); nothing sets it while scripts
// run, so such errors carry line 0.
//
// The game's logic thread only.

#include <cstdint>

class GplAgent;
class GplTapeMachine;
class GplTapeStore;
class GplType;
class GTM_Frame;
class GTMArgumentReference;

// Frames executed since the scheduler last reset it (it is the scheduler's
// to reset; host calls put it back after their run). Wraps instead of
// overflowing.
extern int32_t g_accumulatedFramesOfExecution;

class GplInterpreterUtility {
 public:
  // Deepest nesting of script activations.
  static constexpr int32_t kMaxCallDepth = 200;
  // Frames an outermost run may execute unless set otherwise.
  static constexpr int32_t kDefaultRunFrameLimit = 10000000;

  static int32_t classLineNumber;  // 0 at start
  static GplAgent* classCallingAgent;  // null at start

  static void SetCallingAgent(GplAgent* agent) { classCallingAgent = agent; }
  static GplAgent* GetCallingAgent() { return classCallingAgent; }

  static int32_t GetCurrentLineNumber() { return classLineNumber; }
  static void SetCurrentLineNumber(int32_t line) { classLineNumber = line; }

  // How many frames an outermost run may execute (at least 1); takes
  // effect at the next outermost run.
  static void SetRunFrameLimit(int32_t frames);
  static int32_t GetRunFrameLimit();
  // Activations of function under way (0 outside any run).
  static int32_t GetCallDepth();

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
