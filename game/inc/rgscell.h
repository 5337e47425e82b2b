#pragma once
// One cell of a generator cell chart: what the chart put there (a force or
// unit type, a region, a texture or a map object, by chart) and the player
// it belongs to. A plain value; the charts own theirs.

#include <cstdint>

#include "zvfourcc.h"

struct RGSCell {
  uint32_t value = ZVMakeID("NONE");
  int32_t owner = 7;  // the monster player unless a force chart says otherwise

  RGSCell() = default;
  RGSCell(uint32_t v, int32_t o) : value(v), owner(o) {}
  bool operator==(const RGSCell&) const = default;
};
