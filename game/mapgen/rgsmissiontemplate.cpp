#include "rgsmissiontemplate.h"

#include "rgslayoutpattern.h"

namespace {

// What the unit pattern set gives for a type it does not hold: one pattern
// shared by every set, made on first use, renamed on every look-up.
RGSLayoutPattern& FallbackPattern() {
  static RGSLayoutPattern pattern;
  return pattern;
}

}  // namespace

RGSMissionTemplate::RGSMissionTemplate() = default;

RGSMissionTemplate::~RGSMissionTemplate() = default;

RGSLayoutPattern& RGSMissionTemplate::GetUnitPattern(uint32_t /*id*/) {
  RGSLayoutPattern& pattern = FallbackPattern();
  pattern.SetName("NoNameFound");
  return pattern;
}
