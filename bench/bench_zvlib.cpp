// Lookups by ID in a type of 10,000 entries, index flag off and on, beside
// the scan from the last entry that defines which entry wins.
#include <benchmark/benchmark.h>

#include <string>

#include "zvlib.h"

namespace {

const uint32_t kTILE = ZVMakeID("TILE");

struct Library {
  explicit Library(uint32_t flags) {
    ZVLibBuilder b;
    b.AddType(kTILE, flags);
    for (uint32_t i = 0; i < 10000; ++i) b.AddEntry(kTILE, i * 7 + 1, nullptr, "", 0);
    image = b.ToBytes();
    lib.UnserializeMemory(image.data(), image.size());
  }
  std::string image;
  ZVLibHeader lib;
};

// The reference behaviour: scan from the last entry, the first equal ID wins.
ZVLibDataEntry* ScanFromLast(const ZVLibTypeEntry* t, uint32_t id) {
  for (int32_t i = t->GetEntryCount() - 1; i >= 0; --i)
    if (t->GetEntry(i)->ID() == id) return t->GetEntry(i);
  return nullptr;
}

void Lookups(benchmark::State& state, uint32_t flags, bool scan) {
  Library l(flags);
  const ZVLibTypeEntry* t = l.lib.FindType(kTILE);
  for (auto _ : state) {
    for (uint32_t k = 0; k < 2000; ++k) {
      const uint32_t pos = k * 37 % 10000;
      const uint32_t id = (flags & kZVLibIndexFlag) ? pos : pos * 7 + 1;
      benchmark::DoNotOptimize(scan ? ScanFromLast(t, id) : t->FindDataEntryID(id));
    }
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}

void BM_FindID_IndexFlagOff(benchmark::State& s) { Lookups(s, 0, false); }
void BM_FindID_IndexFlagOn(benchmark::State& s) { Lookups(s, kZVLibIndexFlag, false); }
void BM_Peer_ScanFromLast(benchmark::State& s) { Lookups(s, 0, true); }

}  // namespace

BENCHMARK(BM_FindID_IndexFlagOff);
BENCHMARK(BM_FindID_IndexFlagOn);
BENCHMARK(BM_Peer_ScanFromLast);
