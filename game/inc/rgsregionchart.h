#pragma once
// The region chart, third stage of map generation: every map cell gets the
// type of one region ("NONE" while unassigned). Regions grow from seeds put
// down from the template's region pattern and from the force sectors whose
// unit pattern asks for a region of its own; each step draws a region type
// by weight and lets one of its seeds claim the next free cell of its ring,
// until every cell is assigned. Owned by the mission template with its other
// charts. Game thread only.
//
// Draws from RGSRnd(), in order: the coarse seed randomizer, the full-size
// relocation randomizer, then per step one for the region type and, when
// that type has seeds, one for the seed. Their number and order are part of
// every generated map.

#include <cstdint>

#include "rgscellchart.h"
#include "rgsdistpattern.h"
#include "rgsseed.h"
#include "rw/tvordvec.h"
#include "zvpoint.h"

class RGSForceChart;
class RGSMissionTemplate;
class RGSRandomizer;

class RGSRegionChart : public RGSCellChart {
 public:
  // Builds the whole chart from the region pattern (copied), the force
  // chart's sectors and the template's unit patterns.
  RGSRegionChart(RGSMissionTemplate& mission, const RGSDistributionPattern& regionPattern, RGSForceChart& forceChart,
                 LongPoint size, int32_t seed);
  RGSRegionChart(const RGSRegionChart& other);
  RGSRegionChart& operator=(const RGSRegionChart& other);
  ~RGSRegionChart() override;

  int32_t Regenerate(int32_t /*seed*/) { return 1; }
  int32_t DisplayChart() const override { return 1; }

  // ---- cells; p must lie inside the chart
  uint32_t GetCellRegion(const LongPoint& p) const { return cells.At(p.x, p.y).value; }
  // Keeps the filled count; answers 1.
  int32_t SetCellRegion(const LongPoint& p, uint32_t type);
  int32_t GetFilledCount() const { return filledCount; }

  // True when `need` clockwise-adjacent neighbours of p inside the chart
  // hold type (p itself is not looked at).
  bool CheckNeighbors(const LongPoint& p, uint32_t type, int32_t need) const;
  bool PlacementTest(const LongPoint& p, uint32_t type, const RGSSeed& seed) const;

  // ---- construction steps
  // One claim of seed i; true when the seed can grow no further.
  bool Grow(int32_t seedIndex);
  // Moves an exhausted seed to the next cell of the randomizer (from
  // counter on) whose eight neighbours are inside and unassigned.
  bool SetToNewLoc(int32_t seedIndex, int32_t& counter, const RGSRandomizer& randomizer);
  void GenerateSeedpoints(RGSMissionTemplate& mission, RGSForceChart& forceChart, int32_t seed);
  int32_t SetCross(const LongPoint& p, uint32_t type);
  LongPoint FillSquare(const LongPoint& sector, uint32_t type);
  LongPoint FillCircle(const LongPoint& p, uint32_t type);

  const RGSDistributionPattern& GetRegionPattern() const { return regionPattern; }
  int32_t GetNumberOfSeeds() const { return static_cast<int32_t>(seeds.entries()); }
  const RGSSeed& GetSeed(int32_t index) const { return seeds[static_cast<size_t>(index)]; }
  // Grow calls made while the chart was built (the benchmark's measure).
  int32_t GetGrowCount() const { return growCount; }

 protected:
  // An unassigned chart with a copy of the pattern, no seeds and nothing
  // grown; the full constructor starts from it.
  RGSRegionChart(int32_t seed, LongPoint size, const RGSDistributionPattern& regionPattern);
  // Construction steps 4 and 5: grows the seeds until every cell is
  // assigned or nothing more can be.
  void GrowRegions();

  RGSDistributionPattern regionPattern;
  RWTValOrderedVector<RGSSeed> seeds;
  int32_t filledCount = 0;
  int32_t growCount = 0;
};
