/*
 * Turns stored tapes into frames that can be run. A frame has three rows (left, right, result),
 * each with a value slot of its own and a cell pointer that aims at that slot or at one elsewhere,
 * such as an earlier frame's result; this is how one operation's result reaches another.
 * GplTapeMachine::BuildFromGTS adds frames one at a time in storage it was given, and each fills
 * itself from its stored counterpart. Cell pointers are raw addresses, so built frames must not
 * move. Constants not yet known are queued in GplTapeMachineContainer.
 */
#include "gpltapemachine.h"

#include "gplai.h"
#include "gplfunction_type.h"
#include "gplparameters.h"
#include "gpltapemachinecontainer.h"
#include "gplvalueops.h"
#include "zverror.h"

namespace {

// The kinds whose integer operand is a frame index.
bool IsJumpKind(OperationKind kind) {
  switch (kind) {
    case opAdvance:
    case opRewind:
    case opIf:
    case opWhile:
    case opContinue:
    case opBreak:
      return true;
    default:
      return false;
  }
}

bool IsRow(int32_t row) { return row >= ROW_LEFT && row <= ROW_RESULT; }

// A fresh value of the same kind holding the value, or null for null.
GplType* CopyValue(const GplType* value) {
  if (value == nullptr) return nullptr;
  GplTypeCache& cache = GplValueCache();
  GplType* copy = cache.NewGplType(value->isA());
  if (copy == nullptr) return nullptr;  // no kind of value has another identifier
  try {
    *copy = *value;  // same kind: nothing to refuse
  } catch (...) {
    // The assignment can throw, and at this point nothing else owns the copy.
    cache.DeleteGplType(copy);
    throw;
  }
  return copy;
}

void AppendValueText(ZVString& text, const char* label, const GplType* value) {
  text.append(label);
  if (value) text.append(value->FormattedValue());
}

}  // namespace

// ---- GTM_Frame ----------------------------------------------------------------

GTM_Frame::GTM_Frame() : mResultCell(&mResult), mLeftCell(&mLeft), mRightCell(&mRight) {}

// The delegated constructor has finished before CopyFrom starts, so if CopyFrom throws, the
// destructor still runs and deletes the values copied so far.
GTM_Frame::GTM_Frame(const GTM_Frame& other) : GTM_Frame() { CopyFrom(other); }

GTM_Frame& GTM_Frame::operator=(const GTM_Frame& other) {
  // Without this test, self-assignment would delete the values before copying them.
  if (this != &other) {
    Reset();
    CopyFrom(other);
  }
  return *this;
}

GTM_Frame::~GTM_Frame() { Release(); }

void GTM_Frame::CopyFrom(const GTM_Frame& other) {
  mResult = CopyValue(other.mResult);
  mLeft = CopyValue(other.mLeft);
  mRight = CopyValue(other.mRight);
  mKind = other.mKind;
  mIntegerOperand = other.mIntegerOperand;
  // A cell aimed at one of the other frame's own slots must aim at the matching slot here, or the
  // copy would use values that the other frame deletes. A cell aimed at a third frame is shared as
  // it is.
  auto retarget = [&](GplType** cell) {
    if (cell == &other.mResult) return &mResult;
    if (cell == &other.mLeft) return &mLeft;
    if (cell == &other.mRight) return &mRight;
    return cell;
  };
  mResultCell = retarget(other.mResultCell);
  mLeftCell = retarget(other.mLeftCell);
  mRightCell = retarget(other.mRightCell);
  if (other.mArguments) mArguments = new GTMArgumentReference(*other.mArguments);
}

void GTM_Frame::Release() {
  // These two kinds aim their result at a value that belongs elsewhere.
  GplType* result = (mKind != opReference && mKind != opApostrophe_s) ? mResult : nullptr;
  // A frame without values of its own does not ask for the cache at all. Otherwise DeleteGplType
  // is also called for the empty rows, with null.
  if (result || mLeft || mRight) {
    GplTypeCache& cache = GplValueCache();
    cache.DeleteGplType(result);
    cache.DeleteGplType(mLeft);
    cache.DeleteGplType(mRight);
  }
  delete mArguments;
}

void GTM_Frame::Reset() {
  Release();
  // Release leaves the pointers as they were, so each must be set again before the frame is used
  // or destroyed.
  mResult = mLeft = mRight = nullptr;
  mKind = opNop;
  mArguments = nullptr;
  mIntegerOperand = 0;
  mResultCell = &mResult;
  mLeftCell = &mLeft;
  mRightCell = &mRight;
  mForeach = GTM_ForeachPosition();
}

// Gives the place the row really uses, which may lie in another frame. OwnValue looks at this
// frame's slot and ignores any redirection.
GplType** GTM_Frame::CellOf(OperandRowIdentifier row) const {
  switch (row) {
    case ROW_LEFT: return mLeftCell;
    case ROW_RIGHT: return mRightCell;
    case ROW_RESULT: return mResultCell;
  }
  debugfail(__LINE__, __FILE__);
}

