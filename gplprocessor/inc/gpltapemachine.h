#pragma once
// Runnable script code. A GplTapeMachine is the code of one script: a
// fixed run of GTM_Frame instructions inside its container's frame pool.
//
// GTM_Frame: one instruction. It has an operation kind and three operand
// rows (left, right, result). A row either holds a value of its own (a
// value row: its cell points at the row's own value field) or designates a
// cell of this frame or of an earlier frame (a reference row: its own value
// is null), so data flows from instruction to instruction through shared
// cells. The left value's BinaryOp reads and writes through the cells
// (GetCellValue). A call frame also has its argument cells: its own result
// cell first (the return cell), then the result cells of the frames that
// hold the arguments.
//
// Building (BuildFromGTS) turns a stored tape into frames, one by one, so a
// frame can refer only to frames built before it. Faults of the stored
// tape (a reference to this frame or a later one, to a row other than
// another frame's result, a call without its own frame as first argument
// offset, an offset beyond the frames built, a jump target or argument
// index below 0, an inline attribute kind, a code out of range) end the
// build of that tape with an error; they never stop the program.
//
// Ownership: a frame owns the values of its value rows and its argument
// list and gives them back (to the value cache) when destroyed, except the
// result of opReference and opApostrophe_s frames, which is a value that
// belongs elsewhere. The frames belong to the container's pool, not to the
// machine. The game's logic thread only.

#include <cstdint>

#include "gploperationkind.h"
#include "gpltapestore.h"
#include "gpltype.h"
#include "zvstring.h"

class GplTapeMachine;
class GTMArgumentReference;

// What ended the build of a tape: the frame and why.
struct GplBuildFault {
  int32_t frame = -1;
  const char* reason = "";
};

// Where the loop of an opForeach frame stands: the list it walks, how many
// of its elements come before the next one to visit, that next element (none
// at the end of the list) and the element visited last, each with the issue
// number it had (GplType::IssueNumber). Not a list iterator: the loop's
// body, or anything else while the loop is left waiting, may erase any
// element, clear the list or put another list in its place, which would
// leave an iterator dangling. The addresses are compared, never followed,
// and an address given back to the cache and handed out again carries
// another issue number; the interpreter finds its place again from them
// (see GplInterpreterUtility).
struct GTM_ForeachPosition {
  const GplValueList* list = nullptr;    // null: no loop under way
  uint32_t listIssue = 0;                // of the list value holding it
  int32_t next = 0;                      // elements before the next one
  const GplType* nextElement = nullptr;  // null: at the end of the list
  uint32_t nextIssue = 0;
  const GplType* visited = nullptr;      // the element visited last
  uint32_t visitedIssue = 0;
  uint32_t run = 0;                      // the run of its script that set it
  bool broken = false;                   // left by opBreak: kept at the end
};

class GTM_Frame {
 public:
  // The debug text of a frame holds at most this many characters.
  static constexpr int32_t kMaxFormatLength = 4999;

  GTM_Frame();
  // A copy takes fresh copies of the other frame's values; a cell that
  // designates one of the other frame's own value fields designates the
  // copy's field, any other cell the same target; the argument list is
  // copied with the same cells. The loop position is not copied.
  GTM_Frame(const GTM_Frame& other);
  // Gives back what this frame owns, then copies as above.
  GTM_Frame& operator=(const GTM_Frame& other);
  ~GTM_Frame();

  // The row's own value becomes the value (one held before is not given
  // back) and its cell points at it. A row other than 0 to 2 is a fatal
  // internal check, as in the three below.
  void SetCellToValue(OperandRowIdentifier row, GplType* value);
  // The row designates the given cell; the row must hold no value of its
  // own (fatal internal check).
  void SetCellToReference(OperandRowIdentifier row, GplType** cell);
  // The value the row's cell holds (nullptr for an empty row). Inline: the
  // interpreter reads operands through it for every frame.
  GplType* GetCellValue(OperandRowIdentifier row) const {
    switch (row) {
      case ROW_LEFT: return *mLeftCell;
      case ROW_RIGHT: return *mRightCell;
      case ROW_RESULT: return *mResultCell;
    }
    return *CellOf(row);  // a fatal internal check
  }
  GplType** GetCellReference(OperandRowIdentifier row);

  OperationKind GetOperationKind() const { return mKind; }
  void SetOperationKind(OperationKind kind) { mKind = kind; }
  int32_t GetIntegerOperand() const { return mIntegerOperand; }
  void SetIntegerOperand(int32_t value) { mIntegerOperand = value; }
  GTMArgumentReference* GetArgumentList() const { return mArguments; }
  GTM_ForeachPosition& AccessForeachPosition() { return mForeach; }

  // Builds this (new) frame from stored frame index of the tape, as frame
  // index of the machine, which holds it as its last frame. 0 when built;
  // otherwise 1 with the fault, and the frame is left partly built (the
  // machine resets it).
  int BuildFromGTS_Frame(GplTapeMachine& machine, GplTapeStore& tape, int32_t index, GplBuildFault* fault = nullptr);
  // Gives back what the frame owns and makes it as new.
  void Reset();

  // The empty text for opNop; otherwise "op: <source text>, lhs: <left>,
  // rhs: <right>, result: <result>" with the values' texts (empty for an
  // empty cell), cut to kMaxFormatLength characters.
  ZVString Format() const;

 private:
  GplType** CellOf(OperandRowIdentifier row) const;
  // The row's own value field (null for a row outside 0 to 2).
  GplType* OwnValue(OperandRowIdentifier row) const;
  void CopyFrom(const GTM_Frame& other);
  void Release();

  GplType* mResult = nullptr;
  GplType* mLeft = nullptr;
  GplType* mRight = nullptr;
  OperationKind mKind = opNop;
  GTMArgumentReference* mArguments = nullptr;  // call frames only
  int32_t mIntegerOperand = 0;  // jump target, argument number
  GplType** mResultCell;
  GplType** mLeftCell;
  GplType** mRightCell;
  GTM_ForeachPosition mForeach;  // opForeach frames only
};

class GplTapeMachine {
 public:
  // A machine over capacity frames from frames on (not owned), none built.
  GplTapeMachine(GTM_Frame* frames, int32_t capacity);
  virtual ~GplTapeMachine() = default;
  GplTapeMachine(const GplTapeMachine&) = delete;
  GplTapeMachine& operator=(const GplTapeMachine&) = delete;

  int32_t size() const { return mCount; }
  int32_t capacity() const { return mCapacity; }
  // Frame i; a fatal internal check unless 0 <= i < size().
  GTM_Frame* at(int32_t i) const;
  // Assigns the frame into the next slot; a fatal internal check when the
  // machine is full.
  void push_back(const GTM_Frame& frame);
  // Forgets the last frame (a fatal internal check when there is none).
  void pop_back();
  GTM_Frame* begin() const { return mFrames; }
  // The last frame and the place after it; fatal internal checks unless
  // 1 <= size() <= capacity().
  GTM_Frame* back() const;
  GTM_Frame* end() const;

  // Builds a frame for every stored frame, in order. 0 when built; 1 when
  // the tape has a fault (then every frame is reset, the machine is empty
  // again and the fault says where and why).
  int BuildFromGTS(GplTapeStore& tape, GplBuildFault* fault = nullptr);
  // While AI_DEBUG_OUTPUT is set: one line "%4d. %s\n" per frame.
  void Format() const;

 private:
  GTM_Frame* mFrames;  // the container's
  int32_t mCapacity;
  int32_t mCount = 0;
};
