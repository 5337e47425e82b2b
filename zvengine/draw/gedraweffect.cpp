// The unit draw effect's stored form and the shared remap palette cache.

#include "gedraweffect.h"

#include "bstream.h"
#include "zvpalette.h"

namespace {

struct PaletteEntry {
  int32_t number = 0;
  ZVPalette* palette = nullptr;
};

PaletteEntry sgPalettes[GEDrawEffect::kMaxPalettes];
int32_t sgPaletteCount = 0;  // entries ever used; never shrinks

void Release(PaletteEntry& e) {
  ZVPalette_Release(e.palette);
  e.palette = nullptr;
  e.number = 0;
}

}  // namespace

bool GEDrawEffect::Serialize(obstream& out) const {
  out.WriteZVID(value);
  return out.GetError() == 0;
}

bool GEDrawEffect::Unserialize(ibstream& in) {
  uint32_t v = value;
  in.ReadZVID(&v);
  if (in.GetError() != 0) return false;
  value = v;
  return true;
}

ZVPalette* GEDrawEffect::FindPalettePtr() const {
  const int32_t number = static_cast<int32_t>(GetPalette());
  // A freed entry keeps number 0 and must not hide a live palette 0.
  for (int32_t i = 0; i < sgPaletteCount; ++i)
    if (sgPalettes[i].number == number && sgPalettes[i].palette) return sgPalettes[i].palette;
  return nullptr;
}

bool GEDrawEffect::AddPalette(ZVPalette* palette, int32_t number) {
  // A null palette would look like a free entry and be overwritten.
  if (!palette) return false;
  int32_t i = 0;
  while (i < sgPaletteCount && sgPalettes[i].palette) ++i;
  if (i >= kMaxPalettes) return false;
  sgPalettes[i].number = number;
  sgPalettes[i].palette = palette;
  palette->AddRef();
  if (i == sgPaletteCount) ++sgPaletteCount;
  return true;
}

void GEDrawEffect::RemovePalette(int32_t number) {
  for (int32_t i = 0; i < sgPaletteCount; ++i)
    if (sgPalettes[i].number == number && sgPalettes[i].palette) Release(sgPalettes[i]);
}

void GEDrawEffect::ReleaseStatic() {
  for (int32_t i = 0; i < sgPaletteCount; ++i)
    if (sgPalettes[i].palette) Release(sgPalettes[i]);
}
