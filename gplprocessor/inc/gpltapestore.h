#pragma once
// Stored tapes: the compiled code of one script, or the attribute
// declarations of one agent prototype, as the compiled script file holds it
// (the file's tape section is read by GplTapeStoreContainer). A tape is a
// sequence of frames; a frame holds three operand cells (left, right,
// result) and one operator cell. The runnable tape machines are built from
// these once all files are read, and then the stored tapes are freed.
//
// Stored form of a frame (every value little-endian, no alignment):
//   result cell, left cell, right cell, operator cell
// Operand cell: int offset (also the integer value), int float (22.10 raw
//   word), text (UTF-8 and a zero byte), byte type (ExpressionType), byte
//   row (OperandRowIdentifier).
// Operator cell: int operand, text, short line, byte argument count n,
//   n shorts argument offsets, byte op (OperationKind).
//
// What a tape means, as its users rely on it:
// - frame 0's operator text is the source file name and its line the first
//   line; frame 1's text is the script name; the last frame's line is the
//   last line;
// - a function tape starts with opAdvance; a constant-expression tape has a
//   frame 1 text beginning with "#"; every other tape is a prototype tape,
//   whose opDeclare frames declare attributes (text = name, left cell type =
//   type);
// - a reference operand (type 10) with offset -1 names a cell (its row) of
//   the same frame, any other offset the result cell of an earlier frame;
// - a call frame (opLParen) lists its own index first, then the frames whose
//   results are its arguments;
// - the int operand is a frame index for opAdvance, opRewind, opIf,
//   opWhile, opContinue and opBreak, an argument number for opLocalize.
//
// Reading refuses codes out of range (type above 12, op above 42) and counts
// below 0 (the container also refuses tapes without frames): the block is
// marked failed (GetError) and the reader stops; nothing here stops the
// program for bad data.
//
// The classes are plain values owned by whoever holds them; one thread.

#include <cstdint>

#include "gploperationkind.h"
#include "gpltype_utils.h"
#include "rw/tvordvec.h"
#include "zvfixedlp.h"
#include "zvstring.h"

class MemSerialBlock;

// The cells of a frame: 0 left operand, 1 right operand, 2 result.
enum OperandRowIdentifier : int32_t {
  ROW_LEFT = 0,
  ROW_RIGHT = 1,
  ROW_RESULT = 2,
};

// One operand cell.
class GTS_OperandNode {
 public:
  GTS_OperandNode() = default;
  GTS_OperandNode(const GTS_OperandNode&) = default;
  explicit GTS_OperandNode(ExpressionType type);
  GTS_OperandNode(ExpressionType type, OperandRowIdentifier row, int32_t offset);
  GTS_OperandNode(ExpressionType type, int32_t offset);  // in the result row
  GTS_OperandNode(ExpressionType type, zvFixedLP value);  // in the left row
  GTS_OperandNode(ExpressionType type, const ZVString& text);  // in the left row
  virtual ~GTS_OperandNode() = default;
  GTS_OperandNode& operator=(const GTS_OperandNode&) = default;

  ExpressionType GetType() const { return mType; }
  void SetType(ExpressionType type) { mType = type; }
  int32_t GetOffset() const { return mOffset; }
  void SetOffset(int32_t offset) { mOffset = offset; }
  OperandRowIdentifier GetRow() const { return mRow; }
  void SetRow(OperandRowIdentifier row) { mRow = row; }
  int32_t GetInt() const { return mOffset; }  // the offset field
  zvFixedLP GetFloat() const { return mFloat; }
  void SetFloat(zvFixedLP value) { mFloat = value; }
  ZVString GetStr() const { return mText; }
  void SetStr(const ZVString& text) { mText = text; }

  void SerUnserialize(MemSerialBlock& block);

 private:
  ExpressionType mType = EXPR_NULL;
  int32_t mOffset = 0;  // a reference's frame (-1: this frame), or the integer
  zvFixedLP mFloat = zvFixedLP::FromRaw(0);
  ZVString mText;
  OperandRowIdentifier mRow = ROW_LEFT;  // a reference's cell
};

