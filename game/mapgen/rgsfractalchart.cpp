#include "rgsfractalchart.h"

#include <algorithm>
#include <vector>

#include "ge_level.h"
#include "map_support.h"
#include "rgscnstn.h"
#include "rgsmissiontemplate.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"

namespace {

constexpr int32_t kUngenerated = -65536;  // -1.0: not generated yet
constexpr int32_t kMaxHeight = 1000 << 16;
// The base texture set the heights choose from.
constexpr uint32_t kHeightTextureSet = 5001;

// The bound of the displacement draw: the integer part of offset x 1000,
// clamped to what a 16-bit range holds. An offset past 32.767 from a
// constant file would otherwise wrap to a negative bound, which RandomN
// takes as a huge one.
int32_t DisplacementRange(zvFixed offset) {
  const int64_t range = (static_cast<int64_t>(offset.v) * 1000) >> 16;
  return static_cast<int32_t>(std::clamp<int64_t>(range, 0, 32767));
}

// One generated vertex: its average plus a whole-number displacement from
// 0 up to below the offset (never negative, so the land only rises).
void GenerateVertex(MapVertexData* v, zvFixed average, int32_t range) {
  const int32_t lift = RGSRnd().RandomN(range) / 1000;
  zvFixed h = average + zvFixed::FromRaw(lift << 16);
  ClipHeight(h);
  v->height = h;
}

}  // namespace

void ClipHeight(zvFixed& height) {
  if (height.v < 0) height.v = 0;
  if (height.v > kMaxHeight) height.v = kMaxHeight;
}

RGSFractalChart::RGSFractalChart(RGSRegionChart& regionChart, uint32_t regionPatternID, GE_Level* level,
                                 LongPoint size, int32_t seed, zvFixed /*fractal*/, RGSMissionTemplate& mission)
    : RGSChart(seed, size), mission(mission), regionChart(regionChart), regionPatternID(regionPatternID) {
  Map* map = level->GetMap();
  if (!GenerateFractalMap(map, zvFixed{})) {
    error = kRGSFractalBadMapSize;
    return;
  }
  map->CalculateIntensities(&level->GetLight(), nullptr);
  map->SetAllTexturesByHeight(kHeightTextureSet, 0);
}

RGSFractalChart::~RGSFractalChart() = default;

bool RGSFractalChart::FractalSizeFits(const Map* map) {
  const int32_t w = map->CellXCount();
  return w > 0 && w == map->CellYCount() && (w & (w - 1)) == 0;
}

bool RGSFractalChart::GenerateFractalMap(Map* map, zvFixed /*unused*/) {
  if (!GenerateFractalPasses(map)) return false;
  const int32_t w = map->CellXCount();
  const int32_t h = map->CellYCount();
  ZVLRect area{0, 0, w, h};
  map->SmoothMap(LongPoint{0, 0}, &area, true);
  // Only the top and bottom rows are lowered; the side columns keep their
  // heights, as maps made before always had.
  for (int32_t x = 0; x <= w; ++x) {
    for (int32_t y : {0, h}) {
      map->Vertex(x, y)->height.v = 0;
      map->SmoothMap(LongPoint{x, y}, &area, false);
    }
  }
  return true;
}

bool RGSFractalChart::GenerateFractalPasses(Map* map) {
  // Checked before anything is written: the recursion would find an odd
  // step only after it had changed most of the map.
  if (!FractalSizeFits(map)) return false;
  RGSRandom& rnd = RGSRnd();
  map->SetAllHeight(-1);
  const ZVLRect area{0, 0, map->CellXCount(), map->CellYCount()};

  // The distinct settings in the order the region pattern names them;
  // regions outside the pattern (a force sector's) add none.
  std::vector<uint32_t> settings;
  const RGSDistributionPattern& pattern = mission.GetRegionPattern(regionPatternID);
  for (int32_t i = 0; i < pattern.GetSize(); ++i) {
    const uint32_t id = mission.GetRegion(pattern.GetNode(i).GetType()).GetRegionFractalSettings();
    if (std::find(settings.begin(), settings.end(), id) == settings.end()) settings.push_back(id);
  }

  // Every pass restarts from this state, so a region's heights do not
  // depend on how many passes came before it. The words are set directly:
  // Seed would take a state of 0 as "seed from the clock".
  const uint32_t saved = rnd.mState;
  for (size_t i = 0; i < settings.size(); ++i) {
    const RGSFractalSettings& s = RGSConstant().GetFractalSetting(settings[i]);
    rnd.mSeed = saved;
    rnd.mState = saved;
    RecursiveFractalSquare(map, &area, area.right, area.bottom, s.GetHurstScale(), s.GetMaxOffset());
    for (size_t j = i + 1; j < settings.size(); ++j) ClearUngeneratedFractalRegion(map, settings[j]);
  }
  return true;
}

