#pragma once
// ZVDrawEffect: how one sprite is drawn. A small value record that callers
// build per draw (images, units, the cursor, fonts, dialogs) and hand to
// ZVPixSprite::Draw; a sprite supplies defaults for the fields left open.
// It references palettes and owns nothing.
//
// How the sprite draw applies it:
//   - kind is the effect column of the blit tables (zvblitter.h), 0 to 8;
//     -1 (or 255) stands for the sprite's own default kind; any other kind
//     draws nothing;
//   - kind 5 blends at the percentage level `parameter` (0 to 10); kind 8
//     uses the drawing palette's per-colour translucency table of level
//     `parameter` (-10 to +10);
//   - scale 0 draws at full size, 1 at half size (size and hot spot halved);
//     other scales draw nothing;
//   - 8-bit sprites drawn into 16 bits take the sprite's override palette,
//     else `palette`, else the sprite's own palette `paletteIndex`; with
//     `remap` set, the sprite's palette `paletteIndex` is remapped onto that
//     palette; `rangePalette` colours rangeFirst..rangeLast replace those
//     of the drawing palette;
//   - darken 1 makes the sprite's darkened palettes for `darkenLevel` first.

#include <cstdint>

class ZVPalette;
class ZVPixSprite;

struct ZVDrawEffect {
  // Kind -1, everything else 0.
  ZVDrawEffect() = default;
  ZVDrawEffect(int32_t kind, int32_t parameter, ZVPalette* palette)
      : kind(kind), parameter(parameter), palette(palette) {}
  // The effect a sprite is drawn with: a copy of base (or the given kind
  // and zeros without one), with the sprite's defaults when the kind is then
  // -1 or 255. The sprite's default kind replaces it; with v = bits 8-12 of
  // the sprite's flags, kind 5 takes parameter v - 1 (at most 8) when v is
  // not 0, kind 8 takes v - 10 (at most +10) when v is not 0 and 0
  // otherwise. A default asked for without a sprite is a fatal stop
  // ("zvdraweffect").
  ZVDrawEffect(const ZVPixSprite* sprite, const ZVDrawEffect* base, int32_t kind);

  // True for the kinds the blit tables have a column for.
  bool Drawable() const { return kind >= 0 && kind <= 8; }

  int32_t kind = -1;
  int32_t parameter = 0;
  int32_t scale = 0;
  ZVPalette* palette = nullptr;
  int32_t paletteIndex = 0;
  int32_t darken = 0;
  int32_t darkenLevel = 0;
  ZVPalette* rangePalette = nullptr;
  int32_t rangeFirst = 0;
  int32_t rangeLast = 0;
  int32_t remap = 0;
};
