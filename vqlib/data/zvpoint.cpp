/*
 * Streams two kinds of point as x and then y, not attempting y when x fails; the operators return
 * the stream, so errors are read from there.
 */
#include "zvpoint.h"

#include "bstream.h"

int32_t ZVPoint::Write(obstream& out) const {
  if (out.WriteLONG(x) == 0) out.WriteLONG(y);
  return out.GetError();
}

int32_t ZVPoint::Read(ibstream& in) {
  if (in.ReadLONG(&x) == 0) in.ReadLONG(&y);
  return in.GetError();
}

obstream& operator<<(obstream& out, const LongPoint& point) {
  if (out.WriteLONG(point.x) == 0) out.WriteLONG(point.y);
  return out;
}

ibstream& operator>>(ibstream& in, LongPoint& point) {
  if (in.ReadLONG(&point.x) == 0) in.ReadLONG(&point.y);
  return in;
}