bool RGSFractalChart::RecursiveFractalSquare(Map* map, const ZVLRect* area, int32_t sx, int32_t sy, zvFixed scale,
                                             zvFixed offset) {
  for (;;) {
    if (sx == sy && sy == 1) return true;
    if (sx != sy || sx <= 0 || (sx & 1) != 0) return false;
    const int32_t hx = sx / 2;
    const int32_t hy = sy / 2;

    int32_t range = DisplacementRange(offset);
    for (int32_t x = area->left; x < area->right; x += sx)
      for (int32_t y = area->top; y < area->bottom; y += sy) {
        MapVertexData* v = map->Vertex(x + hx, y + hy);
        if (v->height.v == kUngenerated) GenerateVertex(v, AvgHeightDiagonals(map, x + hx, y + hy, hx), range);
      }

    offset = offset * scale;
    range = DisplacementRange(offset);
    for (int32_t x = area->left; x < area->right; x += sx)
      for (int32_t y = area->top; y < area->bottom; y += sy) {
        const LongPoint edges[4] = {{x + hx, y}, {x + hx, y + sy}, {x, y + hy}, {x + sx, y + hy}};
        for (const LongPoint& e : edges) {
          MapVertexData* v = map->Vertex(e);
          if (v->height.v == kUngenerated) GenerateVertex(v, AvgHeightAdjacents(map, e.x, e.y, hx), range);
        }
      }

    // The next level: each halving shrinks the offset by the scale twice.
    offset = offset * scale;
    sx = hx;
    sy = hy;
  }
}

zvFixed RGSFractalChart::AvgHeightDiagonals(const Map* map, int32_t x, int32_t y, int32_t half) {
  int32_t sum = 0;
  const LongPoint corners[4] = {{x - half, y - half}, {x + half, y - half}, {x - half, y + half}, {x + half, y + half}};
  for (const LongPoint& c : corners) {
    const int32_t h = map->Vertex(c)->height.v;
    if (h != kUngenerated) sum += h;
  }
  // Always by 4, also when corners were skipped: the map's centre starts
  // from 0 and maps made before depend on it.
  return zvFixed::FromRaw(sum / 4);
}

zvFixed RGSFractalChart::AvgHeightAdjacents(const Map* map, int32_t x, int32_t y, int32_t half) {
  int32_t sum = 0;
  int32_t count = 0;
  // -1.0 heights count like any other, as maps made before did: a vertex
  // beside a map corner averages that corner's -1.0 in.
  auto add = [&](int32_t vx, int32_t vy) {
    sum += map->Vertex(vx, vy)->height.v;
    ++count;
  };
  if (x > 0) add(x - half, y);
  if (x < map->CellXCount()) add(x + half, y);
  if (y > 0) add(x, y - half);
  if (y < map->CellYCount()) add(x, y + half);
  return zvFixed::FromRaw(count ? sum / count : 0);
}

void RGSFractalChart::ClearUngeneratedFractalRegion(Map* map, uint32_t fractalSettingsID) {
  const int32_t w = map->CellXCount();
  const int32_t h = map->CellYCount();
  const RGSCellChart& regions = regionChart;
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) {
      const RGSCell* cell = regions.GetCell(LongPoint{x, y});
      if (cell && mission.GetRegion(cell->value).GetRegionFractalSettings() == fractalSettingsID)
        map->Vertex(x, y)->height.v = kUngenerated;
    }
}
