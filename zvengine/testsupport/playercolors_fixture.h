#pragma once
// Player colours for drawing tests without a colour resource: Load makes
// every slot's palettes (the ramps of white and grey in slots 8 and 9),
// the work palettes take the pixel format, and the given slots their
// colours. Installed as the instance, which the test's tear-down clears
// (GEPlayerColors::SetInstance(nullptr)).

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "geplayercolors.h"

inline GEPlayerColors* TestPlayerColours(std::initializer_list<std::pair<int32_t, uint32_t>> slots,
                                         int32_t unitStart = 0, int32_t unitEnd = 0, int32_t format = 3) {
  auto* colours = new GEPlayerColors;
  colours->SetUnitRangeStart(unitStart);
  colours->SetUnitRangeEnd(unitEnd);
  colours->Load(0);
  for (int32_t slot = 0; slot < GEPlayerColors::kSlots; ++slot) colours->SetWorkFormat(slot, format);
  for (const auto& [slot, rgb] : slots) colours->SetColor(slot, rgb);
  GEPlayerColors::SetInstance(colours);
  return colours;
}
