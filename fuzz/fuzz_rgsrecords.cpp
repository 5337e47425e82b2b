// The map generator's stored records over arbitrary data. The first byte
// picks a row of kKinds (record kind and the read versions it is read
// under), the rest is the record's stream form. A record read without
// error must write (in the newest form) and read back to the same bytes.
// A new record kind is one more row; rows are only ever appended, so the
// seeds' selector bytes keep their meaning.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bstream.h"
#include "rgs_fuzz_common.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsfractalsettings.h"
#include "rgslairdata.h"
#include "rgslayoutnode.h"
#include "rgslayoutpattern.h"
#include "rgspatternvalues.h"
#include "rgsplayer.h"
#include "rgsregion.h"
#include "zvfourcc.h"

namespace {

// The class-wide read versions a row reads under; 0 leaves the start-up
// version.
struct Versions {
  uint32_t distNode;
  uint32_t lair;
  uint32_t patternValues;
  uint32_t layout;
};

constexpr Versions kNewest = {ZVMakeID("RGC3"), ZVMakeID("RGC3"), ZVMakeID("RGC3"), ZVMakeID("RGC8")};

void SetVersions(const Versions& v) {
  rgsfuzz::ResetReadVersions();
  if (v.distNode != 0) RGSDistNode::versionID = v.distNode;
  if (v.lair != 0) RGSLairData::versionID = v.lair;
  if (v.patternValues != 0) RGSPatternValues::versionID = v.patternValues;
  if (v.layout != 0) RGSLayoutPattern::versionID = v.layout;
}

using rgsfuzz::ReadWith;
using rgsfuzz::WrittenWith;

// Reads under the row's versions; a record that reads cleanly is written
// and must read back, now under the newest versions, to the same bytes.
template <class T>
void RoundTrip(const std::string& bytes, const Versions& versions) {
  SetVersions(versions);
  T record;
  if (ReadWith(bytes, [&](ibstream& in) { in >> record; }) != 0) return;
  const std::string first = WrittenWith([&](obstream& out) { out << record; });
  SetVersions(kNewest);
  T again;
  if (ReadWith(first, [&](ibstream& in) { in >> again; }) != 0) __builtin_trap();
  if (WrittenWith([&](obstream& out) { out << again; }) != first) __builtin_trap();
}

// The lair registry's save record: process-wide, so it is emptied after.
void RegistryRoundTrip(const std::string& bytes, const Versions& versions) {
  SetVersions(versions);
  if (ReadWith(bytes, [](ibstream& in) { RGSLairData::Unserialize(in); }) == 0) {
    const std::string first = WrittenWith([](obstream& out) { RGSLairData::Serialize(out); });
    if (ReadWith(first, [](ibstream& in) { RGSLairData::Unserialize(in); }) != 0) __builtin_trap();
    if (WrittenWith([](obstream& out) { RGSLairData::Serialize(out); }) != first) __builtin_trap();
  }
  RGSLairData::ClearLairs();
}

struct Kind {
  const char* name;
  Versions versions;
  void (*run)(const std::string& bytes, const Versions& versions);
};

constexpr uint32_t RGC(char n) { return ZVMakeID('R', 'G', 'C', n); }

const Kind kKinds[] = {
    {"distribution node RGC1", {RGC('1'), 0, 0, 0}, RoundTrip<RGSDistNode>},
    {"distribution node RGC2", {RGC('2'), 0, 0, 0}, RoundTrip<RGSDistNode>},
    {"distribution node RGC3", {RGC('3'), 0, 0, 0}, RoundTrip<RGSDistNode>},
    {"distribution pattern, nodes RGC1", {RGC('1'), 0, 0, 0}, RoundTrip<RGSDistributionPattern>},
    {"distribution pattern, nodes RGC2", {RGC('2'), 0, 0, 0}, RoundTrip<RGSDistributionPattern>},
    {"distribution pattern, nodes RGC3", {RGC('3'), 0, 0, 0}, RoundTrip<RGSDistributionPattern>},
    {"region", {}, RoundTrip<RGSRegion>},
    {"fractal setting", {}, RoundTrip<RGSFractalSettings>},
    {"player", {}, RoundTrip<RGSPlayer>},
    {"lair RGC1", {RGC('3'), RGC('1'), 0, 0}, RoundTrip<RGSLairData>},
    {"lair RGC2", {RGC('3'), RGC('2'), 0, 0}, RoundTrip<RGSLairData>},
    {"lair RGC3", {RGC('3'), RGC('3'), 0, 0}, RoundTrip<RGSLairData>},
    {"pattern values RGC1", {0, 0, RGC('1'), 0}, RoundTrip<RGSPatternValues>},
    {"pattern values RGC3", {0, 0, RGC('3'), 0}, RoundTrip<RGSPatternValues>},
    {"lair registry save record", {}, RegistryRoundTrip},
    {"layout node", {}, RoundTrip<RGSLayoutNode>},
    {"layout pattern RGC1", {RGC('3'), RGC('1'), 0, RGC('1')}, RoundTrip<RGSLayoutPattern>},
    {"layout pattern RGC2", {RGC('3'), RGC('2'), 0, RGC('2')}, RoundTrip<RGSLayoutPattern>},
    {"layout pattern RGC3", {RGC('3'), RGC('2'), 0, RGC('3')}, RoundTrip<RGSLayoutPattern>},
    {"layout pattern RGC4", {RGC('3'), RGC('2'), 0, RGC('4')}, RoundTrip<RGSLayoutPattern>},
    {"layout pattern RGC5", {RGC('3'), RGC('2'), 0, RGC('5')}, RoundTrip<RGSLayoutPattern>},
    {"layout pattern RGC6", {RGC('3'), RGC('2'), 0, RGC('6')}, RoundTrip<RGSLayoutPattern>},
    {"layout pattern RGC7", {RGC('3'), RGC('3'), 0, RGC('7')}, RoundTrip<RGSLayoutPattern>},
    {"layout pattern RGC8", {RGC('3'), RGC('3'), 0, RGC('8')}, RoundTrip<RGSLayoutPattern>},
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Kind& kind = kKinds[data[0] % kKindCount];
  kind.run(std::string(reinterpret_cast<const char*>(data + 1), size - 1), kind.versions);
  return 0;
}