// The operator cell.
class GTS_OperatorNode {
 public:
  // The argument count is one byte.
  static constexpr int32_t kMaxArgOffsets = 255;

  GTS_OperatorNode() = default;
  GTS_OperatorNode(const GTS_OperatorNode&) = default;
  GTS_OperatorNode(OperationKind op, int32_t intOperand);
  GTS_OperatorNode(OperationKind op, const ZVString& text, int32_t intOperand,
                   const RWTValOrderedVector<int32_t>& argOffsets);
  GTS_OperatorNode(OperationKind op, const RWTValOrderedVector<int32_t>& argOffsets);
  GTS_OperatorNode& operator=(const GTS_OperatorNode&) = default;

  OperationKind GetOp() const { return mOp; }
  void SetOp(OperationKind op) { mOp = op; }
  int32_t GetInt() const { return mInt; }
  void SetInt(int32_t value) { mInt = value; }
  int32_t GetLine() const { return mLine; }
  void SetLine(int32_t line) { mLine = line; }
  ZVString GetStr() const { return mText; }
  void SetStr(const ZVString& text) { mText = text; }
  RWTValOrderedVector<int32_t>& GetArgOffsets() { return mArgOffsets; }
  const RWTValOrderedVector<int32_t>& GetArgOffsets() const { return mArgOffsets; }

  // Writing more than kMaxArgOffsets offsets is a fatal check (the count
  // byte would not match the offsets); the line and each offset are stored
  // as their low 16 bits.
  void SerUnserialize(MemSerialBlock& block);

 private:
  OperationKind mOp = opNop;
  int32_t mInt = 0;
  ZVString mText;
  RWTValOrderedVector<int32_t> mArgOffsets;
  int32_t mLine = -1;  // -1: no line
};

// One frame: three operand cells and the operator cell.
class GTS_Frame {
 public:
  GTS_Frame() = default;
  GTS_Frame(const GTS_Frame&) = default;
  GTS_Frame(const GTS_OperatorNode& op, const GTS_OperandNode& result, const GTS_OperandNode& left,
            const GTS_OperandNode& right);
  virtual ~GTS_Frame() = default;
  GTS_Frame& operator=(const GTS_Frame&) = default;

  // The row must be 0, 1 or 2 (a fatal check otherwise).
  GTS_OperandNode& GetCell(OperandRowIdentifier row);
  const GTS_OperandNode& GetCell(OperandRowIdentifier row) const;
  void SetCell(OperandRowIdentifier row, const GTS_OperandNode& cell) { GetCell(row) = cell; }
  GTS_OperatorNode& GetOpCell() { return mOp; }
  const GTS_OperatorNode& GetOpCell() const { return mOp; }
  void SetOpCell(const GTS_OperatorNode& op) { mOp = op; }

  // Result, left, right, operator.
  void SerUnserialize(MemSerialBlock& block);

 private:
  GTS_OperandNode mResult;
  GTS_OperandNode mLeft;
  GTS_OperandNode mRight;
  GTS_OperatorNode mOp;
};

// The frames of one tape; frame i is at index i.
class GplTapeStore : public RWTValOrderedVector<GTS_Frame> {
 public:
  GplTapeStore() = default;
  GplTapeStore(const GplTapeStore&) = default;
  virtual ~GplTapeStore() = default;
  GplTapeStore& operator=(const GplTapeStore&) = default;

  // Frame access outside the tape throws std::out_of_range (the container
  // kit's bounds error), as do these two on a tape with too few frames.
  ZVString GetSourceFileName() const;  // frame 0's operator text
  ZVString GetScriptName() const;      // frame 1's operator text

  void push_back(const GTS_Frame& frame) { append(frame); }
  void pop_back() { removeLast(); }
  GTS_Frame& back() { return last(); }
  int32_t size() const { return static_cast<int32_t>(entries()); }

  // Frame count, then the frames. Reading appends to this tape and refuses
  // a count below 0.
  void SerUnserialize(MemSerialBlock& block);
};
