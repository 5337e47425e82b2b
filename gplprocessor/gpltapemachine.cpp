#include "gpltapemachine.h"

#include "gplvalueops.h"
#include "zverror.h"

GTM_Frame::GTM_Frame() : mResultCell(&mResult), mLeftCell(&mLeft), mRightCell(&mRight) {}

GTM_Frame::~GTM_Frame() {
  // These two kinds aim their result at a value that belongs elsewhere.
  GplType* result = (mKind != opReference && mKind != opApostrophe_s) ? mResult : nullptr;
  if (result || mLeft || mRight) {
    GplTypeCache& cache = GplValueCache();
    cache.DeleteGplType(result);
    cache.DeleteGplType(mLeft);
    cache.DeleteGplType(mRight);
  }
  // Call frames get their argument lists with the tape machine build, which
  // frees them too; no frame here has one.
  ZV_CHECK(mArguments == nullptr);
}

GplType** GTM_Frame::CellOf(OperandRowIdentifier row) const {
  switch (row) {
    case ROW_LEFT: return mLeftCell;
    case ROW_RIGHT: return mRightCell;
    case ROW_RESULT: return mResultCell;
  }
  debugfail(__LINE__, __FILE__);
}

void GTM_Frame::SetCellToValue(OperandRowIdentifier row, GplType* value) {
  switch (row) {
    case ROW_LEFT: mLeft = value; mLeftCell = &mLeft; return;
    case ROW_RIGHT: mRight = value; mRightCell = &mRight; return;
    case ROW_RESULT: mResult = value; mResultCell = &mResult; return;
  }
  debugfail(__LINE__, __FILE__);
}

void GTM_Frame::SetCellToReference(OperandRowIdentifier row, GplType** cell) {
  switch (row) {
    case ROW_LEFT: ZV_CHECK(mLeft == nullptr); mLeftCell = cell; return;
    case ROW_RIGHT: ZV_CHECK(mRight == nullptr); mRightCell = cell; return;
    case ROW_RESULT: ZV_CHECK(mResult == nullptr); mResultCell = cell; return;
  }
  debugfail(__LINE__, __FILE__);
}

GplType* GTM_Frame::GetCellValue(OperandRowIdentifier row) const { return *CellOf(row); }

GplType** GTM_Frame::GetCellReference(OperandRowIdentifier row) { return CellOf(row); }
