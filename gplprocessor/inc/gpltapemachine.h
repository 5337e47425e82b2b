#pragma once
// GTM_Frame: one instruction of runnable script code. It has an operation
// kind and three operand rows (left, right, result). A row either holds a
// value of its own (a value row: its cell points at the row's own value
// field) or designates a cell of this frame or of an earlier frame (a
// reference row: its own value is null), so data flows from instruction to
// instruction through shared cells. The left value's BinaryOp reads and
// writes through the cells (GetCellValue).
//
// Ownership: the frame owns the values of its value rows and gives them
// back to the value cache when destroyed, except the result of opReference
// and opApostrophe_s frames, which is a value that belongs elsewhere.
//
// The game's logic thread only.

#include <cstdint>

#include "gploperationkind.h"
#include "gpltapestore.h"

class GplType;
class GTMArgumentReference;

class GTM_Frame {
 public:
  GTM_Frame();
  ~GTM_Frame();
  // Copying comes with the tape machine build, which copies call lists too.
  GTM_Frame(const GTM_Frame&) = delete;
  GTM_Frame& operator=(const GTM_Frame&) = delete;

  // The row's own value becomes the value (one held before is not given
  // back) and its cell points at it. A row other than 0 to 2 is a fatal
  // internal check, as in the three below.
  void SetCellToValue(OperandRowIdentifier row, GplType* value);
  // The row designates the given cell; the row must hold no value of its
  // own (fatal internal check).
  void SetCellToReference(OperandRowIdentifier row, GplType** cell);
  // The value the row's cell holds (nullptr for an empty row).
  GplType* GetCellValue(OperandRowIdentifier row) const;
  GplType** GetCellReference(OperandRowIdentifier row);

  OperationKind GetOperationKind() const { return mKind; }
  void SetOperationKind(OperationKind kind) { mKind = kind; }
  int32_t GetIntegerOperand() const { return mIntegerOperand; }
  void SetIntegerOperand(int32_t value) { mIntegerOperand = value; }
  GTMArgumentReference* GetArgumentList() const { return mArguments; }

 private:
  GplType** CellOf(OperandRowIdentifier row) const;

  GplType* mResult = nullptr;
  GplType* mLeft = nullptr;
  GplType* mRight = nullptr;
  OperationKind mKind = opNop;
  GTMArgumentReference* mArguments = nullptr;  // call frames only
  int32_t mIntegerOperand = 0;  // jump target, argument number
  GplType** mResultCell;
  GplType** mLeftCell;
  GplType** mRightCell;
};
