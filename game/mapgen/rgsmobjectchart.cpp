#include "rgsmobjectchart.h"

#include <algorithm>

#include "footprintrectmanager.h"
#include "rgschartcells.h"
#include "rgscnstn.h"
#include "rgsdistpattern.h"
#include "rgslandscapechart.h"
#include "rgsrandomizer.h"
#include "rgsrnd.h"

namespace {

constexpr uint32_t kNone = ZVMakeID("NONE");
constexpr uint32_t kFoot = ZVMakeID("FOOT");
constexpr uint32_t kEmpty = ZVMakeID("Empt");
constexpr uint32_t kClearing = ZVMakeID("CLER");

// Margin of kept-free cells around every object.
constexpr int32_t kMargin = 4;
// Footprint images are asked for in set 8, direction 0.
constexpr uint32_t kFootprintSet = 8;
constexpr int32_t kWorldUnitsPerCell = 32;

// Into [low, high], or low when the range is empty (a chart without cells).
int32_t ClampInto(int64_t v, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::max<int64_t>(low, std::min<int64_t>(v, high)));
}

int32_t Saturate(int64_t v) { return ClampInto(v, INT32_MIN, INT32_MAX); }

}  // namespace

RGSMobjectChart::RGSMobjectChart(RGSMissionTemplate& mission, RGSLandscapeChart* landscapeChart,
                                 RGSRegionChart* regionChart, LongPoint size, int32_t seed, int32_t maxObjects)
    : RGSCellChart(seed, size),
      mFootprint(kFootprintSide, kFootprintSide),
      mLandscapeChart(landscapeChart),
      mRegionChart(regionChart) {
  ClearFootprint();
  const RGSRandomizer order(size, seed);
  int32_t& count = mPlacedCount;
  const int32_t cellCount = cells.Width() * cells.Height();
  // 200 objects of the budget stay in reserve for the level's own needs; a
  // budget of 200 or less places nothing.
  const int64_t limit = static_cast<int64_t>(maxObjects) - kObjectReserve;
  if (cellCount <= 0 || limit <= 0) return;
  for (int32_t i = 0; i < cellCount; ++i) {
    ProcessClump(mission, order[i], count, maxObjects);
    if (count >= limit) break;
  }
}

RGSMobjectChart::~RGSMobjectChart() = default;

void RGSMobjectChart::ProcessClump(RGSMissionTemplate& mission, const LongPoint& centre, int32_t& count,
                                   int32_t maxObjects) {
  if (GetCell(centre) == nullptr || GetCellMobject(centre) != kNone) return;

  // The landscape node the landscape chart chose for the centre's region.
  const RGSRegion& region = RGSRegionAt(mission, *mRegionChart, centre);
  const RGSDistributionPattern& landscape = RGSConstant().GetLandscapePattern(region.GetRegionLandscapePattern());
  const int32_t index = mLandscapeChart->GetCellMobject(centre);
  if (index < 0 || index >= landscape.GetSize()) return;
  const RGSDistNode node = landscape.GetNode(index);
  if (node.GetType() == kNone || node.GetType() == kEmpty) return;

  RGSDistributionPattern& pattern = RGSConstant().GetMobjectPattern(node.GetType());
  bool overlay = true;
  uint32_t type = GenerateMapObject(centre, pattern, overlay);
  if (type == kNone) return;
  ZVLRect rect = GetTileFootprint(centre, type);
  if (!FootprintFits(rect)) return;

  ClearFootprint();
  AddFootprint(centre, centre, type, rect, overlay, mission);
  ++count;

  // Members are tested against the chart only, not against the footprint
  // array, so two members may claim one place and the later wins there:
  // the stored maps were made so.
  const int64_t limit = static_cast<int64_t>(maxObjects) - kObjectReserve;
  const uint32_t centreRegion = region.GetRegionType();
  const int32_t fragmentation = node.GetFragmentation();
  RGSRandom& stream = RGSRnd();
  for (int32_t placed = 1, attempts = 0; placed < fragmentation; ++attempts) {
    const LongPoint q = ModifyPoint(stream.RandomN(8) + 1, centre);
    if (RegionTypeAt(mission, q) == centreRegion) {
      type = GenerateMapObject(q, pattern, overlay);
      if (type != kNone) {
        rect = GetTileFootprint(q, type);
        if (FootprintFits(rect)) {
          AddFootprint(centre, q, type, rect, overlay, mission);
          ++placed;
          ++count;
        }
      }
    }
    // At most 257 attempts; the budget is tested after the attempt, so the
    // clump that reaches it still makes one.
    if (attempts > 255 || count >= limit) break;
  }
  ProcessFootprint(centre, mission);
}

uint32_t RGSMobjectChart::GenerateMapObject(const LongPoint& /*cell*/, RGSDistributionPattern& pattern,
                                            bool& overlay) {
  if (pattern.GetID() == kNone || pattern.IsEmpty()) return kNone;
  const RGSDistNode& node = pattern.MakeRandomSelection();
  // A clearing keeps its place free and leaves the overlay flag alone.
  if (node.GetType() == kClearing) return kNone;
  overlay = node.GetOverlayFlag();
  return node.GetType();
}

