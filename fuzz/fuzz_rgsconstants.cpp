// Generator constant files and the keyed pattern sets they hold, over
// arbitrary data. The first byte picks a row of kKinds: the whole rest as
// a "*.rgs" file (its header's version picks the layout), or as the stream
// form of one keyed set under the read versions the row names. What reads
// without error must write in the newest form and read back to the same
// bytes. Rows are only ever appended, so the seeds' selectors keep their
// meaning.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bstream.h"
#include "rgs_fuzz_common.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgslairdata.h"
#include "rgslayoutpattern.h"
#include "rgspatternvalues.h"
#include "rgssetofdistpatterns.h"
#include "rgssetoffractalsettings.h"
#include "zvfourcc.h"

namespace {

using rgsfuzz::ReadWith;
using rgsfuzz::WrittenWith;

void ConstantFile(const std::string& bytes, uint32_t) {
  RGSConstantSupport set;
  if (ReadWith(bytes, [&](ibstream& in) { set.Read(in); }) != 0) return;
  const std::string first = WrittenWith([&](obstream& out) { set.Write(out); });
  RGSConstantSupport again;
  if (ReadWith(first, [&](ibstream& in) { again.Read(in); }) != 0) __builtin_trap();
  if (WrittenWith([&](obstream& out) { again.Write(out); }) != first) __builtin_trap();
}

template <class Set>
void SetStream(const std::string& bytes, uint32_t nodeVersion) {
  if (nodeVersion != 0) RGSDistNode::versionID = nodeVersion;
  Set set;
  if (ReadWith(bytes, [&](ibstream& in) { in >> set; }) != 0) return;
  const std::string first = WrittenWith([&](obstream& out) { out << set; });
  RGSDistNode::ResetVersionID();
  Set again;
  if (ReadWith(first, [&](ibstream& in) { in >> again; }) != 0) __builtin_trap();
  if (WrittenWith([&](obstream& out) { out << again; }) != first) __builtin_trap();
}

struct Kind {
  const char* name;
  uint32_t nodeVersion;  // the distribution nodes' read version; 0 leaves it
  void (*run)(const std::string& bytes, uint32_t nodeVersion);
};

const Kind kKinds[] = {
    {"constant file", 0, ConstantFile},
    {"distribution pattern set, nodes RGC1", ZVMakeID("RGC1"), SetStream<RGSSetOfDistPatterns>},
    {"distribution pattern set, nodes RGC2", ZVMakeID("RGC2"), SetStream<RGSSetOfDistPatterns>},
    {"distribution pattern set, nodes RGC3", ZVMakeID("RGC3"), SetStream<RGSSetOfDistPatterns>},
    {"fractal settings set", 0, SetStream<RGSSetOfFractalSettings>},
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  rgsfuzz::ResetReadVersions();
  const Kind& kind = kKinds[data[0] % kKindCount];
  kind.run(std::string(reinterpret_cast<const char*>(data + 1), size - 1), kind.nodeVersion);
  return 0;
}
