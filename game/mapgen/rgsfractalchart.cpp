#include "rgsfractalchart.h"

#include <algorithm>
#include <vector>

#include "ge_level.h"
#include "map_support.h"
#include "rgschartcells.h"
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

// The heights being generated, 16.16, column by column: vertex (x, y) at
// x * (rows) + y. The generation walks columns (its draw order fixes every
// map), so this order reads memory in sequence where the map's rows of
// large vertex records would miss the cache on every step.
class FractalGrid {
 public:
  FractalGrid(int32_t width, int32_t height)
      : width(width), height(height), heights(static_cast<size_t>(width + 1) * (height + 1), kUngenerated) {}

  int32_t& At(int32_t x, int32_t y) { return heights[static_cast<size_t>(x) * (height + 1) + y]; }

  // Both copies go tile by tile: one of the two orders is always across.
  void Load(const Map* map) {
    ForTiles([&](int32_t x, int32_t y) { At(x, y) = map->Vertex(x, y)->height.v; });
  }
  void Store(Map* map) {
    ForTiles([&](int32_t x, int32_t y) { map->Vertex(x, y)->height.v = At(x, y); });
  }

  bool Recurse(const ZVLRect* area, int32_t sx, int32_t sy, zvFixed scale, zvFixed offset);

  const int32_t width;
  const int32_t height;

 private:
  static constexpr int32_t kTile = 32;
  template <class Visit>
  void ForTiles(Visit visit) {
    for (int32_t ty = 0; ty <= height; ty += kTile)
      for (int32_t tx = 0; tx <= width; tx += kTile)
        for (int32_t x = tx; x <= std::min(tx + kTile - 1, width); ++x)
          for (int32_t y = ty; y <= std::min(ty + kTile - 1, height); ++y) visit(x, y);
  }

  std::vector<int32_t> heights;
};

template <class Height>
int32_t Diagonals(Height at, int32_t x, int32_t y, int32_t half) {
  int32_t sum = 0;
  const LongPoint corners[4] = {{x - half, y - half}, {x + half, y - half}, {x - half, y + half}, {x + half, y + half}};
  for (const LongPoint& c : corners) {
    const int32_t h = at(c.x, c.y);
    if (h != kUngenerated) sum += h;
  }
  // Always by 4, also when corners were skipped: the map's centre starts
  // from 0 and maps made before depend on it.
  return sum / 4;
}

template <class Height>
int32_t Adjacents(Height at, int32_t width, int32_t height, int32_t x, int32_t y, int32_t half) {
  int32_t sum = 0;
  int32_t count = 0;
  // -1.0 heights count like any other, as maps made before did: a vertex
  // beside a map corner averages that corner's -1.0 in.
  auto add = [&](int32_t vx, int32_t vy) {
    sum += at(vx, vy);
    ++count;
  };
  if (x > 0) add(x - half, y);
  if (x < width) add(x + half, y);
  if (y > 0) add(x, y - half);
  if (y < height) add(x, y + half);
  return count ? sum / count : 0;
}

// One generated vertex: its average plus a whole-number displacement from
// 0 up to below the offset (never negative, so the land only rises).
inline void GenerateVertex(RGSRandom& rnd, int32_t& v, int32_t average, int32_t range) {
  const int32_t lift = rnd.RandomN(range) / 1000;
  zvFixed h = zvFixed::FromRaw(average) + zvFixed::FromRaw(lift << 16);
  ClipHeight(h);
  v = h.v;
}

// Every step from lo below hi, plus one step, stays within 0..limit.
bool StepsFit(int32_t lo, int32_t hi, int32_t step, int32_t limit) {
  if (lo < 0 || hi > limit) return false;
  if (hi <= lo) return true;
  const int64_t last = lo + (static_cast<int64_t>(hi) - lo - 1) / step * step;
  return last + step <= limit;
}

