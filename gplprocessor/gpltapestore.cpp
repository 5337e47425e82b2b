/*
 * Holds a script in its stored form: a tape is a list of frames, and a frame is one operator node
 * with a result, a left and a right operand node. The SerUnserialize methods both read and write,
 * so the order and width of their Process calls are the stored format. Errors met while reading
 * are kept in the block, and the loops test it before going on. GTM_Frame later builds runnable
 * frames from these nodes.
 */
#include "gpltapestore.h"

#include "gplreaderror.h"
#include "memserialblock.h"
#include "zverror.h"

// ---- GTS_OperandNode ----------------------------------------------------------

GTS_OperandNode::GTS_OperandNode(ExpressionType type) : mType(type) {}

GTS_OperandNode::GTS_OperandNode(ExpressionType type, OperandRowIdentifier row, int32_t offset)
    : mType(type), mOffset(offset), mRow(row) {}

// With no row given, the result row is taken, the one row that a reference to another frame may
// name.
GTS_OperandNode::GTS_OperandNode(ExpressionType type, int32_t offset)
    : mType(type), mOffset(offset), mRow(ROW_RESULT) {}

GTS_OperandNode::GTS_OperandNode(ExpressionType type, zvFixedLP value) : mType(type), mFloat(value) {}

GTS_OperandNode::GTS_OperandNode(ExpressionType type, const ZVString& text) : mType(type), mText(text) {}

void GTS_OperandNode::SerUnserialize(MemSerialBlock& block) {
  // The enums and the fixed-point number travel as plain integers, through locals that are copied
  // back on reading alone.
  int32_t floatWord = mFloat.v;
  uint8_t type = static_cast<uint8_t>(mType);
  uint8_t row = static_cast<uint8_t>(mRow);
  block.Process_int(mOffset);
  block.Process_int(floatWord);
  block.Process_stl_string(mText);
  block.Process_uchar(type);
  block.Process_uchar(row);
  if (!GplReading(block)) return;
  mFloat = zvFixedLP::FromRaw(floatWord);
  mType = static_cast<ExpressionType>(type);
  mRow = static_cast<OperandRowIdentifier>(row);
  // The row is not tested here; BuildFromGTS_Frame tests it where the operand is a reference.
  if (type > kGplLastExpressionType)
    GplRefuseData(block, "operand type %d is out of range (0 to %d)", type, kGplLastExpressionType);
}

// ---- GTS_OperatorNode ---------------------------------------------------------

GTS_OperatorNode::GTS_OperatorNode(OperationKind op, int32_t intOperand) : mOp(op), mInt(intOperand) {}

GTS_OperatorNode::GTS_OperatorNode(OperationKind op, const ZVString& text, int32_t intOperand,
                                   const RWTValOrderedVector<int32_t>& argOffsets)
    : mOp(op), mInt(intOperand), mText(text), mArgOffsets(argOffsets) {}

GTS_OperatorNode::GTS_OperatorNode(OperationKind op, const RWTValOrderedVector<int32_t>& argOffsets)
    : mOp(op), mArgOffsets(argOffsets) {}

void GTS_OperatorNode::SerUnserialize(MemSerialBlock& block) {
  const bool reading = GplReading(block);
  int16_t line = static_cast<int16_t>(mLine);
  uint8_t op = static_cast<uint8_t>(mOp);
  block.Process_int(mInt);
  block.Process_stl_string(mText);
  block.Process_short(line);
  if (reading) {
    uint8_t count = 0;
    // The count is a single byte, so a stored call has at most 255 offsets.
    block.Process_uchar(count);
    mArgOffsets.clear();
    for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
      int16_t offset = 0;
      block.Process_short(offset);
      mArgOffsets.append(offset);
    }
  } else {
    // The count byte must describe the offsets that follow it.
    ZV_CHECK(mArgOffsets.entries() <= static_cast<size_t>(kMaxArgOffsets));
    uint8_t count = static_cast<uint8_t>(mArgOffsets.entries());
    block.Process_uchar(count);
    for (int32_t offset : mArgOffsets) {
      // Offsets are stored in 16 bits and read back with their sign, so values from -32768 to
      // 32767 return unchanged.
      int16_t low = static_cast<int16_t>(static_cast<uint16_t>(offset));
      block.Process_short(low);
    }
  }
  block.Process_uchar(op);
  if (!reading) return;
  mLine = line;
  mOp = static_cast<OperationKind>(op);
  // Refusing puts the fault on the block, which ends the frame loop of the tape being read.
  if (op > kGplLastOperationKind)
    GplRefuseData(block, "op %d is out of range (0 to %d)", op, kGplLastOperationKind);
}

// ---- GTS_Frame ----------------------------------------------------------------

GTS_Frame::GTS_Frame(const GTS_OperatorNode& op, const GTS_OperandNode& result, const GTS_OperandNode& left,
                     const GTS_OperandNode& right)
    : mResult(result), mLeft(left), mRight(right), mOp(op) {}

GTS_OperandNode& GTS_Frame::GetCell(OperandRowIdentifier row) {
  switch (row) {
    case ROW_LEFT: return mLeft;
    case ROW_RIGHT: return mRight;
    case ROW_RESULT: return mResult;
  }
  debugfail(__LINE__, __FILE__);
}

const GTS_OperandNode& GTS_Frame::GetCell(OperandRowIdentifier row) const {
  // The cast lets both overloads share one switch; the caller still gets a const reference.
  return const_cast<GTS_Frame*>(this)->GetCell(row);
}

// In the block the result comes first and the operator last, unlike in the constructor, which
// takes the operator first.
void GTS_Frame::SerUnserialize(MemSerialBlock& block) {
  mResult.SerUnserialize(block);
  mLeft.SerUnserialize(block);
  mRight.SerUnserialize(block);
  mOp.SerUnserialize(block);
}

// ---- GplTapeStore -------------------------------------------------------------

ZVString GplTapeStore::GetSourceFileName() const { return at(0).GetOpCell().GetStr(); }

// The text of frame 0 is the source file name and that of frame 1 the script name, so this needs a
// tape of two frames or more.
ZVString GplTapeStore::GetScriptName() const { return at(1).GetOpCell().GetStr(); }

void GplTapeStore::SerUnserialize(MemSerialBlock& block) {
  int32_t count = size();
  GplProcessCount(block, count, "frame");
  if (!GplReading(block)) {
    for (GTS_Frame& frame : *this) frame.SerUnserialize(block);
    return;
  }
  // Frames are read one by one until the block fails, so a count larger
  // than the block holds costs nothing.
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    // A frame that fails midway is still added. After an error the caller must therefore discard
    // the tape, as GplTapeStoreContainer does.
    GTS_Frame frame;
    frame.SerUnserialize(block);
    push_back(frame);
  }
}
