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
// starts the loop over at its first element. A run that ends normally lets
// go of the places of the loops it left by a return (the next run starts
// them over); a loop left by opBreak or by an error keeps its place.
//
// Integer operators (on two integers, and ++, -- and negation), conditions
// and integer copies are done here without virtual calls, exactly as the
// values do them, errors included; an opIf or opWhile that reads the
// answer of the comparison just before it runs with that comparison, still
// counted as a frame of its own. The frames of an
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
// Debugger and profiler data: breakpoints by script (without case) and
// line, a call stack of function values, a state word, profile times by
// script and line, and the declared variables of a script. Nothing in the
// runtime reads or tests any of it: the interpreter pushes nothing, checks
// no breakpoint and never looks at the state word (the Breakpoint built-in
// sets IS_BREAK_REQUESTED, and nothing reads it), and the profile entry
// points record nothing, so every profile time stays 0 unless a caller
// fills the maps itself.
//
// The game's logic thread only.

#include <cstdint>
#include <map>

#include "rw/tvordvec.h"
#include "zvstring.h"

class GplAgent;
class GplFunction;
class GplTapeMachine;
class GplTapeStore;
class GplType;
class GTM_Frame;
class GTMArgumentReference;
namespace ZvXml {
class Element;
}

// Frames executed since the scheduler last reset it (it is the scheduler's
// to reset; host calls put it back after their run). Wraps instead of
// overflowing.
extern int32_t g_accumulatedFramesOfExecution;

class GplInterpreterUtility {
 public:
  // Bits of classState.
  enum InterpreterState : uint32_t {
    IS_BREAK_REQUESTED = 0x2,   // set by the Breakpoint built-in
    IS_BREAKPOINTS_SET = 0x10,  // while at least one breakpoint exists
  };

  struct BreakPoint {
    ZVString script;
    int32_t line = 0;
    // Carried with the breakpoint; nothing here reads them.
    int32_t value1 = 0;
    int32_t value2 = 0;
  };
  using LineBreakPoints = RWTValMap<int32_t, BreakPoint>;
  using LineCounts = std::map<int32_t, uint32_t>;

  // Deepest nesting of script activations.
  static constexpr int32_t kMaxCallDepth = 200;
  // Frames an outermost run may execute unless set otherwise.
  static constexpr int32_t kDefaultRunFrameLimit = 10000000;

  static int32_t classLineNumber;  // 0 at start
  static GplAgent* classCallingAgent;  // null at start

  static void SetCallingAgent(GplAgent* agent) { classCallingAgent = agent; }
  static GplAgent* GetCallingAgent() { return classCallingAgent; }

  // ---- debugger and profiler data (see the top of the file)
  static InterpreterState classState;  // 0 at start
  static std::map<ZVString, LineBreakPoints, string_less_ci> itsBreakpoints;  // scripts with one or more
  static RWTValOrderedVector<GplFunction*> classCallStack;  // room for 50 from start
  static int32_t classCallSiteStackSize;
  static std::map<ZVString, LineCounts, string_less_ci> lineEvalTime;
  static std::map<ZVString, LineCounts, string_less_ci> lineHitCount;
  static std::map<ZVString, uint32_t, string_less_ci> hierTime_script;
  static std::map<ZVString, uint32_t, string_less_ci> selfTime_script;
  static uint32_t totalHitCount;
  static uint32_t totalProfileTime;  // the sum of selfTime_script, kept by whoever fills it

  // Stores a copy under its script and line (replacing one there) and sets
  // IS_BREAKPOINTS_SET.
  static void SetBreakPoint(const BreakPoint& breakpoint);
  // Copies the breakpoint of the script and line; false when there is none.
  static bool GetBreakPoint(const ZVString& script, int32_t line, BreakPoint& breakpoint);
  // The index-th breakpoint in order of script (without case), then line;
  // false when there are not that many.
  static bool GetBreakPoint(int32_t index, BreakPoint& breakpoint);
  // A script left without breakpoints loses its entry; when none is left,
  // IS_BREAKPOINTS_SET is cleared.
  static void RemoveBreakPoint(const ZVString& script, int32_t line);
  static bool ScriptHasBreakPoints(const ZVString& script);

  // True when classState has a bit of the mask.
  static bool GetState(const InterpreterState& mask) { return (classState & mask) != 0; }
  static void SetState(const InterpreterState& mask, bool on);

  static void CallStackPush(GplFunction* function) { classCallStack.append(function); }
  // Removes the last entry when there is one; the size before.
  static int32_t CallStackPop();
  // The last entry; null when the stack is empty.
  static GplFunction* CallStackTop();
  static bool CallStackContains(GplFunction* function) { return classCallStack.contains(function); }
  static int32_t CallStackSize() { return static_cast<int32_t>(classCallStack.entries()); }
  static GplFunction** CallStackBegin() { return classCallStack.data(); }
  static GplFunction** CallStackEnd() { return classCallStack.data() + classCallStack.entries(); }

  static void SetCallSiteStackSize(int32_t size) { classCallSiteStackSize = size; }
  static int32_t GetCallSiteStackSize() { return classCallSiteStackSize; }

  // Record nothing.
  static void AddLineProfileTime(const ZVString& script, int32_t line, uint32_t time);
  static void AddScriptProfileTime(const ZVString& script, uint32_t time);
  // The script's entry; a script without one gets an entry of 0.
  static uint32_t GetScriptProfileTime_hier(const ZVString& script);
  static uint32_t GetScriptProfileTime_self(const ZVString& script);
  // The sum of selfTime_script; that it equals totalProfileTime is a fatal
  // internal check.
  static uint32_t GetTotalProfileTime();
  // Empties the profile maps, zeroes the totals and deletes the
  // "ProfilingData" child of the host's game-data tree root, when there is
  // a tree (GplHost::GetGameDataTreeRoot) and it has one.
  static void ClearProfileTimes();
  // The n-th variable (from 0) the script declares: the frames of kinds
  // opLocalize, opReference and opDeclare from frame 0 on, up to the first
  // operator frame. Fills the name with the stored frame's text and returns
  // the value in the frame's result cell. Null when the script has no
  // machine or no stored tape (the tapes are freed once the runtime code is
  // built) or fewer declarations.
  static GplType* GetFunctionVariable(const ZVString& script, int32_t index, ZVString& name);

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

// The element's child of that name with index 0, made when missing unless
// the tree is locked (ZvXml::Element::operator()). A wide name is a fatal
// internal check.
ZvXml::Element* AddToCriticalChain(ZvXml::Element& element, const ZVString& name);
