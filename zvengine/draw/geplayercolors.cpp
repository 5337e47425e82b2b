// The player colours: per slot a full palette of colour ramps and its copy
// in the screen's pixel format.

#include "geplayercolors.h"

#include <algorithm>

#include "ge_singleton.h"
#include "zvapp.h"
#include "zvcolor.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"
#include "zvpalette.h"

// Keeps two palettes per player slot: a full one in RGB and a work copy in the screen's pixel
// format. Colours are painted into the full palette as ramps over a large range and a unit range,
// or copied in whole, and SetWorkFormat then rebuilds the work copy. Load creates the palettes, so
// painting before it has no effect. Moving a range repaints nothing; the slots have to be coloured
// again afterwards.
GEPlayerColors* gpPlayerColors = nullptr;
bool GEPlayerColors::_usePlayerColors = true;

namespace {

constexpr uint32_t kBlack = 0x80000000u, kWhite = 0x80FFFFFFu, kGrey = 0x805A5A5Au;
constexpr int32_t kLastEntry = ZVPalette::kMaxColors - 1;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < GEPlayerColors::kSlots; }
// Tells whether a palette holds pixel values; null counts as not collapsed.
bool Collapsed(const ZVPalette* p) { return p && p->GetFormat() != ZVPalette::kFormatRGB; }

// The top byte of the colour is dropped: 0x80FF8000 stores 255, 128, 0.
void PutRGB(ZVPalette* p, int32_t i, uint32_t c) {
  p->SetRGB(i, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
}

}  // namespace

GEPlayerColors* GEPlayerColors::Instance() { return MadeOnFirstUse(gpPlayerColors); }
void GEPlayerColors::SetInstance(GEPlayerColors* colours) { Replace(gpPlayerColors, colours); }

GEPlayerColors::~GEPlayerColors() {
  for (int32_t i = 0; i < kSlots; ++i) {
    ZVPalette_Release(mWork[i]);
    ZVPalette_Release(mFull[i]);
  }
}

// ---- ranges

void GEPlayerColors::UpdateLargeRange() {
  // Must give the same middle as SetColor, since GetColor reads the player's colour from that
  // entry. Range 1 to 33 gives middle 17 and count 33.
  mLargeMiddle = mLargeStart + (mLargeEnd - mLargeStart) / 2;
  mLargeCount = mLargeEnd - mLargeStart + 1;
}

// Out-of-range indices are clamped, so -5 becomes 0. Start and end are not checked against each
// other.
void GEPlayerColors::SetLargeRangeStart(int32_t index) {
  mLargeStart = std::clamp(index, 0, kLastEntry);
  UpdateLargeRange();
}
void GEPlayerColors::SetLargeRangeEnd(int32_t index) {
  mLargeEnd = std::clamp(index, 0, kLastEntry);
  UpdateLargeRange();
}
void GEPlayerColors::SetUnitRangeStart(int32_t index) {
  mUnitStart = std::clamp(index, 0, kLastEntry);
  UpdateUnitRange();
}
void GEPlayerColors::SetUnitRangeEnd(int32_t index) {
  mUnitEnd = std::clamp(index, 0, kLastEntry);
  UpdateUnitRange();
}

// ---- building the slots

bool GEPlayerColors::SetWorkFormat(int32_t slot, int32_t format) {
  if (!ValidSlot(slot) || !mWork[slot] || !mFull[slot]) return false;
  // Format 0 keeps the remembered format. That format is shared by all slots, but just this slot
  // is rebuilt.
  if (format != 0) mWorkFormat = format;
  // Starting from the full palette each time keeps losses from an earlier collapse out of the new
  // one.
  mWork[slot]->Copy(mFull[slot]);
  if (mWorkFormat == 2) {
    mWork[slot]->Collapse(ZVPalette::kFormat1555);
  } else if (mWorkFormat == 3) {
    mWork[slot]->Collapse(ZVPalette::kFormat565);
  }
  return true;
}

bool GEPlayerColors::SetPalette(int32_t slot, const ZVPalette* palette) {
  if (!palette || !ValidSlot(slot) || !mFull[slot]) return false;
  // Replaces the whole palette, including entries outside both ranges.
  mFull[slot]->Copy(palette);
  return SetWorkFormat(slot, 0);
}

bool GEPlayerColors::SetPalette(int32_t slot, uint32_t paletteID) {
  ZVPalette* resource = ZVPaletteManager_Load(nullptr, paletteID);
  if (!resource) return false;
  const bool done = SetPalette(slot, resource);
  // The resource can go now because its colours have been copied into the slot.
  ZVLibManager::Instance()->DisposeDataHandle(resource, false);
  return done;
}

