// Palette arrays.
#include "zvpalettearray.h"

#include <algorithm>
#include <new>

#include "zvcolor.h"
#include "zverror.h"

// Keeps a block of palettes in which entry 0 is the source and the later entries are darker
// versions computed from it. MakeDarkenedArray grows the block through InflateArray, then fills it
// from the far end towards entry 1. The percent and count of the last run are remembered so that
// an equal request costs nothing. Growing replaces the block, so pointers obtained earlier from
// GetIndexed are then dangling.
ZVPaletteArray::ZVPaletteArray(int32_t n) {
  if (n > 0) {
    mPalettes = new (std::nothrow) ZVPalette[static_cast<size_t>(n)];
    if (mPalettes) mCount = n;
  }
}

ZVPaletteArray::ZVPaletteArray(const ZVPaletteArray& other)
    : ZVLibLink(), mDarkened(other.mDarkened), mDarkenedPercent(other.mDarkenedPercent) {
  if (other.mCount > 0) {
    mPalettes = new (std::nothrow) ZVPalette[static_cast<size_t>(other.mCount)];
    if (mPalettes) {
      mCount = other.mCount;
      for (int32_t i = 0; i < mCount; ++i) mPalettes[i].Copy(&other.mPalettes[i]);
      mDarkenedCount = other.mDarkenedCount;
    }
  }
}

ZVPaletteArray::~ZVPaletteArray() {
  // Line 56 is the line the crash reports have always named.
  if (mRefCount > 0 || mLibEntry) debugfail(56, "zvpalettearray");
  delete[] mPalettes;
  mPalettes = nullptr;
  mCount = 0;
}

int32_t ZVPaletteArray::Release() {
  if (!mLibEntry) return _Release();
  if (--mRefCount > 0) return 0;
  mLibEntry->Release();
  return 1;
}

int32_t ZVPaletteArray::_Release() {
  if (--mRefCount > 0) return 0;
  // The destructor reports a count above zero, so it is settled before the delete.
  mRefCount = 0;
  delete this;
  return 1;
}

ZVPalette* ZVPaletteArray::GetIndexed(int32_t index) {
  return index >= 0 && index < mCount ? &mPalettes[index] : nullptr;
}

int32_t ZVPaletteArray::InflateArray(int32_t n) {
  if (mCount >= n) return 1;
  ZVPalette* grown = new (std::nothrow) ZVPalette[static_cast<size_t>(n)];
  // A failed allocation leaves the old block and count in use.
  if (!grown) return 0;
  for (int32_t i = 0; i < mCount; ++i) grown[i].Copy(&mPalettes[i]);
  delete[] mPalettes;
  mPalettes = grown;
  mCount = n;
  return 1;
}

void ZVPaletteArray::MakeDarkenedArray(int32_t percent, int32_t n) {
  if (n != 0 && mCount < n) InflateArray(n);
  // Palettes added since the last darkening are still default (grey):
  // the same percent recomputes them too.
  if (percent == mDarkenedPercent && mCount == mDarkenedCount) return;
  if (mCount <= 1) return;
  // The factor climbs evenly to 1.0 at entry 0. With percent 40 and four palettes the step is 0.2:
  // entry 3 gets 0.4, entry 2 gets 0.6 and entry 1 gets 0.8. At least two palettes are needed, or
  // this would divide by zero.
  const double step = (100.0 - percent) * 0.01 / (mCount - 1);
  double factor = percent * 0.01;
  const ZVPalette& source = mPalettes[0];
  for (int32_t k = mCount - 1; k >= 1; --k) {
    ZVPalette& target = mPalettes[k];
    // The palette may have been collapsed for drawing: the bytes written
    // below are RGB again.
    if (target.GetFormat() != ZVPalette::kFormatRGB) target.SetFormat(ZVPalette::kFormatRGB);
    for (int32_t i = 255; i >= 0; --i) {
      const uint32_t c = source.IndexToRGB(i);
      double h, s, l;
      RGBToHSL(((c >> 16) & 0xFF) / 256.0, ((c >> 8) & 0xFF) / 256.0, (c & 0xFF) / 256.0, &h, &s, &l);
      double r = 0, g = 0, b = 0;
      HSLToRGB(h, s, l * factor, &r, &g, &b);
      // Limited to a byte: a percent above 100 (or below 0) must not wrap.
      auto byte = [](double v) {
        return static_cast<uint8_t>(v * 256.0 >= 255.0 ? 255 : v * 256.0 <= 0.0 ? 0 : static_cast<int32_t>(v * 256.0));
      };
      target.SetRGB(i, byte(r), byte(g), byte(b));
    }
    target.InvalidateTransparencyArray();
    factor += step;
  }
  mDarkenedPercent = percent;
  mDarkenedCount = mCount;
  mDarkened = 1;
}
