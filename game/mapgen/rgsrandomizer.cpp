#include "rgsrandomizer.h"

#include <utility>

#include "rgsrnd.h"

RGSRandomizer::RGSRandomizer(LongPoint size, int32_t /*seed*/) : size(size), table(size.x, size.y) {
  const int32_t w = table.Width();
  const int32_t n = w * table.Height();
  for (int32_t i = 0; i < n; ++i) table.At(i % w, i / w) = LongPoint{i % w, i / w};
  // Each index swaps with a position drawn from the whole table, not only
  // from those still to come, so the orders are not equally likely. Keep it
  // so: every generated map depends on these n draws, in this order.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = RGSRnd().RandomN(n);
    std::swap(table.At(i % w, i / w), table.At(r % w, r / w));
  }
}

LongPoint RGSRandomizer::operator[](int32_t i) const {
  const int32_t w = table.Width();
  return table.At(i % w, i / w);
}
