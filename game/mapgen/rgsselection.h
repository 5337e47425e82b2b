#pragma once
// The weighted selection that distribution and layout patterns share, and
// which decides every map from the shared stream's state:
// - exactly one draw, RandomN(total), also for an empty pattern, a single
//   node or a total of 0 (RandomN then answers 0 but still advances);
// - the first node whose running sum (its own weight included) is >= the
//   draw wins, so a draw of 0 picks the first node whatever its weight and
//   a later node of weight 0 is never picked; 0 when none qualifies.
// Straight over the node block: the charts select once per cell.

#include <cstdint>

#include "rgsrnd.h"

// Weights come from data files: sums wrap as the stored 32-bit values
// would, instead of overflowing.
inline int32_t RGSWrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

template <class Node>
int32_t RGSSelectIndex(const Node* nodes, int32_t size) {
  int32_t total = 0;
  for (int32_t i = 0; i < size; ++i) total = RGSWrapAdd(total, nodes[i].GetDistribution());
  const int32_t draw = RGSRnd().RandomN(total);
  int32_t running = 0;
  for (int32_t i = 0; i < size; ++i) {
    running = RGSWrapAdd(running, nodes[i].GetDistribution());
    if (running >= draw) return i;
  }
  return 0;
}