GplType* GTM_Frame::OwnValue(OperandRowIdentifier row) const {
  switch (row) {
    case ROW_LEFT: return mLeft;
    case ROW_RIGHT: return mRight;
    case ROW_RESULT: return mResult;
  }
  return nullptr;
}

// Takes over the value and cancels a reference in that row. A value already in the slot is not
// deleted, so the slot must be empty.
void GTM_Frame::SetCellToValue(OperandRowIdentifier row, GplType* value) {
  switch (row) {
    case ROW_LEFT: mLeft = value; mLeftCell = &mLeft; return;
    case ROW_RIGHT: mRight = value; mRightCell = &mRight; return;
    case ROW_RESULT: mResult = value; mResultCell = &mResult; return;
  }
  debugfail(__LINE__, __FILE__);
}

// The row may not own a value, because its cell would no longer lead to it.
void GTM_Frame::SetCellToReference(OperandRowIdentifier row, GplType** cell) {
  switch (row) {
    case ROW_LEFT: ZV_CHECK(mLeft == nullptr); mLeftCell = cell; return;
    case ROW_RIGHT: ZV_CHECK(mRight == nullptr); mRightCell = cell; return;
    case ROW_RESULT: ZV_CHECK(mResult == nullptr); mResultCell = cell; return;
  }
  debugfail(__LINE__, __FILE__);
}

GplType** GTM_Frame::GetCellReference(OperandRowIdentifier row) { return CellOf(row); }

// Returns 0 when the frame is built and 1 when it is refused, with the index and reason in fault
// if one is given. A refused frame may be half filled; BuildFromGTS resets it.
int GTM_Frame::BuildFromGTS_Frame(GplTapeMachine& machine, GplTapeStore& tape, int32_t index, GplBuildFault* fault) {
  ZV_CHECK(index >= 0 && index < tape.size());
  auto refuse = [&](const char* reason) {
    if (fault) {
      fault->frame = index;
      fault->reason = reason;
    }
    return 1;
  };
  const GTS_Frame& stored = tape.at(static_cast<size_t>(index));
  const GTS_OperatorNode& op = stored.GetOpCell();
  const OperationKind kind = op.GetOp();
  if (kind < 0 || kind > kGplLastOperationKind) return refuse("operation kind out of range");
  // The inline kinds come only from the inline table, never from a file.
  if (kind >= opInlineAttributeRead) return refuse("an inline attribute kind");
  if (IsJumpKind(kind) && op.GetInt() < 0) return refuse("a jump target below 0");
  if (kind == opLocalize && op.GetInt() < 0) return refuse("an argument index below 0");
  mKind = kind;
  mIntegerOperand = op.GetInt();

  // The order counts for references within the frame, which take the target's cell as it stands at
  // that moment: the result row can follow a redirection of the left row, but not the other way
  // round.
  for (const OperandRowIdentifier row : {ROW_LEFT, ROW_RIGHT, ROW_RESULT}) {
    const GTS_OperandNode& node = stored.GetCell(row);
    const ExpressionType type = node.GetType();
    switch (type) {
      case EXPR_REFERENCE: {
        const int32_t offset = node.GetOffset();
        const int32_t targetRow = node.GetRow();
        GplType** target = nullptr;
        // Offset -1 means a row of this same frame; other offsets are frame indexes.
        if (offset == -1) {
          if (!IsRow(targetRow)) return refuse("a reference to a row outside 0 to 2");
          target = GetCellReference(static_cast<OperandRowIdentifier>(targetRow));
        } else {
          if (offset < 0) return refuse("a reference to a frame below 0");
          // For frame 5, offsets 0 to 4 pass: those frames are already built, so their cells are
          // set.
          if (offset >= index || offset >= machine.size()) return refuse("a reference to this frame or a later one");
          if (targetRow != ROW_RESULT) return refuse("a reference to a row other than a frame's result");
          // This follows the target's own redirection. If frame 5 refers to frame 3, whose result
          // refers to frame 1, the cell found is the slot in frame 1.
          target = machine.at(offset)->GetCellReference(ROW_RESULT);
        }
        // Refusing here reports bad data for this tape, where SetCellToReference would fail its
        // check.
        if (OwnValue(row) != nullptr) return refuse("a reference row that holds a value");
        SetCellToReference(row, target);
        break;
      }
      case EXPR_UNRESOLVED:
        // The row stays empty until BackpatchBytecode fills it through this frame's address. Cells
        // aimed at the slot see the value then, since they point at the slot and not at the value.
        GplTapeMachineContainer::PushUnresolvedExpression(node.GetStr(), this, row);
        break;
      case EXPR_UNDEFINED:
      case EXPR_NONE:
        break;
      default: {
        if (type < EXPR_NULL || type > EXPR_NONE) return refuse("operand type out of range");
        GplType* value = GplValueCache().NewGplType(type);
        if (value) {
          switch (type) {
            case EXPR_INTEGER: value->asINT() = node.GetInt(); break;
            case EXPR_FLOAT: value->asFLOAT() = node.GetFloat(); break;
            case EXPR_STRING: value->asSTRING() = node.GetStr(); break;
            case EXPR_BOOLEAN: value->asBOOL() = node.GetInt() != 0; break;
            case EXPR_FUNCTION: value->asGplFunction().SetScriptName(node.GetStr()); break;
            default: break;  // null, list, agent and coordinate values stay as new
          }
        }
        SetCellToValue(row, value);
        break;
      }
    }
  }

  if (kind == opLParen) {
    // A script listed as inline gets its own operation kind in place of opLParen; its arguments
    // are still collected below.
    if (GetCellValue(ROW_LEFT) != nullptr)
      mKind = GplTapeMachineContainer::GetFunctionInlineOpcode(stored.GetCell(ROW_LEFT).GetStr());
    const RWTValOrderedVector<int32_t>& offsets = op.GetArgOffsets();
    if (offsets.isEmpty()) return refuse("a call without argument offsets");
    // The offsets name the call's own frame first, then the arguments. A call in frame 7 with
    // arguments from frames 4 and 6 has 7, 4, 6; the machine already counts 8 frames by then, so 7
    // is in range.
    if (offsets.first() != index) return refuse("a call whose first argument offset is not its own frame");
    for (const int32_t offset : offsets) {
      if (offset < 0 || offset >= machine.size()) return refuse("a call argument offset beyond the frames built");
    }
    mArguments = new GTMArgumentReference;
    // The call's own result cell first: it receives the return value.
    for (const int32_t offset : offsets) mArguments->append(machine.at(offset)->GetCellReference(ROW_RESULT));
  }
  return 0;
}

