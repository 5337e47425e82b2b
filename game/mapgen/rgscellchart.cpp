/*
 * Keeps a grid of cells sized from the chart's size and reaches each cell through a bounds check,
 * so a point outside the grid gives null.
 */
#include "rgscellchart.h"

RGSCellChart::RGSCellChart() : RGSChart(0, DEFAULT_SIZE), cells(size.x, size.y) {}

RGSCellChart::RGSCellChart(int32_t seed, LongPoint size) : RGSChart(seed, size), cells(size.x, size.y) {}

RGSCellChart::RGSCellChart(const RGSCellChart& other) = default;

RGSCellChart& RGSCellChart::operator=(const RGSCellChart& other) = default;

RGSCellChart::~RGSCellChart() = default;

RGSCell* RGSCellChart::GetCell(LongPoint p) {
  return cells.Contains(p.x, p.y) ? &cells.At(p.x, p.y) : nullptr;
}

const RGSCell* RGSCellChart::GetCell(LongPoint p) const {
  return cells.Contains(p.x, p.y) ? &cells.At(p.x, p.y) : nullptr;
}

int32_t RGSCellChart::SetCell(const RGSCell& cell, LongPoint p) {
  RGSCell* target = GetCell(p);
  // A point outside the grid copies nothing and answers 0.
  if (target == nullptr) return 0;
  *target = cell;
  return 1;
}
