// The map generator's stored records over arbitrary data. The first byte
// picks a row of kKinds (record kind and the read version it is read
// under), the rest is the record's stream form. A record read without
// error must write (in the newest form) and read back to the same bytes.
// A new record kind is one more row.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "zvfourcc.h"

namespace {

template <class T>
int32_t Read(T& record, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  in >> record;
  return in.GetError();
}

template <class T>
std::string Stored(const T& record) {
  std::ostringstream os;
  obstream out(os);
  out << record;
  if (out.GetError() != 0) __builtin_trap();
  return os.str();
}

void SetVersions(uint32_t nodeVersion) {
  RGSDistNode::ResetVersionID();
  RGSDistributionPattern::ResetVersionID();
  RGSDistNode::versionID = nodeVersion;
}

// Reads under the row's versions; a record that reads cleanly is written
// and must read back, now under the newest versions, to the same bytes.
template <class T>
void RoundTrip(const std::string& bytes, uint32_t nodeVersion) {
  SetVersions(nodeVersion);
  T record;
  if (Read(record, bytes) != 0) return;
  const std::string first = Stored(record);
  SetVersions(RGSDistNode::kStartVersionID);
  T again;
  if (Read(again, first) != 0 || Stored(again) != first) __builtin_trap();
}

struct Kind {
  const char* name;
  uint32_t nodeVersion;
  void (*run)(const std::string& bytes, uint32_t nodeVersion);
};

const Kind kKinds[] = {
    {"distribution node RGC1", ZVMakeID("RGC1"), RoundTrip<RGSDistNode>},
    {"distribution node RGC2", ZVMakeID("RGC2"), RoundTrip<RGSDistNode>},
    {"distribution node RGC3", ZVMakeID("RGC3"), RoundTrip<RGSDistNode>},
    {"distribution pattern, nodes RGC1", ZVMakeID("RGC1"), RoundTrip<RGSDistributionPattern>},
    {"distribution pattern, nodes RGC2", ZVMakeID("RGC2"), RoundTrip<RGSDistributionPattern>},
    {"distribution pattern, nodes RGC3", ZVMakeID("RGC3"), RoundTrip<RGSDistributionPattern>},
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Kind& kind = kKinds[data[0] % kKindCount];
  kind.run(std::string(reinterpret_cast<const char*>(data + 1), size - 1), kind.nodeVersion);
  return 0;
}