void GEPlayerColors::SetColor(int32_t slot, uint32_t colour) {
  if (!ValidSlot(slot) || !mFull[slot]) return;
  ZVPalette* full = mFull[slot];
  const int32_t s = mLargeStart, e = mLargeEnd, m = s + (e - s) / 2;
  // With range 1 to 33, m is 17: this loop climbs from black over entries 1 to 17, and the next
  // goes on towards white up to 33.
  for (int32_t k = s; k <= m; ++k) PutRGB(full, k, GLColorMix(kBlack, colour, m - s + 1, k - s));
  // Entry m holds the colour itself.
  for (int32_t k = m; k <= e; ++k) PutRGB(full, k, GLColorMix(colour, kWhite, e - m + 1, k - m));
  // Written last, the unit range wins where the two meet.
  const uint32_t dark = GLColorMix(kBlack, colour, 100, 30);
  // The unit ramp runs from the darkened shade towards the colour itself.
  for (int32_t k = mUnitStart; k <= mUnitEnd; ++k)
    PutRGB(full, k, GLColorMix(dark, colour, mUnitCount, k - mUnitStart));
  SetWorkFormat(slot, 0);
}

bool GEPlayerColors::Load(uint32_t paletteID) {
  if (paletteID == 0) paletteID = ZVMakeID("PLYR");
  // Comes first because the default large range below is derived from mUnitCount.
  UpdateUnitRange();
  // Equal ends count as no range set. A unit count of 16 then gives entries 1 to 33.
  if (mLargeStart == mLargeEnd) {
    // Clamped: a wide unit range must not push the ramps past the palette.
    mLargeStart = 1;
    mLargeEnd = std::clamp(2 * mUnitCount + 1, 0, kLastEntry);
  }
  UpdateLargeRange();
  // Existing palettes are kept, so a repeated Load takes no second reference. Both must exist
  // before SetColor can paint.
  for (int32_t i = 0; i < kSlots; ++i)
    for (ZVPalette** p : {&mWork[i], &mFull[i]})
      if (!*p) {
        *p = new ZVPalette(ZVPalette::kMaxColors, true);  // every entry 0
        (*p)->AddRef();
      }
  if (ZVPalette* base = ZVPaletteManager_Load(nullptr, paletteID)) {
    // Entry 0 is not a player's.
    for (int32_t slot = 0; slot < 8; ++slot) SetColor(slot, base->IndexToRGB(slot + 1));
    ZVLibManager::Instance()->DisposeDataHandle(base, false);
  }
  // "PLY1" to "PLY8" (the fourth character is the high byte) take slots
  // 0 to 7 whole where they exist.
  for (int32_t slot = 0; slot < 8; ++slot)
    SetPalette(slot, (paletteID & 0x00FFFFFFu) | static_cast<uint32_t>('1' + slot) << 24);
  // Slots 8 and 9 get fixed colours, independent of the loaded palettes.
  SetColor(8, kWhite);
  SetColor(9, kGrey);
  // The calls above used the format remembered so far; this pass moves every slot to the screen's
  // current one.
  for (int32_t slot = 0; slot < kSlots; ++slot) SetWorkFormat(slot, glUsePixFormat);
  return true;
}

// ---- queries and copies

uint32_t GEPlayerColors::GetColor(int32_t slot) const {
  // Reads the middle of the large range, where SetColor puts the pure colour. An invalid or
  // unloaded slot gives black.
  const uint8_t* e = ValidSlot(slot) && mFull[slot] ? mFull[slot]->GetEntry(mLargeMiddle) : nullptr;
  if (!e) return kBlack;
  return kBlack | static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
}

uint32_t GEPlayerColors::GetWorkColor(int32_t slot) const {
  // A work palette left in RGB holds no pixel values.
  return ValidSlot(slot) && Collapsed(mWork[slot]) ? mWork[slot]->GetColor(mLargeMiddle) : 0;
}

void GEPlayerColors::CopyUnitRange(int32_t slot, ZVPalette* palette) const {
  // An RGB target would take every colour of the work palette whole.
  if (!Collapsed(palette) || !ValidSlot(slot) || !Collapsed(mWork[slot])) return;
  // The last index is inclusive: start 0 and count 16 copy entries 0 to 15.
  palette->CopyColors(mWork[slot], mUnitStart, mUnitStart + mUnitCount - 1);
}

// Shifts the large range so that it begins at `first`. Entries that fall outside are skipped
// singly: with `first` at -2, the first two are dropped and the third lands in entry 0.
void GEPlayerColors::CopyFullRange(int32_t slot, ZVPalette* palette, int32_t first) const {
  if (!Collapsed(palette) || !ValidSlot(slot) || !Collapsed(mWork[slot])) return;
  const ZVPalette* work = mWork[slot];
  for (int32_t k = 0; k < mLargeCount; ++k) {
    const int32_t from = mLargeStart + k;
    // Widened to 64 bits so that a large `first` cannot overflow before the bounds check.
    const int64_t to = static_cast<int64_t>(first) + k;
    if (from < work->GetCount() && to >= 0 && to <= kLastEntry)
      palette->SetColor(static_cast<int32_t>(to), work->GetColor(from));
  }
}

// No reference is added for the caller. The pointer is null before Load and stays the same when
// the slot is recoloured.
ZVPalette* GEPlayerColors::GetWorkPalette(int32_t slot) const { return ValidSlot(slot) ? mWork[slot] : nullptr; }
ZVPalette* GEPlayerColors::GetFullPalette(int32_t slot) const { return ValidSlot(slot) ? mFull[slot] : nullptr; }
