#include "rgsrandomizer.h"

#include <utility>

#include "rgsrnd.h"

RGSRandomizer::RGSRandomizer(LongPoint size, int32_t /*seed*/) : size(size), table(size.x, size.y) {
  // Element i is column i mod w, row i div w, so the row-by-row block is
  // indexed by i directly; it starts listing every cell once, row by row.
  LongPoint* cells = table.Data();
  const int32_t w = table.Width();
  const int32_t h = table.Height();
  const int32_t n = w * h;
  for (int32_t y = 0, i = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) cells[i++] = LongPoint{x, y};
  // Each index swaps with a position drawn from the whole table, not only
  // from those still to come, so the orders are not equally likely. Keep it
  // so: every generated map depends on these n draws, in this order.
  RGSRandom& stream = RGSRnd();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = stream.RandomN(n);
    std::swap(cells[i], cells[r]);
  }
}

LongPoint RGSRandomizer::operator[](int32_t i) const { return table.Data()[i]; }