bool FractalGrid::Recurse(const ZVLRect* area, int32_t sx, int32_t sy, zvFixed scale, zvFixed offset) {
  RGSRandom& rnd = RGSRnd();
  auto at = [this](int32_t x, int32_t y) { return At(x, y); };
  // Halving reaches 1 only from a power of two, and the first level's
  // squares must lie on the grid; later levels then do too.
  if (sx != sy || sx <= 0 || (sx & (sx - 1)) != 0) return false;
  if (!StepsFit(area->left, area->right, sx, width) || !StepsFit(area->top, area->bottom, sy, height)) return false;
  for (;;) {
    if (sx == sy && sy == 1) return true;
    if (sx != sy || sx <= 0 || (sx & 1) != 0) return false;
    const int32_t hx = sx / 2;
    const int32_t hy = sy / 2;

    // Columns x, x + hx and x + sx are each read in order down y.
    int32_t range = DisplacementRange(offset);
    for (int32_t x = area->left; x < area->right; x += sx) {
      const int32_t* left = &At(x, 0);
      const int32_t* right = &At(x + sx, 0);
      int32_t* mid = &At(x + hx, 0);
      for (int32_t y = area->top; y < area->bottom; y += sy) {
        int32_t& v = mid[y + hy];
        if (v != kUngenerated) continue;
        // As Diagonals: -1.0 corners add nothing, the sum goes by 4.
        int32_t sum = 0;
        for (int32_t c : {left[y], right[y], left[y + sy], right[y + sy]})
          if (c != kUngenerated) sum += c;
        GenerateVertex(rnd, v, sum / 4, range);
      }
    }

    offset = offset * scale;
    range = DisplacementRange(offset);
    for (int32_t x = area->left; x < area->right; x += sx)
      for (int32_t y = area->top; y < area->bottom; y += sy) {
        const LongPoint edges[4] = {{x + hx, y}, {x + hx, y + sy}, {x, y + hy}, {x + sx, y + hy}};
        for (const LongPoint& e : edges) {
          int32_t& v = At(e.x, e.y);
          if (v == kUngenerated) GenerateVertex(rnd, v, Adjacents(at, width, height, e.x, e.y, hx), range);
        }
      }

    // The next level: each halving shrinks the offset by the scale twice.
    offset = offset * scale;
    sx = hx;
    sy = hy;
  }
}

}  // namespace

void ClipHeight(zvFixed& height) {
  if (height.v < 0) height.v = 0;
  if (height.v > kMaxHeight) height.v = kMaxHeight;
}

RGSFractalChart::RGSFractalChart(RGSRegionChart& regionChart, uint32_t regionPatternID, GE_Level* level, LongPoint size,
                                 int32_t seed, zvFixed /*fractal*/, RGSMissionTemplate& mission)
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

template <class Clear>
void RGSFractalChart::ForCellsOfSettings(uint32_t fractalSettingsID, int32_t width, int32_t height, Clear clear) {
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y)
      if (RGSRegionAt(mission, regionChart, LongPoint{x, y}).GetRegionFractalSettings() == fractalSettingsID)
        clear(x, y);
}

bool RGSFractalChart::GenerateFractalPasses(Map* map) {
  // Checked before anything is written: the recursion would find an odd
  // step only after it had changed most of the map.
  if (!FractalSizeFits(map)) return false;
  RGSRandom& rnd = RGSRnd();
  // Every vertex starts as -1.0 (the map's SetAllHeight (-1)); the grid
  // is written to the map once at the end.
  FractalGrid grid(map->CellXCount(), map->CellYCount());
  const ZVLRect area{0, 0, grid.width, grid.height};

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
    grid.Recurse(&area, area.right, area.bottom, s.GetHurstScale(), s.GetMaxOffset());
    for (size_t j = i + 1; j < settings.size(); ++j)
      ForCellsOfSettings(settings[j], grid.width, grid.height,
                         [&](int32_t x, int32_t y) { grid.At(x, y) = kUngenerated; });
  }
  grid.Store(map);
  return true;
}

bool RGSFractalChart::RecursiveFractalSquare(Map* map, const ZVLRect* area, int32_t sx, int32_t sy, zvFixed scale,
                                             zvFixed offset) {
  FractalGrid grid(map->CellXCount(), map->CellYCount());
  grid.Load(map);
  const bool done = grid.Recurse(area, sx, sy, scale, offset);
  grid.Store(map);
  return done;
}

zvFixed RGSFractalChart::AvgHeightDiagonals(const Map* map, int32_t x, int32_t y, int32_t half) {
  return zvFixed::FromRaw(
      Diagonals([map](int32_t vx, int32_t vy) { return map->Vertex(vx, vy)->height.v; }, x, y, half));
}

zvFixed RGSFractalChart::AvgHeightAdjacents(const Map* map, int32_t x, int32_t y, int32_t half) {
  return zvFixed::FromRaw(Adjacents([map](int32_t vx, int32_t vy) { return map->Vertex(vx, vy)->height.v; },
                                    map->CellXCount(), map->CellYCount(), x, y, half));
}

void RGSFractalChart::ClearUngeneratedFractalRegion(Map* map, uint32_t fractalSettingsID) {
  ForCellsOfSettings(fractalSettingsID, map->CellXCount(), map->CellYCount(),
                     [map](int32_t x, int32_t y) { map->Vertex(x, y)->height.v = kUngenerated; });
}
