/*
 * Places the nodes of a force layout on a square grid of sectors, turned or mirrored as a whole by
 * one random symmetry. Each node goes to one of its still free locations, and a parallel grid
 * remembers which node took which sector.
 */
#include "rgsforcechart.h"

#include <vector>

#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"

namespace {
const uint32_t kNoneValue = ZVMakeID("NONE");
}

LongPoint RGSCodePlace(unsigned char code) {
  // 'A' is 65, so it gives place (0, 0) and 'B' gives (1, 0).
  const int32_t n = static_cast<int32_t>(code) - 65;
  return LongPoint{n % RGSForceChart::kSectors, n / RGSForceChart::kSectors};
}

LongPoint RGSApplySymmetry(LongPoint place, int32_t rotation) {
  const int32_t u = place.x;
  const int32_t v = place.y;
  // Each case maps the range 0..4 onto itself: place (1, 0) becomes (4, 1) under rotation 5.
  switch (rotation) {
    case 1: return {4 - u, v};
    case 2: return {u, 4 - v};
    case 3: return {4 - v, 4 - u};
    case 4: return {v, u};
    case 5: return {4 - v, u};
    case 6: return {4 - u, 4 - v};
    case 7: return {v, 4 - u};
    default: return {u, v};
  }
}

RGSForceChart::RGSForceChart(RGSLayoutPattern forceLayout, RGSMissionTemplate& mission, LongPoint size,
                             int32_t seed)
    : RGSCellChart(seed, size) {
  // On any other size nothing is placed, and GetLairIndex answers -1 because its grid was never
  // sized.
  if (size.x != kSectors || size.y != kSectors) return;

  for (int32_t y = 0; y < kSectors; ++y)
    for (int32_t x = 0; x < kSectors; ++x) cells.At(x, y).value = kNoneValue;
  lairIndex = Array2D<int32_t>(kSectors, kSectors);
  for (int32_t i = 0; i < kSectors * kSectors; ++i) lairIndex.Data()[i] = -1;

  // Must be drawn before the loop, since ConvertToLocation uses it for every candidate.
  rotation = RGSRnd().RandomN(8);

  std::vector<LongPoint> candidates;
  for (int32_t k = 0; k < forceLayout.GetSize(); ++k) {
    const RGSLayoutNode& node = forceLayout.GetNode(k);
    if (!RGSIsSectorCode(node.GetLocation(0))) continue;
    candidates.clear();
    for (int32_t c = 0; c < node.GetNumberOfLocations(); ++c) {
      // A later code that names no sector would read a missing cell; it
      // is no candidate, so it takes no part in the draw either.
      const LongPoint place = ConvertToLocation(node.GetLocation(c));
      const RGSCell* cell = GetCell(place);
      if (cell != nullptr && cell->value == kNoneValue) candidates.push_back(place);
    }
    if (candidates.empty()) continue;
    // A single candidate takes no draw, so the random stream advances only on a real choice.
    const size_t pick =
        candidates.size() == 1 ? 0 : static_cast<size_t>(RGSRnd().RandomN(static_cast<int32_t>(candidates.size())));
    const LongPoint chosen = candidates[pick];
    // The node's index k also selects its owner, so skipped nodes must still count.
    cells.At(chosen.x, chosen.y) = RGSCell(node.GetType(), mission.GetOwner(k));
    lairIndex.At(chosen.x, chosen.y) = k;
  }
}

RGSForceChart::RGSForceChart(const RGSForceChart& other) = default;
RGSForceChart& RGSForceChart::operator=(const RGSForceChart& other) = default;
RGSForceChart::~RGSForceChart() = default;

LongPoint RGSForceChart::ConvertToLocation(unsigned char code) const {
  return RGSApplySymmetry(RGSCodePlace(code), rotation);
}

int32_t RGSForceChart::GetLairIndex(LongPoint sector) const {
  return lairIndex.Contains(sector.x, sector.y) ? lairIndex.At(sector.x, sector.y) : -1;
}