ZVString GTM_Frame::Format() const {
  if (mKind == opNop) return ZVString();
  ZVString text("op: ");
  text.append(FormatOperationKind(mKind, 1));
  AppendValueText(text, ", lhs: ", GetCellValue(ROW_LEFT));
  AppendValueText(text, ", rhs: ", GetCellValue(ROW_RIGHT));
  AppendValueText(text, ", result: ", GetCellValue(ROW_RESULT));
  if (text.length() > kMaxFormatLength) text.resize(kMaxFormatLength);
  return text;
}

// ---- GplTapeMachine -----------------------------------------------------------

GplTapeMachine::GplTapeMachine(GTM_Frame* frames, int32_t capacity) : mFrames(frames), mCapacity(capacity) {}

GTM_Frame* GplTapeMachine::at(int32_t i) const {
  ZV_CHECK(i >= 0 && i < mCount);
  return mFrames + i;
}

void GplTapeMachine::push_back(const GTM_Frame& frame) {
  ZV_CHECK(mCount < mCapacity);
  // The frame object already exists in the storage, and the assignment resets what it held before.
  mFrames[mCount] = frame;
  ++mCount;
}

// Lowers the count alone; the frame keeps its values until its slot is assigned, reset or
// destroyed.
void GplTapeMachine::pop_back() {
  ZV_CHECK(mCount > 0);
  --mCount;
}

GTM_Frame* GplTapeMachine::back() const {
  ZV_CHECK(mCount >= 1 && mCount <= mCapacity);
  return mFrames + mCount - 1;
}

// One past the last frame. In storage shared by several machines, that place may belong to the
// next one.
GTM_Frame* GplTapeMachine::end() const {
  ZV_CHECK(mCount >= 1 && mCount <= mCapacity);
  return mFrames + mCount;
}

int GplTapeMachine::BuildFromGTS(GplTapeStore& tape, GplBuildFault* fault) {
  ZV_CHECK(mCount == 0);  // frame i is built as frame i
  const GTM_Frame fresh;
  for (int32_t i = 0; i < tape.size(); ++i) {
    // Added before it is built, because a call refers to its own frame and offsets are checked
    // against the count.
    push_back(fresh);
    if (mFrames[i].BuildFromGTS_Frame(*this, tape, i, fault) != 0) {
      // Frees the values and leaves the frames empty, as the container hands the same storage to
      // the next tape.
      for (int32_t k = 0; k < mCount; ++k) mFrames[k].Reset();
      mCount = 0;
      return 1;
    }
  }
  return 0;
}

void GplTapeMachine::Format() const {
  if (!GplAI::GetState(GplAI::AI_DEBUG_OUTPUT)) return;
  for (int32_t k = 0; k < mCount; ++k) GplAI::Output("%4d. %s\n", k, GplUtf8(mFrames[k].Format()).c_str());
}
