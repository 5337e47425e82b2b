#pragma once
// The base of every generator chart: the seed it was made with and its size
// in map cells (one cell is 32 world units square). A chart belongs to the
// mission template for one generation and is deleted through its class's
// virtual destructor. Game thread only.
//
// Also the generator's process-wide values: the default map size and the
// base texture of a new level.

#include <cstdint>

#include "zvfourcc.h"
#include "zvpoint.h"

inline constexpr LongPoint DEFAULT_SIZE{128, 128};
inline constexpr uint32_t DEFAULT_TEXTURE = ZVMakeID("GRIT");

class RGSChart {
 public:
  RGSChart() = default;
  RGSChart(int32_t seed, LongPoint size) : seed(seed), size(size) {}
  RGSChart(const RGSChart&) = default;
  RGSChart& operator=(const RGSChart&) = default;
  // The mission template deletes its charts through this base.
  virtual ~RGSChart() = default;

  // Each chart class gives its own; answers 1.
  virtual int32_t DisplayChart() const = 0;

  int32_t seed = 0;
  LongPoint size = DEFAULT_SIZE;
};