LongPoint RGSMobjectChart::ModifyPoint(int32_t direction, const LongPoint& centre) {
  // Both draws are made whatever the direction: every later draw of the
  // map depends on their number.
  RGSRandom& stream = RGSRnd();
  const int64_t a = stream.RandomN(4) + 1;
  const int64_t b = stream.RandomN(4) + 1;
  int64_t x = centre.x;
  int64_t y = centre.y;
  switch (direction) {
    case 1: x -= a; y -= b; break;
    case 2: y -= a; break;
    case 3: x += a; y -= b; break;
    case 4: x += a; break;
    case 5: x += a; y += b; break;
    case 6: y += b; break;
    case 7: x -= a; y += b; break;
    case 8: x -= a; break;
    default: break;
  }
  return LongPoint{ClampInto(x, 0, cells.Width() - 1), ClampInto(y, 0, cells.Height() - 1)};
}

ZVLRect RGSMobjectChart::GetTileFootprint(const LongPoint& cell, uint32_t type) {
  // The service leaves the rectangle unset when it finds no image: such an
  // object has no footprint to place, so it does not fit.
  ZVLRect world;
  if (!FootprintRectManager::Instance()->RectFromIMAGID(type, &world, kFootprintSet, 0)) return kNoFootprint;
  ZVLRect rect;
  rect.left = Saturate(static_cast<int64_t>(world.left / kWorldUnitsPerCell) + cell.x);
  rect.right = Saturate(static_cast<int64_t>(world.right / kWorldUnitsPerCell) + cell.x);
  rect.top = Saturate(static_cast<int64_t>(world.top / kWorldUnitsPerCell) + cell.y);
  rect.bottom = Saturate(static_cast<int64_t>(world.bottom / kWorldUnitsPerCell) + cell.y);
  return rect;
}

bool RGSMobjectChart::FootprintFits(const ZVLRect& rect) const {
  if (rect.top < 0 || rect.left < 0 || rect.bottom >= cells.Height() || rect.right >= cells.Width()) return false;
  for (int32_t x = rect.left; x <= rect.right; ++x)
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
      if (cells.At(x, y).value != kNone) return false;
  return true;
}

void RGSMobjectChart::ClearFootprint() {
  for (int32_t j = 0; j < kFootprintSide; ++j)
    for (int32_t i = 0; i < kFootprintSide; ++i) mFootprint.At(i, j) = kNone;
}

void RGSMobjectChart::AddFootprint(const LongPoint& centre, const LongPoint& cell, uint32_t type, ZVLRect& rect,
                                   bool overlay, RGSMissionTemplate& /*mission*/) {
  const int32_t lastX = cells.Width() - 1;
  const int32_t lastY = cells.Height() - 1;
  rect.left = ClampInto(static_cast<int64_t>(rect.left) - kMargin, 0, lastX);
  rect.right = ClampInto(static_cast<int64_t>(rect.right) + kMargin, 0, lastX);
  rect.top = ClampInto(static_cast<int64_t>(rect.top) - kMargin, 0, lastY);
  rect.bottom = ClampInto(static_cast<int64_t>(rect.bottom) + kMargin, 0, lastY);
  const int32_t last = kFootprintSide - 1;
  auto entry = [&](int64_t x, int64_t y) -> uint32_t& {
    return mFootprint.At(ClampInto(x - centre.x + kFootprintCentre, 0, last),
                         ClampInto(y - centre.y + kFootprintCentre, 0, last));
  };
  const bool inChart = lastX >= 0 && lastY >= 0;
  for (int32_t x = rect.left; inChart && x <= rect.right; ++x) {
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
      if (overlay) {
        uint32_t& e = entry(x, y);
        if (e == kNone) e = kFoot;
      } else {
        // Without overlay the margin goes straight into the chart, over
        // whatever stood there.
        cells.At(x, y).value = kFoot;
      }
    }
  }
  if (overlay)
    entry(cell.x, cell.y) = type;
  else
    SetCellMobject(cell, type);
}

void RGSMobjectChart::ProcessFootprint(const LongPoint& centre, RGSMissionTemplate& /*mission*/) {
  // Overlay objects and their margins never replace what the chart holds.
  for (int32_t i = 0; i < kFootprintSide; ++i) {
    for (int32_t j = 0; j < kFootprintSide; ++j) {
      const uint32_t e = mFootprint.At(i, j);
      if (e == kNone) continue;
      const int64_t x = static_cast<int64_t>(centre.x) + i - kFootprintCentre;
      const int64_t y = static_cast<int64_t>(centre.y) + j - kFootprintCentre;
      if (!cells.Contains(Saturate(x), Saturate(y))) continue;
      RGSCell& target = cells.At(static_cast<int32_t>(x), static_cast<int32_t>(y));
      if (target.value == kNone) target.value = e;
    }
  }
}

uint32_t RGSMobjectChart::GetCellMobject(const LongPoint& p) const { return RGSCellValue(*this, p, kNone); }

int32_t RGSMobjectChart::SetCellMobject(const LongPoint& p, uint32_t type) { return RGSSetCellValue(*this, p, type); }

void RGSMobjectChart::PrepareMapBorder() {
  const int32_t width = cells.Width();
  const int32_t height = cells.Height();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (x < 5 || x > width - 5 || y < 5 || y > height - 5) cells.At(x, y).value = kFoot;
}

uint32_t RGSMobjectChart::RegionTypeAt(RGSMissionTemplate& mission, const LongPoint& p) const {
  return RGSRegionAt(mission, *mRegionChart, p).GetRegionType();
}
