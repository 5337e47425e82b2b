#include "gplinterpreterutility.h"

#include "gplexpressiontypedecoder.h"
#include "gpltapemachine.h"
#include "gplvalueops.h"
#include "zverror.h"

int32_t GplInterpreterUtility::classLineNumber = 0;

void GplInterpreterUtility::function(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {
  // The run of a script function comes with the interpreter's control
  // kinds; until then a call of a compiled script runs nothing.
}

void GplInterpreterUtility::RunOperatorFrame(GTM_Frame& frame) {
  const OperationKind kind = frame.GetOperationKind();
  GplType* left = frame.GetCellValue(ROW_LEFT);
  if (left == nullptr) throw GplException(-1, ZVString(), "Missing left operand");
  if (frame.GetCellValue(ROW_RESULT) == nullptr) {
    const GplType* right = frame.GetCellValue(ROW_RIGHT);
    const ExpressionType type =
        ExpressionTypeDecoder::GetResultType(kind, left->isType(), right ? right->isType() : EXPR_NONE);
    if (type != EXPR_NONE) {
      // The table gives kinds 1 to 8 only.
      ZV_CHECK(type >= EXPR_INTEGER && type <= EXPR_FUNCTION);
      frame.SetCellToValue(ROW_RESULT, GplValueCache().NewGplType(type));
    }
  }
  left->BinaryOp(frame, kind);
}

void GplInterpreterUtility::expression(GplType** destination, GplTapeMachine* machine, GplTapeStore*) {
  GplTypeCache& cache = GplValueCache();
  GTM_Frame* last = nullptr;
  if (machine && machine->size() > 0) {
    last = machine->at(0);
    for (int32_t i = 1; i < machine->size(); ++i) {
      GTM_Frame* frame = machine->at(i);
      if (frame->GetOperationKind() == opNop) continue;
      RunOperatorFrame(*frame);
      last = frame;
    }
  }
  cache.DeleteGplType(*destination);
  *destination = nullptr;
  const GplType* result = last ? last->GetCellValue(ROW_RESULT) : nullptr;
  if (result == nullptr) return;
  GplType* copy = cache.NewGplType(result->isA());
  if (copy == nullptr) return;  // no kind of value has another identifier
  try {
    *copy = *result;
  } catch (...) {
    cache.DeleteGplType(copy);
    throw;
  }
  *destination = copy;
}
