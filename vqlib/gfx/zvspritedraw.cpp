// The sprite blit dispatch: clip once, prepare the palette and the effect,
// hand whole visible rows to the routine the blit tables name.
#include <algorithm>
#include <cstring>

#include "dclip.h"
#include "zvblitter.h"
#include "zvblittables.h"
#include "zverror.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvsprite.h"

namespace {

// Half-size rows of solid sprites are gathered here a piece at a time.
constexpr int32_t kHalfRowPixels = 4096;
uint8_t sHalfRow[kHalfRowPixels * 2];

// Draws destination rows from every second pixel of every second sprite
// row, through the full-size routine (solid and transparent sprites have no
// half-size routines of their own).
void DrawHalfRows(const uint8_t* data, int32_t rowBytes, int32_t bpp, int32_t skipTop, int32_t skipLeft, int32_t h,
                  int32_t w, const ZVBlitEntry& entry, const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes) {
  for (int32_t y = 0; y < h; ++y, dst += dstRowBytes) {
    const uint8_t* row = data + static_cast<int64_t>(2 * (skipTop + y)) * rowBytes;
    for (int32_t x0 = 0; x0 < w; x0 += kHalfRowPixels) {
      const int32_t n = std::min(kHalfRowPixels, w - x0);
      const uint8_t* from = row + static_cast<int64_t>(2 * (skipLeft + x0)) * bpp;
      for (int32_t i = 0; i < n; ++i) std::memcpy(sHalfRow + i * bpp, from + 2 * i * bpp, static_cast<size_t>(bpp));
      if (entry.rows816 && colours) {
        entry.rows816(sHalfRow, 1, n, 0, colours, dst + x0 * 2, dstRowBytes);
      } else if (entry.rows) {
        // Same format on both sides: the destination's pixels are bpp wide.
        entry.rows(sHalfRow, 1, n * bpp, 0, dst + static_cast<int64_t>(x0) * bpp, dstRowBytes);
      }
    }
  }
}

}  // namespace

