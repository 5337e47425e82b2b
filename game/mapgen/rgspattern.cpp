/*
 * Keeps a pattern's id, texts, flags and type number, starting from placeholder values. The
 * setters store what they are given and return true, except that the type number is range-checked.
 */
#include "rgspattern.h"

#include "zverror.h"
#include "zvfourcc.h"
#include "zvidstr.h"

RGSPattern::RGSPattern()
    : mPatternType(9), mFreeSetup(false), mMultiPlayer(false), mID(ZVMakeID("NONE")), mName("none"), mDesc("default") {}

RGSPattern::~RGSPattern() = default;

bool RGSPattern::SetID(uint32_t id) {
  mID = id;
  return true;
}

bool RGSPattern::SetName(const ZVString& name) {
  mName = name;
  return true;
}

bool RGSPattern::SetDesc(const ZVString& desc) {
  mDesc = desc;
  return true;
}

bool RGSPattern::SetFreeSetup(bool on) {
  mFreeSetup = on;
  return true;
}

bool RGSPattern::SetMultiPlayer(bool on) {
  mMultiPlayer = on;
  return true;
}

// The unsigned comparison also turns away negative types, since -1 becomes 4294967295. A refused
// type leaves the earlier one in place.
bool RGSPattern::SetPatternType(int32_t type) {
  if (static_cast<uint32_t>(type) > static_cast<uint32_t>(kMaxPatternType)) return false;
  mPatternType = type;
  return true;
}

void RGSPattern::LogIt() {
  char text[16];
  WriteErrLog("\nPattern= %s name: %s desc: %s ", ZVIDToStr(mID, text), mName._trueDataPtr(), mDesc._trueDataPtr());
}
