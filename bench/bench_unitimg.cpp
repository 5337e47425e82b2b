// Measuring moving units, as every tick does for every unit that moved:
// IsoUnitIMG::CalculateEnclosingRect with recalculation over 500
// isometric units whose display set draws as three sprite parts (a parent
// set and two child sets, eight directions each, the children offset by
// their subsets' link offsets), each unit facing its own way. The peer
// projects the same positions and asks ZVImage::Get2DEnclosingRect for
// the same frames (it walks the set and its child sets itself), moved to
// the view point. Every unit's rectangle of both sides is checked equal
// before anything is timed. Goal: within 1.5x of the peer (part of the
// 2.5 ms tick budget for 500 units).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "benchhome.h"
#include "benchisolevel.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "isocamera.h"
#include "isogenunit.h"
#include "isounitimg.h"
#include "ratio.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvspritemanager.h"
#include "tile_writer.h"

namespace {

constexpr int32_t kCells = 128;
constexpr int32_t kUnits = 500;
constexpr int32_t kDirections = 8;
constexpr uint32_t kImage = 1;
constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr uint32_t kDescID = ZVMakeID("MEAS");

// A hull, a turret on its link offset and a flag beside it.
void WriteLibrary() {
  using B = ZVImageBuilder;
  B b;
  b.Set(kSet);
  for (int32_t d = 0; d < kDirections; ++d) b.Subset().Frame({B::Sprite(1, static_cast<int16_t>(d - 4), 2)});
  b.Set((1u << 24) | kSet);
  for (int32_t d = 0; d < kDirections; ++d)
    b.Subset(static_cast<int16_t>(3 * d - 10), static_cast<int16_t>(-12 + d)).Frame({B::Sprite(2)});
  b.Set((2u << 24) | kSet);
  for (int32_t d = 0; d < kDirections; ++d) b.Subset(14, -20).Frame({B::Sprite(3, static_cast<int16_t>(d), 0)});
  ZVLibBuilder lib;
  lib.AddEntry(ZVMakeID("IMAG"), kImage, "tank", b.ToBytes());
  const int16_t sizes[3][4] = {{40, 24, 20, 16}, {20, 12, 10, 10}, {6, 14, 1, 14}};
  for (uint32_t t = 0; t < 3; ++t) {
    ZVTestTileFields f = ZVTestSolid565(sizes[t][0], sizes[t][1], static_cast<uint16_t>(0x1234 * (t + 1)));
    f.hotSpotX = sizes[t][2];
    f.hotSpotY = sizes[t][3];
    lib.AddEntry(ZVMakeID("TILE"), t + 1, "tile", ZVTestTileBytes(f));
  }
  if (lib.WriteFile("units.vrk") != 0) std::abort();
  if (!ZVLibManager::Instance()->AddLibrary("units.vrk")) std::abort();
}

netVec3 Position(uint32_t* seed) {
  auto next = [seed] {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed >> 8;
  };
  netVec3 p;
  p.x = zvFixed::FromRaw(static_cast<int32_t>(next() % (kCells << 16)));
  p.y = zvFixed::FromRaw(static_cast<int32_t>(next() % (kCells << 16)));
  p.z = zvFixed::FromRaw(static_cast<int32_t>(next() % (4 << 16)));
  return p;
}

struct World {
  World() {
    ZVLibManager_InitCommonProcessing();
    WriteLibrary();
    gpIsoCamera = new IsoCamera(30, 55, 1.0f);
    level = new BenchIsoLevel(kCells);
    AddBenchUnitDesc(kDescID, "Tank", kImage);
    image = ZVImage::Load(kImage);
    if (!image) std::abort();
    uint32_t seed = 4242;
    for (int32_t i = 0; i < kUnits; ++i) {
      const netVec3 pos = Position(&seed);
      auto* unit = static_cast<IsoGenUnit*>(level->AllocUnit(GEUNIT_KIND_VEHICLE, kDescID, 0, kSet, pos, 0, 0));
      if (!unit || unit->GetIMG()->GetPartCount() != 3) std::abort();
      // Facings 0 to 31 step through the eight directions.
      unit->GetIMG()->SetFacingDir(0, (i * 5) & 31);
      units.push_back(unit);
    }
  }

  BenchHome home{"bench_unitimg"};
  BenchIsoLevel* level = nullptr;
  ZVImage* image = nullptr;  // the peer's, one reference
  std::vector<IsoGenUnit*> units;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

ZVLRect Ours(IsoGenUnit* unit) {
  ZVLRect r;
  static_cast<IsoUnitIMG*>(unit->GetIMG())->CalculateEnclosingRect(&r, true);
  return r;
}

ZVLRect Peer(ZVImage* image, IsoGenUnit* unit) {
  const ZVPoint v = IsoProjectToView(gpIsoCamera->projection, unit->GetPos());
  const int32_t x = v.x, y = v.y;
  UnitIMGPartEntry* main = unit->GetIMG()->PartEntryIndexed(0);
  ZVLRect r;
  image->Get2DEnclosingRect(kSet, main->GetDisplayDir(), main->GetFrame(), &r);
  return ZVLRect{r.left + x, r.top + y, r.right + x, r.bottom + y};
}

bool Agree() {
  World& w = TheWorld();
  for (IsoGenUnit* unit : w.units) {
    const ZVLRect a = Ours(unit), b = Peer(w.image, unit);
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom || ZVRect_IsEmpty(a))
      return false;
  }
  return true;
}

// Every unit's rectangle, the way `measure` gives it (ours or the peer).
template <class Measure>
void MeasureAll(benchmark::State& state, Measure measure) {
  if (!Agree()) {
    state.SkipWithError("the unit image and the image's own rectangles differ");
    return;
  }
  World& w = TheWorld();
  for (auto _ : state) {
    int64_t sum = 0;
    for (IsoGenUnit* unit : w.units) {
      const ZVLRect r = measure(w, unit);
      sum += r.left + r.bottom;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits);
}

void BM_UnitImgEnclosingRect(benchmark::State& state) {
  MeasureAll(state, [](World&, IsoGenUnit* unit) { return Ours(unit); });
}

void BM_Image2DEnclosingRect(benchmark::State& state) {
  MeasureAll(state, [](World& w, IsoGenUnit* unit) { return Peer(w.image, unit); });
}

BENCHMARK(BM_UnitImgEnclosingRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Image2DEnclosingRect)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"500 units of three sprite parts: CalculateEnclosingRect vs ZVImage::Get2DEnclosingRect",
     "BM_UnitImgEnclosingRect", "BM_Image2DEnclosingRect", 0.67},
};

}  // namespace
