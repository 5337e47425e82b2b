// The orders' part of the periodic game-state checksum: ChecksumOrderStacks
// over 5,000 units with three orders each (a wait on stack 0, a wait and a
// fade on stack 1), beside zlib's crc32() over the same bytes, built here
// from the values the checksum feeds (each most significant byte first).
// Both sides must give the same register before anything is timed. Goal:
// at least 0.2 (within 5 times zlib's time).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "bareunit.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ratio.h"
#include "zvcrc32.h"

namespace {

constexpr int32_t kUnits = 5000;

struct World {
  GE_Level level{256 * 32, 256 * 32, 0, nullptr};
  std::vector<GenUnit*> units;
  std::vector<uint8_t> bytes;  // what the checksum feeds, in order

  World() {
    level.InitObjectLists();
    for (int32_t i = 0; i < kUnits; ++i) {
      GenUnit* u = new BareUnit(&level, 1);
      level.AttachUnit(u, GE_Level::GLOBAL_ID, 0);
      units.push_back(u);
      // Added bottom first: stack 1 holds the fade on top of its wait.
      AddWait(u, 0, 1000 + i);
      AddWait(u, 1, 500);
      auto* fade = static_cast<OrderFade*>(u->CreateOrder(kOrderFade));
      fade->SetRate(50);
      fade->SetTransparency(i % 8);
      u->AddOrder(1, fade);
      Feed(u->GetOrderStack(0)->GetFirstOrder(), {});
      OrderEntry* top = u->GetOrderStack(1)->GetFirstOrder();
      Feed(top, {static_cast<uint32_t>(i % 8), 0});
      Feed(u->GetOrderStack(1)->FindOrderType(kOrderWait), {});
    }
  }
  static void AddWait(GenUnit* u, int32_t stack, uint32_t rate) {
    OrderEntry* wait = u->CreateOrder(kOrderWait);
    wait->SetRate(rate);
    u->AddOrder(stack, wait);
  }
  void Word(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  // Kind and base versions, the header, then the kind's own values.
  void Feed(OrderEntry* o, std::initializer_list<uint32_t> own) {
    const OrderHeader& h = o->_header;
    for (uint32_t v : {1u, 1u, 2u, h._type, h._rate, h._when, h._delta, h._info, h._subType,
                       static_cast<uint32_t>(h._userData), h._callback.cProcID, h._callback.scriptID})
      Word(v);
    for (uint32_t v : own) Word(v);
  }
  uint32_t Ours() const {
    ZVCRC32 crc;
    for (GenUnit* u : units) u->ChecksumOrderStacks(&crc);
    return crc.GetCRC();
  }
  uint32_t Zlib() const { return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()))); }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// The register is never inverted; zlib's result is.
bool Agree() { return TheWorld().Ours() == ~TheWorld().Zlib(); }

void Run(benchmark::State& state, bool ours) {
  World& w = TheWorld();
  if (!Agree()) {
    state.SkipWithError("checksums differ");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ours ? w.Ours() : w.Zlib());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.bytes.size()));
}

void BM_ChecksumOrderStacks(benchmark::State& state) { Run(state, true); }
void BM_zlib_crc32(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_ChecksumOrderStacks);
BENCHMARK(BM_zlib_crc32);

const BenchRatio kRows[] = {
    {"order checksum of 5,000 units vs zlib crc32", "BM_ChecksumOrderStacks", "BM_zlib_crc32", 0.2},
};

}  // namespace
