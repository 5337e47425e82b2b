#pragma once
// A random visiting order of every cell of a width x height grid, drawn
// from the shared stream RGSRnd() when it is built (exactly width x height
// draws). Lives for one pass over the cells; owns its table. Game thread
// only.

#include <cstdint>

#include "array2d.h"
#include "zvpoint.h"

class RGSRandomizer {
 public:
  // The seed is not used: the order comes from the shared stream, which
  // every machine of a game draws in step.
  RGSRandomizer(LongPoint size, int32_t seed);
  RGSRandomizer(const RGSRandomizer& other) = default;
  RGSRandomizer& operator=(const RGSRandomizer& other) = default;
  virtual ~RGSRandomizer() = default;

  // The i-th cell of the order, i from 0 to width x height - 1.
  LongPoint operator[](int32_t i) const;
  LongPoint Size() const { return size; }

 private:
  LongPoint size;
  Array2D<LongPoint> table;
};
