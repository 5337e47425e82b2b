// Keeping the level's units in depth order, as every tick does for every
// unit that moved: 1,500 isometric units of one sprite part (1,500 entries
// in the level's IsoDrawList), 500 of which move a little each tick (up to
// 1/8 cell along y; a 64-tick walk out and back, so the keys come round
// again). Ours stores each mover's position and calls UpdatePart; the peer
// stores the same position and moves the unit's node in a std::multimap
// (erase, then insert of the same key). Both sides' key sequences and
// their (key, unit) sets are checked equal after every tick of a whole
// walk before anything is timed; ties may order differently, as the list
// puts a grown key before its equals. Goal: moves faster than the
// multimap (part of the 2.5 ms tick budget for 500 units).
//
// Filling: the list emptied (Clear) and given all 1,500 units (Add) beside
// a multimap cleared and given the same keys (insert), checked to give the
// same order. Reported without a goal: the list walks from its front for
// each entry, which the level does once when units are made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "benchhome.h"
#include "benchisolevel.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "isocamera.h"
#include "isodrawlist.h"
#include "isogenunit.h"
#include "ratio.h"
#include "tile_writer.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"

namespace {

constexpr int32_t kCells = 128;
constexpr int32_t kUnits = 1500;
constexpr int32_t kMovers = 500;  // every third unit
constexpr int32_t kHalfWalk = 32;
constexpr int32_t kTicks = 2 * kHalfWalk;
constexpr uint32_t kImage = 1;
constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr uint32_t kDescID = ZVMakeID("MOVE");

void WriteLibrary() {
  ZVImageBuilder b;
  b.Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)});
  ZVLibBuilder lib;
  lib.AddEntry(ZVMakeID("IMAG"), kImage, "unit", b.ToBytes());
  lib.AddEntry(ZVMakeID("TILE"), 1, "tile", ZVTestTileBytes(ZVTestSolid565(8, 8, 0x1234)));
  if (lib.WriteFile("units.vrk") != 0) std::abort();
  if (!ZVLibManager::Instance()->AddLibrary("units.vrk")) std::abort();
}

struct Rng {
  uint32_t seed;
  uint32_t Next(uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  }
};

using Peer = std::multimap<int32_t, GenUnit*>;

struct World {
  World() {
    ZVLibManager_InitCommonProcessing();
    WriteLibrary();
    gpIsoCamera = new IsoCamera(30, 55, 1.0f);
    level = new BenchIsoLevel(kCells);
    list = dynamic_cast<IsoDrawList*>(level->GetDrawList());
    if (!list) std::abort();
    AddBenchUnitDesc(kDescID, "Mover", kImage);
    Rng rng{4242};
    for (int32_t i = 0; i < kUnits; ++i) {
      netVec3 pos;
      pos.x = zvFixed::FromRaw(static_cast<int32_t>(rng.Next((kCells - 16) << 16) + (8 << 16)));
      pos.y = zvFixed::FromRaw(static_cast<int32_t>(rng.Next((kCells - 16) << 16) + (8 << 16)));
      GenUnit* unit = level->AllocUnit(GEUNIT_KIND_VEHICLE, kDescID, 0, kSet, pos, 0, 0);
      if (!unit || unit->GetIMG()->GetPartCount() != 1) std::abort();
      units.push_back(unit);
    }
    if (list->Count() != kUnits) std::abort();
    // Each mover's y for every tick of the walk: out by random steps of up
    // to 1/8 cell, then back the same way.
    for (int32_t i = 0; i < kUnits; i += 3) movers.push_back(units[static_cast<size_t>(i)]);
    walk.assign(kTicks, std::vector<netVec3>(movers.size()));
    for (size_t m = 0; m < movers.size(); ++m) {
      netVec3 p = movers[m]->GetPos();
      walk[0][m] = p;
      for (int32_t t = 1; t <= kHalfWalk; ++t) {
        p.x.v += static_cast<int32_t>(rng.Next(8193)) - 4096;
        p.y.v += static_cast<int32_t>(rng.Next(16385)) - 8192;
        walk[static_cast<size_t>(t)][m] = p;
      }
      for (int32_t t = kHalfWalk + 1; t < kTicks; ++t) walk[static_cast<size_t>(t)][m] = walk[static_cast<size_t>(kTicks - t)][m];
    }
    for (GenUnit* u : units) peerNodes.push_back(peer.emplace(u->GetPos().y.v, u));
  }

