/*
 * Checks a stored count against the bytes left before a reader relies on it.
 */
#include "rgsstoredcount.h"

#include "blkheader.h"
#include "bstream.h"
#include "gs_recorderrors.h"
#include "zverror.h"

bool RGSCountFits(ibstream& in, int32_t count, int32_t each, const char* what) {
  if (count < 0) {
    WriteErrLog("%s: count %d\r\n", what, count);
    in.SetError(kGSRecordBadValue);
    return false;
  }
  const int32_t left = BLBytesLeft(in);
  // Multiplied in 64 bits so a huge count cannot overflow: 10 entries of 17 bytes need 170, so 169
  // left fails.
  if (left >= 0 && int64_t{count} * each > left) {
    WriteErrLog("%s: %d records do not fit the %d bytes left\r\n", what, count, left);
    in.SetError(kBStreamErrEOF);
    return false;
  }
  return true;
}
