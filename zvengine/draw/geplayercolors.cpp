// The player colours: per slot a colour and its unit range in the screen's
// pixel format.

#include "geplayercolors.h"

#include <algorithm>

#include "ge_singleton.h"
#include "zvcolor.h"
#include "zvpalette.h"

bool GEPlayerColors::_usePlayerColors = true;

namespace {

GEPlayerColors* sgInstance = nullptr;

// Channel by channel a + (b - a) × percent / 100, integer division.
uint32_t Mix(uint32_t a, uint32_t b, int32_t percent) {
  uint32_t out = 0x80000000u;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const int32_t ca = static_cast<int32_t>(a >> shift & 0xFF), cb = static_cast<int32_t>(b >> shift & 0xFF);
    const int32_t c = std::clamp(ca + (cb - ca) * percent / 100, 0, 255);
    out |= static_cast<uint32_t>(c) << shift;
  }
  return out;
}

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < GEPlayerColors::kSlots; }

}  // namespace

GEPlayerColors* GEPlayerColors::Instance() { return MadeOnFirstUse(sgInstance); }
void GEPlayerColors::SetInstance(GEPlayerColors* colours) { Replace(sgInstance, colours); }

GEPlayerColors::~GEPlayerColors() {
  for (ZVPalette* p : mWork) ZVPalette_Release(p);
}

void GEPlayerColors::SetUnitRangeStart(int32_t index) { mUnitStart = std::clamp(index, 0, 255); }
void GEPlayerColors::SetUnitRangeEnd(int32_t index) { mUnitEnd = std::clamp(index, 0, 255); }

void GEPlayerColors::SetColor(int32_t slot, uint32_t colour, int32_t format) {
  if (!ValidSlot(slot)) return;
  colour |= 0x80000000u;
  ZVPalette* work = new ZVPalette(256);
  work->AddRef();
  // From a dark shade (30 % of the way up from black) to the colour over
  // the range, so shading within a sprite's player area survives.
  const uint32_t dark = Mix(0x80000000u, colour, 30);
  const int32_t count = mUnitEnd - mUnitStart + 1;
  for (int32_t k = mUnitStart; k <= mUnitEnd; ++k) {
    const uint32_t c = count > 1 ? Mix(dark, colour, (k - mUnitStart) * 100 / (count - 1)) : colour;
    work->SetRGB(k, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
  }
  work->Collapse(format == 2 ? 1 : 2);
  ZVPalette_Release(mWork[slot]);
  mWork[slot] = work;
  mColor[slot] = colour;
  mWorkColor[slot] = RGBToPixel(format == 2 ? 2 : 3, colour);
}

uint32_t GEPlayerColors::GetColor(int32_t slot) const {
  return ValidSlot(slot) && mWork[slot] ? mColor[slot] : 0x80000000u;
}

uint32_t GEPlayerColors::GetWorkColor(int32_t slot) const {
  return ValidSlot(slot) && mWork[slot] ? mWorkColor[slot] : 0;
}

void GEPlayerColors::CopyUnitRange(int32_t slot, ZVPalette* palette) const {
  if (!palette || !ValidSlot(slot) || !mWork[slot]) return;
  // An RGB palette would take every colour of the work palette whole.
  if (palette->GetFormat() == ZVPalette::kFormatRGB) return;
  palette->CopyColors(mWork[slot], mUnitStart, mUnitEnd);
}

ZVPalette* GEPlayerColors::GetWorkPalette(int32_t slot) const { return ValidSlot(slot) ? mWork[slot] : nullptr; }