  BenchHome home{"bench_drawlist"};
  BenchIsoLevel* level = nullptr;
  IsoDrawList* list = nullptr;  // the level's
  std::vector<GenUnit*> units;
  std::vector<GenUnit*> movers;
  std::vector<std::vector<netVec3>> walk;  // [tick][mover]
  Peer peer;
  std::vector<Peer::iterator> peerNodes;  // by unit index
  int32_t ourTick = 0, peerTick = 0;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

void OurTick(World& w) {
  w.ourTick = (w.ourTick + 1) % kTicks;
  const std::vector<netVec3>& to = w.walk[static_cast<size_t>(w.ourTick)];
  for (size_t m = 0; m < w.movers.size(); ++m) {
    w.movers[m]->SetDetachedPos_NoUpdate(to[m]);
    w.list->UpdatePart(w.movers[m], 0);
  }
}

void PeerTick(World& w) {
  w.peerTick = (w.peerTick + 1) % kTicks;
  const std::vector<netVec3>& to = w.walk[static_cast<size_t>(w.peerTick)];
  for (size_t m = 0; m < w.movers.size(); ++m) {
    GenUnit* unit = w.movers[m];
    unit->SetDetachedPos_NoUpdate(to[m]);
    Peer::iterator& node = w.peerNodes[3 * m];
    w.peer.erase(node);
    node = w.peer.emplace(unit->GetPos().y.v, unit);
  }
}

std::vector<std::pair<int32_t, GenUnit*>> OurOrder(const World& w) {
  std::vector<std::pair<int32_t, GenUnit*>> order;
  for (IsoObjYEntry* e = w.list->First(); e; e = e->GetNext()) order.emplace_back(e->GetYKey(), e->GetUnit());
  return order;
}

std::vector<std::pair<int32_t, GenUnit*>> PeerOrder(const Peer& p) {
  return std::vector<std::pair<int32_t, GenUnit*>>(p.begin(), p.end());
}

// The same keys in the same order, and the same units under them.
bool SameKeys(std::vector<std::pair<int32_t, GenUnit*>> a, std::vector<std::pair<int32_t, GenUnit*>> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].first != b[i].first) return false;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

bool MovesAgree() {
  static const bool agree = [] {
    World& w = TheWorld();
    if (w.ourTick != w.peerTick) return false;
    for (int32_t t = 0; t < kTicks; ++t) {
      OurTick(w);
      PeerTick(w);
      if (!SameKeys(OurOrder(w), PeerOrder(w.peer))) return false;
    }
    return true;
  }();
  return agree;
}

void OurFill(World& w) {
  w.list->Clear();
  for (GenUnit* u : w.units) w.list->Add(u);
}

void PeerFill(World& w, Peer* peer) {
  peer->clear();
  for (GenUnit* u : w.units) peer->emplace(u->GetPos().y.v, u);
}

bool FillsAgree() {
  static const bool agree = [] {
    World& w = TheWorld();
    Peer peer;
    OurFill(w);
    PeerFill(w, &peer);
    return OurOrder(w) == PeerOrder(peer);
  }();
  return agree;
}

void BM_DrawListMoves(benchmark::State& state) {
  if (!MovesAgree()) {
    state.SkipWithError("the draw list and the multimap differ");
    return;
  }
  World& w = TheWorld();
  for (auto _ : state) OurTick(w);
  benchmark::DoNotOptimize(w.list->First());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMovers);
}

void BM_MultimapMoves(benchmark::State& state) {
  if (!MovesAgree()) {
    state.SkipWithError("the draw list and the multimap differ");
    return;
  }
  World& w = TheWorld();
  for (auto _ : state) PeerTick(w);
  benchmark::DoNotOptimize(w.peer.begin());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMovers);
}

void BM_DrawListFill(benchmark::State& state) {
  if (!FillsAgree()) {
    state.SkipWithError("the filled draw list and multimap differ");
    return;
  }
  World& w = TheWorld();
  for (auto _ : state) OurFill(w);
  benchmark::DoNotOptimize(w.list->First());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits);
}

void BM_MultimapFill(benchmark::State& state) {
  if (!FillsAgree()) {
    state.SkipWithError("the filled draw list and multimap differ");
    return;
  }
  World& w = TheWorld();
  Peer peer;
  for (auto _ : state) PeerFill(w, &peer);
  benchmark::DoNotOptimize(peer.begin());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits);
}

BENCHMARK(BM_DrawListMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultimapMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawListFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultimapFill)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"1,500 entries, 500 units moving a little: UpdatePart vs std::multimap erase + insert", "BM_DrawListMoves",
     "BM_MultimapMoves", 1.0},
    {"filling an empty list with 1,500 units: Clear + Add vs std::multimap clear + insert", "BM_DrawListFill",
     "BM_MultimapFill", 0.0},
};

}  // namespace
