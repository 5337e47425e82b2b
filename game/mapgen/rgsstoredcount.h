#pragma once
// The check every generator record makes of a count it reads: the count is
// not trusted, so one below 0 is a bad value (kGSRecordBadValue) and one
// whose entries, at `each` bytes at least, the rest of the stream cannot
// hold is an early end of the data (kBStreamErrEOF), when the stream can
// tell its size. Either sets the stream's error and logs why; the caller
// then reads no further. Readers still stop at the first stream error, so
// a stream that cannot tell its size ends the loop where its data end.

#include <cstdint>

class ibstream;

bool RGSCountFits(ibstream& in, int32_t count, int32_t each, const char* what);
