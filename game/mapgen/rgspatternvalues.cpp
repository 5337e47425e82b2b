/*
 * Streams a distribution range and a clump range as four LONGs, each low before high. Writing has
 * one layout, while reading follows the static versionID, which must therefore match the data
 * before a read starts.
 */
#include "rgspatternvalues.h"

#include "bstream.h"
#include "zvfourcc.h"

obstream& operator<<(obstream& out, const RGSRange& range) {
  out.WriteLONG(range.mLow);
  out.WriteLONG(range.mHigh);
  return out;
}

ibstream& operator>>(ibstream& in, RGSRange& range) {
  in.ReadLONG(&range.mLow);
  in.ReadLONG(&range.mHigh);
  return in;
}

const uint32_t RGSPatternValues::kStartVersionID = ZVMakeID("RGC3");
uint32_t RGSPatternValues::versionID = ZVMakeID("RGC3");

// versionID is shared by all reads, so a tag left from an older layout would make the next RGC3
// read take two LONGs too many.
void RGSPatternValues::ResetVersionID() { versionID = kStartVersionID; }

RGSPatternValues::RGSPatternValues() : mDistRange(0, 100), mClumpRange(0, 20) {}

RGSPatternValues::RGSPatternValues(RGSRange distribution, RGSRange clump, int32_t, int32_t)
    : mDistRange(distribution), mClumpRange(clump) {}

obstream& operator<<(obstream& out, const RGSPatternValues& values) {
  out << values.mDistRange << values.mClumpRange;
  return out;
}

ibstream& operator>>(ibstream& in, RGSPatternValues& values) {
  in >> values.mDistRange >> values.mClumpRange;
  // The older layouts carried two more values that nothing uses.
  if (RGSPatternValues::versionID != ZVMakeID("RGC3")) {
    // Both values must still be consumed, or whatever follows in the stream would be read two
    // LONGs early.
    int32_t unused = 0;
    in.ReadLONG(&unused);
    in.ReadLONG(&unused);
  }
  return in;
}
