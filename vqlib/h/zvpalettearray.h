#pragma once
// ZVPaletteArray: a reference-counted, growable array of palettes shared
// between sprites. Palette 0 holds the colours; palettes 1 .. count - 1 are
// default palettes, copies, or darker versions of palette 0 for the stored
// percent (MakeDarkenedArray), so a sprite can be drawn darker by choosing
// a palette instead of recolouring pixels.
//
// Ownership: an array made by a sprite is unlinked; the sprite takes one
// reference and Release deletes the array with the last one. An array made
// by the shared-palette translator is linked to its library entry (the
// ZVLibLink base): Release with the last reference releases the entry, and
// the translator then clears the link and calls _Release, which deletes it.
// Destroying an array that still has references or a link is a fatal stop
// ("zvpalettearray", line 56). The array owns its palettes. Drawing thread
// only.

#include <cstdint>

#include "zvlib.h"
#include "zvpalette.h"

class ZVPaletteArray : public ZVLibLink {
 public:
  // No palettes, percent -1, not darkened, no references, no link.
  ZVPaletteArray() = default;
  // n default palettes (256 grey-ramp colours each).
  explicit ZVPaletteArray(int32_t n);
  // Copies the palettes, the darkened flag and percent; no references and
  // no link.
  ZVPaletteArray(const ZVPaletteArray& other);
  ZVPaletteArray& operator=(const ZVPaletteArray&) = delete;
  ~ZVPaletteArray() override;

  ZVPaletteArray* Reference() {
    ++mRefCount;
    return this;
  }
  // Drops one reference; 1 when that was the last one (a linked array then
  // releases its library entry, an unlinked one is deleted), else 0.
  int32_t Release();
  // Drops one reference and deletes the array at 0 or below; 1 when deleted.
  int32_t _Release();
  int32_t GetRefCount() const { return mRefCount; }

  int32_t GetCount() const { return mCount; }
  // Palette index, or null outside 0 .. count - 1.
  ZVPalette* GetIndexed(int32_t index);
  // Grows to n palettes (copies of the old ones, then defaults); 1, or 0
  // when memory cannot be had (the array stays as it was).
  int32_t InflateArray(int32_t n);
  // Grows to n palettes when n is larger, then fills palettes 1 .. count - 1
  // with palette 0 darkened in HSL lightness, from percent / 100 for the
  // last palette rising evenly towards 1. Nothing is recomputed when the
  // percent and the count are those of the last darkening.
  void MakeDarkenedArray(int32_t percent, int32_t n);
  bool IsDarkened() const { return mDarkened != 0; }
  int32_t GetDarkenedPercent() const { return mDarkenedPercent; }

 private:
  int32_t mRefCount = 0;
  int32_t mDarkened = 0;
  int32_t mDarkenedPercent = -1;
  int32_t mCount = 0;
  ZVPalette* mPalettes = nullptr;  // mCount palettes in one allocation
  int32_t mDarkenedCount = 0;      // the count of the last darkening
};