void ZVPixSprite::Draw(ZVOffport* dest, int32_t x, int32_t y, const ZVLRect* clip, const ZVDrawEffect* effect,
                       int32_t scratchFlag) {
  if (!dest || !dest->GetBasePtr()) return;
  // Full and half size are the sizes routines exist for.
  const int32_t shift = effect ? effect->scale : 0;
  if (shift != 0 && shift != 1) return;
  // The routines take 8- or 16-bit pixels (the loaders refuse others); a
  // wider one would be copied as that many bytes into 16-bit rows.
  if (BytesPerPixel() > 2) return;

  ZVLRect c = dest->GetClipRect();
  if (clip) ZVRect_Clip(&c, clip);
  // Wide arithmetic: positions come from callers and may lie anywhere.
  int64_t left = static_cast<int64_t>(x) - (mHotSpotX >> shift);
  int64_t top = static_cast<int64_t>(y) - (mHotSpotY >> shift);
  int64_t w = mWidth >> shift, h = mHeight >> shift;
  if (left >= c.right || left + w <= c.left || top >= c.bottom || top + h <= c.top) return;
  int64_t skipLeft = 0, skipTop = 0;
  if (left < c.left) {
    skipLeft = c.left - left;
    left = c.left;
    w -= skipLeft;
  }
  if (left + w >= c.right) w -= left + w - c.right;
  if (top < c.top) {
    skipTop = c.top - top;
    top = c.top;
    h -= skipTop;
  }
  if (top + h >= c.bottom) h -= top + h - c.bottom;
  if (w <= 0 || h <= 0) return;

  Lock();
  uint8_t* data = GetDataPtr();
  const ZVDrawEffect eff(this, effect, -1);
  if (!data || !eff.Drawable()) {
    Unlock();
    return;
  }
  const int32_t destFormat = dest->GetPixFormat();
  if (BytesPerPixel() > 1 && dest->GetDepth() == 16) ConvertPixelFormat(destFormat);
  const int32_t index = ZVBlitter_GetBlitIndex(GetPixFormat(), destFormat);
  if (index == kZVNoBlitter) {
    Unlock();
    return;
  }
  uint8_t* dst = dest->GetSurfacePtr(static_cast<int32_t>(left), static_cast<int32_t>(top));
  const int32_t dstRowBytes = dest->GetRowbytes();

  const uint32_t* savedLevel = pt16PercentTable;
  if (eff.kind == 5) pt16PercentTable = ZVPercentTable16(eff.parameter);
  if (eff.darken == 1) CreateDarkendPalettes(eff.darkenLevel, 0);

  ZVPalette* used = nullptr;
  const uint16_t* colours = nullptr;
  if (ZVBlitter_IsPaletteRow(index)) {
    ZVPalette* palette = mUsePalette ? mUsePalette : eff.palette ? eff.palette : GetPalette(eff.paletteIndex);
    if (!palette) {
      // A sprite without colours for this surface: nothing to draw.
      if (GLErrLogLevel & GLERRLOG_WARNINGS) WriteErrLog("WARNING:Attempt to do 816 blit without a palette\r\n");
    } else if (scratchFlag == 0 && !eff.remap) {
      palette->CollapseToPixFormat(destFormat);
      used = palette;
    } else if (ZVPalette* scratch = ZVBlitter_GetScratchPalette()) {
      const ZVPalette* own = eff.remap ? GetPalette(eff.paletteIndex) : nullptr;
      if (own) {
        own->Remap(palette, scratch);
      } else {
        scratch->Copy(palette);
      }
      scratch->CollapseToPixFormat(destFormat);
      used = scratch;
    }
    if (used && eff.rangePalette) {
      eff.rangePalette->CollapseToPixFormat(destFormat);
      used->CopyColors(eff.rangePalette, eff.rangeFirst, eff.rangeLast);
    }
    if (!used) {
      pt16PercentTable = savedLevel;
      Unlock();
      return;
    }
    colours = used->GetColorArray();
  }

  const int32_t sl = static_cast<int32_t>(skipLeft), st = static_cast<int32_t>(skipTop);
  const int32_t dw = static_cast<int32_t>(w), dh = static_cast<int32_t>(h);
  if (mKind == kPacked) {
    const ZVBlitEntry& entry = (*zvBlitTables[2 + 3 * shift])[index][eff.kind];
    if (entry.runs816T && colours) {
      const ZVTransparencyIndexTable* t = used->GetTransparencyIndexTable(eff.parameter);
      entry.runs816T(data, st, sl, dh, dw, colours, t, dst, dstRowBytes);
    } else if (entry.runs816 && colours) {
      entry.runs816(data, st, sl, dh, dw, colours, dst, dstRowBytes);
    } else if (entry.runs) {
      entry.runs(data, st, sl, dh, dw, dst, dstRowBytes);
    }
  } else if (mKind == kSolid || mKind == kTransparent) {
    const ZVBlitEntry& entry = (*zvBlitTables[mKind - 1])[index][eff.kind];
    const int32_t bpp = BytesPerPixel();
    if (shift) {
      DrawHalfRows(data, mRowBytes, bpp, st, sl, dh, dw, entry, colours, dst, dstRowBytes);
    } else {
      const uint8_t* src = data + static_cast<int64_t>(mRowBytes) * st + static_cast<int64_t>(bpp) * sl;
      // The rest of each row, whatever its stored length, is skipped.
      if (entry.rows816 && colours) {
        entry.rows816(src, dh, dw, mRowBytes - dw, colours, dst, dstRowBytes);
      } else if (entry.rows) {
        entry.rows(src, dh, dw * bpp, mRowBytes - dw * bpp, dst, dstRowBytes);
      }
    }
  }
  pt16PercentTable = savedLevel;
  Unlock();
}

void ZVPixSprite::Draw(int32_t x, int32_t y, int32_t effectKind, int32_t scratchFlag) {
  if (!gpActiveOffport) return;
  const ZVDrawEffect effect(this, nullptr, effectKind);
  Draw(gpActiveOffport, x, y, &GLDClipRect, &effect, scratchFlag);
}
